#pragma once

#include "platform/report/layout_design.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolBar;

namespace report {

class Report;

// The page of the designer: bands one under the other, each with its labelled bar whose drag
// sets the band's height, and the elements drawn as they print. Mouse: click, shift-click and
// rubber band select; dragging moves, the corner handle resizes. Keys: arrows move by the grid,
// shift with arrows resizes, Delete removes.
class DesignerCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit DesignerCanvas(LayoutDesign& design, QWidget* parent = nullptr);

    double pxPerMm() const;
    // Widget position of a design point (mm from the top-left margin corner) and back.
    QPointF toWidget(QPointF mm) const;
    QPointF toDesign(QPointF px) const;
    // The next click on a band places this element there (kind set: a tool is armed).
    void arm(std::optional<ElementDef> element) { armed_ = std::move(element); }
    bool armed() const { return armed_.has_value(); }
    void refresh();  // after the design changed outside the canvas

  signals:
    void designChanged();  // layout or selection changed
    void elementPlaced();  // an armed element was placed

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

  private:
    enum class Drag { None, Move, Resize, Band, Rubber };
    bool onHandle(QPointF mm) const;
    LayoutDesign& design_;
    PageModel rendered_;
    std::optional<ElementDef> armed_;
    Drag drag_ = Drag::None;
    QPointF pressMm_;
    QPointF rubberEnd_;
    bool rubberAdds_ = false;
    int dragBand_ = -1;
    double dragBandHeight_ = 0;
    static constexpr double kOrigin = 16;  // px around the page
};

// The layout designer: a tool bar to add elements and arrange the selection, the page, and a
// properties panel for the selected elements, band and page. Works on a copy of the report's
// layout; on closing, the report takes the design (checked through the engine's own reader).
class ReportDesigner : public QDialog {
    Q_OBJECT
  public:
    explicit ReportDesigner(Report& report, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    LayoutDesign& design() { return design_; }
    DesignerCanvas* canvas() const { return canvas_; }
    // The fields of the report's pipelines, as "PIPELINE.FIELD".
    QStringList availableFields() const;

    // Seams for the choices the tools ask for; the defaults show dialogs. Empty = cancelled.
    std::function<QString(const QStringList& fields)> chooseField;
    std::function<QString()> chooseImageFile;

    // Tool bar actions by name ("Rótulo", "Campo", "Desfazer", "Visualizar", ...).
    QAction* action(const QString& text) const;

    // Generates the design with the report's data in the program's preview.
    void preview();
    void done(int result) override;

  private:
    void buildToolBar(QToolBar* bar);
    QWidget* buildProperties();
    void armTool(ElementKind kind);
    void updatePanel();
    void designChanged();
    void takeDesign();

    Report& report_;
    LayoutDesign design_;
    DesignerCanvas* canvas_ = nullptr;
    QList<QAction*> actions_;
    bool updating_ = false;

    QGroupBox* elementBox_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* field_ = nullptr;
    QFontComboBox* font_ = nullptr;
    QDoubleSpinBox* fontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QComboBox* align_ = nullptr;
    QPushButton* color_ = nullptr;
    QLineEdit* format_ = nullptr;
    QCheckBox* visible_ = nullptr;
    QCheckBox* stretch_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;

    QGroupBox* bandBox_ = nullptr;
    QDoubleSpinBox* bandHeight_ = nullptr;
    QCheckBox* bandVisible_ = nullptr;
    QCheckBox* keepTogether_ = nullptr;
    QCheckBox* newPage_ = nullptr;

    QComboBox* paper_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QDoubleSpinBox* margins_[4] = {};
};

}  // namespace report
