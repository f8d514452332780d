#pragma once

#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"
#include "registration/frm_registro.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class TDM;

// The municipality of the client's database (CADCLI.COD_MUNIC) and the list of its organs with
// the court's organ type of each, kept in TIPO_ORGAO.XML of the data folder (the export and the
// entity settings read it there) and seeded from the court's table of organs per municipality.
namespace orgaos_municipio {

// The court's table of organs per municipality, in the court-table folder.
inline const QString kMunicipioOrgaos = tabelas_tce::kMunicipioOrgaos;

// The fifteen items of the organ-type combo ("01 - PODER EXECUTIVO" ... "99 - SECRETARIA
// MUNICIPAL").
const QStringList& ItensTipoOrgao();
// Index in ItensTipoOrgao of a type code: code - 1 for 1 to 14, 14 for 99, -1 for a blank or
// any other code.
int IndiceTipoOrgao(const QString& Codigo);
// The court table's spelling of a type given by its two-digit code; empty for any other code.
QString DescricaoTipoOrgao(const QString& Codigo);
// Code and text that a chosen combo item saves: its first two characters, and the item from
// its sixth character on without trailing blanks.
int CodigoDoItem(const QString& Item);
QString TextoDoItem(const QString& Item);

// "9047 - SÃO JOÃO DO PIQUIRI" split at its first " - ".
struct Municipio {
    QString codigo;
    QString nome;
};
Municipio DivideMunicipio(const QString& Item);

// Items of the municipality combo, one per run of court-table rows of one codMunicipio, in the
// table's order: code, " - ", name. Configurado: the item of CodMunicConfigurado, -1 when the
// table does not list it. Raises tabelas_tce::ErroTabelaTce when the table cannot be read.
struct ListaMunicipios {
    QStringList itens;
    int configurado = -1;
};
ListaMunicipios LeMunicipios(const QString& PastaTabelas, const QString& CodMunicConfigurado);

// Defines the six fields of TIPO_ORGAO.XML on a closed dataset.
void DefineCampos(ds::ClientDataset& Lista);
// Merges the change log and writes the whole list to TIPO_ORGAO.XML of PastaDados (XML).
void GravaTipoOrgao(ds::ClientDataset& Lista, const QString& PastaDados);

// The bytes of TIPO_ORGAO.XML as they stand on the disk (empty when missing). A file that is not
// a regular one or cannot be read gives nothing, its error in Erro (0 otherwise).
QByteArray ConteudoTipoOrgao(const QString& PastaDados, int* Erro = nullptr);

// Loads the organ list of municipality CodMunic into Lista: from TIPO_ORGAO.XML, created empty
// when missing; a file holding any row of another municipality is emptied and, like an empty
// one, seeded from the court table's organs of CodMunic and saved. Lista ends filtered on
// CodMunic. When the court table cannot be read the file is left as it was and the error
// (tabelas_tce::ErroTabelaTce) passes to the caller, Lista filtered on what the file holds.
void CarregaOrgaos(ds::ClientDataset& Lista, const QString& PastaDados, const QString& PastaTabelas,
                   const QString& CodMunic);

// Whether the organ code is in any row of TIPO_ORGAO.XML as it stands on the disk (a missing
// file holds none).
bool OrgaoCadastrado(const QString& PastaDados, const QString& CodOrgao);

}  // namespace orgaos_municipio

// The organ list of the screen, owned by it (the form's dataset outlives its grid and edits).
struct DadosMunicipio {
    ds::ClientDataset CdsTipoOrgao{QStringLiteral("CdsTipoOrgao")};
};

// Municipality and organs: a record form over the file-backed organ list. Without a configured
// municipality only the municipality combo and Fechar are usable, and choosing one saves it to
// CADCLI at once; with one, the screen lists its organs and adds, changes and deletes them,
// each change rewriting TIPO_ORGAO.XML.
class TFrmMunicipio : public DadosMunicipio, public TFrmRegistro {
  public:
    // PastaDados / PastaTabelas: the folders of path codes "D" and "TD"; empty, resolved by
    // Retorna_Caminho when the screen is shown.
    explicit TFrmMunicipio(TDM& dm, QWidget* owner = nullptr, const QString& PastaDados = {},
                           const QString& PastaTabelas = {});

    QComboBox* ComboMUN = nullptr;
    QLineEdit* DbCodMunicipio = nullptr;
    QLineEdit* DbMunicipio = nullptr;
    QLineEdit* DbCodOrgao = nullptr;
    QLineEdit* DbOrgao = nullptr;
    QComboBox* ComboTipoOrgao = nullptr;

    // Index, in the municipality combo, of the configured municipality at the last showing of
    // the screen in this run (-1 when the court table does not list it).
    static int IndiceMunicipio;

    void FormShow();
    void ComboMUNChange(int Indice);
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnConfirmaClick();
    void BtnFecharClick();
    void DBGrid1CellClick();
    void CarregaOrgaos();
    void GravaTipoOrgao();

    void reject() override;  // Esc: as Fechar

  protected:
    void carrega() override;

  private:
    QString pastaDados() const;
    QString pastaTabelas() const;
    QString codMunicConfigurado();
    void selecionaMunicipio(int Indice);
    void mostraTipoDaLinha();
    void fecharComo(const QString& Legenda);
    // GravaTipoOrgao; false, after the box saying why, when the file was not written (the list
    // then shows the file as it stands).
    bool gravaArquivo();
    void aviso(const QString& Texto, QWidget* Foco);

    QString pastaDados_, pastaTabelas_;
    bool mudandoMunicipio_ = false;
    // TIPO_ORGAO.XML as this screen last read or wrote it.
    QByteArray arquivoLido_;
};
