#pragma once

// Bid registers kept for the court: the reverse-auction decrees (TFrmCadDecretoPregao), the
// publications of each bid (TFrmCadPublicLic, with its bid and supplier pickers) and the bid
// attached to commitments made without a bid (TFrmCompletarLicitacao, with the bid search
// TFrmPesqLicita).

#include "common/primeira_exibicao.h"
#include "controls/ev_date_edit.h"
#include "controls/grid_consulta.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "registration/comum_telas.h"
#include "registration/frm_registro.h"

#include <QColor>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class LigacaoEntidade;
class TDM;
namespace ds {
class DatasetTableModel;
}

// ---------------------------------------------------------------- reverse-auction decrees

// Decrees of every entity in DM.CdsCadDecretoPregao (CADDECRETOPREGAO). Saves apply with no
// error limit and reload the list; the grid paints only the selected cell.
class TFrmCadDecretoPregao : public TFrmRegistro {
    Q_OBJECT
  public:
    explicit TFrmCadDecretoPregao(TDM& dm, QWidget* owner = nullptr);

    QLineEdit* DbEmpresa = nullptr;
    QToolButton* LocEmpresa = nullptr;
    QLabel* LbEmpresa = nullptr;
    QLineEdit* DbNumero = nullptr;
    QComboBox* DbTipo = nullptr;
    controls::TEvDBDateEdit* DbDataEmissao = nullptr;
    controls::TEvDBDateEdit* DbDataPublicacao = nullptr;
    LigacaoEntidade* Entidade = nullptr;

  protected:
    void aposGravar() override;
};

// ---------------------------------------------------------------- bid publications

// The bid of TFrmLocCadLic and the supplier of TFrmLocCodif. The pickers are shown modally over
// `owner`; nullopt when cancelled. Tests may replace them.
struct FornecedorEscolhido {
    int codif = 0;
    QString nome;
};
using SeletorLicitacao = std::function<std::optional<int>(QWidget* owner)>;
using SeletorFornecedor = std::function<std::optional<FornecedorEscolhido>(QWidget* owner)>;
SeletorLicitacao& EscolheLicitacaoPublicacao();
SeletorFornecedor& EscolheFornecedor();

// A small list picker: a read-only grid over a fixed SELECT loaded on showing, "Confirmar"
// (also a double click) closing with OK when there is a row, "Cancelar" and Esc with Cancel.
class TFrmLocLista : public QDialog {
    Q_OBJECT
  public:
    TFrmLocLista(db::Connection& Conexao, const QString& nome, const QString& titulo, const QString& sql,
                 bool ordenaTitulo, QWidget* owner = nullptr);
    ~TFrmLocLista() override;  // closes the dataset

    ds::SqlProvider Dsp;
    ds::ClientDataset Cds;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void confirma();
    ds::DatasetTableModel* modelo_ = nullptr;
};

// Bids of every entity: "SELECT EMPRESA,NUMLIC,DATAE,DTPUB,DTENC FROM CADLIC".
class TFrmLocCadLic : public TFrmLocLista {
    Q_OBJECT
  public:
    explicit TFrmLocCadLic(db::Connection& Conexao, QWidget* owner = nullptr);
};

// Suppliers: "SELECT CODIF,NOME,INSMF FROM DESFOR"; a title click sorts.
class TFrmLocCodif : public TFrmLocLista {
    Q_OBJECT
  public:
    explicit TFrmLocCodif(db::Connection& Conexao, QWidget* owner = nullptr);
};

// Vehicles of publication and what each stores (the first two a code, the others their text).
const ComboValores::Itens& TiposPublicacao();

struct DadosPublicLic {
    explicit DadosPublicLic(TDM& dm);
    ds::SqlProvider DspPublicLic;
    ds::ClientDataset CdsPublicLic{QStringLiteral("CdsPublicLic")};
};

// Publications of every bid (PUBLICLIC). A new row takes the next CODPUBL of its bid once the bid
// is known: on leaving the bid field, after a pick, and at the latest before it is posted.
class TFrmCadPublicLic : public DadosPublicLic, public TFrmRegistro {
  public:
    explicit TFrmCadPublicLic(TDM& dm, QWidget* owner = nullptr);

    QLineEdit* DbNumLic = nullptr;
    QToolButton* LocCadLic = nullptr;
    QLineEdit* DbCodif = nullptr;
    QToolButton* LocCodif = nullptr;
    QLabel* LbCodif = nullptr;
    QLineEdit* DbNumero = nullptr;
    QComboBox* DbTipoPubl = nullptr;
    QComboBox* DbEdital = nullptr;
    controls::TEvDBDateEdit* DbDataEmissao = nullptr;
    QLineEdit* DbNomPubl = nullptr;

    void DbNumLicExit();
    void LocCadLicClick();
    void DbCodifExit();
    void LocCodifClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool validaRegistro() override;
    void aposGravar() override;

  private:
    void numeraPublicacao();
};

// ---------------------------------------------------------------- bid data on commitments

namespace licitacao_empenho {

// Modality name of a CADLICITACAO.MODLIC code (empty for an unknown one) and the reverse.
QString NomeModalidade(const QString& codigo);
QString CodigoModalidade(const QString& nome);
// The thirteen modality names, in the list's order.
QStringList NomesModalidades();
// Situation name of a CADLIC.COMP value ("ENCERRADA" for any other, and for a missing row).
QString NomeSituacao(const QString& comp);
// Text colour of a bid in the search grid by its situation name.
QColor CorSituacao(const QString& situacao);

// The commitments of the screen: inexigibility commitments, ordinary and positive, of the entity
// (nullopt: every entity) and month ("01".."12").
QString SqlEmpenhos(std::optional<int> empresa, const QString& mes);

struct FiltroLicitacao {
    QString procLic;  // as normalised (NormalizaProcLic)
    QString ano;
    QString modalidade;  // a name of NomesModalidades
    QString numModalidade;
    QString objeto;
    QString situacao;
    QString empresa;
    QString procAdm;
};
QString SqlPesquisa(const FiltroLicitacao& filtro);

// The bid-process filter as number/year: the digits of its first six characters to six digits,
// the year of characters 8-9 or, without one, characters 3-4 of the fiscal year. A blank text or
// the bare "/" stays as it is.
QString NormalizaProcLic(const QString& texto, const QString& exercicio);

struct LicitacaoEscolhida {
    int nlicitacao = 0;
    QString procLic;
    QString licitacao;
    QString modalidade;
};
// NUMLICMOD of a bid: the digits of LICITACAO to four, "/", characters 8 and 9 of PROCLIC.
QString NumLicMod(const LicitacaoEscolhida& l);
// Empties the commitment's bid fields and, with a bid, fills NUMLIC, PROCLIC, NUMLICMOD, LICIT and
// FUNDLEGAL (the dataset is in edit state).
void AplicaLicitacao(ds::ClientDataset& empenhos, const std::optional<LicitacaoEscolhida>& l);

}  // namespace licitacao_empenho

// Shows TFrmPesqLicita modally over `owner`; nullopt when cancelled. Tests may replace it.
using SeletorLicitacaoEmpenho =
    std::function<std::optional<licitacao_empenho::LicitacaoEscolhida>(QWidget* owner)>;
SeletorLicitacaoEmpenho& EscolheLicitacaoEmpenho();

// The bid search over CADLICITACAO and CADLIC.
class TFrmPesqLicita : public QDialog {
    Q_OBJECT
  public:
    TFrmPesqLicita(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesqLicita() override;

    QLineEdit* edtlicitacao = nullptr;
    QLineEdit* edAno = nullptr;
    QComboBox* cboModalidade = nullptr;
    QLineEdit* edModalidade = nullptr;
    QLineEdit* edDesc = nullptr;
    QComboBox* cboSituacao = nullptr;
    QLineEdit* editempresa = nullptr;
    QLineEdit* edProcAdm = nullptr;
    QPushButton* BtnPesquisar = nullptr;
    controls::TVENKDBGridConsulta* DBGrid1 = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    // Navigation over the result: first, prior, next and last row.
    QToolButton* BtnPrimeiro = nullptr;
    QToolButton* BtnAnterior = nullptr;
    QToolButton* BtnProximo = nullptr;
    QToolButton* BtnUltimo = nullptr;
    QLabel* StatusBar = nullptr;

    ds::SqlProvider dspQuery1;
    ds::ClientDataset Query1{QStringLiteral("Query1")};

    void Pesquisar();
    void edtlicitacaoExit();
    std::optional<licitacao_empenho::LicitacaoEscolhida> Escolhida();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void confirma();
    void mostraPosicao();
    ds::DatasetTableModel* modelo_ = nullptr;
    TDM& dm_;
};

class TFrmCompletarLicitacao : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmCompletarLicitacao(TDM& dm, QWidget* owner = nullptr);
    ~TFrmCompletarLicitacao() override;

    QComboBox* ComboTipoENT = nullptr;
    QComboBox* ComboMes = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* PainelDados = nullptr;
    QLineEdit* EdTipo = nullptr;
    QLineEdit* EdEmpenho = nullptr;
    QLineEdit* EdData = nullptr;
    QLineEdit* EdValor = nullptr;
    QLineEdit* EdProcLic = nullptr;
    QToolButton* sbPesq_Licitacao = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* BtnFechar = nullptr;

    ds::SqlProvider Dsp;
    ds::ClientDataset Cds{QStringLiteral("Cds")};

    void FormShow();
    void ComboChange();
    void BtnAlterarClick();
    void sbPesq_LicitacaoClick();
    void BtnConfirmaClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int resultado) override;

  private:
    PrimeiraExibicao exibicao_;
    void modoEdicao(bool edicao);
    void mostraLinha();
    ds::DatasetTableModel* modelo_ = nullptr;
    TDM& dm_;
};
