#include "core/ExecucaoAgora.h"

#include "procedimento/ExecucaoEmAndamento.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {
const QString NomePrograma = QStringLiteral("Vaultrun");
}

ExecucaoAgora::ExecucaoAgora(const QString& pastaPrograma, QObject* parent) : QObject(parent), pasta_(pastaPrograma) {}

ExecucaoAgora::~ExecucaoAgora()
{
    // Whoever owns this has decided (interrompe) before letting it go; a child
    // still running here is ended rather than left writing to a closed pipe.
    if (processo_) {
        processo_->disconnect(this);
        interrompe();
    }
}

QString ExecucaoAgora::programa() const
{
    QString caminho = QDir(pasta_).filePath(NomePrograma);
#ifdef Q_OS_WIN
    caminho += QStringLiteral(".exe");
#endif
    return caminho;
}

bool ExecucaoAgora::emAndamento() const { return processo_ != nullptr; }

bool ExecucaoAgora::inicia()
{
    if (processo_)
        return false;
    // Asked first, so that a refused start leaves no line in the run log: the
    // child would take the same decision, later and with a FALHA line.
    if (ExecucaoEmAndamento(pasta_)) {
        emit recusada(MensagemOutraExecucao);
        return false;
    }
    if (!QFileInfo(programa()).isExecutable()) {
        emit recusada(QStringLiteral("Programa de backup não localizado: ") + QDir::toNativeSeparators(programa()));
        return false;
    }

    resto_.clear();
    desfecho_.clear();
    ultima_.clear();
    processo_ = new QProcess(this);
    processo_->setWorkingDirectory(pasta_);
    // Its standard output carries nothing of the run; both channels are read as one.
    processo_->setProcessChannelMode(QProcess::MergedChannels);
    connect(processo_, &QProcess::readyRead, this, &ExecucaoAgora::leSaida);
    connect(processo_, &QProcess::finished, this, &ExecucaoAgora::conclui);
    connect(processo_, &QProcess::errorOccurred, this, &ExecucaoAgora::falhaAoIniciar);
#ifdef Q_OS_UNIX
    // Its own process group, so that interrupting the run ends the gbak it
    // started too, not the runner alone.
    processo_->setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    processo_->start(programa(), {QStringLiteral("--sem-janela")});
    return processo_ != nullptr;
}

void ExecucaoAgora::falhaAoIniciar(QProcess::ProcessError erro)
{
    // A child that started and then failed ends through `finished`.
    if (erro != QProcess::FailedToStart || !processo_)
        return;
    const QString motivo = processo_->errorString();
    processo_->deleteLater();
    processo_ = nullptr;
    emit recusada(QStringLiteral("Não foi possível iniciar o programa de backup: ") + motivo);
}

void ExecucaoAgora::leSaida()
{
    resto_ += processo_->readAll();
    qsizetype fim;
    while ((fim = resto_.indexOf('\n')) >= 0) {
        trataLinha(resto_.left(fim));
        resto_.remove(0, fim + 1);
    }
}

void ExecucaoAgora::trataLinha(const QByteArray& bytes)
{
    // The runner writes in the locale's character set, as it writes its files.
    const QString linha = DeTextoLocal(bytes).trimmed();
    if (linha.isEmpty())
        return;
    // The outcome is the run log line's text after the date and base: " - OK - ..."
    // or " - FALHA - ...". A run that takes over a dead run's lock prints that
    // run's FALHA line first; the last one read is this run's.
    if (linha.startsWith(QStringLiteral("- OK - ")) || linha.startsWith(QStringLiteral("- FALHA - "))) {
        desfecho_ = linha.mid(2);
        return;
    }
    ultima_ = linha;
    emit etapa(linha);
}

void ExecucaoAgora::conclui(int codigo, QProcess::ExitStatus estado)
{
    if (!processo_)
        return;
    leSaida();
    if (!resto_.isEmpty())
        trataLinha(std::exchange(resto_, {}));
    processo_->deleteLater();
    processo_ = nullptr;

    if (desfecho_ == QStringLiteral("FALHA - ") + MensagemOutraExecucao) {
        emit recusada(MensagemOutraExecucao);
        return;
    }
    if (estado != QProcess::NormalExit)
        codigo = -1;
    // A runner that died before its outcome line (killed, crashed) still ends
    // in a verdict, with the last thing it said.
    QString desfecho = desfecho_;
    if (desfecho.isEmpty())
        desfecho = QStringLiteral("FALHA - O programa de backup terminou sem informar o resultado")
            + (ultima_.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + ultima_);
    emit terminou(desfecho, codigo);
}

void ExecucaoAgora::interrompe()
{
    if (!processo_)
        return;
    QProcess* p = std::exchange(processo_, nullptr);
    p->disconnect(this);
#ifdef Q_OS_UNIX
    if (const qint64 pid = p->processId(); pid > 0)
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
#endif
    p->kill();
    p->waitForFinished(5000);
    p->deleteLater();
}
