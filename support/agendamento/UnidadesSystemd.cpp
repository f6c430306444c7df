/*
 * Builds and applies the systemd side of the schedules. Each database gets drop-in files that
 * replace the OnCalendar of the template timers vaultrun@ (full runs) and vaultrun-ponto@
 * (recovery points). PlanejaSystemd compares the agendas with the drop-ins already in the folder
 * and returns a PlanoSystemd: files to write, files to remove, and systemctl commands in order.
 * AplicaPlanoSystemd writes the files first, then removes, then runs the commands. When systemd is
 * not running, it leaves every command pending instead.
 */
#include "agendamento/UnidadesSystemd.h"

#include "agendamento/IntervaloPontos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// The two templates' timers: a database's full runs and its recovery points.
const QString PrefixoTimer = QStringLiteral("vaultrun@");
// "vaultrun@*" never matches this prefix, because "vaultrun" is followed here by '-' rather than
// '@'. The two templates' drop-ins are therefore listed apart.
const QString PrefixoTimerPontos = QStringLiteral("vaultrun-ponto@");
const QString SufixoPastaDropIn = QStringLiteral(".timer.d");

QString Timer(const QString& prefixo, const QString& instancia)
{
    return prefixo + instancia + QStringLiteral(".timer");
}

QString DropIn(const QString& pasta, const QString& prefixo, const QString& instancia)
{
    return QDir(QDir(pasta).filePath(Timer(prefixo, instancia) + QStringLiteral(".d")))
        .filePath(QString::fromLatin1(NomeDropInHorario));
}

// The instances of the template `prefixo` names that have a drop-in of this
// program in `pasta`.
QStringList InstanciasComDropIn(const QString& pasta, const QString& prefixo)
{
    QStringList instancias;
    const QStringList pastas = QDir(pasta).entryList({prefixo + QLatin1Char('*') + SufixoPastaDropIn},
                                                     QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& nome : pastas) {
        const QString instancia = nome.mid(prefixo.size(), nome.size() - prefixo.size() - SufixoPastaDropIn.size());
        // Only folders holding this program's drop-in count. A folder with only other drop-ins is
        // left out, so it is never planned for removal.
        if (!instancia.isEmpty() && QFileInfo::exists(DropIn(pasta, prefixo, instancia)))
            instancias << instancia;
    }
    return instancias;
}

// Creates the folder if needed. QSaveFile writes to a temporary file and renames it on commit, so
// a failure midway leaves the previous drop-in as it was.
Resultado<> Grava(const ArquivoAGravar& arquivo)
{
    const QString pasta = QFileInfo(arquivo.caminho).absolutePath();
    if (!QDir().mkpath(pasta))
        return Falha{QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta), {}, {}, TipoFalha::Comum};
    QSaveFile f(arquivo.caminho);
    // The && chain stops at the first failing step, and the file is committed only after the write
    // and the permissions (0644) both succeed.
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(arquivo.conteudo) == arquivo.conteudo.size()
        && f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) && f.commit();
    if (!ok)
        return Falha{QStringLiteral("Não foi possível gravar %1.").arg(arquivo.caminho), f.errorString(), {},
                     TipoFalha::Comum};
    return {};
}

}  // namespace

// Uses the same variable as PastasUnidadesDoSistema, so a test writes the units into the same
// folder that detection reads.
QString PastaUnidadesSystemd()
{
    const QString daVariavel = qEnvironmentVariable("VAULTRUN_PASTA_SYSTEMD");
    return daVariavel.isEmpty() ? QString::fromLatin1(PastaSystemdPadrao) : daVariavel;
}

QString TimerDaInstancia(const QString& instancia)
{
    return Timer(PrefixoTimer, instancia);
}

QString TimerDePontosDaInstancia(const QString& instancia)
{
    return Timer(PrefixoTimerPontos, instancia);
}

// Example: QTime(2, 30) gives "*-*-* 02:30:00".
QString ExpressaoCalendario(const QTime& horario)
{
    return QStringLiteral("*-*-* ") + horario.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
}

QByteArray DropInDoHorario(const QList<QTime>& horarios)
{
    // The empty OnCalendar= clears the template's own list, so the timer fires only at the times
    // written after it.
    QByteArray texto = "# Escrito pelo Zozedad a partir de Horario (CONFIG.ini); refeito a cada\n"
                       "# Zozedad --agendar ou gravação das configurações.\n"
                       "[Timer]\n"
                       "OnCalendar=\n";
    for (const QTime& t : horarios)
        texto += "OnCalendar=" + ExpressaoCalendario(t).toLatin1() + '\n';
    return texto;
}

QString CaminhoDropIn(const QString& pasta, const QString& instancia)
{
    return DropIn(pasta, PrefixoTimer, instancia);
}

// Examples: 15 gives "*-*-* *:00/15:00", 60 gives "*-*-* *:00:00", 120 gives "*-*-* 00/2:00:00".
QString ExpressaoCalendarioPontos(int minutos)
{
    const PassoPontos passo = PassoDoIntervalo(minutos);
    if (passo.minutos > 0)
        return QStringLiteral("*-*-* *:00/%1:00").arg(passo.minutos);
    if (passo.horas == 1)
        return QStringLiteral("*-*-* *:00:00");
    // systemd refuses a repetition of 24 hours ("00/24"): a day's is midnight.
    if (passo.horas == 24)
        return QStringLiteral("*-*-* 00:00:00");
    return QStringLiteral("*-*-* 00/%1:00:00").arg(passo.horas);
}

QByteArray DropInDosPontos(int minutos)
{
    return "# Escrito pelo Zozedad a partir de Incremental (CONFIG.ini); refeito a cada\n"
           "# Zozedad --agendar ou gravação das configurações.\n"
           "[Timer]\n"
           "OnCalendar=\n"
           "OnCalendar="
        + ExpressaoCalendarioPontos(minutos).toLatin1() + '\n';
}

QString CaminhoDropInPontos(const QString& pasta, const QString& instancia)
{
    return DropIn(pasta, PrefixoTimerPontos, instancia);
}

// Builds the plan without touching any file. The only thing read from disk is which drop-ins
// already exist in pasta.
PlanoSystemd PlanejaSystemd(const QList<AgendaDoBanco>& agendas, const QString& pasta)
{
    PlanoSystemd plano;
    QStringList instancias;
    QStringList ativar;
    for (const AgendaDoBanco& agenda : agendas) {
        // Every database's instance is listed, including those whose Horario was refused, so the
        // drop-in already in place for them is kept rather than removed.
        instancias << agenda.instancia;
        if (agenda.recusa) {
            plano.falhas << *agenda.recusa;
            continue;
        }
        plano.gravar << ArquivoAGravar{CaminhoDropIn(pasta, agenda.instancia), DropInDoHorario(agenda.horarios)};
        ativar << TimerDaInstancia(agenda.instancia);
    }
    QStringList desativar;
    for (const QString& instancia : InstanciasComDropIn(pasta, PrefixoTimer))
        if (!instancias.contains(instancia)) {
            plano.remover << CaminhoDropIn(pasta, instancia);
            desativar << TimerDaInstancia(instancia);
        }

    // The recovery points: a timer of their own per database that makes them.
    QStringList comPontos;   // instances whose points' timer is to run
    QStringList mantidos;    // instances whose points' timer is left as it is
    for (const AgendaDoBanco& agenda : agendas) {
        if (agenda.recusaPontos) {
            plano.falhas << *agenda.recusaPontos;
            // A refused Incremental leaves that database's existing points timer and drop-in
            // untouched.
            mantidos << agenda.instancia;
        } else if (agenda.pontos > 0) {
            plano.gravar << ArquivoAGravar{CaminhoDropInPontos(pasta, agenda.instancia), DropInDosPontos(agenda.pontos)};
            comPontos << agenda.instancia;
        }
    }
    QStringList desativarPontos;
    // A points drop-in is removed only when its database is no longer in the file or its
    // Incremental is now 0.
    for (const QString& instancia : InstanciasComDropIn(pasta, PrefixoTimerPontos))
        if (!comPontos.contains(instancia) && !mantidos.contains(instancia)) {
            plano.remover << CaminhoDropInPontos(pasta, instancia);
            desativarPontos << TimerDePontosDaInstancia(instancia);
        }

    const QString agora = QStringLiteral("--now");
    // daemon-reload comes first, so systemd reads the new and removed drop-ins before any enable
    // --now or disable --now.
    plano.comandos << QStringList{QStringLiteral("daemon-reload")};
    for (const QString& timer : ativar)
        plano.comandos << QStringList{QStringLiteral("enable"), agora, timer};
    for (const QString& timer : desativar)
        plano.comandos << QStringList{QStringLiteral("disable"), agora, timer};
    for (const QString& instancia : comPontos)
        plano.comandos << QStringList{QStringLiteral("enable"), agora, TimerDePontosDaInstancia(instancia)};
    for (const QString& timer : desativarPontos)
        plano.comandos << QStringList{QStringLiteral("disable"), agora, timer};
    // Only once every database has its own timer: a database whose Horario is
    // refused may have none yet, and the old timer is then all that backs it
    // up (a second run of another database at 02:30 finds it locked, and ends).
    // A refused Incremental has nothing to do with it: the old timer makes no point.
    const bool todosComHorario =
        std::none_of(agendas.cbegin(), agendas.cend(), [](const AgendaDoBanco& a) { return a.recusa.has_value(); });
    // The untemplated vaultrun.timer is disabled only when no Horario was refused.
    if (todosComHorario)
        plano.comandos << QStringList{QStringLiteral("disable"), agora, QStringLiteral("vaultrun.timer")};
    return plano;
}

bool SystemdEmExecucao()
{
    // sd_booted()'s own test.
    return QFileInfo(QStringLiteral("/run/systemd/system")).isDir();
}

ResultadoSystemd AplicaPlanoSystemd(const PlanoSystemd& plano, bool systemdAtivo, const ExecutorDeProcessos& executor)
{
    ResultadoSystemd r;
    r.systemdAtivo = systemdAtivo;
    r.falhas = plano.falhas;
    for (const ArquivoAGravar& arquivo : plano.gravar) {
        if (const Resultado<> gravou = Grava(arquivo); !gravou)
            r.falhas << gravou.falha();
        else
            r.gravados << arquivo.caminho;
    }
    for (const QString& caminho : plano.remover) {
        // A path already absent counts as removed. A failed removal is reported and the loop goes
        // on to the next path.
        if (QFile::exists(caminho) && !QFile::remove(caminho)) {
            r.falhas << Falha{QStringLiteral("Não foi possível apagar %1.").arg(caminho), {}, {}, TipoFalha::Comum};
            continue;
        }
        // The folder only when nothing of the administrator's is left in it.
        QDir().rmdir(QFileInfo(caminho).absolutePath());
        r.removidos << caminho;
    }
    // Without systemd, the files are still written and removed, and every command, daemon-reload
    // included, is left for the operator.
    if (!systemdAtivo) {
        r.pendentes = plano.comandos;
        return r;
    }
    for (const QStringList& argumentos : plano.comandos) {
        PedidoProcesso pedido;
        pedido.programa = QStringLiteral("systemctl");
        pedido.argumentos = argumentos;
        pedido.leErros = true;
        const ResultadoProcesso rodou = executor(pedido);
        // A failed command does not stop the ones after it. It is added to pendentes and to falhas
        // with systemctl's standard error as the detail.
        if (rodou.codigo == 0) {
            r.executados << argumentos;
            continue;
        }
        r.pendentes << argumentos;
        const QString comando = QStringLiteral("systemctl ") + argumentos.join(QLatin1Char(' '));
        r.falhas << Falha{rodou.codigo == ProcessoNaoIniciado
                              ? QStringLiteral("Não foi possível executar %1.").arg(comando)
                              : QStringLiteral("%1 terminou com o código %2.").arg(comando).arg(rodou.codigo),
                          rodou.codigo == ProcessoNaoIniciado ? rodou.motivoNaoIniciado
                                                              : QString::fromLocal8Bit(rodou.erros).trimmed(),
                          {}, TipoFalha::Comum};
    }
    return r;
}
