#include "restauracao/Restauracao.h"

#include "arquivos/ArquivoZip.h"
#include "arquivos/NomeArquivo.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "gbak/ConexoesAtivas.h"
#include "gbak/DesligamentoBase.h"
#include "gbak/FerramentasFirebird.h"
#include "plataforma/Interrupcao.h"
#include "plataforma/Plataforma.h"
#include "restauracao/BaseDanificada.h"
#include "restauracao/GuardaRestauracao.h"
#include "restauracao/PassosRestauracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <future>
#include <memory>

namespace {

void Etapa(const PedidoRestauracao& p, const QString& texto)
{
    if (p.etapa)
        p.etapa(texto);
}

// A failure that gbak had no part in: its clear text is the report and the reason.
ResultadoRestauracao Recusa(const QString& texto)
{
    return ResultadoRestauracao{Falha{texto}, Linha(texto), {}};
}

// The backup file to hand to gbak: the file itself, or the last file the archive
// held, unpacked into the scratch folder.
Resultado<QString> BackupDoPedido(const PedidoRestauracao& p, const QString& backup)
{
    if (!QFileInfo(backup).isFile())
        return Falha{QStringLiteral("Arquivo de backup não encontrado: %1").arg(backup)};
    if (!EhArquivoZip(backup))
        return backup;
    Etapa(p, QStringLiteral("[ Descompactando arquivo ]"));
    const QString pasta = PastaRestaura(p);
    LimpaPasta(pasta);
    const Extracao extracao = ExtraiArquivo(backup, pasta, p.senhaZip, p.origemSenhaZip);
    if (!extracao.erro.isEmpty())
        return Falha{extracao.erro};
    if (extracao.arquivos.isEmpty())
        return Falha{QStringLiteral("O arquivo compactado %1 não contém nenhum arquivo.").arg(backup)};
    return extracao.arquivos.last();
}

}  // namespace

QString TextoSinalNaTroca(int sinal)
{
    return QStringLiteral("sinal recebido durante a troca; a restauração foi concluída (%1).").arg(NomeDoSinal(sinal));
}

CadeiaDaRestauracao CadeiaDaConfiguracao(const Configuracao& cfg, const QString& arquivoConfig)
{
    return {cfg.Host, cfg.Origem, ChaveDeEstadoDoBanco(cfg.Banco, cfg.Origem), arquivoConfig};
}

QString PastaRestaura(const PedidoRestauracao& p)
{
    return PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado) + QStringLiteral("Restaura");
}

QString DataDoBackup(const QString& backup)
{
    const QString caminho = SemAspas(backup).trimmed();
    const QDateTime quando = MomentoNoNome(QFileInfo(caminho).fileName());
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
    if (quando.isValid())
        return quando.toString(formato);
    const QFileInfo arquivo(caminho);
    if (!caminho.isEmpty() && arquivo.isFile())
        return QStringLiteral("não consta do nome do arquivo; arquivo modificado em %1")
            .arg(arquivo.lastModified().toString(formato));
    return QStringLiteral("não consta do nome do arquivo");
}


QString ProgramaGbak(const QString& gbak)
{
    const QString nome = SemAspas(gbak).trimmed();
    return nome.isEmpty() ? LocalizaPrograma(QStringLiteral("gbak")) : nome;
}

ComandoGbak ComandoRestauracao(const PedidoRestauracao& p, const QString& backup, const QString& banco,
                               const QString& relatorio)
{
    return ComandoRestauracao(ProgramaGbak(p.gbak), p.senha, backup, p.host + banco, relatorio, p.correcaoVersao);
}

PerguntaRestauracao PerguntaBaseEmUso(const QString& alvo, int conexoes)
{
    const bool uma = conexoes == 1;
    const QString quantas = uma ? QStringLiteral("1 conexão") : QStringLiteral("%1 conexões").arg(conexoes);
    const QString corte = uma ? QStringLiteral("a conexão será encerrada agora, e o que não foi gravado nela será perdido")
                              : QStringLiteral("as conexões serão encerradas agora, e o que não foi gravado nelas será "
                                               "perdido");
    return PerguntaRestauracao{
        QStringLiteral("A base está em uso por %1:\r%2\r\r"
                       "Para restaurar, a base será desligada: %3. Ao fim, com ou sem sucesso, a base volta a aceitar "
                       "conexões.\r\rDesligar a base e restaurar?")
            .arg(quantas, alvo, corte),
        QStringLiteral("&Cancelar a restauração."), QStringLiteral("&Desligar a base e restaurar.")};
}

namespace {

bool Pergunta(const PedidoRestauracao& p, const PerguntaRestauracao& pergunta)
{
    return p.pergunta && p.pergunta(pergunta);
}

ResultadoRestauracao Cancelada(const QStringList& notas = {})
{
    const QString texto = QStringLiteral("Restauração cancelada: a base de dados não foi alterada.");
    QByteArray relatorio = Linha(texto);
    for (const QString& nota : notas)
        relatorio += Linha(nota);
    ResultadoRestauracao r{Falha{texto}, relatorio, notas};
    r.cancelado = true;
    return r;
}

// Whether the database may be replaced now.
enum class Substituicao {
    Livre,       // nobody else is connected
    Desligando,  // the operator agreed to shut it down for the restore
    Recusada,    // the operator said no (or nobody was there to say yes)
};

// A database the server cannot be asked about (none there yet, no isql) is left
// to gbak, whose report then says what stood in its way.
Substituicao PodeSubstituir(const PedidoRestauracao& p, const FerramentasDaBase& s)
{
    const ConexoesAtivas c = ContaConexoes(s.isql, p.senha, s.alvo);
    if (!c.conhecidas || c.outras == 0)
        return Substituicao::Livre;
    return Pergunta(p, PerguntaBaseEmUso(s.alvo, c.outras)) ? Substituicao::Desligando : Substituicao::Recusada;
}

// The program was asked to end (SIGTERM, SIGINT, SIGHUP) before a step that
// changes the database: the restore stops there, and the guard undoes what it
// did.
bool Interrompida() { return SinalRecebido() != 0; }

ResultadoRestauracao Interrupcao()
{
    const QString motivo = QStringLiteral("Restauração interrompida pelo sinal %1.").arg(NomeDoSinal(SinalRecebido()));
    return ResultadoRestauracao{Falha{motivo}, Linha(motivo), {}};
}

// The restore's steps, the guard told before each that changes anything; the
// undoing is the guard's, after.
ResultadoRestauracao Passos(const PedidoRestauracao& p, GuardaRestauracao& guarda, const FerramentasDaBase& servidor,
                            const QString& banco, bool local, const FonteRestauracao& fonte)
{
    const QString provisorio = BancoProvisorio(banco);
    if (const Resultado<> anotado = guarda.preparando(); !anotado)
        return Recusa(anotado.falha().texto());
    if (const Resultado<> pronta = fonte.prepara(guarda, provisorio); !pronta)
        return Recusa(pronta.falha().texto());
    if (Interrompida())
        return Interrupcao();

    // In use? Asked before any work, so that a "no" costs nothing.
    Etapa(p, QStringLiteral("[ Verificando conexões ]"));
    bool desligar = false;
    {
        const EsperaInterrompivel podeParar;
        const Substituicao substituicao = PodeSubstituir(p, servidor);
        if (substituicao == Substituicao::Recusada)
            return Interrompida() ? Interrupcao() : Cancelada();
        desligar = substituicao == Substituicao::Desligando;
    }

    // The proof: the existing database is not touched until the backup has been
    // restored in full somewhere else. The way back, the database as it
    // stands, is copied meanwhile: the two gbak runs read different files and
    // write different files, and the restore waits for the longer one only.
    // No copy, no restore. The copy is taken before any shutdown: gbak cannot
    // read a database that is shut down. Both stages are told before both
    // start; the window keeps showing the proof, the one that decides. Either
    // may be stopped half way by a signal: neither touches the database.
    if (const Resultado<> anotado = guarda.provando(provisorio); !anotado)
        return Recusa(anotado.falha().texto());
    Etapa(p, QStringLiteral("[ Copiando a base atual ]"));
    Etapa(p, fonte.etapaProva);
    std::future<CopiaAnterior> copiando = std::async(std::launch::async, [&p, &banco, local, &guarda] {
        const EsperaInterrompivel podeParar;
        return CopiaBaseAtual(p, banco, local, [&guarda](const QString& copia) { guarda.copiaReservada(copia); });
    });
    ExecucaoJulgada prova;
    {
        const EsperaInterrompivel podeParar;
        prova = fonte.prova(provisorio);
    }
    const CopiaAnterior copia = copiando.get();
    if (Interrompida())
        return Interrupcao();
    if (!prova.ok) {
        // gbak leaves what it restored before it stopped; the copy (and its
        // report) is of a database that stays as it is.
        return ResultadoRestauracao{
            Falha{prova.motivo},
            prova.relatorio
                + Linha(QStringLiteral("O backup não pôde ser restaurado: a base de dados existente não foi alterada.")),
            {}};
    }
    QStringList notas;
    if (!copia.ok && copia.naoEhBase) {
        // Encrypted, cut short: no copy can be made of what is no longer a
        // database, and the backup just proved is the way back. The file is
        // kept, moved aside, for whoever wants to look at it; the guard says
        // where.
        if (const Resultado<QString> afastada = guarda.afastaDanificada(); !afastada)
            return ResultadoRestauracao{Falha{afastada.falha().texto()},
                                        copia.relatorio + Linha(afastada.falha().texto()), {}};
    } else if (!copia.ok) {
        // A database shut down is said so, with the way to bring it back; it is
        // no copy that failed.
        const QString linha = copia.desligada
            ? copia.motivo + QStringLiteral(": a base de dados existente não foi alterada.")
            : QStringLiteral("A base atual não pôde ser copiada antes da restauração: a base de dados existente não "
                             "foi alterada.");
        return ResultadoRestauracao{Falha{copia.motivo}, copia.relatorio + Linha(linha), {}};
    }

    // Someone may have connected while the backup was proved; once the operator
    // agreed to a shutdown, nobody else's connection matters.
    if (!desligar) {
        const EsperaInterrompivel podeParar;
        const Substituicao substituicao = PodeSubstituir(p, servidor);
        if (substituicao == Substituicao::Recusada)
            return Interrompida() ? Interrupcao() : Cancelada();
        desligar = substituicao == Substituicao::Desligando;
    }
    if (desligar) {
        Etapa(p, QStringLiteral("[ Desligando a base ]"));
        if (const Resultado<> desligada = guarda.desliga(); !desligada) {
            if (Interrompida())
                return Interrupcao();
            // Whatever gfix managed before it failed is undone by the guard; the
            // database was not touched, so the copy of it is no way back from
            // anything.
            const QString motivo =
                QStringLiteral("A base não pôde ser desligada para a restauração: %1").arg(desligada.falha().texto());
            return ResultadoRestauracao{Falha{motivo}, Linha(motivo) + Linha(QStringLiteral("A base de dados existente não foi alterada.")),
                                        {}};
        }
    }
    if (Interrompida())
        return Interrupcao();

    // From here on the restore goes to its end: a swap is one rename, and gbak
    // restoring over the database is left to finish (or to fail and be put
    // right by the copy), never stopped half way.
    Etapa(p, QStringLiteral("[ Restaurando Base de Dados ]"));
    if (copia.ok)
        notas << copia.nota;
    if (p.trocaPelaProvisoria && TrocaPelaProvisoria(p, guarda, servidor, banco, provisorio, local, desligar)) {
        // The database now is the file gbak restored and proved: its report
        // is this restore's.
        return ResultadoRestauracao{std::nullopt, prova.relatorio + Linhas(notas), notas};
    }
    if (!fonte.porCima) {
        // Nothing but the swap can put this source in place: the database
        // stays as it was (back on line, if it was shut down for this).
        const QString motivo = QStringLiteral("A base restaurada não pôde tomar o lugar de %1 (a base precisa ser um "
                                              "arquivo neste servidor, sem ninguém conectado): a base de dados "
                                              "existente não foi alterada.")
                                   .arg(servidor.alvo);
        return ResultadoRestauracao{Falha{motivo}, prova.relatorio + Linha(motivo), {}};
    }
    if (const Resultado<> anotado = guarda.restaurandoPorCima(); !anotado)
        return Recusa(anotado.falha().texto());
    const ExecucaoJulgada final = fonte.porCima(banco);
    guarda.restauradaPorCima(final.ok);
    return ResultadoRestauracao{final.ok ? std::nullopt : std::optional<Falha>(Falha{final.motivo}),
                                final.relatorio + Linhas(notas), notas};
}

}  // namespace

QString PastaDaRestauracao(const QString& pastaPrograma, const QString& banco)
{
    if (banco.isEmpty())
        return pastaPrograma;
    return pastaPrograma + QStringLiteral("bases/") + banco + QLatin1Char('/');
}

ResultadoRestauracao Restaura(const PedidoRestauracao& p)
{
    // The backup unpacked once, then restored into the scratch database and,
    // where the scratch cannot take the database's place, over the database.
    const auto backup = std::make_shared<QString>();
    FonteRestauracao fonte;
    fonte.prepara = [&p, backup](GuardaRestauracao&, const QString&) -> Resultado<> {
        const Resultado<QString> pedido = BackupDoPedido(p, SemAspas(p.backup));
        if (!pedido)
            return pedido.falha();
        *backup = *pedido;
        return {};
    };
    fonte.prova = [&p, backup](const QString& provisorio) { return ExecutaRestauracao(p, *backup, provisorio); };
    fonte.porCima = [&p, backup](const QString& banco) { return ExecutaRestauracao(p, *backup, banco); };
    fonte.etapaProva = QStringLiteral("[ Validando backup ]");
    return RestauraDe(p, fonte);
}

ResultadoRestauracao RestauraDe(const PedidoRestauracao& p, const FonteRestauracao& fonte)
{
    // gbak writes its report there and creates no folder.
    if (!p.pastaPrograma.isEmpty())
        QDir().mkpath(PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado));
    // An earlier restore's reports would otherwise pass for this one's when it
    // stops before gbak runs.
    QFile::remove(RelatorioRestauracao(p));
    QFile::remove(RelatorioCopiaAnterior(p));

    const QString banco = SemAspas(p.banco);
    if (banco.trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe o nome da base de dados."));

    // SIGTERM, SIGINT and SIGHUP end the restore cleanly, between its steps,
    // rather than the program in the middle of one.
    const CapturaInterrupcao captura;
    // The unpacked backup is a whole, uncompressed copy of the database: it does
    // not outlive the restore, however it ends.
    struct LimpaAoSair {
        QString pasta;
        ~LimpaAoSair()
        {
            if (!pasta.isEmpty())
                LimpaPasta(pasta);
        }
    } limpa{p.pastaPrograma.isEmpty() ? QString() : PastaRestaura(p)};

    const FerramentasDaBase servidor{ProgramaIsql(ProgramaGbak(p.gbak)), ProgramaGfix(ProgramaGbak(p.gbak)), p.host + banco};
    const bool local = ServidorLocal(p.host);
    // Taken before the backup is unpacked: two restores at once would share the
    // scratch folder.
    GuardaRestauracao guarda(p, servidor, banco, local);
    if (const Resultado<> iniciada = guarda.inicia(); !iniciada)
        return Recusa(iniciada.falha().texto());
    ResultadoRestauracao r = Passos(p, guarda, servidor, banco, local, fonte);
    guarda.encerra(r);
    r.sinal = SinalRecebido();
    // What the operator must know of this restore stays where its report is
    // read, also when the program ends with it: the reason of one a signal
    // stopped; a signal that came once the swap had begun, which the restore
    // saw through rather than leave the database half replaced; the file that
    // was not a database and where it lies.
    QByteArray linhas;
    if (r.sinal != 0 && !r.restaurado())
        linhas += Linha(r.motivo()) + Linhas(r.notas);
    if (r.sinal != 0 && r.restaurado()) {
        const QString texto = TextoSinalNaTroca(r.sinal);
        r.notas << texto;
        r.relatorio += Linha(texto);
        linhas += Linha(texto);
    }
    if (!guarda.danificada().isEmpty() && (r.sinal == 0 || r.restaurado()))
        linhas += Linha(TextoBaseDanificada(banco, guarda.danificada()));
    if (!linhas.isEmpty()) {
        QFile relatorio(RelatorioRestauracao(p));
        if (relatorio.open(QIODevice::WriteOnly | QIODevice::Append))
            relatorio.write(linhas);
    }
    return r;
}
