// A recovery point's send above every destination (EnviaPonto), over a
// destination held in memory: which members of the point's chain go ahead of
// it, and how the copy's line reads when the chain is completed, when a member
// cannot go, and when the destination cannot be listed. The real FTP peer runs
// the same in the runner's suite (test_pontos).
#include "apoio/Arquivos.h"
#include "apoio/DestinoNaMemoria.h"
#include "destinos/EnvioDoPonto.h"
#include "progresso/SaidaProgresso.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Zero = QStringLiteral("DADOS-13-12-2026-0300.nbk0.zip");
const QString Ponto = QStringLiteral("DADOS-13-12-2026-1400.nbk1.13-12-2026-0300.zip");
const QString Alheio = QStringLiteral("OUTRO-13-12-2026-0300.nbk0.zip");

ArquivoNoDestino NoDestino(const QString& nome, qint64 tamanho)
{
    return {*LeNomeArquivo(nome, QStringLiteral("DADOS"), Qt::CaseSensitive), tamanho, {}};
}

TEST(EnviaPonto, MembrosQueFaltamVaoAntesOuACopiaFalha)
{
    const QByteArray doZero = "o nível 0 da cadeia";
    const struct {
        const char* nome;
        std::function<void(DestinoNaMemoria&)> prepara;
        QStringList abaixo;      // names in the local folder
        QStringList enviados;    // what the destination holds after the send, sorted
        QString texto;           // the copy's line
        int listagens;
        QStringList membros;     // sent ahead
    } casos[] = {
        {"sem o nivel 0", {}, {Zero}, {Zero, Ponto}, QStringLiteral("S3 OK; cadeia completada no destino: ") + Zero, 1, {Zero}},
        {"com o nivel 0",
         [&](DestinoNaMemoria& d) { d.listagem.pontos << NoDestino(Zero, doZero.size()); },
         {Zero}, {Ponto}, QStringLiteral("S3 OK"), 1, {}},
        {"nivel 0 de outro tamanho",
         [&](DestinoNaMemoria& d) { d.listagem.pontos << NoDestino(Zero, doZero.size() - 1); },
         {Zero}, {Zero, Ponto}, QStringLiteral("S3 OK; cadeia completada no destino: ") + Zero, 1, {Zero}},
        {"tamanho que o destino nao diz",
         [&](DestinoNaMemoria& d) { d.listagem.pontos << NoDestino(Zero, -1); },
         {Zero}, {Ponto}, QStringLiteral("S3 OK"), 1, {}},
        {"um nivel 0, nada abaixo", {}, {}, {Ponto}, QStringLiteral("S3 OK"), 0, {}},
        {"listagem falha",
         [](DestinoNaMemoria& d) { d.listagem.resultado = Falha{QStringLiteral("listagem recusada")}; },
         {Zero}, {}, QStringLiteral("S3: cadeia do ponto não conferida no destino: listagem recusada"), 1, {}},
        {"caixa postal",
         [](DestinoNaMemoria& d) { d.listagem.resultado = FalhaNaoSuportado(QStringLiteral("não se lista")); },
         {Zero}, {Ponto}, QStringLiteral("S3 OK"), 1, {}},
        {"membro recusado", {}, {Alheio}, {},
         QStringLiteral("S3: cadeia do ponto incompleta no destino: %1 não enviado: \"%1\" não é um arquivo de backup "
                        "do banco DADOS")
             .arg(Alheio),
         1, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir dir;
        const QString pasta = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(GravaArquivo(pasta + Zero, doZero));
        ASSERT_TRUE(GravaArquivo(pasta + Alheio, doZero));
        ASSERT_TRUE(GravaArquivo(pasta + Ponto, "o nível 1"));
        DestinoNaMemoria destino;
        if (caso.prepara)
            caso.prepara(destino);
        QStringList abaixo;
        for (const QString& n : caso.abaixo)
            abaixo << pasta + n;
        SemProgresso progresso;
        const EnvioDoPonto envio = EnviaPonto(destino, pasta + Ponto, abaixo, progresso);
        EXPECT_EQ(envio.copia.texto, caso.texto);
        EXPECT_EQ(envio.copia.ok(), caso.texto.startsWith(QStringLiteral("S3 OK")));
        EXPECT_EQ(destino.listagens, caso.listagens);
        QStringList enviados = destino.conteudo.keys();
        enviados.sort();
        EXPECT_EQ(enviados, caso.enviados);
        QStringList membros;
        for (const MembroEnviado& m : envio.membros)
            membros << m.nome;
        EXPECT_EQ(membros, caso.membros);
        if (destino.conteudo.contains(Zero)) {
            EXPECT_EQ(destino.conteudo.value(Zero), doZero);
        }
    }
}

}  // namespace
