#include "procedimento/Restauracao.h"

#include "arquivos/ArquivoZip.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/RelatorioGbak.h"
#include "gbak/VeredictoGbak.h"
#include "progresso/SaidaProgresso.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString SemAspas(QString texto) { return texto.remove(QLatin1Char('"')); }

QByteArray Linha(const QString& texto) { return ParaTextoLocal(texto) + '\n'; }

void Etapa(const PedidoRestauracao& p, const QString& texto)
{
    if (p.etapa)
        p.etapa(texto);
}

// A failure that gbak had no part in: its clear text is the report and the reason.
ResultadoRestauracao Falha(const QString& texto)
{
    return ResultadoRestauracao{false, Linha(texto), texto};
}

// The backup file to hand to gbak: the file itself, or the last file the archive
// held, unpacked into the scratch folder. Empty with `erro` set when there is none.
QString BackupDoPedido(const PedidoRestauracao& p, const QString& backup, QString& erro)
{
    if (!QFileInfo(backup).isFile()) {
        erro = QStringLiteral("Arquivo de backup não encontrado: %1").arg(backup);
        return {};
    }
    if (!EhArquivoZip(backup))
        return backup;
    Etapa(p, QStringLiteral("[ Descompactando arquivo ]"));
    const QString pasta = p.pastaPrograma + QStringLiteral("Restaura");
    LimpaPasta(pasta);
    const Extracao extracao = ExtraiArquivo(backup, pasta, p.senhaZip);
    if (!extracao.erro.isEmpty()) {
        erro = extracao.erro;
        return {};
    }
    if (extracao.arquivos.isEmpty()) {
        erro = QStringLiteral("O arquivo compactado %1 não contém nenhum arquivo.").arg(backup);
        return {};
    }
    return extracao.arquivos.last();
}

struct Execucao {
    bool ok = false;
    QByteArray relatorio;
    QString motivo;  // why it failed, in one line
};

// One gbak run, judged as the test restore judges its own.
Execucao ExecutaRestauracao(const PedidoRestauracao& p, const QString& backup, const QString& banco)
{
    const QString relatorio = p.pastaPrograma + QStringLiteral("restore.log");
    QFile::remove(relatorio);
    const ComandoGbak comando = ComandoRestauracao(p, backup, banco, relatorio);
    SemProgresso semProgresso;
    const ResultadoGbak resultado = ExecutaGbak(comando, 0, semProgresso);
    // Written by the server when it restores through its service manager:
    // owner-only when this process may change it.
    RestringeAoDono(relatorio);

    Execucao e;
    if (resultado.saida == ProcessoNaoIniciado) {
        e.motivo = comando.programa.isEmpty()
            ? QStringLiteral("Ferramenta gbak não localizada: informe o utilitário Gbak na configuração.")
            : QStringLiteral("Não foi possível executar a ferramenta gbak: %1").arg(comando.programa);
        e.relatorio = Linha(e.motivo);
        return e;
    }
    const VeredictoGbak v = JulgaGbak(relatorio, resultado);
    e.ok = v.ok;
    e.relatorio = v.relatorio;
    e.motivo = v.motivo;
    if (e.ok)
        return e;
    // What gbak wrote to its error output is part of what the operator reads.
    const QByteArray& erros = resultado.erros;
    if (!erros.isEmpty())
        e.relatorio += erros.endsWith('\n') ? erros : erros + '\n';
    if (const QString falha = FalhaDoGbak(resultado.saida); !falha.isEmpty())
        e.relatorio += Linha(falha);
    if (!v.temRelatorio)
        e.relatorio += Linha(QStringLiteral("O gbak não gerou o registro %1.").arg(relatorio));
    return e;
}

// An empty prefix or one naming this machine: the database path is a path here.
bool ServidorLocal(const QString& host)
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h.startsWith(QLatin1String("localhost")) || h.startsWith(QLatin1String("127.0.0.1"));
}

}  // namespace

QString BancoProvisorio(const QString& banco) { return banco + QStringLiteral(".restaura.tmp"); }

QString ProgramaGbak(const QString& gbak)
{
    const QString nome = SemAspas(gbak).trimmed();
    return nome.isEmpty() ? LocalizaPrograma(QStringLiteral("gbak")) : nome;
}

ComandoGbak ComandoRestauracao(const PedidoRestauracao& p, const QString& backup, const QString& banco,
                               const QString& relatorio)
{
    return ComandoRestauracao(ProgramaGbak(p.gbak), p.senha, backup, p.host + banco, relatorio, p.correcaoVersao);
}

ResultadoRestauracao Restaura(const PedidoRestauracao& p)
{
    const QString backupDigitado = SemAspas(p.backup);
    const QString banco = SemAspas(p.banco);
    if (banco.trimmed().isEmpty())
        return Falha(QStringLiteral("Informe o nome da base de dados."));

    QString erro;
    const QString backup = BackupDoPedido(p, backupDigitado, erro);
    if (backup.isEmpty())
        return Falha(erro);

    // The proof: the existing database is not touched until the backup has been
    // restored in full somewhere else.
    Etapa(p, QStringLiteral("[ Validando backup ]"));
    const QString provisorio = BancoProvisorio(banco);
    const Execucao prova = ExecutaRestauracao(p, backup, provisorio);
    // It is as large as the database. Reachable from here only when the server is
    // this machine; on another server the next restore's -rep replaces it.
    const bool local = ServidorLocal(p.host);
    if (!prova.ok) {
        if (local)
            QFile::remove(provisorio);
        return ResultadoRestauracao{
            false,
            prova.relatorio
                + Linha(QStringLiteral("O backup não pôde ser restaurado: a base de dados existente não foi alterada.")),
            prova.motivo};
    }

    Etapa(p, QStringLiteral("[ Restaurando Base de Dados ]"));
    Execucao final = ExecutaRestauracao(p, backup, banco);
    // A restore that fails over the database (a full disk, the server stopping)
    // can leave it half written: the proven copy is then the only whole one, and
    // stays.
    if (!final.ok)
        final.relatorio += Linha(QStringLiteral("A base restaurada e validada foi mantida em %1.").arg(provisorio));
    else if (local)
        QFile::remove(provisorio);
    return ResultadoRestauracao{final.ok, final.relatorio, final.motivo};
}
