#pragma once
// What a restore's tests stand on against the real Firebird server: a scratch
// folder the server's user may write in, the program's folder, a database of
// rows it replaces and the Destino folder its archives are in, and the settings
// that name them.
#include "configuracao/Configuracao.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class RestauracaoNoFirebird : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;    // the program's folder, with its separator: its CONFIG.ini, Restaura
    QString banco;    // Origem: dados/BASE.FDB, `linhas` rows
    QString destino;  // Destino: the local archives and the safety copies
    Configuracao cfg;

    // Makes the folders and the database of `linhas` rows, and sets `cfg` to
    // ConfiguracaoDaRestauracao.
    void PreparaRestauracao(int linhas, const QByteArray& senhaZip);
    // The settings that name them and nothing else: gbak found on the search
    // path, the local server, the administrator's password, the archives'
    // `senhaZip`.
    Configuracao ConfiguracaoDaRestauracao(const QByteArray& senhaZip) const;
};

// `minutos` ago, to the minute. The newest archives of a restore's tests are
// of minutes ago, as a runner's are when they reach the servers: a copy a
// server dates far from its name's moment is not taken for one of the runner's.
QDateTime MinutosAtras(int minutos);

// An archive of BASE made `minutos` ago: its name (BASE-dd-MM-yyyy-HHmm.bkp.zip)
// and its date as the restore shows it (dd/MM/yyyy HH:mm), of one moment.
// Computed when called: a test file's statics may hold it.
struct ArquivoRecente {
    QString nome;
    QString data;
};
ArquivoRecente ArquivoDeMinutosAtras(int minutos);
