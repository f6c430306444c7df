// Which files a point needs, which points a folder restores, and what the
// retention of points lets go, from names alone.
#include "nbackup/CadeiasDePontos.h"
#include "retencao/PontosAApagar.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QDateTime Dia(const QString& dia, const QString& hora)
{
    return QDateTime(QDate(2026, 12, dia.toInt()), QTime(hora.left(2).toInt(), hora.right(2).toInt()));
}

// "13 1400 1 13 0300" → BASE-13-12-2026-1400.nbk1.13-12-2026-0300.zip (level 1
// of the chain opened on the 13th at 03:00); "13 0300 0" → a level 0;
// "13 0230 b" → the run's .bkp.zip.
NomeArquivo N(const char* texto)
{
    const QStringList partes = QString::fromUtf8(texto).split(QLatin1Char(' '));
    const QDateTime quando = Dia(partes.at(0), partes.at(1));
    const QString nome = partes.at(2) == QLatin1String("b")
        ? NomeArquivoBackup(QStringLiteral("BASE"), quando)
        : NomePontoDeRecuperacao(QStringLiteral("BASE"), quando, partes.at(2).toInt(),
                                 partes.size() > 4 ? Dia(partes.at(3), partes.at(4)) : QDateTime());
    return *LeNomeArquivo(nome, QStringLiteral("BASE"), Qt::CaseSensitive);
}

QList<NomeArquivo> Ns(std::initializer_list<const char*> textos)
{
    QList<NomeArquivo> lista;
    for (const char* t : textos)
        lista << N(t);
    return lista;
}

QStringList Nomes(const QList<NomeArquivo>& lista)
{
    QStringList nomes;
    for (const NomeArquivo& n : lista)
        nomes << n.nome;
    return nomes;
}

}

TEST(CadeiasDePontos, CadaPontoPedeONivelAbaixoDentroDaSuaCadeia)
{
    // Two days: each a level 0, then levels 1 (and a level 2 on the 13th). The
    // list is given in no order.
    const QList<NomeArquivo> pontos = Ns({"13 1500 1 13 0300", "12 0300 0", "12 0400 1 12 0300", "13 0300 0", "13 1400 1 13 0300",
                                          "13 1430 2 13 0300", "12 0500 1 12 0300", "11 2300 1 11 0300"});
    const struct {
        const char* ponto;
        QStringList cadeia;  // empty: not restorable
    } casos[] = {
        {"12 0300 0", Nomes(Ns({"12 0300 0"}))},
        {"12 0500 1 12 0300", Nomes(Ns({"12 0300 0", "12 0500 1 12 0300"}))},
        {"13 1400 1 13 0300", Nomes(Ns({"13 0300 0", "13 1400 1 13 0300"}))},
        {"13 1430 2 13 0300", Nomes(Ns({"13 0300 0", "13 1400 1 13 0300", "13 1430 2 13 0300"}))},
        {"13 1500 1 13 0300", Nomes(Ns({"13 0300 0", "13 1500 1 13 0300"}))},
        // Its chain's level 0 is not there: nothing to apply it to.
        {"11 2300 1 11 0300", {}},
    };
    for (const auto& c : casos) {
        const auto cadeia = CadeiaDoPonto(pontos, N(c.ponto));
        EXPECT_EQ(cadeia ? Nomes(*cadeia) : QStringList(), c.cadeia) << c.ponto;
    }
    // A level 2 whose level 1 is lost is no point, even with an older chain's
    // level 1 in the folder; a level 1 whose level 0 is lost never passes for
    // a level of the older chain before it.
    EXPECT_FALSE(CadeiaDoPonto(Ns({"12 0300 0", "12 0400 1 12 0300", "13 0300 0", "13 1430 2 13 0300"}),
                               N("13 1430 2 13 0300")));
    EXPECT_FALSE(CadeiaDoPonto(Ns({"12 0300 0", "13 1400 1 13 0300"}), N("13 1400 1 13 0300")));
    // A chain may run past midnight (the full run failed): its name says so.
    EXPECT_EQ(Nomes(*CadeiaDoPonto(Ns({"12 0300 0", "13 0300 0", "14 0100 1 12 0300"}), N("14 0100 1 12 0300"))),
              Nomes(Ns({"12 0300 0", "14 0100 1 12 0300"})));
}

TEST(CadeiasDePontos, OPontoAteUmMomentoEntreBackupsEPontos)
{
    const QList<NomeArquivo> arquivos = Ns({"13 0230 b", "13 0300 0", "13 1400 1 13 0300", "13 1500 1 13 0300", "12 0230 b",
                                            "14 0230 b", "14 0400 1 14 0300"});  // the 14th's level 0 is missing
    const QList<PontoDeRecuperacao> pontos = PontosRestauraveis(arquivos);
    const struct {
        const char* quando;  // "" : the newest
        const char* ponto;   // the last file of the point chosen; "" : none
        int arquivos;
    } casos[] = {
        // The 14th's 04:00 lacks its level 0: the newest point is the full run before it.
        {"", "14 0230 b", 1},
        {"13 1459", "13 1400 1 13 0300", 2},
        {"13 1500", "13 1500 1 13 0300", 2},
        {"13 0259", "13 0230 b", 1},
        {"12 0229", "", 0},
        {"14 0500", "14 0230 b", 1},
    };
    for (const auto& c : casos) {
        QDateTime quando;
        if (*c.quando)
            quando = N((std::string(c.quando) + " b").c_str()).momento;
        const auto ponto = PontoAte(pontos, quando);
        EXPECT_EQ(ponto ? ponto->ultimo().nome : QString(), *c.ponto ? N(c.ponto).nome : QString()) << c.quando;
        if (ponto) {
            EXPECT_EQ(ponto->arquivos.size(), c.arquivos) << c.quando;
        }
    }
}

TEST(CadeiasDePontos, NoMesmoMinutoOMaisNovoEOQueFoiGravadoDepois)
{
    // A point at 08:51:00 and a full run at 08:51:06: both named 08:51. Where
    // the place says when each was stored, the later is the newer; where it
    // says nothing of one of them, a point comes first.
    const QList<NomeArquivo> arquivos = Ns({"13 0300 0", "13 0851 1 13 0300", "13 0851 b"});
    const QString ponto = N("13 0851 1 13 0300").nome;
    const QString completo = N("13 0851 b").nome;
    const QDateTime minuto = N("13 0851 b").momento;
    const auto instantes = [&](int segundosPonto, int segundosCompleto) {
        QHash<QString, QDateTime> t{{N("13 0300 0").nome, N("13 0300 0").momento.addSecs(20)}};
        if (segundosPonto >= 0)
            t.insert(ponto, minuto.addSecs(segundosPonto));
        if (segundosCompleto >= 0)
            t.insert(completo, minuto.addSecs(segundosCompleto));
        return t;
    };
    const struct {
        int ponto, completo;  // seconds into the minute each was stored; -1: not told
        QString ultimo;
    } casos[] = {
        {0, 6, completo},
        {6, 0, ponto},
        {-1, 6, ponto},
        {-1, -1, ponto},
    };
    for (const auto& c : casos) {
        const auto escolhido = PontoAte(PontosRestauraveis(arquivos, instantes(c.ponto, c.completo)), {});
        ASSERT_TRUE(escolhido);
        EXPECT_EQ(escolhido->ultimo().nome, c.ultimo) << c.ponto << " " << c.completo;
    }
}

TEST(CadeiasDePontos, ARetencaoLevaCadeiasInteiras)
{
    const QList<NomeArquivo> pontos = Ns({"10 0300 0", "10 2300 1 10 0300", "11 0300 0", "11 1200 1 11 0300", "12 0300 0", "12 0400 1 12 0300",
                                          "13 0300 0", "13 0400 1 13 0300"});
    const QDateTime agora = N("13 0500 b").momento;
    const struct {
        int horas;
        QString protegido;
        QStringList apagados;
    } casos[] = {
        // 48 hours back is 11 05:00: the 11th's chain ends at 12:00, so it stays whole.
        {48, {}, Nomes(Ns({"10 0300 0", "10 2300 1 10 0300"}))},
        // 26 hours back is 12 03:00: the 12th's chain has a point after it.
        {26, {}, Nomes(Ns({"10 0300 0", "10 2300 1 10 0300", "11 0300 0", "11 1200 1 11 0300"}))},
        // The newest chain stays however short the time.
        {1, {}, Nomes(Ns({"10 0300 0", "10 2300 1 10 0300", "11 0300 0", "11 1200 1 11 0300", "12 0300 0", "12 0400 1 12 0300"}))},
        {1, N("11 1200 1 11 0300").nome, Nomes(Ns({"10 0300 0", "10 2300 1 10 0300", "12 0300 0", "12 0400 1 12 0300"}))},
        {0, {}, {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Nomes(PontosAApagar(pontos, c.horas, agora, c.protegido)).join(u' ').toStdString(),
                  c.apagados.join(u' ').toStdString()) << c.horas;
}
