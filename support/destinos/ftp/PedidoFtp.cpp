/*
 * Maps ProtocoloFtp to and from its FTPProt spellings through one table, so reading and showing
 * can't drift apart.
 */
#include "destinos/ftp/PedidoFtp.h"

namespace {
// Each protocol with its name in FTPProt: read one way, shown the other.
struct NomeDeProtocolo {
    ProtocoloFtp protocolo;
    const char* nome;
};
constexpr NomeDeProtocolo NomesDeProtocolo[] = {
    {ProtocoloFtp::Ftp, "FTP"},
    {ProtocoloFtp::Ftps, "FTPS"},
    {ProtocoloFtp::Sftp, "SFTP"},
};
}

std::optional<ProtocoloFtp> LeProtocoloFtp(const QString& texto)
{
    // " sftp " reads as Sftp and blank means plain FTP, while "SSH" gives nothing, so the caller
    // decides how to reject it.
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty())
        return ProtocoloFtp::Ftp;
    for (const NomeDeProtocolo& n : NomesDeProtocolo)
        if (t == QLatin1String(n.nome))
            return n.protocolo;
    return std::nullopt;
}

QString NomeProtocoloFtp(ProtocoloFtp protocolo)
{
    for (const NomeDeProtocolo& n : NomesDeProtocolo)
        if (n.protocolo == protocolo)
            return QLatin1String(n.nome);
    // Reached only for a value missing from the table.
    return QStringLiteral("FTP");
}
