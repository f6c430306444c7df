#pragma once
// What the tests of recovery points share: the local server's nbackup tools,
// rows added between levels, and a level damaged where only the validation
// can tell.
#include "apoio/Firebird.h"
#include "nbackup/ComandosNbackup.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// nbackup, gfix and fbstat beside Debian's gbak, with the test server's account.
inline ServidorNbackup ServidorNbackupDeTeste(const QString& host = QStringLiteral("localhost:"))
{
    return ServidorDoGbak({QStringLiteral("/usr/bin/gbak"), "bluefjord", host, true});
}

// Adds CLIENTES rows `de`..`ate`.
inline void AcrescentaClientes(const QString& banco, int de, int ate)
{
    ASSERT_TRUE(ExecutaSql(banco, QStringLiteral("set term ^;\n"
                                                 "execute block as declare i integer = %1; begin while (i <= %2) do "
                                                 "begin insert into clientes values (:i, 'Cliente ' || :i); "
                                                 "i = i + 1; end end^\n"
                                                 "set term ;^\ncommit;\n")
                                      .arg(de)
                                      .arg(ate)
                                      .toUtf8()));
}

// Overwrites bytes `de`..`ate` (from a page's start) of every data page (type 5)
// of an nbackup file with `valor`: the page headers stay, so nbackup -R applies
// the file without complaint, and only the validation can tell.
inline void EstragaPaginasDeDados(const QString& arquivo, int pagina, int de, int ate, char valor)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray dados = f.readAll();
    int estragadas = 0;
    for (qsizetype p = 0; p + pagina <= dados.size(); p += pagina) {
        if (dados.at(p) != 5)
            continue;
        for (qsizetype k = p + de; k < p + ate; ++k)
            dados[k] = valor;
        ++estragadas;
    }
    ASSERT_GT(estragadas, 0) << "nenhuma página de dados em " << arquivo.toStdString();
    f.seek(0);
    f.write(dados);
}
