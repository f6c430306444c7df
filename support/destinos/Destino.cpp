#include "destinos/Destino.h"

#include "configuracao/Porta.h"
#include "progresso/SaidaProgresso.h"
#include "transferencias/Conexao.h"

StatusCopia EnviaPorTransporte(const EnvioPorTransporte& e, const LeituraPorta& porta, SaidaProgresso& progresso,
                               const std::function<QString(std::function<void(qint64, qint64)>)>& transporte)
{
    if (!ConectadoInternet())
        return {e.nome, false, e.nome + QStringLiteral(" sem conexão"), true};
    if (!porta.Aceita())
        return {e.nome, false, porta.problema};
    progresso.etapa(e.etapa);
    const QString resultado = transporte([&progresso](qint64 feito, qint64 total) { progresso.bytes(feito, total); });
    if (resultado.isEmpty())
        return {e.nome, false, e.nome + QStringLiteral(" não enviado")};
    // The transport's text starts with the "; " that joins it to the run log line;
    // a note after the success ("; FTP OK; poda remota: ...") keeps it a success.
    const QString ok = QStringLiteral("; ") + e.textoOk;
    return {e.nome, resultado == ok || resultado.startsWith(ok + QStringLiteral("; ")), resultado.mid(2)};
}
