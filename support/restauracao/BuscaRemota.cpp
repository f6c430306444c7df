/*
 * Lists the copies of one database's archives held by the configured destinations and by a local
 * folder, newest first, then fetches a chosen copy into an owner-only folder under the program's
 * own folder, checks that it is an intact archive made by this program, and restores from it.
 * ArquivosNosDestinos and ArquivosNaPasta each build an ArquivosVistos, which Junta merges.
 * Candidatos and EscolhidaPrimeiro pick the copies worth trying. BuscaAPrimeiraIntegra passes each
 * one through BuscaEVerifica until one verifies. RestauraBuscado restores from the fetched file
 * and deletes it however the restore ends.
 */
#include "restauracao/BuscaRemota.h"

#include "plataforma/Plataforma.h"
#include "progresso/SaidaProgresso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// Sorts newest moment first, since the comparison is `>`. Copies with equal moments keep their
// incoming order: destinations in list order, and Junta's first list ahead of its second.
void Ordena(QList<ArquivoVisto>& arquivos)
{
    // Stable: at one moment the places keep the order they were asked in.
    std::stable_sort(arquivos.begin(), arquivos.end(),
                     [](const ArquivoVisto& a, const ArquivoVisto& b) { return a.nome.momento > b.nome.momento; });
}

// Only the asked name is trimmed, and the comparison ignores case, so " ftp " finds the
// destination named "FTP".
bool MesmoDestino(const QString& origem, const QString& nome)
{
    return origem.compare(nome.trimmed(), Qt::CaseInsensitive) == 0;
}

// Two versions of one name at a destination that keeps versions are different copies here, because
// their version ids differ.
bool MesmaCopia(const ArquivoVisto& a, const ArquivoVisto& b)
{
    return a.origem == b.origem && a.nome.nome == b.nome.nome && a.versao.id == b.versao.id;
}

// "FTP", "FTP e S3", "FTP, S3 e Email".
QString Enumera(const QStringList& nomes)
{
    // No names gives an empty text and one name gives itself. ["FTP", "S3", "Email"] gives "FTP,
    // S3" + " e " + "Email".
    if (nomes.size() < 2)
        return nomes.join(QString());
    return nomes.mid(0, nomes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + nomes.last();
}

// Each line begins with its own line break, so the result can follow a sentence that ends in a
// colon.
QString LinhasDasFalhas(const QList<FalhaListagem>& falhas)
{
    QString linhas;
    for (const FalhaListagem& f : falhas)
        linhas += QStringLiteral("\n%1: %2").arg(f.origem, f.motivo);
    return linhas;
}

}  // namespace

// Returns the first destination whose name matches, or nullptr; BuscaEVerifica turns nullptr into
// "não está configurado".
Destino* DestinoChamado(ListaDestinos& destinos, const QString& nome)
{
    for (const auto& d : destinos)
        if (MesmoDestino(d->nome(), nome))
            return d.get();
    return nullptr;
}

QString NomesDosDestinos(const ListaDestinos& destinos)
{
    QStringList nomes;
    for (const auto& d : destinos)
        nomes << d->nome();
    return nomes.join(QStringLiteral(", "));
}

// `lugares` counts only places able to list, so a setup where every destination answered
// NaoSuportado gets the first sentence. With 2 places and 1 failure on FTP, the result is the
// "destinos que responderam" sentence naming FTP, followed by its reason line. The "m" makes the
// verb plural when more than one place failed.
QString SemArquivos(const ArquivosVistos& vistos)
{
    if (vistos.lugares == 0)
        return QStringLiteral("nenhum destino configurado guarda cópias que possam ser listadas.");
    QStringList falharam;
    for (const FalhaListagem& f : vistos.falhas)
        falharam << f.origem;
    if (vistos.falhas.isEmpty())
        return QStringLiteral("nenhum arquivo desta base de dados foi encontrado nos servidores.");
    // Whoever did not answer may hold every archive: that is not "none".
    if (vistos.falhas.size() >= vistos.lugares)
        return QStringLiteral("a listagem falhou em %1; não se sabe que arquivos guarda%2:")
                   .arg(Enumera(falharam), falharam.size() > 1 ? QStringLiteral("m") : QString())
            + LinhasDasFalhas(vistos.falhas);
    return QStringLiteral("nenhum arquivo desta base de dados foi encontrado nos destinos que responderam, e a "
                          "listagem falhou em %1:")
               .arg(Enumera(falharam))
        + LinhasDasFalhas(vistos.falhas);
}

// A destination whose listing fails as NaoSuportado is neither counted nor reported. Any other
// failure counts as a place and is recorded by name. Each archive a listing returns is tagged with
// its destination's name.
ArquivosVistos ArquivosNosDestinos(ListaDestinos& destinos)
{
    ArquivosVistos vistos;
    for (const auto& destino : destinos) {
        const ListagemDestino listagem = destino->lista();
        if (!listagem.resultado && listagem.resultado.falha().tipo == TipoFalha::NaoSuportado)
            continue;
        ++vistos.lugares;
        if (!listagem.resultado) {
            vistos.falhas.append({destino->nome(), listagem.resultado.falha().texto()});
            continue;
        }
        for (const ArquivoNoDestino& a : listagem.arquivos)
            vistos.arquivos.append({destino->nome(), a.nome, a.tamanho, a.versao});
    }
    Ordena(vistos.arquivos);
    return vistos;
}

// The folder always counts as one place. Hidden and system files are listed too, and
// ArquivosDoBancoEm keeps this database's names under the platform's case rule. Size and
// modification time come from the disk, and the version stays empty.
ArquivosVistos ArquivosNaPasta(const QString& pasta, const QString& nomeBanco)
{
    ArquivosVistos vistos;
    vistos.lugares = 1;
    const QDir dir(pasta);
    const QStringList nomes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const NomeArquivo& n : ArquivosDoBancoEm(nomes, nomeBanco, CaixaDosNomesDeArquivo()))
    {
        const QFileInfo arquivo(dir.filePath(n.nome));
        vistos.arquivos.append({QString::fromLatin1(OrigemLocal), n, arquivo.size(), {}, arquivo.lastModified()});
    }
    return vistos;
}

// Places and failures add up, so SemArquivos judges both sources together. The merged list is
// sorted again because each part was sorted only within itself.
ArquivosVistos Junta(const ArquivosVistos& primeiros, const ArquivosVistos& depois)
{
    ArquivosVistos juntos = primeiros;
    juntos.arquivos += depois.arquivos;
    juntos.falhas += depois.falhas;
    juntos.lugares += depois.lugares;
    Ordena(juntos.arquivos);
    return juntos;
}

// The folder is joined by plain concatenation, so `pastaPrograma` must already end in a separator.
QString PastaBuscados(const QString& pastaPrograma)
{
    return pastaPrograma + QStringLiteral("Restaura/servidor/");
}

// Only the damaged and foreign states get a prefix; every other state's cause passes through
// unchanged.
QString CausaDaVerificacao(const VerificacaoZip& verificacao)
{
    switch (verificacao.estado) {
    case EstadoZip::Danificado:
        return QStringLiteral("danificado (%1)").arg(verificacao.causa);
    case EstadoZip::Alheio:
        return QStringLiteral("não foi gerado por este programa (%1)").arg(verificacao.causa);
    default:
        return verificacao.causa;
    }
}

// Failure kinds are Busca when the destination is unknown or the transfer fails, Pasta when the
// folder cannot be made, and Leitura when verification fails. On every failure after the transfer
// starts, the file is deleted before returning.
ArquivoBuscado BuscaEVerifica(ListaDestinos& destinos, const PedidoBusca& pedido, SaidaProgresso& progresso)
{
    ArquivoBuscado r;
    const ArquivoVisto& escolhido = pedido.escolhido;
    Destino* destino = DestinoChamado(destinos, escolhido.origem);
    if (!destino) {
        r.motivo = QStringLiteral("O destino %1 não está configurado.").arg(escolhido.origem);
        r.causa = QStringLiteral("o destino não está configurado");
        r.falha = FalhaBusca::Busca;
        return r;
    }
    const QString pasta = PastaBuscados(pedido.pastaPrograma);
    if (!QDir().mkpath(pasta)) {
        r.motivo = QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta);
        r.causa = r.motivo;
        r.falha = FalhaBusca::Pasta;
        return r;
    }
    // The copy is the database: nobody else reads it while it waits here. What an
    // earlier fetch left (a program that was killed) goes first.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LimpaPasta(pasta);
    const QString arquivo = pasta + escolhido.nome.nome;

    const QString versao = escolhido.versao.id.isEmpty() ? QString() : QStringLiteral(" (versão %1)").arg(escolhido.versao.id);
    progresso.etapa(QStringLiteral("[ Buscando %1%2 em %3 ]").arg(escolhido.nome.nome, versao, escolhido.origem));
    // A negative listed size, meaning unknown, is counted as a total of 0.
    progresso.bytes(0, std::max<qint64>(escolhido.tamanho, 0));
    std::optional<Falha> falhaBusca;
    {
        // The fetch writes through a temporary beside the file: it starts owner-only.
        ReservaSoDoDono reserva(arquivo);
        // mantem is called only when the transfer succeeded. The reservation's scope closes before
        // the file is judged.
        const ResultadoTransferencia busca = destino->busca({escolhido.nome.nome, escolhido.tamanho, escolhido.versao},
                                                            arquivo, BytesRecebidos(progresso, std::max<qint64>(escolhido.tamanho, 0)));
        falhaBusca = busca.falhaSeHouver();
        if (busca)
            reserva.mantem();
    }
    if (falhaBusca) {
        DescartaBuscado(arquivo);
        r.motivo = QStringLiteral("Não foi possível buscar %1 em %2: %3").arg(escolhido.nome.nome, escolhido.origem, falhaBusca->texto());
        r.causa = QStringLiteral("a busca falhou: %1").arg(falhaBusca->texto());
        r.falha = FalhaBusca::Busca;
        return r;
    }
    RestringeAoDono(arquivo);
    const qint64 recebido = QFileInfo(arquivo).size();
    // The counts end at the listed size; a size the listing did not tell ends here.
    if (recebido != escolhido.tamanho)
        progresso.bytes(recebido, std::max<qint64>(escolhido.tamanho, recebido));

    progresso.etapa(QStringLiteral("[ Verificando arquivo ]"));
    const VerificacaoZip verificacao = VerificaArquivoNosso(arquivo, escolhido.nome.nome, pedido.senhaZip, pedido.origemSenha);
    r.estado = verificacao.estado;
    // Only an Integro archive stays on disk. Its state is recorded first so that
    // BuscaAPrimeiraIntegra can tell a refused password apart.
    if (verificacao.estado != EstadoZip::Integro) {
        DescartaBuscado(arquivo);
        r.motivo = verificacao.motivo;
        r.causa = CausaDaVerificacao(verificacao);
        r.falha = FalhaBusca::Leitura;
        return r;
    }
    r.ok = true;
    r.arquivo = arquivo;
    return r;
}

// Copies flagged in `naoNossa` are never candidates. An empty `destino` or `nome` matches any
// value.
QList<ArquivoVisto> Candidatos(const QList<ArquivoVisto>& vistos, const QString& destino, const QString& nome)
{
    QList<ArquivoVisto> candidatos;
    for (const ArquivoVisto& a : vistos)
        if (a.naoNossa.isEmpty() && (destino.isEmpty() || MesmoDestino(a.origem, destino))
            && (nome.isEmpty() || a.nome.nome == nome))
            candidatos.append(a);
    return candidatos;
}

// The chosen copy comes first even if `candidatos` lacks it. After it come the other copies of the
// same file name, whether at other places or as other versions, in candidate order.
QList<ArquivoVisto> EscolhidaPrimeiro(const QList<ArquivoVisto>& candidatos, const ArquivoVisto& escolhida)
{
    QList<ArquivoVisto> copias{escolhida};
    for (const ArquivoVisto& a : candidatos)
        if (a.nome.nome == escolhida.nome.nome && !MesmaCopia(a, escolhida))
            copias.append(a);
    return copias;
}

QString EstadoDaVersao(const VersaoRemota& versao)
{
    QStringList estado;
    if (versao.oculta)
        estado << QStringLiteral("oculto");
    if (versao.sobrescrita)
        estado << QStringLiteral("sobrescrito");
    return estado.join(QStringLiteral(", "));
}

QString EstadoDaCopia(const ArquivoVisto& copia)
{
    QStringList estado;
    if (const QString daVersao = EstadoDaVersao(copia.versao); !daVersao.isEmpty())
        estado << daVersao;
    if (!copia.naoNossa.isEmpty())
        estado << QStringLiteral("não reconhecida");
    return estado.join(QStringLiteral(", "));
}

QString BloqueioDaVersao(const VersaoRemota& versao)
{
    if (!versao.bloqueadaAte.isValid())
        return {};
    // The lock date is shown in local time, day first, and the result is empty when no lock date
    // is valid.
    return QStringLiteral("bloqueado até %1").arg(versao.bloqueadaAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
}

namespace {
// Which version a copy is, where the destination keeps versions: its id and state.
QStringList QualVersao(const VersaoRemota& versao)
{
    QStringList qual;
    if (!versao.id.isEmpty())
        qual << QStringLiteral("versão %1").arg(versao.id);
    if (const QString estado = EstadoDaVersao(versao); !estado.isEmpty())
        qual << estado;
    return qual;
}
}  // namespace

QString NomeDaCopia(const ArquivoVisto& copia)
{
    const QStringList qual = QualVersao(copia.versao);
    const QString nome = QStringLiteral("%1 %2").arg(copia.origem, copia.nome.nome);
    return qual.isEmpty() ? nome : QStringLiteral("%1 (%2)").arg(nome, qual.join(QStringLiteral(", ")));
}

QString DescricaoDaCopia(const ArquivoVisto& copia)
{
    // For example, "X.bkp.zip (S3, versão 7, oculto)" when a version is known, or "X.bkp.zip
    // (FTP)" when none is.
    return QStringLiteral("%1 (%2)").arg(copia.nome.nome, (QStringList{copia.origem} + QualVersao(copia.versao)).join(QStringLiteral(", ")));
}

QString TextoDaPulada(const CopiaPulada& pulada)
{
    return QStringLiteral("%1: %2").arg(NomeDaCopia(pulada.copia), pulada.causa);
}

// Tries the candidates in order and returns the first that verifies. It stops early on a Pasta
// failure, which every later fetch would repeat. It also stops when the password does not open the
// archive and no later candidate shares its file name. With three candidates, the first refused
// and the other two named differently, the reason adds "As outras 2 cópias não foram tentadas".
CopiaIntegra BuscaAPrimeiraIntegra(ListaDestinos& destinos, const PedidoIntegra& pedido, SaidaProgresso& progresso)
{
    CopiaIntegra r;
    const QList<ArquivoVisto>& candidatos = pedido.candidatos;
    if (candidatos.isEmpty()) {
        r.motivo = QStringLiteral("Nenhuma cópia a buscar.");
        return r;
    }
    for (qsizetype i = 0; i < candidatos.size(); ++i) {
        const ArquivoVisto& copia = candidatos[i];
        ArquivoBuscado buscado =
            BuscaEVerifica(destinos, {copia, pedido.pastaPrograma, pedido.senhaZip, pedido.origemSenha}, progresso);
        if (buscado.ok) {
            r.buscado = std::move(buscado);
            r.escolhido = copia;
            return r;
        }
        r.puladas.append({copia, buscado.motivo, buscado.causa});
        const auto resto = candidatos.mid(i + 1);
        const bool senhaNaoAbre = buscado.falha == FalhaBusca::Leitura
                               && (buscado.estado == EstadoZip::SenhaErrada || buscado.estado == EstadoZip::SemSenha);
        const bool mesmoArquivoAtras = std::any_of(resto.begin(), resto.end(), [&](const ArquivoVisto& a) {
            return a.nome.nome == copia.nome.nome;
        });
        if ((senhaNaoAbre && !mesmoArquivoAtras) || buscado.falha == FalhaBusca::Pasta) {
            r.senhaRecusada = senhaNaoAbre;
            r.motivo = buscado.motivo;
            if (senhaNaoAbre && resto.size() == 1)
                r.motivo += QStringLiteral("\nA outra cópia não foi tentada: a mesma senha não a abriria.");
            else if (senhaNaoAbre && resto.size() > 1)
                r.motivo += QStringLiteral("\nAs outras %1 cópias não foram tentadas: a mesma senha não abriria nenhuma "
                                           "delas.")
                                .arg(resto.size());
            return r;
        }
        // A progress note is shown only when another candidate follows.
        if (!resto.isEmpty())
            progresso.etapa(TextoDaPulada(r.puladas.last()) + QStringLiteral("; tentando a próxima"));
    }
    // A single skipped copy reports its own reason. Several skipped copies are listed one per line
    // under a count.
    if (r.puladas.size() == 1) {
        r.motivo = r.puladas.first().motivo;
        return r;
    }
    r.motivo = QStringLiteral("Nenhuma das %1 cópias tentadas pôde ser usada:").arg(r.puladas.size());
    for (const CopiaPulada& p : std::as_const(r.puladas))
        r.motivo += QLatin1Char('\n') + TextoDaPulada(p);
    return r;
}

void DescartaBuscado(const QString& arquivo)
{
    if (arquivo.isEmpty())
        return;
    QFile::remove(arquivo);
    // rmdir removes the fetch folder only once it is empty, so any other file left there keeps the
    // folder.
    QDir().rmdir(QFileInfo(arquivo).absolutePath());  // only when empty
}

// The request is taken by value, so setting `backup` leaves the caller's request untouched.
// Descarta's destructor runs after Restaura returns or throws.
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

// A negative size shows "?". Otherwise the size uses SI units with one decimal in Brazilian
// Portuguese, so 1500000 gives "1,5 MB".
QString TamanhoLegivel(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("?");
    return QLocale(QLocale::Portuguese, QLocale::Brazil).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
