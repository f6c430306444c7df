#include "gbak/ExecutaGbak.h"

#include "progresso/SaidaProgresso.h"

#include <QElapsedTimer>
#include <QFileInfo>

ResultadoGbak ExecutaGbak(const ComandoGbak& comando, int segundosEsperados, SaidaProgresso& progresso)
{
    const int esperados = qMax(0, segundosEsperados);
    ResultadoGbak resultado;
    QElapsedTimer inicio;
    inicio.start();
    progresso.tempo(0, esperados);
    if (!Executavel(comando.programa)) {
        resultado.saida = ProcessoNaoIniciado;
        return resultado;
    }
    resultado.saida = ExecutaProcesso(QFileInfo(comando.programa).absoluteFilePath(), comando.argumentos,
                                      AmbienteDaConta(comando.senha), &resultado.erros, [&] {
                                          progresso.tempo(int(inicio.elapsed() / 1000), esperados);
                                      });
    resultado.milissegundos = inicio.elapsed();
    resultado.segundos = int(resultado.milissegundos / 1000);
    return resultado;
}
