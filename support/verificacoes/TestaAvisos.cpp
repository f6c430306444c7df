/*
 * Tests the notice settings without touching the configuration file: a monitor URL gets one POST
 * to its logging endpoint, and a metrics folder gets a trial file written and deleted. TestaAvisos
 * decides which parts apply and runs each into a Parte, a verdict plus one line. It then joins the
 * two lines. A part that is not configured counts as passed, but when both are absent the answer
 * is a failure.
 */
#include "verificacoes/TestaAvisos.h"

#include "configuracao/Configuracao.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QTemporaryFile>

namespace {

struct Parte {
    bool ok = false;
    QString texto;
};

Parte TestaMonitor(const QString& avisoUrl, const TemposMonitor& tempos)
{
    // The /log endpoint records an event without changing the check's up/down state; the body
    // names the local host that sent it.
    const QString url = UrlDoMonitor(avisoUrl) + QStringLiteral("/log");
    const QByteArray corpo =
        QStringLiteral("Teste de aviso do Zozedad em %1; o estado da verificação não muda.").arg(QHostInfo::localHostName()).toUtf8();
    if (const Resultado<> ping = EnviaPing(url, corpo, tempos); !ping)
        return {false, QStringLiteral("Falha no monitor (%1): %2").arg(url, ping.falha().texto())};
    return {true, QStringLiteral("Monitor OK: teste registrado em %1.").arg(url)};
}

// Why a file cannot be made in `pasta` as the run makes its metrics file there;
// empty when it can. The trial file is hidden and has no ".prom" ending, so a
// collector reading the folder meanwhile never takes it for metrics.
QString MotivoSemMetricas(const QString& pasta)
{
    // Without the final separator: "arquivo/" would not exist, though "arquivo" does.
    const QFileInfo info(QDir::cleanPath(pasta));
    if (!info.exists())
        return QStringLiteral("a pasta %1 não existe.").arg(QDir::toNativeSeparators(pasta));
    if (!info.isDir())
        return QStringLiteral("%1 não é uma pasta.").arg(QDir::toNativeSeparators(pasta));
    // QTemporaryFile replaces XXXXXX with a unique suffix; auto-removal is off so the file is
    // deleted explicitly and a failed deletion can be reported.
    QTemporaryFile teste(QDir(pasta).filePath(QStringLiteral(".vaultrun-teste-XXXXXX")));
    teste.setAutoRemove(false);
    if (!teste.open())
        return QStringLiteral("não foi possível criar um arquivo em %1: %2").arg(QDir::toNativeSeparators(pasta), teste.errorString());
    const QByteArray conteudo("# teste do Zozedad\n");
    // A short write and a failed flush both count as failure; the error text is taken before close
    // and remove can replace it.
    const bool gravado = teste.write(conteudo) == conteudo.size() && teste.flush();
    const QString erroGravacao = teste.errorString();
    teste.close();
    const QString nome = QDir::toNativeSeparators(teste.fileName());
    const bool apagado = teste.remove();
    // A write failure is told first, with a note when the trial file could not be removed and
    // stayed behind.
    if (!gravado)
        return QStringLiteral("não foi possível gravar em %1: %2").arg(QDir::toNativeSeparators(pasta), erroGravacao)
            + (apagado ? QString() : QStringLiteral(" (o arquivo de teste %1 ficou na pasta)").arg(nome));
    if (!apagado)
        return QStringLiteral("o arquivo de teste %1 foi gravado mas não pôde ser apagado: %2").arg(nome, teste.errorString());
    return {};
}

Parte TestaMetricas(const Configuracao& cfg, const QString& pastaPrograma)
{
    // PastaDeUso resolves the folder as the run does, a relative one taken from pastaPrograma.
    const QString pasta = PastaDeUso(cfg.Metricas, pastaPrograma);
    const QString falha = QStringLiteral("Falha nas métricas: ");
    if (const QString motivo = MotivoSemMetricas(pasta); !motivo.isEmpty())
        return {false, falha + motivo};
    // The run names its file after the database, and writes none without one.
    const QString banco = NomeBanco(cfg.Origem);
    // With no database name there is no metrics file name, so the test fails even though the
    // folder accepts files.
    if (banco.isEmpty())
        return {false, falha + QStringLiteral("o banco de dados não dá nome ao arquivo de métricas.")};
    return {true, QStringLiteral("Métricas OK: um arquivo de teste foi gravado e apagado em %1; o backup grava vaultrun_%2.prom.")
                      .arg(QDir::toNativeSeparators(pasta), banco)};
}

}  // namespace

RespostaTeste TestaAvisos(const Configuracao& cfg, const QString& pastaPrograma, const TemposMonitor& tempos)
{
    const bool comMonitor = !UrlDoMonitor(cfg.AvisoURL).isEmpty();
    const bool comMetricas = !cfg.Metricas.isEmpty();
    if (!comMonitor && !comMetricas)
        return {false, QStringLiteral("Nada a testar: a URL de monitoramento e a pasta de métricas não estão informadas.")};
    const Parte monitor =
        comMonitor ? TestaMonitor(cfg.AvisoURL, tempos) : Parte{true, QStringLiteral("Monitor: nenhuma URL informada.")};
    const Parte metricas =
        comMetricas ? TestaMetricas(cfg, pastaPrograma) : Parte{true, QStringLiteral("Métricas: nenhuma pasta informada.")};
    // The verdict is the AND of both parts; both lines are always present, the monitor's first.
    return {monitor.ok && metricas.ok, monitor.texto + QLatin1Char('\n') + metricas.texto};
}
