/*
 * Finds Firebird's tools beside the configured gbak and runs them through RodaProcesso with output
 * and errors merged. The outcome becomes a SaidaFerramenta whose Falha pairs FraseFirebird's
 * sentence with the tool's own words in one line.
 */
#include "gbak/FerramentasFirebird.h"

#include "gbak/ComandoGbak.h"
#include "motivos/FrasesFirebird.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFileInfo>

QString FerramentaAoLadoDoGbak(const QString& gbak, const QStringList& nomes)
{
    if (!gbak.isEmpty()) {
        const QFileInfo arquivo(gbak);
        // The tool takes gbak's extension: "C:/fb/gbak.exe" gives ".exe", so "isql.exe" is looked
        // for; a gbak without an extension gives bare names.
        const QString sufixo = arquivo.suffix().isEmpty() ? QString() : QLatin1Char('.') + arquivo.suffix();
        // Names are tried in order, so "isql-fb" wins over "isql" when both sit in gbak's folder.
        for (const QString& nome : nomes) {
            const QString caminho = arquivo.absoluteDir().filePath(nome + sufixo);
            if (Executavel(caminho))
                return caminho;
        }
    }
    // By name, only the first: a bare "isql" on the search path is as likely
    // another program (unixODBC's) as Firebird's.
    return nomes.isEmpty() ? QString() : LocalizaPrograma(nomes.first());
}

QString ProgramaIsql(const QString& gbak)
{
    return FerramentaAoLadoDoGbak(gbak, {QStringLiteral("isql-fb"), QStringLiteral("isql")});
}

QString ProgramaGfix(const QString& gbak) { return FerramentaAoLadoDoGbak(gbak, {QStringLiteral("gfix")}); }

QString ProgramaNbackup(const QString& gbak) { return FerramentaAoLadoDoGbak(gbak, {QStringLiteral("nbackup")}); }

QString ProgramaFbstat(const QString& gbak)
{
    return FerramentaAoLadoDoGbak(gbak, {QStringLiteral("fbstat"), QStringLiteral("gstat")});
}

SaidaFerramenta RodaFerramenta(const QString& programa, const QStringList& argumentos, const QByteArray& senha,
                               const std::optional<QByteArray>& entrada, qint64 limiteMs)
{
    SaidaFerramenta s;
    if (programa.isEmpty()) {
        s.motivo = {QStringLiteral("ferramenta do Firebird não localizada"), {}};
        return s;
    }
    PedidoProcesso pedido;
    pedido.programa = programa;
    pedido.argumentos = argumentos;
    pedido.ambiente = AmbienteDaConta(senha);
    pedido.entrada = entrada;
    pedido.leSaida = true;
    pedido.juntaErros = true;
    pedido.limiteMs = limiteMs;
    const ResultadoProcesso r = RodaProcesso(pedido);
    const QString nome = QFileInfo(programa).fileName();
    s.saida = r.saida;
    // A program that never started leaves iniciada false and names its full path in the reason.
    if (r.codigo == ProcessoNaoIniciado) {
        s.motivo = {QStringLiteral("não foi possível executar %1").arg(programa), {}};
        return s;
    }
    s.iniciada = true;
    // A timeout keeps iniciada true and ok false, with no exit code in the reason.
    if (r.esgotouTempo) {
        s.motivo = {QStringLiteral("o %1 não terminou").arg(nome), {}};
        return s;
    }
    s.ok = r.codigo == 0;
    if (s.ok)
        return s;
    // The simplified text only tests for emptiness and serves as the one-line original;
    // FraseFirebird gets the text with its line breaks kept.
    const QString escrito = DeTextoLocal(r.saida);
    const QString texto = escrito.simplified();
    if (texto.isEmpty()) {
        s.motivo = {QStringLiteral("o %1 terminou com o código de erro %2").arg(nome).arg(r.codigo), {}};
        return s;
    }
    const QString frase = FraseFirebird(escrito);
    // If the table has no sentence for the text, a generic "o <nome> falhou" is used.
    s.motivo = {frase.isEmpty() ? QStringLiteral("o %1 falhou").arg(nome) : frase, texto};
    return s;
}
