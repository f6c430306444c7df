// Which copies a proof reads and what a run keeps of them: over the runs every
// copy kept at a destination is read, not only the newest; a damaged older copy
// fails the proof by its name; copies gone are forgotten. Over a destination held
// in memory whose copies are real archives (every entry read, no test restore):
// the transports' own fetches are tested against real servers elsewhere.
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "apoio/DestinoNaMemoria.h"
#include "apoio/ProgressoGravador.h"
#include "arquivos/Compacta.h"
#include "destinos/ListagemUnica.h"
#include "gbak/ComandoGbak.h"
#include "estado/EstadoExecucao.h"
#include "backup/PapeisPastas.h"
#include "provas/ProvasRemotas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime Dia0(QDate(2026, 12, 13), QTime(2, 0));

// A copy of BASE with its moment in the name, and a version id where given.
ArquivoNoDestino Copia(int dia, const QString& versao = {})
{
    const QDateTime momento = Dia0.addDays(dia - 20);
    const QString nome = QStringLiteral("BASE-%1.bkp.zip").arg(momento.toString(QStringLiteral("dd-MM-yyyy-hhmm")));
    return {{nome, QStringLiteral("BASE"), momento, false}, -1, {versao, {}, {}, false, false, {}}};
}

QString Chave(const ArquivoNoDestino& a) { return DestinoNaMemoria::Chave(a.remoto()); }

QStringList Chaves(const QList<ArquivoNoDestino>& copias)
{
    QStringList chaves;
    for (const ArquivoNoDestino& c : copias)
        chaves << Chave(c);
    return chaves;
}

TEST(CopiasAProvar, AMaisNovaEAQueEsperaHaMaisTempo)
{
    // Newest first, as a listing gives them: d (newest) .. a (oldest).
    const ArquivoNoDestino a = Copia(1), b = Copia(2), c = Copia(3), d = Copia(4);
    const QList<ArquivoNoDestino> quatro{d, c, b, a};
    const auto provada = [](const ArquivoNoDestino& x, int diasAtras) {
        return ProvaDeCopia{x.nome.nome, x.versao.id, Dia0.addDays(-diasAtras)};
    };
    struct Caso {
        const char* nome;
        QList<ArquivoNoDestino> arquivos;
        QList<ProvaDeCopia> provadas;
        QList<ArquivoNoDestino> esperadas;
    } casos[] = {
        {"nothing kept", {}, {}, {}},
        {"one copy", {d}, {}, {d}},
        {"none proven: the oldest", quatro, {}, {d, a}},
        {"the oldest proven lately: the next one up", quatro, {provada(a, 2)}, {d, b}},
        {"every older one proven lately: the newest alone", quatro, {provada(a, 2), provada(b, 3), provada(c, 6)}, {d}},
        {"never proven goes before proven long ago", quatro, {provada(a, 30), provada(b, 8)}, {d, c}},
        {"proven furthest back", quatro, {provada(a, 8), provada(b, 20), provada(c, 9)}, {d, b}},
        {"proven on the same day: the oldest copy", quatro, {provada(a, 9), provada(b, 9), provada(c, 9)}, {d, a}},
        {"seven calendar days are due", quatro, {provada(a, 7), provada(b, 2), provada(c, 2)}, {d, a}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(Chaves(CopiasAProvar(caso.arquivos, caso.provadas, Dia0, 7)), Chaves(caso.esperadas)) << caso.nome;

    // Where the store keeps versions, each version is a copy of its own: the
    // proof of one says nothing of the other under the same name.
    const ArquivoNoDestino nova = Copia(4, QStringLiteral("v2")), antiga = Copia(4, QStringLiteral("v1"));
    EXPECT_EQ(Chaves(CopiasAProvar({nova, antiga, a}, {provada(nova, 1), provada(a, 1)}, Dia0, 7)), Chaves({nova, antiga}));
}

class ProvasRemotas : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString config;
    QString pasta;  // the test restore's scratch folder
    QString origem;
    DestinoNaMemoria destino;
    ProgressoGravador progresso;

    void SetUp() override
    {
        config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
        pasta = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        origem = PastaTeste(dir, QStringLiteral("origem"));
    }

    // Puts `copias` (newest first) at the destination as real archives; those
    // in `danificadas` with a byte changed in the middle.
    void Guarda(const QList<ArquivoNoDestino>& copias, const QList<ArquivoNoDestino>& danificadas = {})
    {
        destino.listagem.arquivos = copias;
        for (const ArquivoNoDestino& c : copias) {
            const QString bkp = origem + QStringLiteral("/BASE.bkp");
            ASSERT_TRUE(GravaArquivo(bkp, QByteArray(200000, 'x') + Chave(c).toUtf8()));
            const QString zip = origem + QLatin1Char('/') + c.nome.nome;
            EXPECT_TRUE(Compacta(bkp, zip).ok());
            QByteArray bytes = LeArquivo(zip);
            if (Chaves(danificadas).contains(Chave(c)))
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0xFF);
            destino.conteudo.insert(Chave(c), bytes);
        }
    }

    ProvasGuardadas Guardadas() const { return ProvasGuardadas(QStringLiteral("BASE"), config); }

    // One run's proof of the destination at `agora`: its status, and the copies
    // it fetched.
    struct Rodada {
        std::optional<StatusProva> status;
        QStringList buscas;
    };
    Rodada Prova(const QDateTime& agora, int dias = 7)
    {
        destino.buscas.clear();
        const PapeisPastas papeis = DefinePapeis(pasta, {}, {}, {});
        const ServidorGbak servidor{QStringLiteral("/usr/bin/gbak"), {}, QStringLiteral("localhost:"), false};
        const ProvasGuardadas guardadas = Guardadas();
        std::vector<ListagemUnica> destinos;
        destinos.emplace_back(destino);
        const QList<StatusProva> provas = ProvaDestinos({destinos, dias, guardadas, papeis, servidor, {}, false, progresso, agora});
        EXPECT_LE(provas.size(), 1);
        EXPECT_EQ(ConteudoPasta(pasta), QStringList()) << "left in the scratch folder";
        return {provas.isEmpty() ? std::nullopt : std::optional<StatusProva>(provas.first()), destino.buscas};
    }
};

// A proof every seven days over four copies reads the newest each time and the
// older ones in turn, each once before any is read again.
TEST_F(ProvasRemotas, CadaProvaLeAProximaCopiaAntiga)
{
    const ArquivoNoDestino a = Copia(1), b = Copia(2), c = Copia(3), d = Copia(4);
    Guarda({d, c, b, a});
    const struct {
        int dia;
        QStringList lidas;
    } rodadas[] = {
        {0, Chaves({d, a})},
        {3, {}},  // not due
        {7, Chaves({d, b})},
        {14, Chaves({d, c})},
        {21, Chaves({d, a})},
    };
    for (const auto& r : rodadas) {
        const Rodada rodada = Prova(Dia0.addDays(r.dia));
        EXPECT_EQ(rodada.buscas, r.lidas) << "day " << r.dia;
        if (r.lidas.isEmpty()) {
            EXPECT_FALSE(rodada.status.has_value()) << "day " << r.dia;
            continue;
        }
        ASSERT_TRUE(rodada.status.has_value()) << "day " << r.dia;
        EXPECT_EQ(*rodada.status, (StatusProva{QStringLiteral("S3"), std::nullopt})) << "day " << r.dia;
        EXPECT_EQ(Guardadas().ultima(destino.lugar), Dia0.addDays(r.dia)) << "day " << r.dia;
    }
    EXPECT_EQ(destino.listagens, 4) << "listed once a proof, never when none is due";
    EXPECT_TRUE(progresso.etapas.contains(QStringLiteral("Provando cópia externa S3")));
    EXPECT_TRUE(progresso.etapas.contains(QStringLiteral("Provando cópia externa S3: ") + a.nome.nome));
}

// A damaged older copy fails the proof by its name (and version) while the newest
// passes; the place's moment is not renewed, so the next run reads the same
// copies again; the copy's own record is never renewed either.
TEST_F(ProvasRemotas, CopiaAntigaDanificadaFalhaPeloNome)
{
    struct Caso {
        const char* nome;
        QString versao;
        const char* sufixo;
    } casos[] = {
        {"a plain folder", {}, ""},
        {"a store that keeps versions", QStringLiteral("3sL4kqtJlcpXroDTDmJ+rmSpXd3dIbrHY"),
         " (versão 3sL4kqtJlcpXroDTDmJ+rmSpXd3dIbrHY)"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(ArquivoEstado(config));
        const ArquivoNoDestino velha = Copia(1, caso.versao), meio = Copia(2, caso.versao), nova = Copia(3, caso.versao);
        Guarda({nova, meio, velha}, {velha});

        for (const int dia : {0, 0, 1}) {
            const Rodada rodada = Prova(Dia0.addDays(dia));
            EXPECT_EQ(rodada.buscas, Chaves({nova, velha})) << "day " << dia;
            ASSERT_TRUE(rodada.status.has_value());
            EXPECT_FALSE(rodada.status->ok());
            EXPECT_TRUE(rodada.status->motivo().startsWith(QStringLiteral("Não foi possível descompactar ") + velha.nome.nome + QStringLiteral(": ")))
                << rodada.status->motivo().toStdString();
            EXPECT_TRUE(rodada.status->motivo().endsWith(QString::fromUtf8(caso.sufixo))) << rodada.status->motivo().toStdString();
            EXPECT_FALSE(rodada.status->motivo().contains(nova.nome.nome)) << rodada.status->motivo().toStdString();
            const ProvasDoDestino guardada = Guardadas().le(destino.lugar);
            EXPECT_FALSE(guardada.ultima.isValid());
            EXPECT_EQ(guardada.copias, (QList<ProvaDeCopia>{{nova.nome.nome, caso.versao, Dia0.addDays(dia)}}));
        }
    }
}

// Copies the destination no longer shows are forgotten by the next proof; what
// a failed listing or an empty folder answers is the proof's reason; a
// destination that keeps nothing to list has no proof; with 0 days nothing is
// listed at all.
TEST_F(ProvasRemotas, EsqueceOQueSumiuEDizPorQueNaoProvou)
{
    const ArquivoNoDestino a = Copia(1), b = Copia(2), c = Copia(3);
    Guarda({c, b, a});
    ASSERT_TRUE(Prova(Dia0).status->ok());
    ASSERT_EQ(Guardadas().le(destino.lugar).copias.size(), 2);

    // a is gone: its record goes with the next proof, c's stays.
    Guarda({Copia(4), c, b});
    const Rodada seguinte = Prova(Dia0.addDays(7));
    EXPECT_EQ(seguinte.buscas, Chaves({Copia(4), b}));
    QStringList nomes;
    for (const ProvaDeCopia& p : Guardadas().le(destino.lugar).copias)
        nomes << p.nome;
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{b.nome.nome, c.nome.nome, Copia(4).nome.nome}));

    struct Caso {
        const char* nome;
        ListagemDestino listagem;
        int dias;
        std::optional<StatusProva> esperado;
        int listagens;
    } casos[] = {
        {"listing refused", {Falha{QStringLiteral("S3: AccessDenied")}, {}, {}}, 7,
         StatusProva{QStringLiteral("S3"), Falha{QStringLiteral("S3: AccessDenied")}}, 1},
        {"listing failed without a reason", {Falha{{}}, {}, {}}, 7,
         StatusProva{QStringLiteral("S3"), Falha{QStringLiteral("a listagem do servidor falhou")}}, 1},
        {"nothing there", {Resultado<>(), {}, {}}, 7,
         StatusProva{QStringLiteral("S3"), Falha{QStringLiteral("nenhum arquivo deste banco no servidor")}}, 1},
        {"cannot list (e-mail)", {FalhaNaoSuportado(QStringLiteral("não suportado")), {}, {}}, 7,
         std::nullopt, 1},
        {"never", {Resultado<>(), {}, {}}, 0, std::nullopt, 0},
    };
    for (const Caso& caso : casos) {
        destino.lugar = QStringLiteral("S3 http://127.0.0.1:9 outro/") + QString::fromUtf8(caso.nome) + QLatin1Char('/');
        destino.listagem = caso.listagem;
        destino.listagens = 0;
        EXPECT_EQ(Prova(Dia0, caso.dias).status, caso.esperado) << caso.nome;
        EXPECT_EQ(destino.listagens, caso.listagens) << caso.nome;
        EXPECT_FALSE(Guardadas().ultima(destino.lugar).isValid()) << caso.nome;
    }
}

// A failed proof's reason names the copy once, and its version: before the
// reason when the reason is another's words (the server's), inside it when the
// sentence is this program's and names the copy already.
TEST_F(ProvasRemotas, MotivoNomeiaACopiaUmaVez)
{
    const struct {
        const char* nome;
        bool ausente;        // listed, but the server has no such version
        qint64 tamanho;      // as listed; -1: not told
        const char* esperado;  // <copia>: the copy's name; <chegam>: the bytes that arrived
    } casos[] = {
        {"the server cannot find it", true, -1, "<copia>: NoSuchVersion (versão v7)"},
        {"fewer bytes arrived than listed", false, 5, "<copia> tem 5 bytes no servidor, mas <chegam> chegaram (versão v7)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        destino.conteudo.clear();
        destino.lugar = QStringLiteral("S3 http://127.0.0.1:9 nomeia/") + QString::fromUtf8(c.nome) + QLatin1Char('/');
        ArquivoNoDestino copia = Copia(4, QStringLiteral("v7"));
        Guarda({copia});
        const qint64 chegam = destino.conteudo.value(Chave(copia)).size();
        if (c.ausente)
            destino.conteudo.clear();
        copia.tamanho = c.tamanho;
        destino.listagem.arquivos = {copia};
        const Rodada rodada = Prova(Dia0);
        ASSERT_TRUE(rodada.status.has_value());
        ASSERT_FALSE(rodada.status->ok());
        const QString esperado = QString::fromUtf8(c.esperado)
                                     .replace(QStringLiteral("<copia>"), copia.nome.nome)
                                     .replace(QStringLiteral("<chegam>"), QString::number(chegam));
        EXPECT_EQ(rodada.status->motivo(), esperado);
    }
}

}  // namespace
