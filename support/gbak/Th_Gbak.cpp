/*
 * Thread body: runs gbak hidden, keeping its exit code and error text.
 */
#include "gbak/Th_Gbak.h"

#include "gbak/ExecutaOculto.h"

void TGbak::run() { saida_ = ExecutaGbakOculto(comando_, &erros_); }
