/*
 * Exercises the annex typing screens and their automatic filling against a real database: rows are
 * seeded with SQL, a fill function or a form is run, and the stored rows are read back with SQL.
 * The fixture seeds fichas, their empenhos and the liquidations whose sums the fill tests expect,
 * so changing one seeded amount shifts several expectations. The fill functions and forms work on
 * the data module, while seeding and checking go through owner(), so a value counts only once it
 * has reached the table. Form tests follow one path: Incluir, set the edits, confirm, then inspect
 * the recorded dialogs and the row. A form still editing after a refusal is closed through its
 * Fechar button or handler before the test moves on.
 */
#include "reports/digitacao.h"

#include "app/screen_registry.h"
#include "celulas_grade.h"
#include "common/conversion_error.h"
#include "data/data_module.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dg = digitacao;

// Entities 1 and 2 (fiscal year 2025) with liquidations of March and February:
//   ficha 10: education (function 12, type EF), own-regime employer account 3.1.91.13;
//   ficha 11: health (function 10, type SD), general-regime employer account 3.1.90.13;
//   ficha 12: extra-budget health item (staff retained and paid);
//   ficha 13: extra-budget item of balance account 218810102 (other insured staff);
//   ficha 20: entity 2, pension fund expenses by economic category (annex XXXII).
class DigitacaoTest : public RegistrationTest {
  protected:
    // The three tables are filled from the top down: DESDIS classifies a ficha, DESPES ties an
    // empenho to it by FICHA, and VIEWLIQ ties amounts to the empenho by PKEMP. A new scenario
    // needs a row in all three before it can add to an annex.
    void SetUp() override {
        RegistrationTest::SetUp();
        db::Connection& c = owner();
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FUNCAO, TIPO) VALUES (10, 1, 'N', '12', 'EF')");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FUNCAO, TIPO) VALUES (11, 1, 'N', '10', 'SD')");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, TIPO) VALUES (12, 1, 'S', 'SD')");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO_TCE) VALUES (13, 1, 'S', '218810102')");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FUNCAO) VALUES (20, 2, 'N', '09')");
        empenho(100, 10, "3.1.91.13.00");
        empenho(101, 11, "3.1.90.13.00");
        // The extra-budget empenhos carry an empty CATEC; what tells them apart is the EXTRA, TIPO
        // and BALCO_TCE of their ficha.
        empenho(102, 12, "");
        empenho(103, 13, "");
        empenho(200, 20, "3.1.90.01.00");
        empenho(201, 20, "3.1.90.05.00");
        empenho(202, 20, "3.3.90.39.00");
        empenho(203, 20, "9.9.99.99.00");
        // Each pair of amounts is liquidated, then paid. The month under test is March; the
        // February row of empenho 100 leaves 300 - 100 = 200 unpaid, which becomes the opening
        // balance for March.
        liquida(100, 1, "2025-03-10", "1000.00", "600.00");
        liquida(100, 2, "2025-02-10", "300.00", "100.00");
        liquida(101, 1, "2025-03-11", "500.00", "500.00");
        liquida(102, 1, "2025-03-12", "80.00", "80.00");
        liquida(103, 1, "2025-03-13", "50.00", "20.00");
        liquida(200, 1, "2025-03-05", "100.00", "0");
        liquida(200, 2, "2025-04-05", "999.00", "0");  // another month
        liquida(201, 1, "2025-03-06", "40.00", "0");
        liquida(202, 1, "2025-03-07", "25.00", "0");
        liquida(203, 1, "2025-03-08", "10.00", "0");
    }

    // The empenho date is fixed in January and its own amount is 0, so the non-zero sums the tests
    // expect can come only from the liquidations.
    void empenho(int pkemp, int ficha, const char* catec) {
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, CATEC) VALUES (?, ?, '2025-01-02', 0, ?)",
            {pkemp, ficha, QString::fromLatin1(catec)});
    }
    // The amounts go into the statement unquoted, as numeric literals, so they must be written
    // with a decimal point and never be empty. The date is placed between quotes by the template.
    void liquida(int pkemp, int numsub, const char* data, const char* vadem, const char* vapag) {
        owner().execute(
            QStringLiteral("INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, VAPAG) VALUES (%1, %2, '%3', "
                           "%4, %5)")
                .arg(pkemp)
                .arg(numsub)
                .arg(QString::fromLatin1(data), QString::fromLatin1(vadem), QString::fromLatin1(vapag)));
    }

    // Values of a row of a typed annex table as texts ("" for null); empty when there is none.
    QStringList linha(const QString& tabela, const QString& colunas, int entidade, const char* mes) {
        // The year is fixed at 2025 and the month is compared as text, so callers must pass "03",
        // not "3". Only the first matching row is returned; a duplicate would go unseen here,
        // which is why tests also check contagem.
        const auto rows =
            owner().queryAll(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ") + tabela +
                                 QStringLiteral(" WHERE ENTIDADE = ? AND MES = ? AND ANO = '2025'"),
                             {entidade, QString::fromLatin1(mes)});
        QStringList r;
        if (rows.empty()) return r;
        for (const QVariant& v : rows.front()) r << texto(v);
        return r;
    }
    static QString texto(const QVariant& v) {
        if (v.isNull() || !v.isValid()) return {};
        // canConvert alone would also accept other types that merely convert to a decimal. The
        // exact type test keeps those on the plain toString path, so an integer code reads "1"
        // while an amount keeps its two decimals, as in "200.00".
        if (v.canConvert<db::Decimal>() && v.metaType() == QMetaType::fromType<db::Decimal>())
            return v.value<db::Decimal>().toString();
        return v.toString();
    }
    // Counts the whole table, across entities, months and years, so an unexpected extra row
    // anywhere makes the check fail.
    int contagem(const QString& tabela) {
        return owner().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }
    // The 32 values of a group in the order 1..8 of the annex row.
    QStringList grupo(const char* tabela, const char* prefixo, int entidade, const char* mes) {
        QStringList colunas;
        // The prefix "ED" gives ED_VALOR1 to ED_VALOR8, so the returned list can be read as two
        // runs of four: opening, added, paid and closing for the employer part, then the same for
        // the staff part.
        for (int n = 1; n <= 8; ++n) colunas << QString::fromLatin1(prefixo) + "_VALOR" + QString::number(n);
        return linha(QString::fromLatin1(tabela), colunas.join(','), entidade, mes);
    }
};

// ---- automatic filling of annexes VII and VIII

TEST_F(DigitacaoTest, AnnexVIIRowIsComputedFromLiquidationsAndThePreviousMonth) {
    // The stored February row gives the opening balances where February's own difference is 0.
    owner().execute(
        "INSERT INTO NIVRA_ANX_VII (CODIGO, ENTIDADE, MES, ANO, ED_VALOR1, SA_VALOR1, SA_VALOR5, DE_VALOR5) "
        "VALUES (0, 1, '02', '2025', 999, 7, 15, 3)");

    // The month is given as "3" but the row is read back under "03", so this also covers the
    // padding. An opening balance comes from the previous month's liquidations when their
    // difference is not 0, and otherwise from the closing column of the stored row is not used:
    // the seeded VALOR1 and VALOR5 are what carry over.
    const dg::ResultadoPreenchimento r = dg::MontaDadosAnexos(*dm_, "VII", "1", "3");
    EXPECT_EQ(r.recusados, 0);
    // Education employer: February's 300 - 100 replaces the stored 999.
    EXPECT_EQ(grupo("NIVRA_ANX_VII", "ED", 1, "03"),
              QStringList({"200.00", "1000.00", "600.00", "600.00", "0.00", "0.00", "0.00", "0.00"}));
    // Health employer: ficha 11 is of the general regime's account; balance from the stored row.
    // Health staff: the extra-budget item retained 80 and paid 80.
    EXPECT_EQ(grupo("NIVRA_ANX_VII", "SA", 1, "03"),
              QStringList({"7.00", "0.00", "0.00", "7.00", "15.00", "80.00", "80.00", "15.00"}));
    // No seeded ficha feeds this group, and it must still hold zeros: linha would give "" for a
    // null column.
    EXPECT_EQ(grupo("NIVRA_ANX_VII", "FU", 1, "03"),
              QStringList({"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    // Ficha 13 feeds the staff half: the stored opening 3, plus 50 retained, less 20 paid, closes
    // at 33.
    EXPECT_EQ(grupo("NIVRA_ANX_VII", "DE", 1, "03"),
              QStringList({"0.00", "0.00", "0.00", "0.00", "3.00", "50.00", "20.00", "33.00"}));
    // The fill must leave the shared data module as a form expects to find it, with the data set
    // closed and no transaction left open.
    EXPECT_FALSE(dm_->CdsVII.active());
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // A second run rewrites the same row, typed values included; the February row stays.
    owner().execute("UPDATE NIVRA_ANX_VII SET ED_VALOR2 = 1, FU_VALOR3 = 5 WHERE MES = '03'");
    dg::MontaDadosAnexos(*dm_, "VII", "1", "03");
    // The two rows are February and March. An insert in place of an update on the second run would
    // give three.
    EXPECT_EQ(contagem("NIVRA_ANX_VII"), 2);
    EXPECT_EQ(linha("NIVRA_ANX_VII", "ED_VALOR2, FU_VALOR3", 1, "03"), QStringList({"1000.00", "0.00"}));
    // February's 999 was passed over in favour of the computed 200 but is not corrected: filling a
    // month writes that month's row only.
    EXPECT_EQ(linha("NIVRA_ANX_VII", "ED_VALOR1", 1, "02"), QStringList({"999.00"}));
}

TEST_F(DigitacaoTest, AnnexVIIIUsesTheGeneralRegimeAccountAndAnEmptyEntityRunsEveryEntity) {
    dg::MontaDadosAnexos(*dm_, "VIII", "", "03");
    // One row for each of entities 1 and 2; the second count shows that the annex name selects the
    // table written.
    EXPECT_EQ(contagem("NIVRA_ANX_VIII"), 2);
    EXPECT_EQ(contagem("NIVRA_ANX_VII"), 0);
    EXPECT_EQ(linha("NIVRA_ANX_VIII", "ED_VALOR2, SA_VALOR2, SA_VALOR3", 1, "03"),
              QStringList({"0.00", "500.00", "500.00"}));
    // Entity 2 has no amounts for these groups, yet it gets a row of zeros instead of being
    // skipped.
    EXPECT_EQ(linha("NIVRA_ANX_VIII", "SA_VALOR6, DE_VALOR6", 2, "03"), QStringList({"0.00", "0.00"}));
    // January looks back to December of the previous year: nothing there.
    dg::MontaDadosAnexos(*dm_, "VIII", "1", "1");
    EXPECT_EQ(grupo("NIVRA_ANX_VIII", "ED", 1, "01"),
              QStringList({"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
}

TEST_F(DigitacaoTest, AutomaticFillingRejectsAnEntityThatIsNoNumberAndFailsOnABadMonth) {
    // The entity must be a number as a whole: text that merely starts with a valid one is refused
    // with a conversion error and no row is written.
    EXPECT_THROW(dg::MontaDadosAnexos(*dm_, "VII", "1 OR 1=1", "03"), ConversionError);
    EXPECT_THROW(dg::PreencheAutomaticoXXXII(*dm_, "1;", "03"), ConversionError);
    // Month 13 passes the entity check and fails later, so the test fixes only that it throws, not
    // the exception type.
    EXPECT_ANY_THROW(dg::PreencheAutomaticoXXXII(*dm_, "2", "13"));
    // The failed fill may leave the data set open with unsaved changes. They are dropped here so
    // that they do not linger in the shared data module.
    if (dm_->CdsXXXII.active() && dm_->CdsXXXII.changeCount() > 0) dm_->CdsXXXII.cancelUpdates();
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(contagem("NIVRA_ANX_VII") + contagem("NIVRA_ANX_XXXII"), 0);
    // The data module's entity list keeps its own query.
    EXPECT_TRUE(dm_->CdsEntidade.commandText().isEmpty());
}

// ---- annex XXXII and the numbering of annex XXXI

TEST_F(DigitacaoTest, AnnexXXXIIFillsTheFourCategoriesInsertingOrUpdatingTheMonthRow) {
    dg::PreencheAutomaticoXXXII(*dm_, "2", "3");
    EXPECT_EQ(linha("NIVRA_ANX_XXXII", "VL_PROV, VL_OUTR, VL_DADM, VL_DAPL", 2, "03"),
              QStringList({"100.00", "40.00", "25.00", "10.00"}));
    // Entity 1 has only administration expenses: zeros elsewhere.
    dg::PreencheAutomaticoXXXII(*dm_, "1", "03");
    // The 1500 is 1000 + 500 from fichas 10 and 11; the 80 and 50 of the extra-budget fichas 12
    // and 13 stay out.
    EXPECT_EQ(linha("NIVRA_ANX_XXXII", "VL_PROV, VL_OUTR, VL_DADM, VL_DAPL", 1, "03"),
              QStringList({"0.00", "0.00", "1500.00", "0.00"}));  // the RPPS contributions of ficha 10 and 11
    // Spoils two stored amounts so that the next run has something to restore, which proves that
    // an existing month row is updated.
    owner().execute("UPDATE NIVRA_ANX_XXXII SET VL_PROV = 1, VL_DAPL = 2 WHERE ENTIDADE = 2");
    dg::PreencheAutomaticoXXXII(*dm_, "2", "03");
    dg::PreencheAutomaticoXXXII(*dm_, "77", "03");  // no such entity: nothing
    // Still one row per entity: the repeated run added none, and neither did entity 77.
    EXPECT_EQ(contagem("NIVRA_ANX_XXXII"), 2);
    EXPECT_EQ(linha("NIVRA_ANX_XXXII", "VL_PROV, VL_DAPL", 2, "03"), QStringList({"100.00", "10.00"}));
}

TEST_F(DigitacaoTest, AnnexXXXINumbersRowsFromTheStoredOnes) {
    // With no stored rows the numbering starts at 1, and the number comes back as text.
    EXPECT_EQ(dg::ProximoCodigoXXXI(*dm_), "1");
    TFrmDigXXXI form(*dm_);
    form.show();
    form.BtnIncluir->click();
    EXPECT_EQ(form.Dados().fieldByName("CODIGO").asInteger(), 1);
    form.BtnFechar->click();  // cancel: the number is proposed again
    form.BtnIncluir->click();
    // Cancelling uses up no number, because the proposal is worked out from stored rows and the
    // first one was never saved.
    EXPECT_EQ(form.Dados().fieldByName("CODIGO").asInteger(), 1);
    // DBEdit1 holds the month and DBEdit2 the entity, hence the row is read back for entity 2 in
    // month "04".
    form.DBEdit1->setText("4");
    form.DBEdit2->setText("2");
    // Amounts are typed with a decimal comma; "12,5" is stored as 12.50.
    form.edit("VALOR_TOTAL")->setText("12,5");
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(linha("KAVRO_ANX_XXXI", "CODIGO, VALOR_TOTAL", 2, "04"), QStringList({"1", "12.50"}));
    form.BtnIncluir->click();
    // Once row 1 is stored, the next insert proposes 2.
    EXPECT_EQ(form.Dados().fieldByName("CODIGO").asInteger(), 2);
    form.BtnFechar->click();
}

// ---- the forms

TEST_F(DigitacaoTest, EveryFormIsAScreenOfTheMainWindow) {
    for (const char* classe :
         {"TFrmDigVII", "TFrmDigVIII", "TFrmDigXXIV", "TFrmDigXXV", "TFrmDigXXIX", "TFrmDigXXX",
          "TFrmDigXXXI", "TFrmDigXXXII", "TFrmDigXXXIII", "TFrmDigXXXIV"}) {
        // The screen is looked up by class name, so a form that is not registered fails here by
        // name before anything is created.
        ASSERT_TRUE(app::RegistroTelas::instancia().existe(classe)) << classe;
        // Created without a parent, so the test owns the widget and the unique_ptr destroys it at
        // the end of each pass.
        std::unique_ptr<QWidget> tela(app::RegistroTelas::instancia().cria(classe, nullptr));
        auto* form = qobject_cast<TFrmDigAnexo*>(tela.get());
        ASSERT_NE(form, nullptr) << classe;
        EXPECT_EQ(form->windowTitle(), "VOD - ID");
        EXPECT_TRUE(form->Panel1->text().startsWith(QString::fromUtf8("Digitação do Anexo "))) << classe;
    }
}

TEST_F(DigitacaoTest, SavingAMonthFormWritesTheYearAndATwoDigitMonth) {
    struct {
        const char* mes;
        const char* gravado;
    } casos[] = {{"7", "07"}, {"12", "12"}};
    // The two cases cover a month that needs padding and one that already has two digits. Each
    // uses a new form, so no state carries over.
    for (const auto& c : casos) {
        TFrmDigXXXIII form(*dm_);
        form.show();
        form.BtnIncluir->click();
        form.DBEdit1->setText(c.mes);
        form.DBEdit2->setText("1");
        form.edit("VL_PREF")->setText("1234,56");
        form.BtnConfirma->click();
        EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
        // The lookup uses the padded month: a row stored as "7" would not be found and the list
        // would come back empty.
        EXPECT_EQ(linha("NIVRA_ANX_XXXIII", "VL_PREF", 1, c.gravado), QStringList({"1234.56"})) << c.mes;
        EXPECT_FALSE(form.emEdicao());
        // The saved row is read back: it can be changed at once.
        form.BtnAlterar->click();
        form.edit("VL_PREF")->setText("1");
        form.BtnConfirma->click();
        EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(linha("NIVRA_ANX_XXXIII", "VL_PREF", 1, c.gravado), QStringList({"1.00"})) << c.mes;
    }
    // One row per month, although each was saved twice: the second save changed the row instead of
    // adding another.
    EXPECT_EQ(contagem("NIVRA_ANX_XXXIII"), 2);
}

// The annexes select their rows by the month as text ("WHERE MES = '05'"): a month outside "01"
// to "12" is refused in one box naming the field, on saving and on the automatic filling, nothing
// stored and the form still editing; the month saved is the one the annex of that month reads.
TEST_F(DigitacaoTest, AMonthOutsideTheYearIsRefusedWhereItIsTyped) {
    // The accepted case runs first and leaves the single row that the later counts rely on; the
    // refused ones must not add to it.
    struct Caso {
        const char* digitado;
        const char* gravado;  // nullptr: refused
    };
    const Caso casos[] = {{"5", "05"}, {"13", nullptr}, {"00", nullptr}, {"99", nullptr}, {"0", nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        TFrmDigXXXIII form(*dm_);
        form.show();
        form.BtnIncluir->click();
        form.DBEdit1->setText(c.digitado);
        form.DBEdit2->setText("1");
        form.edit("VL_PREF")->setText("10");
        dialogs.clear();
        form.BtnConfirma->click();
        if (c.gravado) {
            EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
            EXPECT_FALSE(form.emEdicao());
            EXPECT_EQ(linha("NIVRA_ANX_XXXIII", "VL_PREF", 1, c.gravado), QStringList({"10.00"}));
        } else {
            ASSERT_EQ(dialogs.count(), 1u);
            // The message quotes the month as typed, so "0" is reported as "0" and not as "00".
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8("O campo \"Mês\" não aceita \"") + c.digitado +
                                               QString::fromUtf8("\": digite um mês de 01 a 12, como 05."));
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_TRUE(form.emEdicao());
            // The refused form is still inserting; closing it drops the pending row before the
            // next case opens its own form.
            form.BtnFecharClick();
        }
    }
    EXPECT_EQ(contagem("NIVRA_ANX_XXXIII"), 1);
    EXPECT_EQ(owner().scalar("SELECT MES FROM NIVRA_ANX_XXXIII").toString(), "05");

    // The automatic filling of annex VII with month 13: the box, nothing filled.
    TFrmDigVII form(*dm_);
    form.show();
    form.BtnIncluir->click();
    form.DBEdit1->setText("13");
    form.DBEdit2->setText("1");
    dialogs.clear();
    // The button is pressed while the form is already inserting, so the typed month is what gets
    // checked, and the refusal must come before any row of the annex is written.
    form.BtnPreencheAuto->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("O campo \"Mês\" não aceita \"13\": digite um mês de 01 a 12, como 05."));
    EXPECT_EQ(contagem("NIVRA_ANX_VII"), 0);
    form.BtnFecharClick();
}

TEST_F(DigitacaoTest, RequiredFieldsAreCheckedInOrder) {
    struct Caso {
        const char* entidade;
        const char* lei;
        const char* data;
        const char* vigencia;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"", "L1", "01/03/2025", "01/03/2026", "10", "Campo Entidade Obrigatório!"},
        {"1", " ", "01/03/2025", "01/03/2026", "10", "Campo Lei Obrigatório!"},
        {"1", "L1", "", "01/03/2026", "10", "Campo Data da Lei Obrigatório!"},
        {"1", "L1", "01/03/2025", "", "10", "Campo Vigência Obrigatório!"},
        {"1", "L1", "01/03/2025", "01/03/2026", "10", "Campo Segmento Obrigatório!"},
    };
    // Each case fills the fields ahead of the one it leaves out, so exactly one message is
    // expected. A law made of a single space counts as empty. The last case fills all five listed
    // fields and trips on the segment, which this loop never sets.
    for (const Caso& c : casos) {
        TFrmDigXXIV form(*dm_);
        form.show();
        form.BtnIncluir->click();
        form.DBEdit2->setText(c.entidade);
        form.edit("LEI")->setText(c.lei);
        form.edit("DATA")->setText(c.data);
        form.edit("VIGENCIA")->setText(c.vigencia);
        form.edit("VALOR")->setText(c.valor);
        dialogs.clear();
        // Calls the handler directly instead of clicking the button, so the check itself is tested
        // whatever the state of the button.
        form.BtnConfirmaClick();
        ASSERT_EQ(dialogs.count(), 1u) << c.mensagem;
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        EXPECT_TRUE(form.emEdicao());
        form.BtnFecharClick();
    }
    // Month forms check the month first.
    TFrmDigXXXIV form(*dm_);
    form.show();
    form.BtnIncluir->click();
    dialogs.clear();
    // Nothing is filled, so the entity is missing too; the single message about the month shows
    // that it is checked first and that checking stops there.
    form.BtnConfirmaClick();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Campo Mês Obrigatório!"));
    form.BtnFecharClick();

    // A complete annex XXIV row is saved without a month.
    TFrmDigXXIV xxiv(*dm_);
    xxiv.show();
    xxiv.BtnIncluir->click();
    xxiv.DBEdit2->setText("2");
    // The first element fixes the pair type, and the bare braces after it convert to that type.
    for (auto [campo, valor] : {std::pair{"LEI", "L9"},
                                {"DATA", "05/03/2025"},
                                {"VIGENCIA", "31/12/2025"},
                                {"SEGMENTO", "COMERCIO"},
                                {"VALOR", "99,9"},
                                {"TIPOBENEFICIO", "ISENCAO"},
                                {"FINALIDADE", "FOMENTO"}})
        xxiv.edit(campo)->setText(valor);
    dialogs.clear();
    xxiv.BtnConfirma->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(texto(owner().scalar("SELECT VALOR FROM NIVRA_ANX_XXIV WHERE LEI = 'L9'")), "99.90");
}

// An amount holds what its column declares (NUMERIC(15,2)): one past it is refused in one box that
// names the field and its range, nothing stored and the form still editing; the largest is stored.
TEST_F(DigitacaoTest, AnAmountPastItsColumnIsRefusedWithItsRange) {
    struct Caso {
        const char* valor;
        const char* gravado;  // nullptr: refused
    };
    // NUMERIC(15,2) leaves 13 digits before the comma. The first two cases have 14 and 15, the
    // third is just past the negative limit, and the last is the largest value that fits.
    const Caso casos[] = {
        {"99.999.999.999.999,99", nullptr},
        {"999.999.999.999.999,99", nullptr},
        {"-10.000.000.000.000", nullptr},
        {"9.999.999.999.999,99", "9999999999999.99"},
    };
    int lei = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        TFrmDigXXIV form(*dm_);
        form.show();
        form.BtnIncluir->click();
        form.DBEdit2->setText("2");
        // A law name of its own for each case, LIM1 to LIM4, lets the query below find that case's
        // row and no other.
        const QString nomeLei = QStringLiteral("LIM%1").arg(++lei);
        for (auto [campo, valor] : {std::pair<const char*, QString>{"LEI", nomeLei},
                                    {"DATA", "05/03/2025"},
                                    {"VIGENCIA", "31/12/2025"},
                                    {"SEGMENTO", "COMERCIO"},
                                    {"VALOR", QString::fromUtf8(c.valor)},
                                    {"TIPOBENEFICIO", "ISENCAO"},
                                    {"FINALIDADE", "FOMENTO"}})
            form.edit(campo)->setText(valor);
        dialogs.clear();
        form.BtnConfirma->click();
        // Read before the branch because both outcomes need it: the stored amount when accepted,
        // or an invalid variant when no row exists.
        const QVariant gravado =
            owner().scalar("SELECT VALOR FROM NIVRA_ANX_XXIV WHERE LEI = ?", {nomeLei});
        if (c.gravado) {
            EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(texto(gravado), c.gravado);
            continue;
        }
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text,
                  QString::fromUtf8("O campo \"Valor\" não aceita \"%1\": use um valor de -9.999.999.999.999,99 "
                                    "a 9.999.999.999.999,99.")
                      .arg(QString::fromUtf8(c.valor)));
        EXPECT_TRUE(form.emEdicao());
        EXPECT_FALSE(gravado.isValid());
        form.BtnFecharClick();
    }
}

// An annex is typed in the edit panel; its list grid only shows the rows: a cell set from the grid
// takes nothing, and the next save of the form stores only what the panel holds.
TEST_F(DigitacaoTest, TheListGridShowsTheRowsAndTakesNoEdit) {
    owner().execute(
        "INSERT INTO NIVRA_ANX_XXIV (CODIGO, ENTIDADE, DATA, LEI, TIPOBENEFICIO, SEGMENTO, FINALIDADE, "
        "VIGENCIA, VALOR) VALUES (1, 1, '2025-03-05', 'L1', 'ISENCAO', 'COMERCIO', 'FOMENTO', '2025-12-31', "
        "10)");
    TFrmDigXXIV form(*dm_);
    form.show();
    ASSERT_EQ(form.DBGrid1->model()->rowCount(), 1);
    digitaCelulas(form.DBGrid1, 0,
                  {{"ENTIDADE", "2", false},
                   {"LEI", "L2", false},
                   {"DATA", "06/03/2025", false},
                   {"VIGENCIA", "30/12/2025", false},
                   {"VALOR", "20", false}});
    // The save comes after the grid attempts on purpose: had any of them reached the data set,
    // this save would write it along with the segment.
    form.BtnAlterar->click();
    form.edit("SEGMENTO")->setText("INDUSTRIA");
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    // The five columns tried from the grid must keep their seeded values; only the segment, typed
    // in the panel, changes.
    const auto rows =
        owner().queryAll("SELECT ENTIDADE, LEI, DATA, VIGENCIA, VALOR, SEGMENTO FROM NIVRA_ANX_XXIV");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0).toInt(), 1);
    EXPECT_EQ(rows[0].value(1).toString(), "L1");
    EXPECT_EQ(rows[0].value(2).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(rows[0].value(3).toDate(), QDate(2025, 12, 31));
    EXPECT_EQ(texto(rows[0].value(4)), "10.00");
    EXPECT_EQ(rows[0].value(5).toString(), "INDUSTRIA");
}

TEST_F(DigitacaoTest, AnInvalidCpfIsReportedOnLeavingTheEditButTheSaveOnlyNeedsOne) {
    TFrmDigXXX form(*dm_);
    form.show();
    form.BtnIncluir->click();
    // The last two digits of a CPF are check digits. For 123.456.789 the weighted sums are 210
    // and, with the first digit added, 255; their remainders by 11 are 1 and 2, giving 0 and 9.
    // The number would have to end in 09, so 00 is reported. An empty CPF raises no warning on
    // leaving the edit.
    struct {
        const char* cpf;
        bool aviso;
    } casos[] = {{"123.456.789-00", true}, {"529.982.247-25", false}, {"", false}};
    for (const auto& c : casos) {
        dialogs.clear();
        form.DBEdit7->setText(c.cpf);
        // The exit handler is called directly, so the test does not depend on the window having
        // focus.
        form.DBEdit7Exit();
        ASSERT_EQ(dialogs.count(), c.aviso ? 1u : 0u) << c.cpf;
        if (c.aviso) {
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8("CPF do responsável Inválido!"));
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
        }
    }
    form.DBEdit1->setText("3");
    form.DBEdit2->setText("1");
    form.edit("PROCESSO")->setText("P1");
    form.edit("PERIODO")->setText("2024");
    form.edit("RESPONSAVEL")->setText("FULANO");
    form.DBEdit7->setText("111");  // not checked again by the save
    dialogs.clear();
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    // ANO is the fiscal year 2025, not the 2024 typed as the period.
    EXPECT_EQ(linha("NIVRA_ANX_XXX", "CPF, ANO", 1, "03"), QStringList({"111", "2025"}));
}

TEST_F(DigitacaoTest, TheFillButtonNeedsEntityAndMonthThenFillsAndReopens) {
    TFrmDigVII form(*dm_);
    form.show();
    EXPECT_TRUE(form.BtnPreencheAuto->isEnabled());
    dialogs.clear();
    // Pressed on an idle form, the button first starts an insert and then finds entity and month
    // empty.
    form.BtnPreencheAuto->click();
    ASSERT_GE(dialogs.count(), 1u);
    // Only the first box is compared, since the check above allows more than one.
    EXPECT_EQ(dialogs.shown().front().text, dg::InformeEmpresaPeriodo);
    EXPECT_TRUE(form.emEdicao());  // Incluir was clicked
    EXPECT_TRUE(form.BtnPreencheAuto->isEnabled());

    form.DBEdit1->setText("03");
    form.DBEdit2->setText("1");
    dialogs.clear();
    form.BtnPreencheAuto->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Preenchimento Automático da Entidade/Periodo: 1/03 Efetuado com Sucesso!"));
    EXPECT_EQ(linha("NIVRA_ANX_VII", "ED_VALOR2", 1, "03"), QStringList({"1000.00"}));
    EXPECT_TRUE(form.Dados().active());
    // After the fill the form shows the single row just written, with month and entity back in the
    // edits, so the user can go on from it.
    EXPECT_EQ(form.Dados().recordCount(), 1);
    EXPECT_EQ(form.DBEdit1->text(), "03");
    EXPECT_EQ(form.DBEdit2->text(), "1");
    form.BtnFecharClick();

    TFrmDigXXXII xxxii(*dm_);
    xxxii.show();
    ASSERT_TRUE(xxxii.BtnPreencheAuto->isEnabled());
    xxxii.BtnIncluir->click();
    xxxii.DBEdit1->setText("3");
    xxxii.DBEdit2->setText("2");
    dialogs.clear();
    xxxii.BtnPreencheAutoClick();
    ASSERT_EQ(dialogs.count(), 1u);
    // The expected text is built from the month as typed, "3", while the row itself is stored
    // under "03".
    EXPECT_EQ(dialogs.last().text, dg::MensagemPreenchimento("2", "3"));
    EXPECT_EQ(linha("NIVRA_ANX_XXXII", "VL_PROV", 2, "03"), QStringList({"100.00"}));
    EXPECT_EQ(xxxii.Dados().recordCount(), 1);
}
