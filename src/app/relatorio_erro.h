#pragma once

#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"

class TDM;
namespace ds {
class ClientDataset;
}

namespace app {

// The printed error log of the last generation (RelatorioERRO): one block per file, record and
// problem of the log rows in CdsLOG1, with the client's header and logo from the data module.
class RelatorioErro {
  public:
    RelatorioErro(ds::ClientDataset& CdsLOG1, TDM& dm);
    report::Report& report() { return report_; }

    // The layout alone (pipelines "DBPipeline1", "DbpCliente" and "Logo").
    static report::ReportDef definicao();

  private:
    report::DatasetPipeline ppDBPipeline1;
    report::DatasetPipeline DbpCliente;
    report::DatasetPipeline ppLogo;
    report::Report report_;
};

}  // namespace app
