#include "procedimento/Restauracao.h"

#include "arquivos/ArquivoZip.h"
#include "arquivos/NomeArquivo.h"
#include "gbak/ConexoesAtivas.h"
#include "gbak/DesligamentoBase.h"
#include "gbak/FerramentasFirebird.h"
#include "plataforma/Plataforma.h"
#include "procedimento/PassosRestauracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <future>

namespace {

void Etapa(const PedidoRestauracao& p, const QString& texto)
{
    if (p.etapa)
        p.etapa(texto);
}

// A failure that gbak had no part in: its clear text is the report and the reason.
ResultadoRestauracao Falha(const QString& texto)
{
    return ResultadoRestauracao{false, Linha(texto), texto, {}};
}

QString PastaRestaura(const PedidoRestauracao& p) { return p.pastaPrograma + QStringLiteral("Restaura"); }

// The backup file to hand to gbak: the file itself, or the last file the archive
// held, unpacked into the scratch folder. Empty with `erro` set when there is none.
QString BackupDoPedido(const PedidoRestauracao& p, const QString& backup, QString& erro)
{
    if (!QFileInfo(backup).isFile()) {
        erro = QStringLiteral("Arquivo de backup não encontrado: %1").arg(backup);
        return {};
    }
    if (!EhArquivoZip(backup))
        return backup;
    Etapa(p, QStringLiteral("[ Descompactando arquivo ]"));
    const QString pasta = PastaRestaura(p);
    LimpaPasta(pasta);
    const Extracao extracao = ExtraiArquivo(backup, pasta, p.senhaZip, p.origemSenhaZip);
    if (!extracao.erro.isEmpty()) {
        erro = extracao.erro;
        return {};
    }
    if (extracao.arquivos.isEmpty()) {
        erro = QStringLiteral("O arquivo compactado %1 não contém nenhum arquivo.").arg(backup);
        return {};
    }
    return extracao.arquivos.last();
}

}  // namespace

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
    ResultadoRestauracao r{false, relatorio, texto, notas};
    r.cancelado = true;
    return r;
}

// True when the database may be replaced: nobody else is connected, or the
// operator agreed to shut it down (`desligar`). A database the server cannot
// be asked about (none there yet, no isql) is left to gbak, whose report then
// says what stood in its way.
bool PodeSubstituir(const PedidoRestauracao& p, const FerramentasDaBase& s, bool& desligar)
{
    if (desligar)
        return true;
    const ConexoesAtivas c = ContaConexoes(s.isql, p.senha, s.alvo);
    if (!c.conhecidas || c.outras == 0)
        return true;
    desligar = Pergunta(p, PerguntaBaseEmUso(s.alvo, c.outras));
    return desligar;
}

}  // namespace

ResultadoRestauracao Restaura(const PedidoRestauracao& p)
{
    // An earlier restore's reports would otherwise pass for this one's when it
    // stops before gbak runs.
    QFile::remove(RelatorioRestauracao(p));
    QFile::remove(RelatorioCopiaAnterior(p));

    const QString backupDigitado = SemAspas(p.backup);
    const QString banco = SemAspas(p.banco);
    if (banco.trimmed().isEmpty())
        return Falha(QStringLiteral("Informe o nome da base de dados."));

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

    QString erro;
    const QString backup = BackupDoPedido(p, backupDigitado, erro);
    if (backup.isEmpty())
        return Falha(erro);

    const FerramentasDaBase servidor{ProgramaIsql(ProgramaGbak(p.gbak)), ProgramaGfix(ProgramaGbak(p.gbak)), p.host + banco};
    // In use? Asked before any work, so that a "no" costs nothing.
    Etapa(p, QStringLiteral("[ Verificando conexões ]"));
    bool desligar = false;
    if (!PodeSubstituir(p, servidor, desligar))
        return Cancelada();

    // The proof: the existing database is not touched until the backup has been
    // restored in full somewhere else. The way back, the database as it
    // stands, is copied meanwhile: the two gbak runs read different files and
    // write different files, and the restore waits for the longer one only.
    // No copy, no restore. The copy is taken before any shutdown: gbak cannot
    // read a database that is shut down. Both stages are told before both
    // start; the window keeps showing the proof, the one that decides.
    const QString provisorio = BancoProvisorio(banco);
    const bool local = ServidorLocal(p.host);
    Etapa(p, QStringLiteral("[ Copiando a base atual ]"));
    Etapa(p, QStringLiteral("[ Validando backup ]"));
    std::future<CopiaAnterior> copiando = std::async(std::launch::async, [&p, &banco, local] {
        return CopiaBaseAtual(p, banco, local);
    });
    const ExecucaoJulgada prova = ExecutaRestauracao(p, backup, provisorio);
    const CopiaAnterior copia = copiando.get();
    if (!prova.ok) {
        // gbak leaves what it restored before it stopped; the copy (and its
        // report) is of a database that stays as it is.
        if (!copia.arquivo.isEmpty())
            QFile::remove(copia.arquivo);
        QFile::remove(RelatorioCopiaAnterior(p));
        QStringList notas;
        if (const QString nota = RemoveProvisorio(p, provisorio, local); !nota.isEmpty())
            notas << nota;
        return ResultadoRestauracao{
            false,
            prova.relatorio
                + Linha(QStringLiteral("O backup não pôde ser restaurado: a base de dados existente não foi alterada."))
                + Linhas(notas),
            prova.motivo,
            notas};
    }
    if (!copia.ok) {
        QStringList notas;
        if (const QString nota = RemoveProvisorio(p, provisorio, local); !nota.isEmpty())
            notas << nota;
        return ResultadoRestauracao{
            false,
            copia.relatorio
                + Linha(QStringLiteral("A base atual não pôde ser copiada antes da restauração: a base de dados "
                                       "existente não foi alterada."))
                + Linhas(notas),
            copia.motivo,
            notas};
    }
    QStringList notas{copia.nota};

    // Someone may have connected while the backup was proved.
    if (!PodeSubstituir(p, servidor, desligar)) {
        // As it was: neither the scratch database nor a copy of a restore that
        // did not happen stays.
        if (!copia.arquivo.isEmpty())
            QFile::remove(copia.arquivo);
        const QString nota = RemoveProvisorio(p, provisorio, local);
        return Cancelada(nota.isEmpty() ? QStringList() : QStringList{nota});
    }
    if (desligar) {
        Etapa(p, QStringLiteral("[ Desligando a base ]"));
        const EstadoBase desligada = DesligaBase(servidor.gfix, p.senha, servidor.alvo);
        if (!desligada.ok) {
            // Whatever gfix managed before it failed is undone; the database
            // was not touched, so the copy of it is no way back from anything.
            ReligaBase(servidor.gfix, servidor.isql, p.senha, servidor.alvo);
            if (!copia.arquivo.isEmpty())
                QFile::remove(copia.arquivo);
            notas.clear();
            if (const QString nota = RemoveProvisorio(p, provisorio, local); !nota.isEmpty())
                notas << nota;
            const QString motivo = QStringLiteral("A base não pôde ser desligada para a restauração: %1").arg(desligada.motivo);
            return ResultadoRestauracao{
                false,
                Linha(motivo) + Linha(QStringLiteral("A base de dados existente não foi alterada.")) + Linhas(notas),
                motivo, notas};
        }
    }

    Etapa(p, QStringLiteral("[ Restaurando Base de Dados ]"));
    ExecucaoJulgada final;
    if (p.trocaPelaProvisoria && TrocaPelaProvisoria(p, servidor, banco, provisorio, local, desligar)) {
        // The database now is the file gbak restored and proved: its report
        // is this restore's.
        final = prova;
    } else {
        final = ExecutaRestauracao(p, backup, banco);
    }
    QString motivo = final.motivo;
    bool restaurado = final.ok;
    // gbak drops the database before it writes the new one: a restore that
    // fails over it (a full disk, the server stopping, a backup spoilt since it
    // was proved) leaves it half written or gone. The copy taken a moment ago
    // is put back at once, while no user can connect, rather than left for the
    // operator to find.
    bool reposta = false;
    QString motivoReposicao;
    if (!final.ok && !copia.arquivo.isEmpty()) {
        Etapa(p, QStringLiteral("[ Repondo a base anterior ]"));
        const ExecucaoJulgada volta = ExecutaRestauracao(p, copia.arquivo, banco);
        reposta = volta.ok;
        motivoReposicao = volta.motivo;
    }
    if (desligar) {
        // Good or failed: a database left shut down stops every user.
        Etapa(p, QStringLiteral("[ Religando a base ]"));
        const EstadoBase religada = ReligaBase(servidor.gfix, servidor.isql, p.senha, servidor.alvo);
        if (!religada.ok) {
            const QString texto =
                QStringLiteral("A base %1 não voltou a aceitar conexões (%2): religue-a com gfix -online.")
                    .arg(servidor.alvo, religada.motivo);
            notas << texto;
            if (restaurado) {
                restaurado = false;
                motivo = texto;
            }
        }
    }
    // A restore that fails over the database (a full disk, the server stopping)
    // can leave it half written: the copy taken before is the way back, and the
    // backup itself can be restored again; the scratch database is neither.
    if (reposta)
        notas << QStringLiteral("A base de dados anterior foi reposta a partir de %1: ela está como estava antes "
                                "da restauração.")
                     .arg(QDir::toNativeSeparators(copia.arquivo));
    else if (!final.ok)
        notas << (motivoReposicao.isEmpty()
                      ? QStringLiteral("A base de dados pode ter ficado incompleta: restaure a cópia da base anterior ou "
                                       "tente este backup de novo.")
                      : QStringLiteral("A base de dados pode ter ficado incompleta: restaure a cópia da base anterior ou "
                                       "tente este backup de novo (a cópia não pôde ser reposta sozinha: %1).")
                            .arg(motivoReposicao));
    if (const QString nota = RemoveProvisorio(p, provisorio, local); !nota.isEmpty())
        notas << nota;
    // Each copy is the whole database: once the restore has been tried, only
    // the newest few are kept, the one just made among them.
    if (!copia.arquivo.isEmpty())
        notas << MantemCopiasAnteriores(QFileInfo(copia.arquivo).absolutePath(), banco, p.copiasAnteriores).falhas;
    return ResultadoRestauracao{restaurado, final.relatorio + Linhas(notas), motivo, notas};
}
