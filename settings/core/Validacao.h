#pragma once
// The settings window's checks, without any window: the first one that fails
// says which tab and field to show and what to tell the user. Zozedad's
// command line (--definir) runs the same checks.
#include "configuracao/Configuracao.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

// In the order of the window's tabs (Abas[]); Nuvem, the object storage, came last.
enum class AbaConfiguracao { Detalhes, Email, FTP, Avisos, Nuvem };

struct FalhaValidacao {
    AbaConfiguracao aba;
    const char* chave;  // the settings key of the field the user is sent to ("EmailPort"...)
    QString mensagem;
};

// The sentence the settings window shows while a password that opens the
// archives is being set or changed, and when it is shown: a password typed that
// is not the one saved (none shown while it is emptied: archives made from then on
// need none).
inline constexpr const char* AvisoSenhaArquivo =
    "Sem esta senha nenhuma cópia pode ser restaurada: guarde-a fora deste servidor.";
bool MostraAvisoSenhaArquivo(const QByteArray& gravada, const QByteArray& digitada);

// The caption of the box a password is typed in again.
inline constexpr const char* LegendaConfirmacao = "Confirme a senha:";

// A password typed twice (the field captioned `legenda`, setting `chave`, on tab
// `aba`): refused when the two texts differ, naming the field.
std::optional<FalhaValidacao> ValidaConfirmacao(AbaConfiguracao aba, const char* chave, const QString& legenda,
                                                const QByteArray& senha, const QByteArray& confirmacao);

// The caption of the alert's one option.
inline constexpr const char* OpcaoVerificar = "&Verificar configuração.";

// Runs the checks in their order: first the passwords an editor changed in the
// file (Configuracao::SenhasAlteradas), all named in one sentence, the failure
// sending the user to the first of them; then the Detalhes tab's (the gbak program,
// looked for only when Host names this machine, must be an executable file; the
// database must be named, blanks alone name none; the archives kept are 0, all
// of them, or more, each count of the calendar 0 or more, and so are the copies
// kept before a restore and the days between proofs of the off-site copies,
// ProvaRemota, 0 meaning never), then e-mail port, FTP port, S3 port, e-mail
// completeness, FTP protocol, FTP completeness, FTP key file, FTP copies, S3
// bucket name, folder and lock days (LimitesS3, the run's own rule), S3
// completeness and endpoint, monitoring URL. E-mail settings are checked only
// when a recipient is given, FTP settings only when a server is, S3 settings
// only when a bucket is (its folder and lock days always). A port must be a number 1 to 65535 in the file's integer rule
// (LePorta), written out: a blank port is refused. Otherwise empty means no
// character at all: blanks count. An incomplete account names its first missing
// field in the window's order; the account's user and password are needed only
// when the server asks for authentication (EmailAute), and an SFTP login may use
// its key file (FTPChave) instead of the password. The Detalhes checks and the
// changed passwords of the keys in `pendentes` are left out (ValidaMudanca).
std::optional<FalhaValidacao> ValidaConfiguracao(const Configuracao& c, const QStringList& pendentes = {});

// The checks of a change of the one key `chave` from `antes` to `depois`
// (Zozedad --definir): ValidaConfiguracao of `depois`, leaving out the Detalhes
// fields other than `chave` that `antes` already got wrong, and the passwords
// other than `chave` that `antes` read as changed by an editor (the save leaves
// those as they are). A new file can then be filled one key at a time (GBAK, then
// Origem, in either order); what the key itself gets wrong, and anything it
// breaks elsewhere, is still refused.
std::optional<FalhaValidacao> ValidaMudanca(const Configuracao& antes, const Configuracao& depois, QLatin1StringView chave);
