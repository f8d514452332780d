/*
 * Exercises the report layout editor at two levels: the design model alone, then the window that
 * drives it through simulated mouse and key events. The tests start from one small layout whose
 * bands are added in another order than they print, so the detail band is found through
 * bandOrder() and its elements by band index and position. Positions are in millimetres, which the
 * window tests convert to widget pixels. The window edits a design of its own, and the report
 * receives it when the window is accepted.
 */
#include "platform/report/layout_design.h"

#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/report_designer.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_template.h"
#include "report_test_support.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::ElementRef;
using report::LayoutDesign;

// The name doubles as the caption, so a test can look an element up by name and recognise its
// printed text.
ElementDef named(const QString& name, double x, double y, double w = 20, double h = 4) {
    return reporttest::label(name, name, x, y, w, h);
}

// Bands added out of print order, with a group: the design puts them in print order.
report::ReportDef layout() {
    report::ReportDef d;
    d.name = QStringLiteral("Relatorio");
    d.pipeline = QStringLiteral("Dados");
    d.groups.push_back({QStringLiteral("G"), QStringLiteral("ENTIDADE"), {}, false, false});
    d.addBand(BandKind::PageFooter, 8).elements.push_back(named("Rodape", 0, 1));
    // Being added second, the detail band has index 1 in this definition, which tests use when
    // they change it before building a design. In print order it comes third, hence bandOrder()[2]
    // afterwards.
    d.addBand(BandKind::Detail, 5).elements = {named("A", 10, 0), named("B", 40, 1, 30, 3)};
    d.addBand(BandKind::GroupHeader, 6, QStringLiteral("G"));
    d.addBand(BandKind::PageHeader, 12).elements.push_back(named("Titulo", 5, 2, 100, 6));
    return d;
}

double xOf(const LayoutDesign& d, const QString& name) {
    for (const auto& b : d.definition().bands)
        for (const auto& e : b.elements)
            if (e.name == name) return e.x;
    // No element in these tests stands left of zero, so -1 can't be taken for a real position.
    return -1;
}

TEST(LayoutDesign, BandsStandInPrintOrderWithTheirBars) {
    LayoutDesign d(layout());
    QStringList captions;
    // bandOrder() holds indexes into definition().bands, listed in print order; a place in that
    // order must not be used as a band index itself.
    for (int b : d.bandOrder()) captions << LayoutDesign::bandCaption(d.definition().bands[std::size_t(b)]);
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("Cabeçalho da página"),
                                     QString::fromUtf8("Cabeçalho do grupo G"), "Detalhe",
                                     QString::fromUtf8("Rodapé da página")}));
    // Page header 0..12, its bar, then the group header.
    EXPECT_DOUBLE_EQ(d.bandTop(d.bandOrder()[1]), 12 + LayoutDesign::kBandBar);
    // A band's bar lies below the band and belongs to it: the middle of the first bar still
    // answers the page header, not the group header that follows.
    EXPECT_EQ(d.bandBarAt(12 + LayoutDesign::kBandBar / 2), d.bandOrder()[0]);
    EXPECT_EQ(d.bandAt(1), d.bandOrder()[0]);
    const int detail = d.bandOrder()[2];
    // B spans 40 to 70 mm across and 1 to 4 mm down, so (45, 2) hits it. At x = 100 nothing stands
    // there, and a band of -1 reports the miss.
    EXPECT_EQ(d.elementAt(QPointF(45, d.bandTop(detail) + 2)), (ElementRef{detail, 1}));
    EXPECT_EQ(d.elementAt(QPointF(100, d.bandTop(detail) + 2)).band, -1);
}

TEST(LayoutDesign, EveryChangeIsOneUndoStepAndRedoable) {
    LayoutDesign d(layout());
    const int detail = d.bandOrder()[2];
    const report::ReportDef before = d.definition();

    struct Step {
        const char* what;
        std::function<void(LayoutDesign&)> change;
    };
    // Each change starts from its own selection, because it runs on a fresh design. Selecting and
    // copying must not count as undo steps themselves, or the paste and align cases would leave
    // something to undo after one undo.
    const std::vector<Step> steps = {
        {"move",
         [&](LayoutDesign& x) {
             x.select({{detail, 0}});
             x.moveSelection(3, 1);
         }},
        {"resize",
         [&](LayoutDesign& x) {
             x.select({{detail, 0}});
             x.resizeSelection(5, 2);
         }},
        {"band height", [&](LayoutDesign& x) { x.setBandHeight(detail, 9.4); }},
        {"add", [&](LayoutDesign& x) { x.addElement(detail, LayoutDesign::newElement(ElementKind::Line)); }},
        {"delete",
         [&](LayoutDesign& x) {
             x.select({{detail, 0}, {detail, 1}});
             x.deleteSelection();
         }},
        {"paste",
         [&](LayoutDesign& x) {
             x.select({{detail, 1}});
             x.copySelection();
             x.paste();
         }},
        {"align",
         [&](LayoutDesign& x) {
             x.select({{detail, 0}, {detail, 1}});
             x.align(report::AlignEdge::Right);
         }},
        {"same width",
         [&](LayoutDesign& x) {
             x.select({{detail, 1}, {detail, 0}});
             x.sameWidth();
         }},
        {"property",
         [&](LayoutDesign& x) {
             x.select({{detail, 0}});
             x.editSelection([](ElementDef& e) { e.font.bold = true; });
         }},
        {"page",
         [&](LayoutDesign& x) {
             x.editPage([](report::PageSetup& p) { p.orientation = report::Orientation::Landscape; });
         }},
    };
    for (const Step& s : steps) {
        LayoutDesign x(before);
        s.change(x);
        // Definitions are compared through their JSON form, so a difference in what a template
        // stores shows up whichever step caused it.
        const QJsonObject after = report::toJson(x.definition());
        EXPECT_NE(after, report::toJson(before)) << s.what;
        EXPECT_TRUE(x.modified()) << s.what;
        x.undo();
        EXPECT_EQ(report::toJson(x.definition()), report::toJson(before)) << s.what;
        // Nothing left to undo after a single undo proves that the change was recorded as one
        // step.
        EXPECT_FALSE(x.canUndo()) << s.what;
        x.redo();
        EXPECT_EQ(report::toJson(x.definition()), after) << s.what;
        EXPECT_NO_THROW(report::loadTemplate(x.templateBytes())) << s.what;
    }
}

TEST(LayoutDesign, MovesSnapToTheGridAndStayInsideTheBand) {
    report::ReportDef def = layout();
    // Starting off the grid shows that the resulting position is snapped, not the distance: 10.3 +
    // 10 = 20.3 lands on 20.
    def.bands[1].elements[0].x = 10.3;
    LayoutDesign d(def);
    const int detail = d.bandOrder()[2];
    d.select({{detail, 0}});
    d.moveSelection(10, 0);
    EXPECT_DOUBLE_EQ(d.element({detail, 0}).x, 20);
    // Both moves overshoot the band's top left corner, and the element stops at 0,0 instead of
    // leaving the band.
    d.moveSelection(-50, -3);
    EXPECT_DOUBLE_EQ(d.element({detail, 0}).x, 0);
    EXPECT_DOUBLE_EQ(d.element({detail, 0}).y, 0);
    d.resizeSelection(-40, -10);
    EXPECT_DOUBLE_EQ(d.element({detail, 0}).width, LayoutDesign::kMinSize);

    // A drag is one step, and a drag that ends where it began is none.
    d.beginDrag();
    d.dragSelection(7.4, 0, false);
    // Drag distances count from beginDrag(), not from the previous call: 4.6 replaces 7.4 and
    // snaps to 5, where adding them up would give 12.
    d.dragSelection(4.6, 0, false);
    d.commitDrag();
    EXPECT_DOUBLE_EQ(d.element({detail, 0}).x, 5);
    d.undo();
    EXPECT_DOUBLE_EQ(d.element({detail, 0}).x, 0);
    const bool couldUndo = d.canUndo();
    d.beginDrag();
    // 0.2 mm snaps back to the starting position, so committing leaves the undo state as it was.
    d.dragSelection(0.2, 0, false);
    d.commitDrag();
    EXPECT_EQ(d.canUndo(), couldUndo);
}

TEST(LayoutDesign, RubberBandAndPastedNamesAreUnique) {
    LayoutDesign d(layout());
    const int detail = d.bandOrder()[2];
    const double top = d.bandTop(detail);
    // The rectangle ends at x = 35: A, from 10 to 30, is inside, while B starts at 40. Widened to
    // 80 it reaches both.
    EXPECT_EQ(d.elementsIn(QRectF(0, top, 35, 5)), (std::vector<ElementRef>{{detail, 0}}));
    EXPECT_EQ(d.elementsIn(QRectF(0, top, 80, 5)).size(), 2u);
    d.select({{detail, 0}, {detail, 1}});
    d.copySelection();
    d.paste();
    d.paste();
    QStringList names;
    for (const auto& e : d.definition().bands[std::size_t(detail)].elements) names << e.name;
    // removeDuplicates() returns how many names it dropped, so 0 means they were all different.
    // Two pastes of two elements on top of the original two make the six counted next.
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(',').toStdString();
    EXPECT_EQ(names.size(), 6);
}

TEST(LayoutDesign, RenderDrawsElementsAsTheyPrintWithFieldNames) {
    report::ReportDef def = layout();
    ElementDef f;
    f.kind = ElementKind::Field;
    f.name = QStringLiteral("Valor");
    f.field = QStringLiteral("VALOR");
    f.width = 20;
    f.height = 4;
    def.bands[1].elements.push_back(f);
    LayoutDesign d(def);
    const report::PageModel m = d.render();
    const report::PageItem* titulo = m.findText(0, "Titulo");
    ASSERT_TRUE(titulo);
    // The rendered page adds the page margins to the element's place in its band. The header is
    // the first band, and no bar height enters into its position.
    EXPECT_DOUBLE_EQ(titulo->rect.x(), def.page.marginLeft + 5);
    EXPECT_DOUBLE_EQ(titulo->rect.y(), def.page.marginTop + 2);
    const report::PageItem* valor = m.findText(0, "Valor");
    ASSERT_TRUE(valor);
    // With no data at hand the design shows the field's column name where the value would print.
    EXPECT_EQ(valor->text, "VALOR");
}

// ---- the designer window, driven with the mouse and the keyboard

class DesignerWindow : public ::testing::Test {
  protected:
    // The pipeline is registered under the name that layout() gives as the report's own, which is
    // what ties the detail band to this row.
    void SetUp() override {
        dados.setFields({"ENTIDADE", "VALOR"});
        dados.appendRow({"1", "10"});
        relatorio.setDefinition(layout());
        relatorio.setPipeline("Dados", &dados);
    }
    // The report is handed this object's address; declared first, it is destroyed after the
    // report.
    report::MemoryPipeline dados;
    report::Report relatorio;
};

TEST_F(DesignerWindow, MouseDragsElementsAndBandsAndToolsAddAField) {
    report::ReportDesigner designer(relatorio);
    designer.resize(1200, 900);
    report::DesignerCanvas* canvas = designer.canvas();
    LayoutDesign& d = designer.design();
    const int detail = d.bandOrder()[2];

    // Drag label A 10 mm to the right.
    const QRectF a = d.elementRect({detail, 0});
    // toWidget() maps design millimetres to the canvas, and toPoint() rounds to whole pixels. The
    // drag is therefore only about 10 mm long, and snapping is what makes the result exactly 20.
    const QPoint from = canvas->toWidget(a.center()).toPoint();
    const QPoint to = canvas->toWidget(a.center() + QPointF(10, 0)).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    EXPECT_DOUBLE_EQ(xOf(d, "A"), 20);

    // Drag the detail band's bar 4 mm down.
    const QRectF bar = d.bandBar(detail);
    const QPoint barFrom = canvas->toWidget(bar.center()).toPoint();
    const QPoint barTo = canvas->toWidget(bar.center() + QPointF(0, 4)).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, barFrom);
    QTest::mouseMove(canvas, barTo);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, barTo);
    EXPECT_DOUBLE_EQ(d.definition().bands[std::size_t(detail)].height, 9);

    // Shift-click adds B to the selection; shift+arrow widens both.
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      canvas->toWidget(d.elementRect({detail, 0}).center()).toPoint());
    // The plain click before this one selects A alone; with shift held, B joins it. Both places
    // are computed anew, since the band was resized in between.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier,
                      canvas->toWidget(d.elementRect({detail, 1}).center()).toPoint());
    EXPECT_EQ(d.selection().size(), 2u);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(d.element({detail, 0}).width, 21);
    EXPECT_DOUBLE_EQ(d.element({detail, 1}).width, 31);

    // The field tool offers the pipelines' fields; the next click places the field.
    QStringList offered;
    // Replacing the chooser answers the question in code, so the test doesn't wait for a user to
    // pick a field.
    designer.chooseField = [&](const QStringList& fields) {
        offered = fields;
        return QStringLiteral("Dados.VALOR");
    };
    designer.action(QString::fromUtf8("Campo"))->trigger();
    EXPECT_EQ(offered, (QStringList{"Dados.ENTIDADE", "Dados.VALOR"}));
    // This point lies on B, which now spans 40 to 71 mm. With the field tool active the click
    // places a new element there instead of selecting B.
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      canvas->toWidget(QPointF(60, d.bandTop(detail) + 2)).toPoint());
    const auto& elements = d.definition().bands[std::size_t(detail)].elements;
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[2].kind, ElementKind::Field);
    EXPECT_EQ(elements[2].field, "VALOR");
    EXPECT_TRUE(elements[2].pipeline.isEmpty());  // the report's own pipeline
    EXPECT_DOUBLE_EQ(elements[2].x, 60);

    // Undo takes the field away, redo brings it back.
    designer.action("Desfazer")->trigger();
    EXPECT_EQ(d.definition().bands[std::size_t(detail)].elements.size(), 2u);
    designer.action("Refazer")->trigger();
    EXPECT_EQ(d.definition().bands[std::size_t(detail)].elements.size(), 3u);

    // Closing hands the design to the report.
    designer.accept();
    EXPECT_EQ(report::toJson(relatorio.definition()), report::toJson(d.definition()));
}

TEST_F(DesignerWindow, RubberBandSelectsAndDeleteRemoves) {
    report::ReportDesigner designer(relatorio);
    designer.resize(1200, 900);
    report::DesignerCanvas* canvas = designer.canvas();
    LayoutDesign& d = designer.design();
    const int detail = d.bandOrder()[2];
    const double top = d.bandTop(detail);
    // The drag starts right of B, on empty band, and runs leftwards, so the rectangle must work in
    // either direction. It begins 0.5 mm below A's top edge: touching an element is enough to
    // select it.
    const QPoint from = canvas->toWidget(QPointF(85, top + 0.5)).toPoint();
    const QPoint to = canvas->toWidget(QPointF(5, top + 4.5)).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    EXPECT_EQ(d.selection().size(), 2u);
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(d.definition().bands[std::size_t(detail)].elements.empty());
    designer.action("Desfazer")->trigger();
    EXPECT_EQ(d.definition().bands[std::size_t(detail)].elements.size(), 2u);
}

TEST_F(DesignerWindow, PreviewGeneratesTheDesignWithTheReportsData) {
    ElementDef valor;
    valor.kind = ElementKind::Field;
    valor.name = QStringLiteral("Valor");
    valor.field = QStringLiteral("VALOR");
    valor.width = 20;
    valor.height = 4;
    // The field goes into the report before the designer is built, so that the design starts with
    // it as the third detail element.
    relatorio.definition().findBand(BandKind::Detail)->elements.push_back(valor);
    report::ReportDesigner designer(relatorio);
    LayoutDesign& d = designer.design();
    const int detail = d.bandOrder()[2];
    d.select({{detail, 2}});
    d.moveSelection(50, 0);

    // The preview is read and closed first, whatever it shows; the test asserts after it has
    // closed, so a missing or wrong window fails the test instead of waiting on it. The timer
    // lives in the test: it never fires after it.
    QStringList shown;
    double x = -1;
    bool preview = false;
    QTimer leitura;
    leitura.setSingleShot(true);
    QObject::connect(&leitura, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The cast gives null for another kind of window. That window is still closed below, and
        // preview stays false for the assertion after it.
        if (auto* p = qobject_cast<report::ReportPreview*>(modal)) {
            preview = true;
            shown = p->model().texts(0);
            if (const report::PageItem* item = p->model().findText(0, "Valor")) x = item->rect.x();
        }
        if (modal) modal->close();
    });
    // The timer has to be armed first: trigger() returns only when the modal preview has closed,
    // and its event loop is what lets the timer fire.
    leitura.start(0);
    designer.action("Visualizar")->trigger();
    leitura.stop();
    ASSERT_TRUE(preview);
    // The preview prints the row's value, 10, where the design would show the column name.
    EXPECT_TRUE(shown.contains("10")) << shown.join('|').toStdString();
    EXPECT_DOUBLE_EQ(x, relatorio.definition().page.marginLeft + 50);
}

}  // namespace
