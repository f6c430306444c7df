#include "Notificador.h"

#include "Desfecho.h"
#include "Execucao.h"
#include "plataforma/TextoLocal.h"

#include <QDir>

#include <cstdio>

void NotificaRegistro::notifica(const Desfecho& desfecho)
{
    AcrescentaRegistro(QDir(pasta_).filePath(QStringLiteral("registro.txt")), QDateTime::currentDateTime(),
                       TextoResultado(desfecho));
}

void NotificaErroPadrao::notifica(const Desfecho& desfecho)
{
    std::fprintf(stderr, "%s\n", ParaTextoLocal(TextoSemControles(TextoResultado(desfecho).trimmed())).constData());
    std::fflush(stderr);
}
