#pragma once
// The checks over every database of one CONFIG.ini, for the window's save and
// Zozedad --verificar alike: a further database's section whose name is
// refused, one without its own Origem, each database's rules (Validacao) over
// its settings as it would run them (its section over Sistema's), and two
// databases whose archives would share names at one place (ColisaoDeNomes).
// Each failure says which database it is of, as a field; the sentence a
// person reads names it too (TextoDaFalhaDeBanco).
#include "core/Validacao.h"

#include <QList>
#include <QString>

struct FalhaDeBanco {
    // The database it is of ("" the first); for a refused section, its name as
    // the file spells it after "Banco:".
    QString banco;
    // A collision's other database; empty for every other failure.
    QString outroBanco;
    // chave empty: no key's field to send the user to (a refused section name).
    FalhaValidacao falha;
    // The section itself is refused (its name): it is no database, and the
    // sentence names it as the file spells it.
    bool secaoRecusada = false;
};

// Every failure of the file, database by database in file order: Sistema's
// first, then each further section's. A further database's failure that is
// Sistema's own, inherited unchanged (a key its section does not set, failing
// the same way), is said once, under Sistema. Collisions come last, each under
// the later database of its pair. `pastaPrograma` resolves relative folders as
// the run does.
QList<FalhaDeBanco> FalhasDoArquivo(const QString& arquivo, const QString& pastaPrograma);

// One database's failures (`banco` as Configuracao::Banco has it), inherited
// ones included, and every collision it is in.
QList<FalhaDeBanco> FalhasDoBanco(const QString& arquivo, const QString& pastaPrograma, const QString& banco);

// "mensagem (chave)", after "Base NOME: " for a further database (a refused
// section's sentence names the section itself).
QString TextoDaFalhaDeBanco(const FalhaDeBanco& f);
