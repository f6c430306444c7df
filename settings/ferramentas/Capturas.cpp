// Pictures of Zozedad's windows for the README, taken from the real windows
// (QWidget::grab). Usage: ZozedadCapturas <folder>; run under any Qt platform,
// offscreen included.
#include "Un_Principal.h"
#include "Un_Historico.h"
#include "Un_Recupera.h"
#include "ini/IniFile.h"
#include "janelas/Confirma.h"
#include "plataforma/DataHora.h"
#include "plataforma/TextoLocal.h"
#include "verificacoes/TestaEmail.h"
#include "janelas/TFilenameEdit.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <utility>

namespace {

// A plausible setup, so the pictures show filled boxes.
Configuracao Exemplo()
{
    Configuracao c;
    c.GBAK = QStringLiteral("/usr/bin/gbak");
    c.Host = QStringLiteral("localhost:");
    c.Origem = QStringLiteral("/srv/dados/BASE.FDB");
    c.SYSDBAPass = "masterkey";
    c.Destino = QStringLiteral("/srv/backup/");
    c.Copias = 30;
    c.Email.EmailSMTP = QStringLiteral("smtp.exemplo.com.br");
    c.Email.EmailUser = QStringLiteral("backup@exemplo.com.br");
    c.Email.EmailPass = "segredo";
    c.Email.EmailFrom = QStringLiteral("backup@exemplo.com.br");
    c.Email.EmailDest = QStringLiteral("ti@exemplo.com.br");
    c.Email.EmailAssu = QStringLiteral("Backup diário");
    c.Ftp.FTPHost = QStringLiteral("ftp.exemplo.com.br");
    c.Ftp.FTPUser = QStringLiteral("backup");
    c.Ftp.FTPPass = "segredo";
    c.Ftp.FTPDir = QStringLiteral("/copias");
    c.Ftp.FTPCopias = 7;
    c.AvisoURL = QStringLiteral("https://hc-ping.com/5f0e2b6a-1c1d-4e6f-9a3b-2b7c8d9e0f11");
    c.Metricas = QStringLiteral("/var/lib/prometheus/node-exporter/");
    c.S3.S3URL = QStringLiteral("https://s3.sa-east-1.amazonaws.com");
    c.S3.S3Bucket = QStringLiteral("copias-da-loja");
    c.S3.S3Prefixo = QStringLiteral("loja-centro");
    c.S3.S3Regiao = QStringLiteral("sa-east-1");
    c.S3.S3Chave = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
    c.S3.S3Segredo = "segredo";
    c.S3.S3Bloqueio = 30;
    return c;
}

bool Salva(QWidget* janela, const QString& arquivo)
{
    QCoreApplication::processEvents();
    const bool ok = janela->grab().save(arquivo, "PNG");
    std::printf("%s %s\n", ok ? "gravado" : "FALHOU", qPrintable(arquivo));
    return ok;
}


// Two weeks of nightly runs, one of them failed, and the archives they left: the
// sizes grow slowly, and the night a table was emptied by mistake shows as a drop.
void HistoricoExemplo(const QString& pasta, const QString& destino)
{
    const QDateTime agora = QDateTime::currentDateTime();
    QByteArray registro;
    for (int dias = 30; dias >= 0; --dias) {
        const QDateTime noite(agora.date().addDays(-dias - (agora.time().hour() < 3 ? 1 : 0)), QTime(3, 0));
        const QDateTime fim = noite.addSecs(14 * 60 + dias % 7 * 9);
        QString resultado;
        if (dias == 4)
            resultado = QStringLiteral(" - FALHA - Backup NÃO FOI realizado! gbak: I/O error during \"write\" operation "
                                       "for file \"/srv/backup/BASE-%1.bkp\" Error while trying to write to file No "
                                       "space left on device")
                            .arg(noite.toString(QStringLiteral("dd-MM-yyyy-hhmm")));
        else
            resultado = QStringLiteral(" - OK - Executado com sucesso; FTP OK; Email enviado; iniciado ") + FormatoC(noite);
        registro += ParaTextoLocal(FormatoC(fim) + QStringLiteral(" - Base ") + resultado) + "\r\n";
        if (dias == 4)
            continue;
        // A file of the archive's size that takes no room on disk.
        QFile arquivo(destino + QStringLiteral("BASE-%1.bkp.zip").arg(noite.toString(QStringLiteral("dd-MM-yyyy-hhmm"))));
        const qint64 megas = dias == 9 ? 21 : 38 + (30 - dias) / 3;
        if (arquivo.open(QIODevice::WriteOnly))
            arquivo.resize(megas * 1024 * 1024 + (dias * 7919) % 400000);
    }
    QFile arquivo(pasta + QStringLiteral("registro.txt"));
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(registro);
}

// A real answer of the e-mail test: a server that is not there.
bool RespostaDeTeste(const QString& arquivo)
{
    Configuracao c = Exemplo();
    c.Email.EmailSMTP = QStringLiteral("127.0.0.1");
    c.Email.EmailPort = QStringLiteral("1");
    const RespostaTeste resposta = TestaEmail(c, TemposLimite{5, 5});
    DialogoAviso dialogo(resposta.texto, BotoesDialogo::UmaOpcao, {QStringLiteral(">>"), QStringLiteral("&OK")});
    dialogo.show();
    return Salva(&dialogo, arquivo);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: ZozedadCapturas <pasta>\n");
        return 2;
    }
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QDir destino(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(destino.path());

    QTemporaryDir pasta;
    const QString config = pasta.filePath(QStringLiteral("CONFIG.ini"));
    Configuracao exemplo = Exemplo();
    // The history window reads the sample's own run log and archives.
    const QString arquivos = pasta.filePath(QStringLiteral("backup")) + QLatin1Char('/');
    QDir().mkpath(arquivos);
    HistoricoExemplo(pasta.path() + QLatin1Char('/'), arquivos);
    if (const Resultado<> gravou = GravaConfiguracao(config, exemplo); !gravou) {
        std::fprintf(stderr, "%s\n", qPrintable(gravou.falha().texto()));
        return 1;
    }
    // Two further databases, so the list above the tabs shows what it is for.
    TIniFile ini(config);
    for (const auto& [secao, valores] :
         {std::pair<QByteArray, QList<std::pair<QByteArray, QByteArray>>>{"Banco:FISCAL", {{"Origem", "/srv/dados/FISCAL.FDB"}, {"Copias", "3"}}},
          std::pair<QByteArray, QList<std::pair<QByteArray, QByteArray>>>{"Banco:RH", {{"Origem", "/srv/dados/RH.FDB"}}}})
        if (const Resultado<> gravou = ini.ReplaceSection(secao, valores); !gravou) {
            std::fprintf(stderr, "%s\n", qPrintable(gravou.falha().texto()));
            return 1;
        }

    TFm_Principal principal(config, pasta.path() + QLatin1Char('/'));
    principal.show();
    bool ok = true;
    // Every tab, each named after its caption (zozedad-nuvem.png): a new tab
    // gets its picture with no change here.
    for (int aba = 0; aba < principal.abas->count(); ++aba) {
        principal.abas->setCurrentIndex(aba);
        const QString nome = principal.abas->tabText(aba).remove(QLatin1Char('&')).toLower();
        ok &= Salva(&principal, destino.filePath(QStringLiteral("zozedad-%1.png").arg(nome)));
    }
    // A further database chosen: its own values, and Sistema's in grey.
    principal.EscolheBanco(QStringLiteral("FISCAL"));
    principal.abas->setCurrentIndex(0);
    ok &= Salva(&principal, destino.filePath(QStringLiteral("zozedad-bancos.png")));
    principal.EscolheBanco(QStringLiteral("Sistema"));
    principal.Fm_Recupera->show();
    principal.Fm_Recupera->FeBackup->setText(QStringLiteral("/srv/backup/BASE-25-12-2023-0930.bkp.zip"));
    ok &= Salva(principal.Fm_Recupera, destino.filePath(QStringLiteral("zozedad-recupera.png")));
    principal.Fm_Recupera->close();
    static_cast<QLineEdit*>(principal.Campo(QLatin1StringView("Destino")))->setText(arquivos);
    principal.BtHistorico->click();
    principal.Fm_Historico->resize(900, 640);
    ok &= Salva(principal.Fm_Historico, destino.filePath(QStringLiteral("zozedad-historico.png")));
    ok &= RespostaDeTeste(destino.filePath(QStringLiteral("zozedad-teste.png")));
    return ok ? 0 : 1;
}
