#pragma once
// The databases of one CONFIG.ini. Section Sistema is the first database (its
// name is empty: its run log lines, archives and state are what they were before
// a file could hold several); each further one is a section "Banco:<NOME>" whose
// keys override Sistema's for it. NOME is letters, digits, '_' and '-': it goes
// into the run log line, a systemd unit's instance, a file name and a metrics
// label, none of which may need quoting.
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The section's name prefix of a further database.
inline constexpr const char* PrefixoSecaoBanco = "Banco:";

// The name that picks the first database on a command line (`--banco Sistema`)
// and in a timer's instance; no further database may take it.
inline constexpr const char* NomeBancoPrincipal = "Sistema";

// "Sistema" for the first database (empty name), else "Banco:<banco>".
QByteArray SecaoDoBanco(const QString& banco);

// The database a name picks as the operator types it: empty for the first
// ("Sistema", any case), the name itself otherwise.
QString BancoDoNome(const QString& nome);

// The name shown for a database: "Sistema" for the first, its own otherwise.
QString NomeExibidoDoBanco(const QString& banco);

// Why `nome` cannot name a further database (empty, a character other than a
// letter, digit, '_' or '-', longer than 40, or "Sistema"); nothing when it can.
std::optional<Falha> RecusaNomeDeBanco(const QString& nome);

// One further database's section as the file has it.
struct SecaoDeBanco {
    QString nome;  // the text after "Banco:", blanks dropped
    // Why the name is refused (RecusaNomeDeBanco, or the same name, in any case,
    // given twice); nothing for a sound one.
    std::optional<Falha> recusa;
};

// Every "Banco:" section of the file, in file order (the prefix in any case).
QList<SecaoDeBanco> SecoesDeBancos(const QString& arquivo);

// The databases a run backs up, in file order: the first (empty name), then
// each further one whose name is sound. A refused section is not a database:
// the checks say why (FalhasDosBancos).
QStringList BancosDoArquivo(const QString& arquivo);

// The file's database `nome` picks (BancoDoNome: "Sistema" is the first), as
// its section spells it; nothing when the file has no such database.
std::optional<QString> AchaBanco(const QString& arquivo, const QString& nome);

// The name a database's own figures are kept under: the durations the run
// measures and the metrics' figures in estado.ini
// and the metrics file's name. The first database's is its file name (NomeBanco
// of `origem`), as it was before a file could hold several; a further one's is
// that file name, '.', and its NOME: two databases whose files share a name in
// different places keep apart, and none can take the first's (NomeBanco holds no
// '.'). Empty when the origin names no file.
QString ChaveDeEstadoDoBanco(const QString& banco, const QString& origem);
