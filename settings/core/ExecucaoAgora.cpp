#include "core/ExecucaoAgora.h"

#include "ini/Bancos.h"
#include "nucleo/Trabalho.h"
#include "estado/ExecucaoEmAndamento.h"
#include "plataforma/TextoLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const QString NomePrograma = QStringLiteral("Vaultrun");

// How long closing the tool waits for the stopped child to be gone: it is
// killed, so this is only the time its end takes to be seen.
constexpr unsigned long EsperaDoFimInterrompido = 5000;
}

QStringList ArgumentosDaExecucao(const QString& banco)
{
    // The database is always named, the first one too: a run without it would
    // back up every database of the file in turn.
    return {QStringLiteral("--sem-janela"), QStringLiteral("--json"), QStringLiteral("--banco"), NomeExibidoDoBanco(banco)};
}

ExecucaoAgora::ExecucaoAgora(const QString& pastaPrograma, ExecutorDeProcessos executor, QObject* parent)
    : QObject(parent), pasta_(pastaPrograma), executor_(std::move(executor))
{
    // A program that quits ends the run it started, as closing the window after
    // asking does; the worker would otherwise hold the quit until the run's end.
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        connect(aplicacao, &QCoreApplication::aboutToQuit, this, &ExecucaoAgora::interrompe);
}

ExecucaoAgora::~ExecucaoAgora()
{
    // Whoever owns this has decided (interrompe) before letting it go; a child
    // still running here is ended rather than left with nobody to read it, and
    // the worker is gone before what it posts to here could outlive this.
    interrompe();
}

QString ExecucaoAgora::programa() const
{
    QString caminho = QDir(pasta_).filePath(NomePrograma);
#ifdef Q_OS_WIN
    caminho += QStringLiteral(".exe");
#endif
    return caminho;
}

bool ExecucaoAgora::emAndamento() const { return parada_ != nullptr; }

bool ExecucaoAgora::inicia(const QString& banco)
{
    if (parada_)
        return false;
    // Asked first, so that a refused start leaves no line in the run log: the
    // child would take the same decision, later and with a FALHA line.
    if (ExecucaoEmAndamento(pasta_, banco)) {
        emit recusada(MensagemOutraExecucao);
        return false;
    }
    if (!QFileInfo(programa()).isExecutable()) {
        emit recusada(QStringLiteral("Programa de backup não localizado: ") + QDir::toNativeSeparators(programa()));
        return false;
    }

    ultima_.clear();
    parada_ = std::make_shared<ParadaProcesso>();
    const quint64 vez = ++vez_;
    PedidoProcesso pedido;
    pedido.programa = programa();
    pedido.argumentos = ArgumentosDaExecucao(banco);
    pedido.pastaTrabalho = pasta_;
    // The environment as it is now, when the run is asked for: the worker
    // starts the child a moment later.
    const QProcessEnvironment agora = QProcessEnvironment::systemEnvironment();
    for (const QString& nome : agora.keys())
        pedido.ambiente.insert(nome, agora.value(nome));
    pedido.leSaida = true;
    // A stopped run ends with what it started (its gbak): the child gets a
    // process group of its own.
    pedido.parada = parada_;
    pedido.aCadaLinhaDeErro = [vivo = QPointer<QObject>(this), this, vez](const QByteArray& linha) {
        EnviaAoFioDe(vivo, [this, vez, linha] {
            if (vez == vez_ && parada_)
                trataLinha(linha);
        });
    };
    fio_ = IniciaTrabalho(
        this, [executor = executor_, pedido] { return executor(pedido); },
        [this, vez](FimTrabalho<ResultadoProcesso> fim) {
            if (vez != vez_ || !parada_)
                return;  // interrupted: nothing more is said of it
            parada_.reset();
            fio_.clear();
            if (fim.erro)
                std::rethrow_exception(fim.erro);
            conclui(*fim.valor);
        });
    return true;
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

void ExecucaoAgora::conclui(const ResultadoProcesso& processo)
{
    if (processo.codigo == ProcessoNaoIniciado) {
        emit recusada(QStringLiteral("Não foi possível iniciar o programa de backup: ") + processo.motivoNaoIniciado);
        return;
    }
    // The outcome is the last line of standard output; nothing else is printed there.
    std::optional<ResultadoExecucao> lido;
    for (const QByteArray& linha : processo.saida.trimmed().split('\n'))
        lido = ResultadoDeJson(linha);
    if (lido && lido->tipo == TipoDesfecho::OutraExecucao) {
        emit recusada(lido->mensagem);
        return;
    }
    const bool normal = processo.codigo != ProcessoInterrompido;
    // A runner that died before telling its outcome (killed, crashed) still ends
    // in a verdict, with the last thing it said.
    ResultadoExecucao resultado;
    if (lido && normal) {
        resultado = *lido;
    } else {
        resultado.ok = false;
        resultado.mensagem = QStringLiteral("O programa de backup terminou sem informar o resultado")
            + (ultima_.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + ultima_);
        resultado.texto = QStringLiteral("FALHA - ") + resultado.mensagem;
    }
    resultado.codigoSaida = normal ? processo.codigo : -1;
    emit terminou(resultado);
}

void ExecucaoAgora::interrompe()
{
    if (!parada_)
        return;
    // What the stopped run still posts here belongs to a run no longer shown.
    ++vez_;
    std::exchange(parada_, nullptr)->pede();
    // The worker stops the child and its group within a short wait and reaps
    // it: once it is gone no run holds the lock any more.
    if (QPointer<QThread> fio = std::exchange(fio_, nullptr))
        fio->wait(EsperaDoFimInterrompido);
}
