/*
 * Shows a dataset in a table view with striped rows, a highlighted current row, titles that sort
 * on a click and an optional column drawn as check boxes or radio buttons. Title clicks go to
 * TitleClick, which has the dataset sorted; the header then reads the order back from the dataset
 * each time it paints. Cell clicks and some keys go to CellClick, which moves the dataset to the
 * row and flips its "S"/"N" field through AlternaSelecao. The view's current row and the dataset's
 * cursor are kept equal by the connections made in setModel. Arrows and marks come from one
 * picture list shared by all grids, which is rebuilt on demand after a grid has freed it.
 */
#include "controls/grid_consulta.h"

#include "common/ordena_coluna.h"
#include "controls/tcolor.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace controls {

// ---------------------------------------------------------------- pictures

namespace {

QPixmap vazia() {
    QPixmap p(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
    p.fill(Qt::transparent);
    return p;
}

QPixmap seta(bool paraBaixo) {
    QPixmap p = vazia();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    // Y grows downwards, so the triangle whose tip is at y 11 points down and the one whose tip is
    // at y 6 points up.
    const QPolygon tri = paraBaixo ? QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 11)})
                                   : QPolygon({QPoint(4, 11), QPoint(12, 11), QPoint(8, 6)});
    g.drawPolygon(tri);
    return p;
}

QPixmap caixa(bool marcada) {
    QPixmap p = vazia();
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    g.drawRect(2, 2, 11, 11);
    if (marcada) {
        g.setPen(QPen(Qt::black, 2));
        g.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    }
    return p;
}

QPixmap radio(bool marcado) {
    QPixmap p = vazia();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    // The half-pixel offsets give the ring (2.5 to 13.5) and the dot (5.5 to 10.5) the same
    // centre, 8, in the middle of the 16-pixel picture.
    g.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    if (marcado) {
        g.setBrush(Qt::black);
        g.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    }
    return p;
}

// Compares the whole strings, so an index over "A;B" does not count as sorted by "A".
bool mesmoCampo(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// The order of these calls fixes the picture numbers used in painting: 0 arrow down, 1 arrow up, 2
// and 3 box marked and unmarked, 4 and 5 radio marked and unmarked. New pictures belong at the
// end.
TdmBPL::TdmBPL() {
    ImageListBPL.add(seta(true));
    ImageListBPL.add(seta(false));
    ImageListBPL.add(caixa(true));
    ImageListBPL.add(caixa(false));
    ImageListBPL.add(radio(true));
    ImageListBPL.add(radio(false));
}

// Returns a reference to the single static pointer so that garante() and libera() can replace it.
// It is null before the first garante() and after libera().
TdmBPL*& TdmBPL::modulo() {
    static TdmBPL* m = nullptr;
    return m;
}

TdmBPL* TdmBPL::atual() { return modulo(); }

TdmBPL& TdmBPL::garante() {
    if (!modulo()) modulo() = new TdmBPL;
    return *modulo();
}

// Pointers and references obtained earlier from atual() or garante() are dead after this. The
// pointer is reset so that the next garante() builds a new list.
void TdmBPL::libera() {
    delete modulo();
    modulo() = nullptr;
}

// ---------------------------------------------------------------- logic without widgets

bool AlternaSelecao(ds::ClientDataset& dados, const QString& campo, bool radio) {
    if (!dados.active() || dados.isEmpty()) return false;
    const int indice = dados.fieldIndex(campo);
    if (indice < 0) return false;
    if (radio) {
        // The row number is read before cancelUpdates() and restored only if it still lies within
        // 1..recordCount(), since the set of records may differ afterwards. A false answer from
        // the second empty check therefore still means that cancelUpdates() has run.
        const int recNo = dados.recNo();
        dados.cancelUpdates();
        if (recNo >= 1 && recNo <= dados.recordCount()) dados.setRecNo(recNo);
        if (dados.isEmpty()) return false;
        dados.edit();
        dados.fieldByName(campo).setAsString(QStringLiteral("S"));
    } else {
        dados.edit();
        ds::Field& f = dados.fieldByName(campo);
        // Anything other than "S", an empty value included, becomes "S".
        f.setAsString(f.asString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
    }
    dados.post();
    return true;
}

EstadoOrdenacao OrdenacaoDoCampo(const ds::ClientDataset& dados, const QString& campo) {
    EstadoOrdenacao e;
    // A named index takes precedence, and indexFieldNames() is read only when there is no index
    // name or no definitions. The first definition with that name decides, even if its fields are
    // not the one asked about. Direction comes from the definition's name alone: it counts as
    // descending when it contains "Dec", in exactly that case.
    if (!dados.indexDefs().empty() && !dados.indexName().isEmpty()) {
        for (const ds::IndexDef& d : dados.indexDefs()) {
            if (!mesmoCampo(d.name, dados.indexName())) continue;
            e.ordenada = mesmoCampo(d.fields, campo);
            e.descendente = e.ordenada && d.name.contains(QLatin1String("Dec"));
            return e;
        }
        return e;  // the current index is not among the definitions: nothing is known to be sorted
    }
    e.ordenada = !dados.indexFieldNames().isEmpty() && mesmoCampo(dados.indexFieldNames(), campo);
    return e;
}

bool CampoOrdenavel(const ds::ClientDataset& dados, const QString& campo) {
    const int i = dados.fieldIndex(campo);
    if (i < 0) return false;
    // The position found by fieldIndex() is used directly as the position in fieldDefs(), so both
    // must keep the same order.
    const ds::FieldDef& d = dados.fieldDefs()[static_cast<std::size_t>(i)];
    return d.kind == ds::FieldKind::Data && d.type != ds::FieldType::Memo && d.type != ds::FieldType::Blob &&
           d.type != ds::FieldType::DataSet;
}

// ---------------------------------------------------------------- painting

class TVENKDBGridConsulta::Delegado : public QStyledItemDelegate {
  public:
    explicit Delegado(TVENKDBGridConsulta* grade) : QStyledItemDelegate(grade), grade_(grade) {}

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QStyleOptionViewItem o = opcao;
        initStyleOption(&o, indice);
        const QColor fundo = grade_->CorDeFundo(indice);
        o.backgroundBrush = fundo;
        o.state &= ~QStyle::State_Selected;  // the grid paints its own highlight
        for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
            o.palette.setColor(grupo, QPalette::Text, Qt::black);
            o.palette.setColor(grupo, QPalette::Base, fundo);
        }
        // Called once the colours are set and before anything is drawn; the painting below reads
        // its rectangle, brush and palette from o.
        if (grade_->OnDrawColumnCell) grade_->OnDrawColumnCell(o, indice);

        ds::DatasetTableModel* m = grade_->modelo();
        // The column of CampoCK shows a picture instead of its text. If no column shows that
        // field, colunaDoCampo() gives -1, which no valid index has, and the cell is painted as
        // text.
        const bool selecao = m && !grade_->CampoCK.isEmpty() && indice.column() == grade_->colunaDoCampo(grade_->CampoCK);
        if (!selecao) {
            pintor->fillRect(o.rect, o.backgroundBrush);
            QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
            estilo->drawControl(QStyle::CE_ItemViewItem, &o, pintor, o.widget);
        } else {
            pintor->fillRect(o.rect, o.backgroundBrush);
            const bool marcado = indice.data(Qt::DisplayRole).toString() == QLatin1String("S");
            const int figura = grade_->radio_ ? (marcado ? 4 : 5) : (marcado ? 2 : 3);
            // Centres the 16-pixel picture: in a cell 40 wide it starts 12 pixels from the left
            // edge.
            const int x = o.rect.left() + qRound(o.rect.width() / 2.0 - 8);
            pintor->drawPixmap(x, o.rect.top() + 1, TdmBPL::garante().ImageListBPL.image(figura));
        }
        // Raised inner edge on the right and bottom.
        pintor->save();
        pintor->setPen(o.palette.color(QPalette::Dark));
        pintor->drawLine(o.rect.topRight(), o.rect.bottomRight());
        pintor->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
        pintor->restore();
    }

  private:
    TVENKDBGridConsulta* grade_;
};

class TVENKDBGridConsulta::Titulos : public QHeaderView {
  public:
    explicit Titulos(TVENKDBGridConsulta* grade) : QHeaderView(Qt::Horizontal, grade), grade_(grade) {
        // A header view built directly does not report clicks by default, and TitleClick depends
        // on sectionClicked.
        setSectionsClickable(true);
    }

  protected:
    void paintSection(QPainter* pintor, const QRect& r, int secao) const override {
        if (!r.isValid()) return;
        pintor->save();
        EstadoOrdenacao estado;
        if (ds::DatasetTableModel* m = grade_->modelo()) {
            const int campo = m->fieldIndexOfColumn(secao);
            const ds::ClientDataset& dados = m->dataset();
            if (campo >= 0 && dados.active())
                estado = OrdenacaoDoCampo(dados, dados.fieldDefs()[static_cast<std::size_t>(campo)].name);
        }
        if (estado.ordenada) {
            pintor->fillRect(r, FromTColor(0xC0DCC0));
        } else {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, grade_->GradientStartColor);
            g.setColorAt(1, grade_->GradientEndColor);
            pintor->fillRect(r, g);
        }
        // Raised frame.
        pintor->setPen(palette().color(QPalette::Light));
        pintor->drawLine(r.topLeft(), r.topRight());
        pintor->drawLine(r.topLeft(), r.bottomLeft());
        pintor->setPen(palette().color(QPalette::Dark));
        pintor->drawLine(r.bottomLeft(), r.bottomRight());
        pintor->drawLine(r.topRight(), r.bottomRight());

        const QString titulo = model() ? model()->headerData(secao, Qt::Horizontal).toString() : QString();
        const int alinhamento =
            model() ? model()->headerData(secao, Qt::Horizontal, Qt::TextAlignmentRole).toInt() : 0;
        pintor->setPen(estado.ordenada ? Qt::black : Qt::white);
        const QRect texto = r.adjusted(3, 0, -3, 0);
        // A model that gives no alignment yields 0 here, which falls back to left aligned and
        // vertically centred.
        const Qt::Alignment a = alinhamento ? Qt::Alignment(alinhamento) : (Qt::AlignLeft | Qt::AlignVCenter);
        pintor->drawText(texto, int(a | Qt::AlignVCenter), titulo);
        if (estado.ordenada && !(a & Qt::AlignHCenter)) {
            const int largura = fontMetrics().horizontalAdvance(titulo);
            // The arrow goes before a right-aligned title and after a left-aligned one; a centred
            // title gets none. For a section at 100, 80 wide, with a title of 30, x is 134 when
            // right aligned and 138 when left aligned.
            const int x = (a & Qt::AlignRight) ? r.left() + r.width() - largura - 16 : texto.left() + largura + 5;
            pintor->drawPixmap(x, r.top(), TdmBPL::garante().ImageListBPL.image(estado.descendente ? 1 : 0));
        }
        pintor->restore();
    }

  private:
    TVENKDBGridConsulta* grade_;
};

// ---------------------------------------------------------------- grid

TVENKDBGridConsulta::TVENKDBGridConsulta(QWidget* parent) : QTableView(parent) {
    TdmBPL::garante();
    CorImpar = FromTColor(15726583);
    CorPar = FromTColor(15134703);
    CorFoco = FromTColor(10280695);
    CorLinha = FromTColor(10280695);
    FixedColor = FromTColor(10197760);
    GradientEndColor = FromTColor(10987091);
    GradientStartColor = FromTColor(8421440);
    // Installed before sectionClicked is connected below, because replacing the header afterwards
    // would leave that connection on the old one.
    setHorizontalHeader(new Titulos(this));
    setItemDelegate(new Delegado(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::Box);
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    setFont(f);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TVENKDBGridConsulta::TitleClick);
    connect(this, &QAbstractItemView::clicked, this, &TVENKDBGridConsulta::CellClick);
}

// Frees the pictures even if other grids are open; those get them back at their next paint, which
// goes through garante().
TVENKDBGridConsulta::~TVENKDBGridConsulta() { TdmBPL::libera(); }

void TVENKDBGridConsulta::setModel(QAbstractItemModel* model) {
    // The base call comes first because it creates the selection model that is connected below.
    QTableView::setModel(model);
    auto* m = qobject_cast<ds::DatasetTableModel*>(model);
    if (!m) return;
    // The grid's row and the dataset's cursor follow each other.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [m](const QModelIndex& atual) {
        // Both directions compare rows before setting them, which stops the view and the dataset
        // from triggering each other endlessly.
        if (atual.isValid() && m->currentRow() != atual.row()) m->setCurrentRow(atual.row());
    });
    auto segue = [this, m] {
        const int linha = m->currentRow();
        // A negative row means there is no current record, and the view then keeps its index. The
        // column is raised to at least 0 because an invalid current index reports -1.
        if (linha >= 0 && currentIndex().row() != linha)
            setCurrentIndex(m->index(linha, std::max(currentIndex().column(), 0)));
        viewport()->update();
    };
    connect(m, &ds::DatasetTableModel::currentRowChanged, this, segue);
    connect(m, &QAbstractItemModel::modelReset, this, segue);
}

// Null when there is no model or it is of another class, so callers check before using it.
ds::DatasetTableModel* TVENKDBGridConsulta::modelo() const {
    return qobject_cast<ds::DatasetTableModel*>(model());
}

int TVENKDBGridConsulta::colunaDoCampo(const QString& campo) const {
    ds::DatasetTableModel* m = modelo();
    if (!m) return -1;
    const int indice = m->dataset().fieldIndex(campo);
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->fieldIndexOfColumn(c) == indice) return c;
    return -1;
}

// The first match wins: current or selected cell, then current row, then the stripes. Stripes
// count records from 1, so row 0 is record 1 and gets CorImpar, row 1 gets CorPar.
QColor TVENKDBGridConsulta::CorDeFundo(const QModelIndex& indice) const {
    if (!indice.isValid()) return CorImpar;
    if (indice == currentIndex() || selectionModel()->isSelected(indice)) return CorFoco;
    ds::DatasetTableModel* m = modelo();
    const int atual = m ? m->currentRow() : currentIndex().row();
    if (indice.row() == atual) return CorLinha;
    const int recNo = indice.row() + 1;
    return recNo % 2 ? CorImpar : CorPar;
}

void TVENKDBGridConsulta::TitleClick(int coluna) {
    // Set before the early returns, so a title click that sorts nothing is remembered as well.
    CliqueNoTitulo = true;
    ds::DatasetTableModel* m = modelo();
    if (!m) return;
    const int campo = m->fieldIndexOfColumn(coluna);
    ds::ClientDataset& dados = m->dataset();
    if (campo < 0 || !dados.active()) return;
    const QString nome = dados.fieldDefs()[static_cast<std::size_t>(campo)].name;
    if (!CampoOrdenavel(dados, nome)) return;
    // Measured for the widening below: a caption of 90 in a column of 100 reaches the limit of 84,
    // so the column grows to 116. The next click finds a limit of 100 and leaves it alone.
    const int largura = horizontalHeader()->fontMetrics().horizontalAdvance(
        m->headerData(coluna, Qt::Horizontal).toString());
    OrdenaColuna(&dados, &dados, nome);
    // A caption that nearly fills its column makes room for the arrow.
    if (largura >= columnWidth(coluna) - 16) setColumnWidth(coluna, columnWidth(coluna) + 16);
    // The header paints on a viewport of its own, so updating the grid's viewport would not
    // refresh the arrow.
    horizontalHeader()->viewport()->update();
    viewport()->update();
}

void TVENKDBGridConsulta::CellClick(const QModelIndex& indice) {
    CliqueNoTitulo = false;
    ds::DatasetTableModel* m = modelo();
    if (!m || CampoCK.isEmpty() || !CampoCKEditar || !indice.isValid()) return;
    ds::ClientDataset& dados = m->dataset();
    if (!dados.active() || dados.isEmpty()) return;
    // With AutoCheck a click on any cell of the row toggles the field; without it only a click in
    // the field's own column does.
    if (!AutoCheck && indice.column() != colunaDoCampo(CampoCK)) return;
    // AlternaSelecao works on the dataset's current record, so the cursor has to be on the clicked
    // row first.
    if (m->currentRow() != indice.row()) m->setCurrentRow(indice.row());
    AlternaSelecao(dados, CampoCK, radio_);
    viewport()->update();
}

void TVENKDBGridConsulta::keyPressEvent(QKeyEvent* event) {
    // The base class handles the key first, so CellClick sees the cell the key led to: Down from
    // row 3 to row 4 acts on row 4.
    QTableView::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            CellClick(currentIndex());
            break;
        default:
            break;
    }
}

void TVENKDBGridConsulta::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click that follows a title click is swallowed.
    if (event->button() == Qt::LeftButton && CliqueNoTitulo) return;
    QTableView::mouseDoubleClickEvent(event);
}

}  // namespace controls
