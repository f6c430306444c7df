#pragma once
// What the progress printers show of a transfer: the bar's steps for 64-bit byte
// counts and the estimate line.
#include "transferencias/Previsao.h"

#include <QDateTime>
#include <QString>

// A progress bar counts in int. Byte counts above its range are shown in coarser
// steps, the same for position and maximum, so the bar still fills to the end.
struct PassoBarra {
    int posicao = 0;
    int maximo = 0;
};
PassoBarra PassoDaBarra(qint64 feito, qint64 total);

// When the transfer under way began, for its estimate: taken at its first byte
// count, forgotten when a new stage starts so the next transfer starts afresh.
class InicioEnvio {
public:
    void esquece() { marcado_ = false; }
    const QDateTime& marca()
    {
        if (!marcado_) {
            marcado_ = true;
            inicio_ = QDateTime::currentDateTime();
        }
        return inicio_;
    }

private:
    bool marcado_ = false;
    QDateTime inicio_;
};


// "Previsão: " + the estimate in whole kilobytes.
QString LinhaPrevisao(const QDateTime& inicio, qint64 feito, qint64 total,
                      const RelogioDeParede& agora = &QDateTime::currentDateTime);
