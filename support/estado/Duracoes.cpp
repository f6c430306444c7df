#include "estado/Duracoes.h"

#include "estado/EstadoExecucao.h"
#include "ini/GramaticaPerfil.h"
#include "ini/IniFile.h"
#include "ini/Secoes.h"
#include "plataforma/ErroPadrao.h"

namespace {

const QString Assunto = QStringLiteral("Duracoes");
const QString TipoBackup = QStringLiteral("Backup");
const QString TipoRestauracao = QStringLiteral("Restauracao");

// The old key's value, read as the integer it was written as; absent when the
// key is.
std::optional<int> ChaveAntiga(const TIniLido& config, const QByteArray& chave)
{
    const QByteArray texto = config.ReadString(SecaoSistema, chave, QByteArray());
    if (texto.isNull())
        return std::nullopt;
    return LeInteiro(texto, 0);
}

}

Duracoes::Duracoes(const QString& sistema, const QString& nomeBanco, const QString& arquivoConfig)
    : ativo_(!sistema.isEmpty() && !arquivoConfig.isEmpty()),
      sistema_(sistema),
      nomeBanco_(nomeBanco),
      arquivoConfig_(arquivoConfig)
{
    if (!ativo_)
        return;
    // The section is the sign the durations were taken over: the old keys are
    // only read while there is none.
    if (const auto guardadas = EstadoExecucao(arquivoConfig_).le(Assunto, sistema_, nomeBanco_)) {
        for (const RegistroEstado& r : *guardadas) {
            const int segundos = LeInteiro(r.campos.value(0).toLatin1(), 0);
            if (r.tipo == TipoBackup)
                backup_ = segundos;
            else if (r.tipo == TipoRestauracao)
                restauracao_ = segundos;
        }
        return;
    }
    const TIniLido config(arquivoConfig_);
    backup_ = ChaveAntiga(config, ChaveDuracao("TBckp", sistema_, nomeBanco_));
    restauracao_ = ChaveAntiga(config, ChaveDuracao("TRest", sistema_, nomeBanco_));
}

void Duracoes::gravaBackup(int segundos)
{
    backup_ = segundos;
    grava(TipoBackup, segundos);
}

void Duracoes::gravaRestauracao(int segundos)
{
    restauracao_ = segundos;
    grava(TipoRestauracao, segundos);
}

void Duracoes::grava(const QString& qual, int segundos)
{
    if (!ativo_)
        return;
    // Both, as known: the section is replaced whole, and the other duration
    // (measured earlier, or taken over from the old key) must stay.
    QList<RegistroEstado> registros;
    if (backup_)
        registros.append({TipoBackup, {QString::number(*backup_)}});
    if (restauracao_)
        registros.append({TipoRestauracao, {QString::number(*restauracao_)}});
    if (const Resultado<> gravou = EstadoExecucao(arquivoConfig_).grava(Assunto, sistema_, nomeBanco_, registros); !gravou)
        EscreveLinhaNoErroPadrao(QStringLiteral("%1 (%2=%3)").arg(gravou.falha().texto(), qual, QString::number(segundos)));
}
