#include "configuracao/Configuracao.h"

#include "ini/Bancos.h"
#include "ini/Cripto.h"
#include "ini/IniFile.h"
#include "ini/NumeroDaChave.h"
#include "ini/SenhaAlterada.h"
#include "ini/SenhaGuardada.h"
#include "plataforma/TextoLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>
#include <vector>

namespace {

struct DefinicaoChave {
    const char* nome;
    CampoDeConfiguracao campo;
    const char* padrao;  // a password's default is in clear
    // Absent from the file: the value of this key instead (ChaveDoGrupo).
    const char* ausenteComo = nullptr;
    // An integer that counts (NumeroDaChave: LeContagem), refused unless written
    // as one; any other integer takes the file's grammar, and its default for
    // what is no number.
    bool contagem = false;
};

// A field inside a destination's struct.
template <class Grupo, class T>
CampoDe<T> Em(Grupo Configuracao::*grupo, T Grupo::*membro)
{
    return CampoDe<T>(grupo, membro);
}

// Every key that existed before the destinations declared their own, in the
// settings window's order: stored files and the window's write order rely on
// it. Integers are written as floating numbers (Copias, FTPCopias); QByteArray
// fields are passwords.
const DefinicaoChave ChavesFixas[] = {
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
    {"EmailSMTP", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailSMTP), ""},
    {"EmailUser", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailUser), ""},
    {"EmailPass", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailPass), ""},
    {"EmailPort", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailPort), "587"},
    {"EmailAute", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailAute), "1"},
    {"EmailFrom", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailFrom), ""},
    {"EmailDest", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailDest), ""},
    {"EmailAssu", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailAssu), ""},
    {"FTPHost", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPHost), ""},
    {"FTPUser", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPUser), ""},
    {"FTPPass", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPPass), ""},
    {"FTPPort", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPPort), "21"},
    {"FTPDir", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPDir), ""},
    {"FTPAtiv", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPAtiv), "0"},
    // Installations made before it existed used this account password.
    {"SYSDBAPass", &Configuracao::SYSDBAPass, "bluefjord"},
    {"EmailFalha", &Configuracao::EmailFalha, "1"},
    {"AvisoURL", &Configuracao::AvisoURL, ""},
    {"Metricas", &Configuracao::Metricas, ""},
    {"FTPProt", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPProt), "FTP"},
    {"FTPChave", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPChave), ""},
    {"FTPHostKey", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPHostKey), ""},
    {"FTPCopias", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPCopias), "0"},
    {"ZipSenha", &Configuracao::ZipSenha, ""},
    {"EmailAnexo", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailAnexo), "1"},
    {"EmailTLS", Em(&Configuracao::Email, &ConfiguracaoEmail::EmailTLS), "Automatico"},
    {"FTPCertificado", Em(&Configuracao::Ftp, &ConfiguracaoFtp::FTPCertificado), ""},
    {"ManterDiarios", &Configuracao::ManterDiarios, "0"},
    {"ManterSemanais", &Configuracao::ManterSemanais, "0"},
    {"ManterMensais", &Configuracao::ManterMensais, "0"},
    {"CopiasAntesRestauracao", &Configuracao::CopiasAntesRestauracao, "3"},
    {"ProvaRemota", &Configuracao::ProvaRemota, "7"},
    {"S3URL", Em(&Configuracao::S3, &ConfiguracaoS3::S3URL), ""},
    {"S3Bucket", Em(&Configuracao::S3, &ConfiguracaoS3::S3Bucket), ""},
    {"S3Prefixo", Em(&Configuracao::S3, &ConfiguracaoS3::S3Prefixo), ""},
    {"S3Regiao", Em(&Configuracao::S3, &ConfiguracaoS3::S3Regiao), "us-east-1"},
    {"S3Chave", Em(&Configuracao::S3, &ConfiguracaoS3::S3Chave), ""},
    {"S3Segredo", Em(&Configuracao::S3, &ConfiguracaoS3::S3Segredo), ""},
    {"S3Bloqueio", Em(&Configuracao::S3, &ConfiguracaoS3::S3Bloqueio), "0"},
    {"Horario", &Configuracao::Horario, "02:30"},
    {"Incremental", &Configuracao::Incremental, "0", nullptr, true},
    {"ManterPontos", &Configuracao::ManterPontos, "48", nullptr, true},
};

// A destination's own rows, after the fixed ones: its field inside its struct.
template <class Grupo>
void AcrescentaChavesDoGrupo(std::vector<DefinicaoChave>& chaves, Grupo Configuracao::*grupo)
{
    for (const ChaveDoGrupo<Grupo>& c : Grupo::ChavesProprias())
        chaves.push_back({c.nome,
                          std::visit([&](auto membro) -> CampoDeConfiguracao { return Em(grupo, membro); }, c.campo),
                          c.padrao, c.ausenteComo});
}

// Every key in file order: the fixed rows, then each destination's own
// (GruposDosDestinos), so a new destination's keys need no row here.
const std::vector<DefinicaoChave>& Chaves()
{
    static const std::vector<DefinicaoChave> chaves = [] {
        std::vector<DefinicaoChave> todas(std::begin(ChavesFixas), std::end(ChavesFixas));
        std::apply([&](auto... grupo) { (AcrescentaChavesDoGrupo(todas, grupo), ...); }, GruposDosDestinos);
        return todas;
    }();
    return chaves;
}

const QByteArray Secao(SecaoSistema);

bool IgualSemCaixa(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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
                   [&](const CampoDe<QString>& f) { f(c) = DeTextoLocal(ausente ? padrao : valor); },
                   [&](const CampoDe<int>& f) {
                       f(c) = LeInteiro(valor, padrao.toInt());
                       if (!d.contagem || ausente)
                           return;
                       const Resultado<int> contagem = LeContagem(QLatin1StringView(d.nome), valor);
                       if (contagem)
                           return;
                       f(c) = padrao.toInt();
                       c.ValoresRecusados.append({QLatin1String(d.nome), valor, contagem.falha().frase});
                   },
                   [&](const CampoDe<bool>& f) { f(c) = LeInteiro(valor, padrao.toInt()) != 0; },
                   [&](const CampoDe<QByteArray>& f) {
                       f(c) = ausente ? padrao : Cripto("D", DeFormaGuardada(valor));
                   },
               },
               d.campo);
}

// The lines a key is stored as: the key's own, and a password's check value.
void Guarda(const Configuracao& c, const DefinicaoChave& d, QList<std::pair<QByteArray, QByteArray>>& valores)
{
    const QByteArray nome(d.nome);
    std::visit(Visitante{
                   [&](const CampoDe<QString>& f) { valores.append({nome, ParaTextoLocal(f(c))}); },
                   [&](const CampoDe<int>& f) {
                       // A refused text stays as the file has it: writing the
                       // default would make it a value nobody chose.
                       if (const ValorRecusado* recusado = c.Recusado(QLatin1StringView(d.nome)))
                           valores.append({nome, recusado->texto});
                       else
                           valores.append({nome, TextoFlutuante(f(c))});
                   },
                   [&](const CampoDe<bool>& f) { valores.append({nome, QByteArray(f(c) ? "1" : "0")}); },
                   [&](const CampoDe<QByteArray>& f) {
                       // A password read as changed by an editor stays as the file
                       // has it: writing it, or a check value of it, would make the
                       // garbled bytes look like what was typed.
                       if (c.SenhasAlteradas.contains(QLatin1StringView(d.nome)))
                           return;
                       const QByteArray embaralhada = Cripto("C", f(c));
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
    for (const DefinicaoChave& d : Chaves())
        Le(*this, d, QByteArray());
}

LeituraPorta Configuracao::LeituraPortaEmail() const { return PortaDoEmail(Email); }
LeituraPorta Configuracao::LeituraPortaFTP() const { return PortaDoFtp(Ftp); }

const ValorRecusado* Configuracao::Recusado(QLatin1StringView chave) const
{
    for (const ValorRecusado& v : ValoresRecusados)
        if (chave == v.chave)
            return &v;
    return nullptr;
}

Resultado<int> LeNumeroDaChave(QLatin1StringView chave, QByteArrayView texto)
{
    for (const DefinicaoChave& d : Chaves())
        if (chave == QLatin1StringView(d.nome) && d.contagem)
            return LeContagem(chave, texto);
    return LeInteiroDaChave(chave, texto);
}

int Configuracao::PortaEmail() const { return LeituraPortaEmail().porta; }
int Configuracao::PortaFTP() const { return LeituraPortaFTP().porta; }

std::optional<CampoDeConfiguracao> CampoDaChave(QLatin1StringView nome)
{
    for (const DefinicaoChave& d : Chaves())
        if (nome == QLatin1StringView(d.nome))
            return d.campo;
    return std::nullopt;
}

const char* NomeDaChave(QLatin1StringView nome)
{
    for (const DefinicaoChave& d : Chaves())
        if (nome == QLatin1StringView(d.nome))
            return d.nome;
    return nullptr;
}

QStringList NomesDasChaves()
{
    QStringList nomes;
    for (const DefinicaoChave& d : Chaves())
        nomes << QLatin1String(d.nome);
    return nomes;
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

Configuracao LeConfiguracao(const ArquivoDoBanco& fonte)
{
    // One reading for every key: a save made meanwhile is seen whole or not at
    // all.
    const TIniLido ini(fonte.arquivo);
    const QByteArray propria = SecaoDoBanco(fonte.banco);
    // The section a key is read from: the database's own when it sets the key.
    const auto secaoDe = [&](const char* chave) -> const QByteArray& {
        return !ini.ReadString(propria, chave, QByteArray()).isNull() ? propria : Secao;
    };
    Configuracao c;
    c.Banco = fonte.banco;
    for (const DefinicaoChave& d : Chaves()) {
        const QByteArray* secao = &secaoDe(d.nome);
        QByteArray valor = ini.ReadString(*secao, d.nome, QByteArray());
        if (valor.isNull() && d.ausenteComo) {
            secao = &secaoDe(d.ausenteComo);
            valor = ini.ReadString(*secao, d.ausenteComo, QByteArray());
        }
        Le(c, d, valor);
        // An absent password is its default, which no editor changed.
        if (std::holds_alternative<CampoDe<QByteArray>>(d.campo) && !valor.isNull()
            && SenhaAlterada(DeFormaGuardada(valor), ini.ReadString(*secao, ChaveDeConferencia(d.nome), QByteArray())))
            c.SenhasAlteradas << QLatin1String(d.nome);
    }
    return c;
}

QStringList ChavesDoBanco(const ArquivoDoBanco& fonte)
{
    QStringList chaves;
    if (fonte.banco.isEmpty())
        return chaves;
    const TIniLido ini(fonte.arquivo);
    const QByteArray propria = SecaoDoBanco(fonte.banco);
    for (const DefinicaoChave& d : Chaves())
        if (!ini.ReadString(propria, d.nome, QByteArray()).isNull())
            chaves << QLatin1String(d.nome);
    return chaves;
}

void NormalizaConfiguracao(Configuracao& v)
{
    for (const DefinicaoChave& d : Chaves())
        if (const auto* texto = std::get_if<CampoDe<QString>>(&d.campo))
            TiraAspas((*texto)(v));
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
    // them, and a run reading the file meanwhile never sees half a save.
    QList<std::pair<QByteArray, QByteArray>> valores;
    for (const DefinicaoChave& d : Chaves())
        Guarda(v, d, valores);
    return TIniFile(arquivo).WriteStrings(Secao, valores);
}

Resultado<> GravaChavesDoBanco(const QString& arquivo, Configuracao& v, const QStringList& chaves)
{
    NormalizaConfiguracao(v);
    const QByteArray secao = SecaoDoBanco(v.Banco);
    const QList<std::pair<QByteArray, QByteArray>> atuais = TIniLido(arquivo).ReadSectionValues(secao);
    QList<std::pair<QByteArray, QByteArray>> valores;
    for (const DefinicaoChave& d : Chaves()) {
        if (!chaves.contains(QLatin1StringView(d.nome), Qt::CaseInsensitive))
            continue;
        // A password an editor changed keeps its lines as the file has them, as
        // in Sistema: the section is replaced whole, so they are copied over.
        if (v.SenhasAlteradas.contains(QLatin1StringView(d.nome))) {
            for (const auto& [chave, valor] : atuais)
                if (IgualSemCaixa(chave, d.nome) || IgualSemCaixa(chave, ChaveDeConferencia(d.nome)))
                    valores.append({chave, valor});
            continue;
        }
        Guarda(v, d, valores);
    }
    // The checks require every database's Origem, so the section never ends
    // empty (which would remove it) from a sound save.
    return TIniFile(arquivo).ReplaceSection(secao, valores);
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

PoliticaRetencao PoliticaLocal(const Configuracao& cfg)
{
    return {cfg.Copias, cfg.ManterDiarios, cfg.ManterSemanais, cfg.ManterMensais};
}
