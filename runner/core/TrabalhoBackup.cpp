#include "TrabalhoBackup.h"

#include "BancosDaExecucao.h"
#include "Execucao.h"
#include "ExecucaoBackup.h"
#include "ExecucaoPonto.h"
#include "Notificador.h"
#include "ini/Bancos.h"
#include "nucleo/Trabalho.h"

#include <algorithm>

// The run's progress turned into the job's signals; called on the worker.
class TrabalhoBackup::Progresso : public SaidaProgresso {
public:
    explicit Progresso(TrabalhoBackup& trabalho) : trabalho_(trabalho) {}
    void etapa(const QString& texto) override { emit trabalho_.etapa(prefixo + texto); }
    void tempo(int decorridos, int esperados) override { emit trabalho_.tempo(decorridos, esperados); }
    void bytes(qint64 feito, qint64 total) override { emit trabalho_.bytes(feito, total); }

    QString prefixo;  // names the database being backed up; set on the worker only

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

void TrabalhoBackup::soOBanco(const QString& banco)
{
    if (!iniciado_)
        banco_ = banco;
}

void TrabalhoBackup::soPontos()
{
    if (!iniciado_)
        pontos_ = true;
}

void TrabalhoBackup::acrescentaEco(SaidaProgresso* eco)
{
    if (eco && !iniciado_)
        saidas_.acrescenta(eco);
}

int TrabalhoBackup::codigoSaida() const
{
    return std::any_of(desfechos_.cbegin(), desfechos_.cend(), [](const Desfecho& d) { return d.codigoSaida() != 0; })
        ? 1
        : 0;
}

QList<Desfecho> TrabalhoBackup::ExecutaTodos()
{
    QList<BancoDaExecucao> bancos
        = banco_ ? QList<BancoDaExecucao>{{*banco_, std::nullopt}} : BancosDaExecucao(arquivoConfig_);
    // Without --banco, points only where the settings ask for them: the others
    // are said to be off, and make no line (no run was due).
    if (pontos_ && !banco_)
        bancos.removeIf([this](const BancoDaExecucao& b) {
            // A refused Incremental is no "off": its run says why it cannot start.
            const Configuracao cfg = ConfiguracaoDaExecucao({arquivoConfig_, b.banco}, pastaPrograma_);
            if (b.recusa || cfg.Incremental > 0 || cfg.Recusado(QLatin1StringView("Incremental")))
                return false;
            EscreveErroPadrao(NomeExibidoDoBanco(b.banco)
                              + QStringLiteral(": pontos de recuperação desligados (Incremental=0)"));
            return true;
        });
    // Those who wait for a person hear of every database's outcome only once all
    // have run: an alert nobody answers at night must not hold the next
    // database's backup back.
    QList<Notificador*> semPessoa;
    QList<Notificador*> comPessoa;
    for (Notificador* n : notificadores_)
        (n->esperaPessoa() ? comPessoa : semPessoa) << n;
    const bool nomeia = bancos.size() > 1 || (!bancos.isEmpty() && !bancos.first().banco.isEmpty());

    QList<Desfecho> desfechos;
    for (const BancoDaExecucao& b : bancos) {
        progresso_->prefixo = nomeia ? NomeExibidoDoBanco(b.banco) + QStringLiteral(": ") : QString();
        const PedidoExecucao pedido{pastaPrograma_, arquivoConfig_, saidas_, semPessoa, b.banco};
        desfechos << (b.recusa ? RecusaSecao(pedido, *b.recusa)
                      : pontos_ ? ExecutaPonto(pedido)
                                : ExecutaBackup(pedido));
    }
    for (Desfecho& d : desfechos)
        NotificaQuemEspera(comPessoa, d);
    return desfechos;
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
        this, [this] { return ExecutaTodos(); },
        [this](FimTrabalho<QList<Desfecho>> fim) {
            if (fim.erro) {
                emit erroInesperado(fim.erro);
                return;
            }
            desfechos_ = std::move(*fim.valor);
            emit concluido(codigoSaida());
        });
}
