#pragma once
// The settings of one database of CONFIG.ini. Section "Sistema" is the first
// database and holds every shared setting; each further database is a section
// "Banco:<NOME>" (ini/Bancos) whose keys override Sistema's for it. One
// table (Configuracao.cpp) names every key with its default and the field that
// holds it; both programs read and write the file through it.
#include "destinos/TabelaDestinos.h"
#include "ini/Porta.h"
#include "ini/Secoes.h"
#include "retencao/PoliticaRetencao.h"
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <tuple>
#include <variant>

// An integer key whose stored text its rule refuses (NumeroDaChave): Incremental
// or ManterPontos read as "abc", empty, too large, hexadecimal or negative.
struct ValorRecusado {
    QString chave;     // as the table spells it
    QByteArray texto;  // as the file holds it
    QString frase;     // why, naming the key (LeContagem)
    bool operator==(const ValorRecusado&) const = default;
};

// Every setting, as typed in the settings window. Passwords are held in clear:
// they are scrambled only on their way into the file. Ports stay texts as typed
// ("0x24B" is shown as such); LeituraPortaEmail/LeituraPortaFTP read them.
// A default-constructed value holds every default.
struct Configuracao {
    Configuracao();

    // Which database of the file these settings are of: its name (section
    // "Banco:<Banco>"), empty for the first (section Sistema). Not a key: it is
    // where the keys were read from, so whatever the settings reach (each
    // destination reads its account afresh) reads the same database's.
    QString Banco;

    QString GBAK;
    QString Host;
    QString Origem;
    QString Destino;
    int Copias = 0;
    QString Log;
    QString Rede;
    bool Restaura = false;
    bool Servico = false;
    bool Alerta = false;
    // The database administrator's password gbak logs in with.
    QByteArray SYSDBAPass;
    // A run that fails sends a short notice through the mail account.
    bool EmailFalha = false;
    // The monitoring check pinged at the start and end of each run (healthchecks.io
    // convention: <url>/start, <url>, <url>/fail); empty: none.
    QString AvisoURL;
    // The folder the run's Prometheus metrics file is written to; empty: none.
    QString Metricas;
    // The archive's password (WinZip AES-256); empty: archives are not encrypted.
    QByteArray ZipSenha;
    // Calendar retention, local and on every destination that keeps archives:
    // besides the newest Copias (FTPCopias, S3Copias), the newest archive of each of the last
    // N days, ISO weeks and months. All 0: only the count.
    int ManterDiarios = 0;
    int ManterSemanais = 0;
    int ManterMensais = 0;
    // The copies of the current database taken before a restore that are kept.
    int CopiasAntesRestauracao = 3;
    // Days after which each destination's newest archive is fetched back and
    // proven again; 0: never.
    int ProvaRemota = 7;
    // The times of day the database is backed up ("02:30" or "02:30,12:30"),
    // written into its timer (or crontab lines) by the settings tool.
    QString Horario;
    // Minutes between recovery points (Vaultrun --incremental, nbackup); 0: none.
    int Incremental = 0;
    // Hours the recovery points are kept, as whole chains; 0: all.
    int ManterPontos = 48;
    // Each destination's own settings, in its own struct (support/destinos/<nome>/),
    // a member named as its row of the table (TabelaDestinos.h). Their fields
    // keep their keys' names.
#define VAULTRUN_MEMBRO(Nome) Configuracao##Nome Nome;
    VAULTRUN_DESTINOS(VAULTRUN_MEMBRO)
#undef VAULTRUN_MEMBRO

    // The passwords (their keys, in the table's order) whose stored bytes were
    // changed outside the settings tool since it wrote them (SenhaAlterada):
    // their fields hold what those bytes unscramble to, which nobody typed, and
    // nothing may use them. Whoever sets such a password again takes its key off
    // this list; GravaConfiguracao leaves the lines of the keys still on it as the
    // file has them, so no save makes a changed password look sound.
    QStringList SenhasAlteradas;

    // The integer keys whose stored text is no value their rule takes, in table
    // order. Their fields hold the default, which nobody chose: the checks name
    // them, a run refuses to start on them (a garbled Incremental must not turn
    // the points off unseen), and a save writes their text back as the file has
    // it, until whoever sets the key again takes it off this list.
    QList<ValorRecusado> ValoresRecusados;
    // The refusal of key `chave`; null when its value was taken.
    const ValorRecusado* Recusado(QLatin1StringView chave) const;

    // The ports read by LePorta: a blank text gives 587 (e-mail), or 21 (FTP,
    // FTPS) or 22 (SFTP) as FTPProt says; a text that names no port 1 to 65535
    // is refused, with the reason.
    LeituraPorta LeituraPortaEmail() const;
    LeituraPorta LeituraPortaFTP() const;
    // The port alone: 0 when refused, which no transfer accepts.
    int PortaEmail() const;
    int PortaFTP() const;

    // Every field compared: two values are the same settings or they are not.
    bool operator==(const Configuracao&) const = default;
};

// Each destination's settings struct, as Configuracao holds it: their keys
// that came after the fixed ones (ChavesProprias) are read and written after
// them, in this order.
#define VAULTRUN_GRUPO(Nome) &Configuracao::Nome,
inline const auto GruposDosDestinos = std::tuple{VAULTRUN_DESTINOS(VAULTRUN_GRUPO)};
#undef VAULTRUN_GRUPO

// The field of Configuracao that holds one setting of type T: one of its own,
// or one inside a destination's struct.
template <class T>
class CampoDe {
public:
    using Tipo = T;
    CampoDe(T Configuracao::*membro) : acesso_([membro](Configuracao& c) -> T& { return c.*membro; }) {}
    template <class Grupo>
    CampoDe(Grupo Configuracao::*grupo, T Grupo::*membro)
        : acesso_([grupo, membro](Configuracao& c) -> T& { return (c.*grupo).*membro; })
    {
    }
    T& operator()(Configuracao& c) const { return acesso_(c); }
    // Only read: the access is the same, the object is not changed.
    const T& operator()(const Configuracao& c) const { return acesso_(const_cast<Configuracao&>(c)); }

private:
    std::function<T&(Configuracao&)> acesso_;
};

using CampoDeConfiguracao = std::variant<CampoDe<QString>, CampoDe<int>, CampoDe<bool>, CampoDe<QByteArray>>;

// The field of the key `nome` (as NomesDasChaves spells it); empty for a name the
// settings do not have. QByteArray fields are passwords.
std::optional<CampoDeConfiguracao> CampoDaChave(QLatin1StringView nome);

// The value `texto` of the integer key `chave` by that key's rule: a count
// (Incremental, ManterPontos: LeContagem) or any integer (LeInteiroDaChave).
Resultado<int> LeNumeroDaChave(QLatin1StringView chave, QByteArrayView texto);

// The key names in the order the settings window writes them.
QStringList NomesDasChaves();

// The key `nome` as the table spells it, a text that lasts as long as the
// program; null for a name the settings do not have.
const char* NomeDaChave(QLatin1StringView nome);

// Why the settings file `arquivo` exists but cannot be read (a folder in its
// place, no right to read it); empty when it can be read or does not exist.
// LeConfiguracao gives the defaults for such a file, as for a missing one.
QString ErroDeLeitura(const QString& arquivo);

// Reads every key of one database from one reading of the file (a snapshot):
// its own section's value, else Sistema's; an absent key keeps its default, a
// present empty one is empty. A stored password is checked against the check
// value of the section it was read from (SenhaAlterada) and listed in
// SenhasAlteradas when an editor changed it.
Configuracao LeConfiguracao(const ArquivoDoBanco& fonte);

// The keys the database's own section sets (none for the first database, whose
// section holds them all), as the table spells them, in table order.
QStringList ChavesDoBanco(const ArquivoDoBanco& fonte);

// The values as they are stored and used, in place: a text setting typed wholly
// inside a pair of quotes (the same quote nowhere within) loses them and the
// blanks around them; then Host gets a final ':' and Destino, Log, Rede the
// platform separator when they end in neither '/' nor '\', each only when not
// empty. Checks and tests see the values after it, as the runner will. Doing it
// twice changes nothing.
void NormalizaConfiguracao(Configuracao& valores);

// Normalises (NormalizaConfiguracao), then writes every key in order, passwords
// scrambled, each followed by its check value (SenhaAlterada), in one
// replacement of the file. A password listed in SenhasAlteradas is not written,
// nor its check value: the file keeps both as they are. Copias and FTPCopias are
// written as floating numbers. A refused write gives its Falha; then no key is written and the
// file stays as it was.
Resultado<> GravaConfiguracao(const QString& arquivo, Configuracao& valores);

// A further database's section (valores.Banco, not empty) becomes exactly the
// keys `chaves` with their values (normalised, passwords scrambled with their
// check values) in one replacement of the file; every other key is Sistema's
// again. Sistema and the other sections stay as they are.
Resultado<> GravaChavesDoBanco(const QString& arquivo, Configuracao& valores, const QStringList& chaves);

// A folder setting as the runner uses it: a relative folder is taken from
// `pastaPrograma`, and a final separator is added when it has none. Empty stays
// empty.
QString PastaDeUso(const QString& pasta, const QString& pastaPrograma);
// The same for the folder as the database server sees it: only the separator,
// since the server, not this machine, resolves it.
QString PastaDoServidor(const QString& pasta);

// The policy of the backups' folder: Copias and the calendar.
PoliticaRetencao PoliticaLocal(const Configuracao& cfg);
