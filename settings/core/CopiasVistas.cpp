#include "core/CopiasVistas.h"

#include "retencao/Poda.h"
#include "nbackup/CadeiasDePontos.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Each point of one place marked by whether that place holds its chain.
QList<PontoVisto> Marcados(const QList<ArquivoVisto>& doLugar)
{
    QList<NomeArquivo> nomes;
    for (const ArquivoVisto& a : doLugar)
        nomes << a.nome;
    QList<PontoVisto> pontos;
    for (const ArquivoVisto& a : doLugar)
        pontos.append({a, CadeiaDoPonto(nomes, a.nome).has_value()});
    return pontos;
}

}  // namespace

CopiasVistas CopiasDoBanco(const QString& pasta, ListaDestinos& destinos, const QString& nomeBanco)
{
    CopiasVistas vistas;
    ArquivosVistos locais;
    if (!pasta.isEmpty()) {
        locais = ArquivosNaPasta(pasta, nomeBanco);
        QList<ArquivoVisto> pontos;
        const QDir dir(pasta);
        for (const NomeArquivo& n : PontosLidosDoBanco(pasta, nomeBanco))
            pontos.append({QString::fromLatin1(OrigemLocal), n, QFileInfo(dir.filePath(n.nome)).size(), {}});
        vistas.pontos += Marcados(pontos);
    }
    // The loop of ArquivosNosDestinos, keeping the points of the same listing:
    // a bucket's listing asks the lock of every version, and asking it twice
    // could show two different folders.
    ArquivosVistos remotos;
    for (const auto& destino : destinos) {
        const ListagemDestino listagem = destino->lista();
        if (!listagem.resultado && listagem.resultado.falha().tipo == TipoFalha::NaoSuportado)
            continue;
        ++remotos.lugares;
        if (!listagem.resultado) {
            remotos.falhas.append({destino->nome(), listagem.resultado.falha().texto()});
            continue;
        }
        for (const ArquivoNoDestino& a : listagem.arquivos)
            remotos.arquivos.append({destino->nome(), a.nome, a.tamanho, a.versao});
        QList<ArquivoVisto> pontos;
        for (const ArquivoNoDestino& a : listagem.pontos)
            pontos.append({destino->nome(), a.nome, a.tamanho, a.versao});
        vistas.pontos += Marcados(pontos);
    }
    vistas.arquivos = Junta(locais, remotos);
    // Stable: at one moment the places keep the order they were asked in, and a
    // place its own (a name's versions newest stored first).
    std::stable_sort(vistas.pontos.begin(), vistas.pontos.end(), [](const PontoVisto& a, const PontoVisto& b) {
        return a.copia.nome.momento > b.copia.nome.momento;
    });
    return vistas;
}

QString MarcaDoPonto(const PontoVisto& ponto)
{
    const NomeArquivo& n = ponto.copia.nome;
    QString marca = QStringLiteral("ponto nível %1 (cadeia de %2)")
                        .arg(n.nivel.value_or(0))
                        .arg(n.cadeia.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (!ponto.restauravel)
        marca += QStringLiteral("; não restaurável: cadeia incompleta");
    return marca;
}
