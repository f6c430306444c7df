#include "gbak/RelatorioGbak.h"

#include "motivos/FrasesFirebird.h"
#include "plataforma/Pausa.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <vector>

bool AguardaArquivo(const QString& caminho, int pausas)
{
    for (int feitas = 0;; ++feitas) {
        if (QFileInfo::exists(caminho))
            return true;
        if (feitas >= pausas)
            return false;
        Pausa(1000);
    }
}

std::optional<QByteArray> LeRelatorio(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return arquivo.readAll();
}

QString ComMotivo(const QString& frase, const QString& motivo)
{
    return motivo.isEmpty() ? frase : frase + QLatin1Char(' ') + motivo;
}

QString ComMotivo(const QString& frase, const Falha& motivo)
{
    return ComMotivo(frase, motivo.texto());
}

QString NaoApareceu(const QString& oQue, const QString& caminho)
{
    return QStringLiteral("O gbak terminou sem erro, mas %1 não apareceu em %2.").arg(oQue, caminho);
}

namespace {

// Only a to z are raised: the report's other bytes stay as they are.
QByteArray Maiusculas(QByteArrayView texto)
{
    QByteArray m = texto.toByteArray();
    for (char& c : m)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return m;
}

bool ComecaComErro(QByteArrayView linha)
{
    linha = linha.trimmed();
    return linha.startsWith("ERROR") && linha.sliced(5).trimmed().startsWith(':');
}

bool Saindo(QByteArrayView linha) { return Maiusculas(linha).contains("EXITING BEFORE COMPLETION DUE TO ERRORS"); }

bool LinhaDeErro(QByteArrayView linha)
{
    const QByteArray m = Maiusculas(linha.trimmed());
    if (Saindo(m))
        return true;
    if (m.startsWith("GBAK:"))
        return ComecaComErro(QByteArrayView(m).sliced(5));
    return ComecaComErro(m);
}

// A line of gbak's without the "gbak:" and "ERROR:" marks and the blanks it
// indents with.
QByteArray SemMarcas(QByteArrayView linha)
{
    linha = linha.trimmed();
    if (Maiusculas(linha.first(std::min<qsizetype>(linha.size(), 5))) == "GBAK:")
        linha = linha.sliced(5).trimmed();
    if (ComecaComErro(Maiusculas(linha)))
        linha = linha.sliced(linha.indexOf(':') + 1).trimmed();
    return linha.toByteArray();
}

void AcrescentaSemRepetir(QList<QByteArray>& linhas, const QByteArray& linha)
{
    if (!linha.isEmpty() && !linhas.contains(linha))
        linhas.append(linha);
}

// gbak's error lines of the texts, in their order, each once; its closing
// "Exiting before completion due to errors" only when nothing else says why.
QList<QByteArray> LinhasDeErro(std::initializer_list<const QByteArray*> textos)
{
    QList<QByteArray> motivos;
    QList<QByteArray> saidas;
    for (const QByteArray* texto : textos)
        for (const QByteArray& linha : texto->split('\n'))
            if (LinhaDeErro(linha))
                AcrescentaSemRepetir(Saindo(linha) ? saidas : motivos, SemMarcas(linha));
    return motivos.isEmpty() ? saidas : motivos;
}

// What gbak wrote, as one line of a run log: "gbak: " and the lines joined by
// blanks, runs of blanks as one, control characters shown as '?'.
QString UmaLinha(const QList<QByteArray>& linhas)
{
    QString texto = DeTextoLocal(linhas.join(' '));
    for (QChar& c : texto)
        if (c.category() == QChar::Other_Control && !c.isSpace())
            c = QLatin1Char('?');
    return QStringLiteral("gbak: ") + texto.simplified();
}

// How gbak ended, as a clause: "o gbak terminou com o código de erro 1".
QString FimDoGbak(int saida)
{
    if (saida == ProcessoInterrompido)
        return QStringLiteral("o gbak terminou de forma anormal");
    if (saida == ProcessoNaoIniciado)
        return QStringLiteral("o gbak não pôde ser iniciado");
    return QStringLiteral("o gbak terminou com o código de erro %1").arg(saida);
}

QString Curto(QString texto)
{
    if (texto.size() <= TamanhoMotivo)
        return texto;
    qsizetype corte = TamanhoMotivo - 3;
    if (texto.at(corte - 1).isHighSurrogate())
        --corte;
    return texto.first(corte) + QStringLiteral("...");
}

}

bool RelatorioTemErro(const QByteArray& texto)
{
    for (const QByteArray& linha : texto.split('\n'))
        if (LinhaDeErro(linha))
            return true;
    return false;
}

std::optional<Falha> FalhaDoGbak(int saida)
{
    if (saida == 0)
        return std::nullopt;
    QString frase = FimDoGbak(saida);
    frase[0] = frase[0].toUpper();
    return Falha{frase + QLatin1Char('.')};
}

Falha MotivoDaFalha(const QByteArray& relatorio, const QByteArray& erros, int saida)
{
    QList<QByteArray> linhas = LinhasDeErro({&relatorio, &erros});
    if (linhas.isEmpty())
        for (const QByteArray& linha : erros.split('\n'))
            AcrescentaSemRepetir(linhas, SemMarcas(linha));
    if (linhas.isEmpty())
        return FalhaDoGbak(saida).value_or(Falha{});
    // The table reads the lines as gbak wrote them, whole: a message past the
    // cut still names the failure.
    QString frase = FraseFirebird(DeTextoLocal(linhas.join('\n')));
    if (frase.isEmpty())
        frase = saida == 0 ? QStringLiteral("o gbak falhou") : FimDoGbak(saida);
    return {frase, Curto(UmaLinha(linhas))};
}

QList<QByteArray> TrechoDoRelatorio(const QByteArray& relatorio, qsizetype maximo)
{
    QList<QByteArray> linhas;
    for (QByteArray linha : relatorio.split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (!linha.trimmed().isEmpty())
            linhas << linha;
    }
    // The error lines are chosen first, the last ones when there are too many;
    // the room left goes to the report's end, which says where gbak stopped.
    std::vector<bool> fica(static_cast<size_t>(linhas.size()), false);
    qsizetype escolhidas = 0;
    for (qsizetype i = linhas.size() - 1; i >= 0 && escolhidas < maximo; --i)
        if (LinhaDeErro(linhas[i])) {
            fica[static_cast<size_t>(i)] = true;
            ++escolhidas;
        }
    for (qsizetype i = linhas.size() - 1; i >= 0 && escolhidas < maximo; --i)
        if (!fica[static_cast<size_t>(i)]) {
            fica[static_cast<size_t>(i)] = true;
            ++escolhidas;
        }
    QList<QByteArray> trecho;
    bool omitidas = false;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (!fica[static_cast<size_t>(i)]) {
            omitidas = true;
            continue;
        }
        if (omitidas)
            trecho << QByteArrayLiteral("[...]");
        omitidas = false;
        trecho << linhas[i];
    }
    if (omitidas)
        trecho << QByteArrayLiteral("[...]");
    return trecho;
}
