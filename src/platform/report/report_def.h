#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <stdexcept>
#include <vector>

namespace report {

// Raised for invalid definitions, corrupt templates, unbound handlers and output failures.
class ReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Paper { A4, Letter };
enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    double pageWidth() const;   // mm, orientation applied
    double pageHeight() const;  // mm, orientation applied
    double contentWidth() const { return pageWidth() - marginLeft - marginRight; }
};

struct FontDef {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 8.0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontDef&) const = default;
};

enum class ElementKind {
    Label,       // fixed text
    Field,       // one value of a pipeline, formatted
    Memo,        // fixed text that wraps and stretches
    FieldMemo,   // pipeline text that wraps and stretches
    Image,       // fixed image bytes
    FieldImage,  // image bytes of a pipeline field
    Line,
    Rect,       // rectangle, optionally the whole band's background
    Region,     // container: hiding it hides its children
    SystemVar,  // page number, page n of m, print date and time
    Variable,   // value of a calculated variable (total, count, handler-calculated)
    SubReport,  // child report with its own data, or a section that follows on new pages
};

enum class SystemVarKind { PageNumber, PageNofM, PrintDate, PrintTime, PrintDateTime };
enum class SubReportMode { Child, Section };
enum class LineOrientation { Horizontal, Vertical };
enum class HAlign { Left, Center, Right };

struct ReportDef;

// One element of a band. Positions are in millimetres relative to the band's top-left corner
// (children of a region too). One flat type keeps runtime copies and handler access simple.
struct ElementDef {
    ElementKind kind = ElementKind::Label;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
    QString onPrint;  // handler name, fired each time the element prints

    FontDef font;
    QColor color = Qt::black;  // text / pen colour
    QColor backColor;          // invalid = transparent
    HAlign align = HAlign::Left;
    bool wordWrap = false;  // labels and fields; memos always wrap
    bool stretch = false;   // memos: grow with their text (and split across pages)

    QString text;      // label and memo text; system variable template
    QString pipeline;  // empty = the report's own pipeline
    QString field;
    QString displayFormat;          // "#,0.00;-#,0.00", "#000000", "dd/mm/yyyy", ...
    bool suppressRepeated = false;  // blank when equal to the previous row's value
    QString variable;               // Variable elements
    SystemVarKind systemVar = SystemVarKind::PageNumber;

    // Lines and rectangles.
    double penWidth = 0.2;  // mm; 0 = no border on rectangles
    LineOrientation lineOrientation = LineOrientation::Horizontal;
    bool fillBand = false;  // rectangle covering the whole band, stretched with it
    QByteArray imageData;   // Image elements (PNG/JPEG bytes)

    std::vector<ElementDef> children;  // Region

    // SubReport: exactly one entry in `subReport`.
    std::vector<ReportDef> subReport;
    SubReportMode subReportMode = SubReportMode::Child;
    bool keepTogether = false;  // Child: its bands start on a new page rather than split
    QString masterField;        // linked master/detail: child rows whose detailField
    QString detailField;        // equals the master's masterField
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    Detail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter
};

struct BandDef {
    BandKind kind = BandKind::Detail;
    QString name;
    QString group;      // GroupHeader / GroupFooter: name of the group
    double height = 0;  // mm; grows with stretching elements
    bool visible = true;
    QString beforePrint;  // handler names
    QString afterPrint;
    std::vector<ElementDef> elements;
};

// Groups are listed outermost first; each breaks when its field's value changes.
struct GroupDef {
    QString name;
    QString field;
    QString pipeline;  // empty = the report's pipeline
    bool keepTogether = false;
    bool newPage = false;  // each group instance starts on a new page
};

enum class VariableKind { Sum, Count, Calc };

// A calculated value. Sum/Count read `field` of every row (hidden rows included); Calc asks
// the handler `onCalc` for each row. Reset at the start of each instance of `resetGroup`, or
// never (report scope) when it is empty. lookAhead: the value shown is the final one of its
// scope, computed in a first pass, so group headers can show their group's total.
struct VariableDef {
    QString name;
    VariableKind kind = VariableKind::Sum;
    QString pipeline;
    QString field;
    QString resetGroup;
    bool lookAhead = false;
    QString onCalc;
};

struct ReportDef {
    QString name;
    QString title;  // document title (PDF metadata, preview caption)
    QString author;
    PageSetup page;
    QString pipeline;     // main data; empty = detail prints once
    QString beforePrint;  // handler names
    QString previewCreated;
    std::vector<GroupDef> groups;
    std::vector<VariableDef> variables;
    std::vector<BandDef> bands;

    BandDef* findBand(BandKind kind, const QString& group = {});
    const BandDef* findBand(BandKind kind, const QString& group = {}) const;
    BandDef& addBand(BandKind kind, double height, const QString& group = {});
};

}  // namespace report
