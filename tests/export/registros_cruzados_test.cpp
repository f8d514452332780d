/*
 * Exercises RegistrosCruzados in three areas: the balance register, the entry keys for the LNC
 * writer, and the check of plan actions against the budget. The register tests create it, add sums
 * per account, source and side, then read it from disk or through CdsFR. The key tests set
 * g_->UltimaLinha before GravaLNC, which cuts the key from that line, and look it up with
 * Obter_Chave_Arquivo. The plan tests add a database and save the plan before querying it. All
 * share g_, whose line, year and log carry state from one call to the next.
 */
#include "court_fixture.h"
#include "qt_printers.h"

#include "export/registros_cruzados.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/script_runner.h"
#include "test_database.h"

#include <QDir>
#include <QFile>

using courttest::logRows;

namespace {

// Amounts start as decimal text, so that cents such as 499.99 do not pass through a binary double
// before being compared.
db::Decimal dec(const char* t) {
    return db::Decimal::fromText(QString::fromLatin1(t));
}

class RegistrosTest : public courttest::CourtTest {
  protected:
    void SetUp() override {
        CourtTest::SetUp();
        r_ = std::make_unique<RegistrosCruzados>(*g_, gerarLnc_, aux5_, aux6_);
        // Without this flag the register is neither created nor filled; one test below turns it
        // off to show that.
        r_->MarcarTodos = true;
        r_->PastaSaida = dir_.filePath("saida");
        r_->PastaPrograma = dir_.filePath("programa");
        r_->PastaDados = pastaDados_;
        // Stands in for an organ or unit passed empty to Soma_Fonte_Recurso: rows added with ""
        // come out as "02" and "01".
        r_->EdtOrgao = "02";
        r_->EdtUnidade = "01";
        // The folders are made before any test saves: the register file and CHAVE_LNC.XML are
        // later looked for on disk.
        QDir().mkpath(r_->PastaSaida);
        QDir().mkpath(r_->PastaPrograma);
    }

    // One row of the register, as saved, by its key fields.
    struct Linha {
        QString orgao, unidade, banco, agencia, conta, dig, tipoConta, tipo, fonte, erro;
        std::map<QString, QString> valores;  // non-null amount columns
    };
    // Walks the dataset from its first row and leaves it at the end, keeping the stored order, so
    // that tests can address rows by position.
    static std::vector<Linha> linhas(ds::ClientDataset& fr) {
        std::vector<Linha> ls;
        for (fr.first(); !fr.eof(); fr.next()) {
            Linha l{fr.fieldByName("ORGAO").asString(),
                    fr.fieldByName("UNIDADE").asString(),
                    fr.fieldByName("BANCO").asString(),
                    fr.fieldByName("AGENCIA").asString(),
                    fr.fieldByName("CONTA").asString(),
                    fr.fieldByName("DIGVERIF").asString(),
                    fr.fieldByName("TIPOCONTA").asString(),
                    fr.fieldByName("TIPO").asString(),
                    fr.fieldByName("FONTERECURSO").asString(),
                    fr.fieldByName("ERRO").asString(),
                    {}};
            // Null columns are left out of the map, so comparing whole maps also proves which
            // columns were never written. Rounding to two places makes a sum of 0.004 appear as
            // "0.00", still present because it is not null.
            for (const QString& c : RegistrosCruzados::ColunasValor())
                if (!fr.fieldByName(c).isNull())
                    l.valores[c] = fr.fieldByName(c).asDecimal().rounded(2).toString();
            ls.push_back(l);
        }
        return ls;
    }

    ds::ClientDataset gerarLnc_{"CdsGerarLnc"}, aux5_{"CdsAux5"}, aux6_{"CdsAux6"};
    // Declared after the datasets it is built on, so it is destroyed before them.
    std::unique_ptr<RegistrosCruzados> r_;
};

TEST_F(RegistrosTest, TheRegisterHasItsColumnsInOrderAndIsSavedEmptyAtCreation) {
    r_->Cria_Fontes_Recursos();
    const QString arquivo = r_->ArquivoFontesRecursos();
    ASSERT_TRUE(QFile::exists(arquivo));
    // A separate dataset loads the file, so the checks below concern what is on disk and not what
    // r_ holds in memory.
    ds::ClientDataset lido("lido");
    lido.loadFromFile(arquivo);
    QStringList nomes;
    for (const auto& d : lido.fieldDefs()) nomes << d.name;
    EXPECT_EQ(nomes, QStringList({"ORGAO", "UNIDADE", "BANCO", "AGENCIA", "CONTA", "DIGVERIF", "TIPOCONTA",
                                  "TIPO", "FONTERECURSO", "CTB", "AEX", "AOP", "ARE", "EXT", "REC", "TFR",
                                  "TRB", "OPS", "ERRO"}));
    EXPECT_EQ(lido.fieldByName("CTB").dataType(), ds::FieldType::Currency);
    EXPECT_EQ(lido.recordCount(), 0);
}

// Ten sums fall into three rows. Inflows of source 100000 give 1500.10 + 99.90 + 0.004 = 1600.004,
// which agrees with the CTB 1600 to the cent; outflows give 300 + 200 = 500 against 499.99, which
// does not.
TEST_F(RegistrosTest, WritersAddUpPerAccountSourceAndSideAndCtbIsCheckedToTheCent) {
    r_->Cria_Fontes_Recursos();
    // REC, EXT and TRB register inflows, OPS and TFR outflows of one account and source; the
    // account type and bank come in the forms each writer has them.
    r_->Soma_Fonte_Recurso("", "", "001", "1234", "000000012345", "6", "1", "100000", "ENT", "REC",
                           dec("1000.10"));
    r_->Soma_Fonte_Recurso("", "", "001", "1234", "000000012345", "6", "1", "100000", "ENT", "REC",
                           dec("500"));
    // Organ and unit are spelled out here, and bank "1", account "12345" and type "01" must be
    // brought to the same form as "001", "000000012345" and "1". Otherwise this sum would open a
    // fourth row and the inflows would miss 99.90.
    r_->Soma_Fonte_Recurso("02", "01", "1", "1234", "12345", "6", "01", "100000", "ENT", "EXT", dec("99.90"));
    // Less than half a cent: it leaves the inflow total at 1600.00 once rounded, yet it still
    // fills the TRB column.
    r_->Soma_Fonte_Recurso("", "", "001", "1234", "000000012345", "6", "1", "100000", "ENT", "TRB",
                           dec("0.004"));
    r_->Soma_Fonte_Recurso("", "", "001", "1234", "000000012345", "6", "1", "100000", "SAI", "OPS",
                           dec("300"));
    r_->Soma_Fonte_Recurso("", "", "001", "1234", "000000012345", "6", "1", "100000", "SAI", "TFR",
                           dec("200"));
    // Another source of the same account.
    r_->Soma_Fonte_Recurso("", "", "001", "1234", "000000012345", "6", "1", "101000", "ENT", "REC",
                           dec("10"));
    // CTB, written last, declares the movement: inflows match to the cent, outflows do not.
    r_->Soma_Fonte_Recurso("02", "01", "001", "1234", "000000012345", "6", "1", "100000", "ENT", "CTB",
                           dec("1600"));
    // One cent below the 500.00 of OPS and TFR, the smallest difference that must be reported.
    r_->Soma_Fonte_Recurso("02", "01", "001", "1234", "000000012345", "6", "1", "100000", "SAI", "CTB",
                           dec("499.99"));
    r_->Soma_Fonte_Recurso("02", "01", "001", "1234", "000000012345", "6", "1", "101000", "ENT", "CTB",
                           dec("10"));

    // The file follows the sums at most once a second; once written, what is on disk is the whole
    // register.
    r_->SalvaFontesRecursos();
    // Loaded after the explicit save, since sums made within a second of the previous write may
    // not be on disk yet.
    ds::ClientDataset lido("lido");
    lido.loadFromFile(r_->ArquivoFontesRecursos());
    const auto ls = linhas(lido);
    // Asserted and not just expected, because the checks below index rows 0 to 2.
    ASSERT_EQ(ls.size(), 3u);
    for (const auto& l : ls) {
        EXPECT_EQ(l.orgao, "02");
        EXPECT_EQ(l.unidade, "01");
        EXPECT_EQ(l.banco, "001");
        EXPECT_EQ(l.agencia, "1234");
        EXPECT_EQ(l.conta, "000000012345");
        EXPECT_EQ(l.dig, "6");
        EXPECT_EQ(l.tipoConta, "1");
    }
    EXPECT_EQ(ls[0].tipo, "ENT");
    EXPECT_EQ(ls[0].fonte, "100000");
    EXPECT_EQ(ls[0].valores, (std::map<QString, QString>{
                                 {"REC", "1500.10"}, {"EXT", "99.90"}, {"TRB", "0.00"}, {"CTB", "1600.00"}}));
    EXPECT_EQ(ls[0].erro, "");
    EXPECT_EQ(ls[1].tipo, "SAI");
    // The map has no inflow columns: the REC, EXT and TRB sums of the same account and source
    // belong to the ENT row.
    EXPECT_EQ(ls[1].valores,
              (std::map<QString, QString>{{"OPS", "300.00"}, {"TFR", "200.00"}, {"CTB", "499.99"}}));
    EXPECT_EQ(ls[1].erro, "ERRO");
    EXPECT_EQ(ls[2].fonte, "101000");
    EXPECT_EQ(ls[2].erro, "");

    // The end of the run finds the one divergent row.
    EXPECT_EQ(r_->Carrega_Erros_Saldos(), 1);
    // The count does not say which row diverged; after the call the current row of CdsFR is the
    // outflow one.
    EXPECT_EQ(r_->CdsFR.fieldByName("TIPO").asString(), "SAI");
}

// Each case puts 100 in one column and 100 in CTB on the same side. Where the column counts for
// that side the two agree; where it does not, the 100 is ignored, CTB stands against 0 and the row
// is marked.
TEST_F(RegistrosTest, PaymentOrdersCountOnTheOutflowSideAndTheirAnnulmentsOnTheInflowSide) {
    struct Caso {
        const char* tipo;
        const char* coluna;
        // True when the column is part of the total of that side, so that the row carries no
        // "ERRO".
        bool confere;
    };
    const Caso casos[] = {
        {"SAI", "OPS", true}, {"ENT", "OPS", false}, {"ENT", "AOP", true}, {"SAI", "AOP", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.coluna);
        // Starts each case with an empty register; rows left from a case on the other side would
        // break the count of one below.
        r_->Cria_Fontes_Recursos();
        r_->Soma_Fonte_Recurso("", "", "104", "0001", "000000000777", "0", "2", "100000", c.tipo, c.coluna,
                               dec("100"));
        r_->Soma_Fonte_Recurso("", "", "104", "0001", "000000000777", "0", "2", "100000", c.tipo, "CTB",
                               dec("100"));
        // With a single row there is no doubt which record the ERRO field is read from.
        ASSERT_EQ(r_->CdsFR.recordCount(), 1);
        EXPECT_EQ(r_->CdsFR.fieldByName("ERRO").asString(), c.confere ? "" : "ERRO");
    }
}

// Sums made within the second after the last write reach the file when the run reads it back and
// when the registers are destroyed.
TEST_F(RegistrosTest, TheFileHoldsEverySumWhenReadBackAndAfterTheRegisters) {
    r_->Cria_Fontes_Recursos();
    const QString arquivo = r_->ArquivoFontesRecursos();
    // Three quick sums, so that at least the later ones are likely to fall within the second in
    // which the file is not rewritten.
    for (int i = 0; i < 3; ++i)
        r_->Soma_Fonte_Recurso("", "", "104", "0001", "000000000777", "0", "2", "100000", "SAI", "OPS",
                               dec("100"));
    // The orders have no CTB amount yet, so 300 stands against nothing and the row counts as
    // divergent.
    EXPECT_EQ(r_->Carrega_Erros_Saldos(), 1);
    // All three sums are there after the read back; had the pending ones not been written first,
    // loading the file would have lost them.
    EXPECT_EQ(r_->CdsFR.fieldByName("OPS").asDecimal().rounded(2).toString(), "300.00");

    // Brings CTB level with the 300 of the orders. The mark is worked out again with each sum, so
    // the earlier "ERRO" has to disappear.
    r_->Soma_Fonte_Recurso("", "", "104", "0001", "000000000777", "0", "2", "100000", "SAI", "CTB",
                           dec("300"));
    // Destruction has to write what is still pending, as no save is called here. The path was
    // taken beforehand because r_ is null from this point.
    r_.reset();
    ds::ClientDataset lido("lido");
    lido.loadFromFile(arquivo);
    ASSERT_EQ(lido.recordCount(), 1);
    EXPECT_EQ(lido.fieldByName("CTB").asDecimal().rounded(2).toString(), "300.00");
    EXPECT_EQ(lido.fieldByName("ERRO").asString(), "");
}

TEST_F(RegistrosTest, WithoutEveryFileTickedNothingIsRegistered) {
    // Cleared before the register is created, so that neither the creation nor the sum may leave a
    // file, and the error count is 0 without one.
    r_->MarcarTodos = false;
    r_->Cria_Fontes_Recursos();
    r_->Soma_Fonte_Recurso("", "", "001", "1234", "000000012345", "6", "1", "100000", "ENT", "REC",
                           dec("10"));
    EXPECT_FALSE(QFile::exists(r_->ArquivoFontesRecursos()));
    EXPECT_EQ(r_->Carrega_Erros_Saldos(), 0);
}

// The other arguments are acceptable, so the exception can be put down to the column name "XYZ". A
// misspelt column must stop the writer and not drop its amount silently.
TEST_F(RegistrosTest, AnUnknownColumnIsAWriterFault) {
    r_->Cria_Fontes_Recursos();
    EXPECT_THROW(
        r_->Soma_Fonte_Recurso("", "", "001", "1234", "1", "6", "1", "100000", "ENT", "XYZ", dec("1")),
        std::invalid_argument);
}

// Criteria that begin with an integer or a text column's equality go through an index of the
// month's entries; they store the same keys, in the same order, as the walk with the filter
// (trailing blanks, letter case, quotes in the value and prefix patterns included).
TEST_F(RegistrosTest, EntryKeysThroughTheIndexAreThoseOfTheFilter) {
    gerarLnc_.addField(ds::FieldDef::make("PKEmp", ds::FieldType::Integer));
    gerarLnc_.addField(ds::FieldDef::make("OrdPgSeq", ds::FieldType::Integer));
    gerarLnc_.addField(ds::FieldDef::make("Evento", ds::FieldType::String, 10));
    gerarLnc_.addField(ds::FieldDef::make("Chave", ds::FieldType::String, 20));
    gerarLnc_.addField(ds::FieldDef::make("Sequencia", ds::FieldType::Integer));
    gerarLnc_.createDataSet();
    // The Sequencia values run 5, 1, 9, 3, 2, 4, 6, out of step with the order of appending, so
    // the stored list shows whether keys follow the dataset's order or a sorted one.
    gerarLnc_.appendRecord({7, 30, "3.R.004", "7.1", 5});
    gerarLnc_.appendRecord({7, QVariant(), "2.R.001", "7.2", 1});
    gerarLnc_.appendRecord({QVariant(), 30, "3.R.009", "8.1", 9});
    gerarLnc_.appendRecord({70, 30, "3.R.004", "70.1", 3});
    // The trailing blank in Evento and the Chave "7.12" put this row at the edge of both the
    // equality and the pattern criteria.
    gerarLnc_.appendRecord({7, 31, "3.R.004 ", "7.12", 2});
    gerarLnc_.appendRecord({8, 32, "3.r.004", "O'BRIEN", 4});
    gerarLnc_.appendRecord({9, 33, "", "o'brien  ", 6});
    // The OR criterion matters most for the index: the rows of Sequencia 9 and 3 match through
    // OrdPgSeq 30 alone, so a lookup by PKEmp 7 would lose them.
    const char* criterios[] = {
        " Evento = '3.R.004'",
        " Evento = '3.r.004' ",
        " Evento = '3.R.004 ' and Chave = '7.1'",
        " (Evento = '3.R.004') AND (PKEmp = '7')",
        " Evento = '3.R*'",
        " Chave = 'O''BRIEN'",
        " Chave = 'o''brien'",
        " Evento = ''",
        " Evento = '9.X.999'",
        " PKEmp = '7'",
        " PKEmp = '007' AND Evento like '3.R%' ",
        " (PKEmp = '7')  AND (Evento in ('3.R.004','3.R.009') )  AND (Chave  like '%7.1%') ",
        " OrdPgSeq = '30'",
        " OrdPgSeq = '-1'",
        " PKEmp = '7' OR OrdPgSeq = '30'",
        " PKEmp = '7' and Evento = '3.R.004'"};
    // Runs one criterion by either route and returns the stored Sequencia values joined by blanks,
    // in order. The keys are recreated each time, so nothing carries over from the previous run.
    auto chaves = [&](const char* criterio, bool porFiltro) {
        r_->Cria_Chave_Lnc();
        // A filter already set sends GravaLNC down the walk with the filter.
        gerarLnc_.setFilter(porFiltro ? "Sequencia > -100" : "");
        // The filter "Sequencia > -100" holds for all seven rows, so it changes the route taken
        // without hiding an entry.
        gerarLnc_.setFiltered(porFiltro);
        r_->GravaLNC(criterio, "10", "2");
        QStringList l;
        for (r_->CdsChaveLnc.first(); !r_->CdsChaveLnc.eof(); r_->CdsChaveLnc.next())
            l << r_->CdsChaveLnc.fieldByName("Sequencia").asString();
        return l.join(u' ').toStdString();
    };
    // GravaLNC cuts its key from the last written line, so a line must be set first; the two
    // characters asked for are "10".
    g_->UltimaLinha = "10XX";
    for (const char* c : criterios) EXPECT_EQ(chaves(c, false), chaves(c, true)) << c;
    // A fixed answer, because two routes that were wrong in the same way would still equal each
    // other. The rows with PKEmp 7 are 5, 1 and 2; 70 must not match.
    EXPECT_EQ(chaves(" PKEmp = '7'", false), "5 1 2");
}

// A stored key is the two-character number passed to GravaLNC followed by the first characters of
// UltimaLinha, as many as the last argument says. One criterion may match several entries, which
// then share the key.
TEST_F(RegistrosTest, EntryKeysAreStoredAfterEachLineAndFoundByTheLncWriter) {
    gerarLnc_.addField(ds::FieldDef::make("Receit", ds::FieldType::Integer));
    gerarLnc_.addField(ds::FieldDef::make("PKEmp", ds::FieldType::Integer));
    gerarLnc_.addField(ds::FieldDef::make("Conta", ds::FieldType::String, 12));
    gerarLnc_.addField(ds::FieldDef::make("Evento", ds::FieldType::String, 10));
    gerarLnc_.addField(ds::FieldDef::make("Sequencia", ds::FieldType::Integer));
    gerarLnc_.createDataSet();
    gerarLnc_.appendRecord({101, QVariant(), "", "1.R.001", 1});
    gerarLnc_.appendRecord({101, QVariant(), "", "1.R.002", 2});
    gerarLnc_.appendRecord({QVariant(), 7, "", "2.D.010", 3});
    gerarLnc_.appendRecord({QVariant(), QVariant(), "1001", "3.R.058", 4});
    // No criterion below matches this entry, so its lookup must answer "00" although the entry
    // exists.
    gerarLnc_.appendRecord({QVariant(), QVariant(), "", "9.X.999", 5});

    r_->Cria_Chave_Lnc();
    // REC writes its record 10 and keys the rubric's entries to its first 15 characters.
    g_->UltimaLinha = "100201172101020" + QString(20, '9') + "000001";
    // Keeps exactly "100201172101020"; the nines and the line number behind it are cut. Entries 1
    // and 2 both match and receive the same key.
    r_->GravaLNC(" Receit = '101'", "01", "15");
    // EMP keys its commitment to 33 characters; TRB to 58 with the account of the transfer.
    g_->UltimaLinha = "10" + QString(40, 'E');
    // 33 characters of the line are "10" and 31 of the 40 letters E.
    r_->GravaLNC(" PKEmp = '7'", "04", "33");
    g_->UltimaLinha = "11" + QString(70, 'T');
    r_->GravaLNC(" Conta   = '1001' and Evento = '3.R.058' ", "15", "58");
    // GravaLNC must leave the month's entries without a filter, or the next user of the dataset
    // would see just a part of them.
    EXPECT_FALSE(gerarLnc_.filtered());
    // Two entries for the receipt, one for the commitment and one for the transfer account.
    EXPECT_EQ(r_->CdsChaveLnc.recordCount(), 4);

    struct Caso {
        const char* sequencia;
        QString chave;
    };
    // Lookups go by number, so "03" finds entry 3. An entry without a key, an unknown number, an
    // empty text and a text that is no number all answer "00".
    const Caso casos[] = {
        {"1", "01" + QString("100201172101020")},
        {"2", "01" + QString("100201172101020")},
        {"03", "04" + QString("10") + QString(31, 'E')},  // the number as the LNC writer may write it
        {"4", "15" + QString("11") + QString(56, 'T')},
        {"5", "00"},
        {"99", "00"},
        {"", "00"},
        {"x", "00"},
    };
    for (const Caso& c : casos) {
        const QString chave = r_->Obter_Chave_Arquivo(c.sequencia);
        // Trimmed because a found key comes padded with blanks to 152 characters: the one of entry
        // 1 has 2 + 15 that matter. The answer "00" is not padded.
        EXPECT_EQ(chave.trimmed(), c.chave) << c.sequencia;
        if (chave != "00") {
            EXPECT_EQ(chave.size(), 152) << c.sequencia;
        }
    }

    // Saved and read back as the LNC writer leaves it.
    r_->Salva_Chave_Lnc();
    const QString arquivo = QDir(r_->PastaPrograma).filePath("CHAVE_LNC.XML");
    ASSERT_TRUE(QFile::exists(arquivo));
    // A second object with no keys of its own: what it finds can come just from the file.
    RegistrosCruzados outro(*g_, gerarLnc_, aux5_, aux6_);
    outro.CdsChaveLnc.loadFromFile(arquivo);
    EXPECT_EQ(outro.Obter_Chave_Arquivo("4").trimmed(), casos[3].chave);

    // A new run starts with no keys and without the old file.
    r_->Cria_Chave_Lnc();
    // Recreating the keys also deletes the saved file, so keys of an earlier run cannot be loaded
    // by mistake.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(r_->Obter_Chave_Arquivo("1"), "00");
}

// Here gerarLnc_ has no fields and is never opened. GravaLNC must then return quietly, storing
// nothing, and the lookup falls back to "00".
TEST_F(RegistrosTest, WithoutTheMonthsEntriesNoKeyIsStored) {
    r_->Cria_Chave_Lnc();
    g_->UltimaLinha = "10ABC";
    r_->GravaLNC(" Receit = '1'", "01", "15");
    EXPECT_EQ(r_->CdsChaveLnc.recordCount(), 0);
    EXPECT_EQ(r_->Obter_Chave_Arquivo("1"), "00");
}

// ---------------------------------------------------------------------------------------------
// plan actions against the budget

class AmpDspTest : public RegistrosTest {
  protected:
    // Prepares both sides of the comparison: the budget in a temporary database, read through the
    // auxiliary datasets, and a saved plan of two actions. The base SetUp must run first, as it
    // creates r_.
    void SetUp() override {
        RegistrosTest::SetUp();
        db_ = testsupport::TempDatabase::withSchema();
        provider_ = std::make_unique<ds::SqlProvider>(db_->connection());
        aux5_.setProvider(provider_.get());
        aux6_.setProvider(provider_.get());
        // Entities 1 and 3 share the code 2, which is organ "02" to the checks, so their budgets
        // of the same action add up: 600000 + 400000 = 1000000. The plan starts in 2014, the base
        // for working out which of its years applies.
        db::runScript(db_->connection(), QStringLiteral(R"(
            INSERT INTO TABEMPRESA (EMPRESA, CODAUDESP) VALUES (1, 2);
            INSERT INTO TABEMPRESA (EMPRESA, CODAUDESP) VALUES (3, 2);
            INSERT INTO DESORC (FICHA, EMPRESA, PROGRAMA, FUNCAO, SUBFUNCAO, PROJATIV, DOTAC)
              VALUES (1, 1, '0002', '04', '122', '2001', 600000.00);
            INSERT INTO DESORC (FICHA, EMPRESA, PROGRAMA, FUNCAO, SUBFUNCAO, PROJATIV, DOTAC)
              VALUES (2, 3, '0002', '04', '122', '2001', 400000.00);
            INSERT INTO DESORC (FICHA, EMPRESA, PROGRAMA, FUNCAO, SUBFUNCAO, PROJATIV, DOTAC)
              VALUES (3, 1, '0006', '15', '451', '1001', 250000.50);
            INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI) VALUES (1, 'PPA', 2014);
        )"),
                      "fixture");
        g_->ArquivoTXT = "DSP2015.TXT";
        g_->AnoExercicio = "2015";  // second year of the plan
        r_->Cria_AMP_DSP();
        // The four amounts are those of the plan's years 2014 to 2017. The second equals the joint
        // budget, and the fourth exceeds it by 200000.
        r_->Adiciona_Acao_AMP("0002", "02", "01", "04", "122", "2", "001", dec("900000"), dec("1000000"),
                              dec("1100000"), dec("1200000"));
        r_->Adiciona_Acao_AMP("0006", "02", "01", "15", "451", "1", "001", dec("0"), dec("250000.5"),
                              dec("0"), dec("0"));
        r_->Salva_AMP_DSP();
        // While this is false the plan counts as not loaded: each action is taken as existing and
        // no resources are compared.
        g_->AmpDspCarregado = true;
        // Comes after the save; closing earlier would leave nothing to write to the file that the
        // lookups depend on.
        r_->CdsAMP_DSP.close();  // the DSP writer reads the file back
    }
    std::unique_ptr<testsupport::TempDatabase> db_;
    // Built on the connection of db_ and declared after it, so it is destroyed first.
    std::unique_ptr<ds::SqlProvider> provider_;
};

TEST_F(AmpDspTest, ActionsOfThePlanAreFoundWhateverTheirZeros) {
    EXPECT_TRUE(r_->Existe_Acao_AMP("0002", "02", "01", "04", "122", "2", "001"));
    // The codes are compared as numbers, so "2" finds "0002" and "1" finds "001".
    EXPECT_TRUE(r_->Existe_Acao_AMP("2", "2", "1", "4", "122", "2", "1"));
    // Differs from the stored action in one code alone, 1 for 2, which is enough for no match.
    EXPECT_FALSE(r_->Existe_Acao_AMP("0002", "02", "01", "04", "122", "1", "001"));
    // A text that is not a number matches nothing; it must not be read as part of the search
    // condition, where it would match any row.
    EXPECT_FALSE(r_->Existe_Acao_AMP("0002 OR 1=1", "02", "01", "04", "122", "2", "001"));
    g_->AmpDspCarregado = false;
    // No such action was added, yet with the plan not loaded the answer is true, so that a run
    // without it reports no missing actions.
    EXPECT_TRUE(r_->Existe_Acao_AMP("9999", "99", "99", "99", "999", "9", "999"));
}

TEST_F(AmpDspTest, BudgetAgainstTheResourcesOfThePlanYear) {
    // Budget 600.000 + 400.000 of organ 2 against 1.000.000 of the second year: no row.
    r_->Confere_Recursos_AMP_DSP("0002", "02", "01", "04", "122", "2", "001");
    // The second-year amount 250000.5 equals the budget 250000.50, so the decimal part must
    // survive both the file and the database.
    r_->Confere_Recursos_AMP_DSP("0006", "02", "01", "15", "451", "1", "001");
    EXPECT_TRUE(logRows(*g_).empty());

    // Fourth year: 1.200.000 against 1.000.000.
    g_->AnoExercicio = "2017";
    // Set so that the log row can be traced to its line: it comes back as registro 12 below.
    g_->SequenciaLinha = 12;
    r_->Confere_Recursos_AMP_DSP("0002", "02", "01", "04", "122", "2", "001");
    auto rows = logRows(*g_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "ERRO");
    EXPECT_EQ(rows[0].tipoArquivo, "DSP2015.TXT");
    EXPECT_EQ(rows[0].arquivo, "Integridade entre os arquivos AMP e DSP");
    EXPECT_EQ(rows[0].registro, 12);
    EXPECT_EQ(rows[0].resolver, "Efetuar conferência no sistema entre Orçamento e PPA.");
    EXPECT_EQ(
        rows[0].descricao,
        QString::fromUtf8(
            "O somatório dos Recursos do DSP é diferente dos Recursos do 4º ano no AMP. ENT: 1, PROGR: 0002, "
            "ORG/UNID: 02, FUNÇÃO: 04, SUBFUNÇÃO: 122, NAT.AÇÃO: 2, PROJ.ATIV: 001. Valor AMP: 1.200.000,00 "
            "- "
            "Valor DSP: 1.000.000,00"));

    // A plan four or more years before the exercise compares with 0.
    g_->CriaLog();
    // 2018 is four years after 2014, past the last of the four amounts, so the year is shown as 0
    // and the plan side as 0,00 against the budget of 250000.50.
    g_->AnoExercicio = "2018";
    r_->Confere_Recursos_AMP_DSP("0006", "02", "01", "15", "451", "1", "001");
    rows = logRows(*g_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].descricao.contains("Recursos do 0º ano"));
    EXPECT_TRUE(rows[0].descricao.endsWith("Valor AMP: 0,00 - Valor DSP: 250.000,50"));

    // An action missing from the plan, or a plan not loaded in this run, checks nothing.
    g_->CriaLog();
    // Programme 0007 is not in the plan. This check stays silent, so a missing action is left to
    // Existe_Acao_AMP to tell.
    r_->Confere_Recursos_AMP_DSP("0007", "02", "01", "26", "782", "1", "001");
    g_->AmpDspCarregado = false;
    r_->Confere_Recursos_AMP_DSP("0002", "02", "01", "04", "122", "2", "001");
    EXPECT_TRUE(logRows(*g_).empty());
    // The auxiliary dataset is shared, so the check must leave it closed.
    EXPECT_FALSE(aux5_.active());
}

}  // namespace
