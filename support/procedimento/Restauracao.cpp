#include "procedimento/Restauracao.h"

#include "arquivos/ArquivoZip.h"
#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "gbak/ConexoesAtivas.h"
#include "gbak/DesligamentoBase.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/FerramentasFirebird.h"
#include "gbak/RelatorioGbak.h"
#include "gbak/VeredictoGbak.h"
#include "progresso/SaidaProgresso.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <future>

namespace {

QString SemAspas(QString texto) { return texto.remove(QLatin1Char('"')); }

QByteArray Linha(const QString& texto) { return ParaTextoLocal(texto) + '\n'; }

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

struct Execucao {
    bool ok = false;
    QByteArray relatorio;
    QString motivo;  // why it failed, in one line
};

QString RelatorioRestauracao(const PedidoRestauracao& p) { return p.pastaPrograma + QStringLiteral("restore.log"); }
QString RelatorioCopiaAnterior(const PedidoRestauracao& p) { return p.pastaPrograma + QStringLiteral("copia-anterior.log"); }

// One gbak run with its report in `relatorio`, judged as the test restore judges
// its own.
Execucao ExecutaJulgado(const ComandoGbak& comando, const QString& relatorio)
{
    QFile::remove(relatorio);
    SemProgresso semProgresso;
    const ResultadoGbak resultado = ExecutaGbak(comando, 0, semProgresso);
    // Written by the server when it restores through its service manager:
    // owner-only when this process may change it.
    RestringeAoDono(relatorio);

    Execucao e;
    if (resultado.saida == ProcessoNaoIniciado) {
        e.motivo = comando.programa.isEmpty()
            ? QStringLiteral("Ferramenta gbak não localizada: informe o utilitário Gbak na configuração.")
            : QStringLiteral("Não foi possível executar a ferramenta gbak: %1").arg(comando.programa);
        e.relatorio = Linha(e.motivo);
        return e;
    }
    const VeredictoGbak v = JulgaGbak(relatorio, resultado);
    e.ok = v.ok;
    e.relatorio = v.relatorio;
    e.motivo = v.motivo;
    if (e.ok)
        return e;
    // What gbak wrote to its error output is part of what the operator reads.
    const QByteArray& erros = resultado.erros;
    if (!erros.isEmpty())
        e.relatorio += erros.endsWith('\n') ? erros : erros + '\n';
    if (const QString falha = FalhaDoGbak(resultado.saida); !falha.isEmpty())
        e.relatorio += Linha(falha);
    if (!v.temRelatorio)
        e.relatorio += Linha(QStringLiteral("O gbak não gerou o registro %1.").arg(relatorio));
    return e;
}

Execucao ExecutaRestauracao(const PedidoRestauracao& p, const QString& backup, const QString& banco)
{
    const QString relatorio = RelatorioRestauracao(p);
    return ExecutaJulgado(ComandoRestauracao(p, backup, banco, relatorio), relatorio);
}

// An empty prefix or one naming this machine: the database path is a path here.
bool ServidorLocal(const QString& host)
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h.startsWith(QLatin1String("localhost")) || h.startsWith(QLatin1String("127.0.0.1"));
}

// gbak's answer (report and error output) when the server has no file at the
// database's path: an I/O error opening it, for want of the file. Any other
// failure (a refused login, a file the server may not open, no server at all) is
// no proof that there is no database.
bool BaseAusente(const QByteArray& relatorio)
{
    const QString texto = DeTextoLocal(relatorio);
    static const QRegularExpression abertura(QStringLiteral("I/O error during \"open\" operation"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ausente(
        QStringLiteral("No such file or directory|cannot find the (?:file|path) specified"),
        QRegularExpression::CaseInsensitiveOption);
    return abertura.match(texto).hasMatch() && ausente.match(texto).hasMatch();
}

struct CopiaAnterior {
    bool ok = false;       // made, or nothing to copy
    QString arquivo;       // the copy made; empty when there was nothing to copy
    QString nota;          // what the operator reads when ok
    QByteArray relatorio;  // on failure
    QString motivo;
};

// A name no earlier restore has taken, created empty and owner-only so gbak
// writes into a file nobody else can read: two restores in one minute get "-2",
// "-3", ... Empty with `erro` set when the folder refuses it.
QString ReservaCopia(const QString& pasta, const QString& banco, QString& erro)
{
    const QDateTime agora = QDateTime::currentDateTime();
    for (int n = 1; n < 1000; ++n) {
        const QString caminho = QDir(pasta).filePath(NomeCopiaAnterior(banco, agora, n));
        if (QFileInfo::exists(caminho))
            continue;
        if (CriaSoDoDono(caminho))
            return caminho;
        if (!QFileInfo::exists(caminho)) {  // not lost to a restore running alongside
            erro = QStringLiteral("Não foi possível criar a cópia da base atual %1: %2").arg(caminho, qt_error_string());
            return {};
        }
    }
    erro = QStringLiteral("Não foi possível criar a cópia da base atual em %1: todos os nomes estão em uso.").arg(pasta);
    return {};
}

// The database as it stands, backed up before it is replaced. gbak runs as a
// client (no service manager): the copy is written here, by this process, even
// when the server is another machine.
CopiaAnterior CopiaBaseAtual(const PedidoRestauracao& p, const QString& banco, bool local)
{
    CopiaAnterior c;
    const QString alvo = p.host + banco;
    const QString semBase =
        QStringLiteral("Cópia da base anterior: nenhuma, a base de dados %1 ainda não existe.").arg(alvo);
    // A name without a folder is an alias the server resolves: its file is for
    // gbak to find.
    const bool caminho = banco.contains(QLatin1Char('/')) || banco.contains(QLatin1Char('\\'));
    if (local && caminho && !QFileInfo::exists(banco)) {
        c.ok = true;
        c.nota = semBase;
        return c;
    }
    auto falha = [&c](const QString& texto) {
        c.motivo = texto;
        c.relatorio = Linha(texto);
        return c;
    };
    // A relative Destino is the program folder's, as the runner takes it, never
    // the working folder's: the copy lands where the runner's archives are.
    const QString digitada = SemAspas(p.destino).trimmed();
    QString pasta = PastaDeUso(digitada, p.pastaPrograma);
    // The sentences below name the folder as it was typed, without the separator
    // PastaDeUso completes.
    if (!pasta.isEmpty() && !digitada.endsWith(QLatin1Char('/')) && !digitada.endsWith(QLatin1Char('\\')))
        pasta.chop(1);
    if (pasta.isEmpty())
        return falha(QStringLiteral("Informe a pasta de destino dos backups (Destino): a base atual é copiada nela "
                                    "antes de ser substituída."));
    if (!QDir().mkpath(pasta))
        return falha(QStringLiteral("Não foi possível criar a pasta %1 para a cópia da base atual.").arg(pasta));
    QString erro;
    const QString copia = ReservaCopia(pasta, banco, erro);
    if (copia.isEmpty())
        return falha(erro);

    const QString relatorio = RelatorioCopiaAnterior(p);
    const ServidorGbak servidor{ProgramaGbak(p.gbak), p.senha, p.host, false};
    const Execucao e = ExecutaJulgado(ComandoBackup(servidor, banco, copia, relatorio), relatorio);
    if (!e.ok) {
        QFile::remove(copia);
        if ((!local || !caminho) && BaseAusente(e.relatorio)) {
            c.ok = true;
            c.nota = semBase;
            return c;
        }
        c.relatorio = e.relatorio;
        c.motivo = e.motivo;
        return c;
    }
    RestringeAoDono(copia);
    c.ok = true;
    c.arquivo = copia;
    c.nota = QStringLiteral("Cópia da base anterior: %1").arg(QDir::toNativeSeparators(copia));
    return c;
}

// Drops a database through its server: isql connects with the account in its
// environment and reads the statement from its input, so neither the password
// nor the path passes through a command line of text. Empty when it went; else
// why not.
QString ApagaPeloServidor(const PedidoRestauracao& p, const QString& banco)
{
    const QString isql = ProgramaIsql(ProgramaGbak(p.gbak));
    if (isql.isEmpty())
        return QStringLiteral("ferramenta isql não localizada");
    const SaidaFerramenta s = RodaFerramenta(isql, {QStringLiteral("-q"), QStringLiteral("-b"), p.host + banco}, p.senha,
                                             QByteArrayLiteral("DROP DATABASE;\n"));
    // A gbak that failed before it created anything left nothing to drop.
    if (s.ok || (s.iniciada && BaseAusente(s.saida)))
        return {};
    return s.motivo;
}

// The scratch database, as large as the database, goes once it has served: a
// file here when the server is this machine, through the server otherwise (and
// when this process may not remove the server's file). Empty when it is gone;
// else the note that names it.
QString RemoveProvisorio(const PedidoRestauracao& p, const QString& provisorio, bool local)
{
    if (local && (QFile::remove(provisorio) || !QFileInfo::exists(provisorio)))
        return {};
    const QString erro = ApagaPeloServidor(p, provisorio);
    if (erro.isEmpty())
        return {};
    return QStringLiteral("A base provisória %1 não pôde ser removida (%2): apague-a para liberar o espaço.")
        .arg(p.host + provisorio, erro);
}

QByteArray Linhas(const QStringList& textos)
{
    QByteArray bytes;
    for (const QString& t : textos)
        bytes += Linha(t);
    return bytes;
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

QString BancoProvisorio(const QString& banco) { return banco + QStringLiteral(".restaura.tmp"); }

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

// The tools that take the database off line and bring it back, beside gbak.
struct Servidor {
    QString isql;
    QString gfix;
    QString alvo;  // server prefix and path
};

// True when the database may be replaced: nobody else is connected, or the
// operator agreed to shut it down (`desligar`). A database the server cannot
// be asked about (none there yet, no isql) is left to gbak, whose report then
// says what stood in its way.
bool PodeSubstituir(const PedidoRestauracao& p, const Servidor& s, bool& desligar)
{
    if (desligar)
        return true;
    const ConexoesAtivas c = ContaConexoes(s.isql, p.senha, s.alvo);
    if (!c.conhecidas || c.outras == 0)
        return true;
    desligar = Pergunta(p, PerguntaBaseEmUso(s.alvo, c.outras));
    return desligar;
}

// The proven scratch database takes the database's place by a rename in its
// folder, rather than by a second gbak run that would build the same file from
// the backup again: one restore's time saved, and nothing left to fail half
// way. Only where this process handles the server's files itself (the server is
// this machine, the database a path and no link) and only with the database
// closed to connections (shut down for the operator, or closed here when nobody
// is connected), so that no connection and no cache of the server keeps the
// file that goes. False when the database is as it was, for gbak to replace.
bool TrocaPelaProvisoria(const PedidoRestauracao& p, const Servidor& s, const QString& banco,
                         const QString& provisorio, bool local, bool desligada)
{
    const QFileInfo atual(banco);
    if (!local || !atual.isAbsolute() || atual.isSymLink() || !QFileInfo(provisorio).isFile())
        return false;
    const bool existe = atual.exists();
    if (existe && !atual.isFile())
        return false;
    bool fechadaAqui = false;
    if (existe && !desligada) {
        if (!FechaBaseLivre(s.gfix, p.senha, s.alvo).ok) {
            // Someone connected, or no gfix: whatever gfix did is undone, and
            // gbak decides, as it does for a server elsewhere.
            ReligaBase(s.gfix, s.isql, p.senha, s.alvo);
            return false;
        }
        fechadaAqui = true;
    }
    // rename() replaces the old file in one step: at no moment is there no
    // database at the path, nor half of one.
    if (::rename(QFile::encodeName(provisorio).constData(), QFile::encodeName(banco).constData()) == 0)
        return true;  // the new file is on line: it was never shut down
    if (fechadaAqui)
        ReligaBase(s.gfix, s.isql, p.senha, s.alvo);
    return false;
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

    const Servidor servidor{ProgramaIsql(ProgramaGbak(p.gbak)), ProgramaGfix(ProgramaGbak(p.gbak)), p.host + banco};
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
    const Execucao prova = ExecutaRestauracao(p, backup, provisorio);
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
    Execucao final;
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
        const Execucao volta = ExecutaRestauracao(p, copia.arquivo, banco);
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
