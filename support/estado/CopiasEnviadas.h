#pragma once
// What this program sent to a place that keeps no versions (an FTP, FTPS or
// SFTP folder, a bucket without versioning) and still keeps there, in the
// runner's state (estado.ini, subject "Enviadas"), per place
// (Destino::identidade()) and database: each copy's name and the size it was
// sent with ("Copia": the name, the bytes). Such a place holds nothing older
// than what is there now, so a copy gone from it, or another file of another
// size under its name, is seen only against this record (ConferenciaEnviadas).
#include "nucleo/Resultado.h"

#include <QList>
#include <QString>

#include <optional>

struct CopiaEnviada {
    QString nome;
    qint64 tamanho = -1;  // -1: not known (the listing that adopted it did not say)
    bool operator==(const CopiaEnviada&) const = default;
};

class CopiasEnviadas {
public:
    // The record of `nomeBanco` kept beside `arquivoConfig` (an empty one: none).
    CopiasEnviadas(QString nomeBanco, QString arquivoConfig);

    // What is kept of `identidade`; nothing when nothing was ever kept there.
    std::optional<QList<CopiaEnviada>> le(const QString& identidade) const;
    // Keeps `copias` for `identidade`; fails with why the file refused it.
    Resultado<> grava(const QString& identidade, const QList<CopiaEnviada>& copias) const;

private:
    QString nomeBanco_;
    QString arquivoConfig_;
};
