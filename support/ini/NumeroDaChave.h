#pragma once
// An integer setting read from what the operator or an editor wrote, refused
// with a sentence that names its key. Two rules, over the file's one grammar
// (GramaticaPerfil):
//  - a count (Incremental's minutes, ManterPontos' hours): a whole number, 0 or
//    more, in decimal digits. Hexadecimal is refused although the grammar reads
//    it: nobody writes minutes as 0x3c, and a text an editor garbled into one
//    must not become a schedule; an empty value is refused, not taken as the
//    default, since an emptied line is no choice of points being off;
//  - any other integer: whatever the grammar reads as a number.
// The file's reader (LeConfiguracao), Zozedad --definir and the window's check
// ask here, so a value refused by one is refused by all, and a run refuses it
// too (Configuracao::ValoresRecusados).
#include "nucleo/Resultado.h"

#include <QByteArrayView>
#include <QLatin1StringView>

// The count `texto` of key `chave`; refused:
//   "<chave>: o valor está vazio; dê um número inteiro, 0 ou mais."
//   "<chave>: \"<texto>\" não é um número inteiro."
//   "<chave>: \"<texto>\" é grande demais para um número inteiro."
//   "<chave>: \"<texto>\" está em hexadecimal; escreva o número só com os algarismos de 0 a 9."
//   "<chave>: \"<texto>\" é negativo; use 0 ou mais."
Resultado<int> LeContagem(QLatin1StringView chave, QByteArrayView texto);

// Any other integer key: the grammar's number; the two middle sentences above
// otherwise (an empty text is no integer either).
Resultado<int> LeInteiroDaChave(QLatin1StringView chave, QByteArrayView texto);
