#pragma once

// Lookups of the parameterised reports: entity, entity group, budget classification, supplier,
// generic and special-fund pickers, and the special-funds register.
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

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}

// Shows a dialog modally and gives its modal result (default: dialog.exec()).
using ModalPesquisa = std::function<int(QDialog& dialogo)>;
ModalPesquisa& ExibeModal();

// ---------------------------------------------------------------------------------------------
// Widget-free statement builders

// Budget condition of the entity picker (entities with expense or revenue items).
inline constexpr char kCondicaoFichas[] =
    " AND (A.EMPRESA IN (SELECT EMPRESA FROM DESDIS) OR A.EMPRESA IN (SELECT EMPRESA FROM RECDIS)) ";

// List command of TFrmPesquisaEmpresa. `semFichas`: "Mostrar Entidades sem Fichas" ticked.
// `pesquisa` false: the command loaded on show (and by the check box); true: the search, with
// the conditions of the non-blank `empresa` and `nome` texts.
QString SqlPesquisaEmpresa(bool semFichas, bool pesquisa = false, const QString& empresa = {},
                           const QString& nome = {});

// " (Upper(coluna) like 'PART1%') AND (Upper(coluna) like '%PART2%')..." from the ";" parts of
// `texto` (quotes doubled).
QString FiltroPalavras(const QString& coluna, const QString& texto);

// The code search of TFrmLocalizadespesa for `codigo` (blanks already "_"); nullopt for a Tag
// without a statement (the command is left as it was).
std::optional<QString> SqlCodigoDespesa(int tag, const QString& codigo);
// The name search: "select * from " + table + " where " + FiltroPalavras("NOME", upper text) +
// order; nullopt for a Tag without a table.
std::optional<QString> SqlNomeDespesa(int tag, const QString& nome);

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

// Statement of Tfrmpesquisa; an empty `mostraCampos` reads " * ".
QString SqlPesquisaGenerica(const QString& mostraCampos, const QString& tabela, const QString& campo,
                            const QString& texto);

// ---------------------------------------------------------------------------------------------
// Entity picker ("Pesquisa de Empresas"). Returns `empresa`, `nome` of cdsLocEmpresa.
class TFrmPesquisaEmpresa : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesquisaEmpresa(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesquisaEmpresa() override;  // FormDestroy: closes the list

    ds::SqlProvider dspLocEmpresa;
    ds::ClientDataset cdsLocEmpresa{QStringLiteral("cdsLocEmpresa")};
    ds::DatasetTableModel* dsLocEmpresa = nullptr;

    QLabel* LabTitulo = nullptr;
    QWidget* PanelPesquisa = nullptr;
    QLineEdit* edempresa = nullptr;
    QLineEdit* ednome = nullptr;
    QPushButton* BtnProcura = nullptr;
    QCheckBox* chsemficha = nullptr;
    QTableView* gridpesquisa = nullptr;
    QPushButton* btnconfirma = nullptr;
    QPushButton* btncancel = nullptr;

    void FormShow();
    void BtnProcuraClick();
    void chsemfichaClick();
    void gridpesquisaKeyPress(QChar tecla);
    void gridpesquisaTitleClick(int coluna);
    void gridpesquisaDblClick();
    void btncancelClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void carrega(const QString& sql);
    TDM& dm_;
};

// ---------------------------------------------------------------------------------------------
// Entity-group picker ("Entidades Contábeis Grupo"). Returns `grupo`, `descricao` of CdsLocGrupo.
class TFLocalizaEmpGrupo : public QDialog {
    Q_OBJECT
  public:
    explicit TFLocalizaEmpGrupo(TDM& dm, QWidget* owner = nullptr);
    ~TFLocalizaEmpGrupo() override;  // FormDestroy: closes the list

    ds::SqlProvider DspLocGrupo;
    ds::ClientDataset CdsLocGrupo{QStringLiteral("CdsLocGrupo")};
    ds::DatasetTableModel* DsLocGrupo = nullptr;

    QTableView* Gridpesquisa = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancela = nullptr;

    void FormShow();
    void GridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
};

// ---------------------------------------------------------------------------------------------
// Budget-classification picker ("Localizar..."). The caller sets Tag (1..13), the input mask of
// editcodigo (default "9999.99.99.99;_") and the command of cdsLocaliza, then shows it; on OK
// it reads its key column (CODLO for units...) from cdsLocaliza.
class TFrmLocalizadespesa : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmLocalizadespesa(TDM& dm, QWidget* owner = nullptr);
    ~TFrmLocalizadespesa() override;

    int Tag = 0;

    ds::SqlProvider dspLocaliza;
    ds::ClientDataset cdsLocaliza{QStringLiteral("cdsLocaliza")};
    ds::DatasetTableModel* dsLocaliza = nullptr;

    QLineEdit* editcodigo = nullptr;
    QLineEdit* editnome = nullptr;
    QTableView* Gridpesquisa = nullptr;
    QPushButton* BtnPrimeiro = nullptr;
    QPushButton* BtnAnterior = nullptr;
    QPushButton* BtnProximo = nullptr;
    QPushButton* BtnUltimo = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancela = nullptr;

    void FormActivate();
    void EditcodigoKeyUp();  // a key released in the code edit (not Enter)
    void EditnomeKeyUp();    // a key released in the name edit (not Enter)
    void GridpesquisaKeyPress(QChar tecla);
    void GridpesquisaTitleClick(int coluna);
    void GridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void reabre(const QString& sql);
    bool ativado_ = false;
};

// ---------------------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------------------
// Generic picker ("Pesquisa..."). The caller sets TABELA, CAMPO and MostraCampos (or sets and
// opens query1 itself, leaving TABELA empty), Tag 8 to search at once, and on OK reads any column
// of query1.
class Tfrmpesquisa : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmpesquisa(TDM& dm, QWidget* owner = nullptr);
    ~Tfrmpesquisa() override;

    QString TABELA;
    QString CAMPO;
    QString MostraCampos;
    int Tag = 0;

    ds::SqlProvider dspquery1;
    ds::ClientDataset query1{QStringLiteral("query1")};
    ds::DatasetTableModel* dsquery1 = nullptr;

    QLineEdit* Editnome = nullptr;
    QPushButton* btnprocura = nullptr;
    QTableView* gridpesquisa = nullptr;
    QPushButton* btnconfirma = nullptr;
    QPushButton* btncancel = nullptr;

    void FormShow();
    void btnprocuraClick();
    void gridpesquisaKeyPress(QChar tecla);
    void gridpesquisaTitleClick(int coluna);
    void gridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// ---------------------------------------------------------------------------------------------
// Fund picker ("Pesquisa de Fundos Especiais"). Returns `fundo` of cdsLocFundo.
class TFrmPesquisaFundo : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesquisaFundo(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesquisaFundo() override;  // FormDestroy: closes the list

    ds::SqlProvider dspLocFundo;
    ds::ClientDataset cdsLocFundo{QStringLiteral("cdsLocFundo")};
    ds::DatasetTableModel* dsLocFundo = nullptr;

    QTableView* gridpesquisa = nullptr;
    QPushButton* btnincluir = nullptr;
    QPushButton* btnconfirma = nullptr;
    QPushButton* btncancel = nullptr;

    void FormShow();
    void btnincluirClick();  // the funds register (TFrmFundos), modal, then the list re-read
    void gridpesquisaKeyPress(QChar tecla);
    void gridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TDM& dm_;
};

// ---------------------------------------------------------------------------------------------
// Special-funds register ("Cadastro de Fundos para controle Contabil"), table CADFUNDO.
class TFrmFundos : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmFundos(TDM& dm, QWidget* owner = nullptr);
    ~TFrmFundos() override;

    ds::SqlProvider DspFundos;
    ds::ClientDataset CdsFundos{QStringLiteral("CdsFundos")};
    ds::DatasetTableModel* dsFundos = nullptr;
    ds::SqlProvider DSP_PROVIDER;
    ds::ClientDataset cdsImprimir{QStringLiteral("cdsImprimir")};

    QPushButton* BitBtn1 = nullptr;     // &Incluir
    QPushButton* btnalterar = nullptr;  // &Alterar
    QPushButton* BitBtn3 = nullptr;     // &Excluir
    QPushButton* BitBtn4 = nullptr;     // Imprimir
    QWidget* PG = nullptr;              // page control, one tab "Dados do Fundo"
    QLineEdit* DBCODIGO = nullptr;
    QLineEdit* DBNOME = nullptr;
    QLineEdit* DBNOMEREDUZIDO = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btncancel = nullptr;
    QTableView* DBGrid1 = nullptr;

    bool emEdicao() const { return emEdicao_; }

    void FormShow();
    void BitBtn1Click();
    void btnalterarClick();
    void btnOKClick();
    void btncancelClick();
    void BitBtn3Click();
    void BitBtn4Click();

    void reject() override;  // Esc: as Cancela while editing, else closes

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void modoConsulta();
    void modoEdicao();
    void carregaEdits();
    void gravaEdits();
    TDM& dm_;
    bool emEdicao_ = false;
};
// The instance the fund picker reuses while it lives (named "frmFundos").
extern TFrmFundos* FrmFundos;
