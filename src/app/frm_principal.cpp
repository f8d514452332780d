/*
 * Builds the main window in code and opens the program's screens, either as MDI children or as
 * modal dialogs. One table of button rows drives it: the bar is made from the rows, a row is
 * enabled if the registry knows its class, and a click goes through clique to AbreTela or to a
 * handler of its own. A screen with a running export marks its widget with the kPropriedadeTarefa
 * property, and this window never acts over such a run. It asks the run to stop, keeps the request
 * in botaoPendente_, fecharPendente_ or encerrando_, and polls with the pendencias_ timer until
 * verificaPendencias can carry it out. The database is first touched in FormShow, which is queued
 * by the first show event and not by the constructor.
 */
#include "frm_principal.h"

#include "app/group_bar.h"
#include "app/relatorio_erro.h"
#include "app/screen_registry.h"
#include "app/startup_checks.h"
#include "app/status_panes.h"
#include "common/edit_mode.h"
#include "controls/ev_focus_color.h"
#include "controls/ev_xp_style.h"
#include "controls/tcolor.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_error.h"
#include "platform/report/report.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

using A = TFrmPrincipalMS8_Ordax::Abertura;

const QString TFrmPrincipalMS8_Ordax::EnderecoAnalisador =
    QStringLiteral("https://www.tce.ms.gov.br/saepc/principal.jsp");
// Replaces a button's own hint when the registry has no class for it, so the user learns why it is
// disabled.
const QString TFrmPrincipalMS8_Ordax::TelaIndisponivel =
    QStringLiteral("Esta tela ainda não está disponível.");

// The position in this list is the group number. The first value of each Botoes() row,
// kAlturasGrupos and the groups that FormShow closes all count by it, so inserting or moving a
// name means changing those too.
const QStringList& TFrmPrincipalMS8_Ordax::Grupos() {
    static const QStringList grupos{QStringLiteral("ORDAX"), QStringLiteral("Configurações"),
                                    QStringLiteral("Cadastros"), QStringLiteral("Relatórios")};
    return grupos;
}

// A row holds group, object name, caption, hint, screen class, way of opening and whether
// AjustaTabelas runs first. The vector is static and constant, so its rows never move: the click
// handlers keep references to them and botaoPendente_ keeps a pointer. Object names must be
// unique, because botao() and clique find rows by them. A new Especial row needs its own branch in
// clique, since AbreTela opens nothing for that kind.
const std::vector<TFrmPrincipalMS8_Ordax::Botao>& TFrmPrincipalMS8_Ordax::Botoes() {
    static const std::vector<Botao> botoes{
        {0, "btnGerar", "  Gerar TXT", "", "TFrmGeraOrdax", A::FilhoMdi, true},
        {0, "btnErros", "Log de Erros", "", "", A::Especial, false},
        {0, "BtnAnalisador", "Analisador Web", "", "", A::Especial, false},
        {1, "btnEntidades", "Entidades", "", "TFrmEntidade", A::FilhoMdi, true},
        {1, "btnResponsaveis", "Responsáveis", "", "TFrmCadResponsavel", A::ModalGlobal, false},
        {1, "BtnMunicOrgao", "Município / Órgão", "", "TFrmMunicipio", A::ModalProprio, false},
        {1, "BtnFichaExtra", "Ficha Extra", "", "TFrmExtraConfig", A::ModalGlobal, true},
        {1, "BtnConfigRec", "Config. Receitas", "", "TFrmConfigReceita", A::FilhoMdi, false},
        {1, "btnCategEconomica", "Categ. Econ de Restos a Pagar", "", "TFrmCatec2012", A::ModalGlobal, false},
        {1, "BtnAlteraOrgao", "Alterar Orgão/Unid.", "", "TFrmAltOrgUnid", A::ModalProprio, false},
        {1, "btnDotacao", "Dotações", "", "TFrmDotacao", A::ModalGlobal, false},
        {1, "btnFonteRecurso", " Fonte Recurso", "Fonte de Recurso", "TFrmConfigFonteRecurso", A::FilhoMdi,
         false},
        {1, "btnDevolucaoDuodecimo", "Devolução Duod./Transf.", "Devolução de Duodécimo",
         "TFrmConfigDevolucaoDuodecimo", A::FilhoMdi, false},
        {2, "btnCompletarLicitacao", "Licitação no Emp.", "", "TFrmCompletarLicitacao", A::ModalGlobal,
         false},
        {2, "btnDecretoPregao", "Decreto Pregão", "", "TFrmCadDecretoPregao", A::ModalProprio, false},
        {2, "btnPublicLic", "Publicações Lic.", "", "TFrmCadPublicLic", A::ModalProprio, false},
        {2, "btnConfigVinculo", "Vínculo com o Balanço Geral", "", "TFrmConfigVinculo", A::ModalGlobal,
         false},
        {2, "btnLiqRestos", "Liq.Restos", "", "TFrmCadLiqRestos", A::ModalProprio, false},
        {2, "btnVerificarContas", "Verificar Contas", "", "TFrmVerificarContaCorrente", A::ModalGlobal,
         false},
        {2, "btnCompararContas", "Comparar Contas", "", "TFrmCompararContaBancaria", A::ModalGlobal, false},
        {2, "btnPcasp", "PCASP", "", "TFrmPcasp", A::ModalGlobal, false},
        {2, "BtnVerificarLiq", "Verificar Liquidações", "", "TFrmVerifLiq", A::ModalProprio, false},
        {2, "BtnFonteConta", "Implantação de Bancos por Fonte de Recurso", "", "TFrmCadFonteConta",
         A::ModalGlobal, false},
        {2, "btnCadExtra", "Extras Inválidos", "", "TFrmCadExtra", A::ModalProprio, false},
        {2, "btnControleDocumentos", "Controle de Documentos", "", "TFrmControleDocumento", A::ModalProprio,
         false},
        {2, "btnEnvio", "Controle de Envios", "", "TFrmCadTceEnvio", A::ModalGlobal, false},
        {3, "btnImpAnexos", "Impressão dos Anexos", "", "TFrmAnexos", A::FilhoMdiAnexos, false},
    };
    return botoes;
}

namespace {

// Heights run parallel to Grupos(): montaTela reads one for each name, so a group added there
// without a height here would read past the end of the array.
const int kAlturasGrupos[] = {152, 407, 535, 66};

// The black top panel: a banner drawn on the left, the year over it and the exit button.
class PainelTopo : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        QLinearGradient g(0, 0, 560, 0);
        // The gradient ends in black at pixel 560, the width of the filled strip, so it melts into
        // the black behind it however wide the panel is.
        g.setColorAt(0, QColor(0, 110, 110));
        g.setColorAt(0.75, QColor(0, 70, 70));
        g.setColorAt(1, Qt::black);
        p.fillRect(QRect(0, 0, 560, height()), g);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        // The dark copy is drawn first and 2 pixels right and down of the white one (20, 4 against
        // 18, 2), so it shows as a shadow behind it.
        p.setPen(QColor(0, 30, 30));
        p.drawText(QRect(20, 4, 300, 42), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ORDAX"));
        p.setPen(Qt::white);
        p.drawText(QRect(18, 2, 300, 42), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ORDAX"));
        QFont s(QStringLiteral("DejaVu Sans"));
        s.setPixelSize(12);
        p.setFont(s);
        p.setPen(QColor(200, 230, 230));
        p.drawText(QRect(20, 44, 400, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Prestação de Contas - TCE/MS"));
    }
};

// A white "power" sign for the exit button.
QIcon iconeSair() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(QRectF(8, 10, 32, 32), 125 * 16, -250 * 16);
    p.drawLine(QPointF(24, 5), QPointF(24, 24));
    return QIcon(pm);
}

// Message boxes while the program ends at the desktop's request: nobody is there to answer, so
// each box is written to the error output and taken as closed without a button.
class DialogosEncerramento : public ui::Dialogs {
  public:
    int show(const ui::MessageRequest& r) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(r.caption), qPrintable(r.text));
        return ui::mrNone;
    }
};

// Told when the error log or a modal screen is asked for during an export. A request for an MDI
// screen waits for the run to end instead.
const QString kTarefaEmAndamento = QStringLiteral(
    "A geração dos arquivos está em andamento.\rAguarde o seu término ou feche a janela da geração "
    "para cancelá-la.");

QFont fontePainel() {
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    return f;
}

}  // namespace

TFrmPrincipalMS8_Ordax::TFrmPrincipalMS8_Ordax(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmPrincipalMS8_Ordax"));
    setWindowTitle(QStringLiteral("ORDAX - 2014"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // Both callbacks can be replaced or emptied: the handlers test them before each call.
    AbreUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    ImprimeRelatorio = [this](report::Report& r) { r.preview(this); };
    montaTela();
    EvFocusColor1 = new controls::TEvFocusColor(this);
    EvFocusColor1->setObjectName(QStringLiteral("EvFocusColor1"));
    EvFocusColor1->setColor(controls::FromTColor(0x00C0DCC0));  // clMoneyGreen
    QFont realce(QStringLiteral("Tahoma"));
    realce.setPixelSize(11);
    EvFocusColor1->setFont(realce);
    EvXPStyle1 = controls::ColocaEvXPStyle(this);
    FormCreate();
    pendencias_ = new QTimer(this);
    // The timer is only configured here. aguardaTarefa starts it and verificaPendencias stops it,
    // so it ticks just while something is being waited for.
    pendencias_->setInterval(100);
    connect(pendencias_, &QTimer::timeout, this, [this] {
        EntregaComTratamento([this] {
            verificaPendencias();
            return true;
        });
    });
}

TFrmPrincipalMS8_Ordax::~TFrmPrincipalMS8_Ordax() = default;

void TFrmPrincipalMS8_Ordax::montaTela() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Top panel.
    auto* topo = new PainelTopo(central);
    topo->setObjectName(QStringLiteral("PnlTopo"));
    topo->setFixedHeight(71);
    QFont ano(QStringLiteral("Bookman Old Style"));
    ano.setStyleHint(QFont::Serif);
    ano.setPixelSize(37);
    ano.setBold(true);
    ano.setItalic(true);
    LabANO2 = new QLabel(topo);  // the black shadow, 3 pixels right and 5 lower
    LabANO2->setObjectName(QStringLiteral("LabANO2"));
    LabANO2->setFont(ano);
    LabANO2->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    LabANO2->setGeometry(243, 14, 200, 48);
    // Made after LabANO2, because siblings stack in the order they are created and the white year
    // has to lie over its shadow.
    LabANO1 = new QLabel(topo);
    LabANO1->setObjectName(QStringLiteral("LabANO1"));
    LabANO1->setFont(ano);
    LabANO1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LabANO1->setGeometry(240, 9, 200, 48);
    // The layout manages only the stretch and the exit button. The year labels stay out of it and
    // keep their fixed geometry, which is what lets them overlap.
    auto* th = new QHBoxLayout(topo);
    th->setContentsMargins(0, 0, 8, 0);
    th->addStretch(1);
    SpeedButton5 = new QToolButton(topo);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setText(QStringLiteral("Sair"));
    SpeedButton5->setProperty(kTagProperty, 99);
    SpeedButton5->setCursor(Qt::PointingHandCursor);
    SpeedButton5->setFixedSize(72, 50);
    SpeedButton5->setIcon(iconeSair());
    SpeedButton5->setIconSize(QSize(24, 24));
    SpeedButton5->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SpeedButton5->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-weight: bold; border: 1px solid #444; border-radius: 4px;"
        " background: #1a1a1a; } QToolButton:hover { background: #7a1010; }"));
    th->addWidget(SpeedButton5);
    connect(SpeedButton5, &QToolButton::clicked, this, [this] {
        EntregaComTratamento([this] {
            SpeedButton5Click();
            return true;
        });
    });
    v->addWidget(topo);

    // Left panel and MDI area.
    auto* meio = new QHBoxLayout;
    meio->setContentsMargins(0, 0, 0, 0);
    meio->setSpacing(0);
    auto* esquerda = new QWidget(central);
    esquerda->setObjectName(QStringLiteral("PnlEsquerda"));
    // This sets the minimum width too, and the std::max further down reads it back as the floor:
    // captions that need 260 pixels widen the panel to 260, while a need of 200 leaves it at 225.
    esquerda->setFixedWidth(225);
    auto* ev = new QVBoxLayout(esquerda);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->setSpacing(0);
    RzGroupBar1 = new app::GroupBar(esquerda);
    RzGroupBar1->setProperty(kTagProperty, 99);
    // Groups are added before the buttons, which refer to them by position.
    for (int g = 0; g < Grupos().size(); ++g) RzGroupBar1->addGroup(Grupos()[g], kAlturasGrupos[g]);
    for (const Botao& b : Botoes()) {
        QPushButton* w = RzGroupBar1->addButton(b.grupo, QString::fromLatin1(b.nome),
                                                QString::fromUtf8(b.legenda), QString::fromUtf8(b.dica));
        connect(w, &QPushButton::clicked, this, [this, &b] { clique(b); });
    }
    ev->addWidget(RzGroupBar1, 1);
    // Wider where the font needs it to show every caption whole.
    esquerda->setFixedWidth(std::max(esquerda->minimumWidth(), RzGroupBar1->larguraNecessaria()));
    auto* fornecedor = new QWidget(esquerda);
    fornecedor->setObjectName(QStringLiteral("PnlFornecedor"));
    fornecedor->setStyleSheet(
        QStringLiteral("#PnlFornecedor { background: black; } QLabel { color: #cfe8e8; }"));
    auto* fv = new QVBoxLayout(fornecedor);
    fv->setContentsMargins(8, 6, 8, 8);
    auto* logo =
        new QLabel(QStringLiteral("<span style='font-size:18px; font-weight:bold; color:#5fd0d0'>Q</span>"
                                  "<span style='font-size:14px; color:white'> Quentaro</span>"),
                   fornecedor);
    auto* nome = new QLabel(TDM::Fornecedor, fornecedor);
    auto* site = new QLabel(QStringLiteral("www.quentaro.com.br"), fornecedor);
    for (QLabel* l : {logo, nome, site}) {
        l->setAlignment(Qt::AlignCenter);
        fv->addWidget(l);
    }
    ev->addWidget(fornecedor);
    meio->addWidget(esquerda);
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setBackground(QColor(0x5a, 0x6e, 0x6e));
    meio->addWidget(mdi_, 1);
    v->addLayout(meio, 1);
    setCentralWidget(central);

    // Status bar.
    QStatusBar* sts = statusBar();
    sts->setObjectName(QStringLiteral("StsMain"));
    sts->setSizeGripEnabled(false);
    sts->setFont(fontePainel());
    sts->setStyleSheet(QStringLiteral("QStatusBar::item { border: 1px solid #a0a0a0; border-radius: 2px; }"));
    RzMarqueeStatus1 =
        new app::MarqueePane(QStringLiteral("Zeviziva du Zuzava zi Dudada vu Zavo Rorada Va Ziz"), 50, sts);
    RzMarqueeStatus1->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    RzMarqueeStatus1->setFixedWidth(147);
    Exerc = new QLabel(sts);
    Exerc->setObjectName(QStringLiteral("Exerc"));
    Exerc->setAlignment(Qt::AlignCenter);
    Exerc->setFixedWidth(66);
    RzClockStatus2 = new app::ClockPane(QStringLiteral("H:mm:ss"), 100, sts);
    RzClockStatus2->setObjectName(QStringLiteral("RzClockStatus2"));
    RzClockStatus2->setMinimumWidth(55);
    RzClockStatus1 = new app::ClockPane(QString(), 100, sts);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setFixedWidth(251);
    Vrs = new QLabel(sts);
    Vrs->setObjectName(QStringLiteral("Vrs"));
    Vrs->setFixedWidth(99);
    SCliente = new QLabel(sts);
    SCliente->setObjectName(QStringLiteral("SCliente"));
    SCliente->setAlignment(Qt::AlignCenter);
    // The list type is spelled out because the panes have different classes, and a plain braced
    // list could not deduce a common pointer type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{RzMarqueeStatus1, Exerc, RzClockStatus2, RzClockStatus1, Vrs})
        sts->addWidget(w);
    // The stretch gives the client's name whatever width the other panes leave.
    sts->addWidget(SCliente, 1);
    for (QWidget* w : sts->findChildren<QWidget*>()) w->setFont(fontePainel());

    // The error log's fields (the file brings them too).
    using ds::FieldDef;
    using ds::FieldType;
    for (const FieldDef& f : {FieldDef::make(QStringLiteral("STATUS"), FieldType::String, 11),
                              FieldDef::make(QStringLiteral("TIPOARQUIVO"), FieldType::String, 50),
                              FieldDef::make(QStringLiteral("ARQUIVO"), FieldType::String, 50),
                              FieldDef::make(QStringLiteral("REGISTRO"), FieldType::Integer),
                              FieldDef::make(QStringLiteral("DESCRICAO"), FieldType::String, 5000),
                              FieldDef::make(QStringLiteral("RESOLVER"), FieldType::String, 5000),
                              FieldDef::make(QStringLiteral("DATA"), FieldType::Date),
                              FieldDef::make(QStringLiteral("HORA"), FieldType::Time)})
        CdsLOG1.addField(f);

    // Has to come after the buttons are made, since it looks each of them up by name and uses the
    // result directly.
    atualizaBotoes();
}

// The outcome is a snapshot of the registry: a class registered later leaves its button disabled
// until this runs again. Especial rows are skipped because no screen class stands behind them.
void TFrmPrincipalMS8_Ordax::atualizaBotoes() {
    const app::RegistroTelas& registro = app::RegistroTelas::instancia();
    for (const Botao& b : Botoes()) {
        QPushButton* w = botao(QString::fromLatin1(b.nome));
        if (b.abertura == A::Especial) continue;
        const bool existe = registro.existe(QString::fromLatin1(b.classe));
        w->setEnabled(existe);
        w->setToolTip(existe ? QString::fromUtf8(b.dica) : TelaIndisponivel);
    }
}

// The search covers the whole tree under the window, open MDI screens included, and gives null
// when nothing matches.
QPushButton* TFrmPrincipalMS8_Ordax::botao(const QString& nome) const {
    return findChild<QPushButton*>(nome);
}

void TFrmPrincipalMS8_Ordax::FormCreate() {
    const QString arquivo =
        app::ArquivoNaPasta(LocalProgramaAtual().pasta, QStringLiteral("KAVRO_ORDAX.exe"));
    const QFileInfo info(arquivo);
    // Without that file there is no date to show, and the title set by the constructor stays.
    if (!info.isFile()) return;
    const QString quando = info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    setWindowTitle(QStringLiteral("VENK 8.0 - MÓDULO TCE/MS (ORDAX) - Atualizado dia ") + quando +
                   QStringLiteral(" - Versão : ") + VersaoPrograma());
}

void TFrmPrincipalMS8_Ordax::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt can send further show events, for instance after the window was hidden, so the flag keeps
    // the start-up to a single run.
    if (!primeiroShow_) return;
    primeiroShow_ = false;
    // Runs once the window is on screen, so its messages show over it.
    QTimer::singleShot(0, this, [this] {
        EntregaComTratamento([this] {
            FormShow();
            return true;
        });
        // The flag is set before the signal goes out, so a slot connected to formShowTerminado
        // already reads it as true.
        formShowFeito_ = true;
        emit formShowTerminado();
    });
}

void TFrmPrincipalMS8_Ordax::aviso(const QString& texto) {
    ui::Dialogs::current().information(QStringLiteral("Atenção"), texto, this);
}

// The close waits for a later turn of the event loop, so the caller goes on after asking for it.
// It passes through closeEvent like any other close and is put off there if an export is running.
void TFrmPrincipalMS8_Ordax::pedeFechar() {
    fechar_ = true;
    QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmPrincipalMS8_Ordax::FormShow() {
    // 1. Connect; a failure is told and the start-up goes on.
    try {
        DM->Conexao.connect();
    } catch (...) {
        aviso(QStringLiteral("Não foi possível efetuar a conexão com a base de dados"));
        // Gives pending paint events a turn after the message, before the work below keeps the
        // thread busy.
        QCoreApplication::processEvents();
    }

    // 2. The client row.
    DM->CdsCliente.close();
    DM->CdsCliente.open();
    AnoATU = DM->CdsCliente.fieldByName(QStringLiteral("mexer")).asString();
    LabANO1->setText(QStringLiteral("- ") + AnoATU + QStringLiteral(" "));
    LabANO2->setText(LabANO1->text());
    SCliente->setText(DM->CdsCliente.fieldByName(QStringLiteral("clnt1")).asString());
    // The two checks below read the year back from this label, so it must be filled before them.
    Exerc->setText(DM->CdsCliente.fieldByName(QStringLiteral("MEXER")).asString());
    Vrs->setText(QStringLiteral("Vrs.") + VersaoPrograma());

    // 3. Groups closed.
    for (int g : {0, 1, 3}) RzGroupBar1->setOpen(g, false);

    // 4. Schema version; 5. auxiliary-tables program. Every failing check is told.
    const QString base = app::VerificaVersaoBase(*DM, Exerc->text());
    // An empty text means the check passed. A failure asks for the close but does not return, so
    // the second check is still made and its messages told.
    if (!base.isEmpty()) {
        aviso(base);
        pedeFechar();
    }
    for (const QString& m : app::VerificaVorma8(LocalProgramaAtual().pasta, Exerc->text())) {
        aviso(m);
        pedeFechar();
    }
}

void TFrmPrincipalMS8_Ordax::AjustaTabelas() {
    app::AjustaTabelas(*DM);
}

// Tries the active sub-window, then the current one, which Qt still reports while the main window
// itself is inactive, and at last the newest in the activation history, where the latest comes at
// the end. The result is null only when the area holds no sub-window.
QMdiSubWindow* TFrmPrincipalMS8_Ordax::FilhoAtivo() const {
    if (QMdiSubWindow* s = mdi_->activeSubWindow()) return s;
    if (QMdiSubWindow* s = mdi_->currentSubWindow()) return s;
    const QList<QMdiSubWindow*> lista = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    return lista.isEmpty() ? nullptr : lista.last();
}

// Serves both real clicks and the postponed one that verificaPendencias replays. The error log is
// refused during an export because it opens datasets of the shared data module. The web analyser
// only opens an address, so it is allowed at any time, and AbreTela makes its own test for a
// running export.
void TFrmPrincipalMS8_Ordax::clique(const Botao& b) {
    EntregaComTratamento([&] {
        const QString nome = QString::fromLatin1(b.nome);
        if (nome == QLatin1String("btnErros") && tarefaEmAndamento())
            aviso(kTarefaEmAndamento);
        else if (nome == QLatin1String("btnErros"))
            BtnErrosClick();
        else if (nome == QLatin1String("BtnAnalisador"))
            BtnAnalisadorClick();
        else
            AbreTela(b);
        return true;
    });
}

void TFrmPrincipalMS8_Ordax::AbreTela(const Botao& b) {
    const QString classe = QString::fromLatin1(b.classe);
    app::RegistroTelas& registro = app::RegistroTelas::instancia();
    if (tarefaEmAndamento()) {
        // A running export uses the data module's datasets and lives on the stack under this
        // click: no screen opens beside it. An MDI screen replaces it once its run has stopped
        // (closing it cancels the run, as its own "Fechar" does); a modal one is refused.
        if (b.abertura != A::FilhoMdi && b.abertura != A::FilhoMdiAnexos) {
            aviso(kTarefaEmAndamento);
            return;
        }
        // There is a single slot, so a second click during the wait replaces the first.
        botaoPendente_ = &b;
        cancelaTarefas();
        return;
    }
    if (b.ajustaTabelas) AjustaTabelas();
    if (!registro.existe(classe)) return;

    switch (b.abertura) {
        case A::FilhoMdi:
        case A::FilhoMdiAnexos: {
            const bool anexos = b.abertura == A::FilhoMdiAnexos;
            // A guarded pointer, because the sub-window may be destroyed while close() runs.
            QPointer<QMdiSubWindow> ativo = FilhoAtivo();
            // A screen that refuses to close is never freed; only the annexes open beside it.
            if (ativo && ativo->isVisible() && !ativo->close() && !anexos) return;
            // WA_DeleteOnClose only queues the deletion, so the old screen is freed here, before
            // its successor is created. A hidden one gets here without having been asked to close.
            // The annexes skip this step and leave a closed screen to the queued deletion.
            if (!anexos && ativo) delete ativo.data();
            // The annexes are created while the window still repaints, the other screens after
            // repainting is switched off, so the emptied area is not drawn between the old screen
            // and the new one.
            QWidget* tela = anexos ? registro.cria(classe, nullptr) : nullptr;
            setUpdatesEnabled(false);
            if (!anexos) tela = registro.cria(classe, nullptr);
            if (tela) {
                tela->setAttribute(Qt::WA_DeleteOnClose);
                QMdiSubWindow* sub = mdi_->addSubWindow(tela);
                // The sub-window owns the screen, so closing it frees both. The same attribute on
                // the screen covers a close called on the screen itself.
                sub->setAttribute(Qt::WA_DeleteOnClose);
                sub->setObjectName(classe);
                sub->showMaximized();
                mdi_->setActiveSubWindow(sub);
            }
            // Also reached when the registry gave no screen, as the window would otherwise stay
            // without repainting.
            setUpdatesEnabled(true);
            if (anexos) QCoreApplication::processEvents();
            break;
        }
        case A::ModalProprio:
        case A::ModalGlobal: {
            QWidget* tela = registro.cria(classe, b.abertura == A::ModalProprio ? this : nullptr);
            if (!tela) return;
            // The screen may already be gone when its modal loop ends. The guard is null then, and
            // the delete below does nothing.
            QPointer<QWidget> guarda(tela);
            if (auto* dialogo = qobject_cast<QDialog*>(tela)) {
                dialogo->exec();
            } else {
                // A screen that is not a dialog becomes modal by being placed in this frame. The
                // frame turns into its parent and destroys it at the end of this block, which
                // leaves guarda null for the delete that follows.
                QDialog moldura(this);
                moldura.setWindowTitle(tela->windowTitle());
                auto* l = new QVBoxLayout(&moldura);
                l->setContentsMargins(0, 0, 0, 0);
                tela->setParent(&moldura);
                l->addWidget(tela);
                moldura.exec();
            }
            delete guarda.data();
            break;
        }
        case A::Especial:
            break;
    }
}

// Reads the log from disk again on each click, so the report shows what the file holds now. A file
// that is not found and a file without rows give the same message, while a failed load shows the
// dataset's own text. The client and logo datasets are opened only when inactive, because the
// report is built from the data module as well.
void TFrmPrincipalMS8_Ordax::BtnErrosClick() {
    if (!DM->CdsCliente.active()) DM->CdsCliente.open();
    if (!DM->CdsLogo.active()) DM->CdsLogo.open();
    CdsLOG1.close();
    const QString arquivo = app::ArquivoNaPasta(LocalProgramaAtual().pasta, QStringLiteral("LOG_ERROS.XML"));
    const QString vazio = QStringLiteral("Não há registros para Imprimir!!!");
    if (compartilhada::achado(arquivo) == compartilhada::Achado::Nada) {
        aviso(vazio);
        return;
    }
    CdsLOG1.setFileName(arquivo);
    try {
        CdsLOG1.loadFromFile(arquivo);
    } catch (const ds::DatasetError& e) {
        aviso(e.message());
        return;
    }
    // A filter left on the dataset would hide rows from the report, so it is removed before the
    // rows are counted.
    CdsLOG1.setFilter(QString());
    CdsLOG1.setFiltered(false);
    CdsLOG1.first();
    if (CdsLOG1.recordCount() <= 0) {
        aviso(vazio);
        return;
    }
    // The report lives on this stack frame, so a function set in ImprimeRelatorio must be done
    // with it when it returns and must not keep the reference.
    app::RelatorioErro relatorio(CdsLOG1, *DM);
    if (ImprimeRelatorio) ImprimeRelatorio(relatorio.report());
}

void TFrmPrincipalMS8_Ordax::BtnAnalisadorClick() {
    if (AbreUrl) AbreUrl(QUrl(EnderecoAnalisador));
}

// Leaves in steps: while a screen is visible, a click closes just that one and returns. With one
// screen open, the first click closes it and the second asks whether to end the program.
void TFrmPrincipalMS8_Ordax::SpeedButton5Click() {
    QMdiSubWindow* ativo = FilhoAtivo();
    if (ativo && ativo->isVisible()) {
        // A screen with a running export refuses: its run is cancelled and it closes itself
        // when the run has returned.
        QPointer<QMdiSubWindow> p(ativo);
        if (ativo->close()) delete p.data();
        return;
    }
    if (ui::Dialogs::current().question(QStringLiteral("Atenção"),
                                        QStringLiteral("Deseja Finalizar o Módulo ORDAX?"), true, this))
        close();
}

// The property is read afresh each time and no count is kept, so a screen has to hold it true for
// the whole run and clear it afterwards. A widget that never set it reads as false.
bool TFrmPrincipalMS8_Ordax::tarefaEmAndamento() const {
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (s->widget() && s->widget()->property(kPropriedadeTarefa).toBool()) return true;
    return false;
}

// Only asks the runs to stop. They may still be unwinding when this returns, so callers store what
// they want done and leave it to verificaPendencias.
void TFrmPrincipalMS8_Ordax::cancelaTarefas() {
    // Closing a busy screen cancels its run; it closes itself when the run has returned.
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (s->widget() && s->widget()->property(kPropriedadeTarefa).toBool()) s->close();
    aguardaTarefa();
}

void TFrmPrincipalMS8_Ordax::aguardaTarefa() {
    // Starting an active timer again would restart its interval, and calls less than 100 ms apart
    // would keep putting the tick off.
    if (!pendencias_->isActive()) pendencias_->start();
}

// Each tick does nothing more while a run is still marked. Once none is, a wanted close goes
// before a waiting screen, so no screen opens in a window about to go.
void TFrmPrincipalMS8_Ordax::verificaPendencias() {
    // Repeated on each tick during the shutdown, so a dialog that appears later is dismissed as
    // well.
    if (encerrando_) fechaModais();
    if (tarefaEmAndamento()) return;
    // Stopped before acting, because the close or the replayed click may enter a modal loop, where
    // further ticks would call this again.
    pendencias_->stop();
    if (encerrando_ || fecharPendente_) {
        fecharPendente_ = false;
        close();
        return;
    }
    // The slot is emptied before the click is replayed, so the request runs once and a new one
    // stored meanwhile is not lost.
    if (const Botao* b = std::exchange(botaoPendente_, nullptr)) clique(*b);
}

// The bound of 16 keeps a dialog that reappears from holding the loop forever. What is left over
// is met again on the next tick.
void TFrmPrincipalMS8_Ordax::fechaModais() {
    // Each dialog closed may uncover another one under it.
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
        // A dialog may override reject() or ignore the close. Hiding it takes it off the modal
        // stack and also ends a QDialog's exec() loop, so the code waiting on it can return.
        if (QApplication::activeModalWidget() == modal) modal->hide();
    }
}

// Ends the program without anyone to answer. The flag goes first so that repeated calls do
// nothing, and a waiting screen is dropped so that it cannot open during the shutdown. The silent
// dialogs are in place before the runs are cancelled, so a message raised on the way out does not
// wait for a button.
void TFrmPrincipalMS8_Ordax::Encerra() {
    if (encerrando_) return;
    encerrando_ = true;
    botaoPendente_ = nullptr;
    // Static, because the dialog service goes on using the object after this method has returned.
    static DialogosEncerramento silencio;
    ui::Dialogs::setCurrent(&silencio);
    cancelaTarefas();
    // Called directly so that an idle program closes at once instead of at the first tick.
    verificaPendencias();
}

// A close during an export is refused but remembered: verificaPendencias calls close() again when
// the run is over, and that second event takes the normal path below.
void TFrmPrincipalMS8_Ordax::closeEvent(QCloseEvent* event) {
    if (tarefaEmAndamento()) {
        // The window goes once the running export has stopped.
        fecharPendente_ = true;
        cancelaTarefas();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // After Encerra the application itself is told to quit, so its end does not depend on other
    // top-level windows. An ordinary close ends only this window.
    if (encerrando_ && event->isAccepted()) QCoreApplication::quit();
}
