#pragma once

#include "platform/dataset/client_dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/report/report_def.h"

#include <QString>

// Listings printed by the registration screens: A4 portrait with the client's header (logo when
// LOGO.MOSTRA is "S", name, address and CNPJ, the title, print date/time and "Página: n de m")
// and the supplier's footer, over `dbpRelatorio` (the rows), `DbpCliente` and `ppLogo`.
namespace listagem {

report::FontDef fonte(double tamanho, bool negrito = false);
report::ElementDef texto(const QString& nome, const QString& legenda, double x, double y, double largura,
                         const report::FontDef& f, report::HAlign alinha = report::HAlign::Left);
// A field of `pipeline` (empty: the report's rows).
report::ElementDef campo(const QString& nome, const QString& pipeline, const QString& campoDados, double x,
                         double y, double largura, const report::FontDef& f);
report::ElementDef linha(const QString& nome, double y, double largura);

// The page set-up, the client's header titled `titulo` and the footer; the caller adds its groups
// and detail band.
report::ReportDef Definicao(const QString& nome, const QString& titulo);

// The report over its three datasets, which must outlive it. Preview at 80 %, PDF offered first.
class Listagem {
  public:
    Listagem(report::ReportDef def, ds::ClientDataset& relatorio, ds::ClientDataset& cliente,
             ds::ClientDataset& logo);
    report::Report& relatorio() { return report_; }

  private:
    report::DatasetPipeline dbpRelatorio_;
    report::DatasetPipeline dbpCliente_;
    report::DatasetPipeline ppLogo_;
    report::Report report_;
};

}  // namespace listagem
