/*
 * Drives the real Firebird tools (isql-fb, gbak, gfix, fbstat) as child processes through Executa,
 * to create test databases, back them up, restore, query, shut them down and bring them back. Each
 * path is handed over as "localhost:" plus the path, so the server process touches the files, and
 * every helper that makes a file first opens its folder with AbreParaServidor. gbak, gfix and
 * ExecutaSql report a failure to the test with ADD_FAILURE and also return false, while CriaBanco
 * asserts. ConexaoAberta keeps one isql process alive and checks it with numbered marker queries.
 */
#include "apoio/Firebird.h"

#include "apoio/Processos.h"
#include "arquivos/Compacta.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

void AbreParaServidor(const QString& pasta)
{
    // Every level down from the scratch root must be passable; the folder itself
    // writable.
    QString atual = pasta;
    // Walks up at most three levels, stopping at an empty path or the root: for "/tmp/a/b/c" the
    // folder c also gets write for others, and "/tmp/a/b" and "/tmp/a" get only read and search.
    for (int i = 0; i < 3 && !atual.isEmpty() && atual != QStringLiteral("/"); ++i) {
        // The new bits are OR'd into the current ones, so no permission is ever taken away.
        QFile::setPermissions(atual, QFile::permissions(atual) | QFileDevice::ExeOther | QFileDevice::ReadOther
                                         | (i == 0 ? QFileDevice::WriteOther : QFileDevice::Permissions()));
        atual = QFileInfo(atual).absolutePath();
    }
}

void CriaBanco(const QString& caminho, int linhas, const FormatoBanco& formato)
{
    AbreParaServidor(QFileInfo(caminho).absolutePath());
    // The "localhost:" prefix makes the server create the file, which is why its folder was opened
    // to the server's user just above.
    QByteArray sql = "create database 'localhost:" + caminho.toUtf8() + "' user 'SYSDBA' password 'bluefjord'";
    // A page size of 0 or less adds no clause, leaving the server's default.
    if (formato.pagina > 0)
        sql += " page_size " + QByteArray::number(formato.pagina);
    if (formato.conjunto)
        sql += QByteArray(" default character set ") + formato.conjunto;
    // The execute block has semicolons inside, so the terminator is switched to ^ around it. It
    // inserts ids 1 to linhas; with 0 the loop never runs and CLIENTES stays empty.
    sql += QStringLiteral(
        ";\n"
        "create table clientes (id integer not null primary key, nome varchar(60));\n"
        "set term ^;\n"
        "execute block as declare i integer = 1; begin while (i <= %1) do begin "
        "insert into clientes values (:i, 'Cliente ' || :i); i = i + 1; end end^\n"
        "set term ;^\n"
        "commit;\n").arg(linhas).toUtf8();
    // The index is created and committed before the rows go in, so the inserts themselves must fit
    // their keys into it.
    if (formato.indiceLargo)
        sql += "create table notas (id integer, texto varchar(400));\n"
               "create index notas_texto on notas (texto);\n"
               "commit;\n"
               "insert into notas values (1, 'ação');\n"
               "insert into notas values (2, lpad('', 400, 'x'));\n"
               "insert into notas values (3, null);\n"
               "commit;\n";
    QByteArray saida;
    // A failed assertion returns from CriaBanco only; the caller goes on, and the next line's
    // check is skipped.
    ASSERT_EQ(Executa(QStringLiteral("isql-fb"), {QStringLiteral("-q")}, &saida, sql), 0) << saida.constData();
    ASSERT_TRUE(QFile::exists(caminho)) << saida.constData();
}

namespace {

// isql on the database as SYSDBA, `sql` on its input; its exit code, its output
// in `saida`.
int Isql(const QString& banco, const QByteArray& sql, QByteArray* saida)
{
    // Connects as SYSDBA through the server and feeds `sql` on isql's standard input.
    return Executa(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("sysdba"), QStringLiteral("-password"),
                    QStringLiteral("bluefjord"), QStringLiteral("localhost:") + banco},
                   saida, sql);
}

// The number a one-row query prints after `marca` ("select 'N=' || ..."); -1
// when the database cannot be read.
int ConsultaNumero(const QString& banco, const QByteArray& sql, const QByteArray& marca)
{
    QByteArray saida;
    if (Isql(banco, sql, &saida) != 0)
        return -1;
    const qsizetype i = saida.indexOf(marca);
    if (i < 0)
        return -1;
    // Takes the first line after the first marker: for output "N=42\n" and marker "N=" the result
    // is 42.
    return saida.mid(i + marca.size()).trimmed().split('\n').first().trimmed().toInt();
}

// The real gbak as a client on the test account; `argumentos` start with its
// switch ("-b"), which names the failure.
bool Gbak(const QStringList& argumentos)
{
    QByteArray saida;
    const int rc = Executa(QStringLiteral("gbak"),
                           QStringList{QStringLiteral("-user"), QStringLiteral("sysdba"), QStringLiteral("-password"),
                                       QStringLiteral("bluefjord")}
                               + argumentos,
                           &saida);
    // The first argument is the switch, so the message says which gbak operation failed.
    if (rc != 0)
        ADD_FAILURE() << "gbak " << argumentos.first().toStdString() << ": " << saida.constData();
    return rc == 0;
}

}  // namespace

int ContaClientes(const QString& banco)
{
    return ConsultaNumero(banco, "select 'N=' || count(*) from clientes;\n", "N=");
}

bool RestauraBackup(const QString& backup, const QString& banco)
{
    AbreParaServidor(QFileInfo(banco).absolutePath());
    // -rep lets the restore replace a database already at that path.
    return Gbak({QStringLiteral("-r"), QStringLiteral("-rep"), backup, QStringLiteral("localhost:") + banco});
}

bool ExecutaSql(const QString& banco, const QByteArray& sql)
{
    QByteArray saida;
    const int rc = Isql(banco, sql, &saida);
    // isql ends with 0 after a statement that failed; only its output tells.
    const bool ok = rc == 0 && !saida.contains("Statement failed");
    if (!ok)
        ADD_FAILURE() << "isql: " << saida.constData();
    return ok;
}

namespace {

bool Gfix(const QStringList& argumentos, const QString& banco)
{
    QByteArray saida;
    // Action switches go first, then the credentials and the database.
    const int rc = Executa(QStringLiteral("gfix"),
                           argumentos
                               + QStringList{QStringLiteral("-user"), QStringLiteral("sysdba"), QStringLiteral("-password"),
                                             QStringLiteral("bluefjord"), QStringLiteral("localhost:") + banco},
                           &saida);
    if (rc != 0)
        ADD_FAILURE() << "gfix " << argumentos.first().toStdString() << ": " << saida.constData();
    return rc == 0;
}

}  // namespace

bool DesligaAMao(const QString& banco)
{
    return Gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")}, banco);
}

bool ReligaAMao(const QString& banco) { return Gfix({QStringLiteral("-online")}, banco); }

bool DesligadaNoCabecalho(const QString& banco)
{
    QByteArray saida;
    // fbstat gets the bare path with no "localhost:", so it reads the header from the file and
    // needs no connection.
    if (Executa(QStringLiteral("fbstat"), {QStringLiteral("-h"), banco}, &saida) != 0)
        return false;
    // Shut down means an "Attributes" line whose text contains "shutdown".
    for (const QByteArray& linha : saida.split('\n'))
        if (linha.trimmed().startsWith("Attributes") && linha.contains("shutdown"))
            return true;
    return false;
}

int TamanhoPagina(const QString& banco)
{
    return ConsultaNumero(banco, "select 'P=' || mon$page_size from mon$database;\n", "P=");
}

bool FazBackup(const QString& banco, const QString& backup)
{
    AbreParaServidor(QFileInfo(backup).absolutePath());
    return Gbak({QStringLiteral("-b"), QStringLiteral("localhost:") + banco, backup});
}

QString BackupReal(const QString& pasta, const QString& nomeBackup, int linhas)
{
    AbreParaServidor(pasta);
    // The source database sits in the same folder, as ORIGEM- plus the backup's name plus ".FDB".
    const QString banco = pasta + QStringLiteral("/ORIGEM-") + nomeBackup + QStringLiteral(".FDB");
    CriaBanco(banco, linhas);
    const QString backup = pasta + QLatin1Char('/') + nomeBackup;
    return FazBackup(banco, backup) ? backup : QString();
}

QString ArquivoDeBackupReal(const QString& pasta, const QString& nomeBackup, int linhas, const QByteArray& senhaZip)
{
    const QString backup = BackupReal(pasta, nomeBackup, linhas);
    if (backup.isEmpty())
        return {};
    // EXPECT rather than ASSERT, so the test keeps running after a packing failure and the ".zip"
    // path is still returned.
    EXPECT_TRUE(Compacta(backup, backup + QStringLiteral(".zip"), senhaZip).ok());
    return backup + QStringLiteral(".zip");
}

ConexaoAberta::ConexaoAberta(const QString& banco) : isql_(std::make_unique<QProcess>())
{
    // Errors are merged into the same stream, so Pergunta sees a SQLSTATE in what it reads along
    // with the answers.
    isql_->setProcessChannelMode(QProcess::MergedChannels);
    isql_->start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("sysdba"),
                                             QStringLiteral("-password"), QStringLiteral("bluefjord"),
                                             QStringLiteral("localhost:") + banco});
    // Connected only when isql started and answered a first marker query.
    conectada_ = isql_->waitForStarted() && Pergunta("PRONTO");
}

ConexaoAberta::~ConexaoAberta()
{
    // Closing the input lets isql end by itself; it is killed if it has not ended after 30
    // seconds.
    isql_->closeWriteChannel();
    if (!isql_->waitForFinished(30000))
        isql_->kill();
    isql_->waitForFinished();
}

bool ConexaoAberta::Responde() { return Pergunta("DE NOVO"); }

// A query whose answer carries a mark of its own (isql echoes no statement
// read from a pipe, so the mark shows only in the answer), then isql's output
// read until the mark or an error shows: a connection the server cut fails the
// query, and isql, its input still open, waits for the next one.
bool ConexaoAberta::Pergunta(const QByteArray& marca)
{
    // The counter makes each marker unique ("PRONTO-1", then "DE NOVO-2"), so the text of an
    // earlier answer cannot satisfy a later query.
    const QByteArray numerada = marca + '-' + QByteArray::number(++consultas_);
    isql_->write("select '" + numerada + "' from rdb$database;\n");
    lido_.clear();
    // Reads until the marker or a SQLSTATE shows, or until 30 seconds pass with no new output.
    while (!lido_.contains(numerada) && !lido_.contains("SQLSTATE")) {
        if (!isql_->waitForReadyRead(30000))
            break;
        lido_ += isql_->readAll();
    }
    return lido_.contains(numerada) && !lido_.contains("SQLSTATE");
}
