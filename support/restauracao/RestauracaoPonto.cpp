/*
 * Lists the gbak archives and nbackup points of the backups' folder and of the destinations, turns
 * each place's list into the moments it can restore, picks the one at or before a requested
 * moment, and restores it. ArquivosEPontosNaPasta and ArquivosEPontosNosDestinos give one list per
 * place; PontosParaRestaurar or CandidatosAte turn those lists into PontoEscolhido values, newest
 * first; EscolhePonto or RestauraAte then take them. RestauraAte hands RestauraDe a
 * FonteRestauracao whose prepara proves candidates, one after another, into the scratch database.
 * prepara fills a shared Estado that prova and porCima read later, so RestauraDe must call prepara
 * before either of them.
 */
#include "restauracao/RestauracaoPonto.h"

#include "retencao/Poda.h"
#include "nbackup/ComandosNbackup.h"
#include "nbackup/ProvaCadeia.h"
#include "plataforma/Interrupcao.h"
#include "restauracao/GuardaRestauracao.h"
#include "restauracao/PassosRestauracao.h"
#include "restauracao/RestauracaoCandidatas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used for every moment in messages, and by TextoDoPontoAlcancado when the two dates differ.
const QString FormatoMomento = QStringLiteral("dd/MM/yyyy HH:mm");

QString Momento(const QDateTime& quando) { return quando.toString(FormatoMomento); }

// The stage callback is optional: with none set, stage texts are dropped.
void Etapa(const PedidoRestauracao& p, const QString& texto)
{
    if (p.etapa)
        p.etapa(texto);
}

// A place's copies by name, each name's in the order they are tried
// (CopiasNossas: ours, the first written first), none of those not ours.
QHash<QString, QList<ArquivoVisto>> PorNome(const QList<ArquivoVisto>& arquivos, const ContextoCopias& contexto)
{
    // Copies JulgaCopias does not keep as candidates never enter the hash; each name keeps the
    // candidates' order, but iteration over the hash itself has no defined order.
    QHash<QString, QList<ArquivoVisto>> nomes;
    for (const ArquivoVisto& a : JulgaCopias(arquivos, contexto).candidatas)
        nomes[a.nome.nome].append(a);
    return nomes;
}

// A moment plus the name of the chain's last file identifies a point, so one chain held at two
// places gives the same key; PontosParaRestaurar drops duplicates by it and EscolhePonto finds its
// pick back by it.
QString ChaveDoPonto(const PontoDeRecuperacao& ponto)
{
    return ponto.momento.toString(Qt::ISODate) + QLatin1Char('|') + ponto.ultimo().nome;
}

}  // namespace

// "ultimo" and "último" match in any case, after surrounding spaces are trimmed, and give an
// invalid QDateTime; a date such as " 2026-12-13 14:00 " parses after trimming, while the error
// message quotes the untrimmed text.
Resultado<QDateTime> LeMomentoDoPonto(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.compare(QLatin1String("ultimo"), Qt::CaseInsensitive) == 0
        || t.compare(QStringLiteral("último"), Qt::CaseInsensitive) == 0)
        return QDateTime();
    const QDateTime quando = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!quando.isValid())
        return Falha{QStringLiteral("o momento \"%1\" não é \"ultimo\" nem uma data e hora AAAA-MM-DD HH:MM (por "
                                    "exemplo \"2026-12-13 14:00\").")
                         .arg(texto)};
    return quando;
}

// Archives come first, then points. Size and time come from the file system, so a listed name
// whose file is gone gets size 0 and an invalid time; the version is left empty.
QList<ArquivoVisto> ArquivosEPontosNaPasta(const QString& pasta, const QString& nomeBanco)
{
    QList<ArquivoVisto> vistos;
    const QDir dir(pasta);
    for (const NomeArquivo& n : ArquivosLidosDoBanco(pasta, nomeBanco) + PontosLidosDoBanco(pasta, nomeBanco))
    {
        const QFileInfo arquivo(dir.filePath(n.nome));
        vistos.append({QString::fromLatin1(OrigemLocal), n, arquivo.size(), {}, arquivo.lastModified()});
    }
    return vistos;
}

// perguntados counts every destination that listed or failed. A destination answering NaoSuportado
// is skipped and not counted, so perguntados equals the number of lugares plus the number of
// falhas.
LugaresVistos ArquivosEPontosNosDestinos(ListaDestinos& destinos)
{
    LugaresVistos vistos;
    for (const auto& destino : destinos) {
        const ListagemDestino listagem = destino->lista();
        if (!listagem.resultado && listagem.resultado.falha().tipo == TipoFalha::NaoSuportado)
            continue;
        ++vistos.perguntados;
        if (!listagem.resultado) {
            vistos.falhas.append({destino->nome(), listagem.resultado.falha().texto()});
            continue;
        }
        QList<ArquivoVisto> lugar;
        // Listed archives come before points; a destination's entries carry its version but no
        // modification time.
        for (const ArquivoNoDestino& a : listagem.arquivos + listagem.pontos)
            lugar.append({destino->nome(), a.nome, a.tamanho, a.versao});
        vistos.lugares.append(lugar);
    }
    return vistos;
}

namespace {

// Every moment one place can restore, newest first.
QList<PontoEscolhido> PontosDoLugar(const QList<ArquivoVisto>& lugar, const QString& pastaLocal,
                                    const ContextoCopias& contexto)
{
    // The first copy of each name stands for that name when chains are worked out, and its instant
    // comes from InstanteDaCopia; every copy of the name is kept in versoes, for retries.
    const QHash<QString, QList<ArquivoVisto>> nomes = PorNome(lugar, contexto);
    QList<NomeArquivo> lidos;
    QHash<QString, QDateTime> instantes;
    for (const QList<ArquivoVisto>& copias : nomes) {
        lidos.append(copias.first().nome);
        instantes.insert(copias.first().nome.nome, InstanteDaCopia(copias.first()));
    }
    QList<PontoEscolhido> pontos;
    for (const PontoDeRecuperacao& ponto : PontosRestauraveis(lidos, instantes)) {
        PontoEscolhido escolhido{ponto, {}, {}};
        for (const NomeArquivo& n : ponto.arquivos) {
            // Each name of a point came from lidos, which was built from nomes, so value() finds
            // it and first() has a copy.
            escolhido.arquivos.append(nomes.value(n.nome).first());
            escolhido.versoes.append(nomes.value(n.nome));
        }
        // A point's origin is its first file's; only local points get the folder, which Nivel
        // needs to find their archives.
        if (escolhido.origem() == QLatin1String(OrigemLocal))
            escolhido.pasta = pastaLocal;
        pontos.append(escolhido);
    }
    return pontos;
}

void NovoPrimeiro(QList<PontoEscolhido>& pontos)
{
    // Newest first across the places; at one moment the places' order stays.
    std::stable_sort(pontos.begin(), pontos.end(),
                     [](const PontoEscolhido& a, const PontoEscolhido& b) { return a.ponto.momento > b.ponto.momento; });
}

}  // namespace

// Places are read in their given order and a key already seen is skipped, so a moment held at
// places 1 and 2 is kept from place 1; the stable sort keeps that choice.
QList<PontoEscolhido> PontosParaRestaurar(const QList<QList<ArquivoVisto>>& lugares, const QString& pastaLocal,
                                          const ContextoCopias& contexto)
{
    QList<PontoEscolhido> pontos;
    QSet<QString> vistos;
    for (const QList<ArquivoVisto>& lugar : lugares)
        for (const PontoEscolhido& ponto : PontosDoLugar(lugar, pastaLocal, contexto)) {
            const QString chave = ChaveDoPonto(ponto.ponto);
            if (vistos.contains(chave))
                continue;
            vistos.insert(chave);
            pontos.append(ponto);
        }
    NovoPrimeiro(pontos);
    return pontos;
}

// Unlike PontosParaRestaurar, nothing is deduplicated: the same chain at two places gives two
// candidates, so the second can be tried when the first fails.
QList<PontoEscolhido> CandidatosAte(const QList<QList<ArquivoVisto>>& lugares, const QDateTime& quando,
                                    const QString& pastaLocal, const ContextoCopias& contexto)
{
    QList<PontoEscolhido> pontos;
    for (const QList<ArquivoVisto>& lugar : lugares)
        for (const PontoEscolhido& ponto : PontosDoLugar(lugar, pastaLocal, contexto))
            if (!quando.isValid() || ponto.ponto.momento <= quando)
                pontos.append(ponto);
    NovoPrimeiro(pontos);
    return pontos;
}

Resultado<PontoEscolhido> EscolhePonto(const QList<PontoEscolhido>& pontos, const QDateTime& quando)
{
    QList<PontoDeRecuperacao> so;
    for (const PontoEscolhido& p : pontos)
        so.append(p.ponto);
    // The one rule of "at or before" is CadeiasDePontos'; the place is found back.
    const std::optional<PontoDeRecuperacao> achado = PontoAte(so, quando);
    // Expects pontos newest first, as PontosParaRestaurar returns them, so last() is the oldest
    // one quoted in the message.
    if (!achado) {
        if (pontos.isEmpty())
            return Falha{QStringLiteral("não há backup nem ponto de recuperação desta base que possa ser restaurado.")};
        return Falha{QStringLiteral("não há backup nem ponto de recuperação desta base até %1: o mais antigo é de %2.")
                         .arg(Momento(quando), Momento(pontos.last().ponto.momento))};
    }
    // The first entry with the same key wins, which is the copy from the earliest place in the
    // list.
    for (const PontoEscolhido& p : pontos)
        if (ChaveDoPonto(p.ponto) == ChaveDoPonto(*achado))
            return p;
    // Reached only when PontoAte returns a point whose key matches none of the entries given.
    return Falha{QStringLiteral("o ponto de recuperação de %1 não foi encontrado.").arg(Momento(achado->momento))};
}

// A chain's level is taken from its last file, shown as 0 when that file's name carries none.
QStringList DescricaoDoPonto(const PontoEscolhido& ponto)
{
    const QString onde = ponto.origem() == QLatin1String(OrigemLocal) ? QStringLiteral("na pasta de backups")
                                                                      : QStringLiteral("em %1").arg(ponto.origem());
    QStringList linhas;
    if (ponto.completo())
        linhas << QStringLiteral("Backup completo de %1, %2:").arg(Momento(ponto.ponto.momento), onde);
    else
        linhas << QStringLiteral("Ponto de recuperação de %1 (nível %2), %3; arquivos na ordem em que são aplicados:")
                      .arg(Momento(ponto.ponto.momento))
                      .arg(ponto.ponto.ultimo().nivel.value_or(0))
                      .arg(onde);
    for (const ArquivoVisto& a : ponto.arquivos)
        linhas << QStringLiteral("  %1 (%2)").arg(a.nome.nome, TamanhoLegivel(a.tamanho));
    return linhas;
}

namespace {

ServidorNbackup ServidorDoPedido(const PedidoRestauracao& p)
{
    return ServidorDoGbak({ProgramaGbak(p.gbak), p.senha, p.host, true});
}

// Any nonzero signal number recorded by SinalRecebido counts as an interruption.
bool Interrompida() { return SinalRecebido() != 0; }

Falha Interrupcao()
{
    return Falha{QStringLiteral("Restauração interrompida pelo sinal %1.").arg(NomeDoSinal(SinalRecebido()))};
}

// One file of the chain, read whole and unpacked into the scratch folder under a
// name of its own (its place in the chain first: two archives may hold files
// of one name). The level file's path, or why not (the sentence, the reason
// alone), naming the archive.
struct NivelLido {
    // Path of the unpacked level in the scratch folder; empty when the copy could not be used.
    QString nivel;
    // The full sentence, used in stages and the final message.
    QString motivo;
    // The reason alone, stored in CopiaPulada.
    QString causa;
};

// Local copies are verified where they lie; remote ones are fetched and verified by
// BuscaEVerifica. Either way, extraction must yield exactly one file, which is renamed with the
// chain index first: index 2 and extracted file F become "2-F".
NivelLido Nivel(const PedidoRestauracao& p, const PontoEscolhido& ponto, const ArquivoVisto& arquivo, int indice,
                ListaDestinos& destinos, SaidaProgresso& progresso)
{
    const QString pasta = PastaRestaura(p);
    QString zip;
    // The deleter runs only once a fetched copy has been stored; a unique_ptr holding null never
    // calls it, so a local archive is never discarded. On every return, the fetched archive goes.
    std::unique_ptr<QString, void (*)(QString*)> buscado(nullptr, [](QString* a) {
        DescartaBuscado(*a);
        delete a;
    });
    if (arquivo.origem == QLatin1String(OrigemLocal)) {
        zip = QDir(ponto.pasta).filePath(arquivo.nome.nome);
        Etapa(p, QStringLiteral("[ Verificando %1 ]").arg(arquivo.nome.nome));
        const VerificacaoZip v = VerificaArquivoNosso(zip, arquivo.nome.nome, p.senhaZip, p.origemSenhaZip);
        // Any state but Integro refuses the copy before anything is unpacked.
        if (v.estado != EstadoZip::Integro)
            return {{}, v.motivo, CausaDaVerificacao(v)};
    } else {
        const ArquivoBuscado b = BuscaEVerifica(
            destinos, {arquivo, PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado), p.senhaZip, p.origemSenhaZip},
            progresso);
        if (!b.ok)
            return {{}, b.motivo, b.causa};
        zip = b.arquivo;
        buscado.reset(new QString(b.arquivo));
    }
    Etapa(p, QStringLiteral("[ Descompactando %1 ]").arg(arquivo.nome.nome));
    const Extracao extracao = ExtraiArquivo(zip, pasta, p.senhaZip, p.origemSenhaZip, arquivo.nome.nome);
    // An extraction error has no separate reason, so the same text fills both fields.
    if (!extracao.erro.isEmpty())
        return {{}, extracao.erro, extracao.erro};
    if (extracao.arquivos.size() != 1) {
        // Every extracted file is removed, so the scratch folder holds nothing from a refused
        // archive.
        for (const QString& a : extracao.arquivos)
            QFile::remove(a);
        const QString motivo = QStringLiteral("O arquivo %1 deveria conter um só nível do nbackup e contém %2 arquivos.")
                                   .arg(arquivo.nome.nome)
                                   .arg(extracao.arquivos.size());
        return {{}, motivo, motivo};
    }
    const QString nivel = QDir(pasta).filePath(QStringLiteral("%1-%2").arg(indice).arg(
        QFileInfo(extracao.arquivos.first()).fileName()));
    // QFile::rename does not overwrite, so a leftover target from an earlier try is removed first;
    // when the rename fails anyway, the extracted file is removed too.
    QFile::remove(nivel);
    if (!QFile::rename(extracao.arquivos.first(), nivel)) {
        QFile::remove(extracao.arquivos.first());
        const QString motivo = QStringLiteral("O nível de %1 não pôde ser preparado em %2.").arg(arquivo.nome.nome, pasta);
        return {{}, motivo, motivo};
    }
    return {nivel, {}, {}};
}

// The chain applied and validated into `provisorio` (ConstroiEValidaCadeia),
// a signal to end the program heard meanwhile.
Falha ConstroiEValida(const ServidorNbackup& s, const QStringList& niveis, const QString& provisorio)
{
    const EsperaInterrompivel podeParar;
    return ConstroiEValidaCadeia(s, niveis, provisorio);
}

// nbackup, run by this process, writes a file only its user may read: the
// server could not open it. It takes the owner and mode the database has (the
// server's own account), or its folder's owner when there is no database yet.
void DaAoServidor(const QString& provisorio, const QString& banco)
{
    // When the database exists, its mode is copied onto the scratch file; otherwise read and write
    // are given to owner and group only.
    const QFileInfo atual(banco);
    const QFileInfo modelo = atual.exists() ? atual : QFileInfo(atual.absolutePath());
    const QByteArray caminho = QFile::encodeName(provisorio);
    if (::chown(caminho.constData(), modelo.ownerId(), modelo.groupId()) != 0) {
        // Not root: the file stays this process's, and the server's account
        // may read it through its mode alone.
    }
    if (atual.exists())
        QFile::setPermissions(provisorio, atual.permissions());
    else
        ::chmod(caminho.constData(), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP);
}

// A chain is accepted only when ServidorLocal accepts the host and the path, with quotes removed,
// is absolute; the message shows host and path run together, as the request has them.
Resultado<> RecusaBaseRemota(const PedidoRestauracao& p)
{
    const QString banco = SemAspas(p.banco);
    if (!ServidorLocal(p.host) || !QFileInfo(banco).isAbsolute())
        return Falha{QStringLiteral("Um ponto de recuperação só pode ser restaurado sobre uma base que é um arquivo "
                                    "deste computador (servidor localhost); %1 não é: a base de dados não foi "
                                    "alterada.")
                         .arg(p.host + banco)};
    return {};
}

// What a chain's proof came to: built into `provisorio`, or why not, each copy
// passed over kept in `puladas`. `fatal`: the restore cannot go on with any
// other candidate (a signal, the journal refused, a database elsewhere).
struct CadeiaProvada {
    bool ok = false;
    bool fatal = false;
    QString motivo;
    QList<ArquivoVisto> usados;  // the copies applied, in order
};

// The versions of the chain's file `i` to try, the first the one `arquivos` names.
QList<ArquivoVisto> VersoesDe(const PontoEscolhido& ponto, int i)
{
    if (i < ponto.versoes.size() && !ponto.versoes.at(i).isEmpty())
        return ponto.versoes.at(i);
    return {ponto.arquivos.at(i)};
}

// Each level read from the first of its copies that comes whole; the chain
// applied and validated; a level nbackup or gfix then finds at fault read
// again from its next copy, while it has one.
CadeiaProvada ProvaCadeiaDoPonto(const PedidoRestauracao& p, const PontoEscolhido& ponto, GuardaRestauracao& guarda,
                                 const QString& provisorio, ListaDestinos& destinos, SaidaProgresso& progresso,
                                 QList<CopiaPulada>& puladas)
{
    // The scratch folder is created and emptied first; niveis and versao run parallel to the
    // members, and r.usados starts as the named files, each slot replaced by the copy actually
    // read.
    CadeiaProvada r;
    const QString banco = SemAspas(p.banco);
    const QString pasta = PastaRestaura(p);
    QDir().mkpath(pasta);
    LimpaPasta(pasta);
    const int membros = int(ponto.arquivos.size());
    QStringList niveis(membros);
    QList<int> versao(membros, 0);
    r.usados = ponto.arquivos;
    // Removes only the levels read so far; empty slots are skipped.
    const auto limpa = [&] {
        for (const QString& n : std::as_const(niveis))
            if (!n.isEmpty())
                QFile::remove(n);
    };
    // Reads member `i` from its copy `versao[i]` on: false when none is left.
    const auto le = [&](int i) -> bool {
        const QList<ArquivoVisto> copias = VersoesDe(ponto, i);
        // versao[i] advances in place, so a later re-read of member i resumes after the copy that
        // last failed; r.motivo keeps the last failure's sentence.
        for (; versao[i] < copias.size(); ++versao[i]) {
            if (Interrompida())
                return false;
            const ArquivoVisto& copia = copias.at(versao[i]);
            const NivelLido lido = Nivel(p, ponto, copia, i, destinos, progresso);
            if (!lido.nivel.isEmpty()) {
                niveis[i] = lido.nivel;
                r.usados[i] = copia;
                return true;
            }
            puladas.append({copia, lido.motivo, lido.causa});
            // The "trying another version" stage is shown only while another copy of this member
            // remains.
            if (versao[i] + 1 < copias.size())
                Etapa(p, TextoDaPulada(puladas.last()) + QStringLiteral("; tentando outra versão"));
            r.motivo = lido.motivo;
        }
        return false;
    };
    // Members are read in chain order; the first member with no copy left ends the proof, and it
    // is fatal only when a signal caused it.
    for (int i = 0; i < membros; ++i)
        if (!le(i)) {
            limpa();
            r.fatal = Interrompida();
            if (r.fatal)
                r.motivo = Interrupcao().texto();
            return r;
        }
    const ServidorNbackup servidor = ServidorDoPedido(p);
    // Each pass applies the whole chain. It ends on success, on a fatal stop, or when the blamed
    // member has no copy left; since versao only grows, the loop always ends.
    for (;;) {
        if (Interrompida()) {
            limpa();
            r.fatal = true;
            r.motivo = Interrupcao().texto();
            return r;
        }
        Etapa(p, QStringLiteral("[ Provando a cadeia ]"));
        // The journal records the scratch path before anything writes there; if that fails, the
        // whole restore stops.
        if (const Resultado<> anotado = guarda.provando(provisorio); !anotado) {
            limpa();
            r.fatal = true;
            r.motivo = anotado.falha().texto();
            return r;
        }
        // Cleared before each build, so nothing from an earlier pass is reused.
        QFile::remove(provisorio);
        const Falha falha = ConstroiEValida(servidor, niveis, provisorio);
        if (Interrompida()) {
            QFile::remove(provisorio);
            limpa();
            r.fatal = true;
            r.motivo = Interrupcao().texto();
            return r;
        }
        if (falha.vazio()) {
            // The levels are a copy of the database each: gone as soon as they served.
            limpa();
            DaAoServidor(provisorio, banco);
            r.ok = true;
            return r;
        }
        QFile::remove(provisorio);
        // Which level: the shortest chain that fails (only on this path).
        const ProvaDaCadeia prova = ProvaCadeia(servidor, niveis, pasta);
        const int falho = prova.nivelFalho >= 0 ? prova.nivelFalho : membros - 1;
        const Falha& motivo = prova.nivelFalho >= 0 ? prova.falha : falha;
        const ArquivoVisto& copia = r.usados.at(falho);
        // The tool's own text is preferred; the sentence is used only when there is none.
        const QString original = motivo.original.isEmpty() ? motivo.frase : motivo.original;
        // The level shown is the one in the file name, or the chain index when the name carries
        // none.
        r.motivo = QStringLiteral("O nível %1 do ponto de recuperação, %2, não restaura uma base íntegra [%3]")
                       .arg(copia.nome.nivel.value_or(falho))
                       .arg(copia.nome.nome, original);
        puladas.append({copia, r.motivo, QStringLiteral("o nível não restaura uma base íntegra (%1)").arg(original)});
        QFile::remove(niveis[falho]);
        niveis[falho].clear();
        ++versao[falho];
        // Only the blamed member is read again, from its next copy; the other members keep their
        // unpacked levels for the next pass.
        if (versao[falho] >= VersoesDe(ponto, falho).size() || !le(falho)) {
            limpa();
            r.fatal = Interrompida();
            return r;
        }
        Etapa(p, TextoDaPulada(puladas.last()) + QStringLiteral("; tentando outra versão"));
    }
}

QString Momento(const PontoEscolhido& ponto) { return Momento(ponto.ponto.momento); }

QString SemPontoFinal(QString texto)
{
    // Strips every trailing dot: "sem cópia..." becomes "sem cópia".
    while (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto;
}

// Adds a single dot only when the text does not already end with one.
QString Terminado(QString texto)
{
    if (!texto.endsWith(QLatin1Char('.')))
        texto += QLatin1Char('.');
    return texto;
}

}  // namespace

// On the same day only the times are shown, as in "08:31" against "08:32"; otherwise both get the
// full date and time.
QString TextoDoPontoAlcancado(const QDateTime& alcancado, const QDateTime& pedido)
{
    const QString formato = alcancado.date() == pedido.date() ? QStringLiteral("HH:mm") : FormatoMomento;
    return QStringLiteral("restaurado ao ponto de %1; o pedido era %2")
        .arg(alcancado.toString(formato), pedido.toString(formato));
}

RestauracaoAoPonto RestauraAte(PedidoRestauracao p, const QList<PontoEscolhido>& candidatos, ListaDestinos& destinos,
                               SaidaProgresso& progresso)
{
    RestauracaoAoPonto r;
    // With no candidates the restore fails at once, and the database is never touched.
    if (candidatos.isEmpty()) {
        const QString texto = QStringLiteral("Nenhum ponto de recuperação escolhido.");
        r.resultado = ResultadoRestauracao{Falha{texto}, Linha(texto), {}};
        return r;
    }
    // What the source keeps between its steps: the point proven, and for a
    // gbak archive the backup gbak restored and its report.
    struct Estado {
        QString backup;
        ExecucaoJulgada prova;
    };
    // prova and porCima hold their own copy of this pointer, so the state prepara fills outlives
    // any copy of fonte that RestauraDe makes.
    const auto estado = std::make_shared<Estado>();
    // Only chooses the stage text shown once the proof passes.
    const bool soCompletos = std::all_of(candidatos.cbegin(), candidatos.cend(),
                                         [](const PontoEscolhido& c) { return c.completo(); });
    FonteRestauracao fonte;
    // `fonte` is read by reference by the flow: a chain reached takes away the
    // way over the database (nbackup writes no database through a server)
    // before the flow looks for it.
    fonte.prepara = [&](GuardaRestauracao& guarda, const QString& provisorio) -> Resultado<> {
        QStringList tentados;
        for (int c = 0; c < candidatos.size(); ++c) {
            if (Interrompida())
                return Interrupcao();
            const PontoEscolhido& ponto = candidatos.at(c);
            const bool ultimo = c + 1 == candidatos.size();
            QString motivo;
            if (ponto.completo()) {
                const QList<ArquivoVisto> copias = VersoesDe(ponto, 0);
                // The copies of an archive are tried in order; the first that ProvaCopia accepts
                // becomes the point reached, with that copy alone as its file.
                for (int v = 0; v < copias.size(); ++v) {
                    const CopiaProvada provada =
                        ProvaCopia(p, copias.at(v), ponto.pasta, ArquivoBuscado{}, guarda, provisorio, destinos, progresso);
                    if (provada.ok) {
                        estado->backup = provada.backup;
                        estado->prova = {true, provada.relatorio, {}};
                        PontoEscolhido alcancado = ponto;
                        alcancado.arquivos = {copias.at(v)};
                        r.alcancado = alcancado;
                        return {};
                    }
                    r.puladas.append(provada.pulada);
                    motivo = provada.pulada.motivo;
                    if (Interrompida())
                        return Interrupcao();
                    // pararAqui ends the whole restore, not just this candidate.
                    if (provada.pararAqui)
                        return Falha{Terminado(motivo) + QStringLiteral(" A base de dados não foi alterada.")};
                    if (v + 1 < copias.size())
                        Etapa(p, TextoDaPulada(r.puladas.last()) + QStringLiteral("; tentando outra versão"));
                }
            } else {
                // A database that is not a local file stops every remaining candidate, before any
                // level is read.
                if (const Resultado<> aqui = RecusaBaseRemota(p); !aqui)
                    return aqui.falha();
                const CadeiaProvada cadeia = ProvaCadeiaDoPonto(p, ponto, guarda, provisorio, destinos, progresso, r.puladas);
                if (cadeia.ok) {
                    PontoEscolhido alcancado = ponto;
                    alcancado.arquivos = cadeia.usados;
                    r.alcancado = alcancado;
                    QStringList nomes;
                    for (const ArquivoVisto& a : cadeia.usados)
                        nomes << a.nome.nome;
                    estado->prova = {true,
                                     Linha(QStringLiteral("Ponto de recuperação de %1 aplicado com nbackup e validado com "
                                                          "gfix: %2.")
                                               .arg(Momento(ponto), nomes.join(QStringLiteral(", ")))),
                                     {}};
                    fonte.porCima = {};
                    return {};
                }
                if (cadeia.fatal)
                    return Falha{Terminado(cadeia.motivo) + QStringLiteral(" A base de dados não foi alterada.")};
                motivo = cadeia.motivo;
            }
            const QString onde = ponto.origem() == QLatin1String(OrigemLocal) ? QStringLiteral("pasta de backups")
                                                                              : ponto.origem();
            // Each failed candidate is recorded as moment, place and reason; these are used only
            // when exactly one candidate was given.
            tentados << QStringLiteral("%1 (%2): %3").arg(Momento(ponto), onde, motivo);
            if (!ultimo)
                Etapa(p, QStringLiteral("O ponto de %1 (%2) não pôde ser restaurado: %3; tentando o anterior.")
                             .arg(Momento(ponto), onde, SemPontoFinal(motivo)));
        }
        // With one candidate and at most one copy passed over, the message is that copy's reason,
        // or the candidate's own reason when no copy was recorded; otherwise every copy passed
        // over is listed.
        if (candidatos.size() == 1 && r.puladas.size() <= 1)
            return Falha{Terminado(r.puladas.isEmpty() ? tentados.value(0) : r.puladas.first().motivo)
                         + QStringLiteral(" A base de dados não foi alterada.")};
        QString motivo = QStringLiteral("Nenhum ponto de recuperação pôde ser restaurado; cópias tentadas:");
        for (const CopiaPulada& c : std::as_const(r.puladas))
            motivo += QStringLiteral("\n") + TextoDaPulada(c);
        return Falha{motivo + QStringLiteral("\nA base de dados não foi alterada.")};
    };
    // Returns the report that prepara stored for whichever candidate passed.
    fonte.prova = [estado](const QString&) { return estado->prova; };
    // Restores, with gbak, the backup that prepara proved into the given database.
    fonte.porCima = [&p, estado](const QString& banco) { return ExecutaRestauracao(p, estado->backup, banco); };
    fonte.etapaProva = soCompletos ? QStringLiteral("[ Backup provado ]") : QStringLiteral("[ Ponto de recuperação provado ]");
    r.resultado = RestauraDe(p, fonte);
    // On failure the reached point is dropped, so a caller never sees a point the database was not
    // restored to.
    if (!r.resultado.restaurado()) {
        r.alcancado.reset();
        return r;
    }
    QStringList notas;
    // Compared with the first candidate, which is the point that was asked for, not with the
    // requested moment.
    if (r.alcancado && r.alcancado->ponto.momento != candidatos.first().ponto.momento)
        notas << Terminado(TextoDoPontoAlcancado(r.alcancado->ponto.momento, candidatos.first().ponto.momento));
    if (!r.puladas.isEmpty()) {
        QString texto = QStringLiteral("Cópias passadas antes da restaurada:");
        for (const CopiaPulada& c : std::as_const(r.puladas))
            texto += QStringLiteral("\n  ") + TextoDaPulada(c);
        notas << texto;
    }
    if (!notas.isEmpty()) {
        // The new notes go before the ones RestauraDe wrote, in both the notes and the report.
        r.resultado.notas = notas + r.resultado.notas;
        r.resultado.relatorio = Linhas(notas) + r.resultado.relatorio;
        // restore.log says it too: the report read after the window is closed.
        QFile relatorio(RelatorioRestauracao(p));
        // Appended to the existing log; if the file cannot be opened, the notes are only in the
        // result.
        if (relatorio.open(QIODevice::WriteOnly | QIODevice::Append))
            relatorio.write(Linhas(notas));
    }
    return r;
}

ResultadoRestauracao RestauraPonto(PedidoRestauracao p, const PontoEscolhido& ponto, ListaDestinos& destinos,
                                   SaidaProgresso& progresso)
{
    // A single candidate; the reached point and the copies passed over are dropped, and only the
    // result is kept.
    return RestauraAte(std::move(p), {ponto}, destinos, progresso).resultado;
}
