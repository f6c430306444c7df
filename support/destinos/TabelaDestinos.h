#pragma once
// The destinations, one row each: `LINHA(Nome)` for the destination whose
// folder support/destinos/<nome>/ holds its settings struct `Configuracao<Nome>`
// (included here, held by the settings as their member `Nome`), its class and
// its row `LinhaDestino<Nome>()` (destinos/ContextoDestino.h), and whose
// settings-tool half is `Declaracao<Nome>()` (settings/destinos/Declara<Nome>.cpp).
// Each layer expands the table into what it knows of them (configuracao/Destinos.cpp,
// DeclaracoesDestinos.cpp), so the runner links no settings code and a
// destination is still one row.
//
// In the order of the settings window's tabs, its checks and its test buttons;
// the run sends in this order too, save the destinations that go after the
// uploads (LinhaDestino::depoisDosEnvios: the e-mail).
#include "destinos/email/DestinoEmail.h"
#include "destinos/ftp/DestinoFtp.h"
#include "destinos/s3/DestinoS3.h"

#define VAULTRUN_DESTINOS(LINHA) \
    LINHA(Email)                 \
    LINHA(Ftp)                   \
    LINHA(S3)
