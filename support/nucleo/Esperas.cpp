/*
 * Reads VAULTRUN_ESPERA_ followed by nome. An unset, non-numeric, zero or negative value gives
 * padrao.
 */
#include "nucleo/Esperas.h"

#include <QByteArray>
#include <QtGlobal>

int EsperaSegundos(const char* nome, int padrao)
{
    const QByteArray valor = qgetenv(QByteArray("VAULTRUN_ESPERA_").append(nome).constData());
    bool ok = false;
    const int segundos = valor.toInt(&ok);
    return ok && segundos >= 1 ? segundos : padrao;
}
