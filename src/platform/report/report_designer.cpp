/*
 * Lets a user edit a report's layout on a drawn page, with a toolbar above and a property panel
 * beside it. Canvas and dialog share one LayoutDesign: mouse, keys, toolbar and panel change the
 * layout through it, then the canvas redraws and the dialog brings panel and buttons up to date.
 * The canvas announces its own changes with designChanged(). While the panel is being filled,
 * updating_ keeps its widgets from writing back. The report receives the layout when a preview
 * starts and when the dialog closes.
 */
#include "platform/report/report_designer.h"

#include "platform/report/page_painter.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/report_template.h"
#include "platform/widgets/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace report {

namespace {

// Side of the drawn handle, and also the reach of onHandle() to each side of the corner. The area
// that reacts is therefore 3 mm square, twice as wide as the mark, which makes the small handle
// easier to hit.
constexpr double kHandleMm = 1.5;

QDoubleSpinBox* mmBox(QWidget* parent, double max = 1000) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, max);
    box->setDecimals(2);
    box->setSingleStep(LayoutDesign::kGrid);
    box->setSuffix(QStringLiteral(" mm"));
    // valueChanged then fires once typing is finished, not at each digit, so entering 12.5 makes
    // one edit instead of several.
    box->setKeyboardTracking(false);
    return box;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DesignerCanvas

DesignerCanvas::DesignerCanvas(LayoutDesign& design, QWidget* parent) : QWidget(parent), design_(design) {
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    refresh();
}

// Screen scale at natural size: 96 dpi gives about 3.78 pixels per millimetre.
double DesignerCanvas::pxPerMm() const {
    return logicalDpiX() / 25.4;
}

// Design coordinates start where the left and top margins meet, not at the paper's corner, and y
// runs on through all the bands. With a left margin of 6.35, x = 10 lies 16.35 mm into the page,
// about 62 pixels right of kOrigin at 96 dpi.
QPointF DesignerCanvas::toWidget(QPointF mm) const {
    const PageSetup& page = design_.definition().page;
    return QPointF(kOrigin + (page.marginLeft + mm.x()) * pxPerMm(),
                   kOrigin + (page.marginTop + mm.y()) * pxPerMm());
}

// Exact inverse of toWidget(), so a change to one needs the same change in the other. Points in
// the left or top margin come out negative.
QPointF DesignerCanvas::toDesign(QPointF px) const {
    const PageSetup& page = design_.definition().page;
    return QPointF((px.x() - kOrigin) / pxPerMm() - page.marginLeft,
                   (px.y() - kOrigin) / pxPerMm() - page.marginTop);
}

// Must follow each change to the design, since painting uses the stored rendering and the widget's
// size depends on the paper. A change that only affects the selection or the rubber band can do
// with update().
void DesignerCanvas::refresh() {
    rendered_ = design_.render();
    const QSize size(int(2 * kOrigin + rendered_.pageWidth * pxPerMm()),
                     int(2 * kOrigin + rendered_.pageHeight * pxPerMm()));
    // The minimum is set first; when the page gets smaller, the old minimum would otherwise stop
    // resize() from shrinking the canvas.
    setMinimumSize(size);
    resize(size);
    update();
}

// Paints from back to front: desk, shadow and paper, then band areas and bars, then the rendered
// elements, and last the frames, selection and rubber band. The order matters, since a band's tint
// drawn later would cover its elements.
void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const double px = pxPerMm();
    const ReportDef& def = design_.definition();
    const QRectF page(kOrigin, kOrigin, rendered_.pageWidth * px, rendered_.pageHeight * px);
    p.fillRect(page.translated(3, 3), QColor(60, 60, 60));
    p.fillRect(page, Qt::white);

    // Margins.
    p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
    const QRectF content(toWidget(QPointF(0, 0)),
                         toWidget(QPointF(def.page.contentWidth(), design_.designHeight())));
    p.drawRect(content);

    // Bands: a faint grid in each area and the labelled bar under it.
    QFont barFont = font();
    barFont.setPointSizeF(7.5);
    for (int b : design_.bandOrder()) {
        const BandDef& band = def.bands[std::size_t(b)];
        const QRectF area(toWidget(QPointF(0, design_.bandTop(b))),
                          toWidget(QPointF(def.page.contentWidth(), design_.bandTop(b) + band.height)));
        if (b == design_.selectedBand() && design_.selection().empty())
            p.fillRect(area, QColor(235, 242, 255));
        p.setPen(QPen(QColor(225, 225, 225), 1));
        for (double x = 0; x <= def.page.contentWidth(); x += 5 * LayoutDesign::kGrid)
            p.drawLine(toWidget(QPointF(x, design_.bandTop(b))),
                       toWidget(QPointF(x, design_.bandTop(b) + band.height)));
        const QRectF barMm = design_.bandBar(b);
        const QRectF bar(toWidget(barMm.topLeft()), toWidget(barMm.bottomRight()));
        p.fillRect(bar, b == design_.selectedBand() ? QColor(170, 190, 225) : QColor(212, 208, 200));
        p.setPen(QColor(90, 90, 90));
        p.drawLine(bar.topLeft(), bar.topRight());
        p.setFont(barFont);
        p.setPen(Qt::black);
        p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("▲ ") + LayoutDesign::bandCaption(band));
    }

    // The origin is the paper's corner and not the margin corner, because the rendered model
    // already includes the margins; toWidget() adds them itself for everything else.
    PagePainter::paint(p, rendered_, 0, px, QPointF(kOrigin, kOrigin));

    // Frames of containers, then the selection with its handles.
    p.setBrush(Qt::NoBrush);
    for (int b : design_.bandOrder()) {
        const auto& elements = def.bands[std::size_t(b)].elements;
        for (int i = 0; i < int(elements.size()); ++i) {
            const ElementDef& e = elements[std::size_t(i)];
            // A container may draw nothing of its own, and an image may have no picture to show at
            // design time. They get a dashed frame so that the user can still find them on the
            // page.
            const bool container = e.kind == ElementKind::Region || e.kind == ElementKind::SubReport;
            const bool blank = e.kind == ElementKind::FieldImage ||
                               (e.kind == ElementKind::Image && rendered_.imageIndex(e.imageData) < 0);
            if (!container && !blank) continue;
            const QRectF r = design_.elementRect({b, i});
            p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
            p.drawRect(QRectF(toWidget(r.topLeft()), toWidget(r.bottomRight())));
        }
    }
    for (ElementRef ref : design_.selection()) {
        const QRectF r = design_.elementRect(ref);
        const QRectF w(toWidget(r.topLeft()), toWidget(r.bottomRight()));
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.drawRect(w);
        const double h = kHandleMm * px;
        p.fillRect(QRectF(w.right() - h / 2, w.bottom() - h / 2, h, h), QColor(0, 90, 200));
    }
    if (drag_ == Drag::Rubber) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(QRectF(toWidget(pressMm_), toWidget(rubberEnd_)).normalized());
    }
}

// Tests the bottom right corner of each selected element within kHandleMm on both axes. For a
// corner at (50, 20) a press at (51.4, 18.6) counts and one at (51.6, 20) does not.
bool DesignerCanvas::onHandle(QPointF mm) const {
    for (ElementRef ref : design_.selection()) {
        const QPointF corner = design_.elementRect(ref).bottomRight();
        if (std::abs(mm.x() - corner.x()) <= kHandleMm && std::abs(mm.y() - corner.y()) <= kHandleMm)
            return true;
    }
    return false;
}

// Decides what a press means, in a fixed order: place an armed element, drag a band's bar, resize
// by a handle, pick an element, or start a rubber band. A handle lies partly outside its element,
// so it has to be tested before elementAt(). The chosen mode is left in drag_ for mouseMoveEvent()
// and mouseReleaseEvent() to carry on.
void DesignerCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    const QPointF mm = toDesign(event->position());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    pressMm_ = mm;
    if (armed_) {
        const int band = design_.bandAt(mm.y());
        // A press outside the bands leaves the tool armed, so the user can try again.
        if (band < 0) return;
        ElementDef e = *armed_;
        e.x = mm.x();
        // Elements are placed relative to their band: a press at y = 34.5 in a band that starts at
        // 30 gives 4.5.
        e.y = mm.y() - design_.bandTop(band);
        // Disarmed before the signals go out, because designChanged() in the dialog releases the
        // tool buttons only when nothing is armed.
        armed_.reset();
        design_.addElement(band, std::move(e));
        refresh();
        emit elementPlaced();
        emit designChanged();
        return;
    }
    if (const int bar = design_.bandBarAt(mm.y()); bar >= 0) {
        design_.selectBand(bar);
        design_.beginDrag();
        drag_ = Drag::Band;
        dragBand_ = bar;
        dragBandHeight_ = design_.definition().bands[std::size_t(bar)].height;
        update();
        emit designChanged();
        return;
    }
    // With Shift the handle is skipped, so that a Shift click near a corner can still toggle the
    // element there.
    if (!shift && onHandle(mm)) {
        design_.beginDrag();
        drag_ = Drag::Resize;
        return;
    }
    const ElementRef ref = design_.elementAt(mm);
    if (ref.band >= 0) {
        // A plain press on an element that is already selected keeps the whole selection, so that
        // several elements can be dragged together.
        if (shift)
            design_.toggle(ref);
        else if (!design_.isSelected(ref))
            design_.select({ref});
        design_.beginDrag();
        drag_ = Drag::Move;
    } else {
        if (!shift) design_.selectBand(design_.bandAt(mm.y()));
        drag_ = Drag::Rubber;
        rubberAdds_ = shift;
        rubberEnd_ = mm;
    }
    update();
    emit designChanged();
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF mm = toDesign(event->position());
    // The offset is measured from the press and not from the last event, so rounding can't build
    // up over many small moves. For a band 20 mm high pressed at y = 50, a pointer at 53 asks for
    // a height of 23.
    const QPointF d = mm - pressMm_;
    switch (drag_) {
        case Drag::Move:
        case Drag::Resize:
            design_.dragSelection(d.x(), d.y(), drag_ == Drag::Resize);
            refresh();
            break;
        case Drag::Band:
            design_.dragBandHeight(dragBand_, dragBandHeight_ + d.y());
            refresh();
            break;
        case Drag::Rubber:
            rubberEnd_ = mm;
            update();
            break;
        case Drag::None:
            break;
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Drag was = drag_;
    drag_ = Drag::None;
    if (was == Drag::Rubber) {
        const QRectF r = QRectF(pressMm_, rubberEnd_).normalized();
        // Half a millimetre in either direction separates a rubber band from a plain click, whose
        // effect on the selection was settled at the press.
        if (r.width() > 0.5 || r.height() > 0.5) {
            // With Shift the list starts from the current selection, and elements already in it
            // are skipped so that none is added twice.
            std::vector<ElementRef> refs = rubberAdds_ ? design_.selection() : std::vector<ElementRef>{};
            for (ElementRef ref : design_.elementsIn(r))
                if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
            design_.select(refs);
        }
    } else if (was != Drag::None) {
        // Closes what beginDrag() opened at the press, for moves, resizes and band heights alike.
        design_.commitDrag();
    }
    refresh();
    emit designChanged();
}

// Arrow keys move the selection by one grid step, or change its size when Shift is held. Each key
// event, repeats included, is a separate change.
void DesignerCanvas::keyPressEvent(QKeyEvent* event) {
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -LayoutDesign::kGrid;
            break;
        case Qt::Key_Right:
            dx = LayoutDesign::kGrid;
            break;
        case Qt::Key_Up:
            dy = -LayoutDesign::kGrid;
            break;
        case Qt::Key_Down:
            dy = LayoutDesign::kGrid;
            break;
        case Qt::Key_Delete:
            design_.deleteSelection();
            refresh();
            emit designChanged();
            return;
        default:
            // Left to the base class, which lets the dialog see keys such as Escape.
            QWidget::keyPressEvent(event);
            return;
    }
    if (design_.selection().empty()) return;
    if (resize)
        design_.resizeSelection(dx, dy);
    else
        design_.moveSelection(dx, dy);
    refresh();
    emit designChanged();
}

// ---------------------------------------------------------------------------------------------
// ReportDesigner

ReportDesigner::ReportDesigner(Report& report, QWidget* parent)
    : QDialog(parent), report_(report), design_(report.definition()) {
    setObjectName(QStringLiteral("Layout"));
    setWindowTitle(QStringLiteral("ReportBuilder"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    // armTool() asks for its input through these two callables. Both return an empty string when
    // the user cancels, and armTool() then arms nothing. The field list is editable, so a name
    // that no pipeline offers can be typed.
    chooseField = [this](const QStringList& fields) {
        bool ok = false;
        const QString f = QInputDialog::getItem(this, QStringLiteral("Campo"),
                                                QStringLiteral("Campo de dados"), fields, 0, true, &ok);
        return ok ? f : QString();
    };
    chooseImageFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Imagem"), QString(),
                                            QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ferramentas"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    auto* split = new QSplitter(this);
    auto* scroll = new QScrollArea(split);
    scroll->setObjectName(QStringLiteral("pagina"));
    scroll->setBackgroundRole(QPalette::Dark);
    canvas_ = new DesignerCanvas(design_, scroll);
    scroll->setWidget(canvas_);
    split->addWidget(scroll);
    split->addWidget(buildProperties());
    split->setStretchFactor(0, 1);
    layout->addWidget(split, 1);
    buildToolBar(bar);

    connect(canvas_, &DesignerCanvas::designChanged, this, &ReportDesigner::designChanged);
    connect(canvas_, &DesignerCanvas::elementPlaced, this, [this] {
        for (QAction* a : actions_) a->setChecked(false);
    });
    // Needs the toolbar actions, the panel and the canvas, so it comes after all of them are
    // built.
    designChanged();
    setWindowState(Qt::WindowMaximized);
}

ReportDesigner::~ReportDesigner() = default;

// Lists fields as pipeline.field, sorted by pipeline name and in each pipeline's own order below
// that. A pipeline that doesn't know its names adds nothing. armTool() and the field box split the
// text again at the first dot.
QStringList ReportDesigner::availableFields() const {
    QStringList fields;
    const PipelineSet& pipelines = report_.pipelines();
    QStringList names = pipelines.keys();
    names.sort();
    for (const QString& name : names)
        for (const QString& f : pipelines.value(name)->fieldNames()) fields << name + QLatin1Char('.') + f;
    return fields;
}

// Finds a button by its visible text, which thereby serves as its key. designChanged() uses the
// result without testing it, so a label changed in buildToolBar() must be changed there too.
QAction* ReportDesigner::action(const QString& text) const {
    for (QAction* a : actions_)
        if (a->text() == text) return a;
    return nullptr;
}

// Builds the buttons through three helpers: add() for a plain action, tool() for one that arms an
// element, and edit() for one that changes the design. The helpers end with this method, but the
// slots they connect hold copies of what they need.
void ReportDesigner::buildToolBar(QToolBar* bar) {
    auto add = [&](const QString& text, auto&& slot, QKeySequence key = {}) {
        QAction* a = bar->addAction(text);
        a->setObjectName(text);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        actions_ << a;
        return a;
    };
    auto tool = [&](const QString& text, ElementKind kind) {
        QAction* a = add(text, [this, kind] { armTool(kind); });
        a->setCheckable(true);
    };
    tool(QStringLiteral("Rótulo"), ElementKind::Label);
    tool(QStringLiteral("Campo"), ElementKind::Field);
    tool(QStringLiteral("Variável"), ElementKind::SystemVar);
    tool(QStringLiteral("Linha"), ElementKind::Line);
    tool(QStringLiteral("Forma"), ElementKind::Rect);
    tool(QStringLiteral("Imagem"), ElementKind::Image);
    bar->addSeparator();
    auto edit = [&](const QString& text, auto&& change, QKeySequence key = {}) {
        add(
            text,
            [this, change] {
                change();
                canvas_->refresh();
                designChanged();
            },
            key);
    };
    edit(QStringLiteral("Alinhar à esquerda"), [this] { design_.align(AlignEdge::Left); });
    edit(QStringLiteral("Alinhar à direita"), [this] { design_.align(AlignEdge::Right); });
    edit(QStringLiteral("Alinhar ao topo"), [this] { design_.align(AlignEdge::Top); });
    edit(QStringLiteral("Alinhar à base"), [this] { design_.align(AlignEdge::Bottom); });
    edit(QStringLiteral("Mesma largura"), [this] { design_.sameWidth(); });
    edit(QStringLiteral("Mesma altura"), [this] { design_.sameHeight(); });
    bar->addSeparator();
    edit(
        QStringLiteral("Copiar"), [this] { design_.copySelection(); }, QKeySequence::Copy);
    edit(
        QStringLiteral("Colar"), [this] { design_.paste(); }, QKeySequence::Paste);
    edit(QStringLiteral("Excluir"), [this] { design_.deleteSelection(); });
    edit(
        QStringLiteral("Desfazer"), [this] { design_.undo(); }, QKeySequence::Undo);
    edit(
        QStringLiteral("Refazer"), [this] { design_.redo(); }, QKeySequence::Redo);
    bar->addSeparator();
    add(QStringLiteral("Visualizar"), [this] { preview(); });
    // Goes through done(), which hands the design to the report before the dialog closes.
    add(QStringLiteral("Fechar"), [this] { accept(); });
}

// Creates the element, band and page boxes and then connects their widgets. The element box acts
// on the whole selection, the band box on the selected band and the page box on the page setup.
// updatePanel() fills the same widgets, so a new property needs an entry in both methods.
QWidget* ReportDesigner::buildProperties() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("propriedades"));
    auto* column = new QVBoxLayout(panel);

    elementBox_ = new QGroupBox(QStringLiteral("Elemento"), panel);
    auto* ef = new QFormLayout(elementBox_);
    text_ = new QLineEdit(elementBox_);
    field_ = new QComboBox(elementBox_);
    field_->setEditable(true);
    field_->addItems(availableFields());
    font_ = new QFontComboBox(elementBox_);
    fontSize_ = new QDoubleSpinBox(elementBox_);
    fontSize_->setRange(4, 72);
    fontSize_->setDecimals(1);
    fontSize_->setKeyboardTracking(false);
    bold_ = new QCheckBox(QStringLiteral("Negrito"), elementBox_);
    italic_ = new QCheckBox(QStringLiteral("Itálico"), elementBox_);
    align_ = new QComboBox(elementBox_);
    // The order must follow HAlign, because the index is cast to it and back.
    align_->addItems({QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")});
    color_ = new QPushButton(QStringLiteral("Cor..."), elementBox_);
    format_ = new QLineEdit(elementBox_);
    visible_ = new QCheckBox(QStringLiteral("Visível"), elementBox_);
    stretch_ = new QCheckBox(QStringLiteral("Esticar"), elementBox_);
    x_ = mmBox(elementBox_);
    y_ = mmBox(elementBox_);
    width_ = mmBox(elementBox_);
    height_ = mmBox(elementBox_);
    ef->addRow(QStringLiteral("Texto"), text_);
    ef->addRow(QStringLiteral("Campo"), field_);
    ef->addRow(QStringLiteral("Fonte"), font_);
    ef->addRow(QStringLiteral("Tamanho"), fontSize_);
    ef->addRow(bold_, italic_);
    ef->addRow(QStringLiteral("Alinhamento"), align_);
    ef->addRow(QStringLiteral("Cor"), color_);
    ef->addRow(QStringLiteral("Formato"), format_);
    ef->addRow(visible_, stretch_);
    ef->addRow(QStringLiteral("Esquerda"), x_);
    ef->addRow(QStringLiteral("Topo"), y_);
    ef->addRow(QStringLiteral("Largura"), width_);
    ef->addRow(QStringLiteral("Altura"), height_);
    column->addWidget(elementBox_);

    bandBox_ = new QGroupBox(QStringLiteral("Faixa"), panel);
    auto* bf = new QFormLayout(bandBox_);
    bandHeight_ = mmBox(bandBox_);
    bandVisible_ = new QCheckBox(QStringLiteral("Visível"), bandBox_);
    keepTogether_ = new QCheckBox(QStringLiteral("Manter junto"), bandBox_);
    newPage_ = new QCheckBox(QStringLiteral("Nova página"), bandBox_);
    bf->addRow(QStringLiteral("Altura"), bandHeight_);
    bf->addRow(bandVisible_);
    bf->addRow(keepTogether_);
    bf->addRow(newPage_);
    column->addWidget(bandBox_);

    auto* pageBox = new QGroupBox(QStringLiteral("Página"), panel);
    auto* pf = new QFormLayout(pageBox);
    paper_ = new QComboBox(pageBox);
    paper_->addItems({QStringLiteral("A4"), QStringLiteral("Carta")});
    orientation_ = new QComboBox(pageBox);
    orientation_->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    pf->addRow(QStringLiteral("Papel"), paper_);
    pf->addRow(QStringLiteral("Orientação"), orientation_);
    // Left, top, right, bottom: margins_ keeps this order in the slots and in updatePanel().
    const QString marginNames[4] = {QStringLiteral("Margem esquerda"), QStringLiteral("Margem superior"),
                                    QStringLiteral("Margem direita"), QStringLiteral("Margem inferior")};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = mmBox(pageBox, 100);
        pf->addRow(marginNames[i], margins_[i]);
    }
    column->addWidget(pageBox);
    column->addStretch(1);

    // Each edit is one undo step over every selected element.
    auto onElement = [this](auto change) {
        // updatePanel() sets the widgets, and their change signals arrive here as if the user had
        // made the edit. Without this test, selecting several elements could write the first one's
        // values to all of them.
        if (updating_) return;
        design_.editSelection(change);
        canvas_->refresh();
        designChanged();
    };
    connect(text_, &QLineEdit::editingFinished, this,
            [this, onElement] { onElement([t = text_->text()](ElementDef& e) { e.text = t; }); });
    // textActivated comes from the user's choice only, not from setCurrentText(). The text
    // "itens.total" sets pipeline and field; "total" alone changes the field and keeps each
    // element's pipeline.
    connect(field_, &QComboBox::textActivated, this, [onElement](const QString& text) {
        onElement([text](ElementDef& e) {
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            e.pipeline = dot < 0 ? e.pipeline : text.left(dot);
            e.field = dot < 0 ? text : text.mid(dot + 1);
        });
    });
    connect(font_, &QFontComboBox::currentFontChanged, this,
            [onElement](const QFont& f) { onElement([f](ElementDef& e) { e.font.family = f.family(); }); });
    connect(fontSize_, &QDoubleSpinBox::valueChanged, this,
            [onElement](double v) { onElement([v](ElementDef& e) { e.font.size = v; }); });
    connect(bold_, &QCheckBox::toggled, this,
            [onElement](bool on) { onElement([on](ElementDef& e) { e.font.bold = on; }); });
    connect(italic_, &QCheckBox::toggled, this,
            [onElement](bool on) { onElement([on](ElementDef& e) { e.font.italic = on; }); });
    connect(align_, &QComboBox::currentIndexChanged, this,
            [onElement](int i) { onElement([i](ElementDef& e) { e.align = HAlign(i); }); });
    connect(color_, &QPushButton::clicked, this, [this, onElement] {
        if (design_.selection().empty()) return;
        // The dialog opens on the first selected element's colour, and an invalid result means it
        // was cancelled.
        const QColor c = QColorDialog::getColor(design_.element(design_.selection().front()).color, this);
        if (c.isValid()) onElement([c](ElementDef& e) { e.color = c; });
    });
    connect(format_, &QLineEdit::editingFinished, this,
            [this, onElement] { onElement([f = format_->text()](ElementDef& e) { e.displayFormat = f; }); });
    connect(visible_, &QCheckBox::toggled, this,
            [onElement](bool on) { onElement([on](ElementDef& e) { e.visible = on; }); });
    connect(stretch_, &QCheckBox::toggled, this,
            [onElement](bool on) { onElement([on](ElementDef& e) { e.stretch = on; }); });
    connect(x_, &QDoubleSpinBox::valueChanged, this,
            [onElement](double v) { onElement([v](ElementDef& e) { e.x = v; }); });
    connect(y_, &QDoubleSpinBox::valueChanged, this,
            [onElement](double v) { onElement([v](ElementDef& e) { e.y = v; }); });
    connect(width_, &QDoubleSpinBox::valueChanged, this,
            [onElement](double v) { onElement([v](ElementDef& e) { e.width = v; }); });
    connect(height_, &QDoubleSpinBox::valueChanged, this,
            [onElement](double v) { onElement([v](ElementDef& e) { e.height = v; }); });

    // Works like onElement, but for the selected band, whose index is negative when there is none.
    // The change also receives a group pointer, which must be tested for null.
    auto onBand = [this](auto change) {
        if (updating_ || design_.selectedBand() < 0) return;
        design_.editBand(design_.selectedBand(), change);
        canvas_->refresh();
        designChanged();
    };
    connect(bandHeight_, &QDoubleSpinBox::valueChanged, this,
            [onBand](double v) { onBand([v](BandDef& b, GroupDef*) { b.height = v; }); });
    connect(bandVisible_, &QCheckBox::toggled, this,
            [onBand](bool on) { onBand([on](BandDef& b, GroupDef*) { b.visible = on; }); });
    // Both group flags are stored in the GroupDef, so a group's header and footer show and change
    // the same setting.
    connect(keepTogether_, &QCheckBox::toggled, this, [onBand](bool on) {
        onBand([on](BandDef&, GroupDef* g) {
            if (g) g->keepTogether = on;
        });
    });
    connect(newPage_, &QCheckBox::toggled, this, [onBand](bool on) {
        onBand([on](BandDef&, GroupDef* g) {
            if (g) g->newPage = on;
        });
    });

    auto onPage = [this](auto change) {
        if (updating_) return;
        design_.editPage(change);
        canvas_->refresh();
        designChanged();
    };
    connect(paper_, &QComboBox::currentIndexChanged, this,
            [onPage](int i) { onPage([i](PageSetup& p) { p.paper = i == 0 ? Paper::A4 : Paper::Letter; }); });
    connect(orientation_, &QComboBox::currentIndexChanged, this, [onPage](int i) {
        onPage(
            [i](PageSetup& p) { p.orientation = i == 0 ? Orientation::Portrait : Orientation::Landscape; });
    });
    connect(margins_[0], &QDoubleSpinBox::valueChanged, this,
            [onPage](double v) { onPage([v](PageSetup& p) { p.marginLeft = v; }); });
    connect(margins_[1], &QDoubleSpinBox::valueChanged, this,
            [onPage](double v) { onPage([v](PageSetup& p) { p.marginTop = v; }); });
    connect(margins_[2], &QDoubleSpinBox::valueChanged, this,
            [onPage](double v) { onPage([v](PageSetup& p) { p.marginRight = v; }); });
    connect(margins_[3], &QDoubleSpinBox::valueChanged, this,
            [onPage](double v) { onPage([v](PageSetup& p) { p.marginBottom = v; }); });
    return panel;
}

// Prepares a new element and gives it to the canvas, which places it at the next left press inside
// a band. Field and image tools need their data first; if that isn't supplied, nothing new is
// armed.
void ReportDesigner::armTool(ElementKind kind) {
    ElementDef e = LayoutDesign::newElement(kind);
    if (kind == ElementKind::Field) {
        const QString chosen = chooseField(availableFields());
        if (chosen.isEmpty()) {
            // The click has already checked the tool button; this releases it again when no
            // element is armed.
            designChanged();
            return;
        }
        const qsizetype dot = chosen.indexOf(QLatin1Char('.'));
        // For "itens.total" the pipeline is "itens" and the field "total"; without a dot the
        // pipeline stays empty, which means the report's own.
        e.pipeline = dot < 0 ? QString() : chosen.left(dot);
        e.field = dot < 0 ? chosen : chosen.mid(dot + 1);
        // The report's own pipeline is the default one.
        if (e.pipeline == report_.definition().pipeline) e.pipeline.clear();
    } else if (kind == ElementKind::Image) {
        const QString path = chooseImageFile();
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            designChanged();
            return;
        }
        // The element keeps the file's bytes, so the layout doesn't need the file afterwards.
        e.imageData = file.readAll();
    }
    canvas_->arm(std::move(e));
}

// Brings panel and buttons into line with the design after a change from canvas, toolbar or panel.
// Aligning and equal sizes relate elements to each other and need at least two, while copying and
// deleting need one.
void ReportDesigner::designChanged() {
    updatePanel();
    const bool selected = !design_.selection().empty();
    const bool several = design_.selection().size() > 1;
    for (const QString& name : {QStringLiteral("Alinhar à esquerda"), QStringLiteral("Alinhar à direita"),
                                QStringLiteral("Alinhar ao topo"), QStringLiteral("Alinhar à base"),
                                QStringLiteral("Mesma largura"), QStringLiteral("Mesma altura")})
        action(name)->setEnabled(several);
    action(QStringLiteral("Copiar"))->setEnabled(selected);
    action(QStringLiteral("Excluir"))->setEnabled(selected);
    action(QStringLiteral("Desfazer"))->setEnabled(design_.canUndo());
    action(QStringLiteral("Refazer"))->setEnabled(design_.canRedo());
    if (!canvas_->armed())
        for (QAction* a : actions_)
            if (a->isCheckable()) a->setChecked(false);
}

// Fills the panel from the design. With several elements selected it shows the first; with none,
// the element box is disabled and keeps its last values.
void ReportDesigner::updatePanel() {
    updating_ = true;
    const bool selected = !design_.selection().empty();
    elementBox_->setEnabled(selected);
    if (selected) {
        const ElementDef& e = design_.element(design_.selection().front());
        text_->setText(e.text);
        // Reverse of the split in the field box's slot: the pipeline is shown only when the
        // element names one, as in "itens.total".
        field_->setCurrentText(e.field.isEmpty()      ? QString()
                               : e.pipeline.isEmpty() ? e.field
                                                      : e.pipeline + QLatin1Char('.') + e.field);
        font_->setCurrentFont(QFont(e.font.family));
        fontSize_->setValue(e.font.size);
        bold_->setChecked(e.font.bold);
        italic_->setChecked(e.font.italic);
        align_->setCurrentIndex(int(e.align));
        format_->setText(e.displayFormat);
        visible_->setChecked(e.visible);
        stretch_->setChecked(e.stretch);
        x_->setValue(e.x);
        y_->setValue(e.y);
        width_->setValue(e.width);
        height_->setValue(e.height);
    }
    const int band = design_.selectedBand();
    bandBox_->setEnabled(band >= 0);
    if (band >= 0) {
        const ReportDef& def = design_.definition();
        const BandDef& b = def.bands[std::size_t(band)];
        bandHeight_->setValue(b.height);
        bandVisible_->setChecked(b.visible);
        // Stays null for bands other than group headers and footers, and the two group check boxes
        // are then disabled and unchecked.
        const GroupDef* group = nullptr;
        for (const GroupDef& g : def.groups)
            if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) && g.name == b.group)
                group = &g;
        keepTogether_->setEnabled(group);
        newPage_->setEnabled(group);
        keepTogether_->setChecked(group && group->keepTogether);
        newPage_->setChecked(group && group->newPage);
    }
    const PageSetup& page = design_.definition().page;
    paper_->setCurrentIndex(page.paper == Paper::A4 ? 0 : 1);
    orientation_->setCurrentIndex(page.orientation == Orientation::Portrait ? 0 : 1);
    const double margins[4] = {page.marginLeft, page.marginTop, page.marginRight, page.marginBottom};
    for (int i = 0; i < 4; ++i) margins_[i]->setValue(margins[i]);
    updating_ = false;
}

// Gives the report the current design first, so the latest edits show; the report keeps that
// definition after the preview.
void ReportDesigner::preview() {
    report_.setDefinition(design_.definition());
    report_.preview(this);
}

// Passes the design through its template form, so the report ends up with what a stored template
// would load. A ReportError raised on the way is handled in done().
void ReportDesigner::takeDesign() {
    report_.setDefinition(loadTemplate(design_.templateBytes()));
}

// QDialog's accept() and reject() both end here, so the design reaches the report whichever way
// the dialog is closed. If that raises a ReportError, the user sees its message and the dialog
// stays open for further editing.
void ReportDesigner::done(int result) {
    try {
        takeDesign();
    } catch (const ReportError& e) {
        ui::Dialogs::current().message(QStringLiteral("Atenção"), QString::fromUtf8(e.what()),
                                       ui::DlgType::Warning, ui::mbOK, ui::mrNone, this);
        return;
    }
    QDialog::done(result);
}

}  // namespace report
