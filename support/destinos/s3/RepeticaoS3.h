#pragma once
// When a request to an object storage server goes again: the one rule the
// upload, the listing and the fetch share.
#include "destinos/s3/RequisicaoS3.h"

#include <functional>

// A failure that may pass by itself: the server busy for a moment (500, 503
// SlowDown, 429), a request time-out (408), no answer at all or a line that
// dropped. A refusal (403, 404: a wrong key, a missing bucket) or a local file
// that cannot be read or written is final at once.
bool FalhaPassageira(const RespostaS3& resposta);

// Runs `umaVez` and, while its failure may pass, again after 1 s and after 3 s
// more, as S3's own clients do (the pauses go through plataforma/Pausa, which
// tests replace). `tentativas`, when given, is told how many times it went.
RespostaS3 RepeteSePassageira(const std::function<RespostaS3()>& umaVez, int* tentativas = nullptr);

// One request (ExecutaS3), sent again by RepeteSePassageira.
RespostaS3 ExecutaS3Repetindo(const PedidoS3& conta, const RequisicaoS3& requisicao, int* tentativas = nullptr);

// MotivoS3, with how many times the request went when more than once:
// "SlowDown: ... (3 tentativas)".
// The count goes after the whole text (after the server's words in brackets
// too), so a failure that went more than once is one sentence.
Falha MotivoS3(const PedidoS3& conta, const RespostaS3& resposta, int tentativas);
