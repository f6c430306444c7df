// Which listed copies are this program's and the order a restore tries them,
// from the server's times of each version and the runner's record alone.
#include "restauracao/CopiasNossas.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QDateTime Momento(QDate(2026, 12, 13), QTime(8, 51));

NomeArquivo Nome(const QString& nome)
{
    return *LeNomeArquivo(nome, QStringLiteral("BASE"), Qt::CaseSensitive);
}

QString Completo(const QDateTime& quando) { return NomeArquivoBackup(QStringLiteral("BASE"), quando); }

// A version stored `segundos` after the moment its name carries.
ArquivoVisto Versao(const QString& nome, const QString& id, qint64 segundos, const QString& origem = QStringLiteral("S3"))
{
    ArquivoVisto a{origem, Nome(nome), 100, {}};
    a.versao.id = id;
    a.versao.gravadaEm = a.nome.momento.addSecs(segundos).toUTC();
    a.versao.etag = id.toLatin1() + "-etag";
    return a;
}

QStringList Ids(const QList<ArquivoVisto>& copias)
{
    QStringList ids;
    for (const ArquivoVisto& a : copias)
        ids << a.origem + QLatin1Char(':') + (a.versao.id.isEmpty() ? a.nome.nome : a.versao.id);
    return ids;
}

}  // namespace

TEST(CopiasNossas, OTempoDoServidorDizQuaisVersoesSaoNossas)
{
    const QString nome = Completo(Momento);
    const QDateTime depois = Momento.addSecs(3600);
    const struct {
        const char* caso;
        qint64 gravada;  // seconds after the name's moment (the server's time)
        QDateTime agora;
        Alheia esperada;
    } casos[] = {
        {"logo depois do momento", 40, depois, Alheia::Nao},
        {"um envio de um dia inteiro", 30 * 3600, Momento.addDays(3), Alheia::Nao},
        {"relógio do servidor alguns minutos atrás", -10 * 60, depois, Alheia::Nao},
        {"uma hora antes do momento", -3600, depois, Alheia::AntesDoNome},
        {"três dias depois", 3 * 24 * 3600, Momento.addDays(4), Alheia::DepoisDoPrazo},
        {"nome às 23:59 gravado às 08:51", -(15 * 3600 + 8 * 60), QDateTime(Momento.date(), QTime(23, 59)).addDays(1),
         Alheia::AntesDoNome},
        {"nome ainda no futuro", 40, Momento.addSecs(-3600), Alheia::NomeFuturo},
    };
    for (const auto& c : casos) {
        const ArquivoVisto v = Versao(nome, QStringLiteral("v1"), c.gravada);
        EXPECT_EQ(JulgaCopia(v, {c.agora}).alheia, c.esperada) << c.caso;
        EXPECT_EQ(JulgaCopia(v, {c.agora}).nossa(), c.esperada == Alheia::Nao) << c.caso;
    }
    // A place that tells no time (FTP) is judged by the name's moment alone.
    ArquivoVisto ftp{QStringLiteral("FTP"), Nome(nome), 100, {}};
    EXPECT_TRUE(JulgaCopia(ftp, {depois}).nossa());
    EXPECT_EQ(JulgaCopia(ftp, {Momento.addSecs(-3600)}).alheia, Alheia::NomeFuturo);
    EXPECT_FALSE(TextoDaAlheia(Alheia::AntesDoNome).isEmpty());
    EXPECT_TRUE(TextoDaAlheia(Alheia::Nao).isEmpty());
}

TEST(CopiasNossas, ORegistroDoLugarDecideAntesDosTempos)
{
    const QString nome = Completo(Momento);
    const QString outro = Completo(Momento.addSecs(-3600));
    RegistroVersoes registro;
    registro.versoes = {{nome, QStringLiteral("nossa"), "nossa-etag"}};
    ContextoCopias contexto{Momento.addDays(10), {{QStringLiteral("S3"), registro}}};
    const struct {
        const char* caso;
        ArquivoVisto copia;
        Alheia esperada;
        bool registrada;
    } casos[] = {
        // Stored days later (a send that went again by hand): the record knows it.
        {"a versão registrada", Versao(nome, QStringLiteral("nossa"), 5 * 24 * 3600), Alheia::Nao, true},
        {"outra versão de um nome registrado", Versao(nome, QStringLiteral("deles"), 30), Alheia::ForaDoRegistro, false},
        {"um nome que o registro não tem", Versao(outro, QStringLiteral("x"), 30), Alheia::Nao, false},
        {"um nome que o registro não tem, gravado antes", Versao(outro, QStringLiteral("y"), -7200), Alheia::AntesDoNome, false},
        // The record of S3 says nothing of FTP.
        {"outro lugar", Versao(nome, QStringLiteral("deles"), 30, QStringLiteral("S3b")), Alheia::Nao, false},
    };
    for (const auto& c : casos) {
        const JuizoCopia j = JulgaCopia(c.copia, contexto);
        EXPECT_EQ(j.alheia, c.esperada) << c.caso;
        EXPECT_EQ(j.registrada, c.registrada) << c.caso;
    }
    // The same bytes stored again under another id (a send repeated after a
    // lost answer): its ETag is the one written.
    ArquivoVisto repetida = Versao(nome, QStringLiteral("repetida"), 60);
    repetida.versao.etag = "nossa-etag";
    EXPECT_TRUE(JulgaCopia(repetida, contexto).registrada);
}

TEST(CopiasNossas, AOrdemDasTentativas)
{
    const QString n0851 = Completo(Momento);
    const QString n0831 = Completo(Momento.addSecs(-20 * 60));
    const QString ponto0851 = NomePontoDeRecuperacao(QStringLiteral("BASE"), Momento, 1, Momento.addSecs(-6 * 3600));
    const QString futuro = NomePontoDeRecuperacao(QStringLiteral("BASE"), QDateTime(Momento.date(), QTime(23, 59)), 0);
    // As a bucket lists them: each name's newest version first.
    const QList<ArquivoVisto> vistos = {
        Versao(n0831, QStringLiteral("a2"), 600),
        Versao(n0831, QStringLiteral("a1"), 50),
        Versao(n0851, QStringLiteral("c3"), 4000),
        Versao(n0851, QStringLiteral("c2"), 3000),
        Versao(n0851, QStringLiteral("c1"), 6),
        Versao(ponto0851, QStringLiteral("p1"), 2),
        // A copy of the level 0 stored at 08:51 under a name of 23:59.
        Versao(futuro, QStringLiteral("f1"), -(15 * 3600 + 8 * 60)),
        Versao(n0851, QStringLiteral("velha"), -2 * 3600),
        ArquivoVisto{QStringLiteral("FTP"), Nome(n0851), 100, {}},
    };
    const CopiasJulgadas julgadas = JulgaCopias(vistos, {Momento.addSecs(600)});
    // The full run (stored at :06) before the point (:02) of the same minute;
    // of each name the first written first, then the same name at the next
    // place; the older moment last.
    EXPECT_EQ(Ids(julgadas.candidatas),
              (QStringList{"S3:c1", "S3:c2", "S3:c3", QStringLiteral("FTP:") + n0851, "S3:p1", "S3:a1", "S3:a2"}));
    ASSERT_EQ(julgadas.alheias.size(), 2);
    EXPECT_EQ(julgadas.alheias.at(0).copia.versao.id, QStringLiteral("f1"));
    EXPECT_EQ(julgadas.alheias.at(0).juizo.alheia, Alheia::NomeFuturo);
    EXPECT_EQ(julgadas.alheias.at(1).copia.versao.id, QStringLiteral("velha"));
    EXPECT_EQ(julgadas.alheias.at(1).juizo.alheia, Alheia::AntesDoNome);
}

TEST(CopiasNossas, NaPastaOsTemposDosArquivosDecidemOMinuto)
{
    ArquivoVisto ponto{QString::fromLatin1(OrigemLocal),
                       Nome(NomePontoDeRecuperacao(QStringLiteral("BASE"), Momento, 1, Momento.addSecs(-3600))), 10, {}};
    ArquivoVisto completo{QString::fromLatin1(OrigemLocal), Nome(Completo(Momento)), 10, {}};
    ponto.modificadoEm = Momento.addSecs(1);
    completo.modificadoEm = Momento.addSecs(20);
    EXPECT_EQ(InstanteDaCopia(completo), Momento.addSecs(20));
    const CopiasJulgadas j = JulgaCopias({ponto, completo}, {Momento.addSecs(60)});
    ASSERT_EQ(j.candidatas.size(), 2);
    EXPECT_EQ(j.candidatas.first().nome.nome, completo.nome.nome);
    // A file's modification time is never held against its name: copied
    // into the folder by hand days later, it is still ours.
    completo.modificadoEm = Momento.addDays(5);
    EXPECT_TRUE(JulgaCopia(completo, {Momento.addDays(6)}).nossa());
}
