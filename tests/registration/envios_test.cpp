/*
 * Works the register of sends, TFrmCadTceEnvio, through its own widgets and reads TCE_ENVIO back
 * through owner() to see what was really stored. SetUp() stores four sends, one of them of another
 * state; a test that needs other data changes the tables before it calls abre(), then chooses an
 * entity in ComboTipoENT, because the list stays empty until then. The `dialogs` recorder holds
 * the boxes shown and gives the prepared answers, so tests clear it between steps to count the
 * boxes of one action. The last test saves pictures and is skipped unless an environment variable
 * names a folder.
 */
#include "registration/envios.h"

#include "app/frm_principal.h"
#include "data/version_routines.h"
#include "motivos_recusa.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/report/report.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The starting rows are months 1 and 2 of entity 1 and month 1 of entity 2 in MS, plus month 3 of
// entity 1 in SP. Many checks rest on this total of 4 and on the list of entity 1 having two rows,
// so a row added here changes them. The form isn't opened in SetUp(), as some tests must change
// the tables first.
class EnviosTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        envio("MS", 1, 2025, 1, "2025-02-10", "8.0.0.1");
        envio("MS", 1, 2025, 2, "2025-03-12", "8.0.0.1");
        envio("MS", 2, 2025, 1, "2025-02-20", "8.0.0.2");
        envio("SP", 1, 2025, 3, "2025-04-01", "8.0.0.2");  // another state: never shown
    }
    void TearDown() override {
        // The calendar is a window of its own reached through existing(), so it is closed first,
        // while the form whose edit opened it is still there.
        if (controls::TFrmDBDateEdCal* cal = controls::TFrmDBDateEdCal::existing()) cal->close();
        form_.reset();
        RegistrationTest::TearDown();
    }

    // `data` must be an ISO date such as 2025-02-10; in another format QDate::fromString() would
    // give an invalid date.
    void envio(const char* uf, int empresa, int ano, int mes, const char* data, const char* versao) {
        owner().execute(
            "INSERT INTO TCE_ENVIO (UF, EMPRESA, ANO, MES, DTENVIO, VERSAO) VALUES (?, ?, ?, ?, ?, ?)",
            {uf, empresa, ano, mes, QDate::fromString(data, Qt::ISODate), versao});
    }

    void abre() {
        form_ = std::make_unique<TFrmCadTceEnvio>(*dm_);
        form_->show();
        // Needed for focus: the month check runs when the edit loses it, and Qt moves the focus
        // only inside the active window.
        QApplication::setActiveWindow(form_.get());
    }

    // DTENVIO and VERSAO of a send ("" for NULL); empty list when the row is missing.
    QStringList linha(int empresa, int mes, const char* uf = "MS") {
        // State, entity, year and month together identify a send, as the duplicate key message
        // tested below shows, so at most one row comes back. The year is fixed, and tests must
        // stay in 2025.
        const auto rows = owner().queryAll(
            "SELECT DTENVIO, VERSAO FROM TCE_ENVIO WHERE UF = ? AND EMPRESA = ? AND ANO = 2025 AND MES = ?",
            {uf, empresa, mes});
        QStringList r;
        if (rows.empty()) return r;
        // A found row gives exactly two items even if both are NULL, so tests use size() == 2 as
        // "the row exists".
        r << rows.front()[0].toDate().toString("dd/MM/yyyy")
          << (rows.front()[1].isNull() ? QString() : rows.front()[1].toString().trimmed());
        return r;
    }
    // Counts both states, unlike the list on the screen, so it also shows a row lost or added
    // outside the chosen entity.
    int total() { return owner().scalar("SELECT COUNT(*) FROM TCE_ENVIO").toInt(); }

    // The page is hidden and not removed: it keeps its index in the tab widget, and only its tab's
    // visibility changes.
    bool cadastroVisivel() const {
        return form_->PageControl->isTabVisible(form_->PageControl->indexOf(form_->TabCadastro));
    }

    // Sends a click and then a double click, the order in which a real one arrives. The events go
    // to the viewport because visualRect() is in its coordinates; the row must be scrolled into
    // view, or the point would lie outside.
    void duploClique(int linhaGrade) {
        QTableView* grade = form_->GradeLista;
        const QModelIndex i = grade->model()->index(linhaGrade, 0);
        grade->setCurrentIndex(i);
        const QPoint ponto = grade->visualRect(i).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    }

    // Types into an edit from its start, as a user does after clicking it.
    static void digita(QLineEdit* edit, const char* texto) {
        edit->setFocus();
        // Puts the cursor at the start without selecting. In the date edit the digits then replace
        // those there and pass over the separators: 14032025 typed on 13/03/2025 gives 14/03/2025.
        edit->home(false);
        QTest::keyClicks(edit, texto);
    }

    std::unique_ptr<TFrmCadTceEnvio> form_;
};

// No entity is selected at first, although the combo is filled; the list and its counter follow
// the selection from then on, entity 1 giving two rows and entity 2 one.
TEST_F(EnviosTest, ShowsNothingUntilAnEntityIsChosen) {
    abre();
    EXPECT_EQ(form_->windowTitle(), "Controle de Envios ao TCE");
    EXPECT_EQ(form_->PageControl->tabText(0), " Visualizar ");
    EXPECT_EQ(form_->PageControl->currentWidget(), form_->TabVisualizar);
    EXPECT_FALSE(cadastroVisivel());
    EXPECT_EQ(form_->uf(), "MS");
    EXPECT_EQ(form_->ano(), "2025");
    ASSERT_EQ(form_->ComboTipoENT->count(), 2);
    EXPECT_EQ(form_->ComboTipoENT->itemText(0), "0001 - PREFEITURA MUNICIPAL");
    EXPECT_EQ(form_->ComboTipoENT->currentIndex(), -1);
    EXPECT_EQ(form_->cdsLista().recordCount(), 0);
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 0 Registros encontrados.");
    EXPECT_TRUE(form_->BTNInserir->isEnabled());
    EXPECT_FALSE(form_->BTNOk->isEnabled());

    form_->ComboTipoENT->setCurrentIndex(0);
    EXPECT_EQ(form_->cdsLista().recordCount(), 2);  // the SP send of entity 1 stays out
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 2 Registros encontrados.");
    EXPECT_EQ(form_->DsLista->headerData(4, Qt::Horizontal).toString(), "DTENVIO");
    form_->ComboTipoENT->setCurrentIndex(1);
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 1 Registros encontrados.");
    EXPECT_TRUE(dialogs.shown().empty());
}

// The three buttons share one rule: without an entity they show their own question and do nothing
// else, so neither edit mode nor the record page may appear.
TEST_F(EnviosTest, ButtonsWithoutAnEntityOnlyAsk) {
    abre();
    const std::pair<QPushButton*, QString> casos[] = {
        {form_->BTNInserir, "Escolher Entidade para inclusão!"},
        {form_->BTNAlterar, "Escolher Entidade para alteração!"},
        {form_->BTNExcluir, "Escolher Entidade para exclusão!"},
    };
    for (const auto& [botao, texto] : casos) {
        SCOPED_TRACE(texto.toStdString());
        dialogs.clear();
        botao->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, texto);
        EXPECT_FALSE(form_->emEdicao());
        EXPECT_FALSE(cadastroVisivel());
    }
    EXPECT_EQ(total(), 4);
}

// Insert takes the entity from the combo and locks it, and proposes the year and the program's
// version. Month 2 is free for entity 2, which has only month 1, so the save goes through.
TEST_F(EnviosTest, InsertProposesYearAndVersionAndSavesWithTheState) {
    abre();
    form_->ComboTipoENT->setCurrentIndex(1);
    form_->BTNInserir->click();
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_TRUE(cadastroVisivel());
    EXPECT_EQ(form_->PageControl->currentWidget(), form_->TabCadastro);
    EXPECT_EQ(form_->DbEmpresa->text(), "2");
    EXPECT_FALSE(form_->DbEmpresa->isEnabled());
    EXPECT_EQ(form_->LABELEMPRESA->text(), "CAMARA MUNICIPAL");
    EXPECT_EQ(form_->DbAno->text(), "2025");
    EXPECT_TRUE(form_->DbAno->isEnabled());
    EXPECT_TRUE(form_->DbMes->isEnabled());
    // The version isn't typed: it comes from VersaoPrograma() and not from the sends already
    // stored.
    EXPECT_EQ(form_->Dados().fieldByName("VERSAO").asString(), VersaoPrograma());
    EXPECT_FALSE(form_->BTNInserir->isEnabled());
    EXPECT_TRUE(form_->BTNOk->isEnabled());
    EXPECT_TRUE(form_->BTNCANCEL->isEnabled());

    digita(form_->DbMes, "2");
    digita(form_->DbDtEnvio, "15032025");
    form_->BTNOk->click();
    // The text after << is evaluated only when the check fails, so last() isn't asked for a box
    // when there is none.
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.last().text.toStdString();
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_FALSE(cadastroVisivel());
    // linha() looks for UF 'MS', which was not typed in this test; finding the row shows that the
    // form filled in the state itself.
    EXPECT_EQ(linha(2, 2), QStringList({"15/03/2025", VersaoPrograma()}));
    EXPECT_EQ(form_->ComboTipoENT->currentIndex(), 1);
    // One stored send plus the new one: the list was read again after the save, with the entity
    // still selected.
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 2 Registros encontrados.");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// Leaving the month with an empty text or a letter in it ends like 0 or 13: one box, and both the
// edit and the field of the row emptied. The limits 1 and 12 pass. The row stays in insert mode
// throughout, so the cases follow each other in the same edit.
TEST_F(EnviosTest, LeavingTheMonthChecksIt) {
    abre();
    form_->ComboTipoENT->setCurrentIndex(0);
    form_->BTNInserir->click();
    const struct {
        const char* mes;
        bool invalido;
    } casos[] = {{"0", true}, {"13", true}, {"", true}, {"x", true}, {"1", false}, {"12", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes);
        dialogs.clear();
        form_->DbMes->setFocus();
        // Empties the edit so that the month of the case before doesn't mix with the new one: 12
        // typed after a 1 left there would be another number.
        form_->DbMes->selectAll();
        QTest::keyClick(form_->DbMes, Qt::Key_Delete);
        QTest::keyClicks(form_->DbMes, c.mes);
        QTest::keyClick(form_->DbMes, Qt::Key_Return);  // Enter moves on
        // The refusal doesn't hold the focus: Enter goes on to the date even after the box. Only a
        // refused save brings it back to the month, as the next test checks.
        EXPECT_TRUE(form_->DbDtEnvio->hasFocus());
        if (c.invalido) {
            ASSERT_EQ(dialogs.count(), 1u);
            EXPECT_EQ(dialogs.last().text, "Mês Inválido");
            EXPECT_EQ(form_->DbMes->text(), "");
            EXPECT_TRUE(form_->Dados().fieldByName("MES").isNull());
        } else {
            EXPECT_EQ(dialogs.count(), 0u);
            EXPECT_EQ(form_->DbMes->text(), c.mes);
        }
    }
}

// A month out of 1..12 on a new row is one box, however the save is reached: a click on "&Ok" right
// after typing it (the focus leaves the month for the button) or "&Ok" with the focus still in the
// month. The screen stays in edit mode with the focus on the month, and nothing is stored.
TEST_F(EnviosTest, AMonthOutOfRangeIsOneBoxAndNothingIsStored) {
    abre();
    form_->ComboTipoENT->setCurrentIndex(0);
    const struct {
        const char* mes;
        bool clique;  // a mouse click on "&Ok" (else "&Ok" pressed with the focus kept in the month)
    } casos[] = {{"13", true}, {"13", false}, {"0", true}, {"0", false}, {"", true}, {"x", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.mes) + (c.clique ? " click" : " kept"));
        form_->BTNInserir->click();
        ASSERT_TRUE(form_->emEdicao());
        // The date is filled in so that the month is the only thing wrong, and the month is typed
        // last so that the focus is in it when the save starts.
        digita(form_->DbDtEnvio, "10042025");
        digita(form_->DbMes, c.mes);
        dialogs.clear();
        // A mouse click moves the focus first, so the month's exit check runs before the save;
        // click() leaves the focus where it is, so the save must find the bad month itself. Either
        // way the user may see one box, not one from each check.
        if (c.clique)
            QTest::mouseClick(form_->BTNOk, Qt::LeftButton);
        else
            form_->BTNOk->click();
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, "Mês Inválido");
        EXPECT_TRUE(form_->emEdicao());
        EXPECT_TRUE(form_->DbMes->hasFocus());
        EXPECT_EQ(form_->DbMes->text(), "");
        EXPECT_EQ(total(), 4);
        EXPECT_FALSE(dm_->Conexao.inTransaction());
        // Drops the refused row so that the next case starts from a new insert.
        form_->BTNCANCEL->click();
        EXPECT_FALSE(form_->emEdicao());
    }

    // A month in range, typed after the box, is saved with one click.
    form_->BTNInserir->click();
    digita(form_->DbDtEnvio, "10042025");
    digita(form_->DbMes, "13");
    dialogs.clear();
    QTest::mouseClick(form_->BTNOk, Qt::LeftButton);
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    digita(form_->DbMes, "3");
    dialogs.clear();
    // The earlier refusal must leave nothing behind that swallows this click or repeats the box.
    QTest::mouseClick(form_->BTNOk, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(linha(1, 3), QStringList({"10/04/2025", VersaoPrograma()}));
    EXPECT_EQ(total(), 5);
}

// Year and month are part of what identifies a send, so a row opened for change has them locked
// and only the date can be typed. The second row of the list is month 2 of entity 1.
TEST_F(EnviosTest, AnOpenedRowChangesOnlyItsDate) {
    abre();
    form_->ComboTipoENT->setCurrentIndex(0);
    duploClique(1);
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(form_->PageControl->currentWidget(), form_->TabCadastro);
    EXPECT_EQ(form_->LABELEMPRESA->text(), "PREFEITURA MUNICIPAL");
    EXPECT_EQ(form_->DbMes->text(), "2");
    EXPECT_FALSE(form_->DbAno->isEnabled());
    EXPECT_FALSE(form_->DbMes->isEnabled());
    EXPECT_TRUE(form_->DbDtEnvio->isEnabled());
    // The list is locked while a row is edited, so the selection can't move away from the row on
    // the other page.
    EXPECT_FALSE(form_->GradeLista->isEnabled());
    EXPECT_TRUE(form_->DbDtEnvio->button()->isEnabled());
    form_->EscolheData(QDate(2025, 3, 13));  // the calendar, then the typed date wins
    EXPECT_EQ(form_->DbDtEnvio->text(), "13/03/2025");
    digita(form_->DbDtEnvio, "14032025");
    form_->BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(linha(1, 2), QStringList({"14/03/2025", "8.0.0.1"}));  // the version stays

    // Alterar opens the row selected in the grid (the reloaded list stands on its first row), then
    // the next insert opens year and month.
    form_->BTNAlterar->click();
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(form_->DbMes->text(), "1");
    EXPECT_FALSE(form_->DbMes->isEnabled());
    form_->BTNCANCEL->click();
    EXPECT_FALSE(form_->emEdicao());
    // Cancel also clears the entity's name, which would otherwise stay from the row just left.
    EXPECT_EQ(form_->LABELEMPRESA->text(), "");
    form_->BTNInserir->click();
    // The lock set by Alterar must not carry over to an insert, where both fields have to be
    // typed.
    EXPECT_TRUE(form_->DbAno->isEnabled());
    EXPECT_TRUE(form_->DbMes->isEnabled());
    form_->BTNCANCEL->click();
    EXPECT_EQ(total(), 4);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// "&Alterar" edits the row selected in the grid, not the row opened last: a row opened and cancelled
// is left as it was, and the date typed goes to the selected month.
TEST_F(EnviosTest, AlterarEditsTheRowSelectedInTheGrid) {
    // Stored before the form opens, so the list of entity 1 shows months 1, 2 and 7 and the new
    // send is at index 2.
    envio("MS", 1, 2025, 7, "2025-08-11", "8.0.0.1");
    abre();
    form_->ComboTipoENT->setCurrentIndex(0);
    ASSERT_EQ(form_->cdsLista().recordCount(), 3);
    duploClique(1);  // 2025/02
    ASSERT_EQ(form_->DbMes->text(), "2");
    form_->BTNCANCEL->click();
    ASSERT_FALSE(form_->emEdicao());

    // The clerk selects 2025/07 in the list and clicks Alterar.
    QTableView* grade = form_->GradeLista;
    // A real click on the cell, so that the grid's own selection moves the list's dataset; the
    // check after it makes sure that it did before Alterar relies on it.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(2, 0)).center());
    ASSERT_EQ(form_->cdsLista().fieldByName("MES").asInteger(), 7);
    form_->BTNAlterar->click();
    ASSERT_TRUE(form_->emEdicao());
    EXPECT_EQ(form_->PageControl->currentWidget(), form_->TabCadastro);
    EXPECT_EQ(form_->DbMes->text(), "7");
    EXPECT_FALSE(form_->DbMes->isEnabled());
    EXPECT_EQ(form_->LABELEMPRESA->text(), "PREFEITURA MUNICIPAL");
    digita(form_->DbDtEnvio, "20082025");
    form_->BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(linha(1, 7), QStringList({"20/08/2025", "8.0.0.1"}));
    // The row opened and cancelled before keeps its date, so the new one didn't go to it.
    EXPECT_EQ(linha(1, 2), QStringList({"12/03/2025", "8.0.0.1"}));
    EXPECT_EQ(total(), 5);
}

// Picks the date in the calendar window itself, by keyboard, while the test above hands the date
// over with EscolheData(). The button is clicked with a row open, since the calendar opens only in
// edit mode.
TEST_F(EnviosTest, TheCalendarPickIsSavedThroughTheRow) {
    abre();
    form_->ComboTipoENT->setCurrentIndex(0);
    duploClique(1);
    ASSERT_TRUE(form_->emEdicao());
    ASSERT_TRUE(form_->DbDtEnvio->button()->isVisible());
    QTest::mouseClick(form_->DbDtEnvio->button(), Qt::LeftButton);
    controls::TFrmDBDateEdCal* cal = controls::TFrmDBDateEdCal::existing();
    ASSERT_NE(cal, nullptr);
    ASSERT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->ActiveDate(), QDate(2025, 3, 12));  // the row's date
    // Right moves one day on, from 12 to 13 March, and Return takes that day and closes the
    // window.
    QTest::keyClick(cal->grid(), Qt::Key_Right);
    QTest::keyClick(cal->grid(), Qt::Key_Return);
    EXPECT_FALSE(cal->isVisible());
    // The pick is typed text of the edit until the row is saved.
    EXPECT_EQ(form_->DbDtEnvio->text(), "13/03/2025");
    EXPECT_EQ(form_->Dados().fieldByName("DTENVIO").asDate(), QDate(2025, 3, 12));
    form_->BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.last().text.toStdString();
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(linha(1, 2), QStringList({"13/03/2025", "8.0.0.1"}));

    // In browse mode the calendar does not open.
    QTest::mouseClick(form_->DbDtEnvio->button(), Qt::LeftButton);
    // `cal` is still usable here because closing the calendar hides the window without destroying
    // it.
    EXPECT_FALSE(cal->isVisible());
}

// Three refusals in turn: a duplicate key, a missing entity and a missing date. After each one the
// screen stays in edit mode, and the transaction is checked after the two that the database itself
// refuses, as an open one would keep the failed work pending.
TEST_F(EnviosTest, FailedSavesStayInEditModeAndCommitNothing) {
    abre();
    form_->ComboTipoENT->setCurrentIndex(0);

    // A month already sent: the database refuses the row, and the screen says why in the words of
    // the screen, the database's lines after it and never the command.
    form_->BTNInserir->click();
    // Month 1 of 2025 is already stored for entity 1. The date typed differs from the stored one,
    // so the later check also shows that the old row wasn't overwritten.
    digita(form_->DbMes, "1");
    digita(form_->DbDtEnvio, "01012026");
    form_->BTNOk->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    // Only the start is compared, because the database may add more lines after the constraint's
    // name.
    EXPECT_TRUE(dialogs.last().text.startsWith(
        "ERRO ao Salvar o Registro: Já existe um registro com estes dados (UF = 'MS', Empresa = 1, Ano = "
        "2025, Mês = 1). Altere-o e grave de novo.\n\nviolation of PRIMARY or UNIQUE KEY constraint "
        "\"PK_TCE_ENVIO\""))
        << dialogs.last().text.toStdString();
    EXPECT_FALSE(dialogs.last().text.contains("INSERT INTO")) << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(linha(1, 1), QStringList({"10/02/2025", "8.0.0.1"}));
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    form_->BTNCANCEL->click();
    // The refused row must be gone from the dataset as well, or the next save would send it again.
    EXPECT_EQ(form_->Dados().changeCount(), 0);

    // No entity code (the field is never typed in; only a lost code leaves it blank).
    dialogs.clear();
    form_->BTNInserir->click();
    // Cleared in the dataset because the edit for the entity is disabled and can't be emptied by
    // typing.
    form_->Dados().fieldByName("EMPRESA").clear();
    form_->BTNOk->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Código da Empresa precisa ser Informado!");
    EXPECT_TRUE(form_->emEdicao());
    form_->BTNCANCEL->click();

    // No date of delivery: refused, the screen stays in edit mode and a second Ok with the date
    // saves the row.
    dialogs.clear();
    // The month is valid and free this time, so the missing date is the only cause of the refusal.
    form_->BTNInserir->click();
    digita(form_->DbMes, "3");
    form_->BTNOk->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_TRUE(dialogs.last().text.startsWith(
        "ERRO ao Salvar o Registro: O campo Data de Envio deve ser preenchido.\n\nvalidation error for "
        "column \"TCE_ENVIO\".\"DTENVIO\""))
        << dialogs.last().text.toStdString();
    EXPECT_FALSE(dialogs.last().text.contains("INSERT INTO")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_TRUE(linha(1, 3).isEmpty());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // Only the date is typed: the month entered before the refusal is still in the row, and the
    // second Ok saves both.
    digita(form_->DbDtEnvio, "07042025");
    dialogs.clear();
    form_->BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(linha(1, 3).value(0), "07/04/2025");
    // The four starting sends and this one; the refused saves added nothing.
    EXPECT_EQ(total(), 5);
}

// Deletes only after a Yes. With No the row stays and the screen returns to browsing, with the
// record page hidden.
TEST_F(EnviosTest, DeleteAsksFirst) {
    abre();
    form_->ComboTipoENT->setCurrentIndex(0);
    form_->GradeLista->setCurrentIndex(form_->DsLista->index(0, 0));

    // The answer is prepared before the click, because the question is asked and answered inside
    // it.
    dialogs.answer(ui::mrNo);
    form_->BTNExcluir->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "CONTROLE TCE");
    EXPECT_EQ(dialogs.last().text, "Confirma exclusão do registro ?");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_FALSE(cadastroVisivel());
    EXPECT_EQ(total(), 4);

    dialogs.clear();
    dialogs.answer(ui::mrYes);
    form_->BTNExcluir->click();
    // The question and the notice of success, so last() is the notice.
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().text, "Controle de Envio excluído com Sucesso!");
    EXPECT_TRUE(linha(1, 1).isEmpty());
    // The send of the same entity in the other state is still there, with its date and version.
    EXPECT_EQ(linha(1, 3, "SP").size(), 2);
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 1 Registros encontrados.");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// The delete must act on what the list shows, not on the row that the edited dataset still holds
// from the last save. The entity is added before the form opens so that the combo has it as its
// third item.
TEST_F(EnviosTest, DeleteNeverTakesARowTheListDoesNotShow) {
    owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (3, 'FUNDO MUNICIPAL')");
    abre();
    // A new send of entity 1 stays in the edited dataset after saving...
    form_->ComboTipoENT->setCurrentIndex(0);
    form_->BTNInserir->click();
    digita(form_->DbMes, "4");
    digita(form_->DbDtEnvio, "05052025");
    form_->BTNOk->click();
    ASSERT_EQ(linha(1, 4).size(), 2);
    // ...and entity 3 has no send to delete.
    form_->ComboTipoENT->setCurrentIndex(2);
    EXPECT_EQ(form_->cdsLista().recordCount(), 0);
    // Yes is ready in advance, so if the form did ask, nothing but its own check of the empty list
    // would keep the saved row from being deleted.
    dialogs.answer(ui::mrYes);
    form_->BTNExcluir->click();
    EXPECT_EQ(linha(1, 4).size(), 2);
    EXPECT_EQ(total(), 5);
}

// The state comes from the client table. Without a row there, opening the form shows a box and
// uf() stays empty, and choosing entity 1 lists nothing although it has sends. The row is deleted
// before abre() because the state is looked up on opening.
TEST_F(EnviosTest, WithoutAClientRowNothingIsListed) {
    owner().execute("DELETE FROM CADCLI");
    abre();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "UF Não Registrada na Entidade");
    EXPECT_EQ(form_->uf(), "");
    form_->ComboTipoENT->setCurrentIndex(0);
    EXPECT_EQ(form_->cdsLista().recordCount(), 0);
}

TEST_F(EnviosTest, PrintsTheSendsOfEveryEntityOfTheState) {
    owner().execute("UPDATE CADCLI SET EST = 'MS'");
    std::vector<QStringList> paginas;
    // Takes the place of the preview window: checks the options the form asked for, generates the
    // pages and keeps their texts. It writes to the local `paginas` by reference, so the report
    // must be printed inside this test.
    dm_->MostraRelatorio = [&](report::Report& r) {
        EXPECT_EQ(r.previewOptions().zoomPercent, 80);
        EXPECT_EQ(r.definition().page.orientation, report::Orientation::Portrait);
        const report::PageModel modelo = r.generate();
        for (int p = 0; p < modelo.pageCount(); ++p) paginas.push_back(modelo.texts(p));
    };
    abre();
    form_->ComboTipoENT->setCurrentIndex(1);  // the chosen entity does not limit the list
    form_->BtnImprimir->click();
    ASSERT_EQ(paginas.size(), 1u);
    const QStringList& t = paginas.front();
    // contains() on a string list compares whole items, so each of these must be a complete text
    // of the page, with its blanks, as in "1 /2025".
    for (const char* esperado : {"MUNICIPIO DE TESTE",
                                 "RUA A, 1",
                                 "CNPJ:",
                                 "01.234.567/0001-89",
                                 "CONTROLE DE ENVIO AO TCE",
                                 "DATA/HORA DA IMPRESSÃO:",
                                 "Página:",
                                 "1 de 1",
                                 "Entidade: ",
                                 "0001",
                                 "PREFEITURA MUNICIPAL",
                                 "0002",
                                 "CAMARA MUNICIPAL",
                                 "Período",
                                 "Data de Envio",
                                 "1 /2025",
                                 "2 /2025",
                                 "10/02/2025",
                                 "12/03/2025",
                                 "20/02/2025"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(t.contains("3 /2025"));  // the SP send
    EXPECT_FALSE(t.contains("01/04/2025"));
    // One heading for each entity and not for each send: three sends of the state, two headings,
    // in the order of the entity codes.
    EXPECT_EQ(t.count("Entidade: "), 2);
    EXPECT_LT(t.indexOf("PREFEITURA MUNICIPAL"), t.indexOf("CAMARA MUNICIPAL"));
    // The report's dataset is open only while printing.
    EXPECT_FALSE(form_->cdsRelatorio().active());
}

}  // namespace

namespace {

// Pictures of the screen with the main window's focus colour and styling: the row's month edit
// focused, then the date edit with its calendar open (the whole screen, the calendar being a
// window of its own). Written only when ORDAX_SCREENSHOT_DIR names a folder (under Xvfb).
TEST_F(EnviosTest, Screenshots) {
    const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
    // GTEST_SKIP() returns from the test, so nothing below runs and no folder is made in an
    // ordinary run.
    if (pasta.isEmpty()) GTEST_SKIP() << "ORDAX_SCREENSHOT_DIR not set";
    QDir().mkpath(pasta);
    TFrmPrincipalMS8_Ordax principal;  // its focus colour serves every form
    abre();
    form_->resize(760, 520);
    form_->activateWindow();
    // The window system activates a window some time after the request; until then the edit
    // wouldn't have the focus and its colour couldn't show.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    form_->ComboTipoENT->setCurrentIndex(0);
    form_->BTNInserir->click();
    form_->DbMes->setFocus();
    QTest::keyClicks(form_->DbMes, "4");
    // Lets pending events and repaints run before the colour is read and the picture taken.
    QTest::qWait(200);
    EXPECT_EQ(form_->DbMes->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
    ASSERT_TRUE(form_->grab().save(pasta + QStringLiteral("/cadastro_edit_focado.png")));

    QTest::mouseClick(form_->DbDtEnvio->button(), Qt::LeftButton);
    controls::TFrmDBDateEdCal* cal = controls::TFrmDBDateEdCal::existing();
    ASSERT_NE(cal, nullptr);
    // A shown window has content on the screen only once the system exposes it, and the picture
    // below is taken from the screen; the wait after it leaves time for the drawing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cal));
    QTest::qWait(300);
    ASSERT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(pasta + QStringLiteral("/data_calendario.png")));
}

}  // namespace
