/*
 * Reads a database's physical-backup state from fbstat -h's header output, and uses that reading
 * to bring a database out of a leftover copy state. LeEstadoBackupFisico turns a failed fbstat
 * run, or a state it cannot name, into a Falha. EncerraBackupFisico reads the state, runs nbackup
 * -N only when it is not Normal, then reads it again to confirm.
 */
#include "nbackup/EstadoBackupFisico.h"

#include "gbak/FerramentasFirebird.h"
#include "plataforma/TextoLocal.h"

#include <QStringList>

EstadoBackupFisico EstadoNoCabecalho(const QByteArray& saida)
{
    // Only the first line starting with "attributes" decides: "attributes force write, backup
    // lock" gives Travado. If that line names none of the states, or no such line exists, the
    // result is Normal.
    for (const QByteArray& linha : saida.split('\n')) {
        const QByteArray l = linha.trimmed().toLower();
        if (!l.startsWith("attributes"))
            continue;
        if (l.contains("wrong backup state"))
            return EstadoBackupFisico::Ilegivel;
        if (l.contains("backup merge"))
            return EstadoBackupFisico::Mesclando;
        if (l.contains("backup lock"))
            return EstadoBackupFisico::Travado;
        return EstadoBackupFisico::Normal;
    }
    return EstadoBackupFisico::Normal;
}

LeituraBackupFisico LeEstadoBackupFisico(const ServidorNbackup& s, const QString& banco)
{
    const SaidaFerramenta r = RodaFerramenta(s.fbstat, {QStringLiteral("-h"), banco}, s.senha);
    // On this path estado is Normal but falha is set, so a caller must check falha before trusting
    // estado.
    if (!r.ok)
        return {EstadoBackupFisico::Normal,
                {QStringLiteral("não foi possível ler o cabeçalho da base %1").arg(banco), r.motivo.texto(), {}, {}}};
    const EstadoBackupFisico estado = EstadoNoCabecalho(r.saida);
    if (estado == EstadoBackupFisico::Ilegivel)
        return {estado,
                {QStringLiteral("o cabeçalho da base %1 tem um estado de cópia física desconhecido").arg(banco),
                 DeTextoLocal(r.saida).simplified(), {}, {}}};
    return {estado, {}};
}

EncerramentoBackupFisico EncerraBackupFisico(const ServidorNbackup& s, const QString& banco)
{
    EncerramentoBackupFisico e;
    const LeituraBackupFisico antes = LeEstadoBackupFisico(s, banco);
    e.encontrado = antes.estado;
    if (!antes.falha.vazio()) {
        e.falha = antes.falha;
        return e;
    }
    // A Normal database returns with encerrado false and an empty falha, and no tool is run.
    if (antes.estado == EstadoBackupFisico::Normal)
        return e;
    const ComandoGbak c = ComandoFimDoBackupFisico(s, banco);
    // A failure of -N is not returned here. The second reading decides, so an -N that reported an
    // error but still left the database Normal counts as ended.
    const SaidaFerramenta r = RodaFerramenta(c.programa, c.argumentos, c.senha);
    const LeituraBackupFisico depois = LeEstadoBackupFisico(s, banco);
    if (depois.falha.vazio() && depois.estado == EstadoBackupFisico::Normal) {
        e.encerrado = true;
        return e;
    }
    const QString frase =
        QStringLiteral("a base %1 ficou em modo de cópia física (arquivo .delta); execute \"nbackup -N %2\"")
            .arg(banco, s.host + banco);
    // The tool's words are used when -N failed. Otherwise the reason comes from the second
    // reading, which is empty when the header was read but still showed a copy state.
    e.falha = {frase, !r.ok ? r.motivo.texto() : depois.falha.texto(), {}, {}};
    return e;
}
