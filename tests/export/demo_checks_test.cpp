// The demo municipality through the steps before a monthly set is written: the fix-ups, the
// configuration checks and the inconsistency analysis. The prefeitura, the câmara and the health
// fund pass every month; the pension institute shows its deliberate faults.

#include "court_fixture.h"
#include "data/data_module.h"
#include "demo_generator.h"
#include "export/ajusta_dados.h"
#include "export/analisa_inconsistencias.h"
#include "export/checagens_configuracao.h"
#include "export/gera_ordax.h"
#include "export/tabelas_tce.h"
#include "recording_view.h"
#include "test_database.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One demo database (scale 1) and our court tables, shared by the tests of a process.
struct DemoMunicipio {
    std::unique_ptr<testsupport::TempDatabase> db;
    QTemporaryDir dir;
    QString tabelas;
};

class DemoChecksTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        demo_ = new DemoMunicipio;
        demo_->db = testsupport::TempDatabase::withSchema();
        demo::DemoGenerator(demo_->db->connection(), {2025, 1, true}).run();
        demo_->db->connection().disconnect();
        demo_->tabelas = demo_->dir.filePath(QStringLiteral("TD"));
        tabelas_tce::GravaTabelasTce(demo_->tabelas);
        tabelas_tce::GravaTipoOrgao(demo_->dir.filePath(QStringLiteral("D")));
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(demo_->dir.isValid());
        dm_ = std::make_unique<TDM>();
        dm_->Conexao.beforeConnect = nullptr;
        dm_->Conexao.params().database = demo_->db->path();
        dm_->Conexao.connect();
    }
    void TearDown() override { dm_.reset(); }

    struct Resultado {
        QStringList log;  // "STATUS|ARQUIVO|DESCRICAO"
        int totalErros = 0;
        QStringList memo;
    };

    // The monthly run of an entity up to the analysis, as the run calls its steps.
    Resultado executa(int empresa, int mes, bool detalhamento = false) {
        RecordingView view;
        GeraOrdax kit(view, dm_->CdsAux);
        kit.CriaLog();
        const QDate inicio(2025, mes, 1);
        kit.EmpresaGeracao = QString::number(empresa);
        kit.AnoExercicio = QStringLiteral("2025");
        kit.MesReferencia = QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
        kit.DataInicialSQL = inicio.toString(QStringLiteral("dd.MM.yyyy"));
        kit.DataFinalSQL = inicio.addMonths(1).addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
        kit.ContaTceAtual = QStringLiteral("S");

        EXPECT_TRUE(AjustaDados(kit, *dm_).Ajusta_Dados_Geracao(detalhamento));
        ChecagensConfiguracao(kit, *dm_, false, demo_->tabelas).Executa();
        Resultado r;
        for (const courttest::LogRow& l : courttest::logRows(kit))
            r.log << l.status + u'|' + l.arquivo + u'|' + l.descricao;
        r.totalErros = kit.TotalErros;

        AnaliseInconsistencias analise(*dm_);
        analise.EmpresaGeracao = kit.EmpresaGeracao;
        analise.PastaTabelas = demo_->tabelas;
        const bool achou = analise.Analisa_Inconsistencias(kit.MesReferencia + QStringLiteral(" - MÊS"));
        EXPECT_EQ(achou, !analise.Memo.isEmpty());
        r.memo = analise.Memo;
        return r;
    }

    static DemoMunicipio* demo_;
    std::unique_ptr<TDM> dm_;
};

DemoMunicipio* DemoChecksTest::demo_ = nullptr;

TEST_F(DemoChecksTest, CleanEntitiesPassEveryStep) {
    // Every month of the closed journal, in order, as a user sends them (June with the discount
    // entries adapted to the detail of sources).
    for (int mes = 1; mes <= 11; ++mes) {
        for (int empresa = 1; empresa <= 3; ++empresa) {
            SCOPED_TRACE(QStringLiteral("entidade %1, mês %2").arg(empresa).arg(mes).toStdString());
            const Resultado r = executa(empresa, mes, mes == 6);
            EXPECT_EQ(r.log.join(u'\n').toStdString(), "");
            EXPECT_EQ(r.totalErros, 0);
            EXPECT_EQ(r.memo.join(u'\n').toStdString(), "");
        }
    }
}

// The pension institute's faults stop both steps: an account without classification nor source,
// carried-over commitments without their earlier unit, and the payroll reinforced in July.
TEST_F(DemoChecksTest, PensionInstituteShowsItsFaults) {
    const QString restos = QStringLiteral("########## => VERIFICANDO RESTOS À PAGAR");
    const QString reforco = QStringLiteral("########## => VERIFICANDO EMPENHOS DE REFORÇO");
    for (int mes : {3, 7}) {
        SCOPED_TRACE(mes);
        const Resultado r = executa(demo::DemoGenerator::faultyEntity, mes);
        EXPECT_GE(r.totalErros, 1);
        EXPECT_TRUE(
            r.log.contains(QStringLiteral("ERRO|Conta Corrente|Classificação da Conta Corrente para o "
                                          "ORDAX-MS não definida na conta: 4099 / Ent: 4")))
            << r.log.join(u'\n').toStdString();
        EXPECT_EQ(r.log.filter(QStringLiteral("ERRO|Fonte de Recurso: ..|")).size(), 1)
            << r.log.join(u'\n').toStdString();
        EXPECT_TRUE(r.memo.contains(restos)) << r.memo.join(u'\n').toStdString();
        EXPECT_GT(r.memo.filter(QStringLiteral("com Unidade Executora inválida.")).size(), 0);
        EXPECT_EQ(r.memo.filter(QStringLiteral("com Funcional inválida.")).size(), 0);
        EXPECT_EQ(r.memo.contains(reforco), mes == 7) << r.memo.join(u'\n').toStdString();
    }
}

}  // namespace
