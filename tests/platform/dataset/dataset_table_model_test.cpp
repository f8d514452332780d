#include "dataset_fixtures.h"

#include "platform/dataset/dataset_table_model.h"

#include <QDate>
#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

using namespace ds;
using dstest::dec;

TEST(DatasetTableModel, ColumnsEditsColoursAndTheCurrentRow) {
    auto d = dstest::amounts(QStringLiteral("CdsFR"));
    dstest::add(*d, {"001", "ENT", 1, QVariant::fromValue(dec("1234.5"))});
    dstest::add(*d, {"002", "SAI", 2});
    DatasetTableModel m(*d);
    m.setColumns({{"CONTA", "Conta", {}}, {"VALOR", {}, "#,##0.00"}, {"NIVEL", "Nrº", {}}});
    m.setEditableFields({"VALOR", "NIVEL"});
    m.rowColor = [](int recNo) { return recNo % 2 ? QColor(0xEF, 0xEF, 0xE6) : QColor(0xF7, 0xF7, 0xEF); };
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Conta");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "VALOR");
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "1.234,50");
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "");
    EXPECT_EQ(m.data(m.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xEF, 0xEF, 0xE6));

    QSignalSpy moved(&m, &DatasetTableModel::currentRowChanged);
    m.setCurrentRow(0);
    EXPECT_EQ(d->recNo(), 1);
    d->last();
    ASSERT_GE(moved.count(), 2);
    EXPECT_EQ(moved.first().at(0).toInt(), 0);
    EXPECT_EQ(moved.last().at(0).toInt(), 1);

    // An edit posts into the dataset; a refused one reports the dataset's message.
    EXPECT_TRUE(m.setData(m.index(1, 1), "7,5"));
    EXPECT_EQ(d->fieldByName("VALOR").asDecimal(), dec("7.5"));
    EXPECT_EQ(d->changeCount(), 2);  // still two inserted rows
    // A cell's amount is read as a clerk writes it: the dot groups thousands.
    EXPECT_TRUE(m.setData(m.index(1, 1), "1.500"));
    EXPECT_EQ(d->fieldByName("VALOR").asDecimal(), dec("1500"));
    QSignalSpy failed(&m, &DatasetTableModel::editFailed);
    EXPECT_FALSE(m.setData(m.index(0, 2), "abc"));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(),
              QString::fromUtf8("O campo \"Nrº\" não aceita \"abc\": digite só algarismos, como 123."));
    EXPECT_EQ(d->state(), DatasetState::Browse);

    // The grid follows filters.
    d->setFilter("TIPO = 'SAI'");
    d->setFiltered(true);
    EXPECT_EQ(m.rowCount(), 1);
}

// A cell left empty where its column must hold a value is told in Portuguese naming the column as the
// grid titles it, whichever rule asks for the value: the field's or the table's NOT NULL.
TEST(DatasetTableModel, AnEmptiedRequiredCellIsToldNamingItsColumn) {
    for (const bool doPacote : {false, true}) {
        SCOPED_TRACE(doPacote ? "NOT NULL column" : "required field");
        auto d = dstest::amounts(QStringLiteral("CdsSaldos"));
        FieldDef& valor = d->fieldDefs()[d->fieldIndex("VALOR")];
        (doPacote ? valor.requiredByPacket : valor.required) = true;
        dstest::add(*d, {"001", "ENT", 1, QVariant::fromValue(dec("10"))});
        DatasetTableModel m(*d);
        m.setColumns({{"CONTA", "Conta", {}}, {"VALOR", "Saldo Inicial", {}}});
        m.setEditableFields({"VALOR"});
        QSignalSpy failed(&m, &DatasetTableModel::editFailed);
        EXPECT_FALSE(m.setData(m.index(0, 1), QString()));
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromUtf8("O campo \"Saldo Inicial\" deve ser preenchido."));
        EXPECT_EQ(d->fieldByName("VALOR").asDecimal(), dec("10"));
    }
}

// A cell takes an edit only when the screen names its field (in any case) and the field is a stored
// one that is not read only; any other cell is shown only, whether a clerk types or code sets it.
TEST(DatasetTableModel, OnlyTheFieldsTheScreenNamesTakeEdits) {
    struct Caso {
        QStringList editaveis;
        const char* campo;
        QVariant valor;
        bool aceita;
    } casos[] = {
        {{}, "CONTA", "999", false},  // nothing named: nothing editable
        {{}, "VALOR", "5", false},
        {{"valor"}, "VALOR", "5", true},
        {{"valor"}, "CONTA", "999", false},
        {{"valor"}, "NIVEL", 9, false},
        {{"valor"}, "DATAE", "01/02/2025", false},
        {{"TIPO", "NIVEL"}, "NIVEL", 9, true},
        {{"TIPO", "NIVEL"}, "TIPO", "SAI", false},        // read only, though named
        {{"TIPO", "NIVEL", "DOBRO"}, "DOBRO", 4, false},  // calculated, though named
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.editaveis.join(',').toStdString());
        auto d = std::make_unique<ClientDataset>(QStringLiteral("CdsFR"));
        d->addField(FieldDef::make("CONTA", FieldType::String, 12));
        d->addField(FieldDef::make("TIPO", FieldType::String, 3));
        d->addField(FieldDef::make("NIVEL", FieldType::Integer));
        d->addField(FieldDef::make("VALOR", FieldType::Currency));
        d->addField(FieldDef::make("DATAE", FieldType::Date));
        FieldDef dobro = FieldDef::make("DOBRO", FieldType::Integer);
        dobro.kind = FieldKind::Calculated;
        d->addField(dobro);
        d->onCalcFields = [](ClientDataset& ds) {
            ds.fieldByName("DOBRO").setValue(ds.fieldByName("NIVEL").asInteger() * 2);
        };
        d->createDataSet();
        dstest::add(*d, {"001", "ENT", 1, QVariant::fromValue(dec("10")), QDate(2025, 1, 2)});
        d->mergeChangeLog();
        d->fieldDefs()[d->fieldIndex("TIPO")].readOnly = true;
        DatasetTableModel m(*d);
        m.setEditableFields(c.editaveis);
        QSignalSpy failed(&m, &DatasetTableModel::editFailed);
        const int coluna = [&] {
            for (int i = 0; i < m.columnCount(); ++i)
                if (d->fieldDefs()[m.fieldIndexOfColumn(i)].name == QLatin1String(c.campo)) return i;
            return -1;
        }();
        ASSERT_GE(coluna, 0);
        const QModelIndex celula = m.index(0, coluna);
        const QVariant antes = d->valueAt(1, m.fieldIndexOfColumn(coluna));

        EXPECT_EQ(m.flags(celula).testFlag(Qt::ItemIsEditable), c.aceita);
        EXPECT_EQ(m.isEditableColumn(coluna), c.aceita);
        EXPECT_EQ(m.setData(celula, c.valor), c.aceita);
        EXPECT_EQ(d->changeCount(), c.aceita ? 1 : 0);
        EXPECT_EQ(d->state(), DatasetState::Browse);
        EXPECT_EQ(failed.count(), 0);
        if (!c.aceita) {
            EXPECT_EQ(d->valueAt(1, m.fieldIndexOfColumn(coluna)), antes);
        }
    }
}

TEST(DatasetTableModel, DisabledControlsHideAWalkUntilTheLastEnable) {
    auto d = dstest::amounts(QStringLiteral("CdsFR"));
    for (const char* conta : {"001", "002", "003"}) dstest::add(*d, {conta, "ENT", 1});
    d->first();
    DatasetTableModel m(*d);
    QSignalSpy moved(&m, &DatasetTableModel::currentRowChanged);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    d->disableControls();
    d->disableControls();  // nested, as a report inside a routine that disabled them already
    EXPECT_TRUE(d->controlsDisabled());
    while (!d->eof()) d->next();
    d->first();
    d->edit();
    d->fieldByName("NIVEL").setValue(9);
    d->post();
    d->setFilter("CONTA <> '002'");
    d->setFiltered(true);
    d->last();
    d->enableControls();
    EXPECT_TRUE(d->controlsDisabled());
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    d->enableControls();
    EXPECT_FALSE(d->controlsDisabled());
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);  // the grid stands where the dataset stands
    EXPECT_EQ(m.rowCount(), 2);

    // An unbalanced enable changes nothing; the grid follows again.
    d->enableControls();
    EXPECT_FALSE(d->controlsDisabled());
    d->first();
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.last().at(0).toInt(), 0);
    EXPECT_EQ(reset.count(), 1);
}

// A screen's dataset is a member, its grid's model a child destroyed after it: the model left
// without its dataset is empty and refuses what it can no longer do. It runs no connected code (the
// window's own, while the window is being destroyed), but drops the indexes kept into its rows.
TEST(DatasetTableModel, AModelOutlivingItsDatasetIsEmptied) {
    auto d = dstest::amounts(QStringLiteral("CdsFR"));
    dstest::add(*d, {"001", "ENT", 1});
    dstest::add(*d, {"002", "SAI", 2});
    auto m = std::make_unique<DatasetTableModel>(*d);
    m->setColumns({{"CONTA", "Conta", {}}, {"NIVEL", {}, {}}});
    QSignalSpy reset(m.get(), &QAbstractItemModel::modelReset);
    const QModelIndex antigo = m->index(1, 1);
    const QPersistentModelIndex guardado(antigo);

    d.reset();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_FALSE(guardado.isValid());
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->columnCount(), 0);
    EXPECT_EQ(m->currentRow(), -1);
    EXPECT_EQ(m->fieldIndexOfColumn(0), -1);
    EXPECT_FALSE(m->data(antigo).isValid());
    EXPECT_FALSE(m->setData(antigo, 7));
    EXPECT_FALSE(m->flags(antigo).testFlag(Qt::ItemIsEditable));
    m->setCurrentRow(1);
    m->setColumns({{"TIPO", {}, {}}});
    EXPECT_EQ(m->columnCount(), 0);
    m.reset();
}

TEST(DatasetTableModel, ADatasetOutlivingItsModelsGoesOnWithoutThem) {
    auto d = dstest::amounts(QStringLiteral("CdsFR"));
    dstest::add(*d, {"001", "ENT", 1});
    auto primeiro = std::make_unique<DatasetTableModel>(*d);
    DatasetTableModel segundo(*d);
    QSignalSpy moved(&segundo, &DatasetTableModel::currentRowChanged);
    primeiro.reset();
    dstest::add(*d, {"002", "SAI", 2});
    d->first();
    d->close();
    EXPECT_GE(moved.count(), 1);  // the one left still hears the dataset
    EXPECT_EQ(segundo.rowCount(), 0);
}
