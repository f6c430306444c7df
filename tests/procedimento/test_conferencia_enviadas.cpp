// What a run finds at a place that keeps no versions (FTP, FTPS, SFTP), held
// against what this program sent there and still keeps: a copy gone or of
// another size is named; what this run's own pruning let go, the upload itself
// and a size the listing does not tell are not; a first meeting holds only
// its own upload. The whole road over the real FTP and SFTP servers is in
// tests/execucao/test_alarme_ftp.cpp.
#include "arquivos/NomeArquivo.h"
#include "destinos/Destino.h"
#include "provas/ConferenciaEnviadas.h"

#include <gtest/gtest.h>

namespace {

QString Nome(int dia) { return QStringLiteral("BASE-%1-12-2026-0200.bkp.zip").arg(dia, 2, 10, QLatin1Char('0')); }

// The folder as listed: these days' archives with these sizes, newest first.
ListagemDestino Listagem(const QList<std::pair<int, qint64>>& copias)
{
    ListagemDestino l{Resultado<>(), {}, {}};
    for (const auto& [dia, tamanho] : copias)
        l.arquivos.append({{Nome(dia), QStringLiteral("BASE"), QDateTime(QDate(2026, 12, dia), QTime(2, 0)), false}, tamanho, {}});
    return l;
}

CopiaEnviada Copia(int dia, qint64 tamanho = 1000) { return {Nome(dia), tamanho}; }

RegraRetencao Regra(int copias) { return {QStringLiteral("BASE"), copias, Nome(13)}; }

TEST(ConfereEnviadas, AchaCopiasQueSumiramOuMudaram)
{
    // This program sent days 10, 11 and 12; this run sends day 13.
    const QList<CopiaEnviada> anterior{Copia(10), Copia(11), Copia(12)};
    struct Caso {
        const char* nome;
        ListagemDestino listagem;
        int copias;  // FTPCopias of the rule the pruning applied
        QStringList ausentes;
        QStringList alteradas;
        QList<CopiaEnviada> registro;
    };
    const Caso casos[] = {
        {"as the program left them", Listagem({{13, 1000}, {12, 1000}, {11, 1000}, {10, 1000}}), 0, {}, {},
         {Copia(10), Copia(11), Copia(12), Copia(13)}},
        {"two deleted", Listagem({{13, 1000}, {11, 1000}}), 0, {Nome(10), Nome(12)}, {}, {Copia(11), Copia(13)}},
        {"every one deleted but the upload", Listagem({{13, 1000}}), 0, {Nome(10), Nome(11), Nome(12)}, {}, {Copia(13)}},
        {"one replaced by a file of another size", Listagem({{13, 1000}, {12, 17}, {11, 1000}, {10, 1000}}), 0, {}, {Nome(12)},
         {Copia(10), Copia(11), Copia(13)}},
        {"a size the listing does not tell", Listagem({{13, -1}, {12, -1}, {11, -1}, {10, -1}}), 0, {}, {},
         {Copia(10), Copia(11), Copia(12), Copia(13)}},
        // The run's pruning keeps three: day 10 went by the rule, not by anyone else.
        {"the oldest pruned by the run", Listagem({{13, 1000}, {12, 1000}, {11, 1000}}), 3, {}, {}, {Copia(11), Copia(12), Copia(13)}},
        {"the oldest pruned, another deleted", Listagem({{13, 1000}, {11, 1000}}), 3, {Nome(12)}, {}, {Copia(11), Copia(13)}},
        // The upload, listed or not, is the run's own: its send checked it.
        {"the upload not listed", Listagem({{12, 1000}, {11, 1000}, {10, 1000}}), 0, {}, {},
         {Copia(10), Copia(11), Copia(12), Copia(13)}},
    };
    for (const Caso& c : casos) {
        const ConferenciaEnviadas r = ConfereEnviadas(c.listagem, anterior, Copia(13), Regra(c.copias));
        EXPECT_EQ(r.ausentes, c.ausentes) << c.nome;
        EXPECT_EQ(r.alteradas, c.alteradas) << c.nome;
        EXPECT_EQ(r.registro, c.registro) << c.nome;
        // Said once: the next run against the same folder finds nothing more.
        const ConferenciaEnviadas seguinte = ConfereEnviadas(c.listagem, r.registro, Copia(13), Regra(c.copias));
        EXPECT_TRUE(seguinte.ausentes.isEmpty() && seguinte.alteradas.isEmpty()) << c.nome << " (next run)";
    }
}

// The first meeting (the upgrade, a new server or folder) holds the record to
// what this run sent: the copies there before it (put by hand, or by another
// machine) are none of the program's, and their fate raises nothing.
TEST(ConfereEnviadas, PrimeiroEncontroSoGuardaOEnviado)
{
    ListagemDestino l = Listagem({{12, 900}, {11, 800}});
    const QDateTime momento(QDate(2026, 12, 12), QTime(3, 0));
    l.pontos.append({{NomePontoDeRecuperacao(QStringLiteral("BASE"), momento, 0), QStringLiteral("BASE"), momento, false, 0, momento}, 300, {}});
    const ConferenciaEnviadas r = ConfereEnviadas(l, std::nullopt, Copia(13), Regra(0));
    EXPECT_TRUE(r.ausentes.isEmpty());
    EXPECT_TRUE(r.alteradas.isEmpty());
    EXPECT_EQ(r.registro, QList<CopiaEnviada>{Copia(13)});
    const ConferenciaEnviadas seguinte = ConfereEnviadas(Listagem({{14, 1000}}), r.registro, Copia(14), Regra(0));
    EXPECT_EQ(seguinte.ausentes, QStringList{Nome(13)}) << "what it sent is held to from then on";
}

}  // namespace
