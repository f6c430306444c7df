/*
 * Runs one gbak command through RodaProcesso while sending the elapsed seconds to the progress
 * sink each second. It then packs the exit code, the standard error, the tail of standard output
 * and the duration into a ResultadoGbak.
 */
#include "gbak/ExecutaGbak.h"

#include "plataforma/Relogio.h"
#include "progresso/SaidaProgresso.h"

#include <QFileInfo>

ResultadoGbak ExecutaGbak(const ComandoGbak& comando, int segundosEsperados, SaidaProgresso& progresso, Relogio& relogio,
                          qint64 limiteMs)
{
    const int esperados = qMax(0, segundosEsperados);
    ResultadoGbak resultado;
    const qint64 inicio = relogio.milissegundos();
    // Progress is reported before the executable check, so even a command that cannot start shows
    // 0 of the expected seconds.
    progresso.tempo(0, esperados);
    if (!Executavel(comando.programa)) {
        resultado.saida = ProcessoNaoIniciado;
        return resultado;
    }
    PedidoProcesso pedido;
    pedido.programa = QFileInfo(comando.programa).absoluteFilePath();
    pedido.argumentos = comando.argumentos;
    pedido.ambiente = AmbienteDaConta(comando.senha);
    pedido.leErros = true;
    pedido.leSaida = true;
    pedido.relogio = &relogio;
    pedido.limiteMs = limiteMs;
    // Elapsed time is rounded down to whole seconds, so 2500 ms since inicio reports 2.
    pedido.aCadaSegundo = [&] { progresso.tempo(int((relogio.milissegundos() - inicio) / 1000), esperados); };
    ResultadoProcesso processo = RodaProcesso(pedido);
    resultado.saida = processo.codigo;
    resultado.esgotouTempo = processo.esgotouTempo;
    resultado.erros = std::move(processo.erros);
    // Only the last LimiteSaidaGbak (4096) bytes of standard output are kept.
    resultado.saidaPadrao = processo.saida.right(LimiteSaidaGbak);
    resultado.milissegundos = relogio.milissegundos() - inicio;
    resultado.segundos = int(resultado.milissegundos / 1000);
    return resultado;
}
