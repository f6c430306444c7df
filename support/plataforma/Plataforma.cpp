#include "plataforma/Plataforma.h"

#include "plataforma/Interrupcao.h"
#include "plataforma/Relogio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

QChar SeparadorPasta() { return QDir::separator(); }

QString PastaPrograma()
{
    QString pasta = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!pasta.endsWith(SeparadorPasta()))
        pasta += SeparadorPasta();
    return pasta;
}

bool VerificaPasta(const QString& pasta)
{
    if (pasta.isEmpty())
        return false;
    if (QFileInfo(pasta).isDir())
        return true;
    return QDir().mkdir(pasta);
}

bool Executavel(const QString& caminho)
{
    const QFileInfo info(caminho);
    return !caminho.isEmpty() && info.isFile() && info.isExecutable();
}

namespace {
QStringList NomesCandidatos(const QString& nome)
{
#ifdef Q_OS_WIN
    if (QFileInfo(nome).suffix().isEmpty())
        return {nome + QStringLiteral(".exe"), nome};
#endif
    return {nome};
}
}

QString LocalizaPrograma(const QString& nome)
{
    if (nome.isEmpty())
        return {};
    if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\'))) {
        for (const QString& candidato : NomesCandidatos(nome))
            if (Executavel(candidato))
                return QFileInfo(candidato).absoluteFilePath();
        return {};
    }
    QStringList pastas{QCoreApplication::applicationDirPath(), QDir::currentPath()};
    const QString path = qEnvironmentVariable("PATH");
#ifdef Q_OS_WIN
    pastas += path.split(QLatin1Char(';'), Qt::SkipEmptyParts);
#else
    pastas += path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
#endif
    for (const QString& pasta : pastas)
        for (const QString& candidato : NomesCandidatos(nome)) {
            const QString caminho = QDir(pasta).filePath(candidato);
            if (Executavel(caminho))
                return QFileInfo(caminho).absoluteFilePath();
        }
    return {};
}

namespace {
// How long a wait that may be cut short by a signal goes before it looks again.
constexpr qint64 EsperaEntreOlhadas = 200;

// Appends what was read and drops the oldest bytes past the limit; up to the
// next line start when one is near, so the kept text begins with a whole line.
void GuardaFinal(QByteArray& guardado, const QByteArray& lido)
{
    guardado += lido;
    if (guardado.size() <= LimiteErrosProcesso)
        return;
    qsizetype corte = guardado.size() - LimiteErrosProcesso;
    if (const qsizetype linha = guardado.indexOf('\n', corte); linha >= 0 && linha < corte + 4096)
        corte = linha + 1;
    guardado.remove(0, corte);
}

// Hands each whole line of `lido` to `aCadaLinha`, keeping an unfinished one in
// `resto` for the next read.
void EntregaLinhas(QByteArray& resto, const QByteArray& lido, const std::function<void(const QByteArray&)>& aCadaLinha)
{
    if (!aCadaLinha)
        return;
    resto += lido;
    qsizetype inicio = 0;
    for (qsizetype fim; (fim = resto.indexOf('\n', inicio)) >= 0; inicio = fim + 1)
        aCadaLinha(resto.mid(inicio, fim - inicio));
    resto.remove(0, inicio);
}
}

QProcessEnvironment AmbienteCom(const AmbienteExtra& extra)
{
    QProcessEnvironment variaveis = QProcessEnvironment::systemEnvironment();
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        variaveis.insert(it.key(), it.value());
    return variaveis;
}

void EntraEmGrupoProprio()
{
#ifndef Q_OS_WIN
    ::setpgid(0, 0);
#endif
}

// The program and everything it started, at once: a shell's child or a server
// tool's helper would otherwise keep running (and holding its files) after it.
// A child that shares this process's group is sent the signal alone.
void ParaProcessoEGrupo(QProcess& processo, int esperaMs)
{
#ifndef Q_OS_WIN
    if (const qint64 pid = processo.processId(); pid > 0 && ::getpgid(pid_t(pid)) == pid_t(pid))
        ::kill(-pid_t(pid), SIGKILL);
#endif
    processo.kill();
    processo.waitForFinished(esperaMs);
}

namespace {

// The child as the request asks for it, before it starts: program, arguments,
// environment, folder, the channels kept or thrown away, and what it does
// between fork and exec.
void PreparaFilho(QProcess& processo, const PedidoProcesso& pedido, bool comLimite, bool capturando, bool paravel)
{
    if (!pedido.ambiente.isEmpty())
        processo.setProcessEnvironment(AmbienteCom(pedido.ambiente));
    processo.setProgram(pedido.programa);
    processo.setArguments(pedido.argumentos);
    if (!pedido.entrada)
        processo.setStandardInputFile(QProcess::nullDevice());
    if (!pedido.leSaida)
        processo.setStandardOutputFile(QProcess::nullDevice());
    if (!pedido.pastaTrabalho.isEmpty())
        processo.setWorkingDirectory(pedido.pastaTrabalho);
#ifndef Q_OS_WIN
    // Runs in the child between fork and exec: only the child's mask changes.
    // A run with a time limit gets a process group of its own, so that all of it
    // can be stopped; so does one started while this program catches the
    // signals that end it, which then reach this program only. Any other keeps
    // the caller's group, and a Ctrl-C at the terminal reaches it as before.
    const pid_t pai = ::getpid();
    processo.setChildProcessModifier([comLimite, capturando, paravel, pai] {
        ::umask(077);
        if (comLimite || capturando || paravel)
            EntraEmGrupoProprio();
#ifdef Q_OS_LINUX
        // Killed when the thread that started it ends: see RodaProcesso. A
        // parent gone before the call left the child to init already.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != pai)
            ::_exit(127);
#else
        Q_UNUSED(pai);
#endif
    });
#endif
    if (pedido.leSaida && pedido.juntaErros) {
        processo.setProcessChannelMode(QProcess::MergedChannels);
    } else if (pedido.leErros || pedido.aCadaLinhaDeErro) {
        processo.setReadChannel(QProcess::StandardError);
    } else {
        processo.setStandardErrorFile(QProcess::nullDevice());
    }
}

}  // namespace

ResultadoProcesso RodaProcesso(const PedidoProcesso& pedido)
{
    ResultadoProcesso resultado;
    QProcess processo;
    const bool comLimite = pedido.limiteMs >= 0;
    const bool capturando = InterrupcaoCapturada();
    const bool paravel = pedido.parada != nullptr;
    const auto deveParar = [&pedido] { return EsperaDeveParar() || (pedido.parada && pedido.parada->pedida()); };
    if (deveParar()) {
        resultado.codigo = ProcessoInterrompido;
        resultado.interrompido = true;
        return resultado;
    }
    PreparaFilho(processo, pedido, comLimite, capturando, paravel);
    // Only a drained error output needs the loop to read as it comes; a kept
    // standard output stays in QProcess's buffer until the end.
    const bool drenaErros = (pedido.leErros || pedido.aCadaLinhaDeErro) && !(pedido.leSaida && pedido.juntaErros);
    QByteArray linhaAberta;  // a line of standard error not yet ended
    const auto drena = [&] {
        const QByteArray lido = processo.readAllStandardError();
        GuardaFinal(resultado.erros, lido);
        EntregaLinhas(linhaAberta, lido, pedido.aCadaLinhaDeErro);
    };
    const auto drenaAteOFim = [&] {
        drena();
        if (pedido.aCadaLinhaDeErro && !linhaAberta.isEmpty())
            pedido.aCadaLinhaDeErro(std::exchange(linhaAberta, {}));
    };
    processo.start();
    if (!processo.waitForStarted(-1)) {
        resultado.motivoNaoIniciado = processo.errorString();
        return resultado;
    }
    if (pedido.entrada) {
        processo.write(*pedido.entrada);
        processo.closeWriteChannel();
    }
    // Blocks in the wait calls: no CPU is spent while the program works. Its
    // error output is drained as it comes, so a program that writes without end
    // costs no more memory than the limit.
    Relogio& relogio = pedido.relogio ? *pedido.relogio : RelogioReal();
    const qint64 inicio = relogio.milissegundos();
    const auto decorrido = [&] { return relogio.milissegundos() - inicio; };
    // One turn's wait on the program, of at most `ms` (negative: until it ends):
    // for its error output when that is drained, else for its end.
    const auto esperaPrograma = [&](int ms) {
        QElapsedTimer turno;
        turno.start();
        if (drenaErros && processo.waitForReadyRead(ms)) {
            drena();
        } else if (processo.state() != QProcess::NotRunning) {
            // Nothing to read (or its error output already closed): wait for the
            // end for what is left of this turn.
            // A wait of 0 (a test's clock) is a look that does not block.
            const qint64 resta = ms < 0 ? -1 : qMax<qint64>(0, ms - turno.elapsed());
            if (resta != 0 || ms == 0)
                processo.waitForFinished(int(resta));
        }
    };
    // Stopped before its end (asked, or out of time): the program and its group
    // go, and what it wrote to its error output so far is kept.
    const auto para = [&] {
        ParaProcessoEGrupo(processo);
        resultado.codigo = ProcessoInterrompido;
        if (drenaErros)
            drenaAteOFim();
        return resultado;
    };
    qint64 proximoSegundo = 1000;
    while (processo.state() != QProcess::NotRunning) {
        qint64 espera = pedido.aCadaSegundo ? qBound<qint64>(qint64(1), proximoSegundo - decorrido(), qint64(1000)) : -1;
        if (deveParar()) {
            resultado.interrompido = true;
            return para();
        }
        // The signal and a stop asked are flags, looked at between short waits:
        // nothing can wake QProcess's own wait for them.
        if (capturando || paravel)
            espera = espera < 0 ? EsperaEntreOlhadas : qMin(espera, EsperaEntreOlhadas);
        if (comLimite) {
            const qint64 resta = pedido.limiteMs - decorrido();
            if (resta <= 0) {
                resultado.esgotouTempo = true;
                return para();
            }
            espera = espera < 0 ? resta : qMin(espera, resta);
        }
        // A timed turn goes by the clock; with nothing timed, the wait is for
        // the program alone.
        if (espera < 0)
            esperaPrograma(-1);
        else
            relogio.aguarda(int(espera), esperaPrograma);
        if (pedido.aCadaSegundo && processo.state() != QProcess::NotRunning && decorrido() >= proximoSegundo) {
            proximoSegundo = (decorrido() / 1000 + 1) * 1000;
            pedido.aCadaSegundo();
        }
    }
    processo.waitForFinished(-1);
    if (drenaErros)
        drenaAteOFim();
    if (pedido.leSaida)
        resultado.saida = processo.readAllStandardOutput();
    resultado.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : ProcessoInterrompido;
    return resultado;
}

int ExecutaProcesso(const QString& programa, const QStringList& argumentos, const AmbienteExtra& ambiente,
                    QByteArray* erros, const std::function<void()>& aCadaSegundo)
{
    PedidoProcesso pedido;
    pedido.programa = programa;
    pedido.argumentos = argumentos;
    pedido.ambiente = ambiente;
    pedido.leErros = erros != nullptr;
    pedido.aCadaSegundo = aCadaSegundo;
    ResultadoProcesso resultado = RodaProcesso(pedido);
    if (erros)
        *erros = std::move(resultado.erros);
    return resultado.codigo;
}

Qt::CaseSensitivity CaixaDosNomesDeArquivo()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool EhOculto(const QString& caminho)
{
    const QFileInfo info(caminho);
    return info.fileName().startsWith(QLatin1Char('.')) || info.isHidden();
}

bool SincronizaArquivo(const QString& caminho)
{
#ifdef Q_OS_WIN
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadWrite))
        return false;
    return _commit(arquivo.handle()) == 0;
#else
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

bool RestringeAoDono(const QString& caminho)
{
#ifdef Q_OS_WIN
    Q_UNUSED(caminho);
    return true;
#else
    return ::chmod(QFile::encodeName(caminho).constData(), ModoSoDoDono) == 0;
#endif
}

bool CriaSoDoDono(const QString& caminho)
{
#ifdef Q_OS_WIN
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#else
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ModoSoDoDono);
    if (fd < 0)
        return false;
    // open() leaves out what the umask removes, never adds: the mode is exact.
    const bool ok = ::fchmod(fd, ModoSoDoDono) == 0;
    const int erro = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(QFile::encodeName(caminho).constData());
        errno = erro;
    }
    return ok;
#endif
}

ReservaSoDoDono::ReservaSoDoDono(QString caminho) : caminho_(std::move(caminho))
{
    if (!QFileInfo::exists(caminho_))
        criado_ = ok_ = CriaSoDoDono(caminho_);
}

ReservaSoDoDono::~ReservaSoDoDono()
{
    if (criado_)
        QFile::remove(caminho_);
}

#ifndef Q_OS_WIN
namespace {

// The permission bits of a file (st_mode & 07777); -1 when it cannot be read.
int ModoDoArquivo(const QString& caminho)
{
    struct stat info {};
    if (::stat(QFile::encodeName(caminho).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

}  // namespace
#endif

int ModoRestrito(const QString& modelo)
{
#ifdef Q_OS_WIN
    Q_UNUSED(modelo);
    return -1;
#else
    const int modo = ModoDoArquivo(modelo);
    return modo < 0 ? ModoSoDoDono : (modo & ModoSoDoDono);
#endif
}

bool DefineModo(int descritor, int modo)
{
#ifdef Q_OS_WIN
    Q_UNUSED(descritor);
    Q_UNUSED(modo);
    return true;
#else
    if (modo < 0)
        return true;
    return descritor >= 0 && ::fchmod(descritor, mode_t(modo)) == 0;
#endif
}
