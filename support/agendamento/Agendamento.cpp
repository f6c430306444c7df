/*
 * Puts a CONFIG.ini's schedules into effect and reports what happened. LadoDaInstalacao first
 * decides whether the package's systemd template service runs this install. If so, the databases'
 * agendas go through PlanejaSystemd and AplicaPlanoSystemd; if not, they become crontab lines
 * through LinhasDoCrontab. In both cases each database whose Horario was taken also gets its next
 * run from ProximaExecucao, and each that makes recovery points gets its interval.
 * TextoDoAgendamento then turns the ResultadoAgendamento into the operator's lines.
 */
#include "agendamento/Agendamento.h"

#include "agendamento/Crontab.h"
#include "agendamento/ProximaExecucao.h"
#include "agendamento/UnidadesSystemd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The folder the template service runs from, as its WorkingDirectory= line
// names it ('%' written doubled in a unit file); empty when it names none.
QString PastaDoServico(const QString& servico)
{
    // A missing or unreadable service file gives an empty folder, and MesmaPasta never matches an
    // empty folder, so that units folder does not count as this install's.
    QFile f(servico);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // With MultilineOption, '^' and '$' match at every line, and only the first WorkingDirectory=
    // line in the file is taken.
    static const QRegularExpression linha(QStringLiteral("^WorkingDirectory=(.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = linha.match(QString::fromUtf8(f.readAll()));
    if (!m.hasMatch())
        return {};
    return m.captured(1).trimmed().replace(QStringLiteral("%%"), QStringLiteral("%"));
}

bool MesmaPasta(const QString& a, const QString& b)
{
    // canonicalFilePath resolves symlinks and "..", so two spellings of one folder compare equal.
    // It is empty for a path that does not exist, and the check on isEmpty keeps two missing
    // folders from counting as the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

QString Comando(const QStringList& argumentos)
{
    return QStringLiteral("systemctl ") + argumentos.join(QLatin1Char(' '));
}

}  // namespace

QStringList PastasUnidadesDoSistema()
{
    QStringList pastas;
    // Tests point this variable at their own folder, which is then checked before the system's
    // folders.
    const QString daVariavel = qEnvironmentVariable("VAULTRUN_PASTA_SYSTEMD");
    if (!daVariavel.isEmpty())
        pastas << daVariavel;
    pastas << QString::fromLatin1(PastaSystemdPadrao) << QStringLiteral("/lib/systemd/system")
           << QStringLiteral("/usr/lib/systemd/system");
    return pastas;
}

LadoAgendamento LadoDaInstalacao(const QString& pastaPrograma, const QStringList& pastasSistema)
{
    // The first units folder whose vaultrun@.service runs from pastaPrograma decides the side. If
    // no folder has one, or every one runs from another folder, the install is a hand install.
    for (const QString& pasta : pastasSistema)
        if (MesmaPasta(PastaDoServico(QDir(pasta).filePath(QStringLiteral("vaultrun@.service"))), pastaPrograma))
            return LadoAgendamento::Systemd;
    return LadoAgendamento::Crontab;
}

ResultadoAgendamento AplicaAgendamento(const QString& arquivo, const QString& pastaPrograma,
                                       const ExecutorDeProcessos& executor)
{
    ResultadoAgendamento r;
    // The file is read once, and every step below works on the same agendas.
    const QList<AgendaDoBanco> agendas = AgendasDoArquivo(arquivo);
    r.lado = LadoDaInstalacao(pastaPrograma);
    if (r.lado == LadoAgendamento::Systemd) {
        r.pastaUnidades = PastaUnidadesSystemd();
        const ResultadoSystemd feito =
            AplicaPlanoSystemd(PlanejaSystemd(agendas, r.pastaUnidades), SystemdEmExecucao(), executor);
        r.gravados = feito.gravados;
        r.removidos = feito.removidos;
        r.systemdAtivo = feito.systemdAtivo;
        r.executados = feito.executados;
        r.pendentes = feito.pendentes;
        r.falhas = feito.falhas;
    } else {
        // Crontab lines run the Vaultrun program found in the install's own folder.
        const LinhasCrontab linhas = LinhasDoCrontab(agendas, QDir(pastaPrograma).filePath(QStringLiteral("Vaultrun")));
        r.linhasCrontab = linhas.linhas;
        r.falhas = linhas.falhas;
    }
    for (const AgendaDoBanco& agenda : agendas) {
        // pontos is 0 both when recovery points are off and when Incremental was refused, so only
        // working intervals are listed.
        if (agenda.pontos > 0)
            r.pontos << PontosDoBanco{agenda.instancia, agenda.pontos};
        // A refused Horario has no times to compute from. PlanejaSystemd or LinhasDoCrontab has
        // already put its Falha in falhas.
        if (agenda.recusa)
            continue;  // already among the failures
        // ProximaExecucao runs on the crontab side as well, because systemd-analyze works without
        // systemd running. The UTC time it returns is shown in local time.
        const Resultado<QDateTime> quando = ProximaExecucao(agenda.horarios, executor);
        r.proximas << ProximaDoBanco{agenda.instancia, quando ? quando->toLocalTime() : QDateTime(),
                                     quando.falhaSeHouver()};
    }
    return r;
}

QStringList TextoDoAgendamento(const ResultadoAgendamento& r)
{
    QStringList linhas;
    if (r.lado == LadoAgendamento::Crontab) {
        linhas << QStringLiteral("Instalação manual: acrescente estas linhas ao crontab do root (crontab -e):");
        for (const QString& l : r.linhasCrontab)
            linhas << QStringLiteral("  ") + l;
    } else {
        for (const QString& c : r.gravados)
            linhas << QStringLiteral("Gravado: %1").arg(c);
        for (const QString& c : r.removidos)
            linhas << QStringLiteral("Apagado: %1").arg(c);
        for (const QStringList& a : r.executados)
            linhas << QStringLiteral("Executado: %1").arg(Comando(a));
        // Pending commands are listed here only when systemd is not running. When a systemctl
        // command fails while systemd is active, its Falha in falhas tells the operator instead.
        if (!r.systemdAtivo && !r.pendentes.isEmpty()) {
            linhas << QStringLiteral("O systemd não está em execução nesta máquina: os timers foram gravados, mas só "
                                     "valem depois destes comandos, como root, onde o systemd estiver ativo:");
            for (const QStringList& a : r.pendentes)
                linhas << QStringLiteral("  ") + Comando(a);
        }
    }
    // A failed computation leaves quando invalid, so the line shows the failure's text rather than
    // a date.
    for (const ProximaDoBanco& p : r.proximas)
        linhas << (p.falha ? QStringLiteral("Base %1: próxima execução desconhecida: %2").arg(p.instancia, p.falha->texto())
                           : QStringLiteral("Base %1: próxima execução em %2")
                                 .arg(p.instancia, p.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    for (const PontosDoBanco& p : r.pontos)
        linhas << QStringLiteral("Base %1: pontos de recuperação a cada %2 minutos").arg(p.instancia).arg(p.minutos);
    return linhas;
}
