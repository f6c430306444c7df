#pragma once
// The real Prometheus node exporter on loopback, reading one folder with its
// textfile collector alone: what a metrics file says is what it serves, and a
// file it cannot read shows as node_textfile_scrape_error 1.
#include "apoio/Processos.h"
#include "apoio/Servidores.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cmath>

class ExportadorNo {
public:
    explicit ExportadorNo(const QString& pasta) : porta_(PortaRecusada())
    {
        processo_.start(QStringLiteral("/usr/bin/prometheus-node-exporter"),
                        {QStringLiteral("--collector.disable-defaults"), QStringLiteral("--collector.textfile"),
                         QStringLiteral("--collector.textfile.directory=") + pasta,
                         QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(porta_)});
        processo_.waitForStarted(10000);
        const QDeadlineTimer prazo(20000);
        while (!prazo.hasExpired() && processo_.state() == QProcess::Running && Coleta().isEmpty())
            QThread::msleep(100);
    }
    ~ExportadorNo()
    {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
    ExportadorNo(const ExportadorNo&) = delete;
    ExportadorNo& operator=(const ExportadorNo&) = delete;

    // The scrape's text; empty when the exporter does not answer.
    QString Coleta() const
    {
        QByteArray saida;
        if (Executa(QStringLiteral("/usr/bin/curl"), {QStringLiteral("-sf"), QStringLiteral("http://127.0.0.1:%1/metrics").arg(porta_)},
                    &saida)
            != 0)
            return {};
        return QString::fromUtf8(saida);
    }

private:
    int porta_;
    QProcess processo_;
};

// The value of the one sample whose name and labels are `serie`, as scraped; NaN
// when there is none.
inline double Valor(const QString& coleta, const QString& serie)
{
    for (const QString& l : coleta.split(QLatin1Char('\n')))
        if (l.startsWith(serie + QLatin1Char(' ')))
            return l.mid(serie.size() + 1).toDouble();
    return std::nan("");
}
