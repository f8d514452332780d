#pragma once

// Supplier picker of the parameterised reports ("Pesquisa Fornecedor") and the document checks
// of its search.

#include "reports/pesquisa_comum.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QEvent;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableView;
class QWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}  // namespace ds

// Search of the supplier picker.
struct FiltroFornecedor {
    QString nome;
    QString documento;  // CNPJ/CPF as typed (formatted or not)
    QString codigo;
    QString fantasia;
    int tipo = -1;  // CheckTipo: -1 none, 0 Todos, 1 contrato, 2 convênio, 3 CRC
    QString descricaoAtividade;
    int bloqueio = 0;     // rgBloq: 0 não bloqueados, 1 bloqueados, 2 ambos
    int tipoEmpresa = 0;  // cbTipoEmpresa index
};
QString SqlPesquisaFornecedor(const FiltroFornecedor& filtro);

// Document typed in the supplier picker: the digits formatted as a CPF (fewer than 14 digits,
// from the first 11) or as a CNPJ (14 or more, from the first 14); `valido` tells whether the
// check digits hold. Empty text: empty result, valid.
struct DocumentoFormatado {
    QString texto;
    bool cnpj = false;
    bool valido = true;
};
DocumentoFormatado FormataDocumento(const QString& texto);
bool CpfConfere(const QString& digitos);   // 11 digits with valid check digits
bool CnpjConfere(const QString& digitos);  // 14 digits with valid check digits
// The grid marks an INSMF value red and underlined: more than 13 digits failing the CNPJ check,
// or 11 or 12 digits failing the CPF check.
bool DocumentoInvalidoNaGrade(const QString& insmf);

// Supplier picker ("Pesquisa Fornecedor"). On OK the caller reads `codif` of QueryFor when it
// has a current row (a search that found nothing returns nothing).
class TFrmpesqFor : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmpesqFor(TDM& dm, QWidget* owner = nullptr);
    ~TFrmpesqFor() override;  // FormDestroy: clears FrmpesqFor when it is this dialog

    ds::SqlProvider DspFor;
    ds::ClientDataset QueryFor{QStringLiteral("QueryFor")};
    ds::DatasetTableModel* DsFor = nullptr;
    ds::SqlProvider DspDesfor_Atividades;
    ds::ClientDataset CdsDesfor_Atividades{QStringLiteral("CdsDesfor_Atividades")};
    ds::DatasetTableModel* DsDesfor_Atividades = nullptr;

    QLineEdit* ednome = nullptr;
    QLineEdit* EDTCNPJ = nullptr;
    QLineEdit* EDCODIGO = nullptr;
    QLineEdit* EDFANT = nullptr;
    QLineEdit* edDescAtiv = nullptr;
    QGroupBox* CheckTipo = nullptr;  // radio items: Todos, contrato, convênio, CRC
    QGroupBox* rgBloq = nullptr;     // radio items: Não Bloqueados, Bloqueados, Ambos
    QComboBox* cbTipoEmpresa = nullptr;
    QPushButton* btnprocura = nullptr;
    QTableView* gridpesquisa = nullptr;
    QTableView* gridAtividades = nullptr;
    QPushButton* btnconfirma = nullptr;
    QPushButton* btncancel = nullptr;

    // Radio choices: -1 when none is selected.
    int tipoSelecionado() const;
    void setTipoSelecionado(int indice);
    int bloqueioSelecionado() const;
    void setBloqueioSelecionado(int indice);
    FiltroFornecedor filtro() const;

    void FormActivate();
    void btnprocuraClick();
    void CheckTipoClick();
    void EDTCNPJEnter();
    void EDTCNPJExit();
    void gridpesquisaDblClick();
    void gridpesquisaTitleClick(int coluna);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TDM& dm_;
};
// The dialog's global reference (cleared when that dialog is destroyed).
extern TFrmpesqFor* FrmpesqFor;
