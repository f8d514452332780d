/*
 * Runs reports over small client datasets and reads the printed texts back from the generated
 * pages. The fixture links a main dataset, with a calculated and a lookup field, to a pipeline
 * registered by name; listing() builds a layout on that name, generate() walks the rows into pages
 * and textsOf() collects what one element printed. Cursor, filter, bound handlers and the list of
 * seen rows live in the fixture, so they carry over from one generation to the next within a test.
 * Other tests add side, nested, closed and missing data, and layouts that name unknown fields.
 */
#include "platform/report/dataset_pipeline.h"

#include "platform/dataset/client_dataset.h"
#include "platform/report/report_generator.h"
#include "qt_printers.h"
#include "report_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace report;
using namespace reporttest;
using ds::ClientDataset;
using ds::FieldDef;
using ds::FieldKind;
using ds::FieldType;

namespace {

class DatasetPipelineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        grupos.addField(FieldDef::make("GRP", FieldType::String, 2));
        grupos.addField(FieldDef::make("DESCRICAO", FieldType::String, 20));
        grupos.createDataSet();
        grupos.appendRecord({"A", QStringLiteral("Educação")});
        grupos.appendRecord({"B", QStringLiteral("Saúde")});

        dados.addField(FieldDef::make("NOME", FieldType::String, 20));
        dados.addField(FieldDef::make("GRP", FieldType::String, 2));
        dados.addField(FieldDef::make("VALOR", FieldType::Currency));
        FieldDef dobro = FieldDef::make("DOBRO", FieldType::Currency);
        dobro.kind = FieldKind::Calculated;
        dados.addField(dobro);
        FieldDef area = FieldDef::make("AREA", FieldType::String, 20);
        // AREA is found by matching this row's GRP with GRP in grupos and taking DESCRICAO: row b1
        // has GRP "B" and shows "Saúde".
        area.kind = FieldKind::Lookup;
        area.lookupDataset = &grupos;
        area.keyFields = "GRP";
        area.lookupKeyFields = "GRP";
        area.lookupResultField = "DESCRICAO";
        dados.addField(area);
        // Gives DOBRO twice VALOR, so 1234.56 becomes 2469.12. It is assigned before the dataset
        // is created and filled, so the rows below are calculated with it.
        dados.onCalcFields = [](ClientDataset& d) {
            const db::Decimal v = d.fieldByName("VALOR").asDecimal();
            d.fieldByName("DOBRO").setAsDecimal(v + v);
        };
        dados.createDataSet();
        // Each record supplies the three stored fields; DOBRO and AREA are derived. Group "X" has
        // no row in grupos, and the five values add up to 1334.80.
        dados.appendRecord({"a1", "A", money("0.10")});
        dados.appendRecord({"b1", "B", money("1234.56")});
        dados.appendRecord({"x1", "X", money("99.99")});
        dados.appendRecord({"a2", "A", money("0.20")});
        dados.appendRecord({"b2", "B", money("-0.05")});

        pipe.setDataset(&dados);
        pipelines.insert("dados", &pipe);
    }

    // Builds a detail band with one line per row and a summary with the totals. It also binds the
    // "linha" handler as a side effect, so a layout from here relies on this fixture's registry.
    // The summary is added last, and a case further down removes it with pop_back.
    ReportDef listing() {
        ReportDef def = a4();
        def.pipeline = "dados";
        def.variables.push_back({"soma", VariableKind::Sum, {}, "VALOR", {}, false, {}});
        def.variables.push_back({"somaDobro", VariableKind::Sum, {}, "DOBRO", {}, false, {}});
        // This band is filled completely before addBand is called again, as a growing band list
        // may invalidate the reference.
        BandDef& d = def.addBand(BandKind::Detail, 5);
        d.beforePrint = "linha";
        d.elements.push_back(field("nome", "NOME", 0, 0));
        d.elements.push_back(field("area", "AREA", 30, 0));
        // The part after the semicolon formats negative values; 1234.56 prints as "1.234,56" and
        // -0.05 as "-0,05".
        d.elements.push_back(field("valor", "VALOR", 80, 0, 30, "#,0.00;-#,0.00"));
        d.elements.push_back(field("dobro", "DOBRO", 120, 0, 30, "#,0.00;-#,0.00"));
        BandDef& s = def.addBand(BandKind::Summary, 5);
        // A data field in the summary prints from the last row walked, not from a total.
        s.elements.push_back(field("ultimo", "NOME", 0, 0));
        s.elements.push_back(variable("total", "soma", 80, 0));
        s.elements.push_back(variable("totalDobro", "somaDobro", 120, 0));
        // Reads NOME from the dataset and not through the pipeline, so comparing vistos with the
        // printed names proves that the cursor stands on the row being printed.
        handlers.bind("linha", [this](EventArgs&) { vistos << dados.fieldByName("NOME").asString(); });
        return def;
    }

    PageModel generate(const ReportDef& def) {
        return ReportGenerator(def, pipelines, handlers, measurer).generate({});
    }
    // Gathers the texts of the items with this name, page by page, so a column split over several
    // pages still comes back as one list.
    static QStringList textsOf(const PageModel& m, const QString& name) {
        QStringList out;
        for (int p = 0; p < m.pageCount(); ++p)
            for (const PageItem* i : m.textItems(p))
                if (i->name == name) out << i->text;
        return out;
    }

    // Members are destroyed in reverse order, so grupos outlives dados, whose lookup points to it,
    // and dados outlives the pipe that reads it. Keep this order when adding members.
    ClientDataset grupos{"CdsGrupos"};
    ClientDataset dados{"CdsDados"};
    DatasetPipeline pipe;
    PipelineSet pipelines;
    HandlerRegistry handlers;
    FixedTextMeasurer measurer;
    QStringList vistos;  // NOME read from the dataset itself while each detail prints
};

// The walk follows the dataset's index and filter, prints calculated and lookup fields and sums
// exactly; it leaves index, filter and cursor as a loop over the dataset would.
TEST_F(DatasetPipelineTest, WalksTheDatasetInItsIndexAndFilterOrder) {
    // The last argument makes the index descending: 1234.56, 0.20, 0.10, -0.05 once the filter has
    // dropped the "X" row.
    dados.addIndex({"idxValorDec", "VALOR", {}, true});
    dados.setIndexName("idxValorDec");
    dados.setFilter("GRP <> 'X'");
    dados.setFiltered(true);
    // Starting in the middle shows that the walk goes to the first row by itself.
    dados.setRecNo(2);

    const PageModel m = generate(listing());
    EXPECT_EQ(textsOf(m, "nome"), (QStringList{"b1", "a2", "a1", "b2"}));
    EXPECT_EQ(vistos, textsOf(m, "nome"));
    EXPECT_EQ(textsOf(m, "area"), (QStringList{QStringLiteral("Saúde"), QStringLiteral("Educação"),
                                               QStringLiteral("Educação"), QStringLiteral("Saúde")}));
    EXPECT_EQ(textsOf(m, "valor"), (QStringList{"1.234,56", "0,20", "0,10", "-0,05"}));
    EXPECT_EQ(textsOf(m, "dobro"), (QStringList{"2.469,12", "0,40", "0,20", "-0,10"}));
    // 1234.56 + 0.20 + 0.10 - 0.05 = 1234.81; the filtered 99.99 must not enter the sum.
    EXPECT_EQ(textsOf(m, "total"), QStringList{"1.234,81"});
    EXPECT_EQ(textsOf(m, "totalDobro"), QStringList{"2.469,62"});
    EXPECT_EQ(textsOf(m, "ultimo"), QStringList{"b2"});

    EXPECT_EQ(dados.indexName(), "idxValorDec");
    EXPECT_TRUE(dados.filtered());
    EXPECT_EQ(dados.filter(), "GRP <> 'X'");
    // The count respects the filter: four of the five rows.
    EXPECT_EQ(dados.recordCount(), 4);
    // At the end the cursor still rests on the last row, which is why NOME can be read on the next
    // line.
    EXPECT_TRUE(dados.eof());
    EXPECT_EQ(dados.fieldByName("NOME").asString(), "b2");

    // A second run starts again from the first row; the filter-record callback also applies.
    dados.onFilterRecord = [](ClientDataset& d) { return d.fieldByName("GRP").asString() == "A"; };
    // Filtering is switched off and on again so that the callback just assigned takes effect. The
    // text filter stays set, but both "A" rows pass it too, and the descending index still puts a2
    // before a1.
    dados.setFiltered(false);
    dados.setFiltered(true);
    vistos.clear();
    EXPECT_EQ(textsOf(generate(listing()), "nome"), (QStringList{"a2", "a1"}));
}

// A row being edited is posted when the walk starts, so the report prints the edited value.
TEST_F(DatasetPipelineTest, PendingEditIsPostedBeforeTheWalk) {
    // Ordering by NOME keeps a1 as the first row even though its VALOR is about to change, so
    // first() below picks out the edited row.
    dados.setIndexFieldNames("NOME");
    dados.first();
    dados.edit();
    dados.fieldByName("VALOR").setAsDecimal(dec("5.00"));
    const PageModel m = generate(listing());
    EXPECT_EQ(dados.state(), ds::DatasetState::Browse);
    EXPECT_EQ(textsOf(m, "valor").first(), "5,00");
    EXPECT_EQ(textsOf(m, "dobro").first(), "10,00");
    // The walk left the cursor at the end, so it has to go back before the stored value is read.
    dados.first();
    EXPECT_EQ(dados.fieldByName("VALOR").asDecimal(), dec("5.00"));
}

// Pipelines read beside the main one give the row where their dataset stands, without moving it,
// also when it stands at its end.
TEST_F(DatasetPipelineTest, SidePipelinesAreReadWhereTheyStand) {
    ClientDataset cabecalho("Cabecalho");
    cabecalho.addField(FieldDef::make("NOME_ENTIDADE", FieldType::String, 40));
    cabecalho.createDataSet();
    cabecalho.appendRecord({QStringLiteral("Prefeitura de São Gabriel")});
    cabecalho.appendRecord({QStringLiteral("Câmara de São Gabriel")});
    // With a second row present, a pipeline that moved or jumped to the end would print the other
    // name.
    cabecalho.setRecNo(1);
    DatasetPipeline cab(cabecalho);
    pipelines.insert("cab", &cab);
    DatasetPipeline grp(grupos);
    grupos.last();
    pipelines.insert("grp", &grp);

    ReportDef def = listing();
    ElementDef nomeEnt = field("entidade", "NOME_ENTIDADE", 0, 0, 80);
    nomeEnt.pipeline = "cab";
    // The field name is in lower case on purpose, as names match without regard to case.
    ElementDef ultimoGrupo = field("grupo", "descricao", 100, 0);
    ultimoGrupo.pipeline = "grp";
    def.addBand(BandKind::PageHeader, 6).elements = {nomeEnt, ultimoGrupo};

    const PageModel m = generate(def);
    EXPECT_EQ(textsOf(m, "entidade"), QStringList{QStringLiteral("Prefeitura de São Gabriel")});
    EXPECT_EQ(textsOf(m, "grupo"), QStringList{QStringLiteral("Saúde")});
    EXPECT_EQ(cabecalho.recNo(), 1);
    // The lookup for AREA also searches grupos on each printed row, and even that must leave its
    // cursor in place.
    EXPECT_EQ(grupos.recNo(), 2);
    EXPECT_EQ(textsOf(m, "nome").size(), 5);
}

// What the pipeline gives for datasets and fields it cannot read.
TEST_F(DatasetPipelineTest, ClosedEmptyOrMissingGiveNothing) {
    EXPECT_EQ(pipe.recordCount(), 5);
    pipe.first();
    EXPECT_EQ(dados.recNo(), 1);
    EXPECT_EQ(pipe.value("valor").value<db::Decimal>(), dec("0.10"));
    EXPECT_EQ(pipe.value("DOBRO").value<db::Decimal>(), dec("0.20"));
    EXPECT_FALSE(pipe.value("NAO_EXISTE").isValid());

    DatasetPipeline semDataset;
    ClientDataset vazio("Vazio");
    vazio.addField(FieldDef::make("X", FieldType::Integer));
    // Its fields are defined but createDataSet has not run yet, so the dataset is closed. The loop
    // covers this and a pipeline with no dataset; the open but empty case follows it.
    DatasetPipeline fechado(vazio);
    for (DatasetPipeline* p : {&semDataset, &fechado}) {
        p->first();
        p->next();
        EXPECT_TRUE(p->eof());
        EXPECT_EQ(p->recordCount(), 0);
        EXPECT_FALSE(p->value("X").isValid());
    }
    vazio.createDataSet();
    fechado.first();
    EXPECT_TRUE(fechado.eof());
    EXPECT_FALSE(fechado.value("X").isValid());

    // A closed main dataset prints no rows but its summary still prints.
    dados.close();
    const PageModel m = generate(listing());
    EXPECT_TRUE(textsOf(m, "nome").isEmpty());
    // A sum over no rows is zero and still goes through the number format, so it is not blank.
    EXPECT_EQ(textsOf(m, "total"), QStringList{"0,00"});
}

// Nested rows of each master row feed a child sub-report printed per master row.
TEST_F(DatasetPipelineTest, NestedRowsFeedAChildPerMasterRow) {
    ClientDataset contratos("CdsContratos");
    contratos.addField(FieldDef::make("NUMERO", FieldType::String, 10));
    FieldDef itens = FieldDef::make("ITENS", FieldType::DataSet);
    itens.children = {FieldDef::make("ITEM", FieldType::String, 10),
                      FieldDef::make("VALOR", FieldType::Currency)};
    contratos.addField(itens);
    contratos.createDataSet();
    // C2 has no items on purpose, to show what a child report prints for an empty nested set.
    for (const auto& [numero, linhas] :
         std::vector<std::pair<QString, QStringList>>{{"C1", {"i1", "i2"}}, {"C2", {}}, {"C3", {"i3"}}}) {
        contratos.append();
        contratos.fieldByName("NUMERO").setAsString(numero);
        // The nested dataset is taken after append() and filled before post(), so its rows belong
        // to the master row being inserted.
        ClientDataset* filhos = contratos.fieldByName("ITENS").nestedDataset();
        for (const QString& l : linhas) filhos->appendRecord({l, money("1.25")});
        contratos.post();
    }
    DatasetPipeline mestre(contratos);
    NestedDatasetPipeline filhos(contratos, "ITENS");
    pipelines.insert("mestre", &mestre);
    pipelines.insert("itens", &filhos);
    // A nested dataset field has no value to print; its rows are reached through the other
    // pipeline.
    EXPECT_FALSE(mestre.value("ITENS").isValid());

    ReportDef child;
    child.pipeline = "itens";
    child.variables.push_back({"soma", VariableKind::Sum, {}, "VALOR", {}, false, {}});
    child.addBand(BandKind::Detail, 4).elements.push_back(field("item", "ITEM", 5, 0));
    child.addBand(BandKind::Summary, 4).elements.push_back(variable("subTotal", "soma", 60, 0));
    ReportDef def = a4();
    def.pipeline = "mestre";
    BandDef& d = def.addBand(BandKind::Detail, 5);
    d.elements.push_back(field("numero", "NUMERO", 0, 0));
    ElementDef sub;
    sub.kind = ElementKind::SubReport;
    // The child is copied in, so it must be complete by now; the same holds for sub on the next
    // line.
    sub.subReport.push_back(child);
    d.elements.push_back(sub);

    const PageModel m = generate(def);
    // The child's sum restarts for each master row: 2 * 1.25 = 2,50 for C1, zero for C2 and 1,25
    // for C3, where a running total would show 3,75.
    EXPECT_EQ(m.texts(0), (QStringList{"C1", "i1", "i2", "2,50", "C2", "0,00", "C3", "i3", "1,25"}));

    contratos.close();
    // The nested dataset must be looked up through the master each time, since a pointer kept from
    // the walk would still be set after close().
    EXPECT_EQ(filhos.dataset(), nullptr);
    EXPECT_TRUE(filhos.eof());
}

// A layout that names a field its data lacks would print that column empty and its totals zero on
// every row: it is refused, naming the element (or total) and the field, by the generation and by
// the check a stored layout passes when it is loaded. Field names are matched as the pipelines read
// them (case-blind; calculated and lookup fields count); a dataset still closed is not judged,
// unless the report's own preparation opens it.
TEST_F(DatasetPipelineTest, LayoutNamingAFieldItsDataLacksIsRefused) {
    DatasetPipeline areas(grupos);
    pipelines.insert("areas", &areas);
    ClientDataset tardio("CdsTardio");
    tardio.addField(FieldDef::make("X", FieldType::Integer));
    DatasetPipeline pipeTardio(tardio);
    pipelines.insert("tardio", &pipeTardio);

    // Finds an element by name directly in a band, not inside regions or sub-reports, and returns
    // a reference so that a case can edit the layout in place. An unknown name throws, so a
    // mistyped case cannot pass unnoticed.
    auto elemento = [](ReportDef& def, const QString& nome) -> ElementDef& {
        for (BandDef& b : def.bands)
            for (ElementDef& e : b.elements)
                if (e.name == nome) return e;
        throw std::logic_error("no element");
    };
    struct Caso {
        const char* nome;
        std::function<void(ReportDef&)> altera;
        QString recusa;         // the generation's message; empty: it prints
        bool tambemAoCarregar;  // the load check refuses it too
    };
    // The order matters: each case gets a new layout, but changes to the datasets stay. The case
    // that closes dados therefore comes last.
    const std::vector<Caso> casos = {
        {"built as the data is", [](ReportDef&) {}, {}, false},
        {"another case of the name", [&](ReportDef& d) { elemento(d, "valor").field = "valor"; }, {}, false},
        {"hidden when the print starts",
         [](ReportDef& d) {
             // Neither a hidden element nor a visible one in a hidden band is checked, so both
             // unknown fields are accepted.
             ElementDef oculto = field("oculto", "NAO_HA", 0, 0);
             oculto.visible = false;
             d.bands[0].elements.push_back(oculto);
             BandDef& titulo = d.addBand(BandKind::Title, 5);
             titulo.visible = false;
             titulo.elements.push_back(field("titulo", "TITULO_ANTIGO", 0, 0));
         },
         {},
         false},
        {"detail field",
         [&](ReportDef& d) { elemento(d, "valor").field = "VALOR_LIQUIDO"; },
         R"(Campo "VALOR_LIQUIDO" do elemento "valor" não existe em "dados")",
         true},
        {"memo of the summary",
         [&](ReportDef& d) {
             ElementDef& e = elemento(d, "ultimo");
             e.kind = ElementKind::FieldMemo;
             e.field = "HISTORICO";
         },
         R"(Campo "HISTORICO" do elemento "ultimo" não existe em "dados")",
         true},
        {"sum",
         [](ReportDef& d) { d.variables[0].field = "VLR"; },
         R"(Campo "VLR" do total "soma" não existe em "dados")",
         true},
        {"pipeline the report does not have",
         [&](ReportDef& d) { elemento(d, "area").pipeline = "Cabecalho"; },
         R"(Campo "AREA" do elemento "area" não existe em "Cabecalho")",
         true},
        {"report without data",
         [](ReportDef& d) {
             // The totals and the summary that prints them go too, which leaves the detail fields
             // to be refused; the first of them, "nome", is the one reported.
             d.pipeline.clear();
             d.variables.clear();
             d.bands.pop_back();
         },
         R"(Campo "NOME" do elemento "nome" não existe: o relatório não tem dados)",
         true},
        {"inside a region",
         [](ReportDef& d) {
             ElementDef regiao;
             regiao.kind = ElementKind::Region;
             regiao.name = "regiao";
             // The check has to go down into a region's children, which still read from the
             // report's own pipeline.
             regiao.children.push_back(field("dentro", "CODIGO", 0, 0));
             d.bands[0].elements.push_back(regiao);
         },
         R"(Campo "CODIGO" do elemento "dentro" não existe em "dados")",
         true},
        {"child sub-report",
         [](ReportDef& d) {
             ReportDef filho;
             // A child is checked against its own pipeline: DESCRICAO_AREA is looked for in
             // "areas", not in "dados".
             filho.pipeline = "areas";
             filho.addBand(BandKind::Detail, 4).elements.push_back(field("descr", "DESCRICAO_AREA", 0, 0));
             ElementDef sub;
             sub.kind = ElementKind::SubReport;
             sub.subReport.push_back(filho);
             d.bands[1].elements.push_back(sub);
         },
         R"(Campo "DESCRICAO_AREA" do elemento "descr" não existe em "areas")",
         true},
        {"dataset opened by the report's preparation",
         [&](ReportDef& d) {
             ElementDef e = field("tardio", "Y", 0, 10);
             e.pipeline = "tardio";
             d.bands[1].elements.push_back(e);
             // The load check does not run this handler, so it finds tardio closed and lets Y
             // pass. Generation runs it first, finds the dataset open without a field Y, and
             // refuses.
             d.beforePrint = "abre";
             handlers.bind("abre", [&](EventArgs&) {
                 if (!tardio.active()) tardio.createDataSet();
             });
         },
         R"(Campo "Y" do elemento "tardio" não existe em "tardio")",
         false},
        {"closed dataset", [&](ReportDef& d) {
             elemento(d, "valor").field = "VALOR_LIQUIDO";
             dados.close();
         },
         {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ReportDef def = listing();
        c.altera(def);
        if (c.tambemAoCarregar) {
            try {
                checkFields(def, pipelines);
                // Reached only if checkFields returned without throwing.
                ADD_FAILURE() << "loaded";
            } catch (const ReportError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), c.recusa);
            }
        } else {
            EXPECT_NO_THROW(checkFields(def, pipelines));
        }
        try {
            const PageModel m = generate(def);
            EXPECT_TRUE(c.recusa.isEmpty()) << "printed";
            // With dados closed there is no row to add up. Otherwise the unfiltered five rows give
            // 0.10 + 1234.56 + 99.99 + 0.20 - 0.05 = 1334.80.
            if (dados.active()) {
                EXPECT_EQ(textsOf(m, "total"), QStringList{"1.334,80"});
            }
        } catch (const ReportError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.recusa);
        }
    }
}

}  // namespace
