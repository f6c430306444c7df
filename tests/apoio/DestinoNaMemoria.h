#pragma once
// A destination held in memory, for the logic that works over a destination's
// listing (which copies a proof reads, what a run keeps of them, what it finds
// among versions): the listing it answers, the bytes each copy fetches as, and
// what it was asked. The transports themselves are tested against real servers.
#include "apoio/Arquivos.h"
#include "destinos/Destino.h"

#include <QMap>
#include <QStringList>

class DestinoNaMemoria : public Destino {
public:
    QString nomeDestino = QStringLiteral("S3");
    QString lugar = QStringLiteral("S3 http://127.0.0.1:9 copias/loja/");
    ListagemDestino listagem{Resultado<>(), {}, {}};
    // The bytes of each copy, by Chave().
    QMap<QString, QByteArray> conteudo;
    int listagens = 0;
    QStringList buscas;  // Chave() of each copy fetched, in order

    static QString Chave(const ArquivoRemoto& a)
    {
        return a.versao.id.isEmpty() ? a.nome : a.nome + QLatin1Char('#') + a.versao.id;
    }

    QString nome() const override { return nomeDestino; }
    QString identidade() override { return lugar; }
    StatusCopia envia(const QString&, SaidaProgresso&) override { return {nomeDestino, false, QStringLiteral("não usado")}; }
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
    ResultadoTransferencia apaga(const ArquivoRemoto&) override { return Falha{QStringLiteral("não usado")}; }
};
