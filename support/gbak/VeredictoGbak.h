#pragma once
// gbak's own verdict on a run that writes a report (-v -y): the one judgement
// both restores (the runner's test restore and the operator's) make of it.
#include "gbak/ExecutaGbak.h"

#include <QByteArray>
#include <QString>

struct VeredictoGbak {
    bool temRelatorio = false;  // the report could be read
    bool ok = false;            // report read, exit code 0, no error line of gbak's own
    QByteArray relatorio;       // as read
    QString motivo;             // why not, in one line; empty when ok
};

VeredictoGbak JulgaGbak(const QString& caminhoRelatorio, const ResultadoGbak& resultado);
