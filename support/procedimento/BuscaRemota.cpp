/*
 * Collects the backup files seen in every destination and in a local folder into one list, newest
 * first, counting the places asked and keeping their failures. A chosen file is then fetched into
 * an owner-only folder under the program, checked as a zip and handed to a restore.
 * DescartaBuscado removes the copy when a step fails and after the restore.
 */
#include "procedimento/BuscaRemota.h"

#include "plataforma/Plataforma.h"
#include "progresso/SaidaProgresso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

// Newest first by the name's moment; on ties the input order holds, so the entries of Junta's
// first list stay ahead.
void Ordena(QList<ArquivoVisto>& arquivos)
{
    // Stable: at one moment the places keep the order they were asked in.
    std::stable_sort(arquivos.begin(), arquivos.end(),
                     [](const ArquivoVisto& a, const ArquivoVisto& b) { return a.nome.momento > b.nome.momento; });
}

Destino* DestinoChamado(ListaDestinos& destinos, const QString& nome)
{
    for (const auto& d : destinos)
        if (d->nome() == nome)
            return d.get();
    return nullptr;
}

}  // namespace

ArquivosVistos ArquivosNosDestinos(ListaDestinos& destinos)
{
    ArquivosVistos vistos;
    for (const auto& destino : destinos) {
        const ListagemDestino listagem = destino->lista();
        // A destination that cannot list at all counts neither as a place nor as a failure.
        if (listagem.resultado.naoSuportado)
            continue;
        ++vistos.lugares;
        // A listing that failed still counts as a place asked, with its reason and no files.
        if (!listagem.resultado.ok) {
            vistos.falhas.append({destino->nome(), listagem.resultado.motivo});
            continue;
        }
        for (const ArquivoNoDestino& a : listagem.arquivos)
            vistos.arquivos.append({destino->nome(), a.nome, a.tamanho, a.versao});
    }
    Ordena(vistos.arquivos);
    return vistos;
}

ArquivosVistos ArquivosNaPasta(const QString& pasta, const QString& nomeBanco)
{
    ArquivosVistos vistos;
    vistos.lugares = 1;
    const QDir dir(pasta);
    // Hidden and system files are listed too; ArquivosDoBancoEm keeps only this database's names,
    // comparing them with the platform's case rule.
    const QStringList nomes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const NomeArquivo& n : ArquivosDoBancoEm(nomes, nomeBanco, CaixaDosNomesDeArquivo()))
        vistos.arquivos.append({QString::fromLatin1(OrigemLocal), n, QFileInfo(dir.filePath(n.nome)).size(), {}});
    return vistos;
}

ArquivosVistos Junta(const ArquivosVistos& primeiros, const ArquivosVistos& depois)
{
    ArquivosVistos juntos = primeiros;
    juntos.arquivos += depois.arquivos;
    juntos.falhas += depois.falhas;
    // Places add up: one local folder joined with three listed destinations gives 4.
    juntos.lugares += depois.lugares;
    Ordena(juntos.arquivos);
    return juntos;
}

QString PastaBuscados(const QString& pastaPrograma)
{
    return pastaPrograma + QStringLiteral("Restaura/servidor/");
}

ArquivoBuscado BuscaEVerifica(ListaDestinos& destinos, const PedidoBusca& pedido, SaidaProgresso& progresso)
{
    ArquivoBuscado r;
    const ArquivoVisto& escolhido = pedido.escolhido;
    Destino* destino = DestinoChamado(destinos, escolhido.origem);
    if (!destino) {
        r.motivo = QStringLiteral("O destino %1 não está configurado.").arg(escolhido.origem);
        return r;
    }
    const QString pasta = PastaBuscados(pedido.pastaPrograma);
    if (!QDir().mkpath(pasta)) {
        r.motivo = QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta);
        return r;
    }
    // The copy is the database: nobody else reads it while it waits here. What an
    // earlier fetch left (a program that was killed) goes first.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LimpaPasta(pasta);
    const QString arquivo = pasta + escolhido.nome.nome;

    progresso.etapa(QStringLiteral("[ Buscando %1 em %2 ]").arg(escolhido.nome.nome, escolhido.origem));
    // An unknown size, given as a negative one, counts as a total of 0.
    progresso.bytes(0, std::max<qint64>(escolhido.tamanho, 0));
    ResultadoTransferencia busca;
    {
        // The fetch writes through a temporary beside the file: it starts owner-only.
        ReservaSoDoDono reserva(arquivo);
        busca = destino->busca({escolhido.nome.nome, escolhido.tamanho, escolhido.versao}, arquivo,
                               BytesRecebidos(progresso, std::max<qint64>(escolhido.tamanho, 0)));
        if (busca.ok)
            reserva.mantem();
    }
    if (!busca.ok) {
        DescartaBuscado(arquivo);
        r.motivo = QStringLiteral("Não foi possível buscar %1 em %2: %3").arg(escolhido.nome.nome, escolhido.origem, busca.motivo);
        return r;
    }
    RestringeAoDono(arquivo);
    const qint64 recebido = QFileInfo(arquivo).size();
    // The counts end at the listed size; a size the listing did not tell ends here.
    if (recebido != escolhido.tamanho)
        progresso.bytes(recebido, std::max<qint64>(escolhido.tamanho, recebido));

    progresso.etapa(QStringLiteral("[ Verificando arquivo ]"));
    const VerificacaoZip verificacao = VerificaArquivo(arquivo, pedido.senhaZip, pedido.origemSenha);
    r.estado = verificacao.estado;
    // Any state other than Integro discards the copy, but that state is still returned.
    if (verificacao.estado != EstadoZip::Integro) {
        DescartaBuscado(arquivo);
        r.motivo = verificacao.motivo;
        return r;
    }
    r.ok = true;
    r.arquivo = arquivo;
    return r;
}

void DescartaBuscado(const QString& arquivo)
{
    if (arquivo.isEmpty())
        return;
    QFile::remove(arquivo);
    // rmdir removes only an empty folder, so the fetch folder goes only when nothing else is left
    // in it.
    QDir().rmdir(QFileInfo(arquivo).absolutePath());  // only when empty
}

ResultadoRestauracao RestauraBuscado(PedidoRestauracao pedido, const ArquivoBuscado& buscado)
{
    // However the restore ends, the copy goes: it is a whole copy of the database.
    struct Descarta {
        QString arquivo;
        ~Descarta() { DescartaBuscado(arquivo); }
    } descarta{buscado.arquivo};
    pedido.backup = buscado.arquivo;
    return Restaura(pedido);
}

QString DataDoArquivo(const ArquivoVisto& arquivo) { return DataDoBackup(arquivo.nome.nome); }

QString TamanhoLegivel(qint64 bytes)
{
    // A negative size, one the listing did not give, shows as "?"; any other is shown in SI units
    // with one decimal, so 1500000 gives 1,5 MB.
    if (bytes < 0)
        return QStringLiteral("?");
    return QLocale(QLocale::Portuguese, QLocale::Brazil).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
