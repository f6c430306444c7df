#pragma once
// The version of Vaultrun and Zozedad: the one CMake's project() carries, told by
// both programs' --version, the e-mail's X-Mailer and the metrics file.
#include <QString>

// "1.0"
QString VersaoDoPrograma();
