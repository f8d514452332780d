#pragma once

#include "platform/dataset/client_dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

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
// is dd/mm/yyyy. Amounts and numbers are read as typed in Brazil (ds::Field::setTypedText). A
// text the field cannot take yet is kept in its widget as typed, also when other fields change,
// until the save, the cursor or the dataset's state change shows the row again; the field keeps
// its value meanwhile. A QLineEdit bound to a text field takes the field's size of typing (or the
// edit's own smaller limit), but a paste is never cut: a longer one stays whole in the edit and the
// save refuses it; a pasted tab or line break becomes a space.
//
// Before posting, call gravaPendentes(): it writes every bound widget into the field; a text the
// field refuses (not a number, too many decimals, too long, an impossible date) is told in one
// box naming the field, the widget keeps the text and the focus, and it returns false. A date
// edit writes its pending date by UpdateRecord, and a date it refuses (AssumeDefault off) raises
// the field's invalid-date error after its date error.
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
    // Writes every bound widget into its field (dataset in edit or insert state). False, after
    // the box naming the field, for a text the field refuses; raises ds::DatasetError
    // (InvalidDate) for a date that a date edit refuses.
    [[nodiscard]] bool gravaPendentes();
    // gravaPendentes, then the period of two bound date edits in order as saved: the end not
    // before the start (either empty passes). A reversed period is one box naming the end's field
    // (RecusaPeriodoInvertido) and the end's edit takes the focus; false then.
    [[nodiscard]] bool periodoEmOrdem(controls::TEvDBDateEdit* inicio, const QString& rotuloInicio,
                                      controls::TEvDBDateEdit* fim, const QString& rotuloFim);

    // How the user knows the widget's field: the label of its row in a QFormLayout (or the label
    // whose buddy it is), else the field's display label, else its name.
    static QString RotuloDoCampo(const QWidget* widget, const ds::Field* campo);

    // The text of a masked date edit without a date ("  /  /    ").
    static bool DataVazia(const QString& texto);

  private:
    enum class Tipo { Texto, Data, Memo, Combo, EditData };
    struct Ligacao {
        QPointer<QWidget> widget;
        QString campo;
        Tipo tipo;
        // The widget holds a text the field refused while typed; the field still had `valor`.
        bool pendente = false;
        QVariant valor;
    };
    void liga(QWidget* w, const QString& campo, Tipo tipo);
    void mostra(Ligacao& l);
    void escreve(Ligacao& l, bool estrito);
    void gravaData(const Ligacao& l);
    void alterado(QWidget* w);
    QString textoDe(const Ligacao& l) const;

    void esquecePendentes();
    // The typing limit of a bound text edit: its width while its text fits, none while a paste
    // longer than it waits for the save's refusal.
    void limita(QLineEdit* edit);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void datasetReset() override {
        esquecePendentes();
        atualiza();
    }
    void rowChanged(int) override { atualiza(); }
    void cursorMoved(int) override {
        esquecePendentes();
        atualiza();
    }
    void stateChanged(ds::DatasetState) override {
        esquecePendentes();
        atualiza();
    }
    void datasetDestroyed(ds::ClientDataset&) override { ds_ = nullptr; }

    ds::ClientDataset* ds_;  // null once the dataset is destroyed
    std::vector<Ligacao> ligacoes_;
    bool mostrando_ = false;
    bool escrevendo_ = false;
};

// The masked date edit of the data-entry forms, with its calendar button, named `nome`.
controls::TEvDBDateEdit* EditDataNomeado(QWidget* pai, const char* nome);
