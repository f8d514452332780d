#include "data_module.h"

TDM* DM = nullptr;

TDM::TDM() {
    for (ds::ClientDataset* d : {&CdsAux, &CdsAux2, &CdsAux3, &CdsAux4, &CdsAux5, &CdsAux6, &CdsAux7, &CdsGeral,
                                 &CdsTemp, &CdsGerarLnc, &CdsGerarLnc2})
        liga(*d);
    liga(CdsCliente, QStringLiteral("SELECT * FROM CADCLI"));
    liga(CdsEntidade, QStringLiteral("SELECT * FROM TABEMPRESA ORDER BY EMPRESA ASC"));
    liga(CdsEmpresa, QStringLiteral("select * from tabempresa order by nome ascending"));
    liga(CdsCliConfMunic, QStringLiteral("select Cod_Munic,ContaTce from cadcli"));
    liga(CdsLogo, QStringLiteral("SELECT * FROM LOGO"));
    liga(CDSLOGORDAX, QStringLiteral("SELECT * FROM LOG_PRESTACAO_CONTAS WHERE ID = -1"));
}

TDM::~TDM() {
    if (DM == this) DM = nullptr;
}

void TDM::liga(ds::ClientDataset& dataset, const QString& sql) {
    providers_.push_back(std::make_unique<ds::SqlProvider>(Conexao, sql));
    dataset.setProvider(providers_.back().get());
}

ds::SqlProvider& TDM::provider(ds::ClientDataset& dataset) {
    if (!dataset.provider()) throw std::logic_error("dataset without a provider: " + dataset.name().toStdString());
    return *dataset.provider();
}
