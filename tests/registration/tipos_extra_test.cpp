/*
 * Checks the classes of extra-budget items, the link from an item to its class, and the organ and
 * unit code changes, from plain rule functions up to whole screens on a database. The fixtures
 * build on RegistrationTest: each adds its rows, then creates the form on dm_, and destroys the
 * form before the base tears dm_ down. A test drives the widgets, reads the recorded message boxes
 * from dialogs and checks the tables through owner(), a connection apart from the screen's.
 * Answers to questions must be queued in dialogs before the click that asks them.
 */
#include "registration/tipos_extra.h"

#include "controls/ev_date_edit.h"
#include "data/error_handler.h"
#include "motivos_recusa.h"
#include "platform/dataset/dataset_error.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

namespace te = tipos_extra;

// ---------------------------------------------------------------------------------------------
// Class rules, without widgets.

TEST(ClassesExtra, ChecksOfAClassInTheirOrder) {
    const QString zeroTipo1 = QStringLiteral(
        "O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for 1 e o SubTipo for "
        "001,002,003 ou 004");
    const QString zero41 = QStringLiteral(
        "O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for 4 e o SubTipo for 001");
    const QString zero43 = QStringLiteral(
        "O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for 4 e o SubTipo for 003");
    const QString fms = QStringLiteral(
        "O Desdobramento de Subtipo do Lançamento não pode ser diferente de 001 ou 002 quando o Tipo for 4 e "
        "o "
        "SubTipo for 003");
    const QString precisaZero = QStringLiteral("O Desdobramento de Subtipo do Lançamento precisa ser Zero.");
    using C = te::Recusa::Campo;
    // One input and its expected refusal. indice is the zero-based position in the type list, so 3
    // means type 4 in the messages, and -1 means that nothing is selected.
    struct Caso {
        int indice;
        const char* sub;
        const char* desd;
        QString mensagem;  // empty: accepted
        // Tells the refusals about a code's value from those about a missing one. The screen test
        // below sees a zero split of type 1, which is simples here, arrive as a Custom box.
        bool simples;
        // In accepted rows C::Tipo is only a filler, because the loop moves on before comparing
        // it.
        C campo;
    };
    // The row with sub-type 000 and a blank split breaks two rules at once, and the sub-type's
    // message must win. Codes count as numbers, so "2" and "004" fall under the same zero-split
    // rule, and "00" is as much a zero as "0".
    const Caso casos[] = {
        {-1, "1", "1", QStringLiteral("Selecione o Tipo de Lançamento!!!"), false, C::Tipo},
        {0, " ", "1", QStringLiteral("Informe o Código do SubTipo!!!"), false, C::SubTipo},
        {0, "000", "", QStringLiteral("O Códido do SubTipo do Lançamento Extra não pode ser ZERO."), true,
         C::SubTipo},
        {0, "2", "", QStringLiteral("Informe o Código do Desdobramento do SubTipo!!!"), false,
         C::Desdobramento},
        {0, "2", "0", zeroTipo1, true, C::Desdobramento},
        {0, "004", "00", zeroTipo1, true, C::Desdobramento},
        {0, "2", "7", {}, false, C::Tipo},
        {0, "5", "0", {}, false, C::Tipo},  // an own sub-type of type 01 has no split
        {0, "5", "1", precisaZero, true, C::Desdobramento},
        {3, "1", "0", zero41, true, C::Desdobramento},
        {3, "1", "9", {}, false, C::Tipo},
        {3, "3", "0", zero43, true, C::Desdobramento},
        {3, "3", "3", fms, true, C::Desdobramento},
        {3, "3", "1", {}, false, C::Tipo},
        {3, "003", "002", {}, false, C::Tipo},
        {3, "2", "1", precisaZero, true, C::Desdobramento},
        {1, "1", "5", precisaZero, true, C::Desdobramento},
        {1, "1", "0", {}, false, C::Tipo},
        {4, "12", "000", {}, false, C::Tipo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.indice) + "|" + c.sub + "|" + c.desd);
        // An empty result means the class is accepted; otherwise it carries the message, its kind
        // and the field at fault.
        const auto r = te::ValidaClasse({c.indice, QString::fromLatin1(c.sub), QString::fromLatin1(c.desd)});
        if (c.mensagem.isEmpty()) {
            // The streamed text is evaluated only when the expectation fails, which is when r
            // holds a value, so an accepted class never dereferences an empty optional.
            EXPECT_FALSE(r.has_value()) << r->mensagem.toStdString();
            continue;
        }
        // ASSERT rather than EXPECT, since the next lines dereference r.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->mensagem, c.mensagem);
        EXPECT_EQ(r->simples, c.simples);
        EXPECT_EQ(r->campo, c.campo);
    }
}

// These functions take the type number itself, starting at 1, while ValidaClasse takes the list
// position, starting at 0. Mixing them up shifts the rules by one type.
TEST(ClassesExtra, FixedSubTypesAndThePairsThatNeedASplit) {
    EXPECT_EQ(te::DescricaoFixa(1, 2), "RPPS");
    EXPECT_EQ(te::DescricaoFixa(4, 1), QString::fromUtf8("Câmara Municipal"));
    EXPECT_EQ(te::DescricaoFixa(4, 3), "FMS");
    EXPECT_EQ(te::DescricaoFixa(1, 5), "");
    EXPECT_EQ(te::DescricaoFixa(2, 1), "");
    // The pairs needing a split are those whose zero split is refused in the table above: type 1
    // with sub-types 1 to 4, and type 4 with 1 or 3. (4, 2) and (1, 5) lie just outside.
    EXPECT_TRUE(te::ExigeDesdobramento(1, 4));
    EXPECT_TRUE(te::ExigeDesdobramento(4, 3));
    EXPECT_FALSE(te::ExigeDesdobramento(4, 2));
    EXPECT_FALSE(te::ExigeDesdobramento(1, 5));
    EXPECT_EQ(te::ItensTipo().size(), 5);
    // Position 3 holds type 04, which fixes the rule that the type is the list position plus one.
    EXPECT_EQ(te::ItensTipo()[3], QString::fromUtf8("04 - Transferências Financeiras"));
}

// ---------------------------------------------------------------------------------------------
// Screens on a database with classes and items of two entities.

class TiposExtraTest : public RegistrationTest {
  protected:
    // Leaves classes 1 (1, 1, 1), 2 (1, 2, 1) and 3 (2, 1, 0), with item 10 as the only linked
    // item. The expected counts, proposed codes and row positions below depend on exactly these
    // rows, so a new row here changes several tests.
    void SetUp() override {
        RegistrationTest::SetUp();
        auto& o = owner();
        o.execute(
            "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO, "
            "DESCR_DESDOBRA) VALUES (1, 1, 1, 1, 'INSS', 'INSS SERVIDORES')");
        o.execute(
            "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO, "
            "DESCR_DESDOBRA) VALUES (2, 1, 2, 1, 'RPPS', 'RPPS PATRONAL')");
        // With no split description, this class is listed as "ANTECIPACAO" alone, while class 1 is
        // listed as "INSS - INSS SERVIDORES".
        o.execute(
            "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO) "
            "VALUES (3, 2, 1, 0, 'ANTECIPACAO')");
        o.execute(
            "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES "
            "(10, 1, '211001', 'INSS RETIDO', 1)");
        // The null description is deliberate input: the item list's detail label shows "..." for
        // this item.
        o.execute("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (11, 1, '211002', NULL)");
        // An account beginning with 3211, which the item list leaves out even for its own entity.
        o.execute("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (12, 1, '321101', 'RESTOS')");
        // Repeats number 11 in entity 2, so an update that filters by item number alone would also
        // change this row and be noticed.
        o.execute("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (11, 2, '211002', 'CAMARA')");
    }

    // Returns a null QVariant both for an item without a class and for an item that does not
    // exist, so isNull() alone does not prove that the item is there.
    QVariant classeDoItem(int extra, int empresa) {
        const auto rows = owner().queryAll("SELECT COD_TIPOEXTRA FROM EXTRA WHERE EXTRA = ? AND EMPRESA = ?",
                                           {extra, empresa});
        return rows.empty() ? QVariant() : rows.front().front();
    }

    // Double-clicks the grid's row `linha` as the user does.
    static void duploClique(QTableView* grade, int linha) {
        // visualRect answers in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the grid itself.
        const QRect r = grade->visualRect(grade->model()->index(linha, 0));
        // The single click makes the row current before the double click arrives.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// A class screen in editing mode, shown.
class CadTipoExtraTest : public TiposExtraTest {
  protected:
    void SetUp() override {
        TiposExtraTest::SetUp();
        form_ = std::make_unique<TFrmCadTipoExtra>(*dm_);
        form_->show();
        // Qt gives keyboard focus only within the active window. Without this, the focus checks
        // and the handlers that run when an editor is left would not work.
        QApplication::setActiveWindow(form_.get());
    }
    // The form was built on *dm_, so it has to go before the base fixture releases dm_.
    void TearDown() override {
        form_.reset();
        TiposExtraTest::TearDown();
    }
    // Leaves `w` as the user does (its exit handler runs).
    void sai(QWidget* w) {
        // The handler runs from the loss of focus, so w must first have it. If another editor was
        // focused, moving to w makes that one run its own exit handler too.
        w->setFocus();
        form_->BtnConfirma->setFocus();
    }
    // Reads what is committed, since Firebird shows no other transaction's pending changes. Rows
    // come in CODIGO order, so a newly numbered class is the last one. Nulls become empty strings,
    // so a result of "" covers both a null and an empty column.
    std::vector<QStringList> classes() {
        std::vector<QStringList> r;
        for (const auto& row : owner().queryAll(
                 "SELECT CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO, DESCR_DESDOBRA FROM TIPO_EXTRA "
                 "ORDER BY CODIGO")) {
            QStringList l;
            for (const QVariant& v : row) l << (v.isNull() ? QString() : v.toString());
            r.push_back(l);
        }
        return r;
    }
    std::unique_ptr<TFrmCadTipoExtra> form_;
};

// Follows one insert through its whole course: proposed codes, descriptions filled on leaving an
// editor, a refused save, then a good one. Each step relies on the editor contents left by the
// step before.
TEST_F(CadTipoExtraTest, NewClassProposesCodesAndIsSavedOnlyWithAValidSplit) {
    EXPECT_TRUE(form_->modoEdicaoClasses());
    EXPECT_EQ(form_->LabDica->text(), "Clique 2 vezes na grade acima para alterar o código escolhido.");
    EXPECT_EQ(form_->CdsSub.recordCount(), 3);
    EXPECT_EQ(form_->BtnFechar->text(), "Fecha&r");

    form_->BtnIncluir->click();
    EXPECT_EQ(form_->BtnFechar->text(), "Cancela&r");
    EXPECT_TRUE(form_->BtnFechar->isEnabled());
    EXPECT_EQ(form_->CbTipo->currentIndex(), 0);
    // Type 01 already has sub-types 1 and 2, hence 3. The class number on the next line is a
    // separate count over the whole table: classes 1 to 3 exist, hence 4.
    EXPECT_EQ(form_->SubTipo->text(), "3");  // next sub-type of type 01
    EXPECT_EQ(form_->CdsSub.fieldByName("CODIGO").asInteger(), 4);

    // Sub-type 2 is RPPS: its description is filled and the next split of (01, 002) proposed.
    form_->SubTipo->setFocus();  // leaving the type list proposes the sub-type again
    EXPECT_EQ(form_->SubTipo->text(), "3");
    form_->SubTipo->setText("2");
    sai(form_->SubTipo);
    EXPECT_EQ(form_->Descr_subTipo->text(), "RPPS");
    // The pair (1, 2) already has split 1, so 2 is the next one. The proposal appears on leaving
    // the sub-type, once the pair is known.
    EXPECT_EQ(form_->Desdobra->text(), "2");
    // A typed description of a fixed sub-type is replaced; a blank split description takes it.
    form_->Descr_subTipo->setText("OUTRA");
    sai(form_->Descr_subTipo);
    EXPECT_EQ(form_->Descr_subTipo->text(), "RPPS");
    sai(form_->Desdobra);
    EXPECT_EQ(form_->Descr_Desdobra->text(), "RPPS");

    // Split 000 is refused with a plain message, the split focused, nothing written.
    form_->Desdobra->setText("0");
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Custom);
    EXPECT_TRUE(dialogs.last().text.startsWith(
        QString::fromUtf8("O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for 1")));
    EXPECT_EQ(QApplication::focusWidget(), form_->Desdobra);
    // Still the three seeded classes, so the refusal came before anything was committed.
    EXPECT_EQ(classes().size(), 3u);

    form_->Desdobra->setText("2");
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    const auto c = classes();
    ASSERT_EQ(c.size(), 4u);
    // Index 3 is the new class because classes() orders by CODIGO and it was numbered 4. Both
    // descriptions are the fixed one, although "OUTRA" had been typed.
    EXPECT_EQ(c[3], (QStringList{"1", "2", "2", "RPPS", "RPPS"}));
    EXPECT_FALSE(form_->emEdicao());
    // A transaction left open would keep the saved row locked against other workstations.
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(form_->BtnFechar->text(), "Fecha&r");
    // The list is still on the class just saved, not back on its first row.
    EXPECT_EQ(form_->CdsSub.fieldByName("CODIGO").asInteger(), 4);
    EXPECT_EQ(form_->CbTipo->currentIndex(), 0);  // the type list shows the saved class's type
}

// Tries the split rules through the screen, checking for each case both the message and the number
// of rows. The cases share one form, so each must end with the edit closed.
TEST_F(CadTipoExtraTest, SplitRulesOfTypeFourAndOtherTypes) {
    struct Caso {
        int indice;
        const char* sub;
        const char* desd;
        bool grava;
    };
    // Type 4 with sub-type 3 takes only splits 1 and 2, so 3 is refused. Type 2 (position 1) must
    // have split zero, so its 1 is refused.
    const Caso casos[] = {
        {3, "3", "3", false}, {3, "3", "1", true}, {3, "3", "2", true}, {1, "7", "1", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sub) + "|" + c.desd);
        // Read again on each turn because accepted cases add rows: it is 3, 3, 4 and 5 over the
        // four cases.
        const std::size_t antes = classes().size();
        form_->BtnIncluir->click();
        form_->CbTipo->setCurrentIndex(c.indice);
        // setText moves no focus, so the exit handlers do not fill in the fixed description. That
        // is why the last check expects blanks for (4, 3), whose fixed description is "FMS".
        form_->SubTipo->setText(QString::fromLatin1(c.sub));
        form_->Desdobra->setText(QString::fromLatin1(c.desd));
        dialogs.clear();
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text == "Salvo com sucesso!", c.grava) << dialogs.last().text.toStdString();
        EXPECT_EQ(classes().size(), antes + (c.grava ? 1 : 0));
        // A refused save leaves the insert open. While editing, this button cancels, which closes
        // the insert before the next turn starts another.
        if (!c.grava) form_->BtnFechar->click();  // cancel
        EXPECT_FALSE(form_->emEdicao());
    }
    // Two cases were saved, with splits 1 and then 2, so the last row by number is the one with
    // split 2.
    EXPECT_EQ(classes().back(), (QStringList{"4", "3", "2", "", ""}));
}

// The pair (1, 1) already has split 1, so the refusal suggests 2. The second half alters that same
// class without changing its codes, where the repetition check must not count the row against
// itself.
TEST_F(CadTipoExtraTest, AnExistingClassIsRefusedWithTheNextFreeSplit) {
    form_->BtnIncluir->click();
    form_->CbTipo->setCurrentIndex(0);
    form_->SubTipo->setText("1");
    form_->Desdobra->setText("1");
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Este código de Desdobramento já foi utilizado!\n"
                                                     "Código indicado para utilização: \"2\""));
    EXPECT_EQ(QApplication::focusWidget(), form_->Desdobra);
    // The refused insert stays open with the focus on the split, so the user can type the
    // suggested code at once.
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(classes().size(), 3u);

    // Changing a class to its own codes is no repetition.
    form_->BtnFechar->click();
    // Cancelling empties the editors, so nothing of the refused class is carried into the next
    // edit.
    EXPECT_EQ(form_->SubTipo->text(), "");
    EXPECT_EQ(form_->CbTipo->currentIndex(), -1);
    form_->CdsSub.first();
    form_->BtnAlterar->click();
    EXPECT_EQ(form_->CbTipo->currentIndex(), 0);
    form_->Descr_Desdobra->setText("INSS GERAL");
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(classes()[0], (QStringList{"1", "1", "1", "INSS", "INSS GERAL"}));
}

// Covers the two roles of the close button, deleting with a confirmation, the messages for an
// empty table and the numbering that follows a deletion.
TEST_F(CadTipoExtraTest, FecharCancelsFirstAndDeleteHasItsOwnTexts) {
    form_->BtnIncluir->click();
    form_->BtnFechar->click();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(form_->CdsSub.recordCount(), 3);

    // Deleting answered Yes: the class is gone and the success box shown.
    form_->CdsSub.last();
    dialogs.clear();
    // Queued before the click because the question is asked and answered inside it. The current
    // row is class 3, which no item uses; a used class would be refused instead.
    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    // One box asks and the other reports the result.
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "Deseja realmente Excluir o Registro?");
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Registro Excluído com Sucesso!!!"));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Informação"));
    EXPECT_EQ(classes().size(), 2u);

    owner().execute("DELETE FROM TIPO_EXTRA");
    // The rows were deleted through another connection, so the form's list still holds them until
    // it is read again.
    form_->FormShow();
    dialogs.clear();
    form_->BtnAlterar->click();
    form_->BtnExcluir->click();
    // One box for each button: with no row to delete, the confirmation is not asked.
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "Não existem registros para alterar!!!");
    EXPECT_EQ(dialogs.shown()[1].text, "Não existem registros para excluir!!!");
    EXPECT_EQ(dialogs.shown()[1].type, ui::DlgType::Information);

    // On an empty table the first class takes the number after the highest an item still names
    // (item 10 names the deleted class 1), never that one; its sub-type is proposed as 1.
    form_->BtnIncluir->click();
    // The table is empty but item 10 still names class 1, so the new number is 1 + 1 = 2. Reusing
    // 1 would silently attach that item to the new class.
    EXPECT_EQ(form_->CdsSub.fieldByName("CODIGO").asInteger(), 2);
    EXPECT_EQ(form_->SubTipo->text(), "1");
    form_->BtnFechar->click();
    owner().execute("UPDATE EXTRA SET COD_TIPOEXTRA = NULL");
    form_->BtnIncluir->click();
    // With the links cleared as well, nothing holds a number any more and counting starts at 1.
    EXPECT_EQ(form_->CdsSub.fieldByName("CODIGO").asInteger(), 1);

    // Two presses are needed: the first cancels the open insert, and the second, with nothing
    // being edited, closes the window.
    form_->BtnFechar->click();
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(CadTipoExtraTest, PickerFindsClassesByDescriptionAndPositionsTheList) {
    // Stands in for running the dialog modally: the lambda receives the picker, acts as the user
    // and returns the dialog's result, so the test does not block in an event loop.
    form_->ExecutaModal = [this](QDialog& d) {
        auto& loc = dynamic_cast<TFrmLocSubTipo&>(d);
        loc.show();
        EXPECT_EQ(loc.CdsLoc.recordCount(), 3);
        // The spaces around the word are dropped before searching. "RPPS PATRONAL" ends in that
        // word, so with the trailing space kept it would not match.
        loc.Edit1->setText(" PATRONAL ");
        EXPECT_EQ(loc.CdsLoc.recordCount(), 1);
        EXPECT_EQ(loc.CdsLoc.fieldByName("DESCRICAO").asString(), "RPPS - RPPS PATRONAL");
        loc.Edit1->setText("patronal");  // case-sensitive
        EXPECT_EQ(loc.CdsLoc.recordCount(), 0);
        loc.Edit1->setText("D'AGUA");  // a quote is no SQL
        EXPECT_EQ(loc.CdsLoc.recordCount(), 0);
        // Only class 2 contains this text, so confirming leaves a single possible choice.
        loc.Edit1->setText("RPPS");
        loc.BtnConfirma->click();
        return int(QDialog::Accepted);
    };
    // Starts on class 1, so ending on class 2 shows that the picker moved the list.
    form_->CdsSub.first();
    form_->BtnLocalizar->click();
    EXPECT_EQ(form_->CdsSub.fieldByName("CODIGO").asInteger(), 2);
    EXPECT_EQ(form_->CbTipo->currentIndex(), 0);
    EXPECT_TRUE(dialogs.shown().empty());
}

// A class that items use is never deleted: the items are counted in the database when the delete
// runs, so a link saved by another workstation after the list was read counts too. Nothing is
// deleted and no success is told; a class no item uses is still deleted.
TEST_F(CadTipoExtraTest, AClassItemsUseIsNotDeletedAndTheRefusalCountsThem) {
    // Another workstation links both items 11 (of entities 1 and 2) to class 3 after the list was read.
    owner().execute("UPDATE EXTRA SET COD_TIPOEXTRA = 3 WHERE EXTRA = 11");
    const struct {
        // Class 1 has one item and gets the singular text. Class 3 has two, one in each entity,
        // and gets the plural, so the count must span entities. Class 2 has none and is deleted.
        int classe;
        QString recusa;  // empty: deleted
    } casos[] = {
        {1,
         QString::fromUtf8("Este Tipo de Lançamento está vinculado a 1 ficha extra-orçamentária e não pode "
                           "ser excluído!\nDesvincule a ficha antes de excluí-lo.")},
        {3, QString::fromUtf8("Este Tipo de Lançamento está vinculado a 2 fichas extra-orçamentárias e não "
                              "pode ser excluído!\nDesvincule as fichas antes de excluí-lo.")},
        {2, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.classe);
        ASSERT_TRUE(form_->CdsSub.locate("CODIGO", c.classe));
        // Taken on each turn, so the expected list size does not depend on earlier cases.
        const int linhasAntes = form_->CdsSub.recordCount();
        dialogs.clear();
        dialogs.answer(ui::mrYes);
        form_->BtnExcluir->click();
        // Both outcomes show two boxes: the question also comes up for a class in use, and the
        // refusal follows the Yes.
        ASSERT_EQ(dialogs.count(), 2u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.shown()[0].text, "Deseja realmente Excluir o Registro?");
        // Counts in the table itself, because the list alone could still show a row already
        // deleted, or the other way round.
        const int restantes =
            owner().scalar("SELECT COUNT(*) FROM TIPO_EXTRA WHERE CODIGO = ?", {c.classe}).toInt();
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Registro Excluído com Sucesso!!!"));
            EXPECT_EQ(restantes, 0);
            EXPECT_EQ(form_->CdsSub.recordCount(), linhasAntes - 1);
        } else {
            EXPECT_EQ(dialogs.last().text, c.recusa);
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
            EXPECT_EQ(restantes, 1);
            EXPECT_EQ(form_->CdsSub.recordCount(), linhasAntes);
            // The refused class is back in the list and still current, so the user stays on the
            // row the message is about.
            EXPECT_EQ(form_->CdsSub.fieldByName("CODIGO").asInteger(), c.classe);
        }
        // A delete left pending in the dataset would be sent along with the next save.
        EXPECT_EQ(form_->CdsSub.changeCount(), 0);
        EXPECT_FALSE(form_->emEdicao());
        EXPECT_FALSE(dm_->Conexao.inTransaction());
    }
    // The links are unchanged too: a refusal must not detach the items it counted.
    EXPECT_EQ(classeDoItem(10, 1).toInt(), 1);
    EXPECT_EQ(classeDoItem(11, 1).toInt(), 3);
    EXPECT_EQ(classeDoItem(11, 2).toInt(), 3);
}

// Two workstations on one database alter class 1: the second save, made on the class as it was
// read before the first one, is refused with the reason and keeps its edit; the first stays saved.
TEST_F(CadTipoExtraTest, TheSecondWorkstationsSaveOfAChangedClassIsRefused) {
    // A second data module with its own connection plays the other workstation. It is declared
    // before b, so the form is destroyed before the connection it uses.
    TDM dmB;
    dmB.Conexao.connect();
    TFrmCadTipoExtra b(dmB);
    b.show();
    // Both forms must be editing before either saves. If b opened its edit after the first save,
    // it would hold the new values and there would be no conflict.
    for (TFrmCadTipoExtra* f : {form_.get(), &b}) {
        ASSERT_TRUE(f->CdsSub.locate("CODIGO", 1));
        f->BtnAlterar->click();
        ASSERT_TRUE(f->emEdicao());
    }
    form_->Descr_Desdobra->setText("INSS SERVIDORES - A");
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");

    b.Descr_Desdobra->setText("INSS SERVIDORES - B");
    dialogs.clear();
    b.BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_TRUE(b.emEdicao());
    EXPECT_EQ(b.Descr_Desdobra->text(), "INSS SERVIDORES - B");
    // The failed save has to end its transaction even though the edit stays open, or b would hold
    // locks while the user decides.
    EXPECT_FALSE(dmB.Conexao.inTransaction());
    EXPECT_EQ(owner().scalar("SELECT DESCR_DESDOBRA FROM TIPO_EXTRA WHERE CODIGO = 1").toString(),
              "INSS SERVIDORES - A");
    b.BtnFechar->click();  // cancelled
    EXPECT_FALSE(b.emEdicao());
}

// ---------------------------------------------------------------------------------------------
// The item list and the link.

class ExtraConfigTest : public TiposExtraTest {
  protected:
    void SetUp() override {
        TiposExtraTest::SetUp();
        form_ = std::make_unique<TFrmExtraConfig>(*dm_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    void TearDown() override {
        form_.reset();
        TiposExtraTest::TearDown();
    }
    // Gives each listed item as entity/item/class description. It walks the form's own dataset, so
    // it moves the screen's current row to the end of the list.
    QStringList itens() {
        QStringList r;
        auto& d = form_->CdsExtra;
        for (d.first(); !d.eof(); d.next())
            r << d.fieldByName("EMPRESA").asString() + "/" + d.fieldByName("EXTRA").asString() + "/" +
                     d.fieldByName("DESCRICAO_TIPO").asString();
        return r;
    }
    // Finds the grid row of an item: recNo counts from 1 and grid rows from 0, hence the
    // subtraction. An item that is not listed gives -1. The dataset is left on the item found.
    int linhaDe(int empresa, int extra) {
        auto& d = form_->CdsExtra;
        for (d.first(); !d.eof(); d.next())
            if (d.fieldByName("EMPRESA").asInteger() == empresa &&
                d.fieldByName("EXTRA").asInteger() == extra)
                return d.recNo() - 1;
        return -1;
    }
    std::unique_ptr<TFrmExtraConfig> form_;
};

TEST_F(ExtraConfigTest, ListsTheEntitysItemsWithoutCarriedOverOnes) {
    EXPECT_EQ(form_->ComboEntidade->currentText(), "0001 - PREFEITURA MUNICIPAL");
    // Items without a class first (nulls first in the type order), 3211 never listed.
    EXPECT_EQ(itens(), (QStringList{"1/11/", "1/10/INSS - INSS SERVIDORES"}));
    EXPECT_FALSE(form_->BtnConfirma->isVisible());
    EXPECT_FALSE(form_->BtnAdicionar->isVisible());

    // Position -1 selects no entity and lists the items of both: 10 and 11 of entity 1 and 11 of
    // entity 2. Item 12 is still left out.
    form_->ComboEntidade->setCurrentIndex(-1);
    EXPECT_EQ(itens().size(), 3);
    form_->ComboEntidade->setCurrentIndex(1);
    EXPECT_EQ(itens(), (QStringList{"2/11/"}));
    EXPECT_EQ(form_->DsDados->columns().size(), 10u);

    form_->ComboEntidade->setCurrentIndex(0);
    // Row 1 is item 10, because item 11, which has no class, sorts before it.
    QTest::mouseClick(form_->DBGrid1->viewport(), Qt::LeftButton, {},
                      form_->DBGrid1->visualRect(form_->DsDados->index(1, 0)).center());
    EXPECT_EQ(form_->LabDescricao->text(), "Descr. Ficha Extra: INSS RETIDO");
    // Moves up to item 11, whose description is null. The label must follow the keyboard as well
    // as the mouse.
    QTest::keyClick(form_->DBGrid1, Qt::Key_Up);
    EXPECT_EQ(form_->LabDescricao->text(), "...");
}

TEST_F(ExtraConfigTest, DoubleClickLinksAClassToThatEntitysItemOnly) {
    // Plays the user inside the class screen that the item list opens. The same form is used here
    // for choosing, so its insert and confirm buttons must be hidden.
    form_->ExecutaModal = [this](QDialog& d) {
        auto& classes = dynamic_cast<TFrmCadTipoExtra&>(d);
        classes.show();
        EXPECT_FALSE(classes.modoEdicaoClasses());
        EXPECT_FALSE(classes.BtnIncluir->isVisible());
        EXPECT_FALSE(classes.BtnConfirma->isVisible());
        EXPECT_EQ(classes.LabFicha->text(), "Vinculando na FICHA: \"11\"");
        EXPECT_EQ(classes.LabDica->text(),
                  "Clique 2 vezes na grade acima para vincular o código escolhido a ficha selecionada.");
        duploClique(classes.DBGrid1, 2);  // class 3 (type 02)
        EXPECT_FALSE(classes.isVisible());
        // The success box is expected below although the dialog reports Rejected, so the link does
        // not depend on the dialog's result code.
        return int(QDialog::Rejected);
    };
    duploClique(form_->DBGrid1, linhaDe(1, 11));
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Gravação na Ficha Extra \"11\" efetuada com Sucesso!"));
    EXPECT_EQ(classeDoItem(11, 1).toInt(), 3);
    EXPECT_TRUE(classeDoItem(11, 2).isNull());  // the other entity's item 11 is untouched
    // Item 11 moves from first to second: its class is now of type 02, which sorts after item 10's
    // type 01, where before it had no type.
    EXPECT_EQ(itens(), (QStringList{"1/10/INSS - INSS SERVIDORES", "1/11/ANTECIPACAO"}));
    EXPECT_EQ(form_->CdsExtra.fieldByName("EXTRA").asInteger(), 11);
}

// Opens the class screen directly in link mode, setting the item and entity by hand. Neither
// failure may close the screen or show a success box.
TEST_F(ExtraConfigTest, LinkWithoutAClassOrAFailedLinkReportsNoSuccess) {
    // No class to choose.
    owner().execute("UPDATE EXTRA SET COD_TIPOEXTRA = NULL");
    owner().execute("DELETE FROM TIPO_EXTRA");
    TFrmCadTipoExtra classes(*dm_);
    classes.ModoVinculo();
    classes.Ficha = "11";
    classes.Empresa = "1";
    classes.show();
    // The handler is called directly because an empty grid has no row to double-click.
    classes.DBGrid1DblClick();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("É necessário escolher um código antes de gravar!\n"
                                                     "Processo Cancelado!"));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_TRUE(classes.isVisible());

    // The item's update fails (a number that is no integer): the failure only, and the screen stays.
    owner().execute(
        "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO) VALUES (9, 5, 1, 0)");
    // Reads class 9 into the list. Without it there would still be nothing to choose, and the
    // earlier message would come up before the update was tried.
    classes.FormShow();
    classes.Ficha = "X1";
    dialogs.clear();
    classes.DBGrid1DblClick();
    // Exactly one box, so no success message follows the failure.
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(
        dialogs.last().text.startsWith(QString::fromUtf8("Erro no processo de gravação do registro.")));
    EXPECT_TRUE(classes.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Organ and unit code changes.

class AltOrgUnidTest : public RegistrationTest {
  protected:
    // Gives entity 2 organ 7 and unit 3, the codes the form proposes as origin on a new row.
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute("UPDATE TABEMPRESA SET CODAUDESP = 7, COD_UNID = 3 WHERE EMPRESA = 2");
        form_ = std::make_unique<TFrmAltOrgUnid>(*dm_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }
    // Arguments run as entity, origin organ and unit, destination organ and unit, start and end. A
    // row must already be in edit. Texts are set without moving the focus.
    void preenche(const char* ent, const char* oo, const char* uo, const char* od, const char* ud,
                  const char* di, const char* df) {
        form_->DBEdit2->setText(ent);
        form_->DbOrgaoOri->setText(oo);
        form_->DbUnidOri->setText(uo);
        form_->DbOrgaoDest->setText(od);
        form_->DbUnidDest->setText(ud);
        form_->DbDataInicio->setText(di);
        form_->DbDataFim->setText(df);
    }
    // Types into a date edit from its start, as a user does after clicking it.
    static void digita(QLineEdit* edit, const char* texto) {
        // The focus stays in the edit afterwards, so the typed date is still pending when the
        // function returns.
        edit->setFocus();
        edit->home(false);
        QTest::keyClicks(edit, texto);
    }
    // The highest ID is the row saved last, as new rows are numbered upwards. A null end gives an
    // invalid QDate.
    QDate dataFimGravada() {
        return owner()
            .scalar("SELECT DATA_FIM FROM KAVRO_ALT_ORGAO WHERE ID = (SELECT MAX(ID) FROM KAVRO_ALT_ORGAO)")
            .toDate();
    }
    int linhas() { return owner().scalar("SELECT COUNT(*) FROM KAVRO_ALT_ORGAO").toInt(); }
    std::unique_ptr<TFrmAltOrgUnid> form_;
};

TEST_F(AltOrgUnidTest, ADateStillBeingTypedIsWrittenBySaving) {
    const int ano = QDate::currentDate().year();
    const struct {
        // The third case has no such day: February 2028 has 29 days, so 31 becomes 29.
        const char* digitado;
        QDate gravada;
    } casos[] = {
        {"15042025", QDate(2025, 4, 15)},
        {"5/3", QDate(ano, 3, 5)},         // completed from today
        {"31022028", QDate(2028, 2, 29)},  // the day limited to the month (the period kept in order)
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        dialogs.clear();
        form_->BtnIncluir->click();
        preenche("2", "7", "3", "8", "1", "01/01/2025", "");
        digita(form_->DbDataFim, c.digitado);
        // Pending in the focused edit until the save, whose button does not take the focus.
        ASSERT_TRUE(form_->DbDataFim->hasFocus());
        // The field is still empty here, which shows that the save itself takes the date from the
        // edit.
        EXPECT_TRUE(form_->Dados().fieldByName("DATA_FIM").isNull());
        form_->BtnConfirma->click();
        EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
        EXPECT_FALSE(form_->emEdicao());
        EXPECT_EQ(dataFimGravada(), c.gravada);
    }
    // Two rows existed at the start and each of the three cases adds one.
    EXPECT_EQ(linhas(), 5);
}

TEST_F(AltOrgUnidTest, EnterInADateEditWritesTheDateAndMovesOn) {
    form_->BtnIncluir->click();
    digita(form_->DbDataInicio, "1/2/2025");
    // Return does what leaving the edit would do: the short "1/2/2025" is completed to
    // "01/02/2025" and written to the field before the focus moves to the end date.
    QTest::keyClick(form_->DbDataInicio, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form_->DbDataFim);
    EXPECT_EQ(form_->DbDataInicio->text(), "01/02/2025");
    EXPECT_EQ(form_->Dados().fieldByName("DATA_INICIO").asDate(), QDate(2025, 2, 1));
    EXPECT_TRUE(form_->emEdicao());  // no save by the default button
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(AltOrgUnidTest, ADateTheEditRefusesStopsTheSave) {
    int errosData = 0;
    // Turns off the correction of impossible days. With it on, the 31st of February would be
    // limited to the month's last day, as in the 2028 case above, and nothing would be refused.
    form_->DbDataFim->setAssumeDefault(false);
    form_->DbDataFim->OnDateError = [&](QObject*) { ++errosData; };
    form_->BtnIncluir->click();
    preenche("2", "7", "3", "8", "1", "01/01/2025", "");
    digita(form_->DbDataFim, "31022025");
    try {
        // Called directly and not through a click, so the exception reaches this catch. Qt does
        // not support exceptions passing through its signal and event dispatch.
        form_->BtnConfirmaClick();
        ADD_FAILURE() << "saved with a refused date";
    } catch (const ds::DatasetError& e) {
        AppException(e);  // what the application's handler shows
    }
    // Exactly once: the save must not make the edit report the same bad date again.
    EXPECT_EQ(errosData, 1);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Data inválida, favor redigitá-la."));
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(form_->Dados().state(), ds::DatasetState::Insert);
    EXPECT_EQ(QApplication::focusWidget(), form_->DbDataFim);
    // The refused text stays in the edit for the user to correct, while the field behind it
    // remains null.
    EXPECT_EQ(form_->DbDataFim->text(), "31/02/2025");
    EXPECT_TRUE(form_->Dados().fieldByName("DATA_FIM").isNull());
    EXPECT_EQ(linhas(), 2);
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // Corrected, the same row saves.
    form_->DbDataFim->selectAll();
    // The edit still has the focus from the refusal, and with everything selected the keys replace
    // the old date.
    QTest::keyClicks(form_->DbDataFim, "28022025");
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(errosData, 1);
    EXPECT_EQ(linhas(), 3);
    EXPECT_EQ(dataFimGravada(), QDate(2025, 2, 28));
}

// The change reaches the court file in the month of its start only while its end is not earlier: a
// reversed period is one box naming "Data Fim", with the focus there, and nothing is saved. The dates
// are compared as they are saved, a date still being typed completed by its edit first.
TEST_F(AltOrgUnidTest, AReversedPeriodIsRefusedBeforeSaving) {
    // Builds the expected message, with the end date first and the start date second. Both are
    // given as they look once completed, so "5/3" appears as 05/03/2025.
    auto invertido = [](const char* fim, const char* inicio) {
        return QString::fromUtf8(
                   "O campo \"Data Fim\" não aceita \"%1\": digite uma data igual ou posterior à "
                   "do campo \"Data Inicio\", %2.")
            .arg(fim, inicio);
    };
    const struct {
        const char* inicio;
        const char* fim;  // typed key by key, the edit keeping the focus
        QString caixa;    // empty: saved
        QDate fimGravado;
    } casos[] = {
        {"31/03/2025", "01032025", invertido("01/03/2025", "31/03/2025"), {}},
        {"02/01/2025", "01012025", invertido("01/01/2025", "02/01/2025"), {}},
        {"15/04/2025", "5/3", invertido("05/03/2025", "15/04/2025"), {}},  // completed, then compared
        {"01/03/2025", "31032025", {}, QDate(2025, 3, 31)},
        {"01/03/2025", "01032025", {}, QDate(2025, 3, 1)},  // one day
        {"15/04/2025", "5/5", {}, QDate(2025, 5, 5)},
    };
    // Fixes today for both edits so that short dates do not depend on the day of the run: "5/3"
    // becomes 05/03/2025, before 15/04/2025 and refused, while "5/5" becomes 05/05/2025 and is
    // saved.
    for (controls::TEvDBDateEdit* e : {form_->DbDataInicio, form_->DbDataFim})
        e->setToday(QDate(2025, 6, 15));
    // Running total of saved rows. It grows only in the accepted cases, so a refused case that
    // wrote a row would show up at once.
    int gravadas = linhas();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.inicio) + " - " + c.fim);
        form_->BtnIncluir->click();
        preenche("2", "7", "3", "8", "1", c.inicio, "");
        digita(form_->DbDataFim, c.fim);
        dialogs.clear();
        form_->BtnConfirma->click();
        if (!c.caixa.isEmpty()) {
            ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(QApplication::focusWidget(), form_->DbDataFim);
            EXPECT_TRUE(form_->emEdicao());
            EXPECT_EQ(linhas(), gravadas);
            // The refusal keeps the insert open, and it must be closed before the next case starts
            // its own.
            form_->BtnFecharClick();  // cancelled
            continue;
        }
        EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
        EXPECT_FALSE(form_->emEdicao());
        EXPECT_EQ(linhas(), ++gravadas);
        EXPECT_EQ(dataFimGravada(), c.fimGravado);
    }
}

TEST_F(AltOrgUnidTest, RequiredFieldsInOrderWithTheEntityLast) {
    struct Caso {
        const char* campos[7];
        const char* mensagem;
        // Position in the campos array below of the editor that must receive the focus.
        int foco;
    };
    // The sixth row lacks both the entity and the end date, and the end date is reported, which
    // places the entity last. A single space and a date mask without digits both count as empty.
    const Caso casos[] = {
        {{"1", "", "1", "2", "2", "01/01/2025", "31/03/2025"}, "Campo Orgão Origem Obrigatório!", 1},
        {{"1", "1", " ", "2", "2", "01/01/2025", "31/03/2025"}, "Campo Unidade Origem Obrigatório!", 2},
        {{"1", "1", "1", "", "2", "01/01/2025", "31/03/2025"}, "Campo Orgão Destino Obrigatório!", 3},
        {{"1", "1", "1", "2", "", "01/01/2025", "31/03/2025"}, "Campo Unidade Destino Obrigatório!", 4},
        {{"1", "1", "1", "2", "2", "  /  /    ", "31/03/2025"}, "Data Inicio Obrigatório!", 5},
        {{"", "1", "1", "2", "2", "01/01/2025", ""}, "Data Fim Obrigatório!", 6},
        {{"", "1", "1", "2", "2", "01/01/2025", "31/03/2025"}, "Campo Entidade Obrigatório!", 0},
    };
    // One insert serves all the cases, since each refused save leaves it open and preenche
    // overwrites every field.
    form_->BtnIncluir->click();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        preenche(c.campos[0], c.campos[1], c.campos[2], c.campos[3], c.campos[4], c.campos[5], c.campos[6]);
        dialogs.clear();
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        // Kept in the order of preenche's arguments, so foco is also the position of the value
        // that was left out.
        QWidget* campos[] = {form_->DBEdit2,    form_->DbOrgaoOri,   form_->DbUnidOri, form_->DbOrgaoDest,
                             form_->DbUnidDest, form_->DbDataInicio, form_->DbDataFim};
        EXPECT_EQ(QApplication::focusWidget(), campos[c.foco]);
    }
    EXPECT_EQ(owner().queryAll("SELECT ID FROM KAVRO_ALT_ORGAO").size(), 2u);
}

// A ligature typed key by key into the upper-case Justificativa stays one character where it was
// typed: the letters after it are not put in front of its upper case "FI".
TEST_F(AltOrgUnidTest, ALigatureTypedKeyByKeyStaysWhereItWasTyped) {
    form_->BtnIncluir->click();
    form_->DbJustificativa->setFocus();
    for (const QChar c : QStringLiteral("fusão ﬁnal")) {
        // Built by hand so that the event carries the character itself as its text, with no key
        // code to stand for it.
        QKeyEvent aperta(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(form_->DbJustificativa, &aperta);
    }
    // Letters with a single upper-case character are converted, "ã" to "Ã" included. The
    // ligature's upper case would be two letters, so it is left as typed.
    EXPECT_EQ(form_->DbJustificativa->text(), QStringLiteral("FUSÃO ﬁNAL"));
    // Ten characters were typed and ten are in the text, so the cursor is at the end. Expanding
    // the ligature would make eleven.
    EXPECT_EQ(form_->DbJustificativa->cursorPosition(), 10);
}

TEST_F(AltOrgUnidTest, EntityProposesItsCodesOnANewRowAndTheDatabaseNumbersIt) {
    form_->BtnIncluir->click();
    EXPECT_EQ(form_->BtnFechar->text(), "Cancelar");
    QTest::keyClicks(form_->DBEdit2, "2x");
    EXPECT_EQ(form_->DBEdit2->text(), "2");  // letters are ignored
    // Runs the entity's exit step directly, without moving the focus. On a new row it fills the
    // label and proposes the origin codes 7 and 3 stored in SetUp.
    form_->Entidade->saidaEdit();
    EXPECT_EQ(form_->LABELEMPRESA->text(), "CAMARA MUNICIPAL");
    EXPECT_EQ(form_->DbOrgaoOri->text(), "7");
    EXPECT_EQ(form_->DbUnidOri->text(), "3");
    form_->DbOrgaoDest->setText("8");
    form_->DbUnidDest->setText("1");
    form_->DbDataInicio->setText("01/01/2025");
    form_->DbDataFim->setText("30/06/2025");
    // Conversion to upper case happens as the keys arrive, so the text is already "FUSAO" before
    // saving.
    QTest::keyClicks(form_->DbJustificativa, "fusao");
    EXPECT_EQ(form_->DbJustificativa->text(), "FUSAO");
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.last().text.toStdString();
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    const auto rows = owner().queryAll(
        "SELECT ID, EMPRESA, ORGAO_ORI, UNID_ORI, ORGAO_DEST, UNID_DEST, DATA_FIM, JUSTIFICATIVA FROM "
        "KAVRO_ALT_ORGAO WHERE ID > 2");
    ASSERT_EQ(rows.size(), 1u);
    // Rows 1 and 2 were there before, so the new row is number 3.
    EXPECT_EQ(rows[0][0].toInt(), 3);
    EXPECT_EQ(rows[0][2].toInt(), 7);
    EXPECT_EQ(rows[0][3].toInt(), 3);
    EXPECT_EQ(rows[0][6].toDate(), QDate(2025, 6, 30));
    EXPECT_EQ(rows[0][7].toString(), "FUSAO");
    // The refreshed list shows the number the database gave the row.
    EXPECT_EQ(dm_->CdsAltOrg.fieldByName("ID").asInteger(), 3);
    EXPECT_EQ(dm_->CdsAltOrg.recordCount(), 3);

    // Editing: the entity changes only the label.
    dm_->CdsAltOrg.locate("ID", 1);
    form_->BtnAlterar->click();
    form_->DBEdit2->setText("2");
    form_->Entidade->saidaEdit();
    EXPECT_EQ(form_->LABELEMPRESA->text(), "CAMARA MUNICIPAL");
    // Row 1 keeps its own organ 2 although entity 2 would propose 7: on an existing row, proposals
    // must not overwrite saved codes.
    EXPECT_EQ(form_->DbOrgaoOri->text(), "2");
}

}  // namespace
