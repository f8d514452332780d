#pragma once

// What the pickers of the parameterised reports share: the modal seam, the word filter of their
// name searches and the pieces their dialogs are built of.
//
// Every picker is created by its caller (owner = the caller's form), shown modally through
// ExibeModal() and, when the result is QDialog::Accepted, the caller reads the current row of
// the picker's client dataset by field name (field names compare without regard to case), then
// frees it. Tests of callers replace ExibeModal() to drive the real picker without exec():
//
//     auto anterior = ExibeModal();
//     ExibeModal() = [](QDialog& d) { d.show(); /* pick a row */ return int(QDialog::Accepted); };
//     ...
//     ExibeModal() = anterior;

#include <QString>

#include <functional>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace ds {
class ClientDataset;
class DatasetTableModel;
}  // namespace ds

// Shows a dialog modally and gives its modal result (default: dialog.exec()).
using ModalPesquisa = std::function<int(QDialog& dialogo)>;
ModalPesquisa& ExibeModal();

// The search by the ";" parts of `texto`, as Monta_Filtro_Like writes it: the first part as a
// prefix, the others contained, whatever their case (quotes doubled).
QString FiltroPalavras(const QString& coluna, const QString& texto);

// Building blocks of the pickers.
namespace pesquisa {

// Quotes doubled, for a text inside an SQL literal.
QString aspas(const QString& texto);
bool ehEnter(const QKeyEvent* e);
// Closes, sets the command and opens; a database error goes to the application's handler.
bool reabreLista(ds::ClientDataset& lista, const QString& sql);
// The bold title above a picker's fields.
QLabel* painelTitulo(const QString& texto, QWidget* pai);
// A read-only list grid over `modelo` (coloured as the registration grids unless `cores` is false).
QTableView* gradeLista(QWidget* pai, ds::DatasetTableModel* modelo, const QString& nome, bool cores = true);
// Title click: sorted by the column's field after the pending messages, then the first row.
void ordenaPorTitulo(ds::DatasetTableModel* modelo, int coluna);
QPushButton* botao(const QString& texto, const QString& nome, QWidget* pai);
// The buttons right-aligned in a row.
QHBoxLayout* linhaBotoes(std::initializer_list<QWidget*> botoes);
// Before the datasets of a dialog go: hides it and releases what observes them (grid models,
// data-aware bindings), so nothing reads a dataset that no longer exists.
void soltaDados(QDialog* dialogo);

}  // namespace pesquisa
