#pragma once

// Small pieces shared by the registration screens: named controls, a button row, the text of an
// edit control and the combo bound to stored values.

#include "platform/dataset/client_dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// A push button named `nome` that is never the dialog's default button.
QPushButton* BotaoNomeado(QWidget* pai, const char* nome, const QString& texto);
// The same, carrying `tag` in the tag property the screens' click handlers read.
QPushButton* BotaoNomeado(QWidget* pai, const char* nome, const QString& texto, int tag);

// A "..." tool button named `nome` that opens a picker.
QToolButton* BotaoPicker(QWidget* pai, const char* nome);

// A plain line edit named `nome`.
QLineEdit* EditNomeado(QWidget* pai, const char* nome);

// A combo box named `nome`; a list (not editable) when `soLista`.
QComboBox* ComboNomeado(QWidget* pai, const char* nome, bool soLista = false);

// A row of buttons pushed to the right.
QHBoxLayout* LinhaBotoes(std::initializer_list<QWidget*> botoes);

// The text shown by a line edit, combo box or memo; empty for any other widget.
QString TextoDe(QWidget* w);

// A drop-down list bound to a field whose stored values differ from the item texts. The combo
// shows the item whose value equals the field (no item for any other value) and writes the chosen
// item's value while the dataset is being edited.
class ComboValores : public QObject, private ds::DatasetObserver {
    Q_OBJECT
  public:
    using Itens = std::vector<std::pair<QString, QString>>;  // (text, stored value)
    ComboValores(ds::ClientDataset& dados, QComboBox* combo, const QString& campo, Itens itens);
    void atualiza();

  private:
    void datasetReset() override { atualiza(); }
    void rowChanged(int) override { atualiza(); }
    void cursorMoved(int) override { atualiza(); }
    void stateChanged(ds::DatasetState) override { atualiza(); }
    void datasetDestroyed(ds::ClientDataset&) override { ds_ = nullptr; }
    void escolhido(int indice);

    ds::ClientDataset* ds_;  // null once the dataset is destroyed
    QPointer<QComboBox> combo_;
    QString campo_;
    Itens itens_;
    bool mostrando_ = false;
};
