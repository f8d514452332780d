#pragma once

// The commitments listing form TFrmEmpPorCod: it gathers its controls into a SelecaoEmpenhos and
// runs ListagemEmpenhos (listagem_empenhos.h). The annex dispatcher shows the form modally for
// its class name "TFrmEmpPorCod".

#include "reports/listagem_empenhos.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFocusEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TDM;
namespace controls {
class TEvCheckBox;
class TEvDateEdit;
}  // namespace controls

// ---------------------------------------------------------------------------------------------
// The form

class TFrmEmpPorCod : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmEmpPorCod(TDM& dm, QWidget* owner = nullptr);
    ~TFrmEmpPorCod() override;

    ListagemEmpenhos& listagem() { return listagem_; }

    QButtonGroup* REntidade = nullptr;  // ids 0 Consolidado, 1 Entidade, 2 Grupo
    QWidget* PAINELEMPRESA = nullptr;
    QLineEdit* editempresa = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* LABELEMPRESA = nullptr;
    QWidget* PAINELGRUPO = nullptr;
    QLineEdit* edgrupo = nullptr;
    QToolButton* spGrupo = nullptr;
    QLabel* LBLGRUPO = nullptr;
    QButtonGroup* Tipo = nullptr;  // ids 0 Empenhado, 1 Liquidado, 2 Pago
    controls::TEvDateEdit* DATAINICIAL = nullptr;
    controls::TEvDateEdit* DATAFINAL = nullptr;
    QCheckBox* ORC = nullptr;
    QCheckBox* EXTRA = nullptr;
    QCheckBox* RESTOS = nullptr;
    QListWidget* ENS = nullptr;
    QListWidget* TPEM = nullptr;
    QListWidget* listaemp = nullptr;
    QLineEdit* Editlocal = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLineEdit* editfuncional = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLineEdit* editcategoria = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* btnInduso = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* btnfongrupo = nullptr;
    QLineEdit* Edit3 = nullptr;
    QToolButton* btnfoncodigo = nullptr;
    QLabel* la3 = nullptr;
    QLineEdit* edVingrupo = nullptr;
    QLineEdit* edVinCodigo = nullptr;
    QToolButton* btnconsultaPre = nullptr;
    QLineEdit* editfundo = nullptr;
    QToolButton* btnpesquisafundo = nullptr;
    QLineEdit* edContaDebito = nullptr;
    QToolButton* btnConsultaCtaDebito = nullptr;
    QLineEdit* edContaCredito = nullptr;
    QToolButton* btnConsultaCtaCredito = nullptr;
    QLineEdit* Defor = nullptr;
    QToolButton* btnconsfor = nullptr;
    QLineEdit* AteFor = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QLineEdit* edIDFolhaDe = nullptr;
    QLineEdit* edIDFolhaAte = nullptr;
    QLineEdit* edCpf = nullptr;
    QCheckBox* CkIncorpa = nullptr;
    QLineEdit* EDTIT = nullptr;
    QCheckBox* ckProdu = nullptr;
    controls::TEvCheckBox* checkempenhos = nullptr;
    std::array<QComboBox*, 6> CboAgrupa{};
    QPushButton* btngrupo = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnLayout = nullptr;
    QPushButton* btncancel = nullptr;

    // The choices of the controls as the run reads them.
    SelecaoEmpenhos selecao() const;
    // The masked codes as the original mask edits give them (a blank for each empty position).
    QString textoFuncional() const;
    QString textoCategoria() const;

    void FormCreate();
    void FormShow();
    void REntidadeClick();
    void BtnImprimirClick();
    void BtnLayoutClick();

    // Field exits.
    void editempresaExit();
    void edgrupoExit();
    void DeforExit();
    void AteForExit();
    void editfundoExit();
    void Edit1Exit();
    void Edit2Exit();
    void Edit3Exit();
    void edVingrupoExit();
    void edVinCodigoExit();
    void edIDFolhaDeExit();
    void edIDFolhaAteExit();
    void DATAINICIALExit();
    void DATAFINALExit();

    // Pickers.
    void SpeedButton1Click();
    void spGrupoClick();
    void btnconsforClick();
    void SpeedButton5Click();
    void btnpesquisafundoClick();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void btnIndusoClick();
    void btnfongrupoClick();
    void btnfoncodigoClick();

    // Grouping lists.
    void CarregaComboBox(const QString& Combo);
    void CboAgrupaChange(int nivel);  // 1 to 5
    void LimpaCombo(int Combo);
    void btngrupoClick();

    // The lookup dialog "Definição da Pesquisa": the index chosen, -1 when cancelled (tests put
    // their own in place and restore it).
    using EscolhaItem = std::function<int(const QString& titulo, const QStringList& itens)>;
    static EscolhaItem& EscolheItem();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void pesquisaClassificacao(QLineEdit* edit, const QStringList& itens,
                               const std::vector<std::pair<int, int>>& segmentos);
    void pesquisaFonte(const QString& sql, QLineEdit* edit, const QString& campo, bool descricao);
    void ordenaFaixa(QLineEdit* de, QLineEdit* ate);
    bool existe(const QString& sql, const QVariantList& params = {});
    void campoDeixado(QObject* campo);
    // The focus left a date of the period for another window, not for another field.
    bool janelaAtivada(const QObject* watched, const QFocusEvent* event) const;

    TDM& dm_;
    ListagemEmpenhos listagem_;
    bool mostrado_ = false;
};

// The open form (nullptr when none).
extern TFrmEmpPorCod* FrmEmpPorCod;

// How the dispatcher shows the form (default: exec()). Tests put their own in place and restore
// the previous one.
using ExibicaoEmpPorCod = std::function<int(TFrmEmpPorCod&)>;
ExibicaoEmpPorCod& ExibeEmpPorCod();
