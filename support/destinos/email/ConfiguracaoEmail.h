#pragma once
// The e-mail account's settings: the destination that mails the archive, and the
// account the failure notice (EmailFalha) is sent through.
#include "ini/ChaveDoGrupo.h"

#include <span>

struct ConfiguracaoEmail {
    QString EmailSMTP;
    QString EmailUser;
    QByteArray EmailPass;
    QString EmailPort;
    bool EmailAute = false;
    QString EmailFrom;
    QString EmailDest;
    QString EmailAssu;
    // The archive goes attached to the backup mail; off: only the failure notice
    // (EmailFalha) uses the mail account.
    bool EmailAnexo = true;
    // "Automatico" (TLS from the first byte on 465, STARTTLS when offered),
    // "Exigir" (no credential ever in clear) or "Nenhum".
    QString EmailTLS;

    // Its keys that came after the table's fixed rows (Configuracao.cpp): none,
    // every e-mail key is older than this list.
    static std::span<const ChaveDoGrupo<ConfiguracaoEmail>> ChavesProprias() { return {}; }

    bool operator==(const ConfiguracaoEmail&) const = default;
};
