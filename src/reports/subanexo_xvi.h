#pragma once

#include "reports/subanexo_ajustado.h"

#include "platform/db/decimal.h"

// XVI: payments of contracts running beyond the fiscal year. A commitment's and a payment order's
// data print on their first row only; the totals count each commitment, order and invoice once.
class TFrmPrest_Anexo_XVI : public TFrmRelatorioAnexo {
  public:
    explicit TFrmPrest_Anexo_XVI(TDM& dm);
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};

    static QString Consulta(const QString& condicao);
    // Sum of the budgetary retentions of the commitment whose revenue code starts with `codigo`
    // ("1113.05" ISS, "1112.04" income tax), as printed: "0,00" when there is none.
    QString Retencao(const QString& pkemp, const QString& codigo);

  protected:
    void SpeedButton1Click() override;

  private:
    void RelatorioBeforePrint(report::EventArgs& a);
    void ppDetailBand1BeforePrint(report::EventArgs& a);

    ds::SqlProvider DspRelatorio;
    QString ultimoEmpenho_, ultimaOrdem_;
    db::Decimal totalEmpenhos_, totalOrdens_, totalNotas_;
};
