#pragma once

#include "common/primeira_exibicao.h"
#include "registration/vinculo_campos.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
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

// The organ code and court organ type of each entity (TABEMPRESA.CODAUDESP and TIPO_TCE), chosen
// among the organs of the client's municipality in TIPO_ORGAO.XML of the data folder, the file
// that the municipality screen writes and the export checks the entities against.
namespace orgaos_entidade {

// Label text while the entity has no organ of the list.
inline const QString kNenhumOrgao = QStringLiteral("Nenhum Orgão foi escolhido...");

// One organ of the municipality, as the file holds it.
struct Orgao {
    QString codigo;      // CodOrgao
    QString descricao;   // Orgao
    QString codigoTipo;  // CodTipoOrgao
    QString tipo;        // TipoOrgao
    // The item of the organ list: CodOrgao + " - " + Orgao.
    QString item() const;
    // The organ-type label: CodTipoOrgao + " - " + TipoOrgao.
    QString textoTipo() const;
};

// Loads TIPO_ORGAO.XML of PastaDados into Lista (its filter cleared first) and returns the organs
// of municipality CodMunic in the file's order; codes are compared as numbers. Raises
// tabelas_tce::ErroTabelaTce when the file is missing, unreadable or lacks a field.
std::vector<Orgao> CarregaOrgaos(ds::ClientDataset& Lista, const QString& PastaDados,
                                 const QString& CodMunic);

// Index in Orgaos of the organ coded CodAudesp; -1 for a blank code or one the list lacks.
int IndiceDoOrgao(const std::vector<Orgao>& Orgaos, const QString& CodAudesp);

// The organ code of a list item: its first piece when split at "-" and blanks.
QString CodigoDoItem(const QString& Item);

// Whether an entity other than Empresa holds the organ code (read through DM.CdsAux); false for
// a blank code.
bool OrgaoJaUtilizado(TDM& dm, const QString& CodOrgao, const QString& Empresa);

}  // namespace orgaos_entidade

// Entity settings: the entities of TABEMPRESA (DM.CdsEntidade) with their organ, organ type,
// unit code, consolidation number and address data. Browse mode shows the entity under the
// grid's cursor with its organ selected in the organ list; Alterar edits it, Confirmar checks
// that an organ is chosen and that no other entity holds it, and that the CNPJ and the
// consolidation number are as the court files take them (dominio_codigos), then saves in its own transaction
// on the shared connection (error limit 1), and Fechar cancels while editing. An MDI child of
// the main window that frees itself on close.
class TFrmEntidade : public QWidget {
    Q_OBJECT
  public:
    // PastaDados: the folder of path code "D"; empty, resolved by Retorna_Caminho when needed.
    explicit TFrmEntidade(TDM& dm, QWidget* parent = nullptr, const QString& PastaDados = {});
    ~TFrmEntidade() override;

    QLabel* LblTitulo = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* DbEmpresa = nullptr;
    QLineEdit* DbNome = nullptr;
    QLineEdit* DbCgc = nullptr;
    QLineEdit* DbEndereco = nullptr;
    QLineEdit* DbBairro = nullptr;
    QLineEdit* DbCep = nullptr;
    QLineEdit* DbFone = nullptr;
    QLineEdit* DbFax = nullptr;
    QLineEdit* DbTipoTce = nullptr;
    QLineEdit* DbCodUnid = nullptr;
    QLineEdit* DbCodTce = nullptr;
    QComboBox* CbEnt = nullptr;
    QLabel* LblTipoOrgao = nullptr;
    QTableView* DBGrid1 = nullptr;
    ds::DatasetTableModel* DsEntidade = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* BtnFechar = nullptr;

    // Text of the organ chosen last, kept for the whole run.
    static QString OrgaoEscolhido;

    bool emEdicao() const { return emEdicao_; }

    // Handlers (public so that tests can run them as the controls do).
    void FormShow();
    void BtnAlterarClick();
    void BtnConfirmaClick();
    void BtnFecharClick();
    void CbEntChange(int Indice);
    void CbEntExit();
    // Fills the organ list for the current entity; false when the organ file cannot be read (the
    // list is then empty).
    bool Pesquisar_Orgao();
    bool OrgaoJaUtilizado();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PrimeiraExibicao exibicao_;
    QString pastaDados() const;
    void modoNavegacao();
    void modoEdicao();
    void fechaTela();
    void descartaEdicao();
    // The entity in edit state while the screen edits it; false in browse mode.
    bool editaEntidade();
    // The CNPJ and the consolidation number as the court files take them; else one box naming the
    // field, which takes the focus, and false.
    bool codigosNoDominio();

    TDM& dm_;
    ds::ClientDataset& dados_;
    VinculoCampos campos_;
    QString pastaDados_;
    std::vector<orgaos_entidade::Orgao> orgaos_;
    QString falhaArquivo_;  // why the organ file could not be read
    bool emEdicao_ = false;
};
