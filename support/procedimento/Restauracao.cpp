#include "procedimento/Restauracao.h"

#include "arquivos/ArquivoZip.h"
#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/RelatorioGbak.h"
#include "gbak/VeredictoGbak.h"
#include "progresso/SaidaProgresso.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    QString nota;          // what the operator reads when ok
    QByteArray relatorio;  // on failure
    QString motivo;
};

// A name no earlier restore has taken, created empty and owner-only so gbak
// writes into a file nobody else can read: two restores in one minute get "-2",
// "-3", ... Empty with `erro` set when the folder refuses it.
QString ReservaCopia(const QString& pasta, const QString& banco, QString& erro)
{
    const QString nome = NomeCopiaAnterior(banco, QDateTime::currentDateTime());
    const QString raiz = nome.chopped(4);  // without ".bkp"
    for (int n = 1; n < 1000; ++n) {
        const QString caminho = QDir(pasta).filePath(n == 1 ? nome : raiz + QStringLiteral("-%1.bkp").arg(n));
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
    c.nota = QStringLiteral("Cópia da base anterior: %1").arg(QDir::toNativeSeparators(copia));
    return c;
}

// isql beside the gbak that runs (the server's own tools), or by name.
QString ProgramaIsql(const PedidoRestauracao& p)
{
    const QFileInfo gbak(ProgramaGbak(p.gbak));
    if (!gbak.filePath().isEmpty()) {
        const QString sufixo = gbak.suffix().isEmpty() ? QString() : QLatin1Char('.') + gbak.suffix();
        for (const char* nome : {"isql-fb", "isql"}) {
            const QString caminho = gbak.absoluteDir().filePath(QLatin1String(nome) + sufixo);
            if (Executavel(caminho))
                return caminho;
        }
    }
    return LocalizaPrograma(QStringLiteral("isql-fb"));
}

// Drops a database through its server: isql connects with the account in its
// environment and reads the statement from its input, so neither the password
// nor the path passes through a command line of text. Empty when it went; else
// why not.
QString ApagaPeloServidor(const PedidoRestauracao& p, const QString& banco)
{
    const QString isql = ProgramaIsql(p);
    if (isql.isEmpty())
        return QStringLiteral("ferramenta isql não localizada");
    PedidoProcesso pedido;
    pedido.programa = isql;
    pedido.argumentos = {QStringLiteral("-q"), QStringLiteral("-b"), p.host + banco};
    pedido.ambiente = AmbienteDaConta(p.senha);
    pedido.entrada = QByteArrayLiteral("DROP DATABASE;\n");
    pedido.leSaida = true;
    pedido.juntaErros = true;
    pedido.limiteMs = 5 * 60 * 1000;
    const ResultadoProcesso r = RodaProcesso(pedido);
    if (r.codigo == ProcessoNaoIniciado)
        return QStringLiteral("não foi possível executar %1").arg(isql);
    if (r.esgotouTempo)
        return QStringLiteral("o isql não terminou");
    if (r.codigo == 0)
        return {};
    const QString saida = DeTextoLocal(r.saida).simplified();
    return saida.isEmpty() ? QStringLiteral("o isql terminou com o código de erro %1").arg(r.codigo) : saida;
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

QString NomeCopiaAnterior(const QString& banco, const QDateTime& quando)
{
    QString nome = NomeBanco(banco);
    if (nome.isEmpty())
        nome = QFileInfo(banco).fileName();
    if (nome.isEmpty())
        nome = QStringLiteral("base");
    // Not NomeExecucao's shape: the word after the name keeps the pruning and the
    // sweep of leftovers away from it.
    return NomeExecucao(nome + QStringLiteral("-antes-da-restauracao"), quando) + QStringLiteral(".bkp");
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

    // The proof: the existing database is not touched until the backup has been
    // restored in full somewhere else.
    Etapa(p, QStringLiteral("[ Validando backup ]"));
    const QString provisorio = BancoProvisorio(banco);
    const Execucao prova = ExecutaRestauracao(p, backup, provisorio);
    const bool local = ServidorLocal(p.host);
    if (!prova.ok) {
        // A failed gbak on another server leaves nothing worth a second login
        // there; the next restore's -rep replaces whatever is left.
        if (local)
            QFile::remove(provisorio);
        return ResultadoRestauracao{
            false,
            prova.relatorio
                + Linha(QStringLiteral("O backup não pôde ser restaurado: a base de dados existente não foi alterada.")),
            prova.motivo,
            {}};
    }

    // The way back: the database as it stands, kept before it is replaced. No
    // copy, no restore.
    Etapa(p, QStringLiteral("[ Copiando a base atual ]"));
    const CopiaAnterior copia = CopiaBaseAtual(p, banco, local);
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

    Etapa(p, QStringLiteral("[ Restaurando Base de Dados ]"));
    Execucao final = ExecutaRestauracao(p, backup, banco);
    // A restore that fails over the database (a full disk, the server stopping)
    // can leave it half written: the proven copy is then the only whole one, and
    // stays.
    if (!final.ok)
        notas << QStringLiteral("A base restaurada e validada foi mantida em %1.").arg(provisorio);
    else if (const QString nota = RemoveProvisorio(p, provisorio, local); !nota.isEmpty())
        notas << nota;
    return ResultadoRestauracao{final.ok, final.relatorio + Linhas(notas), final.motivo, notas};
}
