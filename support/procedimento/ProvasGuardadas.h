#pragma once
// When each destination's off-site copies of a database were last proven
// (fetched back, checked and restored), kept in CONFIG.ini beside the measured
// durations: one key a destination and database, "TProva" + the destination's
// name + the database's ("TProvaFTPBASE"), its value the moment in UTC, ISO
// 8601. The settings window rewrites only its own keys, so a save keeps these;
// only a proof that passed writes one.
#include <QDateTime>
#include <QString>

class ProvasGuardadas {
public:
    // The proofs of `nomeBanco` kept in `arquivoConfig`.
    ProvasGuardadas(QString nomeBanco, QString arquivoConfig);

    // The last proof of `destino` that passed; invalid when none is kept (or the
    // value cannot be read as a moment).
    QDateTime ultima(const QString& destino) const;
    // Keeps `quando` as the last proof of `destino`; why it could not (the file
    // refused the write), empty when it was kept.
    QString grava(const QString& destino, const QDateTime& quando) const;

private:
    QByteArray chave(const QString& destino) const;

    QString nomeBanco_;
    QString arquivo_;
};

// Whether a copy last proven at `ultima` must be proven again at `agora`, every
// `dias` days: never with `dias` 0 (or less); always when never proven, when
// `dias` calendar days (local time) have gone by, or when the kept moment lies ahead of the clock (a clock set
// back would otherwise put the next proof off for as long).
bool ProvaVencida(const QDateTime& ultima, const QDateTime& agora, int dias);
