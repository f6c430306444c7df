/*
 * Finds the full backups and nbackup recovery points of one database in the local backups folder
 * and in the destinations, and restores the one chosen. ArquivosEPontosNaPasta and
 * ArquivosEPontosNosDestinos gather the files of each place. PontosParaRestaurar turns them into
 * points, newest first, dropping a point already found in an earlier place. EscolhePonto picks the
 * point at or before a moment. RestauraPonto sends a full backup to the plain gbak restore,
 * fetching it first when it is remote, and sends a chain of levels to the guarded flow through
 * FonteDaCadeia, whose prepara unpacks, applies and proves every level before the database is
 * opened.
 */
#include "procedimento/RestauracaoPonto.h"

#include "arquivos/Poda.h"
#include "nbackup/ComandosNbackup.h"
#include "nbackup/ProvaCadeia.h"
#include "plataforma/Interrupcao.h"
#include "procedimento/GuardaRestauracao.h"
#include "procedimento/PassosRestauracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FormatoMomento = QStringLiteral("dd/MM/yyyy HH:mm");

QString Momento(const QDateTime& quando) { return quando.toString(FormatoMomento); }

// Calls the stage callback only when one was given; a request without it runs silently.
void Etapa(const PedidoRestauracao& p, const QString& texto)
{
    if (p.etapa)
        p.etapa(texto);
}

// A place's files by name: its newest version of each (a store that keeps
// versions lists the newest first).
QHash<QString, ArquivoVisto> PorNome(const QList<ArquivoVisto>& arquivos)
{
    QHash<QString, ArquivoVisto> nomes;
    // Keeps the first entry of each name, so the order of the listing decides which version stands
    // for the name.
    for (const ArquivoVisto& a : arquivos)
        if (!nomes.contains(a.nome.nome))
            nomes.insert(a.nome.nome, a);
    return nomes;
}

// Equal keys mean the same point seen in two places: the moment in ISO form, a bar, and the last
// file's name, e.g. 13/12/2026 14:00 gives "2026-12-13T14:00:00|" followed by that name.
QString ChaveDoPonto(const PontoDeRecuperacao& ponto)
{
    return ponto.momento.toString(Qt::ISODate) + QLatin1Char('|') + ponto.ultimo().nome;
}

}  // namespace

// An invalid QDateTime stands for the latest point; "ultimo" or "último" match in any case once
// surrounding blanks are trimmed. Any other text must match yyyy-MM-dd HH:mm exactly: "2026-12-13
// 14:00" parses, while "2026-12-13" alone fails, and the message quotes the text as typed.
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

// Local files are tagged with OrigemLocal and sized from disk; no version is known, so that field
// stays empty. Backups are listed before points.
QList<ArquivoVisto> ArquivosEPontosNaPasta(const QString& pasta, const QString& nomeBanco)
{
    QList<ArquivoVisto> vistos;
    const QDir dir(pasta);
    for (const NomeArquivo& n : ArquivosLidosDoBanco(pasta, nomeBanco) + PontosLidosDoBanco(pasta, nomeBanco))
        vistos.append({QString::fromLatin1(OrigemLocal), n, QFileInfo(dir.filePath(n.nome)).size(), {}});
    return vistos;
}

// A destination that cannot list at all (NaoSuportado) is skipped and not counted. Any other
// failure is counted in perguntados and kept under the destination's name, so the caller can tell
// the places asked from the places that answered.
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
        for (const ArquivoNoDestino& a : listagem.arquivos + listagem.pontos)
            lugar.append({destino->nome(), a.nome, a.tamanho, a.versao});
        vistos.lugares.append(lugar);
    }
    return vistos;
}

// Each place is read on its own: its files by name, then PontosRestauraveis over those names. A
// point already taken from an earlier place is skipped, so the order of lugares decides which
// place serves a point held in several.
QList<PontoEscolhido> PontosParaRestaurar(const QList<QList<ArquivoVisto>>& lugares, const QString& pastaLocal)
{
    QList<PontoEscolhido> pontos;
    QSet<QString> vistos;
    for (const QList<ArquivoVisto>& lugar : lugares) {
        const QHash<QString, ArquivoVisto> nomes = PorNome(lugar);
        QList<NomeArquivo> lidos;
        for (const ArquivoVisto& a : nomes)
            lidos.append(a.nome);
        for (const PontoDeRecuperacao& ponto : PontosRestauraveis(lidos)) {
            const QString chave = ChaveDoPonto(ponto);
            if (vistos.contains(chave))
                continue;
            vistos.insert(chave);
            // Each file of the point is looked up in its own place's map, carrying origin, size
            // and version; only a local point gets the folder, since a remote one is fetched
            // later.
            PontoEscolhido escolhido{ponto, {}, {}};
            for (const NomeArquivo& n : ponto.arquivos)
                escolhido.arquivos.append(nomes.value(n.nome));
            if (escolhido.origem() == QLatin1String(OrigemLocal))
                escolhido.pasta = pastaLocal;
            pontos.append(escolhido);
        }
    }
    // Newest first across the places; at one moment the places' order stays.
    std::stable_sort(pontos.begin(), pontos.end(),
                     [](const PontoEscolhido& a, const PontoEscolhido& b) { return a.ponto.momento > b.ponto.momento; });
    return pontos;
}

// PontoAte decides on the bare points; the match is then found back by key, so the result keeps
// its place and files.
Resultado<PontoEscolhido> EscolhePonto(const QList<PontoEscolhido>& pontos, const QDateTime& quando)
{
    QList<PontoDeRecuperacao> so;
    for (const PontoEscolhido& p : pontos)
        so.append(p.ponto);
    // The one rule of "at or before" is CadeiasDePontos'; the place is found back.
    const std::optional<PontoDeRecuperacao> achado = PontoAte(so, quando);
    if (!achado) {
        if (pontos.isEmpty())
            return Falha{QStringLiteral("não há backup nem ponto de recuperação desta base que possa ser restaurado.")};
        // pontos.last() is the oldest only because PontosParaRestaurar sorts newest first.
        return Falha{QStringLiteral("não há backup nem ponto de recuperação desta base até %1: o mais antigo é de %2.")
                         .arg(Momento(quando), Momento(pontos.last().ponto.momento))};
    }
    for (const PontoEscolhido& p : pontos)
        if (ChaveDoPonto(p.ponto) == ChaveDoPonto(*achado))
            return p;
    return Falha{QStringLiteral("o ponto de recuperação de %1 não foi encontrado.").arg(Momento(achado->momento))};
}

// The first line names the kind and the place; a chain's line adds the level of its last file, or
// 0 when it has none. One indented line per file follows, in the order the files are applied.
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

// A non-zero SinalRecebido means a signal arrived; it is checked only between steps, never in the
// middle of one.
bool Interrompida() { return SinalRecebido() != 0; }

Falha Interrupcao()
{
    return Falha{QStringLiteral("Restauração interrompida pelo sinal %1.").arg(NomeDoSinal(SinalRecebido()))};
}

// One file of the chain, read whole and unpacked into the scratch folder under a
// name of its own (its place in the chain first: two archives may hold files
// of one name). The level file's path, or why not, naming the archive.
Resultado<QString> Nivel(const PedidoRestauracao& p, const PontoEscolhido& ponto, int indice, ListaDestinos& destinos,
                         SaidaProgresso& progresso)
{
    const ArquivoVisto& arquivo = ponto.arquivos.at(indice);
    const QString pasta = PastaRestaura(p);
    QString zip;
    // The deleter discards a fetched remote archive on every return path. For a local archive the
    // pointer stays null, so the deleter never runs and the local file is never discarded.
    std::unique_ptr<QString, void (*)(QString*)> buscado(nullptr, [](QString* a) {
        DescartaBuscado(*a);
        delete a;
    });
    if (arquivo.origem == QLatin1String(OrigemLocal)) {
        zip = QDir(ponto.pasta).filePath(arquivo.nome.nome);
        Etapa(p, QStringLiteral("[ Verificando %1 ]").arg(arquivo.nome.nome));
        const VerificacaoZip v = VerificaArquivo(zip, p.senhaZip, p.origemSenhaZip);
        // A local archive must prove intact before anything is unpacked from it.
        if (v.estado != EstadoZip::Integro)
            return Falha{v.motivo};
    } else {
        const ArquivoBuscado b = BuscaEVerifica(
            destinos, {arquivo, PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado), p.senhaZip, p.origemSenhaZip},
            progresso);
        if (!b.ok)
            return Falha{b.motivo};
        zip = b.arquivo;
        buscado.reset(new QString(b.arquivo));
    }
    Etapa(p, QStringLiteral("[ Descompactando %1 ]").arg(arquivo.nome.nome));
    const Extracao extracao = ExtraiArquivo(zip, pasta, p.senhaZip, p.origemSenhaZip, arquivo.nome.nome);
    if (!extracao.erro.isEmpty())
        return Falha{extracao.erro};
    // Exactly one file is expected; with none or several the step fails, and whatever was unpacked
    // is removed.
    if (extracao.arquivos.size() != 1) {
        for (const QString& a : extracao.arquivos)
            QFile::remove(a);
        return Falha{QStringLiteral("O arquivo %1 deveria conter um só nível do nbackup e contém %2 arquivos.")
                         .arg(arquivo.nome.nome)
                         .arg(extracao.arquivos.size())};
    }
    // Index 2 and an unpacked file x give "2-x". An older file of that name is removed first,
    // because QFile::rename does not overwrite.
    const QString nivel = QDir(pasta).filePath(QStringLiteral("%1-%2").arg(indice).arg(
        QFileInfo(extracao.arquivos.first()).fileName()));
    QFile::remove(nivel);
    if (!QFile::rename(extracao.arquivos.first(), nivel)) {
        QFile::remove(extracao.arquivos.first());
        return Falha{QStringLiteral("O nível de %1 não pôde ser preparado em %2.").arg(arquivo.nome.nome, pasta)};
    }
    return nivel;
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
    const QFileInfo atual(banco);
    // The model is the database when it exists, otherwise the folder that would hold it.
    const QFileInfo modelo = atual.exists() ? atual : QFileInfo(atual.absolutePath());
    const QByteArray caminho = QFile::encodeName(provisorio);
    if (::chown(caminho.constData(), modelo.ownerId(), modelo.groupId()) != 0) {
        // Not root: the file stays this process's, and the server's account
        // may read it through its mode alone.
    }
    // With a database, the scratch copy takes its exact permissions. Without one, it gets read and
    // write for owner and group only; the group comes from the folder when chown succeeded.
    if (atual.exists())
        QFile::setPermissions(provisorio, atual.permissions());
    else
        ::chmod(caminho.constData(), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP);
}

// The chain's source for the guarded flow: everything read, applied and proven
// in `prepara`, before the database is even opened.
FonteRestauracao FonteDaCadeia(const PedidoRestauracao& p, const PontoEscolhido& ponto, ListaDestinos& destinos,
                               SaidaProgresso& progresso)
{
    FonteRestauracao fonte;
    // Everything is captured by reference, so p, ponto, destinos and progresso must outlive every
    // call of prepara. Here p is RestauraPonto's own copy.
    fonte.prepara = [&p, &ponto, &destinos, &progresso](GuardaRestauracao& guarda, const QString& provisorio) -> Resultado<> {
        const QString banco = SemAspas(p.banco);
        // Only a local server with an absolute path qualifies, since the scratch file is built
        // here on disk and takes the database file's owner.
        if (!ServidorLocal(p.host) || !QFileInfo(banco).isAbsolute())
            return Falha{QStringLiteral("Um ponto de recuperação só pode ser restaurado sobre uma base que é um arquivo "
                                        "deste computador (servidor localhost); %1 não é: a base de dados não foi "
                                        "alterada.")
                             .arg(p.host + banco)};
        const QString pasta = PastaRestaura(p);
        // Made when missing, then emptied, so no level from an earlier run mixes with these.
        QDir().mkpath(pasta);
        LimpaPasta(pasta);
        QStringList niveis;
        // Levels are taken in chain order; the index i also becomes each level file's prefix.
        for (int i = 0; i < ponto.arquivos.size(); ++i) {
            if (Interrompida())
                return Interrupcao();
            const Resultado<QString> nivel = Nivel(p, ponto, i, destinos, progresso);
            if (!nivel) {
                QString texto = nivel.falha().texto();
                // A period is added when missing, before the fixed sentence is appended.
                if (!texto.endsWith(QLatin1Char('.')))
                    texto += QLatin1Char('.');
                return Falha{texto + QStringLiteral(" A base de dados não foi alterada.")};
            }
            niveis << *nivel;
        }
        if (Interrompida())
            return Interrupcao();

        Etapa(p, QStringLiteral("[ Provando a cadeia ]"));
        // The guard is told of the scratch file before anything writes it; a refusal stops here
        // with nothing written.
        if (const Resultado<> anotado = guarda.provando(provisorio); !anotado)
            return anotado.falha();
        // Any earlier scratch file is removed so the chain is built into a fresh file.
        QFile::remove(provisorio);
        const ServidorNbackup servidor = ServidorDoPedido(p);
        const Falha falha = ConstroiEValida(servidor, niveis, provisorio);
        if (Interrompida())
            return Interrupcao();
        if (!falha.vazio()) {
            // The failed scratch file goes before ProvaCadeia looks for the level. When it names
            // none, the last level is blamed with the whole chain's failure: three levels and
            // nivelFalho -1 blame index 2. The report shows the level number from the file name,
            // or the index when the name has none, and the tool's own text when there is one.
            QFile::remove(provisorio);
            // Which level: the shortest chain that fails (only on this path).
            const ProvaDaCadeia prova = ProvaCadeia(servidor, niveis, pasta);
            const int falho = prova.nivelFalho >= 0 ? prova.nivelFalho : int(niveis.size()) - 1;
            const Falha& motivo = prova.nivelFalho >= 0 ? prova.falha : falha;
            return Falha{QStringLiteral("O nível %1 do ponto de recuperação, %2, não restaura uma base íntegra: a base "
                                        "de dados não foi alterada.")
                             .arg(ponto.arquivos.at(falho).nome.nivel.value_or(falho))
                             .arg(ponto.arquivos.at(falho).nome.nome),
                         motivo.original.isEmpty() ? motivo.frase : motivo.original, {}, {}};
        }
        // The levels are a copy of the database each: gone as soon as they served.
        for (const QString& nivel : niveis)
            QFile::remove(nivel);
        // Owner and mode are set only on success, once the scratch file is final.
        DaAoServidor(provisorio, banco);
        return {};
    };
    // Already built and proven: the copy of the database is all that runs now.
    fonte.prova = [&ponto](const QString&) {
        QStringList nomes;
        for (const ArquivoVisto& a : ponto.arquivos)
            nomes << a.nome.nome;
        return ExecucaoJulgada{true,
                               Linha(QStringLiteral("Ponto de recuperação de %1 aplicado com nbackup e validado com gfix: %2.")
                                         .arg(Momento(ponto.ponto.momento), nomes.join(QStringLiteral(", ")))),
                               {}};
    };
    fonte.etapaProva = QStringLiteral("[ Ponto de recuperação provado ]");
    return fonte;
}

}  // namespace

// p is taken by value, so backup can be set for a local full backup without touching the caller's
// request. A full local backup goes straight to Restaura. A remote one is fetched and verified
// first, and a failed fetch returns with the database unchanged. A chain goes through the guarded
// flow.
ResultadoRestauracao RestauraPonto(PedidoRestauracao p, const PontoEscolhido& ponto, ListaDestinos& destinos,
                                   SaidaProgresso& progresso)
{
    if (ponto.arquivos.isEmpty())
        return ResultadoRestauracao{Falha{QStringLiteral("Nenhum ponto de recuperação escolhido.")}, {}, {}};
    if (ponto.completo()) {
        const ArquivoVisto& arquivo = ponto.arquivos.first();
        if (arquivo.origem == QLatin1String(OrigemLocal)) {
            p.backup = QDir(ponto.pasta).filePath(arquivo.nome.nome);
            return Restaura(p);
        }
        const ArquivoBuscado buscado = BuscaEVerifica(
            destinos, {arquivo, PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado), p.senhaZip, p.origemSenhaZip},
            progresso);
        if (!buscado.ok) {
            const QString texto = buscado.motivo + QStringLiteral(" A base de dados não foi alterada.");
            return ResultadoRestauracao{Falha{texto}, Linha(texto), {}};
        }
        return RestauraBuscado(p, buscado);
    }
    return RestauraDe(p, FonteDaCadeia(p, ponto, destinos, progresso));
}
