#pragma once
// When the off-site copies of a database at one place were last proven (fetched
// back, checked and restored), in the runner's state (estado.ini, subject
// "Provas"), per place (Destino::identidade()) and database: a new server, bucket
// or folder is a place never proven, whatever the type of destination was
// before. Kept: the moment of the last proof of the place that passed ("Ultima"),
// and, for each copy there, when it last passed a proof ("Copia": its name, its
// version where the store keeps versions, the moment). Moments in UTC, ISO 8601.
//
// Before this file, a proof was kept in CONFIG.ini as "TProva<destination><
// database>" (per type of destination, not per place); the first run after the
// upgrade takes those over once (estado/ProvasAntigas).
#include "nucleo/Resultado.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One copy's last good proof.
struct ProvaDeCopia {
    QString nome;    // the archive's name
    QString versao;  // its version id; empty where the store keeps none
    QDateTime quando;
    bool operator==(const ProvaDeCopia&) const = default;
};

// What is kept of one place's proofs.
struct ProvasDoDestino {
    QDateTime ultima;  // the place's last proof that passed; invalid: never
    QList<ProvaDeCopia> copias;
    bool operator==(const ProvasDoDestino&) const = default;
};

class ProvasGuardadas {
public:
    // The proofs of `nomeBanco` kept beside `arquivoConfig` (an empty one: none).
    ProvasGuardadas(QString nomeBanco, QString arquivoConfig);

    // What is kept of `identidade`; nothing (invalid, no copy) when never proven
    // there, or when a moment cannot be read.
    ProvasDoDestino le(const QString& identidade) const;
    QDateTime ultima(const QString& identidade) const { return le(identidade).ultima; }
    // Keeps `provas` for `identidade`; fails with why it could not (the file
    // refused the write).
    Resultado<> grava(const QString& identidade, const ProvasDoDestino& provas) const;

private:
    QString nomeBanco_;
    QString arquivoConfig_;
};

// Whether a copy last proven at `ultima` must be proven again at `agora`, every
// `dias` days: never with `dias` 0 (or less); always when never proven, when
// `dias` calendar days (local time) have gone by, or when the kept moment lies ahead of the clock (a clock set
// back would otherwise put the next proof off for as long).
bool ProvaVencida(const QDateTime& ultima, const QDateTime& agora, int dias);
