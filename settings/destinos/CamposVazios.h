#pragma once
// An incomplete account is named by its first missing field.
#include <initializer_list>
#include <utility>

// The first key, in the window's order, whose value is empty.
inline const char* PrimeiraVazia(std::initializer_list<std::pair<const char*, bool>> campos)
{
    for (const auto& [chave, vazio] : campos)
        if (vazio)
            return chave;
    return nullptr;
}
