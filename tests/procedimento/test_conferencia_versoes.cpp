// What a run finds among the versions a destination keeps, held against what this
// program wrote there: delete markers and versions it did not write fail the run
// (and keep failing it while they are there); its own retried upload, the markers
// and versions already there when it first met the place, and a listing that
// fails do not. The listing here is held in memory (a destination stand-in); the
// whole road over the real gateway is in tests/execucao/test_execucao_s3.cpp.
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "apoio/DestinoNaMemoria.h"
#include "arquivos/NomeArquivo.h"
#include "destinos/ListagemUnica.h"
#include "provas/ConferenciaVersoes.h"
#include "estado/EstadoExecucao.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QDateTime Agora(QDate(2026, 12, 13), QTime(2, 0), QTimeZone::utc());

struct Versao {
    int dia;         // the archive's day in December (its name)
    const char* id;  // its version id
    const char* etag;
    bool oculta = false;
    int bloqueioDias = 30;  // its lock ends this many days after Agora (negative: ended; 0: not said)
};

QString Nome(int dia) { return QStringLiteral("BASE-%1-12-2026-0200.bkp.zip").arg(dia, 2, 10, QLatin1Char('0')); }

// A listing, newest first as a destination gives it.
ListagemDestino Listagem(const QList<Versao>& versoes, const QList<std::pair<int, const char*>>& marcas = {})
{
    ListagemDestino l{Resultado<>(), {}, {}};
    for (const Versao& v : versoes) {
        const QDateTime momento(QDate(2026, 12, v.dia), QTime(2, 0));
        l.arquivos.append({{Nome(v.dia), QStringLiteral("BASE"), momento, false},
                           1000,
                           {QString::fromLatin1(v.id), momento, v.bloqueioDias == 0 ? QDateTime() : Agora.addDays(v.bloqueioDias),
                            v.oculta, false, QByteArray(v.etag)}});
    }
    for (const auto& [dia, id] : marcas)
        l.marcas.append({Nome(dia), QString::fromLatin1(id), Agora});
    return l;
}

VersaoGravada Gravada(int dia, const char* id, const char* etag) { return {Nome(dia), QString::fromLatin1(id), QByteArray(etag)}; }

// This program wrote days 10, 11 and 12 (v10, v11, v12); this run uploads day 13.
const RegistroVersoes Anterior{{Gravada(10, "v10", "e10"), Gravada(11, "v11", "e11"), Gravada(12, "v12", "e12")}, {}};
const VersaoGravada Enviada = Gravada(13, "v13", "e13");

TEST(ConfereVersoes, AchaMarcasEVersoesQueOProgramaNaoGravou)
{
    const Versao v10{10, "v10", "e10"}, v11{11, "v11", "e11"}, v12{12, "v12", "e12"}, v13{13, "v13", "e13"};
    const auto oculta = [](Versao v) {
        v.oculta = true;
        return v;
    };
    const auto semBloqueio = [](Versao v) {
        v.bloqueioDias = -1;
        return v;
    };
    struct Caso {
        const char* nome;
        ListagemDestino listagem;
        std::optional<AlarmeAdulteracao> alarme;
    };
    const auto alarme = [](int ocultas, int sobrescritas, int alheias, bool bloqueadas) {
        return std::optional<AlarmeAdulteracao>(AlarmeAdulteracao{QStringLiteral("S3"), ocultas, sobrescritas, alheias, bloqueadas});
    };
    const Caso casos[] = {
        {"as the program left them", Listagem({v13, v12, v11, v10}), std::nullopt},
        {"the upload not listed yet", Listagem({v12, v11, v10}), std::nullopt},
        {"markers over every archive", Listagem({oculta(v13), oculta(v12), oculta(v11), oculta(v10)}, {{13, "m13"}, {12, "m12"}, {11, "m11"}, {10, "m10"}}),
         alarme(4, 0, 0, true)},
        {"two markers over one archive", Listagem({v13, v12, oculta(v11), v10}, {{11, "m1"}, {11, "m2"}}), alarme(1, 0, 0, true)},
        {"a marker over a name with no version left hides nothing", Listagem({v13, v12}, {{9, "m9"}}), std::nullopt},
        {"garbage over the newest", Listagem({{13, "lixo", "e-lixo"}, v13, v12, v11, v10}), alarme(0, 1, 0, true)},
        {"garbage over the newest, markers over two, an original not touched unlocked",
         Listagem({{13, "lixo", "e-lixo"}, v13, oculta(v12), oculta(v11), semBloqueio(v10)}, {{12, "m12"}, {11, "m11"}}),
         alarme(2, 1, 0, true)},
        // The run's own upload under the same name (a second run in the same
        // minute) lies over the marker: nothing is hidden.
        {"a marker under a newer version of the program's", Listagem({v13, v12, v11, v10}, {{13, "m13"}}), std::nullopt},
        {"an original whose lock has ended", Listagem({v13, {12, "lixo", "e-lixo"}, semBloqueio(v12), v11, v10}), alarme(0, 1, 0, false)},
        {"an archive the program never wrote", Listagem({{14, "x", "e-x"}, v13, v12, v11, v10}), alarme(0, 0, 1, false)},
        // An upload sent again after its answer was lost stores the same bytes twice.
        {"the same bytes again under another id", Listagem({v13, {12, "v12-bis", "e12"}, v12, v11, v10}), std::nullopt},
    };
    for (const Caso& c : casos) {
        const ConferenciaVersoes r = ConfereVersoes(QStringLiteral("S3"), c.listagem, Anterior, Enviada, Agora);
        EXPECT_EQ(r.alarme, c.alarme) << c.nome;
        // What was found is not taken as the program's: the next run finds it again.
        const ConferenciaVersoes seguinte = ConfereVersoes(QStringLiteral("S3"), c.listagem, r.registro, Enviada, Agora);
        EXPECT_EQ(seguinte.alarme, c.alarme) << c.nome << " (next run)";
    }
}

// What is kept for the next run: the versions still listed that the program
// wrote (a retried upload's twin by its own id), the upload even when not listed
// yet; nothing of what was found; the markers of a first meeting.
TEST(ConfereVersoes, GuardaOQueOProgramaGravouEAindaEstaLa)
{
    struct Caso {
        const char* nome;
        std::optional<RegistroVersoes> anterior;
        ListagemDestino listagem;
        RegistroVersoes registro;
        bool alarme;
    } casos[] = {
        {"gone versions forgotten, garbage not adopted", Anterior,
         Listagem({{13, "v13", "e13"}, {12, "lixo", "e-lixo"}, {12, "v12", "e12"}}),
         {{Gravada(13, "v13", "e13"), Gravada(12, "v12", "e12")}, {}}, true},
        {"the retried upload's twin kept by its id", Anterior, Listagem({{12, "v12-bis", "e12"}, {12, "v12", "e12"}}),
         {{Gravada(12, "v12-bis", "e12"), Gravada(12, "v12", "e12"), Enviada}, {}}, false},
        // The upgrade, a new bucket or folder: what is there is taken as it is.
        {"first meeting adopts versions and markers", std::nullopt,
         Listagem({{13, "v13", "e13"}, {12, "alheia", "e-a"}, {11, "v11", "e11", true}}, {{11, "m11"}}),
         {{Gravada(13, "v13", "e13"), Gravada(12, "alheia", "e-a"), Gravada(11, "v11", "e11")}, {{Nome(11), QStringLiteral("m11")}}},
         false},
        {"an adopted marker stays accepted while it is there",
         RegistroVersoes{{Gravada(11, "v11", "e11")}, {{Nome(11), QStringLiteral("m11")}, {Nome(9), QStringLiteral("m9")}}},
         Listagem({{13, "v13", "e13"}, {11, "v11", "e11", true}}, {{11, "m11"}}),
         {{Gravada(13, "v13", "e13"), Gravada(11, "v11", "e11")}, {{Nome(11), QStringLiteral("m11")}}}, false},
    };
    for (const Caso& c : casos) {
        const ConferenciaVersoes r = ConfereVersoes(QStringLiteral("S3"), c.listagem, c.anterior, Enviada, Agora);
        EXPECT_EQ(r.registro, c.registro) << c.nome;
        EXPECT_EQ(r.alarme.has_value(), c.alarme) << c.nome;
    }
}

// A recovery point of the chain opened on the 10th at 02:30: the level
// `nivel` made on `dia` at 02:30.
QString NomePonto(int dia, int nivel)
{
    return NomePontoDeRecuperacao(QStringLiteral("BASE"), QDateTime(QDate(2026, 12, dia), QTime(2, 30)), nivel,
                                  QDateTime(QDate(2026, 12, 10), QTime(2, 30)));
}

struct VersaoPonto {
    int dia;
    int nivel;
    const char* id;
    bool oculta = false;
};

// `l` with these recovery points, newest first, as a destination lists them
// apart from the archives (each unlocked), and these markers over points.
ListagemDestino ComPontos(ListagemDestino l, const QList<VersaoPonto>& pontos, const QList<std::pair<VersaoPonto, const char*>>& marcas = {})
{
    for (const VersaoPonto& p : pontos) {
        const QDateTime momento(QDate(2026, 12, p.dia), QTime(2, 30));
        l.pontos.append({{NomePonto(p.dia, p.nivel), QStringLiteral("BASE"), momento, false, p.nivel, QDateTime(QDate(2026, 12, 10), QTime(2, 30))},
                         500,
                         {QString::fromLatin1(p.id), momento, {}, p.oculta, false, QByteArray("e-") + p.id}});
    }
    for (const auto& [p, id] : marcas)
        l.marcas.append({NomePonto(p.dia, p.nivel), QString::fromLatin1(id), Agora});
    return l;
}

VersaoGravada PontoGravado(int dia, int nivel, const char* id) { return {NomePonto(dia, nivel), QString::fromLatin1(id), QByteArray("e-") + id}; }

// Recovery points are copies a restore needs as much as the archives: a delete
// marker over one, a version over one this program did not write, and a point
// it never wrote fail the run as they do over an archive. A record kept while
// only archives were held to it takes the points there as they are, once; the
// run after that is held to them.
TEST(ConfereVersoes, PontosComoArquivos)
{
    const Versao v12{12, "v12", "e12"};
    const VersaoPonto p0{10, 0, "p0"}, p1{11, 1, "p1"}, p2{12, 1, "p2"};
    RegistroVersoes anterior = Anterior;
    anterior.versoes << PontoGravado(10, 0, "p0") << PontoGravado(11, 1, "p1") << PontoGravado(12, 1, "p2");
    const auto oculto = [](VersaoPonto p) {
        p.oculta = true;
        return p;
    };
    const auto alarme = [](int ocultas, int sobrescritas, int alheias) {
        return std::optional<AlarmeAdulteracao>(AlarmeAdulteracao{QStringLiteral("S3"), ocultas, sobrescritas, alheias, false});
    };
    struct Caso {
        const char* nome;
        ListagemDestino listagem;
        std::optional<AlarmeAdulteracao> alarme;
    };
    const Caso casos[] = {
        {"points as the program left them", ComPontos(Listagem({v12}), {p2, p1, p0}), std::nullopt},
        {"markers over every point", ComPontos(Listagem({v12}), {oculto(p2), oculto(p1), oculto(p0)}, {{p2, "m2"}, {p1, "m1"}, {p0, "m0"}}),
         alarme(3, 0, 0)},
        {"the newest point's name written over", ComPontos(Listagem({v12}), {{12, 1, "falso"}, p2, p1, p0}), alarme(0, 1, 0)},
        {"a point the program never wrote", ComPontos(Listagem({v12}), {{13, 1, "alheio"}, p2, p1, p0}), alarme(0, 0, 1)},
    };
    for (const Caso& c : casos) {
        const ConferenciaVersoes r = ConfereVersoes(QStringLiteral("S3"), c.listagem, anterior, Enviada, Agora);
        EXPECT_EQ(r.alarme, c.alarme) << c.nome;
        EXPECT_EQ(ConfereVersoes(QStringLiteral("S3"), c.listagem, r.registro, Enviada, Agora).alarme, c.alarme) << c.nome << " (next run)";
    }

    // A point run's own upload is the program's, listed or not yet.
    EXPECT_EQ(ConfereVersoes(QStringLiteral("S3"), ComPontos(Listagem({v12}), {{13, 1, "p3"}, p2, p1, p0}), anterior,
                             PontoGravado(13, 1, "p3"), Agora)
                  .alarme,
              std::nullopt);

    // The record of archives alone: the points there (and a marker already over
    // one) are adopted once, then held to.
    RegistroVersoes soArquivos = Anterior;
    soArquivos.pontos = false;
    const ListagemDestino antes = ComPontos(Listagem({v12}), {p2, oculto(p1), p0}, {{p1, "m-antiga"}});
    const ConferenciaVersoes adotou = ConfereVersoes(QStringLiteral("S3"), antes, soArquivos, Enviada, Agora);
    EXPECT_EQ(adotou.alarme, std::nullopt);
    EXPECT_TRUE(adotou.registro.pontos);
    EXPECT_TRUE(adotou.registro.versoes.contains(PontoGravado(10, 0, "p0")));
    const ListagemDestino depois = ComPontos(Listagem({v12}), {oculto(p2), oculto(p1), p0}, {{p2, "m-nova"}, {p1, "m-antiga"}});
    EXPECT_EQ(ConfereVersoes(QStringLiteral("S3"), depois, adotou.registro, Enviada, Agora).alarme, alarme(1, 0, 0));
}

// What a repair dealt with (someone else's version under the copy of ours it
// laid over it) passes, and stays known while it is listed; another version of
// someone else's over the same name is news again.
TEST(ConfereVersoes, VersaoSuperadaPeloReparoNaoAlarma)
{
    RegistroVersoes reparado = Anterior;
    reparado.versoes << Gravada(12, "copia", "e12");
    reparado.superadas << VersaoSuperada{Nome(12), QStringLiteral("lixo")};
    const Versao v10{10, "v10", "e10"}, v11{11, "v11", "e11"}, v12{12, "v12", "e12"};
    const ListagemDestino depois = Listagem({{12, "copia", "e12"}, {12, "lixo", "e-lixo"}, v12, v11, v10});
    const ConferenciaVersoes r = ConfereVersoes(QStringLiteral("S3"), depois, reparado, Enviada, Agora);
    EXPECT_EQ(r.alarme, std::nullopt);
    EXPECT_EQ(r.registro.superadas, reparado.superadas);
    const ListagemDestino deNovo = Listagem({{12, "outro", "e-outro"}, {12, "copia", "e12"}, {12, "lixo", "e-lixo"}, v12, v11, v10});
    EXPECT_EQ(ConfereVersoes(QStringLiteral("S3"), deNovo, r.registro, Enviada, Agora).alarme,
              (AlarmeAdulteracao{QStringLiteral("S3"), 0, 1, 0, true}));
}

class ConfereDestino : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString config = PastaTeste(dir) + QStringLiteral("/CONFIG.ini");
    DestinoNaMemoria destino;
    VersoesGravadas gravadas{QStringLiteral("BASE"), config};

    std::optional<AlarmeAdulteracao> Confere(const VersaoGravada& enviada)
    {
        ListagemUnica listagem(destino);
        return ::ConfereDestino({listagem, gravadas, enviada, Agora});
    }
};

// The road of the runs at one place: the first meets what is there and takes it
// (no alarm), a clean one passes, markers laid by someone fail it, and every run
// after that too; a listing that fails checks nothing.
TEST_F(ConfereDestino, PrimeiraAdotaDepoisAlarma)
{
    destino.listagem = Listagem({{12, "v12", "e12"}, {11, "antiga", "e11"}}, {{10, "m10"}});
    EXPECT_EQ(Confere(Gravada(12, "v12", "e12")), std::nullopt);
    const std::optional<RegistroVersoes> primeira = gravadas.le(destino.lugar);
    ASSERT_TRUE(primeira.has_value()) << LeArquivo(ArquivoEstado(config)).constData();
    EXPECT_EQ(primeira->versoes.size(), 2);

    destino.listagem = Listagem({{13, "v13", "e13"}, {12, "v12", "e12"}, {11, "antiga", "e11"}}, {{10, "m10"}});
    EXPECT_EQ(Confere(Gravada(13, "v13", "e13")), std::nullopt);

    destino.listagem = Listagem({{14, "v14", "e14"}, {13, "v13", "e13", true}, {12, "v12", "e12", true}, {11, "antiga", "e11"}},
                                {{13, "m13"}, {12, "m12"}, {10, "m10"}});
    const AlarmeAdulteracao esperado{QStringLiteral("S3"), 2, 0, 0, true};
    EXPECT_EQ(Confere(Gravada(14, "v14", "e14")), esperado);
    EXPECT_EQ(Confere(Gravada(14, "v14", "e14")), esperado) << "the next run";

    // A listing that fails finds nothing and only adds the upload to the record.
    destino.listagem = {Falha{QStringLiteral("S3: AccessDenied")}, {}, {}};
    EXPECT_EQ(Confere(Gravada(15, "v15", "e15")), std::nullopt);
    EXPECT_TRUE(gravadas.le(destino.lugar)->versoes.contains(Gravada(15, "v15", "e15")));
}

// A record an earlier version kept in estado.ini (versions and markers, no word
// of points) reads as one that does not cover them yet; once written again it
// says it does.
TEST_F(ConfereDestino, RegistroAntigoNaoCobrePontos)
{
    ASSERT_TRUE(EstadoExecucao(config)
                    .grava(QStringLiteral("Gravadas"), destino.lugar, QStringLiteral("BASE"),
                           {{QStringLiteral("Versao"), {Nome(12), QStringLiteral("v12"), QStringLiteral("e12")}}})
                    .ok());
    ASSERT_TRUE(gravadas.le(destino.lugar).has_value());
    EXPECT_FALSE(gravadas.le(destino.lugar)->pontos);
    destino.listagem = ComPontos(Listagem({{13, "v13", "e13"}, {12, "v12", "e12"}}), {{11, 0, "p0"}});
    EXPECT_EQ(Confere(Gravada(13, "v13", "e13")), std::nullopt);
    const std::optional<RegistroVersoes> depois = gravadas.le(destino.lugar);
    ASSERT_TRUE(depois.has_value());
    EXPECT_TRUE(depois->pontos);
    EXPECT_TRUE(depois->versoes.contains(PontoGravado(11, 0, "p0")));
}

// Nothing is listed or kept where the upload told no version (a store that
// keeps none), nor made from a listing that failed at a place never met: the
// next run still meets it for the first time.
TEST_F(ConfereDestino, SemVersaoOuSemListagemNaoGuardaNada)
{
    destino.listagem = Listagem({{12, "v12", "e12"}});
    EXPECT_EQ(Confere({Nome(12), {}, QByteArray("e12")}), std::nullopt);
    EXPECT_EQ(destino.listagens, 0);

    destino.listagem = {Falha{QStringLiteral("S3: AccessDenied")}, {}, {}};
    EXPECT_EQ(Confere(Gravada(12, "v12", "e12")), std::nullopt);
    EXPECT_EQ(destino.listagens, 1);
    EXPECT_FALSE(gravadas.le(destino.lugar).has_value());
    EXPECT_FALSE(QFile::exists(ArquivoEstado(config)));
}

}  // namespace
