#pragma once
// Zozedad's restore without a desktop, for a server that has none:
//
//   Zozedad --restaurar ARQUIVO            restores a local .bkp or .bkp.zip
//   Zozedad --restaurar --servidor [NOME]  fetches the newest archive of the
//                                          destinations (or the one named),
//                                          checks it whole, restores it
//     --banco CAMINHO   over this database instead of Origem
//     --sim             no question (for scripts)
//   Zozedad --listar    the archives it can see: the Destino folder's and each
//                       destination's, one per line (origin, name, date, bytes)
//
// The restore is the window's: the same checks, the same proof in a scratch
// database, the same safety copy of the database it replaces, and its report on
// failure. Each stage is printed on standard error. Without --sim the question
// (naming the archive, its date and the database) is asked on the terminal; with
// no terminal to ask at and no --sim nothing is done.
//
// Exit codes: 0 restored (listed); 1 failed, declined, or a destination that
// could not list; 2 a wrong argument (no such file or archive, no terminal
// without --sim, no database to restore over).
#include <QString>

struct OpcoesRestauracao {
    bool servidor = false;  // --servidor
    QString arquivo;        // ARQUIVO, or the NOME of --servidor (may be empty)
    QString banco;          // --banco; empty: Origem
    bool sim = false;       // --sim
};

// `arquivoConfiguracao`: the settings; `pastaPrograma` (with its separator):
// where restore.log and the scratch folder Restaura live.
int RestauraPelaLinhaDeComando(const OpcoesRestauracao& opcoes, const QString& arquivoConfiguracao,
                               const QString& pastaPrograma);
int ListaPelaLinhaDeComando(const QString& arquivoConfiguracao, const QString& pastaPrograma);
