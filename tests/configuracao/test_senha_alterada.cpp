// A stored password an editor changed in CONFIG.ini: found when the file is read,
// kept found by every save that does not type it again, and never used by a run.
// The files are written by the settings' own writer (GravaConfiguracao), then
// saved again the way text editors save them.
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Zip.h"
#include "configuracao/Configuracao.h"
#include "ini/Cripto.h"
#include "ini/IniFile.h"
#include "ini/SenhaGuardada.h"
#include "zozedad/ProgramaZozedad.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace {

// Every password of the settings: the keys whose field is a QByteArray.
struct Senha {
    QString chave;
    CampoDe<QByteArray> campo;
};

QList<Senha> Senhas()
{
    QList<Senha> senhas;
    for (const QString& nome : NomesDasChaves()) {
        const CampoDeConfiguracao campo = *CampoDaChave(QLatin1StringView(nome.toLatin1()));
        if (const auto* membro = std::get_if<CampoDe<QByteArray>>(&campo))
            senhas.append({nome, *membro});
    }
    return senhas;
}

// Passwords as people type them. Which ones the scrambler turns into bytes an
// editor can garble (stored byte for byte, not UTF-8), and which into a stored
// form all ASCII (no editor touches it), is found by trying.
const char* const Digitadas[] = {"bluefjord", "Senha#2024", "P@ssw0rd!", "abc",       "segredo",
                                 "zip 1",     "masterkey",  "Tr0ca-J4",  "cofre 77",  "minha senha"};

bool Utf8(const QByteArray& bytes)
{
    QStringDecoder decodifica(QStringDecoder::Utf8);
    static_cast<void>(QString(decodifica.decode(bytes)));
    return !decodifica.hasError();
}

bool Ascii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QList<QByteArray> Frageis()
{
    QList<QByteArray> senhas;
    for (const char* digitada : Digitadas) {
        const QByteArray embaralhada = Cripto("C", digitada);
        if (FormaGuardada(embaralhada) == embaralhada && !Utf8(embaralhada))
            senhas << digitada;
    }
    return senhas;
}

QByteArray Robusta()
{
    for (const char* digitada : Digitadas)
        if (Ascii(FormaGuardada(Cripto("C", digitada))))
            return digitada;
    return {};
}

// What a text editor does to the whole file when it saves it.
struct Editor {
    const char* nome;
    QByteArray (*salva)(const QByteArray&);
};
const Editor Editores[] = {
    {"UTF-8: bytes that are not UTF-8 become U+FFFD", [](const QByteArray& b) { return QString::fromUtf8(b).toUtf8(); }},
    {"read as Latin-1, saved as UTF-8: high bytes doubled",
     [](const QByteArray& b) { return QString::fromLatin1(b).toUtf8(); }},
};

void SalvaNoEditor(const QString& arquivo, const Editor& editor)
{
    const QByteArray antes = LeArquivo(arquivo);
    const QByteArray depois = editor.salva(antes);
    ASSERT_NE(depois, antes) << editor.nome << ": the editor changed nothing, so this file shows no fault";
    ASSERT_TRUE(GravaArquivo(arquivo, depois));
}

// The file as versions before the check values wrote it.
QByteArray SemConferencias(const QByteArray& arquivo)
{
    QByteArray sem;
    for (const QByteArray& linha : arquivo.split('\n'))
        if (!linha.contains("Confere=") && !linha.isEmpty())
            sem += linha + '\n';
    return sem;
}

// A password's check value as the file documents it: the first 8 bytes of the
// SHA-256 of the scrambled bytes, in hexadecimal.
QByteArray Conferencia(const QByteArray& clara)
{
    return QCryptographicHash::hash(Cripto("C", clara), QCryptographicHash::Sha256).left(8).toHex();
}

// The sentences of the run, the settings checks and the window.
const QString UmaAlterada = QStringLiteral(
    "ZipSenha foi alterada fora do Zozedad (o CONFIG.ini foi salvo por um editor que trocou seus bytes): digite-a "
    "de novo no Zozedad.");
const QString DuasAlteradas = QStringLiteral(
    "EmailPass e ZipSenha foram alteradas fora do Zozedad (o CONFIG.ini foi salvo por um editor que trocou seus "
    "bytes): digite-as de novo no Zozedad.");

class SenhaAlteradaNoArquivo : public ComArquivoConfig {};

// For each password, in a file with and without check values, saved by each
// editor: the reader names that password alone, the others read as written;
// the untouched file names none and reads every password as typed.
TEST_F(SenhaAlteradaNoArquivo, OLeitorApontaSoASenhaQueOEditorTrocou)
{
    const QList<Senha> senhas = Senhas();
    const QList<QByteArray> frageis = Frageis();
    const QByteArray robusta = Robusta();
    ASSERT_GE(frageis.size(), senhas.size());
    ASSERT_FALSE(robusta.isEmpty());

    for (const bool comConferencias : {true, false})
        for (const Editor& editor : Editores)
            for (qsizetype i = 0; i < senhas.size(); ++i) {
                const Senha& alvo = senhas[i];
                SCOPED_TRACE(alvo.chave.toStdString() + (comConferencias ? ", check values, " : ", older file, ")
                             + editor.nome);
                Configuracao v;
                for (const Senha& s : senhas)
                    s.campo(v) = robusta;
                alvo.campo(v) = frageis[i];
                QFile::remove(arquivo);
                EXPECT_TRUE(GravaConfiguracao(arquivo, v).ok());
                if (!comConferencias) {
                    ASSERT_TRUE(GravaArquivo(arquivo, SemConferencias(LeArquivo(arquivo))));
                }

                const Configuracao intacta = LeConfiguracao(arquivo);
                EXPECT_EQ(intacta.SenhasAlteradas, QStringList());
                EXPECT_TRUE(intacta == v) << "an untouched file reads as it was written";

                SalvaNoEditor(arquivo, editor);
                const Configuracao lida = LeConfiguracao(arquivo);
                EXPECT_EQ(lida.SenhasAlteradas, QStringList{alvo.chave});
                EXPECT_NE(alvo.campo(lida), frageis[i]) << "the garbled password a run would have used";
                for (const Senha& s : senhas) {
                    if (s.chave != alvo.chave) {
                        EXPECT_EQ(s.campo(lida), robusta) << s.chave.toStdString();
                    }
                }
            }
}

// The check value decides where it is written: a password that reads as typed
// text is still named when it is not the one the tool wrote; one without a check
// value is judged by what it unscrambles to.
TEST_F(SenhaAlteradaNoArquivo, OValorDeConferenciaDecide)
{
    const QByteArray abc = "ZipSenha=" + SenhaGravada("abc") + "\r\n";
    const struct {
        const char* nome;
        QByteArray linhas;
        bool alterada;
    } casos[] = {
        {"as the tool writes it", abc + "ZipSenhaConfere=" + Conferencia("abc") + "\r\n", false},
        {"check value in capitals", abc + "ZipSenhaConfere=" + Conferencia("abc").toUpper() + "\r\n", false},
        {"another password pasted over it", "ZipSenha=" + SenhaGravada("outra") + "\r\nZipSenhaConfere=" + Conferencia("abc") + "\r\n",
         true},
        {"check value edited", abc + "ZipSenhaConfere=0000000000000000\r\n", true},
        {"emptied by hand", "ZipSenha=\r\nZipSenhaConfere=" + Conferencia("abc") + "\r\n", true},
        {"no check value, typed text", "ZipSenha=" + SenhaGravada("outra") + "\r\n", false},
        {"no check value, unscrambles to control characters", "ZipSenha=\x7F\x80\r\n", true},
        {"no password: its default, the check value left over", "ZipSenhaConfere=" + Conferencia("abc") + "\r\n", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + c.linhas));
        EXPECT_EQ(LeConfiguracao(arquivo).SenhasAlteradas,
                  c.alterada ? QStringList{QStringLiteral("ZipSenha")} : QStringList());
    }

    // The writer's own value is the one documented.
    Configuracao v;
    v.ZipSenha = "abc";
    EXPECT_TRUE(GravaConfiguracao(arquivo, v).ok());
    EXPECT_EQ(TIniFile(arquivo).ReadString(SecaoSistema, "ZipSenhaConfere", {}), Conferencia("abc"));
    EXPECT_FALSE(NomesDasChaves().contains(QStringLiteral("ZipSenhaConfere"))) << "a check value is no setting";
}

// A save of settings read with a changed password (other values changed) leaves
// that password's lines byte for byte, so it is still named; a password set
// again (taken off the list) is written with a fresh check value.
TEST_F(SenhaAlteradaNoArquivo, GravarOutrosValoresNaoAbencoaASenha)
{
    Configuracao v;
    v.ZipSenha = Frageis().value(0);
    v.SYSDBAPass = Robusta();  // the default is garbled by an editor too
    EXPECT_TRUE(GravaConfiguracao(arquivo, v).ok());
    SalvaNoEditor(arquivo, Editores[0]);
    const TIniFile ini(arquivo);
    const QByteArray senhaAntes = ini.ReadString(SecaoSistema, "ZipSenha", {});
    const QByteArray conferenciaAntes = ini.ReadString(SecaoSistema, "ZipSenhaConfere", {});

    Configuracao lida = LeConfiguracao(arquivo);
    ASSERT_EQ(lida.SenhasAlteradas, QStringList{QStringLiteral("ZipSenha")});
    lida.Copias = 12;
    lida.Ftp.FTPPass = "nova";
    EXPECT_TRUE(GravaConfiguracao(arquivo, lida).ok());
    const Configuracao depois = LeConfiguracao(arquivo);
    EXPECT_EQ(depois.SenhasAlteradas, QStringList{QStringLiteral("ZipSenha")});
    EXPECT_EQ(depois.Copias, 12);
    EXPECT_EQ(depois.Ftp.FTPPass, QByteArray("nova"));
    EXPECT_EQ(ini.ReadString(SecaoSistema, "ZipSenha", {}), senhaAntes);
    EXPECT_EQ(ini.ReadString(SecaoSistema, "ZipSenhaConfere", {}), conferenciaAntes);

    lida.ZipSenha = "digitada de novo";
    lida.SenhasAlteradas.removeAll(QStringLiteral("ZipSenha"));
    EXPECT_TRUE(GravaConfiguracao(arquivo, lida).ok());
    const Configuracao redigitada = LeConfiguracao(arquivo);
    EXPECT_EQ(redigitada.SenhasAlteradas, QStringList());
    EXPECT_EQ(redigitada.ZipSenha, QByteArray("digitada de novo"));
}

// Zozedad's command line on a file where an editor changed two passwords:
// --mostrar marks them; --definir of another key stores it and leaves them
// marked; --definir of one of them takes that one off.
class ZozedadComSenhaAlterada : public ZozedadNumaPasta {};

TEST_F(ZozedadComSenhaAlterada, DefinirOutraChaveNaoAbencoaEDefinirASenhaLimpa)
{
    const QList<QByteArray> frageis = Frageis();
    Configuracao v;
    v.GBAK = QStringLiteral("/usr/bin/gbak");
    v.Origem = QStringLiteral("/dados/BASE.FDB");
    v.ZipSenha = frageis.value(0);
    v.Ftp.FTPPass = frageis.value(1);
    v.SYSDBAPass = Robusta();
    EXPECT_TRUE(GravaConfiguracao(arquivo, v).ok());
    SalvaNoEditor(arquivo, Editores[0]);
    const QByteArray zipAntes = TIniFile(arquivo).ReadString(SecaoSistema, "ZipSenha", {});

    const QByteArray marca = "=(alterada fora do Zozedad: digite-a de novo)\n";
    Saida s = Roda({QStringLiteral("--mostrar")});
    ASSERT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_TRUE(s.saida.contains("\nZipSenha" + marca)) << s.saida.constData();
    EXPECT_TRUE(s.saida.contains("\nFTPPass" + marca)) << s.saida.constData();
    EXPECT_TRUE(s.saida.contains("\nSYSDBAPass=****\n")) << s.saida.constData();
    EXPECT_FALSE(s.saida.contains("Confere")) << s.saida.constData();

    s = Roda({QStringLiteral("--definir"), QStringLiteral("Copias")}, "12\n");
    ASSERT_EQ(s.codigo, 0) << s.erros.constData();
    Configuracao lida = LeConfiguracao(arquivo);
    EXPECT_EQ(lida.Copias, 12);
    EXPECT_EQ(lida.SenhasAlteradas, (QStringList{QStringLiteral("FTPPass"), QStringLiteral("ZipSenha")}));
    EXPECT_EQ(TIniFile(arquivo).ReadString(SecaoSistema, "ZipSenha", {}), zipAntes);

    s = Roda({QStringLiteral("--definir"), QStringLiteral("ZipSenha")}, "nova senha\n");
    ASSERT_EQ(s.codigo, 0) << s.erros.constData();
    lida = LeConfiguracao(arquivo);
    EXPECT_EQ(lida.SenhasAlteradas, QStringList{QStringLiteral("FTPPass")});
    EXPECT_EQ(lida.ZipSenha, QByteArray("nova senha"));
    s = Roda({QStringLiteral("--mostrar")});
    EXPECT_TRUE(s.saida.contains("\nZipSenha=****\n")) << s.saida.constData();

    // A password cannot be emptied by setting the check value's key.
    s = Roda({QStringLiteral("--definir"), QStringLiteral("FTPPassConfere")}, "0\n");
    EXPECT_EQ(s.codigo, 2);
    EXPECT_EQ(LeConfiguracao(arquivo).SenhasAlteradas, QStringList{QStringLiteral("FTPPass")});
}

SaidasExecucao ExecutaJson(const Instalacao& inst, const QProcessEnvironment& ambiente)
{
    return inst.ExecutaComArgumentos({QStringLiteral("--sem-janela"), QStringLiteral("--json")}, ambiente);
}

// A run over settings an editor garbled: first a run over the untouched file
// makes an archive the typed password opens; after the editor, the run ends
// FALHA with the sentence naming the passwords before gbak is started, and
// leaves the archive folder as it was. When the mail account's password is one
// of them, the failure notice is not sent with it and the line says so.
TEST(ExecucaoComSenhaAlterada, FalhaAntesDoGbakSemArquivoNovo)
{
    QTemporaryDir dir;
    const QList<QByteArray> frageis = Frageis();
    const struct {
        const char* nome;
        bool emailAlterado;
        QString mensagem;
        const char* aviso;  // the notice's reason; null: none due
    } casos[] = {
        {"ZipSenha", false, UmaAlterada, nullptr},
        {"EmailPass e ZipSenha", true, DuasAlteradas, "EmailPass foi alterada fora do Zozedad; o aviso não foi enviado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Instalacao inst(PastaTeste(dir, QString::fromUtf8(c.nome)));
        const QString destino = PastaTeste(dir, QString::fromUtf8(c.nome) + QStringLiteral("-destino")) + QLatin1Char('/');
        const QString chamadas = dir.filePath(QString::fromUtf8(c.nome) + QStringLiteral("-gbak"));
        const QString config = inst.pasta + QStringLiteral("CONFIG.ini");
        Configuracao v;
        v.GBAK = GbakFalso();
        v.Origem = QStringLiteral("/dados/BASE.FDB");
        v.Destino = destino;
        v.Restaura = false;
        v.SYSDBAPass = Robusta();  // the default is garbled by an editor too
        v.ZipSenha = frageis.value(0);
        if (c.emailAlterado) {
            // The account the failure notice would log in with; no archive by mail.
            v.Email.EmailSMTP = QStringLiteral("smtp.example.com");
            v.Email.EmailUser = QStringLiteral("backup");
            v.Email.EmailPass = frageis.value(1);
            v.Email.EmailAute = true;
            v.Email.EmailDest = QStringLiteral("dono@example.com");
            v.Email.EmailAnexo = false;
            v.EmailFalha = true;
        }
        EXPECT_TRUE(GravaConfiguracao(config, v).ok());

        const SaidasExecucao boa = ExecutaJson(inst, Instalacao::AmbienteGbakFalso(QString(), chamadas));
        ASSERT_EQ(boa.codigo, 0) << boa.erros.constData();
        const QStringList arquivos = ConteudoPasta(destino);
        ASSERT_EQ(arquivos.size(), 1);
        EXPECT_TRUE(SeteZipTesta(destino + arquivos.first(), frageis.value(0))) << "the typed password opens it";
        const QByteArray copia = LeArquivo(destino + arquivos.first());

        SalvaNoEditor(config, Editores[0]);
        ASSERT_TRUE(QFile::remove(chamadas));
        const SaidasExecucao s = ExecutaJson(inst, Instalacao::AmbienteGbakFalso(QString(), chamadas));
        EXPECT_EQ(s.codigo, 1) << s.erros.constData();
        const QJsonObject o = QJsonDocument::fromJson(s.padrao).object();
        EXPECT_EQ(o[QStringLiteral("veredito")].toString(), QStringLiteral("FALHA")) << s.padrao.constData();
        EXPECT_EQ(o[QStringLiteral("tipo")].toString(), QStringLiteral("verificacao"));
        EXPECT_EQ(o[QStringLiteral("mensagem")].toString(), c.mensagem);
        const QJsonArray avisos = o[QStringLiteral("avisos")].toArray();
        if (c.aviso) {
            ASSERT_EQ(avisos.size(), 1) << s.padrao.constData();
            EXPECT_FALSE(avisos[0].toObject()[QStringLiteral("ok")].toBool(true));
            EXPECT_EQ(avisos[0].toObject()[QStringLiteral("motivo")].toString(), QString::fromUtf8(c.aviso));
        } else {
            EXPECT_EQ(avisos, QJsonArray());
        }

        EXPECT_FALSE(QFileInfo::exists(chamadas)) << "gbak ran";
        EXPECT_EQ(ConteudoPasta(destino), arquivos);
        EXPECT_EQ(LeArquivo(destino + arquivos.first()), copia);
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 2);
        const QString texto = o[QStringLiteral("texto")].toString();
        EXPECT_TRUE(texto.startsWith(QStringLiteral("FALHA - ") + c.mensagem)) << texto.toStdString();
        if (c.aviso) {
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.aviso))) << texto.toStdString();
        }
        EXPECT_TRUE(linhas.last().endsWith(QStringLiteral(" - ") + texto)) << linhas.last().toStdString();
    }
}

}  // namespace
