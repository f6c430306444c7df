#include "transferencias/EnvioFtp.h"

#include "arquivos/Poda.h"
#include "transferencias/CertificadoFtps.h"
#include "transferencias/FalhaSftp.h"
#include "transferencias/Url.h"
#include "plataforma/TextoLocal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <span>

namespace {
const QString Ok = QStringLiteral("; FTP OK");
QString Falha(QString texto)
{
    // libcurl names some failures "FTP: ..." already.
    if (texto.startsWith(QLatin1String("FTP: ")))
        texto.remove(0, 5);
    return QStringLiteral("; FTP: ") + texto;
}

// Feeds libcurl from the archive; a read error ends the upload instead of sending
// a short file as if it were whole.
struct Leitura {
    QFile* arquivo;
    bool falhou = false;
};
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
struct ConferenciaChave {
    QString esperada;
    QString vista;
};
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

// The size of `nome` in a folder listing: MLSD facts ("size=N;...; nome") or a
// Unix "ls -l" line (LIST, and SFTP's long names). -1 when it is not there.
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

// The date and time in an archive's name ("...-dd-mm-yyyy-hhnn.bkp.zip") as
// "yyyymmddhhnn", which sorts as the dates do.
QString DataDoNome(const QString& nome)
{
    const QString d = nome.chopped(8).right(15);  // dd-mm-yyyy-hhnn
    return d.mid(6, 4) + d.mid(3, 2) + d.left(2) + d.mid(11, 4);
}

// One connection for every request of an upload: the archive, the size check,
// the rename, the pruning.
class Servidor {
public:
    Servidor(const PedidoFtp& p, QByteArray base) : p_(p), base_(std::move(base))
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
                // Where the check cannot be installed, libcurl's own verification
                // stays on: only an authority's certificate gets in.
                ConfereCertificado(c_, &certificado_);
            }
            if (p.ativo)
                curl_easy_setopt(c_, CURLOPT_FTPPORT, "-");
        }
        sessao_.DefineTempos(p.tempos);
    }

    bool sftp() const { return p_.protocolo == ProtocoloFtp::Sftp; }
    bool certificadoGarantido() const { return Garantido(certificado_); }
    // The server was refused for who it is (another host key or certificate):
    // nothing more is asked of it.
    bool recusado() const { return certificado_.recusado || chaveMudou(); }
    CURL* handle() const { return c_; }
    SessaoCurl& sessao() { return sessao_; }

    // The URL of a file of the folder; of the folder itself for an empty name.
    QByteArray Url(const QString& nome) const
    {
        QString caminho = p_.pasta.isEmpty() ? nome : p_.pasta + QLatin1Char('/') + nome;
        if (sftp() && !caminho.startsWith(QLatin1Char('/')))
            return base_ + "/~/" + CodificaCaminho(caminho);  // under the log-in folder
        return base_ + '/' + CodificaCaminho(caminho);
    }

    // A file's path in an SFTP quote command, quoted.
    QByteArray CaminhoSftp(const QString& nome) const
    {
        // A relative path is taken from the log-in folder by the server.
        const QString caminho = p_.pasta.isEmpty() ? nome : p_.pasta + QLatin1Char('/') + nome;
        QByteArray b = ParaTextoLocal(caminho);
        b.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + b + '"';
    }

    // Runs `url` with the handle's options of the moment; the text of a failure.
    QString Executa(const QByteArray& url)
    {
        curl_easy_setopt(c_, CURLOPT_URL, url.constData());
        QString erro = sessao_.Executa();
        if (!conferencia_.vista.isEmpty() && conferencia_.esperada.isEmpty() && p_.aoFixarChave) {
            conferencia_.esperada = conferencia_.vista;
            p_.aoFixarChave(conferencia_.vista);
        }
        if (certificado_.novo) {
            certificado_.novo = false;
            if (p_.aoFixarCertificado)
                p_.aoFixarCertificado(certificado_.esperado);
        }
        if (erro.isEmpty())
            return erro;
        if (certificado_.recusado)
            return FalhaCertificado(certificado_);
        if (chaveMudou())
            return QStringLiteral("a chave do servidor SFTP mudou (o servidor mostrou %1, a guardada em FTPHostKey é %2); "
                                  "nada foi enviado. Se a troca é legítima, apague FTPHostKey para aceitar a nova chave")
                .arg(conferencia_.vista, conferencia_.esperada);
        if (sftp())
            return ExplicaFalhaSftp({sessao_.UltimoCodigo(), erro, sessao_.Notas(), !conferencia_.vista.isEmpty(),
                                     enviando_, p_.usuario, p_.chave});
        if (sessao_.UltimoCodigo() == CURLE_USE_SSL_FAILED)
            return QStringLiteral("o servidor não oferece TLS (FTPS); nada foi enviado (%1)").arg(erro);
        return erro;
    }

    // Executa for the request that carries the archive's data.
    QString Envia(const QByteArray& url)
    {
        enviando_ = true;
        const QString erro = Executa(url);
        enviando_ = false;
        return erro;
    }

    // Server commands run in the folder after a request without data: FTP's
    // RNFR/DELE, SFTP's rename/rm.
    QString Comandos(const QList<QByteArray>& comandos)
    {
        ListaCurl lista;
        for (const QByteArray& c : comandos)
            lista.lista = curl_slist_append(lista.lista, c.constData());
        curl_easy_setopt(c_, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(c_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c_, CURLOPT_POSTQUOTE, lista.lista);
        const QString erro = Executa(Url({}));
        curl_easy_setopt(c_, CURLOPT_POSTQUOTE, nullptr);
        return erro;
    }

    // The command that deletes `nome` from the folder, for Comandos.
    QByteArray ComandoApaga(const QString& nome) const
    {
        return sftp() ? "rm " + CaminhoSftp(nome) : "DELE " + ParaTextoLocal(nome);
    }

    // The folder's listing: `comando` is "MLSD", "LIST" (FTP) or empty (SFTP's
    // long names); names only with `soNomes`.
    QString Lista(const char* comando, bool soNomes, QByteArray* saida)
    {
        saida->clear();
        curl_easy_setopt(c_, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(c_, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(c_, CURLOPT_DIRLISTONLY, soNomes ? 1L : 0L);
        curl_easy_setopt(c_, CURLOPT_CUSTOMREQUEST, comando);
        curl_easy_setopt(c_, CURLOPT_WRITEFUNCTION, &Guarda);
        curl_easy_setopt(c_, CURLOPT_WRITEDATA, saida);
        QByteArray url = Url({});
        if (!url.endsWith('/'))
            url += '/';
        const QString erro = Executa(url);
        curl_easy_setopt(c_, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(c_, CURLOPT_DIRLISTONLY, 0L);
        curl_easy_setopt(c_, CURLOPT_WRITEFUNCTION, &Descarta);
        curl_easy_setopt(c_, CURLOPT_WRITEDATA, nullptr);
        return erro;
    }

private:
    // A key was shown and it is not the pinned one. A server that showed none
    // (down, port closed, not SSH) changed nothing.
    bool chaveMudou() const
    {
        return sftp() && !conferencia_.esperada.isEmpty() && !conferencia_.vista.isEmpty()
            && conferencia_.vista != conferencia_.esperada;
    }

    const PedidoFtp& p_;
    QByteArray base_;
    SessaoCurl sessao_;
    CURL* c_ = nullptr;
    ConferenciaChave conferencia_;
    ConferenciaCertificado certificado_;
    bool enviando_ = false;
};

// The stored size of `nome`: SIZE (FTP), else the folder listing. -1 with the
// reason in `erro` when no way gives it.
qint64 TamanhoGuardado(Servidor& s, const QString& nome, QString* erro)
{
    CURL* c = s.handle();
    if (!s.sftp()) {
        // Same connection, no data: libcurl sends SIZE for the file.
        curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        *erro = s.Executa(s.Url(nome));
        if (!erro->isEmpty())
            return -1;
        curl_off_t guardado = -1;
        curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &guardado);
        if (guardado >= 0)
            return guardado;
    }
    // A server without SIZE: the folder listing says it.
    QByteArray listagem;
    static const char* const ComandosFtp[] = {"MLSD", "LIST"};
    static const char* const ComandosSftp[] = {nullptr};
    for (const char* comando : s.sftp() ? std::span<const char* const>(ComandosSftp) : std::span<const char* const>(ComandosFtp)) {
        *erro = s.Lista(comando, false, &listagem);
        const qint64 tamanho = erro->isEmpty() ? TamanhoNaListagem(listagem, nome) : -1;
        if (tamanho >= 0) {
            erro->clear();
            return tamanho;
        }
    }
    if (erro->isEmpty())
        *erro = QStringLiteral("o servidor não informa o tamanho do arquivo (nem SIZE nem a listagem da pasta)");
    return -1;
}

// Tidies the folder after a verified upload of `enviado`: deletes the partial
// uploads that earlier runs of this database left behind when they were killed
// (never one of a run that started after this one, which may still be writing
// it) and, with `copias` > 0, the oldest archives so that `copias` remain,
// `enviado` among them. Names are compared with case, as FTP and SFTP servers
// compare them: SMALL's pruning leaves small's archives alone. Empty text, or
// why it could not.
QString PodaRemota(Servidor& s, const PedidoFtp& p, const QString& enviado)
{
    QByteArray nomes;
    const QString erro = s.Lista(nullptr, true, &nomes);
    // A folder that may be written but not listed (a drop box) is no failure of
    // what the settings asked when they keep every archive.
    if (!erro.isEmpty())
        return p.copias > 0 ? QStringLiteral("a pasta não pôde ser listada: ") + erro : QString();
    const QRegularExpression arquivo(QRegularExpression::wildcardToRegularExpression(PadraoArquivos(p.nomeBanco)));
    const QRegularExpression parcial(QRegularExpression::wildcardToRegularExpression(NomeTemporarioFtp(PadraoArquivos(p.nomeBanco))));
    QStringList arquivos, parciais;
    for (QByteArray linha : nomes.split('\n')) {
        while (linha.endsWith('\r'))
            linha.chop(1);
        const QString nome = QFileInfo(DeTextoLocal(linha)).fileName();
        // The archive just sent stays whatever the dates of the others.
        if (arquivo.match(nome).hasMatch() && nome != enviado && !arquivos.contains(nome))
            arquivos << nome;
        else if (parcial.match(nome).hasMatch() && nome != NomeTemporarioFtp(enviado) && !parciais.contains(nome)
                 && DataDoNome(nome.chopped(NomeTemporarioFtp({}).size())) <= DataDoNome(enviado))
            parciais << nome;
    }
    // Newest first, by the date in the name (the server's file times say when it
    // was uploaded, not when the backup was made).
    std::sort(arquivos.begin(), arquivos.end(), [](const QString& a, const QString& b) {
        const QString da = DataDoNome(a), db = DataDoNome(b);
        return da != db ? da > db : a > b;
    });
    QStringList apagar = parciais;
    if (p.copias > 0)
        apagar += arquivos.mid(p.copias - 1);
    QStringList falhas;
    for (const QString& nome : apagar) {
        const QString e = s.Comandos({s.ComandoApaga(nome)});
        if (!e.isEmpty())
            falhas << nome + QStringLiteral(": ") + e;
    }
    if (!falhas.isEmpty())
        return QStringLiteral("não foi possível apagar ") + falhas.join(QStringLiteral(", "));
    return {};
}
}

namespace {
// An SFTP key file that is not there or cannot be read is told as such, before
// any connection: libssh2 would only make it one more "Authentication failure".
QString ProblemaChave(const PedidoFtp& p)
{
    if (p.protocolo != ProtocoloFtp::Sftp || p.chave.isEmpty())
        return {};
    return ProblemaArquivoChave(p.chave);
}

// Each protocol with its name in FTPProt: read one way, shown the other.
struct NomeDeProtocolo {
    ProtocoloFtp protocolo;
    const char* nome;
};
constexpr NomeDeProtocolo NomesDeProtocolo[] = {
    {ProtocoloFtp::Ftp, "FTP"},
    {ProtocoloFtp::Ftps, "FTPS"},
    {ProtocoloFtp::Sftp, "SFTP"},
};
}

std::optional<ProtocoloFtp> LeProtocoloFtp(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty())
        return ProtocoloFtp::Ftp;
    for (const NomeDeProtocolo& n : NomesDeProtocolo)
        if (t == QLatin1String(n.nome))
            return n.protocolo;
    return std::nullopt;
}

QString NomeProtocoloFtp(ProtocoloFtp protocolo)
{
    for (const NomeDeProtocolo& n : NomesDeProtocolo)
        if (n.protocolo == protocolo)
            return QLatin1String(n.nome);
    return QStringLiteral("FTP");
}

QString NomeTemporarioFtp(const QString& nome)
{
    return nome + QStringLiteral(".parcial");
}

QString EnviaFtp(const PedidoFtp& pedido)
{
    QFile arquivo(pedido.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Falha(QStringLiteral("não foi possível abrir o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString()));
    const qint64 tamanho = arquivo.size();

    const bool sftp = pedido.protocolo == ProtocoloFtp::Sftp;
    const auto base = UrlServidor(sftp ? "sftp" : "ftp", pedido.host, pedido.porta);
    if (!base)
        return Falha(QStringLiteral("servidor ou porta inválidos: \"%1\", porta %2").arg(pedido.host).arg(pedido.porta));
    if (const QString problema = ProblemaChave(pedido); !problema.isEmpty())
        return Falha(problema);
    const QString nome = QFileInfo(pedido.arquivo).fileName();
    const QString temporario = NomeTemporarioFtp(nome);

    Servidor s(pedido, *base);
    CURL* c = s.handle();
    if (!c)
        return Falha(QStringLiteral("não foi possível iniciar a biblioteca de transferência"));
    Leitura leitura{&arquivo};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    s.sessao().DefineProgresso(pedido.progresso, tamanho, sftp ? QByteArray() : QByteArray("STOR "));

    // The archive's name only ever holds a whole, checked copy; what a failure
    // leaves behind under the temporary name is removed when the server lets us.
    const auto apagaTemporario = [&] {
        s.Comandos({"*" + s.ComandoApaga(temporario)});
    };
    QString erro = s.Envia(s.Url(temporario));
    s.sessao().DesligaProgresso();
    if (leitura.falhou) {
        apagaTemporario();
        return Falha(QStringLiteral("erro ao ler o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString()));
    }
    if (!erro.isEmpty()) {
        if (!s.recusado())
            apagaTemporario();
        return Falha(erro);
    }

    const qint64 guardado = TamanhoGuardado(s, temporario, &erro);
    if (guardado < 0) {
        apagaTemporario();
        return Falha(QStringLiteral("o tamanho do arquivo no servidor não pôde ser conferido: ") + erro);
    }
    if (guardado != tamanho) {
        apagaTemporario();
        return Falha(QStringLiteral("o servidor guardou %1 de %2 bytes do arquivo").arg(guardado).arg(tamanho));
    }

    // SFTP's rename does not replace a file (OpenSSH): a same-named copy of
    // this very run goes first.
    erro = s.sftp() ? s.Comandos({"*rm " + s.CaminhoSftp(nome), "rename " + s.CaminhoSftp(temporario) + ' ' + s.CaminhoSftp(nome)})
                    : s.Comandos({"RNFR " + ParaTextoLocal(temporario), "RNTO " + ParaTextoLocal(nome)});
    if (!erro.isEmpty()) {
        apagaTemporario();
        return Falha(QStringLiteral("o arquivo enviado não pôde receber seu nome: ") + erro);
    }

    if (const QString poda = PodaRemota(s, pedido, nome); !poda.isEmpty())
        return Ok + QStringLiteral("; poda remota: ") + poda;
    return Ok;
}

QString ProvaContaFtp(const PedidoFtp& pedido, bool* certificadoGarantido)
{
    QFile arquivo(pedido.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("não foi possível abrir o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString());
    const qint64 tamanho = arquivo.size();
    const bool sftp = pedido.protocolo == ProtocoloFtp::Sftp;
    const auto base = UrlServidor(sftp ? "sftp" : "ftp", pedido.host, pedido.porta);
    if (!base)
        return QStringLiteral("servidor ou porta inválidos: \"%1\", porta %2").arg(pedido.host).arg(pedido.porta);
    if (const QString problema = ProblemaChave(pedido); !problema.isEmpty())
        return problema;
    const QString nome = QFileInfo(pedido.arquivo).fileName();

    Servidor s(pedido, *base);
    CURL* c = s.handle();
    if (!c)
        return QStringLiteral("não foi possível iniciar a biblioteca de transferência");
    // A folder the test would make is a folder it leaves behind.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));

    // The listing logs in and enters the folder without writing anything.
    QByteArray nomes;
    QString erro = s.Lista(nullptr, true, &nomes);
    if (!erro.isEmpty()) {
        switch (s.sessao().UltimoCodigo()) {
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return QStringLiteral("a pasta \"%1\" não pôde ser aberta no servidor: %2").arg(pedido.pasta, erro);
        case CURLE_LOGIN_DENIED:
            // SFTP's text names its cause already (password, key, passphrase).
            return s.sftp() ? erro : QStringLiteral("o servidor recusou o usuário e a senha: ") + erro;
        default:
            return erro;
        }
    }
    if (certificadoGarantido)
        *certificadoGarantido = s.certificadoGarantido();

    Leitura leitura{&arquivo};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    const auto apaga = [&](bool relevaFalha) {
        const QByteArray marca = relevaFalha ? "*" : "";
        return s.Comandos({marca + s.ComandoApaga(nome)});
    };
    erro = s.Envia(s.Url(nome));
    if (leitura.falhou || !erro.isEmpty()) {
        if (!s.recusado())
            apaga(true);
        if (leitura.falhou)
            return QStringLiteral("erro ao ler o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString());
        return QStringLiteral("o arquivo de teste não pôde ser enviado: ") + erro;
    }
    const qint64 guardado = TamanhoGuardado(s, nome, &erro);
    if (guardado != tamanho) {
        apaga(true);
        if (guardado < 0)
            return QStringLiteral("o tamanho do arquivo de teste no servidor não pôde ser conferido: ") + erro;
        return QStringLiteral("o servidor guardou %1 de %2 bytes do arquivo de teste").arg(guardado).arg(tamanho);
    }
    erro = apaga(false);
    if (!erro.isEmpty())
        return QStringLiteral("o arquivo de teste %1 foi enviado mas não pôde ser apagado do servidor: %2").arg(nome, erro);
    return {};
}
