// What `Zozedad --listar` gathers of one database: the gbak archives as the
// restore sees them, and the recovery points of the Destino folder and of each
// destination, each marked with its level and chain and with whether its place
// holds every level it needs. The destinations are held in memory; the command
// itself is run against real servers in test_restauracao_linha.
#include "apoio/Arquivos.h"
#include "apoio/DestinoNaMemoria.h"
#include "core/CopiasVistas.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Banco = QStringLiteral("BASE");
const QString Nivel0 = QStringLiteral("BASE-13-12-2026-0300.nbk0.zip");
const QString Nivel1 = QStringLiteral("BASE-13-12-2026-1400.nbk1.13-12-2026-0300.zip");
const QString Nivel1Tarde = QStringLiteral("BASE-13-12-2026-1500.nbk1.13-12-2026-0300.zip");
const QString Completo = QStringLiteral("BASE-13-12-2026-0300.bkp.zip");

ArquivoNoDestino Copia(const QString& nome, qint64 tamanho)
{
    return {*LeNomeArquivo(nome, Banco, Qt::CaseSensitive), tamanho, {}};
}

// "origin name" of each point, with its mark.
QStringList Linhas(const CopiasVistas& c)
{
    QStringList linhas;
    for (const PontoVisto& p : c.pontos)
        linhas << p.copia.origem + QLatin1Char(' ') + p.copia.nome.nome + QLatin1Char(' ') + MarcaDoPonto(p);
    return linhas;
}

}  // namespace

// The folder holds a whole chain; the bucket only a later level, its level 0
// lost there: listed all the same, newest first across places, the bucket's
// said to restore nothing. The archives are listed as before, apart from the
// points; a destination that fails is named, one that cannot list is no place.
TEST(CopiasVistas, PontosComNivelCadeiaERestauraveis)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("destino"));
    for (const QString& n : {Nivel0, Nivel1, Completo, QStringLiteral("OUTRA-13-12-2026-0300.nbk0.zip"), QStringLiteral("notas.txt")})
        ASSERT_TRUE(GravaArquivo(pasta + QLatin1Char('/') + n, n.toUtf8()));
    ListaDestinos destinos;
    auto s3 = std::make_unique<DestinoNaMemoria>();
    s3->nomeBanco = Banco;
    s3->listagem.arquivos << Copia(Completo, 30);
    s3->listagem.pontos << Copia(Nivel1Tarde, 7);
    destinos.push_back(std::move(s3));
    auto ftp = std::make_unique<DestinoNaMemoria>();
    ftp->nomeDestino = QStringLiteral("FTP");
    ftp->listagem.resultado = Falha{QStringLiteral("530 Login incorrect.")};
    destinos.push_back(std::move(ftp));
    auto email = std::make_unique<DestinoNaMemoria>();
    email->nomeDestino = QStringLiteral("Email");
    email->listagem.resultado = FalhaNaoSuportado(QStringLiteral("o e-mail não lista"));
    destinos.push_back(std::move(email));

    const CopiasVistas vistas = CopiasDoBanco(pasta, destinos, Banco);

    EXPECT_EQ(Linhas(vistas),
              (QStringList{QStringLiteral("S3 ") + Nivel1Tarde
                               + QStringLiteral(" ponto nível 1 (cadeia de 13/12/2026 03:00); não restaurável: cadeia incompleta"),
                           QStringLiteral("Local ") + Nivel1 + QStringLiteral(" ponto nível 1 (cadeia de 13/12/2026 03:00)"),
                           QStringLiteral("Local ") + Nivel0 + QStringLiteral(" ponto nível 0 (cadeia de 13/12/2026 03:00)")}));
    ASSERT_EQ(vistas.pontos.size(), 3);
    EXPECT_EQ(vistas.pontos[0].copia.tamanho, 7);
    EXPECT_EQ(vistas.pontos[1].copia.tamanho, Nivel1.toUtf8().size());
    QStringList arquivos;
    for (const ArquivoVisto& a : vistas.arquivos.arquivos)
        arquivos << a.origem + QLatin1Char(' ') + a.nome.nome;
    EXPECT_EQ(arquivos, (QStringList{QStringLiteral("Local ") + Completo, QStringLiteral("S3 ") + Completo}));
    ASSERT_EQ(vistas.arquivos.falhas.size(), 1);
    EXPECT_EQ(vistas.arquivos.falhas[0].origem, QStringLiteral("FTP"));
    EXPECT_EQ(vistas.arquivos.falhas[0].motivo, QStringLiteral("530 Login incorrect."));
    EXPECT_EQ(vistas.arquivos.lugares, 3) << "the folder, S3 and FTP; not the mailbox";
    for (const auto& d : destinos)
        EXPECT_EQ(static_cast<DestinoNaMemoria&>(*d).listagens, 1) << "each place listed once";

    // One destination asked for: no folder.
    const CopiasVistas soDestinos = CopiasDoBanco({}, destinos, Banco);
    EXPECT_EQ(Linhas(soDestinos), QStringList{Linhas(vistas).first()});
}
