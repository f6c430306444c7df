#include "core/Historico.h"

#include "retencao/Poda.h"
#include "plataforma/DataHora.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <deque>

RegistroExecucoes LeRegistroExecucoes(const QString& arquivo, qsizetype limite, const std::optional<QString>& banco)
{
    RegistroExecucoes r;
    QFile f(arquivo);
    if (!f.exists())
        return r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.erro = QStringLiteral("Impossível abrir arquivo %1: %2").arg(arquivo, f.errorString());
        return r;
    }
    // Read in blocks of whole lines and keep only the newest `limite`: the file
    // grows by a line or two a day for as long as the program is installed. A
    // block is decoded at once, since finding the machine's character set costs
    // more than decoding a line.
    const LeitorRegistro leitor;
    std::deque<EntradaRegistro> recentes;
    const auto acrescenta = [&](QStringView linha) {
        while (!linha.isEmpty() && (linha.back() == u'\r' || linha.back() == u'\n'))
            linha.chop(1);
        if (linha.isEmpty())
            return;
        EntradaRegistro e = leitor.le(linha.toString());
        if (banco && e.resultado != ResultadoRegistro::Ilegivel && e.banco != *banco)
            return;
        ++r.linhas;
        if (e.resultado == ResultadoRegistro::Ok)
            r.ultimoSucesso = e.momento;
        if (e.resultado != ResultadoRegistro::Ilegivel)
            r.ultimaExecucao = e;
        if (limite <= 0)
            return;
        if (qsizetype(recentes.size()) == limite)
            recentes.pop_front();
        recentes.push_back(std::move(e));
    };
    constexpr qint64 Bloco = 1 << 20;
    QByteArray resto;
    while (!f.atEnd()) {
        QByteArray bloco = f.read(Bloco);
        if (bloco.isEmpty())
            break;
        bloco.prepend(resto);
        const qsizetype fim = bloco.lastIndexOf('\n');
        if (fim < 0) {
            // No runner writes a line this long: what is in it is shown in pieces
            // rather than gathered, which would copy it again for every block.
            if (bloco.size() >= Bloco) {
                acrescenta(DeTextoLocal(bloco));
                resto.clear();
            } else {
                resto = std::move(bloco);
            }
            continue;
        }
        resto = bloco.mid(fim + 1);
        bloco.truncate(fim + 1);
        const QString texto = DeTextoLocal(bloco);
        for (const QStringView linha : QStringView(texto).split(u'\n'))
            acrescenta(linha);
    }
    // The last line may lack its line end (a run cut off while writing it).
    if (!resto.isEmpty())
        acrescenta(DeTextoLocal(resto));
    if (f.error() != QFileDevice::NoError)
        r.erro = QStringLiteral("Erro de leitura em %1: %2").arg(arquivo, f.errorString());
    r.entradas.reserve(qsizetype(recentes.size()));
    std::move(recentes.rbegin(), recentes.rend(), std::back_inserter(r.entradas));
    return r;
}

ResumoHistorico ResumoUltimoSucesso(const std::optional<QDateTime>& ultimoSucesso, const QDateTime& agora)
{
    const QString inicio = QStringLiteral("Último backup bem-sucedido: ");
    if (!ultimoSucesso)
        return {inicio + QStringLiteral("nenhum"), true};
    const qint64 segundos = ultimoSucesso->secsTo(agora);
    const qint64 horas = segundos / 3600;
    QString idade;
    if (segundos < 0)
        // A date ahead of the clock: one of the two is wrong, and no age is true.
        idade = QStringLiteral("posterior ao relógio deste computador");
    else if (horas == 0)
        idade = QStringLiteral("há menos de 1 hora");
    else if (horas == 1)
        idade = QStringLiteral("há 1 hora");
    else
        idade = QStringLiteral("há %1 horas").arg(horas);
    return {inicio + FormatoC(*ultimoSucesso) + QStringLiteral(" (") + idade + QLatin1Char(')'),
            segundos > HorasSemBackupAlerta * 3600};
}

ResumoHistorico ResumoDoRegistro(const RegistroExecucoes& registro, const QDateTime& agora)
{
    ResumoHistorico resumo = ResumoUltimoSucesso(registro.ultimoSucesso, agora);
    const std::optional<EntradaRegistro>& ultima = registro.ultimaExecucao;
    if (!ultima || ultima->resultado != ResultadoRegistro::Falha)
        return resumo;
    const QString frase = ultima->texto.size() > LimiteFraseFalha
        ? ultima->texto.left(LimiteFraseFalha) + QChar(0x2026)
        : ultima->texto;
    resumo.texto = QStringLiteral("Último backup FALHOU em %1: %2").arg(FormatoC(ultima->momento), frase)
        + QLatin1Char('\n') + resumo.texto;
    resumo.alerta = true;
    return resumo;
}

bool QuedaBrusca(qint64 bytesAnterior, qint64 bytes) { return bytes < bytesAnterior - bytes; }

QList<ArquivoBackup> ArquivosDoBanco(const QString& pasta, const QString& origem, qsizetype limite)
{
    // An empty folder would make the mask a bare pattern, read in the current folder.
    if (pasta.isEmpty() || limite <= 0 || !QFileInfo(pasta).isDir())
        return {};
    const QDir dir(pasta);
    QList<ArquivoBackup> lista;
    // Listed newest first by the names' own rule (which also leaves out figures
    // that name no run, such as 31-02 or 25h); shown oldest first.
    const QList<NomeArquivo> nomes = ArquivosLidosDoBanco(pasta, NomeBanco(origem));
    for (auto n = nomes.crbegin(); n != nomes.crend(); ++n)
        lista.append({n->nome, n->momento, QFileInfo(dir.filePath(n->nome)).size()});
    for (qsizetype i = 1; i < lista.size(); ++i)
        lista[i].queda = QuedaBrusca(lista[i - 1].bytes, lista[i].bytes);
    if (lista.size() > limite)
        lista.remove(0, lista.size() - limite);
    return lista;
}

void MarcaRetencao(QList<ArquivoBackup>& arquivos, const PoliticaRetencao& politica, const QDateTime& proximaExecucao)
{
    QList<NomeArquivo> nomes;
    for (const ArquivoBackup& a : arquivos)
        nomes.append({a.nome, {}, a.momento});
    // The next run's archive has no name yet; an empty one is no listed archive's.
    const QList<DecisaoRetencao> decisoes = AplicaPolitica(nomes, politica, NomeArquivo{{}, {}, proximaExecucao});
    for (ArquivoBackup& a : arquivos)
        for (const DecisaoRetencao& d : decisoes)
            if (d.arquivo.nome == a.nome && !d.motivos.daExecucao)
                a.retencao = d.motivos;
}
