/*
 * Runs gbak restores and turns each run into an ExecucaoJulgada, which holds a verdict, a reason
 * and the report text the operator reads. ExecutaJulgado clears any earlier report and runs the
 * command without progress. It then judges the run by exit code and report together, and on
 * failure appends gbak's error output, the exit-code failure and a note when no report was
 * written. ExecutaRestauracao adds a full-disk reading of the database's folder when the server is
 * local.
 */
#include "restauracao/PassosRestauracao.h"

#include "gbak/DiscoCheio.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/RelatorioGbak.h"
#include "gbak/VeredictoGbak.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Relogio.h"
#include "plataforma/TextoLocal.h"
#include "progresso/SaidaProgresso.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Removes every double quote, not only the outer ones: "C:\a b\x.fdb" becomes C:\a b\x.fdb.
QString SemAspas(QString texto) { return texto.remove(QLatin1Char('"')); }

// Each line is converted to local text and ends in a newline, so lines can be appended to a report
// one after another.
QByteArray Linha(const QString& texto) { return ParaTextoLocal(texto) + '\n'; }

QByteArray Linhas(const QStringList& textos)
{
    QByteArray bytes;
    for (const QString& t : textos)
        bytes += Linha(t);
    return bytes;
}

QString RelatorioRestauracao(const PedidoRestauracao& p)
{
    return PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado) + QStringLiteral("restore.log");
}

QString RelatorioCopiaAnterior(const PedidoRestauracao& p)
{
    return PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado) + QStringLiteral("copia-anterior.log");
}

ExecucaoJulgada ExecutaJulgado(const ComandoGbak& comando, const QString& relatorio)
{
    // Removed before the run so that JulgaGbak never reads a previous run's report as this one's.
    QFile::remove(relatorio);
    SemProgresso semProgresso;
    const ResultadoGbak resultado = ExecutaGbak(comando, 0, semProgresso, RelogioReal());
    // Written by the server when it restores through its service manager:
    // owner-only when this process may change it.
    RestringeAoDono(relatorio);

    ExecucaoJulgada e;
    // When the process never started there is no report to judge; an empty program name means no
    // gbak file was found at all.
    if (resultado.saida == ProcessoNaoIniciado) {
        e.motivo = comando.programa.isEmpty()
            ? QStringLiteral("Ferramenta gbak não localizada: informe o utilitário Gbak na configuração.")
            : QStringLiteral("Não foi possível executar a ferramenta gbak: %1").arg(comando.programa);
        e.relatorio = Linha(e.motivo);
        return e;
    }
    const VeredictoGbak v = JulgaGbak(relatorio, resultado);
    e.ok = v.ok;
    e.relatorio = v.relatorio;
    e.motivo = v.motivo;
    if (e.ok)
        return e;
    // What gbak wrote to its error output is part of what the operator reads.
    const QByteArray& erros = resultado.erros;
    if (!erros.isEmpty())
        e.relatorio += erros.endsWith('\n') ? erros : erros + '\n';
    if (const std::optional<Falha> falha = FalhaDoGbak(resultado.saida))
        e.relatorio += Linha(falha->texto());
    if (!v.temRelatorio)
        e.relatorio += Linha(QStringLiteral("O gbak não gerou o registro %1.").arg(relatorio));
    return e;
}

ExecucaoJulgada ExecutaRestauracao(const PedidoRestauracao& p, const QString& backup, const QString& banco)
{
    const QString relatorio = RelatorioRestauracao(p);
    ExecucaoJulgada e = ExecutaJulgado(ComandoRestauracao(p, backup, banco, relatorio), relatorio);
    // The database (or its scratch copy beside it) found no room: said as a
    // full disk with its folder and what is free, where that folder is here.
    if (!e.ok && ServidorLocal(p.host))
        if (const std::optional<Falha> cheio
            = FalhaDiscoCheio(QFileInfo(SemAspas(banco)).absolutePath() + QLatin1Char('/'), {e.relatorio}, e.motivo)) {
            e.motivo = cheio->texto();
            e.relatorio += Linha(cheio->frase);
        }
    return e;
}

bool ServidorLocal(const QString& host)
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h.startsWith(QLatin1String("localhost")) || h.startsWith(QLatin1String("127.0.0.1"));
}

bool BaseAusente(const QByteArray& relatorio)
{
    const QString texto = DeTextoLocal(relatorio);
    static const QRegularExpression abertura(QStringLiteral("I/O error during \"open\" operation"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ausente(
        QStringLiteral("No such file or directory|cannot find the (?:file|path) specified"),
        QRegularExpression::CaseInsensitiveOption);
    // Both patterns must appear somewhere in the report, not necessarily on the same line.
    return abertura.match(texto).hasMatch() && ausente.match(texto).hasMatch();
}
