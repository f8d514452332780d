// Printouts a court accepts: every page of every report of the gallery (the demo municipality,
// March, consolidated), read back with the words' positions.

#include "posicoes_pdf.h"
#include "relatorios_fixture.h"
#include "reports/galeria.h"

#include "platform/report/page_model.h"

#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace {

class PosicoesGaleriaTest : public RelatorioFixture {
  protected:
    void SetUp() override {
        RelatorioFixture::SetUp();
        conectaDemo();
    }
};

}  // namespace

// No two words cross, no two texts run together, no caption is cut, every amount fits its element,
// on any page; and no page holds the totals and signatures without the rows they sign.
TEST_F(PosicoesGaleriaTest, NadaImpressoSobreNadaNemAssinaturaSozinha) {
    QTemporaryDir pasta;
    std::map<QString, report::PageModel> modelos;
    galeria::Imprime(*dm_, pasta.path(), 3, {},
                     [&](const QString& arquivo, const report::PageModel& m) { modelos[arquivo] = m; });
    ASSERT_FALSE(modelos.empty());
    QStringList problemas;
    for (const auto& [arquivo, modelo] : modelos) problemas << posicoes::Problemas(arquivo, &modelo);
    EXPECT_TRUE(problemas.isEmpty()) << problemas.join(u'\n').toStdString();
}
