/*
 * Finds pairs of databases whose archives would get the same file name at the same place, where
 * one would prune or prove the other's copies. ColisoesDeNomes compares each pair once and matches
 * database names regardless of case. For each pair it gathers places with LugaresDe: normalized
 * local folders plus each destination's `lugar`. ColisaoDoBanco reads every database of one
 * settings file and returns the first collision that involves the named one.
 */
#include "destinos/ColisaoDeNomes.h"

#include "configuracao/Bancos.h"
#include "destinos/Destinos.h"
#include "plataforma/Plataforma.h"

#include <QDir>

namespace {

struct Lugar {
    // Folder keys carry the "pasta " prefix, so a folder can never match a destination's place
    // string.
    QString chave;   // compared
    QString texto;   // shown
};

// Where this database's archives are kept: its local folders, compared as the
// file system compares names, and each destination's place.
QList<Lugar> LugaresDe(const Configuracao& cfg, const QString& pastaPrograma)
{
    QList<Lugar> lugares;
    for (const QString& pasta : {cfg.Destino, cfg.Rede, cfg.Log}) {
        const QString uso = PastaDeUso(pasta.trimmed(), pastaPrograma);
        // A folder that resolves to an empty path is not a place and is skipped.
        if (uso.isEmpty())
            continue;
        const QString limpa = QDir::cleanPath(QDir::fromNativeSeparators(uso));
        // Lowercased only where the file system ignores case. There "C:/Backup" and "c:/backup"
        // give one key; elsewhere they give two.
        const QString chave = CaixaDosNomesDeArquivo() == Qt::CaseInsensitive ? limpa.toLower() : limpa;
        // The shown text keeps the path's own case and the platform's native separators.
        lugares.append({QStringLiteral("pasta ") + chave, QDir::toNativeSeparators(uso)});
    }
    for (const QString& lugar : LugaresDosDestinos(cfg))
        lugares.append({lugar, lugar});
    return lugares;
}

QString Exibido(const QString& banco)
{
    // An empty Banco is the main database of section [Sistema].
    return banco.isEmpty() ? QStringLiteral("principal (seção [Sistema])") : QStringLiteral("\"%1\"").arg(banco);
}

}

QList<ColisaoDeNomes> ColisoesDeNomes(const QList<Configuracao>& bancos, const QString& pastaPrograma)
{
    QList<ColisaoDeNomes> colisoes;
    for (qsizetype a = 0; a < bancos.size(); ++a) {
        // A database with an empty name is skipped and never collides with any other.
        const QString nomeA = NomeBanco(bancos[a].Origem.trimmed());
        if (nomeA.isEmpty())
            continue;
        const QList<Lugar> lugaresA = LugaresDe(bancos[a], pastaPrograma);
        // Starting at a + 1 checks each pair once and never pairs a database with itself. With
        // three databases of one name, the pairs are (0,1), (0,2) and (1,2).
        for (qsizetype b = a + 1; b < bancos.size(); ++b) {
            // Servers and file systems may tell case apart or not: one name in two
            // cases is refused, whichever the place does.
            if (NomeBanco(bancos[b].Origem.trimmed()).compare(nomeA, Qt::CaseInsensitive) != 0)
                continue;
            const QList<Lugar> lugaresB = LugaresDe(bancos[b], pastaPrograma);
            for (const Lugar& la : lugaresA) {
                const auto igual = std::find_if(lugaresB.begin(), lugaresB.end(), [&](const Lugar& lb) { return lb.chave == la.chave; });
                if (igual == lugaresB.end())
                    continue;
                const QString frase =
                    QStringLiteral("As bases %1 e %2 gravariam arquivos de mesmo nome (%3-dd-mm-aaaa-hhnn.bkp.zip) em %4: "
                                   "dê a uma delas outra pasta ou outro servidor (Destino, Rede, Log, FTPDir, S3Prefixo).")
                        .arg(Exibido(bancos[a].Banco), Exibido(bancos[b].Banco), nomeA, la.texto);
                colisoes.append({bancos[a].Banco, bancos[b].Banco, la.texto, Falha{frase}});
                // Only the first shared place of a pair is reported, in the order of `lugaresA`.
                break;
            }
        }
    }
    return colisoes;
}

std::optional<Falha> ColisaoDoBanco(const QString& arquivo, const QString& banco, const QString& pastaPrograma)
{
    QList<Configuracao> bancos;
    for (const QString& b : BancosDoArquivo(arquivo))
        bancos << LeConfiguracao(ArquivoDoBanco{arquivo, b});
    for (const ColisaoDeNomes& c : ColisoesDeNomes(bancos, pastaPrograma))
        if (c.bancoA.compare(banco, Qt::CaseInsensitive) == 0 || c.bancoB.compare(banco, Qt::CaseInsensitive) == 0)
            return c.falha;
    return std::nullopt;
}
