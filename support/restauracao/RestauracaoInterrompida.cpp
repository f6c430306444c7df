#include "restauracao/RestauracaoInterrompida.h"

#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "gbak/DesligamentoBase.h"
#include "gbak/FerramentasFirebird.h"
#include "plataforma/Plataforma.h"
#include "estado/DiarioRestauracao.h"
#include "restauracao/PassosRestauracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <functional>

namespace {

const QString Encontrada = QStringLiteral("restauração interrompida encontrada: ");

RecuperacaoRestauracao Recuperacao(DesfechoRecuperacao desfecho, const QString& alvo, const QString& texto)
{
    return RecuperacaoRestauracao{desfecho, alvo, {}, Encontrada + texto};
}

// The database was never changed at these stages: the copy of it is no way
// back from anything, and goes with the scratch database.
bool BaseIntocada(EtapaRestauracao etapa)
{
    return etapa == EtapaRestauracao::Provando || etapa == EtapaRestauracao::Desligada;
}

// The journal rewritten by this process, which now holds the lock.
void Regrava(const QString& pasta, const QString& banco, DiarioRestauracao d, EtapaRestauracao etapa)
{
    d.etapa = etapa;
    d.pid = QCoreApplication::applicationPid();
    d.quando = QDateTime::currentDateTime();
    // A journal that cannot be rewritten stays as it was: it still names what
    // is left to undo.
    (void)GravaDiario(pasta, banco, d);
}

RecuperacaoRestauracao Desfaz(const QString& pasta, const QString& banco, const QByteArray& senha);

// "a", "a e b", "a, b e c".
QString Enumera(QStringList itens)
{
    if (itens.size() < 2)
        return itens.value(0);
    const QString ultimo = itens.takeLast();
    return itens.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo;
}

// The verb agreeing with what Enumera lists: each item starts with its article.
QString Apagado(const QStringList& itens)
{
    bool femininos = true;
    for (const QString& item : itens)
        femininos = femininos && (item.startsWith(QLatin1String("a ")) || item.startsWith(QLatin1String("as ")));
    if (itens.size() == 1 && !itens.first().startsWith(QLatin1String("os ")) && !itens.first().startsWith(QLatin1String("as ")))
        return femininos ? QStringLiteral("foi apagada") : QStringLiteral("foi apagado");
    return femininos ? QStringLiteral("foram apagadas") : QStringLiteral("foram apagados");
}

QString Maiuscula(QString texto)
{
    if (!texto.isEmpty())
        texto[0] = texto.at(0).toUpper();
    return texto;
}

// What a restore unpacked into its scratch folder (an archive's backup, a
// chain's levels): removed whole; a fetched copy waiting in a folder of its own
// below is not of this restore's unpacking.
struct DescompactadosApagados {
    QString pasta;
    int apagados = 0;
    QStringList ficaram;
};
DescompactadosApagados ApagaDescompactados(const QString& pasta)
{
    DescompactadosApagados r;
    r.pasta = QDir::toNativeSeparators(pasta);
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (QFile::remove(dir.filePath(nome)))
            ++r.apagados;
        else
            r.ficaram << QDir::toNativeSeparators(dir.filePath(nome));
    }
    return r;
}

}  // namespace

RecuperacaoRestauracao DesfazRestauracaoInterrompida(const QString& pasta, const QString& banco, const QByteArray& senha)
{
    RecuperacaoRestauracao r = Desfaz(pasta, banco, senha);
    r.banco = banco;
    return r;
}

RecuperacaoRestauracao DesfazRestauracaoInterrompida(const QString& pasta, const QByteArray& senha)
{
    return DesfazRestauracaoInterrompida(pasta, {}, senha);
}

namespace {

RecuperacaoRestauracao Desfaz(const QString& pasta, const QString& banco, const QByteArray& senha)
{
    const LeituraDiario lido = LeDiario(pasta, banco);
    if (!lido.existe)
        return {};
    if (!lido.diario)
        return Recuperacao(DesfechoRecuperacao::Falhou, {},
                         QStringLiteral("%1; confira se a base de dados aceita conexões (gfix -online) e apague o "
                                        "arquivo.")
                             .arg(lido.erro));
    DiarioRestauracao d = *lido.diario;
    const QString alvo = d.alvo();

    PedidoRestauracao p;
    p.gbak = d.gbak.isEmpty() ? ProgramaGbak({}) : d.gbak;
    p.senha = senha;
    p.host = d.host;
    p.banco = d.banco;
    p.pastaPrograma = pasta;
    p.bancoConfigurado = banco;
    const bool local = ServidorLocal(d.host);
    const QString gfix = ProgramaGfix(p.gbak);
    const QString isql = ProgramaIsql(p.gbak);

    // The rename is one step: the scratch database is either still there (the
    // database is the old one) or it is the database.
    const bool trocada = d.etapa == EtapaRestauracao::Trocando && local && !d.provisorio.isEmpty()
                         && !QFileInfo::exists(d.provisorio);
    const bool intocada = BaseIntocada(d.etapa) || (d.etapa == EtapaRestauracao::Trocando && !trocada);

    QString feito;
    if (d.etapa == EtapaRestauracao::PorCima || d.etapa == EtapaRestauracao::Repondo) {
        // gbak was writing over the database: what is there may be half of it.
        if (d.copia.isEmpty()) {
            // No database was there before: nothing to put back, and restoring
            // the backup again is the way; the journal would only stand in its way.
            if (!d.provisorio.isEmpty())
                (void)RemoveProvisorio(p, d.provisorio, local);
            RemoveDiario(pasta, banco);
            return Recuperacao(DesfechoRecuperacao::Falhou, alvo,
                             QStringLiteral("a base %1 pode ter ficado incompleta e não havia base anterior a repor: "
                                            "restaure o backup de novo.")
                                 .arg(alvo));
        }
        Regrava(pasta, banco, d, EtapaRestauracao::Repondo);
        const ExecucaoJulgada volta = ExecutaRestauracao(p, d.copia, d.banco);
        if (!volta.ok)
            return Recuperacao(DesfechoRecuperacao::Falhou, alvo,
                             QStringLiteral("a base %1 pode ter ficado incompleta e a cópia anterior %2 não pôde ser "
                                            "reposta (%3): reponha-a com gbak -rep %2 %1 e religue a base com gfix "
                                            "-online %1.")
                                 .arg(alvo, QDir::toNativeSeparators(d.copia), volta.motivo));
        d.etapa = EtapaRestauracao::Religando;
        feito = QStringLiteral("a base anterior foi reposta a partir de %1 e %2 aceita conexões; ela está como antes "
                               "da restauração.")
                    .arg(QDir::toNativeSeparators(d.copia), alvo);
    }

    // The scratch database goes, unless it became the database; the copy of a
    // database that was never changed is no way back from anything; the
    // backup or levels unpacked for the restore, each as large as the
    // database, are of no use to anybody. Only what went is said to have gone.
    QStringList avisos;
    QStringList apagados;
    if (!d.provisorio.isEmpty() && !trocada) {
        // A kill before gbak created it leaves none to speak of.
        const bool havia = !local || QFileInfo::exists(d.provisorio);
        if (const Resultado<> removida = RemoveProvisorio(p, d.provisorio, local); !removida)
            avisos << removida.falha().texto();
        else if (havia)
            apagados << QStringLiteral("a base provisória");
    }
    d.provisorio.clear();
    if (intocada && !d.copia.isEmpty()) {
        if (QFile::remove(d.copia))
            apagados << QStringLiteral("a cópia que a restauração fazia");
        else if (QFileInfo::exists(d.copia))
            avisos << QStringLiteral("A cópia %1, que a restauração fazia, não pôde ser apagada: apague-a.")
                          .arg(QDir::toNativeSeparators(d.copia));
        d.copia.clear();
    }
    const DescompactadosApagados descompactados = ApagaDescompactados(PastaRestaura(p));
    if (descompactados.apagados > 0)
        apagados << (descompactados.apagados == 1
                         ? QStringLiteral("o arquivo descompactado em %1").arg(descompactados.pasta)
                         : QStringLiteral("os %1 arquivos descompactados em %2")
                               .arg(descompactados.apagados)
                               .arg(descompactados.pasta));
    if (!descompactados.ficaram.isEmpty())
        avisos << QStringLiteral("Os arquivos descompactados %1 não puderam ser apagados: apague-os.")
                      .arg(descompactados.ficaram.join(QStringLiteral(", ")));
    if (!d.danificada.isEmpty())
        avisos << QStringLiteral("O arquivo que estava no lugar da base e não era mais uma base de dados está guardado "
                                 "como %1.")
                      .arg(QDir::toNativeSeparators(d.danificada));

    // Only a stage that may have shut the database down needs it back on line;
    // gfix -online on a database that is on line changes nothing.
    if (d.etapa != EtapaRestauracao::Provando) {
        const EstadoBase religada = ReligaBase(gfix, isql, senha, alvo);
        if (!religada.ok) {
            // The next start tries again, and only that.
            Regrava(pasta, banco, d, intocada ? EtapaRestauracao::Desligada : EtapaRestauracao::Religando);
            avisos.prepend(QStringLiteral("a base %1 continua desligada (%2); para religar: gfix -online %1")
                               .arg(alvo, religada.motivo));
            return Recuperacao(DesfechoRecuperacao::Falhou, alvo, avisos.join(QLatin1Char(' ')));
        }
    }

    if (feito.isEmpty()) {
        if (d.etapa == EtapaRestauracao::Provando)
            feito = apagados.isEmpty()
                ? QStringLiteral("a base %1 não chegou a ser alterada.").arg(alvo)
                : QStringLiteral("a base %1 não chegou a ser alterada; %2 %3.").arg(alvo, Enumera(apagados), Apagado(apagados));
        else if (trocada)
            feito = QStringLiteral("a base %1 aceita conexões; ela já é a base restaurada%2.")
                        .arg(alvo, d.copia.isEmpty() ? QString()
                                                     : QStringLiteral(" (cópia da anterior: %1)")
                                                           .arg(QDir::toNativeSeparators(d.copia)));
        else if (intocada)
            feito = QStringLiteral("a base %1 foi religada; ela está como antes da restauração.").arg(alvo);
        else
            feito = QStringLiteral("a base %1 foi religada.").arg(alvo);
    }
    // At the other stages the unpacked files are a detail of what was put right.
    if (d.etapa != EtapaRestauracao::Provando && descompactados.apagados > 0)
        avisos.prepend(QStringLiteral("%1 %2.").arg(Maiuscula(apagados.last()), Apagado({apagados.last()})));
    if (!RemoveDiario(pasta, banco))
        avisos << QStringLiteral("O arquivo %1 não pôde ser apagado: apague-o.")
                      .arg(QDir::toNativeSeparators(ArquivoDiarioRestauracao(pasta, banco)));
    avisos.prepend(feito);
    return Recuperacao(DesfechoRecuperacao::Recuperada, alvo, avisos.join(QLatin1Char(' ')));
}

// The database of the file a journal belongs to: its section as the file spells
// it, or, gone from the file, the first database's settings (its password is
// the likeliest one left).
ArquivoDoBanco FonteDoDiario(const QString& arquivoConfiguracao, const QString& banco)
{
    if (banco.isEmpty())
        return {arquivoConfiguracao};
    return {arquivoConfiguracao, AchaBanco(arquivoConfiguracao, banco).value_or(QString())};
}

// The gravest outcome first: what could not be put right, then what was.
int Gravidade(DesfechoRecuperacao d)
{
    switch (d) {
    case DesfechoRecuperacao::Falhou:
        return 3;
    case DesfechoRecuperacao::Recuperada:
        return 2;
    case DesfechoRecuperacao::EmAndamento:
        return 1;
    case DesfechoRecuperacao::Nenhuma:
        break;
    }
    return 0;
}

// `banco`'s journal, its lock taken for the time it works; `senha` read only
// when there is a journal to undo.
RecuperacaoRestauracao RecuperaDiario(const QString& pasta, const QString& banco, const std::function<QByteArray()>& senha)
{
    // Most starts: no journal, nothing to take or read.
    if (!QFileInfo::exists(ArquivoDiarioRestauracao(pasta, banco)))
        return {};
    QLockFile trava(ArquivoTravaRestauracao(pasta, banco));
    // A restore lasts as long as gbak does: only a holder that is gone counts.
    trava.setStaleLockTime(0);
    if (!trava.tryLock(0)) {
        if (trava.error() == QLockFile::LockFailedError) {
            RecuperacaoRestauracao r;
            r.desfecho = DesfechoRecuperacao::EmAndamento;
            r.banco = banco;
            if (const LeituraDiario lido = LeDiario(pasta, banco); lido.diario)
                r.alvo = lido.diario->alvo();
            return r;
        }
        RecuperacaoRestauracao r = Recuperacao(
            DesfechoRecuperacao::Falhou, {},
            QStringLiteral("não foi possível criar %1 para desfazê-la; rode o programa com permissão de escrita nessa "
                           "pasta.")
                .arg(QDir::toNativeSeparators(ArquivoTravaRestauracao(pasta, banco))));
        r.banco = banco;
        return r;
    }
    QFile::setPermissions(trava.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return DesfazRestauracaoInterrompida(pasta, banco, senha());
}

}  // namespace

RecuperacaoRestauracao RecuperaRestauracaoDoBanco(const QString& pasta, const QString& banco, const QByteArray& senhaSysdba)
{
    return RecuperaDiario(pasta, banco, [&] { return senhaSysdba; });
}

QList<RecuperacaoRestauracao> RecuperaRestauracoesInterrompidas(const QString& pasta, const QString& arquivoConfiguracao)
{
    QList<RecuperacaoRestauracao> todas;
    for (const QString& banco : BancosComDiario(pasta))
        todas << RecuperaDiario(pasta, banco, [&] {
            return LeConfiguracao(FonteDoDiario(arquivoConfiguracao, banco)).SYSDBAPass;
        });
    return todas;
}

RecuperacaoRestauracao RecuperaRestauracaoInterrompida(const QString& pasta, const QString& arquivoConfiguracao)
{
    RecuperacaoRestauracao uma;
    QStringList textos;
    for (const RecuperacaoRestauracao& r : RecuperaRestauracoesInterrompidas(pasta, arquivoConfiguracao)) {
        if (!r.texto.isEmpty())
            textos << r.texto;
        if (Gravidade(r.desfecho) > Gravidade(uma.desfecho)) {
            uma.desfecho = r.desfecho;
            uma.alvo = r.alvo;
            uma.banco = r.banco;
        }
    }
    uma.texto = textos.join(QLatin1Char(' '));
    return uma;
}

Falha RestauracaoEmCurso(const QString& alvo)
{
    return Falha{QStringLiteral("Uma restauração de %1 está em andamento (Zozedad): o backup não foi feito.").arg(alvo)};
}

namespace {

bool MesmoAlvo(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.trimmed().compare(SemAspas(b).trimmed(), CaixaDosNomesDeArquivo()) == 0;
}


// What the journals undone (or found running) make of a backup of `alvo`:
// `dele` says which of them are this backup's own business.
RestauracaoAntesDoBackup Julga(const QList<RecuperacaoRestauracao>& recuperacoes, const QString& alvo,
                               const std::function<bool(const RecuperacaoRestauracao&)>& dele)
{
    RestauracaoAntesDoBackup antes;
    QStringList notas;
    for (const RecuperacaoRestauracao& r : recuperacoes) {
        switch (r.desfecho) {
        case DesfechoRecuperacao::Nenhuma:
            break;
        case DesfechoRecuperacao::Recuperada:
            notas << r.texto;
            break;
        case DesfechoRecuperacao::Falhou:
            if (!antes.impede && dele(r))
                antes.impede = Falha{r.texto};
            break;
        case DesfechoRecuperacao::EmAndamento:
            // Another database's restore is none of this backup's business;
            // one of this very file may have it shut down or half written at
            // any moment.
            if (!antes.impede && MesmoAlvo(r.alvo, alvo))
                antes.impede = RestauracaoEmCurso(r.alvo);
            break;
        }
    }
    if (!antes.impede)
        antes.nota = notas.join(QLatin1Char(' '));
    return antes;
}

}  // namespace

RestauracaoAntesDoBackup RecuperaAntesDoBackup(const QString& pasta, const QString& banco, const QByteArray& senhaSysdba,
                                               const QString& alvo)
{
    QList<RecuperacaoRestauracao> recuperacoes{RecuperaRestauracaoDoBanco(pasta, banco, senhaSysdba)};
    // Another database's restore may be writing over this very file (restored
    // there by hand); only whether one is running is looked at, nothing undone.
    for (const QString& outro : BancosComDiario(pasta)) {
        if (outro.compare(banco, Qt::CaseInsensitive) == 0)
            continue;
        QLockFile trava(ArquivoTravaRestauracao(pasta, outro));
        trava.setStaleLockTime(0);
        if (trava.tryLock(0))
            continue;
        if (const LeituraDiario lido = LeDiario(pasta, outro); lido.diario && MesmoAlvo(lido.diario->alvo(), alvo))
            return {RestauracaoEmCurso(lido.diario->alvo()), {}};
    }
    return Julga(recuperacoes, alvo, [](const RecuperacaoRestauracao&) { return true; });
}

RestauracaoAntesDoBackup RecuperaAntesDoBackup(const QString& pasta, const QString& arquivoConfiguracao,
                                               const QString& alvo)
{
    return Julga(RecuperaRestauracoesInterrompidas(pasta, arquivoConfiguracao), alvo,
                 [&](const RecuperacaoRestauracao& r) { return r.alvo.isEmpty() || MesmoAlvo(r.alvo, alvo); });
}
