#pragma once

// A program folder with its VENK.INI, the fiscal year's database where the settings put it
// (granted to the suite's login, with the client row and VERSAO 7350) and a data module in DM.
// Message boxes are answered by `dialogs`.
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "platform/widgets/scripted_dialogs.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class DmFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = LocalProgramaAtual();
        LocalProgramaAtual() = {prog(), QStringLiteral("KAVRO_ORDAX")};
        QDir().mkpath(prog());
        QDir().mkpath(base() + "ARQ2025");
        qunsetenv("APPDATA");
        qunsetenv("USERDOMAIN");

        auto db = testsupport::TempDatabase::withSchema();
        db::Connection& c = db->connection();
        ConcedeAcessoLoginSuite(c);
        c.execute(
            "INSERT INTO CADCLI (CLNT1, ENDERE, CGC, EST, COD_MUNIC, MEXER, EMPRESA) VALUES "
            "('MUNICIPIO DE TESTE', 'RUA A, 1', '01.234.567/0001-89', 'MS', 9999, '2025', 1)");
        c.execute("INSERT INTO VERSAO (NROSCRIPT) VALUES (7350)");
        c.disconnect();
        ASSERT_TRUE(QFile::copy(db->path(), banco()));

        writeIni("Ano=2025\r\nCaminho_Base_Dados=" + base() + "\r\n");
        dm_ = std::make_unique<TDM>();
        DM = dm_.get();
        dm_->TerminaAplicacao = [this] { ++terminou_; };
        LigaServicosErro(*dm_);
        scoped_ = std::make_unique<ui::ScopedDialogs>(dialogs);
    }

    void TearDown() override {
        scoped_.reset();
        if (owner_) owner_->disconnect();
        dm_.reset();
        ServicosErro().connection = nullptr;
        ServicosErro().privateConnection = nullptr;
        LocalProgramaAtual() = saved_;
    }

    QString prog() const { return dir_.path() + "/prog/"; }
    QString base() const { return dir_.path() + "/VENK_8/"; }
    QString banco() const { return base() + "ARQ2025/VENK2025.FDB"; }

    void writeIni(const QString& body) {
        QFile f(prog() + "VENK.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[VENK]\r\n" + body).toUtf8());
    }

    // A connection of the database's owner, for preparing and reading rows.
    db::Connection& owner() {
        if (!owner_) {
            db::ConnectionParams p;
            p.database = banco();
            owner_ = std::make_unique<db::Connection>(p);
            owner_->connect();
        }
        return *owner_;
    }

    // Texts of the boxes shown so far.
    QStringList textosMostrados() const {
        QStringList r;
        for (const ui::MessageRequest& m : dialogs.shown()) r << m.text;
        return r;
    }

    ui::ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm_;
    int terminou_ = 0;

  private:
    QTemporaryDir dir_;
    LocalPrograma saved_;
    std::unique_ptr<ui::ScopedDialogs> scoped_;
    std::unique_ptr<db::Connection> owner_;
};
