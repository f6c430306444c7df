#pragma once
// What the FTP upload and the e-mail share on top of a libcurl easy handle: its
// lifetime, the time-outs, the progress report with 64-bit counts, and the reason
// of a failure (the server's own reply when it refused a command).
#include "nucleo/Resultado.h"
#include "nucleo/Esperas.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <curl/curl.h>
#include <functional>

// Called with (0, total) once as the data starts to travel, then with the bytes
// sent so far each time that count grows. Runs on the calling thread, inside the
// transfer, so it may process pending window events.
using Progresso = std::function<void(qint64 enviado, qint64 total)>;

// Limits that end a transfer whose server stopped answering. The defaults suit a
// slow line; tests use a second or two (the installed program's, through Esperas).
struct TemposLimite {
    int conexaoSegundos = EsperaSegundos("CONEXAO", 30);  // to connect, greet and log in
    int paradaSegundos = EsperaSegundos("PARADA", 90);    // without a single byte moving, or waiting for a reply
};

// One easy handle. Not copyable: libcurl keeps pointers to it for its callbacks.
class SessaoCurl {
public:
    SessaoCurl();
    ~SessaoCurl();
    SessaoCurl(const SessaoCurl&) = delete;
    SessaoCurl& operator=(const SessaoCurl&) = delete;

    CURL* handle() const { return curl_; }

    void DefineTempos(const TemposLimite& tempos);

    // `total` is the byte count of the whole upload. `marcaInicio` is the command
    // whose sending starts the data transfer (for instance "STOR "); empty means
    // the data starts with the session.
    void DefineProgresso(Progresso progresso, qint64 total, const QByteArray& marcaInicio = {});
    void DesligaProgresso();

    // Runs the request set on the handle; when it failed, why: the server's refusal that ended it, as the original alone (its code
    // left out): the reply to the last command sent, or the one the server left
    // unread when it dropped the connection; else libcurl's description of the
    // failure as the original of MotivoCurl's sentence. A refusal that libcurl
    // went past (another command followed it) is not the failure's cause.
    Resultado<> Executa();

    // libcurl's code for the last Executa (CURLE_OK when it succeeded).
    CURLcode UltimoCodigo() const { return codigo_; }

    // One command of the last Executa and the reply that closed it, in the order
    // sent, so a caller can tell which of several alike commands was refused and
    // what was said before what. Only the command's word is kept: its arguments
    // may be credentials.
    struct Troca {
        QByteArray verbo;  // "RCPT", "STARTTLS", "AUTH"...; empty for a line that is no command (a login's answer)
        int codigo = 0;    // the reply's code; 0 when none came
        QString texto;     // the reply's text, its code left out
    };
    const QList<Troca>& Trocas() const { return trocas_; }
    // libcurl's own notes on the last Executa, one line each (what its SSH
    // library said of a key file, for one): the causes behind a failure whose
    // code covers several.
    const QStringList& Notas() const { return notas_; }

private:
    struct Resposta {
        int codigo = 0;
        QString texto;
    };

    static int AoProgredir(void* eu, curl_off_t, curl_off_t, curl_off_t, curl_off_t enviado);
    static size_t Descarta(char*, size_t tamanho, size_t itens, void*);
    static int AoDepurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* eu);
    static int AoAbrir(void* eu, curl_socket_t soquete, curlsocktype proposito);
    static int AoFechar(void* eu, curl_socket_t soquete);
    void LinhaRecebida(QByteArray linha);
    void RecebeLinhas(const QByteArray& dados);

    CURL* curl_ = nullptr;
    char erro_[CURL_ERROR_SIZE] = {};
    Progresso progresso_;
    qint64 total_ = 0;
    QByteArray marcaInicio_;
    bool iniciado_ = false;   // the data transfer has begun
    bool anunciado_ = false;  // (0, total) was reported
    qint64 ultimoEnviado_ = -1;
    // Replies are followed until QUIT is sent: the goodbye must not hide the
    // refusal that ended the session.
    bool encerrando_ = false;
    QStringList linhasAbertas_;  // lines of a multi-line reply still open
    Resposta ultima_;  // reply to the last command sent; none while one is awaited
    // What the server had sent but libcurl never read, taken in as libcurl closed
    // the control connection: a refusal written while the data still flowed (a
    // size limit hit mid-upload) before the connection dropped.
    bool executando_ = false;
    curl_socket_t controle_ = CURL_SOCKET_BAD;  // the connection commands travel on
    QByteArray naoLido_;
    // libcurl keeps the first failure text of a transfer, even one it went past
    // (active mode notes one as it sets up the data connection): a text written
    // before the session moved on does not describe how it ended.
    bool erroEscrito_ = false;
    bool erroPassado_ = false;
    CURLcode codigo_ = CURLE_OK;  // libcurl's result of the last Executa
    QList<Troca> trocas_;
    QStringList notas_;
};

// A curl_slist freed when it goes out of scope.
struct ListaCurl {
    curl_slist* lista = nullptr;
    ListaCurl() = default;
    ListaCurl(const ListaCurl&) = delete;
    ListaCurl& operator=(const ListaCurl&) = delete;
    ~ListaCurl() { curl_slist_free_all(lista); }
};
