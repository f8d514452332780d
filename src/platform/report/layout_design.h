#pragma once

#include "platform/report/page_model.h"
#include "platform/report/report_def.h"

#include <QByteArray>
#include <QRectF>

#include <cmath>
#include <functional>
#include <vector>

namespace report {

// One element of the design: band index into ReportDef::bands and element index in that band.
struct ElementRef {
    int band = -1;
    int element = -1;
    bool operator==(const ElementRef&) const = default;
};

enum class AlignEdge { Left, Top, Right, Bottom };

// The editable state of the layout designer, with no widget in it: the layout, the selection,
// undo and redo, the clipboard and the band placement the canvas draws. Every change goes through
// one of the operations below, each one undo step; a drag is one step from press to release
// (begin/commit).
class LayoutDesign {
  public:
    static constexpr double kGrid = 1.0;     // mm
    static constexpr double kBandBar = 5.0;  // mm: the labelled strip under each band
    static constexpr double kMinBand = 0.0;  // mm
    static constexpr double kMinSize = 1.0;  // mm: smallest element width or height

    explicit LayoutDesign(ReportDef def = {});

    const ReportDef& definition() const { return def_; }
    // The layout as the engine would store it; throws ReportError when the engine refuses it.
    QByteArray templateBytes() const;
    bool modified() const { return modified_; }

    // Bands in print order: title, page header, column header, group headers (outer first),
    // detail, group footers (inner first), summary, page footer.
    const std::vector<int>& bandOrder() const { return order_; }
    // Top of a band's area in the design (mm from the top margin) and its bar below it.
    double bandTop(int band) const;
    QRectF bandBar(int band) const;
    double designHeight() const;
    static QString bandCaption(const BandDef& band);
    // The band whose area (not bar) holds a design y; -1 when none.
    int bandAt(double y) const;
    int bandBarAt(double y) const;

    const ElementDef& element(ElementRef ref) const;
    // Element rectangle in design coordinates (x from the left margin, y from the top margin).
    QRectF elementRect(ElementRef ref) const;
    // Topmost element under a design point; band -1 when none.
    ElementRef elementAt(QPointF p) const;
    std::vector<ElementRef> elementsIn(const QRectF& r) const;

    // The design drawn as it prints, as one page whose bands stand one under the other; field
    // elements show their field's name, system variables their kind.
    PageModel render() const;

    // Selection.
    const std::vector<ElementRef>& selection() const { return selection_; }
    void select(const std::vector<ElementRef>& refs);
    void toggle(ElementRef ref);
    bool isSelected(ElementRef ref) const;
    int selectedBand() const { return selectedBand_; }
    void selectBand(int band);

    // Changes (each one undo step).
    void moveSelection(double dx, double dy);    // mm; results snap to the grid
    void resizeSelection(double dw, double dh);  // mm; results snap to the grid
    void setBandHeight(int band, double height);
    ElementRef addElement(int band, ElementDef element);
    void deleteSelection();
    void copySelection();
    void paste();
    void align(AlignEdge edge);  // to the first element selected
    void sameWidth();
    void sameHeight();
    // Any other edit of the selected elements, a band or the page (property panel): one step.
    void editSelection(const std::function<void(ElementDef&)>& change);
    void editBand(int band, const std::function<void(BandDef&, GroupDef*)>& change);
    void editPage(const std::function<void(PageSetup&)>& change);

    // Drags: the state at begin() is the undo step committed by commit() when anything changed.
    void beginDrag();
    // Moves (or resizes) the selection from where it stood at beginDrag() by a total offset.
    void dragSelection(double dx, double dy, bool resize);
    void dragBandHeight(int band, double height);
    void commitDrag();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void undo();
    void redo();

    static double snap(double mm) { return std::round(mm / kGrid) * kGrid; }
    static ElementDef newElement(ElementKind kind);

  private:
    struct Snapshot {
        ReportDef def;
        std::vector<ElementRef> selection;
        int selectedBand = -1;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);
    void pushUndo();
    void changed();
    void layoutBands();
    ElementDef& elementRef(ElementRef ref);
    GroupDef* groupOf(const BandDef& band);
    QString uniqueName() const;

    ReportDef def_;
    std::vector<int> order_;
    std::vector<double> tops_;  // by band index
    std::vector<ElementRef> selection_;
    int selectedBand_ = -1;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
    std::vector<ElementDef> clipboard_;
    bool dragging_ = false;
    Snapshot dragStart_;
    bool modified_ = false;
};

}  // namespace report
