#pragma once
// A destination held in memory, for the logic that works over a destination's
// listing (which copies a proof reads, what a run keeps of them, what it finds
// among versions, what the pruning after a send deletes): the listing it
// answers, the bytes each copy fetches as, and what it was asked. The
// transports themselves are tested against real servers.
//
// Made over a CONFIG.ini instead, it is an object storage account whose server
// is a folder in memory (PastaNaMemoria): it reads its account once, when it is
// built, as the real destinations are, sends, lists, fetches and deletes there by
// the same shared rules (EnviaPorTransporte, ArquivosDoBancoNoArmazem,
// RecusaNomeAlheio, RegraDoServidor), and so answers the destinations'
// contract cases with no server at all.
#include "configuracao/Destinos.h"
#include "apoio/Arquivos.h"
#include "configuracao/Configuracao.h"
#include "ini/Porta.h"
#include "destinos/Destino.h"
#include "destinos/s3/DestinoS3.h"
#include "retencao/Retencao.h"
#include "progresso/SaidaProgresso.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

// A server's folder held in memory: every file it keeps, by its raw name (other
// databases' archives, partial uploads, any other file, as anyone holding the
// account sees them), and the password its account takes. Every destination
// made over the same settings shares it, as destinations made afresh share a
// real server's folder.
struct PastaNaMemoria {
    QMap<QString, QByteArray> arquivos;
    QByteArray senha;
};

// The servers held in memory, by the port each answers at (the port of S3URL):
// a port none answers at is a server that is down.
inline QMap<int, std::shared_ptr<PastaNaMemoria>>& ServidoresNaMemoria()
{
    static QMap<int, std::shared_ptr<PastaNaMemoria>> servidores;
    return servidores;
}

// Puts `pasta` on line as a new server, and says the port it answers at.
inline int IniciaServidorNaMemoria(const std::shared_ptr<PastaNaMemoria>& pasta)
{
    // Below the ports the system hands out (PortaRecusada), so a port found
    // free on loopback never reaches one of these.
    int porta = 2000;
    while (ServidoresNaMemoria().contains(porta))
        ++porta;
    ServidoresNaMemoria().insert(porta, pasta);
    return porta;
}

class DestinoNaMemoria : public Destino {
public:
    DestinoNaMemoria() = default;
    // Over the account of `arquivoConfiguracao`: the server at S3URL's port
    // (ServidoresNaMemoria), logging in with S3Segredo, this database's archives
    // those of Origem, what stays after a send by S3Copias and the calendar.
    // The listing, contents, rule and database set below then count for nothing.
    explicit DestinoNaMemoria(QString arquivoConfiguracao)
        : arquivoConfiguracao_(std::move(arquivoConfiguracao)), cfg_(LeConfiguracao(arquivoConfiguracao_))
    {
    }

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
    QString identidade() override
    {
        if (!naConta())
            return lugar;
        return nomeDestino + QLatin1Char(' ') + cfg_.S3.S3URL.trimmed().toLower();
    }
    // Keeps the archive's bytes under its file name, listed as the newest.
    StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) override
    {
        if (naConta())
            return EnviaAoServidor(arquivo, progresso);
        const QString nomeArquivo = QFileInfo(arquivo).fileName();
        const auto lido = LeNomeArquivo(nomeArquivo, nomeBanco, Qt::CaseSensitive);
        if (!lido || lido->parcial)
            return CopiaRecusada(nomeDestino, *RecusaNomeAlheio(nomeArquivo, nomeBanco));
        conteudo.insert(nomeArquivo, LeArquivo(arquivo));
        // A recovery point is listed apart, as the real listings give it.
        QList<ArquivoNoDestino>& copias = lido->ponto() ? listagem.pontos : listagem.arquivos;
        copias.prepend({*lido, conteudo.value(nomeArquivo).size(), {}});
        std::stable_sort(copias.begin(), copias.end(),
                         [](const ArquivoNoDestino& a, const ArquivoNoDestino& b) { return MaisNovoPrimeiro(a.nome, b.nome); });
        return {nomeDestino, std::nullopt, nomeDestino + QStringLiteral(" OK")};
    }
    std::optional<RegraRetencao> retencao(const QString& enviado) const override
    {
        if (naConta()) {
            const Configuracao& cfg = cfg_;
            return RegraDoServidor(ContextoDoBanco(cfg, arquivoConfiguracao_).retencao, cfg.S3.S3Copias, enviado);
        }
        if (!regra)
            return std::nullopt;
        RegraRetencao r = *regra;
        r.enviado = enviado;
        return r;
    }
    ListagemDestino lista() override
    {
        ++listagens;
        if (!naConta())
            return listagem;
        const Conexao c = conecta();
        if (!c.pasta)
            return {c.falha, {}, {}};
        ListagemRemota crua{Resultado<>(), {}, {}};
        for (auto a = c.pasta->arquivos.cbegin(); a != c.pasta->arquivos.cend(); ++a)
            crua.arquivos.append({a.key(), a.value().size(), {}});
        return ArquivosDoBancoNoArmazem(crua, c.nomeBanco);
    }
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override
    {
        buscas << Chave(arquivo);
        std::optional<QByteArray> bytes;
        if (naConta()) {
            const Conexao c = conecta();
            if (!c.pasta)
                return c.falha;
            if (const std::optional<Falha> recusa = RecusaNomeAlheio(arquivo.nome, c.nomeBanco))
                return *recusa;
            if (c.pasta->arquivos.contains(arquivo.nome))
                bytes = c.pasta->arquivos.value(arquivo.nome);
        } else if (conteudo.contains(Chave(arquivo))) {
            bytes = conteudo.value(Chave(arquivo));
        }
        if (!bytes)
            // As an object store answers: by its code alone, naming no file.
            return Falha{{}, arquivo.versao.id.isEmpty() ? QStringLiteral("NoSuchKey") : QStringLiteral("NoSuchVersion")};
        // The local file is replaced by a whole copy only, as the real fetches do.
        QSaveFile gravado(destino);
        if (!gravado.open(QIODevice::WriteOnly))
            return Falha{QStringLiteral("não gravou ") + destino, gravado.errorString()};
        for (qsizetype feito = 0; feito < bytes->size();) {
            const qsizetype parte = std::min<qsizetype>(Bloco, bytes->size() - feito);
            if (gravado.write(bytes->constData() + feito, parte) != parte)
                return Falha{QStringLiteral("não gravou ") + destino, gravado.errorString()};
            feito += parte;
            if (aoReceber)
                aoReceber(feito);
        }
        if (!gravado.commit())
            return Falha{QStringLiteral("não gravou ") + destino, gravado.errorString()};
        if (aoReceber && bytes->isEmpty())
            aoReceber(0);
        return Transferido();
    }
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override
    {
        return Apaga(arquivo, [](const QString& n, const QString& banco) { return RecusaNomeAlheio(n, banco); });
    }
    ResultadoTransferencia apagaParcial(const ArquivoRemoto& arquivo) override
    {
        return Apaga(arquivo, [](const QString& n, const QString& banco) { return RecusaParcialAlheio(n, banco); });
    }

private:
    static constexpr qsizetype Bloco = 64 * 1024;  // what one step of a transfer moves
    QString arquivoConfiguracao_;
    // The account as read when it was built, as a run builds its destinations.
    Configuracao cfg_;

    bool naConta() const { return !arquivoConfiguracao_.isEmpty(); }

    // The account's server as the settings name it now, or why it cannot be
    // reached: a port the settings cannot mean, nobody at it, a refused password.
    struct Conexao {
        std::shared_ptr<PastaNaMemoria> pasta;
        QString nomeBanco;
        Falha falha;
    };
    Conexao conecta() const
    {
        const Configuracao& cfg = cfg_;
        Conexao c{{}, NomeBanco(cfg.Origem), {}};
        const LeituraPorta porta = PortaDoS3(cfg.S3);
        if (!porta.Aceita()) {
            c.falha = Falha{porta.problema};
            return c;
        }
        const std::shared_ptr<PastaNaMemoria> pasta = ServidoresNaMemoria().value(porta.porta);
        if (!pasta)
            c.falha = Falha{QStringLiteral("não foi possível conectar ao servidor na memória, porta %1: nada atende nessa porta")
                                .arg(porta.porta)};
        else if (pasta->senha != cfg.S3.S3Segredo)
            c.falha = Falha{QStringLiteral("o servidor na memória recusou a senha")};
        else
            c.pasta = pasta;
        return c;
    }

    StatusCopia EnviaAoServidor(const QString& arquivo, SaidaProgresso& progresso)
    {
        const Configuracao& cfg = cfg_;
        return EnviaPorTransporte({nomeDestino, QStringLiteral("Enviando ") + nomeDestino}, PortaDoS3(cfg.S3), progresso,
                                  [&](const std::function<void(qint64, qint64)>& aoProgredir) -> ResultadoTransferencia {
                                      const Conexao c = conecta();
                                      if (!c.pasta)
                                          return c.falha;
                                      QFile local(arquivo);
                                      if (!local.open(QIODevice::ReadOnly))
                                          return Falha{QStringLiteral("não foi possível ler o arquivo ") + arquivo,
                                                       local.errorString()};
                                      const qint64 total = local.size();
                                      QByteArray bytes;
                                      aoProgredir(0, total);
                                      while (bytes.size() < total) {
                                          const QByteArray parte = local.read(Bloco);
                                          if (parte.isEmpty())
                                              return Falha{QStringLiteral("não foi possível ler o arquivo ") + arquivo,
                                                           local.errorString()};
                                          bytes += parte;
                                          aoProgredir(bytes.size(), total);
                                      }
                                      c.pasta->arquivos.insert(QFileInfo(arquivo).fileName(), bytes);
                                      return Transferido();
                                  });
    }

    ResultadoTransferencia Apaga(const ArquivoRemoto& arquivo, RecusaDeNome recusaDe)
    {
        if (naConta()) {
            const Conexao c = conecta();
            if (!c.pasta)
                return c.falha;
            if (const std::optional<Falha> recusa = recusaDe(arquivo.nome, c.nomeBanco))
                return *recusa;
            if (recusasAoApagar.contains(Chave(arquivo)))
                return recusasAoApagar.value(Chave(arquivo));
            if (!c.pasta->arquivos.remove(arquivo.nome))
                return Falha{QStringLiteral("\"%1\" não está no servidor").arg(arquivo.nome), QStringLiteral("NoSuchKey")};
            apagados << Chave(arquivo);
            return Transferido();
        }
        if (const std::optional<Falha> recusa = recusaDe(arquivo.nome, nomeBanco))
            return *recusa;
        if (recusasAoApagar.contains(Chave(arquivo)))
            return recusasAoApagar.value(Chave(arquivo));
        const auto mesma = [&](const ArquivoRemoto& a) { return Chave(a) == Chave(arquivo); };
        const auto guardadas = [&] { return listagem.arquivos.size() + listagem.pontos.size() + listagem.parciais.size(); };
        const qsizetype antes = guardadas();
        listagem.arquivos.removeIf([&](const ArquivoNoDestino& a) { return mesma(a.remoto()); });
        listagem.pontos.removeIf([&](const ArquivoNoDestino& a) { return mesma(a.remoto()); });
        listagem.parciais.removeIf(mesma);
        if (guardadas() == antes)
            return Falha{QStringLiteral("NoSuchKey")};
        conteudo.remove(Chave(arquivo));
        apagados << Chave(arquivo);
        return Transferido();
    }
};
