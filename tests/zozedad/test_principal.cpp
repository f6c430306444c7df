// The settings window on the offscreen platform: what it shows, how it moves the
// focus, and what it writes (read back by Python's configparser, an independent
// reader of the file). The fields are reached through the window's table
// (CamposDaJanela), by their settings keys.
#include "Campos.h"
#include "Dialogos.h"
#include "TraducaoQt.h"
#include "Un_Principal.h"
#include "Un_Recupera.h"
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"
#include "ini/Cripto.h"
#include "ini/SenhaGuardada.h"
#include "janelas/CamposFoco.h"
#include "janelas/TFilenameEdit.h"
#include "nucleo/Versao.h"
#include "plataforma/TextoLocal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace {

// The window's tabs by their pages' object names: its own and the destinations'.
namespace Abas {
constexpr AbaConfiguracao Detalhes = AbaConfiguracao::Detalhes;
constexpr AbaConfiguracao Avisos = AbaConfiguracao::Avisos;
constexpr AbaConfiguracao Email{"abaEmail"};
constexpr AbaConfiguracao FTP{"abaFTP"};
constexpr AbaConfiguracao Nuvem{"abaNuvem"};
}  // namespace Abas

// The keys of section Sistema in file order, each with its value's bytes, as
// Python's configparser reads them.
QList<QPair<QString, QByteArray>> LidoPeloPython(const QString& arquivo)
{
    const QString script = QStringLiteral(
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None, strict=True)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='latin-1')\n"
        "for k, v in c['Sistema'].items(): print(k + '\\t' + v.encode('latin-1').hex())\n");
    QByteArray saida;
    EXPECT_EQ(Executa(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, arquivo}, &saida), 0) << saida.constData();
    QList<QPair<QString, QByteArray>> chaves;
    for (const QByteArray& linha : saida.split('\n'))
        if (!linha.isEmpty())
            chaves.append({QString::fromLatin1(linha.split('\t').value(0)), QByteArray::fromHex(linha.split('\t').value(1))});
    return chaves;
}

// What the profile reader does with a value before the password layer sees it:
// blanks at the ends and one enclosing pair of quotes go.
QByteArray SenhaDoValor(QByteArray valor)
{
    valor = valor.trimmed();
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return Cripto("D", DeFormaGuardada(valor));
}

QCheckBox* Marca(const TFm_Principal& j, const char* chave)
{
    auto* caixa = qobject_cast<QCheckBox*>(j.Campo(QLatin1StringView(chave)));
    EXPECT_NE(caixa, nullptr) << chave;
    return caixa;
}
QSpinBox* Numero(const TFm_Principal& j, const char* chave)
{
    auto* numero = qobject_cast<QSpinBox*>(j.Campo(QLatin1StringView(chave)));
    EXPECT_NE(numero, nullptr) << chave;
    return numero;
}
QComboBox* Lista(const TFm_Principal& j, const char* chave)
{
    auto* lista = qobject_cast<QComboBox*>(j.Campo(QLatin1StringView(chave)));
    EXPECT_NE(lista, nullptr) << chave;
    return lista;
}
QPushButton* Botao(const TFm_Principal& j, const char* nome) { return j.findChild<QPushButton*>(QLatin1String(nome)); }

// The second box of a password typed twice.
QLineEdit* Confirmacao(const TFm_Principal& j, const char* chave)
{
    auto* caixa = j.findChild<QLineEdit*>(QStringLiteral("EdConfirma") + QLatin1String(chave));
    EXPECT_NE(caixa, nullptr) << chave;
    return caixa;
}
QWidget* Aba(const TFm_Principal& j, AbaConfiguracao aba) { return j.abas->widget(IndiceDaAba(aba)); }

// A setting of `c` as the window shows it: text, number or tick.
QVariant ValorMostrado(const Configuracao& c, const char* chave)
{
    return std::visit(
        [&](auto membro) -> QVariant {
            using Tipo = std::remove_cvref_t<decltype(membro(c))>;
            if constexpr (std::is_same_v<Tipo, QByteArray>)
                return DeTextoLocal(membro(c));
            else
                return QVariant::fromValue(membro(c));
        },
        *CampoDaChave(QLatin1StringView(chave)));
}

QVariant ValorNaJanela(const TFm_Principal& j, const CampoJanela& l)
{
    if (l.tipo == TipoCampo::Numero)
        return Numero(j, l.chave)->value();
    if (l.tipo == TipoCampo::Marca)
        return Marca(j, l.chave)->isChecked();
    if (l.tipo == TipoCampo::Lista)
        return Lista(j, l.chave)->currentText();
    return Edit(j, l.chave)->text();
}

class Principal : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;
    QString arquivo;
    std::unique_ptr<TFm_Principal> janela;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        pasta = PastaTeste(dir) + QLatin1Char('/');
        arquivo = pasta + QStringLiteral("CONFIG.ini");
    }

    void Abre()
    {
        janela = std::make_unique<TFm_Principal>(arquivo, pasta);
        janela->show();
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }

    // Types the text into the box as a user would, replacing what it held.
    static void Digita(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // One key press per character, with its text: accents and symbols too.
        for (const QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // The field the focus is in, by the name of the control that owns it.
    static QString NomeDoFocoDe(QWidget* foco)
    {
        for (QWidget* w = foco; w; w = w->parentWidget())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                return w->objectName();
        return {};
    }
    static QString NomeDoFoco() { return NomeDoFocoDe(QApplication::focusWidget()); }

    QByteArray Arquivo() const { return LeArquivo(arquivo); }

    // What every save needs on the Detalhes tab (the gbak program of this
    // machine, a database to copy): tests about other fields start from it, in
    // the file or typed into the boxes.
    static constexpr const char* Gbak = "/usr/bin/gbak";
    static constexpr const char* Banco = "/dados/BASE.FDB";
    static QByteArray DetalhesValidos() { return "GBAK=" + QByteArray(Gbak) + "\r\nOrigem=" + QByteArray(Banco) + "\r\n"; }
    static void PreencheDetalhes(TFm_Principal& j)
    {
        Edit(j, "GBAK")->setText(QLatin1String(Gbak));
        Edit(j, "Origem")->setText(QLatin1String(Banco));
    }
};

TEST_F(Principal, PastaVaziaMostraOsPadroes)
{
    Abre();
    const TFm_Principal& j = *janela;
    EXPECT_EQ(j.abas->currentIndex(), 0);
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Zozedad Backup - www.vaultrun.com.br - v.") + VersaoDoPrograma());
    const Configuracao padrao;
    for (const CampoJanela& l : CamposDaJanela())
        EXPECT_EQ(ValorNaJanela(j, l), ValorMostrado(padrao, l.chave)) << l.chave;
    // The defaults themselves, as the user sees them.
    EXPECT_EQ(Edit(j, "Host")->text(), QStringLiteral("localhost:"));
    EXPECT_EQ(Edit(j, "EmailPort")->text(), QStringLiteral("587"));
    EXPECT_EQ(Edit(j, "FTPPort")->text(), QStringLiteral("21"));
    // The account the installations made before it was a setting used.
    EXPECT_EQ(Edit(j, "SYSDBAPass")->text(), QStringLiteral("bluefjord"));
    EXPECT_EQ(Numero(j, "Copias")->value(), 365);
    for (const char* marcada : {"Restaura", "Servico", "Alerta", "EmailAute"})
        EXPECT_TRUE(Marca(j, marcada)->isChecked()) << marcada;
    EXPECT_FALSE(Marca(j, "FTPAtiv")->isChecked());
    EXPECT_FALSE(QFile::exists(arquivo)) << "opening must not create the file";
}

// Every setting has one field, built as its row says: on its tab, named, with
// its caption and tooltip; a password never shows its characters.
TEST_F(Principal, CadaConfiguracaoTemSeuCampo)
{
    Abre();
    const TFm_Principal& j = *janela;
    QStringList chaves;
    for (const CampoJanela& l : CamposDaJanela())
        chaves << QLatin1String(l.chave);
    QStringList todas = NomesDasChaves();
    todas.sort();
    chaves.sort();
    EXPECT_EQ(chaves, todas) << "each setting once, none the file does not have";

    EXPECT_EQ(j.abas->count(), qsizetype(AbasDaJanela().size()));
    for (int i = 0; i < j.abas->count(); ++i) {
        EXPECT_EQ(j.abas->widget(i)->objectName(), QLatin1String(AbasDaJanela()[i].nome));
        EXPECT_EQ(j.abas->tabText(i), QString::fromUtf8(AbasDaJanela()[i].titulo));
    }
    EXPECT_EQ(j.abas->tabText(0), QStringLiteral("Detalhes"));
    EXPECT_EQ(j.abas->tabText(1), QStringLiteral("Email"));
    EXPECT_EQ(j.abas->tabText(2), QStringLiteral("FTP"));
    EXPECT_EQ(j.abas->tabText(3), QStringLiteral("Avisos"));
    EXPECT_EQ(j.abas->widget(3)->objectName(), QStringLiteral("abaAvisos"));
    EXPECT_EQ(j.abas->tabText(4), QStringLiteral("Nuvem"));
    EXPECT_EQ(j.abas->widget(4)->objectName(), QStringLiteral("abaNuvem"));
    EXPECT_EQ(j.BtSalvar->text(), QStringLiteral("&Salvar configurações"));
    EXPECT_EQ(j.BtRestaurar->text(), QStringLiteral("&Restaurar backup"));

    QMap<QWidget*, QString> rotulos;
    for (const QLabel* r : j.findChildren<QLabel*>())
        if (r->buddy())
            rotulos[r->buddy()] = r->text();
    for (const CampoJanela& l : CamposDaJanela()) {
        SCOPED_TRACE(l.chave);
        QWidget* campo = j.Campo(QLatin1StringView(l.chave));
        ASSERT_NE(campo, nullptr);
        EXPECT_EQ(campo->objectName(), QLatin1String(l.nome));
        EXPECT_TRUE(Aba(j, l.aba)->isAncestorOf(campo));
        EXPECT_EQ(campo->toolTip(), QString::fromUtf8(l.dica));
        if (l.tipo == TipoCampo::Marca)
            EXPECT_EQ(Marca(j, l.chave)->text(), QString::fromUtf8(l.legenda));
        else
            EXPECT_EQ(rotulos.value(campo), QString::fromUtf8(l.legenda));
        if (l.tipo == TipoCampo::Pasta || l.tipo == TipoCampo::Guardado) {
            QPushButton* botao = Botao(j, l.botao);
            ASSERT_NE(botao, nullptr);
            EXPECT_EQ(botao->parentWidget(), campo->parentWidget());
        }
        if (l.tipo == TipoCampo::Guardado) {
            EXPECT_TRUE(Edit(j, l.chave)->isReadOnly());
        }
    }
    for (const QString& chave : NomesDasChaves()) {
        if (std::holds_alternative<CampoDe<QByteArray>>(*CampoDaChave(QLatin1StringView(chave.toLatin1())))) {
            EXPECT_EQ(Edit(j, chave.toLatin1().constData())->echoMode(), QLineEdit::Password) << chave.toStdString();
        }
    }

    // The new settings as the user meets them.
    QStringList protocolos;
    for (int i = 0; i < Lista(j, "FTPProt")->count(); ++i)
        protocolos << Lista(j, "FTPProt")->itemText(i);
    EXPECT_EQ(protocolos, (QStringList{QStringLiteral("FTP"), QStringLiteral("FTPS"), QStringLiteral("SFTP")}));
    EXPECT_EQ(Numero(j, "FTPCopias")->minimum(), 0) << "0 keeps all; fewer is no number of copies";
    EXPECT_EQ(rotulos.value(Edit(j, "ZipSenha")), QStringLiteral("Senha do arquivo:"));
    EXPECT_TRUE(Aba(j, Abas::Avisos)->isAncestorOf(Marca(j, "EmailFalha")));
    EXPECT_TRUE(Aba(j, Abas::Avisos)->isAncestorOf(Edit(j, "AvisoURL")));
    EXPECT_NE(qobject_cast<TFilenameEdit*>(j.Campo(QLatin1StringView("FTPChave"))), nullptr);
    for (const char* chave : {"ZipSenha", "FTPProt", "FTPChave", "FTPCopias", "FTPHostKey", "EmailFalha", "AvisoURL", "Metricas"})
        EXPECT_FALSE(j.Campo(QLatin1StringView(chave))->toolTip().isEmpty()) << chave;
}

// What the round trip types into a text field: a text no save changes (the
// colon and separators are there already), with accents and the characters a
// profile line is touchy about; the passwords with blanks and quotes at the ends.
QString Digitado(const CampoJanela& l)
{
    const struct {
        const char* chave;
        const char* texto;
    } especiais[] = {
        {"Host", "servidor/3050:"},
        {"Destino", "/srv/cópias/"},
        {"Log", "D:\\Temp\\"},
        {"Rede", "//srv/temp/"},
        {"EmailPort", "0x24B"},
        {"FTPPort", "2121"},
        {"EmailPass", "çÃo€ #;=\"' x "},
        {"FTPPass", "  'entre aspas'  "},
        {"SYSDBAPass", "Sênha!@#"},
        {"Metricas", "/var/lib/métricas/"},
        {"AvisoURL", "https://hc-ping.com/5f0e2b6a-1c1d?x=1;y=2#ç"},
        {"S3URL", "https://minio.empresa.local:9000"},
        // A bucket's name is S3's: lowercase letters, digits, '.' and '-' only.
        {"S3Bucket", "copias-2026.loja"},
        {"FTPChave", VAULTRUN_TESTS_DIR "/zozedad/test_principal.cpp"},
        {"EmailDest", "\"Silva, Ana çÃo€\" <ana@empresa.local>; dono@empresa.local"},
        // Times of day by their own rule; kept as typed.
        {"Horario", "3:05, 12:30"},
    };
    for (const auto& e : especiais)
        if (std::strcmp(e.chave, l.chave) == 0)
            return QString::fromUtf8(e.texto);
    return QStringLiteral("%1 çÃo€ #;=\"' x").arg(QLatin1String(l.chave));
}

// What a number box is typed with: 7, but for a key whose rule refuses it.
QString NumeroDigitado(const CampoJanela& l)
{
    // The points' interval takes only what a calendar keeps.
    return std::strcmp(l.chave, "Incremental") == 0 ? QStringLiteral("15") : QStringLiteral("7");
}

// Every field of the table is typed or toggled, saved, read back by another
// reader, and shown again on the next start.
TEST_F(Principal, IdaEVoltaDeTodosOsCampos)
{
    // Keys it does not show are kept where they are; the server's key, which the
    // user cannot type, comes back as it was read.
    const QByteArray chaveServidor = "AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl";
    const QByteArray certificado = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    const QMap<QString, QString> guardados = {{QStringLiteral("FTPHostKey"), QString::fromLatin1(chaveServidor)},
                                              {QStringLiteral("FTPCertificado"), QString::fromLatin1(certificado)}};
    ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nTBckpagendadoBASE=120\r\nTRestagendadoBASE=95\r\nFTPHostKey="
                                          + chaveServidor + "\r\nFTPCertificado=" + certificado + "\r\n"));
    Abre();
    TFm_Principal& j = *janela;
    const Configuracao padrao;
    for (const CampoJanela& l : CamposDaJanela()) {
        SCOPED_TRACE(l.chave);
        j.abas->setCurrentWidget(Aba(j, l.aba));
        if (l.tipo == TipoCampo::Marca) {
            QTest::keyClick(Marca(j, l.chave), Qt::Key_Space);
        } else if (l.tipo == TipoCampo::Lista) {
            Lista(j, l.chave)->setFocus();
            QTest::keyClick(Lista(j, l.chave), Qt::Key_End);
        } else if (l.tipo == TipoCampo::Guardado) {
            QTest::keyClicks(Edit(j, l.chave), QStringLiteral("x"));
        } else if (l.tipo == TipoCampo::Numero) {
            QSpinBox* numero = Numero(j, l.chave);
            numero->setFocus();
            numero->selectAll();
            QTest::keyClicks(numero, NumeroDigitado(l));
        } else {
            Digita(Edit(j, l.chave), Digitado(l));
            ASSERT_EQ(Edit(j, l.chave)->text(), Digitado(l));
            // A password typed twice is typed again in its second box.
            if (l.tipo == TipoCampo::SenhaConfirmada)
                Digita(Confirmacao(j, l.chave), Digitado(l));
        }
    }
    // The value each row must come back with.
    const auto esperado = [&](const CampoJanela& l) -> QVariant {
        if (l.tipo == TipoCampo::Marca)
            return !ValorMostrado(padrao, l.chave).toBool();
        if (l.tipo == TipoCampo::Numero)
            return NumeroDigitado(l).toInt();
        if (l.tipo == TipoCampo::Lista)
            return QString::fromUtf8(l.opcoes).split(QLatin1Char('|')).last();
        // A kept value cannot be typed over: it stays as the file held it.
        if (l.tipo == TipoCampo::Guardado)
            return guardados.value(QLatin1String(l.chave));
        return Digitado(l);
    };

    RespondeDialogos dialogos({});
    QTest::mouseClick(j.BtSalvar, Qt::LeftButton);
    EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(j.isVisible()) << "a save closes the window";

    const auto lidas = LidoPeloPython(arquivo);
    QStringList ordem;
    for (const auto& [chave, valor] : lidas)
        ordem << chave;
    // A key the file held keeps its line; the others follow in the table's order,
    // each password with its check value after it.
    QStringList novas;
    for (const QString& chave : NomesDasChaves()) {
        if (chave == QLatin1String("FTPHostKey") || chave == QLatin1String("FTPCertificado"))
            continue;
        novas << chave;
        if (std::holds_alternative<CampoDe<QByteArray>>(*CampoDaChave(QLatin1StringView(chave.toLatin1()))))
            novas << chave + QStringLiteral("Confere");
    }
    EXPECT_EQ(ordem, QStringList({QStringLiteral("TBckpagendadoBASE"), QStringLiteral("TRestagendadoBASE"),
                                  QStringLiteral("FTPHostKey"), QStringLiteral("FTPCertificado")})
                         + novas);
    QMap<QString, QByteArray> valores;
    for (const auto& [chave, valor] : lidas)
        valores[chave] = valor;
    EXPECT_EQ(valores.value(QStringLiteral("TBckpagendadoBASE")), "120");
    EXPECT_EQ(valores.value(QStringLiteral("TRestagendadoBASE")), "95");
    for (const CampoJanela& l : CamposDaJanela()) {
        SCOPED_TRACE(l.chave);
        const QByteArray valor = valores.value(QLatin1String(l.chave));
        switch (l.tipo) {
        case TipoCampo::Senha:
        case TipoCampo::SenhaConfirmada:
            EXPECT_NE(valor, Digitado(l).toUtf8()) << "stored in clear";
            EXPECT_EQ(QString::fromUtf8(SenhaDoValor(valor)), Digitado(l));
            break;
        case TipoCampo::Marca: EXPECT_EQ(valor, esperado(l).toBool() ? "1" : "0"); break;
        case TipoCampo::Numero: EXPECT_EQ(QString::fromUtf8(valor), NumeroDigitado(l)); break;
        default: EXPECT_EQ(QString::fromUtf8(valor), esperado(l).toString());
        }
    }

    // The next start shows every field as it was saved, passwords in clear.
    janela.reset();
    Abre();
    for (const CampoJanela& l : CamposDaJanela())
        EXPECT_EQ(ValorNaJanela(*janela, l), esperado(l)) << l.chave;
}

TEST_F(Principal, SeparadoresEDoisPontosAcrescentados)
{
    const struct {
        const char* host;
        const char* hostGravado;
        const char* pasta;
        const char* pastaGravada;
    } casos[] = {
        {"servidor", "servidor:", "/srv/backup", "/srv/backup/"},
        {"localhost:", "localhost:", "/srv/backup/", "/srv/backup/"},
        {"", "", "", ""},
        {"srv/3050", "srv/3050:", "C:\\Backup\\", "C:\\Backup\\"},
        {"\\\\srv/3050\\", "\\\\srv/3050\\:", "/", "/"},
    };
    for (const auto& caso : casos) {
        QFile::remove(arquivo);
        Abre();
        TFm_Principal& j = *janela;
        PreencheDetalhes(j);
        Digita(Edit(j, "Host"), QString::fromUtf8(caso.host));
        for (const char* p : {"Destino", "Log", "Rede"})
            Digita(Edit(j, p), QString::fromUtf8(caso.pasta));
        j.BtSalvar->click();
        const QByteArray texto = Arquivo();
        EXPECT_TRUE(texto.contains("\r\nHost=" + QByteArray(caso.hostGravado) + "\r\n")) << texto.constData();
        for (const char* chave : {"Destino", "Log", "Rede"})
            EXPECT_TRUE(texto.contains("\r\n" + QByteArray(chave) + "=" + QByteArray(caso.pastaGravada) + "\r\n"))
                << chave << " " << texto.constData();
        // The boxes show what was stored.
        EXPECT_EQ(Edit(j, "Host")->text(), QString::fromUtf8(caso.hostGravado));
        for (const char* p : {"Destino", "Log", "Rede"})
            EXPECT_EQ(Edit(j, p)->text(), QString::fromUtf8(caso.pastaGravada)) << p;
    }
}

// A CONFIG.ini that cannot be read is said so when the window opens, rather than
// shown as if every setting were its default.
TEST_F(Principal, ArquivoIlegivelAvisaAoAbrir)
{
    ASSERT_TRUE(QDir().mkpath(arquivo));
    RespondeDialogos dialogos({QString::fromUtf8(OpcaoVerificar)});
    janela = std::make_unique<TFm_Principal>(arquivo, pasta);
    janela->show();
    QTest::qWait(100);
    ASSERT_EQ(dialogos.mensagens.size(), 1);
    EXPECT_TRUE(dialogos.mensagens[0].contains(QStringLiteral("CONFIG.ini"))) << dialogos.mensagens[0].toStdString();
    EXPECT_TRUE(dialogos.mensagens[0].contains(QStringLiteral("padrões"))) << dialogos.mensagens[0].toStdString();
}

// A path pasted with its quotes is saved, and shown, without them.
TEST_F(Principal, AspasDeCaminhoColadoSaem)
{
    Abre();
    TFm_Principal& j = *janela;
    PreencheDetalhes(j);
    Digita(Edit(j, "GBAK"), QStringLiteral("\"/usr/bin/gbak\""));
    Digita(Edit(j, "Destino"), QStringLiteral("'/srv/cópias'"));
    RespondeDialogos dialogos({});
    j.BtSalvar->click();
    EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Arquivo().contains("\r\nGBAK=/usr/bin/gbak\r\n")) << Arquivo().constData();
    EXPECT_EQ(LeConfiguracao(arquivo).Destino, QStringLiteral("/srv/cópias/"));
    EXPECT_EQ(Edit(j, "GBAK")->text(), QStringLiteral("/usr/bin/gbak"));
    EXPECT_EQ(Edit(j, "Destino")->text(), QStringLiteral("/srv/cópias/"));
}

// The checks see the values as they will be stored: a key file pasted in quotes
// is the file it names, and a folder typed as "" is no folder at all.
TEST_F(Principal, VerificacoesVeemOValorSemAspas)
{
    const QString chave = pasta + QStringLiteral("id_ed25519");
    ASSERT_TRUE(GravaArquivo(chave, "chave\n"));
    const struct {
        const char* campo;
        QString digitado;
        const char* mensagem;  // nullptr: accepted
        QByteArray gravado;
    } casos[] = {
        {"FTPChave", QLatin1Char('"') + chave + QLatin1Char('"'), nullptr, "FTPChave=" + chave.toUtf8()},
        {"AvisoURL", QStringLiteral("\"https://hc-ping.com/abc\""), nullptr, "AvisoURL=https://hc-ping.com/abc"},
        {"FTPDir", QStringLiteral("\"\""), "FTP: configurações incompletas.", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + DetalhesValidos() + "FTPHost=ftp.x\r\nFTPUser=u\r\nFTPPass=\r\nFTPProt=SFTP\r\n"
                                          "FTPDir=/d\r\nFTPChave=" + chave.toUtf8() + "\r\n"));
        const QByteArray antes = Arquivo();
        Abre();
        TFm_Principal& j = *janela;
        j.abas->setCurrentWidget(Aba(j, Abas::FTP));
        Digita(Edit(j, caso.campo), caso.digitado);
        RespondeDialogos dialogos({});
        j.BtSalvar->click();
        if (caso.mensagem) {
            EXPECT_EQ(dialogos.mensagens, QStringList{QString::fromUtf8(caso.mensagem)});
            EXPECT_EQ(Arquivo(), antes);
        } else {
            EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(Arquivo().contains("\r\n" + caso.gravado + "\r\n")) << Arquivo().constData();
        }
    }
}

// A count edited by hand into no count: the window's box shows the default,
// but saving it unchanged is refused with the sentence naming the key (its box
// focused), the file as it was; a number set in the box is then saved.
TEST_F(Principal, ContagemRecusadaSoSaiQuandoDigitada)
{
    for (const char* chave : {"Incremental", "ManterPontos"}) {
        SCOPED_TRACE(chave);
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + DetalhesValidos() + QByteArray(chave) + "=0x3c\r\n"));
        const QByteArray antes = Arquivo();
        Abre();
        TFm_Principal& j = *janela;
        {
            QString focoNoAlerta;
            RespondeDialogos dialogos({QString::fromUtf8(OpcaoVerificar)});
            dialogos.antesDeResponder = [&] { focoNoAlerta = j.focusWidget() ? NomeDoFocoDe(j.focusWidget()) : QString(); };
            j.BtSalvar->click();
            ASSERT_EQ(dialogos.mensagens.size(), 1);
            EXPECT_EQ(dialogos.mensagens[0],
                      QStringLiteral("Detalhes: %1: \"0x3c\" está em hexadecimal; escreva o número só com os algarismos de 0 a 9.")
                          .arg(QLatin1String(chave)));
            EXPECT_EQ(Arquivo(), antes);
            EXPECT_EQ(focoNoAlerta, QStringLiteral("Rx") + QLatin1String(chave));
        }
        Numero(j, chave)->setValue(60);
        RespondeDialogos dialogos({});
        j.BtSalvar->click();
        EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Arquivo().contains("\r\n" + QByteArray(chave) + "=60\r\n")) << Arquivo().constData();
        const Configuracao lida = LeConfiguracao(arquivo);
        EXPECT_EQ(lida.Recusado(QLatin1StringView(chave)), nullptr);
    }
}

// One failing check per row: the tab it opens, the field it focuses (the first
// one missing), its alert; nothing is written and the passwords stay as typed.
TEST_F(Principal, AsVerificacoes)
{
    const struct {
        QString emailDest, emailPort, emailSMTP, ftpHost, ftpPort, ftpDir;
        const char* aba;
        const char* campo;
        const char* mensagem;
        std::function<void(TFm_Principal&)> ajusta = [](TFm_Principal&) {};
    } casos[] = {
        {"b@x", "$24B", "smtp", "", "21", "", "abaEmail", "EdEmailPort", "Email: número de porta inválido."},
        {"", "587", "", "ftp.x", "vinte", "/d", "abaFTP", "EdFTPPort", "FTP: número de porta inválido."},
        {"", "587", "", "ftp.x", "105761", "/d", "abaFTP", "EdFTPPort", "FTP: a porta deve estar entre 1 e 65535."},
        {"b@x", "587", "", "ftp.x", "21", "", "abaEmail", "EdEmailSMTP", "Email: configurações incompletas."},
        // An e-mail without a recipient asks nothing of its blank port; a port box
        // that names no port is refused even then (the next row).
        {"", "", "", "ftp.x", "21", "", "abaFTP", "EdFTPDir", "FTP: configurações incompletas."},
        {"", "x", "", "", "21", "", "abaEmail", "EdEmailPort", "Email: número de porta inválido."},
        {"b@x", "587", "smtp", "", "21", "", "abaEmail", "EdEmailUser", "Email: configurações incompletas.",
         [](TFm_Principal& j) { Edit(j, "EmailUser")->clear(); }},
        {"", "587", "", "ftp.x", "21", "/d", "abaFTP", "EdFTPPass", "FTP: configurações incompletas.",
         [](TFm_Principal& j) { Edit(j, "FTPPass")->clear(); }},
        {"", "587", "", "", "21", "", "abaAvisos", "EdAvisoURL",
         "Avisos: a URL de monitoramento deve começar com http:// ou https:// e nomear um servidor.",
         [](TFm_Principal& j) { Edit(j, "AvisoURL")->setText(QStringLiteral("hc-ping.com/abc")); }},
        {"", "587", "", "", "21", "", "abaFTP", "EdFTPChave",
         "FTP: arquivo da chave privada não encontrado ou sem permissão de leitura: /nao/existe/id_ed25519",
         [](TFm_Principal& j) { Edit(j, "FTPChave")->setText(QStringLiteral("/nao/existe/id_ed25519")); }},
        // What no run can work with, on the first tab, whichever tab is open.
        {"", "587", "", "", "21", "", "abaDetalhes", "EdGBak",
         "Detalhes: o utilitário gbak não foi encontrado ou não é executável: /nao/existe/gbak",
         [](TFm_Principal& j) {
             Edit(j, "GBAK")->setText(QStringLiteral("/nao/existe/gbak"));
             j.abas->setCurrentIndex(3);
         }},
        {"", "587", "", "", "21", "", "abaDetalhes", "EdBase", "Detalhes: o banco de dados não está informado.",
         [](TFm_Principal& j) {
             Edit(j, "Origem")->clear();
             j.abas->setCurrentIndex(1);
         }},
        {"", "587", "", "", "21", "", "abaDetalhes", "RxCopias", "Detalhes: cópias a manter não pode ser negativo.",
         [](TFm_Principal& j) { Numero(j, "Copias")->setValue(-1); }},
    };
    for (const auto& caso : casos) {
        QFile::remove(arquivo);
        Abre();
        TFm_Principal& j = *janela;
        const QString senha = QStringLiteral("sénha");
        PreencheDetalhes(j);
        for (const char* e : {"EmailUser", "EmailFrom", "EmailAssu", "FTPUser"})
            Edit(j, e)->setText(QStringLiteral("preenchido"));
        Edit(j, "EmailPass")->setText(senha);
        Edit(j, "FTPPass")->setText(senha);
        Edit(j, "EmailDest")->setText(caso.emailDest);
        Edit(j, "EmailPort")->setText(caso.emailPort);
        Edit(j, "EmailSMTP")->setText(caso.emailSMTP);
        Edit(j, "FTPHost")->setText(caso.ftpHost);
        Edit(j, "FTPPort")->setText(caso.ftpPort);
        Edit(j, "FTPDir")->setText(caso.ftpDir);
        caso.ajusta(j);
        j.BtSalvar->setFocus();

        QString abaNoAlerta, focoNoAlerta;
        RespondeDialogos dialogos({QStringLiteral("&Verificar configuração.")});
        dialogos.antesDeResponder = [&] {
            abaNoAlerta = j.abas->currentWidget()->objectName();
            focoNoAlerta = j.focusWidget() ? NomeDoFocoDe(j.focusWidget()) : QString();
        };
        j.BtSalvar->click();
        EXPECT_EQ(dialogos.mensagens, QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_TRUE(dialogos.inesperados.isEmpty());
        EXPECT_EQ(abaNoAlerta, QLatin1String(caso.aba)) << caso.mensagem;
        EXPECT_EQ(focoNoAlerta, QLatin1String(caso.campo)) << caso.mensagem;
        EXPECT_TRUE(j.isVisible());
        EXPECT_FALSE(QFile::exists(arquivo)) << caso.mensagem;
        if (!Edit(j, "FTPPass")->text().isEmpty()) {
            EXPECT_EQ(Edit(j, "FTPPass")->text(), senha);
        }
        EXPECT_EQ(Edit(j, "EmailPass")->text(), senha);
    }
}

// Without authentication the e-mail account needs no user nor password: the
// save goes through.
TEST_F(Principal, EmailSemAutenticacaoSalvaSemConta)
{
    Abre();
    TFm_Principal& j = *janela;
    PreencheDetalhes(j);
    Edit(j, "EmailSMTP")->setText(QStringLiteral("smtp.x"));
    Edit(j, "EmailFrom")->setText(QStringLiteral("a@x"));
    Edit(j, "EmailDest")->setText(QStringLiteral("b@x"));
    Edit(j, "EmailAssu")->setText(QStringLiteral("backup"));
    Marca(j, "EmailAute")->setChecked(false);
    RespondeDialogos dialogos({});
    j.BtSalvar->click();
    EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Arquivo().contains("\r\nEmailAute=0\r\n")) << Arquivo().constData();
}

const QStringList OrdemDetalhes{
    QStringLiteral("EdGBak"),   QStringLiteral("EdHost"),    QStringLiteral("EdBase"),   QStringLiteral("EdSYSDBAPass"),
    QStringLiteral("EdDest"),   QStringLiteral("btPasta_1"), QStringLiteral("RxCopias"), QStringLiteral("EdZipSenha"),
    QStringLiteral("BtMostrarZipSenha"), QStringLiteral("EdConfirmaZipSenha"), QStringLiteral("EdLog"),
    QStringLiteral("btLog_1"),  QStringLiteral("EdRede"),    QStringLiteral("btRede_1"), QStringLiteral("CBResta"),
    QStringLiteral("CBServico"), QStringLiteral("CBAlerta"), QStringLiteral("EdHorario"), QStringLiteral("RxIncremental"),
    QStringLiteral("RxManterPontos"), QStringLiteral("RxManterDiarios"),
    QStringLiteral("RxManterSemanais"), QStringLiteral("RxManterMensais"), QStringLiteral("RxCopiasAntesRestauracao"),
    QStringLiteral("RxProvaRemota"), QStringLiteral("BtSalvar"), QStringLiteral("BtRestaurar")};

// Tab visits the fields of the open tab in order, then the buttons; Enter in a
// field or check box does the same and leaves the field as it was.
TEST_F(Principal, OrdemDeTabulacaoEEnter)
{
    for (const int tecla : {int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        Abre();
        TFm_Principal& j = *janela;
        j.Campo(QLatin1StringView("GBAK"))->setFocus();
        QStringList visitados{NomeDoFoco()};
        // Enter on a button would press it: Enter walks the fields only.
        const qsizetype passos = tecla == Qt::Key_Tab ? OrdemDetalhes.size() - 1 : OrdemDetalhes.indexOf(QStringLiteral("BtSalvar"));
        for (qsizetype i = 0; i < passos; ++i) {
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            // Enter on the folder buttons presses them: step over them with Tab.
            const bool botao = qobject_cast<QPushButton*>(foco) != nullptr;
            QTest::keyClick(foco, botao ? Qt::Key_Tab : Qt::Key(tecla));
            visitados << NomeDoFoco();
        }
        EXPECT_EQ(visitados, OrdemDetalhes.mid(0, passos + 1)) << "key " << tecla;
        EXPECT_EQ(Edit(j, "GBAK")->text(), QString()) << "Enter must not reach the box as text";
        EXPECT_TRUE(Marca(j, "Restaura")->isChecked()) << "Enter must not tick a check box";
        EXPECT_TRUE(j.isVisible());
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

// The other tabs: Tab from the first field walks the tab's fields, then the
// buttons.
TEST_F(Principal, OrdemDeTabulacaoDasOutrasAbas)
{
    const struct {
        AbaConfiguracao aba;
        QStringList ordem;
    } abas[] = {
        {Abas::Email,
         {QStringLiteral("EdEmailSMTP"), QStringLiteral("EdEmailUser"), QStringLiteral("EdEmailPass"),
          QStringLiteral("EdEmailPort"), QStringLiteral("CBEmailAute"), QStringLiteral("CBEmailTLS"),
          QStringLiteral("EdEmailFrom"), QStringLiteral("EdEmailDest"), QStringLiteral("EdEmailAssu"),
          QStringLiteral("CBEmailAnexo"), QStringLiteral("BtSalvar"), QStringLiteral("BtRestaurar")}},
        {Abas::FTP,
         {QStringLiteral("EdFTPHost"), QStringLiteral("CBFTPProt"), QStringLiteral("EdFTPUser"), QStringLiteral("EdFTPPass"),
          QStringLiteral("EdFTPPort"), QStringLiteral("EdFTPDir"), QStringLiteral("RxFTPCopias"), QStringLiteral("CBFTPAtiv"),
          QStringLiteral("EdFTPChave"), QStringLiteral("EdFTPHostKey"), QStringLiteral("btEsquecer_1"),
          QStringLiteral("EdFTPCertificado"), QStringLiteral("btEsquecer_2"), QStringLiteral("BtSalvar"), QStringLiteral("BtRestaurar")}},
        {Abas::Avisos,
         {QStringLiteral("CBEmailFalha"), QStringLiteral("EdAvisoURL"), QStringLiteral("EdMetricas"),
          QStringLiteral("btMetricas_1"), QStringLiteral("BtSalvar"), QStringLiteral("BtRestaurar")}},
        {Abas::Nuvem,
         {QStringLiteral("EdS3URL"), QStringLiteral("EdS3Bucket"), QStringLiteral("EdS3Prefixo"), QStringLiteral("EdS3Regiao"),
          QStringLiteral("EdS3Chave"), QStringLiteral("EdS3Segredo"), QStringLiteral("RxS3Copias"), QStringLiteral("RxS3Bloqueio"),
          QStringLiteral("BtSalvar"),
          QStringLiteral("BtRestaurar")}},
    };
    Abre();
    TFm_Principal& j = *janela;
    for (const auto& a : abas) {
        j.abas->setCurrentWidget(Aba(j, a.aba));
        j.findChild<QWidget*>(a.ordem.first())->setFocus();
        QStringList visitados{NomeDoFoco()};
        for (qsizetype i = 1; i < a.ordem.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visitados << NomeDoFoco();
        }
        EXPECT_EQ(visitados, a.ordem);
    }
    // Enter in the drop-down list moves on as Tab does and keeps the option.
    j.abas->setCurrentWidget(Aba(j, Abas::FTP));
    Lista(j, "FTPProt")->setFocus();
    QTest::keyClick(Lista(j, "FTPProt"), Qt::Key_Return);
    EXPECT_EQ(NomeDoFoco(), QStringLiteral("EdFTPUser"));
    EXPECT_EQ(Lista(j, "FTPProt")->currentText(), QStringLiteral("FTP"));
}

TEST_F(Principal, EnterNoBotaoDePastaPressiona)
{
    Abre();
    TFm_Principal& j = *janela;
    QStringList titulos;
    j.SelecionaPasta = [&titulos](QWidget*, const QString& titulo) {
        titulos << titulo;
        return titulos.size() == 1 ? QStringLiteral("/srv/escolhida") : QString();
    };
    Edit(j, "Destino")->setText(QStringLiteral("/antiga"));
    Botao(j, "btPasta_1")->setFocus();
    QTest::keyClick(Botao(j, "btPasta_1"), Qt::Key_Return);
    EXPECT_EQ(Edit(j, "Destino")->text(), QStringLiteral("/srv/escolhida"));
    // A cancelled browse keeps the box.
    Edit(j, "Log")->setText(QStringLiteral("/log"));
    Botao(j, "btLog_1")->click();
    EXPECT_EQ(Edit(j, "Log")->text(), QStringLiteral("/log"));
    Botao(j, "btRede_1")->click();
    Botao(j, "btMetricas_1")->click();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Informe pasta para salvar o arquivo:"),
                                    QStringLiteral("Informe pasta para o arquivo de registro:"),
                                    QStringLiteral("Informe pasta compartilhada em rede:"),
                                    QStringLiteral("Informe pasta para o arquivo de métricas:")}));
}

// The operator's pin of the server's key cannot be typed over, only forgotten:
// the save then writes it empty, and the runs check the server against the key
// they pinned themselves (estado.ini), or pin the one they meet.
TEST_F(Principal, EsquecerChaveDoServidor)
{
    ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + DetalhesValidos() + "FTPHostKey=AAAAC3NzaC1lZDI1NTE5AAAAIOMq\r\nFTPProt=SFTP\r\n"));
    Abre();
    TFm_Principal& j = *janela;
    QLineEdit* chave = Edit(j, "FTPHostKey");
    EXPECT_EQ(chave->text(), QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAIOMq"));
    j.abas->setCurrentWidget(Aba(j, Abas::FTP));
    chave->setFocus();
    QTest::keyClicks(chave, QStringLiteral("zz"));
    QTest::keyClick(chave, Qt::Key_Backspace);
    EXPECT_EQ(chave->text(), QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAIOMq"));
    Botao(j, "btEsquecer_1")->setFocus();
    QTest::keyClick(Botao(j, "btEsquecer_1"), Qt::Key_Space);
    EXPECT_EQ(chave->text(), QString());
    RespondeDialogos dialogos({});
    j.BtSalvar->click();
    EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Arquivo().contains("\r\nFTPHostKey=\r\n")) << Arquivo().constData();
    EXPECT_EQ(LeConfiguracao(arquivo).Ftp.FTPProt, QStringLiteral("SFTP"));
}

// The protocol as the file holds it: any case shows its option; a text no option
// matches is shown as it is and refused by the save, with the list focused.
TEST_F(Principal, ProtocoloLidoDoArquivo)
{
    const struct {
        const char* linha;
        const char* mostrado;
        bool aceito;
    } casos[] = {
        {"FTPProt=sftp", "SFTP", true},
        {"FTPProt=FTPS", "FTPS", true},
        {"FTPProt=", "FTP", true},
        {"FTPProt=SCP", "SCP", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + DetalhesValidos() + QByteArray(caso.linha) + "\r\n"));
        Abre();
        TFm_Principal& j = *janela;
        EXPECT_EQ(Lista(j, "FTPProt")->currentText(), QLatin1String(caso.mostrado));
        QString foco;
        RespondeDialogos dialogos(caso.aceito ? QStringList() : QStringList{QStringLiteral("&Verificar configuração.")});
        dialogos.antesDeResponder = [&] {
            if (j.focusWidget())
                foco = NomeDoFocoDe(j.focusWidget());
        };
        j.BtSalvar->click();
        EXPECT_TRUE(dialogos.inesperados.isEmpty()) << dialogos.inesperados.join(QLatin1Char('|')).toStdString();
        if (caso.aceito) {
            EXPECT_EQ(LeConfiguracao(arquivo).Ftp.FTPProt, QLatin1String(caso.mostrado));
        } else {
            EXPECT_EQ(dialogos.mensagens,
                      QStringList{QStringLiteral("FTP: protocolo \"SCP\" desconhecido (use FTP, FTPS ou SFTP).")});
            EXPECT_EQ(foco, QStringLiteral("CBFTPProt"));
            EXPECT_TRUE(Arquivo().contains("\r\nFTPProt=SCP\r\n")) << "the file stays as it was";
        }
    }
}

// The window opens on the first field.
TEST_F(Principal, PrimeiroCampoComFocoAoAbrir)
{
    Abre();
    EXPECT_EQ(NomeDoFoco(), QStringLiteral("EdGBak"));
    EXPECT_EQ(janela->abas->currentIndex(), 0);
}

// Qt's own texts follow the locale: with Brazilian Portuguese, a dialog's Cancel
// button says "Cancelar".
TEST_F(Principal, TextosDoQtNaLinguaDoLocal)
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTranslator* traducao = InstalaTraducaoQt(*QCoreApplication::instance());
    QLocale::setDefault(antes);
    ASSERT_NE(traducao, nullptr) << "qtbase_pt_BR.qm not found (package qt6-translations-l10n)";
    QDialogButtonBox caixa(QDialogButtonBox::Cancel);
    QString texto = caixa.button(QDialogButtonBox::Cancel)->text();
    QCoreApplication::removeTranslator(traducao);
    delete traducao;
    EXPECT_EQ(texto.remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

// Each kind of field turns light yellow with the focus and returns to its own
// colour without it: boxes the window colour, check boxes the button face.
TEST_F(Principal, CoresDoFoco)
{
    Abre();
    TFm_Principal& j = *janela;
    const struct {
        QWidget* campo;
        QPalette::ColorRole papel;
        QColor normal;
    } campos[] = {
        {Edit(j, "Host"), QPalette::Base, QApplication::palette(Edit(j, "Host")).color(QPalette::Base)},
        {Edit(j, "GBAK"), QPalette::Base, QApplication::palette(Edit(j, "GBAK")).color(QPalette::Base)},
        {Numero(j, "Copias"), QPalette::Base, QApplication::palette(Numero(j, "Copias")).color(QPalette::Base)},
        {Edit(j, "SYSDBAPass"), QPalette::Base, QApplication::palette(Edit(j, "SYSDBAPass")).color(QPalette::Base)},
        {Marca(j, "Restaura"), QPalette::Window, QApplication::palette(Marca(j, "Restaura")).color(QPalette::Button)},
    };
    for (const auto& c : campos) {
        c.campo->setFocus();
        EXPECT_EQ(c.campo->palette().color(c.papel), CorFoco) << c.campo->objectName().toStdString();
        j.BtSalvar->setFocus();
        EXPECT_EQ(c.campo->palette().color(c.papel), c.normal) << c.campo->objectName().toStdString();
    }
    // A field dressed as a notice keeps its colour.
    QLineEdit* pasta = Edit(j, "FTPDir");
    QPalette aviso = pasta->palette();
    const QColor corAviso = QApplication::palette(pasta).color(QPalette::ToolTipBase);
    aviso.setColor(QPalette::Base, corAviso);
    pasta->setPalette(aviso);
    j.abas->setCurrentWidget(Aba(j, Abas::FTP));
    pasta->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), pasta);
    EXPECT_EQ(pasta->palette().color(QPalette::Base), corAviso);
}

TEST_F(Principal, FecharSemSalvarNaoGravaNada)
{
    for (const bool existia : {false, true}) {
        QFile::remove(arquivo);
        const QByteArray antes = "[Sistema]\r\nHost=srv:\r\nTBckpagendadoBASE=3\r\n";
        if (existia) {
            ASSERT_TRUE(GravaArquivo(arquivo, antes));
        }
        Abre();
        Edit(*janela, "Host")->setText(QStringLiteral("outro"));
        Edit(*janela, "EmailPass")->setText(QStringLiteral("senha"));
        janela->close();
        EXPECT_FALSE(janela->isVisible());
        EXPECT_EQ(QFile::exists(arquivo), existia);
        if (existia) {
            EXPECT_EQ(Arquivo(), antes);
        }
    }
}

// A refused write: the window says so and stays open with every box as typed.
TEST_F(Principal, GravacaoRecusadaNaoPerdeNada)
{
    DiscoPequeno disco(PastaTeste(dir), QStringLiteral("1m"));
    if (!disco.ok())
        GTEST_SKIP() << "mounting a small disk is not permitted here";
    Abre();
    TFm_Principal& j = *janela;
    const QString senha = QStringLiteral("ção#1");
    PreencheDetalhes(j);
    Edit(j, "FTPHost")->setText(QStringLiteral("ftp.x"));
    Edit(j, "FTPUser")->setText(QStringLiteral("u"));
    Edit(j, "FTPPass")->setText(senha);
    Edit(j, "FTPDir")->setText(QStringLiteral("/d"));
    Edit(j, "EmailPass")->setText(senha);
    ASSERT_TRUE(disco.SomenteLeitura());
    {
        RespondeDialogos dialogos({QStringLiteral("&Verificar configuração.")});
        j.BtSalvar->click();
        ASSERT_EQ(dialogos.mensagens.size(), 1);
        EXPECT_TRUE(dialogos.mensagens.first().contains(QStringLiteral("Impossível gravar para"))) << dialogos.mensagens.first().toStdString();
    }
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(Edit(j, "FTPPass")->text(), senha);
    EXPECT_EQ(Edit(j, "EmailPass")->text(), senha);
}

// A save leaves CONFIG.ini, which holds the scrambled passwords, owner-only:
// created so, or taken from a looser mode; and the archive's password, which the
// window does not show, is kept as it was read.
TEST_F(Principal, GravacaoDeixaOArquivoSoDoDono)
{
    for (const int antes : {-1, 0644}) {
        SCOPED_TRACE(antes);
        QFile::remove(arquivo);
        if (antes >= 0) {
            ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nZipSenha=" + FormaGuardada(Cripto("C", "zip 1")) + "\r\n"));
            ASSERT_TRUE(QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            ASSERT_EQ(ModoDe(arquivo), antes);
        }
        Abre();
        PreencheDetalhes(*janela);
        janela->BtSalvar->click();
        EXPECT_EQ(ModoDe(arquivo), 0600);
        EXPECT_EQ(LeConfiguracao(arquivo).ZipSenha, antes >= 0 ? QByteArray("zip 1") : QByteArray());
        janela.reset();
    }
}

// The archive's password is typed twice: two different texts are refused,
// naming the field, and nothing is written; the same text is saved. A button
// shows and hides the characters of both boxes.
TEST_F(Principal, SenhaDoArquivoDigitadaDuasVezes)
{
    const QByteArray inicial = "[Sistema]\r\n" + DetalhesValidos() + "ZipSenha=" + SenhaGravada("antiga") + "\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, inicial));
    Abre();
    TFm_Principal& j = *janela;
    QLineEdit* senha = Edit(j, "ZipSenha");
    QLineEdit* confirmacao = Confirmacao(j, "ZipSenha");
    EXPECT_EQ(confirmacao->text(), QStringLiteral("antiga")) << "what was read needs no second typing";
    QLabel* rotulo = nullptr;
    for (const QLabel* r : j.findChildren<QLabel*>())
        if (r->buddy() == confirmacao)
            rotulo = const_cast<QLabel*>(r);
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(rotulo->text(), QStringLiteral("Confirme a senha:"));

    QPushButton* mostrar = Botao(j, "BtMostrarZipSenha");
    ASSERT_NE(mostrar, nullptr);
    for (const auto& [modo, texto] : {std::pair{QLineEdit::Normal, "Ocultar"}, std::pair{QLineEdit::Password, "Mostrar"}}) {
        QTest::mouseClick(mostrar, Qt::LeftButton);
        EXPECT_EQ(senha->echoMode(), modo);
        EXPECT_EQ(confirmacao->echoMode(), modo);
        EXPECT_EQ(mostrar->text(), QLatin1String(texto));
    }

    Digita(senha, QStringLiteral("nova sênha 1"));
    Digita(confirmacao, QStringLiteral("nova sênha 2"));
    {
        RespondeDialogos dialogos({QString::fromUtf8(OpcaoVerificar)});
        QTest::mouseClick(j.BtSalvar, Qt::LeftButton);
        ASSERT_EQ(dialogos.mensagens.size(), 1);
        EXPECT_EQ(dialogos.mensagens.first(),
                  QStringLiteral("As senhas digitadas em \"Senha do arquivo\" e \"Confirme a senha\" são diferentes: "
                                 "digite a mesma senha nas duas caixas. Nada foi gravado."));
    }
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(Arquivo(), inicial) << "nothing written";
    EXPECT_EQ(NomeDoFocoDe(j.focusWidget()), QStringLiteral("EdZipSenha"));
    EXPECT_EQ(senha->text(), QStringLiteral("nova sênha 1")) << "nothing typed is lost";

    Digita(confirmacao, QStringLiteral("nova sênha 1"));
    RespondeDialogos dialogos({});
    QTest::mouseClick(j.BtSalvar, Qt::LeftButton);
    EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(LeConfiguracao(arquivo).ZipSenha, QStringLiteral("nova sênha 1").toUtf8());
}

// The sentence that the password must be kept elsewhere stands while the
// password typed is not the one saved, and only then.
TEST_F(Principal, AvisoQuandoASenhaDoArquivoMuda)
{
    const struct {
        const char* nome;
        QByteArray gravada;
        const char* digitada;  // nullptr: the box as it was read
        bool aviso;
    } casos[] = {
        {"opened, none saved", {}, nullptr, false},
        {"opened, one saved", "antiga", nullptr, false},
        {"set for the first time", {}, "primeira", true},
        {"changed", "antiga", "nova", true},
        {"typed back as it was saved", "antiga", "antiga", false},
        {"emptied", "antiga", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + DetalhesValidos()
                                              + (c.gravada.isEmpty() ? QByteArray()
                                                                     : "ZipSenha=" + SenhaGravada(c.gravada) + "\r\n")));
        Abre();
        TFm_Principal& j = *janela;
        auto* aviso = j.findChild<QLabel*>(QStringLiteral("LbAvisoZipSenha"));
        ASSERT_NE(aviso, nullptr);
        EXPECT_EQ(aviso->text(), QStringLiteral("Sem esta senha nenhuma cópia pode ser restaurada: guarde-a fora deste servidor."));
        if (c.digitada)
            Digita(Edit(j, "ZipSenha"), QString::fromUtf8(c.digitada));
        EXPECT_EQ(aviso->isVisible(), c.aviso) << Edit(j, "ZipSenha")->text().toStdString();
        janela.reset();
    }
}

TEST_F(Principal, SegundaGravacaoNaoEmbaralhaDeNovo)
{
    // A save that is repeated (the window kept open by a failure, or a user who
    // saves twice) stores the same password each time.
    Abre();
    TFm_Principal& j = *janela;
    const QString senha = QStringLiteral("ção#1");
    PreencheDetalhes(j);
    Edit(j, "EmailPass")->setText(senha);
    j.BtSalvar->click();
    const QByteArray primeiro = Arquivo();
    j.show();
    j.BtSalvar->click();
    EXPECT_EQ(Arquivo(), primeiro);
    EXPECT_EQ(Edit(j, "EmailPass")->text(), senha);
    janela.reset();
    Abre();
    EXPECT_EQ(Edit(*janela, "EmailPass")->text(), senha);
}

// A file in which an editor changed two passwords, on two tabs: once the window
// is up one message names both; their boxes come empty and marked while the
// others show theirs. A save is refused, naming those not typed again and going
// to the first, and writes nothing; typed again, they are saved and the file
// names none.
TEST_F(Principal, SenhasAlteradasPorUmEditorSoSeSalvamDigitadasDeNovo)
{
    const QByteArray ftp = "P@ssw0rd!";
    const QByteArray zip = "bluefjord";
    for (const QByteArray& senha : {ftp, zip}) {
        const QByteArray embaralhada = Cripto("C", senha);
        ASSERT_EQ(FormaGuardada(embaralhada), embaralhada) << "stored byte for byte";
        ASSERT_NE(QString::fromUtf8(embaralhada).toUtf8(), embaralhada) << "bytes a UTF-8 editor replaces";
    }
    Configuracao v;
    v.GBAK = QLatin1String(Gbak);
    v.Origem = QLatin1String(Banco);
    v.Ftp.FTPPass = ftp;
    v.ZipSenha = zip;
    v.SYSDBAPass = "abc";
    EXPECT_TRUE(GravaConfiguracao(arquivo, v).ok());
    ASSERT_TRUE(GravaArquivo(arquivo, QString::fromUtf8(Arquivo()).toUtf8()));
    const QByteArray editado = Arquivo();

    const QString ambas = QStringLiteral("FTPPass e ZipSenha foram alteradas fora do Zozedad (o CONFIG.ini foi salvo por "
                                         "um editor que trocou seus bytes): digite-as de novo no Zozedad.");
    {
        RespondeDialogos dialogos({QString::fromUtf8(OpcaoVerificar)});
        janela = std::make_unique<TFm_Principal>(arquivo, pasta);
        janela->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos.mensagens.isEmpty(); }));
        ASSERT_EQ(dialogos.mensagens.size(), 1);
        EXPECT_TRUE(dialogos.mensagens[0].startsWith(ambas)) << dialogos.mensagens[0].toStdString();
    }
    TFm_Principal& j = *janela;
    for (const char* chave : {"FTPPass", "ZipSenha"}) {
        EXPECT_EQ(Edit(j, chave)->text(), QString()) << chave;
        EXPECT_EQ(Edit(j, chave)->placeholderText(), QStringLiteral("alterada fora do Zozedad: digite-a de novo")) << chave;
    }
    EXPECT_EQ(Confirmacao(j, "ZipSenha")->text(), QString());
    EXPECT_EQ(Edit(j, "SYSDBAPass")->text(), QStringLiteral("abc"));

    const struct {
        const char* digitar;  // the password typed before this save; null: none
        QString recusa;
        const char* foco;
        AbaConfiguracao aba;
    } recusadas[] = {
        {nullptr, ambas, "EdFTPPass", Abas::FTP},
        {"FTPPass",
         QStringLiteral("ZipSenha foi alterada fora do Zozedad (o CONFIG.ini foi salvo por um editor que trocou seus "
                        "bytes): digite-a de novo no Zozedad."),
         "EdZipSenha", Abas::Detalhes},
    };
    for (const auto& r : recusadas) {
        SCOPED_TRACE(r.foco);
        if (r.digitar)
            Digita(Edit(j, r.digitar), QString::fromLatin1(ftp));
        RespondeDialogos dialogos({QString::fromUtf8(OpcaoVerificar)});
        QTest::mouseClick(j.BtSalvar, Qt::LeftButton);
        ASSERT_EQ(dialogos.mensagens.size(), 1);
        EXPECT_EQ(dialogos.mensagens[0], r.recusa);
        EXPECT_TRUE(j.isVisible());
        EXPECT_EQ(Arquivo(), editado) << "nothing written";
        EXPECT_EQ(j.abas->currentIndex(), IndiceDaAba(r.aba));
        EXPECT_EQ(NomeDoFocoDe(j.focusWidget()), QLatin1String(r.foco));
    }

    Digita(Edit(j, "ZipSenha"), QString::fromLatin1(zip));
    Digita(Confirmacao(j, "ZipSenha"), QString::fromLatin1(zip));
    RespondeDialogos dialogos({});
    QTest::mouseClick(j.BtSalvar, Qt::LeftButton);
    EXPECT_TRUE(dialogos.mensagens.isEmpty()) << dialogos.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(j.isVisible());
    const Configuracao salva = LeConfiguracao(arquivo);
    EXPECT_EQ(salva.SenhasAlteradas, QStringList());
    EXPECT_EQ(salva.Ftp.FTPPass, ftp);
    EXPECT_EQ(salva.ZipSenha, zip);
    EXPECT_EQ(salva.SYSDBAPass, QByteArray("abc"));
}

TEST_F(Principal, RestaurarPedeConfirmacaoELevaOsCamposAtuais)
{
    Abre();
    TFm_Principal& j = *janela;
    Edit(j, "Origem")->setText(QStringLiteral("/dados/BASE.FDB"));
    Edit(j, "Host")->setText(QStringLiteral("srv"));  // not saved: no colon yet
    Edit(j, "Destino")->setText(QStringLiteral("/copias/"));
    {
        RespondeDialogos dialogos({QStringLiteral("&Revisar processo.")});
        j.BtRestaurar->click();
        EXPECT_EQ(dialogos.mensagens, QStringList{QStringLiteral("ATENÇÃO! Está rotina irá DESTRUIR a base existente, "
                                                                 "sobrepondo com a base recuperada de um backup.")});
        EXPECT_FALSE(j.Fm_Recupera->isVisible());
    }
    RespondeDialogos dialogos({QStringLiteral("&Ok, entendi.")});
    j.BtRestaurar->click();
    TFm_Recupera& r = *j.Fm_Recupera;
    EXPECT_TRUE(r.isVisible());
    EXPECT_TRUE(j.isVisible()) << "the settings window stays open beside it";
    EXPECT_EQ(r.FeBase->text(), QStringLiteral("/dados/BASE.FDB"));
    EXPECT_EQ(r.caixaHost->text(), QStringLiteral("srv"));
    EXPECT_EQ(r.FeBackup->text(), QString());
    EXPECT_EQ(r.FeBackup->InitialDir, QStringLiteral("/copias/"));
    EXPECT_TRUE(r.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
