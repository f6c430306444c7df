#pragma once
// How CONFIG.ini's values are read as text and as integers, in one place: the
// file's reader (TIniFile, Configuracao) and the port boxes of both programs
// (Porta) ask here, so what a window accepts is what a run uses.
//
// Blanks: space, tab, CR, vertical tab, form feed and Ctrl-Z (which old DOS
// editors leave at the end of a file) are dropped at both ends of a name or value.
// CR is one of them so that a lone CR (a line end from an old Mac editor, or a
// CR LF split by a LF-only tool) never reaches a value.
// Integers: after the blanks, either an optional sign and decimal digits, or
// "0x"/"0X" and hexadecimal digits (the text longer than two characters). A
// hexadecimal number is a 32-bit pattern (0xFFFFFFFF is -1, as the profile readers
// of the Windows world take it); a decimal one must fit a signed 32-bit integer.
// Nothing else is a number: no inner blanks, no decimal point ("7.0"), no sign
// before "0x", no digits of other scripts.
#include <QByteArray>
#include <QByteArrayView>

bool EhBrancoDoPerfil(char c);

// The value without the blanks at its ends.
QByteArrayView AparaBrancos(QByteArrayView texto);

struct LeituraInteiro {
    enum class Forma {
        Vazio,        // nothing but blanks
        NaoNumero,    // not the shape of an integer
        ForaDaFaixa,  // an integer's shape, but too large for 32 bits
        Numero,
    };
    Forma forma = Forma::Vazio;
    int valor = 0;  // meaningful only for Numero
};

LeituraInteiro AnalisaInteiro(QByteArrayView texto);

// The reader's rule: the number, or `padrao` for anything that is not one.
int LeInteiro(QByteArrayView texto, int padrao);

// A value is one line of the file: CR and LF end a line and NUL ends the text a
// reader sees (the writer stops a value at the first of them), so none of them
// can be stored inside a value. The name of the first one in `texto` ("CR", "LF",
// "NUL"), or nullptr when it has none.
const char* QuebraDeLinhaNoValor(QByteArrayView texto);
