/*
 * Builds what the restore tests run on. PreparaRestauracao makes the scratch folders, lets the
 * server's user into them and creates the database, all before the settings that name those paths.
 * MinutosAtras truncates a moment to the minute, and ArquivoDeMinutosAtras derives an archive's
 * name and shown date from that one moment.
 */
#include "apoio/RestauracaoNoFirebird.h"

#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "plataforma/Plataforma.h"

#include <QFileInfo>

void RestauracaoNoFirebird::PreparaRestauracao(int linhas, const QByteArray& senhaZip)
{
    ASSERT_TRUE(dir.isValid());
    // Both the scratch root and the data folder go through AbreParaServidor before CriaBanco, for
    // the server's user.
    AbreParaServidor(dir.path());
    pasta = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
    banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    AbreParaServidor(QFileInfo(banco).absolutePath());
    CriaBanco(banco, linhas);
    destino = PastaTeste(dir, QStringLiteral("destino"));
    cfg = ConfiguracaoDaRestauracao(senhaZip);
}

Configuracao RestauracaoNoFirebird::ConfiguracaoDaRestauracao(const QByteArray& senhaZip) const
{
    Configuracao c;
    c.GBAK = LocalizaPrograma(QStringLiteral("gbak"));
    c.Host = QStringLiteral("localhost:");
    c.SYSDBAPass = "bluefjord";
    c.Origem = banco;
    c.Destino = destino;
    c.ZipSenha = senhaZip;
    return c;
}

QDateTime MinutosAtras(int minutos)
{
    const QDateTime agora = QDateTime::currentDateTime().addSecs(-60 * minutos);
    // Seconds and milliseconds are dropped: 14:37:52.8 minus 3 minutes gives 14:34:00.
    return QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
}

ArquivoRecente ArquivoDeMinutosAtras(int minutos)
{
    const QDateTime momento = MinutosAtras(minutos);
    // Name and shown date come from the same truncated moment, so they agree even when the minute
    // turns during the call. The name uses the dd-MM-yyyy-HHmm pattern and the date the dd/MM/yyyy
    // HH:mm one.
    return {QStringLiteral("BASE-%1.bkp.zip").arg(momento.toString(QStringLiteral("dd-MM-yyyy-HHmm"))),
            momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
}
