#pragma once
// What the verbs that act on a database answer the shell with: their exit
// codes, a refusal on standard error, and the question a change asks first.
#include <QString>

inline constexpr int Sucesso = 0;
inline constexpr int Falhou = 1;
inline constexpr int ArgumentoErrado = 2;

// "Zozedad: <texto>" on standard error; returns `codigo`.
int Erro(int codigo, const QString& texto);

// The question asked before a change that cannot be taken back: --sim (`sim`)
// answers it; otherwise the terminal does ("s" or "sim"). No answer is no.
bool Confirma(bool sim, const QString& pergunta);
