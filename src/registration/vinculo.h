#pragma once

// Vínculos (application codes): the registry of groups (VINGRUPO) and codes (VINCODIGO) and the
// two pickers that choose one vínculo from a two-level tree.
//
// Entry points for other screens:
//   AbreCadastroVinculo(dm, owner)            the registry of codes (TFrmCadVinculo), modal;
//   EscolheVinculoFonte()(criterio, owner)    TFrmPesqVinculo: a vínculo for a funding-source row,
//                                             restricted to the groups of `criterio` ("'101','102'",
//                                             or a text holding "X" for any group, or empty);
//   EscolheVinculo()(owner)                   TFrmPesquisaVinculo: any vínculo, for report filters.
// Both pickers give std::nullopt when cancelled; tests of the callers may replace them.
// Callers that need the form itself create it, exec() it and, on QDialog::Accepted, read the
// current row of its dataset (TFrmPesqVinculo::cdsLocVinculo, DM->CdsLocVinculo) before freeing it.

#include "common/primeira_exibicao.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/report/report_def.h"
#include "registration/vinculo_campos.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDM;

namespace ds {
class DatasetTableModel;
}

namespace vinculo {

// ---- tree of vínculos
// Group node: group + three blanks + name; vínculo node: group + blank + code + three blanks +
// name. Characters 1-3 of any node are the group, characters 5-7 of a vínculo node the code.
QString TextoNoGrupo(const QString& grupo, const QString& nome);
QString TextoNoVinculo(const QString& grupo, const QString& codigo, const QString& nome);
QString GrupoDoNo(const QString& texto);
QString CodigoDoNo(const QString& texto);

struct NoGrupo {
    QString texto;
    QStringList vinculos;
};
// One group node whenever a row's group differs from the previous row's, the rows' vínculo nodes
// under it; read in the dataset's current order (columns VINGRUPO, VINCODIGO, VINCODIGONOME,
// VINGRUPONOME). The cursor ends on the first row.
std::vector<NoGrupo> MontaArvore(ds::ClientDataset& linhas);
// Fills a tree (cleared first, every node expanded) without signalling selection changes.
void PreencheArvore(QTreeWidget* arvore, const std::vector<NoGrupo>& nos);

// Every vínculo with its group's name, in group and code order (registry and report picker).
inline const QString SqlVinculos = QStringLiteral(
    "SELECT VINCODIGO.*,VINGRUPO.VINGRUPONOME FROM VINCODIGO LEFT JOIN VINGRUPO ON "
    "VINGRUPO.VINGRUPO=VINCODIGO.VINGRUPO ORDER BY VINCODIGO.VINGRUPO,VINCODIGO.VINCODIGO");

// The groups of a criterion as a quoted SQL list ("'101','102'"): each comma-separated item
// stripped of blanks and quotes and quoted again. Empty when the criterion is empty or holds "X"
// (any group).
QString ListaGrupos(const QString& criterio);
// " AND VINCODIGO.VinGrupo IN ( <list> ) ", or empty when every group is accepted.
QString CondicaoGrupos(const QString& criterio);
// Command text of TFrmPesqVinculo: by name (words separated by ";"), the vínculos in use by a
// revenue item, a budget item or a bank account, or all; restricted to the criterion's groups.
QString ComandoPesqVinculo(const QString& busca, bool somenteEmUso, const QString& criterio);

// ---- edits of group and code
// Key filter: digits, the comma, Backspace and Enter.
bool CaractereAceito(QChar c);
// A non-empty text left-padded with "0" to three characters ("7" gives "007").
QString CompletaCodigo(const QString& texto);

// ---- search of the registry's tree
enum class TipoBusca { Nenhum = -1, GrupoECodigo = 0, Codigo = 1 };
// Index of the first node (in tree order) whose characters 1-7 ("Grupo e Código") or 5-7
// ("Código") equal the text; -1 when none.
int BuscaNo(const QStringList& nos, const QString& texto, TipoBusca tipo);

// ---- system vínculo
inline const QString GrupoSistema = QStringLiteral("001");
inline const QString CodigoSistema = QStringLiteral("001");
// Seeds an empty VINGRUPO: group "001" "ORDINÁRIO" and vínculo 001/001 "Recurso Próprio
// Município" (through dm.cdsVinGru and dm.cdsVinCod, each applied on its own). True when seeded.
bool SemeiaRegistro(TDM& dm);

// ---- printed list of the codes ("Imprimir" of the code screen)
inline const QString SqlListagem = QStringLiteral(
    "select * from VINCODIGO left join VINGRUPO on VINCODIGO.VINGRUPO=VINGRUPO.VINGRUPO order by "
    "VINCODIGO.VINGRUPO, VINCODIGO.VINCODIGO");
// "CÓDIGOS DE APLICAÇÃO": the client's header, a group per VINGRUPO with its name, then code and
// name per row.
report::ReportDef DefinicaoListagem();

// ---- painting of the trees
struct AparenciaNo {
    QColor fundo;  // invalid: the tree's own
    QColor texto;
    bool negrito = false;
};
AparenciaNo Aparencia(bool grupo, bool selecionado);

}  // namespace vinculo

// Binds a group box of radio buttons to a text field: each button carries the value it writes
// (property "valor"); the button of the field's value is checked, none for another value.
class GrupoRadioCampo : public QObject, private ds::DatasetObserver {
    Q_OBJECT
  public:
    GrupoRadioCampo(ds::ClientDataset& dados, QGroupBox* grupo, const QString& campo,
                    const std::vector<std::pair<QString, QString>>& itens);  // (caption, value)
    void atualiza();
    QString valorMarcado() const;

  private:
    void datasetReset() override { atualiza(); }
    void rowChanged(int) override { atualiza(); }
    void cursorMoved(int) override { atualiza(); }
    void stateChanged(ds::DatasetState) override { atualiza(); }
    void datasetDestroyed(ds::ClientDataset&) override { ds_ = nullptr; }
    ds::ClientDataset* ds_;  // null once the dataset is destroyed
    QGroupBox* grupo_;
    QString campo_;
    bool mostrando_ = false;
};

// Base of the two registry screens: title panel, bottom bar with Sair / Confirmar / Cancelar and
// a side bar with Imprimir, Localizar, Excluir, Inserir and Alterar on panels of their own.
// Esc cancels an edit (Cancelar enabled) or else closes (Sair).
class TFormBase : public QDialog {
    Q_OBJECT
  public:
    explicit TFormBase(QWidget* owner = nullptr);
    ~TFormBase() override;

    QLabel* PnTitulo = nullptr;
    QWidget* Corpo = nullptr;  // the screen's content
    QWidget* PnSair = nullptr;
    QPushButton* BtnSair = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QWidget* PnImprimir = nullptr;
    QWidget* PnLocalizar = nullptr;
    QWidget* PnExcluir = nullptr;
    QWidget* PnIncluir = nullptr;
    QWidget* PnAlterar = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnLocalizar = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QPushButton* BtnIncluir = nullptr;
    QPushButton* BtnAlterar = nullptr;

    void BtnSairClick();
    void reject() override;

    // Shows a dialog modally and gives its result (QDialog::exec); tests replace it.
    std::function<int(QDialog&)> ExecutaModal;

  protected:
    void showEvent(QShowEvent* event) override;
    // Loading on the screen's first show only; a later show (the window restored after a
    // minimise) keeps the pending work.
    virtual void carrega() {}

  private:
    PrimeiraExibicao exibicao_;
};

// Groups of vínculos (VINGRUPO) over DM.cdsVinGru: a grid and the edits Grupo and Nome.
class TfrmcadVingrupo : public TFormBase {
    Q_OBJECT
  public:
    explicit TfrmcadVingrupo(TDM& dm, QWidget* owner = nullptr);
    ~TfrmcadVingrupo() override;

    QLineEdit* dbVinGrupo = nullptr;
    QLineEdit* DBNOME = nullptr;
    QTableView* gridpesquisa = nullptr;
    ds::DatasetTableModel* DsVinGru = nullptr;
    VinculoCampos Campos;
    // Opened to choose a group (by the code screen's group button): a double-click on the grid
    // in browse mode closes the screen with the OK result, so the chosen group is copied.
    bool Escolha = false;

    void FormShow();
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    bool BtnOkClick();  // true when saved
    void BtnCancelClick();
    void gridpesquisaDblClick();
    void dbVinGrupoExit();

  protected:
    void carrega() override { FormShow(); }
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void modo(bool edicao);
    TDM* dm_;
};

// Registry of vínculos (VINCODIGO) over DM.cdsVinCod: the tree of groups and codes beside the
// edit panel, and a search of the tree.
class TFrmCadVinculo : public TFormBase {
    Q_OBJECT
  public:
    explicit TFrmCadVinculo(TDM& dm, QWidget* owner = nullptr);
    ~TFrmCadVinculo() override;  // closes cdsVinGru and cdsVinCod

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;  // Grupo
    QToolButton* BTNVINGRUPO = nullptr;
    QLabel* DBText1 = nullptr;     // the group's name
    QLineEdit* DBEdit2 = nullptr;  // Codigo
    QLineEdit* DBEdit3 = nullptr;  // Descrição do Vinculo
    QGroupBox* TIPOE = nullptr;
    QGroupBox* DBRadioGroup1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QWidget* PnLoc = nullptr;
    QLineEdit* EdLoc = nullptr;
    QComboBox* CbLoc = nullptr;
    QToolButton* SbLoc = nullptr;
    VinculoCampos Campos;

    void FormShow();
    void Carrega();
    void PEGA();
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnOkClick();
    void BtnCancelClick();
    void BTNVINGRUPOClick();
    void DBEdit1Exit();
    void DBEdit2Exit();
    void SbLocClick();
    void BtnImprimirClick();
    bool emEdicao() const { return emEdicao_; }
    // Texts of the tree's nodes in tree order.
    QStringList textosArvore() const;

  protected:
    void carrega() override { FormShow(); }
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void modoNavegacao();
    void modoEdicao();
    void buscaHabilitada();
    void mostraNomeGrupo();
    TDM* dm_;
    std::unique_ptr<GrupoRadioCampo> tipo_;
    std::unique_ptr<GrupoRadioCampo> classe_;
    bool emEdicao_ = false;
};

// Picker of the funding-source corrections: restricted to the groups of vsCriterio, searched by
// name, optionally only the vínculos in use; "&Incluir" opens the registry.
class TFrmPesqVinculo : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesqVinculo(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesqVinculo() override;  // closes cdsLocVinculo

    QString vsCriterio;
    ds::ClientDataset cdsLocVinculo{QStringLiteral("cdsLocVinculo")};

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BTNPROCURA = nullptr;
    QCheckBox* CHECK = nullptr;
    QPushButton* BtnIncluir = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* btncancel = nullptr;

    void FormActivate();
    void CARREGA();
    void PEGA();
    void btnprocuraClick();
    void btnincluirClick();

    // Shows a dialog modally and gives its result (QDialog::exec); tests replace it.
    std::function<int(QDialog&)> ExecutaModal;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    TDM* dm_;
    ds::SqlProvider DspcdsLocVinculo;
};

// Picker of the report filters: every vínculo, read from DM.CdsLocVinculo.
class TFrmPesquisaVinculo : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesquisaVinculo(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesquisaVinculo() override;  // closes DM.CdsLocVinculo

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* BitBtn1 = nullptr;

    void FormActivate();
    void CARREGA();
    void PEGA();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    TDM* dm_;
};

// ---- entry points
struct VinculoEscolhido {
    QString grupo;
    QString codigo;
    QString grupoNome;
    QString codigoNome;
};
// The registry of codes, shown modally and freed.
void AbreCadastroVinculo(TDM& dm, QWidget* owner = nullptr);
using SeletorVinculoFonte =
    std::function<std::optional<VinculoEscolhido>(const QString& criterio, QWidget* owner)>;
using SeletorVinculo = std::function<std::optional<VinculoEscolhido>(QWidget* owner)>;
// TFrmPesqVinculo on DM (the funding-source screen).
SeletorVinculoFonte& EscolheVinculoFonte();
// TFrmPesquisaVinculo on DM (the report filters).
SeletorVinculo& EscolheVinculo();
