/*
 * Keeps the runner's own server pins in the run state kept beside the config file, and fills a
 * request's empty pins from them. Both reading and writing go through EstadoExecucao under subject
 * "Servidor", with the server string from ServidorDasFixacoes as the key and no database. Each pin
 * is one record, typed "Chave" or "Certificado", with its value as the first field.
 * AplicaFixacoesGuardadas fills only the pins the request lacks, and it marks them as the
 * runner's.
 */
#include "destinos/ftp/FixacoesFtp.h"

#include "destinos/ftp/DestinoFtp.h"
#include "ini/Porta.h"
#include "estado/EstadoExecucao.h"

#include <utility>

namespace {

const QString Assunto = QStringLiteral("Servidor");
const QString TipoChave = QStringLiteral("Chave");
const QString TipoCertificado = QStringLiteral("Certificado");

}

QString ServidorDasFixacoes(const ConfiguracaoFtp& cfg)
{
    // Case and spaces are normalised, so one account typed two ways maps to one entry: protocol "
    // sftp ", user "bk" and host "Copias" on port 22 give "SFTP bk@copias:22".
    return QStringLiteral("%1 %2@%3:%4")
        .arg(cfg.FTPProt.trimmed().toUpper(), cfg.FTPUser.trimmed(), cfg.FTPHost.trimmed().toLower(),
             QString::number(PortaDoFtp(cfg).porta));
}

FixacoesGuardadas::FixacoesGuardadas(QString arquivoConfig) : arquivoConfig_(std::move(arquivoConfig)) {}

FixacoesFtp FixacoesGuardadas::le(const QString& servidor) const
{
    FixacoesFtp f;
    // Kept of no database: every database of the folder logs in to the same server.
    const auto registros = EstadoExecucao(arquivoConfig_).le(Assunto, servidor, QString());
    // A failed read, an empty optional, counts as no pins. A later record of the same type
    // overrides an earlier one.
    for (const RegistroEstado& r : registros.value_or(QList<RegistroEstado>())) {
        if (r.tipo == TipoChave)
            f.chave = r.campos.value(0);
        else if (r.tipo == TipoCertificado)
            f.certificado = r.campos.value(0);
    }
    return f;
}

Resultado<> FixacoesGuardadas::grava(const QString& servidor, const FixacoesFtp& f) const
{
    QList<RegistroEstado> registros;
    // An empty pin writes no record, so with both pins empty an empty list is passed.
    if (!f.chave.isEmpty())
        registros.append({TipoChave, {f.chave}});
    if (!f.certificado.isEmpty())
        registros.append({TipoCertificado, {f.certificado}});
    return EstadoExecucao(arquivoConfig_).grava(Assunto, servidor, QString(), registros);
}

void AplicaFixacoesGuardadas(PedidoFtp& pedido, const ConfiguracaoFtp& cfg, const QString& arquivoConfig)
{
    // With both pins set, the state file is not even read.
    if (!pedido.chaveServidor.isEmpty() && !pedido.certificadoServidor.isEmpty())
        return;
    const FixacoesFtp guardadas = FixacoesGuardadas(arquivoConfig).le(ServidorDasFixacoes(cfg));
    // The operator's pin always wins. The flag lets a refusal say the pin came from the run state,
    // not from the settings.
    if (pedido.chaveServidor.isEmpty() && !guardadas.chave.isEmpty()) {
        pedido.chaveServidor = guardadas.chave;
        pedido.chaveDoBackup = true;
    }
    if (pedido.certificadoServidor.isEmpty() && !guardadas.certificado.isEmpty()) {
        pedido.certificadoServidor = guardadas.certificado;
        pedido.certificadoDoBackup = true;
    }
}
