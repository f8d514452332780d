/*
 * Checks sorting a dataset by a clicked column. A click selects one of two indexes named after the
 * column, ascending first and the other direction when the dataset is already ordered by that
 * column. The first tests call the sorting function directly from many starting orders and from
 * states where it must do nothing. The last one clicks real grid headers and follows the effect
 * through the table model to the sort arrow.
 */
#include "common/ordena_coluna.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"
#include "qt_printers.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ds::ClientDataset;
using ds::FieldDef;
using ds::FieldType;

// The rows start as b, a, c, which is neither order by name, so a sort that did not happen is
// noticed. Ascending VALOR gives c, b, a, the same as descending NOME.
std::unique_ptr<ClientDataset> lista() {
    auto d = std::make_unique<ClientDataset>("CdsLista");
    d->addField(FieldDef::make("NOME", FieldType::String, 10));
    d->addField(FieldDef::make("VALOR", FieldType::Integer));
    d->createDataSet();
    d->appendRecord({"b", 2});
    d->appendRecord({"a", 3});
    d->appendRecord({"c", 1});
    return d;
}

// Walks the records in the order of the active index. Record numbers start at 1, field positions
// at 0.
QStringList nomes(ClientDataset& d) {
    QStringList out;
    for (int r = 1; r <= d.recordCount(); ++r) out << d.valueAt(r, 0).toString();
    return out;
}

QStringList indices(ClientDataset& d) {
    QStringList out;
    for (const auto& ix : d.indexDefs()) out << ix.name;
    return out;
}

// The function in antes brings a fresh dataset into its starting order; the other members describe
// the click and the state expected after it.
struct Caso {
    const char* descricao;
    std::function<void(ClientDataset&)> antes;
    const char* coluna;
    const char* indice;  // selected afterwards
    QStringList ordem;
};

// Each click from each starting order: the index selected, the rows' order, the pair of indexes
// left defined and the cursor on the first record.
TEST(OrdenaColuna, ChoosesAndTogglesTheColumnsIndexes) {
    const QStringList asc{"a", "b", "c"}, dec{"c", "b", "a"};
    const std::vector<Caso> casos{
        {"no index at all", [](ClientDataset&) {}, "NOME", "idxNOMEAsc", asc},
        {"field names of the column", [](ClientDataset& d) { d.setIndexFieldNames("NOME"); }, "NOME",
         "idxNOMEDec", dec},
        {"field names in other letter case", [](ClientDataset& d) { d.setIndexFieldNames("nome"); }, "nome",
         "idxNOMEDec", dec},
        {"field names of another column", [](ClientDataset& d) { d.setIndexFieldNames("VALOR"); }, "NOME",
         "idxNOMEAsc", asc},
        {"ascending pair selected", [](ClientDataset& d) { CriaIndicesColuna(d, "NOME"); }, "NOME",
         "idxNOMEDec", dec},
        {"descending pair selected",
         [](ClientDataset& d) {
             // Creating the pair also selects its ascending index: the case before this one calls
             // nothing else and its click already turns to descending. Here the descending one is
             // then selected by name.
             CriaIndicesColuna(d, "NOME");
             d.setIndexName("idxNOMEDec");
         },
         "NOME", "idxNOMEAsc", asc},
        {"pair of another column", [](ClientDataset& d) { CriaIndicesColuna(d, "VALOR"); }, "NOME",
         "idxNOMEAsc", asc},
        {"own ascending index on the column",
         [](ClientDataset& d) {
             // The last value is the descending flag. An index under any name counts if it orders
             // by the clicked column, so the click reverses it.
             d.addIndex({"porNome", "NOME", {}, false});
             d.setIndexName("porNome");
         },
         "NOME", "idxNOMEDec", dec},
        {"own descending index on the column",
         [](ClientDataset& d) {
             d.addIndex({"porNomeDesc", "NOME", {}, true});
             d.setIndexName("porNomeDesc");
         },
         "NOME", "idxNOMEAsc", asc},
        {"definitions but ordered by field names",
         [](ClientDataset& d) {
             // This index is defined but not in use; the order by field names decides the
             // direction.
             d.addIndex({"porValor", "VALOR", {}, false});
             d.setIndexFieldNames("NOME");
         },
         "NOME", "idxNOMEDec", dec},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        auto d = lista();
        c.antes(*d);
        // Starting on the last record makes the final position of 1 proof that the cursor was
        // moved.
        d->setRecNo(3);
        OrdenaColuna(nullptr, d.get(), c.coluna);
        EXPECT_EQ(d->indexName(), c.indice);
        EXPECT_EQ(nomes(*d), c.ordem);
        // Exactly the column's pair remains: porNome, porValor and the pair of another column are
        // gone after the click.
        EXPECT_EQ(indices(*d), (QStringList{"idxNOMEAsc", "idxNOMEDec"}));
        EXPECT_EQ(d->recNo(), 1);
        EXPECT_TRUE(d->indexFieldNames().isEmpty());
    }
}

// A null dataset, an empty or unknown column and a closed dataset must leave the order, the
// indexes and the cursor alone. The order by VALOR is set beforehand so that a change would show.
TEST(OrdenaColuna, DoesNothingWithoutAnOpenDatasetOrAField) {
    OrdenaColuna(nullptr, nullptr, "NOME");
    auto d = lista();
    d->setIndexFieldNames("VALOR");
    d->setRecNo(2);
    for (const char* coluna : {"", "NAO_EXISTE"}) {
        OrdenaColuna(d.get(), d.get(), coluna);
        EXPECT_EQ(d->indexFieldNames(), "VALOR");
        EXPECT_TRUE(d->indexDefs().empty());
        EXPECT_EQ(d->recNo(), 2);
    }
    d->close();
    OrdenaColuna(nullptr, d.get(), "NOME");
    EXPECT_TRUE(d->indexDefs().empty());
    EXPECT_EQ(d->indexFieldNames(), "VALOR");
}

// Clicks on a grid's titles sort its dataset, toggle on the same column and show the arrow.
TEST(OrdenaColuna, GridTitleClicksSortAndToggle) {
    // Declared in this order so that they are destroyed in reverse: the grid before its model and
    // the model before the dataset it reads.
    auto d = lista();
    ds::DatasetTableModel modelo(*d);
    QTableView grade;
    grade.setModel(&modelo);
    LigaOrdenacaoPorTitulo(&grade);
    grade.resize(400, 200);
    grade.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grade));
    QHeaderView* titulos = grade.horizontalHeader();
    // Aims a little inside the section's left edge, since a press right on the border between
    // sections would start a resize.
    auto clica = [&](int coluna) {
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
    };
    auto coluna0 = [&] {
        QStringList out;
        for (int r = 0; r < modelo.rowCount(); ++r) out << modelo.index(r, 0).data().toString();
        return out;
    };

    d->setRecNo(3);
    clica(0);
    EXPECT_EQ(coluna0(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(titulos->sortIndicatorSection(), 0);
    EXPECT_EQ(titulos->sortIndicatorOrder(), Qt::AscendingOrder);
    // Record 1 of the dataset is row 0 of the model.
    EXPECT_EQ(modelo.currentRow(), 0);

    clica(0);
    EXPECT_EQ(coluna0(), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(titulos->sortIndicatorOrder(), Qt::DescendingOrder);

    clica(1);
    // The names read as they did before this click, so it is the index name and the arrow that
    // show the change of column. The new column starts ascending although the previous one was
    // descending.
    EXPECT_EQ(coluna0(), (QStringList{"c", "b", "a"}));  // VALOR 1, 2, 3
    EXPECT_EQ(d->indexName(), "idxVALORAsc");
    EXPECT_EQ(titulos->sortIndicatorSection(), 1);
    EXPECT_EQ(titulos->sortIndicatorOrder(), Qt::AscendingOrder);
}

}  // namespace
