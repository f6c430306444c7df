#pragma once
// A key of CONFIG.ini held by a struct of its own inside Configuracao (each
// destination's settings): its name, the field of that struct, its default.
#include <QByteArray>
#include <QString>

#include <variant>

template <class Grupo>
struct ChaveDoGrupo {
    const char* nome;
    std::variant<QString Grupo::*, int Grupo::*, bool Grupo::*, QByteArray Grupo::*> campo;
    const char* padrao;  // a password's default is in clear
    // When the file has no line of this key: the value of the key named here (a
    // setting split from an older one keeps behaving as that one did); null:
    // `padrao`.
    const char* ausenteComo = nullptr;
};
