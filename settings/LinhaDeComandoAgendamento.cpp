#include "LinhaDeComandoAgendamento.h"

#include "agendamento/Agendamento.h"
#include "agendamento/UnidadesSystemd.h"
#include "core/ContextoZozedad.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/SaidaPadrao.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Writing under /etc/systemd/system and running systemctl need root; a folder
// this user may write where no systemd runs (a container, a test) does not.
bool PrecisaDoAdministrador(const QString& pastaUnidades)
{
    if (geteuid() == 0)
        return false;
    return SystemdEmExecucao() || !QFileInfo(pastaUnidades).isWritable();
}

// This program again, as root, in place of this process: pkexec asks for the
// password on this terminal (or the desktop's agent) and the exit code is the
// new run's. Returns only when pkexec could not be started.
int RepetePeloPkexec()
{
    EscreveNoErroPadrao(QStringLiteral("Zozedad: os timers do systemd só podem ser gravados pelo administrador; "
                                       "repetindo --agendar pelo pkexec.\n"));
    const QByteArray programa = QCoreApplication::applicationFilePath().toLocal8Bit();
    char pkexec[] = "pkexec";
    char agendar[] = "--agendar";
    char* argumentos[] = {pkexec, const_cast<char*>(programa.constData()), agendar, nullptr};
    execvp(pkexec, argumentos);
    EscreveNoErroPadrao(QStringLiteral("Zozedad: não foi possível executar o pkexec (%1); execute como root: %2 "
                                       "--agendar\n")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)), QString::fromLocal8Bit(programa)));
    return 1;
}

}  // namespace

int AgendaPelaLinhaDeComando(const ContextoZozedad& contexto)
{
    const QString& arquivo = contexto.arquivoConfiguracao;
    if (!QFileInfo::exists(arquivo)) {
        EscreveNoErroPadrao(QStringLiteral("Zozedad: %1 não existe; salve as configurações primeiro.\n").arg(arquivo));
        return 1;
    }
    if (LadoDaInstalacao(contexto.pastaPrograma) == LadoAgendamento::Systemd
        && PrecisaDoAdministrador(PastaUnidadesSystemd()))
        return RepetePeloPkexec();
    const ResultadoAgendamento r = AplicaAgendamento(arquivo, contexto.pastaPrograma, contexto.executor);
    for (const QString& linha : TextoDoAgendamento(r))
        EscreveNaSaidaPadrao(linha + QLatin1Char('\n'));
    for (const Falha& f : r.falhas)
        EscreveNoErroPadrao(QStringLiteral("Zozedad: ") + f.texto() + QLatin1Char('\n'));
    return r.feito() ? 0 : 1;
}
