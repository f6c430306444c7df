// The main window's list of databases: choosing one, and adding, duplicating,
// renaming and removing them. The fields' side (what is inherited from Sistema,
// what a save writes) is in Un_Principal.cpp.
#include "Un_Principal.h"

#include "ini/Bancos.h"
#include "ini/IniFile.h"
#include "janelas/Confirma.h"
#include "janelas/Nomeado.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

std::optional<QString> PedeNomePadrao(QWidget* dono, const QString& titulo, const QString& sugestao)
{
    bool ok = false;
    const QString nome = QInputDialog::getText(dono, titulo,
                                               QStringLiteral("Nome da base (letras sem acento, algarismos, \"_\" e \"-\"):"),
                                               QLineEdit::Normal, sugestao, &ok);
    if (!ok)
        return std::nullopt;
    return nome;
}

QPushButton* BotaoBanco(const QString& texto, const char* nome, QWidget* dono)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    b->setAutoDefault(true);
    return b;
}

}  // namespace

QWidget* TFm_Principal::MontaBancos()
{
    PedeNome = PedeNomePadrao;
    auto* caixa = Nomeado(new QGroupBox(QStringLiteral("Bases de dados : "), this), "GbBancos");
    LstBancos = Nomeado(new QListWidget(caixa), "LstBancos");
    LstBancos->setToolTip(QStringLiteral("Sistema é a base principal: guarda as configurações comuns.\n"
                                         "Cada outra base usa as de Sistema, exceto as que ela mesma define."));
    // A few rows: the tabs below are what the window is about.
    LstBancos->setMaximumHeight(LstBancos->fontMetrics().height() * 5);
    BtAdicionarBanco = BotaoBanco(QStringLiteral("&Adicionar..."), "BtAdicionarBanco", caixa);
    BtDuplicarBanco = BotaoBanco(QStringLiteral("&Duplicar..."), "BtDuplicarBanco", caixa);
    BtRenomearBanco = BotaoBanco(QStringLiteral("Re&nomear..."), "BtRenomearBanco", caixa);
    BtRemoverBanco = BotaoBanco(QStringLiteral("Re&mover"), "BtRemoverBanco", caixa);
    LbProximaExecucao = Nomeado(new QLabel(caixa), "LbProximaExecucao");
    LbProximaExecucao->hide();

    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {BtAdicionarBanco, BtDuplicarBanco, BtRenomearBanco, BtRemoverBanco})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* grade = new QGridLayout(caixa);
    grade->addWidget(LstBancos, 0, 0);
    grade->addLayout(botoes, 0, 1);
    grade->addWidget(LbProximaExecucao, 1, 0, 1, 2);
    grade->setColumnStretch(0, 1);

    connect(LstBancos, &QListWidget::currentRowChanged, this, &TFm_Principal::TrocaBanco);
    connect(BtAdicionarBanco, &QPushButton::clicked, this, &TFm_Principal::AdicionaBanco);
    connect(BtDuplicarBanco, &QPushButton::clicked, this, &TFm_Principal::DuplicaBanco);
    connect(BtRenomearBanco, &QPushButton::clicked, this, &TFm_Principal::RenomeiaBanco);
    connect(BtRemoverBanco, &QPushButton::clicked, this, &TFm_Principal::RemoveBanco);
    return caixa;
}

void TFm_Principal::PreencheLista(const QString& banco)
{
    const QSignalBlocker bloqueio(LstBancos);
    LstBancos->clear();
    QStringList bancos = BancosDoArquivo(arquivoConfig_);
    if (pendente_)
        bancos << banco_;
    for (qsizetype i = 0; i < bancos.size(); ++i) {
        auto* item = new QListWidgetItem(NomeExibidoDoBanco(bancos[i]), LstBancos);
        item->setData(Qt::UserRole, bancos[i]);
        if (pendente_ && i == bancos.size() - 1) {
            QFont italico = item->font();
            italico.setItalic(true);
            item->setFont(italico);
            item->setToolTip(QStringLiteral("Ainda não salva no CONFIG.ini."));
        }
        if (bancos[i] == banco)
            LstBancos->setCurrentItem(item);
    }
}

bool TFm_Principal::EscolheBanco(const QString& nome)
{
    // "Sistema" picks the first, as on the command line.
    const QString banco = BancoDoNome(nome);
    for (int i = 0; i < LstBancos->count(); ++i)
        if (LstBancos->item(i)->data(Qt::UserRole).toString().compare(banco, Qt::CaseInsensitive) == 0) {
            LstBancos->setCurrentRow(i);
            return banco_.compare(banco, Qt::CaseInsensitive) == 0;
        }
    return false;
}

bool TFm_Principal::PodeDeixarBanco()
{
    if (!HaAlteracoes())
        return true;
    const QString nome = NomeExibidoDoBanco(banco_);
    const QString texto = pendente_
        ? QStringLiteral("A base %1 ainda não foi salva: deixá-la agora a descarta.").arg(nome)
        : QStringLiteral("As alterações da base %1 ainda não foram salvas.").arg(nome);
    if (Confirma(texto, QStringLiteral("&Descartar alterações."), QStringLiteral("&Continuar editando."))
        != RespostaDialogo::Opcao1)
        return false;
    // A database not saved yet is no more: only the file's are listed.
    pendente_ = false;
    return true;
}

void TFm_Principal::TrocaBanco(int linha)
{
    const QListWidgetItem* item = LstBancos->item(linha);
    if (!item)
        return;
    const QString destino = item->data(Qt::UserRole).toString();
    if (destino == banco_)
        return;
    // The list is not rebuilt here, inside its own change of row: only the
    // row it moved from is put back, or the database not saved yet taken out.
    const bool pendia = pendente_;
    if (!PodeDeixarBanco()) {
        // Kept editing: the list shows again the database the tabs show.
        const QSignalBlocker bloqueio(LstBancos);
        for (int i = 0; i < LstBancos->count(); ++i)
            if (LstBancos->item(i)->data(Qt::UserRole).toString() == banco_)
                LstBancos->setCurrentRow(i);
        return;
    }
    if (pendia) {
        const QSignalBlocker bloqueio(LstBancos);
        delete LstBancos->takeItem(LstBancos->count() - 1);
    }
    MostraBanco(destino);
}

std::optional<QString> TFm_Principal::PedeNomeDeBanco(const QString& titulo, const QString& sugestao, const QString& atual)
{
    QStringList usados;
    for (const SecaoDeBanco& s : SecoesDeBancos(arquivoConfig_))
        usados << s.nome;
    if (pendente_)
        usados << banco_;
    QString texto = sugestao;
    for (;;) {
        const std::optional<QString> dado = PedeNome(this, titulo, texto);
        if (!dado)
            return std::nullopt;
        const QString nome = dado->trimmed();
        std::optional<Falha> recusa = RecusaNomeDeBanco(nome);
        // One name in two cases would be one timer, one metrics label, one
        // line prefix: the file's sections are told apart without case.
        for (const QString& usado : usados)
            if (!recusa && usado.compare(nome, Qt::CaseInsensitive) == 0 && usado.compare(atual, Qt::CaseInsensitive) != 0)
                recusa = Falha{QStringLiteral("Já existe uma base chamada %1.").arg(usado)};
        if (!recusa)
            return nome;
        // Asked again with what was typed, to be corrected.
        Confirma(recusa->texto(), QString::fromUtf8(OpcaoVerificar), QString());
        texto = nome;
    }
}

void TFm_Principal::MostraBancoNovo(const Configuracao& valores, const QStringList& chaves)
{
    banco_ = valores.Banco;
    pendente_ = true;
    lidos_ = valores;
    proprias_.clear();
    for (const QString& chave : chaves)
        proprias_.insert(chave);
    proprias_.insert(QStringLiteral("Origem"));
    PreencheLista(banco_);
    ConcluiMostra();
    // Its database file is what it needs first.
    abas->setCurrentIndex(0);
    if (QWidget* origem = Campo(QLatin1StringView("Origem")))
        origem->setFocus();
}

void TFm_Principal::AdicionaBanco()
{
    const std::optional<QString> nome = PedeNomeDeBanco(QStringLiteral("Adicionar base"), QString(), QString());
    if (!nome || !PodeDeixarBanco())
        return;
    // Everything Sistema's but its database file, which is its own to give.
    Configuracao valores = LeConfiguracao(arquivoConfig_);
    valores.Banco = *nome;
    valores.Origem.clear();
    MostraBancoNovo(valores, {QStringLiteral("Origem")});
}

void TFm_Principal::DuplicaBanco()
{
    if (pendente_) {
        Confirma(QStringLiteral("Salve a base %1 antes de duplicá-la.").arg(banco_), QString::fromUtf8(OpcaoVerificar), QString());
        return;
    }
    const QString fonte = banco_;
    const std::optional<QString> nome =
        PedeNomeDeBanco(QStringLiteral("Duplicar base %1").arg(NomeExibidoDoBanco(fonte)), QString(), QString());
    if (!nome || !PodeDeixarBanco())
        return;
    // The copy takes what the file has (edits not saved were just let go), with
    // the same own keys; Sistema's copy owns only its database file. Its
    // archives would share names with the original's until Origem or a folder
    // changes: the save says so.
    Configuracao valores = LeConfiguracao({arquivoConfig_, fonte});
    valores.Banco = *nome;
    const QStringList chaves = fonte.isEmpty() ? QStringList{} : ChavesDoBanco({arquivoConfig_, fonte});
    MostraBancoNovo(valores, chaves);
}

void TFm_Principal::RenomeiaBanco()
{
    if (banco_.isEmpty())
        return;
    const std::optional<QString> nome =
        PedeNomeDeBanco(QStringLiteral("Renomear base %1").arg(banco_), banco_, banco_);
    if (!nome || *nome == banco_)
        return;
    if (!pendente_) {
        const Resultado<> renomeou =
            TIniFile(arquivoConfig_).RenameSection(SecaoDoBanco(banco_), SecaoDoBanco(*nome));
        if (!renomeou) {
            Confirma(QStringLiteral("A base NÃO foi renomeada.\r%1").arg(renomeou.falha().texto()),
                     QString::fromUtf8(OpcaoVerificar), QString());
            return;
        }
    }
    // The edits not saved stay: they are of the same database, under its new name.
    banco_ = *nome;
    lidos_.Banco = *nome;
    mostrados_.Banco = *nome;
    PreencheLista(banco_);
    MostraProximaExecucao();
    AtualizaAgendamento();
}

void TFm_Principal::RemoveBanco()
{
    if (banco_.isEmpty())
        return;
    const QString texto =
        QStringLiteral("Remover a base %1 das configurações?\rSó a seção [%2] do CONFIG.ini é apagada: os arquivos de "
                       "backup desta base e as cópias nos servidores são mantidos.")
            .arg(banco_, QString::fromLatin1(SecaoDoBanco(banco_)));
    if (Confirma(texto, QStringLiteral("&Remover a base."), QStringLiteral("&Manter a base.")) != RespostaDialogo::Opcao1)
        return;
    if (!pendente_) {
        const Resultado<> removeu = TIniFile(arquivoConfig_).ReplaceSection(SecaoDoBanco(banco_), {});
        if (!removeu) {
            Confirma(QStringLiteral("A base NÃO foi removida.\r%1").arg(removeu.falha().texto()),
                     QString::fromUtf8(OpcaoVerificar), QString());
            return;
        }
    }
    pendente_ = false;
    banco_.clear();
    PreencheLista(QString());
    MostraBanco(QString());
    AtualizaAgendamento();
}
