/*
 * Shows the entities of tabempresa in a grid and lets the user pick one. Each time the dialog is
 * shown the query runs again; the grid's selection and the dataset's cursor are then kept on the
 * same row, so Empresa and Nome simply read the dataset's current record. Confirming, by button or
 * double click, needs a row, and the caller reads the choice while the dialog still exists.
 */
#include "common/frm_loc_empresa.h"

#include "platform/dataset/dataset_table_model.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// $9CDEF7: background of the selected row, with black text.
const QColor kCorSelecao(0xF7, 0xDE, 0x9C);

}  // namespace

TFrmLocEmpresa::TFrmLocEmpresa(db::Connection& Conexao, QWidget* Owner)
    : QDialog(Owner), DspLocEmpresa(Conexao) {
    setWindowTitle(QStringLiteral("Pesquisa Entidades"));
    setModal(true);

    CdsLocEmpresa.setProvider(&DspLocEmpresa);
    // The fields are declared here, before any query runs, under the names that the grid's columns
    // and the two getters use.
    CdsLocEmpresa.addField(ds::FieldDef::make(QStringLiteral("EMPRESA"), ds::FieldType::Integer));
    CdsLocEmpresa.addField(ds::FieldDef::make(QStringLiteral("NOME"), ds::FieldType::String, 80));

    LabCabecalho = new QLabel(QStringLiteral("Pesquisa Entidades"), this);
    LabCabecalho->setObjectName(QStringLiteral("LabCabecalho"));
    QFont fonteCabecalho = LabCabecalho->font();
    fonteCabecalho.setBold(true);
    fonteCabecalho.setPointSizeF(fonteCabecalho.pointSizeF() * 1.4);
    LabCabecalho->setFont(fonteCabecalho);

    DsLocEmpresa = new ds::DatasetTableModel(CdsLocEmpresa, this);
    DsLocEmpresa->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("Entidade"), {}},
                              {QStringLiteral("NOME"), QStringLiteral("Nome"), {}}});
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // setModel gives the grid a new selection model, so the connections to selectionModel()
    // further down must come after it.
    DBGrid1->setModel(DsLocEmpresa);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->setColumnWidth(0, 70);
    DBGrid1->setColumnWidth(1, 384);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    // DBGrid1DrawColumnCell: the selected row on $9CDEF7 with black text, focused or not.
    QPalette cores = DBGrid1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(g, QPalette::Highlight, kCorSelecao);
        cores.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    DBGrid1->setPalette(cores);

    BtnConfirmar =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setDefault(true);
    BtnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    // An auto-default button would become the default one on taking the focus; with this off,
    // Enter keeps going to BtnConfirmar.
    BtnCancelar->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabCabecalho);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);

    resize(520, 400);
    // Centred on the primary screen's work area. The move uses rect(), so it has to follow the
    // resize.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    // The grid's row and the dataset's cursor follow each other.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                // An invalid index, as when the selection is cleared, does not move the cursor.
                // The pointer test covers the time after the destructor has set DsLocEmpresa to
                // null.
                if (atual.isValid() && DsLocEmpresa) DsLocEmpresa->setCurrentRow(atual.row());
            });
    connect(DsLocEmpresa, &ds::DatasetTableModel::currentRowChanged, this,
            [this](int) { selecionaLinhaAtual(); });
    // A reset leaves the grid without a current row, so the dataset's row is selected again.
    // Connected after setModel, this runs after the grid's own handling of the reset.
    connect(DsLocEmpresa, &QAbstractItemModel::modelReset, this, [this] { selecionaLinhaAtual(); });

    connect(BtnConfirmar, &QPushButton::clicked, this, &TFrmLocEmpresa::BtnConfirmarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
        if (indice.isValid()) DBGrid1DblClick();
    });
}

TFrmLocEmpresa::~TFrmLocEmpresa() {
    // The grid's model observes CdsLocEmpresa, which goes before the dialog's children: off the
    // screen and released first, so nothing reads the dataset once it is gone.
    hide();
    delete DsLocEmpresa;
    DsLocEmpresa = nullptr;
    CdsLocEmpresa.close();
}

int TFrmLocEmpresa::Empresa() {
    // 0 stands for "no row": the dataset is closed or the table is empty.
    if (!CdsLocEmpresa.active() || CdsLocEmpresa.isEmpty()) return 0;
    return CdsLocEmpresa.fieldByName(QStringLiteral("EMPRESA")).asInteger();
}

QString TFrmLocEmpresa::Nome() {
    if (!CdsLocEmpresa.active() || CdsLocEmpresa.isEmpty()) return {};
    return CdsLocEmpresa.fieldByName(QStringLiteral("NOME")).asString();
}

void TFrmLocEmpresa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They do not run the query again, so the row the user was on is kept.
    if (!event->spontaneous()) FormShow();
}

void TFrmLocEmpresa::FormShow() {
    // Closed first, so that open runs the query anew and shows entities added since the last time.
    // Without an ORDER BY, the rows come in whatever order the database returns them.
    CdsLocEmpresa.close();
    CdsLocEmpresa.setCommandText(QStringLiteral("select empresa, nome from tabempresa"));
    CdsLocEmpresa.open();
    DBGrid1->setFocus();
}

void TFrmLocEmpresa::BtnConfirmarClick() {
    // With no row the dialog stays open, so an accepted dialog has a current record behind Empresa
    // and Nome.
    if (!CdsLocEmpresa.active() || CdsLocEmpresa.isEmpty()) return;
    accept();
}

void TFrmLocEmpresa::DBGrid1DblClick() {
    BtnConfirmarClick();
}

void TFrmLocEmpresa::selecionaLinhaAtual() {
    const int linha = DsLocEmpresa->currentRow();
    QItemSelectionModel* selecao = DBGrid1->selectionModel();
    if (linha < 0) {
        selecao->clear();
        return;
    }
    const QModelIndex indice = DsLocEmpresa->index(linha, 0);
    // Comparing the rows ends the exchange of signals: a click on row 3 moves the dataset to 3,
    // the model reports 3, and the grid is already there. It also leaves the current column alone
    // when only the row matters.
    if (selecao->currentIndex().row() != linha)
        selecao->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
