/*
 * Keeps a report layout under edit in def_ and turns it into a stack of bands that can be
 * hit-tested, changed and drawn. Bands and elements are addressed by index into def_, while order_
 * and tops_ are derived from it by layoutBands() and must be rebuilt whenever a band or its height
 * changes. Editing operations therefore follow one order: pushUndo() first, then the change to
 * def_, then changed(), which marks the layout modified and places the bands again. Drags differ:
 * they change def_ directly and record their undo step at commitDrag(). render() walks the same
 * band placement to build a one-page PageModel.
 */
#include "platform/report/layout_design.h"

#include "platform/report/report_template.h"
#include "platform/report/text_measurer.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Sort key that puts bands in print order. Headers count up from 300 and footers count down from
// 599, so groups nest: with two groups the headers rank 300 and 301 and the footers 598 (inner)
// and 599 (outer).
int printRank(const ReportDef& def, const BandDef& band) {
    auto groupIndex = [&] {
        for (std::size_t i = 0; i < def.groups.size(); ++i)
            if (def.groups[i].name == band.group) return static_cast<int>(i);
        // A band whose group name is not in def.groups ranks as if it belonged to one more,
        // innermost group.
        return static_cast<int>(def.groups.size());
    };
    switch (band.kind) {
        case BandKind::Title:
            return 0;
        case BandKind::PageHeader:
            return 100;
        case BandKind::ColumnHeader:
            return 200;
        case BandKind::GroupHeader:
            return 300 + groupIndex();
        case BandKind::Detail:
            return 400;
        case BandKind::GroupFooter:
            return 599 - groupIndex();
        case BandKind::Summary:
            return 600;
        case BandKind::PageFooter:
            return 700;
    }
    return 800;
}

// Text that stands in for an element's printed content in the design, as no data is read here. A
// field shows "pipeline.field", or just the field when its pipeline is empty; kinds without a text
// give an empty string.
QString elementText(const ElementDef& e) {
    switch (e.kind) {
        case ElementKind::Label:
        case ElementKind::Memo:
            return e.text;
        case ElementKind::Field:
        case ElementKind::FieldMemo:
        case ElementKind::FieldImage:
            return e.pipeline.isEmpty() ? e.field : e.pipeline + QLatin1Char('.') + e.field;
        case ElementKind::Variable:
            return e.variable;
        case ElementKind::SystemVar:
            // The element's own text takes precedence over the name of the system variable.
            if (!e.text.isEmpty()) return e.text;
            switch (e.systemVar) {
                case SystemVarKind::PageNumber:
                    return QStringLiteral("Página");
                case SystemVarKind::PageNofM:
                    return QStringLiteral("Página N de M");
                case SystemVarKind::PrintDate:
                    return QStringLiteral("Data");
                case SystemVarKind::PrintTime:
                    return QStringLiteral("Hora");
                case SystemVarKind::PrintDateTime:
                    return QStringLiteral("Data/Hora");
            }
            break;
        case ElementKind::SubReport:
            return QStringLiteral("Sub-relatório ") +
                   (e.subReport.empty() ? e.name : e.subReport.front().name);
        default:
            break;
    }
    return {};
}

// Appends the items of one element to the page, with (ox, oy) as the origin its x and y are
// relative to, in millimetres. Lines, rectangles and decodable images return early; what remains
// is drawn as text over an optional background.
void renderElement(PageModel& model, Page& page, const TextMeasurer& measurer, const ElementDef& e, double ox,
                   double oy) {
    // An invisible region returns here too, so its children are not drawn either.
    if (!e.visible) return;
    const double x = ox + e.x;
    const double y = oy + e.y;
    PageItem it;
    it.name = e.name;
    it.color = e.color.rgba();
    switch (e.kind) {
        case ElementKind::Line:
            it.kind = PageItem::Kind::Line;
            it.penWidth = e.penWidth;
            // A line has no extent across its direction, so the painter can draw from the
            // rectangle's top left to its bottom right.
            it.rect = e.lineOrientation == LineOrientation::Horizontal ? QRectF(x, y, e.width, 0)
                                                                       : QRectF(x, y, 0, e.height);
            page.items.push_back(it);
            return;
        case ElementKind::Rect:
            it.kind = PageItem::Kind::Rect;
            it.penWidth = e.penWidth;
            it.filled = e.backColor.isValid();
            it.fill = e.backColor.rgba();
            it.rect = QRectF(x, y, e.width, e.height);
            page.items.push_back(it);
            return;
        case ElementKind::Region:
            // Children are placed relative to the region: one at x 5 in a region at x 20 is drawn
            // at ox + 25. The region itself adds no item.
            for (const ElementDef& child : e.children) renderElement(model, page, measurer, child, x, y);
            return;
        case ElementKind::Image:
            // Image data that is empty or cannot be decoded gives -1 and falls through to the text
            // branch, where a caption marks the place.
            it.image = model.imageIndex(e.imageData);
            if (it.image >= 0) {
                it.kind = PageItem::Kind::Image;
                it.rect = QRectF(x, y, e.width, e.height);
                page.items.push_back(it);
                return;
            }
            break;
        default:
            break;
    }
    // The background goes in before the text because items are painted in list order; the other
    // way round it would cover the text.
    if (e.backColor.isValid()) {
        PageItem back;
        back.kind = PageItem::Kind::Rect;
        back.filled = true;
        back.fill = e.backColor.rgba();
        back.rect = QRectF(x, y, e.width, e.height);
        page.items.push_back(back);
    }
    it.kind = PageItem::Kind::Text;
    it.align = e.align;
    it.font = model.fontIndex(e.font);
    it.lineHeight = measurer.lineHeight(e.font);
    QString text = elementText(e);
    if (text.isEmpty() && e.kind == ElementKind::Image) text = QStringLiteral("Imagem");
    const bool wraps = e.wordWrap || e.kind == ElementKind::Memo || e.kind == ElementKind::FieldMemo;
    // Text that does not wrap stays one entry, whatever its width.
    QStringList lines = wraps ? measurer.wrap(text, e.font, e.width) : QStringList{text};
    // Number of whole lines the height holds, at least one so a low element still shows its text.
    // The small addition keeps a quotient such as 2.9999999 from losing a line; a height of 10
    // with lines of 4 gives 2.
    const int fit = std::max(1, static_cast<int>(std::floor(e.height / it.lineHeight + 1e-6)));
    if (lines.size() > fit) lines = lines.mid(0, fit);
    it.text = lines.join(u'\n');
    it.rect = QRectF(x, y, e.width, e.height);
    page.items.push_back(it);
}

}  // namespace

// The bands are placed at once, since bandTop() and the hit tests read tops_ and order_ without
// checking that they are up to date.
LayoutDesign::LayoutDesign(ReportDef def) : def_(std::move(def)) {
    layoutBands();
}

QByteArray LayoutDesign::templateBytes() const {
    const QByteArray bytes = saveTemplate(def_);
    loadTemplate(bytes);  // what the engine cannot read back is never handed out
    return bytes;
}

// Rebuilds order_ and tops_ from def_. Only the indexes are sorted: def_.bands keeps its own
// order, so element references held in the selection stay valid.
void LayoutDesign::layoutBands() {
    order_.clear();
    for (std::size_t i = 0; i < def_.bands.size(); ++i) order_.push_back(static_cast<int>(i));
    // Stable, so bands of equal rank, such as two detail bands, keep their order from the
    // definition.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return printRank(def_, def_.bands[static_cast<std::size_t>(a)]) <
               printRank(def_, def_.bands[static_cast<std::size_t>(b)]);
    });
    // tops_ is indexed by band, not by print position. Bands of 10 and 6 mm get tops 0 and 15, as
    // each is followed by its 5 mm bar, and the design is 26 mm high.
    tops_.assign(def_.bands.size(), 0);
    double y = 0;
    for (int b : order_) {
        tops_[static_cast<std::size_t>(b)] = y;
        y += def_.bands[static_cast<std::size_t>(b)].height + kBandBar;
    }
}

// Throws std::out_of_range for an unknown band; -1 does too, since the cast makes it a huge index.
double LayoutDesign::bandTop(int band) const {
    return tops_.at(static_cast<std::size_t>(band));
}

QRectF LayoutDesign::bandBar(int band) const {
    const double top = bandTop(band) + def_.bands.at(static_cast<std::size_t>(band)).height;
    return QRectF(0, top, def_.page.contentWidth(), kBandBar);
}

// The bar of the last band in print order closes the design, so its bottom is the full height.
double LayoutDesign::designHeight() const {
    if (order_.empty()) return 0;
    return bandBar(order_.back()).bottom();
}

QString LayoutDesign::bandCaption(const BandDef& band) {
    QString caption;
    switch (band.kind) {
        case BandKind::Title:
            caption = QStringLiteral("Título");
            break;
        case BandKind::PageHeader:
            caption = QStringLiteral("Cabeçalho da página");
            break;
        case BandKind::ColumnHeader:
            caption = QStringLiteral("Cabeçalho das colunas");
            break;
        case BandKind::Detail:
            caption = QStringLiteral("Detalhe");
            break;
        case BandKind::GroupHeader:
            caption = QStringLiteral("Cabeçalho do grupo ") + band.group;
            break;
        case BandKind::GroupFooter:
            caption = QStringLiteral("Rodapé do grupo ") + band.group;
            break;
        case BandKind::Summary:
            caption = QStringLiteral("Resumo");
            break;
        case BandKind::PageFooter:
            caption = QStringLiteral("Rodapé da página");
            break;
    }
    // A hidden band keeps its place in the design, so the caption is what tells it apart.
    if (!band.visible) caption += QStringLiteral(" (oculta)");
    return caption;
}

// The range excludes its lower edge: with a band of 10 mm at the top, y 9.9 is in the band and y
// 10 is already on its bar. A band of height 0 is therefore never hit, but its bar still is.
int LayoutDesign::bandAt(double y) const {
    for (int b : order_) {
        const double top = bandTop(b);
        if (y >= top && y < top + def_.bands[static_cast<std::size_t>(b)].height) return b;
    }
    return -1;
}

int LayoutDesign::bandBarAt(double y) const {
    for (int b : order_) {
        const QRectF bar = bandBar(b);
        if (y >= bar.top() && y < bar.bottom()) return b;
    }
    return -1;
}

// Both indexes are checked by at(), so a stale or empty reference throws instead of reading
// outside the vectors.
const ElementDef& LayoutDesign::element(ElementRef ref) const {
    return def_.bands.at(static_cast<std::size_t>(ref.band))
        .elements.at(static_cast<std::size_t>(ref.element));
}

ElementDef& LayoutDesign::elementRef(ElementRef ref) {
    return def_.bands.at(static_cast<std::size_t>(ref.band))
        .elements.at(static_cast<std::size_t>(ref.element));
}

// The rectangle is for picking and selecting, and may be larger than the stored size. Only the
// vertical position is shifted by the band's top, as bands all start at x 0.
QRectF LayoutDesign::elementRect(ElementRef ref) const {
    const ElementDef& e = element(ref);
    double w = e.width;
    double h = e.height;
    // Lines are drawn on one edge: give them some thickness to be picked.
    if (e.kind == ElementKind::Line) {
        if (e.lineOrientation == LineOrientation::Horizontal)
            h = std::max(h, 1.0);
        else
            w = std::max(w, 1.0);
    }
    // The floor of 0.5 mm keeps elements of zero width or height pickable.
    return QRectF(e.x, bandTop(ref.band) + e.y, std::max(w, 0.5), std::max(h, 0.5));
}

// Looks only in the band under the point, so an element reaching past its band cannot be picked by
// the part that sticks out. A point on a bar or outside the design gives an empty reference.
ElementRef LayoutDesign::elementAt(QPointF p) const {
    const int band = bandAt(p.y());
    if (band < 0) return {};
    const auto& elements = def_.bands[static_cast<std::size_t>(band)].elements;
    // Smallest rectangle wins, so an element over a band background is picked before it.
    ElementRef best;
    double bestArea = 0;
    // Going from last to first with a strict comparison gives ties to the element drawn later. A
    // label of 30 x 4 (120) wins over a background of 100 x 20 (2000) wherever they overlap.
    for (int i = static_cast<int>(elements.size()) - 1; i >= 0; --i) {
        const QRectF r = elementRect({band, i});
        if (!r.contains(p)) continue;
        const double area = r.width() * r.height();
        if (best.band < 0 || area < bestArea) {
            best = {band, i};
            bestArea = area;
        }
    }
    return best;
}

// Overlapping the rectangle is enough; an element need not lie inside it. Results come in print
// order of the bands, then in element order within each band.
std::vector<ElementRef> LayoutDesign::elementsIn(const QRectF& r) const {
    std::vector<ElementRef> found;
    for (int b : order_) {
        const auto& elements = def_.bands[static_cast<std::size_t>(b)].elements;
        for (int i = 0; i < static_cast<int>(elements.size()); ++i)
            if (r.intersects(elementRect({b, i}))) found.push_back({b, i});
    }
    return found;
}

PageModel LayoutDesign::render() const {
    PageModel model;
    model.paper = def_.page.paper;
    model.orientation = def_.page.orientation;
    model.pageWidth = def_.page.pageWidth();
    // The page is as tall as the stacked bands need rather than the paper's height, so the whole
    // design fits on one page.
    model.pageHeight = def_.page.marginTop + designHeight() + def_.page.marginBottom;
    model.title = def_.title;
    model.pages().emplace_back();
    // The reference stays valid because no other page is added while the items are appended.
    Page& page = model.pages().back();
    FontTextMeasurer measurer;
    for (int b : order_) {
        const BandDef& band = def_.bands[static_cast<std::size_t>(b)];
        // Adding the margins turns design coordinates, which start at the margin corner, into page
        // coordinates.
        for (const ElementDef& e : band.elements)
            renderElement(model, page, measurer, e, def_.page.marginLeft, def_.page.marginTop + bandTop(b));
    }
    return model;
}

// The order of refs matters: the first one is the reference for align(), sameWidth() and
// sameHeight(). An empty list keeps the selected band.
void LayoutDesign::select(const std::vector<ElementRef>& refs) {
    selection_ = refs;
    if (!refs.empty()) selectedBand_ = refs.front().band;
}

// A newly added element goes last, so the reference element stays the same; removing the first one
// makes the next the reference.
void LayoutDesign::toggle(ElementRef ref) {
    auto it = std::find(selection_.begin(), selection_.end(), ref);
    if (it != selection_.end())
        selection_.erase(it);
    else
        selection_.push_back(ref);
    if (!selection_.empty()) selectedBand_ = selection_.front().band;
}

bool LayoutDesign::isSelected(ElementRef ref) const {
    return std::find(selection_.begin(), selection_.end(), ref) != selection_.end();
}

void LayoutDesign::selectBand(int band) {
    selection_.clear();
    selectedBand_ = band;
}

// Covers the layout and both selections, so the restored element indexes match the restored bands.
// The clipboard is left out and survives undo.
LayoutDesign::Snapshot LayoutDesign::snapshot() const {
    return {def_, selection_, selectedBand_};
}

void LayoutDesign::restore(const Snapshot& s) {
    def_ = s.def;
    selection_ = s.selection;
    selectedBand_ = s.selectedBand;
    // order_ and tops_ are not part of a snapshot and would still describe the replaced layout.
    layoutBands();
}

// Must run before the change, as it copies the state to return to. Any new change drops the redo
// steps, which would otherwise restore a layout from an abandoned branch.
void LayoutDesign::pushUndo() {
    undo_.push_back(snapshot());
    redo_.clear();
}

void LayoutDesign::changed() {
    modified_ = true;
    layoutBands();
}

void LayoutDesign::undo() {
    if (undo_.empty()) return;
    // The current state goes to the redo list before restore() overwrites it.
    redo_.push_back(snapshot());
    restore(undo_.back());
    undo_.pop_back();
    modified_ = true;
}

void LayoutDesign::redo() {
    if (redo_.empty()) return;
    undo_.push_back(snapshot());
    restore(redo_.back());
    redo_.pop_back();
    modified_ = true;
}

void LayoutDesign::moveSelection(double dx, double dy) {
    if (selection_.empty()) return;
    pushUndo();
    for (ElementRef r : selection_) {
        ElementDef& e = elementRef(r);
        // The resulting position is snapped, not the offset: x 2.3 moved by 1 becomes 3.3 and
        // lands on 3. Negative results stop at the band's top or left edge.
        e.x = std::max(0.0, snap(e.x + dx));
        e.y = std::max(0.0, snap(e.y + dy));
    }
    changed();
}

void LayoutDesign::resizeSelection(double dw, double dh) {
    if (selection_.empty()) return;
    pushUndo();
    for (ElementRef r : selection_) {
        ElementDef& e = elementRef(r);
        e.width = std::max(kMinSize, snap(e.width + dw));
        // A line may keep height 0; the other kinds need kMinSize.
        e.height = std::max(e.kind == ElementKind::Line ? 0.0 : kMinSize, snap(e.height + dh));
    }
    changed();
}

void LayoutDesign::setBandHeight(int band, double height) {
    pushUndo();
    def_.bands.at(static_cast<std::size_t>(band)).height = std::max(kMinBand, snap(height));
    changed();
}

// A name the layout does not hold yet: handlers and tests find elements by name.
QString LayoutDesign::uniqueName() const {
    auto taken = [&](const QString& name) {
        for (const BandDef& b : def_.bands)
            for (const ElementDef& e : b.elements)
                if (e.name == name) return true;
        return false;
    };
    int n = 1;
    while (taken(QStringLiteral("Elemento%1").arg(n))) ++n;
    return QStringLiteral("Elemento%1").arg(n);
}

// Takes over the element, makes it the whole selection and returns its reference. A given name is
// kept as it is; only an empty one is filled in.
ElementRef LayoutDesign::addElement(int band, ElementDef element) {
    pushUndo();
    auto& elements = def_.bands.at(static_cast<std::size_t>(band)).elements;
    if (element.name.isEmpty()) element.name = uniqueName();
    element.x = std::max(0.0, snap(element.x));
    element.y = std::max(0.0, snap(element.y));
    elements.push_back(std::move(element));
    // The new element is last in its band, so its index is the size less one.
    const ElementRef ref{band, static_cast<int>(elements.size()) - 1};
    selection_ = {ref};
    selectedBand_ = band;
    changed();
    return ref;
}

void LayoutDesign::deleteSelection() {
    if (selection_.empty()) return;
    pushUndo();
    // Sorting a copy leaves selection_ alone until the end. With elements 1 and 3 of a band
    // selected, 3 is erased first; erasing 1 first would move element 3 to index 2.
    std::vector<ElementRef> refs = selection_;
    // Highest index first, so the indexes still to erase stay valid.
    std::sort(refs.begin(), refs.end(), [](ElementRef a, ElementRef b) {
        return a.band != b.band ? a.band < b.band : a.element > b.element;
    });
    for (ElementRef r : refs) {
        auto& elements = def_.bands[static_cast<std::size_t>(r.band)].elements;
        elements.erase(elements.begin() + r.element);
    }
    selection_.clear();
    changed();
}

// Stores copies of the elements rather than references, so they can still be pasted after the
// originals are changed or deleted. An empty selection empties the clipboard.
void LayoutDesign::copySelection() {
    clipboard_.clear();
    for (ElementRef r : selection_) clipboard_.push_back(element(r));
}

void LayoutDesign::paste() {
    if (clipboard_.empty()) return;
    int band = selectedBand_;
    // The selected band may be unset, or may no longer exist after the bands changed; the first
    // band in print order then takes the copies. With no bands, nothing is pasted and no undo step
    // is made.
    if (band < 0 || band >= static_cast<int>(def_.bands.size())) {
        if (order_.empty()) return;
        band = order_.front();
    }
    pushUndo();
    auto& elements = def_.bands[static_cast<std::size_t>(band)].elements;
    selection_.clear();
    for (ElementDef e : clipboard_) {
        // Pasted copies stand two grid steps apart from their originals.
        e.x += 2 * kGrid;
        e.y += 2 * kGrid;
        // Asked for after the previous copy has been added, so each copy in a multiple paste gets
        // a different name.
        e.name = uniqueName();
        elements.push_back(std::move(e));
        selection_.push_back({band, static_cast<int>(elements.size()) - 1});
    }
    selectedBand_ = band;
    changed();
}

void LayoutDesign::align(AlignEdge edge) {
    if (selection_.size() < 2) return;
    pushUndo();
    const QRectF first = elementRect(selection_.front());
    // The vertical position is taken within the band, not from the rectangle, whose top includes
    // the band's own. Elements of different bands thus get the same offset in their bands.
    const double firstTop = element(selection_.front()).y;
    for (std::size_t i = 1; i < selection_.size(); ++i) {
        ElementDef& e = elementRef(selection_[i]);
        switch (edge) {
            case AlignEdge::Left:
                e.x = first.left();
                break;
            case AlignEdge::Right:
                // With a first element at x 10 and 30 wide, the right edge is 40, so an element 12
                // wide moves to x 28. One wider than 40 would start at a negative x and is held at
                // 0 below.
                e.x = first.right() - e.width;
                break;
            case AlignEdge::Top:
                e.y = firstTop;
                break;
            case AlignEdge::Bottom:
                e.y = firstTop + first.height() - e.height;
                break;
        }
        e.x = std::max(0.0, e.x);
        e.y = std::max(0.0, e.y);
    }
    changed();
}

void LayoutDesign::sameWidth() {
    if (selection_.size() < 2) return;
    pushUndo();
    const double w = element(selection_.front()).width;
    for (std::size_t i = 1; i < selection_.size(); ++i) elementRef(selection_[i]).width = w;
    changed();
}

void LayoutDesign::sameHeight() {
    if (selection_.size() < 2) return;
    pushUndo();
    const double h = element(selection_.front()).height;
    for (std::size_t i = 1; i < selection_.size(); ++i) elementRef(selection_[i]).height = h;
    changed();
}

// Gives the group a header or footer band belongs to, or null for other bands and unknown names.
// The pointer leads into def_.groups and is valid only while that vector is not resized.
GroupDef* LayoutDesign::groupOf(const BandDef& band) {
    if (band.kind != BandKind::GroupHeader && band.kind != BandKind::GroupFooter) return nullptr;
    for (GroupDef& g : def_.groups)
        if (g.name == band.group) return &g;
    return nullptr;
}

// The callback writes straight into def_, and its values are neither snapped nor limited here.
void LayoutDesign::editSelection(const std::function<void(ElementDef&)>& change) {
    if (selection_.empty()) return;
    pushUndo();
    for (ElementRef r : selection_) change(elementRef(r));
    changed();
}

void LayoutDesign::editBand(int band, const std::function<void(BandDef&, GroupDef*)>& change) {
    pushUndo();
    BandDef& b = def_.bands.at(static_cast<std::size_t>(band));
    // The group is looked up before the callback runs, so the callback can rename the group in
    // both the band and the GroupDef. It must accept a null group.
    change(b, groupOf(b));
    b.height = std::max(kMinBand, b.height);
    changed();
}

void LayoutDesign::editPage(const std::function<void(PageSetup&)>& change) {
    pushUndo();
    change(def_.page);
    changed();
}

void LayoutDesign::beginDrag() {
    dragging_ = true;
    dragStart_ = snapshot();
}

// dx and dy are totals since beginDrag(), applied to the saved positions. From x 10, offsets of
// 0.4 and then 0.8 give 10 and then 11; adding small steps to the snapped position would keep
// falling back to 10. The selection must still refer to elements that exist in the saved state.
void LayoutDesign::dragSelection(double dx, double dy, bool resize) {
    if (!dragging_) return;
    for (ElementRef r : selection_) {
        const ElementDef& from = dragStart_.def.bands[static_cast<std::size_t>(r.band)]
                                     .elements[static_cast<std::size_t>(r.element)];
        ElementDef& e = elementRef(r);
        if (resize) {
            e.width = std::max(kMinSize, snap(from.width + dx));
            e.height = std::max(e.kind == ElementKind::Line ? 0.0 : kMinSize, snap(from.height + dy));
        } else {
            e.x = std::max(0.0, snap(from.x + dx));
            e.y = std::max(0.0, snap(from.y + dy));
        }
    }
}

void LayoutDesign::dragBandHeight(int band, double height) {
    if (!dragging_) return;
    def_.bands.at(static_cast<std::size_t>(band)).height = std::max(kMinBand, snap(height));
    // Needed during the drag itself, since the bands below move with each new height.
    layoutBands();
}

void LayoutDesign::commitDrag() {
    if (!dragging_) return;
    dragging_ = false;
    // Comparing the serialized layouts makes a press and release without movement leave no undo
    // step and keep the redo list.
    if (toJson(dragStart_.def) == toJson(def_)) return;
    // The saved start becomes the undo step; moving it is fine because the next beginDrag()
    // assigns a new one.
    undo_.push_back(std::move(dragStart_));
    redo_.clear();
    changed();
}

// Gives a new element a starting size in millimetres by kind. It sets no position or name;
// addElement() names an element that has none.
ElementDef LayoutDesign::newElement(ElementKind kind) {
    ElementDef e;
    e.kind = kind;
    e.width = 30;
    e.height = 4;
    switch (kind) {
        case ElementKind::Label:
            e.text = QStringLiteral("Texto");
            break;
        case ElementKind::SystemVar:
            e.width = 25;
            break;
        case ElementKind::Line:
            e.width = 40;
            e.height = 0;
            break;
        case ElementKind::Rect:
            e.width = 30;
            e.height = 10;
            break;
        case ElementKind::Image:
            e.width = 20;
            e.height = 20;
            break;
        default:
            break;
    }
    return e;
}

}  // namespace report
