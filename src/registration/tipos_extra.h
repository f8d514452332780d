#pragma once

#include "controls/ev_date_edit.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "registration/frm_configuracao_grade.h"
#include "registration/frm_registro.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class LigacaoEntidade;
class TDM;

// Classes of the extra-budget items (TIPO_EXTRA: type, sub-type and split) and the link of each
// item of EXTRA to its class (EXTRA.COD_TIPOEXTRA), which the export reads.
namespace tipos_extra {

// Items of the type list, the index being the type minus 1.
const QStringList& ItensTipo();
// The fixed description of a sub-type ("INSS", "FUNDEB" ...); empty for any other pair.
QString DescricaoFixa(int tipo, int subtipo);
// Whether the pair needs a split other than 000 (type 1 with sub-type 1 to 4, type 4 with 1 or 3).
bool ExigeDesdobramento(int tipo, int subtipo);

// The codes of a class as typed: the type list's index (-1 none) and the texts of the edits.
struct Classe {
    int indiceTipo = -1;
    QString subtipo;
    QString desdobramento;
};
// A refused class: the message, whether it is a plain message (else an information box with an
// empty caption) and the edit to focus.
struct Recusa {
    enum Campo { Tipo, SubTipo, Desdobramento };
    QString mensagem;
    bool simples = false;
    Campo campo = Tipo;
};
// The checks of a class before it is saved, in their order; nullopt when it may be saved.
std::optional<Recusa> ValidaClasse(const Classe& c);

// Proposals read through DM.CdsAux: the next sub-type of a type and the next split of a pair
// (the highest in use plus 1; 1 when the type or pair has none yet).
int ProximoSubTipo(TDM& dm, int tipo);
int ProximoDesdobramento(TDM& dm, int tipo, int subtipo);
// Next class number (highest CODIGO plus 1; 1 on an empty table).
int ProximoCodigo(TDM& dm);
// When (tipo, subtipo, desdobramento) is already a class, the next free split of the pair.
std::optional<int> DesdobramentoUsado(TDM& dm, int tipo, int subtipo, int desdobramento);

// Extra-budget items of EXTRA linked to class `codigo`, counted now through DM.CdsAux (in the
// transaction of dm.Conexao when one is active).
int ItensDaClasse(TDM& dm, int codigo);
// The refusal of deleting a class that `itens` items are linked to.
QString MensagemClasseVinculada(int itens);

// Outcome of deleting a class: the items linked to it (nothing deleted when there are any), else
// the error count of the delete's apply.
struct ExclusaoClasse {
    int itensVinculados = 0;
    int erros = 0;
};
// Deletes the current row of `classes` (over TIPO_EXTRA) in a transaction of dm.Conexao, unless
// items are linked to it: the class row is locked first and the items counted in that transaction
// right before the delete, so a link saved meanwhile by another workstation is seen and one in
// progress waits for the delete (or the delete for it). `maxErros` as for ExcluiRegistro.
ExclusaoClasse ExcluiClasse(TDM& dm, ds::ClientDataset& classes, int maxErros);

// Outcome of linking an item to a class.
enum class Vinculo {
    Gravado,
    ClasseMudou,  // the class was deleted or changed by another workstation since it was read
    FichaMudou,   // the item was deleted, or linked to another class, since it was read
};
// Links the extra-budget item `ficha` (of entity `empresa`, when given) to the class on the
// current row of `classes`, in one transaction of dm.Conexao: the class row is locked and must
// still be as `classes` read it, and the item must still have `classeLida` (null: none), else
// nothing is written. A database error rolls back and raises.
Vinculo VinculaFicha(TDM& dm, ds::ClientDataset& classes, const QString& ficha, const QString& empresa,
                     const QVariant& classeLida);
// The box of a refused link: the item and the class as the list showed it, then the reason.
QString MensagemVinculoRecusado(ds::ClientDataset& classes, const QString& ficha);

}  // namespace tipos_extra

// The form's own chain over TIPO_EXTRA (outlives the grid and edits of the form).
struct DadosTipoExtra {
    explicit DadosTipoExtra(TDM& dm);
    ds::SqlProvider DspSub;
    ds::ClientDataset CdsSub{QStringLiteral("CdsSub")};
};

// Classes of extra-budget items: a record form over TIPO_EXTRA with a linking mode (the list
// only; a double-click links the chosen class to the item `Ficha`) and an editing mode (the
// record form's buttons and edit panel), switched by "Adicionar/Alterar".
class TFrmCadTipoExtra : public DadosTipoExtra, public TFrmRegistro {
  public:
    explicit TFrmCadTipoExtra(TDM& dm, QWidget* owner = nullptr);

    // The item to link, and its entity (empty: the item's number alone).
    QString Ficha;
    QString Empresa;
    // The item's class as its list read it (null: none); the link writes over nothing else.
    QVariant ClasseDaFicha;

    QComboBox* CbTipo = nullptr;
    QLineEdit* SubTipo = nullptr;
    QLineEdit* Desdobra = nullptr;
    QLineEdit* Descr_subTipo = nullptr;
    QLineEdit* Descr_Desdobra = nullptr;
    QLabel* LabDica = nullptr;
    QLabel* LabFicha = nullptr;
    QPushButton* BtnLocalizar = nullptr;
    QPushButton* BtnAdicionar = nullptr;

    // Whether the edit panel (editing mode) is shown.
    bool modoEdicaoClasses() const;
    // Linking mode: Incluir, Alterar, Excluir, the edit panel and Confirmar hidden.
    void ModoVinculo();

    void FormShow();
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnConfirmaClick();
    void BtnFecharClick();
    void BtnLocalizarClick();
    void BtnAdicionarClick();
    void CbTipoChange();
    void SubTipoExit();
    void DesdobraExit();
    void Descr_subTipoExit();
    void DBGrid1CellClick();
    void DBGrid1DblClick();

    void reject() override;  // Esc: as Fechar

    // Shows a dialog modally and gives its result (QDialog::exec); tests replace it.
    std::function<int(QDialog&)> ExecutaModal;

  protected:
    void carrega() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void modoNavegacaoTipo();
    void modoEdicaoTipo();
    void mostraTipoDaClasse();
    int tipoEscolhido() const;  // 0 for none
    bool inserindo() const;
    void focaCampo(tipos_extra::Recusa::Campo campo);
};

// Picker of a class by its description; Confirmar (or a double-click) positions the caller's
// class list on the chosen class.
class TFrmLocSubTipo : public QDialog {
    Q_OBJECT
  public:
    TFrmLocSubTipo(TDM& dm, ds::ClientDataset& destino, QWidget* owner = nullptr);
    ~TFrmLocSubTipo() override;

    ds::SqlProvider DspLoc;
    ds::ClientDataset CdsLoc{QStringLiteral("CdsLoc")};
    QLineEdit* Edit1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* BtnFechar = nullptr;

    void FormShow();
    void Edit1Change();
    void BtnConfirmaClick();
    void BtnFecharClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    ds::ClientDataset& destino_;
};

// The item list of TFrmExtraConfig over EXTRA joined to its class.
struct DadosExtraConfig {
    explicit DadosExtraConfig(TDM& dm);
    ds::SqlProvider DspExtra;
    ds::ClientDataset CdsExtra{QStringLiteral("CdsExtra")};
};

// Extra-budget items of one entity with their class; a double-click opens the class screen in
// linking mode for the item.
class TFrmExtraConfig : public DadosExtraConfig, public TFrmConfiguracaoGrade {
  public:
    explicit TFrmExtraConfig(TDM& dm, QWidget* owner = nullptr);

    QLabel* LabDescricao = nullptr;
    QLabel* LabDica = nullptr;
    QPushButton* BtnAdicionar = nullptr;

    void DbgExtraCellClick();
    void DbgExtraDblClick();
    void BtnAdicionarClick();

    // Shows a dialog modally and gives its result (QDialog::exec); tests replace it.
    std::function<int(QDialog&)> ExecutaModal;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Organ and unit code changes (KAVRO_ALT_ORGAO) over DM.CdsAltOrg.
class TFrmAltOrgUnid : public TFrmRegistro {
    Q_OBJECT
  public:
    explicit TFrmAltOrgUnid(TDM& dm, QWidget* owner = nullptr);

    QLineEdit* DBEdit2 = nullptr;  // entity
    QToolButton* LocEmpresa = nullptr;
    QLabel* LABELEMPRESA = nullptr;
    QLineEdit* DbOrgaoOri = nullptr;
    QLineEdit* DbUnidOri = nullptr;
    QLineEdit* DbOrgaoDest = nullptr;
    QLineEdit* DbUnidDest = nullptr;
    controls::TEvDBDateEdit* DbDataInicio = nullptr;
    controls::TEvDBDateEdit* DbDataFim = nullptr;
    QLineEdit* DbJustificativa = nullptr;
    LigacaoEntidade* Entidade = nullptr;

  protected:
    bool validaRegistro() override;
    void aposGravar() override;

  private:
    void entidadeEncontrada(int empresa);
};
