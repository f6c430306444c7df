#include "Desfecho.h"

#include "plataforma/DataHora.h"
#include "restauracao/BuscaRemota.h"
#include "estado/ExecucaoEmAndamento.h"
#include "registro/LinhaRegistro.h"

#include <algorithm>

QString EtapaDoDesfecho(TipoDesfecho tipo)
{
    switch (tipo) {
    case TipoDesfecho::Sucesso:
        break;
    case TipoDesfecho::OutraExecucao:
        return QStringLiteral("Trava");
    case TipoDesfecho::Verificacao:
        return QStringLiteral("Verificação");
    case TipoDesfecho::Backup:
        return QStringLiteral("Backup");
    case TipoDesfecho::Interrompida:
        return QStringLiteral("Execução anterior");
    case TipoDesfecho::Ponto:
        return QStringLiteral("Ponto de recuperação");
    case TipoDesfecho::PontoAdiado:
        break;
    }
    return {};
}

void Desfecho::falhaEm(TipoDesfecho etapa, const Falha& motivo)
{
    tipo = etapa;
    falha = motivo.naEtapa(EtapaDoDesfecho(etapa));
}

bool Desfecho::falhou() const
{
    // A point the lock put off is no failure: the next one comes within the
    // hour, and the run that held the lock reports itself.
    return falha.has_value() || (tipo != TipoDesfecho::Sucesso && tipo != TipoDesfecho::PontoAdiado)
        || std::any_of(copias.cbegin(), copias.cend(), [](const StatusCopia& s) { return !s.ok(); })
        || std::any_of(provas.cbegin(), provas.cend(), [](const StatusProva& s) { return !s.ok(); }) || !alarmes.isEmpty();
}

namespace {

QString Copias(const QList<StatusCopia>& copias, bool invertidas)
{
    QString texto;
    for (qsizetype i = 0; i < copias.size(); ++i)
        texto += QStringLiteral("; ") + copias[invertidas ? copias.size() - 1 - i : i].texto;
    return texto;
}

QString Provas(const QList<StatusProva>& provas)
{
    QString texto;
    for (const StatusProva& s : provas)
        texto += QStringLiteral("; ") + TextoProva(s);
    return texto;
}

QString Alarmes(const QList<AlarmeAdulteracao>& alarmes)
{
    QString texto;
    for (const AlarmeAdulteracao& a : alarmes)
        texto += QStringLiteral("; ") + TextoAlarme(a);
    return texto;
}

QString NivelDoPonto(const Desfecho& d)
{
    return QStringLiteral("Ponto de recuperação nível %1").arg(d.ponto->nivel.value_or(0));
}

QString Falhou(const Desfecho& d)
{
    // The backup itself went well when there is no sentence: a copy, what was
    // found beside it, or the proof of one, failed. A point's failure names
    // its level once one was chosen.
    QString motivo = d.falha ? d.falha->texto() : QStringLiteral("Local OK");
    if (d.ponto && d.ponto->nivel)
        motivo = NivelDoPonto(d) + QStringLiteral(": ") + motivo;
    return motivo + Copias(d.copias, false) + Alarmes(d.alarmes) + Provas(d.provas);
}

// What a run that went well did: the full run's words, which readers of the
// line look for, or the point's level and size.
QString Feito(const Desfecho& d)
{
    if (!d.ponto)
        return QStringLiteral("Executado com sucesso");
    if (d.tipo == TipoDesfecho::PontoAdiado)
        return QStringLiteral("Ponto de recuperação adiado: ") + MensagemOutraExecucao;
    return NivelDoPonto(d) + QStringLiteral(" (%1) provado").arg(TamanhoLegivel(d.ponto->bytes));
}

}

QString VeredictoDe(const Desfecho& d)
{
    QString avisos;
    for (const StatusAviso& s : d.avisos)
        if (const QString aviso = TextoAviso(s); !aviso.isEmpty())
            avisos += QStringLiteral("; ") + aviso;
    for (const QString& nota : d.notas)
        avisos += QStringLiteral("; ") + nota;
    if (d.tipo == TipoDesfecho::PontoAdiado)
        return VeredictoDoRegistro(true, Feito(d) + avisos);
    if (!d.falhou())
        // Here the copies read newest first (e-mail before FTP), as the line has
        // always been written; a failure lists them in the order they were sent.
        return VeredictoDoRegistro(true, Feito(d) + Copias(d.copias, true)
                                              + Provas(d.provas) + QStringLiteral("; iniciado ") + FormatoC(d.inicio) + avisos);
    return VeredictoDoRegistro(false, Falhou(d) + avisos);
}

QString TextoResultado(const Desfecho& d) { return TextoNaLinha(VeredictoDe(d)); }

QString TextoAlerta(const Desfecho& d)
{
    return (d.ponto ? QStringLiteral("Erro no ponto de recuperação: ") : QStringLiteral("Erro no backup diário: "))
        + Falhou(d);
}

ResultadoExecucao ResultadoDe(const Desfecho& d)
{
    ResultadoExecucao r;
    r.banco = d.banco;
    r.ok = !d.falhou();
    r.tipo = d.tipo;
    r.codigoSaida = d.codigoSaida();
    r.texto = TextoSemControles(VeredictoDe(d));
    r.mensagem = d.falha ? d.falha->texto() : QString();
    r.arquivo = d.arquivo;
    for (const StatusCopia& s : d.copias)
        r.copias.append({s.destino, s.ok(), s.texto});
    r.avisos = d.avisos;
    r.provas = d.provas;
    r.alarmes = d.alarmes;
    r.inicio = d.inicio;
    r.milissegundosBackup = d.gbak.milissegundosBackup;
    r.milissegundosRestauracao = d.gbak.milissegundosRestauracao;
    r.ponto = d.ponto;
    return r;
}
