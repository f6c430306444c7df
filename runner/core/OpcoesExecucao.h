#pragma once
// Vaultrun's command line: what a scheduler or another program may ask of it.
//   --sem-janela  the run shows no window and waits for no one (stage lines and
//                 the outcome go to standard error), even where a display is
//   --json        the outcome also as one line of JSON on standard output, one
//                 line per database run
//   --banco NOME  only that database of CONFIG.ini ("Sistema": the first); a
//                 name the file lacks is refused before any run (BancoDaOpcao)
//   --incremental a recovery point (nbackup) instead of the full backup: of
//                 the database --banco names, whatever its Incremental says
//                 (the timer of each database asks so); without --banco, of
//                 every database whose Incremental is above 0
//   -h, --help    the usage, whatever else is given;  -v, --version  the version
// Anything else is refused with a clear error and exit code 2, before any run.
#include <QString>
#include <QStringList>

#include <optional>

struct OpcoesExecucao {
    enum class Acao {
        Executa,  // run the backup with the options below
        Ajuda,    // print `texto` on standard output, exit 0
        Versao,   // likewise
        Erro,     // print `texto` on standard error, exit CodigoErroDeUso
    };
    Acao acao = Acao::Executa;
    bool semJanela = false;
    bool json = false;
    bool incremental = false;  // recovery points instead of the full backup
    // The database asked for, as typed; none: every database of the file.
    std::optional<QString> banco;
    QString texto;
};

inline constexpr int CodigoErroDeUso = 2;

// `argumentos` as main receives them, the program's name first.
OpcoesExecucao LeOpcoesExecucao(const QStringList& argumentos);
