#pragma once
// Zozedad's restore without a desktop, for a server that has none:
//
//   Zozedad --restaurar ARQUIVO            restores a local .bkp or .bkp.zip
//   Zozedad --restaurar --servidor [NOME]  restores the newest archive of the
//                                          destinations (or the one named) that
//                                          passes the whole proof: the copies
//                                          that are this program's
//                                          (restauracao/CopiasNossas) are tried
//                                          newest first, each fetched, read
//                                          whole and restored into the scratch
//                                          database; those passed over are
//                                          named with why
//     --versao ID       with NOME: that stored version only, also one the rule
//                       does not take for this program's
//   Zozedad --restaurar --ponto QUANDO [--servidor]
//                                          restores the newest recovery point
//                                          made at or before QUANDO ("ultimo",
//                                          or AAAA-MM-DD HH:MM): a full archive,
//                                          or a chain of nbackup levels, from the
//                                          Destino folder (or the destinations);
//                                          the point is printed, its files in
//                                          the order they are applied
//     --destino NOME    only this destination's copies (FTP, S3, ...; any case)
//     --sobre CAMINHO   over this database file instead of Origem
//     --sim             no question (for scripts)
//   Zozedad --listar [--destino NOME]
//                       the archives it can see: the Destino folder's and each
//                       destination's (or that one's only), one copy per line,
//                       tab-separated: origin, name, date, bytes, then the
//                       lock's end ("bloqueado até dd/MM/yyyy"), the state
//                       ("oculto", "sobrescrito") and the version's id where the
//                       destination keeps versions, empty elsewhere; then
//                       the recovery points in the same columns, an eighth
//                       saying level and chain ("ponto nível 1 (cadeia de
//                       13/12/2026 03:00)") and whether the place lacks a level
//                       it needs ("; não restaurável: cadeia incompleta")
//
// Both act on one database of CONFIG.ini (Zozedad --banco NOME, the first
// without it): its settings, its Destino folder and destinations, its archives'
// names, its copies before a restore, its restore journal and lock. Nothing of
// another database is read or touched.
//
// The restore is the window's: the same checks, the same proof in a scratch
// database, the same safety copy of the database it replaces, and its report on
// failure. Each stage is printed on standard error. Without --sim the question
// (naming the archive, its date and the database) is asked on the terminal; with
// no terminal to ask at and no --sim nothing is done.
//
// Exit codes: 0 restored (listed); 1 failed, declined, or a destination that
// could not list; 2 a wrong argument (no such file or archive, no such
// destination, no terminal without --sim, no database to restore over).
#include <QDateTime>
#include <QString>

struct ContextoZozedad;

struct OpcoesRestauracao {
    bool servidor = false;  // --servidor
    QString arquivo;        // ARQUIVO, or the NOME of --servidor (may be empty)
    QString destino;        // --destino; empty: every destination
    QString banco;          // --banco: the database of CONFIG.ini, as Configuracao::Banco ("" the first)
    QString alvo;           // --sobre; empty: the database's Origem
    bool sim = false;       // --sim
    QString versao;         // --versao: the one stored version of `arquivo` to restore; empty: the rule's order
};

// `contexto`: the settings file, the folder (with its separator) where
// restore.log and the scratch folder Restaura live, how the destinations are made.
int RestauraPelaLinhaDeComando(const OpcoesRestauracao& opcoes, const ContextoZozedad& contexto);
// --restaurar --ponto: `quando` invalid for "ultimo". The destinations with
// --servidor (only --destino's when given), else the Destino folder.
int RestauraPontoPelaLinhaDeComando(const OpcoesRestauracao& opcoes, const QDateTime& quando,
                                    const ContextoZozedad& contexto);
// `destino`: --destino, empty for every place; `banco` as in OpcoesRestauracao.
int ListaPelaLinhaDeComando(const ContextoZozedad& contexto, const QString& banco, const QString& destino);
