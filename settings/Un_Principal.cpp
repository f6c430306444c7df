#include "Un_Principal.h"

#include "agendamento/AgendasDosBancos.h"

#include "Un_Recupera.h"
#include "Un_Historico.h"
#include "ini/SenhaAlterada.h"
#include "core/ColisaoAoSalvar.h"
#include "core/Validacao.h"
#include "destinos/DeclaracoesDestinos.h"
#include "janelas/BotoesTeste.h"
#include "janelas/CamposFoco.h"
#include "janelas/Confirma.h"
#include "janelas/Icones.h"
#include "janelas/Nomeado.h"
#include "janelas/PainelExecucao.h"
#include "janelas/TFilenameEdit.h"
#include "janelas/TeclaEnter.h"
#include "nucleo/Versao.h"
#include "plataforma/TextoLocal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

using A = AbaConfiguracao;
using T = TipoCampo;

// The window's own tabs; the destinations' stand between and after them
// (AbasDaJanela).
const AbaJanela AbaDetalhes{A::Detalhes.nome, "Detalhes"};
const AbaJanela AbaAvisos{A::Avisos.nome, "Avisos"};

const char* const Informacoes = "Informações : ";
const char* const ServicoEmRede = "Execução em rede como 'Serviço', especificar pastas para acesso:";
const char* const OpcoesGerais = "Opções gerais: ";
const char* const AvisoDeFalha = "Falhas : ";
const char* const Monitoramento = "Monitoramento : ";
const char* const Calendario = "Manter também, por calendário (0: não usar) : ";
const char* const Restauracoes = "Restauração e prova das cópias : ";

// The general fields, before the destinations' tabs.
const CampoJanela CamposGerais[] = {
    {"GBAK", T::Arquivo, "EdGBak", "Utilitário Gbak:", "Utilitário de backup do Firebird.", A::Detalhes, Informacoes,
     "Ferramenta Gbak do Firebird (gbak gbak.exe GBAK.EXE)"},
    {"Host", T::Texto, "EdHost", "Nome do Servidor:", "Localhost:\nLocalhost/porta:\nServidor/porta:\n\\\\Servidor/porta\\",
     A::Detalhes, Informacoes},
    {"Origem", T::Arquivo, "EdBase", "Banco de Dados:", "Banco de dados a ser copiado.", A::Detalhes, Informacoes,
     "Base de Dados FDB (*.FDB *.fdb)"},
    {"SYSDBAPass", T::Senha, "EdSYSDBAPass", "Senha SYSDBA:", "Senha do administrador (SYSDBA) do banco de dados.",
     A::Detalhes, Informacoes},
    {"Destino", T::Pasta, "EdDest", "Destino do Backup:", "Pasta destino do backup.", A::Detalhes, Informacoes, nullptr,
     "btPasta_1", "para salvar o arquivo:"},
    {"Copias", T::Numero, "RxCopias", "Cópias a manter:", "", A::Detalhes, Informacoes},
    {"ZipSenha", T::SenhaConfirmada, "EdZipSenha", "Senha do arquivo:",
     "Quando informada, os arquivos de backup são criptografados (AES-256) com esta senha.\n"
     "Guarde-a: sem ela o backup não pode ser restaurado.",
     A::Detalhes, Informacoes, nullptr, "BtMostrarZipSenha"},
    {"Log", T::Pasta, "EdLog", "Path no servidor:", "Pasta no servidor para criação dos arquivos temporários.",
     A::Detalhes, ServicoEmRede, nullptr, "btLog_1", "para o arquivo de registro:"},
    {"Rede", T::Pasta, "EdRede", "Compartilhamento:", "'Caminho' do compartilhamento da pasta anterior.", A::Detalhes,
     ServicoEmRede, nullptr, "btRede_1", "compartilhada em rede:"},
    {"Restaura", T::Marca, "CBResta", "Restaurar cópia para validar procedimento", "", A::Detalhes, OpcoesGerais},
    {"Servico", T::Marca, "CBServico", "Execução em modo 'serviço'", "", A::Detalhes, OpcoesGerais},
    {"Alerta", T::Marca, "CBAlerta", "Alertar sobre falhas em janela 'pop-up'", "", A::Detalhes, OpcoesGerais},
    {"Horario", T::Texto, "EdHorario", "Horários do backup:",
     "Horas do dia em que o backup desta base é feito (HH:MM), separadas por vírgula: 02:30 ou 02:30,12:30.",
     A::Detalhes, OpcoesGerais},
    {"Incremental", T::Numero, "RxIncremental", "Pontos de recuperação a cada (minutos, 0 = desligado):",
     "Minutos entre os pontos de recuperação (nbackup) desta base, além do backup completo dos horários acima:\n"
     "5, 6, 10, 12, 15, 20, 30, 60, 120, 180, 240, 360, 480, 720 ou 1440. 0: nenhum ponto.",
     A::Detalhes, OpcoesGerais, nullptr, nullptr, nullptr, nullptr, true},
    {"ManterPontos", T::Numero, "RxManterPontos", "Manter pontos por (horas):",
     "Por quantas horas os pontos de recuperação são mantidos; uma cadeia sai inteira.\n0: manter todos.",
     A::Detalhes, OpcoesGerais, nullptr, nullptr, nullptr, nullptr, true},
    {"ManterDiarios", T::Numero, "RxManterDiarios", "Um por dia, nos últimos dias:",
     "O arquivo mais novo de cada um dos últimos N dias.", A::Detalhes, Calendario, nullptr, nullptr, nullptr, nullptr,
     true},
    {"ManterSemanais", T::Numero, "RxManterSemanais", "Um por semana, nas últimas semanas:",
     "O arquivo mais novo de cada uma das últimas N semanas (ISO).", A::Detalhes, Calendario, nullptr, nullptr, nullptr,
     nullptr, true},
    {"ManterMensais", T::Numero, "RxManterMensais", "Um por mês, nos últimos meses:",
     "O arquivo mais novo de cada um dos últimos N meses.", A::Detalhes, Calendario, nullptr, nullptr, nullptr, nullptr,
     true},
    {"CopiasAntesRestauracao", T::Numero, "RxCopiasAntesRestauracao", "Cópias da base antes de restaurar:",
     "Quantas cópias da base atual, feitas antes de cada restauração, são mantidas.", A::Detalhes, Restauracoes,
     nullptr, nullptr, nullptr, nullptr, true},
    {"ProvaRemota", T::Numero, "RxProvaRemota", "Provar as cópias externas a cada (dias):",
     "A cada N dias o backup busca de volta a cópia mais nova de cada servidor e a confere.\n0: nunca.", A::Detalhes,
     Restauracoes, nullptr, nullptr, nullptr, nullptr, true},
};

// The notices' fields, after the destinations' tabs.
const CampoJanela CamposAvisos[] = {
    {"EmailFalha", T::Marca, "CBEmailFalha", "Enviar aviso por email quando o backup falhar",
     "Usa a conta e o destinatário da aba Email.", A::Avisos, AvisoDeFalha},
    {"AvisoURL", T::Texto, "EdAvisoURL", "URL de monitoramento:",
     "Endereço avisado no início e no fim de cada backup (no estilo do healthchecks.io).\n"
     "http:// ou https://; vazio: nenhum aviso.",
     A::Avisos, Monitoramento},
    {"Metricas", T::Pasta, "EdMetricas", "Pasta de métricas:",
     "Pasta do arquivo de métricas (Prometheus) gravado a cada backup.\nVazio: nenhum arquivo.", A::Avisos,
     Monitoramento, nullptr, "btMetricas_1", "para o arquivo de métricas:"},
};

// A framed group whose fields stand in a grid: right-aligned labels, the field,
// and an optional button beside it.
class Grupo {
public:
    Grupo(QWidget* aba, QVBoxLayout* colunas, const QString& titulo)
        : caixa_(new QGroupBox(titulo, aba)), grade_(new QGridLayout(caixa_))
    {
        colunas->addWidget(caixa_);
        grade_->setColumnStretch(1, 1);
    }

    template <class W>
    W* Campo(const QString& rotulo, W* campo, const QString& dica, QWidget* botao = nullptr)
    {
        campo->setParent(caixa_);
        if (!rotulo.isEmpty()) {
            auto* r = new QLabel(rotulo, caixa_);
            r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            r->setBuddy(campo);
            grade_->addWidget(r, linha_, 0);
        }
        grade_->addWidget(campo, linha_, 1);
        if (botao) {
            botao->setParent(caixa_);
            grade_->addWidget(botao, linha_, 2);
        }
        if (!dica.isEmpty())
            campo->setToolTip(dica);
        ++linha_;
        return campo;
    }

private:
    QGroupBox* caixa_;
    QGridLayout* grade_;
    int linha_ = 0;
};

QLineEdit* Senha()
{
    auto* e = new QLineEdit;
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* BotaoPasta(const QString& nome)
{
    auto* b = new QPushButton;
    b->setObjectName(nome);
    b->setIcon(Icone(QStringLiteral("folder-open"), QStyle::SP_DirOpenIcon));
    b->setToolTip(QStringLiteral("Procurar pasta"));
    b->setAutoDefault(true);  // Enter on the focused button presses it
    return b;
}

QString SelecionaPastaPadrao(QWidget* dono, const QString& titulo)
{
    return QDir::toNativeSeparators(QFileDialog::getExistingDirectory(dono, titulo));
}

// The setting of a row, which must be of the type its kind of field holds.
CampoDeConfiguracao MembroDe(const CampoJanela& linha)
{
    const std::optional<CampoDeConfiguracao> membro = CampoDaChave(QLatin1StringView(linha.chave));
    if (!membro)
        qFatal("Campo %s da janela sem chave nas configurações", linha.chave);
    bool combina = false;
    switch (linha.tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Arquivo:
    case TipoCampo::Pasta:
    case TipoCampo::Lista:
    case TipoCampo::Guardado: combina = std::holds_alternative<CampoDe<QString>>(*membro); break;
    case TipoCampo::Senha:
    case TipoCampo::SenhaConfirmada: combina = std::holds_alternative<CampoDe<QByteArray>>(*membro); break;
    case TipoCampo::Numero: combina = std::holds_alternative<CampoDe<int>>(*membro); break;
    case TipoCampo::Marca: combina = std::holds_alternative<CampoDe<bool>>(*membro); break;
    }
    if (!combina)
        qFatal("Campo %s da janela de tipo diferente da configuração", linha.chave);
    return *membro;
}

QString TextoDe(const QWidget* campo)
{
    if (const auto* arquivo = qobject_cast<const TFilenameEdit*>(campo))
        return arquivo->text();
    if (const auto* lista = qobject_cast<const QComboBox*>(campo))
        return lista->currentText();
    return static_cast<const QLineEdit*>(campo)->text();
}

void PoeTexto(QWidget* campo, const QString& texto)
{
    if (auto* arquivo = qobject_cast<TFilenameEdit*>(campo)) {
        arquivo->setText(texto);
    } else if (auto* lista = qobject_cast<QComboBox*>(campo)) {
        // The runner reads the option without regard to case, and an empty one
        // as the first. A text it does not know stays as it was read, so the
        // save's check names it instead of a silent change.
        int i = texto.isEmpty() ? 0 : lista->findText(texto.trimmed(), Qt::MatchFixedString);
        if (i < 0) {
            lista->addItem(texto);
            i = lista->count() - 1;
        }
        lista->setCurrentIndex(i);
    } else {
        auto* edit = static_cast<QLineEdit*>(campo);
        edit->setText(texto);
        // A value longer than its box shows its start (the scheme of a URL, the
        // root of a path), not its end.
        edit->setCursorPosition(0);
    }
}

// Set on a password field whose stored bytes an editor changed, until the user
// types in it: what the field holds is then no password to store.
const char* const AlteradaFora = "alteradaFora";
const char* const DigiteDeNovo = "alterada fora do Zozedad: digite-a de novo";

// Set on a number box once the user changes it: a count the file held as no
// count (Configuracao::ValoresRecusados) is replaced by what the box shows only
// then, never by the default the box was filled with.
const char* const NumeroDigitado = "numeroDigitado";

// Set on the field of a further database's setting that shows Sistema's value.
const char* const Herdada = "herdado";
const char* const DicaHerdado = "Valor herdado de Sistema: alterá-lo o torna próprio desta base "
                                "(botão direito: \"Usar o valor de Sistema\" volta a herdá-lo).";

template <class M>
using TipoDoMembro = typename std::remove_cvref_t<M>::Tipo;

// Every field, in Tab order: the general ones, each destination's, the notices'.
const std::vector<CampoJanela>& Campos()
{
    static const std::vector<CampoJanela> todos = [] {
        std::vector<CampoJanela> v(std::begin(CamposGerais), std::end(CamposGerais));
        for (const DeclaracaoDestino& destino : DeclaracoesDosDestinos()) {
            const std::span<const CampoJanela> linhas = destino.campos();
            v.insert(v.end(), linhas.begin(), linhas.end());
        }
        v.insert(v.end(), std::begin(CamposAvisos), std::end(CamposAvisos));
        return v;
    }();
    return todos;
}

}  // namespace

std::span<const CampoJanela> CamposDaJanela() { return Campos(); }
std::span<const AbaJanela> AbasDaJanela()
{
    static const std::vector<AbaJanela> abas = [] {
        std::vector<AbaJanela> v{AbaDetalhes};
        for (const bool depois : {false, true}) {
            for (const DeclaracaoDestino& d : DeclaracoesDosDestinos())
                if (d.aba.depoisDosAvisos == depois)
                    v.push_back({d.aba.aba.nome, d.aba.titulo});
            if (!depois)
                v.push_back(AbaAvisos);
        }
        return v;
    }();
    return abas;
}

int IndiceDaAba(AbaConfiguracao aba)
{
    const std::span<const AbaJanela> abas = AbasDaJanela();
    for (size_t i = 0; i < abas.size(); ++i)
        if (std::strcmp(abas[i].nome, aba.nome) == 0)
            return int(i);
    return -1;
}

TFm_Principal::TFm_Principal(const QString& arquivoConfig, const QString& pastaPrograma, QWidget* parent)
    : TFm_Principal(ContextoDaMaquina(pastaPrograma, arquivoConfig), parent)
{
}

TFm_Principal::TFm_Principal(const ContextoZozedad& contexto, QWidget* parent)
    : QWidget(parent), SelecionaPasta(SelecionaPastaPadrao), contexto_(contexto), arquivoConfig_(contexto.arquivoConfiguracao)
{
    setObjectName(QStringLiteral("Fm_Principal"));
    const QString& pasta = contexto_.pastaPrograma;
    setWindowTitle(QStringLiteral("Zozedad Backup - ") + QLatin1String(EnderecoFabricante));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    QWidget* bancos = MontaBancos();
    abas = Nomeado(new QTabWidget(this), "abas");
    MontaCampos();

    BtSalvar = Nomeado(new QPushButton(QStringLiteral("&Salvar configurações"), this), "BtSalvar");
    BtSalvar->setIcon(Icone(QStringLiteral("document-save"), QStyle::SP_DialogSaveButton));
    BtRestaurar = Nomeado(new QPushButton(QStringLiteral("&Restaurar backup"), this), "BtRestaurar");
    BtRestaurar->setIcon(Icone(QStringLiteral("document-revert"), QStyle::SP_BrowserReload));
    for (QPushButton* b : {BtSalvar, BtRestaurar}) {
        b->setAutoDefault(true);
        b->setIconSize(QSize(24, 24));
        b->setMinimumHeight(40);
    }
    connect(BtSalvar, &QPushButton::clicked, this, &TFm_Principal::SalvaConfiguracao);
    connect(BtRestaurar, &QPushButton::clicked, this, &TFm_Principal::AbreRestauracao);
    PainelExecucao = new TPainelExecucao(pasta, contexto_.executor, this);
    // The run reads CONFIG.ini: a database not saved yet is not there.
    PainelExecucao->Banco = [this]() -> TPainelExecucao::BancoDaExecucao {
        if (pendente_)
            return {banco_, QStringLiteral("A base %1 ainda não foi salva: salve as configurações antes de executar o backup.")
                                .arg(banco_)};
        return {banco_, {}};
    };
    BtHistorico = Nomeado(new QPushButton(QStringLiteral("&Histórico"), this), "BtHistorico");
    BtHistorico->setIcon(Icone(QStringLiteral("document-open-recent"), QStyle::SP_FileDialogDetailedView));
    BtHistorico->setAutoDefault(true);
    BtHistorico->setIconSize(QSize(24, 24));
    BtHistorico->setMinimumHeight(40);
    connect(BtHistorico, &QPushButton::clicked, this, &TFm_Principal::AbreHistorico);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtSalvar);
    botoes->addWidget(BtRestaurar);
    botoes->addWidget(PainelExecucao->BtExecutarAgora);
    botoes->addWidget(BtHistorico);
    auto* janela = new QVBoxLayout(this);
    janela->addWidget(bancos);
    janela->addWidget(abas);
    janela->addWidget(PainelExecucao);
    janela->addLayout(botoes);
    // The window keeps the size its contents need: no resizing, no maximising.
    janela->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order: the fields of each tab (a field's button after its box),
    // then the two buttons.
    QList<QWidget*> ordem{abas};
    for (const CampoMontado& m : campos_) {
        ordem << m.campo;
        if (m.botao)
            ordem << m.botao;
        if (m.confirmacao)
            ordem << m.confirmacao;
    }
    ordem << BtSalvar << BtRestaurar << PainelExecucao->BtExecutarAgora;
    ordem << BtHistorico;
    // The list of databases last, though it stands on top: Tab from the last
    // button wraps round to it, and the fields keep the order they always had.
    ordem << LstBancos << BtAdicionarBanco << BtDuplicarBanco << BtRenomearBanco << BtRemoverBanco;
    for (qsizetype i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);

    // The restore window takes the settings as the boxes hold them when it needs
    // them, saved or not.
    Fm_Recupera = new TFm_Recupera([this] { return ValoresDosCampos(); }, pasta, this);
    Fm_Recupera->DefineArquivoConfiguracao(arquivoConfig_);
    Fm_Recupera->DefineDestinos(contexto_.destinos);
    Fm_Historico = new TFm_Historico([this] { return ValoresDosCampos(); }, pasta, this);
    Fm_Historico->Agora = contexto_.agora;
    MontaBotoesTeste(this);
    CarregaConfiguracao();
}

TFm_Principal::~TFm_Principal() = default;

namespace {

// Each database's instance, times and points' interval as the file holds them
// now: what a schedule is made of, compared to tell whether a write changed it.
QStringList AgendasGravadas(const QString& arquivo)
{
    QStringList agendas;
    for (const AgendaDoBanco& a : AgendasDoArquivo(arquivo)) {
        QStringList horas;
        for (const QTime& h : a.horarios)
            horas << h.toString(QStringLiteral("HH:mm"));
        agendas << a.instancia + QLatin1Char('=') + horas.join(QLatin1Char(',')) + QLatin1Char('/')
                + QString::number(a.pontos);
    }
    return agendas;
}

}

void TFm_Principal::MontaCampos()
{
    std::vector<QVBoxLayout*> colunas;
    for (const AbaJanela& a : AbasDaJanela()) {
        QWidget* pagina = Nomeado(new QWidget, a.nome);
        abas->addTab(pagina, QString::fromUtf8(a.titulo));
        colunas.push_back(new QVBoxLayout(pagina));
    }

    std::optional<Grupo> grupo;
    const CampoJanela* anterior = nullptr;
    for (const CampoJanela& c : Campos()) {
        const int aba = IndiceDaAba(c.aba);
        if (!anterior || anterior->aba != c.aba || std::strcmp(anterior->grupo, c.grupo) != 0)
            grupo.emplace(abas->widget(aba), colunas[aba], QString::fromUtf8(c.grupo));
        anterior = &c;

        const QString legenda = QString::fromUtf8(c.legenda);
        const QString dica = QString::fromUtf8(c.dica);
        CampoMontado m{&c, MembroDe(c), nullptr, nullptr};
        switch (c.tipo) {
        case TipoCampo::Texto: m.campo = grupo->Campo(legenda, Nomeado(new QLineEdit, c.nome), dica); break;
        case TipoCampo::Senha: m.campo = grupo->Campo(legenda, Nomeado(Senha(), c.nome), dica); break;
        case TipoCampo::Arquivo:
            m.campo = grupo->Campo(legenda, Nomeado(new TFilenameEdit(QString::fromUtf8(c.filtro)), c.nome), dica);
            break;
        case TipoCampo::Pasta: {
            m.botao = BotaoPasta(QLatin1String(c.botao));
            QLineEdit* edit = grupo->Campo(legenda, Nomeado(new QLineEdit, c.nome), dica, m.botao);
            m.campo = edit;
            connect(m.botao, &QPushButton::clicked, this,
                    [this, edit, sufixo = QString::fromUtf8(c.titulo)] { EscolhePasta(sufixo, edit); });
            break;
        }
        case TipoCampo::Numero: {
            auto* numero = Nomeado(new QSpinBox, c.nome);
            numero->setRange(c.naoNegativo ? 0 : std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            QFont negrito = numero->font();
            negrito.setBold(true);
            numero->setFont(negrito);
            m.campo = grupo->Campo(legenda, numero, dica);
            break;
        }
        case TipoCampo::Marca:
            m.campo = grupo->Campo(QString(), Nomeado(new QCheckBox(legenda), c.nome), dica);
            break;
        case TipoCampo::Lista: {
            auto* lista = Nomeado(new QComboBox, c.nome);
            lista->addItems(QString::fromUtf8(c.opcoes).split(QLatin1Char('|')));
            m.campo = grupo->Campo(legenda, lista, dica);
            break;
        }
        case TipoCampo::SenhaConfirmada: {
            // The password box with its "Show" button, the box it is typed in
            // again, and the sentence, hidden until the password changes.
            m.botao = Nomeado(new QPushButton(QStringLiteral("Mostrar")), c.botao);
            m.botao->setCheckable(true);
            m.botao->setAutoDefault(true);
            m.botao->setToolTip(QStringLiteral("Mostra ou oculta os caracteres da senha."));
            m.campo = grupo->Campo(legenda, Nomeado(Senha(), c.nome), dica, m.botao);
            m.confirmacao = grupo->Campo(QString::fromUtf8(LegendaConfirmacao), Senha(),
                                         QStringLiteral("Digite a mesma senha outra vez."));
            m.confirmacao->setObjectName(QStringLiteral("EdConfirma") + QLatin1String(c.chave));
            m.aviso = grupo->Campo(QString(), new QLabel(QString::fromUtf8(AvisoSenhaArquivo)), QString());
            m.aviso->setObjectName(QStringLiteral("LbAviso") + QLatin1String(c.chave));
            m.aviso->setWordWrap(true);
            m.aviso->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
            m.aviso->hide();
            LigaSenhaConfirmada(m);
            break;
        }
        case TipoCampo::Guardado: {
            m.botao = Nomeado(new QPushButton(QString::fromUtf8(c.titulo)), c.botao);
            m.botao->setAutoDefault(true);
            QLineEdit* edit = grupo->Campo(legenda, Nomeado(new QLineEdit, c.nome), dica, m.botao);
            edit->setReadOnly(true);
            m.campo = edit;
            connect(m.botao, &QPushButton::clicked, edit, &QLineEdit::clear);
            break;
        }
        }
        if (std::holds_alternative<CampoDe<QByteArray>>(m.membro)) {
            // Typing in it is what takes a password off the list of the changed.
            auto* edit = static_cast<QLineEdit*>(m.campo);
            connect(edit, &QLineEdit::textEdited, edit, [edit] {
                edit->setProperty(AlteradaFora, false);
                edit->setPlaceholderText(QString());
            });
        }
        campos_.push_back(m);
    }
    for (QVBoxLayout* c : colunas)
        c->addStretch();

    // What the operator changes in a field makes its key the chosen database's
    // own; the window's own filling (preenchendo_) does not.
    for (size_t i = 0; i < campos_.size(); ++i) {
        const CampoMontado& m = campos_[i];
        const auto alterado = [this, i] {
            if (!preenchendo_)
                Alterado(campos_[i]);
        };
        QWidget* alvo = m.campo;
        if (auto* arquivo = qobject_cast<TFilenameEdit*>(m.campo)) {
            alvo = arquivo->Edit();
            connect(arquivo->Edit(), &QLineEdit::textChanged, this, alterado);
        } else if (auto* edit = qobject_cast<QLineEdit*>(m.campo)) {
            connect(edit, &QLineEdit::textChanged, this, alterado);
        } else if (auto* numero = qobject_cast<QSpinBox*>(m.campo)) {
            connect(numero, &QSpinBox::valueChanged, this, alterado);
            connect(numero, &QSpinBox::valueChanged, this, [this, numero] {
                if (!preenchendo_)
                    numero->setProperty(NumeroDigitado, true);
            });
        } else if (auto* marca = qobject_cast<QCheckBox*>(m.campo)) {
            connect(marca, &QCheckBox::toggled, this, alterado);
        } else if (auto* lista = qobject_cast<QComboBox*>(m.campo)) {
            connect(lista, &QComboBox::currentIndexChanged, this, alterado);
        }
        alvo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(alvo, &QWidget::customContextMenuRequested, this,
                [this, i, alvo](const QPoint& onde) { MenuDoCampo(campos_[i], alvo, onde); });
    }
}

// What a SenhaConfirmada row does: the button shows or hides both boxes'
// characters, and the sentence stands while the password typed is not the one
// saved (MostraAvisoSenhaArquivo).
void TFm_Principal::LigaSenhaConfirmada(const CampoMontado& m)
{
    auto* senha = static_cast<QLineEdit*>(m.campo);
    connect(m.botao, &QPushButton::toggled, this, [senha, confirmacao = m.confirmacao, botao = m.botao](bool mostra) {
        const QLineEdit::EchoMode modo = mostra ? QLineEdit::Normal : QLineEdit::Password;
        senha->setEchoMode(modo);
        confirmacao->setEchoMode(modo);
        botao->setText(mostra ? QStringLiteral("Ocultar") : QStringLiteral("Mostrar"));
    });
    const auto membro = std::get<CampoDe<QByteArray>>(m.membro);
    connect(senha, &QLineEdit::textChanged, this, [this, membro, aviso = m.aviso](const QString& texto) {
        aviso->setVisible(MostraAvisoSenhaArquivo(membro(lidos_), ParaTextoLocal(texto)));
    });
}

QWidget* TFm_Principal::Campo(QLatin1StringView chave) const
{
    for (const CampoMontado& m : campos_)
        if (chave == QLatin1StringView(m.linha->chave))
            return m.campo;
    return nullptr;
}

void TFm_Principal::CarregaConfiguracao()
{
    PreparaCampos(this);
    abas->setCurrentIndex(0);

    // The version --version tells, as the runner's window does.
    setWindowTitle(windowTitle() + QStringLiteral(" - v.") + VersaoDoPrograma());

    agendasAplicadas_ = AgendasGravadas(arquivoConfig_);
    // Sistema first, as the runs take the databases.
    pendente_ = false;
    PreencheLista(QString());
    MostraBanco(QString());
    // The window opens on the first field, ready for typing.
    campos_.front().campo->setFocus();
    // A file that is there but cannot be read shows every default: said as soon
    // as the window is up, before anyone saves them over the real settings.
    if (const QString erro = ErroDeLeitura(arquivoConfig_); !erro.isEmpty())
        QTimer::singleShot(0, this, [erro] {
            Confirma(erro + QStringLiteral("\rOs valores mostrados são os padrões, não as configurações gravadas."),
                     QString::fromUtf8(OpcaoVerificar), QString());
        });
}

void TFm_Principal::MostraBanco(const QString& banco)
{
    banco_ = banco;
    pendente_ = false;
    lidos_ = LeConfiguracao({arquivoConfig_, banco});
    proprias_.clear();
    if (!banco.isEmpty()) {
        for (const QString& chave : ChavesDoBanco({arquivoConfig_, banco}))
            proprias_.insert(chave);
        // A further database's own database file is never Sistema's: the runs
        // would back up one database twice under two names.
        proprias_.insert(QStringLiteral("Origem"));
    }
    ConcluiMostra();
}

void TFm_Principal::ConcluiMostra()
{
    sistema_ = banco_.isEmpty() ? lidos_ : LeConfiguracao(arquivoConfig_);
    preenchendo_ = true;
    MostraValores(lidos_);
    for (const CampoMontado& m : campos_)
        if (qobject_cast<QSpinBox*>(m.campo))
            m.campo->setProperty(NumeroDigitado, false);
    // A password an editor changed comes empty, marked, and is named as soon as
    // the window is up: its bytes are no password anybody typed.
    for (const CampoMontado& m : campos_) {
        const bool alterada = std::holds_alternative<CampoDe<QByteArray>>(m.membro)
            && lidos_.SenhasAlteradas.contains(QLatin1StringView(m.linha->chave));
        auto* edit = qobject_cast<QLineEdit*>(m.campo);
        if (edit && std::holds_alternative<CampoDe<QByteArray>>(m.membro)) {
            edit->setProperty(AlteradaFora, alterada);
            edit->setPlaceholderText(alterada ? QString::fromUtf8(DigiteDeNovo) : QString());
        }
        if (!alterada)
            continue;
        edit->clear();
        if (m.confirmacao)
            m.confirmacao->clear();
    }
    preenchendo_ = false;
    if (!lidos_.SenhasAlteradas.isEmpty())
        QTimer::singleShot(0, this, [texto = TextoSenhasAlteradas(lidos_.SenhasAlteradas)] {
            Confirma(texto + QStringLiteral("\rO campo de cada uma está vazio; as configurações só são salvas depois "
                                            "que ela for digitada de novo."),
                     QString::fromUtf8(OpcaoVerificar), QString());
        });
    for (const CampoMontado& m : campos_)
        MarcaHeranca(m);
    // What edits are told from (HaAlteracoes).
    mostrados_ = ValoresDosCampos();
    propriasLidas_ = proprias_;
    MostraProximaExecucao();
    BtRenomearBanco->setEnabled(!banco_.isEmpty());
    BtRemoverBanco->setEnabled(!banco_.isEmpty());
    BtDuplicarBanco->setEnabled(!pendente_);
}

bool TFm_Principal::HaAlteracoes() const
{
    return pendente_ || proprias_ != propriasLidas_ || !(ValoresDosCampos() == mostrados_);
}

bool TFm_Principal::Herdado(QLatin1StringView chave) const
{
    QWidget* campo = Campo(chave);
    return campo && campo->property(Herdada).toBool();
}

void TFm_Principal::MarcaHeranca(const CampoMontado& m)
{
    const QLatin1StringView chave(m.linha->chave);
    const bool herdado = !banco_.isEmpty() && !proprias_.contains(chave);
    m.campo->setProperty(Herdada, herdado);
    // Grey text, the colour of what cannot be changed here: it is changed on
    // Sistema. The focus colouring (CamposFoco) paints the field's background
    // only, so the two never undo each other.
    const QPalette::ColorRole papel = qobject_cast<QCheckBox*>(m.campo) ? QPalette::WindowText : QPalette::Text;
    QList<QWidget*> textos{m.campo};
    if (auto* arquivo = qobject_cast<TFilenameEdit*>(m.campo))
        textos = {arquivo->Edit()};
    if (m.confirmacao)
        textos << m.confirmacao;
    for (QWidget* w : textos) {
        QPalette cores = w->palette();
        const QPalette padrao = QApplication::palette(w);
        cores.setColor(papel, herdado ? padrao.color(QPalette::Disabled, papel) : padrao.color(QPalette::Active, papel));
        w->setPalette(cores);
    }
    QString dica = QString::fromUtf8(m.linha->dica);
    if (herdado)
        dica += (dica.isEmpty() ? QString() : QStringLiteral("\n\n")) + QString::fromUtf8(DicaHerdado);
    m.campo->setToolTip(dica);
}

void TFm_Principal::Alterado(const CampoMontado& m)
{
    if (banco_.isEmpty() || proprias_.contains(QLatin1StringView(m.linha->chave)))
        return;
    proprias_.insert(QLatin1String(m.linha->chave));
    MarcaHeranca(m);
}

void TFm_Principal::HerdaDeSistema(QLatin1StringView chave)
{
    if (banco_.isEmpty() || chave == QLatin1StringView("Origem"))
        return;
    for (const CampoMontado& m : campos_) {
        if (chave != QLatin1StringView(m.linha->chave))
            continue;
        proprias_.remove(QLatin1String(m.linha->chave));
        const bool preenchia = std::exchange(preenchendo_, true);
        MostraValor(m, sistema_);
        if (auto* edit = qobject_cast<QLineEdit*>(m.campo); edit && std::holds_alternative<CampoDe<QByteArray>>(m.membro)) {
            // Sistema's password as Sistema has it: one an editor changed there
            // stays to be typed again.
            const bool alterada = sistema_.SenhasAlteradas.contains(chave);
            edit->setProperty(AlteradaFora, alterada);
            edit->setPlaceholderText(alterada ? QString::fromUtf8(DigiteDeNovo) : QString());
            if (alterada) {
                edit->clear();
                if (m.confirmacao)
                    m.confirmacao->clear();
            }
        }
        preenchendo_ = preenchia;
        MarcaHeranca(m);
    }
}

void TFm_Principal::MenuDoCampo(const CampoMontado& m, QWidget* alvo, const QPoint& onde)
{
    // A text box keeps its own menu (cut, copy, paste); the action joins it.
    auto* edit = qobject_cast<QLineEdit*>(alvo);
    std::unique_ptr<QMenu> menu(edit ? edit->createStandardContextMenu() : new QMenu(this));
    if (!banco_.isEmpty()) {
        if (!menu->isEmpty())
            menu->addSeparator();
        QAction* herda = menu->addAction(QStringLiteral("Usar o valor de Sistema"));
        herda->setObjectName(QStringLiteral("AcHerdar"));
        herda->setEnabled(!Herdado(QLatin1StringView(m.linha->chave))
                          && std::strcmp(m.linha->chave, "Origem") != 0);
        const char* chave = m.linha->chave;
        connect(herda, &QAction::triggered, this, [this, chave] { HerdaDeSistema(QLatin1StringView(chave)); });
    }
    if (!menu->isEmpty())
        menu->exec(alvo->mapToGlobal(onde));
}

QStringList TFm_Principal::ChavesAGravar() const
{
    QStringList chaves;
    for (const QString& chave : NomesDasChaves())
        if (proprias_.contains(chave))
            chaves << chave;
    return chaves;
}

void TFm_Principal::MostraProximaExecucao()
{
    const QString proxima = contexto_.proximaExecucao && !pendente_ ? contexto_.proximaExecucao(banco_) : QString();
    LbProximaExecucao->setText(proxima.isEmpty() ? QString() : QStringLiteral("Próxima execução: ") + proxima);
    LbProximaExecucao->setVisible(!proxima.isEmpty());
}

void TFm_Principal::MostraValores(const Configuracao& c, const Configuracao* antes)
{
    const bool preenchia = std::exchange(preenchendo_, true);
    for (const CampoMontado& m : campos_)
        if (!antes || std::visit([&](auto membro) { return !(membro(*antes) == membro(c)); }, m.membro))
            MostraValor(m, c);
    preenchendo_ = preenchia;
}

void TFm_Principal::MostraValor(const CampoMontado& m, const Configuracao& c)
{
    std::visit(
        [&](auto membro) {
            using Tipo = TipoDoMembro<decltype(membro)>;
            if constexpr (std::is_same_v<Tipo, QString>)
                PoeTexto(m.campo, membro(c));
            else if constexpr (std::is_same_v<Tipo, QByteArray>) {
                PoeTexto(m.campo, DeTextoLocal(membro(c)));
                // What was read needs no second typing.
                if (m.confirmacao)
                    m.confirmacao->setText(DeTextoLocal(membro(c)));
            } else if constexpr (std::is_same_v<Tipo, int>)
                static_cast<QSpinBox*>(m.campo)->setValue(membro(c));
            else
                static_cast<QCheckBox*>(m.campo)->setChecked(membro(c));
        },
        m.membro);
}

Configuracao TFm_Principal::ValoresDosCampos() const
{
    // A key without a row keeps what was read.
    Configuracao c = lidos_;
    for (const CampoMontado& m : campos_)
        std::visit(
            [&](auto membro) {
                using Tipo = TipoDoMembro<decltype(membro)>;
                if constexpr (std::is_same_v<Tipo, QString>)
                    membro(c) = TextoDe(m.campo);
                else if constexpr (std::is_same_v<Tipo, QByteArray>) {
                    membro(c) = ParaTextoLocal(TextoDe(m.campo));
                    // Still listed when not typed again: the save then leaves
                    // the file's lines alone, whatever the box holds.
                    if (!m.campo->property(AlteradaFora).toBool())
                        c.SenhasAlteradas.removeAll(QLatin1StringView(m.linha->chave));
                } else if constexpr (std::is_same_v<Tipo, int>) {
                    membro(c) = static_cast<const QSpinBox*>(m.campo)->value();
                    // Still refused until a number is typed: the save names it.
                    if (m.campo->property(NumeroDigitado).toBool())
                        c.ValoresRecusados.removeIf(
                            [&](const ValorRecusado& v) { return v.chave == QLatin1StringView(m.linha->chave); });
                } else
                    membro(c) = static_cast<const QCheckBox*>(m.campo)->isChecked();
            },
            m.membro);
    return c;
}

void TFm_Principal::SalvaConfiguracao()
{
    Configuracao c = ValoresDosCampos();
    const Configuracao digitados = c;
    // Checked as they will be stored: a path pasted in quotes is checked without
    // them, and a box holding only "" is empty.
    NormalizaConfiguracao(c);
    std::optional<FalhaValidacao> falha;
    for (const CampoMontado& m : campos_)
        if (m.confirmacao && !falha)
            falha = ValidaConfirmacao(m.linha->aba, m.linha->chave, QString::fromUtf8(m.linha->legenda),
                                      ParaTextoLocal(TextoDe(m.campo)), ParaTextoLocal(m.confirmacao->text()));
    if (!falha)
        falha = ValidaConfiguracao(c);
    if (falha) {
        for (const CampoMontado& m : campos_)
            if (std::strcmp(m.linha->chave, falha->chave) == 0) {
                // A field on a hidden tab cannot take the focus: the tab first.
                abas->setCurrentIndex(IndiceDaAba(m.linha->aba));
                m.campo->setFocus();
            }
        Confirma(falha->mensagem, QString::fromUtf8(OpcaoVerificar), QString());
        return;
    }
    // Two databases whose archives would share names in one place: said as the
    // other checks are, and nothing is written.
    if (const std::optional<Falha> colisao = ColisaoAoSalvar(arquivoConfig_, contexto_.pastaPrograma, c)) {
        Confirma(colisao->texto(), QString::fromUtf8(OpcaoVerificar), QString());
        return;
    }

    // The passwords stay in clear in their boxes: the file layer scrambles them
    // on their way out, so a save that fails and is tried again never scrambles
    // a scrambled text.
    // Sistema holds every shared key; a further database, only its own.
    const Resultado<> gravou =
        banco_.isEmpty() ? GravaConfiguracao(arquivoConfig_, c) : GravaChavesDoBanco(arquivoConfig_, c, ChavesAGravar());
    // The boxes show what was (or was meant to be) stored: ":" and separators.
    // Only those: a box the save did not change keeps what was typed.
    MostraValores(c, &digitados);
    if (!gravou) {
        // Nothing typed is lost: the window stays open for another try.
        Confirma(QStringLiteral("Configurações NÃO foram salvas.\r%1").arg(gravou.falha().texto()), QString::fromUtf8(OpcaoVerificar),
                 QString());
        return;
    }
    lidos_ = c;
    pendente_ = false;
    AtualizaAgendamento();
    close();
}

void TFm_Principal::AtualizaAgendamento()
{
    const QStringList agendas = AgendasGravadas(arquivoConfig_);
    if (!contexto_.agenda || agendas == agendasAplicadas_)
        return;
    agendasAplicadas_ = agendas;
    const ResultadoAgendamento r = contexto_.agenda();
    QStringList linhas = TextoDoAgendamento(r);
    for (const Falha& f : r.falhas)
        linhas << f.texto();
    const QString texto = QStringLiteral("Horários das bases:\r") + linhas.join(QLatin1Char('\r'));
    if (r.feito())
        Informa(texto, QStringLiteral("&OK"));
    else
        Confirma(texto, QString::fromUtf8(OpcaoVerificar), QString());
    MostraProximaExecucao();
}

void TFm_Principal::AbreRestauracao()
{
    if (Confirma(QStringLiteral("ATENÇÃO! Está rotina irá DESTRUIR a base existente, sobrepondo com a base recuperada de um backup."),
                 QStringLiteral("&Ok, entendi."), QStringLiteral("&Revisar processo."))
        == RespostaDialogo::Opcao1) {
        Fm_Recupera->show();
        Fm_Recupera->raise();
        Fm_Recupera->activateWindow();
    }
}

void TFm_Principal::AbreHistorico()
{
    // Not modal: the settings stay at hand while the history is read.
    Fm_Historico->Mostra();
}

void TFm_Principal::EscolhePasta(const QString& sufixo, QLineEdit* edit)
{
    const QString caminho = SelecionaPasta(this, QStringLiteral("Informe pasta ") + sufixo);
    if (!caminho.isEmpty())
        edit->setText(caminho);
}

bool TFm_Principal::TrataTecla(int tecla) { return EnterComoTab(this, tecla); }

void TFm_Principal::keyPressEvent(QKeyEvent* evento)
{
    // Buttons take Enter themselves (they press); the fields pass it up to here.
    if (!TrataTecla(evento->key()))
        QWidget::keyPressEvent(evento);
}

void TFm_Principal::closeEvent(QCloseEvent* evento)
{
    if (!PainelExecucao->PodeFechar()) {
        evento->ignore();
        return;
    }
    // Closing the settings window ends the program, the restore window with it.
    Fm_Recupera->close();
    Fm_Historico->close();
    QWidget::closeEvent(evento);
}
