#pragma once

#include "controls/ev_date_edit.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "registration/frm_cadastro.h"

#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class LigacaoEntidade;
class TDM;

// The responsible persons of each entity (table RESPONSAVEIS), edited through DM.CdsResponsavel
// (one row, read by EMPRESA and CODIGO). Codes are unique over the whole table.
namespace responsaveis {

// Kinds of responsibility (TIPO_RELAT), situations of the post (PROVIMENTO, 20 characters as
// stored) and the 27 state codes of UF_CRC, in the order of their lists.
const QStringList& TiposCargo();
const QStringList& Provimentos();
const QStringList& UfsCrc();

// The next code: "Select Max(Codigo) as Codigo from RESPONSAVEIS " through DM.CdsAux, plus 1
// ("1" for an empty table).
QString ProximoCodigoResponsavel(TDM& dm);

// Values taken from the old contact columns of TABEMPRESA, as the import writes them: the last
// four digits of an address (the house number) and a CEP that fits the new column's 8 characters
// (a punctuated CEP that does not fit is reduced to its digits, never cut).
QString NumeroEndereco(const QString& endereco);
QString CepImportado(const QString& cep);

// A telephone of the old columns split into the area code (DDDFONE, 2 digits) and the number
// (FONE, 8 digits). Zeros in front are the long-distance prefix, not the area code: ten digits
// are the area code and the number, eight or fewer a number without area code. nullopt when the
// number does not fit FONE's 8 digits (a 9-digit mobile, "(67) 99321-1234"): it is not cut.
struct Telefone {
    QString ddd, numero;
};
std::optional<Telefone> TelefoneImportado(const QString& fone);

// A CPF typed in the edit (spaces removed) passes the check digits; a text without digits passes.
bool CpfValido(const QString& texto);

// One-time fill of an empty RESPONSAVEIS from the role columns of TABEMPRESA (accountant,
// treasurer, authorising officer, finances, authority and manager, in this order per entity),
// each row with the next code, all in one transaction. Does nothing when the table holds any row.
// A value that does not fit its column (a telephone, a CEP) or the court's field (the accountant's
// CRC beyond the 11 positions of the unit file) is left blank, never cut, and one box
// over `janela` names each row and field left so. A row the database refuses undoes the whole
// import (it runs again at the next opening) and one box names the row and why.
void ImportaResponsaveis(TDM& dm, QWidget* janela = nullptr);

}  // namespace responsaveis

namespace responsaveis::detail {
// The list dataset of the screen, built before the Cadastro base that shows it.
struct ListaResponsaveis {
    explicit ListaResponsaveis(TDM& dm);
    ds::SqlProvider DspLista;
    ds::ClientDataset CdsLista{QStringLiteral("CdsLista")};
};
}  // namespace responsaveis::detail

// "Cadastro de Responsáveis": the Cadastro form over DM.CdsResponsavel. Ok refuses, naming the field,
// a CRC/OAB or an outsourced firm's CNPJ that the unit file would not take as typed (dominio_codigos).
// (No Q_OBJECT: the list dataset must be built before the QObject base.)
class TFrmCadResponsavel : private responsaveis::detail::ListaResponsaveis, public TFrmCadastro {
  public:
    explicit TFrmCadResponsavel(TDM& dm, QWidget* owner = nullptr);
    ~TFrmCadResponsavel() override;

    ds::ClientDataset& CdsLista() { return ListaResponsaveis::CdsLista; }

    // Data page.
    QLineEdit* DBEdit17 = nullptr;  // entity
    QToolButton* LocEmpresa = nullptr;
    QLineEdit* CodResp = nullptr;  // code (proposed, never typed)
    QLineEdit* DbNome = nullptr;
    QLineEdit* DbCargo = nullptr;
    QLineEdit* DbRg = nullptr;
    QLineEdit* DbOrgaoExp = nullptr;
    QLineEdit* DBEdit9 = nullptr;  // CPF
    QLineEdit* DbEndereco = nullptr;
    QLineEdit* DbNumero = nullptr;
    QLineEdit* DbComplemento = nullptr;
    QLineEdit* DbBairro = nullptr;
    QLineEdit* DbMunicipio = nullptr;
    QLineEdit* DbEstado = nullptr;
    QLineEdit* DbCep = nullptr;
    QLineEdit* DbDddFone = nullptr;
    QLineEdit* DbFone = nullptr;
    QLineEdit* DbFiliacao = nullptr;
    controls::TEvDBDateEdit* DbDataInicio = nullptr;
    controls::TEvDBDateEdit* DbDataFim = nullptr;
    QLineEdit* DbEmail = nullptr;
    QLineEdit* DbMatricula = nullptr;
    QComboBox* CbTipoRelat = nullptr;
    QLineEdit* DbCrc = nullptr;
    QComboBox* CbUfCrc = nullptr;
    QLineEdit* DbCnpjTerc = nullptr;
    QLineEdit* DbRazaoTerc = nullptr;
    QComboBox* CbProvimento = nullptr;
    QWidget* PanelListas1 = nullptr;
    QWidget* PanelListas2 = nullptr;

    // Handlers beyond the Cadastro form's.
    void DBEdit17Exit();  // entity: shows its name, or opens the picker for an unknown code
    void DBEdit9Exit();   // CPF: punctuated when not blank
    void LocEmpresaClick();
    void PagManTabClick();
    // Record buttons: "<<", "<", ">", ">>".
    void AbreRegistro(const QString& direcao);

  protected:
    void preparaExibicao() override;
    void carregaChave(ds::ClientDataset* linha) override;
    void novoRegistro() override;
    bool validaRegistro() override;

  private:
    void mensagem(const QString& texto);
    LigacaoEntidade* entidade_ = nullptr;
    bool navegando_ = false;
};
