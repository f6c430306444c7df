#include "provas/ProvaRemota.h"

#include "arquivos/ArquivoZip.h"
#include "destinos/Destino.h"
#include "gbak/ComandoGbak.h"
#include "estado/Duracoes.h"
#include "backup/PapeisPastas.h"
#include "backup/TesteRestauracao.h"
#include "progresso/SaidaProgresso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// What an earlier proof that died left behind: files of this destination's
// prefix and this database only.
void ApagaRestos(const QString& pasta, const QString& prefixo)
{
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList({prefixo + QLatin1Char('*')}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString caminho = dir.filePath(nome);
        if (QFileInfo(caminho).isDir()) {
            LimpaPasta(caminho);
            QDir().rmdir(caminho);
        } else {
            QFile::remove(caminho);
        }
    }
}

// gbak must read the unpacked backup, which this process wrote owner-only. Where
// this machine sees the folder under the same path the server does, gbak runs as
// a client: it reads the file here and only the scratch database is the
// server's. Where the folder is the server's, reached here through a share, the
// server itself reads it: the file is opened for reading to it, for as long as
// the proof lasts.
ServidorGbak ServidorDaProva(const ServidorGbak& servidor, const PapeisPastas& papeis, const QString& backup)
{
    ServidorGbak s = servidor;
    if (papeis.pastaGbak == papeis.pastaObservada)
        s.servico = false;
    else if (s.servico)
        QFile::setPermissions(backup, QFile::permissions(backup) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return s;
}

}

QString PrefixoProva(const QString& destino) { return QStringLiteral("prova-remota-") + destino + QLatin1Char('-'); }

Resultado<> ProvaCopiaRemota(const PedidoProva& p)
{
    const QString nome = p.destino.nome();
    const ArquivoNoDestino& copia = p.copia;
    const QString arquivo = copia.nome.nome;
    // The reason names the copy: which archive (before the reason, unless its
    // sentence names it already), and which version of it.
    enum class Nomeia { Copia, Nada };
    const auto Falha = [&](QString motivo, Nomeia nomeia) {
        if (nomeia == Nomeia::Nada)
            motivo = arquivo + QStringLiteral(": ") + motivo;
        if (!copia.versao.id.isEmpty())
            motivo += QStringLiteral(" (versão %1)").arg(copia.versao.id);
        return Resultado<>(::Falha{motivo});
    };
    p.progresso.etapa(QStringLiteral("Provando cópia externa %1: %2").arg(nome, arquivo));

    const QString prefixo = PrefixoProva(nome) + copia.nome.banco + QLatin1Char('-');
    const QString pasta = p.papeis.pastaObservada;
    ApagaRestos(pasta, prefixo);
    const auto limpa = qScopeGuard([&] { ApagaRestos(pasta, prefixo); });
    const QString zip = pasta + PrefixoProva(nome) + arquivo;
    const QString conteudo = pasta + prefixo + QStringLiteral("conteudo");

    p.progresso.bytes(0, qMax<qint64>(copia.tamanho, 0));
    if (const ResultadoTransferencia busca =
            p.destino.busca(copia.remoto(), zip, BytesRecebidos(p.progresso, qMax<qint64>(copia.tamanho, 0)));
        !busca) {
        if (busca.falha().vazio())
            return Falha(QStringLiteral("%1 não pôde ser trazido").arg(arquivo), Nomeia::Copia);
        return Falha(busca.falha().texto(), Nomeia::Nada);
    }
    const qint64 tamanho = QFileInfo(zip).size();
    // The counts end at the listed size; a size the listing did not tell ends here.
    if (tamanho != copia.tamanho)
        p.progresso.bytes(tamanho, tamanho);
    if (copia.tamanho >= 0 && tamanho != copia.tamanho)
        return Falha(QStringLiteral("%1 tem %2 bytes no servidor, mas %3 chegaram")
                         .arg(arquivo, QString::number(copia.tamanho), QString::number(tamanho)),
                     Nomeia::Copia);

    // Every entry read to its end: libzip checks its CRC, and the authentication
    // code of an encrypted one, as it reaches it.
    p.progresso.etapa(QStringLiteral("Conferindo cópia externa ") + nome);
    // The reason names the archive as the server keeps it, not the scratch copy.
    const Extracao extracao = ExtraiArquivo(zip, conteudo, p.senhaZip, OrigemSenhaZip::Configuracao, arquivo);
    if (!extracao.erro.isEmpty())
        return Falha(extracao.erro, Nomeia::Copia);
    if (extracao.arquivos.isEmpty())
        return Falha(QStringLiteral("o arquivo %1 não contém nenhum arquivo").arg(arquivo), Nomeia::Copia);
    if (!p.restaura)
        return {};

    // The backup beside the scratch database, where gbak is told to find it.
    const QString arqBackup = prefixo + QStringLiteral("restauracao-") + QFileInfo(extracao.arquivos.last()).fileName();
    if (!QFile::rename(extracao.arquivos.last(), pasta + arqBackup))
        return Falha(QStringLiteral("não foi possível preparar %1 para a restauração").arg(arqBackup), Nomeia::Nada);
    const ServidorGbak servidor = ServidorDaProva(p.servidor, p.papeis, pasta + arqBackup);
    const QString arqLog = arqBackup + QStringLiteral(".log");
    // The backup's own report is not at hand (the archive may be an earlier
    // run's): the restore is judged by its own report alone.
    const QByteArray semRelatorio;
    Duracoes semDuracoes({}, {}, {});
    const ResultadoTeste teste = TesteRestauracao(
        {p.papeis, servidor, p.papeis.pastaGbak + arqLog, arqBackup, arqLog, semRelatorio, semDuracoes, p.progresso});
    if (teste.falha)
        return Falha(teste.falha->texto(), Nomeia::Nada);
    return {};
}
