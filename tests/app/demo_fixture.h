#pragma once

// The demo municipality where the program looks for it: the fixture's program folder with its
// VENK.INI and the auxiliary-tables program, the fiscal year's database made by the demo
// generator, the court's code tables and the organ table, and an output folder (saida_).
#include "demo_database.h"
#include "dm_fixture.h"
#include "export/tabelas_tce.h"
#include "platform/system/pe_version.h"
#include "suite_schema.h"

class DemoFixture : public DmFixture {
  protected:
    void SetUp() override {
        DmFixture::SetUp();
        ASSERT_TRUE(QFile::remove(banco()));
        demo::Options o;
        o.year = 2025;
        testsupport::copiaDemo(banco(), o);
        tabelas_tce::GravaTabelasTce(base() + "QUORIN/");
        tabelas_tce::GravaTipoOrgao(base() + "ARQ2025/");
        QFile exe(prog() + "vorma8.exe");
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write(sys::buildVersionedImage({8, 0, 0, 157}));
        exe.close();
        saida_ = base() + "SAIDA/";
        QDir().mkpath(saida_);
    }

    QString saida_;
};
