/*
 * Runs the configuration checks of ChecagensConfiguracao on a test database and compares the log
 * rows and error counters they leave behind. A test inserts rows through db(), runs a check from
 * checagens() and reads log() and the counters of kit_, which also carries the entity, year and
 * month being generated. Log and counters outlast a single check, so a run that follows one with
 * findings needs a new log, and a zeroed TotalErros if that is compared. Monthly and annual runs
 * share the data but differ in the entities they cover and in whether a finding is an ERRO or an
 * ADVERTENCIA.
 */
#include "court_fixture.h"
#include "data/data_module.h"
#include "export/checagens_configuracao.h"
#include "export/gera_ordax.h"
#include "export/tabelas_tce.h"
#include "recording_view.h"
#include "run_fixture.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using courttest::LogRow;
using courttest::logRows;

// Expected last column of the CTB rows, shared by the court field and the classification tests.
const QString kResolverConta = "Complete a informação em Contas > Conta Corrente > Manutenção";

// The prefeitura (1) and the câmara (2) of March 2025, our court tables in a temporary folder and
// an engine with its log open.
class ChecagensTest : public testsupport::SchemaTest {
  protected:
    void SetUp() override {
        SchemaTest::SetUp();
        preparaBaseGeracao(conn());
        // The base data is written through the fixture's own connection, which is closed before
        // dm_ opens its own on the same database.
        conn().disconnect();
        ASSERT_TRUE(dir_.isValid());
        tabelas_ = dir_.filePath("TD");
        // The tables must be on disk before a check runs, because checagens() passes this folder
        // on; one test deletes a file from it to provoke the error.
        tabelas_tce::GravaTabelasTce(tabelas_);
        dm_ = std::make_unique<TDM>();
        // With the hook cleared nothing runs ahead of the connection, so the database path set
        // next is the one that gets opened.
        dm_->Conexao.beforeConnect = nullptr;
        dm_->Conexao.params().database = db_->path();
        kit_ = std::make_unique<GeraOrdax>(view_, dm_->CdsAux);
        kit_->CriaLog();
        // Defaults for a monthly run of entity 1. Tests change single fields and call checagens()
        // again, so these values have to be in place before the first check.
        kit_->EmpresaGeracao = "1";
        kit_->AnoExercicio = "2025";
        kit_->MesReferencia = "03";
        // The last day of the month decides which closed accounts still count: one closed on
        // 2025-03-31 is checked, one closed on 2025-02-28 is not.
        kit_->DataFinalSQL = "31.03.2025";
        // "S" turns the court field check on; with "N" ContasTce logs nothing.
        kit_->ContaTceAtual = "S";
    }
    // db() and checagens() dereference dm_, so neither can be called once this has run.
    void TearDown() override { dm_.reset(); }

    // Connects on first use, and again if the connection was closed in between, so the rows are
    // inserted through the same data module that the checks receive.
    db::Connection& db() {
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        return dm_->Conexao;
    }
    // Builds a new object on each call, so a change made to kit_ between two calls reaches the
    // next check, while the log and the counters go on accumulating in kit_.
    ChecagensConfiguracao checagens(bool anual = false) {
        return ChecagensConfiguracao(*kit_, *dm_, anual, tabelas_);
    }
    // Rows as "STATUS|TIPOARQUIVO|ARQUIVO|DESCRICAO|RESOLVER".
    QStringList log() {
        // The fields are joined in the order that the expected strings use, and the rows keep the
        // order of logRows, so the comparisons also pin the order in which findings are logged.
        QStringList l;
        for (const LogRow& r : logRows(*kit_))
            l << r.status + '|' + r.tipoArquivo + '|' + r.arquivo + '|' + r.descricao + '|' + r.resolver;
        return l;
    }

    QTemporaryDir dir_;
    QString tabelas_;
    std::unique_ptr<TDM> dm_;
    // Declared before kit_, which is built on it: members are destroyed in reverse order, so the
    // view outlives the engine.
    RecordingView view_;
    std::unique_ptr<GeraOrdax> kit_;
};

// Gives one DESDIS row a different source in each case and expects an error naming the first part
// that is not in its list. A case with an empty faltas must leave the log empty.
TEST_F(ChecagensTest, SourceCodesAgainstTheFixedLists) {
    struct Case {
        const char* grupo;
        const char* codigo;
        const char* detalhe;
        QStringList faltas;  // which list tests fail
    };
    // The order inside faltas matters: its first entry is the message that reaches the log, the
    // rest only raise the duplicate count.
    const std::vector<Case> cases = {
        {"1", "00", "000", {}},
        {"2", "94", "505", {}},
        {"1", "0", "5", {}},  // found inside '00' and '505': the lists are searched as text
        {"3", "00", "000", {"GRUPO"}},
        {"1", "06", "001", {"CÓDIGO", "DETALHAMENTO"}},
        {"", "", "", {"GRUPO", "CÓDIGO", "DETALHAMENTO"}},
        {"", "01", "002", {"GRUPO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1.%2.%3").arg(c.grupo, c.codigo, c.detalhe).toStdString());
        // Each case reuses ficha 7 of entity 1, so the previous row has to go or its source would
        // be checked too.
        db().execute("DELETE FROM DESDIS");
        // NULLIF stores an empty part as NULL, so the cases with "" exercise missing columns
        // rather than empty text. With all three missing the source is shown as "..".
        db().execute(QString("INSERT INTO DESDIS (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) "
                             "VALUES (7, 1, NULLIF('%1', ''), NULLIF('%2', ''), NULLIF('%3', ''))")
                         .arg(c.grupo, c.codigo, c.detalhe));
        // Log and counters are both renewed, or the findings of the previous case would be
        // compared with this one.
        kit_->CriaLog();
        kit_->ZeraContadores();
        checagens().FontesDeRecurso();
        QStringList esperado;
        // The leading blank is trimmed again when the expected row is put together, since the log
        // column has none.
        const QString arquivo = QString(" Fonte de Recurso: %1.%2.%3").arg(c.grupo, c.codigo, c.detalhe);
        const QString menu = "Acesse Contas > Despesa > Fichas da Despesa > Manutencao de Ficha > ";
        const QString descricao = "Entidade/Ficha de DESPESA no Contas - Ficha: 1/7";
        // The faults of one row share status, file and description: the log keeps the first and
        // counts the others as duplicates.
        for (const QString& f : c.faltas.mid(0, 1)) {
            QString m;
            if (f == "GRUPO")
                m = "Indique em Fonte de Recurso no campo GRUPO, um código válido, conf. Subanexo V do "
                    "ORDAX-MS";
            if (f == "CÓDIGO")
                m = "Indique em Fonte de Recurso no campo CÓDIGO, uma ESPECIFICACÃO válida, conf. Subanexo V "
                    "do ORDAX-MS";
            if (f == "DETALHAMENTO")
                m = "Indique em Código de Aplicação no campo GRUPO, um DETALHAMENTO válido, conf. Subanexo V "
                    "do ORDAX-MS";
            esperado << "ERRO|FonteDeRecurso|" + arquivo.trimmed() + '|' + descricao + '|' + menu + m;
        }
        EXPECT_EQ(log(), esperado);
        // Counts logged rows, not faults: 06.001 under group 1 has two faults but gives TotalErros
        // 1 and ErrosDuplicados 1; three faults give 1 and 2. The max keeps a case without faults
        // at 0 instead of -1.
        EXPECT_EQ(kit_->TotalErros, c.faltas.isEmpty() ? 0 : 1);
        EXPECT_EQ(kit_->ErrosDuplicados, std::max(0, int(c.faltas.size()) - 1));
    }
}

// Places valid and invalid sources in the expense, budget and bank account tables of two entities,
// then compares a monthly run with an annual one on the same rows.
TEST_F(ChecagensTest, SourceRowsOfEachKindAndRun) {
    db().execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (7, 1, '1', '00', '000')");
    db().execute(
        "INSERT INTO DESORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (7, 1, '1', '00', '999')");
    // The blank in CONTAC is dropped in the log, where '0001 234-5' appears as 0001234-5. Group 9
    // is the invalid part.
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CONTAC, CLASSPI, FONGRUPO, FONCODIGO, VINGRUPO, AGENCIA_XML, "
        "CONTA_XML) VALUES ('1001', 1, '0001 234-5', '1', '9', '00', '000', '1', '2')");
    // Same fault in entity 2: the monthly run for entity 1 must not report it, the annual one
    // must.
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CONTAC, CLASSPI, FONGRUPO, FONCODIGO, VINGRUPO, AGENCIA_XML, "
        "CONTA_XML) VALUES ('2001', 2, '777', '1', '9', '00', '000', '1', '2')");
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CONTAC, CLASSPI, FONGRUPO, DATA_ENCERRA) "
        "VALUES ('1002', 1, '888', '1', '9', '2025-01-31')");  // closed: not checked
    const QString grupo =
        "Indique em Fonte de Recurso no campo GRUPO, um código válido, conf. Subanexo V do ORDAX-MS";
    const QString detalhe =
        "Indique em Código de Aplicação no campo GRUPO, um DETALHAMENTO válido, conf. Subanexo V do ORDAX-MS";

    // Bank accounts come before the budget rows in the log, although the budget row was inserted
    // first.
    checagens().FontesDeRecurso();
    EXPECT_EQ(
        log(),
        QStringList({"ERRO|FonteDeRecurso|Fonte de Recurso: 9.00.000|Entidade/Conta Corrente - Conta: "
                     "1/0001234-5|Acesse Contas > Conta Corrente > Manutencao > " +
                         grupo,
                     "ERRO|FonteDeRecurso|Fonte de Recurso: 1.00.999|Entidade/Ficha de DESPESA no Orçamento "
                     "- Ficha: 1/7|Acesse Orcamento > Despesa > Orcamento da Despesa > " +
                         detalhe}));
    EXPECT_EQ(kit_->TotalErros, 2);

    // The annual set looks at every entity; bank accounts are advertences there.
    kit_->CriaLog();
    // The monthly run left 2 here, and the new count is compared from zero.
    kit_->TotalErros = 0;
    checagens(true).FontesDeRecurso();
    const QStringList l = log();
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].startsWith(
        "ADVERTENCIA|FonteDeRecurso|Fonte de Recurso: 9.00.000|Entidade/Conta Corrente - Conta: "
        "1/0001234-5|"));
    EXPECT_TRUE(l[1].startsWith(
        "ADVERTENCIA|FonteDeRecurso|Fonte de Recurso: 9.00.000|Entidade/Conta Corrente - Conta: "
        "2/777|"));
    EXPECT_TRUE(l[2].startsWith("ERRO|FonteDeRecurso|Fonte de Recurso: 1.00.999|"));
    // Three rows are logged but only the DESORC one is an ERRO; the two advertences for bank
    // accounts are not counted.
    EXPECT_EQ(kit_->TotalErros, 1);

    // A monthly run without an entity is stopped by the run: nothing to check, nothing sent.
    kit_->CriaLog();
    kit_->EmpresaGeracao.clear();
    EXPECT_NO_THROW(checagens().Executa());
}

// Checks the key built from a revenue code, then the match between that nature and the source of
// the row, where a mismatch is only an advertence.
TEST_F(ChecagensTest, RevenueSourceAgainstItsNature) {
    // The last four digits are split into two pairs and whatever precedes them stays together, so
    // eight digits give 4.2.2 and nine give 5.2.2.
    EXPECT_EQ(ChecagensConfiguracao::ChaveReceita("11125001"), "1112.50.01");
    EXPECT_EQ(ChecagensConfiguracao::ChaveReceita("917210102"), "91721.01.02");
    struct Case {
        const char* codMs;
        const char* grupo;
        const char* codigo;
        const char* detalhe;
        bool compativel;
    };
    const std::vector<Case> cases = {
        {"11125001", "1", "00", "123", true},  // XXX: any detail
        {"11125001", "1", "07", "000", true},  // no entry for 1.07 in the row
        {"17245100", "1", "18", "000", true},
        {"17245100", "1", "18", "001", false},  // only 000
        {"24210111", "1", "24", "503", true},   // 5XX
        {"24210111", "1", "24", "000", true},   // found in the second row
        {"24210111", "1", "24", "402", false},
        {"13210011", "1", "2", "000", true},    // the especificação as two digits
        {"19990000", "1", "00", "000", false},  // nature absent from the table
        {"917210102", "1", "01", "001", false},
    };
    // Numbers the cases from 1 and serves as the ficha, so a log row can be traced to its case:
    // the first mismatch, 1.18.001 on 17245100, is ficha 4.
    int ficha = 0;
    for (const Case& c : cases) {
        ++ficha;
        db().execute(
            QString("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, COD_MS, FONGRUPO, FONCODIGO, VINGRUPO) "
                    "VALUES (%1, 1, 'N', '%2', '%3', '%4', '%5')")
                .arg(ficha)
                .arg(c.codMs, c.grupo, c.codigo, c.detalhe));
    }
    db().execute(
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, COD_MS, FONGRUPO, FONCODIGO, VINGRUPO) "
        "VALUES (99, 2, 'N', '19990000', '1', '00', '000')");  // another entity
    db().execute(
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FONGRUPO) VALUES (98, 1, 'S', '1')");  // extra deposit

    // The result is true even though four of the cases are incompatible, so it does not tell
    // whether mismatches were found; the log does.
    EXPECT_TRUE(checagens().FonteNaturezaReceita());
    QStringList esperado;
    // Restarted so that the second pass gives each case the number it was inserted with. It is
    // raised before compatible cases are skipped, or the later numbers would shift.
    ficha = 0;
    for (const Case& c : cases) {
        ++ficha;
        if (c.compativel) continue;
        // The trailing blank is trimmed for the file column but kept in the description, where it
        // meets the blank of the following text and leaves two in a row.
        const QString arquivo = QString("Fonte de Recurso: \"%1.%2.%3\" ").arg(c.grupo, c.codigo, c.detalhe);
        esperado << "ADVERTENCIA|FonteDeRecurso|" + arquivo.trimmed() + "|Entidade/Ficha de Receita: 1 / " +
                        QString::number(ficha) +
                        " Fonte de Recurso não é compatível com a Natureza de Receita. De acordo com o "
                        "SUBANEXO VI "
                        "(NATUREZA DA RECEITA X FONTE/DESTINAÇÃO DE RECURSOS) do layout vigente, a " +
                        arquivo + " não é compatível para ser utilizada nesta conta \"" + c.codMs +
                        "\"|(Neste Sistema) Acesse Configurações > Fonte de Recurso";
    }
    EXPECT_EQ(log(), esperado);
    EXPECT_EQ(kit_->TotalErros, 0);  // advertences do not stop the run
}

TEST_F(ChecagensTest, MissingCourtTableIsAnErrorAndSkipsTheBudgetCheck) {
    // Only this one table is removed; the others stay, so the single expected row comes from its
    // absence.
    QFile::remove(QDir(tabelas_).filePath(tabelas_tce::kValidaFonteRec));
    // A valid source, but with no DESDIS row for the same ficha. The expected log has no ORCAMENTO
    // X DISPONIVEL entry for it.
    db().execute(
        "INSERT INTO DESORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (7, 1, '1', '00', '000')");
    checagens().Executa();
    EXPECT_EQ(
        log(),
        QStringList({"ERRO|FonteDeRecurso|KAVRO_VALIDA_FONTE_REC.XML|Arquivo \"KAVRO_VALIDA_FONTE_REC.XML\" "
                     "não encontrado na pasta \"" +
                     QDir::toNativeSeparators(tabelas_) +
                     "|Efetue a atualização dos \"Arquivos Auxiliares do Quorin (VORMA8)\" para a versão "
                     "8.0.0.163 ou superior!"}));
    EXPECT_EQ(kit_->TotalErros, 2);  // counted by the check and by the log
}

// Compares the source of a ficha in the budget tables with the one in the DESDIS and RECDIS
// tables, for expense and for revenue. Ficha 7 agrees on both sides and must stay out of the log.
TEST_F(ChecagensTest, BudgetAgainstAvailableSources) {
    // Three SQL values in one string, spliced into the statements so that the rows meant to agree
    // cannot drift apart.
    const char* fonte = "'1', '00', '000'";
    db().execute(
        QString("INSERT INTO DESDIS (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (7, 1, %1)")
            .arg(fonte));
    db().execute(
        QString("INSERT INTO DESORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (7, 1, %1)")
            .arg(fonte));
    // Ficha 8 differs in FONCODIGO, 01 against 00. It belongs to entity 2 and is still reported in
    // a monthly run for entity 1, so this check is not limited to the entity being generated.
    db().execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (8, 2, '1', '01', '000')");
    db().execute(
        "INSERT INTO DESORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (8, 2, '1', '00', '000')");
    db().execute(QString("INSERT INTO RECDIS (FICHA, EMPRESA, COD_MS, FONGRUPO, FONCODIGO, VINGRUPO) "
                         "VALUES (3, 1, '11125001', %1)")
                     .arg(fonte));
    // Differs from the RECDIS row only in the detail, 001 against 000, which is enough for a
    // divergence.
    db().execute(
        "INSERT INTO RECORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (3, 1, '1', '00', '001')");
    checagens().OrcamentoDisponivel();
    const QString resolver =
        "Efetue a manutenção da Fonte de Recurso na ficha, nos Módulos: Orçamento e Contas";
    EXPECT_EQ(
        log(),
        QStringList({"ERRO|FonteDeRecurso|ORCAMENTO X DISPONIVEL|Divergência da Fonte de Recurso na Ficha de "
                     "DESPESA : 8 Ent: 2|" +
                         resolver,
                     "ERRO|FonteDeRecurso|ORCAMENTO X DISPONIVEL|Divergência da Fonte de Recurso na Ficha de "
                     "RECEITA : 3 Ent: 1|" +
                         resolver}));
    // Two findings, each counted twice.
    EXPECT_EQ(kit_->TotalErros, 4);
}

// Covers accounts with a missing agency, a missing number, or both, and the closing dates on
// either side of the month's end.
TEST_F(ChecagensTest, CourtFieldsOfBankAccounts) {
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA_XML, CONTA_XML) VALUES ('1001', 1, '1', NULL, "
        "'12')");
    // The number is an empty string here, while account 1001 has a NULL agency; both count as
    // missing.
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA_XML, CONTA_XML) VALUES ('1002', 1, '2', '1', "
        "'')");
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI) VALUES ('1003', 1, '3')");  // cash: no bank fields
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, DATA_ENCERRA) VALUES ('1004', 1, '1', '2025-02-28')");
    // Closed on the last day of the month, so still checked. Both fields are missing, and each
    // gets its own row.
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, DATA_ENCERRA) VALUES ('1005', 1, '1', '2025-03-31')");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, CONTA_XML) VALUES ('2001', 2, '1', '9')");

    checagens().ContasTce();
    EXPECT_EQ(
        log(),
        QStringList({"ERRO|CTB|Conta Corrente|Agência_XML é Obrigatória em Conta Reduzida: 1001 / Ent: 1|" +
                         kResolverConta,
                     "ERRO|CTB|Conta Corrente|Número da Conta_XML é Obrigatória em Conta Reduzida: 1002 / "
                     "Ent: 1|" +
                         kResolverConta,
                     "ERRO|CTB|Conta Corrente|Agência_XML é Obrigatória em Conta Reduzida: 1005 / Ent: 1|" +
                         kResolverConta,
                     "ERRO|CTB|Conta Corrente|Número da Conta_XML é Obrigatória em Conta Reduzida: 1005 / "
                     "Ent: 1|" +
                         kResolverConta}));
    // Four rows, each adding 2 to the total.
    EXPECT_EQ(kit_->TotalErros, 8);

    // Annual: only the other entities' open accounts, as advertences that still stop the run.
    kit_->CriaLog();
    kit_->TotalErros = 0;
    // EmpresaGeracao is still "1", so the faults of entity 1 are left out and only account 2001
    // remains.
    checagens(true).ContasTce();
    EXPECT_EQ(
        log(),
        QStringList({"ADVERTENCIA|CTB|Conta Corrente|Agência_XML é Obrigatória em Conta Reduzida: 2001 / "
                     "Ent: 2|" +
                     kResolverConta}));
    // An advertence adds 1 here, where an error of the monthly run adds 2.
    EXPECT_EQ(kit_->TotalErros, 1);

    // Only for a municipality that uses the court's fields.
    kit_->CriaLog();
    kit_->TotalErros = 0;
    kit_->ContaTceAtual = "N";
    checagens().ContasTce();
    EXPECT_TRUE(log().isEmpty());
}

// A missing class and the value 6 are both reported as not defined. The closed account 1004 and
// the account of entity 2 are left out of the monthly run.
TEST_F(ChecagensTest, AccountClassificationOfTheEntity) {
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI) VALUES ('1001', 1, '1')");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA) VALUES ('1002', 1)");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI) VALUES ('1003', 1, '6')");
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, DATA_ENCERRA) VALUES ('1004', 1, '', '2025-01-31')");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA) VALUES ('2001', 2)");
    checagens().ClassificacaoContas();
    const QString texto =
        "ERRO|CTB|Conta Corrente|Classificação da Conta Corrente para o ORDAX-MS não definida na conta: ";
    EXPECT_EQ(log(), QStringList({texto + "1002 / Ent: 1|" + kResolverConta,
                                  texto + "1003 / Ent: 1|" + kResolverConta}));
    // Two rows, each counted twice.
    EXPECT_EQ(kit_->TotalErros, 4);

    // No entity of court type 1 in an annual run: nothing to classify (and no failing query).
    kit_->CriaLog();
    kit_->EmpresaGeracao.clear();
    EXPECT_NO_THROW(checagens(true).ClassificacaoContas());
    EXPECT_TRUE(log().isEmpty());
}

// Gives entity 1 one consistent row per table: source 1.00.000 throughout, a revenue nature that
// accepts it and an account with class and both court fields. Changing one of these values can
// make the whole set of checks report something.
TEST_F(ChecagensTest, CleanConfigurationLogsNothing) {
    db().execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (7, 1, '1', '00', '000')");
    db().execute(
        "INSERT INTO DESORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (7, 1, '1', '00', '000')");
    db().execute(
        "INSERT INTO RECDIS (FICHA, EMPRESA, COD_MS, FONGRUPO, FONCODIGO, VINGRUPO) "
        "VALUES (3, 1, '11125001', '1', '00', '000')");
    db().execute(
        "INSERT INTO RECORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (3, 1, '1', '00', '000')");
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CONTAC, CLASSPI, FONGRUPO, FONCODIGO, VINGRUPO, AGENCIA_XML, "
        "CONTA_XML) VALUES ('1001', 1, '1-2', '1', '1', '00', '000', '1', '2')");
    // Log and counter are not renewed between the two runs, so the annual one relies on the
    // monthly one having left both empty.
    for (bool anual : {false, true}) {
        checagens(anual).Executa();
        EXPECT_TRUE(log().isEmpty()) << log().join('\n').toStdString();
        EXPECT_EQ(kit_->TotalErros, 0);
    }
}

}  // namespace
