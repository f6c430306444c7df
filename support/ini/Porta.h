#pragma once
// A port setting (EmailPort, FTPPort) as both programs read it: the settings
// window before it saves, the runner before it connects. The number is read by
// the file's own integer grammar (GramaticaPerfil), so what the window accepts is what the
// runner uses; a text that names no port 1 to 65535 is refused with a sentence,
// never swapped for the default or cut to 16 bits.
#include <QString>

#include <optional>

inline constexpr int PortaPadraoEmail = 587;
inline constexpr int PortaPadraoFTP = 21;
inline constexpr int PortaPadraoSftp = 22;

struct LeituraPorta {
    int porta = 0;     // 0 when refused: no transfer takes it
    QString problema;  // empty when the port is accepted
    bool Aceita() const { return problema.isEmpty(); }
};

// `servico` opens the sentence of a refusal ("Email", "FTP"):
//   "<servico>: número de porta inválido."          the text is no number;
//   "<servico>: a porta deve estar entre 1 e 65535." a number outside the range.
// A blank text gives `padrao`; without one it is refused as no number.
LeituraPorta LePorta(const QString& texto, std::optional<int> padrao, const QString& servico);
