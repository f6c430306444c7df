#include "destinos/ftp/ServidorFtp.h"

#include "destinos/ftp/FalhaSftp.h"
#include "transferencias/Url.h"
#include "plataforma/TextoLocal.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <optional>
#include <span>
#include <utility>

namespace {
size_t Guarda(char* dados, size_t tamanho, size_t itens, void* destino)
{
    static_cast<QByteArray*>(destino)->append(dados, static_cast<qsizetype>(tamanho * itens));
    return tamanho * itens;
}

size_t Descarta(char*, size_t tamanho, size_t itens, void*)
{
    return tamanho * itens;
}

// The host key as ssh shows it: "SHA256:" + the digest of the key blob in base64
// without padding.
int ConfereChave(void* dados, int, const char* chave, size_t tamanho)
{
    auto* c = static_cast<ConferenciaChave*>(dados);
    const QByteArray hash
        = QCryptographicHash::hash(QByteArrayView(chave, static_cast<qsizetype>(tamanho)), QCryptographicHash::Sha256);
    c->vista = QStringLiteral("SHA256:") + QString::fromLatin1(hash.toBase64(QByteArray::OmitTrailingEquals));
    if (!c->esperada.isEmpty() && c->vista != c->esperada)
        return CURLKHMATCH_MISMATCH;
    return CURLKHMATCH_OK;
}
}

ServidorFtp::ServidorFtp(const PedidoFtp& p, QByteArray base) : p_(p), base_(std::move(base))
{
    c_ = sessao_.handle();
    if (!c_)
        return;
    curl_easy_setopt(c_, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c_, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    // libcurl keeps its own copy of every string option.
    curl_easy_setopt(c_, CURLOPT_USERNAME, ParaTextoLocal(p.usuario).constData());
    if (p.protocolo == ProtocoloFtp::Sftp) {
        conferencia_.esperada = p.chaveServidor;
        curl_easy_setopt(c_, CURLOPT_SSH_HOSTKEYFUNCTION, &ConfereChave);
        curl_easy_setopt(c_, CURLOPT_SSH_HOSTKEYDATA, &conferencia_);
        if (p.chave.isEmpty()) {
            curl_easy_setopt(c_, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD));
            curl_easy_setopt(c_, CURLOPT_PASSWORD, p.senha.constData());
        }
        else {
            curl_easy_setopt(c_, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY));
            curl_easy_setopt(c_, CURLOPT_SSH_PRIVATE_KEYFILE, QFile::encodeName(p.chave).constData());
            // Empty: libssh2 derives the public key from the private one.
            curl_easy_setopt(c_, CURLOPT_SSH_PUBLIC_KEYFILE, "");
            if (!p.senha.isEmpty())
                curl_easy_setopt(c_, CURLOPT_KEYPASSWD, p.senha.constData());
        }
    }
    else {
        curl_easy_setopt(c_, CURLOPT_PASSWORD, p.senha.constData());
        if (p.protocolo == ProtocoloFtp::Ftps) {
            // Nothing, not even the user name, goes out before TLS is up, and
            // TLS is up only with a certificate vouched for or pinned: the
            // check ends the handshake itself, before USER is ever written.
            curl_easy_setopt(c_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curl_easy_setopt(c_, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
            certificado_.host = p.host;
            certificado_.esperado = p.certificadoServidor;
            certificado_.doBackup = p.certificadoDoBackup;
            // Where the check cannot be installed, libcurl's own verification
            // stays on: only an authority's certificate gets in.
            ConfereCertificado(c_, &certificado_);
        }
        if (p.ativo)
            curl_easy_setopt(c_, CURLOPT_FTPPORT, "-");
    }
    sessao_.DefineTempos(p.tempos);
}

// The server was refused for who it is (another host key or certificate):
// nothing more is asked of it.

// The URL of a file of the folder; of the folder itself for an empty name.
QByteArray ServidorFtp::Url(const QString& nome) const
{
    QString caminho = p_.pasta.isEmpty() ? nome : p_.pasta + QLatin1Char('/') + nome;
    if (sftp() && !caminho.startsWith(QLatin1Char('/')))
        return base_ + "/~/" + CodificaCaminho(caminho);  // under the log-in folder
    return base_ + '/' + CodificaCaminho(caminho);
}

// A file's path in an SFTP quote command, quoted.
QByteArray ServidorFtp::CaminhoSftp(const QString& nome) const
{
    // A relative path is taken from the log-in folder by the server.
    const QString caminho = p_.pasta.isEmpty() ? nome : p_.pasta + QLatin1Char('/') + nome;
    QByteArray b = ParaTextoLocal(caminho);
    b.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + b + '"';
}

// Runs `url` with the handle's options of the moment.
Resultado<> ServidorFtp::Executa(const QByteArray& url)
{
    curl_easy_setopt(c_, CURLOPT_URL, url.constData());
    const Resultado<> executado = sessao_.Executa();
    if (!conferencia_.vista.isEmpty() && conferencia_.esperada.isEmpty() && p_.aoFixarChave) {
        conferencia_.esperada = conferencia_.vista;
        p_.aoFixarChave(conferencia_.vista);
    }
    if (certificado_.novo) {
        certificado_.novo = false;
        if (p_.aoFixarCertificado)
            p_.aoFixarCertificado(certificado_.esperado);
    }
    if (executado)
        return executado;
    const Falha& erro = executado.falha();
    if (certificado_.recusado)
        return Falha{FalhaCertificado(certificado_), {}};
    if (chaveMudou() && p_.chaveDoBackup)
        return Falha{QStringLiteral("a chave do servidor SFTP mudou (o servidor mostrou %1, a guardada pelo backup em estado.ini "
                               "é %2); nada foi enviado. Se a troca é legítima, confira a nova chave e grave-a em "
                               "FTPHostKey com o Zozedad para aceitá-la")
                    .arg(conferencia_.vista, conferencia_.esperada),
                {}};
    if (chaveMudou())
        return Falha{QStringLiteral("a chave do servidor SFTP mudou (o servidor mostrou %1, a guardada em FTPHostKey é %2); "
                               "nada foi enviado. Se a troca é legítima, apague FTPHostKey para aceitar a nova chave")
                    .arg(conferencia_.vista, conferencia_.esperada),
                {}};
    if (sftp())
        return ExplicaFalhaSftp({sessao_.UltimoCodigo(), erro, sessao_.Notas(), !conferencia_.vista.isEmpty(),
                                 enviando_, p_.usuario, p_.chave});
    if (sessao_.UltimoCodigo() == CURLE_USE_SSL_FAILED)
        return Falha{QStringLiteral("o servidor não oferece TLS (FTPS); nada foi enviado"), erro.original};
    return erro;
}

void ServidorFtp::PreparaEnvio(Leitura& leitura, qint64 tamanho)
{
    curl_easy_setopt(c_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
    curl_easy_setopt(c_, CURLOPT_READFUNCTION, &Le);
    curl_easy_setopt(c_, CURLOPT_READDATA, &leitura);
}

// Executa for the request that carries the archive's data.
Resultado<> ServidorFtp::Envia(const QByteArray& url)
{
    enviando_ = true;
    Resultado<> enviado = Executa(url);
    enviando_ = false;
    return enviado;
}

// Server commands run in the folder after a request without data: FTP's
// RNFR/DELE, SFTP's rename/rm.
Resultado<> ServidorFtp::Comandos(const QList<QByteArray>& comandos)
{
    ListaCurl lista;
    for (const QByteArray& c : comandos)
        lista.lista = curl_slist_append(lista.lista, c.constData());
    curl_easy_setopt(c_, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c_, CURLOPT_POSTQUOTE, lista.lista);
    Resultado<> feito = Executa(Url({}));
    curl_easy_setopt(c_, CURLOPT_POSTQUOTE, nullptr);
    return feito;
}

// The command that deletes `nome` from the folder, for Comandos.
QByteArray ServidorFtp::ComandoApaga(const QString& nome) const
{
    return sftp() ? "rm " + CaminhoSftp(nome) : "DELE " + ParaTextoLocal(nome);
}

// The folder's listing: `comando` is "MLSD", "LIST" (FTP) or empty (SFTP's
// long names); names only with `soNomes`.
Resultado<QByteArray> ServidorFtp::Lista(const char* comando, bool soNomes)
{
    QByteArray saida;
    curl_easy_setopt(c_, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c_, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c_, CURLOPT_DIRLISTONLY, soNomes ? 1L : 0L);
    curl_easy_setopt(c_, CURLOPT_CUSTOMREQUEST, comando);
    curl_easy_setopt(c_, CURLOPT_WRITEFUNCTION, &Guarda);
    curl_easy_setopt(c_, CURLOPT_WRITEDATA, &saida);
    QByteArray url = Url({});
    if (!url.endsWith('/'))
        url += '/';
    const Resultado<> lida = Executa(url);
    curl_easy_setopt(c_, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c_, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(c_, CURLOPT_WRITEFUNCTION, &Descarta);
    curl_easy_setopt(c_, CURLOPT_WRITEDATA, nullptr);
    if (!lida)
        return lida.falha();
    return saida;
}

bool ServidorFtp::certificadoGarantido() const
{
    return Garantido(certificado_);
}

bool ServidorFtp::recusado() const
{
    return certificado_.recusado || chaveMudou();
}

// A server that showed no key (down, port closed, not SSH) changed nothing.
bool ServidorFtp::chaveMudou() const
{
    return sftp() && !conferencia_.esperada.isEmpty() && !conferencia_.vista.isEmpty()
        && conferencia_.vista != conferencia_.esperada;
}

size_t Le(char* destino, size_t tamanho, size_t itens, void* dados)
{
    auto* l = static_cast<Leitura*>(dados);
    const qint64 lidos = l->arquivo->read(destino, static_cast<qint64>(tamanho * itens));
    if (lidos < 0) {
        l->falhou = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(lidos);
}

qint64 TamanhoNaListagem(const QByteArray& listagem, const QString& nome)
{
    static const QRegularExpression ls(
        QStringLiteral("^-\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\S+\\s+\\S+\\s(.*)$"));
    for (QByteArray linha : listagem.split('\n')) {
        while (linha.endsWith('\r'))
            linha.chop(1);
        const QString texto = DeTextoLocal(linha);
        const qsizetype fim = texto.indexOf(QStringLiteral("; "));
        if (fim > 0 && texto.left(fim).contains(QLatin1Char('='))) {
            if (texto.mid(fim + 2) != nome)
                continue;
            for (const QString& fato : texto.left(fim).split(QLatin1Char(';')))
                if (fato.startsWith(QStringLiteral("size="), Qt::CaseInsensitive))
                    return fato.mid(5).toLongLong();
            continue;
        }
        const auto m = ls.match(texto);
        if (m.hasMatch() && m.captured(2) == nome)
            return m.captured(1).toLongLong();
    }
    return -1;
}

Resultado<qint64> TamanhoGuardado(ServidorFtp& s, const QString& nome)
{
    CURL* c = s.handle();
    if (!s.sftp()) {
        // Same connection, no data: libcurl sends SIZE for the file.
        curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        if (const Resultado<> perguntado = s.Executa(s.Url(nome)); !perguntado)
            return perguntado.falha();
        curl_off_t guardado = -1;
        curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &guardado);
        if (guardado >= 0)
            return guardado;
    }
    // A server without SIZE: the folder listing says it.
    // The last listing's failure, when it failed, is the reason; one that
    // worked and did not show the file leaves the plain sentence.
    std::optional<Falha> ultima;
    static const char* const ComandosFtp[] = {"MLSD", "LIST"};
    static const char* const ComandosSftp[] = {nullptr};
    for (const char* comando : s.sftp() ? std::span<const char* const>(ComandosSftp) : std::span<const char* const>(ComandosFtp)) {
        const Resultado<QByteArray> listagem = s.Lista(comando, false);
        ultima = listagem.falhaSeHouver();
        if (const qint64 tamanho = listagem ? TamanhoNaListagem(*listagem, nome) : -1; tamanho >= 0)
            return tamanho;
    }
    if (ultima)
        return *ultima;
    return Falha{QStringLiteral("o servidor não informa o tamanho do arquivo (nem SIZE nem a listagem da pasta)"), {}};
}

Resultado<QByteArray> BaseDoServidor(const PedidoFtp& p)
{
    const auto base = UrlServidor(p.protocolo == ProtocoloFtp::Sftp ? "sftp" : "ftp", p.host, p.porta);
    if (!base)
        return Falha{QStringLiteral("servidor ou porta inválidos: \"%1\", porta %2").arg(p.host).arg(p.porta)};
    if (p.protocolo == ProtocoloFtp::Sftp && !p.chave.isEmpty())
        if (const QString problema = ProblemaArquivoChave(p.chave); !problema.isEmpty())
            return Falha{problema};
    return *base;
}

Falha SemBiblioteca()
{
    return {QStringLiteral("não foi possível iniciar a biblioteca de transferência")};
}
