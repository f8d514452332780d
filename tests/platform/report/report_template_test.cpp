/*
 * Checks that a report definition survives being saved as a template and loaded again, in memory
 * and through a file, and that bad input is refused with a readable error. One sample definition
 * feeds all three tests. Definitions are compared through their saved bytes, with single
 * properties checked on top, so the tests also depend on saving being repeatable.
 */
#include "platform/report/report_template.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds a definition that touches groups, variables, nested elements, binary data and a
// sub-report. Each call gives the same content, which the file test relies on when it calls this
// twice. The bands are added as group header, detail and page footer, and the round-trip test
// finds them by the indexes 0, 1 and 2.
ReportDef sampleDefinition() {
    ReportDef def;
    def.name = QStringLiteral("RelatorioERRO");
    def.title = QStringLiteral("ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS");
    def.author = QStringLiteral("Fornecedor");
    def.page.paper = Paper::Letter;
    def.page.orientation = Orientation::Landscape;
    def.page.marginLeft = 10;
    def.pipeline = QStringLiteral("DBPipeline1");
    def.beforePrint = QStringLiteral("RelatorioBeforePrint");
    // The first group sets only keep-together and the next only new-page, so a template that
    // swapped the two flags would be caught.
    def.groups.push_back({QStringLiteral("g1"), QStringLiteral("ARQUIVO"), {}, true, false});
    def.groups.push_back({QStringLiteral("g2"), QStringLiteral("REGISTRO"), {}, false, true});
    // Sums VALOR, restarts with group g1 and has look-ahead on; the test checks the last two after
    // loading.
    def.variables.push_back({QStringLiteral("Total"),
                             VariableKind::Sum,
                             {},
                             QStringLiteral("VALOR"),
                             QStringLiteral("g1"),
                             true,
                             {}});
    BandDef& h = def.addBand(BandKind::GroupHeader, 8, QStringLiteral("g1"));
    h.beforePrint = QStringLiteral("HeaderBeforePrint");
    ElementDef region;
    region.kind = ElementKind::Region;
    region.name = QStringLiteral("ppRegionESQ");
    region.visible = false;
    ElementDef field;
    field.kind = ElementKind::Field;
    field.name = QStringLiteral("Valor");
    field.field = QStringLiteral("VALOR");
    field.displayFormat = QStringLiteral("#,0.00;-#,0.00");
    field.align = HAlign::Right;
    field.font.bold = true;
    field.font.size = 10;
    field.color = QColor(255, 0, 0);
    field.backColor = QColor(0xC0, 0xDC, 0xC0);
    field.suppressRepeated = true;
    // push_back stores a copy, so the field must be complete before it enters the region, and the
    // region before it enters the band.
    region.children.push_back(field);
    h.elements.push_back(region);
    ElementDef image;
    image.kind = ElementKind::Image;
    // The length is given because the data contains a zero byte. Without it the array would end
    // there, at 8 bytes instead of 10, and the test would no longer cover zero bytes.
    image.imageData = QByteArray("\x89PNG\r\n\x1a\n\0\1", 10);
    h.elements.push_back(image);
    BandDef& d = def.addBand(BandKind::Detail, 5);
    ElementDef sub;
    sub.kind = ElementKind::SubReport;
    sub.subReportMode = SubReportMode::Section;
    sub.masterField = QStringLiteral("ID");
    sub.detailField = QStringLiteral("MASTER_ID");
    ReportDef child;
    child.pipeline = QStringLiteral("Filhos");
    ElementDef line;
    line.kind = ElementKind::Line;
    line.lineOrientation = LineOrientation::Vertical;
    line.penWidth = 0.5;
    child.addBand(BandKind::Detail, 4).elements.push_back(line);
    // The child definition is held inside the element, so saving has to recurse into a full report
    // with bands of its own.
    sub.subReport.push_back(child);
    d.elements.push_back(sub);
    ElementDef sys;
    sys.kind = ElementKind::SystemVar;
    sys.systemVar = SystemVarKind::PageNofM;
    sys.text = QStringLiteral("Página {page} de {pages}");
    def.addBand(BandKind::PageFooter, 6).elements.push_back(sys);
    return def;
}

}  // namespace

TEST(ReportTemplate, RoundTripKeepsEveryProperty) {
    const ReportDef def = sampleDefinition();
    const QByteArray bytes = saveTemplate(def);
    const ReportDef back = loadTemplate(bytes);
    // Equal bytes prove that loading loses nothing that was saved. A property that saving itself
    // left out would be missing on both sides, which is why the checks below look at the loaded
    // values directly.
    EXPECT_EQ(saveTemplate(back), bytes);

    EXPECT_EQ(back.title, def.title);
    EXPECT_EQ(back.page.paper, Paper::Letter);
    EXPECT_EQ(back.page.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(back.page.marginLeft, 10);
    // The sizes are asserted, not just expected, because the next lines index into the lists.
    ASSERT_EQ(back.groups.size(), 2u);
    EXPECT_TRUE(back.groups[0].keepTogether);
    EXPECT_TRUE(back.groups[1].newPage);
    ASSERT_EQ(back.variables.size(), 1u);
    EXPECT_TRUE(back.variables[0].lookAhead);
    EXPECT_EQ(back.variables[0].resetGroup, QStringLiteral("g1"));
    const ElementDef& region = back.bands[0].elements[0];
    EXPECT_FALSE(region.visible);
    const ElementDef& field = region.children.at(0);
    EXPECT_EQ(field.displayFormat, QStringLiteral("#,0.00;-#,0.00"));
    EXPECT_EQ(field.align, HAlign::Right);
    EXPECT_TRUE(field.font.bold);
    EXPECT_EQ(field.color, QColor(255, 0, 0));
    EXPECT_EQ(field.backColor, QColor(0xC0, 0xDC, 0xC0));
    EXPECT_TRUE(field.suppressRepeated);
    // Element 1 of the header band is the image; its bytes must come back unchanged, including the
    // zero byte.
    EXPECT_EQ(back.bands[0].elements[1].imageData, def.bands[0].elements[1].imageData);
    const ElementDef& sub = back.bands[1].elements[0];
    ASSERT_EQ(sub.subReport.size(), 1u);
    EXPECT_EQ(sub.subReportMode, SubReportMode::Section);
    EXPECT_EQ(sub.subReport[0].pipeline, QStringLiteral("Filhos"));
    EXPECT_EQ(sub.subReport[0].bands[0].elements[0].lineOrientation, LineOrientation::Vertical);
    EXPECT_EQ(back.bands[2].elements[0].systemVar, SystemVarKind::PageNofM);
}

TEST(ReportTemplate, FilesRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TERMO.LAY"));
    saveTemplateFile(sampleDefinition(), path);
    // The extension is upper case here and lower case in the missing-file check; neither is
    // special to the test. Both sides are compared in saved form, which covers the whole
    // definition at once.
    EXPECT_EQ(saveTemplate(loadTemplateFile(path)), saveTemplate(sampleDefinition()));
    EXPECT_THROW(loadTemplateFile(dir.filePath(QStringLiteral("falta.lay"))), ReportError);
}

TEST(ReportTemplate, CorruptBytesRaiseAClearError) {
    const QByteArray good = saveTemplate(sampleDefinition());
    // From the outside in: no bytes, JSON cut in half, bytes that are not JSON, a list as the
    // root, a foreign format name, an unsupported version, then a band of unknown kind, a band
    // without a kind, and bands that are not a list. The third case needs its length because it
    // starts with a zero byte.
    const QByteArray cases[] = {
        QByteArray(),
        good.left(good.size() / 2),
        QByteArray("\x00\x01\x02garbage", 10),
        QByteArray("[1,2,3]"),
        QByteArray(R"({"format":"outro","version":1})"),
        QByteArray(R"({"format":"ordax-report","version":99})"),
        QByteArray(R"({"format":"ordax-report","version":1,"bands":[{"kind":"faixa"}]})"),
        QByteArray(R"({"format":"ordax-report","version":1,"bands":[{"height":3}]})"),
        QByteArray(R"({"format":"ordax-report","version":1,"bands":"x"})"),
    };
    for (const QByteArray& bytes : cases) {
        // A try block instead of EXPECT_THROW, because the message is checked too. Only its
        // beginning is fixed, so details may follow; an exception of another type escapes and
        // fails the test.
        try {
            loadTemplate(bytes);
            ADD_FAILURE() << "accepted: " << bytes.toStdString();
        } catch (const ReportError& e) {
            EXPECT_TRUE(
                QString::fromUtf8(e.what()).startsWith(QStringLiteral("Modelo de relatório inválido")))
                << e.what();
        }
    }
}
