#include "destinos/EnvioDoPonto.h"

#include "transferencias/ResultadoTransferencia.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The member is there whole: a copy of its name at its size (or of a size the
// destination does not tell). A copy of another size is no copy of it.
bool Guarda(const QList<ArquivoNoDestino>& pontos, const QString& membro)
{
    const QFileInfo local(membro);
    return std::any_of(pontos.cbegin(), pontos.cend(), [&](const ArquivoNoDestino& a) {
        return a.nome.nome == local.fileName() && (a.tamanho < 0 || a.tamanho == local.size());
    });
}

}

EnvioDoPonto EnviaPonto(Destino& destino, const QString& arquivo, const QStringList& abaixo, SaidaProgresso& progresso)
{
    EnvioDoPonto envio;
    QStringList faltam;
    if (!abaixo.isEmpty()) {
        const ListagemDestino lida = destino.listaSemBloqueios();
        if (lida.resultado) {
            for (const QString& membro : abaixo)
                if (!Guarda(lida.pontos, membro))
                    faltam << membro;
        } else if (lida.resultado.falha().tipo != TipoFalha::NaoSuportado) {
            envio.copia = CopiaRecusada(
                destino.nome(), Precedida(QStringLiteral("cadeia do ponto não conferida no destino: "), lida.resultado.falha()));
            return envio;
        }
    }
    QStringList enviados;
    for (const QString& membro : faltam) {
        const QString nome = QFileInfo(membro).fileName();
        const StatusCopia copia = destino.envia(membro, progresso);
        if (!copia.ok()) {
            // The failure's kind stays: no network stops the destinations after it.
            envio.copia = CopiaRecusada(
                destino.nome(),
                Precedida(QStringLiteral("cadeia do ponto incompleta no destino: %1 não enviado: ").arg(nome), *copia.falha));
            return envio;
        }
        envio.membros.append({nome, copia.versao, copia.etag, QFileInfo(membro).size()});
        enviados << nome;
    }
    envio.copia = destino.envia(arquivo, progresso);
    if (envio.copia.ok() && !enviados.isEmpty()) {
        envio.copia.notas << QStringLiteral("cadeia completada no destino: ") + enviados.join(QStringLiteral(", "));
        ResultadoTransferencia texto = Transferido();
        texto->notas = envio.copia.notas;
        envio.copia.texto = TextoDaCopia(envio.copia.destino, texto);
    }
    return envio;
}
