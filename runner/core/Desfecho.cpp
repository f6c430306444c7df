#include "Desfecho.h"

#include "plataforma/DataHora.h"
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
    return falha.has_value() || tipo != TipoDesfecho::Sucesso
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

QString Falhou(const Desfecho& d)
{
    // The backup itself went well when there is no sentence: a copy, what was
    // found beside it, or the proof of one, failed.
    return (d.falha ? d.falha->texto() : QStringLiteral("Local OK")) + Copias(d.copias, false)
        + Alarmes(d.alarmes) + Provas(d.provas);
}

}

QString VeredictoDe(const Desfecho& d)
{
    QString avisos;
    for (const StatusAviso& s : d.avisos)
        if (const QString aviso = TextoAviso(s); !aviso.isEmpty())
            avisos += QStringLiteral("; ") + aviso;
    if (!d.restauracaoInterrompida.isEmpty())
        avisos += QStringLiteral("; ") + d.restauracaoInterrompida;
    if (!d.falhou())
        // Here the copies read newest first (e-mail before FTP), as the line has
        // always been written; a failure lists them in the order they were sent.
        return VeredictoDoRegistro(true, QStringLiteral("Executado com sucesso") + Copias(d.copias, true)
                                              + Provas(d.provas) + QStringLiteral("; iniciado ") + FormatoC(d.inicio) + avisos);
    return VeredictoDoRegistro(false, Falhou(d) + avisos);
}

QString TextoResultado(const Desfecho& d) { return TextoNaLinha(VeredictoDe(d)); }

QString TextoAlerta(const Desfecho& d) { return QStringLiteral("Erro no backup diário: ") + Falhou(d); }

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
    r.milissegundosBackup = d.milissegundosBackup;
    r.milissegundosRestauracao = d.milissegundosRestauracao;
    return r;
}
