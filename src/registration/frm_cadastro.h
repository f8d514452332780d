#pragma once

#include "common/primeira_exibicao.h"
#include "registration/vinculo_campos.h"

#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TDM;

namespace ds {
class ClientDataset;
class DatasetTableModel;
}  // namespace ds

// Cadastro form: a page control with the data page " Cadastro " (one record of the edited
// dataset, read by its key) and the list page " Visualizar " (the list dataset with a search),
// buttons Inserir, Alterar, Excluir, Ok, Cancelar, Voltar and record navigation. Saving and
// deleting run in one protected block through one transaction (GravaCadastro / ExcluiCadastro):
// an error rolls back and shows "ERRO ao Salvar o Registro: " / "ERRO ao Excluir o Registro: "
// with its text. "Ok" checks the required fields, then refuses a code typed in an entity edit
// (a LigacaoEntidade) that is no entity (ConfereEntidades), then the screen's own validations.
//
// A screen derives from it, passing its edited dataset (parameterised by its key, provider set)
// and its list dataset (provider set), and in its constructor:
//   - sets SqlLista (the list's SELECT without WHERE) and OrderByLista; adds the searchable
//     columns with adicionaCampoPesquisa(caption, column); sets DsLista's columns;
//   - puts its edits on the data page (LayoutCadastro), binds them with Campos.liga..., declares
//     its required fields (adicionaObrigatorio...), sets PrimeiroControleInclusao (the entity
//     edit), PrimeiroControleAlteracao (the name) and EdtCodigo (kept disabled), adds to
//     PaineisEdicao the panels that are enabled only while editing;
//   - sets MensagemExclusao (shown after a deletion) and LabelEmpresa (cleared on cancel/delete);
//   - implements carregaChave(linha): set the edited dataset's key parameters from the list's
//     current row, or, with linha null (Inserir), the code parameter 0; and novoRegistro() to
//     propose the next code in the appended row.
// A search text (shown in upper case) keeps the rows whose column holds it, whatever the case
// (CondicaoBuscaSql(column, "%text%")); each reload shows ".: N Registros encontrados." under the
// grid. The list page (search edit, field combo, Pesquisar and the grid) stays usable in both modes.
class TFrmCadastro : public QDialog {
    Q_OBJECT
  public:
    TFrmCadastro(TDM& dm, ds::ClientDataset& dados, ds::ClientDataset& lista, QWidget* owner = nullptr);
    ~TFrmCadastro() override;

    ds::ClientDataset& Dados() const { return *dados_; }
    ds::ClientDataset& Lista() const { return *lista_; }
    bool emEdicao() const { return emEdicao_; }

    QTabWidget* PageControl = nullptr;
    QWidget* TabCadastro = nullptr;
    QWidget* TabVisualizar = nullptr;
    QFormLayout* LayoutCadastro = nullptr;
    std::vector<QWidget*> PaineisEdicao;
    QPushButton* BTNInserir = nullptr;
    QPushButton* BTNAlterar = nullptr;
    QPushButton* BTNExcluir = nullptr;
    QPushButton* BTNOk = nullptr;
    QPushButton* BTNCANCEL = nullptr;
    QPushButton* BtnVoltar = nullptr;
    QPushButton* BtnPrimeiro = nullptr;
    QPushButton* BtnAnterior = nullptr;
    QPushButton* BtnProximo = nullptr;
    QPushButton* BtnUltimo = nullptr;
    QLineEdit* EdtPesquisa = nullptr;
    QComboBox* ComboCampo = nullptr;
    QPushButton* BtnPesquisar = nullptr;
    QTableView* GradeLista = nullptr;
    ds::DatasetTableModel* DsLista = nullptr;
    QLabel* PanelRegistros = nullptr;
    VinculoCampos Campos;

    QString SqlLista;
    QString OrderByLista;
    QString MensagemExclusao;
    QLineEdit* EdtCodigo = nullptr;
    QWidget* PrimeiroControleInclusao = nullptr;
    QWidget* PrimeiroControleAlteracao = nullptr;
    QLabel* LabelEmpresa = nullptr;

    void adicionaCampoPesquisa(const QString& legenda, const QString& coluna);
    void adicionaObrigatorio(QWidget* controle, const QString& rotulo);
    void adicionaObrigatorioMensagem(QWidget* controle, const QString& mensagem, bool data = false);

    // Handlers.
    void FormShow();
    void BTNInserirClick();
    void BTNAlterarClick();
    void BTNExcluirClick();
    void BTNOkClick();
    void BTNCANCELClick();
    void BtnVoltarClick();
    void Pesquisa();  // EdtPesquisaChange and BtnPesquisarClick
    // The whole list, without the search's condition (after a save or a delete).
    void RecarregaLista();
    void GradeListaDblClick();  // loads the list's current row into the data page
    void Navega(int direcao);   // -2 first, -1 prior, 1 next, 2 last
    QString comandoLista() const;

  signals:
    // After a row was loaded into the data page (the entity edit's exit runs here).
    void registroCarregado();

  protected:
    void showEvent(QShowEvent* event) override;
    // Loading on the screen's first show only (FormShow); screens with steps of their own on show
    // add them here. A later show (the window restored after a minimise) keeps the pending work.
    virtual void carrega() { FormShow(); }
    void done(int resultado) override;  // closes both datasets
    virtual void preparaExibicao() {}   // one-time preparation on show
    virtual void carregaChave(ds::ClientDataset* linha) = 0;
    virtual void novoRegistro() {}
    virtual bool validaRegistro() { return true; }
    void modoNavegacao();
    void modoEdicao();
    void carregaLinha();
    // Whether the list's current row still shows what the loaded record holds (the columns both
    // read from the same table column).
    bool listaMostraORegistro() const;

    TDM& dm() const { return *dm_; }

  private:
    PrimeiraExibicao exibicao_;
    struct Obrigatorio {
        QWidget* controle;
        QString mensagem;
        bool data;
    };
    bool camposObrigatorios();
    void habilitaPaineis(bool sim);
    void alternaModo(bool edicao);
    TDM* dm_;
    ds::ClientDataset* dados_;
    ds::ClientDataset* lista_;
    std::vector<Obrigatorio> obrigatorios_;
    bool emEdicao_ = false;
};
