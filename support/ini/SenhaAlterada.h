#pragma once
// A stored password whose bytes were changed outside the settings tool.
//
// CONFIG.ini is not text: a scrambled password (Cripto, stored by FormaGuardada)
// is raw bytes. An editor that saves the file again as UTF-8 turns every byte
// that is not UTF-8 into U+FFFD (EF BF BD), or, having taken the file for
// Latin-1 or Windows-1252, every byte above 0x7F into two. The password then
// unscrambles to something nobody typed: a run would encrypt its archives with
// it, and its own proof would read them back with it and pass.
//
// So the settings tool writes a check value beside each password, in a key of
// its own in the same section: the password's key followed by "Confere"
// ("ZipSenhaConfere"), holding the first 8 bytes of the SHA-256 of the scrambled
// bytes in 16 lower-case hexadecimal digits. Hexadecimal is ASCII, which no
// re-encoding touches, so the check stays as written while the password's bytes
// do not. The password's own line keeps the form older programs read; they
// ignore the check key.
//
// A password with no check key (a file written before them) is judged by what
// it unscrambles to: a password someone typed is text in the locale's character
// set, every character printable (no control character, no U+FFFD, nothing
// unassigned or private). The scrambler takes each byte's key from the byte
// before it, so a byte an editor changed garbles the clear byte after it too:
// U+FFFD always leaves two clear bytes that are not UTF-8 (0xD8 then 'M'), and
// most Latin-1 doublings leave a control character or a broken sequence. A
// password that passes is taken as it is, as before.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The key of the check value of the password stored under `chaveSenha`.
QByteArray ChaveDeConferencia(QByteArrayView chaveSenha);

// The check value written for a scrambled password.
QByteArray ValorDeConferencia(const QByteArray& embaralhada);

// Whether the scrambled password `embaralhada` is not what the settings tool
// wrote: it does not match its check value `conferencia`, or, when the file has
// no check key (`conferencia` null), it unscrambles to no typed text.
bool SenhaAlterada(const QByteArray& embaralhada, const QByteArray& conferencia);

// The one sentence for the passwords of `chaves` (keys, in the file's order):
// "ZipSenha foi alterada fora do Zozedad (...): digite-a de novo no Zozedad.",
// several named together ("FTPPass e ZipSenha foram alteradas ...").
QString TextoSenhasAlteradas(const QStringList& chaves);
