#include "Execucao.h"

#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "configuracao/SenhaAlterada.h"
#include "plataforma/DataHora.h"
#include "nucleo/Erro.h"
#include "plataforma/ErroPadrao.h"

#include <QFile>
#include <QFileInfo>

QString NomeBaseExecucao(const QString& origem, const QDateTime& momento)
{
    return NomeExecucao(NomeBanco(origem), momento);
}

Configuracao ConfiguracaoDaExecucao(const QString& arquivo, const QString& pastaPrograma)
{
    Configuracao cfg = LeConfiguracao(arquivo);
    cfg.Destino = PastaDeUso(cfg.Destino, pastaPrograma);
    cfg.Rede = PastaDeUso(cfg.Rede, pastaPrograma);
    cfg.Metricas = PastaDeUso(cfg.Metricas, pastaPrograma);
    cfg.Log = PastaDoServidor(cfg.Log);
    return cfg;
}

QString VerificaConfiguracao(const Configuracao& cfg)
{
    // A password an editor garbled would log in, encrypt and prove the archives
    // with bytes nobody typed: copies nobody could open, proven good.
    if (!cfg.SenhasAlteradas.isEmpty())
        return TextoSenhasAlteradas(cfg.SenhasAlteradas);
    if (cfg.GBAK.isEmpty() || !QFileInfo(cfg.GBAK).isFile())
        return QStringLiteral("Ferramenta para backup não localizada.");
    if (cfg.Destino.isEmpty())
        return QStringLiteral("Necessário informar pasta de destino.");
    if (!QFileInfo(cfg.Destino).isDir())
        return QStringLiteral("Pasta destino não acessível.");
    if (cfg.Rede.isEmpty() != cfg.Log.isEmpty())
        return QStringLiteral("Informações incompletas para backup em rede.");
    if (!cfg.Rede.isEmpty() && !QFileInfo(cfg.Rede).isDir())
        return QStringLiteral("Pasta da rede não está acessível.");
    return {};
}

void EscreveErroPadrao(const QString& texto)
{
    EscreveLinhaNoErroPadrao(TextoSemControles(texto));
}
