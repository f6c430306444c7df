#include "ini/SenhaAlterada.h"

#include "ini/Cripto.h"
#include "plataforma/TextoLocal.h"

#include <QChar>
#include <QCryptographicHash>

namespace {

// Short enough to read, long enough that a changed password matching it by
// chance never happens in practice.
constexpr qsizetype BytesDeConferencia = 8;

// Whether `clara` reads as a password someone typed: the locale's text, given
// back byte for byte, every character printable (a blank too).
bool PareceDigitada(const QByteArray& clara)
{
    const QString texto = DeTextoLocal(clara);
    if (ParaTextoLocal(texto) != clara)
        return false;
    for (const char32_t c : texto.toUcs4())
        if (!QChar::isPrint(c) || c == char32_t(QChar::ReplacementCharacter))
            return false;
    return true;
}

}  // namespace

QByteArray ChaveDeConferencia(QByteArrayView chaveSenha) { return chaveSenha.toByteArray() + "Confere"; }

QByteArray ValorDeConferencia(const QByteArray& embaralhada)
{
    return QCryptographicHash::hash(embaralhada, QCryptographicHash::Sha256).left(BytesDeConferencia).toHex();
}

bool SenhaAlterada(const QByteArray& embaralhada, const QByteArray& conferencia)
{
    if (!conferencia.isNull())
        return conferencia.toLower() != ValorDeConferencia(embaralhada);
    return !PareceDigitada(Cripto("D", embaralhada));
}

QString TextoSenhasAlteradas(const QStringList& chaves)
{
    if (chaves.isEmpty())
        return {};
    const bool uma = chaves.size() == 1;
    const QString nomes = uma ? chaves.first()
                              : chaves.first(chaves.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ")
                                    + chaves.last();
    return nomes
        + (uma ? QStringLiteral(" foi alterada") : QStringLiteral(" foram alteradas"))
        + QStringLiteral(" fora do Zozedad (o CONFIG.ini foi salvo por um editor que trocou seus bytes): ")
        + (uma ? QStringLiteral("digite-a") : QStringLiteral("digite-as")) + QStringLiteral(" de novo no Zozedad.");
}
