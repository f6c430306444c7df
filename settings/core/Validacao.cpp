#include "core/Validacao.h"

#include "plataforma/Plataforma.h"
#include "transferencias/EnderecosEmail.h"
#include "transferencias/EnvioEmail.h"
#include "transferencias/EnvioFtp.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>

#include <initializer_list>
#include <utility>

namespace {

// The first key, in the window's order, whose value is empty.
const char* PrimeiraVazia(std::initializer_list<std::pair<const char*, bool>> campos)
{
    for (const auto& [chave, vazio] : campos)
        if (vazio)
            return chave;
    return nullptr;
}

bool UrlDeMonitoramento(const QString& texto)
{
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    return url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https"))
        && !url.host().isEmpty();
}

// ---- Detalhes: what every run needs ----

// True when the server prefix names this machine: empty, a loopback name or
// address, or this machine's own name, with or without a port
// (localhost/3050:, \\servidor/3050\:).
bool HostDesteComputador(const QString& host)
{
    QString nome = host.trimmed();
    if (nome.endsWith(QLatin1Char(':')))
        nome.chop(1);
    if (nome.startsWith(QLatin1String("\\\\"))) {
        nome.remove(0, 2);
        if (nome.endsWith(QLatin1Char('\\')))
            nome.chop(1);
    }
    nome = nome.section(QLatin1Char('/'), 0, 0).trimmed();
    if (nome.startsWith(QLatin1Char('[')) && nome.endsWith(QLatin1Char(']')))
        nome = nome.mid(1, nome.size() - 2);
    if (nome.isEmpty() || nome.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (const QHostAddress endereco(nome); !endereco.isNull())
        return endereco.isLoopback();
    const QString maquina = QHostInfo::localHostName();
    return !maquina.isEmpty()
        && (nome.compare(maquina, Qt::CaseInsensitive) == 0
            || nome.compare(maquina.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0);
}

// Every failure of the database, the gbak program and the archives kept, in the
// window's order; each field is judged on its own. gbak is looked for only when
// the server is this machine: the path then names the program here, and a run
// would find nothing to start.
QList<FalhaValidacao> FalhasDeDetalhes(const Configuracao& c)
{
    using A = AbaConfiguracao;
    QList<FalhaValidacao> falhas;
    if (HostDesteComputador(c.Host)) {
        if (c.GBAK.isEmpty())
            falhas.append({A::Detalhes, "GBAK", QStringLiteral("Detalhes: o utilitário gbak não está informado.")});
        else if (!Executavel(c.GBAK))
            falhas.append({A::Detalhes, "GBAK",
                           QStringLiteral("Detalhes: o utilitário gbak não foi encontrado ou não é executável: %1").arg(c.GBAK)});
    }
    if (c.Origem.trimmed().isEmpty())
        falhas.append({A::Detalhes, "Origem", QStringLiteral("Detalhes: o banco de dados não está informado.")});
    // 0 keeps every archive; fewer is no number of archives.
    if (c.Copias < 0)
        falhas.append({A::Detalhes, "Copias", QStringLiteral("Detalhes: cópias a manter não pode ser negativo.")});
    return falhas;
}

}  // namespace

std::optional<FalhaValidacao> ValidaMudanca(const Configuracao& antes, const Configuracao& depois, QLatin1StringView chave)
{
    QStringList pendentes;
    for (const FalhaValidacao& f : FalhasDeDetalhes(antes))
        if (chave != QLatin1StringView(f.chave))
            pendentes << QLatin1String(f.chave);
    return ValidaConfiguracao(depois, pendentes);
}

std::optional<FalhaValidacao> ValidaConfiguracao(const Configuracao& c, const QStringList& pendentes)
{
    using A = AbaConfiguracao;
    for (const FalhaValidacao& f : FalhasDeDetalhes(c))
        if (!pendentes.contains(QLatin1String(f.chave)))
            return f;
    const bool comEmail = !c.EmailDest.isEmpty();
    const bool comFTP = !c.FTPHost.isEmpty();
    // The port is read as the runner reads it, but the box must name one: a blank
    // box is refused rather than left to the runner's default.
    if (comEmail) {
        if (const LeituraPorta p = LePorta(c.EmailPort, std::nullopt, QStringLiteral("Email")); !p.Aceita())
            return FalhaValidacao{A::Email, "EmailPort", p.problema};
    }
    if (comFTP) {
        if (const LeituraPorta p = LePorta(c.FTPPort, std::nullopt, QStringLiteral("FTP")); !p.Aceita())
            return FalhaValidacao{A::FTP, "FTPPort", p.problema};
    }
    if (comEmail) {
        const bool aute = c.EmailAute;
        if (const char* falta = PrimeiraVazia({{"EmailSMTP", c.EmailSMTP.isEmpty()},
                                               {"EmailUser", aute && c.EmailUser.isEmpty()},
                                               {"EmailPass", aute && c.EmailPass.isEmpty()},
                                               {"EmailPort", c.EmailPort.isEmpty()},
                                               {"EmailFrom", c.EmailFrom.isEmpty()},
                                               {"EmailAssu", c.EmailAssu.isEmpty()}}))
            return FalhaValidacao{A::Email, falta, QStringLiteral("Email: configurações incompletas.")};
        // Read as the transport reads it: an entry it would refuse is named now.
        if (const ListaEnderecos dest = LeEnderecos(c.EmailDest); !dest.Valida())
            return FalhaValidacao{A::Email, "EmailDest",
                                  dest.invalido.isEmpty()
                                      ? QStringLiteral("Email: nenhum endereço de destinatário informado.")
                                      : QStringLiteral("Email: \"%1\" não é um endereço de email (separe os "
                                                       "destinatários com vírgula ou ponto e vírgula).")
                                            .arg(dest.invalido)};
    }
    // Like the FTP protocol: an unknown value is refused even when e-mail is unused.
    if (!LeModoTlsEmail(c.EmailTLS))
        return FalhaValidacao{A::Email, "EmailTLS",
                              QStringLiteral("Email: criptografia \"%1\" desconhecida (use Automatico, Exigir ou "
                                             "Nenhum).")
                                  .arg(c.EmailTLS)};
    // The runner refuses a protocol it does not know even when FTP is unused
    // today: the file must not hold one.
    const std::optional<ProtocoloFtp> protocolo = LeProtocoloFtp(c.FTPProt);
    if (!protocolo)
        return FalhaValidacao{A::FTP, "FTPProt",
                              QStringLiteral("FTP: protocolo \"%1\" desconhecido (use FTP, FTPS ou SFTP).").arg(c.FTPProt)};
    if (comFTP) {
        // SFTP logs in with its key file when one is given; the password then
        // only opens the key.
        const bool semSenha = c.FTPPass.isEmpty() && !(*protocolo == ProtocoloFtp::Sftp && !c.FTPChave.isEmpty());
        if (const char* falta = PrimeiraVazia({{"FTPUser", c.FTPUser.isEmpty()},
                                               {"FTPPass", semSenha},
                                               {"FTPPort", c.FTPPort.isEmpty()},
                                               {"FTPDir", c.FTPDir.isEmpty()}}))
            return FalhaValidacao{A::FTP, falta, QStringLiteral("FTP: configurações incompletas.")};
    }
    if (!c.FTPChave.isEmpty()) {
        const QFileInfo chave(c.FTPChave);
        if (!chave.isFile() || !chave.isReadable())
            return FalhaValidacao{A::FTP, "FTPChave",
                                  QStringLiteral("FTP: arquivo da chave privada não encontrado ou sem permissão de leitura: %1")
                                      .arg(c.FTPChave)};
    }
    if (c.FTPCopias < 0)
        return FalhaValidacao{A::FTP, "FTPCopias", QStringLiteral("FTP: cópias a manter no servidor não pode ser negativo.")};
    if (!c.AvisoURL.isEmpty() && !UrlDeMonitoramento(c.AvisoURL))
        return FalhaValidacao{A::Avisos, "AvisoURL",
                              QStringLiteral("Avisos: a URL de monitoramento deve começar com http:// ou https:// e "
                                             "nomear um servidor.")};
    return std::nullopt;
}
