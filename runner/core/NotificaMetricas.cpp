#include "NotificaMetricas.h"

#include "Desfecho.h"
#include "Execucao.h"
#include "SeriesGuardadas.h"
#include "retencao/Poda.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "configuracao/Destinos.h"
#include "nucleo/Versao.h"
#include "estado/FigurasGuardadas.h"
#include "estado/ProvasGuardadas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <utility>


namespace {

const char* const UltimoEnvio = "vaultrun_offsite_last_success_timestamp_seconds";

// Seconds of a moment kept; 0 when never.
qint64 Segundos(const QDateTime& quando) { return quando.isValid() ? quando.toSecsSinceEpoch() : 0; }

// A label value: backslash, double quote and line feed escaped.
QString ValorRotulo(const QString& v)
{
    QString r;
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            r += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\n");
        else
            r += c;
    }
    return r;
}

QString Medida(const QString& nome, const QString& ajuda)
{
    return QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n").arg(nome, ajuda);
}

// Told on standard error and returned as the status for the line.
StatusAviso Avisa(const Falha& motivo)
{
    const StatusAviso aviso{TipoAviso::Metricas, motivo};
    EscreveErroPadrao(TextoAviso(aviso));
    return aviso;
}

StatusAviso NaoGravou(const QString& arquivo, const QString& erro)
{
    return Avisa(Falha{QStringLiteral("não foi possível gravar %1: %2").arg(arquivo, erro)});
}

// Seconds of a duration kept in milliseconds.
double Segundos(qint64 milissegundos) { return double(milissegundos) / 1000.0; }

}

QString TextoMetricas(const Metricas& m)
{
    const QString rotulo = QStringLiteral("{database=\"") + ValorRotulo(m.banco) + QLatin1Char('"');
    QString t;
    const auto linha = [&](const char* nome, const char* ajuda, const QString& valor) {
        const QString n = QLatin1String(nome);
        t += Medida(n, QLatin1String(ajuda)) + n + rotulo + QStringLiteral("} ") + valor + QLatin1Char('\n');
    };
    const auto inteiro = [&](const char* nome, const char* ajuda, qint64 valor) { linha(nome, ajuda, QString::number(valor)); };
    const auto decimal = [&](const char* nome, const char* ajuda, double valor) {
        linha(nome, ajuda, QString::number(valor, 'f', 3));
    };
    // Which version wrote the file, as a label: a fleet's dashboard shows it per server.
    t += Medida(QStringLiteral("vaultrun_build_info"), QStringLiteral("The version of Vaultrun that wrote this file (always 1)."))
        + QStringLiteral("vaultrun_build_info") + rotulo + QStringLiteral(",version=\"") + ValorRotulo(VersaoDoPrograma())
        + QStringLiteral("\"} 1\n");
    // Unknown only to a point run before any full run kept its own: said by
    // nothing, rather than by a 0 every staleness alert would take for a run
    // that never happened.
    if (m.ultimaExecucao > 0) {
        inteiro("vaultrun_last_run_timestamp_seconds", "When the last run ended, in Unix seconds.", m.ultimaExecucao);
        inteiro("vaultrun_last_run_success", "1 when the last run went well, 0 when it failed.", m.sucesso ? 1 : 0);
    }
    inteiro("vaultrun_last_success_timestamp_seconds", "When the last good run ended, in Unix seconds; 0 if none.",
          m.ultimoSucesso);
    inteiro("vaultrun_archive_size_bytes", "Size of the archive of the last good run.", m.tamanhoArquivo);
    decimal("vaultrun_backup_duration_seconds", "Time gbak took to back the database up, last measured.",
          m.segundosBackup);
    decimal("vaultrun_restore_duration_seconds", "Time gbak took for the test restore, last measured.",
          m.segundosRestauracao);
    inteiro("vaultrun_archives_kept", "Archives of this database in the destination folder after the run.",
          m.arquivosGuardados);
    if (!m.copias.isEmpty()) {
        t += Medida(QStringLiteral("vaultrun_offsite_success"), QStringLiteral("1 when the last run's off-site copy went well."));
        for (const auto& [alvo, ok] : m.copias)
            t += QStringLiteral("vaultrun_offsite_success") + rotulo + QStringLiteral(",target=\"") + ValorRotulo(alvo)
                + QStringLiteral("\"} ") + (ok ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('\n');
    }
    if (!m.provas.isEmpty()) {
        t += Medida(QStringLiteral("vaultrun_offsite_verified_timestamp_seconds"),
                    QStringLiteral("When the destination's newest archive was last fetched back and proven, in Unix seconds."));
        for (const auto& [destino, quando] : m.provas)
            t += QStringLiteral("vaultrun_offsite_verified_timestamp_seconds") + rotulo + QStringLiteral(",destination=\"")
                + ValorRotulo(destino) + QStringLiteral("\"} ") + QString::number(quando) + QLatin1Char('\n');
    }
    if (!m.ultimosEnvios.isEmpty()) {
        t += Medida(QLatin1String(UltimoEnvio), QStringLiteral("When the destination last took a good off-site copy, in Unix seconds; 0 if never."));
        for (auto i = m.ultimosEnvios.cbegin(); i != m.ultimosEnvios.cend(); ++i)
            t += QLatin1String(UltimoEnvio) + rotulo + QStringLiteral(",target=\"") + ValorRotulo(i.key())
                + QStringLiteral("\"} ") + QString::number(i.value()) + QLatin1Char('\n');
    }
    // The recovery points: 0 when none was ever proven, so that points turned
    // on (an interval above 0) that never succeed are as old as can be.
    inteiro("vaultrun_recovery_point_timestamp_seconds",
            "When the newest recovery point that was proven and sent was made, in Unix seconds; 0 if none.",
            m.ultimoPonto);
    if (m.nivelPonto >= 0) {
        inteiro("vaultrun_recovery_point_level", "The nbackup level of the newest proven recovery point.", m.nivelPonto);
        inteiro("vaultrun_recovery_point_size_bytes", "Size of the archive of the newest proven recovery point.",
                m.bytesPonto);
    }
    inteiro("vaultrun_recovery_point_interval_seconds",
            "Seconds between recovery points (setting Incremental); 0 when none are made.", m.intervaloPontos);
    return t;
}

NotificaMetricas::NotificaMetricas(QString arquivoConfig) : arquivoConfig_(std::move(arquivoConfig)) {}

void NotificaMetricas::recomeca()
{
    pasta_.clear();
    banco_.clear();
    chave_.clear();
    rotulo_.clear();
    destino_.clear();
    destinos_.clear();
    identidades_.clear();
    intervaloPontos_ = 0;
}

void NotificaMetricas::inicia(const Configuracao& cfg)
{
    pasta_ = cfg.Metricas;
    banco_ = NomeBanco(cfg.Origem);
    chave_ = ChaveDeEstadoDoBanco(cfg.Banco, cfg.Origem);
    // A further database's NOME alone could be the first database's file name:
    // two files of the same series, which the node exporter refuses whole.
    rotulo_ = cfg.Banco.isEmpty() ? banco_ : chave_;
    destino_ = cfg.Destino;
    intervaloPontos_ = std::max(cfg.Incremental, 0);
    destinos_.clear();
    identidades_.clear();
    for (const auto& d : DestinosDe(cfg, arquivoConfig_)) {
        destinos_ << d->nome();
        identidades_ << d->identidade();
    }
}

std::optional<StatusAviso> NotificaMetricas::antecipa(const Desfecho& d)
{
    // An earlier run that died gets its line, but nothing it measured is known;
    // a run the lock refused was never begun (nor told the settings).
    if (d.tipo == TipoDesfecho::Interrompida || d.tipo == TipoDesfecho::OutraExecucao)
        return {};
    if (banco_.isEmpty()) {
        if (pasta_.isEmpty())
            return {};
        return Avisa(Falha{QStringLiteral("a origem não dá nome ao banco, arquivo de métricas não gravado")});
    }

    // The figures are kept whether or not the metrics are written, so that
    // metrics turned on later start from the truth. A run tells its own kind's
    // series and keeps them; the other kind's are told as that kind last kept
    // them: a point run moves no figure of the full runs (not even the last
    // good copy of a place, which is the full archive's), and a full run moves
    // no point.
    const QDateTime agora = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    // A point run that failed at its check has no level yet; it is still no full run.
    const bool dePonto = d.ponto.has_value();
    const FigurasGuardadas guardadas(chave_, arquivoConfig_);
    FigurasDoBanco figuras = guardadas.le();
    SeriesGuardadas series = LeSeriesGuardadas(chave_, arquivoConfig_);
    const SeriesGuardadas seriesLidas = series;
    const bool sucesso = !d.falhou();
    std::optional<Falha> naoGuardou;
    if (dePonto) {
        // Only a point that was made, proven and sent counts; a failed one leaves
        // the newest good one standing, and so ages it.
        if (sucesso && d.ponto->nivel) {
            series.ultimoPonto = d.inicio.isValid() ? d.inicio : agora;
            series.nivelPonto = *d.ponto->nivel;
            series.bytesPonto = std::max<qint64>(d.ponto->bytes, 0);
        }
    } else {
        if (sucesso) {
            figuras.ultimoSucesso = agora;
            figuras.tamanhoArquivo = QFileInfo(d.arquivo).size();
        }
        if (d.gbak.milissegundosBackup >= 0)
            figuras.milissegundosBackup = d.gbak.milissegundosBackup;
        if (d.gbak.milissegundosRestauracao >= 0)
            figuras.milissegundosRestauracao = d.gbak.milissegundosRestauracao;
        naoGuardou = guardadas.grava(figuras).falhaSeHouver();
    }

    Metricas m;
    m.banco = rotulo_;
    m.ultimoSucesso = Segundos(figuras.ultimoSucesso);
    m.tamanhoArquivo = figuras.tamanhoArquivo;
    m.segundosBackup = Segundos(std::max<qint64>(figuras.milissegundosBackup, 0));
    m.segundosRestauracao = Segundos(std::max<qint64>(figuras.milissegundosRestauracao, 0));
    if (!destino_.isEmpty())
        m.arquivosGuardados = ArquivosDoBanco(destino_, banco_).size();
    if (dePonto) {
        m.ultimaExecucao = Segundos(series.ultimaExecucao);
        m.sucesso = series.sucesso;
        m.copias = series.copias;
        for (qsizetype i = 0; i < destinos_.size(); ++i)
            m.ultimosEnvios.insert(destinos_[i].toLower(), Segundos(guardadas.ultimoEnvio(identidades_[i])));
    } else {
        m.ultimaExecucao = agora.toSecsSinceEpoch();
        m.sucesso = sucesso;
        for (qsizetype i = 0; i < destinos_.size(); ++i) {
            const QString& nome = destinos_[i];
            bool ok = false;
            for (const StatusCopia& s : d.copias)
                if (s.destino == nome)
                    ok = s.ok();
            m.copias << qMakePair(nome.toLower(), ok);
            if (ok)
                if (const Resultado<> gravou = guardadas.gravaEnvio(identidades_[i], agora); !gravou && !naoGuardou)
                    naoGuardou = gravou.falha();
            m.ultimosEnvios.insert(nome.toLower(), ok ? m.ultimaExecucao : Segundos(guardadas.ultimoEnvio(identidades_[i])));
        }
        series.ultimaExecucao = agora;
        series.sucesso = sucesso;
        series.copias = m.copias;
    }
    if (series != seriesLidas)
        if (const Resultado<> gravou = GravaSeriesGuardadas(chave_, arquivoConfig_, series); !gravou && !naoGuardou)
            naoGuardou = gravou.falha();
    m.ultimoPonto = Segundos(series.ultimoPonto);
    m.nivelPonto = series.nivelPonto;
    m.bytesPonto = series.bytesPonto;
    m.intervaloPontos = qint64(intervaloPontos_) * 60;
    // Read after this run's proofs kept theirs; a run that failed before them
    // still tells the earlier ones.
    if (!arquivoConfig_.isEmpty()) {
        const ProvasGuardadas provas(banco_, arquivoConfig_);
        for (qsizetype i = 0; i < destinos_.size(); ++i)
            if (const QDateTime quando = provas.ultima(identidades_[i]); quando.isValid())
                m.provas << qMakePair(destinos_[i], quando.toSecsSinceEpoch());
    }

    if (pasta_.isEmpty())
        return naoGuardou ? std::optional<StatusAviso>(Avisa(*naoGuardou)) : std::nullopt;

    // QSaveFile writes beside the file and renames over it on commit.
    const QString arquivo = QDir(pasta_).filePath(QStringLiteral("vaultrun_") + chave_ + QStringLiteral(".prom"));
    QSaveFile f(arquivo);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        return NaoGravou(arquivo, f.errorString());
    f.write(TextoMetricas(m).toUtf8());
    // Nothing secret in it: the collector may run as another user.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!f.commit())
        return NaoGravou(arquivo, f.errorString());
    if (naoGuardou)
        return Avisa(*naoGuardou);
    return StatusAviso{TipoAviso::Metricas, std::nullopt};
}
