/*
 * Checks a query grid on top of an in-memory dataset: row colours, sorting by title clicks,
 * marking records like check boxes or radio buttons, and a picture module shared by grids. The
 * fixture builds a dataset, a table model over it and a grid showing that model. Tests call the
 * grid's click methods directly and then read the dataset back, because sort order and marks live
 * there. The last test stands apart and follows the picture module as grids come and go.
 */
#include "controls/grid_consulta.h"

#include "controls/tcolor.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using controls::TVENKDBGridConsulta;
using ds::ClientDataset;
using ds::FieldDef;
using ds::FieldType;

// Three suppliers with a selection field, read as if just loaded (no pending changes).
std::unique_ptr<ClientDataset> fornecedores() {
    auto d = std::make_unique<ClientDataset>("CdsFor");
    d->addField(FieldDef::make("NOME", FieldType::String, 20));
    d->addField(FieldDef::make("CODIF", FieldType::Integer));
    d->addField(FieldDef::make("OBSER", FieldType::Memo));
    d->addField(FieldDef::make("MARCA", FieldType::String, 1));
    FieldDef calc = FieldDef::make("DOBRO", FieldType::Integer);
    calc.kind = ds::FieldKind::Calculated;
    d->addField(calc);
    // DOBRO is computed from CODIF, so BETA with 2 reads 4. That is why the records below carry
    // only four values for five fields.
    d->onCalcFields = [](ClientDataset& c) {
        c.fieldByName("DOBRO").setAsInteger(c.fieldByName("CODIF").asInteger() * 2);
    };
    d->createDataSet();
    d->appendRecord({"BETA", 2, "x", "N"});
    d->appendRecord({"ALFA", 3, "y", "N"});
    d->appendRecord({"GAMA", 1, "z", "N"});
    d->mergeChangeLog();
    d->first();
    return d;
}

// Walks the dataset in its active order, so the list reflects the sort as well as the values. It
// moves the cursor and leaves it past the last record.
QStringList coluna(ClientDataset& d, const char* campo) {
    QStringList r;
    for (d.first(); !d.eof(); d.next()) r << d.fieldByName(campo).asString();
    return r;
}

class GridConsultaTest : public ::testing::Test {
  protected:
    // Order matters: modelo is built from *dados, and destruction runs backwards, so the grid goes
    // before its model and the model before its data.
    std::unique_ptr<ClientDataset> dados = fornecedores();
    ds::DatasetTableModel modelo{*dados};
    TVENKDBGridConsulta grade;

    void SetUp() override {
        grade.setModel(&modelo);
        grade.resize(500, 200);
    }
    // Finds the column through the field index, so tests need not assume that columns follow field
    // order. Returns -1 when no column shows the field.
    int col(const char* campo) {
        for (int c = 0; c < modelo.columnCount(); ++c)
            if (modelo.fieldIndexOfColumn(c) == dados->fieldIndex(campo)) return c;
        return -1;
    }
};

TEST_F(GridConsultaTest, NewGridShowsTheConstructorColours) {
    EXPECT_EQ(grade.CorImpar, controls::FromTColor(0xEFF7F7));
    EXPECT_EQ(grade.CorPar, controls::FromTColor(0xE6EFEF));
    EXPECT_EQ(grade.CorFoco, controls::FromTColor(0x9CDEF7));
    EXPECT_EQ(grade.CorLinha, controls::FromTColor(0x9CDEF7));
    EXPECT_TRUE(grade.editTriggers() == QAbstractItemView::NoEditTriggers);
    // CheckBox and RadioButton are each other's opposite.
    grade.setCheckBox(true);
    EXPECT_FALSE(grade.RadioButton());
    grade.setRadioButton(true);
    EXPECT_FALSE(grade.CheckBox());
}

TEST_F(GridConsultaTest, RowsAlternateAndTheCurrentRowIsHighlighted) {
    grade.CorLinha = Qt::red;  // apart from CorFoco, to tell the row from the cell
    // The model's current row selects the highlighted record, the grid's current index the focused
    // cell. Both point to row 0, so cell and row colours meet in one row.
    modelo.setCurrentRow(0);
    grade.setCurrentIndex(modelo.index(0, 0));
    EXPECT_EQ(grade.CorDeFundo(modelo.index(0, 0)), grade.CorFoco);   // the focused cell
    EXPECT_EQ(grade.CorDeFundo(modelo.index(0, 1)), QColor(Qt::red));  // its row
    EXPECT_EQ(grade.CorDeFundo(modelo.index(1, 1)), grade.CorPar);     // record 2
    EXPECT_EQ(grade.CorDeFundo(modelo.index(2, 1)), grade.CorImpar);   // record 3
    grade.show();
    EXPECT_FALSE(grade.grab().isNull());  // paints with the selection column and sorted titles
}

TEST_F(GridConsultaTest, TitleClicksSortThenToggleAndAnotherColumnReplacesThePair) {
    struct Clique {
        const char* campo;
        QStringList nomes;
        const char* indice;
    };
    // The clicks build on each other and must stay in this order. CODIF ascending (1, 2, 3) gives
    // GAMA, BETA, ALFA, the same list as NOME descending, so only the index name tells these two
    // apart.
    const Clique cliques[] = {
        {"NOME", {"ALFA", "BETA", "GAMA"}, "idxNOMEAsc"},
        {"NOME", {"GAMA", "BETA", "ALFA"}, "idxNOMEDec"},
        {"NOME", {"ALFA", "BETA", "GAMA"}, "idxNOMEAsc"},
        {"CODIF", {"GAMA", "BETA", "ALFA"}, "idxCODIFAsc"},
    };
    for (const Clique& c : cliques) {
        SCOPED_TRACE(c.indice);
        grade.TitleClick(col(c.campo));
        EXPECT_TRUE(grade.CliqueNoTitulo);
        EXPECT_EQ(dados->indexName(), c.indice);
        EXPECT_EQ(coluna(*dados, "NOME"), c.nomes);
        EXPECT_EQ(dados->indexDefs().size(), 2u);  // only the clicked field's pair
        const auto estado = controls::OrdenacaoDoCampo(*dados, c.campo);
        EXPECT_TRUE(estado.ordenada);
        EXPECT_EQ(estado.descendente, QString(c.indice).endsWith("Dec"));
    }
    EXPECT_FALSE(controls::OrdenacaoDoCampo(*dados, "NOME").ordenada);
}

TEST_F(GridConsultaTest, MemoAndCalculatedTitlesDoNotSort) {
    for (const char* campo : {"OBSER", "DOBRO"}) {
        SCOPED_TRACE(campo);
        grade.TitleClick(col(campo));
        EXPECT_TRUE(dados->indexDefs().empty());
        EXPECT_TRUE(dados->indexName().isEmpty());
    }
    // Without definitions the index field names tell the sorted column.
    dados->setIndexFieldNames("CODIF");
    EXPECT_TRUE(controls::OrdenacaoDoCampo(*dados, "CODIF").ordenada);
    // A list of field names carries no direction, so the order counts as ascending.
    EXPECT_FALSE(controls::OrdenacaoDoCampo(*dados, "CODIF").descendente);
}

TEST_F(GridConsultaTest, ANearlyFullTitleWidensItsColumnForTheArrow) {
    const int c = col("NOME");
    // At 30 pixels the sort click adds 16, giving 46; at 300 the next click leaves the width
    // alone.
    grade.setColumnWidth(c, 30);
    grade.TitleClick(c);
    EXPECT_EQ(grade.columnWidth(c), 46);
    grade.setColumnWidth(c, 300);  // room enough
    grade.TitleClick(c);
    EXPECT_EQ(grade.columnWidth(c), 300);
}

TEST_F(GridConsultaTest, CheckBoxesToggleOnlyWhenEditingIsAllowed) {
    grade.CampoCK = "MARCA";
    grade.setCheckBox(true);
    grade.CellClick(modelo.index(1, col("MARCA")));
    EXPECT_EQ(coluna(*dados, "MARCA"), (QStringList{"N", "N", "N"}));  // CampoCKEditar is off

    grade.CampoCKEditar = true;
    grade.CellClick(modelo.index(0, col("NOME")));  // another column without AutoCheck
    EXPECT_EQ(coluna(*dados, "MARCA"), (QStringList{"N", "N", "N"}));
    // The reads above left the cursor at the end, so the record to toggle has to come from the
    // index passed in. Check boxes are independent: rows 1 and 2 both become S, and a second click
    // returns row 1 to N.
    grade.CellClick(modelo.index(1, col("MARCA")));
    grade.CellClick(modelo.index(2, col("MARCA")));
    EXPECT_EQ(coluna(*dados, "MARCA"), (QStringList{"N", "S", "S"}));
    grade.CellClick(modelo.index(1, col("MARCA")));
    EXPECT_EQ(coluna(*dados, "MARCA"), (QStringList{"N", "N", "S"}));
}

TEST_F(GridConsultaTest, RadioButtonsKeepOneSelectedRowAndAutoCheckFollowsTheKeyboard) {
    grade.CampoCK = "MARCA";
    grade.setRadioButton(true);
    grade.CampoCKEditar = true;
    grade.AutoCheck = true;
    // With AutoCheck a click in NOME or CODIF marks the row too. Marking row 2 sets row 0 back to
    // N.
    grade.CellClick(modelo.index(0, col("NOME")));
    EXPECT_EQ(coluna(*dados, "MARCA"), (QStringList{"S", "N", "N"}));
    grade.CellClick(modelo.index(2, col("CODIF")));
    EXPECT_EQ(coluna(*dados, "MARCA"), (QStringList{"N", "N", "S"}));

    grade.show();
    grade.setFocus();
    grade.setCurrentIndex(modelo.index(2, col("NOME")));
    // Moving from row 2 to row 1 is enough to shift the mark; no click is involved.
    QTest::keyClick(&grade, Qt::Key_Up);
    EXPECT_EQ(coluna(*dados, "MARCA"), (QStringList{"N", "S", "N"}));
}

TEST(GridConsultaModulo, AGridGoneFreesThePictures) {
    {
        TVENKDBGridConsulta grade;
        // A null module ends the test here, before the next line dereferences it.
        ASSERT_NE(controls::TdmBPL::atual(), nullptr);
        EXPECT_EQ(controls::TdmBPL::atual()->ImageListBPL.Count(), 6);
    }
    EXPECT_EQ(controls::TdmBPL::atual(), nullptr);
    // A grid that needs it later creates it again.
    TVENKDBGridConsulta outra;
    EXPECT_NE(controls::TdmBPL::atual(), nullptr);
}

}  // namespace
