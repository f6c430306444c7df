#include "TrabalhoBackup.h"

#include "ExecucaoBackup.h"
#include "nucleo/Trabalho.h"

// The run's progress turned into the job's signals; called on the worker.
class TrabalhoBackup::Progresso : public SaidaProgresso {
public:
    explicit Progresso(TrabalhoBackup& trabalho) : trabalho_(trabalho) {}
    void etapa(const QString& texto) override { emit trabalho_.etapa(texto); }
    void tempo(int decorridos, int esperados) override { emit trabalho_.tempo(decorridos, esperados); }
    void bytes(qint64 feito, qint64 total) override { emit trabalho_.bytes(feito, total); }

private:
    TrabalhoBackup& trabalho_;
};

TrabalhoBackup::TrabalhoBackup(QString pastaPrograma, QString arquivoConfig, QList<Notificador*> notificadores,
                               QObject* parent)
    : QObject(parent), pastaPrograma_(std::move(pastaPrograma)), arquivoConfig_(std::move(arquivoConfig)),
      notificadores_(std::move(notificadores)), progresso_(std::make_unique<Progresso>(*this))
{
    saidas_.acrescenta(progresso_.get());
}

TrabalhoBackup::~TrabalhoBackup() = default;

void TrabalhoBackup::acrescentaEco(SaidaProgresso* eco)
{
    if (eco && !iniciado_)
        saidas_.acrescenta(eco);
}

void TrabalhoBackup::inicia()
{
    if (iniciado_)
        return;
    iniciado_ = true;
    emit iniciado();
    // Delivered on this object's thread once the worker has ended, after every
    // progress signal it queued there.
    IniciaTrabalho(
        this, [this] { return ExecutaBackup({pastaPrograma_, arquivoConfig_, saidas_, notificadores_}); },
        [this](FimTrabalho<Desfecho> fim) {
            if (fim.erro) {
                emit erroInesperado(fim.erro);
                return;
            }
            desfecho_ = std::move(fim.valor);
            emit concluido(*desfecho_);
        });
}
