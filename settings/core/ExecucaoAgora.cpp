#include "core/ExecucaoAgora.h"

#include "procedimento/ExecucaoEmAndamento.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFileInfo>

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
    saida_.clear();
    ultima_.clear();
    processo_ = new QProcess(this);
    processo_->setWorkingDirectory(pasta_);
    connect(processo_, &QProcess::readyReadStandardError, this, &ExecucaoAgora::leErros);
    connect(processo_, &QProcess::readyReadStandardOutput, this, [this] { saida_ += processo_->readAllStandardOutput(); });
    connect(processo_, &QProcess::finished, this, &ExecucaoAgora::conclui);
    connect(processo_, &QProcess::errorOccurred, this, &ExecucaoAgora::falhaAoIniciar);
#ifdef Q_OS_UNIX
    // Its own process group, so that interrupting the run ends the gbak it
    // started too, not the runner alone.
    processo_->setChildProcessModifier(EntraEmGrupoProprio);
#endif
    processo_->start(programa(), {QStringLiteral("--sem-janela"), QStringLiteral("--json")});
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

void ExecucaoAgora::leErros()
{
    resto_ += processo_->readAllStandardError();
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
    ultima_ = linha;
    emit etapa(linha);
}

void ExecucaoAgora::conclui(int codigo, QProcess::ExitStatus estado)
{
    if (!processo_)
        return;
    leErros();
    if (!resto_.isEmpty())
        trataLinha(std::exchange(resto_, {}));
    saida_ += processo_->readAllStandardOutput();
    processo_->deleteLater();
    processo_ = nullptr;

    // The outcome is the last line of standard output; nothing else is printed there.
    std::optional<ResultadoExecucao> lido;
    for (const QByteArray& linha : saida_.trimmed().split('\n'))
        lido = ResultadoDeJson(linha);
    if (lido && lido->tipo == TipoDesfecho::OutraExecucao) {
        emit recusada(lido->mensagem);
        return;
    }
    if (estado != QProcess::NormalExit)
        codigo = -1;
    // A runner that died before telling its outcome (killed, crashed) still ends
    // in a verdict, with the last thing it said.
    ResultadoExecucao resultado;
    if (lido && estado == QProcess::NormalExit) {
        resultado = *lido;
    } else {
        resultado.ok = false;
        resultado.mensagem = QStringLiteral("O programa de backup terminou sem informar o resultado")
            + (ultima_.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + ultima_);
        resultado.texto = QStringLiteral("FALHA - ") + resultado.mensagem;
    }
    resultado.codigoSaida = codigo;
    emit terminou(resultado);
}

void ExecucaoAgora::interrompe()
{
    if (!processo_)
        return;
    QProcess* p = std::exchange(processo_, nullptr);
    p->disconnect(this);
    ParaProcessoEGrupo(*p, 5000);
    p->deleteLater();
}
