#include "Execucao.h"

#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "plataforma/DataHora.h"
#include "nucleo/Erro.h"
#include "plataforma/TextoLocal.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

QString NomeBaseExecucao(const QString& origem, const QDateTime& momento)
{
    return NomeExecucao(NomeBanco(origem), momento);
}

Configuracao ConfiguracaoDaExecucao(const QString& arquivo, const QString& pastaPrograma)
{
    Configuracao cfg = LeConfiguracao(arquivo);
    cfg.Destino = PastaDeUso(cfg.Destino, pastaPrograma);
    cfg.Rede = PastaDeUso(cfg.Rede, pastaPrograma);
    cfg.Metricas = PastaDeUso(cfg.Metricas, pastaPrograma);
    cfg.Log = PastaDoServidor(cfg.Log);
    return cfg;
}

QString VerificaConfiguracao(const Configuracao& cfg)
{
    if (cfg.GBAK.isEmpty() || !QFileInfo(cfg.GBAK).isFile())
        return QStringLiteral("Ferramenta para backup não localizada.");
    if (cfg.Destino.isEmpty())
        return QStringLiteral("Necessário informar pasta de destino.");
    if (!QFileInfo(cfg.Destino).isDir())
        return QStringLiteral("Pasta destino não acessível.");
    if (cfg.Rede.isEmpty() != cfg.Log.isEmpty())
        return QStringLiteral("Informações incompletas para backup em rede.");
    if (!cfg.Rede.isEmpty() && !QFileInfo(cfg.Rede).isDir())
        return QStringLiteral("Pasta da rede não está acessível.");
    return {};
}

QString TextoSemControles(const QString& texto)
{
    const auto hexa = [](char16_t u, int digitos) {
        return QString::number(u, 16).toUpper().rightJustified(digitos, QLatin1Char('0'));
    };
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // C0 and DEL; C1 (an 8-bit CSI repaints a terminal as ESC [ does) and the
        // Unicode line and paragraph separators, at which some viewers break lines.
        if (u < 0x20 || u == 0x7F)
            limpo += QStringLiteral("\\x") + hexa(u, 2);
        else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            limpo += QStringLiteral("\\u") + hexa(u, 4);
        else
            limpo += c;
    }
    return limpo;
}

void EscreveErroPadrao(const QString& texto)
{
    std::fprintf(stderr, "%s\n", ParaTextoLocal(TextoSemControles(texto)).constData());
    std::fflush(stderr);
}

QString LinhaDoRegistro(const QDateTime& agora, const QString& resultado)
{
    return FormatoC(agora) + QStringLiteral(" - Base ") + TextoSemControles(resultado);
}

void AcrescentaRegistro(const QString& arquivo, const QDateTime& agora, const QString& resultado)
{
    QFile registro(arquivo);
    if (!registro.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Erro(QStringLiteral("Impossível abrir arquivo %1: %2").arg(arquivo, registro.errorString()));
    const QByteArray linha = ParaTextoLocal(LinhaDoRegistro(agora, resultado)) + "\r\n";
    if (registro.write(linha) != linha.size() || !registro.flush())
        throw Erro(QStringLiteral("Erro de gravação em %1: %2").arg(arquivo, registro.errorString()));
    registro.close();
    if (registro.error() != QFileDevice::NoError)
        throw Erro(QStringLiteral("Erro de gravação em %1: %2").arg(arquivo, registro.errorString()));
}
