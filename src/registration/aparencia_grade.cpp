/*
 * Colours table grids, moves focus with the keyboard and keeps a grid's current row in step with
 * its dataset model. The model holds the row colour callback and the current row, while the grid
 * holds the palette and selection. ConfiguraGradeLista installs the model and then links both
 * current rows through signals; refused edits reach the user by a signal too.
 */
#include "registration/aparencia_grade.h"

#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QTableView>
#include <QWidget>

#include <algorithm>

// The lowest byte is red: 0x9CDEF7 gives red 247, green 222, blue 156.
QColor CorBgr(quint32 bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

CoresGrade CoresGrade::Registro() {
    return {CorBgr(0xE6EFEF), CorBgr(0xEFF7F7), CorBgr(0x9CDEF7)};
}

CoresGrade CoresGrade::Cadastro() {
    return {CorBgr(0xC5DADA), CorBgr(0xF7F9F9), CorBgr(0x6CB6FF)};
}

void PintaGrade(QTableView* grade, ds::DatasetTableModel* modelo, const CoresGrade& cores) {
    // The colours are captured by value because the callback outlives this call; recNo 1 gets
    // impar, 2 gets par.
    modelo->rowColor = [cores](int recNo) { return recNo % 2 == 1 ? cores.impar : cores.par; };
    QPalette p = grade->palette();
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(grupo, QPalette::Text, Qt::black);
        p.setColor(grupo, QPalette::Highlight, cores.selecionada);
        p.setColor(grupo, QPalette::HighlightedText, Qt::black);
    }
    grade->setPalette(p);
}

namespace {

class Navegacao : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Returning false lets the edit handle the key itself, which also happens when no other widget
    // can take the focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        QWidget* destino = nullptr;
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down)
            destino = proximo(w, true);
        else if (tecla == Qt::Key_Up)
            destino = proximo(w, false);
        if (!destino) return false;
        destino->setFocus(tecla == Qt::Key_Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }

  private:
    static QWidget* proximo(QWidget* w, bool frente) {
        QWidget* atual = w;
        // The focus chain is circular, so coming back to w means no candidate; the limit of 500
        // steps bounds the walk regardless.
        for (int volta = 0; volta < 500; ++volta) {
            atual = frente ? atual->nextInFocusChain() : atual->previousInFocusChain();
            if (!atual || atual == w) return nullptr;
            if (atual->isEnabled() && atual->isVisibleTo(w->window()) &&
                (atual->focusPolicy() & Qt::TabFocus) && atual->window() == w->window())
                return atual;
        }
        return nullptr;
    }
};

}  // namespace

void LigaNavegacaoTeclado(QWidget* edit) {
    // The edit is the filter's parent, so the filter is destroyed with it.
    edit->installEventFilter(new Navegacao(edit));
}

void ConfiguraGradeLista(QTableView* grade, ds::DatasetTableModel* modelo) {
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto seleciona = [grade, modelo] {
        const int linha = modelo->currentRow();
        // Comparing rows first, here and in the opposite handler, stops the two signals from
        // triggering each other endlessly. The column is kept, or 0 when the grid has no current
        // index (-1).
        if (linha >= 0 && grade->currentIndex().row() != linha)
            grade->setCurrentIndex(modelo->index(linha, std::max(grade->currentIndex().column(), 0)));
    };
    // Must follow setModel, which gives the view a new selection model.
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, grade,
                     [modelo](const QModelIndex& atual) {
                         if (atual.isValid() && modelo->currentRow() != atual.row())
                             modelo->setCurrentRow(atual.row());
                     });
    QObject::connect(modelo, &ds::DatasetTableModel::currentRowChanged, grade, seleciona);
    // A reset clears the view's current index, so the model's row is selected again.
    QObject::connect(modelo, &QAbstractItemModel::modelReset, grade, seleciona);
}

void AvisaRecusaGrade(QTableView* grade, ds::DatasetTableModel* modelo) {
    // With the grid as context, the connection ends when the grid is destroyed.
    QObject::connect(modelo, &ds::DatasetTableModel::editFailed, grade, [grade](const QString& mensagem) {
        ui::Dialogs::current().warning(QStringLiteral("Atenção"), mensagem, grade->window());
    });
}
