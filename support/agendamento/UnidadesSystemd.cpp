#include "agendamento/UnidadesSystemd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString PrefixoTimer = QStringLiteral("vaultrun@");
const QString SufixoPastaDropIn = QStringLiteral(".timer.d");

QString PastaDropIn(const QString& pasta, const QString& instancia)
{
    return QDir(pasta).filePath(TimerDaInstancia(instancia) + QStringLiteral(".d"));
}

// The instances that have a drop-in of this program in `pasta`.
QStringList InstanciasComDropIn(const QString& pasta)
{
    QStringList instancias;
    const QStringList pastas = QDir(pasta).entryList({PrefixoTimer + QLatin1Char('*') + SufixoPastaDropIn},
                                                     QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& nome : pastas) {
        const QString instancia = nome.mid(PrefixoTimer.size(), nome.size() - PrefixoTimer.size() - SufixoPastaDropIn.size());
        if (!instancia.isEmpty() && QFileInfo::exists(CaminhoDropIn(pasta, instancia)))
            instancias << instancia;
    }
    return instancias;
}

Resultado<> Grava(const ArquivoAGravar& arquivo)
{
    const QString pasta = QFileInfo(arquivo.caminho).absolutePath();
    if (!QDir().mkpath(pasta))
        return Falha{QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta), {}, {}, TipoFalha::Comum};
    QSaveFile f(arquivo.caminho);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(arquivo.conteudo) == arquivo.conteudo.size()
        && f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) && f.commit();
    if (!ok)
        return Falha{QStringLiteral("Não foi possível gravar %1.").arg(arquivo.caminho), f.errorString(), {},
                     TipoFalha::Comum};
    return {};
}

}  // namespace

QString PastaUnidadesSystemd()
{
    const QString daVariavel = qEnvironmentVariable("VAULTRUN_PASTA_SYSTEMD");
    return daVariavel.isEmpty() ? QString::fromLatin1(PastaSystemdPadrao) : daVariavel;
}

QString TimerDaInstancia(const QString& instancia)
{
    return PrefixoTimer + instancia + QStringLiteral(".timer");
}

QString ExpressaoCalendario(const QTime& horario)
{
    return QStringLiteral("*-*-* ") + horario.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
}

QByteArray DropInDoHorario(const QList<QTime>& horarios)
{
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
    return QDir(PastaDropIn(pasta, instancia)).filePath(QString::fromLatin1(NomeDropInHorario));
}

PlanoSystemd PlanejaSystemd(const QList<AgendaDoBanco>& agendas, const QString& pasta)
{
    PlanoSystemd plano;
    QStringList instancias;
    QStringList ativar;
    for (const AgendaDoBanco& agenda : agendas) {
        instancias << agenda.instancia;
        if (agenda.recusa) {
            plano.falhas << *agenda.recusa;
            continue;
        }
        plano.gravar << ArquivoAGravar{CaminhoDropIn(pasta, agenda.instancia), DropInDoHorario(agenda.horarios)};
        ativar << TimerDaInstancia(agenda.instancia);
    }
    QStringList desativar;
    for (const QString& instancia : InstanciasComDropIn(pasta))
        if (!instancias.contains(instancia)) {
            plano.remover << CaminhoDropIn(pasta, instancia);
            desativar << TimerDaInstancia(instancia);
        }
    const QString agora = QStringLiteral("--now");
    plano.comandos << QStringList{QStringLiteral("daemon-reload")};
    for (const QString& timer : ativar)
        plano.comandos << QStringList{QStringLiteral("enable"), agora, timer};
    for (const QString& timer : desativar)
        plano.comandos << QStringList{QStringLiteral("disable"), agora, timer};
    // Only once every database has its own timer: a database whose Horario is
    // refused may have none yet, and the old timer is then all that backs it
    // up (a second run of another database at 02:30 finds it locked, and ends).
    if (plano.falhas.isEmpty())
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
        if (QFile::exists(caminho) && !QFile::remove(caminho)) {
            r.falhas << Falha{QStringLiteral("Não foi possível apagar %1.").arg(caminho), {}, {}, TipoFalha::Comum};
            continue;
        }
        // The folder only when nothing of the administrator's is left in it.
        QDir().rmdir(QFileInfo(caminho).absolutePath());
        r.removidos << caminho;
    }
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
