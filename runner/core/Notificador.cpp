#include "Notificador.h"

#include "Desfecho.h"
#include "Execucao.h"

#include <QDir>


void NotificaRegistro::notifica(const Desfecho& desfecho)
{
    AcrescentaRegistro(QDir(pasta_).filePath(QStringLiteral("registro.txt")), QDateTime::currentDateTime(),
                       TextoResultado(desfecho));
}

void NotificaErroPadrao::notifica(const Desfecho& desfecho)
{
    EscreveErroPadrao(TextoResultado(desfecho).trimmed());
}
