#pragma once
// Writing a file to a disk that may fill up, and the sentence of a disk that
// did. A write that lands only part of its bytes says nothing of why: the
// system tells the cause (no space left) only on the next write, so a writer
// that stops at the short count is left with no reason at all ("Unknown error").
#include <QFileDevice>
#include <QString>

// Writes all `tamanho` bytes, writing the rest again after a short write until
// it is all down or the device refuses with its reason (then false, and the
// device's error() and errorString() say why).
bool GravaTudo(QFileDevice& saida, const char* dados, qint64 tamanho);

// The device's last failure was the disk running out of room.
bool FaltouEspaco(const QFileDevice& saida);

// "não há espaço em disco em <pasta>: <motivo> (são necessários N bytes)": the
// folder written to, the system's own words, and what the whole file needs
// (left out when not known, -1).
QString SemEspacoEmDisco(const QString& pasta, const QString& motivo, qint64 bytesNecessarios);

// Why writing the file `caminho` through `saida` failed: the disk's sentence
// when it ran out of room (the folder of `caminho`, `bytesNecessarios`), else
// "<the device's words> (<caminho>)".
QString MotivoDaGravacao(const QFileDevice& saida, const QString& caminho, qint64 bytesNecessarios);
