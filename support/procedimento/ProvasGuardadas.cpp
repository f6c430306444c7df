#include "procedimento/ProvasGuardadas.h"

#include "configuracao/Configuracao.h"
#include "configuracao/IniFile.h"
#include "nucleo/Erro.h"

#include <utility>

ProvasGuardadas::ProvasGuardadas(QString nomeBanco, QString arquivoConfig)
    : nomeBanco_(std::move(nomeBanco)), arquivo_(std::move(arquivoConfig))
{
}

QByteArray ProvasGuardadas::chave(const QString& destino) const { return ChaveDuracao("TProva", destino, nomeBanco_); }

QDateTime ProvasGuardadas::ultima(const QString& destino) const
{
    if (arquivo_.isEmpty())
        return {};
    const QByteArray valor = TIniFile(arquivo_).ReadString(SecaoSistema, chave(destino), QByteArray());
    return QDateTime::fromString(QString::fromLatin1(valor), Qt::ISODate);
}

QString ProvasGuardadas::grava(const QString& destino, const QDateTime& quando) const
{
    if (arquivo_.isEmpty())
        return {};
    try {
        TIniFile(arquivo_).WriteString(SecaoSistema, chave(destino), quando.toUTC().toString(Qt::ISODate).toLatin1());
    } catch (const Erro& e) {
        return e.texto();
    }
    return {};
}

bool ProvaVencida(const QDateTime& ultima, const QDateTime& agora, int dias)
{
    if (dias <= 0)
        return false;
    if (!ultima.isValid() || ultima > agora)
        return true;
    // Counted in calendar days: a daily run that starts a few seconds earlier than
    // the one that proved would otherwise put the proof off by a whole day.
    return ultima.toLocalTime().date().daysTo(agora.toLocalTime().date()) >= dias;
}
