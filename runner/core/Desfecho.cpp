#include "Desfecho.h"

#include "plataforma/DataHora.h"

#include <algorithm>

bool Desfecho::falhou() const
{
    return !mensagem.isEmpty() || tipo != TipoDesfecho::Sucesso
        || std::any_of(copias.cbegin(), copias.cend(), [](const StatusCopia& s) { return !s.ok; });
}

namespace {

QString Copias(const QList<StatusCopia>& copias, bool invertidas)
{
    QString texto;
    for (qsizetype i = 0; i < copias.size(); ++i)
        texto += QStringLiteral("; ") + copias[invertidas ? copias.size() - 1 - i : i].texto;
    return texto;
}

QString Falha(const Desfecho& d)
{
    // The backup itself went well when there is no sentence: a copy failed.
    return (d.mensagem.isEmpty() ? QStringLiteral("Local OK") : d.mensagem) + Copias(d.copias, false);
}

}

QString TextoResultado(const Desfecho& d)
{
    if (!d.falhou())
        // Here the copies read newest first (e-mail before FTP), as the line has
        // always been written; a failure lists them in the order they were sent.
        return QStringLiteral(" - OK - Executado com sucesso") + Copias(d.copias, true) + QStringLiteral("; iniciado ")
            + FormatoC(d.inicio) + d.avisos.join(QString());
    return QStringLiteral(" - FALHA - ") + Falha(d) + d.avisos.join(QString());
}

QString TextoAlerta(const Desfecho& d) { return QStringLiteral("Erro no backup diário: ") + Falha(d); }
