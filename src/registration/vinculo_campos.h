#pragma once

#include "platform/dataset/client_dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Data-aware edits: binds plain widgets to fields of a client dataset.
//
// A bound widget shows the field of the current row, refreshed whenever the cursor, the rows or
// the dataset's state change, and writes what the user types into the field while the dataset is
// in edit or insert state. Typing while the dataset is browsing a row puts it in edit state first
// (as after a failed save, when the form is still in edit mode). Bound widgets carry the
// "dataField" property, so Habilita_Edicao / Desabilita_Edicao enable and grey them without
// emptying them.
//
//     VinculoCampos campos(Dados);
//     campos.liga(EdtEmpresa, "EMPRESA");
//     campos.ligaData(EdtInicio, "DATA_INICIO");  // QLineEdit with the mask "99/99/9999"
//
// Date edits: a text without digits is no date (the field is cleared); the text of a date is
// dd/mm/yyyy. Before posting, call gravaPendentes(): it writes every bound widget's text into the
// field, so a text the field cannot take (an impossible date) raises the field's conversion error
// then instead of being dropped.
class VinculoCampos : public QObject, private ds::DatasetObserver {
    Q_OBJECT
  public:
    explicit VinculoCampos(ds::ClientDataset& Dados, QObject* parent = nullptr);
    ~VinculoCampos() override;

    ds::ClientDataset& dados() const { return *ds_; }

    void liga(QLineEdit* edit, const QString& campo);
    void ligaData(QLineEdit* edit, const QString& campo);  // sets the date mask
    void liga(QPlainTextEdit* memo, const QString& campo);
    // The combo's item texts are the field's values; no item for a null or unknown value.
    void liga(QComboBox* combo, const QString& campo);

    // Shows the current row in every bound widget.
    void atualiza();
    // Writes every bound widget into its field (dataset in edit or insert state).
    void gravaPendentes();

    // The text of a masked date edit without a date ("  /  /    ").
    static bool DataVazia(const QString& texto);

  private:
    enum class Tipo { Texto, Data, Memo, Combo };
    struct Ligacao {
        QPointer<QWidget> widget;
        QString campo;
        Tipo tipo;
    };
    void liga(QWidget* w, const QString& campo, Tipo tipo);
    void mostra(const Ligacao& l);
    void escreve(const Ligacao& l, bool estrito);
    void alterado(QWidget* w);
    QString textoDe(const Ligacao& l) const;

    void datasetReset() override { atualiza(); }
    void rowChanged(int) override { atualiza(); }
    void cursorMoved(int) override { atualiza(); }
    void stateChanged(ds::DatasetState) override { atualiza(); }

    ds::ClientDataset* ds_;
    std::vector<Ligacao> ligacoes_;
    bool mostrando_ = false;
    bool escrevendo_ = false;
};
