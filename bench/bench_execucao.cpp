// A whole backup procedure with the test restore on (backup, report checks, test
// restore with the archive built meanwhile, reconciliation, archive) against the
// same two gbak commands run one after the other by this program, on the same
// database, in the same run. The 1-second polls for gbak's files are set to
// zero: they are waits, not work.
//   bench_execucao DATABASE WORK_FOLDER [ROUNDS]
#include "arquivos/Compacta.h"
#include "gbak/ComandoGbak.h"
#include "gbak/ExecutaGbak.h"
#include "plataforma/Pausa.h"
#include "plataforma/Relogio.h"
#include "backup/BackupBase.h"
#include "progresso/SaidaProgresso.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The same password goes to the standalone gbak commands and to BackupBase, so both sides connect
// to the server alike.
const QByteArray Senha = "bluefjord";

// Wall seconds from the nanosecond count; for example, 1 500 000 000 ns elapsed gives 1.5.
double Segundos(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Notes when each stage of the procedure began, so the figures show where the
// time went.
class EtapasCronometradas : public SemProgresso {
public:
    // Keeps a reference to the caller's timer, so it must outlive this object; main starts it
    // right after building this object, before any stage is noted.
    explicit EtapasCronometradas(const QElapsedTimer& relogio) : relogio_(relogio) {}
    void etapa(const QString& texto) override
    {
        // Keeps only the text before the first " - " (the whole text if there is none) plus the
        // seconds so far, to two decimals; "Backup - X" noted at 3.456 s appends "Backup @3.46s;
        // ".
        etapas_ += QStringLiteral("%1 @%2s; ").arg(texto.section(QStringLiteral(" - "), 0, 0)).arg(Segundos(relogio_), 0, 'f', 2);
    }
    QString etapas() const { return etapas_; }

private:
    // A reference, not a copy, so each stage reads the clock that is still running.
    const QElapsedTimer& relogio_;
    QString etapas_;
};

// The command lines the procedure itself uses, with the service manager.
double GbakSozinho(const ComandoGbak& comando)
{
    // Times one gbak command through ExecutaGbak with no progress display.
    QElapsedTimer t;
    t.start();
    SemProgresso progresso;
    const int saida = ExecutaGbak(comando, 0, progresso, RelogioReal()).saida;
    // A nonzero exit is only reported: the seconds are still returned, so a failed gbak still
    // counts in the round's sum.
    if (saida != 0)
        std::fprintf(stderr, "gbak %s: exit %d\n", qPrintable(comando.argumentos.join(QLatin1Char(' '))), saida);
    return Segundos(t);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_execucao DATABASE WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const QString banco = QString::fromLocal8Bit(argv[1]);
    const QString pasta = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    const int rodadas = argc > 3 ? std::atoi(argv[3]) : 2;
    // A pause that does nothing replaces the real one, so the polls for gbak's files add no
    // waiting to the figures.
    DefinePausa([](int) {});

    for (int r = 1; r <= rodadas; ++r) {
        // Each round starts from an empty work folder, so no backup, report or archive from the
        // previous round is left behind.
        for (const QString& f : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(pasta + f);

        const QString bkp = pasta + QStringLiteral("SOZINHO.bkp");
        const ServidorGbak servidor{QStringLiteral("/usr/bin/gbak"), Senha, QStringLiteral("localhost:"), true};
        // The backup must come first: the test restore reads the .bkp it writes.
        const double backup = GbakSozinho(ComandoBackup(servidor, banco, bkp, pasta + QStringLiteral("SOZINHO.log")));
        const double restauracao = GbakSozinho(
            ComandoTesteRestauracao(servidor, bkp, bkp + QStringLiteral(".tst"), pasta + QStringLiteral("SOZINHO-r.log")));
        QElapsedTimer tc;
        tc.start();
        // Timed on its own after the restore, which still needs the .bkp; a failure is only
        // reported.
        if (const Resultado<> r = Compacta(bkp, bkp + QStringLiteral(".zip")); !r)
            std::fprintf(stderr, "%s\n", qPrintable(r.falha().texto()));
        const double compacta = Segundos(tc);
        // Emptied again, so the whole procedure starts from the same empty folder as the
        // standalone gbak commands did.
        for (const QString& f : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(pasta + f);

        QElapsedTimer t;
        EtapasCronometradas rotulo(t);
        t.start();
        // Fixed file names, so the archive's size can be read afterwards under a known name.
        const ResultadoBackup feito = BackupBase({.sistema = QString(),
                                             .gbak = QStringLiteral("/usr/bin/gbak"),
                                             .senha = Senha,
                                             .host = QStringLiteral("localhost:"),
                                             .origem = banco,
                                             .arqBackup = QStringLiteral("BENCH-01-01-2026-0000.bkp"),
                                             .pastaLog = QString(),
                                             .pastaDestino = pasta,
                                             .pastaRede = QString(),
                                             .arqLog = QStringLiteral("BENCH-01-01-2026-0000.log"),
                                             .progresso = rotulo,
                                             .restaura = true,
                                             .servico = true,
                                             .compacta = true,
                                             .copias = 0,
                                             .inicio = QDateTime::currentDateTime()});
        // An empty message means the procedure reported no failure.
        const QString mensagem = feito.falha ? feito.falha->texto() : QString();
        const double execucao = Segundos(t);
        const qint64 zip = QFileInfo(pasta + QStringLiteral("BENCH-01-01-2026-0000.bkp.zip")).size();
        // The ratio compares the procedure with the two bare gbak commands: backup 10 s plus
        // restore 8 s is 18 s, and a 21.6 s procedure prints 1.200x.
        std::printf("round %d: gbak backup %.2f s + gbak restore %.2f s = %.2f s; Compacta alone %.2f s; "
                    "whole procedure %.2f s (%.3fx of backup+restore); archive %lld bytes; message \"%s\"\n",
                    r, backup, restauracao, backup + restauracao, compacta, execucao, execucao / (backup + restauracao),
                    static_cast<long long>(zip), qPrintable(mensagem));
        // The stage marks show where the procedure's extra time went.
        std::printf("         stages: %s\n", qPrintable(rotulo.etapas()));
        std::fflush(stdout);
    }
    return 0;
}
