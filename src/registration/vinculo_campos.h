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

namespace controls {
class TEvDBDateEdit;
}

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
//     campos.liga(DbInicio, "DATA_INICIO");      // controls::TEvDBDateEdit
//     campos.ligaData(EdtInicio, "DATA_INICIO");  // plain QLineEdit with the mask "99/99/9999"
//
// A TEvDBDateEdit is bound through its own DataSource and DataField: it shows the field and
// writes the typed date when it is left (see its header). The other widgets write while typed.
// Masked QLineEdits: a text without digits is no date (the field is cleared); the text of a date
// is dd/mm/yyyy. Before posting, call gravaPendentes(): it writes every bound widget into the
// field, so a text the field cannot take (an impossible date) raises the field's conversion error
// then instead of being dropped; a date edit writes its pending date by UpdateRecord, and a date
// it refuses (AssumeDefault off) raises the field's invalid-date error after its date error.
class VinculoCampos : public QObject, private ds::DatasetObserver {
    Q_OBJECT
  public:
    explicit VinculoCampos(ds::ClientDataset& Dados, QObject* parent = nullptr);
    ~VinculoCampos() override;

    ds::ClientDataset& dados() const { return *ds_; }  // only while the dataset lives

    // A TEvDBDateEdit passed as a QLineEdit to liga or ligaData is bound as a date edit.
    void liga(QLineEdit* edit, const QString& campo);
    void ligaData(QLineEdit* edit, const QString& campo);  // sets the date mask
    // Sets the edit's DataSource (this binding's dataset) and DataField; unbound again when the
    // binding is destroyed.
    void liga(controls::TEvDBDateEdit* edit, const QString& campo);
    void liga(QPlainTextEdit* memo, const QString& campo);
    // The combo's item texts are the field's values; no item for a null or unknown value.
    void liga(QComboBox* combo, const QString& campo);

    // Shows the current row in every bound widget.
    void atualiza();
    // Writes every bound widget into its field (dataset in edit or insert state). Raises the
    // field's error for a text it cannot take, ds::DatasetError (InvalidDate) for a date that a
    // date edit refuses.
    void gravaPendentes();

    // The text of a masked date edit without a date ("  /  /    ").
    static bool DataVazia(const QString& texto);

  private:
    enum class Tipo { Texto, Data, Memo, Combo, EditData };
    struct Ligacao {
        QPointer<QWidget> widget;
        QString campo;
        Tipo tipo;
    };
    void liga(QWidget* w, const QString& campo, Tipo tipo);
    void mostra(const Ligacao& l);
    void escreve(const Ligacao& l, bool estrito);
    void gravaData(const Ligacao& l);
    void alterado(QWidget* w);
    QString textoDe(const Ligacao& l) const;

    void datasetReset() override { atualiza(); }
    void rowChanged(int) override { atualiza(); }
    void cursorMoved(int) override { atualiza(); }
    void stateChanged(ds::DatasetState) override { atualiza(); }
    void datasetDestroyed(ds::ClientDataset&) override { ds_ = nullptr; }

    ds::ClientDataset* ds_;  // null once the dataset is destroyed
    std::vector<Ligacao> ligacoes_;
    bool mostrando_ = false;
    bool escrevendo_ = false;
};

// The masked date edit of the data-entry forms, with its calendar button, named `nome`.
controls::TEvDBDateEdit* EditDataNomeado(QWidget* pai, const char* nome);
