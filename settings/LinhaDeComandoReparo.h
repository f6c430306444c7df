#pragma once
// Zozedad --reparar --destino S3 [--sim] [--banco NOME]: the bucket of the
// settings put back as this program left it, for the database named
// (provas/ReparoVersoes). The plan is printed on standard output, one
// line per name; then, asked on the terminal unless --sim, it is carried out and
// each name's outcome printed. Exit codes: 0 every name intact or repaired; 1 a
// name left without an intact version of this program's, a request that
// failed, settings that cannot be read, or the question answered no; 2 a
// destination other than S3, or S3 not configured.
#include <QString>

struct ContextoZozedad;

int ReparaPelaLinhaDeComando(const ContextoZozedad& contexto, const QString& banco, const QString& destino, bool sim);
