#pragma once

#include <QString>

class QTableView;

namespace ds {
class ClientDataset;
}

// Sorting a grid by a click on a column title.
//
// OrdenaColuna sorts the client dataset Fonte by the field Coluna (the clicked column's field):
// ascending on the first click, then toggling between descending and ascending on each further
// click on the same column, through the indexes "idx" + field + "Asc" and "idx" + field + "Dec"
// (CriaIndicesColuna); then it goes to the first record. In detail:
//   - without index definitions: index field names empty or another field give the ascending
//     index; index field names equal to the field give the descending one;
//   - with index definitions: a current index on other fields gives the ascending index of the
//     field; a current index on the field toggles (a descending one selects "...Asc", any other
//     "...Dec"), creating the pair first when the wanted one is not defined.
// Field names compare without regard to letter case. Nothing happens when Fonte is null or
// closed, or when Coluna names no field of it. DataSet is not used (the dataset is Fonte).
void OrdenaColuna(ds::ClientDataset* DataSet, ds::ClientDataset* Fonte, const QString& Coluna);

// The grid form: Grade shows a ds::DatasetTableModel; Coluna is the clicked column. Sorts the
// model's dataset by that column's field and sets the title's sort arrow to the order chosen.
// Nothing happens for other models or a column without a field.
void OrdenaColuna(QTableView* Grade, int Coluna);

// Clears the index definitions and the index name of DataSet, adds "idx" + Campo + "Asc" on Campo
// and "idx" + Campo + "Dec" on Campo descending, and selects the ascending one.
void CriaIndicesColuna(ds::ClientDataset& DataSet, const QString& Campo);

// Makes a click on a title of Grade sort it through OrdenaColuna (titles clickable, arrow shown).
void LigaOrdenacaoPorTitulo(QTableView* Grade);
