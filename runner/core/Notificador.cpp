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
    // A further database's outcome says whose it is, as its run log line does;
    // the first database's reads as it always did.
    const QString banco = desfecho.banco.isEmpty() ? QString() : QStringLiteral("Base ") + desfecho.banco + QLatin1Char(' ');
    EscreveErroPadrao(banco + TextoResultado(desfecho).trimmed());
    return {};
}
