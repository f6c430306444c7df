#pragma once
// A progress sink that remembers everything it was told, in order: the stage
// texts, the status texts a window would show (stage + countdown), gbak's time
// and the transfers' byte counts.
#include "progresso/SaidaProgresso.h"

#include <QList>
#include <QPair>
#include <QStringList>

class ProgressoGravador : public SaidaProgresso {
public:
    QStringList etapas;
    QStringList historico;                  // what the status label would have shown
    QList<QPair<int, int>> tempos;          // (elapsed, expected)
    QList<QPair<qint64, qint64>> bytesEnviados;

    void etapa(const QString& texto) override
    {
        atual_ = texto;
        etapas << texto;
        historico << texto;
    }
    void tempo(int decorridos, int esperados) override
    {
        tempos << qMakePair(decorridos, esperados);
        historico << TextoContagem(atual_, decorridos, esperados);
    }
    void bytes(qint64 feito, qint64 total) override { bytesEnviados << qMakePair(feito, total); }

private:
    QString atual_;
};
