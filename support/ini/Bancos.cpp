/*
 * Maps database names to CONFIG.ini sections and checks those names. SecoesDeBancos reads every
 * "Banco:" section once and marks the refused ones. BancosDoArquivo drops the refused ones and
 * puts the first database, with its empty name, in front. AchaBanco matches a typed name against
 * that list. Names are compared without regard to case throughout.
 */
#include "ini/Bancos.h"

#include "ini/Secoes.h"
#include "ini/IniFile.h"
#include "plataforma/TextoLocal.h"

QByteArray SecaoDoBanco(const QString& banco)
{
    if (banco.isEmpty())
        return QByteArray("Sistema");
    // For example, "Vendas" gives "Banco:Vendas", with the name encoded as UTF-8.
    return QByteArray(PrefixoSecaoBanco) + banco.toUtf8();
}

QString BancoDoNome(const QString& nome)
{
    const QString aparado = nome.trimmed();
    // Only blanks at the ends are dropped: " sistema " picks the first database, and any other
    // name comes back trimmed, in the case it was typed.
    if (aparado.compare(QLatin1String(NomeBancoPrincipal), Qt::CaseInsensitive) == 0)
        return {};
    return aparado;
}

QString NomeExibidoDoBanco(const QString& banco)
{
    return banco.isEmpty() ? QString::fromLatin1(NomeBancoPrincipal) : banco;
}

std::optional<Falha> RecusaNomeDeBanco(const QString& nome)
{
    if (nome.isEmpty())
        return Falha{QStringLiteral("O nome da base está vazio.")};
    // The checks run in this order, so the first rule broken is the one reported; the size counts
    // UTF-16 code units.
    if (nome.size() > 40)
        return Falha{QStringLiteral("O nome da base \"%1\" tem mais de 40 caracteres.").arg(nome)};
    for (const QChar c : nome) {
        const char16_t u = c.unicode();
        // ASCII only, so accented letters and digits of other scripts are refused.
        const bool permitido = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!permitido)
            return Falha{QStringLiteral("O nome da base \"%1\" só pode ter letras sem acento, algarismos, \"_\" e \"-\".")
                             .arg(nome)};
    }
    // "Sistema" passes the character test, so it needs this check of its own.
    if (nome.compare(QLatin1String(NomeBancoPrincipal), Qt::CaseInsensitive) == 0)
        return Falha{QStringLiteral("O nome \"%1\" é o da base principal (seção [Sistema]): dê outro nome à base.").arg(nome)};
    return std::nullopt;
}

QList<SecaoDeBanco> SecoesDeBancos(const QString& arquivo)
{
    QList<SecaoDeBanco> secoes;
    const QByteArray prefixo(PrefixoSecaoBanco);
    for (const QByteArray& secao : TIniLido(arquivo).ReadSections()) {
        if (!secao.left(prefixo.size()).toLower().startsWith(prefixo.toLower()))
            continue;
        SecaoDeBanco b;
        // The rest of the header is trimmed; an empty rest is refused by RecusaNomeDeBanco.
        b.nome = DeTextoLocal(secao.mid(prefixo.size())).trimmed();
        b.recusa = RecusaNomeDeBanco(b.nome);
        // Only a sound name is checked for repeats, and only against earlier sections, so the
        // first spelling stays a database and each later one is refused.
        if (!b.recusa)
            for (const SecaoDeBanco& anterior : secoes)
                if (anterior.nome.compare(b.nome, Qt::CaseInsensitive) == 0) {
                    b.recusa = Falha{QStringLiteral("A base \"%1\" aparece mais de uma vez no CONFIG.ini.").arg(b.nome)};
                    break;
                }
        secoes << b;
    }
    return secoes;
}

QStringList BancosDoArquivo(const QString& arquivo)
{
    // The first database leads the list even when the file has no sections or cannot be read.
    QStringList bancos{QString()};
    for (const SecaoDeBanco& s : SecoesDeBancos(arquivo))
        if (!s.recusa)
            bancos << s.nome;
    return bancos;
}

std::optional<QString> AchaBanco(const QString& arquivo, const QString& nome)
{
    const QString banco = BancoDoNome(nome);
    // "Sistema", in any case, resolves to the first database without reading the file.
    if (banco.isEmpty())
        return QString();
    // Returns the section's own spelling, so typing "vendas" finds "Vendas".
    for (const QString& b : BancosDoArquivo(arquivo))
        if (b.compare(banco, Qt::CaseInsensitive) == 0)
            return b;
    return std::nullopt;
}

QString ChaveDeEstadoDoBanco(const QString& banco, const QString& origem)
{
    const QString arquivo = NomeBanco(origem);
    // With no file name the key is empty, even for a further database.
    if (arquivo.isEmpty() || banco.isEmpty())
        return arquivo;
    return arquivo + QLatin1Char('.') + banco;
}
