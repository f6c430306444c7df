#pragma once
// Which databases of CONFIG.ini one start of the runner backs up, in order.
// Without --banco it is every one (ini/Bancos: the first, then each
// [Banco:NOME] in file order); a section whose name is refused is no database,
// yet it stays in the list in its place, with why, so that the run writes a
// FALHA line for it: a database the operator meant to protect is never skipped
// in silence.
#include "nucleo/Falha.h"
#include "nucleo/Resultado.h"

#include <QList>
#include <QString>

#include <optional>

struct BancoDaExecucao {
    // Configuracao::Banco ("" is the first); for a refused section, the name its
    // line carries (NomeNaLinhaDeSecaoRecusada).
    QString banco;
    std::optional<Falha> recusa;  // the refused section's reason; none for a database
    bool operator==(const BancoDaExecucao&) const = default;
};

// Every database of the file and every refused [Banco:] section, in file order,
// the first database first.
QList<BancoDaExecucao> BancosDaExecucao(const QString& arquivo);

// The name a refused section's line carries: its name as written, each blank
// turned into '_' (a name in the run log line holds none) and "_" for an empty
// one (an empty name is the first database's).
QString NomeNaLinhaDeSecaoRecusada(const QString& nome);

// The database `--banco NOME` picks (AchaBanco: "Sistema" is the first, a
// further one in any case, answered as its section spells it); a name the file
// lacks fails with a sentence that lists the file's databases.
Resultado<QString> BancoDaOpcao(const QString& arquivo, const QString& nome);
