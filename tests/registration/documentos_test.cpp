/*
 * Drives the commitment-replacement, document-control, counter and liquidation-date screens as a
 * clerk would, against seeded tables, and checks both what the screens show and what the database
 * holds. Three fixtures extend RegistrationTest::SetUp with their own rows; a test then opens a
 * form on *dm_, types into its widgets or grid model and presses its buttons. Stored results are
 * read back through owner(), apart from the form's own dataset. Message boxes land in the shared
 * dialogs recorder, so it has to be cleared before a step whose boxes are counted, and an answer
 * has to be queued before the click that asks a question.
 */
#include "registration/documentos.h"

#include "celulas_grade.h"
#include "common/conversion_error.h"
#include "motivos_recusa.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>
#include <set>

namespace {

// Sorts its own by-value copy, so the caller's list keeps the order in which it was read and can
// still be checked for position afterwards.
QStringList ordenada(QStringList l) {
    l.sort();
    return l;
}

// Commitments of both entities: items 10 (entity 2) and 11 (entity 1).
class CadExtraTest : public RegistrationTest {
  protected:
    // The base set-up runs first and the extra rows build on it. The five commitments of item 10
    // and the one of item 11 form the pool from which a replacement number can be proposed.
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (10, 2, 'N')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (11, 1, 'N')");
        // Each pair is a commitment key and its kind. 1450 is the only one that is not OR, and
        // 1600 lies above every number typed in the proposal cases, so it must never be proposed.
        const std::pair<int, const char*> despesas10[] = {
            {1400, "OR"}, {1420, "OR"}, {1440, "OR"}, {1450, "EX"}, {1600, "OR"}};
        // The key is bound twice, as PKEMP and as NEMPG, so in this fixture a commitment's key and
        // its number are the same value.
        for (const auto& [pkemp, tpem] : despesas10)
            owner().execute(
                "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (?, 10, ?, ?, "
                "'2025-01-10', 100)",
                {pkemp, pkemp, QString::fromLatin1(tpem)});
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (1480, 11, 1480, "
            "'OR', '2025-01-10', 100)");
        // 1420 already replaces a number of entity 2; 1440 one of entity 1 only.
        owner().execute("INSERT INTO ORDAX_MS_EXTRA VALUES (2, 1, 1700, 1420)");
        // There is no column list, so the values follow the table's own order: entity, category,
        // NUMERODE, NUMEROPARA. A change in that order would shift the data under these tests.
        owner().execute("INSERT INTO ORDAX_MS_EXTRA VALUES (1, 1, 1800, 1440)");
    }

    // Reads category and replacement of one row as text. A missing row gives an empty list, which
    // lets the delete test check absence and makes other comparisons fail normally instead of
    // reading past the result.
    QStringList linhaExtra(int empresa, int de) {
        const auto rows = owner().queryAll(
            "SELECT CATEGORIA, NUMEROPARA FROM ORDAX_MS_EXTRA WHERE EMPRESA = ? AND NUMERODE = ?",
            {empresa, de});
        QStringList r;
        if (!rows.empty())
            for (const QVariant& v : rows.front()) r << v.toString();
        return r;
    }
};

// Calls the lookup directly, without a form. An empty optional means there is no proposal, which
// covers both the lack of a candidate and input that is blank or not a number.
TEST_F(CadExtraTest, ProposesTheHighestFreeCommitmentKeyBelowTheInvalidNumber) {
    struct Caso {
        const char* empresa;
        const char* de;
        std::optional<int> para;
    } casos[] = {
        // 1450 is of kind EX, 1420 replaces for entity 2, 1480 belongs to entity 1; 1440 replaces
        // only for entity 1, so entity 2 may use it.
        {"2", "1500", 1440},
        {"2", "1440", 1400},
        {"2", "1400", std::nullopt},
        {"1", "1500", 1480},
        {"1", "1480", std::nullopt},
        // Nothing to look up.
        {"", "1500", std::nullopt},
        {"2", "", std::nullopt},
        {"2", "15a", std::nullopt},
    };
    // For entity 2 and 1500 the keys below are 1400, 1420, 1440 and 1450; dropping 1450 for its
    // kind and 1420 as already used leaves 1440 as the highest. Starting from 1440 the limit
    // itself is excluded, so the answer falls to 1400, and below 1400 nothing is left.
    for (const Caso& c : casos)
        EXPECT_EQ(documentos::PropoeNumeroPara(*dm_, c.empresa, c.de), c.para) << c.empresa << " " << c.de;
}

// Follows one inclusion through the real focus events, from the typed zero to the stored row.
TEST_F(CadExtraTest, IncludingWithZeroProposesAndSavesCategoryOne) {
    TFrmCadExtra form(*dm_);
    form.show();
    EXPECT_EQ(form.windowTitle(), "VOD - ID");
    EXPECT_EQ(form.CdsCadExtra.recordCount(), 2);  // every entity's rows

    form.BtnIncluir->click();
    EXPECT_EQ(form.BtnFechar->text(), "Cancelar");
    form.DbEmpresa->setText("2");
    form.DbNumeroDe->setText("1500");
    // Zero is the value that asks for a proposal; the next test shows that a number already filled
    // in is left alone.
    form.DbNumeroPara->setText("0");
    // Leaving "Para" for another field runs the proposal.
    QApplication::setActiveWindow(&form);
    // The field must first hold the focus in an active window, otherwise moving away from it would
    // not count as leaving it. Events are processed after each move so that the exit handler has
    // run before the text is read.
    form.DbNumeroPara->setFocus();
    QApplication::processEvents();
    form.DbEmpresa->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form.DbNumeroPara->text(), "1440");

    form.BtnConfirma->click();
    // A successful save on this screen shows no box; if one does appear, its text is printed with
    // the failure.
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    // Only three fields were typed, so the category "1" in the stored row comes from the form, and
    // 1440 is the proposal rather than the typed zero.
    EXPECT_EQ(linhaExtra(2, 1500), QStringList({"1", "1440"}));
    EXPECT_FALSE(form.emEdicao());
    EXPECT_EQ(form.BtnFechar->text(), "Fechar");
    EXPECT_EQ(form.CdsCadExtra.recordCount(), 3);
    // No pending change may remain after the save, while the row count has grown from 2 to 3.
    EXPECT_EQ(form.CdsCadExtra.changeCount(), 0);
}

// Covers the two ways in which leaving the field changes nothing: a number is already there, or no
// commitment qualifies.
TEST_F(CadExtraTest, ANonZeroReplacementIsKeptAndAZeroWithoutCandidateIsSavedAsZero) {
    TFrmCadExtra form(*dm_);
    form.show();
    // Altering entity 2's row: "Para" holds 1420, nothing is proposed.
    ASSERT_TRUE(form.CdsCadExtra.locate("EMPRESA", 2));
    form.BtnAlterar->click();
    // The exit handler is called directly, so this test does not depend on window activation or
    // focus.
    form.DbNumeroParaExit();
    EXPECT_EQ(form.DbNumeroPara->text(), "1420");

    // While a row is being altered the close button cancels instead of closing, which ends the
    // edit before the inclusion starts.
    form.BtnFecharClick();
    form.BtnIncluir->click();
    form.DbEmpresa->setText("2");
    form.DbNumeroDe->setText("1400");
    form.DbNumeroPara->setText("0");
    form.DbNumeroParaExit();
    // 1400 is the lowest commitment of entity 2, so nothing lies below it. The zero stays and is
    // accepted as a value on saving, unlike an empty field.
    EXPECT_EQ(form.DbNumeroPara->text(), "0");
    form.BtnConfirma->click();
    EXPECT_EQ(linhaExtra(2, 1400), QStringList({"1", "0"}));
}

// Each case leaves one required field blank and fills the other two, so the message and the
// focused field can be traced to that field alone. The single space in the second case counts as
// blank.
TEST_F(CadExtraTest, RequiredFieldsAreCheckedInOrder) {
    struct Caso {
        const char* empresa;
        const char* de;
        const char* para;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"", "1500", "1", "Campo Empresa Obrigatório!", "DbEmpresa"},
        {"2", " ", "1", "Campo Número Extra de.. Obrigatório!", "DbNumeroDe"},
        {"2", "1500", "", "Campo Número Extra para.. Obrigatório!", "DbNumeroPara"},
    };
    // A new form per case keeps the edit state and the focus of one case out of the next.
    for (const Caso& c : casos) {
        TFrmCadExtra form(*dm_);
        form.show();
        QApplication::setActiveWindow(&form);
        form.BtnIncluir->click();
        form.DbEmpresa->setText(c.empresa);
        form.DbNumeroDe->setText(c.de);
        form.DbNumeroPara->setText(c.para);
        dialogs.clear();
        // The handler is called directly, so the focus observed below is the one set by the check
        // and not one left by a mouse click on the button.
        form.BtnConfirmaClick();
        ASSERT_EQ(dialogs.count(), 1u) << c.mensagem;
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
        EXPECT_TRUE(form.emEdicao());
        // The focus widget can be null when the platform gives the window no activation; the focus
        // check is then skipped while the message checks still hold.
        if (QApplication::focusWidget()) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.foco);
        }
        // The refused row is still being edited, so it is cancelled before the form goes out of
        // scope.
        form.BtnFecharClick();
    }
    // The two rows from the set-up are still the only ones: none of the refused inclusions reached
    // the table.
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM ORDAX_MS_EXTRA").toInt(), 2);
}

// A duplicate key makes the database refuse the insert. The form must keep the clerk's input for
// correction, leave the stored row as it was and end the transaction.
TEST_F(CadExtraTest, ARefusedSaveStaysInEditModeAndDeleteRemovesTheRow) {
    TFrmCadExtra form(*dm_);
    form.show();
    form.BtnIncluir->click();
    form.DbEmpresa->setText("2");
    form.DbNumeroDe->setText("1700");  // the key of an existing row
    form.DbNumeroPara->setText("1400");
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    // Only the start of the text is compared, so the box may carry further detail after the known
    // reason.
    EXPECT_TRUE(dialogs.last().text.startsWith(motivos::Com("Erro ao Gravar o Registro!", motivos::JaExiste)))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_TRUE(form.emEdicao());
    // The replacement is still 1420 and not the typed 1400, so the inclusion did not turn into an
    // update of the existing row.
    EXPECT_EQ(linhaExtra(2, 1700), QStringList({"1", "1420"}));
    // A transaction left open by the failed insert would spill into the next operation on the same
    // connection.
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    form.BtnFechar->click();  // cancel
    EXPECT_FALSE(form.emEdicao());
    ASSERT_TRUE(form.CdsCadExtra.locate("EMPRESA", 1));
    // The deletion asks for confirmation, so the answer has to be waiting before the click.
    dialogs.answer(ui::mrYes);
    form.BtnExcluir->click();
    EXPECT_TRUE(linhaExtra(1, 1800).isEmpty());
    EXPECT_TRUE(form.isVisible());
}

// ---- document control

// One month of liquidations: entity 1 (item 10) and entity 2 (item 20), year 2025.
class ControleDocumentoTest : public RegistrationTest {
  protected:
    // Builds one positive case for the ordinary list and a counterexample for each filter.
    // Commitment numbers fall while keys rise (100 is number 7, 110 is 6, 120 is 5), so mixing up
    // the two columns shows in the results.
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (10, 1, 'N')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (12, 1, 'S')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (20, 2, 'N')");
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM) VALUES (100, 10, 7, '2025-01-02', 500)");
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM) VALUES (110, 10, 6, '2025-01-02', 500)");
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM) VALUES (120, 12, 5, '2025-01-02', 500)");
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM) VALUES (200, 20, 8, '2025-01-02', 500)");
        // Of these nine rows, three belong in entity 1's list for March: 100/1 on the 5th, 110/1
        // on the 8th and 100/2 on the 10th. Key order would give 100/1, 100/2, 110/1, so the
        // expected lists also prove the sorting by date.
        struct Liq {
            int pkemp, numsub;
            const char* data;
            int valor;
            const char* doc;
        } liqs[] = {
            {100, 1, "2025-03-05", 50, "RECIBO"},       {100, 2, "2025-03-10", 20, "DIÁRIA"},
            {110, 1, "2025-03-08", 40, "CONTRATO"},     {100, 3, "2025-03-12", 30, "NOTA FISCAL"},
            {100, 4, "2025-04-01", 30, "RECIBO"},        // other month
            {100, 5, "2025-03-15", -30, "NOTA FISCAL"},  // annulment of an invoice
            {100, 6, "2025-03-16", -10, "RECIBO"},       // annulment of a receipt
            {120, 1, "2025-03-05", 30, "OUTROS"},        // extra-budget item
            {200, 1, "2025-03-06", 10, "RECIBO"},        // entity 2
        };
        for (const Liq& l : liqs)
            owner().execute(
                "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC) VALUES (?, ?, ?, ?, ?)",
                {l.pkemp, l.numsub, QString::fromLatin1(l.data), l.valor, QString::fromUtf8(l.doc)});
        // Invoice 123 hangs on the annulment 100/5 and invoice 999 on the positive liquidation
        // 100/3. Only the first belongs in the annulled list; the second is there to show that it
        // is neither listed nor changed.
        owner().execute(
            "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE, DTLAN) VALUES (100, 5, '123', 'A', '2025-03-15')");
        owner().execute(
            "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE, DTLAN) VALUES (100, 3, '999', 'A', '2025-03-12')");
    }

    // Kept out of SetUp because the kinds offered by the screen depend on these rows, and one test
    // needs the screen without them. The values are state, entity, year, kind, first month and
    // last number. RECIBO exists for both entities with different numbers, so a save that ignored
    // the entity would be noticed.
    void contadores() {
        owner().execute("INSERT INTO TCE_CONTROLE VALUES ('MS', 1, 2025, 'RECIBO', 1, 250000005)");
        owner().execute("INSERT INTO TCE_CONTROLE VALUES ('MS', 1, 2025, 'FOLHA', 1, 250000002)");
        owner().execute("INSERT INTO TCE_CONTROLE VALUES ('MS', 2, 2025, 'RECIBO', 3, 250000009)");
    }

    // Matches on the start of the text, so "0001" finds the entity and "03" the month without
    // their names. The assertion leaves only this helper, not the calling test, when the entry is
    // missing. Selecting an entry can also trigger loading, as on the counters screen.
    static void escolhe(QComboBox* combo, const QString& inicio) {
        const int i = combo->findText(inicio, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << inicio.toStdString();
        combo->setCurrentIndex(i);
    }

    // (PKEMP, NUMSUB, NEMPG) of the rows the grid shows.
    static QStringList linhas(TFrmControleDocumento& form) {
        auto* modelo = qobject_cast<ds::DatasetTableModel*>(form.Grade->model());
        QStringList r;
        // Relies on the first three grid columns being commitment number, key and liquidation
        // number, in both the ordinary and the annulled list. A row with 7, 100 and 1 is written
        // as "100/1 e7".
        for (int i = 0; i < modelo->rowCount(); ++i)
            r << modelo->index(i, 1).data().toString() + "/" + modelo->index(i, 2).data().toString() + " e" +
                     modelo->index(i, 0).data().toString();
        return r;
    }

    // Finds a column by the dataset field behind it, going through fieldIndexOfColumn because a
    // grid position need not equal a field index. The result is -1 when no column shows the field.
    static int coluna(QTableView* grade, const QString& campo) {
        auto* modelo = qobject_cast<ds::DatasetTableModel*>(grade->model());
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->dataset().fieldDefs()[modelo->fieldIndexOfColumn(c)].name == campo) return c;
        return -1;
    }
};

// Opens the screen once without counters and once with them, since the kinds on offer are read
// when the form is created. The inner block destroys the first form before the counters are
// inserted.
TEST_F(ControleDocumentoTest, ListsEndWithAnnulledInvoicesAndTheMonthsInOrder) {
    {
        TFrmControleDocumento form(*dm_);
        form.show();
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Controle de Documentos da Liquidação"));
        // With no counters stored, the only entry is the fixed one for annulled invoices.
        ASSERT_EQ(form.ComboTipoDoc->count(), 1);
        EXPECT_EQ(form.ComboTipoDoc->itemText(0), "NF ANULADA");
        // No entity is chosen beforehand, so a search depends on the clerk picking one.
        EXPECT_EQ(form.ComboTipoEnt->currentIndex(), -1);
        EXPECT_EQ(form.ComboTipoEnt->itemText(1), "0002 - CAMARA MUNICIPAL");
        ASSERT_EQ(form.ComboMes->count(), 12);
        EXPECT_EQ(form.ComboMes->itemText(0), "01-Janeiro");
        EXPECT_EQ(form.ComboMes->itemText(2), QString::fromUtf8("03-Março"));
        EXPECT_EQ(form.ComboMes->itemText(11), "12-Dezembro");
    }
    contadores();
    TFrmControleDocumento form(*dm_);
    form.show();
    QStringList tipos;
    for (int i = 0; i < form.ComboTipoDoc->count(); ++i) tipos << form.ComboTipoDoc->itemText(i);
    // The order among the counter kinds is left open, hence the sorted comparison. RECIBO is
    // stored for two entities but must be listed once; the fixed entry is checked separately to be
    // last.
    EXPECT_EQ(ordenada(tipos), QStringList({"FOLHA", "NF ANULADA", "RECIBO"}));
    EXPECT_EQ(tipos.last(), "NF ANULADA");
}

// The chosen counter kind does not filter the list: RECIBO and FOLHA must give the same three
// rows.
TEST_F(ControleDocumentoTest, EveryCounterKindListsTheSameDocumentsOfTheMonth) {
    contadores();
    TFrmControleDocumento form(*dm_);
    form.show();
    escolhe(form.ComboTipoEnt, "0001");
    // The entity is chosen but the month is not, so the search stops with a box.
    form.btnBuscar->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Escolher um período !"));

    escolhe(form.ComboMes, "03");
    for (const char* tipo : {"RECIBO", "FOLHA"}) {
        dialogs.clear();
        escolhe(form.ComboTipoDoc, tipo);
        form.btnBuscar->click();
        EXPECT_EQ(dialogs.count(), 0u);
        // Positive contracts, per-diems, receipts and others of entity 1's ordinary items,
        // by date; invoices, annulments, other months and entities are left out.
        EXPECT_EQ(linhas(form), QStringList({"100/1 e7", "110/1 e6", "100/2 e7"})) << tipo;
    }
}

// Takes a number and a series from the grid model to the table and checks that the screen reloads
// after saving.
TEST_F(ControleDocumentoTest, DocumentNumbersTypedInTheGridAreSaved) {
    TFrmControleDocumento form(*dm_);
    form.show();
    escolhe(form.ComboTipoEnt, "0001");
    escolhe(form.ComboMes, "03");
    // No document kind is chosen here, and the search still opens the ordinary liquidations.
    form.btnBuscar->click();
    QAbstractItemModel* modelo = form.Grade->model();
    ASSERT_EQ(modelo->rowCount(), 3);
    // Row 0 is liquidation 100/1, the earliest of the month, which is why the check below reads
    // that key.
    ASSERT_TRUE(modelo->setData(modelo->index(0, coluna(form.Grade, "NUMERODOC")), 250000006));
    ASSERT_TRUE(modelo->setData(modelo->index(0, coluna(form.Grade, "SERIEDOC")), "R"));
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    const auto rows =
        owner().queryAll("SELECT NUMERODOC, SERIEDOC FROM VIEWLIQ WHERE PKEMP = 100 AND NUMSUB = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(0).toLongLong(), 250000006LL);
    EXPECT_EQ(rows.front().value(1).toString(), "R");
    EXPECT_EQ(form.CdsLiq.changeCount(), 0);
    EXPECT_EQ(form.CdsLiq.recordCount(), 3);  // reloaded

    // Saving with nothing pending is a success too.
    dialogs.clear();
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
}

// Searches first a month without annulled invoices and then one with a single invoice, and saves
// the court's number on it.
TEST_F(ControleDocumentoTest, AnnulledInvoicesGetTheCourtNumberAndSeries) {
    TFrmControleDocumento form(*dm_);
    form.show();
    escolhe(form.ComboTipoEnt, "0001");
    escolhe(form.ComboTipoDoc, "NF ANULADA");
    escolhe(form.ComboMes, "02");
    form.btnBuscar->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Nada a listar!");
    // Even an empty result switches the grid to the invoice model, so rows of an earlier ordinary
    // search cannot remain on show.
    EXPECT_EQ(form.Grade->model(), form.DsNot);
    EXPECT_EQ(form.Grade->model()->rowCount(), 0);

    escolhe(form.ComboMes, "03");
    form.btnBuscar->click();
    EXPECT_EQ(linhas(form), QStringList({"100/5 e7"}));
    // The model is fetched after the search because the search decides which of the two models the
    // grid uses.
    QAbstractItemModel* modelo = form.Grade->model();
    ASSERT_TRUE(modelo->setData(modelo->index(0, coluna(form.Grade, "NUMERODOC_TCE")), 4711));
    ASSERT_TRUE(modelo->setData(modelo->index(0, coluna(form.Grade, "SERIEDOC_TCE")), "U1"));
    dialogs.clear();
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Registro NF Gravado com Sucesso!!!");
    // Ordering by NUMSUB puts invoice 999 of liquidation 3 first and invoice 123 of annulment 5
    // second, the reverse of their insertion.
    const auto rows = owner().queryAll("SELECT NOTA, NUMERODOC_TCE, SERIEDOC_TCE FROM NOTA ORDER BY NUMSUB");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].value(1).isNull());  // the invoice of the liquidation itself
    EXPECT_EQ(rows[1].value(0).toString(), "123");
    EXPECT_EQ(rows[1].value(1).toLongLong(), 4711LL);
    EXPECT_EQ(rows[1].value(2).toString(), "U1");
}

// Checks two failures on one form: a search without an entity, and a save on a row that changed
// after it was read.
TEST_F(ControleDocumentoTest, ARefusedRowStaysPendingAndAMissingEntityRaises) {
    TFrmControleDocumento form(*dm_);
    form.show();
    // A missing month gives a box, but a missing entity raises ConversionError. The slot runs
    // inside click(), so the exception comes out of that call and can be caught here.
    EXPECT_THROW(
        {
            escolhe(form.ComboMes, "03");
            form.btnBuscar->click();
        },
        ConversionError);

    // The month chosen inside the block above is still set, so only entity and kind are added
    // before searching again.
    escolhe(form.ComboTipoEnt, "0001");
    escolhe(form.ComboTipoDoc, "NF ANULADA");
    form.btnBuscar->click();
    QAbstractItemModel* modelo = form.Grade->model();
    ASSERT_TRUE(modelo->setData(modelo->index(0, coluna(form.Grade, "NUMERODOC_TCE")), 4711));
    // Another user changes the invoice meanwhile: the row is no longer found as it was read.
    owner().execute("UPDATE NOTA SET SERIE = 'B' WHERE NUMSUB = 5");
    dialogs.clear();
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              motivos::Com("Erro ao Gravar o Registro da NF !", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    // The typed number stays pending in the dataset, while the table still holds no number for
    // that invoice.
    EXPECT_EQ(form.CdsNot.changeCount(), 1);
    EXPECT_TRUE(owner().scalar("SELECT NUMERODOC_TCE FROM NOTA WHERE NUMSUB = 5").isNull());
}

TEST_F(ControleDocumentoTest, CountersOfTheChosenEntityAreEditedAndSaved) {
    contadores();
    TFrmControleDocumento doc(*dm_);
    bool aberto = false;
    // The button goes through a replaceable callback, so the test can see the request without
    // opening the second screen.
    doc.AbreControleTce = [&aberto] { aberto = true; };
    doc.SpeedButton1->click();
    EXPECT_TRUE(aberto);

    TFrmControleTce form(*dm_);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Controle TCE");
    EXPECT_FALSE(form.CdsTce.active());  // nothing chosen at first
    // Choosing the entity is enough to load its counters; this screen has no search step.
    escolhe(form.ComboTipoEnt, "0001");
    ASSERT_EQ(form.CdsTce.recordCount(), 2);
    form.CdsTce.first();
    EXPECT_EQ(form.CdsTce.fieldByName("TIPO_CONTROLE").asString(), "FOLHA");  // ordered by kind

    QAbstractItemModel* modelo = form.DBGrid1->model();
    // Looks the column up by its heading, so the loop leaves -1 if no heading matches and the
    // assertion below stops the test.
    int colControle = -1;
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal).toString() == "CONTROLE") colControle = c;
    ASSERT_GE(colControle, 0);
    // Rows are ordered by kind, FOLHA and then RECIBO, so row 1 is the receipts counter.
    ASSERT_TRUE(modelo->setData(modelo->index(1, colControle), 250000050));
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
    EXPECT_EQ(owner()
                  .scalar("SELECT CONTROLE FROM TCE_CONTROLE WHERE EMPRESA = 1 AND TIPO_CONTROLE = 'RECIBO'")
                  .toLongLong(),
              250000050LL);
    // Entity 2 has a counter of the same kind and year, and it must keep its number.
    EXPECT_EQ(owner()
                  .scalar("SELECT CONTROLE FROM TCE_CONTROLE WHERE EMPRESA = 2 AND TIPO_CONTROLE = 'RECIBO'")
                  .toLongLong(),
              250000009LL);
    // Zero is the result after a successful save; the test of half-made saves expects 1 from the
    // same variable after a refusal.
    EXPECT_EQ(ResultadoGravacao, 0);
}

// Only the document's number and series are the clerk's: typing into the commitment, the
// liquidation's number, its date or its kind changes nothing, and the liquidation stays where it was.
TEST_F(ControleDocumentoTest, OnlyTheDocumentNumberAndSeriesOfALiquidationAreEdited) {
    TFrmControleDocumento form(*dm_);
    form.show();
    escolhe(form.ComboTipoEnt, "0001");
    escolhe(form.ComboMes, "03");
    form.btnBuscar->click();
    ASSERT_EQ(linhas(form).value(0), "100/1 e7");
    // Each entry is a field, the text typed and whether the cell should take it. The refused ones
    // include key columns, where an accepted change would move the liquidation to another
    // commitment.
    digitaCelulas(form.Grade, 0,
                  {{"NEMPG", "9", false},
                   {"PKEMP", "110", false},
                   {"NUMSUB", "7", false},
                   {"DATAE", "20/03/2025", false},
                   {"DOC", "NOTA FISCAL", false},
                   {"NUMERODOC", "777", true},
                   {"SERIEDOC", "B2", true}});
    dialogs.clear();
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
    const auto rows = owner().queryAll(
        "SELECT PKEMP, NUMSUB, DATAE, DOC, NUMERODOC, SERIEDOC FROM VIEWLIQ WHERE PKEMP = 100 AND NUMSUB = "
        "1");
    ASSERT_EQ(rows.size(), 1u);
    // The stored date is still the 5th and not the typed 20th.
    EXPECT_EQ(rows[0].value(2).toDateTime().date(), QDate(2025, 3, 5));
    EXPECT_EQ(rows[0].value(3).toString(), "RECIBO");
    EXPECT_EQ(rows[0].value(4).toLongLong(), 777LL);
    EXPECT_EQ(rows[0].value(5).toString(), "B2");
    // Had the typed key 110 been taken, commitment 110 would now have two liquidations instead of
    // one.
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM VIEWLIQ WHERE PKEMP = 110").toInt(), 1);
    // Nine is the number seeded, so the save neither added nor removed a liquidation.
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM VIEWLIQ").toInt(), 9);
}

// For an annulled invoice only the court's number and series are the clerk's.
TEST_F(ControleDocumentoTest, OnlyTheCourtNumberAndSeriesOfAnAnnulledInvoiceAreEdited) {
    TFrmControleDocumento form(*dm_);
    form.show();
    escolhe(form.ComboTipoEnt, "0001");
    escolhe(form.ComboTipoDoc, "NF ANULADA");
    escolhe(form.ComboMes, "03");
    form.btnBuscar->click();
    ASSERT_EQ(linhas(form), QStringList({"100/5 e7"}));
    // The typed NUMSUB 3 is that of the liquidation holding invoice 999, so an accepted change
    // would put both invoices on the same liquidation.
    digitaCelulas(form.Grade, 0,
                  {{"NEMPG", "9", false},
                   {"PKEMP", "110", false},
                   {"NUMSUB", "3", false},
                   {"NOTA", "555", false},
                   {"SERIE", "Z", false},
                   {"DTLAN", "01/03/2025", false},
                   {"NUMERODOC_TCE", "4712", true},
                   {"SERIEDOC_TCE", "U2", true}});
    dialogs.clear();
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Registro NF Gravado com Sucesso!!!");
    const auto rows = owner().queryAll(
        "SELECT PKEMP, NUMSUB, NOTA, SERIE, DTLAN, NUMERODOC_TCE, SERIEDOC_TCE FROM NOTA ORDER BY NUMSUB");
    ASSERT_EQ(rows.size(), 2u);
    // Numbers 3 and 5 both still exist, so the invoice kept its place although 3 was typed over
    // it.
    EXPECT_EQ(rows[0].value(1).toInt(), 3);  // the invoice of the liquidation itself, untouched
    EXPECT_TRUE(rows[0].value(5).isNull());
    EXPECT_EQ(rows[1].value(0).toInt(), 100);
    EXPECT_EQ(rows[1].value(1).toInt(), 5);
    EXPECT_EQ(rows[1].value(2).toString(), "123");
    EXPECT_EQ(rows[1].value(3).toString(), "A");
    EXPECT_EQ(rows[1].value(4).toDateTime().date(), QDate(2025, 3, 15));
    EXPECT_EQ(rows[1].value(5).toLongLong(), 4712LL);
    EXPECT_EQ(rows[1].value(6).toString(), "U2");
}

// A document number is never negative and has at most the ten digits the court's files carry: one
// box names the column and says what to type; nothing is pending and nothing stored.
TEST_F(ControleDocumentoTest, ANegativeOrTooLongDocumentNumberIsRefusedInOneBox) {
    // The accepted range is 0 to 9,999,999,999, so -5 falls just outside one end and the eleven
    // digits of 12345678901 outside the other. The upper limit does not fit in 32 bits, which is
    // why stored numbers are read with toLongLong in these tests.
    struct Caso {
        const char* tipo;
        const char* campo;
        const char* digitado;
        const char* mensagem;
    } casos[] = {
        {"RECIBO", "NUMERODOC", "-5",
         "O campo \"Número Doc.\" não aceita \"-5\": use um valor de 0 a 9.999.999.999."},
        {"RECIBO", "NUMERODOC", "12345678901",
         "O campo \"Número Doc.\" não aceita \"12345678901\": use um valor de 0 a 9.999.999.999."},
        {"NF ANULADA", "NUMERODOC_TCE", "-5",
         "O campo \"Número Doc. TCE\" não aceita \"-5\": use um valor de 0 a 9.999.999.999."},
    };
    // RECIBO is offered as a kind only when a counter of that kind exists, so the counters have to
    // be stored before the forms are created.
    contadores();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado);
        TFrmControleDocumento form(*dm_);
        form.show();
        escolhe(form.ComboTipoEnt, "0001");
        escolhe(form.ComboTipoDoc, c.tipo);
        escolhe(form.ComboMes, "03");
        form.btnBuscar->click();
        // Picks the dataset behind the current grid, so the same checks serve both lists. It has
        // to be a reference, since the test looks at the form's own pending changes.
        ds::ClientDataset& dados = form.notasAnuladas() ? form.CdsNot : form.CdsLiq;
        QAbstractItemModel* modelo = form.Grade->model();
        dialogs.clear();
        EXPECT_FALSE(
            modelo->setData(modelo->index(0, coluna(form.Grade, c.campo)), QString::fromUtf8(c.digitado)));
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
        EXPECT_EQ(dados.changeCount(), 0);
        EXPECT_TRUE(dados.fieldByName(c.campo).isNull());
        // Saving right after the refusal must not write the rejected value either; both tables are
        // checked, whichever list was open.
        form.BtnConfirma->click();
        EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM VIEWLIQ WHERE NUMERODOC IS NOT NULL").toInt(), 0);
        EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM NOTA WHERE NUMERODOC_TCE IS NOT NULL").toInt(), 0);
    }
}

// A counter is known by its state, entity, year and kind; its last number and first month are the
// clerk's, in their ranges.
TEST_F(ControleDocumentoTest, OnlyTheNumberAndFirstMonthOfACounterAreEdited) {
    contadores();
    TFrmControleTce form(*dm_);
    form.show();
    escolhe(form.ComboTipoEnt, "0001");
    ASSERT_EQ(form.CdsTce.recordCount(), 2);
    ASSERT_EQ(form.CdsTce.fieldByName("TIPO_CONTROLE").asString(), "FOLHA");
    // FOLHA is row 0. The four identifying columns are tried with other values and must refuse
    // them, while number and first month accept theirs.
    digitaCelulas(form.DBGrid1, 0,
                  {{"UF", "PR", false},
                   {"EMPRESA", "2", false},
                   {"ANO", "2026", false},
                   {"TIPO_CONTROLE", "CUPOM", false},
                   {"CONTROLE", "250000077", true},
                   {"MES_INICIO", "3", true}});
    // Typing into a column that cannot be edited is ignored without a box; only a value out of
    // range in an editable column is explained to the clerk.
    EXPECT_EQ(dialogs.count(), 0u);

    struct Recusa {
        const char* campo;
        const char* digitado;
        const char* mensagem;
    } recusas[] = {
        {"CONTROLE", "-5", "O campo \"CONTROLE\" não aceita \"-5\": use um valor de 0 a 9.999.999.999."},
        {"MES_INICIO", "13", "O campo \"MES_INICIO\" não aceita \"13\": use um valor de 1 a 12."},
        {"MES_INICIO", "0", "O campo \"MES_INICIO\" não aceita \"0\": use um valor de 1 a 12."},
    };
    QAbstractItemModel* modelo = form.DBGrid1->model();
    // Each refusal must leave the earlier accepted value in place. The save that follows therefore
    // stores 250000077 and month 3, not something typed in this loop.
    for (const Recusa& r : recusas) {
        dialogs.clear();
        EXPECT_FALSE(
            modelo->setData(modelo->index(0, coluna(form.DBGrid1, r.campo)), QString::fromUtf8(r.digitado)));
        ASSERT_EQ(dialogs.count(), 1u) << r.campo;
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(r.mensagem));
    }

    dialogs.clear();
    form.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
    const auto rows = owner().queryAll(
        "SELECT UF, EMPRESA, ANO, TIPO_CONTROLE, MES_INICIO, CONTROLE FROM TCE_CONTROLE "
        "ORDER BY EMPRESA, TIPO_CONTROLE");
    ASSERT_EQ(rows.size(), 3u);
    // Whole rows are compared, so the refused edits of state, entity, year and kind are covered
    // along with the accepted ones. The other two counters must equal the seeded values.
    EXPECT_EQ(rows[0], (QVariantList{"MS", 1, 2025, "FOLHA", 3, 250000077LL}));
    EXPECT_EQ(rows[1], (QVariantList{"MS", 1, 2025, "RECIBO", 1, 250000005LL}));
    EXPECT_EQ(rows[2], (QVariantList{"MS", 2, 2025, "RECIBO", 3, 250000009LL}));
}

// Invoices of table NOTA, which has no key, on the annulled liquidation 100/5 as the grid shows
// them: rows equal in every column, also in those the grid does not read (VALOR,
// NFE_CHAVE_ACESSO), are one invoice told twice and each change goes to one of them; rows that
// differ only there cannot be told apart and are refused, never changed on another row. The rows
// of the same save that could be written are kept and the box tells which were not, left pending
// for another try.
TEST_F(ControleDocumentoTest, EqualInvoicesAreChangedOneAtATimeAndAHalfMadeSaveTellsWhatWasNotSaved) {
    const QString repetidos = QString::fromUtf8(
        "Há 2 registros diferentes com os dados deste, e só um deveria ser alterado. Verifique os registros "
        "repetidos e torne-os diferentes antes.");
    const QString gravado = QString::fromUtf8("Registro NF Gravado com Sucesso!!!");
    const QString erro = QString::fromUtf8("Erro ao Gravar o Registro da NF !");
    // Number, value and access key of an invoice to add. Series and date are the same for all of
    // them, so rows with equal numbers look alike in the grid.
    struct Nota {
        const char* nota;
        const char* valor;
        const char* chave;
    };
    // One scenario from seeded rows through typing and saving to the expected box and table
    // content, with an optional second save.
    struct Caso {
        const char* nome;
        std::vector<Nota> notas;                         // added to the annulled liquidation 100/5
        std::vector<std::pair<const char*, int>> tecla;  // number typed on the next row of that invoice
        QString caixa;                                   // the box after "Salvar"
        const char* banco;                               // NOTA:NUMERODOC_TCE of the rows added, read back
        const char* corrigido;  // nullptr, or read back after the rows are made equal and saved again
    };
    // Two D1 rows with value 10 and key K are interchangeable, so 500 may go to either and one row
    // stays without a number. With values 10 and 20 the grid cannot tell which row was meant, so
    // the change is refused. In the last case A1, B2 and C3 are stored and only D1 is refused,
    // hence three saved and one not.
    const std::vector<Caso> casos = {
        {"equal in every column: one changed",
         {{"D1", "10", "K"}, {"D1", "10", "K"}},
         {{"D1", 500}},
         gravado,
         "D1: D1:500",
         nullptr},
        {"equal in every column: both changed, one each",
         {{"D1", "10", "K"}, {"D1", "10", "K"}},
         {{"D1", 500}, {"D1", 600}},
         gravado,
         "D1:500 D1:600",
         nullptr},
        {"differing only in VALOR",
         {{"D1", "10", "K"}, {"D1", "20", "K"}},
         {{"D1", 500}},
         erro + "\n\n" + repetidos,
         "D1: D1:",
         "D1: D1:500"},
        {"differing only in the access key",
         {{"D1", "10", "K"}, {"D1", "10", "L"}},
         {{"D1", 500}},
         erro + "\n\n" + repetidos,
         "D1: D1:",
         "D1: D1:500"},
        {"three saved, one refused",
         {{"A1", "1", "K"}, {"B2", "1", "K"}, {"C3", "1", "K"}, {"D1", "10", "K"}, {"D1", "20", "K"}},
         {{"A1", 111}, {"B2", 222}, {"C3", 333}, {"D1", 444}},
         erro +
             QString::fromUtf8("\n\n3 alterações foram gravadas; 1 não foi gravada e continua na grade para "
                               "nova tentativa:\n- Nota D1, série X, empenho 7: ") +
             repetidos,
         "A1:111 B2:222 C3:333 D1: D1:",
         "A1:111 B2:222 C3:333 D1: D1:444"},
    };
    // Writes the added rows as "D1: D1:500", where nothing after the colon means no number.
    // Sorting with nulls first makes the text independent of which of two equal rows took the
    // change. The filter leaves out the two seeded invoices.
    const auto banco = [this] {
        QStringList r;
        for (const auto& l : owner().queryAll("SELECT NOTA, NUMERODOC_TCE FROM NOTA WHERE NOTA <> '123' AND "
                                              "NUMSUB = 5 ORDER BY NOTA, NUMERODOC_TCE NULLS FIRST"))
            r << l[0].toString() + ":" + (l[1].isNull() ? QString() : l[1].toString());
        return r.join(' ');
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const Nota& n : c.notas)
            owner().execute(
                "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE, DTLAN, VALOR, NFE_CHAVE_ACESSO) "
                "VALUES (100, 5, ?, 'X', '2025-03-15', ?, ?)",
                {QString::fromLatin1(n.nota), QString::fromLatin1(n.valor), QString::fromLatin1(n.chave)});
        TFrmControleDocumento form(*dm_);
        form.show();
        escolhe(form.ComboTipoEnt, "0001");
        escolhe(form.ComboTipoDoc, "NF ANULADA");
        escolhe(form.ComboMes, "03");
        form.btnBuscar->click();
        QAbstractItemModel* modelo = form.Grade->model();
        // The extra row is invoice 123 from the set-up, which is on the same annulled liquidation.
        ASSERT_EQ(modelo->rowCount(), int(c.notas.size()) + 1);
        const int colNota = coluna(form.Grade, "NOTA");
        const int colNumero = coluna(form.Grade, "NUMERODOC_TCE");
        // Rows already typed in this case. Typing a number does not change the invoice column, so
        // without this set a second D1 entry would find the same row again.
        std::set<int> digitadas;
        for (const auto& [nota, numero] : c.tecla) {
            int linha = 0;
            // Stops at the first untouched row of that invoice. For two D1 entries, 500 goes to
            // the first D1 row and 600 to the second.
            while (linha < modelo->rowCount() &&
                   (modelo->index(linha, colNota).data().toString() != nota || digitadas.count(linha)))
                ++linha;
            ASSERT_LT(linha, modelo->rowCount()) << nota;
            digitadas.insert(linha);
            ASSERT_TRUE(modelo->setData(modelo->index(linha, colNumero), numero));
        }
        dialogs.clear();
        form.BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, c.caixa);
        // The expected box decides the rest: any text other than the success message means exactly
        // one change was refused and must remain pending.
        const bool recusado = c.caixa != gravado;
        EXPECT_EQ(dialogs.last().type, recusado ? ui::DlgType::Error : ui::DlgType::Information);
        EXPECT_EQ(banco(), c.banco);
        // The refused change stays in the grid, typed, for another try.
        EXPECT_EQ(form.CdsNot.changeCount(), recusado ? 1 : 0);
        // Another connection makes the D1 rows equal, and the pending change is saved again
        // without being retyped. It now succeeds because either row can take it. Changes stored by
        // the first save must not be repeated.
        if (c.corrigido) {
            owner().execute("UPDATE NOTA SET VALOR = 10, NFE_CHAVE_ACESSO = 'K' WHERE NOTA = 'D1'");
            dialogs.clear();
            form.BtnConfirma->click();
            ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(dialogs.last().text, gravado);
            EXPECT_EQ(banco(), c.corrigido);
            EXPECT_EQ(form.CdsNot.changeCount(), 0);
        }
        // Both a full and a partial save must have ended their transaction by now.
        EXPECT_FALSE(dm_->Conexao.inTransaction());
        // Clears the added invoices for the next case. It also removes the seeded invoice 999,
        // which no case here uses; 123 stays and accounts for the extra grid row.
        owner().execute("DELETE FROM NOTA WHERE NOTA <> '123'");
    }
}

// The other grids that keep what a save wrote name each row not saved as the clerk knows it: a
// liquidation by its commitment, number and document, a counter by its kind and year.
TEST_F(ControleDocumentoTest, AHalfMadeSaveOfDocumentsOrCountersNamesTheRowNotSaved) {
    contadores();
    // The %1 is filled with the name of the refused row in each case; the reason follows it
    // directly and is the same for both screens.
    const QString caixa = QString::fromUtf8(
                              "Erro ao Gravar o Registro!\n\n1 alteração foi gravada; 1 não foi gravada e "
                              "continua na grade para nova "
                              "tentativa:\n- %1: ") +
                          motivos::AlteradoPorOutro;
    // Describes a screen by functions that open it and find its grid, so one loop can test two
    // form classes through their common QDialog base.
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<QDialog>(TDM&)> abre;  // shown, the rows loaded
        std::function<QTableView*(QDialog&)> grade;
        const char* campo;
        const char* outroUsuario;  // changes the second row behind the screen's back
        const char* linha;         // the refused row, as the box names it
        const char* banco;         // what the two rows hold afterwards
    };
    // Each grid function casts to the class created by the opening function beside it, so the two
    // have to be changed together. The query of each case returns its two rows in the order of the
    // first two grid rows: 100/1 and 110/1, or FOLHA and RECIBO.
    const Caso casos[] = {
        {"liquidations",
         [](TDM& dm) {
             auto f = std::make_unique<TFrmControleDocumento>(dm);
             f->show();
             escolhe(f->ComboTipoEnt, "0001");
             escolhe(f->ComboTipoDoc, "RECIBO");
             escolhe(f->ComboMes, "03");
             f->btnBuscar->click();
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) { return static_cast<TFrmControleDocumento&>(d).Grade; }, "NUMERODOC",
         "UPDATE VIEWLIQ SET SERIEDOC = 'Z' WHERE PKEMP = 110 AND NUMSUB = 1",
         "Empenho 6, liquidação 1, CONTRATO",
         "SELECT NUMERODOC FROM VIEWLIQ WHERE (PKEMP = 100 AND NUMSUB = 1) OR PKEMP = 110 ORDER BY PKEMP"},
        {"counters",
         [](TDM& dm) {
             auto f = std::make_unique<TFrmControleTce>(dm);
             f->show();
             escolhe(f->ComboTipoEnt, "0001");
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) { return static_cast<TFrmControleTce&>(d).DBGrid1; }, "CONTROLE",
         "UPDATE TCE_CONTROLE SET MES_INICIO = 2 WHERE EMPRESA = 1 AND TIPO_CONTROLE = 'RECIBO'",
         "RECIBO de 2025", "SELECT CONTROLE FROM TCE_CONTROLE WHERE EMPRESA = 1 ORDER BY TIPO_CONTROLE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto form = c.abre(*dm_);
        QTableView* grade = c.grade(*form);
        QAbstractItemModel* modelo = grade->model();
        ASSERT_GE(modelo->rowCount(), 2);
        // The values before the save are kept because the refused row must still hold its old one,
        // which is empty for the liquidation and a number for the counter.
        const auto lidos = owner().queryAll(c.banco);
        ASSERT_EQ(lidos.size(), 2u);
        ASSERT_TRUE(modelo->setData(modelo->index(0, coluna(grade, c.campo)), 11));
        ASSERT_TRUE(modelo->setData(modelo->index(1, coluna(grade, c.campo)), 22));
        // Runs after the rows were loaded and typed but before the save. It changes a column other
        // than the one typed, yet the row no longer matches what was read and is refused, while
        // row 0 is stored.
        owner().execute(c.outroUsuario);
        dialogs.clear();
        // The variable is shared and outlives a form, so a result from an earlier save is cleared
        // first.
        ResultadoGravacao = 0;
        // The form is known here only as a QDialog, so the button is found by its object name.
        form->findChild<QPushButton*>("BtnConfirma")->click();
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, caixa.arg(QString::fromUtf8(c.linha)));
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
        const auto rows = owner().queryAll(c.banco);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].value(0).toLongLong(), 11LL);
        // Compared as text, so a number that was never set and one that is still unset both read
        // as an empty string.
        EXPECT_EQ(rows[1].value(0).toString(), lidos[1].value(0).toString());
        EXPECT_FALSE(dm_->Conexao.inTransaction());
    }
    // Read after the loop, so it reflects the last case, the counters. Changing the order of the
    // cases would change what this line checks.
    EXPECT_EQ(ResultadoGravacao, 1);  // the counters' screen keeps its refusals
}

// ---- liquidation date check

class VerifLiqTest : public RegistrationTest {
  protected:
    // Sets up liquidations together with the DESSUB entries their dates are compared with. Each
    // liquidation is either already right, wrong in one date, without entries or outside the run,
    // so a single run shows every outcome.
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, RPROC) VALUES (10, 1, 'N', 'N')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, RPROC) VALUES (11, 1, 'S', 'N')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, RPROC) VALUES (30, 1, 'S', 'S')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, RPROC) VALUES (40, 2, 'N', 'N')");
        // Columns are key, item and commitment number. Number 7 exists for key 100 of entity 1 and
        // key 400 of entity 2, so the number alone does not identify a commitment.
        const int despesas[][3] = {{100, 10, 7}, {101, 10, 8}, {110, 11, 11}, {300, 30, 9}, {400, 40, 7}};
        for (const auto& d : despesas)
            owner().execute(
                "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM) VALUES (?, ?, ?, '2025-01-02', 1)",
                {d[0], d[1], d[2]});
        struct Liq {
            int pkemp, numsub;
            const char* datae;
            const char* dtpag;
        } liqs[] = {
            {100, 1, "2025-03-05", "2025-03-20"},  // already equal
            {100, 2, "2025-03-10", "2025-03-25"},  // payment differs in the year only
            {101, 1, "2025-04-01", nullptr},       // liquidation date differs, never paid
            {101, 2, "2025-04-02", "2025-04-09"},  // no entries
            {110, 1, "2025-05-01", nullptr},       // extra-budget but not processed: examined
            {300, 1, "2025-05-01", nullptr},       // processed extra-budget item: left out
            {400, 1, "2025-05-01", nullptr},       // entity 2
        };
        // A null payment date is bound as an empty QVariant and stored as NULL, meaning not paid.
        for (const Liq& l : liqs)
            owner().execute(
                "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, DTPAG, VADEM) VALUES (?, ?, ?, ?, 10)",
                {l.pkemp, l.numsub, QString::fromLatin1(l.datae),
                 l.dtpag ? QVariant(QString::fromLatin1(l.dtpag)) : QVariant()});
        // An entry belongs to a liquidation by PKEMP and NUMLIQ; its own NUMSUB is only a running
        // number. Liquidation 100/1 has two entries, and the one with the later dates comes first,
        // so taking the first entry instead of the earliest dates would wrongly change it.
        struct Sub {
            int pkemp, numsub, numliq;
            const char* datae;
            const char* dtpag;
        } subs[] = {
            {100, 11, 1, "2025-03-07", "2025-03-28"}, {100, 12, 1, "2025-03-05", "2025-03-20"},
            {100, 13, 2, "2025-03-10", "2024-03-25"}, {101, 11, 1, "2025-04-03", nullptr},
            {110, 11, 1, "2025-06-01", nullptr},      {300, 11, 1, "2025-06-01", nullptr},
            {400, 11, 1, "2025-06-01", nullptr},
        };
        for (const Sub& s : subs)
            owner().execute("INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG) VALUES (?, ?, ?, ?, ?)",
                            {s.pkemp, s.numsub, s.numliq, QString::fromLatin1(s.datae),
                             s.dtpag ? QVariant(QString::fromLatin1(s.dtpag)) : QVariant()});
    }

    // Gives both dates as one string for a row that must exist. A null date formats as an empty
    // string, so an unpaid liquidation ends in a space, as in "03.04.2025 ".
    QString datas(int pkemp, int numsub) {
        const auto rows = owner().queryAll("SELECT DATAE, DTPAG FROM VIEWLIQ WHERE PKEMP = ? AND NUMSUB = ?",
                                           {pkemp, numsub});
        return rows.front().value(0).toDate().toString("dd.MM.yyyy") + " " +
               rows.front().value(1).toDate().toString("dd.MM.yyyy");
    }

    // Empty parts are skipped, so an empty memo gives an empty list rather than one blank line.
    static QStringList log(const TFrmVerifLiq& form) {
        return form.Memo1->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
};

// Runs the whole entity once and then again, to show that corrected rows are not found a second
// time.
TEST_F(VerifLiqTest, CopiesTheEarliestDatesThatDifferAndLogsEachChange) {
    TFrmVerifLiq form(*dm_);
    form.show();
    // The entity field starts with a preset value, so the tests type the seeded entity over it.
    EXPECT_EQ(form.EdEmpresa->text(), "35");
    form.EdEmpresa->setText("1");

    dialogs.answer(ui::mrYes);
    form.BtnProcessar->click();
    EXPECT_EQ(dialogs.shown().front().text, "Confirma Processamento dos Dados ?");
    // No is the default answer, so confirming the box by reflex does not start a run that rewrites
    // dates.
    EXPECT_EQ(dialogs.shown().front().defaultResult, ui::mrNo);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Processo Terminado!"));
    // Sorted because the order of the log lines is not part of the check. Commitment 7 appears
    // only for its payment date, which differs by a year with the same day and month, so the full
    // date has to be compared.
    EXPECT_EQ(ordenada(log(form)),
              QStringList({"Empenho: 11 - Dat.Liq: 01.06.2025", "Empenho: 7 - Dat.Pag: 25.03.2024",
                           "Empenho: 8 - Dat.Liq: 03.04.2025"}));
    // The earliest of its two entries, the 5th and the 20th, equal the stored dates, so nothing is
    // written.
    EXPECT_EQ(datas(100, 1), "05.03.2025 20.03.2025");
    EXPECT_EQ(datas(100, 2), "10.03.2025 25.03.2024");
    EXPECT_EQ(datas(101, 1), "03.04.2025 ");
    // A liquidation without entries keeps its dates; the missing minimum must not overwrite them
    // with null.
    EXPECT_EQ(datas(101, 2), "02.04.2025 09.04.2025");
    // This item and the one of entity 2 both have an entry dated 01.06.2025, so their unchanged
    // dates come from the filters and not from a lack of differences.
    EXPECT_EQ(datas(300, 1), "01.05.2025 ");
    EXPECT_EQ(datas(400, 1), "01.05.2025 ");

    // A second run finds nothing more; the log is kept.
    dialogs.answer(ui::mrYes);
    form.BtnProcessar->click();
    // Still the three lines of the first run: the dates now match, so nothing is added, and the
    // memo is not cleared between runs.
    EXPECT_EQ(log(form).size(), 3);
}

// Number 8 stands for key 101. The same form is answered first with No and then with Yes.
TEST_F(VerifLiqTest, ACommitmentNumberRestrictsTheRunAndNoStopsIt) {
    TFrmVerifLiq form(*dm_);
    form.show();
    form.EdEmpresa->setText("1");
    form.EdEmpenho->setText("8");
    dialogs.answer(ui::mrNo);
    form.BtnProcessar->click();
    // Only the question was shown; the closing message does not appear when the run is declined.
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(datas(101, 1), "01.04.2025 ");

    dialogs.answer(ui::mrYes);
    form.BtnProcessar->click();
    EXPECT_EQ(log(form), QStringList({"Empenho: 8 - Dat.Liq: 03.04.2025"}));
    // Commitment 7 has a payment date that a full run would correct, so its old value proves the
    // restriction.
    EXPECT_EQ(datas(100, 2), "10.03.2025 25.03.2025");
}

// Calls the check without a form; the callback receives one line for each change.
TEST_F(VerifLiqTest, EntriesWithoutADateAreSkippedAndABadEntityRaises) {
    // Liquidation 101/2 had no entries and now gets one with neither date, which must count as no
    // date at all rather than as a difference.
    owner().execute("INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE) VALUES (101, 12, 2, NULL)");
    QStringList linhas;
    documentos::VerificaDatasLiquidacao(*dm_, "1", "8", [&linhas](const QString& l) { linhas << l; });
    EXPECT_EQ(linhas, QStringList({"Empenho: 8 - Dat.Liq: 03.04.2025"}));
    EXPECT_EQ(datas(101, 2), "02.04.2025 09.04.2025");

    // "1x" only begins with a number, and that is not enough: the whole text has to convert.
    EXPECT_ANY_THROW(documentos::VerificaDatasLiquidacao(*dm_, "1x", "", [](const QString&) {}));
}

// What is typed in the entity and commitment fields reaches the SQL only as a checked number:
// a quote or a clause stops the run with the shared handler's message, nothing is changed.
TEST_F(VerifLiqTest, TypedTextNeverReachesTheSql) {
    // Each case spoils one of the two fields and leaves the other acceptable, so both conversions
    // are covered.
    const std::pair<const char*, const char*> casos[] = {
        {"1' or '1'='1", ""},
        {"1 or 1=1", ""},
        {"1", "8' or nempg <> '0"},
        {"1", "8 or 1=1"},
    };
    for (const auto& [empresa, empenho] : casos) {
        SCOPED_TRACE(std::string(empresa) + " / " + empenho);
        TFrmVerifLiq form(*dm_);
        form.show();
        form.EdEmpresa->setText(QString::fromUtf8(empresa));
        form.EdEmpenho->setText(QString::fromUtf8(empenho));
        dialogs.clear();
        dialogs.answer(ui::mrYes);
        form.BtnProcessar->click();
        // The first box is the confirmation, answered Yes, and the second the error; the closing
        // message must not follow.
        ASSERT_EQ(dialogs.count(), 2u) << textosMostrados().join('|').toStdString();
        EXPECT_TRUE(dialogs.last().text.startsWith(QString::fromUtf8("Data ou Número Inválido.")))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(log(form).isEmpty());
        // Both of these rows would be corrected by a run over entity 1, so their old dates show
        // that no part of it took place.
        EXPECT_EQ(datas(101, 1), "01.04.2025 ");
        EXPECT_EQ(datas(100, 2), "10.03.2025 25.03.2025");
    }
}

// The label follows the typed code when the field is left and is blank for anything that names no
// entity.
TEST_F(VerifLiqTest, LeavingTheEntityShowsItsName) {
    TFrmVerifLiq form(*dm_);
    form.show();
    EXPECT_TRUE(form.LbEmpresa->text().isEmpty());
    // The order matters because one form is used throughout: 99 must clear the name left by 1, and
    // 2 must still find its name after text that is not a number.
    const std::pair<const char*, const char*> casos[] = {
        {"1", "PREFEITURA MUNICIPAL"}, {"99", ""}, {"", ""}, {"ab", ""}, {"2", "CAMARA MUNICIPAL"}};
    for (const auto& [codigo, nome] : casos) {
        form.EdEmpresa->setText(codigo);
        form.EdEmpresaExit();
        EXPECT_EQ(form.LbEmpresa->text(), nome) << codigo;
    }
}

}  // namespace
