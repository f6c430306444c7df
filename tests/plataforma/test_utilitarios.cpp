// Small routines of the backup procedure: duration texts, the waits a test may
// shorten, folders, a program's error output, folder roles.
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/RelogioDeTeste.h"
#include "apoio/Texto.h"
#include "backup/PapeisPastas.h"
#include "plataforma/Interrupcao.h"
#include "plataforma/Plataforma.h"
#include "nucleo/Esperas.h"
#include "nucleo/Tempo.h"
#include "transferencias/SessaoCurl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <csignal>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

// A wait given in the environment replaces the program's own only when it is a
// whole number of seconds from 1 up; anything else, 0 included (to libcurl: its
// own limit of minutes, or none), leaves the program's.
TEST(EsperaSegundos, SoUmNumeroInteiroPositivoSubstituiOValorDoPrograma)
{
    const struct {
        const char* valor;  // nullptr: not set
        int esperado;
    } casos[] = {
        {nullptr, 30}, {"2", 2}, {"1", 1}, {"0", 30}, {"-5", 30}, {"", 30}, {"dois", 30}, {"2s", 30}, {"1.5", 30},
    };
    for (const auto& c : casos) {
        std::optional<Variavel> v;
        if (c.valor)
            v.emplace("VAULTRUN_ESPERA_CONEXAO", QByteArray(c.valor));
        else
            v.emplace("VAULTRUN_ESPERA_CONEXAO");
        EXPECT_EQ(EsperaSegundos("CONEXAO", 30), c.esperado) << (c.valor ? c.valor : "(not set)");
    }
}

// The transfers' limits are the ones the environment gives, each by its own
// name, the rest the program's.
TEST(EsperaSegundos, LimitesDasTransferenciasVemDoAmbiente)
{
    {
        const Variavel conexao("VAULTRUN_ESPERA_CONEXAO", "2");
        const Variavel parada("VAULTRUN_ESPERA_PARADA");
        const TemposLimite tempos;
        EXPECT_EQ(tempos.conexaoSegundos, 2);
        EXPECT_EQ(tempos.paradaSegundos, 90);
    }
    const Variavel conexao("VAULTRUN_ESPERA_CONEXAO");
    const Variavel parada("VAULTRUN_ESPERA_PARADA", "6");
    const TemposLimite tempos;
    EXPECT_EQ(tempos.conexaoSegundos, 30);
    EXPECT_EQ(tempos.paradaSegundos, 6);
}

TEST(FormataTempo, EscolheHorasMinutosOuSegundos)
{
    const struct {
        int segundos;
        const char* texto;
    } casos[] = {
        {0, "00S"},          {7, "07S"},           {59, "59S"},         {60, "01:00M"},
        {125, "02:05M"},     {3599, "59:59M"},     {3600, "01:00H"},    {3725, "01:02H"},
        {36000, "10:00H"},   // 100 hours and more keep only the first two digits of the hour count
        {123 * 3600 + 5 * 60, "12:05H"},
        // The hour count is not cut to 16 bits: 65536 hours are hours, not "00S".
        {65536 * 3600, "65:00H"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataTempo(c.segundos), QString::fromUtf8(c.texto)) << c.segundos;
}

TEST(FormataTempo, NegativoAparecePrecedidoDeSinal)
{
    EXPECT_EQ(FormataTempo(-125), QStringLiteral("-02:05M"));
    EXPECT_TRUE(FormataTempo(INT_MIN).startsWith(QLatin1Char('-')));
}

TEST(Zeros, CompletaOuCorta)
{
    const struct {
        const char* texto;
        int largura;
        const char* esperado;
    } casos[] = {
        {"5", 2, "05"},   {"12", 2, "12"},   {"123", 2, "12"},   {" 7 ", 3, "007"},
        {"-5", 3, "-05"}, {"-123", 2, "-1"}, {"-12", 3, "-12"},  {"abc", 2, "ab"},
        {"x", 3, "00x"},  {"", 2, "00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Zeros(QString::fromUtf8(c.texto), c.largura), QString::fromUtf8(c.esperado))
            << c.texto << " / " << c.largura;
}

TEST(VerificaPasta, ExisteCriaUmNivelOuRecusa)
{
    QTemporaryDir dir;
    EXPECT_FALSE(VerificaPasta(QString()));
    EXPECT_TRUE(VerificaPasta(dir.path()));
    EXPECT_TRUE(VerificaPasta(dir.path() + QStringLiteral("/nova/")));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/nova")).isDir());
    EXPECT_FALSE(VerificaPasta(dir.path() + QStringLiteral("/a/b/")));  // parent missing
    GravaArquivo(dir.path() + QStringLiteral("/arquivo"), "x");
    EXPECT_FALSE(VerificaPasta(dir.path() + QStringLiteral("/arquivo")));
}

// A program's error output is kept, as it ends, whatever its length: a chatty
// program neither blocks on a full pipe nor fills the memory.
TEST(ExecutaProcesso, GuardaOFinalDaSaidaDeErro)
{
    const struct {
        const char* script;
        int saida;
        QByteArray inicio;  // the kept text starts with it
        QByteArray fim;     // and ends with it
        qsizetype maximo;
        qsizetype maisQue;  // a short output is kept whole, a long one cut near the limit
    } casos[] = {
        {"echo fora; echo 'linha 1' >&2; printf 'fim' >&2; exit 3", 3, "linha 1\n", "linha 1\nfim", 64, 10},
        // 20 MiB in lines of 100 bytes: the last whole lines, then the last word.
        {"yes \"$(printf '%099d' 0)\" | head -c 20971520 >&2; echo 'gbak: ERROR:o fim' >&2; exit 1", 1,
         QByteArray(99, '0') + '\n', "gbak: ERROR:o fim\n", LimiteErrosProcesso, LimiteErrosProcesso - 4096},
        {"exit 0", 0, "", "", 0, -1},
    };
    for (const auto& c : casos) {
        QByteArray erros = "anterior";
        EXPECT_EQ(ExecutaProcesso(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)}, {}, &erros),
                  c.saida)
            << c.script;
        EXPECT_TRUE(erros.startsWith(c.inicio)) << c.script << ": " << erros.left(200).constData();
        EXPECT_TRUE(erros.endsWith(c.fim)) << c.script << ": " << erros.right(200).constData();
        EXPECT_LE(erros.size(), c.maximo) << c.script;
        EXPECT_GT(erros.size(), c.maisQue) << c.script;
    }
}

// What a program is given and what is kept of it: its input, its own
// environment (never this process's), its output with or without its errors.
TEST(RodaProcesso, EntradaAmbienteESaidas)
{
    const struct {
        const char* script;
        std::optional<QByteArray> entrada;
        bool juntaErros;
        bool leErros;
        int codigo;
        QByteArray saida;
        QByteArray erros;
    } casos[] = {
        {"cat; exit 4", QByteArray("DROP DATABASE;\n"), false, false, 4, "DROP DATABASE;\n", ""},
        {"printf '%s|%s' \"$VR_CONTA\" \"$VR_OUTRA\"", std::nullopt, false, false, 0, "segredo|", ""},
        {"echo um; echo dois >&2; echo tres", std::nullopt, true, false, 0, "um\ndois\ntres\n", ""},
        {"echo um; echo dois >&2", std::nullopt, false, true, 0, "um\n", "dois\n"},
        // No input given: the null device, read to its end at once.
        {"cat; echo fim", std::nullopt, false, false, 0, "fim\n", ""},
    };
    for (const auto& c : casos) {
        PedidoProcesso pedido;
        pedido.programa = QStringLiteral("/bin/sh");
        pedido.argumentos = {QStringLiteral("-c"), QString::fromLatin1(c.script)};
        pedido.ambiente = {{QStringLiteral("VR_CONTA"), QStringLiteral("segredo")}};
        pedido.entrada = c.entrada;
        pedido.leSaida = true;
        pedido.juntaErros = c.juntaErros;
        pedido.leErros = c.leErros;
        pedido.limiteMs = 60'000;
        const ResultadoProcesso r = RodaProcesso(pedido);
        EXPECT_EQ(r.codigo, c.codigo) << c.script;
        EXPECT_FALSE(r.esgotouTempo) << c.script;
        EXPECT_EQ(r.saida, c.saida) << c.script;
        EXPECT_EQ(r.erros, c.erros) << c.script;
    }
    // The account was the child's alone.
    EXPECT_FALSE(qEnvironmentVariableIsSet("VR_CONTA"));

    PedidoProcesso ausente;
    ausente.programa = QStringLiteral("/nao/existe/programa");
    EXPECT_EQ(RodaProcesso(ausente).codigo, ProcessoNaoIniciado);
}

namespace {
// True once the process is gone or only a zombie waiting for its parent.
bool ProcessoAcabou(const QByteArray& pid)
{
    QFile estado(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
    if (!estado.open(QIODevice::ReadOnly))
        return true;
    const QByteArray linha = estado.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    return fim >= 0 && linha.mid(fim + 2, 1) == "Z";
}
}  // namespace

// A program that outlives its time limit is stopped with everything it started:
// a helper left running would keep its files and its connection. The limit is
// the clock's: the test's moves past it in one wait, once the grandchild runs.
TEST(RodaProcesso, NoLimiteParaOGrupoInteiro)
{
    QTemporaryDir dir;
    const QString arquivoPid = dir.filePath(QStringLiteral("neto.pid"));
    PedidoProcesso pedido;
    pedido.programa = QStringLiteral("/bin/sh");
    // The grandchild's pid is written only once it runs, after the partial
    // output; the shell then waits. Its 30 real seconds end a wait that does
    // not go by the clock, which then fails instead of hanging.
    pedido.argumentos = {QStringLiteral("-c"),
                         QStringLiteral("echo parcial >&2; sleep 30 & echo $! > '%1.tmp'; mv '%1.tmp' '%1'; wait")
                             .arg(arquivoPid)};
    pedido.leErros = true;
    pedido.limiteMs = 1500;
    RelogioDeTeste relogio;
    relogio.aCadaPausa = [&](int) { ASSERT_TRUE(Aguarda([&] { return QFile::exists(arquivoPid); }, 30000)); };
    pedido.relogio = &relogio;
    const qint64 inicio = relogio.agora;
    const ResultadoProcesso r = RodaProcesso(pedido);
    EXPECT_EQ(relogio.agora - inicio, 1500) << "stopped at the limit, in one wait";
    EXPECT_TRUE(r.esgotouTempo);
    EXPECT_EQ(r.codigo, ProcessoInterrompido);
    EXPECT_EQ(r.erros, "parcial\n");
    QFile pid(arquivoPid);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QByteArray neto = pid.readAll();
    // SIGKILL is delivered at once, but the kernel may take a moment to reap.
    bool acabou = false;
    for (int i = 0; i < 200 && !(acabou = ProcessoAcabou(neto)); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(acabou) << "o processo " << neto.constData() << " sobreviveu ao limite";
    if (!acabou)
        ::kill(pid_t(neto.trimmed().toInt()), SIGKILL);
}

// A signal the program catches for work that must not stop half way
// (SIGTERM here) stops the child it waits for, with what the child started, only
// where the wait was marked as one that may be cut short; once it came, such a
// wait starts nothing, and a wait that is not marked (one that undoes) still
// goes to its end.
TEST(RodaProcesso, SinalParaSoAEsperaInterrompivel)
{
    QTemporaryDir dir;
    const QString arquivoPid = dir.filePath(QStringLiteral("neto.pid"));
    const CapturaInterrupcao captura;
    std::thread quemMata([&arquivoPid] {
        if (Aguarda([&arquivoPid] { return QFile::exists(arquivoPid); }))
            ::kill(::getpid(), SIGTERM);
    });
    PedidoProcesso pedido;
    pedido.programa = QStringLiteral("/bin/sh");
    pedido.argumentos = {QStringLiteral("-c"),
                         QStringLiteral("sleep 300 & echo $! > '%1.tmp'; mv '%1.tmp' '%1'; wait").arg(arquivoPid)};
    ResultadoProcesso r;
    {
        const EsperaInterrompivel podeParar;
        r = RodaProcesso(pedido);
    }
    quemMata.join();
    EXPECT_TRUE(r.interrompido);
    EXPECT_FALSE(r.esgotouTempo);
    EXPECT_EQ(r.codigo, ProcessoInterrompido);
    EXPECT_EQ(SinalRecebido(), SIGTERM);
    EXPECT_EQ(NomeDoSinal(SinalRecebido()), QStringLiteral("SIGTERM"));
    const qint64 neto = LeArquivo(arquivoPid).trimmed().toLongLong();
    ASSERT_GT(neto, 0);
    const bool acabou = Aguarda([neto] { return ProcessoAcabou(neto); }, 30000);
    EXPECT_TRUE(acabou) << "the child's own child " << neto << " outlived it";
    if (!acabou)
        ::kill(pid_t(neto), SIGKILL);

    PedidoProcesso rapido;
    rapido.programa = QStringLiteral("/bin/sh");
    rapido.argumentos = {QStringLiteral("-c"), QStringLiteral("exit 3")};
    {
        const EsperaInterrompivel podeParar;
        const ResultadoProcesso nenhum = RodaProcesso(rapido);
        EXPECT_TRUE(nenhum.interrompido);
        EXPECT_EQ(nenhum.codigo, ProcessoInterrompido);
    }
    const ResultadoProcesso ateOFim = RodaProcesso(rapido);
    EXPECT_FALSE(ateOFim.interrompido);
    EXPECT_EQ(ateOFim.codigo, 3);
}

// Each line of standard error reaches the caller while the program still runs
// (here it waits for the caller to have seen its first line), the last one
// without a line end included; the error output is still kept, and the program
// starts in the folder it was given.
TEST(RodaProcesso, LinhasDeErroChegamEnquantoRoda)
{
    QTemporaryDir dir;
    const QString visto = dir.filePath(QStringLiteral("visto"));
    PedidoProcesso pedido;
    pedido.programa = QStringLiteral("/bin/sh");
    pedido.argumentos = {QStringLiteral("-c"),
                         QStringLiteral("echo um >&2; while [ ! -e '%1' ]; do sleep 0.05; done; pwd; printf 'dois\\n\\ntres' >&2")
                             .arg(visto)};
    pedido.pastaTrabalho = dir.path();
    pedido.leSaida = true;
    pedido.limiteMs = 30'000;  // only a fault waits this long
    QList<QByteArray> linhas;
    pedido.aCadaLinhaDeErro = [&](const QByteArray& linha) {
        linhas << linha;
        QFile(visto).open(QIODevice::WriteOnly);
    };
    const ResultadoProcesso r = RodaProcesso(pedido);
    EXPECT_FALSE(r.esgotouTempo) << "the first line came only at the end";
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(linhas, (QList<QByteArray>{"um", "dois", "", "tres"}));
    EXPECT_EQ(r.erros, "um\ndois\n\ntres");
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(r.saida.trimmed())).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
}

// A stop asked from another thread (the window closing while a worker waits for
// the child) ends the program with everything it started.
TEST(RodaProcesso, ParadaDeOutroFioParaOGrupo)
{
    QTemporaryDir dir;
    const QString arquivoPid = dir.filePath(QStringLiteral("neto.pid"));
    const auto parada = std::make_shared<ParadaProcesso>();
    std::thread quemPara([&arquivoPid, parada] {
        if (Aguarda([&arquivoPid] { return QFile::exists(arquivoPid); }))
            parada->pede();
    });
    PedidoProcesso pedido;
    pedido.programa = QStringLiteral("/bin/sh");
    pedido.argumentos = {QStringLiteral("-c"),
                         QStringLiteral("sleep 300 & echo $! > '%1.tmp'; mv '%1.tmp' '%1'; wait").arg(arquivoPid)};
    pedido.parada = parada;
    const ResultadoProcesso r = RodaProcesso(pedido);
    quemPara.join();
    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.codigo, ProcessoInterrompido);
    const qint64 neto = LeArquivo(arquivoPid).trimmed().toLongLong();
    ASSERT_GT(neto, 0);
    const bool acabou = Aguarda([neto] { return ProcessoAcabou(neto); }, 30000);
    EXPECT_TRUE(acabou) << "the child's own child " << neto << " outlived it";
    if (!acabou)
        ::kill(pid_t(neto), SIGKILL);
}

TEST(LocalizaPrograma, PastaAtualAntesDoPath)
{
    QTemporaryDir dir;
    const QString local = dir.path() + QStringLiteral("/gbak");
    ASSERT_TRUE(QFile::copy(PastaGbakFalso() + QStringLiteral("/gbak"), local));
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString achado = LocalizaPrograma(QStringLiteral("gbak"));
    QDir::setCurrent(anterior);
    EXPECT_EQ(achado, local);
    EXPECT_TRUE(LocalizaPrograma(QStringLiteral("programa-que-nao-existe-xyz")).isEmpty());
}

TEST(DefinePapeis, QuatroCasosEOsDemais)
{
    const QString P = QStringLiteral("/prog/"), D = QStringLiteral("/dest/"), L = QStringLiteral("/srv/bk/"),
                  R = QStringLiteral("/mnt/bk/");
    const struct {
        const char* nome;
        QString d, l, r;
        PapeisPastas esperado;
    } casos[] = {
        {"A", D, {}, {}, {D, D, D, D, false, false}},
        {"B", {}, L, {}, {P, P, P, L, false, true}},
        {"C sem destino", {}, L, R, {L, R, R, R, false, false}},
        {"C destino igual a rede", R, L, R, {L, R, R, R, false, false}},
        {"D", D, L, R, {L, R, D, D, true, false}},
        {"D: comparação sensível a maiúsculas", QStringLiteral("/MNT/bk/"), L, R,
         {L, R, QStringLiteral("/MNT/bk/"), QStringLiteral("/MNT/bk/"), true, false}},
        {"só rede", {}, {}, R, {}},
        {"destino e rede sem log", D, {}, R, {}},
        {"nada", {}, {}, {}, {}},
    };
    for (const auto& c : casos) {
        const PapeisPastas p = DefinePapeis(c.d, c.l, c.r, P);
        EXPECT_EQ(p.pastaGbak, c.esperado.pastaGbak) << c.nome;
        EXPECT_EQ(p.pastaObservada, c.esperado.pastaObservada) << c.nome;
        EXPECT_EQ(p.pastaArquivo, c.esperado.pastaArquivo) << c.nome;
        EXPECT_EQ(p.pastaDestino, c.esperado.pastaDestino) << c.nome;
        EXPECT_EQ(p.moveAntes, c.esperado.moveAntes) << c.nome;
        EXPECT_EQ(p.moveDepois, c.esperado.moveDepois) << c.nome;
    }
}
