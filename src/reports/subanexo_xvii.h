#pragma once

#include "reports/subanexo_ajustado.h"

#include "platform/report/dataset_pipeline.h"

#include <QStringList>

#include <memory>
#include <vector>

// XVII: contracts signed in the month with their bid process in five sub-reports, each queried
// again for the contract of the row.
class TFrmPrest_Anexo_XVII : public TFrmRelatorioAnexo {
  public:
    explicit TFrmPrest_Anexo_XVII(TDM& dm);
    ~TFrmPrest_Anexo_XVII() override;
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    ds::ClientDataset CdsProLic{QStringLiteral("CdsProLic")};
    ds::ClientDataset CdsProLic2{QStringLiteral("CdsProLic2")};
    ds::ClientDataset CdsCadPro{QStringLiteral("CdsCadPro")};
    ds::ClientDataset CdsProLic4{QStringLiteral("CdsProLic4")};
    ds::ClientDataset CdsProLic3{QStringLiteral("CdsProLic3")};

    static QString Consulta(const QString& mes, const QString& condicao);
    // The five sub-report queries of a bid process number, in the order of the sub-reports.
    static QStringList ConsultasLicitacao(const QString& numlic);

  protected:
    void SpeedButton1Click() override;

  private:
    ds::SqlProvider DspRelatorio, DspProLic, DspProLic2, DspCadPro, DspProLic4, DspProLic3;
    std::vector<std::unique_ptr<report::DatasetPipeline>> pipelines_;
};
