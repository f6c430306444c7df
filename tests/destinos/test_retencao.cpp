// Which names the retention of a server folder deletes after a verified send,
// for any destination that can list and delete. The contract suite runs it
// against each real peer; this table covers the rule's corners.
#include "destinos/Retencao.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
QList<ArquivoRemoto> Pasta(const QStringList& nomes)
{
    QList<ArquivoRemoto> arquivos;
    for (const QString& n : nomes)
        arquivos.append({n, 1});
    return arquivos;
}

const QString Enviado = QStringLiteral("DADOS-10-05-2024-0300.bkp.zip");
}

struct CasoRetencao {
    const char* caso;
    int copias;
    QStringList pasta;   // besides the archive just sent
    QStringList apagar;  // in this order
    QString enviado = Enviado;
};
void PrintTo(const CasoRetencao& c, std::ostream* os)
{
    *os << c.caso;
}

class Retencao : public ::testing::TestWithParam<CasoRetencao> {};

TEST_P(Retencao, ApagaSoOQueARegraDiz)
{
    const CasoRetencao& c = GetParam();
    EXPECT_EQ(NomesAApagar(Pasta(c.pasta + QStringList{Enviado}), {QStringLiteral("DADOS"), c.copias, c.enviado}), c.apagar);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Retencao,
    ::testing::Values(
        CasoRetencao{"every archive kept", 0,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2021-0000.bkp.zip")},
                     {}},
        CasoRetencao{"one copy: only the archive just sent", 1,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-06-2024-0000.bkp.zip")},
                     {QStringLiteral("DADOS-01-06-2024-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")}},
        CasoRetencao{"oldest by the date in the name, year before month before day", 2,
                     {QStringLiteral("DADOS-31-12-2023-2300.bkp.zip"), QStringLiteral("DADOS-01-06-2024-0100.bkp.zip"),
                      QStringLiteral("DADOS-15-03-2024-1200.bkp.zip")},
                     {QStringLiteral("DADOS-15-03-2024-1200.bkp.zip"), QStringLiteral("DADOS-31-12-2023-2300.bkp.zip")}},
        CasoRetencao{"fewer archives than copies", 5, {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")}, {}},
        // Figures that name no moment would sort as the newest of all and push a
        // real archive out; they are nobody's archive and stay.
        CasoRetencao{"impossible dates are no archive", 2,
                     {QStringLiteral("DADOS-31-02-2030-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2024-0000.bkp.zip"),
                      QStringLiteral("DADOS-01-01-2023-0000.bkp.zip")},
                     {QStringLiteral("DADOS-01-01-2023-0000.bkp.zip")}},
        CasoRetencao{"other databases, with case, and other names stay", 1,
                     {QStringLiteral("dados-01-01-2020-0000.bkp.zip"), QStringLiteral("Dados-01-01-2020-0000.bkp.zip"),
                      QStringLiteral("DADOS2-01-01-2020-0000.bkp.zip"), QStringLiteral("OUTRO-01-01-2020-0000.bkp.zip"),
                      QStringLiteral("DADOS-01-01-2020-0000.zip"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip.txt"),
                      QStringLiteral("DADOS-antes-da-restauracao-01-01-2020-0000.bkp.zip"), QStringLiteral("notas.txt")},
                     {}},
        CasoRetencao{"partial uploads of earlier runs go whatever FTPCopias says", 0,
                     {QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial"), QStringLiteral("DADOS-10-05-2024-0300.bkp.zip.parcial"),
                      QStringLiteral("DADOS-10-05-2024-0301.bkp.zip.parcial"), QStringLiteral("dados-01-12-2023-0300.bkp.zip.parcial"),
                      QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial.txt")},
                     {QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial")}},
        CasoRetencao{"partial uploads first, then archives; a name listed twice once", 2,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2021-0000.bkp.zip"),
                      QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial"),
                      QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial")},
                     {QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")}},
        // A file the run did not name gives no moment: no partial upload can be
        // shown to be older than it.
        CasoRetencao{"an archive sent under another name", 1,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial")},
                     {QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")},
                     QStringLiteral("copia.zip")}));
