#pragma once

// Data read back from an earlier export's December files: the liquidations of carried-over
// commitments (LQD1213.TXT, TFrmCadLiqRestos), the opening bank balances by source of funds
// (CTB1213.TXT, TFrmCadFonteConta) and the check of the accounts' opening balances against the
// balances the court received (TFrmVerificarContaCorrente).

#include "common/primeira_exibicao.h"
#include "controls/ev_date_edit.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/decimal.h"
#include "registration/frm_registro.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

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

namespace importacoes {

inline const QString ArquivoLqd = QStringLiteral("LQD1213.TXT");
inline const QString ArquivoCtb = QStringLiteral("CTB1213.TXT");
// The closing balance of an account without money.
inline const QString SaldoZero = QStringLiteral("00000000000000,00");

// The file `nome` of folder `pasta` (the two texts joined, as typed): the path of the file found
// there under that name in any letter case, or nullopt when there is none.
std::optional<QString> LocalizaArquivo(const QString& pasta, const QString& nome);
// The same, raising std::runtime_error ("Arquivo não encontrado: " + path) when there is none.
QString ArquivoExistente(const QString& pasta, const QString& nome);
// The lines of an export file (Windows-1252, or UTF-8 when it is valid UTF-8; a line ends at CR LF,
// LF or CR alike). Raises std::runtime_error naming the file when it cannot be read.
QStringList LeLinhas(const QString& arquivo);
// Characters `inicio` to `fim` of a record, counted from 1 (shorter when the line is).
QString Posicoes(const QString& linha, int inicio, int fim);

// What the imports know of an export file: its code for messages, the length of every line but
// the trailer and the record types it holds besides the trailer "99".
struct LeiauteArquivo {
    QString codigo;
    int tamanho = 0;
    QStringList tipos;
};
inline const LeiauteArquivo LeiauteLqd{
    QStringLiteral("LQD"), 357, {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}};
inline const LeiauteArquivo LeiauteCtb{
    QStringLiteral("CTB"), 96, {QStringLiteral("10"), QStringLiteral("11")}};

// A record "11" of an export file: its line number (from 1) and its text, composed (NFC).
struct RegistroArquivo {
    int linha = 0;
    QString texto;
};

// The records "11" of an export file, each known by its type and the trailer by its own ("99"),
// never by position. Blank lines are passed over. A line of a type the file does not hold, a
// record whose length is not the file's (cut off, or two lines joined) or a record after the
// trailer raises std::runtime_error naming the line: nothing of such a file is taken. `trailer`
// tells whether the file has its "99" line.
std::vector<RegistroArquivo> LeRegistros(const QString& arquivo, const LeiauteArquivo& leiaute,
                                         bool* trailer = nullptr);

// What an import did with the records of its file, told after "Processo Terminado!".
class ResumoImportacao {
  public:
    int lidos = 0;
    int importados = 0;
    bool semTrailer = false;

    // The record of line `linha` left out for `motivo` (`importados` is the caller's to keep).
    void deixa(const QString& motivo, int linha);
    int deixados() const;
    // "Registros lidos: N", "Importados: N", "Deixados de fora: N", then one line per reason with
    // its count and lines; a file without its trailer is pointed out.
    QString texto() const;

  private:
    std::vector<std::pair<QString, std::vector<int>>> motivos_;
};

// ---- past-year liquidations

inline const QString SqlCadLiqRestos = QStringLiteral("SELECT * FROM KAVRO_LIQRESTOS");

// A record "11" of the LQD file as the import reads it.
struct LiquidacaoLqd {
    QString unidade;       // 9-10
    int empenho = 0;       // 49-54
    int diaEmpenho = 0;    // 55-56
    int mesEmpenho = 0;    // 57-58
    int anoEmpenho = 0;    // 59-62
    int liquidacao = 0;    // 63-68
    QString data;          // 69-76 as day.month.year
    QString valor;         // 83-92 "." 94-95, e.g. "-000001234.56"
    db::Decimal montante;  // the same value
};
// nullopt for a line of another type; a field that is not a number or not a date raises
// ConversionError naming it, a record with a character that the database cannot hold
// std::runtime_error. The line is expected composed (as LeRegistros gives it).
std::optional<LiquidacaoLqd> LeLiquidacaoLqd(const QString& linha);

// "delete from kavro_liqrestos  where empresa = " + entity (a whole number, else ConversionError).
void ExcluiLiqRestosEntidade(TDM& dm, const QString& entidade);
// A record of the LQD file and its line.
struct LiquidacaoArquivo {
    int linha = 0;
    LiquidacaoLqd dados;
};
// The records "11" of pasta + "LQD1213.TXT" (the name in any letter case), read as LeRegistros
// does. A missing file or a line that cannot be read raises, naming it.
std::vector<LiquidacaoArquivo> LeArquivoLqd(const QString& pasta, bool* trailer = nullptr);
// Reads and checks the whole file first (a file without any record is refused, naming it, before
// anything is deleted; a value larger than KAVRO_LIQRESTOS.VALORLIQ declares is refused naming
// the line), then, in one transaction: deletes the entity's rows when asked, and gives each
// processed carried-over commitment of the entity (items 8000 to 8999) with the line's number and
// date of issue, with a payment order, whose liquidation is not registered yet, its
// KAVRO_LIQRESTOS row; the commitment's unit then takes the line's unit when they differ. Returns
// what was read, imported and left out (and why). Any error rolls everything back (the entity's
// rows stay as they were) and raises.
ResumoImportacao ImportaLiqRestos(TDM& dm, const QString& pasta, const QString& entidade,
                                  bool excluiAnteriores = false);

// ---- opening bank balances by source

inline const QString SqlCadFonteConta =
    QStringLiteral("SELECT * FROM KAVRO_DESCON_FR ORDER BY CONTA,FONTEREC");

// A record "11" of the CTB file as the balance import reads it.
struct SaldoCtb {
    QString orgao, unidade;
    QString banco;           // without leading zeros, "" for 000
    QString agencia;         // 10-12 without leading zeros
    QString dvAgencia;       // 13, "" for 0
    QString conta;           // without leading zeros
    QString dvConta;         // 26
    QString tipoConta;       // 28
    QString fonte;           // 29-34
    db::Decimal saldoFinal;  // 74-90
};
// nullopt for a line of another type and for a zero closing balance; a field that is not a
// number raises ConversionError, a record with a character that the database cannot hold
// std::runtime_error.
std::optional<SaldoCtb> LeSaldoCtb(const QString& linha);

// The label of a column of KAVRO_DESCON_FR on its screen ("Saldo Inicial"); the name itself for
// a column without one.
QString RotuloFonteConta(const QString& coluna);

// The import of the opening balances into the screen's dataset (KAVRO_DESCON_FR). Messages go
// through ui::Dialogs over `janela`.
class ImportacaoFonteConta {
  public:
    ImportacaoFonteConta(TDM& dm, ds::ClientDataset& saldos, QWidget* janela = nullptr)
        : dm_(dm), saldos_(saldos), janela_(janela) {}

    enum class Resultado {
        Interrompida,  // a check of the inputs failed (and was reported): nothing done
        Concluida,     // "Processo Terminado!"
        Falhou,        // the error was reported; nothing of the rows collected was written
    };
    Resultado Importa(const QString& pasta, const QString& entidade);

    // What the last run read, imported and left out.
    const ResumoImportacao& Resumo() const { return resumo_; }

  private:
    void importaLinha(const SaldoCtb& s, int linha, const QString& entidade, const QString& contaTce);

    TDM& dm_;
    ds::ClientDataset& saldos_;
    QWidget* janela_;
    QString orgaoEntidade_, unidadeEntidade_;
    std::optional<std::pair<int, int>> precisaoTransferencia_;
    ResumoImportacao resumo_;
    // The line that gave each row of this run (account, source, organ, unit joined by "|").
    QHash<QString, int> linhaDaChave_;
};

// ---- bank balance check

// The select-list fragment of a bank account under `alias` by its type CLASSPI (BANCO, AGENCIA,
// CONTACORRENTE, TipoConta, each followed by a comma), for the court setting `contaTce`.
QString Sql_Conta_Corrente_Verifica(const QString& alias, const QString& contaTce);

// An account in the form of the CTB file.
struct ContaCtb {
    QString tipo, banco, agencia, conta, dv;
};
ContaCtb Normaliza_Conta_Ctb(const QString& TipoConta, const QString& ContaCorrente, const QString& Agencia,
                             const QString& Banco);

// The working dataset of the check, its account query and the check itself.
class VerificacaoContaCorrente {
  public:
    explicit VerificacaoContaCorrente(TDM& dm);

    ds::SqlProvider DspAux;
    ds::ClientDataset CdsAux{QStringLiteral("CdsAux")};
    ds::ClientDataset CdsTemp1{QStringLiteral("CdsTemp1")};

    // Rebuilds CdsTemp1: the records "11" of pasta + "CTB1213.txt" (LeRegistros) on the left,
    // the entity's accounts on the right (beside the line they match). A missing file is reported
    // over `janela` and the accounts are still listed. A line that cannot be read raises naming
    // it, a closing balance that does not convert ConversionError.
    void Verifica(int entidade, const QString& pasta, QWidget* janela = nullptr);

  private:
    void criaTemp();
    TDM& dm_;
};

namespace msg {
inline const QString ConfirmaImportacao = QStringLiteral("Confirma Importação dos Dados ?");
inline const QString ExcluirAnteriores =
    QStringLiteral("Deseja Excluir Dados Anteriores da Entidade indicada ?");
inline const QString ProcessoTerminado = QStringLiteral("Processo Terminado!");
inline const QString ErroImportacao = QStringLiteral("Erro ao fazer a Importação. \rErro: ");
inline const QString ArquivoNaoEncontrado = QStringLiteral("Arquivo não foi encontrado! Verifique!");
inline const QString EntidadeNaoInformada = QStringLiteral("Entidade não foi informado! Verifique!");
inline const QString EntidadeNaoCadastrada = QStringLiteral("Entidade não cadastrada! Verifique!");
inline const QString TipoConta = QStringLiteral("Tipo de Conta");
inline const QString SemArquivoVerificacao = QStringLiteral(
    "Atenção! No Local Indicado, Não Achou o Arquivo CTB1213.txt !\rTecle OK para continuar a verificação!");
}  // namespace msg

}  // namespace importacoes

// Keeps the import fields of a record form usable in browse mode: the mode switches disable and
// empty every plain edit, so after each switch back to browse mode the fields are enabled again
// with the last text the user gave them.
class CamposImportacao : public QObject {
    Q_OBJECT
  public:
    explicit CamposImportacao(TFrmRegistro& form);
    void adiciona(QLineEdit* edit, const QString& padrao);
    void adiciona(QWidget* controle);
    // Fills the fields with their defaults.
    void padroes();
    void restaura();

  private:
    TFrmRegistro& form_;
    std::vector<std::pair<QLineEdit*, QString>> edits_;
    std::vector<QString> padroes_;
    std::vector<QWidget*> controles_;
};

// ---------------------------------------------------------------- past-year liquidations

struct DadosCadLiqRestos {
    explicit DadosCadLiqRestos(TDM& dm);
    ds::SqlProvider DspCadLiqRestos;
    ds::ClientDataset CdsCadLiqRestos{QStringLiteral("CdsCadLiqRestos")};
};

class TFrmCadLiqRestos : public DadosCadLiqRestos, public TFrmRegistro {
  public:
    explicit TFrmCadLiqRestos(TDM& dm, QWidget* owner = nullptr);

    QLineEdit* DbEmpresa = nullptr;
    QToolButton* LocEmpresa = nullptr;
    QLabel* LbEmpresa = nullptr;
    QLineEdit* DbNumEmp = nullptr;
    QLineEdit* DbNumOp = nullptr;
    QLineEdit* DbNumLiq = nullptr;
    controls::TEvDBDateEdit* DbDataLiq = nullptr;
    QLineEdit* DbValorLiq = nullptr;
    QLineEdit* DbDotacaoOriginal = nullptr;
    QLineEdit* DbValorOriginal = nullptr;
    QLineEdit* DbValorBaixa = nullptr;
    LigacaoEntidade* Entidade = nullptr;

    QLineEdit* EdImporta = nullptr;
    QLineEdit* EdEmpresa = nullptr;
    QPushButton* BtnImportar = nullptr;

    void BtnImportarClick();

  protected:
    void carrega() override;
    bool validaRegistro() override;
    void aposGravar() override;

  private:
    CamposImportacao* importacao_ = nullptr;
};

// ---------------------------------------------------------------- opening bank balances

struct DadosCadFonteConta {
    explicit DadosCadFonteConta(TDM& dm);
    ds::SqlProvider DspCadFonteConta;
    ds::ClientDataset CdsCadFonteConta{QStringLiteral("CdsCadFonteConta")};
};

class TFrmCadFonteConta : public DadosCadFonteConta, public TFrmRegistro {
  public:
    explicit TFrmCadFonteConta(TDM& dm, QWidget* owner = nullptr);

    QLineEdit* DbConta = nullptr;
    QLabel* LbConta = nullptr;
    QLineEdit* DbFonteRec = nullptr;
    QLineEdit* DbCodOrgao = nullptr;
    QLineEdit* DbCodUnid = nullptr;
    QLineEdit* DbSaldoInicial = nullptr;
    QLineEdit* DbFrTransf1 = nullptr;
    QLineEdit* DbOrgTransf1 = nullptr;
    QLineEdit* DbUniTransf1 = nullptr;
    QLineEdit* DbSaldoTransf1 = nullptr;
    QLineEdit* DbFrTransf2 = nullptr;
    QLineEdit* DbOrgTransf2 = nullptr;
    QLineEdit* DbUniTransf2 = nullptr;
    QLineEdit* DbSaldoTransf2 = nullptr;

    QLineEdit* EdImportar = nullptr;
    QToolButton* BtnPasta = nullptr;
    QLineEdit* EdEntidade = nullptr;
    QPushButton* BtnImportar = nullptr;

    // The folder dialog (tests replace it): the chosen folder, empty when cancelled.
    std::function<QString(const QString& atual)> escolhePasta;

    void DbContaExit();
    void DbSaldoTransf2Exit();
    void BtnPastaClick();
    void BtnImportarClick();

  protected:
    void carrega() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void aposGravar() override;

  private:
    CamposImportacao* importacao_ = nullptr;
};

// ---------------------------------------------------------------- bank balance check

class TFrmVerificarContaCorrente : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmVerificarContaCorrente(TDM& dm, QWidget* owner = nullptr);
    ~TFrmVerificarContaCorrente() override;

    QComboBox* ComboTipoENT = nullptr;
    QLineEdit* edtLocal = nullptr;
    QToolButton* sb = nullptr;
    QPushButton* BtnVerificar = nullptr;
    QPushButton* BtnFechar = nullptr;
    QTableView* Dbxml = nullptr;

    importacoes::VerificacaoContaCorrente Verificacao;
    ds::ClientDataset& CdsTemp1() { return Verificacao.CdsTemp1; }

    // The folder dialog (tests replace it): the chosen folder, empty when cancelled.
    std::function<QString(const QString& atual)> escolhePasta;

    void FormShow();
    void sbClick();
    void BtnVerificarClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PrimeiraExibicao exibicao_;
    ds::DatasetTableModel* modelo_ = nullptr;
    TDM& dm_;
};
