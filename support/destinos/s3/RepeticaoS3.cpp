/*
 * Retries an object storage request on failures that may pass, pausing 1 s and then 3 s, and words
 * the last failure with the number of attempts made.
 */
#include "destinos/s3/RepeticaoS3.h"

#include "plataforma/Pausa.h"

namespace {
// Two pauses allow at most three attempts. For example, answers 503, 503, 200 make three calls and
// report 3.
constexpr int PausasAntesDeRepetirMs[] = {1000, 3000};
}

bool FalhaPassageira(const RespostaS3& r)
{
    // A 2xx answer or a local file failure is never retried.
    if (r.ok() || r.leituraFalhou || r.gravacaoFalhou)
        return false;
    // Status 0 means no answer came at all.
    return r.status == 0 || r.status >= 500 || r.status == 408 || r.status == 429;
}

RespostaS3 RepeteSePassageira(const std::function<RespostaS3()>& umaVez, int* tentativas)
{
    RespostaS3 r = umaVez();
    int vezes = 1;
    for (const int pausa : PausasAntesDeRepetirMs) {
        if (!FalhaPassageira(r))
            break;
        Pausa(pausa);
        r = umaVez();
        ++vezes;
    }
    if (tentativas)
        *tentativas = vezes;
    return r;
}

RespostaS3 ExecutaS3Repetindo(const PedidoS3& conta, const RequisicaoS3& requisicao, int* tentativas)
{
    return RepeteSePassageira([&] { return ExecutaS3(conta, requisicao); }, tentativas);
}

Falha MotivoS3(const PedidoS3& conta, const RespostaS3& resposta, int tentativas)
{
    Falha motivo = MotivoS3(conta, resposta);
    // A count is added only above one. The rebuilt failure keeps etapa and tipo and leaves the
    // second field empty.
    if (tentativas > 1)
        motivo = {QStringLiteral("%1 (%2 tentativas)").arg(motivo.texto()).arg(tentativas), {}, motivo.etapa, motivo.tipo};
    return motivo;
}
