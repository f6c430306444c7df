#pragma once
// The figures the metrics carry from run to run, in the runner's state
// (estado.ini): what only a good run knows (when it ended, its archive's size),
// the last measured gbak times, and when each place last took a copy. A failed
// run tells the earlier ones; the metrics file itself is only written, never read
// back, so deleting it loses nothing.
//
// The database's own figures are of no place (subject "Figuras", an empty
// identity); a place's last copy is per place (subject "Envios",
// Destino::identidade()): a new server or bucket never took one. Moments in UTC,
// ISO 8601; durations in milliseconds.
//
//   [Figuras 1f2e...]
//   Identidade=
//   Banco=BASE
//   Sucesso=2026-12-13T02:04:11Z
//   Tamanho=1048576
//   Backup=61234
//   Restauracao=40210
#include "nucleo/Resultado.h"

#include <QDateTime>
#include <QString>

struct FigurasDoBanco {
    QDateTime ultimoSucesso;  // invalid: never
    qint64 tamanhoArquivo = 0;  // bytes of the last good run's archive
    qint64 milissegundosBackup = -1;  // -1: never measured
    qint64 milissegundosRestauracao = -1;
    bool operator==(const FigurasDoBanco&) const = default;
};

class FigurasGuardadas {
public:
    // The figures of `nomeBanco` kept beside `arquivoConfig` (an empty one: none).
    FigurasGuardadas(QString nomeBanco, QString arquivoConfig);

    // What is kept; a figure never kept or that does not read is as never known.
    FigurasDoBanco le() const;
    // Fails with why the file refused the write.
    Resultado<> grava(const FigurasDoBanco& figuras) const;

    // When `identidade` last took a copy; invalid: never.
    QDateTime ultimoEnvio(const QString& identidade) const;
    Resultado<> gravaEnvio(const QString& identidade, const QDateTime& quando) const;

private:
    QString nomeBanco_;
    QString arquivoConfig_;
};
