#include "restauracao/PassosRestauracao.h"

#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "gbak/ComandoGbak.h"
#include "gbak/DesligamentoBase.h"
#include "gbak/FerramentasFirebird.h"
#include "restauracao/BaseDanificada.h"
#include "plataforma/Plataforma.h"
#include "restauracao/CopiasAnteriores.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A name no earlier restore has taken, created empty and owner-only so gbak
// writes into a file nobody else can read: two restores in one minute get "-2",
// "-3", ... Empty with `erro` set when the folder refuses it.
QString ReservaCopia(const QString& pasta, const QString& banco, QString& erro)
{
    const QDateTime agora = QDateTime::currentDateTime();
    for (int n = 1; n < 1000; ++n) {
        const QString caminho = QDir(pasta).filePath(NomeCopiaAnterior(banco, agora, n));
        if (QFileInfo::exists(caminho))
            continue;
        if (CriaSoDoDono(caminho))
            return caminho;
        if (!QFileInfo::exists(caminho)) {  // not lost to a restore running alongside
            erro = QStringLiteral("Não foi possível criar a cópia da base atual %1: %2").arg(caminho, qt_error_string());
            return {};
        }
    }
    erro = QStringLiteral("Não foi possível criar a cópia da base atual em %1: todos os nomes estão em uso.").arg(pasta);
    return {};
}

}  // namespace

CopiaAnterior CopiaBaseAtual(const PedidoRestauracao& p, const QString& banco, bool local,
                             const std::function<void(const QString&)>& reservada)
{
    CopiaAnterior c;
    const QString alvo = p.host + banco;
    const QString semBase =
        QStringLiteral("Cópia da base anterior: nenhuma, a base de dados %1 ainda não existe.").arg(alvo);
    // A name without a folder is an alias the server resolves: its file is for
    // gbak to find.
    const bool caminho = banco.contains(QLatin1Char('/')) || banco.contains(QLatin1Char('\\'));
    if (local && caminho && !QFileInfo::exists(banco)) {
        c.ok = true;
        c.nota = semBase;
        return c;
    }
    auto falha = [&c](const QString& texto) {
        c.motivo = texto;
        c.relatorio = Linha(texto);
        return c;
    };
    // A relative Destino is the program folder's, as the runner takes it, never
    // the working folder's: the copy lands where the runner's archives are.
    const QString digitada = SemAspas(p.destino).trimmed();
    QString pasta = PastaDeUso(digitada, p.pastaPrograma);
    // The sentences below name the folder as it was typed, without the separator
    // PastaDeUso completes.
    if (!pasta.isEmpty() && !digitada.endsWith(QLatin1Char('/')) && !digitada.endsWith(QLatin1Char('\\')))
        pasta.chop(1);
    if (pasta.isEmpty())
        return falha(QStringLiteral("Informe a pasta de destino dos backups (Destino): a base atual é copiada nela "
                                    "antes de ser substituída."));
    if (!QDir().mkpath(pasta))
        return falha(QStringLiteral("Não foi possível criar a pasta %1 para a cópia da base atual.").arg(pasta));
    QString erro;
    const QString copia = ReservaCopia(pasta, banco, erro);
    if (copia.isEmpty())
        return falha(erro);
    if (reservada)
        reservada(copia);

    const QString relatorio = RelatorioCopiaAnterior(p);
    const ServidorGbak servidor{ProgramaGbak(p.gbak), p.senha, p.host, false};
    const ExecucaoJulgada e = ExecutaJulgado(ComandoBackup(servidor, banco, copia, relatorio), relatorio);
    if (!e.ok) {
        QFile::remove(copia);
        if ((!local || !caminho) && BaseAusente(e.relatorio)) {
            c.ok = true;
            c.nota = semBase;
            return c;
        }
        c.relatorio = e.relatorio;
        c.motivo = e.motivo;
        // Shut down and left so (by hand, or by a restore that was killed):
        // said as such, with the command that ends it, rather than as a copy
        // that failed for no reason the operator can act on.
        if (BaseDesligada(e.relatorio, ProgramaFbstat(ProgramaGbak(p.gbak)), local && caminho ? banco : QString())) {
            c.desligada = true;
            c.motivo = TextoBaseDesligada(alvo);
        } else if (local && caminho && NaoEhBase(banco, e.relatorio)) {
            // Encrypted, cut short, written over: there is no database left to
            // copy, and the restore is the way back to one.
            c.naoEhBase = true;
        }
        return c;
    }
    RestringeAoDono(copia);
    c.ok = true;
    c.arquivo = copia;
    c.nota = QStringLiteral("Cópia da base anterior: %1").arg(QDir::toNativeSeparators(copia));
    return c;
}
