#pragma once
// An incomplete account is named by its first missing field; a port box must
// name a port.
#include "configuracao/Porta.h"
#include "core/Validacao.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// The first key, in the window's order, whose value is empty.
inline const char* PrimeiraVazia(std::initializer_list<std::pair<const char*, bool>> campos)
{
    for (const auto& [chave, vazio] : campos)
        if (vazio)
            return chave;
    return nullptr;
}

// A destination in use (`usado`) needs a port in its box: read as the runner
// reads it (LePorta), but a blank box is refused rather than left to the
// runner's default. `nome` opens the sentence ("Email", "FTP").
inline std::optional<FalhaValidacao> PortaDoDestino(bool usado, const QString& porta, const char* nome,
                                                    AbaConfiguracao aba, const char* chave)
{
    if (!usado)
        return std::nullopt;
    if (const LeituraPorta p = LePorta(porta, std::nullopt, QString::fromLatin1(nome)); !p.Aceita())
        return FalhaValidacao{aba, chave, p.problema};
    return std::nullopt;
}
