#include "Execucao.h"

#include "arquivos/NomeArquivo.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "ini/SenhaAlterada.h"
#include "plataforma/DataHora.h"
#include "plataforma/ErroPadrao.h"

#include <QFile>
#include <QFileInfo>

QString NomeBaseExecucao(const QString& origem, const QDateTime& momento)
{
    return NomeExecucao(NomeBanco(origem), momento);
}

Configuracao ConfiguracaoDaExecucao(const ArquivoDoBanco& fonte, const QString& pastaPrograma)
{
    Configuracao cfg = LeConfiguracao(fonte);
    // A further database backs up its own file or none: Sistema's Origem under
    // its name would be the first database again, written as another's.
    if (!fonte.banco.isEmpty() && !ChavesDoBanco(fonte).contains(QLatin1String("Origem")))
        cfg.Origem.clear();
    cfg.Destino = PastaDeUso(cfg.Destino, pastaPrograma);
    cfg.Rede = PastaDeUso(cfg.Rede, pastaPrograma);
    cfg.Metricas = PastaDeUso(cfg.Metricas, pastaPrograma);
    cfg.Log = PastaDoServidor(cfg.Log);
    return cfg;
}

Resultado<> VerificaConfiguracao(const Configuracao& cfg)
{
    // A password an editor garbled would log in, encrypt and prove the archives
    // with bytes nobody typed: copies nobody could open, proven good.
    if (!cfg.SenhasAlteradas.isEmpty())
        return Falha{TextoSenhasAlteradas(cfg.SenhasAlteradas)};
    // A count the file holds as "abc", empty, too large, hexadecimal or negative
    // (NumeroDaChave): run on its default, a garbled Incremental would turn the
    // points off and a garbled ManterPontos prune by a number nobody chose.
    if (!cfg.ValoresRecusados.isEmpty()) {
        QStringList frases;
        for (const ValorRecusado& v : cfg.ValoresRecusados)
            frases << v.frase;
        return Falha{frases.join(QLatin1Char(' '))};
    }
    // Each sentence names the key to set (Zozedad --definir CHAVE).
    // A further database's section must name its own file (ConfiguracaoDaExecucao
    // gives it none of Sistema's); the first database's checks are what they were.
    if (!cfg.Banco.isEmpty() && cfg.Origem.trimmed().isEmpty())
        return Falha{QStringLiteral("Necessário informar o banco de dados de origem na seção [%1%2] (Origem).")
                         .arg(QLatin1String(PrefixoSecaoBanco), cfg.Banco)};
    if (cfg.GBAK.isEmpty() || !QFileInfo(cfg.GBAK).isFile())
        return Falha{QStringLiteral("Ferramenta para backup não localizada (GBAK).")};
    if (cfg.Destino.isEmpty())
        return Falha{QStringLiteral("Necessário informar pasta de destino (Destino).")};
    if (!QFileInfo(cfg.Destino).isDir())
        return Falha{QStringLiteral("Pasta destino não acessível (Destino).")};
    if (cfg.Rede.isEmpty() != cfg.Log.isEmpty())
        return Falha{QStringLiteral("Informações incompletas para backup em rede (%1).")
            .arg(QLatin1String(cfg.Rede.isEmpty() ? "Rede" : "Log"))};
    if (!cfg.Rede.isEmpty() && !QFileInfo(cfg.Rede).isDir())
        return Falha{QStringLiteral("Pasta da rede não está acessível (Rede).")};
    return {};
}

void EscreveErroPadrao(const QString& texto)
{
    EscreveLinhaNoErroPadrao(TextoSemControles(texto));
}
