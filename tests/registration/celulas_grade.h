#pragma once

#include "platform/dataset/dataset_table_model.h"

#include <QTableView>

#include <vector>

#include <gtest/gtest.h>

// A cell of a screen's grid as a clerk types it: whether the screen lets it be edited, and the text.
struct Celula {
    const char* campo;
    const char* digitado;
    bool editavel;
};

// Types every cell of row `linha` of the grid as a clerk: an editable one takes the text; any other
// shows no editor and keeps its value whatever is set into it.
inline void digitaCelulas(QTableView* grade, int linha, const std::vector<Celula>& celulas) {
    auto* modelo = qobject_cast<ds::DatasetTableModel*>(grade->model());
    ASSERT_NE(modelo, nullptr);
    for (const Celula& c : celulas) {
        SCOPED_TRACE(c.campo);
        int coluna = -1;
        for (int i = 0; i < modelo->columnCount(); ++i)
            if (modelo->dataset().fieldDefs()[modelo->fieldIndexOfColumn(i)].name.compare(
                    QLatin1String(c.campo), Qt::CaseInsensitive) == 0)
                coluna = i;
        ASSERT_GE(coluna, 0);
        const QModelIndex celula = modelo->index(linha, coluna);
        const QVariant antes = celula.data();
        EXPECT_EQ(bool(modelo->flags(celula) & Qt::ItemIsEditable), c.editavel);
        EXPECT_EQ(modelo->setData(celula, QString::fromUtf8(c.digitado)), c.editavel);
        if (!c.editavel) {
            EXPECT_EQ(celula.data(), antes);
        }
    }
}
