/*
 * Lists the CADFUNDO rows in a modal dialog and lets the user choose one, which the caller reads
 * from the current row of the list once the dialog is accepted. Showing the dialog runs the query,
 * and Enter in the grid, a double click and the confirm button all end in accept(). The include
 * button runs the funds register as a second modal dialog and then reads the list again.
 */
#include "reports/pesquisa_fundo.h"

#include "data/data_module.h"
#include "platform/dataset/dataset_table_model.h"
#include "reports/fundos.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace pesquisa;

TFrmPesquisaFundo::TFrmPesquisaFundo(TDM& dm, QWidget* owner)
    : QDialog(owner), dspLocFundo(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("FrmPesquisaFundo"));
    setWindowTitle(QStringLiteral("Pesquisa de Fundos Especiais"));
    setModal(true);
    cdsLocFundo.setProvider(&dspLocFundo);
    cdsLocFundo.setCommandText(QStringLiteral("SELECT * FROM CADFUNDO"));
    auto* titulo = painelTitulo(QStringLiteral("   PEQUISA DE FUNDOS ESPECIAIS"), this);
    dsLocFundo = new ds::DatasetTableModel(cdsLocFundo, this);
    dsLocFundo->setColumns({{QStringLiteral("FUNDO"), {}, {}}, {QStringLiteral("NOMEABREVIADO"), {}, {}}});
    gridpesquisa = gradeLista(this, dsLocFundo, QStringLiteral("gridpesquisa"));
    btnincluir = botao(QStringLiteral("&Incluir"), QStringLiteral("btnincluir"), this);
    btnconfirma = botao(QStringLiteral("&Confirmar"), QStringLiteral("btnconfirma"), this);
    btncancel = botao(QStringLiteral("Cancela&r"), QStringLiteral("btncancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(gridpesquisa, 1);
    layout->addLayout(linhaBotoes({btnincluir, btnconfirma, btncancel}));
    resize(460, 380);
    connect(btnincluir, &QPushButton::clicked, this, &TFrmPesquisaFundo::btnincluirClick);
    connect(btnconfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { gridpesquisaDblClick(); });
    gridpesquisa->installEventFilter(this);
}

TFrmPesquisaFundo::~TFrmPesquisaFundo() {
    // The grid model is a child object, and the base class deletes children only after the members
    // are gone. Released here, it cannot outlive cdsLocFundo, which it reads.
    soltaDados(this);
    cdsLocFundo.close();
}

void TFrmPesquisaFundo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // they must not run the query again.
    if (!event->spontaneous()) FormShow();
}

bool TFrmPesquisaFundo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridpesquisa && event->type() == QEvent::KeyPress &&
        ehEnter(static_cast<QKeyEvent*>(event))) {
        gridpesquisaKeyPress(QChar(13));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPesquisaFundo::FormShow() {
    reabreLista(cdsLocFundo, cdsLocFundo.commandText());
}

void TFrmPesquisaFundo::btnincluirClick() {
    // The register the application already holds, or a new one into the global reference.
    TFrmFundos* fundos = qApp ? qApp->findChild<TFrmFundos*>(QStringLiteral("frmFundos")) : nullptr;
    if (!fundos) fundos = FrmFundos;
    // Filled only when the register is created here. A dialog found through the application or
    // FrmFundos belongs to someone else and is left alive.
    std::unique_ptr<TFrmFundos> proprio;
    if (!fundos) {
        proprio = std::make_unique<TFrmFundos>(dm_);
        fundos = proprio.get();
    }
    FrmFundos = fundos;
    ExibeModal()(*fundos);
    if (proprio) FrmFundos = nullptr;  // closing the register frees it
    proprio.reset();
    // The register writes through its own dataset, so a fund added there appears here only after
    // the query has run again.
    reabreLista(cdsLocFundo, cdsLocFundo.commandText());
}

void TFrmPesquisaFundo::gridpesquisaKeyPress(QChar tecla) {
    if (tecla == QChar(13)) accept();
}

void TFrmPesquisaFundo::gridpesquisaDblClick() {
    accept();
}
