#pragma once

#include "data/data_module.h"
#include "platform/db/connection.h"
#include "test_database.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A client row, two entities (the prefeitura's journal closed in March 2025, the câmara's not)
// and the send record of February: what an export run needs to pass its checks.
inline void preparaBaseGeracao(db::Connection& c) {
    c.execute(
        "INSERT INTO CADCLI (CLNT1, EST, COD_MUNIC, MEXER, EMPRESA, CONTATCE) "
        "VALUES ('MUNICÍPIO DE TESTE', 'MS', 9047, '2025', 1, 'S')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE, TRAVA) "
        "VALUES (1, 'PREFEITURA MUNICIPAL', 2, 1, 1, '2025-03-31')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE) "
        "VALUES (2, 'CÂMARA MUNICIPAL', 1, 1, 2)");
    c.execute(
        "INSERT INTO TCE_ENVIO (UF, EMPRESA, ANO, MES, DTENVIO) VALUES ('MS', 1, 2025, 2, '2025-03-10')");
}

// A suite database filled by the test, a data module on it, and the program, data and output
// folders of a run.
class ExportFixture : public testsupport::SchemaTest {
  protected:
    // Fills the database through `prepara`, then puts the data module on it.
    void preparaAmbiente(const std::function<void(db::Connection&)>& prepara) {
        prepara(conn());
        conn().disconnect();
        dm_ = std::make_unique<TDM>();
        dm_->Conexao.beforeConnect = nullptr;
        dm_->Conexao.params().database = db_->path();
        programa_ = dir_.path() + "/prog/";
        dados_ = dir_.path() + "/dados/";
        saida_ = dir_.path() + "/saida/";
        for (const QString& p : {programa_, dados_, saida_}) QDir().mkpath(p);
    }
    void TearDown() override { dm_.reset(); }

    QTemporaryDir dir_;
    QString programa_, dados_, saida_;
    std::unique_ptr<TDM> dm_;
};
