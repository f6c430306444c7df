#include "Versao.h"

// The build passes the project's version; only this file needs it, so a new
// version rebuilds one file.
QString VersaoDoPrograma() { return QStringLiteral(VAULTRUN_VERSAO); }
