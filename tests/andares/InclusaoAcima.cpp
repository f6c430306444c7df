// A file of the lowest core floor that reaches for a header of a floor above
// it: the build must refuse it (Andares.InclusaoAcimaNaoCompila).
#include "configuracao/Configuracao.h"

int FuncaoQueNaoDeveCompilar() { return static_cast<int>(sizeof(Configuracao)); }
