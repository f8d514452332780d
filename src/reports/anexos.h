#pragma once

// The annex dispatcher TFrmAnexos (scope, month or bimester, vínculo and one report; checks the
// signatures, sets the run parameters and runs the chosen report) and the signature dialog
// TFDefineAssina that edits the three signature blocks of an entity.
//
// Report forms join the dispatcher through RegistroRelatoriosAnexos, by the class name of their
// row in the dispatch tables ("TFrmPrest_Anexo_I", "TFrmMen_Anexo_III", "TLrfSimplesReceita"...):
//
//     #include "reports/anexos.h"
//     ORDAX_REGISTRA_RELATORIO_ANEXO(TFrmPrest_Anexo_I,
//                                    [] { return std::make_unique<RelatorioAnexoI>(); })
//
// A listed item whose report is not registered answers that it is not available yet. The
// data-entry forms of "Digitação" are screens of the main window's registry (app::RegistroTelas)
// under their class names ("TFrmDigVII"...).

#include "reports/parametros_anexos.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TDM;

// ---------------------------------------------------------------------------------------------
// What a report reads of the dispatcher besides ParametrosAnexos.

// The vínculo filter for a table alias: " AND X.VINGRUPO='001' AND X.VINCODIGO='002'" (each
// condition only when its edit holds more than blanks; the value as the edit gives it).
QString RETORNA_FILTRO(const QString& X, const QString& VinGrupo, const QString& VinCodigo);

struct ContextoAnexos {
    TDM* dm = nullptr;
    QWidget* dono = nullptr;              // the dispatcher: owner of the report's windows
    int Tag = 0;                          // month 1-12 (monthly forms) or bimester 1-6 (LRF); else 0
    QString TextoMes;                     // EdtMes text: "03 - MARÇO" or "2º Bimestre"
    bool MostraDataImpressao = false;     // CheckData: print date in the page footer
    int Escopo = 0;                       // RgEntidade: 0 Consolidado, 1 Entidade, 2 Grupo
    QString Empresa;                      // EdtEmpresa text
    QString Grupo;                        // EdtGrupo text
    QString NomeGrupo;                    // group name for report titles
    QString VinGrupo, VinCodigo;          // EdVingrupo, EdVinCodigo texts
    QString NomeVinGrupo, NomeVinCodigo;  // LGRUPO, LCODIGO

    // The month label of a report: from the fifth character of the month text, upper-cased.
    QString MesExtenso() const { return TextoMes.mid(5).toUpper(); }
    QString FiltroVinculo(const QString& alias) const { return RETORNA_FILTRO(alias, VinGrupo, VinCodigo); }
};

// One report of the dispatch tables. imprime() returns when the report has been shown (its
// preview closed) or printed; exceptions pass to the dispatcher's caller.
class RelatorioAnexo {
  public:
    virtual ~RelatorioAnexo() = default;
    virtual void imprime(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) = 0;
};

using FabricaRelatorioAnexo = std::function<std::unique_ptr<RelatorioAnexo>()>;

class RegistroRelatoriosAnexos {
  public:
    static RegistroRelatoriosAnexos& instancia();

    void registra(const QString& classe, FabricaRelatorioAnexo fabrica);
    void remove(const QString& classe);
    bool existe(const QString& classe) const;
    // The factory registered under the class; empty when there is none.
    FabricaRelatorioAnexo fabrica(const QString& classe) const;
    // nullptr when the class is not registered.
    std::unique_ptr<RelatorioAnexo> cria(const QString& classe) const;

  private:
    std::map<QString, FabricaRelatorioAnexo> fabricas_;
};

struct RegistradorRelatorioAnexo {
    RegistradorRelatorioAnexo(const char* classe, FabricaRelatorioAnexo fabrica) {
        RegistroRelatoriosAnexos::instancia().registra(QString::fromLatin1(classe), std::move(fabrica));
    }
};

#define ORDAX_REGISTRA_RELATORIO_ANEXO(Classe, fabrica) \
    static const ::RegistradorRelatorioAnexo ordax_relatorio_##Classe{#Classe, fabrica};

// ---------------------------------------------------------------------------------------------
// Dispatch tables and the run parameters, without widgets.

enum class AbaAnexos { INS = 0, BAL = 1, LRF = 2 };

enum class AcaoAnexo {
    SubAnexo,         // report of the sub-annex family, no Tag
    Mensal,           // monthly form, Tag = month
    MensalSemTag,     // monthly form run without a Tag
    Modal,            // a window of its own, shown modally
    Lrf,              // LRF data sheet, Tag = bimester
    AvisoZUV,         // printed by the personnel system
    AvisoLC101,       // printed by the LC 101 module
    AvisoConciliacao  // printed by the CONTAS module
};

struct ItemAnexo {
    QString legenda;
    AcaoAnexo acao;
    QString classe;     // report class (empty for notices)
    QString digitacao;  // data-entry form of "Digitação" (empty when none)
};

const std::vector<ItemAnexo>& ItensAnexos(AbaAnexos aba);

// Notice of an item: the text of LabMensagem and of the box that "Imprimir" shows.
struct AvisoAnexo {
    QString rotulo;
    QString caixa;
};
std::optional<AvisoAnexo> AvisoDoItem(const ItemAnexo& item);

// The choices of the screen that the run parameters are made of.
struct EscolhaAnexos {
    int escopo = 0;  // 0 Consolidado, 1 Entidade, 2 Grupo
    QString empresa;
    QString grupo;
    AbaAnexos aba = AbaAnexos::INS;
    QString textoMes;  // EdtMes text
    bool ultimaData = true;
    QString exercicio;  // fiscal year, four digits
    QDate hoje;
};

// "12" for "0012"; only the last four digits count; "0" for a text without digits.
QString CodigoEntidade(const QString& texto);
// MesATU, DataIni and DataFim of the choice (empty on the LRF tab).
void CalculaPeriodo(const EscolhaAnexos& e, ParametrosAnexos& p);
// The date printed above the signatures.
QString DataAssinatura(const EscolhaAnexos& e);

// ---------------------------------------------------------------------------------------------
// Signature blocks of an entity, kept in DM.CdsAssinatura ("ASSINATURA_RELATORIO.XML").

enum class PosicaoAssinatura { ESQ = 0, CEN = 1, DIR = 2 };

struct BlocoAssinatura {
    bool faz = true;
    QString nome, cargo, cpf;
    int tipo = 0;  // item of "Redefinir para:": 0 none, 1 AUTORIDADE ... 5 SECRETÁRIO DE FINANÇAS
};
using BlocosAssinatura = std::array<BlocoAssinatura, 3>;

class AssinaturasEntidade {
  public:
    explicit AssinaturasEntidade(TDM& dm) : dm_(dm) {}

    // "ESQUERDA", "CENTRO", "DIREITA".
    static QString Sufixo(PosicaoAssinatura p);
    // The roles of "Redefinir para:" (first item empty).
    static const QStringList& Papeis();
    // The entity code as the signature file keys it: no leading zeros, "0" when empty.
    static QString NormalizaCodigo(const QString& codigo);

    // " Empresa: 12 - NAME" or " Empresa: 0 - Consolidado. ".
    QString RotuloEmpresa(const QString& codigo);
    // Binds CdsAssinatura to the file, unfiltered and closed; creates the file empty when missing.
    void PreparaArquivo();
    // The entity's blocks; nullopt when it has no record.
    std::optional<BlocosAssinatura> Carrega(const QString& codigo);
    // Name, role and CPF of a role of the entity; nullopt when the entity has no row.
    std::optional<BlocoAssinatura> DoPapel(const QString& codigo, const QString& papel);
    // Writes the entity's record (edits it or appends it) and saves the whole file.
    void Grava(const QString& codigo, const BlocosAssinatura& blocos);

  private:
    QString arquivo() const;
    TDM& dm_;
};

class TFDefineAssina : public QDialog {
    Q_OBJECT
  public:
    explicit TFDefineAssina(TDM& dm, QWidget* owner = nullptr);

    QString VarCodEMP;

    QLabel* LabEMP = nullptr;
    QCheckBox* CheckESQ = nullptr;
    QCheckBox* CheckCEN = nullptr;
    QCheckBox* CheckDIR = nullptr;
    QComboBox* ComboTipoESQ = nullptr;
    QComboBox* ComboTipoCEN = nullptr;
    QComboBox* ComboTipoDIR = nullptr;
    QLineEdit* EdtNomeESQ = nullptr;
    QLineEdit* EdtCargoESQ = nullptr;
    QLineEdit* EdtCpfESQ = nullptr;
    QLineEdit* EdtNomeCEN = nullptr;
    QLineEdit* EdtCargoCEN = nullptr;
    QLineEdit* EdtCpfCEN = nullptr;
    QLineEdit* EdtNomeDIR = nullptr;
    QLineEdit* EdtCargoDIR = nullptr;
    QLineEdit* EdtCpfDIR = nullptr;
    QPushButton* RzBitBtn3 = nullptr;
    QPushButton* BtnConfirma = nullptr;

    void FormShow();
    void BtnConfirmaClick();
    void RzBitBtn3Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Painel {
        QCheckBox* check;
        QComboBox* tipo;
        QLineEdit* nome;
        QLineEdit* cargo;
        QLineEdit* cpf;
    };
    Painel painel(PosicaoAssinatura p) const;
    void CarregaAssinatura(std::optional<PosicaoAssinatura> P);
    void RedefineAssinatura(PosicaoAssinatura P, const QString& papel);
    void mostra(PosicaoAssinatura p, const BlocoAssinatura& b, bool comTipo);

    TDM& dm_;
    AssinaturasEntidade assinaturas_;
};

// ---------------------------------------------------------------------------------------------
// The dispatcher.

class TFrmAnexos;
// The open dispatcher (nullptr when none).
extern TFrmAnexos* FrmAnexos;

class TFrmAnexos : public QWidget {
    Q_OBJECT
  public:
    explicit TFrmAnexos(TDM& dm, QWidget* parent = nullptr);
    ~TFrmAnexos() override;  // FormDestroy

    // Run parameters, set by BtnImprimirClick.
    ParametrosAnexos parametros;

    QGroupBox* RgEntidade = nullptr;
    QButtonGroup* RgEntidadeBotoes = nullptr;
    QWidget* PAINELEMPRESA = nullptr;
    QLineEdit* EdtEmpresa = nullptr;
    QToolButton* spEntidade = nullptr;
    QLabel* NomeEmpresa = nullptr;
    QWidget* PAINELGRUPO = nullptr;
    QLineEdit* EdtGrupo = nullptr;
    QToolButton* spGrupo = nullptr;
    QLabel* NomeGrupo = nullptr;
    QGroupBox* GroupMES = nullptr;
    QComboBox* EdtMes = nullptr;
    QCheckBox* CheckData = nullptr;
    QCheckBox* CheckUltimaData = nullptr;
    QPushButton* btnAssinaturas = nullptr;
    QPushButton* BtnDigita = nullptr;
    QGroupBox* GrupoVinculo = nullptr;
    QLineEdit* EdVingrupo = nullptr;
    QLineEdit* EdVinCodigo = nullptr;
    QLabel* LGRUPO = nullptr;
    QLabel* LCODIGO = nullptr;
    QToolButton* BtnConsultaPre = nullptr;
    QLabel* LabMensagem = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QTabWidget* PageGeral = nullptr;
    QListWidget* CheckAnexosINS = nullptr;
    QListWidget* CheckAnexosBAL = nullptr;
    QListWidget* CheckAnexosLRF = nullptr;

    int RgEntidadeIndice() const;
    void defineRgEntidade(int indice);  // the user picks a scope
    AbaAnexos abaAtiva() const;
    QListWidget* lista(AbaAnexos aba) const;

    // Handlers, in the order a user meets them.
    void FormShow();
    void RgEntidadeClick();
    void EdtEmpresaExit();
    void EdtGrupoExit();
    void spEntidadeClick();
    void spGrupoClick();
    void EdVingrupoExit();
    void EdVinCodigoExit();
    void BtnConsultaPreClick();
    void PageGeralTabClick();
    void CheckAnexosClick(AbaAnexos aba);
    void btnAssinaturasClick();
    void BtnDigitaClick();
    void BtnImprimirClick();
    void RzBitBtn2Click();

    QString RETORNA_FILTRO(const QString& X) const;
    // What the reports read of the screen while they run.
    ContextoAnexos contexto(int tag) const;

    // ---- seams (tests replace them)
    // The generic picker: the value of `campo` of the chosen row; nullopt when cancelled.
    using SeletorPesquisa = std::function<std::optional<QString>(QWidget* owner, const QString& titulo,
                                                                 const QString& sql, const QString& campo)>;
    SeletorPesquisa Pesquisa;
    // Opens the signature dialog for the entity text (modal).
    std::function<void(const QString& VarCodEMP)> AbreAssinaturas;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void executa(AbaAnexos aba, int indice);
    void naoDisponivel(const QString& legenda);
    bool mostrado_ = false;
    TDM& dm_;
};
