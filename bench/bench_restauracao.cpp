// The operator's restore with its way back: the proof into a scratch database,
// the gbak backup of the database it replaces, and the restore over it, each
// stage timed, against one gbak restore of the same backup run alone. The
// difference is the price of a restore that can be undone.
//   bench_restauracao BACKUP DATABASE WORK_FOLDER [ROUNDS]
// DATABASE must exist (a copy of the restored one is made); it is replaced.
#include "gbak/ComandoGbak.h"
#include "gbak/ExecutaGbak.h"
#include "plataforma/Relogio.h"
#include "restauracao/Restauracao.h"
#include "progresso/SaidaProgresso.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const QByteArray Senha = "bluefjord";

double Segundos(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "uso: bench_restauracao BACKUP DATABASE WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const QString backup = QString::fromLocal8Bit(argv[1]);
    const QString banco = QString::fromLocal8Bit(argv[2]);
    const QString pasta = QDir(QString::fromLocal8Bit(argv[3])).absolutePath() + QLatin1Char('/');
    const int rodadas = argc > 4 ? std::atoi(argv[4]) : 2;
    const QString gbak = ProgramaGbak(QString());
    QDir().mkpath(pasta + QStringLiteral("copias"));

    std::printf("backup %.1f MB, database %.1f MB\n", QFileInfo(backup).size() / 1e6, QFileInfo(banco).size() / 1e6);
    for (int r = 1; r <= rodadas; ++r) {
        // gbak alone: the same backup restored over a database of its own.
        const QString sozinho = pasta + QStringLiteral("SOZINHO.FDB");
        // gbak will not write over a report that is there.
        QFile::remove(pasta + QStringLiteral("sozinho.log"));
        QElapsedTimer t;
        t.start();
        SemProgresso progresso;
        const int saida = ExecutaGbak(ComandoRestauracao(gbak, Senha, backup, QStringLiteral("localhost:") + sozinho,
                                                         pasta + QStringLiteral("sozinho.log"), false),
                                      0, progresso, RelogioReal())
                              .saida;
        const double soGbak = Segundos(t);
        QFile::remove(sozinho);
        if (saida != 0)
            std::fprintf(stderr, "gbak alone: exit %d\n", saida);

        PedidoRestauracao p;
        p.gbak = gbak;
        p.senha = Senha;
        p.backup = backup;
        p.host = QStringLiteral("localhost:");
        p.banco = banco;
        p.pastaPrograma = pasta;
        p.destino = pasta + QStringLiteral("copias/");
        QString etapas;
        t.start();
        p.etapa = [&](const QString& texto) { etapas += QStringLiteral("%1 @%2s; ").arg(texto).arg(Segundos(t), 0, 'f', 2); };
        const ResultadoRestauracao res = Restaura(p);
        const double total = Segundos(t);
        std::printf("round %d: restore %s in %.2f s (%s) vs gbak restore alone %.2f s: ratio %.2f\n", r,
                    res.restaurado() ? "ok" : "FAILED", total, qPrintable(etapas), soGbak, total / soGbak);
        if (!res.restaurado())
            std::fprintf(stderr, "%s\n", res.relatorio.constData());
        for (const QString& copia : QDir(p.destino).entryList(QDir::Files))
            QFile::remove(p.destino + copia);
    }
    return 0;
}
