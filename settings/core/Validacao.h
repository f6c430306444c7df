#pragma once
// The settings window's four checks of the e-mail and FTP settings, without any
// window: the first one that fails says which tab and field to show and what to
// tell the user.
#include "configuracao/Configuracao.h"

#include <QString>

#include <optional>

enum class AbaConfiguracao { Detalhes, Email, FTP };

// The field the user is sent to.
enum class CampoConfiguracao { EmailPort, FTPPort, EmailSMTP, FTPHost };

// The settings key of that field ("EmailPort"...), by which the window finds it.
const char* ChaveDoCampo(CampoConfiguracao campo);

struct FalhaValidacao {
    AbaConfiguracao aba;
    CampoConfiguracao campo;
    QString mensagem;
};

// The caption of the alert's one option.
inline constexpr const char* OpcaoVerificar = "&Verificar configuração.";

// Runs the checks in their order: e-mail port, FTP port, e-mail completeness, FTP
// completeness. E-mail settings are checked only when a recipient is given, FTP
// settings only when a server is. A port must be a number 1 to 65535 in the file's
// integer rule (LePorta), written out: a blank port is refused. Otherwise empty
// means no character at all: blanks count.
std::optional<FalhaValidacao> ValidaConfiguracao(const Configuracao& c);
