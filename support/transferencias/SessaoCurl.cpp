#include "transferencias/SessaoCurl.h"

#include "motivos/FrasesCurl.h"
#include "plataforma/Soquete.h"
#include "plataforma/TextoLocal.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cctype>

namespace {
// A reply line starts with three digits; a space (or nothing) after them closes the
// reply, a hyphen opens a multi-line one.
bool EhCodigo(const QByteArray& linha)
{
    return linha.size() >= 3 && std::isdigit(static_cast<unsigned char>(linha[0]))
        && std::isdigit(static_cast<unsigned char>(linha[1])) && std::isdigit(static_cast<unsigned char>(linha[2]));
}

// The first word of a command line when it looks like a protocol verb (capital
// letters only); otherwise empty: the line answers a challenge and may be a
// credential.
QByteArray Verbo(const QByteArray& comando)
{
    QByteArray palavra = comando.left(comando.indexOf(' ') < 0 ? comando.size() : comando.indexOf(' ')).trimmed();
    if (palavra.isEmpty() || palavra.size() > 10)
        return {};
    for (const char c : palavra)
        if (c < 'A' || c > 'Z')
            return {};
    return palavra;
}

// A transfer's notes are a few dozen lines; a runaway one keeps its first.
constexpr qsizetype LimiteNotas = 500;

// Texts end up on one line of the run log: control characters become blanks.
QString UmaLinha(QString texto)
{
    for (QChar& c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return texto.simplified();
}
}

SessaoCurl::SessaoCurl() : curl_(curl_easy_init())
{
    if (!curl_)
        return;
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, erro_);
    // Time-outs without signals: the program has other threads.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    // A control connection idle during a long upload must survive routers that drop
    // silent connections.
    curl_easy_setopt(curl_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl_, CURLOPT_TCP_KEEPIDLE, 60L);
    curl_easy_setopt(curl_, CURLOPT_TCP_KEEPINTVL, 30L);
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &SessaoCurl::AoDepurar);
    curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, &SessaoCurl::AoFechar);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, &SessaoCurl::AoAbrir);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, this);
    // Nothing comes down that the program wants: a size query's answer is read
    // through getinfo, not printed.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &SessaoCurl::Descarta);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &SessaoCurl::Descarta);
    DefineTempos({});
    DesligaProgresso();
}

SessaoCurl::~SessaoCurl()
{
    // Closes the cached connection politely (QUIT); the debug callback still runs
    // here, while this object is whole.
    if (curl_)
        curl_easy_cleanup(curl_);
}

void SessaoCurl::DefineTempos(const TemposLimite& tempos)
{
    if (!curl_)
        return;
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(tempos.conexaoSegundos));
    // An active-mode server must call back within the same limit.
    curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(tempos.conexaoSegundos) * 1000L);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(tempos.paradaSegundos));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(tempos.paradaSegundos));
}

void SessaoCurl::DefineProgresso(Progresso progresso, qint64 total, const QByteArray& marcaInicio)
{
    progresso_ = std::move(progresso);
    total_ = total;
    marcaInicio_ = marcaInicio;
    iniciado_ = marcaInicio.isEmpty();
    anunciado_ = false;
    ultimoEnviado_ = -1;
    if (!curl_)
        return;
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, progresso_ ? 0L : 1L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &SessaoCurl::AoProgredir);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
}

void SessaoCurl::DesligaProgresso()
{
    DefineProgresso({}, 0);
}

Resultado<> SessaoCurl::Executa()
{
    if (!curl_)
        return Falha{QStringLiteral("não foi possível iniciar a biblioteca de transferência"), {}};
    erro_[0] = '\0';
    ultima_ = {};
    linhasAbertas_.clear();
    encerrando_ = false;
    erroEscrito_ = erroPassado_ = false;
    naoLido_.clear();
    trocas_.clear();
    notas_.clear();
    executando_ = true;
    const CURLcode r = curl_easy_perform(curl_);
    executando_ = false;
    codigo_ = r;
    if (r == CURLE_OK)
        return {};
    // Only a reply the server wrote before it hung up counts: on an encrypted
    // connection the bytes left are not readable text and are not taken.
    if (ultima_.codigo < 400 && !encerrando_ && EhCodigo(naoLido_)) {
        // The first refusal among them: what follows it is the goodbye.
        linhasAbertas_.clear();
        const QList<QByteArray> linhas = naoLido_.split('\n');
        for (qsizetype i = 0; i < linhas.size() && ultima_.codigo < 400; ++i)
            if (!linhas[i].trimmed().isEmpty())
                LinhaRecebida(linhas[i]);
    }
    if (ultima_.codigo >= 400 && !ultima_.texto.isEmpty())
        return Falha{{}, ultima_.texto};
    const QString texto = UmaLinha(DeTextoLocal(erro_[0] && !erroPassado_ ? erro_ : curl_easy_strerror(r)));
    Falha motivo = MotivoCurl(FalhaDoHandle(curl_, r, texto));
    if (ultima_.codigo >= 400)  // a refusal without words: its code says it
        motivo.frase += QStringLiteral(" (o servidor respondeu com o código %1)").arg(ultima_.codigo);
    return motivo;
}

size_t SessaoCurl::Descarta(char*, size_t tamanho, size_t itens, void*)
{
    return tamanho * itens;
}

int SessaoCurl::AoProgredir(void* eu, curl_off_t, curl_off_t, curl_off_t, curl_off_t enviado)
{
    auto* s = static_cast<SessaoCurl*>(eu);
    if (!s->progresso_ || !s->iniciado_)
        return 0;
    if (!s->anunciado_) {
        s->anunciado_ = true;
        s->ultimoEnviado_ = 0;
        s->progresso_(0, s->total_);
    }
    // libcurl counts the dots it doubles at line starts of a mail; the caller's
    // total is the message as composed.
    enviado = std::min<curl_off_t>(enviado, s->total_);
    if (enviado > s->ultimoEnviado_) {
        s->ultimoEnviado_ = enviado;
        s->progresso_(enviado, s->total_);
    }
    return 0;
}

int SessaoCurl::AoDepurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* eu)
{
    auto* s = static_cast<SessaoCurl*>(eu);
    // The session goes on after the text was written (its goodbye aside).
    const bool adeus = QByteArray::fromRawData(dados, static_cast<qsizetype>(tamanho)).startsWith("QUIT");
    const bool segue = (tipo == CURLINFO_HEADER_OUT && !adeus) || tipo == CURLINFO_DATA_OUT;
    if (s->erro_[0] && !s->erroEscrito_)
        s->erroEscrito_ = true;  // libcurl writes the text just before it reports it here
    else if (s->erroEscrito_ && segue && !s->encerrando_)
        s->erroPassado_ = true;
    if (tipo == CURLINFO_HEADER_OUT) {
        const QByteArray comando(dados, static_cast<qsizetype>(tamanho));
        if (comando.startsWith("QUIT"))
            s->encerrando_ = true;
        else if (!s->encerrando_) {
            // A new command: whatever was said before no longer decides the outcome.
            s->ultima_ = {};
            s->linhasAbertas_.clear();
            s->trocas_.append({Verbo(comando), 0, {}});
        }
        if (!s->marcaInicio_.isEmpty() && comando.startsWith(s->marcaInicio_))
            s->iniciado_ = true;
    }
    else if (tipo == CURLINFO_HEADER_IN && !s->encerrando_)
        s->RecebeLinhas(QByteArray(dados, static_cast<qsizetype>(tamanho)));
    else if (tipo == CURLINFO_TEXT && s->executando_ && s->notas_.size() < LimiteNotas)
        s->notas_ << UmaLinha(DeTextoLocal(QByteArray(dados, static_cast<qsizetype>(tamanho))));
    return 0;
}

int SessaoCurl::AoAbrir(void* eu, curl_socket_t soquete, curlsocktype proposito)
{
    // The first connection of a session carries its commands; FTP's passive data
    // connections come while it stands.
    auto* s = static_cast<SessaoCurl*>(eu);
    if (proposito == CURLSOCKTYPE_IPCXN && s->controle_ == CURL_SOCKET_BAD)
        s->controle_ = soquete;
    return CURL_SOCKOPT_OK;
}

int SessaoCurl::AoFechar(void* eu, curl_socket_t soquete)
{
    auto* s = static_cast<SessaoCurl*>(eu);
    const bool controle = soquete == s->controle_;
    if (controle)
        s->controle_ = CURL_SOCKET_BAD;
    // A transfer keeps its command connection unless it failed; then the server's
    // refusal may still be on its way (an FTP server drops the data connection
    // before it writes the reply on this one), so it gets a moment to arrive.
    const bool falhou = controle && s->executando_;
    const QByteArray resto = LeRestanteEFecha(static_cast<std::intptr_t>(soquete), falhou ? 64 * 1024 : 0,
                                              falhou ? 1000 : 0);
    if (falhou)
        s->naoLido_ = resto;
    return 0;
}

void SessaoCurl::RecebeLinhas(const QByteArray& dados)
{
    const QList<QByteArray> linhas = dados.split('\n');
    for (const QByteArray& l : linhas)
        if (!l.trimmed().isEmpty())
            LinhaRecebida(l);
}

void SessaoCurl::LinhaRecebida(QByteArray linha)
{
    while (linha.endsWith('\r') || linha.endsWith('\n'))
        linha.chop(1);
    const bool temCodigo = EhCodigo(linha);
    const bool continua = temCodigo && linha.size() > 3 && linha[3] == '-';
    linhasAbertas_ << UmaLinha(DeTextoLocal(temCodigo ? linha.mid(4) : linha));
    if (!temCodigo || continua)
        return;
    linhasAbertas_.removeAll(QString());
    ultima_ = {linha.left(3).toInt(), linhasAbertas_.join(QLatin1Char(' '))};
    linhasAbertas_.clear();
    if (!trocas_.isEmpty() && trocas_.last().codigo == 0) {
        trocas_.last().codigo = ultima_.codigo;
        trocas_.last().texto = ultima_.texto;
    }
}
