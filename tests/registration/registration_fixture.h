#pragma once

// The data module on a fresh database with two entities and two organ changes of the suite's
// KAVRO_ALT_ORGAO, connected; message boxes answered by `dialogs`.
#include "dm_fixture.h"
#include "platform/dataset/sql_provider.h"
#include "platform/widgets/dialogs.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QStringList>

class RegistrationTest : public DmFixture {
  protected:
    void SetUp() override {
        DmFixture::SetUp();
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA MUNICIPAL')");
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (2, 'CAMARA MUNICIPAL')");
        owner().execute(
            "INSERT INTO KAVRO_ALT_ORGAO (ID, EMPRESA, ORGAO_ORI, UNID_ORI, DATA_INICIO, JUSTIFICATIVA) "
            "VALUES (1, 1, 2, 1, '2025-01-01', 'REFORMA')");
        owner().execute(
            "INSERT INTO KAVRO_ALT_ORGAO (ID, EMPRESA, ORGAO_ORI, UNID_ORI, DATA_INICIO, JUSTIFICATIVA) "
            "VALUES (2, 2, 1, 1, '2025-03-01', 'FUSAO')");
        dm_->Conexao.connect();
        salvoSeletor_ = EscolheEntidade();
        ResultadoGravacao = 0;
    }

    void TearDown() override {
        EscolheEntidade() = salvoSeletor_;
        if (dm_ && dm_->Conexao.connected()) {
            if (dm_->Conexao.inTransaction()) dm_->Conexao.rollback();
            dm_->Conexao.disconnect();
        }
        DmFixture::TearDown();
    }

    // Columns of a KAVRO_ALT_ORGAO row read by the owner ("" for NULL); empty list when missing.
    QStringList linha(int id) {
        const auto rows = owner().queryAll(
            "SELECT EMPRESA, ORGAO_ORI, DATA_INICIO, JUSTIFICATIVA FROM KAVRO_ALT_ORGAO WHERE ID = ?", {id});
        QStringList r;
        if (rows.empty()) return r;
        for (const QVariant& v : rows.front()) r << (v.isNull() ? QString() : v.toString());
        return r;
    }

    // Another user changes a row behind the screen's back.
    void alteraPorOutroUsuario(int id) {
        owner().execute("UPDATE KAVRO_ALT_ORGAO SET JUSTIFICATIVA = 'OUTRO USUARIO' WHERE ID = ?", {id});
    }

    // (caption, text, type) of every box shown.
    struct Caixa {
        QString caption;
        QString text;
        ui::DlgType type;
    };
    std::vector<Caixa> caixas() const {
        std::vector<Caixa> r;
        for (const ui::MessageRequest& m : dialogs.shown()) r.push_back({m.caption, m.text, m.type});
        return r;
    }

    // The program's own entity picker (tests replace it).
    SeletorEntidade salvoPadrao() const { return salvoSeletor_; }

  private:
    SeletorEntidade salvoSeletor_;
};
