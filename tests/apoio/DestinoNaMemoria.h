#pragma once
// A destination held in memory, for the logic that works over a destination's
// listing (which copies a proof reads, what a run keeps of them, what it finds
// among versions, what the pruning after a send deletes): the listing it
// answers, the bytes each copy fetches as, and what it was asked. The
// transports themselves are tested against real servers.
#include "apoio/Arquivos.h"
#include "destinos/Destino.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <optional>

class DestinoNaMemoria : public Destino {
public:
    QString nomeDestino = QStringLiteral("S3");
    QString lugar = QStringLiteral("S3 http://127.0.0.1:9 copias/loja/");
    ListagemDestino listagem{Resultado<>(), {}, {}};
    // The bytes of each copy, by Chave().
    QMap<QString, QByteArray> conteudo;
    int listagens = 0;
    QStringList buscas;  // Chave() of each copy fetched, in order
    // Whose archives it keeps (as NomeBanco): a send lists its archive under it,
    // a fetch or delete of another name is refused as the real ones refuse.
    QString nomeBanco = QStringLiteral("DADOS");
    // The rule it declares for the pruning after a send (its `enviado` is filled
    // in by `retencao`); nothing: it keeps all, as a mailbox does.
    std::optional<RegraRetencao> regra;
    // What a deletion of a copy answers instead of deleting it, by Chave(): a
    // lock (a Falha of tipo Bloqueado) or a failure.
    QMap<QString, Falha> recusasAoApagar;
    QStringList apagados;  // Chave() of each copy deleted, in order

    static QString Chave(const ArquivoRemoto& a)
    {
        return a.versao.id.isEmpty() ? a.nome : a.nome + QLatin1Char('#') + a.versao.id;
    }

    QString nome() const override { return nomeDestino; }
    QString identidade() override { return lugar; }
    // Keeps the archive's bytes under its file name, listed as the newest.
    StatusCopia envia(const QString& arquivo, SaidaProgresso&) override
    {
        const QString nomeArquivo = QFileInfo(arquivo).fileName();
        const auto lido = LeNomeArquivo(nomeArquivo, nomeBanco, Qt::CaseSensitive);
        if (!lido || lido->parcial)
            return CopiaRecusada(nomeDestino, *RecusaNomeAlheio(nomeArquivo, nomeBanco));
        conteudo.insert(nomeArquivo, LeArquivo(arquivo));
        listagem.arquivos.prepend({*lido, conteudo.value(nomeArquivo).size(), {}});
        std::stable_sort(listagem.arquivos.begin(), listagem.arquivos.end(),
                         [](const ArquivoNoDestino& a, const ArquivoNoDestino& b) { return MaisNovoPrimeiro(a.nome, b.nome); });
        return {nomeDestino, std::nullopt, nomeDestino + QStringLiteral(" OK")};
    }
    std::optional<RegraRetencao> retencao(const QString& enviado) const override
    {
        if (!regra)
            return std::nullopt;
        RegraRetencao r = *regra;
        r.enviado = enviado;
        return r;
    }
    ListagemDestino lista() override
    {
        ++listagens;
        return listagem;
    }
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override
    {
        buscas << Chave(arquivo);
        if (!conteudo.contains(Chave(arquivo)))
            return Falha{QStringLiteral("NoSuchVersion")};
        const QByteArray bytes = conteudo.value(Chave(arquivo));
        if (!GravaArquivo(destino, bytes))
            return Falha{QStringLiteral("não gravou ") + destino};
        if (aoReceber)
            aoReceber(bytes.size());
        return Transferido();
    }
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override
    {
        return Apaga(arquivo, RecusaNomeAlheio(arquivo.nome, nomeBanco));
    }
    ResultadoTransferencia apagaParcial(const ArquivoRemoto& arquivo) override
    {
        return Apaga(arquivo, RecusaParcialAlheio(arquivo.nome, nomeBanco));
    }

private:
    ResultadoTransferencia Apaga(const ArquivoRemoto& arquivo, const std::optional<Falha>& recusa)
    {
        if (recusa)
            return *recusa;
        if (recusasAoApagar.contains(Chave(arquivo)))
            return recusasAoApagar.value(Chave(arquivo));
        const auto mesma = [&](const ArquivoRemoto& a) { return Chave(a) == Chave(arquivo); };
        const qsizetype antes = listagem.arquivos.size() + listagem.parciais.size();
        listagem.arquivos.removeIf([&](const ArquivoNoDestino& a) { return mesma(a.remoto()); });
        listagem.parciais.removeIf(mesma);
        if (listagem.arquivos.size() + listagem.parciais.size() == antes)
            return Falha{QStringLiteral("NoSuchKey")};
        conteudo.remove(Chave(arquivo));
        apagados << Chave(arquivo);
        return Transferido();
    }
};
