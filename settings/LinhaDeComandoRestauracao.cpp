#include "LinhaDeComandoRestauracao.h"

#include "RespostaDosVerbos.h"

#include "configuracao/Configuracao.h"
#include "ini/SenhaAlterada.h"
#include "core/ContextoZozedad.h"
#include "core/CopiasVistas.h"
#include "restauracao/BuscaRemota.h"
#include "restauracao/CopiasNossas.h"
#include "restauracao/RestauracaoCandidatas.h"
#include "restauracao/RestauracaoPonto.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/SaidaPadrao.h"
#include "plataforma/Terminal.h"
#include "plataforma/TextoLocal.h"
#include "progresso/SaidaProgresso.h"

#include <QFileInfo>

#include <optional>
#include <variant>

namespace {


// The stages of a fetch on standard error, the bytes in quarters.
class ProgressoNoTerminal : public SaidaProgresso {
public:
    void etapa(const QString& texto) override
    {
        quarto_ = -1;
        EscreveLinhaNoErroPadrao(texto);
    }
    void tempo(int, int) override {}
    void bytes(qint64 feito, qint64 total) override
    {
        if (total <= 0)
            return;
        const int quarto = int(feito * 4 / total);
        if (quarto == quarto_)
            return;
        quarto_ = quarto;
        EscreveLinhaNoErroPadrao(QStringLiteral("  %1% (%2 de %3)")
                                     .arg(quarto * 25)
                                     .arg(TamanhoLegivel(feito), TamanhoLegivel(total)));
    }

private:
    int quarto_ = -1;
};

// The settings, or why they cannot be read (then the reason is printed).
std::optional<Configuracao> Configuracoes(const QString& arquivo, const QString& banco)
{
    if (!QFileInfo::exists(arquivo)) {
        Erro(Falhou, QStringLiteral("%1 não existe; grave as configurações primeiro (Zozedad --definir CHAVE).").arg(arquivo));
        return std::nullopt;
    }
    if (const QString erro = ErroDeLeitura(arquivo); !erro.isEmpty()) {
        Erro(Falhou, erro);
        return std::nullopt;
    }
    Configuracao cfg = LeConfiguracao(ArquivoDoBanco{arquivo, banco});
    // A server may then refuse its account, or an archive its password: said
    // first, so that the failure that follows is understood.
    if (!cfg.SenhasAlteradas.isEmpty())
        EscreveLinhaNoErroPadrao(QStringLiteral("Zozedad: ") + TextoSenhasAlteradas(cfg.SenhasAlteradas));
    return cfg;
}

void MostraFalhas(const ArquivosVistos& vistos)
{
    for (const FalhaListagem& f : vistos.falhas)
        EscreveLinhaNoErroPadrao(QStringLiteral("%1: %2").arg(f.origem, f.motivo));
}

// The destinations of the settings, or only the one --destino names; the exit
// code when it names none of them.
std::variant<ListaDestinos, int> DestinosEscolhidos(const Configuracao& cfg, const ContextoZozedad& contexto,
                                                    const QString& nome)
{
    ListaDestinos destinos = contexto.destinos(cfg, contexto.arquivoConfiguracao);
    if (nome.trimmed().isEmpty())
        return destinos;
    Destino* escolhido = DestinoChamado(destinos, nome);
    if (!escolhido) {
        if (destinos.empty())
            return Erro(ArgumentoErrado, QStringLiteral("o destino \"%1\" não está configurado; nenhum destino está.").arg(nome));
        return Erro(ArgumentoErrado, QStringLiteral("o destino \"%1\" não está configurado; os configurados são: %2.")
                                         .arg(nome, NomesDosDestinos(destinos)));
    }
    ListaDestinos so;
    for (auto& d : destinos)
        if (d.get() == escolhido)
            so.push_back(std::move(d));
    return so;
}

// What the rule of copies weighs besides the copies: this machine's clock and
// the runner's record of each destination, where one is kept beside CONFIG.ini.
ContextoCopias ContextoDasCopias(ListaDestinos& destinos, const Configuracao& cfg, const ContextoZozedad& contexto)
{
    return {QDateTime::currentDateTime(),
            RegistrosDosDestinos(destinos, NomeBanco(cfg.Origem), contexto.arquivoConfiguracao)};
}

// The copies to try, in the rule's order (of the archive named, when one is;
// only its version `versao` when one is named), or the exit code when there are
// none. The copies the rule does not take are named on stderr, with why.
std::variant<QList<ArquivoVisto>, int> CopiasATentar(ListaDestinos& destinos, const QString& nome, const QString& versao,
                                                     const ContextoCopias& contexto)
{
    EscreveLinhaNoErroPadrao(QStringLiteral("[ Listando arquivos nos servidores ]"));
    const ArquivosVistos vistos = ArquivosNosDestinos(destinos);
    // Nothing listed, or nowhere answered: why, with every place's reason.
    if (vistos.falhas.size() >= vistos.lugares || (nome.isEmpty() && vistos.arquivos.isEmpty()))
        return Erro(Falhou, SemArquivos(vistos));
    MostraFalhas(vistos);
    if (!versao.isEmpty()) {
        for (const ArquivoVisto& a : Candidatos(vistos.arquivos, {}, nome))
            if (a.versao.id == versao)
                return QList<ArquivoVisto>{a};
        return Erro(ArgumentoErrado, QStringLiteral("a versão %1 do arquivo %2 não foi encontrada nos servidores.").arg(versao, nome));
    }
    const CopiasJulgadas julgadas = JulgaCopias(vistos.arquivos, contexto);
    int alheias = 0;
    for (const CopiaJulgada& c : julgadas.alheias)
        if (nome.isEmpty() || c.copia.nome.nome == nome) {
            ++alheias;
            EscreveLinhaNoErroPadrao(QStringLiteral("%1: não reconhecida como cópia deste programa (%2); não será tentada "
                                                    "(--versao %3 a restaura)")
                                         .arg(NomeDaCopia(c.copia), TextoDaAlheia(c.juizo.alheia),
                                              c.copia.versao.id.isEmpty() ? QStringLiteral("ID") : c.copia.versao.id));
        }
    const QList<ArquivoVisto> candidatos = Candidatos(julgadas.candidatas, {}, nome);
    if (!candidatos.isEmpty())
        return candidatos;
    if (alheias > 0)
        return Erro(Falhou, QStringLiteral("nenhuma cópia %1é reconhecida como deste programa; escolha uma versão com "
                                           "--restaurar --servidor NOME --versao ID.")
                                .arg(nome.isEmpty() ? QString() : nome + QLatin1Char(' ')));
    // A destination that did not answer may hold it: then the name is not known to be wrong.
    if (!vistos.falhas.isEmpty())
        return Erro(Falhou, QStringLiteral("o arquivo %1 não foi encontrado nos destinos que responderam.").arg(nome));
    return Erro(ArgumentoErrado, QStringLiteral("o arquivo %1 não foi encontrado nos servidores.").arg(nome));
}

// The restore asked for, from the settings and the options: the same for an
// archive and for a point.
PedidoRestauracao PedidoDaLinha(const OpcoesRestauracao& opcoes, const Configuracao& cfg, const QString& pastaPrograma)
{
    PedidoRestauracao pedido;
    pedido.bancoConfigurado = cfg.Banco;
    pedido.gbak = cfg.GBAK;
    pedido.senha = cfg.SYSDBAPass;
    pedido.senhaZip = cfg.ZipSenha;
    pedido.host = cfg.Host;
    pedido.banco = opcoes.alvo.isEmpty() ? cfg.Origem : opcoes.alvo;
    pedido.pastaPrograma = pastaPrograma;
    pedido.destino = cfg.Destino;
    pedido.copiasAnteriores = cfg.CopiasAntesRestauracao;
    pedido.etapa = [](const QString& texto) { EscreveLinhaNoErroPadrao(texto); };
    // The restore's own questions (a database in use) are told on stderr, their
    // last line asked as the first question is: --sim answers it, or the terminal.
    pedido.pergunta = [sim = opcoes.sim](const PerguntaRestauracao& pergunta) {
        QStringList linhas = pergunta.texto.split(QLatin1Char('\r'));
        QString ultima = linhas.takeLast().trimmed();
        if (ultima.isEmpty())
            ultima = QString(pergunta.prossegue).remove(QLatin1Char('&')).trimmed();
        EscreveLinhaNoErroPadrao(linhas.join(QLatin1Char('\n')).trimmed());
        if (sim)  // the log of a script says what was answered for it
            EscreveLinhaNoErroPadrao(ultima + QStringLiteral(" sim (--sim)"));
        return Confirma(sim, ultima);
    };
    return pedido;
}

// How a restore that ran is told: its report and reason, or its notes.
int Desfecho(const ResultadoRestauracao& r)
{
    if (!r.restaurado()) {
        EscreveNoErroPadrao(DeTextoLocal(r.relatorio));
        EscreveLinhaNoErroPadrao(QStringLiteral("[ FALHA ] ") + r.motivo());
        return Falhou;
    }
    for (const QString& nota : r.notas)
        EscreveLinhaNoErroPadrao(nota);
    EscreveLinhaNoErroPadrao(QStringLiteral("[ Backup Restaurado. ]"));
    return Sucesso;
}

// Asked before anything is fetched: nobody could answer the question.
bool SemQuemResponda(const OpcoesRestauracao& opcoes) { return !opcoes.sim && !EntradaEhTerminal(); }

int SemTerminal()
{
    return Erro(ArgumentoErrado, QStringLiteral("sem um terminal para confirmar a restauração; use --sim para "
                                                "restaurar sem perguntar."));
}

}  // namespace

int RestauraPelaLinhaDeComando(const OpcoesRestauracao& opcoes, const ContextoZozedad& contexto)
{
    const QString& pastaPrograma = contexto.pastaPrograma;
    if (SemQuemResponda(opcoes))
        return SemTerminal();
    if (!opcoes.servidor && !QFileInfo(opcoes.arquivo).isFile())
        return Erro(ArgumentoErrado, QStringLiteral("arquivo de backup não encontrado: %1").arg(opcoes.arquivo));
    const std::optional<Configuracao> lida = Configuracoes(contexto.arquivoConfiguracao, opcoes.banco);
    if (!lida)
        return Falhou;
    const Configuracao& cfg = *lida;

    PedidoRestauracao pedido = PedidoDaLinha(opcoes, cfg, pastaPrograma);
    pedido.cadeia = CadeiaDaConfiguracao(cfg, contexto.arquivoConfiguracao);
    if (pedido.banco.trimmed().isEmpty())
        return Erro(ArgumentoErrado, QStringLiteral("informe a base de dados: --sobre CAMINHO, ou Origem nas configurações."));

    if (!opcoes.servidor) {
        if (!Confirma(opcoes.sim, QStringLiteral("Restaurar %1 de %2 sobre %3?")
                                      .arg(opcoes.arquivo, DataDoBackup(opcoes.arquivo), pedido.host + pedido.banco)))
            return Erro(Falhou, QStringLiteral("restauração cancelada; nada foi alterado."));
        pedido.backup = opcoes.arquivo;
        return Desfecho(Restaura(pedido));
    }

    std::variant<ListaDestinos, int> escolhidos = DestinosEscolhidos(cfg, contexto, opcoes.destino);
    if (const int* codigo = std::get_if<int>(&escolhidos))
        return *codigo;
    ListaDestinos& destinos = std::get<ListaDestinos>(escolhidos);
    const std::variant<QList<ArquivoVisto>, int> copias =
        CopiasATentar(destinos, opcoes.arquivo, opcoes.versao, ContextoDasCopias(destinos, cfg, contexto));
    if (const int* codigo = std::get_if<int>(&copias))
        return *codigo;
    const QList<ArquivoVisto>& candidatas = std::get<QList<ArquivoVisto>>(copias);
    ProgressoNoTerminal progresso;
    // The first copy that reads whole is fetched before the question, which
    // names it; should gbak not restore it, the ones after it are tried.
    const CopiaIntegra integra = BuscaAPrimeiraIntegra(
        destinos, {candidatas, PastaDaRestauracao(pastaPrograma, cfg.Banco), cfg.ZipSenha, OrigemSenhaZip::Configuracao},
        progresso);
    if (!integra.buscado.ok)
        return Erro(Falhou, integra.motivo + QStringLiteral("\nA base de dados não foi alterada."));
    if (!Confirma(opcoes.sim, QStringLiteral("Restaurar %1 de %2 sobre %3?")
                                  .arg(DescricaoDaCopia(integra.escolhido), DataDoArquivo(integra.escolhido),
                                       pedido.host + pedido.banco))) {
        DescartaBuscado(integra.buscado.arquivo);
        return Erro(Falhou, QStringLiteral("restauração cancelada; nada foi alterado."));
    }
    const qsizetype onde = integra.puladas.size();
    PedidoCandidatas pedidoCandidatas{candidatas.mid(onde), {}, integra.buscado};
    const RestauracaoCandidatas r = RestauraPrimeiraQueProva(pedido, pedidoCandidatas, destinos, progresso);
    if (r.restaurada && !(r.restaurada->origem == integra.escolhido.origem && r.restaurada->nome.nome == integra.escolhido.nome.nome
                          && r.restaurada->versao.id == integra.escolhido.versao.id))
        EscreveLinhaNoErroPadrao(QStringLiteral("Restaurado de %1 (%2).").arg(DescricaoDaCopia(*r.restaurada), DataDoArquivo(*r.restaurada)));
    return Desfecho(r.resultado);
}

int RestauraPontoPelaLinhaDeComando(const OpcoesRestauracao& opcoes, const QDateTime& quando,
                                    const ContextoZozedad& contexto)
{
    if (SemQuemResponda(opcoes))
        return SemTerminal();
    const std::optional<Configuracao> lida = Configuracoes(contexto.arquivoConfiguracao, opcoes.banco);
    if (!lida)
        return Falhou;
    const Configuracao& cfg = *lida;
    PedidoRestauracao pedido = PedidoDaLinha(opcoes, cfg, contexto.pastaPrograma);
    pedido.cadeia = CadeiaDaConfiguracao(cfg, contexto.arquivoConfiguracao);
    if (pedido.banco.trimmed().isEmpty())
        return Erro(ArgumentoErrado, QStringLiteral("informe a base de dados: --sobre CAMINHO, ou Origem nas configurações."));
    const QString nomeBanco = NomeBanco(cfg.Origem);
    if (nomeBanco.isEmpty())
        return Erro(Falhou, QStringLiteral("Origem não está configurada: não há de que base procurar os pontos."));

    // Where the points are looked for: the destinations, or the Destino folder.
    ListaDestinos destinos;
    QList<QList<ArquivoVisto>> lugares;
    QString pasta;
    if (opcoes.servidor) {
        std::variant<ListaDestinos, int> escolhidos = DestinosEscolhidos(cfg, contexto, opcoes.destino);
        if (const int* codigo = std::get_if<int>(&escolhidos))
            return *codigo;
        destinos = std::move(std::get<ListaDestinos>(escolhidos));
        EscreveLinhaNoErroPadrao(QStringLiteral("[ Listando arquivos nos servidores ]"));
        const LugaresVistos vistos = ArquivosEPontosNosDestinos(destinos);
        for (const FalhaListagem& f : vistos.falhas)
            EscreveLinhaNoErroPadrao(QStringLiteral("%1: %2").arg(f.origem, f.motivo));
        if (vistos.perguntados == 0 || vistos.falhas.size() >= vistos.perguntados)
            return Erro(Falhou, vistos.perguntados == 0
                                    ? QStringLiteral("nenhum destino configurado guarda cópias que possam ser listadas.")
                                    : QStringLiteral("nenhum destino respondeu à listagem: a base de dados não foi alterada."));
        lugares = vistos.lugares;
    } else {
        if (cfg.Destino.trimmed().isEmpty())
            return Erro(Falhou, QStringLiteral("Destino não está configurado: não há pasta de backups onde procurar os pontos."));
        pasta = PastaDeUso(cfg.Destino, contexto.pastaPrograma);
        lugares << ArquivosEPontosNaPasta(pasta, nomeBanco);
    }
    const ContextoCopias regra = ContextoDasCopias(destinos, cfg, contexto);
    const Resultado<PontoEscolhido> escolhido = EscolhePonto(PontosParaRestaurar(lugares, pasta, regra), quando);
    if (!escolhido)
        return Erro(Falhou, escolhido.falha().texto() + QStringLiteral(" A base de dados não foi alterada."));
    // Should the point not pass its proof, the ones before it are tried in turn.
    const QList<PontoEscolhido> candidatos = CandidatosAte(lugares, quando, pasta, regra);
    // Which point, and its files in order, before anything is asked or fetched.
    for (const QString& linha : DescricaoDoPonto(*escolhido))
        EscreveLinhaNoErroPadrao(linha);
    if (!Confirma(opcoes.sim, QStringLiteral("Restaurar o ponto de %1 sobre %2?")
                                  .arg(escolhido->ponto.momento.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                       pedido.host + pedido.banco)))
        return Erro(Falhou, QStringLiteral("restauração cancelada; nada foi alterado."));
    ProgressoNoTerminal progresso;
    return Desfecho(RestauraAte(pedido, candidatos, destinos, progresso).resultado);
}

int ListaPelaLinhaDeComando(const ContextoZozedad& contexto, const QString& banco, const QString& destino)
{
    const std::optional<Configuracao> lida = Configuracoes(contexto.arquivoConfiguracao, banco);
    if (!lida)
        return Falhou;
    const Configuracao& cfg = *lida;
    const QString nomeBanco = NomeBanco(cfg.Origem);
    if (nomeBanco.isEmpty())
        return Erro(Falhou, QStringLiteral("Origem não está configurada: não há de que base listar os arquivos."));
    std::variant<ListaDestinos, int> escolhidos = DestinosEscolhidos(cfg, contexto, destino);
    if (const int* codigo = std::get_if<int>(&escolhidos))
        return *codigo;
    // One destination asked for: the Destino folder is not it.
    QString pasta;
    if (destino.trimmed().isEmpty() && !cfg.Destino.trimmed().isEmpty())
        pasta = PastaDeUso(cfg.Destino, contexto.pastaPrograma);
    ListaDestinos& destinos = std::get<ListaDestinos>(escolhidos);
    const CopiasVistas copias = CopiasDoBanco(pasta, destinos, nomeBanco);
    const ContextoCopias regra = ContextoDasCopias(destinos, cfg, contexto);
    // The first four columns as they always were (scripts read them); what a
    // destination that keeps versions tells after them, and whether the rule
    // of copies takes the copy for this program's (why not: on stderr).
    QStringList naoReconhecidas;
    const auto colunas = [&](const ArquivoVisto& a) {
        QStringList estado;
        if (const QString daVersao = EstadoDaVersao(a.versao); !daVersao.isEmpty())
            estado << QString(daVersao).remove(QLatin1Char(' '));
        if (const JuizoCopia juizo = JulgaCopia(a, regra); !juizo.nossa()) {
            estado << QStringLiteral("não-reconhecida");
            naoReconhecidas << QStringLiteral("%1: não reconhecida como cópia deste programa (%2)")
                                   .arg(NomeDaCopia(a), TextoDaAlheia(juizo.alheia));
        }
        return QStringList{a.origem, a.nome.nome, DataDoArquivo(a), a.tamanho < 0 ? QStringLiteral("?") : QString::number(a.tamanho),
                           BloqueioDaVersao(a.versao), estado.join(QLatin1Char(',')), a.versao.id};
    };
    for (const ArquivoVisto& a : copias.arquivos.arquivos)
        EscreveNaSaidaPadrao(colunas(a).join(QLatin1Char('\t')) + QLatin1Char('\n'));
    // The recovery points after every archive, so that a script that takes the
    // first line for the newest archive still does; their mark in an eighth
    // column.
    for (const PontoVisto& p : copias.pontos)
        EscreveNaSaidaPadrao((colunas(p.copia) << MarcaDoPonto(p)).join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (const QString& linha : std::as_const(naoReconhecidas))
        EscreveLinhaNoErroPadrao(linha);
    MostraFalhas(copias.arquivos);
    return copias.arquivos.falhas.isEmpty() ? Sucesso : Falhou;
}
