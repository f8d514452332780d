/*
 * Tests the chart-of-accounts correlation screen, the balance-sheet source mapping screen and the
 * plain functions behind them. The first tests call those functions without a window. The two
 * fixtures then fill database tables with a few known rows, open a real form on the data module,
 * drive it through its buttons and model, and compare three things: what the grid shows, what the
 * tables hold and which dialog boxes came up. Rows are seeded and read back through owner(), while
 * the form works through dm_->Conexao. Both fixtures destroy the form before the base teardown
 * runs, and rows must be seeded before abre() for the form to load them.
 */
#include "registration/plano_contas.h"

#include "app/screen_registry.h"
#include "export/tabelas_tce.h"
#include "motivos_recusa.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/db/db_error.h"
#include "registration/municipio.h"
#include "registration_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using ds::FieldDef;
using ds::FieldType;

// The court chart file with the rows given as (BALCO, BALCO_TCE), in the given (file) order.
void gravaPlano(const QString& pasta, const std::vector<std::pair<QString, QString>>& linhas) {
    ds::ClientDataset d;
    d.addField(FieldDef::make("BALCO", FieldType::String, 21));
    d.addField(FieldDef::make("BALCO_TCE", FieldType::String, 21));
    d.createDataSet();
    for (const auto& [balco, tce] : linhas) d.appendRecord({balco, tce});
    // Folds the appended rows into the base data before saving, so the file carries them as
    // ordinary records and not as pending inserts.
    d.mergeChangeLog();
    d.saveToFile(QDir(pasta).filePath(plano_tce::kArquivoPlano), ds::PacketFormat::Xml);
}

// ---------------------------------------------------------------- logic without widgets

// The court tables of our table tool are every table a screen or the export reads, with the
// fields each reader asks for; the organs and the chart are those of the demo municipality.
TEST(TabelasTceFerramenta, EveryTableAScreenOrTheExportReadsIsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tabelas_tce::GravaTabelasTce(dir.path());
    const std::pair<QString, QStringList> tabelas[] = {
        {tabelas_tce::kFontesRecursos, {"Codigo"}},
        {tabelas_tce::kFontesIndiretaFundos, {"Codigo"}},
        {tabelas_tce::kFuncao, {"Codigo"}},
        {tabelas_tce::kSubFuncao, {"Codigo"}},
        {tabelas_tce::kReceitas, {"CODIGO", "ESPECIFICACAO", "TIPO"}},
        {tabelas_tce::kValidaFonteRec, {"CODRE", "FONTEDADOS"}},
        {tabelas_tce::kMunicipioOrgaos, {"codMunicipio", "Municipio", "CodOrgao", "Tipo", "CodTipoOrgao"}},
        {tabelas_tce::kPlanoContas, {"BALCO", "BALCO_TCE"}}};
    for (const auto& [nome, campos] : tabelas) {
        ds::ClientDataset d(QStringLiteral("CdsTabela"));
        // EXPECT, not ASSERT, lets the loop go on after a bad table, so one run names each table
        // that fails to load or comes back empty.
        EXPECT_NO_THROW(tabelas_tce::CarregaTabela(d, dir.path(), nome, campos)) << nome.toStdString();
        EXPECT_GT(d.recordCount(), 0) << nome.toStdString();
    }

    const orgaos_municipio::ListaMunicipios municipios = orgaos_municipio::LeMunicipios(dir.path(), "9047");
    EXPECT_EQ(municipios.itens, QStringList({"9012 - VILA DAS PALMEIRAS", "9047 - SÃO JOÃO DO PIQUIRI"}));
    // The index of the municipality passed in: "9047" stands second in the list, after "9012",
    // hence 1.
    EXPECT_EQ(municipios.configurado, 1);

    ds::ClientDataset plano(QStringLiteral("CdsPlano"));
    plano_tce::AbrePlano(plano, dir.path());
    // Maps make the comparison independent of the row order in the file. A code repeated in the
    // file would collapse into one entry and not show here.
    std::map<QString, QString> lidas, esperadas;
    for (plano.first(); !plano.eof(); plano.next())
        lidas[plano.fieldByName("BALCO").asString()] = plano.fieldByName("BALCO_TCE").asString();
    // The demo chart correlates each account with itself, so the expected map has the same code as
    // key and as value.
    for (const auto& [codigo, titulo] : tabelas_tce::ContasPlanoTce()) esperadas[codigo] = codigo;
    EXPECT_EQ(lidas, esperadas);
    EXPECT_EQ(lidas.count("111110200"), 1u);  // the banks account of the demo's journal
}

TEST(PlanoTce, PrefixOfAnAccountCode) {
    // The prefix is the first nine characters with the trailing zeros dropped. "1110100001234" is
    // cut to "111010000" and then to "11101"; "12345" has no trailing zero and stays as it is,
    // while "1230" loses its last one. Zeros inside the code are kept.
    struct Caso {
        const char* conta;
        const char* prefixo;
    } casos[] = {
        {"111000000", "111"},
        {"111010000", "11101"},
        {"000000000", ""},           // covers every account
        {"1110100001234", "11101"},  // read as nine characters
        {"100000000000", "1"},
        {"12345", "12345"},  // shorter: taken whole
        {"1230", "123"},
        {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(plano_tce::ObterParametro(c.conta), c.prefixo) << c.conta;

    // Dots go from both codes before use: "1.1.1.0.1.00.00" becomes "111010000" and so the prefix
    // "11101", while the court code keeps all nine digits, "111110200".
    EXPECT_EQ(plano_tce::ComandoCorrelacao("1.1.1.0.1.00.00", "1.1.1.1.1.02.00"),
              "UPDATE CONPLA_TCE SET CODIGO_TCE = '111110200' WHERE BALCO LIKE '11101%'");
    // An all-zero account has an empty prefix, so the pattern is a bare '%' and the statement
    // reaches every row with a BALCO. The blanks around the court code are trimmed.
    EXPECT_EQ(plano_tce::ComandoCorrelacao("000000000", " 9 "),
              "UPDATE CONPLA_TCE SET CODIGO_TCE = '9' WHERE BALCO LIKE '%'");
}

TEST(PlanoTce, MonthOfTheEdit) {
    // A valid month comes back as two digits, "7" as "07". Anything outside 1 to 12, and blank
    // text, gives an empty string, which callers can take as "no month".
    struct Caso {
        const char* texto;
        const char* mes;
    } casos[] = {{"7", "07"}, {"07", "07"}, {"12", "12"}, {"1", "01"}, {"13", ""},
                 {"00", ""},  {"0", ""},    {"", ""},     {"  ", ""},  {"99", ""}};
    for (const Caso& c : casos) EXPECT_EQ(plano_tce::MesDoTexto(c.texto), c.mes) << c.texto;
}

TEST(BalancoFontes, LinesOfEachType) {
    const QStringList& a13 = balanco_fontes::LinhasAnexo13();
    const QStringList& a14 = balanco_fontes::LinhasAnexo14C();
    // These sizes are asserted because the fixed indexes below would run past the end of a shorter
    // list.
    ASSERT_EQ(a13.size(), 22);
    ASSERT_EQ(a14.size(), 28);
    EXPECT_EQ(a13.first(), QStringLiteral("ORDINÁRIA"));
    EXPECT_EQ(a14.first(), QStringLiteral("ORDINÁRIA"));
    EXPECT_EQ(a13[14], QStringLiteral("Convênios da União Para Para Programas de Combate à Fome"));
    EXPECT_EQ(a13.last(), QStringLiteral("Operações de Crédito - Finalidade Específica"));
    EXPECT_EQ(a14[2], QStringLiteral("12Transferências do FUNDEB 60%"));
    EXPECT_EQ(a14.last(), QStringLiteral("99Outras Destinações Vinculadas de Recursos"));
    // From the second line on, a two-digit code written straight before the description.
    for (int i = 1; i < a14.size(); ++i) {
        // The third character must not be a digit, so that the code can be cut off as exactly two
        // characters.
        EXPECT_TRUE(a14[i][0].isDigit() && a14[i][1].isDigit() && !a14[i][2].isDigit())
            << a14[i].toStdString();
        if (i > 1) {
            EXPECT_LT(a14[i - 1].left(2), a14[i].left(2));
        }
    }
    for (const QString& l : a13 + a14) EXPECT_LE(l.size(), 100);
    // Addresses are compared, not contents: Linhas must hand out the very list of the type by
    // reference, not a copy of it.
    EXPECT_EQ(&balanco_fontes::Linhas("ANEXO 13"), &a13);
    EXPECT_EQ(&balanco_fontes::Linhas("ANEXO 14C"), &a14);
    // An unknown type yields an empty list and does not raise, which is what a screen with no type
    // chosen relies on.
    EXPECT_TRUE(balanco_fontes::Linhas("").isEmpty());
}

TEST(Registro, BothScreensJoinTheMainWindow) {
    // The test registers nothing itself, so both class names must already be in the registry
    // through the linked code. The lookup is by string, and a renamed class has to keep its
    // registered name.
    EXPECT_TRUE(app::RegistroTelas::instancia().existe("TFrmPcasp"));
    EXPECT_TRUE(app::RegistroTelas::instancia().existe("TFrmConfigVinculo"));
}

// ---------------------------------------------------------------- TFrmPcasp

class PcaspTest : public RegistrationTest {
  protected:
    // The five accounts cover the states the tests need: the month as an empty string (row 0), as
    // NULL (rows 2 and 3) and filled (rows 1 and 4); the court code empty, already set ("OLD") and
    // NULL. The tests address rows by their position in BALCO order, so a new account here shifts
    // the row numbers they use.
    void SetUp() override {
        RegistrationTest::SetUp();
        conta("111010000001", "CAIXA", "", "");
        conta("111020000001", "BANCOS", "", "03");
        conta("112000000000", "CREDITOS", "", nullptr);
        conta("211010000000", "FORNECEDORES", "OLD", nullptr);
        conta("311000000000", "PATRIMONIO", nullptr, "11");
    }
    void TearDown() override {
        // The form was built on *dm_, so it must be gone before the base fixture takes its own
        // objects down.
        form_.reset();
        RegistrationTest::TearDown();
    }
    void conta(const char* balco, const char* titco, const char* codigo, const char* mes) {
        // A null pointer for codigo or mes is bound as an invalid QVariant and stored as NULL,
        // while "" is stored as an empty string. The month fill has to treat the two alike.
        owner().execute(
            "INSERT INTO CONPLA_TCE (BALCO, TIPO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES (?, 'A', ?, ?, ?)",
            {QString::fromLatin1(balco), QString::fromLatin1(titco),
             codigo ? QVariant(QString::fromLatin1(codigo)) : QVariant(),
             mes ? QVariant(QString::fromLatin1(mes)) : QVariant()});
    }
    void abre() {
        // On a second call the new form is fully built before the old one is destroyed, so both
        // exist for a moment. The last argument is the folder where the form looks for the chart
        // file.
        form_ = std::make_unique<TFrmPcasp>(*dm_, nullptr, tabelas_.path());
        form_->show();
    }
    // One column of CONPLA_TCE in BALCO order ("" for NULL).
    QStringList gravado(const char* coluna) {
        // Reads the table itself, not the form's dataset, so edits still waiting in the grid do
        // not show. The column name is put into the text because a parameter cannot stand for a
        // column.
        QStringList r;
        for (const auto& row :
             owner().queryAll(QStringLiteral("SELECT COALESCE(%1, '') FROM CONPLA_TCE ORDER BY "
                                             "BALCO")
                                  .arg(QString::fromLatin1(coluna))))
            r << row.value(0).toString();
        return r;
    }
    QStringList coluna(int c) {
        // Reads through the grid's model, so unlike gravado() it includes edits that are not saved
        // yet.
        QStringList r;
        for (int i = 0; i < form_->DsDados->rowCount(); ++i)
            r << form_->DsDados->data(form_->DsDados->index(i, c)).toString();
        return r;
    }
    void edita(int linha, int c, const QString& valor) {
        // A fatal failure here ends only this helper; the test that called it goes on, and its
        // later checks may fail as a consequence.
        ASSERT_TRUE(form_->DsDados->setData(form_->DsDados->index(linha, c), valor));
    }

    // Starts empty, so a test that does not call gravaPlano runs without a chart file.
    QTemporaryDir tabelas_;
    std::unique_ptr<TFrmPcasp> form_;
};

TEST_F(PcaspTest, OpensTheChartAndEditsOnlyTheCourtColumns) {
    abre();
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Correlação do PCASP - Subanexo XX"));
    EXPECT_EQ(form_->BtnConfirma->text(), "&Gravar");
    EXPECT_EQ(form_->BtnPadrao->text(), QStringLiteral("Padrão CódigoTCE"));
    EXPECT_FALSE(form_->Gauge->isVisible());
    EXPECT_EQ(coluna(0),
              QStringList({"111010000001", "111020000001", "112000000000", "211010000000", "311000000000"}));
    EXPECT_EQ(coluna(2).first(), "CAIXA");
    // Only columns 3 (court code) and 4 (month sent) may be typed in; the account's own columns
    // are read-only.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(bool(form_->DsDados->flags(form_->DsDados->index(0, c)) & Qt::ItemIsEditable), c >= 3) << c;

    // "Gravar" with nothing changed.
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    // Zero stands for a successful save, including one that had nothing to write; the failed save
    // further down leaves another value.
    EXPECT_EQ(ResultadoGravacao, 0);

    // Hand edits wait for "Gravar"; "Fechar" drops them.
    edita(0, 3, "111110100");
    edita(1, 4, "05");
    EXPECT_EQ(gravado("CODIGO_TCE")[0], "");
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->isVisible());
    // Read again after closing: neither the court code typed in row 0 nor the month typed in row 1
    // reached the table.
    EXPECT_EQ(gravado("CODIGO_TCE"), QStringList({"", "", "", "OLD", ""}));
    EXPECT_EQ(gravado("ENVIADO_TCE"), QStringList({"", "03", "", "", "11"}));

    abre();
    edita(0, 3, "111110100");
    edita(1, 4, "05");
    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(gravado("CODIGO_TCE"), QStringList({"111110100", "", "", "OLD", ""}));
    EXPECT_EQ(gravado("ENVIADO_TCE"), QStringList({"", "05", "", "", "11"}));
    // A save empties the change log and closes its transaction, so a following "Gravar" would not
    // send the same edits again.
    EXPECT_EQ(form_->CdsCon.changeCount(), 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_TRUE(form_->BtnFechar->isEnabled());
    EXPECT_EQ(form_->BtnFechar->text(), "&Fechar");
}

TEST_F(PcaspTest, AFailedSaveRollsBackAndKeepsTheEdits) {
    abre();
    // Two rows are edited but only the second one will conflict. If the first were written before
    // the failure, its "OLD" could come back only through the rollback.
    edita(3, 3, "211110100");
    edita(4, 3, "311110100");
    // Another user changes an edited account meanwhile: its row is no longer found.
    owner().execute("UPDATE CONPLA_TCE SET TITCO = 'OUTRO' WHERE BALCO = '311000000000'");
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    // One box: the save's own message with the reason.
    EXPECT_EQ(dialogs.last().text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    // The result must differ from zero, so code that looks at it after the screen is done can tell
    // the failure from a save.
    EXPECT_NE(ResultadoGravacao, 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(gravado("CODIGO_TCE"), QStringList({"", "", "", "OLD", ""}));  // nothing half-written
    // The edits stay pending in the dataset after the rollback, so what the user typed is not
    // lost.
    EXPECT_GT(form_->CdsCon.changeCount(), 0);
}

TEST_F(PcaspTest, DefaultCorrelationAppliesTheMostDetailedRowOfTheFile) {
    // Out of order in the file: the run goes by ascending BALCO all the same.
    gravaPlano(tabelas_.path(), {{"111010000", "1.1.1.1.1.02.00"},
                                 {"211000000", "2.1.1.1.1.01.00"},
                                 {"111000000", "1.1.1.1.1.01.00"},
                                 {"000000000", "9.9.9.9.9.99.99"}});
    abre();
    edita(0, 4, "02");  // a pending hand edit goes with the reload

    // The answer is set before the click because the box is opened and answered while the click is
    // still running.
    dialogs.answer(ui::mrNo);
    form_->BtnPadrao->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Configuração Inicial da Correlação com o Plano de Contas do Tribunal MS !\n"
                             "Confirma início de configuração padrão ?"));
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    EXPECT_EQ(dialogs.last().buttonCaptions().size(), 2);
    EXPECT_EQ(gravado("CODIGO_TCE"), QStringList({"", "", "", "OLD", ""}));

    dialogs.answer(ui::mrYes);
    form_->BtnPadrao->click();
    // One box from the refused run, then the confirmation and the closing message of this one.
    ASSERT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(dialogs.last().text, "Processo Finalizado !");
    EXPECT_FALSE(form_->Gauge->isVisible());
    // The gauge ends at 4, the number of rows in the chart file, not the number of accounts.
    EXPECT_EQ(form_->Gauge->value(), 4);
    // Sorted by BALCO, "000000000" first puts 999999999 on all five accounts. "111" then gives
    // rows 0 and 1 the code 111110100, "11101" overwrites row 0 with 111110200, and "211" replaces
    // "OLD" in row 3. Rows 2 and 4 match no narrower prefix. In file order the broad rows would
    // come last and wipe out the detailed ones.
    const QStringList esperado = {"111110200", "111110100", "999999999", "211110100", "999999999"};
    EXPECT_EQ(gravado("CODIGO_TCE"), esperado);  // written at once, no "Gravar"
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(coluna(3), esperado);  // the list reloaded
    EXPECT_EQ(coluna(4)[0], "");
    EXPECT_EQ(form_->CdsCon.changeCount(), 0);
}

TEST_F(PcaspTest, DefaultCorrelationWithoutTheFileRaisesAndChangesNothing) {
    abre();
    dialogs.answer(ui::mrYes);
    // The handler is called directly, not through click(), because an exception must not travel
    // through Qt's signal delivery.
    EXPECT_THROW(form_->BtnPadraoClick(), tabelas_tce::ErroTabelaTce);
    // The gauge must be hidden on the way out by exception too, not only at the normal end.
    EXPECT_FALSE(form_->Gauge->isVisible());
    EXPECT_EQ(gravado("CODIGO_TCE"), QStringList({"", "", "", "OLD", ""}));
}

TEST_F(PcaspTest, MonthFillGivesTheMonthToAccountsWithoutOne) {
    abre();
    // Blank, or out of range: nothing asked, nothing done.
    for (const char* mes : {"", "13", "00", "0"}) {
        form_->EdMes->setText(mes);
        form_->BtnOk->click();
    }
    EXPECT_EQ(dialogs.count(), 0u);
    // The last month tried was "0", which shows up as "00" although it was then turned down.
    EXPECT_EQ(form_->EdMes->text(), "00");  // rewritten as two digits before the range check
    EXPECT_EQ(form_->CdsCon.changeCount(), 0);

    form_->EdMes->setText("7");
    dialogs.answer(ui::mrNo);
    form_->BtnOk->click();
    // The text is normalised before the question is asked, so it stays "07" even though the answer
    // was No.
    EXPECT_EQ(form_->EdMes->text(), "07");
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Configuração do Mês de Inclusão do Plano de Contas para o TCE !\n"
                             "Processamento apenas para registros com o campo Enviado_Tce em branco!\n"
                             "Confirma início da configuração do Mês indicado ?"));
    EXPECT_EQ(form_->CdsCon.changeCount(), 0);

    dialogs.answer(ui::mrYes);
    form_->BtnOk->click();
    ASSERT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Processo Finalizado !\nApós Conferência Confirme Gravar !"));
    // Row 0 held an empty string and rows 2 and 3 held NULL; all three get "07". Rows 1 and 4
    // already had a month and keep "03" and "11".
    EXPECT_EQ(coluna(4), QStringList({"07", "03", "07", "07", "11"}));
    EXPECT_EQ(gravado("ENVIADO_TCE"), QStringList({"", "03", "", "", "11"}));  // nothing written yet

    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(gravado("ENVIADO_TCE"), QStringList({"07", "03", "07", "07", "11"}));
}

// A cell typed in the grid is stored as the court files will use it, or refused in one box naming
// the column, the cell keeping what it held: the month "01" to "12", the court code the nine
// digits of an account of the chart file.
TEST_F(PcaspTest, TypedMonthAndCourtCodeAreCheckedWhereTheyAreTyped) {
    // The two court codes are stored in different forms, one with dots and one without, since an
    // account must be recognised either way.
    gravaPlano(tabelas_.path(), {{"111000000", "1.1.1.1.1.01.00"}, {"211000000", "211110100"}});
    abre();
    const QString digiteMes = QStringLiteral(": digite um mês de 01 a 12, como 05.");
    const QString digiteConta = QStringLiteral(
        ": digite os 9 algarismos de uma conta do plano de contas do TCE, com ou sem pontos, como "
        "1.1.1.1.1.01.00.");
    const QString foraDoPlano = QStringLiteral(
        ": a conta não está no plano de contas do TCE (PLANO_CONTAS_MS.XML); digite uma conta dele.");
    struct Caso {
        int coluna;  // 3 "Código TCE", 4 "Enviado TCE"
        QString digitado;
        QString gravado;  // what the account then holds
        QString caixa;    // the refusal's box; empty: saved
    };
    // The cases run in order on row 1 and each starts from what the one before it saved, so they
    // cannot be reordered freely: "13", "00" and "X" leave "12" only because "12" was saved just
    // before. A month is padded on entry, but an accepted court code keeps its dots. "1111101" and
    // "1.1.1.1.1.01" have seven digits and "1111101000" has ten, so they fail on length;
    // "311110100" has nine but is not in the file, hence the other message. Empty text clears
    // either cell.
    const Caso casos[] = {
        {4, "5", "05", {}},
        {4, " 7", "07", {}},
        {4, "12", "12", {}},
        {4, "13", "12", QStringLiteral("O campo \"Enviado TCE\" não aceita \"13\"") + digiteMes},
        {4, "00", "12", QStringLiteral("O campo \"Enviado TCE\" não aceita \"00\"") + digiteMes},
        {4, "X", "12", QStringLiteral("O campo \"Enviado TCE\" não aceita \"X\"") + digiteMes},
        {4, "", "", {}},
        {3, "1.1.1.1.1.01.00", "1.1.1.1.1.01.00", {}},
        {3, "211110100", "211110100", {}},
        {3, "1111101", "211110100", QStringLiteral("O campo \"Código TCE\" não aceita \"1111101\"") + digiteConta},
        {3, "1.1.1.1.1.01", "211110100",
         QStringLiteral("O campo \"Código TCE\" não aceita \"1.1.1.1.1.01\"") + digiteConta},
        {3, "1111101000", "211110100",
         QStringLiteral("O campo \"Código TCE\" não aceita \"1111101000\"") + digiteConta},
        {3, "311110100", "211110100",
         QStringLiteral("O campo \"Código TCE\" não aceita \"311110100\"") + foraDoPlano},
        {3, "", "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        dialogs.clear();
        // Calls setData directly, not edita(), because a refusal is an expected result here and
        // must return false.
        const bool aceito = form_->DsDados->setData(form_->DsDados->index(1, c.coluna), c.digitado);
        EXPECT_EQ(aceito, c.caixa.isEmpty());
        if (!c.caixa.isEmpty()) {
            ASSERT_EQ(dialogs.count(), 1u);
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_EQ(dialogs.last().caption, QStringLiteral("Atenção"));
            EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
            EXPECT_EQ(coluna(c.coluna)[1], c.gravado);  // the cell keeps its value
            // Drops the refusal's box so that the count after "Gravar" sees the save's box alone.
            dialogs.clear();
        }
        // Saving also after a refusal shows that the rejected text left nothing behind for the
        // table. With no change pending the save still reports success.
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
        EXPECT_EQ(gravado(c.coluna == 3 ? "CODIGO_TCE" : "ENVIADO_TCE")[1], c.gravado);
    }

    // Without the chart file the nine digits alone are asked.
    QFile::remove(QDir(tabelas_.path()).filePath(plano_tce::kArquivoPlano));
    abre();
    // The same code was refused above while the file existed; now its nine digits are enough.
    edita(1, 3, "311110100");
    form_->BtnConfirma->click();
    EXPECT_EQ(gravado("CODIGO_TCE")[1], "311110100");

    // A value already stored out of its domain, not typed again, does not stop the row's other
    // edits; a stored month the rule reads ("5") goes as "05".
    owner().execute("UPDATE CONPLA_TCE SET ENVIADO_TCE = 'X', CODIGO_TCE = '1111101' WHERE BALCO = '111020000001'");
    owner().execute("UPDATE CONPLA_TCE SET ENVIADO_TCE = '5' WHERE BALCO = '112000000000'");
    abre();
    dialogs.clear();
    edita(1, 4, "X");  // the same text again
    // Only the court code of this row is edited, yet its stored month "5" is written back as "05"
    // by the same save.
    edita(2, 3, "111110100");
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(gravado("ENVIADO_TCE")[1], "X");
    EXPECT_EQ(gravado("CODIGO_TCE")[1], "1111101");
    EXPECT_EQ(gravado("ENVIADO_TCE")[2], "05");
    EXPECT_EQ(gravado("CODIGO_TCE")[2], "111110100");
}

// ---------------------------------------------------------------- TFrmConfigVinculo

class ConfigVinculoTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        // The list type is spelled out because a nested braced list has no type that the loop
        // could deduce.
        for (const auto& [codigo, desc] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"01", "ORDINARIOS"}, {"02", "SAUDE"}, {"03", "EDUCACAO"}, {"04", "ASSISTENCIA"}})
            owner().execute("INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC) VALUES (?, ?)",
                            {QString::fromLatin1(codigo), QString::fromLatin1(desc)});
        // The items give three listed sources, 1/01, 1/02 and 2/03. Source 2/04 exists only on an
        // extra-budget item and must stay out, and 1/01 occurs in both tables but may show up
        // once.
        ficha("RECDIS", 1, "N", "1", "01");
        ficha("RECDIS", 2, "N", "1", "02");
        ficha("RECDIS", 3, "S", "2", "04");   // extra-budget: not listed
        ficha("DESDIS", 10, "N", "1", "01");  // the same source as revenue item 1: listed once
        ficha("DESDIS", 11, "N", "2", "03");
        mapeia("ANEXO 13", "1", "01", "FUNDEB");
        mapeia("ANEXO 13", "9", "99", "SEM USO");  // no longer used: the save drops it
        // A row of the other type lets the tests see that saving one type leaves the other alone.
        mapeia("ANEXO 14C", "1", "01", "99Outras Destinações Vinculadas de Recursos");
    }
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }
    void ficha(const char* tabela, int ficha, const char* extra, const char* grupo, const char* codigo) {
        // The table name is placed in the text because it cannot be bound as a parameter; the
        // values are bound.
        owner().execute(
            QStringLiteral("INSERT INTO %1 (FICHA, EMPRESA, EXTRA, FONGRUPO, FONCODIGO) "
                           "VALUES (?, 1, ?, ?, ?)")
                .arg(QString::fromLatin1(tabela)),
            {ficha, QString::fromLatin1(extra), QString::fromLatin1(grupo), QString::fromLatin1(codigo)});
    }
    void mapeia(const char* tipo, const char* grupo, const char* codigo, const QString& linha) {
        // The line comes as a QString because it may hold accents, which a UTF-8 literal converts
        // correctly; fromLatin1 is used only for the plain ASCII keys.
        owner().execute(
            "INSERT INTO CADVINCULO_FR_BG_MS (BALANCO, FONGRUPO, FONCODIGO, VINCULO) VALUES (?, ?, ?, ?)",
            {QString::fromLatin1(tipo), QString::fromLatin1(grupo), QString::fromLatin1(codigo), linha});
    }
    void abre() {
        form_ = std::make_unique<TFrmConfigVinculo>(*dm_);
        form_->show();
    }
    // The stored mapping of a type: "group/code=line" in key order ("NULL" for a null line).
    QStringList gravado(const char* tipo) {
        // NULL gets a mark of its own so that it can be told from an empty line, which appears as
        // nothing after the "=".
        QStringList r;
        for (const auto& row :
             owner().queryAll("SELECT FONGRUPO, FONCODIGO, VINCULO FROM CADVINCULO_FR_BG_MS "
                              "WHERE BALANCO = ? ORDER BY 1, 2",
                              {QString::fromLatin1(tipo)}))
            r << row[0].toString() + "/" + row[1].toString() + "=" +
                     (row[2].isNull() ? QStringLiteral("NULL") : row[2].toString());
        return r;
    }
    QStringList grade() {
        QStringList r;
        for (int i = 0; i < form_->DsDados->rowCount(); ++i) {
            // One grid row reads "group/code description=line", for example "1/02 SAUDE=" for a
            // source that has no line yet.
            auto d = [&](int c) { return form_->DsDados->data(form_->DsDados->index(i, c)).toString(); };
            r << d(0) + "/" + d(1) + " " + d(2) + "=" + d(3);
        }
        return r;
    }
    void edita(int linha, const QString& valor) {
        // The edit always goes to column 3, the only editable one in this grid.
        ASSERT_TRUE(form_->DsDados->setData(form_->DsDados->index(linha, 3), valor));
    }

    std::unique_ptr<TFrmConfigVinculo> form_;
};

TEST_F(ConfigVinculoTest, ChoosingATypeListsTheSourcesWithTheirLines) {
    abre();
    EXPECT_EQ(form_->windowTitle(),
              QStringLiteral("Parametrizar Informação do Balanço com a Fonte de Recurso"));
    EXPECT_EQ(form_->ComboTipoBalanco->currentIndex(), -1);
    EXPECT_EQ(form_->ComboTipoBalanco->count(), 2);
    // Until a type is chosen the dataset stays closed, so the grid has no rows and nothing can be
    // edited.
    EXPECT_FALSE(form_->CdsFonte.active());
    EXPECT_EQ(form_->DsDados->rowCount(), 0);

    form_->ComboTipoBalanco->setCurrentText("ANEXO 13");
    // Choosing the type is enough to load the grid. The stored mapping 9/99 does not appear
    // because no revenue or expense item uses that source, and sources without a mapping are
    // listed with an empty line.
    EXPECT_EQ(grade(), QStringList({"1/01 ORDINARIOS=FUNDEB", "1/02 SAUDE=", "2/03 EDUCACAO="}));
    EXPECT_EQ(form_->linhasOferecidas(), balanco_fontes::LinhasAnexo13());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bool(form_->DsDados->flags(form_->DsDados->index(0, c)) & Qt::ItemIsEditable), c == 3) << c;

    form_->ComboTipoBalanco->setCurrentText("ANEXO 14C");
    EXPECT_EQ(grade(), QStringList({"1/01 ORDINARIOS=99Outras Destinações Vinculadas de Recursos",
                                    "1/02 SAUDE=", "2/03 EDUCACAO="}));
    EXPECT_EQ(form_->linhasOferecidas(), balanco_fontes::LinhasAnexo14C());

    // The line cell offers the type's list and takes typed text.
    QWidget* editor = form_->DBGrid1->itemDelegateForColumn(3)->createEditor(
        form_->DBGrid1->viewport(), QStyleOptionViewItem(), form_->DsDados->index(1, 3));
    // The delegate is driven by hand, creating the editor and later writing its text back through
    // setModelData, so no cell has to be opened in the view. The cast fails unless the editor is a
    // combo box.
    auto* combo = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 28);
    EXPECT_TRUE(combo->isEditable());
    combo->setEditText(QStringLiteral("Linha própria"));
    form_->DBGrid1->itemDelegateForColumn(3)->setModelData(combo, form_->DsDados,
                                                           form_->DsDados->index(1, 3));
    // No view opened this editor, so none will close it and the test deletes it.
    delete editor;
    EXPECT_EQ(grade()[1], QStringLiteral("1/02 SAUDE=Linha própria"));

    // Changing the type drops the unsaved edit.
    form_->ComboTipoBalanco->setCurrentText("ANEXO 13");
    // The type is switched away and back so that the sources are read again from the table.
    form_->ComboTipoBalanco->setCurrentText("ANEXO 14C");
    EXPECT_EQ(grade()[1], "1/02 SAUDE=");
    // The edit is dropped without a question to the user.
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(ConfigVinculoTest, GravarReplacesTheWholeMappingOfTheType) {
    abre();
    form_->ComboTipoBalanco->setCurrentText("ANEXO 13");
    edita(1, QStringLiteral("Recursos do Sistema Único de Saúde - SUS"));
    edita(2, QStringLiteral("Convênio d'água"));  // a quote is stored as typed
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    // The type's old rows are deleted and the grid's rows inserted in their place. That is why
    // 9/99, which the grid never listed, is gone, while 1/01 survives without having been edited.
    const QStringList esperado = {"1/01=FUNDEB",
                                  QStringLiteral("1/02=Recursos do Sistema Único de Saúde - SUS"),
                                  QStringLiteral("2/03=Convênio d'água")};
    EXPECT_EQ(gravado("ANEXO 13"), esperado);
    EXPECT_EQ(gravado("ANEXO 14C"), QStringList({"1/01=99Outras Destinações Vinculadas de Recursos"}));
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(form_->BtnFechar->text(), "&Fechar");
    // Reloaded from the table.
    EXPECT_EQ(form_->CdsFonte.changeCount(), 0);
    EXPECT_EQ(grade()[2], QStringLiteral("2/03 EDUCACAO=Convênio d'água"));

    // Saving again leaves the same rows; a source without a line is written with an empty one.
    form_->ComboTipoBalanco->setCurrentText("ANEXO 14C");
    form_->BtnConfirma->click();
    form_->ComboTipoBalanco->setCurrentText("ANEXO 13");
    form_->BtnConfirma->click();
    EXPECT_EQ(gravado("ANEXO 13"), esperado);
    // The lines are empty strings, not NULL, or they would read "1/02=NULL" here.
    EXPECT_EQ(gravado("ANEXO 14C"),
              QStringList({"1/01=99Outras Destinações Vinculadas de Recursos", "1/02=", "2/03="}));
}

TEST_F(ConfigVinculoTest, AFailedSaveKeepsThePreviousMapping) {
    abre();
    // Without a type the grid was never loaded: one box asks for the type and nothing is saved.
    EXPECT_NO_THROW(form_->BtnConfirma->click());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Escolha o Tipo de Balanço (ANEXO 13 ou ANEXO 14C) antes de gravar."));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The row 9/99 is the telling one: a save that had gone as far as deleting the old mapping
    // would have lost it.
    EXPECT_EQ(gravado("ANEXO 13"), QStringList({"1/01=FUNDEB", "9/99=SEM USO"}));
    EXPECT_EQ(gravado("ANEXO 14C"), QStringList({"1/01=99Outras Destinações Vinculadas de Recursos"}));
    EXPECT_TRUE(form_->isVisible());
    dialogs.clear();

    // A statement the database refuses, after the type's rows were deleted.
    owner().execute("CREATE EXCEPTION E_TESTE_VINCULO 'recusado'");
    // The trigger rejects only a row whose line is 'FALHA', so the delete and the other inserts go
    // through and the save breaks halfway. The exception has to be created first because the
    // trigger names it.
    owner().execute(
        "CREATE TRIGGER T_TESTE_VINCULO FOR CADVINCULO_FR_BG_MS BEFORE INSERT AS BEGIN "
        "IF (NEW.VINCULO = 'FALHA') THEN EXCEPTION E_TESTE_VINCULO; END");
    // The form's connection was opened before the trigger existed. Reconnecting makes sure that
    // its statements run with the trigger in place; no type is chosen yet, so no loaded grid is
    // affected.
    dm_->Conexao.disconnect();
    dm_->Conexao.connect();
    form_->ComboTipoBalanco->setCurrentText("ANEXO 13");
    edita(1, "FALHA");
    EXPECT_THROW(form_->BtnConfirmaClick(), db::DbError);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The rollback brings back the deleted rows as well, including 9/99, so the table holds
    // exactly what it held before the attempt.
    EXPECT_EQ(gravado("ANEXO 13"), QStringList({"1/01=FUNDEB", "9/99=SEM USO"}));
    EXPECT_EQ(dialogs.count(), 0u);  // the screen shows nothing of its own
}

}  // namespace
