#pragma once
// The runner program installed into a scratch folder, and the stand-in gbak.
#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The stand-in gbak (tests/pares/gbak_falso/gbak) and its folder.
QString PastaGbakFalso();
QString GbakFalso();
// The built runner program.
QString ProgramaVaultrun();

// A password's value as the settings tool writes it into CONFIG.ini:
// scrambled, in double quotes when its escaped form needs them (the reader
// drops them). Written out here, not by the tool's own writer, so that a fault
// in that writer still shows.
QByteArray SenhaGravada(const QByteArray& clara);

// What one start of the installed runner left: its exit code (-1: it did not
// start or it crashed) and both streams apart.
struct SaidasExecucao {
    int codigo = -1;
    QByteArray padrao;
    QByteArray erros;
};

// A runner installed into a scratch folder: the program and its CONFIG.ini.
struct Instalacao {
    QString pasta;  // with a trailing '/'
    QString pastaAtual;  // the folder the program starts in; the install folder unless set
    QStringList envoltorio;  // a command the program is started under ("unshare --net"); none unless set
    explicit Instalacao(const QString& pastaBase);
    void GravaConfig(const QByteArray& conteudo) const;
    // Runs the program without a display; returns its exit code.
    int Executa(const QProcessEnvironment& ambiente = AmbienteSemDisplay(), QByteArray* erros = nullptr) const;
    // Runs the program with these arguments, in its folder, and keeps standard
    // output and standard error apart (--json writes on the first).
    SaidasExecucao ExecutaComArgumentos(const QStringList& argumentos, const QProcessEnvironment& ambiente) const;
    QStringList LinhasRegistro() const;  // registro.txt split at CR LF
    // The run lock of a runner on this machine whose process has ended (its PID
    // is free), as a crash leaves it. False when it could not be written.
    bool GravaTravaMorta() const;
    static QProcessEnvironment AmbienteSemDisplay();
    // The environment with the stand-in gbak's behaviours (CONFIG.ini names the
    // stand-in as GBAK).
    static QProcessEnvironment AmbienteGbakFalso(const QString& modos, const QString& arquivoArgs = {});
    // `ambiente` with the program's waits on outside things (nucleo/Esperas) cut
    // to `segundos` (to connect and log in, gbak's report to appear; three times
    // that for a stalled transfer), so a test of a time-out does not wait for the
    // real one.
    static QProcessEnvironment ComEsperasCurtas(QProcessEnvironment ambiente, int segundos = 2);
};

// A CONFIG.ini naming the stand-in gbak, a database and a destination, then
// the lines in `demais`.
QByteArray ConfigFalso(const QString& destino, const QByteArray& demais, const QByteArray& origem = "/dados/BASE.FDB");

// The date at the start of a run log line, in the machine's "c" format.
QDateTime DataDaLinha(const QString& linha);

// A run log line ends with " - Base " + `resultado` and starts with a date of the
// last two minutes.
void ConfereLinha(const QString& linha, const QString& resultado);
