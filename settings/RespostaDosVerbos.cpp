/*
 * Shell answers for the database verbs: Erro prints a prefixed refusal and passes its exit code
 * through, and Confirma asks the yes/no question before a change.
 */
#include "RespostaDosVerbos.h"

#include "plataforma/ErroPadrao.h"
#include "plataforma/Terminal.h"
#include "plataforma/TextoLocal.h"

#include <QByteArray>

#include <optional>

int Erro(int codigo, const QString& texto)
{
    EscreveLinhaNoErroPadrao(QStringLiteral("Zozedad: ") + texto);
    return codigo;
}

bool Confirma(bool sim, const QString& pergunta)
{
    if (sim)
        return true;
    const std::optional<QByteArray> resposta = LeLinhaDaEntrada(pergunta + QStringLiteral(" [s/N] "), false);
    // No line read counts as no; a line read is compared trimmed and lowercased, so " Sim " is
    // yes.
    if (!resposta)
        return false;
    const QString r = DeTextoLocal(*resposta).trimmed().toLower();
    return r == QLatin1String("s") || r == QLatin1String("sim");
}
