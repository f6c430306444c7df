#pragma once
// A day of one real database's backups, made once per test program with the
// real gbak and nbackup: a full archive at 02:00 (10 rows), the day's level 0
// at 03:00 (15 rows), level 1s against it at 14:00 (22) and 15:00 (30), each
// packed (encrypted with SenhaZip) as the runner packs them, under the names it
// gives them, all of 13/12/2026.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/NbackupDeTeste.h"
#include "arquivos/Compacta.h"
#include "arquivos/NomeArquivo.h"
#include "nbackup/NivelNbackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

inline const QByteArray SenhaZip = "Cofre çã 9!";

inline QDateTime Em(int hora, int minuto = 0) { return QDateTime(QDate(2026, 12, 13), QTime(hora, minuto)); }




struct PontosDeTeste {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    QString arquivos;    // the folder of the four archives
    QString nivelUmCru;  // a copy of the 14:00 level 1 unpacked
    int pagina = -1;     // the database's page size
    QString completo, zero, umA, umB;  // the archives' names

    bool ok() const { return !(completo.isEmpty() || zero.isEmpty() || umA.isEmpty() || umB.isEmpty()); }
    QString caminho(const QString& nome) const { return arquivos + QLatin1Char('/') + nome; }
};

inline std::unique_ptr<PontosDeTeste> FazPontosDeTeste()
{
    auto t = std::make_unique<PontosDeTeste>();
    AbreParaServidor(t->dir->path());
    const QString fonte = t->dir->path() + QStringLiteral("/fonte/BASE.FDB");
    const QString crus = t->dir->path() + QStringLiteral("/crus");
    t->arquivos = t->dir->path() + QStringLiteral("/arquivos");
    QDir().mkpath(QFileInfo(fonte).absolutePath());
    QDir().mkpath(crus);
    QDir().mkpath(t->arquivos);
    AbreParaServidor(QFileInfo(fonte).absolutePath());
    AbreParaServidor(crus);
    CriaBanco(fonte, 10);
    t->pagina = TamanhoPagina(fonte);

    const auto empacota = [&](const QString& cru, const QString& nome) {
        const bool feito = Compacta(cru, t->caminho(nome), SenhaZip).ok();
        EXPECT_TRUE(feito) << nome.toStdString();
        return feito ? nome : QString();
    };
    const QString bkp = crus + QLatin1Char('/') + NomeExecucao(QStringLiteral("BASE"), Em(2)) + QStringLiteral(".bkp");
    if (!FazBackup(fonte, bkp)) {
        ADD_FAILURE() << "gbak";
        return t;
    }
    t->completo = empacota(bkp, NomeArquivoBackup(QStringLiteral("BASE"), Em(2)));

    // Raw levels named like their archive without ".zip", as the runner keeps them.
    const auto nivel = [&](int n, const QDateTime& quando) {
        const QString nome = NomePontoDeRecuperacao(QStringLiteral("BASE"), quando, n, Em(3));
        const QString cru = crus + QLatin1Char('/') + nome.chopped(4);
        const NivelFeito feito = FazNivel(ServidorNbackupDeTeste(), fonte, n, cru);
        EXPECT_TRUE(feito.ok()) << feito.falha.texto().toStdString();
        // Packing takes the file away, as the runner's packing does: a copy stays.
        const QString guardado = cru + QStringLiteral(".guardado");
        EXPECT_TRUE(QFile::copy(cru, guardado));
        return std::pair{guardado, feito.ok() ? empacota(cru, nome) : QString()};
    };
    AcrescentaClientes(fonte, 11, 15);
    t->zero = nivel(0, Em(3)).second;
    AcrescentaClientes(fonte, 16, 22);
    const auto [cruA, nomeA] = nivel(1, Em(14));
    t->nivelUmCru = cruA;
    t->umA = nomeA;
    AcrescentaClientes(fonte, 23, 30);
    t->umB = nivel(1, Em(15)).second;
    return t;
}
