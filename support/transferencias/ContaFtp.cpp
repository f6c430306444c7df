#include "transferencias/ContaFtp.h"

#include "transferencias/ServidorFtp.h"
#include "transferencias/Url.h"
#include "plataforma/GravacaoEmDisco.h"
#include "plataforma/TextoLocal.h"

#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <span>
#include <utility>

namespace {
// A connection ready for requests, or why there can be none.
struct Abertura {
    std::optional<QByteArray> base;
    QString erro;
};
Abertura Abre(const PedidoFtp& p)
{
    const auto base = UrlServidor(p.protocolo == ProtocoloFtp::Sftp ? "sftp" : "ftp", p.host, p.porta);
    if (!base)
        return {std::nullopt, QStringLiteral("servidor ou porta inválidos: \"%1\", porta %2").arg(p.host).arg(p.porta)};
    if (const QString problema = ProblemaChave(p); !problema.isEmpty())
        return {std::nullopt, problema};
    return {base, {}};
}

struct Recepcao {
    QSaveFile* arquivo;
    const AoReceber* aoReceber;
    bool falhou = false;  // the local file refused a write: libcurl's write error is ours, not the server's
};

size_t GravaNoArquivo(char* dados, size_t tamanho, size_t itens, void* destino)
{
    auto* r = static_cast<Recepcao*>(destino);
    const auto total = static_cast<qint64>(tamanho * itens);
    if (!GravaTudo(*r->arquivo, dados, total)) {
        r->falhou = true;
        return 0;
    }
    if (*r->aoReceber)
        (*r->aoReceber)(r->arquivo->pos());
    return tamanho * itens;
}

// What a fetch's failure on the server's side means, the server's or libcurl's
// own words as the original (with the reply's code when the server refused).
// SFTP's failures come worded already (ExplicaFalhaSftp).
Falha MotivoDoServidor(ServidorFtp& s, const Falha& erro)
{
    if (s.sftp())
        return erro;
    const QList<SessaoCurl::Troca>& trocas = s.sessao().Trocas();
    const QString original = !trocas.isEmpty() && trocas.last().codigo >= 400
                                 ? QStringLiteral("%1 %2").arg(trocas.last().codigo).arg(erro.original)
                                 : erro.original;
    switch (s.sessao().UltimoCodigo()) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return {QStringLiteral("o arquivo não existe no servidor"), original};
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return {QStringLiteral("a conexão com o servidor caiu durante a busca"), original};
    case CURLE_OPERATION_TIMEDOUT:
        return {QStringLiteral("o servidor parou de responder"), original};
    default:
        return {erro.frase, original};
    }
}

// The local reason a fetched copy could not be written: a full disk with the
// folder and the bytes the file needs.
QString ErroDeGravacao(const QSaveFile& arquivo, const QString& destino, qint64 tamanho)
{
    if (FaltouEspaco(arquivo))
        return SemEspacoEmDisco(QFileInfo(destino).absolutePath(), arquivo.errorString(), tamanho);
    return QStringLiteral("erro ao gravar o arquivo %1: %2").arg(destino, arquivo.errorString());
}
}

ContaFtp::ContaFtp(PedidoFtp pedido) : pedido_(std::move(pedido))
{
}

ListagemRemota ContaFtp::lista()
{
    ListagemRemota listagem;
    const Abertura a = Abre(pedido_);
    if (!a.base) {
        listagem.resultado = ResultadoTransferencia::Falha(a.erro);
        return listagem;
    }
    ServidorFtp s(pedido_, *a.base);
    if (!s.handle()) {
        listagem.resultado = ResultadoTransferencia::Falha(QStringLiteral("não foi possível iniciar a biblioteca de transferência"));
        return listagem;
    }
    curl_easy_setopt(s.handle(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    QByteArray nomes;
    if (const Falha erro = s.Lista(nullptr, true, &nomes); !erro.vazio()) {
        listagem.resultado = ResultadoTransferencia::Falha(erro.texto());
        return listagem;
    }
    // The sizes, where a long listing gives them; a server without one still
    // lists its names.
    QByteArray longa;
    static const char* const ComandosFtp[] = {"MLSD", "LIST"};
    static const char* const ComandosSftp[] = {nullptr};
    for (const char* comando : s.sftp() ? std::span<const char* const>(ComandosSftp) : std::span<const char* const>(ComandosFtp))
        if (s.Lista(comando, false, &longa).vazio())
            break;
    for (QByteArray linha : nomes.split('\n')) {
        while (linha.endsWith('\r'))
            linha.chop(1);
        const QString nome = QFileInfo(DeTextoLocal(linha)).fileName();
        if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
            continue;
        bool repetido = false;
        for (const ArquivoRemoto& a : std::as_const(listagem.arquivos))
            repetido = repetido || a.nome == nome;
        if (!repetido)
            listagem.arquivos.append({nome, TamanhoNaListagem(longa, nome), {}});
    }
    listagem.resultado = ResultadoTransferencia::Sucesso();
    return listagem;
}

ResultadoTransferencia ContaFtp::busca(const ArquivoRemoto& remoto, const QString& destino, const AoReceber& aoReceber)
{
    const QString& nome = remoto.nome;
    const Abertura a = Abre(pedido_);
    if (!a.base)
        return ResultadoTransferencia::Falha(a.erro);
    // The local file is replaced only by a whole copy.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly))
        return ResultadoTransferencia::Falha(
            QStringLiteral("não foi possível criar o arquivo %1: %2").arg(destino, arquivo.errorString()));
    ServidorFtp s(pedido_, *a.base);
    CURL* c = s.handle();
    if (!c)
        return ResultadoTransferencia::Falha(QStringLiteral("não foi possível iniciar a biblioteca de transferência"));
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &GravaNoArquivo);
    Recepcao recepcao{&arquivo, &aoReceber};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recepcao);
    const Falha erro = s.Executa(s.Url(nome));
    if (!erro.vazio()) {
        // Read before the copy is dropped: cancelling is itself an error of the
        // file ("Writing canceled by application") and would hide both reasons.
        // libcurl's write error is this side's only when the file refused the
        // bytes; anything else is the server's or the line's.
        const QString motivo = recepcao.falhou && s.sessao().UltimoCodigo() == CURLE_WRITE_ERROR
                                   ? ErroDeGravacao(arquivo, destino, remoto.tamanho)
                                   : MotivoDoServidor(s, erro).texto();
        arquivo.cancelWriting();
        return ResultadoTransferencia::Falha(motivo);
    }
    if (!arquivo.commit())
        return ResultadoTransferencia::Falha(ErroDeGravacao(arquivo, destino, remoto.tamanho));
    return ResultadoTransferencia::Sucesso();
}

ResultadoTransferencia ContaFtp::apaga(const ArquivoRemoto& remoto)
{
    const QString& nome = remoto.nome;
    const Abertura a = Abre(pedido_);
    if (!a.base)
        return ResultadoTransferencia::Falha(a.erro);
    ServidorFtp s(pedido_, *a.base);
    if (!s.handle())
        return ResultadoTransferencia::Falha(QStringLiteral("não foi possível iniciar a biblioteca de transferência"));
    curl_easy_setopt(s.handle(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    if (const Falha erro = s.Comandos({s.ComandoApaga(nome)}); !erro.vazio())
        return ResultadoTransferencia::Falha(erro.texto());
    return ResultadoTransferencia::Sucesso();
}
