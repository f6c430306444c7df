#pragma once
// The failure notice by e-mail: when a run fails, a short message without
// attachment through the mail account of the settings, so that a failure reaches
// someone even when nobody reads the run log. It is told before the line is
// written, and its own outcome ("Aviso por email enviado", or why not) goes into
// that line; a notice that cannot go never changes the run's verdict.
#include "Notificador.h"
#include "configuracao/Configuracao.h"
#include "transferencias/SessaoCurl.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct Desfecho;

// The most lines of gbak's report a notice carries.
inline constexpr qsizetype LinhasRelatorioAviso = 30;

struct MensagemAviso {
    QString assunto;
    QString texto;
};

// The notice of a failed run: subject "FALHA - " + the settings' subject (or
// "Backup " + the database's file name), then " - Base NOME" for a further
// database; text: the run log line as `agora` would write it, the machine, a
// further database's NOME ("Base: NOME"), the database file, the newest archive
// of this database in Destino
// with its date (or that there is none), and the end of gbak's report of the
// stage that failed when one was read, with the failed test restore's error
// output when its report holds none of gbak's error lines.
MensagemAviso ComposicaoAviso(const Desfecho& d, const Configuracao& cfg, const QDateTime& agora, const QString& maquina);

class NotificaEmail : public Notificador {
public:
    // The settings are the run's own, as `inicia` gives them. A failure told
    // without them (a run the lock refused never begins) reads them from
    // `arquivoConfiguracao` (the outcome's database), folders taken from
    // `pastaPrograma` as the run takes them.
    NotificaEmail(QString arquivoConfiguracao, QString pastaPrograma, TemposLimite tempos = {});
    void recomeca() override;
    void inicia(const Configuracao& cfg) override;
    // Sends the notice of a failed run when the settings ask for it; returns
    // whether it went (and why not), or nothing when no notice was due. An
    // account password an editor changed in the file is not sent: the notice
    // fails, saying so.
    std::optional<StatusAviso> antecipa(const Desfecho& desfecho) override;
    Resultado<> notifica(const Desfecho&) override { return {}; }

private:
    QString arquivoConfiguracao_;
    QString pastaPrograma_;
    TemposLimite tempos_;
    std::optional<Configuracao> cfg_;  // the run's settings, once it has begun
};
