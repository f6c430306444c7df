// Three databases of one CONFIG.ini backed up by one start of the runner, in
// turn, against the same three backed up by three starts with --banco, one
// after the other: what running them in one go costs or saves. The installed
// program is run as a scheduler runs it (no window), over the real gbak with
// the test restore on; each round runs both ways, in alternating order, from
// empty destinations.
//   bench_bancos VAULTRUN WORK_FOLDER DATABASE1 DATABASE2 DATABASE3 [ROUNDS]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

double Segundos(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// One start of the installed runner; false (and why, on stderr) when it failed.
bool Executa(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.remove(QStringLiteral("DISPLAY"));
    amb.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(amb);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, QStringList{QStringLiteral("--sem-janela")} + argumentos);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "Vaultrun %s: exit %d\n%s\n", qPrintable(argumentos.join(QLatin1Char(' '))), p.exitCode(),
                     p.readAll().constData());
        return false;
    }
    return true;
}

void Esvazia(const QString& pasta)
{
    for (const QString& f : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(QDir(pasta).filePath(f));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_bancos VAULTRUN WORK_FOLDER DATABASE1 DATABASE2 DATABASE3 [ROUNDS]\n");
        return 2;
    }
    const QString pasta = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    const int rodadas = argc > 6 ? std::atoi(argv[6]) : 2;
    const QString instalacao = pasta + QStringLiteral("inst/");
    QDir().mkpath(instalacao);
    const QString programa = instalacao + QStringLiteral("Vaultrun");
    QFile::remove(programa);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), programa)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }

    const QStringList nomes{QStringLiteral("Sistema"), QStringLiteral("B2"), QStringLiteral("B3")};
    QStringList destinos;
    QByteArray config = "[Sistema]\nGBAK=/usr/bin/gbak\nHost=localhost:\nRestaura=1\nServico=1\nAlerta=0\n";
    for (int i = 0; i < 3; ++i) {
        destinos << pasta + QStringLiteral("destino-") + nomes[i] + QLatin1Char('/');
        QDir().mkpath(destinos[i]);
        // The server writes the backup there itself (Servico=1).
        QFile::setPermissions(destinos[i], QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        if (i > 0)
            config += "[Banco:" + nomes[i].toLatin1() + "]\n";
        config += "Origem=" + QByteArray(argv[3 + i]) + "\nDestino=" + destinos[i].toLocal8Bit() + "\n";
    }
    QFile arquivo(instalacao + QStringLiteral("CONFIG.ini"));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(config) != config.size())
        return 1;
    arquivo.close();

    double somaUm = 0;
    double somaTres = 0;
    for (int r = 1; r <= rodadas; ++r) {
        double umaVez = 0;
        double tresVezes = 0;
        // Alternating which way goes first, so the server's warm cache favours neither.
        for (int lado = 0; lado < 2; ++lado) {
            for (const QString& d : destinos)
                Esvazia(d);
            QFile::remove(instalacao + QStringLiteral("registro.txt"));
            QElapsedTimer t;
            t.start();
            if ((lado == 0) == (r % 2 == 1)) {
                if (!Executa(programa, {}))
                    return 1;
                umaVez = Segundos(t);
            } else {
                for (const QString& nome : nomes)
                    if (!Executa(programa, {QStringLiteral("--banco"), nome}))
                        return 1;
                tresVezes = Segundos(t);
            }
        }
        somaUm += umaVez;
        somaTres += tresVezes;
        std::printf("round %d: one run of three databases %.2f s; three --banco runs %.2f s; ratio %.3f\n", r, umaVez,
                    tresVezes, umaVez / tresVezes);
        std::fflush(stdout);
    }
    std::printf("total: one run %.2f s, three runs %.2f s, ratio %.3f (goal <= 1.05)\n", somaUm, somaTres, somaUm / somaTres);
    return 0;
}
