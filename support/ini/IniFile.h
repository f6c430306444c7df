#pragma once
// A Windows-style profile file (CONFIG.ini, and the runner's estado.ini) read and written as bytes.
//
// Reading: section and key names match without regard to case; the value is the
// text after the first '=', blanks at either end dropped, an enclosing pair of
// matching double or single quotes removed, at most 2047 bytes kept. An empty
// value reads as empty: the default applies only when the key is absent.
// Integers: read by the value grammar of GramaticaPerfil (decimal with optional
// sign, or "0x"/"0X" hexadecimal); anything else (or out of 32-bit range) gives
// the default.
//
// Writing: each write re-reads the file, replaces the key's line in place or adds
// it at the end of its section (adding the section at the end of the file when it
// is missing), and replaces the whole file atomically (written beside it, flushed,
// then renamed), so a crash or a full disk never leaves a truncated file. Lines end
// in CR LF. A refused write gives a Falha "Impossível gravar para <file>" and leaves
// the file as it was.
// Two writers may change one file at once, each from what it read a moment
// before (the runs of two databases, each under its own run lock, on estado.ini;
// two saves of the settings): a writer therefore holds a lock file beside it
// (".<name>.lock") from that reading to the replacement, so writers take turns
// and none replaces the file with a copy that lacks another's change. A writer waits for the lock a
// bounded time (20 s unless told otherwise); a lock whose process is gone is
// taken over. Readers take no lock: every replacement is a whole file.
// Every call reads the file afresh, so a change made by another program between two
// calls is seen; a write changes only the keys it names.
#include "ini/GramaticaPerfil.h"
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <utility>

class TIniFile {
public:
    explicit TIniFile(QString nomeArquivo);

    const QString& FileName() const { return nomeArquivo_; }

    QByteArray ReadString(const QByteArray& secao, const QByteArray& chave, const QByteArray& padrao) const;
    int ReadInteger(const QByteArray& secao, const QByteArray& chave, int padrao) const;

    Resultado<> WriteString(const QByteArray& secao, const QByteArray& chave, const QByteArray& valor);
    // Several keys of one section in one replacement of the file, in the given
    // order (the file ends as if each were written in turn): either all of them
    // are stored or, when the write is refused, none.
    Resultado<> WriteStrings(const QByteArray& secao, const QList<std::pair<QByteArray, QByteArray>>& valores);
    Resultado<> WriteInteger(const QByteArray& secao, const QByteArray& chave, int valor);
    // The section's key lines become exactly `valores`, in this order, in one
    // replacement of the file (its other lines, blank ones and comments included,
    // go); no `valores` removes the section, header and all. The sections after
    // it stay as they were.
    Resultado<> ReplaceSection(const QByteArray& secao, const QList<std::pair<QByteArray, QByteArray>>& valores);
    // The header of section `antiga` becomes [nova], in one replacement of the
    // file; every line under it stays as it is. Refused, with the file
    // untouched, when there is no such section or another one is named `nova`
    // (in any case: a name that differs only in case renames it).
    Resultado<> RenameSection(const QByteArray& antiga, const QByteArray& nova);

    // How long a write waits while another writer holds the lock before it is
    // refused.
    void defineEsperaTrava(std::chrono::milliseconds espera) { esperaTrava_ = espera; }

private:
    // Under the writers' lock: the file read, changed by `muda` (false: nothing
    // to write) and replaced atomically.
    Resultado<> Substitui(const std::function<bool(QByteArray&)>& muda);

    QString nomeArquivo_;
    std::chrono::milliseconds esperaTrava_{20000};
};

// The file read once: every key is read from the same bytes, so a settings
// snapshot never mixes two versions of the file, and a file of many keys is
// opened once. Same reading rules as TIniFile.
class TIniLido {
public:
    explicit TIniLido(const QString& nomeArquivo);
    QByteArray ReadString(const QByteArray& secao, const QByteArray& chave, const QByteArray& padrao) const;
    // Whether the section is there (it may hold no key).
    bool SectionExists(const QByteArray& secao) const;
    // Every section's name as written (blanks around it dropped), in file order.
    QList<QByteArray> ReadSections() const;
    // Every key line of the section, in file order: the key as written (blanks
    // dropped) and its value by the reading rules. Lines without '=' are left out.
    QList<std::pair<QByteArray, QByteArray>> ReadSectionValues(const QByteArray& secao) const;

private:
    QByteArray bytes_;
};

// The general number text of a floating value ("7", "-3", "2.5"): a whole number
// prints as plain decimal digits, so the integer reader reads it back exactly.
QByteArray TextoFlutuante(double valor);
