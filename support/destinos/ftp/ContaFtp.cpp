#include "destinos/ftp/ContaFtp.h"

#include "destinos/ftp/ServidorFtp.h"
#include "plataforma/GravacaoEmDisco.h"
#include "plataforma/TextoLocal.h"

#include <QFileInfo>
#include <QSaveFile>

#include <span>
#include <utility>

namespace {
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
Falha ErroDeGravacao(const QSaveFile& arquivo, const QString& destino, qint64 tamanho)
{
    if (FaltouEspaco(arquivo))
        return {SemEspacoEmDisco(QFileInfo(destino).absolutePath(), arquivo.errorString(), tamanho)};
    return {QStringLiteral("erro ao gravar o arquivo %1: %2").arg(destino, arquivo.errorString())};
}
}

ContaFtp::ContaFtp(PedidoFtp pedido) : pedido_(std::move(pedido))
{
}

ListagemRemota ContaFtp::lista()
{
    const Resultado<QByteArray> base = BaseDoServidor(pedido_);
    if (!base)
        return {base.falha(), {}, {}};
    ServidorFtp s(pedido_, *base);
    if (!s.handle())
        return {SemBiblioteca(), {}, {}};
    curl_easy_setopt(s.handle(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    const Resultado<QByteArray> nomes = s.Lista(nullptr, true);
    if (!nomes)
        return {nomes.falha(), {}, {}};
    ListagemRemota listagem{{}, {}, {}};
    // The sizes, where a long listing gives them; a server without one still
    // lists its names.
    QByteArray longa;
    static const char* const ComandosFtp[] = {"MLSD", "LIST"};
    static const char* const ComandosSftp[] = {nullptr};
    for (const char* comando : s.sftp() ? std::span<const char* const>(ComandosSftp) : std::span<const char* const>(ComandosFtp))
        if (Resultado<QByteArray> lida = s.Lista(comando, false)) {
            longa = std::move(*lida);
            break;
        }
    for (QByteArray linha : nomes->split('\n')) {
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
    return listagem;
}

ResultadoTransferencia ContaFtp::busca(const ArquivoRemoto& remoto, const QString& destino, const AoReceber& aoReceber)
{
    const QString& nome = remoto.nome;
    const Resultado<QByteArray> base = BaseDoServidor(pedido_);
    if (!base)
        return base.falha();
    // The local file is replaced only by a whole copy.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly))
        return Falha{QStringLiteral("não foi possível criar o arquivo %1: %2").arg(destino, arquivo.errorString())};
    ServidorFtp s(pedido_, *base);
    CURL* c = s.handle();
    if (!c)
        return SemBiblioteca();
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &GravaNoArquivo);
    Recepcao recepcao{&arquivo, &aoReceber};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recepcao);
    if (const Resultado<> executado = s.Executa(s.Url(nome)); !executado) {
        // Read before the copy is dropped: cancelling is itself an error of the
        // file ("Writing canceled by application") and would hide both reasons.
        // libcurl's write error is this side's only when the file refused the
        // bytes; anything else is the server's or the line's.
        const Falha motivo = recepcao.falhou && s.sessao().UltimoCodigo() == CURLE_WRITE_ERROR
                                 ? ErroDeGravacao(arquivo, destino, remoto.tamanho)
                                 : MotivoDoServidor(s, executado.falha());
        arquivo.cancelWriting();
        return motivo;
    }
    if (!arquivo.commit())
        return ErroDeGravacao(arquivo, destino, remoto.tamanho);
    return Transferido();
}

ResultadoTransferencia ContaFtp::apaga(const ArquivoRemoto& remoto)
{
    const QString& nome = remoto.nome;
    const Resultado<QByteArray> base = BaseDoServidor(pedido_);
    if (!base)
        return base.falha();
    ServidorFtp s(pedido_, *base);
    if (!s.handle())
        return SemBiblioteca();
    curl_easy_setopt(s.handle(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    if (const Resultado<> apagado = s.Comandos({s.ComandoApaga(nome)}); !apagado)
        return apagado.falha();
    return Transferido();
}
