#include "LinhaDeComandoReparo.h"

#include "RespostaDosVerbos.h"

#include "configuracao/Configuracao.h"
#include "core/ContextoZozedad.h"
#include "destinos/s3/DestinoS3.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/SaidaPadrao.h"
#include "plataforma/Terminal.h"
#include "plataforma/TextoLocal.h"
#include "restauracao/BuscaRemota.h"
#include "estado/ExecucaoEmAndamento.h"
#include "provas/ReparoVersoes.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {


}  // namespace

int ReparaPelaLinhaDeComando(const ContextoZozedad& contexto, const QString& banco, const QString& destino, bool sim)
{
    // Only a bucket keeps the originals under what was done to them.
    if (destino.trimmed().compare(QLatin1String("S3"), Qt::CaseInsensitive) != 0)
        return Erro(ArgumentoErrado, QStringLiteral("--reparar só vale com --destino S3: só um bucket com versões guarda as "
                                                    "cópias originais sob o que foi feito a elas."));
    const QString& arquivo = contexto.arquivoConfiguracao;
    if (!QFileInfo::exists(arquivo))
        return Erro(Falhou, QStringLiteral("%1 não existe; grave as configurações primeiro (Zozedad --definir CHAVE).").arg(arquivo));
    if (const QString erro = ErroDeLeitura(arquivo); !erro.isEmpty())
        return Erro(Falhou, erro);
    const Configuracao cfg = LeConfiguracao(ArquivoDoBanco{arquivo, banco});
    const QString nomeBanco = NomeBanco(cfg.Origem);
    if (nomeBanco.isEmpty())
        return Erro(Falhou, QStringLiteral("Origem não está configurada: não há de que base reparar as cópias."));
    ListaDestinos destinos = contexto.destinos(cfg, arquivo);
    Destino* s3 = DestinoChamado(destinos, QStringLiteral("S3"));
    if (!s3)
        return Erro(ArgumentoErrado, QStringLiteral("o destino \"S3\" não está configurado."));
    if (const QStringList faltam = FaltasDaContaS3(cfg.S3); !faltam.isEmpty())
        return Erro(Falhou, QStringLiteral("S3: ") + FraseContaIncompleta(faltam));

    // Each version is fetched beside the archives, where room for them is
    // already planned; into the system's temporary folder without one.
    const QString pasta = cfg.Destino.trimmed().isEmpty() ? QDir::tempPath() : PastaDeUso(cfg.Destino, contexto.pastaPrograma);
    const VersoesGravadas gravadas(nomeBanco, arquivo);
    const PedidoReparo pedido{*s3, PedidoS3De(cfg.S3, {}), gravadas, cfg.ZipSenha, pasta,
                              contexto.agora ? contexto.agora() : QDateTime::currentDateTime()};

    EscreveLinhaNoErroPadrao(QStringLiteral("[ Listando e conferindo as versões no S3 ]"));
    const PlanoReparo plano = PlanejaReparo(pedido);
    if (!plano.listagem)
        return Erro(Falhou, QStringLiteral("S3: ") + plano.listagem.falha().texto());
    bool semVersao = false;
    for (const PlanoDoNome& n : plano.nomes) {
        EscreveNaSaidaPadrao(TextoDoPlano(n) + QLatin1Char('\n'));
        semVersao = semVersao || n.estado == EstadoDoNome::SemVersaoIntegra;
    }
    const int aReparar = plano.aReparar();
    if (aReparar == 0) {
        EscreveNaSaidaPadrao(QStringLiteral("Nada a reparar.\n"));
        return semVersao ? Falhou : Sucesso;
    }
    if (!Confirma(sim, QStringLiteral("Reparar %1 no S3?")
                              .arg(aReparar == 1 ? QStringLiteral("1 nome") : QStringLiteral("%1 nomes").arg(aReparar)))) {
        EscreveLinhaNoErroPadrao(QStringLiteral("Zozedad: reparo cancelado; nada foi mudado."));
        return Falhou;
    }
    // The record of what the runner wrote is the runner's state, written only
    // under the database's run lock: a run that started meanwhile would add its
    // own upload to it while this writes it. No start is recorded: this holder
    // is no run, and must leave no run's line behind if it dies.
    QLockFile trava(ArquivoTravaExecucao(contexto.pastaPrograma, banco));
    trava.setStaleLockTime(0);
    if (!trava.tryLock(0))
        return Erro(Falhou, QStringLiteral("um backup desta base está em andamento; nada foi mudado: repare depois que ele terminar."));
    bool falhou = semVersao;
    for (const ReparoDoNome& r : ExecutaReparo(pedido, plano))
        for (const PlanoDoNome& n : plano.nomes)
            if (n.nome == r.nome) {
                EscreveNaSaidaPadrao(TextoDoReparo(n, r) + QLatin1Char('\n'));
                falhou = falhou || r.falha.has_value();
            }
    return falhou ? Falhou : Sucesso;
}
