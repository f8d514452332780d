#pragma once

#include <QColor>
#include <QObject>

class QTableView;
class QWidget;

namespace ds {
class DatasetTableModel;
}

// Colours written as $BBGGRR values (blue in the high byte).
QColor CorBgr(quint32 bgr);

// Painting of the list grids of the registration forms: black font, rows by record number
// (odd `impar`, even `par`) and the selected or focused cells in `selecionada`.
struct CoresGrade {
    QColor impar;
    QColor par;
    QColor selecionada;
    // Record and grid-configuration forms: $E6EFEF, $EFF7F7, $9CDEF7.
    static CoresGrade Registro();
    // List page of the Cadastro forms: $C5DADA, $F7F9F9, $6CB6FF.
    static CoresGrade Cadastro();
};
void PintaGrade(QTableView* grade, ds::DatasetTableModel* modelo, const CoresGrade& cores);

// Enter or Down moves the focus to the next control in tab order, Up to the previous one.
// Install on each edit of an edit panel: LigaNavegacaoTeclado(edit).
void LigaNavegacaoTeclado(QWidget* edit);

// A read-only list grid over `modelo`: whole rows selected, the grid's row and the dataset's
// cursor following each other.
void ConfiguraGradeLista(QTableView* grade, ds::DatasetTableModel* modelo);

// An editable grid: a value typed into a cell that its field refuses is told in one box ("Atenção")
// naming the column and what to type; the cell keeps the stored value.
void AvisaRecusaGrade(QTableView* grade, ds::DatasetTableModel* modelo);
