#pragma once

#include "export/gera_ordax.h"
#include "export/tabelas_tce.h"
#include "recording_view.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace courttest {

struct LogRow {
    QString status, tipoArquivo, arquivo, descricao, resolver;
    int registro = 0;
};

// The rows of the engine's error log, texts without their padding.
inline std::vector<LogRow> logRows(GeraOrdax& g) {
    std::vector<LogRow> rows;
    if (!g.CdsLog.active()) return rows;
    ds::ClientDataset& l = g.CdsLog;
    for (l.first(); !l.eof(); l.next())
        rows.push_back(
            {l.fieldByName("STATUS").asString().trimmed(), l.fieldByName("TIPOARQUIVO").asString().trimmed(),
             l.fieldByName("ARQUIVO").asString().trimmed(), l.fieldByName("DESCRICAO").asString().trimmed(),
             l.fieldByName("RESOLVER").asString().trimmed(), l.fieldByName("REGISTRO").asInteger()});
    return rows;
}

inline QStringList arquivos(GeraOrdax& g) {
    QStringList a;
    for (const LogRow& r : logRows(g)) a << r.arquivo;
    return a;
}

// An engine in the middle of a monthly run: the error log open, a file being written at line 7,
// and our court tables in a temporary table folder ("TD") and data folder ("D").
class CourtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        pastaTabelas_ = dir_.filePath("TD");
        pastaDados_ = dir_.filePath("D");
        tabelas_tce::GravaTabelasTce(pastaTabelas_);
        tabelas_tce::GravaTipoOrgao(pastaDados_);
        g_ = std::make_unique<GeraOrdax>(view_, cdsAux_);
        g_->CriaLog();
        g_->ArquivoTXT = "OPS0314.TXT";
        g_->SequenciaLinha = 7;
        g_->CodigoMunicipio = "9047";
        g_->EmpresaGeracao = "1";
        g_->AnoExercicio = "2014";
    }

    QTemporaryDir dir_;
    QString pastaTabelas_, pastaDados_;
    RecordingView view_;
    ds::ClientDataset cdsAux_{"CdsAux"};
    std::unique_ptr<GeraOrdax> g_;
};

}  // namespace courttest
