#pragma once
// The restore window: rebuilds the database from a backup file or a runner's
// archive, after a last warning, and shows the outcome (gbak's report on failure).
#include "configuracao/Configuracao.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class TFilenameEdit;
struct ResultadoRestauracao;

class TFm_Recupera : public QWidget {
    Q_OBJECT
public:
    // `valores` gives the settings as they stand when asked: gbak (GBAK), the
    // administrator's password (SYSDBAPass), the server (Host), the database
    // (Origem) and the backups' folder (Destino). It is asked each time the window
    // opens and again when a restore starts. `pastaPrograma` (with its separator)
    // holds restore.log and the scratch folder Restaura.
    TFm_Recupera(std::function<Configuracao()> valores, const QString& pastaPrograma, QWidget* parent = nullptr);

    // The form afresh from the settings as they stand (each time the window opens).
    void PreencheFormulario();
    // The restore the form asks for, after the last warning ("Recuperar backup").
    // It runs on a worker thread; its outcome is shown when it ends, and then
    // restauracaoTerminada is emitted.
    void Recupera();
    bool restaurando() const { return restaurando_; }
    void FechaRotina();
    // Enter moves to the next field as Tab does. True when the key was taken.
    bool TrataTecla(int tecla);

    QLabel* rotuloHost = nullptr;
    QLineEdit* caixaHost = nullptr;
    QLabel* rotuloBackup = nullptr;
    TFilenameEdit* FeBackup = nullptr;
    QLabel* rotuloBase = nullptr;
    TFilenameEdit* FeBase = nullptr;
    QCheckBox* correcaoVersao = nullptr;
    QLabel* LbCopia = nullptr;
    QPushButton* botaoRecuperar = nullptr;
    QPushButton* botaoFechar = nullptr;
    // Under the outcome of a restore that went through: where the replaced
    // database was copied, a scratch database left behind.
    QLabel* LbNotas = nullptr;
    QPlainTextEdit* relatorio = nullptr;
    // Over the report on failure: "[ FALHA ]" and why, in one line.
    QLabel* LbMotivo = nullptr;
    // Under the report on failure: back to the form as it was filled in.
    QPushButton* BtVoltar = nullptr;
    void Volta();

signals:
    void restauracaoTerminada();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool restaurando_ = false;
    void Status(const QString& texto, const QColor& cor);
    void MostraFormulario();
    void MostraDesfecho(const ResultadoRestauracao& resultado);

    std::function<Configuracao()> valores_;
    QString pastaPrograma_;
    QStackedLayout* paginas_ = nullptr;
    QWidget* formulario_ = nullptr;
    QWidget* falha_ = nullptr;
};
