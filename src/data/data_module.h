#pragma once

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/connection.h"

#include <QString>

#include <array>
#include <memory>

// The program's one data module: the connection to the fiscal year's database, the scratch
// dataset chains every screen fills with its own SQL, and the datasets several screens share.
// Created once at start-up into the global DM.
class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    db::Connection Conexao;
    db::Connection ConexaoAnt;
    QString ExercicioAtual;

    // Scratch chains: close, set the command text, open or execute, read, close.
    ds::ClientDataset CdsAux{QStringLiteral("CdsAux")};
    ds::ClientDataset CdsAux2{QStringLiteral("CdsAux2")};
    ds::ClientDataset CdsAux3{QStringLiteral("CdsAux3")};
    ds::ClientDataset CdsAux4{QStringLiteral("CdsAux4")};
    ds::ClientDataset CdsAux5{QStringLiteral("CdsAux5")};
    ds::ClientDataset CdsAux6{QStringLiteral("CdsAux6")};
    ds::ClientDataset CdsAux7{QStringLiteral("CdsAux7")};
    ds::ClientDataset CdsGeral{QStringLiteral("CdsGeral")};
    ds::ClientDataset CdsTemp{QStringLiteral("CdsTemp")};

    // Shared datasets.
    ds::ClientDataset CdsCliente{QStringLiteral("CdsCliente")};
    ds::ClientDataset CdsEntidade{QStringLiteral("CdsEntidade")};
    ds::ClientDataset CdsEmpresa{QStringLiteral("CdsEmpresa")};
    ds::ClientDataset CdsCliConfMunic{QStringLiteral("CdsCliConfMunic")};
    ds::ClientDataset CdsEnt{QStringLiteral("CdsEnt")};
    ds::ClientDataset CdsLogo{QStringLiteral("CdsLogo")};
    ds::ClientDataset Cabecalho{QStringLiteral("Cabecalho")};
    ds::ClientDataset CdsAssinatura{QStringLiteral("CdsAssinatura")};

    // Export generator datasets.
    ds::ClientDataset CDSLOGORDAX{QStringLiteral("CDSLOGORDAX")};
    ds::ClientDataset CdsGerarLnc{QStringLiteral("CdsGerarLnc")};
    ds::ClientDataset CdsGerarLnc2{QStringLiteral("CdsGerarLnc2")};
    ds::ClientDataset CdsNomesArquivos{QStringLiteral("CdsNomesArquivos")};
    ds::ClientDataset CdsPesqRec{QStringLiteral("CdsPesqRec")};
    ds::ClientDataset CdsPesqFontesRecursos{QStringLiteral("CdsPesqFontesRecursos")};
    ds::ClientDataset CdsPesqFuncao{QStringLiteral("CdsPesqFuncao")};
    ds::ClientDataset CdsPesqSubFuncao{QStringLiteral("CdsPesqSubFuncao")};

    // Provider of a dataset of this module (one per chain; each runs on Conexao).
    ds::SqlProvider& provider(ds::ClientDataset& dataset);

private:
    std::vector<std::unique_ptr<ds::SqlProvider>> providers_;
    void liga(ds::ClientDataset& dataset, const QString& sql = {});
};

// The data module of the running program (null before it is created).
extern TDM* DM;
