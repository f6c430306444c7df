#pragma once
// The real Firebird server and gbak.
#include <QProcess>
#include <QString>

#include <memory>

// Opens a folder (and the scratch folder above it) to the Firebird server's user,
// which writes backups and logs when the service manager does the work.
void AbreParaServidor(const QString& pasta);

// How a test database is made: the server's defaults unless set.
struct FormatoBanco {
    int pagina = 0;           // page size in bytes; 0: the server's default
    const char* conjunto = nullptr;  // DEFAULT CHARACTER SET; none unless set
    // Table NOTAS (ID, TEXTO VARCHAR(400)) with an index on TEXTO and three rows:
    // in UTF8 its keys may need 1600 bytes, more than an index of a 4 KB page holds.
    bool indiceLargo = false;
};

// Creates a database with `linhas` rows in table CLIENTES.
void CriaBanco(const QString& caminho, int linhas, const FormatoBanco& formato = {});
// The database's page size (MON$DATABASE.MON$PAGE_SIZE), or -1 when it cannot be read.
int TamanhoPagina(const QString& banco);
// Backs a database up with the real gbak as a client; true on success.
bool FazBackup(const QString& banco, const QString& backup);
// A real backup (gbak) of a new database of `linhas` rows, made beside it as
// `pasta` + "/" + `nomeBackup`: that path, or empty when gbak failed.
QString BackupReal(const QString& pasta, const QString& nomeBackup, int linhas);
// The same backup packed as the runner packs it (encrypted when `senhaZip` is
// given) into its name + ".zip": that path, or empty when gbak failed. The
// backup itself is taken by the packing.
QString ArquivoDeBackupReal(const QString& pasta, const QString& nomeBackup, int linhas, const QByteArray& senhaZip = {});
// Rows of CLIENTES, or -1 when the database cannot be read.
int ContaClientes(const QString& banco);
// Restores a backup with the real gbak into a new database; true on success.
bool RestauraBackup(const QString& backup, const QString& banco);
// Runs SQL on a database through isql; true on success.
bool ExecutaSql(const QString& banco, const QByteArray& sql);
// Shuts a database down by hand, as an administrator would (gfix -shut full
// -force 0), or brings it back (gfix -online); true on success.
bool DesligaAMao(const QString& banco);
bool ReligaAMao(const QString& banco);
// True when the database's header says it is shut down (fbstat -h, read from
// the file itself: no connection needed, and none is refused).
bool DesligadaNoCabecalho(const QString& banco);

// A user's connection to a database, held open while it lives: isql started by
// the test, reading its statements from a pipe the test keeps open. Connected
// when the constructor returns (it waits for isql's answer to a first query).
class ConexaoAberta {
public:
    explicit ConexaoAberta(const QString& banco);
    ~ConexaoAberta();
    ConexaoAberta(const ConexaoAberta&) = delete;
    ConexaoAberta& operator=(const ConexaoAberta&) = delete;
    bool conectada() const { return conectada_; }
    // True when a new query on this same connection is answered: the server
    // has not cut it.
    bool Responde();

private:
    bool Pergunta(const QByteArray& marca);
    std::unique_ptr<QProcess> isql_;
    QByteArray lido_;
    bool conectada_ = false;
    int consultas_ = 0;
};
