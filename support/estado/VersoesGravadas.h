#pragma once
// What this program wrote at a place that keeps versions (an S3 bucket with
// versioning, as every bucket with Object Lock), in the runner's state
// (estado.ini, subject "Gravadas"), per place (Destino::identidade()) and
// database: each version of an archive it stored there ("Versao": the name, the
// version id, the ETag), and the delete markers that were already there when it
// first met the place ("Marca": the name, the marker's version id), and whether
// the record takes in recovery points ("Cobre pontos"; a record an earlier
// version kept held full archives only, and the points then at the place are
// taken as they are once), and the versions of someone else's a repair laid a
// copy of this program's over ("Superada": the name, the version id). Against this record a later listing shows what
// someone else did there (ConferenciaVersoes).
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct VersaoGravada {
    QString nome;     // the archive's name
    QString versao;   // the version id the server gave it
    QByteArray etag;  // the server's ETag of it; empty when not told
    bool operator==(const VersaoGravada&) const = default;
};

// A delete marker that was there when this program first met the place.
struct MarcaAceita {
    QString nome;    // the archive it lies over
    QString versao;  // the marker's own version id
    bool operator==(const MarcaAceita&) const = default;
};

// A version someone else wrote over a name, over which Zozedad --reparar put a
// copy of this program's own version: found, dealt with, and no longer news.
struct VersaoSuperada {
    QString nome;
    QString versao;
    bool operator==(const VersaoSuperada&) const = default;
};

struct RegistroVersoes {
    QList<VersaoGravada> versoes;
    QList<MarcaAceita> marcas;
    // The versions of recovery points are in it: false for a record kept before
    // they were, whose points are adopted once as the place holds them.
    bool pontos = true;
    QList<VersaoSuperada> superadas = {};
    bool operator==(const RegistroVersoes&) const = default;
};

class VersoesGravadas {
public:
    // The record of `nomeBanco` kept beside `arquivoConfig` (an empty one: none).
    VersoesGravadas(QString nomeBanco, QString arquivoConfig);

    // What is kept of `identidade`; nothing when nothing was ever kept there (a
    // place this program has not met yet).
    std::optional<RegistroVersoes> le(const QString& identidade) const;
    // Keeps `registro` for `identidade`; fails with why the file refused it.
    Resultado<> grava(const QString& identidade, const RegistroVersoes& registro) const;

private:
    QString nomeBanco_;
    QString arquivoConfig_;
};
