#pragma once

// Budget follow-up ("Acompanhamento Orçamentário"): for every expense item at a reference date,
// the initial appropriation, additions and reductions, updated appropriation, reserves,
// commitments, free balance, liquidated and paid, grouped by budget unit and project/activity.
// The annex dispatcher opens TFrmAcompOrc modally (class "TFrmAcompOrc" of its tables).

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report_def.h"
#include "reports/parametros_anexos.h"
#include "reports/subanexos.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TDM;

// What the user chose on the form.
struct FiltroAcompanhamento {
    int escopo = 0;     // REntidade: 0 "Consolidado", 1 "Entidade", 2 "Grupo"
    QString empresa;    // editempresa
    QString grupo;      // edgrupo
    QString nomeGrupo;  // LBLGRUPO
    QString dataRef;    // dataref as typed, dd/mm/yyyy
    QString local;      // Editlocal (budget unit code)
};

// "(" + prefix + "EMPRESA=e1 OR " + prefix + "EMPRESA=e2...)" over the entities of the group
// (TABEMPREL), or empty when it has none (or the code is not a number).
QString FiltroGrupo(TDM& dm, const QString& prefixo, const QString& grupo);

// The item list: the fixed select + `restricao` (unit and entity conditions) + the order.
QString SqlFichasAcompanhamento(const QString& restricao);

// The run, without widgets: the eight total datasets (parameter DATA), cdsFichas with its lookups
// and computed fields, the checks and messages, and the print through TDM::RBPrint.
class RelatorioAcompOrc : public TFrmRelatorioAnexo {
  public:
    explicit RelatorioAcompOrc(TDM& dm);
    ~RelatorioAcompOrc() override;

    // BtnImprimirClick with the form's choices and the dispatcher's parameters (signatures).
    // A reference date left empty, or not a whole date that exists, gives false after its box (the
    // caller focuses the date edit); no total is read then.
    bool executa(const ParametrosAnexos& parametros, const FiltroAcompanhamento& filtro);

    ds::ClientDataset cdsFichas{QStringLiteral("cdsFichas")};
    ds::ClientDataset cdsAlterMais{QStringLiteral("cdsAlterMais")};
    ds::ClientDataset cdsAlterMenos{QStringLiteral("cdsAlterMenos")};
    ds::ClientDataset cdsReserva{QStringLiteral("cdsReserva")};
    ds::ClientDataset cdsResEmpenhada{QStringLiteral("cdsResEmpenhada")};
    ds::ClientDataset cdsEmpenhoRD{QStringLiteral("cdsEmpenhoRD")};
    ds::ClientDataset cdsEmpenho{QStringLiteral("cdsEmpenho")};
    ds::ClientDataset CdsViewliq{QStringLiteral("CdsViewliq")};
    ds::ClientDataset CdsVapag{QStringLiteral("CdsVapag")};

    // cdsFichasCalcFields: SALDODOT, TOTRESERVA and SALDO of the current row.
    static void CalculaCampos(ds::ClientDataset& fichas);

  protected:
    void SpeedButton1Click() override;

  private:
    void defineCampos();
    std::vector<std::unique_ptr<ds::SqlProvider>> provedores_;
    report::DatasetPipeline ppLogo_;
    report::DatasetPipeline DbpCliente_;
    FiltroAcompanhamento filtro_;
    bool faltouData_ = false;
};

class TFrmAcompOrc : public QDialog {
    Q_OBJECT
  public:
    TFrmAcompOrc(TDM& dm, const ParametrosAnexos& parametros, QWidget* owner = nullptr);
    ~TFrmAcompOrc() override;

    ParametrosAnexos Parametros;
    RelatorioAcompOrc Relatorio;

    QGroupBox* REntidade = nullptr;
    QRadioButton* RbConsolidado = nullptr;
    QRadioButton* RbEntidade = nullptr;
    QRadioButton* RbGrupo = nullptr;
    QWidget* PAINELEMPRESA = nullptr;
    QLineEdit* editempresa = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QLabel* LABELEMPRESA = nullptr;
    QWidget* PAINELGRUPO = nullptr;
    QLineEdit* edgrupo = nullptr;
    QToolButton* spGrupo = nullptr;
    QLabel* LBLGRUPO = nullptr;
    QLineEdit* dataref = nullptr;
    QLineEdit* Editlocal = nullptr;
    QToolButton* btnpesqsubuni = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* btncancel = nullptr;

    int escopo() const;  // 0, 1 or 2
    FiltroAcompanhamento filtro() const;

    void REntidadeClick();
    void editempresaExit();
    void edgrupoExit();
    void SpeedButton4Click();
    void spGrupoClick();
    void btnpesqsubuniClick();
    void BtnImprimirClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TDM& dm_;
};
