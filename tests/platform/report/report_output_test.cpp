/*
 * Checks that one generated report comes out right as a PDF, a spreadsheet, a print job and an
 * on-screen preview. The fixture fills a 90-row in-memory data set and a grouped definition;
 * generate() turns them into a PageModel, which the writers, the printer and the preview then
 * consume. Output files are read back with the command-line tools pdftotext, pdfinfo and unzip, so
 * those must be installed where the tests run. Two tests skip the fixture and build a small
 * PageModel by hand. Expected amounts follow from the fixture's rows, so a change there means
 * recalculating them.
 */
#include "platform/dataset/work_pulse.h"
#include "platform/report/page_painter.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/report/xlsx_exporter.h"

#include "png_bytes.h"
#include "report_test_support.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Waits for the tool to end and returns its standard output decoded as UTF-8. A tool that cannot
// start, or that runs past 30 seconds, gives an empty string, which makes the callers' positive
// contains() checks fail.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A grouped listing of three pages with accents and amounts, drawn with real fonts.
class OutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The order of the names here is the order of the values in each appendRow call below.
        data.setFields({"SECRETARIA", "CREDOR", "VALOR"});
        const char* credores[] = {"João da Conceição", "Gráfica São José", "Ótica Ângelo"};
        // Rows 0 to 44 fall in the first group and 45 to 89 in the second, already in group order.
        // Amounts are whole cents with two decimals: row 0 is 1234.56, row 1 is 1234.57. Since 45
        // is a multiple of 3, both groups start with the same creditor.
        for (int i = 0; i < 90; ++i)
            data.appendRow({i < 45 ? "Educação" : "Saúde", credores[i % 3],
                            QVariant::fromValue(db::Decimal(123456 + i, 2))});
        ReportDef& def = rpt.definition();
        // This assignment replaces the whole definition, so it has to come before the other
        // settings.
        def = a4(6.35);
        def.title = "RELAÇÃO DOS EMPENHOS PAGOS";
        def.author = "Fornecedor do Sistema";
        def.pipeline = "dados";
        // The group is named "sec" and breaks on SECRETARIA; the variable and the two bands that
        // belong to it refer to that name. The two flags are keep-together and new-page, both off.
        def.groups.push_back({"sec", "SECRETARIA", {}, false, false});
        // Restarts with each "sec" group, giving 55.565,10 and 55.585,35, while the next variable
        // names no group and runs to the end of the report, giving 111.150,45.
        def.variables.push_back({"somaSec", VariableKind::Sum, {}, "VALOR", "sec", false, {}});
        def.variables.push_back({"geral", VariableKind::Sum, {}, "VALOR", {}, false, {}});
        // Each band is filled through its reference before the next addBand call, so no reference
        // has to stay valid while the band list grows.
        BandDef& ph = def.addBand(BandKind::PageHeader, 12);
        ElementDef title = label("titulo", "TCE MS - ANEXO VI - RELAÇÃO DOS EMPENHOS PAGOS", 0, 0, 190, 6);
        title.font.bold = true;
        title.font.size = 11;
        ph.elements.push_back(title);
        ph.elements.push_back(label("periodo", "MÊS/ANO: MARÇO DE 2019", 0, 6, 100, 5));
        def.addBand(BandKind::GroupHeader, 6, "sec").elements.push_back(field("sec", "SECRETARIA", 0, 0, 80));
        BandDef& d = def.addBand(BandKind::Detail, 5);
        d.elements.push_back(field("credor", "CREDOR", 10, 0, 80));
        d.elements.push_back(field("valor", "VALOR", 150, 0, 40, "#,0.00;-#,0.00"));
        d.elements.back().align = HAlign::Right;
        BandDef& gf = def.addBand(BandKind::GroupFooter, 6, "sec");
        gf.elements.push_back(label("rotulo", "Total ", 10, 0, 30));
        gf.elements.push_back(variable("totSec", "somaSec", 150, 0));
        // variable() makes elements 30 wide. Widening to 40 puts the right edge at 150 + 40 = 190,
        // in line with the right-aligned VALOR column above it.
        gf.elements.back().width = 40;
        BandDef& sm = def.addBand(BandKind::Summary, 8);
        sm.elements.push_back(label("geralRot", "Total Geral", 10, 0, 40));
        sm.elements.push_back(variable("geral", "geral", 150, 0));
        sm.elements.back().width = 40;
        ElementDef line;
        line.kind = ElementKind::Line;
        line.width = 190;
        sm.elements.push_back(line);
        def.addBand(BandKind::PageFooter, 5)
            .elements.push_back(systemVar("pag", SystemVarKind::PageNofM, 150, 0));
        // The name must equal def.pipeline, or the definition would not find its rows. The report
        // gets the address of data, not a copy made here.
        rpt.setPipeline("dados", &data);
    }

    // Members are destroyed in reverse order, so the report goes before the data it was pointed
    // at, and the folder with the output files goes last.
    QTemporaryDir dir;
    MemoryPipeline data;
    Report rpt;
};

}  // namespace

TEST_F(OutputTest, PdfReadsBackWithAccentsAmountsPagesAndPdfA) {
    const PageModel model = rpt.generate();
    ASSERT_GE(model.pageCount(), 2);
    const QString path = dir.filePath("anexo.pdf");
    writePdf(model, path);

    // "-layout" keeps the columns of a row on one line, and "-" sends the text to standard output,
    // where run() picks it up.
    const QString text = run("pdftotext", {"-layout", path, "-"});
    const QStringList expected = {"TCE MS - ANEXO VI - RELAÇÃO DOS EMPENHOS PAGOS",
                                  "MÊS/ANO: MARÇO DE 2019",
                                  "Educação",
                                  "João da Conceição",
                                  "1.234,56",
                                  "Gráfica São José",
                                  "1.234,57",
                                  "Total",
                                  "Saúde",
                                  "Ótica Ângelo",
                                  "Total Geral",
                                  "Página 1 de"};
    // Start of the next search. Each text must appear at or after the one before it, which proves
    // reading order; a text that is missing leaves the position alone, so one miss does not spoil
    // the later searches.
    qsizetype at = 0;
    for (const QString& s : expected) {
        // The footer of page 1 comes before the second group's texts on later pages, so it is
        // searched from the beginning and does not move the position.
        const qsizetype found = s == "Página 1 de" ? text.indexOf(s) : text.indexOf(s, at);
        EXPECT_GE(found, 0) << s.toStdString();
        if (found >= 0 && s != "Página 1 de") at = found;
    }
    // Exact sums: 45 rows from 1.234,56 and 45 from 1.235,01, one cent apart.
    EXPECT_TRUE(text.contains("55.565,10")) << text.toStdString();
    EXPECT_TRUE(text.contains("55.585,35"));
    EXPECT_TRUE(text.contains("111.150,45"));
    // arg() replaces both %1 markers with the page count, so this looks for the footer of the last
    // page, such as "Página 3 de 3" for three pages.
    EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %1").arg(model.pageCount())));

    const QString info = run("pdfinfo", {path});
    // The line break in the pattern closes the number, so an expected 3 does not match 30.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(model.pageCount()))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+RELAÇÃO DOS EMPENHOS PAGOS")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Fornecedor do Sistema"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("PDF subtype:\\s+PDF/A-1b"))) << info.toStdString();
    // The XMP metadata must state the same conformance as the subtype line: part 1 with level B is
    // PDF/A-1b.
    const QString meta = run("pdfinfo", {"-meta", path});
    EXPECT_TRUE(meta.contains("<pdfaid:part>1</pdfaid:part>"));
    EXPECT_TRUE(meta.contains("<pdfaid:conformance>B</pdfaid:conformance>"));
}

TEST_F(OutputTest, SpreadsheetHoldsTextsAndAmountsAsNumbers) {
    const QString path = dir.filePath("anexo.xlsx");
    writeXlsx(rpt.generate(), path);
    ASSERT_TRUE(QFile::exists(path));
    // An xlsx file is a zip archive; "unzip -p" writes a single entry to standard output without
    // unpacking anything to disk.
    const QString sheet = run("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    const QString strings = run("unzip", {"-p", path, "xl/sharedStrings.xml"});
    const QString core = run("unzip", {"-p", path, "docProps/core.xml"});
    const QString styles = run("unzip", {"-p", path, "xl/styles.xml"});
    EXPECT_TRUE(strings.contains("João da Conceição"));
    EXPECT_TRUE(strings.contains("TCE MS - ANEXO VI - RELAÇÃO DOS EMPENHOS PAGOS"));
    EXPECT_FALSE(strings.contains("1.234,56"));  // amounts are not text cells
    // Numeric cells: no t="s", the value in <v>.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"[A-Z]+\\d+\"( s=\"\\d+\")?><v>1234.56</v></c>")))
        << sheet.left(2000).toStdString();
    // The stored number is the grand total with a decimal point and no thousands separator; the
    // grouping comes from the cell's style.
    EXPECT_TRUE(sheet.contains("<v>111150.45</v>"));
    // The report's mask "#,0.00;-#,0.00" has to arrive in the spreadsheet's own notation, with
    // "#,##0" for the grouped digits.
    EXPECT_TRUE(styles.contains("#,##0.00;-#,##0.00"));
    EXPECT_TRUE(core.contains("<dc:creator>Fornecedor do Sistema</dc:creator>"));
}

TEST_F(OutputTest, PrinterOutputDrawsEveryPage) {
    const PageModel model = rpt.generate();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath("impresso.pdf");
    printer.setOutputFileName(path);
    // The printer is still in scope when pdfinfo opens the file, so printModel must have finished
    // the document by the time it returns.
    printModel(model, printer);
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(model.pageCount()))));
    EXPECT_TRUE(run("pdftotext", {"-layout", path, "-"}).contains("Ótica Ângelo"));
}

TEST_F(OutputTest, PreviewNavigatesZoomsAndExports) {
    ReportPreview preview(rpt.generate());
    preview.resize(900, 700);
    preview.show();
    // Lets the window be shown and laid out before the fit calls below, which depend on its size.
    QApplication::processEvents();
    EXPECT_EQ(preview.currentPage(), 0);
    preview.nextPage();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.lastPage();
    EXPECT_EQ(preview.currentPage(), preview.model().pageCount() - 1);
    // Moving on from the last page must leave the current page where it is.
    preview.nextPage();
    EXPECT_EQ(preview.currentPage(), preview.model().pageCount() - 1);
    preview.firstPage();
    const double z = preview.zoom();
    preview.zoomIn();
    EXPECT_GT(preview.zoom(), z);
    preview.zoomOut();
    // The first zoomOut makes up for the zoomIn; the second has to go below the starting zoom.
    preview.zoomOut();
    EXPECT_LT(preview.zoom(), z);
    preview.fitPage();
    const double fitted = preview.zoom();
    preview.fitWidth();
    // Fitting a whole page is limited by height as well as width, so fitting the width alone can
    // only give an equal or larger zoom.
    EXPECT_GE(preview.zoom(), fitted);
    QApplication::processEvents();

    QStringList asked;
    // The provider supplies the file name in place of the user. The caption is appended before the
    // size is tested, so the first export gets the PDF name and the second the spreadsheet name.
    preview.setFileNameProvider([&](const QString& caption, const QString&) {
        asked << caption;
        return dir.filePath(asked.size() == 1 ? "previa.pdf" : "previa.xlsx");
    });
    EXPECT_TRUE(preview.exportPdf());
    EXPECT_TRUE(preview.exportXlsx());
    EXPECT_TRUE(QFile::exists(dir.filePath("previa.pdf")));
    EXPECT_TRUE(QFile::exists(dir.filePath("previa.xlsx")));
    // An empty name means the user gave up, and the export reports false.
    preview.setFileNameProvider([](const QString&, const QString&) { return QString(); });
    EXPECT_FALSE(preview.exportPdf());  // cancelled
    preview.close();
}

TEST(Output, UnwritablePathsRaiseErrors) {
    PageModel model;
    // One empty page makes the model valid enough that the missing folder is what raises the
    // error.
    model.pages().emplace_back();
    EXPECT_THROW(writePdf(model, "/nonexistent/dir/x.pdf"), ReportError);
    EXPECT_THROW(writeXlsx(model, "/nonexistent/dir/x.xlsx"), ReportError);
}

TEST_F(OutputTest, PreviewOptionsSetZoomContinuousPagesAndTheDefaultFileDevice) {
    PreviewOptions options;
    options.zoomPercent = 80;
    options.continuous = true;
    options.pdf.author = "Autor do PDF";
    options.xlsx.application = "Aplicativo 1.0";
    options.openXlsxAfterExport = true;
    QStringList opened;
    // Records the path instead of launching a program, so the test can tell which exports asked
    // for the file to be opened.
    options.openFile = [&](const QString& path) { opened << path; };
    ReportPreview preview(rpt.generate(), options);
    const int pages = preview.model().pageCount();
    ASSERT_GE(pages, 2);
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.8);
    EXPECT_TRUE(preview.continuous());
    preview.resize(900, 700);
    preview.show();
    QApplication::processEvents();

    // Every page in one view; going to a page scrolls to it, scrolling moves the current page.
    const QSize all = preview.viewSize();
    // A second preview of the same model with default options shows one page at zoom 1.0, which
    // gives the page height to measure the continuous view against.
    ReportPreview single(preview.model());
    EXPECT_DOUBLE_EQ(single.zoom(), 1.0);
    EXPECT_FALSE(single.continuous());
    const double pageHeight = single.viewSize().height() * 0.8;
    // The tolerance of 10 per page leaves room for gaps between pages and for rounding: 30 in all
    // for three pages.
    EXPECT_NEAR(all.height(), pages * pageHeight, pages * 10.0);
    auto* bar = preview.findChild<QScrollArea*>()->verticalScrollBar();
    preview.setPage(1);
    EXPECT_EQ(preview.currentPage(), 1);
    // Pages are stacked evenly, so the second one starts at about one page's share of the total
    // height.
    EXPECT_NEAR(bar->value(), all.height() / pages, 10);
    // A quarter of the way down the first page, that page must still be the current one.
    bar->setValue(all.height() / pages / 4);
    EXPECT_EQ(preview.currentPage(), 0);
    bar->setValue(bar->maximum());
    EXPECT_GT(preview.currentPage(), 0);
    preview.zoomIn();
    EXPECT_GT(preview.viewSize().height(), all.height());

    // "Arquivo" asks PDF first and takes the device from the chosen name.
    QStringList filters;
    // Captured by reference, so the assignment further down changes what the provider returns.
    // This first name has no extension, and the export has to add ".pdf" because PDF is the first
    // device offered.
    QString answer = dir.filePath("arquivo");
    preview.setFileNameProvider([&](const QString&, const QString& filter) {
        filters << filter;
        return answer;
    });
    EXPECT_TRUE(preview.exportFile());
    EXPECT_TRUE(filters.last().startsWith("PDF (*.pdf);;"));
    ASSERT_TRUE(QFile::exists(dir.filePath("arquivo.pdf")));
    EXPECT_TRUE(run("pdfinfo", {dir.filePath("arquivo.pdf")})
                    .contains(QRegularExpression("Author:\\s+Autor do PDF")));
    // openXlsxAfterExport concerns spreadsheets only, so the PDF export must not have called
    // openFile.
    EXPECT_TRUE(opened.isEmpty());
    answer = dir.filePath("arquivo.xlsx");
    EXPECT_TRUE(preview.exportFile());
    EXPECT_TRUE(run("unzip", {"-p", answer, "docProps/app.xml"})
                    .contains("<Application>Aplicativo 1.0</Application>"));
    EXPECT_EQ(opened, QStringList{answer});
    preview.close();

    PreviewOptions xlsxFirst;
    // Puts the spreadsheet filter first and makes ".xlsx" the extension added to the bare name
    // "outro".
    xlsxFirst.fileDevice = FileDevice::Xlsx;
    ReportPreview other(single.model(), xlsxFirst);
    other.setFileNameProvider([&](const QString&, const QString& filter) {
        filters << filter;
        return dir.filePath("outro");
    });
    EXPECT_TRUE(other.exportFile());
    EXPECT_TRUE(filters.last().startsWith("Planilha (*.xlsx);;"));
    EXPECT_TRUE(QFile::exists(dir.filePath("outro.xlsx")));
}

TEST_F(OutputTest, ReportRunsItsPreviewAndDevicesWithItsOwnOptions) {
    rpt.previewOptions().zoomPercent = 150;
    rpt.previewOptions().continuous = true;
    double zoom = 0;
    bool continuous = false;
    // printToDevice blocks in the preview's modal loop, so the callback is queued beforehand and
    // runs inside that loop. It copies out the zoom and mode while the dialog exists, then accepts
    // it, which lets printToDevice return.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        zoom = preview->zoom();
        continuous = preview->continuous();
        preview->accept();
    });
    EXPECT_EQ(rpt.printToDevice(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(zoom, 1.5);
    EXPECT_TRUE(continuous);

    rpt.previewOptions().xlsx.application = "Aplicativo 2.0";
    // The author set in the spreadsheet options must win over the definition's author, which the
    // earlier spreadsheet test finds in the same place.
    rpt.previewOptions().xlsx.author = "Outro Autor";
    rpt.setDevice(ReportDevice::Xlsx);
    EXPECT_THROW(rpt.printToDevice(), ReportError);  // no output file
    rpt.setOutputFileName(dir.filePath("saida.xlsx"));
    EXPECT_EQ(rpt.printToDevice(), 1);
    EXPECT_TRUE(run("unzip", {"-p", rpt.outputFileName(), "docProps/app.xml"})
                    .contains("<Application>Aplicativo 2.0</Application>"));
    EXPECT_TRUE(run("unzip", {"-p", rpt.outputFileName(), "docProps/core.xml"})
                    .contains("<dc:creator>Outro Autor</dc:creator>"));
}

TEST(Output, SpreadsheetComponentsAndApplicationName) {
    QTemporaryDir dir;
    PageModel model;
    model.pages().emplace_back();
    const QByteArray png = PngDeCor(40, 20, Qt::blue);
    PageItem image;
    image.kind = PageItem::Kind::Image;
    // The model keeps the picture and the item refers to it by the returned index.
    image.image = model.imageIndex(png);
    image.rect = QRectF(10, 10, 20, 10);
    PageItem text;
    text.text = "MUNICÍPIO";
    text.rect = QRectF(35, 10, 60, 5);
    PageItem line;
    line.kind = PageItem::Kind::Line;
    line.rect = QRectF(10, 25, 180, 0);
    model.pages().back().items = {image, text, line};

    struct Case {
        bool texts, images;
        QString application;
    };
    // Texts only, both, then images only. The application names cover an empty one, a plain one
    // and one whose ampersand must be escaped in XML.
    for (const Case& c : {Case{true, false, {}}, Case{true, true, "VENK 8.0"}, Case{false, true, "X & Y"}}) {
        SCOPED_TRACE(c.application.toStdString());
        const QString path = dir.filePath("componentes.xlsx");
        // Removes the previous case's file so that each archive checked was written by its own
        // case.
        QFile::remove(path);
        XlsxOptions options;
        options.texts = c.texts;
        options.images = c.images;
        options.application = c.application;
        writeXlsx(model, path, options);
        const QString list = run("unzip", {"-l", path});
        EXPECT_EQ(list.contains("xl/media/image1.png"), c.images);
        // The model has one page, so there must be no second drawing part, whichever components
        // are switched on.
        EXPECT_FALSE(list.contains("xl/drawings/drawing2"));
        EXPECT_EQ(run("unzip", {"-p", path, "xl/sharedStrings.xml"}).contains("MUNICÍPIO"), c.texts);
        const QString app = run("unzip", {"-p", path, "docProps/app.xml"});
        if (c.application.isEmpty())
            EXPECT_TRUE(app.contains("<Application>Microsoft Excel</Application>")) << app.toStdString();
        else
            EXPECT_TRUE(app.contains("<Application>" + c.application.toHtmlEscaped() + "</Application>"))
                << app.toStdString();
        // Still a sound archive.
        EXPECT_TRUE(run("unzip", {"-t", path}).contains("No errors detected"));
    }
}

// Under a live work pulse the generator beats after every record, and the PDF and printer
// outputs after every page.
TEST_F(OutputTest, GenerationAndOutputBeatTheWorkPulse) {
    int batidas = 0;
    // The pulse has to stay in scope while the work runs. Its callback holds the counter by
    // reference, so the counter can be set back to zero between stages.
    const ds::WorkPulse pulso([&] { ++batidas; }, 0);
    const PageModel model = rpt.generate();
    // A lower bound, since generation may beat more often than once per record; the page outputs
    // below must match exactly.
    EXPECT_GE(batidas, data.recordCount());
    batidas = 0;
    writePdf(model, dir.filePath("pulso.pdf"));
    EXPECT_EQ(batidas, model.pageCount());
    batidas = 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("pulso-impresso.pdf"));
    printModel(model, printer);
    EXPECT_EQ(batidas, model.pageCount());
}
