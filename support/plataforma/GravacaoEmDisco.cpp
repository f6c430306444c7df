#include "plataforma/GravacaoEmDisco.h"

#include <QDir>
#include <QFileInfo>

bool GravaTudo(QFileDevice& saida, const char* dados, qint64 tamanho)
{
    qint64 feito = 0;
    while (feito < tamanho) {
        const qint64 gravados = saida.write(dados + feito, tamanho - feito);
        // Nothing written and nothing said would loop for ever: taken as a refusal.
        if (gravados <= 0)
            return false;
        feito += gravados;
    }
    return true;
}

bool FaltouEspaco(const QFileDevice& saida)
{
    // Qt tells ENOSPC apart from the other write errors as a resource error.
    return saida.error() == QFileDevice::ResourceError;
}

QString SemEspacoEmDisco(const QString& pasta, const QString& motivo, qint64 bytesNecessarios)
{
    QString texto = QStringLiteral("não há espaço em disco em %1: %2").arg(QDir::toNativeSeparators(pasta), motivo);
    if (bytesNecessarios >= 0)
        texto += QStringLiteral(" (são necessários %1 bytes)").arg(bytesNecessarios);
    return texto;
}

QString MotivoDaGravacao(const QFileDevice& saida, const QString& caminho, qint64 bytesNecessarios)
{
    if (FaltouEspaco(saida))
        return SemEspacoEmDisco(QFileInfo(caminho).absolutePath(), saida.errorString(), bytesNecessarios);
    return QStringLiteral("%1 (%2)").arg(saida.errorString(), caminho);
}
