#pragma once
// The settings window's checks, without any window: the first one that fails
// says which tab and field to show and what to tell the user. Zozedad's
// command line lists them all (--verificar) and refuses a value by the rules of
// its key alone (--definir).
#include "configuracao/Configuracao.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>
#include <optional>

// A tab of the settings window, named by its page's object name ("abaDetalhes").
// Detalhes and Avisos are the window's own; each destination declares its tab
// (DeclaracaoDestino::aba), so no list of them lives here. The window places the
// tabs (AbasDaJanela).
struct AbaConfiguracao {
    const char* nome;

    static const AbaConfiguracao Detalhes;
    static const AbaConfiguracao Avisos;

    friend bool operator==(const AbaConfiguracao& a, const AbaConfiguracao& b) { return std::strcmp(a.nome, b.nome) == 0; }
};
inline constexpr AbaConfiguracao AbaConfiguracao::Detalhes{"abaDetalhes"};
inline constexpr AbaConfiguracao AbaConfiguracao::Avisos{"abaAvisos"};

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

// What the checks find, in the window's order. Each rule says, as it fails,
// which kind it is: a rule of one key (what its value alone gets wrong, whatever
// the other keys hold: a port that names none, a bucket name S3 refuses, a
// negative count, an unknown protocol) or one over several keys (an account in
// use that lacks a field; gbak looked for because Host names this machine). The
// window and Zozedad --verificar show both kinds; Zozedad --definir refuses a
// value only by its own key's rules, so a file is filled in any order.
class ColetaFalhas {
public:
    void DaChave(FalhaValidacao falha);
    void DeVariasChaves(FalhaValidacao falha);

    const QList<FalhaValidacao>& Todas() const { return todas_; }
    // The failures of the rules of `chave` alone.
    QList<FalhaValidacao> DasRegrasDe(QLatin1StringView chave) const;

private:
    QList<FalhaValidacao> todas_;
    QList<bool> daChave_;  // one entry per failure: of a rule of one key
};

// Every failure, in the order the checks run: the Detalhes tab's first (the gbak
// program, looked for only when Host names this machine, must be an executable
// file; the database must be named, blanks alone name none; the archives kept are
// 0, all of them, or more, each count of the calendar 0 or more, and so are the
// copies kept before a restore and the days between proofs of the off-site
// copies, ProvaRemota, 0 meaning never; Horario, the times of day by
// agendamento/Horarios' rule; Incremental, the minutes between recovery points
// by agendamento/IntervaloPontos' rule; ManterPontos, hours, 0 or more), then
// each destination's port (e-mail, FTP, S3), then the rest of each
// destination's settings in the order of the tabs (e-mail: missing fields,
// recipients, encryption; FTP: protocol, missing fields, key file, copies; S3:
// bucket name, folder and lock days (LimitesS3, the run's own rule), missing
// fields, endpoint), then the monitoring URL.
// A port box, when it holds anything, must name a port 1 to 65535 in the file's
// integer rule (LePorta); a destination in use needs it written out: a blank
// port is refused. A destination is in use when its recipient, server or bucket
// is given; only then are its missing fields named, each on its own, in the
// window's order: what the account cannot work without (FaltasDaConta* of the
// destination, the run's own rule), and the e-mail's subject and the FTP folder,
// which the window asks for too. Otherwise empty means no character at all:
// blanks count.
QList<FalhaValidacao> FalhasDaConfiguracao(const Configuracao& c);

// The first of them: what the window's save shows, sending the user to its field.
std::optional<FalhaValidacao> ValidaConfiguracao(const Configuracao& c);

// The first failure of the rules of `chave` alone (Zozedad --definir): what its
// value in `c` gets wrong, whatever the other keys hold.
std::optional<FalhaValidacao> ValidaChave(const Configuracao& c, QLatin1StringView chave);
