/*
 * Builds the picker window in its constructor, runs the caller's query when the window is shown,
 * and keeps the dataset's cursor, the grid's current cell and the filtered column in step.
 * VarPesqSQL and VarCampoFiltro must be set before the show, since FormShow reads them. Cell moves
 * go through celulaAtual and escolheCampo, which settle the column and its filter kind; typing
 * then builds a filter from both. Signals run both ways between grid and model, and movendo_ marks
 * the moves made by selecionaCelulaAtual.
 */
#include "common/frm_pesquisar.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "platform/dataset/dataset_table_model.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// Starts empty, which EdtFiltroChange treats as an equality filter, like anything else that is not
// "S".
QString TFrmPesquisar::TipoFiltro;

namespace {

// Colours as $BBGGRR: rows alternate $E6EFEF (odd) and $EFF7F7 (even); the current cell $9CDEF7.
const QColor kCorImpar(0xEF, 0xEF, 0xE6);
const QColor kCorPar(0xF7, 0xF7, 0xEF);
// QColor takes red first, so the bytes are reversed: $9CDEF7 becomes F7, DE, 9C.
const QColor kCorSelecao(0xF7, 0xDE, 0x9C);

// A field of any other type is filtered as text, with LIKE.
bool campoInteiro(ds::FieldType tipo) {
    return tipo == ds::FieldType::SmallInt || tipo == ds::FieldType::Integer ||
           tipo == ds::FieldType::LargeInt;
}

}  // namespace

TFrmPesquisar::TFrmPesquisar(db::Connection& Conexao, QWidget* Owner) : QDialog(Owner), DspPesquisa(Conexao) {
    setWindowTitle(QStringLiteral("VOD - ID"));
    setModal(true);

    // DspPesquisa is declared before CdsPesquisa and so destroyed after it: the pointer given here
    // stays valid for the dataset's whole life.
    CdsPesquisa.setProvider(&DspPesquisa);
    CdsPesquisa.setFilterCaseInsensitive(true);

    LabTitulo = new QLabel(QStringLiteral("Pesquisar "), this);
    LabTitulo->setObjectName(QStringLiteral("LabTitulo"));
    QFont fonteTitulo = LabTitulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSizeF(fonteTitulo.pointSizeF() * 1.4);
    LabTitulo->setFont(fonteTitulo);
    LabDica = new QLabel(QStringLiteral("Digite abaixo para Filtrar... (Para pesquisar outras colunas basta "
                                        "clicar na coluna desejada e digitar)"),
                         this);
    LabDica->setObjectName(QStringLiteral("LabDica"));
    EdtFiltro = new QLineEdit(this);
    EdtFiltro->setObjectName(QStringLiteral("EdtFiltro"));

    DsPesquisa = new ds::DatasetTableModel(CdsPesquisa, this);
    DsPesquisa->rowColor = [](int recNo) { return recNo % 2 == 1 ? kCorImpar : kCorPar; };
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DsPesquisa);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    QPalette cores = DBGrid1->palette();
    // Views paint with the Inactive group when their window is not the active one; setting both
    // keeps the highlight the same.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(g, QPalette::Highlight, kCorSelecao);
        cores.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    DBGrid1->setPalette(cores);
    // Lets eventFilter see the grid take the focus, which chooses the current column even when no
    // cell changes.
    DBGrid1->installEventFilter(this);

    LabCampo = new QLabel(this);
    LabCampo->setObjectName(QStringLiteral("LabCampo"));
    BtnConfirmar =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setDefault(true);
    BtnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    // A focused auto-default button would take Enter; with this off, Enter still presses
    // BtnConfirmar.
    BtnCancelar->setAutoDefault(false);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(LabCampo, 1);
    rodape->addWidget(BtnConfirmar);
    rodape->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabTitulo);
    layout->addWidget(LabDica);
    layout->addWidget(EdtFiltro);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(rodape);

    // The size is set before the move, because rect() supplies the half size to subtract: 780 by
    // 460 gives 389 by 229.
    resize(780, 460);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    // The grid's current cell and the dataset's cursor follow each other.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) {
                // Clearing the selection sends an invalid index. coluna_ is then left alone, so
                // the same column comes back when the list has rows again.
                if (!atual.isValid()) return;
                coluna_ = atual.column();
                // If this makes the model signal currentRowChanged, selecionaCelulaAtual finds the
                // cell already current and stops, so the two do not chase each other.
                DsPesquisa->setCurrentRow(atual.row());
                // The user moving to a cell, or any move while the grid has the focus.
                celulaAtual(atual, !movendo_ || DBGrid1->hasFocus());
            });
    connect(DsPesquisa, &ds::DatasetTableModel::currentRowChanged, this,
            [this](int) { selecionaCelulaAtual(); });
    // A reset drops the view's current cell. This connection is made after setModel, so the view
    // has already reset itself when the cell is set again.
    connect(DsPesquisa, &QAbstractItemModel::modelReset, this, [this] { selecionaCelulaAtual(); });

    connect(EdtFiltro, &QLineEdit::textChanged, this, [this] { EdtFiltroChange(); });
    connect(BtnConfirmar, &QPushButton::clicked, this, &TFrmPesquisar::BtnConfirmarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
        if (indice.isValid()) DBGrid1DblClick();
    });
}

TFrmPesquisar::~TFrmPesquisar() {
    // The grid is a child widget, destroyed by the base class after this class's own members are
    // gone, so it must not call back here by then.
    DBGrid1->removeEventFilter(this);
    CdsPesquisa.close();
}

void TFrmPesquisar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore after a minimise, does not run the query again, so the
    // user's row and filter stay.
    if (!event->spontaneous()) FormShow();
}

void TFrmPesquisar::FormShow() {
    // Closed first so that a second show runs the query again with the current VarPesqSQL.
    CdsPesquisa.close();
    CdsPesquisa.setCommandText(VarPesqSQL);
    CdsPesquisa.open();
    // A column given by the caller is filtered by its own kind.
    if (!EstaVazio(VarCampoFiltro) && CdsPesquisa.findField(VarCampoFiltro.trimmed()))
        escolheCampo(VarCampoFiltro.trimmed());
    // Columns as wide as their contents (long names are cut), the last one filling the grid.
    DBGrid1->resizeColumnsToContents();
    for (int c = 0; c < DsPesquisa->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, std::min(DBGrid1->columnWidth(c), 420));
    // With a blank VarCampoFiltro, making a cell current is what fills it, by way of celulaAtual.
    // An empty list has no cell, so the column stays blank and the label unchanged.
    selecionaCelulaAtual();
    mostraCampo();
    // With the focus here, the moves made by selecionaCelulaAtual while filtering reach
    // celulaAtual with focada false and leave the chosen column alone.
    EdtFiltro->setFocus();
}

bool TFrmPesquisar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::FocusIn)
        celulaAtual(DBGrid1->selectionModel()->currentIndex(), true);
    return QDialog::eventFilter(watched, event);
}

// Without focada the cell's column is taken only when none is chosen yet: a caller's column
// survives the first cell being placed in column 0, until the user moves in the grid.
void TFrmPesquisar::celulaAtual(const QModelIndex& indice, bool focada) {
    if (!indice.isValid()) return;
    if (EstaVazio(VarCampoFiltro) || focada) {
        const int campo = DsPesquisa->fieldIndexOfColumn(indice.column());
        if (campo >= 0) escolheCampo(CdsPesquisa.fieldDefs()[static_cast<std::size_t>(campo)].name);
    }
    mostraCampo();
}

// Sets the column and its kind as a pair; a name the query lacks gets "S". The filter in force is
// not rebuilt, so the new column counts from the next change of the text.
void TFrmPesquisar::escolheCampo(const QString& campo) {
    VarCampoFiltro = campo;
    const ds::Field* f = CdsPesquisa.findField(campo);
    TipoFiltro = f && campoInteiro(f->dataType()) ? QStringLiteral("I") : QStringLiteral("S");
}

void TFrmPesquisar::mostraCampo() {
    if (!EstaVazio(VarCampoFiltro)) LabCampo->setText(QStringLiteral("Pesquisando por ") + VarCampoFiltro);
}

void TFrmPesquisar::EdtFiltroChange() {
    try {
        // Switched off before the expression changes, so a blank text can simply return with every
        // row showing.
        CdsPesquisa.setFiltered(false);
        const QString texto = EdtFiltro->text();
        if (EstaVazio(texto)) return;
        if (TipoFiltro == QStringLiteral("S"))
            CdsPesquisa.setFilter(VarCampoFiltro + QStringLiteral(" LIKE ") +
                                  TextoSql(QStringLiteral("%") + texto + QStringLiteral("%")));
        else
            CdsPesquisa.setFilter(VarCampoFiltro + QStringLiteral(" = ") + TextoSql(texto));
        CdsPesquisa.setFiltered(true);
    } catch (const std::exception&) {
        // A filter that cannot be applied leaves the list unfiltered.
        try {
            // Has its own try because this runs as a slot, and Qt does not support exceptions
            // passing through its event loop.
            CdsPesquisa.setFiltered(false);
        } catch (const std::exception&) {
        }
    }
}

void TFrmPesquisar::BtnConfirmarClick() {
    if (!CdsPesquisa.active() || CdsPesquisa.isEmpty()) return;
    accept();
}

void TFrmPesquisar::DBGrid1DblClick() {
    BtnConfirmarClick();
}

void TFrmPesquisar::selecionaCelulaAtual() {
    const int linha = DsPesquisa->currentRow();
    QItemSelectionModel* selecao = DBGrid1->selectionModel();
    if (linha < 0 || DsPesquisa->columnCount() == 0) {
        // Also drops the current index, so no cell is left pointing at a row that is gone.
        selecao->clear();
        return;
    }
    // The remembered column may lie beyond this query's columns: 5 with three columns gives 2.
    const int coluna = std::clamp(coluna_, 0, DsPesquisa->columnCount() - 1);
    const QModelIndex indice = DsPesquisa->index(linha, coluna);
    if (selecao->currentIndex() != indice) {
        // currentChanged is handled inside the call below, so the flag covers just that handler.
        movendo_ = true;
        selecao->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect);
        movendo_ = false;
    }
}
