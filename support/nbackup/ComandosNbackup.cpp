/*
 * Builds each nbackup and gfix invocation as a program path, an argument list and the account's
 * password, all taken from a ServidorNbackup that ServidorDoGbak derives from the gbak settings.
 */
#include "nbackup/ComandosNbackup.h"

#include "gbak/FerramentasFirebird.h"

ServidorNbackup ServidorDoGbak(const ServidorGbak& s)
{
    // The three tool paths are found from the gbak program's path; the password and host prefix
    // carry over unchanged.
    return {ProgramaNbackup(s.programa), ProgramaGfix(s.programa), ProgramaFbstat(s.programa), s.senha, s.host};
}

bool HostLocal(const QString& host)
{
    const QString h = host.trimmed().toLower();
    // Compared after trimming and lowercasing, so " LocalHost: " counts as local, while
    // "localhost" without the colon does not.
    return h.isEmpty() || h == QLatin1String("localhost:") || h == QLatin1String("127.0.0.1:");
}

ComandoGbak ComandoNivel(const ServidorNbackup& s, const QString& banco, int nivel, const QString& arquivo)
{
    // The host prefix is glued straight onto the path: "localhost:" and "/dados/a.fdb" give
    // "localhost:/dados/a.fdb".
    return {s.nbackup, {QStringLiteral("-B"), QString::number(nivel), s.host + banco, arquivo}, s.senha};
}

ComandoGbak ComandoFimDoBackupFisico(const ServidorNbackup& s, const QString& banco)
{
    return {s.nbackup, {QStringLiteral("-N"), s.host + banco}, s.senha};
}

ComandoGbak ComandoRestauraCadeia(const ServidorNbackup& s, const QString& destino, const QStringList& niveis)
{
    // The levels follow the destination in the caller's order, which is the order -R applies them.
    return {s.nbackup, QStringList{QStringLiteral("-R"), destino} + niveis, s.senha};
}

ComandoGbak ComandoValidaSemAlterar(const ServidorNbackup& s, const QString& banco)
{
    // -n: report only. Without it gfix mends what it can, and the proof would
    // pass a chain that needed mending.
    return {s.gfix, {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n"), banco}, s.senha};
}
