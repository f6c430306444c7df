/*
 * Matches a tool's output against an ordered table of message patterns and returns the sentence of
 * the first row whose patterns all match. The table is kept as plain strings in Frases. The first
 * call of FraseFirebird compiles it into Regras, case-insensitive and multiline. Row order is the
 * priority, so a row that also needs a cause under the message must precede the row with the
 * message alone.
 */
#include "motivos/FrasesFirebird.h"

#include <QRegularExpression>

#include <array>
#include <vector>

namespace {

// A failure and the messages that tell it: every pattern must be in the text
// (a message and the system's reason under it). Firebird prints a failure as a
// message and its causes, one a line, so the finer rows come first.
struct FraseFirebirdLinha {
    // The Portuguese sentence returned when this row matches.
    const char* frase;
    // One or two regular expressions, each of which must match somewhere in the text; nullptr
    // marks an unused slot and is skipped when compiling.
    std::array<const char*, 2> padroes;
};

// The I/O messages' causes, as the operating system words them under them.
#define SEM_ARQUIVO "No such file or directory|cannot find the (?:file|path) specified"
// Each alternative of these two macros is one system's wording of the same cause, so one row
// covers every wording listed.
#define SEM_PERMISSAO "Permission denied|Access is denied"

// Order decides: "Error while trying to open file" with "No such file or directory" on a later
// line takes the missing-file row, before the generic open row that needs only the first message.
constexpr FraseFirebirdLinha Frases[] = {
    {"o servidor Firebird recusou o usuário SYSDBA ou a senha (SYSDBAPass)",
     {"Your user name and password are not defined", nullptr}},
    {"o servidor Firebird recusou o login (o motivo está no firebird.log do servidor)",
     {"Error occurred during login", nullptr}},
    {"o servidor Firebird não conseguiu abrir o seu banco de usuários e senhas",
     {"cannot attach to password database|cannot start transaction for password database|Security database error|"
      "Error getting security database name",
      nullptr}},
    {"o servidor Firebird não foi encontrado: o nome não existe ou o DNS não respondeu",
     {"Unable to complete network request", "Failed to locate host machine|name was not found"}},
    {"não foi possível conectar ao servidor Firebird: a conexão foi recusada (o serviço está parado, ou a porta "
     "ou um firewall não deixam passar)",
     {"Unable to complete network request", "Failed to establish a connection|Connection refused"}},
    {"não foi possível conectar ao servidor Firebird pela rede", {"Unable to complete network request", nullptr}},
    {"a conexão com o servidor Firebird caiu",
     {"Error reading data from the connection|Error writing data to the connection|connection shutdown|"
      "connection lost",
      nullptr}},
    {"o servidor Firebird recusou a conexão (versão ou protocolo sem acordo com este computador)",
     {"connection rejected by remote interface", nullptr}},
    {"a base está desligada (shutdown)", {"^[ \\t]*(?:gbak:[ \\t]*)?(?:ERROR[ \\t]*:[ \\t]*)?database[ \\t]+\\S.*[ \\t]shutdown[ \\t]*\\r?$", nullptr}},
    {"o servidor Firebird não está disponível (o serviço está parado, ou não conseguiu abrir a base)",
     {"unavailable database", nullptr}},
    {"a base está em uso por outras conexões",
     {"database might be in use|database[ \\t]+\\S.*[ \\t]is in use|currently in use by another process|"
      "lock time-out on wait transaction|object[ \\t]+\\S+[ \\t]+is in use",
      nullptr}},
    {"falta espaço no disco onde o arquivo é gravado",
     {"No space left on device|free disk space exhausted|Not enough disk space|cannot find free space|"
      "No free space found|Disk quota exceeded|There is not enough space on the disk",
      nullptr}},
    {"a base foi criada por outra versão do Firebird: este servidor não lê a estrutura do arquivo (ODS)",
     {"unsupported on-disk structure", nullptr}},
    {"o servidor Firebird não tem permissão para criar o arquivo nessa pasta",
     {"Error while trying to create file", SEM_PERMISSAO}},
    {"a pasta onde o arquivo seria criado não existe", {"Error while trying to create file", SEM_ARQUIVO}},
    {"o arquivo não pôde ser criado", {"Error while trying to create file", nullptr}},
    {"o arquivo da base não existe nesse caminho do servidor", {"Error while trying to open file", SEM_ARQUIVO}},
    {"o servidor Firebird não tem permissão para abrir o arquivo da base",
     {"Error while trying to open file", SEM_PERMISSAO}},
    {"o arquivo da base não pôde ser aberto", {"Error while trying to open file", nullptr}},
    {"a base de destino já existe", {"database[ \\t]+\\S.*[ \\t]already exists", nullptr}},
    {"o gbak não conseguiu criar a base", {"failed to create database", nullptr}},
    {"a base parece danificada (confira-a com gfix -v -full)",
     {"database file appears corrupt|is not a valid database|wrong page type|checksum error on database page|"
      "internal Firebird consistency check|when reading header of database file",
      nullptr}},
    {"o arquivo de backup está danificado ou incompleto",
     {"might be corrupt|expected data attribute|expected backup description record|Expected backup version|"
      "Expected XDR record length|Expected database description record|Unexpected end of|"
      "Unexpected I/O error while reading from backup file|Backup incomplete|Invalid incremental backup file",
      nullptr}},
    {"erro ao gravar o arquivo de backup", {"Unexpected I/O error while writing to backup file", nullptr}},
    {"o arquivo de backup não pôde ser aberto (não existe, ou falta permissão ao usuário que o abre)",
     {"cannot open backup file|Error opening backup file|Error creating backup file", nullptr}},
    {"o gbak não conseguiu criar o seu arquivo de registro", {"cannot open status and error output file", nullptr}},
    {"erro de gravação no disco", {"Error while trying to write to file|I/O error during \"write\"", nullptr}},
    {"erro de leitura do disco", {"Error while trying to read from file|I/O error during \"read\"", nullptr}},
    {"o usuário não tem permissão para essa operação na base", {"no permission for", nullptr}},
    {"uma chamada do gbak ao servidor Firebird falhou", {"gds_\\$", nullptr}},
};
#undef SEM_ARQUIVO
#undef SEM_PERMISSAO

// A row of Frases with its patterns compiled.
struct Regra {
    QString frase;
    std::vector<QRegularExpression> padroes;
};

// Built on the first call; the language guards a function-local static's initialisation, so
// concurrent first calls still build it once.
const std::vector<Regra>& Regras()
{
    static const std::vector<Regra> regras = [] {
        std::vector<Regra> r;
        for (const FraseFirebirdLinha& linha : Frases) {
            Regra regra{QString::fromUtf8(linha.frase), {}};
            // MultilineOption makes ^ and $ match at each line's start and end, which the shutdown
            // row's anchored pattern needs; its \r? lets a CRLF line end still match.
            for (const char* padrao : linha.padroes)
                if (padrao)
                    regra.padroes.emplace_back(QString::fromUtf8(padrao), QRegularExpression::CaseInsensitiveOption
                                                                              | QRegularExpression::MultilineOption);
            // Rows keep the order of Frases, which FraseFirebird's first-match rule depends on.
            r.push_back(std::move(regra));
        }
        return r;
    }();
    return regras;
}

}  // namespace

QString FraseFirebird(const QString& texto)
{
    // The first row whose patterns all match wins; later rows are never tried.
    for (const Regra& regra : Regras()) {
        bool todos = true;
        // The && short-circuits: once one pattern misses, the row's remaining patterns are not
        // run.
        for (const QRegularExpression& padrao : regra.padroes)
            todos = todos && padrao.match(texto).hasMatch();
        if (todos)
            return regra.frase;
    }
    // An empty QString: no row matched.
    return {};
}
