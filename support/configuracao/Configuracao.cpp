#include "configuracao/Configuracao.h"

#include "configuracao/Cripto.h"
#include "configuracao/IniFile.h"
#include "configuracao/SenhaAlterada.h"
#include "configuracao/SenhaGuardada.h"
#include "plataforma/TextoLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct DefinicaoChave {
    const char* nome;
    CampoDeConfiguracao campo;
    const char* padrao;  // a password's default is in clear
};

// Every key, in the settings window's order. Integers are written as floating
// numbers (Copias, FTPCopias); QByteArray fields are passwords.
const DefinicaoChave Chaves[] = {
    {"GBAK", &Configuracao::GBAK, ""},
    {"Host", &Configuracao::Host, "localhost:"},
    {"Origem", &Configuracao::Origem, ""},
    {"Destino", &Configuracao::Destino, ""},
    {"Copias", &Configuracao::Copias, "365"},
    {"Log", &Configuracao::Log, ""},
    {"Rede", &Configuracao::Rede, ""},
    {"Restaura", &Configuracao::Restaura, "1"},
    {"Servico", &Configuracao::Servico, "1"},
    {"Alerta", &Configuracao::Alerta, "1"},
    {"EmailSMTP", &Configuracao::EmailSMTP, ""},
    {"EmailUser", &Configuracao::EmailUser, ""},
    {"EmailPass", &Configuracao::EmailPass, ""},
    {"EmailPort", &Configuracao::EmailPort, "587"},
    {"EmailAute", &Configuracao::EmailAute, "1"},
    {"EmailFrom", &Configuracao::EmailFrom, ""},
    {"EmailDest", &Configuracao::EmailDest, ""},
    {"EmailAssu", &Configuracao::EmailAssu, ""},
    {"FTPHost", &Configuracao::FTPHost, ""},
    {"FTPUser", &Configuracao::FTPUser, ""},
    {"FTPPass", &Configuracao::FTPPass, ""},
    {"FTPPort", &Configuracao::FTPPort, "21"},
    {"FTPDir", &Configuracao::FTPDir, ""},
    {"FTPAtiv", &Configuracao::FTPAtiv, "0"},
    // Installations made before it existed used this account password.
    {"SYSDBAPass", &Configuracao::SYSDBAPass, "bluefjord"},
    {"EmailFalha", &Configuracao::EmailFalha, "1"},
    {"AvisoURL", &Configuracao::AvisoURL, ""},
    {"Metricas", &Configuracao::Metricas, ""},
    {"FTPProt", &Configuracao::FTPProt, "FTP"},
    {"FTPChave", &Configuracao::FTPChave, ""},
    {"FTPHostKey", &Configuracao::FTPHostKey, ""},
    {"FTPCopias", &Configuracao::FTPCopias, "0"},
    {"ZipSenha", &Configuracao::ZipSenha, ""},
    {"EmailAnexo", &Configuracao::EmailAnexo, "1"},
    {"EmailTLS", &Configuracao::EmailTLS, "Automatico"},
    {"FTPCertificado", &Configuracao::FTPCertificado, ""},
    {"ManterDiarios", &Configuracao::ManterDiarios, "0"},
    {"ManterSemanais", &Configuracao::ManterSemanais, "0"},
    {"ManterMensais", &Configuracao::ManterMensais, "0"},
    {"CopiasAntesRestauracao", &Configuracao::CopiasAntesRestauracao, "3"},
    {"ProvaRemota", &Configuracao::ProvaRemota, "7"},
    {"S3URL", &Configuracao::S3URL, ""},
    {"S3Bucket", &Configuracao::S3Bucket, ""},
    {"S3Prefixo", &Configuracao::S3Prefixo, ""},
    {"S3Regiao", &Configuracao::S3Regiao, "us-east-1"},
    {"S3Chave", &Configuracao::S3Chave, ""},
    {"S3Segredo", &Configuracao::S3Segredo, ""},
    {"S3Bloqueio", &Configuracao::S3Bloqueio, "0"},
};

const QByteArray Secao(SecaoSistema);

template <class... F>
struct Visitante : F... {
    using F::operator()...;
};
template <class... F>
Visitante(F...) -> Visitante<F...>;

// Fills the field from the stored value, or from the default when `valor` is null.
void Le(Configuracao& c, const DefinicaoChave& d, const QByteArray& valor)
{
    const QByteArray padrao(d.padrao);
    const bool ausente = valor.isNull();
    std::visit(Visitante{
                   [&](QString Configuracao::*f) { c.*f = DeTextoLocal(ausente ? padrao : valor); },
                   [&](int Configuracao::*f) { c.*f = LeInteiro(valor, padrao.toInt()); },
                   [&](bool Configuracao::*f) { c.*f = LeInteiro(valor, padrao.toInt()) != 0; },
                   [&](QByteArray Configuracao::*f) {
                       c.*f = ausente ? padrao : Cripto("D", DeFormaGuardada(valor));
                   },
               },
               d.campo);
}

// The lines a key is stored as: the key's own, and a password's check value.
void Guarda(const Configuracao& c, const DefinicaoChave& d, QList<std::pair<QByteArray, QByteArray>>& valores)
{
    const QByteArray nome(d.nome);
    std::visit(Visitante{
                   [&](QString Configuracao::*f) { valores.append({nome, ParaTextoLocal(c.*f)}); },
                   [&](int Configuracao::*f) { valores.append({nome, TextoFlutuante(c.*f)}); },
                   [&](bool Configuracao::*f) { valores.append({nome, QByteArray(c.*f ? "1" : "0")}); },
                   [&](QByteArray Configuracao::*f) {
                       // A password read as changed by an editor stays as the file
                       // has it: writing it, or a check value of it, would make the
                       // garbled bytes look like what was typed.
                       if (c.SenhasAlteradas.contains(QLatin1StringView(d.nome)))
                           return;
                       const QByteArray embaralhada = Cripto("C", c.*f);
                       valores.append({nome, FormaGuardada(embaralhada)});
                       valores.append({ChaveDeConferencia(nome), ValorDeConferencia(embaralhada)});
                   },
               },
               d.campo);
}

bool TerminaEmSeparador(const QString& caminho)
{
    return caminho.endsWith(QLatin1Char('/')) || caminho.endsWith(QLatin1Char('\\'));
}

void CompletaPasta(QString& caminho)
{
    if (!caminho.isEmpty() && !TerminaEmSeparador(caminho))
        caminho += QDir::separator();
}

// A path pasted from Windows' "Copy as path" comes wholly in double quotes: the
// quotes are no part of the value, and a program named "/usr/bin/gbak" with its
// quotes does not exist. The blanks outside them go too. A text with the same
// quote inside (`"a" e "b"`) is a value of its own and stays as typed.
void TiraAspas(QString& texto)
{
    const QString aparado = texto.trimmed();
    if (aparado.size() < 2)
        return;
    const QChar aspa = aparado.front();
    if ((aspa != QLatin1Char('"') && aspa != QLatin1Char('\'')) || aparado.back() != aspa)
        return;
    const QString dentro = aparado.mid(1, aparado.size() - 2);
    if (!dentro.contains(aspa))
        texto = dentro;
}

} // namespace

Configuracao::Configuracao()
{
    for (const DefinicaoChave& d : Chaves)
        Le(*this, d, QByteArray());
}

LeituraPorta Configuracao::LeituraPortaEmail() const
{
    return LePorta(EmailPort, PortaPadraoEmail, QStringLiteral("Email"));
}
LeituraPorta Configuracao::LeituraPortaFTP() const
{
    // A blank port means the protocol's own; FTPProt is read as the runner reads it.
    const bool sftp = FTPProt.trimmed().compare(QStringLiteral("SFTP"), Qt::CaseInsensitive) == 0;
    return LePorta(FTPPort, sftp ? PortaPadraoSftp : PortaPadraoFTP, QStringLiteral("FTP"));
}
int Configuracao::PortaEmail() const { return LeituraPortaEmail().porta; }
int Configuracao::PortaFTP() const { return LeituraPortaFTP().porta; }

std::optional<CampoDeConfiguracao> CampoDaChave(QLatin1StringView nome)
{
    for (const DefinicaoChave& d : Chaves)
        if (nome == QLatin1StringView(d.nome))
            return d.campo;
    return std::nullopt;
}

const char* NomeDaChave(QLatin1StringView nome)
{
    for (const DefinicaoChave& d : Chaves)
        if (nome == QLatin1StringView(d.nome))
            return d.nome;
    return nullptr;
}

QStringList NomesDasChaves()
{
    QStringList nomes;
    for (const DefinicaoChave& d : Chaves)
        nomes << QLatin1String(d.nome);
    return nomes;
}

QString ArquivoConfiguracao()
{
    return ArquivoConfiguracaoEm(QCoreApplication::applicationDirPath());
}

QString ArquivoConfiguracaoEm(const QString& pastaPrograma)
{
    return QDir(pastaPrograma).filePath(QStringLiteral("CONFIG.ini"));
}

QString NomeBanco(const QString& origem)
{
    const qsizetype barra = std::max(origem.lastIndexOf(QLatin1Char('/')), origem.lastIndexOf(QLatin1Char('\\')));
    const QString arquivo = origem.mid(barra + 1);
    const qsizetype ponto = arquivo.indexOf(QLatin1Char('.'));
    if (ponto < 0)
        return {};
    return arquivo.left(ponto);
}

QByteArray ChaveDuracao(const char* prefixo, const QString& tag, const QString& nomeBanco)
{
    return QByteArray(prefixo) + ParaTextoLocal(tag) + ParaTextoLocal(nomeBanco);
}

QString ErroDeLeitura(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.exists())
        return {};
    QFile f(arquivo);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler %1: %2")
            .arg(QDir::toNativeSeparators(arquivo), info.isDir() ? QStringLiteral("é uma pasta") : f.errorString());
    return {};
}

Configuracao LeConfiguracao(const QString& arquivo)
{
    // One reading for every key: a save or a duration written meanwhile is seen
    // whole or not at all.
    const TIniLido ini(arquivo);
    Configuracao c;
    for (const DefinicaoChave& d : Chaves) {
        const QByteArray valor = ini.ReadString(Secao, d.nome, QByteArray());
        Le(c, d, valor);
        // An absent password is its default, which no editor changed.
        if (std::holds_alternative<QByteArray Configuracao::*>(d.campo) && !valor.isNull()
            && SenhaAlterada(DeFormaGuardada(valor), ini.ReadString(Secao, ChaveDeConferencia(d.nome), QByteArray())))
            c.SenhasAlteradas << QLatin1String(d.nome);
    }
    return c;
}

void NormalizaConfiguracao(Configuracao& v)
{
    for (const DefinicaoChave& d : Chaves)
        if (const auto* texto = std::get_if<QString Configuracao::*>(&d.campo))
            TiraAspas(v.*(*texto));
    if (!v.Host.isEmpty() && !v.Host.endsWith(QLatin1Char(':')))
        v.Host += QLatin1Char(':');
    CompletaPasta(v.Destino);
    CompletaPasta(v.Log);
    CompletaPasta(v.Rede);
}

Resultado<> GravaConfiguracao(const QString& arquivo, Configuracao& v)
{
    NormalizaConfiguracao(v);

    // One replacement of the file for every key: a refused save stores none of
    // them, and a run writing its durations meanwhile never sees half a save.
    QList<std::pair<QByteArray, QByteArray>> valores;
    for (const DefinicaoChave& d : Chaves)
        Guarda(v, d, valores);
    return TIniFile(arquivo).WriteStrings(Secao, valores);
}

QString PastaDoServidor(const QString& pasta)
{
    if (pasta.isEmpty() || TerminaEmSeparador(pasta))
        return pasta;
    // A server path written the Windows way keeps its own separator.
    const bool windows = pasta.contains(QLatin1Char('\\')) && !pasta.contains(QLatin1Char('/'));
    return pasta + (windows ? QLatin1Char('\\') : QLatin1Char('/'));
}

QString PastaDeUso(const QString& pasta, const QString& pastaPrograma)
{
    if (pasta.isEmpty())
        return pasta;
    const QString base = QDir::fromNativeSeparators(pastaPrograma);
    QString caminho = QDir::isRelativePath(QDir::fromNativeSeparators(pasta))
        ? QDir::cleanPath(QDir(base).absoluteFilePath(QDir::fromNativeSeparators(pasta)))
        : pasta;
    if (caminho != pasta)
        caminho = QDir::toNativeSeparators(caminho);
    return PastaDoServidor(caminho);
}
