/*
 * Keeps the widgets of three signature panels as members, one set per position, with the private
 * steps that move blocks between them and the signature store. A caller sets VarCodEMP and shows
 * the dialog; the show event loads the panels and Confirmar saves them.
 */
#pragma once

// The signature dialog TFDefineAssina: edits the three signature blocks of an entity.

#include "reports/assinaturas_entidade.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QWidget;
class TDM;

namespace ds {
class DatasetError;
}

class TFDefineAssina : public QDialog {
    Q_OBJECT
  public:
    explicit TFDefineAssina(TDM& dm, QWidget* owner = nullptr);

    // Code of the entity whose signatures are edited. Set it before the dialog is shown: FormShow
    // normalizes it in place, and the loads and the save use it as their key.
    QString VarCodEMP;

    QLabel* LabEMP = nullptr;
    QCheckBox* CheckESQ = nullptr;
    QCheckBox* CheckCEN = nullptr;
    QCheckBox* CheckDIR = nullptr;
    QComboBox* ComboTipoESQ = nullptr;
    QComboBox* ComboTipoCEN = nullptr;
    QComboBox* ComboTipoDIR = nullptr;
    QLineEdit* EdtNomeESQ = nullptr;
    QLineEdit* EdtCargoESQ = nullptr;
    QLineEdit* EdtCpfESQ = nullptr;
    QLineEdit* EdtNomeCEN = nullptr;
    QLineEdit* EdtCargoCEN = nullptr;
    QLineEdit* EdtCpfCEN = nullptr;
    QLineEdit* EdtNomeDIR = nullptr;
    QLineEdit* EdtCargoDIR = nullptr;
    QLineEdit* EdtCpfDIR = nullptr;
    QPushButton* RzBitBtn3 = nullptr;
    QPushButton* BtnConfirma = nullptr;

    void FormShow();
    void BtnConfirmaClick();
    void RzBitBtn3Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // View of one position's widgets, without owning them, so that the methods treat the three
    // panels alike.
    struct Painel {
        QCheckBox* check;
        QComboBox* tipo;
        QLineEdit* nome;
        QLineEdit* cargo;
        QLineEdit* cpf;
    };
    Painel painel(PosicaoAssinatura p) const;
    void CarregaAssinatura(std::optional<PosicaoAssinatura> P);
    void RedefineAssinatura(PosicaoAssinatura P, const QString& papel);
    void mostra(PosicaoAssinatura p, const BlocoAssinatura& b, bool comTipo);
    // The box of a confirmation the file refused; the edit holding the text takes the focus.
    void recusa(const ds::DatasetError& e);

    TDM& dm_;
    AssinaturasEntidade assinaturas_;
};
