#pragma once
// The one way this program says that something failed, from a transport up to
// the run's outcome: at which stage, the sentence the operator reads (in
// Portuguese), and the words of the library, the tool or the server it came
// from, as they said them (what a search on the web, or the vendor's support,
// knows it by). The three are kept apart until a text is written, and whatever
// decides on a failure decides on these fields (or on `tipo`), never on a text.
#include <QString>

// What kind of failure it is, where a caller decides differently on it.
enum class TipoFalha {
    Comum,         // it did not work; the sentence says why
    SemConexao,    // the machine has no network: nothing after it is worth trying
    NaoSuportado,  // the place cannot do this at all (a mailbox cannot be listed over SMTP)
    Bloqueado,     // the server refused a deletion because the copy is locked still (S3 Object Lock)
};

struct Falha {
    // In Portuguese. Empty when nobody here put the failure into words: a
    // server's own reply is passed on as it came, in `original`.
    QString frase = {};
    // As libcurl, OpenSSL, libssh2, gbak or the server said it; empty when the
    // sentence is all there is (a failure this program found itself).
    QString original = {};
    // Where it failed, as the run names its stages ("Backup", "Enviando FTP");
    // empty where the part that failed does not know it: the caller that knows
    // sets it (naEtapa). (After the two texts, so that {frase, original} reads
    // as it says.)
    QString etapa = {};
    TipoFalha tipo = TipoFalha::Comum;

    bool vazio() const { return frase.isEmpty() && original.isEmpty(); }

    // The one way a failure becomes text: "frase [original]"; either alone when
    // the other is empty. The stage is not part of it: the run log line names
    // the stage where its format says so.
    QString texto() const
    {
        if (original.isEmpty())
            return frase;
        if (frase.isEmpty())
            return original;
        return frase + QStringLiteral(" [") + original + QLatin1Char(']');
    }

    // The same failure, known now to have happened at `nome`.
    Falha naEtapa(QString nome) const
    {
        Falha f = *this;
        f.etapa = std::move(nome);
        return f;
    }

    bool operator==(const Falha&) const = default;
};
