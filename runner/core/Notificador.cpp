#include "Notificador.h"

#include "Desfecho.h"
#include "Execucao.h"

#include <QDir>


Resultado<> NotificaRegistro::notifica(const Desfecho& desfecho)
{
    return AcrescentaRegistro(QDir(pasta_).filePath(QStringLiteral("registro.txt")), QDateTime::currentDateTime(),
                              desfecho.banco, TextoResultado(desfecho));
}

Resultado<> NotificaErroPadrao::notifica(const Desfecho& desfecho)
{
    EscreveErroPadrao(TextoResultado(desfecho).trimmed());
    return {};
}
