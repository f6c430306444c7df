#pragma once
// The destinations, one row each: `LINHA(Nome)` for the destination whose
// run-side half is `LinhaDestino##Nome()` (support/destinos/Destino<Nome>.cpp)
// and whose settings-tool half is `Declaracao##Nome()`
// (settings/destinos/Declara<Nome>.cpp). Each layer expands the table into what
// it knows of them (Destinos.cpp, DeclaracoesDestinos.cpp), so the runner links
// no settings code and a destination is still one row.
//
// In the order of the settings window's tabs, its checks and its test buttons;
// the run sends in this order too, save the destinations that go after the
// uploads (LinhaDestino::depoisDosEnvios: the e-mail).
#define VAULTRUN_DESTINOS(LINHA) \
    LINHA(Email)                 \
    LINHA(Ftp)                   \
    LINHA(S3)
