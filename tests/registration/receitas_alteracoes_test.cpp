/*
 * Checks the rules for matching suite revenue codes to court codes, then drives the revenue
 * screen, its code picker and the budget-change screen as a user would. The widget-free cases call
 * the helpers directly on a small table written to a temporary folder. The screen fixtures seed
 * rows through `owner()`, open a form on `dm_`, and act on it by key, click or combo. Edits stay
 * pending in the form's dataset until Confirmar, so the tests compare that dataset with what
 * `owner()` reads from the database. Seeding has to come before `abre()`, because the forms load
 * their data when they open.
 */
#include "registration/receitas_alteracoes.h"

#include "app/screen_registry.h"
#include "data/suite_settings.h"
#include "export/tabelas_tce.h"
#include "motivos_recusa.h"
#include "registration_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ds::FieldDef;
using ds::FieldType;

// A court revenue table with summary and usable codes, the two refused codes among them.
void gravaTabelaReceitas(const QString& pasta) {
    ds::ClientDataset d;
    d.addField(FieldDef::make("CODIGO", FieldType::String, 15));
    d.addField(FieldDef::make("ESPECIFICACAO", FieldType::String, 100));
    d.addField(FieldDef::make("TIPO", FieldType::String, 10));
    d.createDataSet();
    const QString s = QStringLiteral("Sintética"), a = QStringLiteral("Analítica");
    d.appendRecord({"1112.00.00", QStringLiteral("IMPOSTOS SOBRE O PATRIMÔNIO"), s});
    d.appendRecord({"1112.02.00", "IPTU", a});
    d.appendRecord({"1112.04.31", "IMPOSTO DE RENDA RETIDO", a});
    // The description contains "1112" while the code does not, so a search for 1112 has to reach
    // this row through its description.
    d.appendRecord({"1721.01.02", "COTA-PARTE DO FPM - 1112", a});
    // This row and the next are marked "Analítica", so the type alone would let them through. They
    // are refused by their codes.
    d.appendRecord({"90000.00.00", QStringLiteral("DEDUÇÕES"), a});
    d.appendRecord({"91722.01.00", QStringLiteral("DEDUÇÃO DO ICMS"), a});
    // Folds the appended rows into the base data before saving, so the file holds plain records
    // and not a log of pending inserts.
    d.mergeChangeLog();
    d.saveToFile(QDir(pasta).filePath(tabelas_tce::kReceitas), ds::PacketFormat::Xml);
}

// ---------------------------------------------------------------- logic without widgets

TEST(ReceitasTce, CourtCodeOfASuiteCode) {
    QTemporaryDir dir;
    gravaTabelaReceitas(dir.path());
    ds::ClientDataset tabela;
    receitas_tce::AbreTabela(tabela, dir.path());
    // The court code is the suite code without its last three characters, kept only if the table
    // has it. "1112.04.31.07" becomes "1112.04.31" and is found; "1112.02.00.0" becomes
    // "1112.02.0" and is not. Input too short to cut, such as "00" or an empty string, gives an
    // empty result and no error.
    struct Caso {
        const char* codre;
        const char* esperado;
    } casos[] = {
        {"1112.02.00.00", "1112.02.00"},
        {"1112.04.31.07", "1112.04.31"},
        {"1112.02.00", ""},     // its first part "1112.02" is no court code
        {"1112.02.00.0", ""},   // the last three characters go, whatever they are
        {"9999.99.99.00", ""},  // not in the table
        {"00", ""},
        {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(receitas_tce::CodigoTce(tabela, c.codre), c.esperado) << c.codre;
    EXPECT_EQ(receitas_tce::SemPontos("91722.01.00"), "917220100");

    // A missing table names the file.
    QTemporaryDir vazio;
    // The folder exists but holds no table, so opening must throw the typed error that the revenue
    // screen turns into a message.
    ds::ClientDataset outra;
    EXPECT_THROW(receitas_tce::AbreTabela(outra, vazio.path()), tabelas_tce::ErroTabelaTce);
}

TEST(ReceitasTce, ChoiceRulesAndSearchFilter) {
    using receitas_tce::Escolha;
    // The type and the code are judged separately. The padded " 91722.01.00 " shows that
    // surrounding spaces are ignored, and "91722.01.01" shows that a refused code is matched whole
    // and not by prefix.
    EXPECT_EQ(receitas_tce::ValidaEscolha(QStringLiteral("Sintética"), "1112.00.00"), Escolha::Sintetica);
    EXPECT_EQ(receitas_tce::ValidaEscolha(QStringLiteral("Analítica"), " 91722.01.00 "), Escolha::Excluida);
    EXPECT_EQ(receitas_tce::ValidaEscolha(QStringLiteral("Analítica"), "90000.00.00"), Escolha::Excluida);
    EXPECT_EQ(receitas_tce::ValidaEscolha(QStringLiteral("Analítica"), "91722.01.01"), Escolha::Permitida);
    EXPECT_EQ(
        receitas_tce::MensagemExcluida("91722.01.00"),
        QStringLiteral("A Conta de Receita 91722.01.00 é uma conta sintética e não pode ser utilizada."));

    // Empty search text must give an empty filter, because clearing the picker's search box relies
    // on it to bring back the whole table.
    EXPECT_EQ(receitas_tce::FiltroPesquisa(""), "");
    EXPECT_EQ(receitas_tce::FiltroPesquisa("ab"),
              " (codigo Like '%ab%') or (UPPER(ESPECIFICACAO) LIKE '%AB%') ");
    // A quote is searched for, not taken as the end of the literal.
    EXPECT_EQ(receitas_tce::FiltroPesquisa("d'a"),
              " (codigo Like '%d''a%') or (UPPER(ESPECIFICACAO) LIKE '%D''A%') ");
}

// The picker's search finds a description by what was typed in either case, one character for one:
// "µ" finds "µ" (not a Greek letter that no literal can hold), "straß" finds "STRAßE" and "ss" does not.
TEST(ReceitasTce, TheSearchFilterMatchesEachCharacterAsTyped) {
    ds::ClientDataset d;
    d.addField(FieldDef::make("CODIGO", FieldType::String, 15));
    d.addField(FieldDef::make("ESPECIFICACAO", FieldType::String, 100));
    d.createDataSet();
    d.appendRecord({"1", QStringLiteral("µ GRAMA")});
    d.appendRecord({"2", QStringLiteral("STRAßE")});
    d.appendRecord({"3", QStringLiteral("ŠKODA Ÿ ƒ")});
    d.appendRecord({"4", QStringLiteral("CLASSE")});
    // "ƒ" and "Ƒ" are separate characters here: row 3 holds the first, so the second finds
    // nothing. Pairs such as "š" and "Š" or "ÿ" and "Ÿ" do match across case. "ss" finds only
    // CLASSE, because "ß" is not expanded.
    const struct {
        QString texto;
        QStringList codigos;
    } casos[] = {
        {QStringLiteral("µ"), {"1"}},       {QStringLiteral("straß"), {"2"}}, {QStringLiteral("ss"), {"4"}},
        {QStringLiteral("škoda ÿ"), {"3"}}, {QStringLiteral("ƒ"), {"3"}},     {QStringLiteral("Ƒ"), {}},
    };
    for (const auto& c : casos) {
        // The filter is replaced while filtering may still be on from the previous case, and the
        // loop below then walks only the rows that pass it.
        d.setFilter(receitas_tce::FiltroPesquisa(c.texto));
        d.setFiltered(true);
        QStringList codigos;
        for (d.first(); !d.eof(); d.next()) codigos << d.fieldByName("CODIGO").asString();
        EXPECT_EQ(codigos, c.codigos) << c.texto.toStdString();
    }
}

TEST(TiposAlteracao, SixteenTypesWithTheirDashes) {
    const QStringList& t = tipos_alteracao::Tipos();
    // Fatal on purpose: the checks below index up to 15 and would read past the end of a shorter
    // list.
    ASSERT_EQ(t.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(t[i].startsWith(QStringLiteral("%1 - ").arg(i + 1, 2, 10, QLatin1Char('0'))));
    // The dash matters because the whole text is what gets stored in TIPO_MS. Entries 01 and 15
    // use an en dash (U+2013), while entry 16 uses a plain hyphen in the same place, so making
    // them uniform would change stored values.
    EXPECT_EQ(t[0], QStringLiteral("01 - Suplementação \u2013 Superávit Financeiro"));
    EXPECT_EQ(t[14], QStringLiteral("15 - Transposição de Recursos \u2013 Anulação de Dotações"));
    EXPECT_EQ(t[15], QStringLiteral("16 - Suplementação - Nova Fonte de Recurso"));
    EXPECT_FALSE(t[8].contains(QChar(0x2013)));
}

TEST(Registro, BothScreensJoinTheMainWindow) {
    // The screens are looked up by string, so a name that does not match compiles without
    // complaint and shows up only at run time.
    EXPECT_TRUE(app::RegistroTelas::instancia().existe("TFrmConfigReceita"));
    EXPECT_TRUE(app::RegistroTelas::instancia().existe("TFrmDotacao"));
}

// ---------------------------------------------------------------- TFrmConfigReceita

class ConfigReceitaTest : public RegistrationTest {
  protected:
    // Items 10 and 12 have suite codes that lead to a court code. Item 11 does not:
    // "1999.99.99.00" is cut to "1999.99.99", which the table lacks. Item 90 shares item 10's code
    // but is extra-budget, so it shows whether the screen limits its list to EXTRA = 'N'.
    void SetUp() override {
        RegistrationTest::SetUp();
        gravaTabelaReceitas(tabelas_.path());
        owner().execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1112.02.00.00', 'IPTU')");
        owner().execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1112.04.31.01', 'IRRF')");
        owner().execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1999.99.99.00', 'OUTRAS')");
        item(10, "1112.02.00.00");
        item(11, "1999.99.99.00");
        item(12, "1112.04.31.01");
        owner().execute(
            "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (90, 1, 'S', '1112.02.00.00')");
    }
    // The form was built on `*dm_`, so it is destroyed before the base fixture cleans up.
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }
    void item(int ficha, const char* codre) {
        owner().execute("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (?, 1, 'N', ?)",
                        {ficha, QString::fromLatin1(codre)});
    }
    // The form gets no parent, so `form_` is its only owner. A second call builds the new form
    // before the old one is destroyed, which is why tests that reopen close the first one
    // beforehand.
    void abre() {
        form_ = std::make_unique<TFrmConfigReceita>(*dm_, nullptr, tabelas_.path());
        form_->show();
    }
    ds::ClientDataset& cds() { return form_->CdsConfigRec; }
    // COD_MS of an item as stored ("" for NULL).
    QString gravado(int ficha) {
        return owner().scalar("SELECT COALESCE(COD_MS, '') FROM RECDIS WHERE FICHA = ?", {ficha}).toString();
    }
    // The grid's text of a column, row by row.
    QStringList coluna(int c) {
        // Reads the display text from the model, so it shows what the user sees, pending edits
        // included. Column 0 is the court code, 1 the suite code, 2 its name and 3 the item
        // number.
        QStringList r;
        for (int i = 0; i < form_->DsDados->rowCount(); ++i)
            r << form_->DsDados->data(form_->DsDados->index(i, c)).toString();
        return r;
    }
    // Moves the dataset's current record, which is the one the Delete and F3 keys act on. A failed
    // assertion leaves only this helper, and the calling test carries on.
    void vaiPara(int ficha) { ASSERT_TRUE(cds().locate("FICHA", ficha)); }

    QTemporaryDir tabelas_;
    std::unique_ptr<TFrmConfigReceita> form_;
};

TEST_F(ConfigReceitaTest, OpeningProposesCourtCodesThatConfirmarStores) {
    abre();
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Configurar Rúbricas de Receita do Sistema"));
    EXPECT_EQ(form_->BtnConfirma->text(), "&Confirmar");
    // Budget items only, with the names of their suite codes; the codes proposed from the table.
    EXPECT_EQ(coluna(3), QStringList({"10", "11", "12"}));
    EXPECT_EQ(coluna(2), QStringList({"IPTU", "OUTRAS", "IRRF"}));
    // Proposals drop the dots: item 12 goes from "1112.04.31.01" to "1112.04.31" to "11120431".
    // Item 11 stays blank because its code has no match.
    EXPECT_EQ(coluna(0), QStringList({"11120200", "", "11120431"}));
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(gravado(10), "");  // nothing written before the save

    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    EXPECT_EQ(gravado(10), "11120200");
    EXPECT_EQ(gravado(11), "");
    EXPECT_EQ(gravado(12), "11120431");
    EXPECT_EQ(gravado(90), "");  // extra-budget items are not listed
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // Once an item has a code the proposal never runs again: a cleared code stays cleared.
    owner().execute("UPDATE RECDIS SET COD_MS = NULL WHERE FICHA = 12");
    form_->close();
    abre();
    // Item 10 is still coded, and one coded item is enough to stop the proposal for the whole
    // list. Otherwise item 12 would get its code back and count as a pending change.
    EXPECT_EQ(cds().changeCount(), 0);
    EXPECT_EQ(coluna(0), QStringList({"11120200", "", ""}));
}

TEST_F(ConfigReceitaTest, FecharDropsTheProposalsAndAMissingTableIsReported) {
    abre();
    EXPECT_GT(cds().changeCount(), 0);
    // Closing has to end a transaction the screen did not start itself, or it would stay open on
    // the shared connection.
    dm_->Conexao.startTransaction();  // left active by an earlier step
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(gravado(10), "");

    // Without the court table the list shows as stored, after the table's message.
    QFile::remove(QDir(tabelas_.path()).filePath(tabelas_tce::kReceitas));
    abre();
    // A count of one also shows that Fechar dropped the pending proposals without asking or
    // reporting anything.
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Atenção"));
    EXPECT_TRUE(dialogs.last().text.contains(tabelas_tce::kReceitas));
    EXPECT_EQ(cds().recordCount(), 3);
    EXPECT_EQ(cds().changeCount(), 0);
}

TEST_F(ConfigReceitaTest, DeleteKeyClearsACodeOnlyWhereThereIsOne) {
    owner().execute("UPDATE RECDIS SET COD_MS = '11120200' WHERE FICHA = 10");
    abre();
    EXPECT_EQ(cds().changeCount(), 0);  // one item coded: nothing proposed
    form_->DBGrid1->setFocus();

    vaiPara(11);
    // Item 11 has no code, so the key must not put the record into the change log. An empty edit
    // would otherwise be sent to the database on saving.
    QTest::keyClick(form_->DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(cds().changeCount(), 0);

    vaiPara(10);
    QTest::keyClick(form_->DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(cds().fieldByName("COD_MS").asString(), "");
    EXPECT_EQ(cds().changeCount(), 1);
    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(gravado(10), "");
}

// As the main window shows it: a maximised MDI child, minimised and restored by the user.
TEST_F(ConfigReceitaTest, MinimisingAndRestoringTheWindowKeepsTheChanges) {
    owner().execute("UPDATE RECDIS SET COD_MS = '11120200' WHERE FICHA = 10");
    QMdiArea area;
    form_ = std::make_unique<TFrmConfigReceita>(*dm_, nullptr, tabelas_.path());
    QMdiSubWindow* janela = area.addSubWindow(form_.get());
    // `addSubWindow` gives the form a Qt parent that would delete it, while `form_` owns it as
    // well. The guard is declared after `area`, so it runs first, even when an assertion returns
    // early, and the form is deleted once and leaves its parent before the area goes.
    const auto solta = qScopeGuard([this] { form_.reset(); });
    area.show();
    janela->showMaximized();
    form_->DBGrid1->setFocus();
    vaiPara(10);
    QTest::keyClick(form_->DBGrid1, Qt::Key_Delete);
    ASSERT_EQ(cds().changeCount(), 1);

    // Minimising hides the form and restoring shows it again, so loading tied to being shown must
    // not run a second time. The list now has no code left, which is exactly the state in which
    // opening would propose codes.
    janela->showMinimized();
    EXPECT_FALSE(form_->isVisible());
    janela->showMaximized();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(cds().changeCount(), 1);
    // A reload would bring "11120200" back for item 10, and a new proposal would also fill item
    // 12.
    EXPECT_EQ(coluna(0), QStringList({"", "", ""}));
    form_->BtnConfirma->click();
    EXPECT_EQ(gravado(10), "");
}

TEST_F(ConfigReceitaTest, AFailedSaveRollsBackAndKeepsTheChanges) {
    abre();
    // Another user codes item 10 meanwhile: its proposal no longer finds the row.
    owner().execute("UPDATE RECDIS SET COD_MS = '99999999' WHERE FICHA = 10");
    // The pending update of item 10 was built on the empty code read at opening, so it no longer
    // matches the row that now holds 99999999.
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);  // one box, with the reason
    EXPECT_EQ(dialogs.last().text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_NE(ResultadoGravacao, 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_GT(cds().changeCount(), 0);
    // Item 12's own update had no conflict. It is still missing from the database because one
    // refused row undoes the whole save.
    EXPECT_EQ(gravado(12), "");  // rolled back as a whole
}

TEST_F(ConfigReceitaTest, TitleClickOrdersByTheColumnAndSkipsTheNameColumn) {
    abre();
    // Emitting the header's signal directly stands in for a mouse click on the title.
    form_->DBGrid1->horizontalHeader()->sectionClicked(1);  // CODRE
    EXPECT_EQ(cds().indexFieldNames(), "CODRE");
    // By suite code the order is 1112.02.00.00, 1112.04.31.01, 1999.99.99.00, which puts item 12
    // ahead of item 11. Sorting also moves the cursor to the first record.
    EXPECT_EQ(coluna(3), QStringList({"10", "12", "11"}));
    EXPECT_EQ(cds().recNo(), 1);
    form_->DBGrid1->horizontalHeader()->sectionClicked(1);  // the same order again, no toggling
    EXPECT_EQ(coluna(3), QStringList({"10", "12", "11"}));
    // The name is not a field the dataset can sort by, so the click must leave the existing CODRE
    // order in place.
    form_->DBGrid1->horizontalHeader()->sectionClicked(2);  // the name: a lookup, no sorting
    EXPECT_EQ(cds().indexFieldNames(), "CODRE");
}

// ---------------------------------------------------------------- TFrmPesqReceitasTCE

class PesquisaReceitaTest : public ConfigReceitaTest {
  protected:
    // Coding item 10 before opening keeps the proposal from running, so the change count starts at
    // zero and any later change comes from the picker. Item 11 is left current because it is the
    // one that will receive the chosen code.
    void SetUp() override {
        ConfigReceitaTest::SetUp();
        owner().execute("UPDATE RECDIS SET COD_MS = '11120200' WHERE FICHA = 10");
        abre();
        form_->DBGrid1->setFocus();
        vaiPara(11);
        QTest::keyClick(form_->DBGrid1, Qt::Key_F3);
        ASSERT_EQ(pesquisas().size(), 1u);
        pesq_ = pesquisas().front();
    }
    // Pickers are children of the form, and Qt appends a new child at the end of the list, so
    // `front()` is the first one opened and `back()` the latest.
    std::vector<TFrmPesqReceitasTCE*> pesquisas() {
        std::vector<TFrmPesqReceitasTCE*> r;
        for (QObject* o : form_->children())
            if (auto* p = dynamic_cast<TFrmPesqReceitasTCE*>(o)) r.push_back(p);
        return r;
    }
    // Reads by record position, which counts from 1, and sees only the rows that pass the current
    // filter.
    QStringList codigos() {
        QStringList r;
        for (int i = 1; i <= pesq_->CdsPesqRec.recordCount(); ++i)
            r << pesq_->CdsPesqRec.valueAt(i, pesq_->CdsPesqRec.fieldIndex("CODIGO")).toString();
        return r;
    }
    // Return acts on the picker's current record, so the code has to be located before the key is
    // sent. It must be one the current filter still shows.
    void escolhe(const char* codigo) {
        ASSERT_TRUE(pesq_->CdsPesqRec.locate("CODIGO", QString::fromLatin1(codigo)));
        pesq_->DBREC->setFocus();
        QTest::keyClick(pesq_->DBREC, Qt::Key_Return);
    }
    // Not owned here: the form is the parent, and the picker is also deleted after a successful
    // choice. The pointer must not be used once that has happened.
    TFrmPesqReceitasTCE* pesq_ = nullptr;
};

TEST_F(PesquisaReceitaTest, SearchByCodeOrDescription) {
    EXPECT_TRUE(pesq_->isVisible());
    EXPECT_EQ(pesq_->windowTitle(), "Pesquisar Receitas TCE");
    EXPECT_EQ(pesq_->CdsPesqRec.recordCount(), 6);
    // Codes containing the text and descriptions containing it.
    pesq_->EdPesquisa->setText("1112");
    EXPECT_EQ(codigos(), QStringList({"1112.00.00", "1112.02.00", "1112.04.31", "1721.01.02"}));
    // Lower case finds descriptions in upper case.
    pesq_->EdPesquisa->setText(QStringLiteral("dedução"));
    // "DEDUÇÕES" is not found, since it does not contain "DEDUÇÃO"; accented letters are compared
    // as they are.
    EXPECT_EQ(codigos(), QStringList({"91722.01.00"}));
    pesq_->EdPesquisa->setText("iptu");
    EXPECT_EQ(codigos(), QStringList({"1112.02.00"}));
    // A quote is just a character of the search.
    pesq_->EdPesquisa->setText("d'x");
    EXPECT_EQ(pesq_->CdsPesqRec.recordCount(), 0);
    pesq_->EdPesquisa->clear();
    EXPECT_EQ(pesq_->CdsPesqRec.recordCount(), 6);
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(PesquisaReceitaTest, EnterTransfersOnlyUsableCodes) {
    struct Caso {
        const char* codigo;
        const char* caption;
        QString texto;
    } recusados[] = {
        {"1112.00.00", "", QStringLiteral("Somente Selecione Contas Analíticas. Processo Cancelado!")},
        {"91722.01.00", "ATENÇÃO",
         QStringLiteral("A Conta de Receita 91722.01.00 é uma conta sintética e não pode ser utilizada.")},
        {"90000.00.00", "ATENÇÃO",
         QStringLiteral("A Conta de Receita 90000.00.00 é uma conta sintética e não pode ser utilizada.")},
    };
    // A refusal leaves the picker open, so the same one serves all three cases. The dialogs are
    // cleared each time to make the count belong to a single case.
    for (const Caso& c : recusados) {
        dialogs.clear();
        escolhe(c.codigo);
        ASSERT_EQ(dialogs.count(), 1u) << c.codigo;
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(dialogs.last().text, c.texto);
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
        EXPECT_TRUE(pesq_->isVisible());
        EXPECT_EQ(cds().changeCount(), 0);
    }

    // A usable code goes, without dots, into the screen's current item; the picker closes.
    dialogs.clear();
    // `QPointer` turns null when the picker is destroyed, which the plain `pesq_` cannot show.
    QPointer<TFrmPesqReceitasTCE> aberto(pesq_);
    escolhe("1721.01.02");
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(cds().fieldByName("FICHA").asInteger(), 11);
    EXPECT_EQ(cds().fieldByName("COD_MS").asString(), "17210102");
    // Browse state means the edit was posted by the transfer itself, so Confirmar finds it in the
    // change log without further action by the user.
    EXPECT_EQ(cds().state(), ds::DatasetState::Browse);
    // Deferred deletion normally waits for the event loop, which is not running here, so the
    // pending delete events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberto.isNull());
    form_->BtnConfirma->click();
    EXPECT_EQ(gravado(11), "17210102");
}

TEST_F(PesquisaReceitaTest, EachF3OpensAnotherPickerAndEscClosesOne) {
    // A second F3 reaches the grid because an open picker does not block the screen, and each one
    // has its own state: Escape on the first leaves the second visible.
    QTest::keyClick(form_->DBGrid1, Qt::Key_F3);
    ASSERT_EQ(pesquisas().size(), 2u);
    QTest::keyClick(pesq_, Qt::Key_Escape);
    EXPECT_FALSE(pesq_->isVisible());
    EXPECT_TRUE(pesquisas().back()->isVisible());
    // Closing the screen closes its pickers.
    form_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pesquisas().empty());
}

// ---------------------------------------------------------------- TFrmDotacao

class DotacaoTest : public RegistrationTest {
  protected:
    // Each change outside the expected March list differs from it in one respect: 103 falls in
    // April, 104 belongs to entity 2 through item 6, and 105 is from 2024. If a condition is lost
    // from the query, the extra number tells which one.
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, PROGRAMA, FUNCAO, SUBFUNCAO, PROJATIV, CATEC) "
            "VALUES (5, 1, '0010', '04', '122', '2001', '3.3.90.39.00')");
        owner().execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, PROGRAMA, FUNCAO, SUBFUNCAO, PROJATIV, CATEC) "
            "VALUES (6, 2, '0001', '01', '031', '2002', '3.1.90.11.00')");
        mudanca(101, 5, "2025-03-10", "1500.25");
        mudanca(102, 5, "2025-03-20", "-200.00");
        mudanca(103, 5, "2025-04-02", "300.00");
        mudanca(104, 6, "2025-03-15", "50.00");
        mudanca(105, 5, "2024-03-15", "70.00");  // another fiscal year
    }
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }
    void mudanca(int nlanc, int ficha, const char* data, const char* valor) {
        owner().execute(
            "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR, DECRETO, IE) VALUES (?, ?, ?, ?, 7, 1)",
            {nlanc, ficha, QString::fromLatin1(data), QString::fromLatin1(valor)});
    }
    // Replaces the whole parameter file, section header included. The screen takes its starting
    // entity and month from it, so it must be written before `abre()`.
    void ini(const char* corpo) {
        QFile f(Retorna_Caminho("D") + "KAVROPARAM.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[KAVRO]\r\n") + corpo);
    }
    void abre() {
        form_ = std::make_unique<TFrmDotacao>(*dm_);
        form_->show();
    }
    ds::ClientDataset& cds() { return form_->CdsDes; }
    QStringList lancamentos() {
        QStringList r;
        for (int i = 0; i < form_->DsDados->rowCount(); ++i)
            r << form_->DsDados->data(form_->DsDados->index(i, 0)).toString();
        return r;
    }
    QString celula(int linha, int coluna) {
        return form_->DsDados->data(form_->DsDados->index(linha, coluna)).toString();
    }
    // Picks the type as the grid's list does, on the row of the change.
    void escolheTipo(int nlanc, int item) {
        ASSERT_TRUE(cds().locate("NLANC", nlanc));
        // `recNo()` counts from 1 and model rows from 0, hence the subtraction. Column 11 holds
        // the type of change.
        const QModelIndex celula = form_->DsDados->index(cds().recNo() - 1, 11);
        auto* delegado = form_->DBGrid1->itemDelegateForColumn(11);
        ASSERT_NE(delegado, nullptr);
        // The editor is created outside the view's own editing cycle, so the view will not delete
        // it and the test has to.
        std::unique_ptr<QWidget> editor(delegado->createEditor(form_->DBGrid1->viewport(), {}, celula));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 16);
        // Same order as a real edit: load the cell's value, change the selection, write it back.
        // Loading after `setCurrentIndex` would overwrite the choice.
        delegado->setEditorData(combo, celula);
        combo->setCurrentIndex(item);
        delegado->setModelData(combo, form_->DsDados, celula);
    }
    QString tipoGravado(int nlanc) {
        return owner().scalar("SELECT COALESCE(TIPO_MS, '') FROM DESALD WHERE NLANC = ?", {nlanc}).toString();
    }
    // Firebird keeps 0 in RDB$TRIGGER_INACTIVE for an active trigger, so the comparison turns the
    // flag round.
    bool gatilhoAtivo() {
        return owner()
                   .scalar(
                       "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                       "'TU_DESALD_SALDOFICHA'")
                   .toInt() == 0;
    }
    std::unique_ptr<TFrmDotacao> form_;
};

TEST_F(DotacaoTest, CombosChooseTheEntityAndMonthOfTheFiscalYear) {
    // Both saved values are list positions counted from 0, so COMBOMES=2 selects the third entry,
    // March, not February.
    ini("COMBOTIPOENT=0\r\nCOMBOMES=2\r\n");
    abre();
    EXPECT_EQ(form_->ComboEntidade->currentText(), "0001 - PREFEITURA MUNICIPAL");
    EXPECT_EQ(form_->ComboMes->currentText(), "03 - MARÇO");
    EXPECT_TRUE(form_->ComboMes->isEnabled());
    EXPECT_EQ(lancamentos(), QStringList({"101", "102"}));
    // The item's details come from its expense item; amounts and dates as the grid shows them.
    EXPECT_EQ(celula(0, 2), "0010");
    EXPECT_EQ(celula(0, 3), "04");
    EXPECT_EQ(celula(0, 4), "122");
    EXPECT_EQ(celula(0, 5), "2001");
    EXPECT_EQ(celula(0, 6), "3.3.90.39.00");
    EXPECT_EQ(celula(0, 9), "1.500,25");
    EXPECT_EQ(celula(0, 10), "10/03/2025");
    EXPECT_EQ(form_->DsDados->headerData(11, Qt::Horizontal).toString(), QStringLiteral("Tipo de Alteração"));

    form_->ComboMes->setCurrentIndex(3);
    EXPECT_EQ(lancamentos(), QStringList({"103"}));
    form_->ComboEntidade->setCurrentIndex(1);
    form_->ComboMes->setCurrentIndex(2);
    // Either combo reloads the list by itself. Entity 2 has one change in March, 104, which the
    // first entity's list must never show.
    EXPECT_EQ(lancamentos(), QStringList({"104"}));

    // A saved month beyond the list: the whole year of the entity.
    form_->close();
    ini("COMBOTIPOENT=0\r\nCOMBOMES=20\r\n");
    abre();
    EXPECT_EQ(form_->ComboMes->currentIndex(), -1);
    // Position 20 does not exist, so no month is selected and the month condition falls away. The
    // fiscal year still applies, which keeps 105 from 2024 out.
    EXPECT_EQ(lancamentos(), QStringList({"101", "102", "103"}));
}

TEST_F(DotacaoTest, GravarStoresTheTypesWithTheTriggerSwitchedOffAndOnAgain) {
    // A trigger that refuses every change of DESALD while it is active.
    owner().execute("ALTER TRIGGER TU_DESALD_SALDOFICHA AS BEGIN EXCEPTION E_SALDO_FICHA; END");
    ini("COMBOTIPOENT=0\r\nCOMBOMES=2\r\n");
    abre();
    escolheTipo(101, 0);
    escolheTipo(102, 15);
    EXPECT_EQ(tipoGravado(101), "");  // nothing written before Gravar

    // The trigger now raises an exception on any update, so this save can succeed only if the
    // trigger is inactive while the rows are written.
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "");
    EXPECT_EQ(tipoGravado(101), tipos_alteracao::Tipos()[0]);
    EXPECT_EQ(tipoGravado(102), "16 - Suplementação - Nova Fonte de Recurso");
    EXPECT_TRUE(gatilhoAtivo());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The list was read again, on the same entity and month.
    EXPECT_EQ(cds().changeCount(), 0);
    EXPECT_EQ(lancamentos(), QStringList({"101", "102"}));
    EXPECT_EQ(celula(1, 11), "16 - Suplementação - Nova Fonte de Recurso");
    // Confirms by behaviour what `gatilhoAtivo()` reads from the system table: the trigger is
    // refusing updates again. It also shows that the refusing body really was in force for this
    // test.
    EXPECT_ANY_THROW(owner().execute("UPDATE DESALD SET TIPO_MS = NULL WHERE NLANC = 101"));

    // Saving again without edits succeeds too.
    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_TRUE(gatilhoAtivo());
}

TEST_F(DotacaoTest, AFailedSaveRollsBackAndSwitchesTheTriggerOnAgain) {
    ini("COMBOTIPOENT=0\r\nCOMBOMES=2\r\n");
    abre();
    escolheTipo(101, 2);
    escolheTipo(102, 3);
    // Only DECRETO changes, not the type being edited, and the save is still refused. The update
    // therefore checks more of the row than its key, and a change to another column counts as a
    // conflict.
    owner().execute("UPDATE DESALD SET DECRETO = 8 WHERE NLANC = 102");  // another user
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);  // one box, with the reason
    EXPECT_EQ(dialogs.last().text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_TRUE(gatilhoAtivo());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(tipoGravado(101), "");  // no error is tolerated: nothing stays
    // Both edits stay pending, including the one on 101 that had no conflict, so the user loses no
    // work after the error.
    EXPECT_EQ(cds().changeCount(), 2);
}

TEST_F(DotacaoTest, WhenTheTriggerCannotBeSwitchedOffNothingIsApplied) {
    ini("COMBOTIPOENT=0\r\nCOMBOMES=2\r\n");
    abre();
    escolheTipo(101, 1);
    // Dropped after the form has opened, so the failure comes at the step that switches the
    // trigger off, before any row is sent.
    owner().execute("DROP TRIGGER TU_DESALD_SALDOFICHA");
    // Called directly and not through `click()`, because the exception has to reach the test and
    // Qt does not support throwing through signal delivery.
    EXPECT_ANY_THROW(form_->BtnConfirmaClick());
    EXPECT_EQ(tipoGravado(101), "");
    EXPECT_EQ(cds().changeCount(), 1);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

}  // namespace
