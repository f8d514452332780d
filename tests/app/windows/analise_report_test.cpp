/*
 * Tests the printed form of the analysis window at three depths: the report definition by itself,
 * the pages generated from a window, and a PDF exported from the preview that the print button
 * opens. The last runs through a modal loop, so the answer to the preview is queued with
 * exportNextPreview before the click, and the click returns only once the preview is closed. The
 * text of the PDF is then read back with the external pdftotext program.
 */
#include "app/windows/analise_report.h"

#include "app/windows/analise.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using app::TFrmAnalise;

// Returns the program's standard output read as UTF-8. The result is empty when the program cannot
// start or runs past 30 seconds. The exit code is not looked at, so a failed run shows up as
// missing text in the caller's checks.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whatever the preview shows when it opens, and a PDF exported from it as the user would.
struct PreviewSeen {
    bool opened = false;
    double zoom = 0;
    int pages = 0;
    double pageWidth = 0, pageHeight = 0;
    bool exported = false;
};

// Answers the next modal preview: exports it to `pdf` and closes it.
void exportNextPreview(const QString& pdf, PreviewSeen& seen) {
    // The zero timer fires when an event loop runs, which here is the preview's own modal loop.
    // `seen` is held by reference and must outlive the timer, while `pdf` is copied. If another
    // widget or none is modal at that moment, the function queues itself again for the next turn.
    QTimer::singleShot(0, [pdf, &seen] {
        auto* preview = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget());
        if (!preview) {
            exportNextPreview(pdf, seen);  // not shown yet
            return;
        }
        seen.opened = true;
        seen.zoom = preview->zoom();
        seen.pages = preview->model().pageCount();
        seen.pageWidth = preview->model().pageWidth;
        seen.pageHeight = preview->model().pageHeight;
        seen.exported = preview->exportPdf(pdf);
        // Closing the preview ends its modal loop and lets the click in the test return, so
        // everything the test needs must already be in `seen`.
        preview->accept();
    });
}

TEST(RelatorioAnalise, DefinitionIsA4WithTheHeadingAndOneStretchingMemo) {
    const report::ReportDef def = app::DefinicaoRelatorioAnalise();
    EXPECT_EQ(def.page.paper, report::Paper::A4);
    EXPECT_EQ(def.page.orientation, report::Orientation::Portrait);
    for (double m : {def.page.marginLeft, def.page.marginTop, def.page.marginRight, def.page.marginBottom})
        EXPECT_DOUBLE_EQ(m, 6.35);
    const report::BandDef* header = def.findBand(report::BandKind::PageHeader);
    // The ASSERT lines stop the test before a null band is dereferenced or a missing element is
    // indexed.
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->elements.size(), 1u);
    EXPECT_EQ(header->elements[0].text, QStringLiteral("RESULTADO DA ANÁLISE DE INCONSISTÊNCIAS"));
    EXPECT_EQ(header->elements[0].font.family, "Tahoma");
    EXPECT_DOUBLE_EQ(header->elements[0].font.size, 14);
    EXPECT_TRUE(header->elements[0].font.bold);
    const report::BandDef* detail = def.findBand(report::BandKind::Detail);
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->elements.size(), 1u);
    const report::ElementDef& memo = detail->elements[0];
    EXPECT_EQ(memo.name, "ppMemo1");
    EXPECT_EQ(memo.kind, report::ElementKind::Memo);
    EXPECT_TRUE(memo.stretch);
    EXPECT_EQ(memo.font.family, "Tahoma");
    EXPECT_DOUBLE_EQ(memo.font.size, 10);
    EXPECT_FALSE(memo.font.bold);
    EXPECT_TRUE(def.pipeline.isEmpty());  // the detail prints once
}

// "Imprimir" opens the preview at 80 %; the PDF exported from it lists every finding the memo
// holds at print time, over as many pages as they need.
TEST(RelatorioAnalise, PrintingShowsThePreviewWhosePdfListsTheFindings) {
    // The window below gets no print handler of its own, so its enabled button depends on what
    // this call installs.
    app::InstalaImpressaoAnalise();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    TFrmAnalise janela;
    janela.setLinhas({QStringLiteral("Empenho 15/2024 sem credor com CPF/CNPJ válido"),
                      QStringLiteral("Liquidação 33/2024 com data anterior ao empenho")});
    janela.show();
    ASSERT_TRUE(janela.RzBitBtn1->isEnabled());
    // Added after the window is shown, so it reaches the PDF only if the memo is read at print
    // time.
    janela.AdicionaLinha(QStringLiteral("Unidade de medida sem código do TCE: CX"));

    PreviewSeen seen;
    const QString pdf = dir.filePath("analise.pdf");
    exportNextPreview(pdf, seen);
    QTest::mouseClick(janela.RzBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(seen.opened);
    EXPECT_DOUBLE_EQ(seen.zoom, 0.8);
    EXPECT_DOUBLE_EQ(seen.pageWidth, 210);
    EXPECT_DOUBLE_EQ(seen.pageHeight, 297);
    EXPECT_EQ(seen.pages, 1);
    ASSERT_TRUE(seen.exported);

    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    // `at` moves up to each match, so the heading and the findings must come in this order. A text
    // that is not found leaves `at` where it was, and the remaining ones are still checked.
    qsizetype at = 0;
    for (const QString& s : {QStringLiteral("RESULTADO DA ANÁLISE DE INCONSISTÊNCIAS"),
                             QStringLiteral("Empenho 15/2024 sem credor com CPF/CNPJ válido"),
                             QStringLiteral("Liquidação 33/2024 com data anterior ao empenho"),
                             QStringLiteral("Unidade de medida sem código do TCE: CX")}) {
        const qsizetype found = text.indexOf(s, at);
        EXPECT_GE(found, at) << s.toStdString() << "\n" << text.toStdString();
        if (found >= 0) at = found;
    }

    // A long analysis runs over several pages, each with the heading, and loses no line.
    QStringList muitas;
    // The number sits between fixed words, so a search for finding 1 is not satisfied by "Achado
    // número 15 da análise", and a lost line cannot hide behind another.
    for (int i = 1; i <= 150; ++i) muitas << QStringLiteral("Achado número %1 da análise").arg(i);
    janela.setLinhas(muitas);
    PreviewSeen longa;
    const QString pdf2 = dir.filePath("longa.pdf");
    exportNextPreview(pdf2, longa);
    QTest::mouseClick(janela.RzBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(longa.exported);
    EXPECT_GE(longa.pages, 2);
    const QString text2 = run("pdftotext", {"-layout", pdf2, "-"});
    EXPECT_EQ(text2.count(QStringLiteral("RESULTADO DA ANÁLISE DE INCONSISTÊNCIAS")), longa.pages);
    for (int i = 1; i <= 150; ++i)
        EXPECT_TRUE(text2.contains(QStringLiteral("Achado número %1 da análise\n").arg(i)) ||
                    text2.contains(QStringLiteral("Achado número %1 da análise ").arg(i)))
            << i;

    // The default handler is static and outlives this test. It is cleared because another test
    // expects a window without a handler to have its print button disabled.
    TFrmAnalise::setDefaultPrintHandler({});
}

// The memo's print event reads the window at each run, not when the report was made.
TEST(RelatorioAnalise, EachRunPrintsTheMemoAsItStandsThen) {
    TFrmAnalise janela;
    janela.setLinhas({QStringLiteral("primeiro")});
    // One report object is generated twice with the window's lines replaced in between. A text
    // captured at creation would leave "primeiro" in the second run. The window is declared first
    // and so outlives the report that reads it.
    auto relatorio = app::CriaRelatorioAnalise(janela);
    EXPECT_TRUE(relatorio->generate().texts(0).contains(QStringLiteral("primeiro")));
    janela.setLinhas({QStringLiteral("segundo")});
    const QStringList textos = relatorio->generate().texts(0);
    EXPECT_TRUE(textos.contains(QStringLiteral("segundo")));
    EXPECT_FALSE(textos.contains(QStringLiteral("primeiro")));
}

}  // namespace
