#include "restauracao/GuardaRestauracao.h"

#include "gbak/DesligamentoBase.h"
#include "plataforma/Interrupcao.h"
#include "plataforma/Relogio.h"
#include "restauracao/BaseDanificada.h"
#include "estado/CadeiaGuardada.h"
#include "restauracao/CopiasAnteriores.h"
#include "restauracao/RestauracaoInterrompida.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

GuardaRestauracao::GuardaRestauracao(const PedidoRestauracao& p, const FerramentasDaBase& servidor, const QString& banco,
                                     bool local)
    : p_(p), servidor_(servidor), banco_(banco), local_(local), trava_(ArquivoTravaRestauracao(p.pastaPrograma, p.bancoConfigurado)),
      execucao_(p.pastaPrograma, p.bancoConfigurado)
{
    // A restore lasts as long as gbak does: only a holder that is gone counts.
    trava_.setStaleLockTime(0);
    diario_.host = p.host;
    diario_.banco = banco;
    diario_.gbak = ProgramaGbak(p.gbak);
    diario_.pid = QCoreApplication::applicationPid();
    diario_.inicio = QDateTime::currentDateTime();
}

GuardaRestauracao::~GuardaRestauracao()
{
    // Left by an exception: undone all the same, with nobody to read the notes.
    if (!encerrada_) {
        try {
            ResultadoRestauracao descartado;
            encerra(descartado);
        } catch (...) {
        }
    }
    if (travada_)
        trava_.unlock();
}

Resultado<> GuardaRestauracao::inicia()
{
    if (!trava_.tryLock(0)) {
        if (trava_.error() == QLockFile::LockFailedError)
            return Falha{QStringLiteral("Outra restauração desta base está em andamento (%1): aguarde o fim dela. A "
                                  "base de dados não foi alterada.")
                             .arg(QDir::toNativeSeparators(trava_.fileName()))};
        return Falha{QStringLiteral("Não foi possível criar %1, que marca a restauração em andamento: a base de dados não "
                                    "foi alterada.")
                         .arg(QDir::toNativeSeparators(trava_.fileName()))};
    }
    travada_ = true;
    // It names this process: nobody else's business.
    QFile::setPermissions(trava_.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A run of this database may be half way through a backup or a point: the
    // database is not replaced under it. A short one is waited for.
    if (!execucao_.toma(0, RelogioReal())) {
        if (!execucao_.erro()) {
            if (p_.etapa)
                p_.etapa(QStringLiteral("[ Aguardando o fim do backup ou ponto de recuperação desta base ]"));
            (void)execucao_.toma(p_.esperaExecucao, RelogioReal());
        }
        if (execucao_.erro())
            return Falha{QStringLiteral("Não foi possível criar %1, que impede um backup desta base durante a "
                                        "restauração: a base de dados não foi alterada.")
                             .arg(QDir::toNativeSeparators(execucao_.arquivo()))};
        if (!execucao_.tomada())
            return Falha{MensagemExecucaoDuranteRestauracao};
    }
    // The locks were free: a journal here was left by a restore that did not end.
    const RecuperacaoRestauracao anterior = DesfazRestauracaoInterrompida(p_.pastaPrograma, p_.bancoConfigurado, p_.senha);
    if (anterior.desfecho == DesfechoRecuperacao::Falhou)
        return Falha{anterior.texto};
    if (anterior.desfecho == DesfechoRecuperacao::Recuperada)
        notasIniciais_ << anterior.texto;
    return {};
}

Resultado<> GuardaRestauracao::grava(EtapaRestauracao etapa)
{
    const std::lock_guard trava(diarioMutex_);
    diario_.etapa = etapa;
    diario_.provisorio = provisorio_;
    diario_.copia = copia_;
    diario_.danificada = danificada_;
    diario_.quando = QDateTime::currentDateTime();
    if (const Resultado<> gravado = GravaDiario(p_.pastaPrograma, p_.bancoConfigurado, diario_); !gravado)
        return Falha{QStringLiteral("A restauração não pôde registrar o que vai fazer (%1): a base de dados não foi alterada.")
                         .arg(gravado.falha().texto())};
    diarioGravado_ = true;
    return {};
}

Resultado<> GuardaRestauracao::preparando() { return grava(EtapaRestauracao::Provando); }

Resultado<> GuardaRestauracao::provando(const QString& provisorio)
{
    provisorio_ = provisorio;
    return grava(EtapaRestauracao::Provando);
}

void GuardaRestauracao::copiaReservada(const QString& copia)
{
    EtapaRestauracao etapa;
    {
        const std::lock_guard trava(diarioMutex_);
        copia_ = copia;
        etapa = diario_.etapa;
    }
    // Without it in the journal a recovery would leave a partial copy behind,
    // nothing worse: the restore goes on.
    (void)grava(etapa);
}

Resultado<QString> GuardaRestauracao::afastaDanificada()
{
    const Resultado<QString> afastada = AfastaBaseDanificada(banco_, QDateTime::currentDateTime());
    if (!afastada)
        return afastada;
    danificada_ = *afastada;
    // No file is at the database's path now: its chain is of a file that is gone.
    encerraCadeia();
    // Without it in the journal, a kill from here on would leave the operator
    // to find the file: the restore goes on all the same.
    (void)grava(diario_.etapa);
    return afastada;
}

namespace {

// Whether the restore's target is the database the chain is of: the same text,
// or, on this machine, the same file however it is named.
bool MesmaBase(const QString& host, const QString& banco, const CadeiaDaRestauracao& cadeia)
{
    const bool locais = ServidorLocal(host) && ServidorLocal(cadeia.host);
    if (!locais && host.trimmed().compare(cadeia.host.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (QDir::cleanPath(banco) == QDir::cleanPath(cadeia.origem))
        return true;
    if (!locais)
        return false;
    const QString um = QFileInfo(banco).canonicalFilePath();
    return !um.isEmpty() && um == QFileInfo(cadeia.origem).canonicalFilePath();
}

}  // namespace

void GuardaRestauracao::encerraCadeia()
{
    // Ended before the database changes: a restore killed in the middle of the
    // swap leaves no chain to continue over a file that is not its own. Ended
    // for nothing, it costs the next point a level 0.
    if (cadeiaEncerrada_ || p_.cadeia.arquivoConfig.isEmpty() || !MesmaBase(p_.host, banco_, p_.cadeia))
        return;
    cadeiaEncerrada_ = true;
    const CadeiaGuardada cadeia(p_.cadeia.host + p_.cadeia.origem, p_.cadeia.chave, p_.cadeia.arquivoConfig);
    if (const Resultado<> encerrada = cadeia.grava({}); !encerrada)
        notasCadeia_ << QStringLiteral("A cadeia de pontos de recuperação desta base não pôde ser encerrada (%1): o "
                                       "próximo ponto pode falhar; apague a seção Pontos dela em estado.ini.")
                            .arg(encerrada.falha().texto());
}

Resultado<> GuardaRestauracao::desliga()
{
    if (Resultado<> gravou = grava(EtapaRestauracao::Desligada); !gravou)
        return gravou;
    // From here on the database comes back on line at the end, whatever gfix
    // managed before it failed.
    desligada_ = true;
    const EsperaInterrompivel podeParar;
    const EstadoBase desligada = DesligaBase(servidor_.gfix, p_.senha, servidor_.alvo);
    if (!desligada.ok)
        return Falha{desligada.motivo};
    return {};
}

Resultado<> GuardaRestauracao::trocando(bool fecha)
{
    encerraCadeia();
    if (Resultado<> gravou = grava(EtapaRestauracao::Trocando); !gravou)
        return gravou;
    // Closed by the swap itself (FechaBaseLivre): opened again at the end, as
    // after a shutdown, unless the new file takes its place.
    fechadaNaTroca_ = fecha;
    return {};
}

void GuardaRestauracao::trocou()
{
    // The new file was never closed: only a shutdown the operator agreed to
    // is still to be undone.
    provisorio_.clear();
    alterada_ = true;
    fechadaNaTroca_ = false;
}

void GuardaRestauracao::religaAgora()
{
    ReligaBase(servidor_.gfix, servidor_.isql, p_.senha, servidor_.alvo);
    fechadaNaTroca_ = false;
}

Resultado<> GuardaRestauracao::restaurandoPorCima()
{
    encerraCadeia();
    if (Resultado<> gravou = grava(EtapaRestauracao::PorCima); !gravou)
        return gravou;
    porCima_ = true;
    alterada_ = true;
    return {};
}

void GuardaRestauracao::restauradaPorCima(bool ok) { porCimaOk_ = ok; }

void GuardaRestauracao::encerra(ResultadoRestauracao& r)
{
    if (encerrada_)
        return;
    encerrada_ = true;
    desfaz(r);
}

void GuardaRestauracao::desfaz(ResultadoRestauracao& r)
{
    QStringList notas;
    // gbak drops the database before it writes the new one: a restore that
    // failed over it (a full disk, the server stopping, a backup spoilt since it
    // was proved) leaves it half written or gone. The copy taken a moment ago
    // is put back at once, while no user can connect, rather than left for the
    // operator to find.
    bool reposta = false;
    QString motivoReposicao;
    if (porCima_ && !porCimaOk_ && !copia_.isEmpty()) {
        if (p_.etapa)
            p_.etapa(QStringLiteral("[ Repondo a base anterior ]"));
        (void)grava(EtapaRestauracao::Repondo);
        const ExecucaoJulgada volta = ExecutaRestauracao(p_, copia_, banco_);
        reposta = volta.ok;
        motivoReposicao = volta.motivo;
    }
    bool religada = true;
    if (desligada_ || fechadaNaTroca_) {
        // Good or failed: a database left shut down stops every user.
        if (p_.etapa)
            p_.etapa(QStringLiteral("[ Religando a base ]"));
        (void)grava(alterada_ ? EtapaRestauracao::Religando : EtapaRestauracao::Desligada);
        const EstadoBase estado = ReligaBase(servidor_.gfix, servidor_.isql, p_.senha, servidor_.alvo);
        religada = estado.ok;
        if (!religada) {
            const QString texto = QStringLiteral("A base %1 não voltou a aceitar conexões (%2): religue-a com gfix -online.")
                                      .arg(servidor_.alvo, estado.motivo);
            notas << texto;
            if (r.restaurado())
                r.falha = Falha{texto};
        }
    }
    // A restore that fails over the database can leave it half written: the
    // copy taken before is the way back, and the backup itself can be restored
    // again; the scratch database is neither.
    if (reposta)
        notas << QStringLiteral("A base de dados anterior foi reposta a partir de %1: ela está como antes da "
                                "restauração.")
                     .arg(QDir::toNativeSeparators(copia_));
    else if (porCima_ && !porCimaOk_)
        notas << (motivoReposicao.isEmpty()
                      ? QStringLiteral("A base de dados pode ter ficado incompleta: restaure a cópia da base anterior ou "
                                       "tente este backup de novo.")
                      : QStringLiteral("A base de dados pode ter ficado incompleta: restaure a cópia da base anterior ou "
                                       "tente este backup de novo (a cópia não pôde ser reposta sozinha: %1).")
                            .arg(motivoReposicao));
    // The file that was not a database goes back to its path when nothing took
    // its place, so that the database is as the restore found it.
    if (!danificada_.isEmpty() && !alterada_ && !QFileInfo::exists(banco_)
        && ::rename(QFile::encodeName(danificada_).constData(), QFile::encodeName(banco_).constData()) == 0)
        danificada_.clear();
    if (!danificada_.isEmpty())
        notas.prepend(TextoBaseDanificada(banco_, danificada_));
    if (!provisorio_.isEmpty()) {
        if (const Resultado<> removida = RemoveProvisorio(p_, provisorio_, local_); !removida)
            notas << removida.falha().texto();
        provisorio_.clear();
    }
    if (!copia_.isEmpty()) {
        if (alterada_) {
            // Each copy is the whole database: once the database has been
            // replaced, only the newest few are kept, the one just made among them.
            notas << MantemCopiasAnteriores(QFileInfo(copia_).absolutePath(), banco_, p_.copiasAnteriores).falhas;
        } else {
            // The database is as it was: a copy of it, and its report, are no
            // way back from anything.
            QFile::remove(copia_);
            QFile::remove(RelatorioCopiaAnterior(p_));
            copia_.clear();
        }
    }
    // Kept only for a database still shut down: the next start of either
    // program tries to bring it back, and that is all it does.
    if (diarioGravado_) {
        if (religada) {
            RemoveDiario(p_.pastaPrograma, p_.bancoConfigurado);
        } else {
            copia_.clear();
            (void)grava(alterada_ ? EtapaRestauracao::Religando : EtapaRestauracao::Desligada);
        }
    }
    // What was put right before this restore began comes first, as it happened.
    notas << notasCadeia_;
    r.notas = notasIniciais_ + r.notas + notas;
    r.relatorio = Linhas(notasIniciais_) + r.relatorio + Linhas(notas);
}
