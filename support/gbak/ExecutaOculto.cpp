/*
 * Splits a command line, finds its program and runs it hidden through ExecutaProcesso. A gbak
 * command skips the look-up and carries the account in its environment.
 */
#include "gbak/ExecutaOculto.h"

#include "gbak/ComandoGbak.h"

#include <QFileInfo>

int ExecutaOcultoComSaida(const QString& linhaComando)
{
    QStringList argumentos = DivideLinhaComando(linhaComando);
    // An empty or blank line has no program to run.
    if (argumentos.isEmpty())
        return ProcessoNaoIniciado;
    const QString programa = LocalizaPrograma(argumentos.takeFirst());
    if (programa.isEmpty())
        return ProcessoNaoIniciado;
    return ExecutaProcesso(programa, argumentos);
}

bool ExecutaOculto(const QString& linhaComando) { return ExecutaOcultoComSaida(linhaComando) != ProcessoNaoIniciado; }

int ExecutaGbakOculto(const ComandoGbak& comando, QByteArray* erros)
{
    // Cleared first, so a command that cannot start leaves no text from an earlier run.
    if (erros)
        erros->clear();
    if (!Executavel(comando.programa))
        return ProcessoNaoIniciado;
    return ExecutaProcesso(QFileInfo(comando.programa).absoluteFilePath(), DivideLinhaComando(comando.argumentos),
                           AmbienteDaConta(comando.senha), erros);
}
