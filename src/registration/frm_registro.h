#pragma once

#include "common/primeira_exibicao.h"
#include "registration/vinculo_campos.h"

#include <QDialog>
#include <QString>

#include <vector>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class TDM;

namespace ds {
class ClientDataset;
class DatasetTableModel;
}  // namespace ds

// Record form: a list grid over one client dataset above an edit panel, with the buttons
// Incluir, Alterar, Excluir, Confirmar and Fechar (Fechar cancels while a record is edited).
//
// A screen derives from it, passing the data module and its dataset (a provider set on it that
// writes the screen's table), then in its constructor:
//   - sets its caption and the grid's columns (DsDados->setColumns);
//   - puts its edits on PanelEdicao (LayoutEdicao is a form layout) and binds them to fields
//     with Campos.liga (dates: a controls::TEvDBDateEdit, see EditDataNomeado); LigaNavegacaoTeclado
//     on each edit;
//   - the entity edit: a LigacaoEntidade (entidade.h) with a QToolButton and a label; after the
//     required fields the save refuses an entity code that is no entity of TABEMPRESA;
//   - declares its required fields in order: adicionaObrigatorio(edit, "Entidade") shows
//     "Campo Entidade Obrigatório!" when the edit is blank (adicionaObrigatorioData for a date
//     edit: blank when its text has no digit; adicionaObrigatorioMensagem for another message);
//   - sets PrimeiroControle (focused by Incluir and Alterar), LimiteErrosGravacao (-1 no limit,
//     the default, or 1) and LimiteErrosExclusao (1 by default);
//   - numbers new rows in the dataset's onNewRecord when its table needs it.
// Further checks go in validaRegistro() (show the message, focus the control, return false).
//
// Modes: browse (grid enabled, edits disabled, Incluir/Alterar/Excluir enabled, Confirmar
// disabled, Fechar closes) and edit (edits enabled, grid disabled, Confirmar enabled, Fechar
// reads "Cancelar" and cancels). Saving and deleting go through gravacao.h and leave their error
// count in ResultadoGravacao. Esc acts as Fechar. The dataset is reopened when the form is shown.
class TFrmRegistro : public QDialog {
    Q_OBJECT
  public:
    TFrmRegistro(TDM& dm, ds::ClientDataset& dados, QWidget* owner = nullptr);
    ~TFrmRegistro() override;

    ds::ClientDataset& Dados() const { return *dados_; }
    bool emEdicao() const { return emEdicao_; }

    QTableView* DBGrid1 = nullptr;
    ds::DatasetTableModel* DsDados = nullptr;
    QWidget* PanelEdicao = nullptr;
    QFormLayout* LayoutEdicao = nullptr;
    QPushButton* BtnIncluir = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* BtnFechar = nullptr;
    VinculoCampos Campos;

    QWidget* PrimeiroControle = nullptr;
    int LimiteErrosGravacao = -1;
    int LimiteErrosExclusao = 1;

    void adicionaObrigatorio(QWidget* controle, const QString& rotulo);
    void adicionaObrigatorioData(QLineEdit* controle, const QString& rotulo);
    void adicionaObrigatorioMensagem(QWidget* controle, const QString& mensagem, bool data = false);

    // Handlers (public so that screens and tests can run them as the buttons do).
    void FormShow();
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnConfirmaClick();
    void BtnFecharClick();

    void reject() override;  // Esc: as Fechar

  protected:
    void showEvent(QShowEvent* event) override;
    // Loading on the screen's first show only (FormShow); screens with steps of their own on show
    // add them here. A later show (the window restored after a minimise) keeps the pending work.
    virtual void carrega() { FormShow(); }
    // Checks after the required fields; false stops the save.
    virtual bool validaRegistro() { return true; }
    // Called after a successful save, before browse mode (e.g. to refresh the dataset).
    virtual void aposGravar() {}
    // Reopens the dataset (FormShow).
    virtual void abreDados();
    // Browse mode with Fechar enabled and captioned "Fechar".
    void modoNavegacao();
    void modoEdicao();
    TDM& dm() const { return *dm_; }

  private:
    PrimeiraExibicao exibicao_;
    struct Obrigatorio {
        QWidget* controle;
        QString mensagem;
        bool data;
    };
    bool camposObrigatorios();
    TDM* dm_;
    ds::ClientDataset* dados_;
    std::vector<Obrigatorio> obrigatorios_;
    bool emEdicao_ = false;
};
