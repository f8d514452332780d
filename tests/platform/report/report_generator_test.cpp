/*
 * Runs the report generator on definitions built in code and checks the page model that comes out:
 * which texts print, on which page, in what order and where. A test fills in-memory pipelines,
 * registers them by name, binds the event handlers its definition mentions, and calls the
 * fixture's generate(). Page breaks are worked out by hand from an A4 page with 10 mm margins,
 * which leaves 277 mm of height for the bands. A measurer with fixed character sizes makes
 * wrapping and heights predictable.
 */
#include "platform/report/report_generator.h"
#include "platform/report/report_template.h"

#include "png_bytes.h"
#include "report_test_support.h"

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

class GeneratorTest : public ::testing::Test {
  protected:
    // A new generator is built on each call from the fixture's current state, so a test may change
    // the data, the handlers, the options or its definition between calls and generate again.
    PageModel generate(const ReportDef& def) {
        return ReportGenerator(def, pipelines, handlers, measurer).generate(options);
    }
    // Texts of one element across the whole model, page by page.
    static QStringList textsOf(const PageModel& m, const QString& name) {
        // Elements are matched by name, not by text. A suppressed repeat still has its item, with
        // an empty text, so it holds its place in this list.
        QStringList out;
        for (int p = 0; p < m.pageCount(); ++p)
            for (const PageItem* i : m.textItems(p))
                if (i->name == name) out << i->text;
        return out;
    }
    // Pages count from 0. The first page with the element and the text wins, and -1 means it
    // printed nowhere.
    static int pageOf(const PageModel& m, const QString& name, const QString& text) {
        for (int p = 0; p < m.pageCount(); ++p)
            for (const PageItem* i : m.textItems(p))
                if (i->name == name && i->text == text) return p;
        return -1;
    }

    // Tests register addresses of their local pipelines here, so generate() may run only while
    // those locals exist.
    PipelineSet pipelines;
    HandlerRegistry handlers;
    FixedTextMeasurer measurer;
    // A fixed print time lets the date and time element be compared with an exact text.
    GenerateOptions options{false, QDateTime(QDate(2019, 3, 31), QTime(10, 20, 30))};
};

// Groups with footer sums, header totals computed ahead and a hidden zero row.
ReportDef groupedDefinition() {
    ReportDef def = a4();
    def.pipeline = QStringLiteral("dados");
    def.groups.push_back({QStringLiteral("g"), QStringLiteral("GRP"), {}, false, false});
    // The group name says when the sum starts over, and an empty one, as in geral, makes it run
    // through the whole report. The boolean after it asks for the total ahead of the rows: antes
    // and geralAntes are the counterparts of soma and geral that a header can print.
    def.variables.push_back({QStringLiteral("soma"),
                             VariableKind::Sum,
                             {},
                             QStringLiteral("VALOR"),
                             QStringLiteral("g"),
                             false,
                             {}});
    def.variables.push_back({QStringLiteral("antes"),
                             VariableKind::Sum,
                             {},
                             QStringLiteral("VALOR"),
                             QStringLiteral("g"),
                             true,
                             {}});
    def.variables.push_back(
        {QStringLiteral("qtd"), VariableKind::Count, {}, {}, QStringLiteral("g"), false, {}});
    def.variables.push_back(
        {QStringLiteral("geral"), VariableKind::Sum, {}, QStringLiteral("VALOR"), {}, false, {}});
    def.variables.push_back(
        {QStringLiteral("geralAntes"), VariableKind::Sum, {}, QStringLiteral("VALOR"), {}, true, {}});
    BandDef& ph = def.addBand(BandKind::PageHeader, 8);
    ph.elements.push_back(variable(QStringLiteral("cabTotal"), QStringLiteral("geralAntes"), 150, 0));
    BandDef& gh = def.addBand(BandKind::GroupHeader, 6, QStringLiteral("g"));
    gh.elements.push_back(field(QStringLiteral("grupo"), QStringLiteral("GRP"), 0, 0));
    gh.elements.push_back(variable(QStringLiteral("grupoAntes"), QStringLiteral("antes"), 150, 0));
    BandDef& d = def.addBand(BandKind::Detail, 5);
    // A test using this definition must bind this handler, even to an empty function, because
    // generating with an unbound name throws.
    d.beforePrint = QStringLiteral("esconderZero");
    d.elements.push_back(field(QStringLiteral("nome"), QStringLiteral("NOME"), 0, 0));
    d.elements.push_back(field(QStringLiteral("valor"), QStringLiteral("VALOR"), 150, 0, 30,
                               QStringLiteral("#,0.00;-#,0.00")));
    BandDef& gf = def.addBand(BandKind::GroupFooter, 6, QStringLiteral("g"));
    gf.elements.push_back(field(QStringLiteral("rodGrupo"), QStringLiteral("GRP"), 0, 0));
    gf.elements.push_back(variable(QStringLiteral("grupoSoma"), QStringLiteral("soma"), 150, 0));
    // The empty pattern prints the count as a plain integer, 3 rather than 3,00.
    gf.elements.push_back(variable(QStringLiteral("grupoQtd"), QStringLiteral("qtd"), 120, 0, {}));
    def.addBand(BandKind::Summary, 6)
        .elements.push_back(variable(QStringLiteral("total"), QStringLiteral("geral"), 150, 0));
    return def;
}

}  // namespace

// Group A has 10.10 + 0.00 + 5.05 = 15.15. Hiding the zero row removes its text but not its place
// in the totals: the count stays 3 while only a1 and a3 print.
TEST_F(GeneratorTest, GroupTotalsAheadEqualFooterSumsWithHiddenRows) {
    MemoryPipeline data({"GRP", "NOME", "VALOR"});
    data.appendRow({"A", "a1", money("10.10")});
    data.appendRow({"A", "a2", money("0.00")});
    data.appendRow({"A", "a3", money("5.05")});
    data.appendRow({"B", "b1", money("1.01")});
    data.appendRow({"B", "b2", money("2.02")});
    data.appendRow({"C", "c1", money("-0.10")});
    pipelines.insert("dados", &data);
    handlers.bind("esconderZero", [](EventArgs& a) {
        BandDef* band = a.context.report().findBand(BandKind::Detail);
        // The flag is assigned for every row, in both directions, because a change made by a
        // handler lasts for the rows after it. Setting only false on a zero would hide a3 and all
        // that follow.
        band->visible = !a.context.value("VALOR").value<db::Decimal>().isZero();
    });
    const PageModel m = generate(groupedDefinition());
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(textsOf(m, "grupo"), (QStringList{"A", "B", "C"}));
    // The header prints before its group's rows and must already hold their full sum; the next
    // check compares it with the sum built up by the footer.
    EXPECT_EQ(textsOf(m, "grupoAntes"), (QStringList{"15,15", "3,03", "-0,10"}));
    EXPECT_EQ(textsOf(m, "grupoSoma"), textsOf(m, "grupoAntes"));
    EXPECT_EQ(textsOf(m, "grupoQtd"), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(textsOf(m, "rodGrupo"), (QStringList{"A", "B", "C"}));  // footers show their group's last row
    EXPECT_EQ(textsOf(m, "nome"), (QStringList{"a1", "a3", "b1", "b2", "c1"}));
    EXPECT_EQ(textsOf(m, "total"), QStringList{"18,08"});
    EXPECT_EQ(textsOf(m, "cabTotal"), QStringList{"18,08"});
    // Amounts keep their exact value for the spreadsheet.
    EXPECT_EQ(m.findText(0, "total")->number.value<db::Decimal>(), dec("18.08"));
    // Order on the page: header, rows, footer of each group.
    const QStringList all = m.texts(0);
    // indexOf() on the list matches whole texts, so 3 is group A's row count and not part of 3,03.
    EXPECT_LT(all.indexOf("a3"), all.indexOf("3"));
    EXPECT_LT(all.indexOf("3"), all.indexOf("b1"));
}

// Group X leaves 277 - 210 = 67 mm. Freely flowing, Y puts its header and five rows there, 60 mm,
// and the rest overleaf. Kept together, its 110 mm don't fit and it moves whole; with a new page
// per group it moves regardless of the space.
TEST_F(GeneratorTest, KeepTogetherAndNewPagePerGroup) {
    // Body: 297 - 20 = 277 mm. Group X: 10 + 20 * 10 = 210 mm; group Y: 10 + 10 * 10 = 110 mm.
    MemoryPipeline data({"GRP", "N"});
    for (int i = 0; i < 20; ++i) data.appendRow({"X", i});
    for (int i = 0; i < 10; ++i) data.appendRow({"Y", 100 + i});
    pipelines.insert("dados", &data);
    auto make = [](bool keep, bool newPage) {
        ReportDef def = a4();
        def.pipeline = "dados";
        def.groups.push_back({"g", "GRP", {}, keep, newPage});
        def.addBand(BandKind::GroupHeader, 10, "g").elements.push_back(field("cab", "GRP", 0, 0));
        def.addBand(BandKind::Detail, 10).elements.push_back(field("n", "N", 0, 0));
        return def;
    };
    struct Case {
        bool keep, newPage;
        int pageOfY, pages;
    };
    for (const Case c : {Case{false, false, 0, 2}, Case{true, false, 1, 2}, Case{false, true, 1, 2}}) {
        const PageModel m = generate(make(c.keep, c.newPage));
        EXPECT_EQ(pageOf(m, "cab", "Y"), c.pageOfY) << c.keep << c.newPage;
        EXPECT_EQ(m.pageCount(), c.pages);
        EXPECT_EQ(textsOf(m, "n").size(), 30);
        if (c.pageOfY == 1) {
            const auto texts = m.textItems(1);
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.front()->text, "Y");
            // 10 mm is the top margin: the moved group starts at the top of the page with its
            // header.
            EXPECT_DOUBLE_EQ(texts.front()->rect.top(), 10);
        }
    }
    // A kept group taller than a page starts on a fresh page and flows on.
    data.clear();
    data.appendRow({"A", 1});
    for (int i = 0; i < 40; ++i) data.appendRow({"B", i});
    const PageModel m = generate(make(true, false));
    EXPECT_EQ(pageOf(m, "cab", "B"), 1);
    EXPECT_EQ(textsOf(m, "n").size(), 41);
    EXPECT_EQ(m.pageCount(), 3);
}

TEST_F(GeneratorTest, SuppressedRepeatsPrintAgainOnANewPageAndAfterAGroupBreak) {
    MemoryPipeline data({"NUM", "G"});
    // recordCount() is read before the row is added, so it is 3 for the first 8 and 4 for the
    // second. The two 8s thus fall in different groups, a and b, though their value is the same.
    for (int n : {7, 7, 7, 8, 8}) data.appendRow({n, n == 8 && data.recordCount() == 4 ? "b" : "a"});
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    ElementDef num = field("num", "NUM", 0, 0);
    num.suppressRepeated = true;
    def.addBand(BandKind::Detail, 100).elements.push_back(num);  // two rows per page
    PageModel m = generate(def);
    // Page one holds 7 and its blanked repeat. The third 7 opens page two and prints again, as
    // does the second 8 on page three.
    EXPECT_EQ(textsOf(m, "num"), (QStringList{"7", "", "7", "8", "8"}));  // two rows per page

    // With 10 mm rows all five share a page, so the last 8 can print again only because of the
    // group change. No group header band is needed for the break to count.
    def.groups.push_back({"g", "G", {}, false, false});
    def.bands[0].height = 10;
    m = generate(def);
    EXPECT_EQ(textsOf(m, "num"), (QStringList{"7", "", "", "8", "8"}));
}

TEST_F(GeneratorTest, MemosStretchAndSplitAcrossPages) {
    QString text;
    while (text.size() < 5000) text += QStringLiteral("exercício ");
    text = text.left(5000).trimmed();
    ReportDef def = a4();
    BandDef& d = def.addBand(BandKind::Detail, 10);
    d.elements.push_back(memo("memo", text, 0, 0, 100, 5));
    d.elements.push_back(label("abaixo", "Solução:", 0, 6));
    def.addBand(BandKind::PageFooter, 5)
        .elements.push_back(systemVar("pag", SystemVarKind::PageNumber, 0, 0));
    PageModel m = generate(def);
    ASSERT_EQ(m.pageCount(), 1);
    // This points into the model m and must not be used once m is generated again below.
    const PageItem* memoItem = m.findText(0, "memo");
    ASSERT_NE(memoItem, nullptr);
    const double lh = measurer.lineHeight(FontDef());
    const QStringList lines = measurer.wrap(text, FontDef(), 100);
    EXPECT_EQ(memoItem->lines(), lines);
    EXPECT_NEAR(memoItem->rect.height(), lines.size() * lh, 1e-6);
    // The label under the memo moves down with its growth.
    EXPECT_NEAR(m.findText(0, "abaixo")->rect.top(), 10 + 6 + (lines.size() * lh - 5), 1e-6);
    // Joining the lines with spaces restores the text, which shows that wrapping broke it at
    // spaces and dropped nothing.
    EXPECT_EQ(lines.join(' ').simplified(), text);

    // Three times as long: longer than a page, split line by line over several pages.
    const QString longText = text + u' ' + text + u' ' + text;
    def.bands[0].elements[0].text = longText;
    m = generate(def);
    const QStringList all = measurer.wrap(longText, FontDef(), 100);
    QStringList printed;
    for (int p = 0; p < m.pageCount(); ++p) {
        const PageItem* part = m.findText(p, "memo");
        // A page may hold no part of the memo, for instance when only the label below it is left
        // to print.
        if (!part) continue;
        printed += part->lines();
        EXPECT_LE(part->rect.bottom(), 297 - 10 - 5 + 1e-6) << "page " << p;  // above the page footer
        EXPECT_EQ(m.findText(p, "pag")->text, QString::number(p + 1));
    }
    EXPECT_GE(m.pageCount(), 3);
    // Collecting the parts page by page must give the same lines as wrapping in one go: none lost,
    // doubled or wrapped anew at a page break.
    EXPECT_EQ(printed, all);
    // The label belongs to the row, not to its parts, so splitting the memo must not repeat it.
    EXPECT_EQ(textsOf(m, "abaixo").size(), 1);
}

TEST_F(GeneratorTest, PageNofMAndPrintDateTime) {
    MemoryPipeline data({"N"});
    for (int i = 0; i < 5; ++i) data.appendRow({i});
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    def.addBand(BandKind::PageHeader, 5)
        .elements.push_back(systemVar("num", SystemVarKind::PageNumber, 0, 0));
    def.addBand(BandKind::Detail, 100).elements.push_back(field("n", "N", 0, 0));
    BandDef& f = def.addBand(BandKind::PageFooter, 5);
    f.elements.push_back(systemVar("nm", SystemVarKind::PageNofM, 100, 0));
    f.elements.push_back(systemVar("quando", SystemVarKind::PrintDateTime, 0, 0));
    const PageModel m = generate(def);
    // Header and footer take 10 of the 277 mm, so two rows of 100 mm fit on a page and five rows
    // need three pages.
    ASSERT_EQ(m.pageCount(), 3);
    EXPECT_EQ(textsOf(m, "num"), (QStringList{"1", "2", "3"}));
    // The first page already shows the total of 3, a number known only once the last row has been
    // laid out.
    EXPECT_EQ(textsOf(m, "nm"), (QStringList{"Página 1 de 3", "Página 2 de 3", "Página 3 de 3"}));
    EXPECT_EQ(m.findText(2, "quando")->text, "31/03/2019 10:20:30");
    // The footer stands at the bottom margin, 297 - 10 - 5 = 282 mm, although the two rows end
    // well above it.
    EXPECT_NEAR(m.findText(0, "nm")->rect.top(), 297 - 10 - 5, 1e-6);
}

TEST_F(GeneratorTest, NoRowsPrintsHeadersZeroTotalsAndSignatures) {
    MemoryPipeline data({"GRP", "NOME", "VALOR"});
    pipelines.insert("dados", &data);
    ReportDef def = groupedDefinition();
    def.addBand(BandKind::Title, 10).elements.push_back(label("titulo", "TCE MS - SUBANEXO", 0, 0));
    def.addBand(BandKind::ColumnHeader, 5).elements.push_back(label("coluna", "Valor R$", 150, 0));
    BandDef* summary = def.findBand(BandKind::Summary);
    summary->elements.push_back(label("assinatura", "Prefeito", 0, 10));
    summary->elements.push_back(variable("contagem", "qtd", 100, 0, {}));
    // There is no row to hide, but the name in the definition still has to be bound.
    handlers.bind("esconderZero", [](EventArgs&) {});
    const PageModel m = generate(def);
    ASSERT_EQ(m.pageCount(), 1);
    // Texts come by position, top to bottom and then left to right: the count at x = 100 precedes
    // the total at 150, and the signature 10 mm lower is last, though it was added before the
    // count. Likewise title and column header print in their places despite being added at the
    // end.
    EXPECT_EQ(m.texts(0), (QStringList{"0,00", "TCE MS - SUBANEXO", "Valor R$", "0", "0,00", "Prefeito"}));
    // Without rows no group ever opens, so neither its header nor its footer prints, while the
    // report-wide totals show zero.
    EXPECT_TRUE(textsOf(m, "grupo").isEmpty());
}

TEST_F(GeneratorTest, ReportWithoutPipelinePrintsItsDetailOnce) {
    ReportDef def = a4();
    def.addBand(BandKind::Detail, 10).elements.push_back(label("texto", "Nesta data", 0, 0));
    const PageModel m = generate(def);
    EXPECT_EQ(textsOf(m, "texto"), QStringList{"Nesta data"});
}

TEST_F(GeneratorTest, OneRowPipelinesAreReadWhereTheyStand) {
    MemoryPipeline header({"NOME_ENTIDADE"});
    header.appendRow({"Prefeitura A"});
    header.appendRow({"Prefeitura B"});
    // The pipeline is left on its second row on purpose: reading from the first would print
    // another name.
    header.setCurrentRow(1);
    MemoryPipeline data({"N"});
    for (int i = 0; i < 3; ++i) data.appendRow({i});
    pipelines.insert("Cabecalho", &header);
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    ElementDef ent = field("ent", "NOME_ENTIDADE", 0, 0);
    ent.pipeline = "Cabecalho";
    def.addBand(BandKind::PageHeader, 5).elements.push_back(ent);
    // The copy keeps the pipeline name, so this detail element reads from Cabecalho while its band
    // advances through dados.
    ElementDef entRow = ent;
    entRow.name = "entLinha";
    BandDef& d = def.addBand(BandKind::Detail, 5);
    d.elements.push_back(field("n", "N", 0, 0));
    d.elements.push_back(entRow);
    const PageModel m = generate(def);
    EXPECT_EQ(textsOf(m, "ent"), QStringList{"Prefeitura B"});
    EXPECT_EQ(textsOf(m, "entLinha"), (QStringList{"Prefeitura B", "Prefeitura B", "Prefeitura B"}));
    // Generating must leave a pipeline that it only reads from on the row where the caller put it.
    EXPECT_EQ(header.currentRow(), 1);
}

TEST_F(GeneratorTest, ChildSubReportPerRowLinkedOrRequeried) {
    MemoryPipeline master({"ID", "NOME"});
    master.appendRow({1, "Contrato 1"});
    master.appendRow({2, "Contrato 2"});
    master.appendRow({3, "Contrato 3"});
    MemoryPipeline items({"MASTER_ID", "ITEM", "VALOR"});
    // Rows of master 1 stand around the one of master 2, so the link has to pick by value and
    // can't rely on neighbouring rows.
    items.appendRow({1, "i1", money("1.50")});
    items.appendRow({2, "i2", money("2.00")});
    items.appendRow({1, "i3", money("3.25")});
    pipelines.insert("mestre", &master);
    pipelines.insert("itens", &items);

    ReportDef child;
    child.pipeline = "itens";
    child.variables.push_back({"soma", VariableKind::Sum, {}, "VALOR", {}, false, {}});
    child.addBand(BandKind::Title, 4).elements.push_back(label("subTitulo", "Itens", 0, 0));
    child.addBand(BandKind::Detail, 4).elements.push_back(field("item", "ITEM", 5, 0));
    child.addBand(BandKind::Summary, 4).elements.push_back(variable("subTotal", "soma", 60, 0));
    ReportDef def = a4();
    def.pipeline = "mestre";
    BandDef& d = def.addBand(BandKind::Detail, 5);
    d.elements.push_back(field("nome", "NOME", 0, 0));
    ElementDef sub;
    sub.kind = ElementKind::SubReport;
    sub.x = 20;
    // The sub-report is stored by value. Later changes to it must go through
    // def.bands[0].elements[1].subReport[0]; changing child would have no effect.
    sub.subReport.push_back(child);
    sub.masterField = "ID";
    sub.detailField = "MASTER_ID";
    d.elements.push_back(sub);

    PageModel m = generate(def);
    // Contract 1 gets i1 and i3, 1.50 + 3.25 = 4.75. The sum starts again for each master row, and
    // contract 3, without items, still prints the title and a zero total.
    EXPECT_EQ(m.texts(0), (QStringList{"Contrato 1", "Itens", "i1", "i3", "4,75", "Contrato 2", "Itens", "i2",
                                       "2,00", "Contrato 3", "Itens", "0,00"}));
    // The child's elements are offset by the page margin and by the sub-report's own x: 10 + 20 +
    // 5 = 35. Vertically the child starts below the 5 mm master band, not at the sub-report's y
    // inside it.
    EXPECT_DOUBLE_EQ(m.findText(0, "item")->rect.left(), 10 + 20 + 5);
    EXPECT_DOUBLE_EQ(m.findText(0, "subTitulo")->rect.top(), 10 + 5);

    // Re-queried per row: the master's band handler refills the child's data.
    MemoryPipeline perRow({"ITEM", "VALOR"});
    pipelines.insert("porLinha", &perRow);
    def.bands[0].elements[1].subReport[0].pipeline = "porLinha";
    // Without the link fields the child takes all rows it finds, which here are those the handler
    // has just written.
    def.bands[0].elements[1].masterField.clear();
    def.bands[0].elements[1].detailField.clear();
    def.bands[0].beforePrint = "consultaItens";
    // The handler must run before the child reads its data. It adds as many rows of 1.00 as the ID
    // says, so totals of 1, 2 and 3 prove that the data was read anew for each master row.
    handlers.bind("consultaItens", [&perRow](EventArgs& a) {
        perRow.clear();
        const int id = a.context.value("ID").toInt();
        for (int i = 0; i < id; ++i)
            perRow.appendRow({QStringLiteral("q%1.%2").arg(id).arg(i), money("1.00")});
    });
    m = generate(def);
    EXPECT_EQ(textsOf(m, "item"), (QStringList{"q1.0", "q2.0", "q2.1", "q3.0", "q3.1", "q3.2"}));
    EXPECT_EQ(textsOf(m, "subTotal"), (QStringList{"1,00", "2,00", "3,00"}));
}

// A kept child sub-report that would straddle the page end starts on the next page whole, title
// and rows; without the keep it splits. Its template keeps the setting.
TEST_F(GeneratorTest, ChildSubReportKeptTogether) {
    // Body: 297 - 20 = 277 mm. Master row 250 mm, then the child: title 10 + 5 rows of 10 mm.
    MemoryPipeline master({"ID"});
    master.appendRow({1});
    MemoryPipeline items({"ITEM"});
    for (int i = 0; i < 5; ++i) items.appendRow({QStringLiteral("i%1").arg(i)});
    pipelines.insert("mestre", &master);
    pipelines.insert("itens", &items);
    ReportDef child;
    child.pipeline = "itens";
    child.addBand(BandKind::Title, 10).elements.push_back(label("subTitulo", "Itens", 0, 0));
    child.addBand(BandKind::Detail, 10).elements.push_back(field("item", "ITEM", 0, 0));
    // The hidden summary takes part in the definition but prints nothing, so what shows is the
    // title and five rows, 60 mm.
    child.addBand(BandKind::Summary, 10).visible = false;
    ReportDef def = a4();
    def.pipeline = "mestre";
    BandDef& d = def.addBand(BandKind::Detail, 250);
    d.elements.push_back(field("id", "ID", 0, 0));
    ElementDef sub;
    sub.kind = ElementKind::SubReport;
    sub.subReport.push_back(child);
    d.elements.push_back(sub);

    PageModel m = generate(def);
    // Under the 250 mm row 27 mm are left: the title and i0 take 20, and i1 would need 30, so the
    // child splits after its first row.
    EXPECT_EQ(pageOf(m, "subTitulo", "Itens"), 0);
    EXPECT_EQ(pageOf(m, "item", "i0"), 0);
    EXPECT_EQ(pageOf(m, "item", "i4"), 1);

    // 60 mm don't fit in the 27 left, so title and rows all move, and the title stands at the top
    // margin.
    def.bands[0].elements[1].keepTogether = true;
    m = generate(def);
    EXPECT_EQ(pageOf(m, "subTitulo", "Itens"), 1);
    EXPECT_DOUBLE_EQ(m.findText(1, "subTitulo")->rect.top(), 10);
    EXPECT_EQ(textsOf(m, "item").size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pageOf(m, "item", QStringLiteral("i%1").arg(i)), 1) << i;
    EXPECT_TRUE(fromJson(toJson(def)).bands[0].elements[1].keepTogether);
}

TEST_F(GeneratorTest, SectionSubReportsFollowOneAnotherWithTheirOwnPageBands) {
    MemoryPipeline rec({"NOME"}), des({"NOME"});
    rec.appendRow({"Receita 1"});
    des.appendRow({"Despesa 1"});
    des.appendRow({"Despesa 2"});
    pipelines.insert("rec", &rec);
    pipelines.insert("des", &des);
    // Builds a sub-report that runs as a section of the report: it brings its own page header and
    // footer and is added to the host band like any other element.
    auto section = [](const QString& pipe, const QString& caption) {
        ReportDef s;
        s.pipeline = pipe;
        s.addBand(BandKind::PageHeader, 6).elements.push_back(label("cab", caption, 0, 0));
        s.addBand(BandKind::Detail, 5).elements.push_back(field("linha", "NOME", 0, 0));
        s.addBand(BandKind::PageFooter, 5)
            .elements.push_back(systemVar("pag", SystemVarKind::PageNofM, 0, 0));
        ElementDef e;
        e.kind = ElementKind::SubReport;
        e.subReportMode = SubReportMode::Section;
        e.subReport.push_back(s);
        return e;
    };
    ReportDef def = a4();
    // The host has no pipeline and its band no height, so it prints once and merely carries the
    // sections.
    BandDef& d = def.addBand(BandKind::Detail, 0);
    d.elements.push_back(section("rec", "RECEITAS"));
    d.elements.push_back(section("des", "DESPESAS"));
    const PageModel m = generate(def);
    ASSERT_EQ(m.pageCount(), 2);
    EXPECT_EQ(m.texts(0), (QStringList{"RECEITAS", "Receita 1", "Página 1 de 2"}));
    // The second section opens a new page under its own header, yet the page numbers run on: both
    // footers count the pages of the whole report.
    EXPECT_EQ(m.texts(1), (QStringList{"DESPESAS", "Despesa 1", "Despesa 2", "Página 2 de 2"}));
}

TEST_F(GeneratorTest, HandlerChangesCarryOnAndEachGenerationStartsAfresh) {
    MemoryPipeline data({"N", "VALOR"});
    for (int i = 0; i < 4; ++i) data.appendRow({i, money("1.00")});
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    def.beforePrint = "inicio";
    def.previewCreated = "previa";
    // A calculated variable has no source field; its handler receives the current value and
    // replaces it.
    def.variables.push_back({"dobro", VariableKind::Calc, {}, {}, {}, false, "calculaDobro"});
    BandDef& d = def.addBand(BandKind::Detail, 5);
    d.beforePrint = "alterna";
    ElementDef quadro;
    quadro.kind = ElementKind::Rect;
    quadro.name = "ppQuadro";
    quadro.fillBand = true;
    quadro.penWidth = 0;
    quadro.backColor = QColor(0xC0, 0xDC, 0xC0);
    d.elements.push_back(quadro);
    ElementDef n = field("n", "N", 0, 0);
    n.onPrint = "marca";
    d.elements.push_back(n);
    d.elements.push_back(variable("acum", "dobro", 100, 0, "0"));
    def.addBand(BandKind::Title, 5).elements.push_back(label("titulo", "ANEXO", 0, 0));

    int starts = 0, previews = 0;
    handlers.bind("inicio", [&](EventArgs&) { ++starts; });
    handlers.bind("previa", [&](EventArgs& a) {
        ++previews;
        a.context.element("titulo")->text = "ANEXO VII - 2019";
    });
    handlers.bind("alterna", [](EventArgs& a) {
        ElementDef* q = a.context.element("ppQuadro");
        // The colour is read back from the element and flipped, so the stripes depend on the
        // previous row's change still being there. Starting from green, four rows give white,
        // green, white, green.
        q->backColor = q->backColor == QColor(Qt::white) ? QColor(0xC0, 0xDC, 0xC0) : QColor(Qt::white);
    });
    handlers.bind("marca", [](EventArgs& a) {
        *a.text = "#" + *a.text;
        if (a.context.value("N").toInt() == 2) a.element->color = Qt::red;  // stays red afterwards
    });
    // The value starts empty, which toInt() turns into 0, and each of the four rows adds 2: 2, 4,
    // 6, 8.
    handlers.bind("calculaDobro", [](EventArgs& a) { *a.value = a.value->toInt() + 2; });

    // The second run must repeat the first exactly. Had the first left its changes in the
    // definition, the stripes would start from another colour and the first rows of n would print
    // in red.
    for (int run = 0; run < 2; ++run) {
        const PageModel m = generate(def);
        // The report's own beforePrint runs once per generation, not once per page or row.
        EXPECT_EQ(starts, run + 1);
        std::vector<QRgb> fills;
        for (const auto& item : m.pages()[0].items)
            if (item.name == "ppQuadro") fills.push_back(item.fill);
        const QRgb white = QColor(Qt::white).rgba(), green = QColor(0xC0, 0xDC, 0xC0).rgba();
        EXPECT_EQ(fills, (std::vector<QRgb>{white, green, white, green})) << "run " << run;
        EXPECT_EQ(textsOf(m, "n"), (QStringList{"#0", "#1", "#2", "#3"}));
        std::vector<QRgb> colors;
        for (const PageItem* i : m.textItems(0))
            if (i->name == "n") colors.push_back(i->color);
        EXPECT_EQ(colors[1], QColor(Qt::black).rgba());
        // The handler set red on the row with N = 2, and the row after it, which sets nothing,
        // still prints in red.
        EXPECT_EQ(colors[3], QColor(Qt::red).rgba());
        EXPECT_EQ(textsOf(m, "acum"), (QStringList{"2", "4", "6", "8"}));
        EXPECT_EQ(textsOf(m, "titulo"), QStringList{"ANEXO"});
    }
    // The preview handler stays silent until the option asks for it. When it does run, the title
    // is already laid out, and its new text must still reach the page.
    EXPECT_EQ(previews, 0);
    options.previewCreated = true;
    const PageModel m = generate(def);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(textsOf(m, "titulo"), QStringList{"ANEXO VII - 2019"});
    // The definition itself never changes.
    EXPECT_EQ(def.bands[1].elements[0].text, "ANEXO");
}

TEST_F(GeneratorTest, UnboundHandlersAndUnknownPipelinesAreReported) {
    ReportDef def = a4();
    def.addBand(BandKind::Detail, 5).beforePrint = "semDono";
    try {
        generate(def);
        // FAIL() returns from the test instead of throwing, so it isn't caught by the handler
        // below.
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("semDono"), -1);
    }
    // The handler name is cleared so that the second error can come only from the unknown
    // pipeline.
    def.bands[0].beforePrint.clear();
    def.pipeline = "inexistente";
    EXPECT_THROW(generate(def), ReportError);
}

TEST_F(GeneratorTest, RegionsBackgroundsAndImages) {
    const QByteArray png = PngDeCor(20, 10, Qt::blue);
    MemoryPipeline logo({"LOGO"});
    logo.appendRow({png});
    pipelines.insert("Logo", &logo);

    ReportDef def = a4();
    BandDef& s = def.addBand(BandKind::Summary, 20);
    s.beforePrint = "assinaturas";
    ElementDef regionEsq;
    regionEsq.kind = ElementKind::Region;
    regionEsq.name = "ppRegionESQ";
    // Hiding a region hides its children with it. Both regions start hidden and the handler shows
    // the right one, so Contador is the one text that prints.
    regionEsq.visible = false;
    regionEsq.penWidth = 0;
    regionEsq.children.push_back(label("nomeEsq", "Prefeito", 0, 10));
    ElementDef regionDir = regionEsq;
    regionDir.name = "ppRegionDIR";
    regionDir.children[0] = label("nomeDir", "Contador", 120, 10);
    s.elements.push_back(regionEsq);
    s.elements.push_back(regionDir);
    ElementDef fundo;
    fundo.kind = ElementKind::Rect;
    fundo.name = "fundo";
    // A shape that fills the band ignores its own size and position: 210 - 2 * 10 = 190 mm wide
    // and 20 mm high, the height of the band.
    fundo.fillBand = true;
    fundo.penWidth = 0;
    fundo.backColor = QColor(0xD6, 0xC0, 0xAB);
    s.elements.push_back(fundo);
    ElementDef image;
    image.kind = ElementKind::FieldImage;
    image.name = "logo";
    image.pipeline = "Logo";
    image.field = "LOGO";
    image.width = 20;
    image.height = 10;
    s.elements.push_back(image);
    handlers.bind("assinaturas", [](EventArgs& a) { a.context.element("ppRegionDIR")->visible = true; });

    const PageModel m = generate(def);
    EXPECT_EQ(m.texts(0), QStringList{"Contador"});
    const PageItem* back = nullptr;
    const PageItem* pic = nullptr;
    for (const auto& item : m.pages()[0].items) {
        if (item.name == "fundo") back = &item;
        if (item.name == "logo") pic = &item;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rect, QRectF(10, 10, 190, 20));  // whole band: margins to margins
    ASSERT_NE(pic, nullptr);
    // The item holds an index into the model's image list. The sign is checked first, because a
    // negative one would turn into a huge index in the cast.
    ASSERT_GE(pic->image, 0);
    EXPECT_EQ(m.images()[static_cast<std::size_t>(pic->image)].size(), QSize(20, 10));
}

// A caption wider than its element is cut at the element's edge, or keeps the lines its element's
// height holds; a text of the data wraps; a number is never cut: it prints whole and is marked wider
// than its element.
// (Fixed measure: 8-point characters are 1.41 mm wide, lines 3.39 mm high.)
TEST_F(GeneratorTest, TextsFitTheirElementsAndNumbersAreNeverCut) {
    MemoryPipeline data({"NOME", "VALOR", "CODIGO"});
    data.appendRow({"SECRETARIA DE ADMINISTRACAO", money("1234567.89"), "04.122.0002.2003"});
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    BandDef& d = def.addBand(BandKind::Detail, 20);
    d.elements.push_back(label("curto", "ABC", 0, 0, 10));
    // Trailing spaces don't count towards the width: the six letters take 8.46 of 9 mm, so the
    // text stays whole, spaces included.
    d.elements.push_back(label("espacos", "ABCDEF    ", 10, 0, 9));
    d.elements.push_back(label("longo", "ABCDEFGHIJ", 20, 0, 10));
    d.elements.push_back(field("nome", "NOME", 40, 0, 10));
    d.elements.push_back(field("valor", "VALOR", 60, 0, 10, "#,0.00;-#,0.00"));
    d.elements.push_back(field("codigo", "CODIGO", 80, 0, 10));
    ElementDef umaLinha = label("umaLinha", "Créditos Especiais", 100, 0, 14, 4);
    umaLinha.wordWrap = true;
    d.elements.push_back(umaLinha);
    ElementDef duasLinhas = label("duasLinhas", "Créditos Especiais", 120, 0, 14, 8);
    duasLinhas.wordWrap = true;
    d.elements.push_back(duasLinhas);
    d.elements.push_back(memo("memo", "Créditos Especiais", 140, 0, 14, 4));
    const PageModel m = generate(def);

    // Ten millimetres hold seven characters. The caption loses its last three letters, while the
    // name from the data wraps and even breaks long words. A code of digits and points is treated
    // as a number, like the amount: it keeps its one line and is marked wider.
    const struct {
        const char* nome;
        const char* texto;
        bool cortado, largo, legenda;
    } casos[] = {
        {"curto", "ABC", false, false, true},
        {"espacos", "ABCDEF    ", false, false, true},
        {"longo", "ABCDEFG", true, false, true},
        {"nome", "SECRETA\nRIA DE\nADMINIS\nTRACAO", false, false, false},
        {"valor", "1.234.567,89", false, true, false},
        {"codigo", "04.122.0002.2003", false, true, false},
        {"umaLinha", "Créditos", true, false, true},
        {"duasLinhas", "Créditos\nEspeciais", false, false, true},
        {"memo", "Créditos\nEspeciais", false, false, true},
    };
    for (const auto& c : casos) {
        const PageItem* i = m.findText(0, QString::fromLatin1(c.nome));
        ASSERT_TRUE(i) << c.nome;
        EXPECT_EQ(i->text, QString::fromUtf8(c.texto)) << c.nome;
        EXPECT_EQ(i->cut, c.cortado) << c.nome;
        EXPECT_EQ(i->wider, c.largo) << c.nome;
        EXPECT_EQ(i->caption, c.legenda) << c.nome;
    }
}

// A text of the data never loses a character: too wide for its element it wraps, more lines than
// its element holds stretch it, and the band grows with it (what stands below moves down, the next
// row follows). Captions keep their element; the page footer keeps the height the page reserves.
// (Fixed measure: 21 characters fit 30 mm, 14 fit 20 mm, 7 fit 10 mm.)
TEST_F(GeneratorTest, DataTextsWrapAndTheirBandGrows) {
    const QString lei = QStringLiteral("LEI COMPLEMENTAR 123 - 15/03/2025");
    const QString fundo = QStringLiteral("FUNDO MUNICIPAL DE SAUDE");
    const QString convenio = QStringLiteral("CONVENIO 2025.000123.456/0001-99 DE 2025");
    MemoryPipeline data({"LEI", "FUNDO", "CODIGO", "CHAR", "CONVENIO"});
    // Two equal rows are needed: the second shows where the next row lands after the first has
    // grown.
    for (int i = 0; i < 2; ++i)
        data.appendRow({lei, fundo, "04.122.0002.2003", QStringLiteral("ABC") + QString(40, u' '), convenio});
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    BandDef& d = def.addBand(BandKind::Detail, 8);
    d.elements.push_back(field("campo", "LEI", 0, 0, 30));
    ElementDef quebra = field("quebra", "FUNDO", 30, 0, 20);
    quebra.wordWrap = true;
    d.elements.push_back(quebra);
    ElementDef memoFixo = field("memoFixo", "FUNDO", 50, 0, 20);
    memoFixo.kind = ElementKind::FieldMemo;
    d.elements.push_back(memoFixo);
    d.elements.push_back(field("codigo", "CODIGO", 70, 0, 10));
    d.elements.push_back(field("preenchido", "CHAR", 80, 0, 30));
    d.elements.push_back(label("legenda", "ABCDEFGHIJ", 110, 0, 10));
    ElementDef quebraPreenchido = field("quebraPreenchido", "CHAR", 120, 0, 30);
    quebraPreenchido.wordWrap = true;
    d.elements.push_back(quebraPreenchido);
    // A number inside a text keeps a line of its own, whole, past the column's edge.
    d.elements.push_back(field("convenio", "CONVENIO", 150, 0, 20));
    d.elements.push_back(field("abaixo", "CODIGO", 0, 4.5, 40));
    // The page footer takes its text from a pipeline of its own with a single row, independent of
    // the row the detail has reached.
    MemoryPipeline unica({"FUNDO"});
    unica.appendRow({fundo});
    pipelines.insert("unica", &unica);
    ElementDef rodape = field("rodape", "FUNDO", 0, 0, 10);
    rodape.pipeline = "unica";
    def.addBand(BandKind::PageFooter, 5).elements.push_back(rodape);
    const PageModel m = generate(def);

    const struct {
        const char* nome;
        QString texto;
        bool cortado, largo;
    } casos[] = {
        {"campo", "LEI COMPLEMENTAR 123\n- 15/03/2025", false, false},
        {"quebra", "FUNDO\nMUNICIPAL DE\nSAUDE", false, false},
        {"memoFixo", "FUNDO\nMUNICIPAL DE\nSAUDE", false, false},
        {"codigo", "04.122.0002.2003", false, true},
        {"preenchido", QStringLiteral("ABC") + QString(40, u' '), false, false},
        {"quebraPreenchido", "ABC", false, false},
        {"convenio", "CONVENIO\n2025.000123.456/0001-99\nDE 2025", false, true},
        {"legenda", "ABCDEFG", true, false},
        {"rodape", "FUNDO M", true, false},
    };
    for (const auto& c : casos) {
        const PageItem* i = m.findText(0, QString::fromLatin1(c.nome));
        ASSERT_TRUE(i) << c.nome;
        EXPECT_EQ(i->text, c.texto) << c.nome;
        EXPECT_EQ(i->cut, c.cortado) << c.nome;
        EXPECT_EQ(i->wider, c.largo) << c.nome;
    }
    // Three lines of the tallest text: what stands below and the next row move down by the growth.
    const double crescimento = 3 * measurer.lineHeight(FontDef{}) - 4;
    QList<double> campos, abaixo;
    for (const PageItem* i : m.textItems(0)) {
        if (i->name == "campo") campos << i->rect.top();
        if (i->name == "abaixo") abaixo << i->rect.top();
    }
    ASSERT_EQ(campos.size(), 2);
    ASSERT_EQ(abaixo.size(), 2);
    EXPECT_NEAR(abaixo[0] - campos[0], 4.5 + crescimento, 0.001);
    EXPECT_NEAR(campos[1] - campos[0], 8 + crescimento, 0.001);
}

// "{page:00}" and "{pages:00}" print the page number and the page count with two digits.
TEST_F(GeneratorTest, PageNumberAndCountWithTwoDigits) {
    MemoryPipeline data({"N"});
    for (int i = 0; i < 3; ++i) data.appendRow({i});
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    ElementDef pagina = systemVar("pagina", SystemVarKind::PageNofM, 0, 0);
    // A text on the element replaces the usual wording, and the marks in it are filled in.
    pagina.text = "Pag. {page:00} de {pages:00}";
    def.addBand(BandKind::PageHeader, 5).elements.push_back(pagina);
    def.addBand(BandKind::Detail, 150).elements.push_back(field("n", "N", 0, 0));
    const PageModel m = generate(def);
    // The 5 mm header leaves 272 mm, room for one row of 150, so three rows make three pages.
    ASSERT_EQ(m.pageCount(), 3);
    EXPECT_EQ(textsOf(m, "pagina"), (QStringList{"Pag. 01 de 03", "Pag. 02 de 03", "Pag. 03 de 03"}));
}

// The summary (totals and signatures) never prints on a page of its own: when it does not fit
// under the last rows, the last row moves over with it, and the group header just above that row
// moves too; a row alone on its page stays, and the summary then starts the next page.
TEST_F(GeneratorTest, SummaryStaysWithTheLastRows) {
    const struct {
        const char* caso;
        int linhas;
        double alturaLinha;
        const char* grupoNovo;  // row whose group starts there (its header above it)
        QStringList pagina1, pagina2;
    } casos[] = {
        {"cabe", 3, 30, nullptr, {"1", "2", "3", "TOTAL"}, {}},
        {"ultima linha vai junto", 8, 30, nullptr, {"1", "2", "3", "4", "5", "6", "7"}, {"8", "TOTAL"}},
        {"com o cabeçalho do grupo",
         8,
         30,
         "8",
         {"A", "1", "2", "3", "4", "5", "6", "7"},
         {"B", "8", "TOTAL"}},
        {"linha sozinha fica", 1, 240, nullptr, {"1"}, {"TOTAL"}},
    };
    for (const auto& c : casos) {
        MemoryPipeline data({"N", "G"});
        // Rows before the one named in grupoNovo belong to A, that one and later ones to B.
        // Without it all rows are A, and no group is defined.
        for (int i = 1; i <= c.linhas; ++i)
            data.appendRow({QString::number(i),
                            c.grupoNovo && i >= QString::fromLatin1(c.grupoNovo).toInt() ? "B" : "A"});
        pipelines.insert("dados", &data);
        ReportDef def = a4();
        def.pipeline = "dados";
        def.addBand(BandKind::PageHeader, 10).elements.push_back(label("cab", "CABEÇALHO", 0, 0));
        if (c.grupoNovo) {
            def.groups.push_back({"g", "G", {}, false, false});
            def.addBand(BandKind::GroupHeader, 5, "g").elements.push_back(field("grupo", "G", 0, 0));
        }
        def.addBand(BandKind::Detail, c.alturaLinha).elements.push_back(field("linha", "N", 0, 0));
        def.addBand(BandKind::Summary, 40).elements.push_back(label("total", "TOTAL", 0, 0));
        const PageModel m = generate(def);
        SCOPED_TRACE(c.caso);
        ASSERT_EQ(m.pageCount(), c.pagina2.isEmpty() ? 1 : 2);
        QStringList p1 = m.texts(0), p2 = m.pageCount() > 1 ? m.texts(1) : QStringList();
        // The page header prints on both pages; it is taken out so that the lists hold only what
        // moves.
        p1.removeAll("CABEÇALHO");
        p2.removeAll("CABEÇALHO");
        EXPECT_EQ(p1, c.pagina1);
        EXPECT_EQ(p2, c.pagina2);
        // Nothing of the moved rows is left behind on the first page.
        EXPECT_EQ(m.textItems(0).size(), static_cast<std::size_t>(c.pagina1.size() + 1));
    }
}

// A group's totals stay with the group's last rows as the summary does: when the footer does not fit
// under them, the last row moves over with it, so the summary that follows never prints on a page
// without rows. A group kept together stays together: when the summary after it does not fit, the
// whole group moves over with it, not only its last row.
TEST_F(GeneratorTest, GroupTotalsStayWithTheLastRows) {
    const struct {
        bool keepTogether;
        int rowsOfA;  // rows 1-8: the first in group A, the others in B
        double footer;
        QStringList page1, page2;
    } cases[] = {{false, 8, 40, {"1", "2", "3", "4", "5", "6", "7"}, {"8", "SOMA", "TOTAL"}},
                 {true, 4, 10, {"1", "2", "3", "4", "SOMA"}, {"5", "6", "7", "8", "SOMA", "TOTAL"}}};
    for (const auto& c : cases) {
        MemoryPipeline data({"N", "G"});
        for (int i = 1; i <= 8; ++i) data.appendRow({QString::number(i), i <= c.rowsOfA ? "A" : "B"});
        pipelines.insert("dados", &data);
        ReportDef def = a4();
        def.pipeline = "dados";
        def.addBand(BandKind::PageHeader, 10).elements.push_back(label("cab", "CABEÇALHO", 0, 0));
        def.groups.push_back({"g", "G", {}, c.keepTogether, false});
        def.addBand(BandKind::Detail, 30).elements.push_back(field("linha", "N", 0, 0));
        def.addBand(BandKind::GroupFooter, c.footer, "g").elements.push_back(label("soma", "SOMA", 0, 0));
        def.addBand(BandKind::Summary, 10).elements.push_back(label("total", "TOTAL", 0, 0));
        const PageModel m = generate(def);
        ASSERT_EQ(m.pageCount(), 2) << c.keepTogether;
        QStringList p1 = m.texts(0), p2 = m.texts(1);
        p1.removeAll("CABEÇALHO");
        p2.removeAll("CABEÇALHO");
        EXPECT_EQ(p1, c.page1) << c.keepTogether;
        EXPECT_EQ(p2, c.page2) << c.keepTogether;
    }
}

// A row whose text wrapped is not split over two pages: when it does not fit under the rows above
// it, the whole row moves to the next page (its lines are split only when longer than a page).
TEST_F(GeneratorTest, WrappedRowMovesWholeToTheNextPage) {
    const QString longo =
        QStringLiteral("BANCO DO BRASIL S/A - AG 1191 - FUNDO MUNICIPAL DE SAÚDE - C/C 121037-1");
    MemoryPipeline data({"T"});
    // The 27 short rows fill 270 of 277 mm. The 7 mm left could take a line or two of the long
    // text but not its 10 mm row, so a split would show as a 28th text on the first page.
    for (int i = 1; i <= 27; ++i) data.appendRow({QStringLiteral("linha %1").arg(i)});
    data.appendRow({longo});
    pipelines.insert("dados", &data);
    ReportDef def = a4();
    def.pipeline = "dados";
    ElementDef texto = field("texto", "T", 0, 0);
    texto.kind = ElementKind::FieldMemo;
    texto.stretch = true;
    def.addBand(BandKind::Detail, 10).elements.push_back(texto);
    const PageModel m = generate(def);
    ASSERT_EQ(m.pageCount(), 2);
    EXPECT_EQ(m.texts(0).size(), 27);
    const PageItem* ultima = m.findText(1, "texto");
    ASSERT_NE(ultima, nullptr);
    EXPECT_GT(ultima->lines().size(), 1);
    // All lines together on the second page restore the full text, so no part of it was left
    // behind.
    EXPECT_EQ(ultima->lines().join(u' '), longo);
}
