// The destinations' contract cases against the destination held in memory
// (apoio/DestinoNaMemoria.h) alone: no server, no Firebird, no display, so they
// run in the fast tier. The cases are the suite's own source, compiled here
// without its peers; the stand-in answers them through the same shared rules as
// the real destinations, which is what lets the logic tested over it stand for
// theirs.
#define VAULTRUN_CONTRATO_SO_NA_MEMORIA
// The peers' adapters come with the suite's source; none is instantiated here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "test_contrato_destinos.cpp"
#pragma GCC diagnostic pop

#include "apoio/DestinoNaMemoria.h"

namespace {

// Each test's server folder, by the folder the suite keeps that test's received
// files under: what the suite plants, reads back and deletes behind the
// destination's back.
QMap<QString, std::shared_ptr<PastaNaMemoria>> PastasDosTestes;

Par ParNaMemoria()
{
    Par par;
    par.nome = "S3";
    par.textoOk = "S3 OK";
    par.senhaRecusada = "o servidor na memória recusou a senha";
    par.ativa = [](const QString& pasta) {
        const auto servidor = std::make_shared<PastaNaMemoria>(PastaNaMemoria{{}, SenhaCerta});
        PastasDosTestes.insert(pasta, servidor);
        return IniciaServidorNaMemoria(servidor);
    };
    par.conta = [](Configuracao& cfg, int porta, const QByteArray& senha) {
        cfg.S3.S3URL = QStringLiteral("memoria://127.0.0.1:%1").arg(porta);
        cfg.S3.S3Bucket = QStringLiteral("copias");
        cfg.S3.S3Chave = QStringLiteral("VAULTRUNTESTE");
        cfg.S3.S3Segredo = senha;
    };
    par.cria = [](const QString& arquivo, TemposLimite) { return std::make_unique<DestinoNaMemoria>(arquivo); };
    par.recebido = [](const QString& pasta, const QString& nome) -> std::optional<QByteArray> {
        const auto servidor = PastasDosTestes.value(pasta);
        if (!servidor || !servidor->arquivos.contains(nome))
            return std::nullopt;
        return servidor->arquivos.value(nome);
    };
    par.guardados = [](const QString& pasta) { return pasta; };
    par.poe = [](const QString& pasta, const QString& nome, const QByteArray& bytes) {
        const auto servidor = PastasDosTestes.value(pasta);
        if (servidor)
            servidor->arquivos.insert(nome, bytes);
        return bool(servidor);
    };
    par.nomes = [](const QString& pasta) {
        const auto servidor = PastasDosTestes.value(pasta);
        return servidor ? QStringList(servidor->arquivos.keys()) : QStringList{};
    };
    par.tira = [](const QString& pasta, const QString& nome) {
        const auto servidor = PastasDosTestes.value(pasta);
        return servidor && servidor->arquivos.remove(nome) > 0;
    };
    return par;
}

INSTANTIATE_TEST_SUITE_P(NaMemoria, ContratoDestino, ::testing::Values(ParNaMemoria()),
                         [](const auto&) { return std::string("NaMemoria"); });

}  // namespace
