#include "configuracao/ColisaoDeNomes.h"

#include "ini/Bancos.h"
#include "configuracao/Destinos.h"
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

struct Lugar {
    QString chave;   // compared
    QString texto;   // shown
    QString limpo;   // the folder as written, cleaned (no symbolic link followed); empty for a destination
};

// Where this database's archives are kept: its local folders, compared as the
// file system compares names, and each destination's place.
QList<Lugar> LugaresDe(const Configuracao& cfg, const QString& pastaPrograma)
{
    QList<Lugar> lugares;
    for (const QString& pasta : {cfg.Destino, cfg.Rede, cfg.Log}) {
        const QString uso = PastaDeUso(pasta.trimmed(), pastaPrograma);
        if (uso.isEmpty())
            continue;
        const QString limpa = QDir::cleanPath(QDir::fromNativeSeparators(uso));
        const QString canonica = PastaCanonica(limpa);
        const QString chave = CaixaDosNomesDeArquivo() == Qt::CaseInsensitive ? canonica.toLower() : canonica;
        lugares.append({QStringLiteral("pasta ") + chave, QDir::toNativeSeparators(uso), limpa});
    }
    for (const QString& lugar : LugaresDosDestinos(cfg))
        lugares.append({lugar, lugar, {}});
    return lugares;
}

QString Exibido(const QString& banco)
{
    return banco.isEmpty() ? QStringLiteral("principal (seção [Sistema])") : QStringLiteral("\"%1\"").arg(banco);
}

}

QString PastaCanonica(const QString& pasta)
{
    const QString limpa = QDir::cleanPath(QDir::fromNativeSeparators(pasta));
    // The nearest folder that exists is resolved; what is still to be created
    // below it is added back as written: a symbolic link can only be above it.
    QString existente = limpa;
    QStringList faltam;
    while (!QFileInfo::exists(existente)) {
        const qsizetype barra = existente.lastIndexOf(QLatin1Char('/'));
        if (barra < 0)
            return limpa;  // a relative text with nothing of it on disk: as written
        faltam.prepend(existente.mid(barra + 1));
        existente = barra == 0 ? QStringLiteral("/") : existente.left(barra);
    }
    const QString canonica = QFileInfo(existente).canonicalFilePath();
    if (canonica.isEmpty())
        return limpa;
    return QDir::cleanPath(faltam.isEmpty() ? canonica : canonica + QLatin1Char('/') + faltam.join(QLatin1Char('/')));
}

QList<ColisaoDeNomes> ColisoesDeNomes(const QList<Configuracao>& bancos, const QString& pastaPrograma)
{
    QList<ColisaoDeNomes> colisoes;
    for (qsizetype a = 0; a < bancos.size(); ++a) {
        const QString nomeA = NomeBanco(bancos[a].Origem.trimmed());
        if (nomeA.isEmpty())
            continue;
        const QList<Lugar> lugaresA = LugaresDe(bancos[a], pastaPrograma);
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
                // Two spellings of one folder (a symbolic link): both are
                // named, or the operator would look for one folder written twice.
                const QString lugar = igual->limpo == la.limpo
                    ? la.texto
                    : QStringLiteral("%1 (a mesma pasta que %2)").arg(la.texto, igual->texto);
                const QString frase =
                    QStringLiteral("As bases %1 e %2 gravariam arquivos de mesmo nome (%3-dd-mm-aaaa-hhnn.bkp.zip) em %4: "
                                   "dê a uma delas outra pasta ou outro servidor (Destino, Rede, Log, FTPDir, S3Prefixo).")
                        .arg(Exibido(bancos[a].Banco), Exibido(bancos[b].Banco), nomeA, lugar);
                colisoes.append({bancos[a].Banco, bancos[b].Banco, lugar, Falha{frase}});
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
