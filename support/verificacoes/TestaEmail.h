#pragma once
// The e-mail account's test: one short message without attachment.
#include "verificacoes/RespostaTeste.h"
#include "transferencias/SessaoCurl.h"

struct Configuracao;

// Sends a short text message to every recipient of EmailDest through the account
// as `cfg` holds it (nothing is read from or written to CONFIG.ini), subject "Teste - " + EmailAssu
// (or "Teste do backup " + the database's name). A server that stops answering
// ends it within the time limits. The answer names every recipient and says
// when the password went without encryption.
RespostaTeste TestaEmail(const Configuracao& cfg, const TemposLimite& tempos = {30, 30});

// The subject of the test message for `cfg`.
QString AssuntoTesteEmail(const Configuracao& cfg);
