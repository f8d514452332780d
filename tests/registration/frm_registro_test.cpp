/*
 * Drives a record form built on KAVRO_ALT_ORGAO through button clicks and key presses, then checks
 * four places: the widgets, the boxes shown, the client dataset and the table itself. A change
 * starts with Incluir or Alterar, waits in the dataset while the form is in edit mode, and reaches
 * the table when Confirmar succeeds; Fechar drops it. Answers to questions must be queued in
 * dialogs before the click that asks, and dialogs.clear() separates the boxes of one step from the
 * next. ResultadoGravacao is shared by the saves, so some tests give it a stale value first to
 * prove that a save resets it.
 */
#include "motivos_recusa.h"
#include "registration_fixture.h"
#include "teste_alt_orgao.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The tests start from two rows, IDs 1 and 2, with the form already shown in browse mode.
class RecordFormTest : public RegistrationTest {
  protected:
    // The base fixture runs first because the form is built on *dm_. The window is made active by
    // hand because QApplication::focusWidget() returns null while the application has no active
    // window, and several tests compare it.
    void SetUp() override {
        RegistrationTest::SetUp();
        form_ = std::make_unique<TFrmTesteAltOrgao>(*dm_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    // The form is destroyed before the base fixture is torn down, since it was built on *dm_ and
    // its dataset must not outlive what it works with.
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }

    // Enabled state of Incluir, Alterar, Excluir, Confirmar, Fechar, the grid and the edits.
    QString estados() const {
        // One character per widget, in the order of the list below, with three edits standing for
        // the rest. "111011000" is browse mode: Incluir, Alterar, Excluir, Fechar and the grid
        // enabled, Confirmar and the three edits disabled. "000110111" is edit mode: Confirmar,
        // Fechar and the edits enabled, the others disabled. A widget added to the list shifts the
        // expected strings.
        QString r;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form_->BtnIncluir, form_->BtnAlterar, form_->BtnExcluir, form_->BtnConfirma,
                 form_->BtnFechar, form_->DBGrid1, form_->DbEmpresa, form_->LocEmpresa, form_->DbInicio})
            r += w->isEnabled() ? u'1' : u'0';
        return r;
    }

    ds::ClientDataset& cds() { return form_->Cds; }
    std::unique_ptr<TFrmTesteAltOrgao> form_;
};

TEST_F(RecordFormTest, ButtonsGridAndEditsFollowTheMode) {
    EXPECT_EQ(estados(), "111011000");
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    EXPECT_EQ(cds().recordCount(), 2);
    // Browse mode shows the current row in the disabled, data-aware edits.
    EXPECT_EQ(form_->DbEmpresa->text(), "1");
    EXPECT_EQ(form_->DbInicio->text(), "01/01/2025");

    form_->BtnIncluir->click();
    EXPECT_EQ(estados(), "000110111");
    EXPECT_EQ(form_->BtnFechar->text(), "Cancelar");
    // The new row exists in the dataset alone at this point, which is why the edits are blank and
    // why cancelling needs no work in the table.
    EXPECT_EQ(cds().state(), ds::DatasetState::Insert);
    EXPECT_EQ(form_->DbEmpresa->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), form_->DbEmpresa);

    // Fechar in edit mode cancels and never closes; the second press closes.
    form_->BtnFechar->click();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(estados(), "111011000");
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    EXPECT_EQ(cds().recordCount(), 2);
    // The cancelled row must leave no trace in the change log, or a later save would send it to
    // the table.
    EXPECT_EQ(cds().changeCount(), 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(RecordFormTest, EnterAndArrowsMoveBetweenEdits) {
    form_->BtnIncluir->click();
    // keyClick delivers the key to the widget named, whichever has the focus, so the later steps
    // can start from DbOrgao although the focus was last on LocEmpresa.
    QTest::keyClick(form_->DbEmpresa, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form_->LocEmpresa);
    QTest::keyClick(form_->DbOrgao, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form_->DbInicio);
    QTest::keyClick(form_->DbInicio, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form_->DbOrgao);
}

TEST_F(RecordFormTest, AlterarAndExcluirOnAnEmptyListWarn) {
    owner().execute("DELETE FROM KAVRO_ALT_ORGAO");
    // The rows were deleted behind the form, so FormShow() is called again to make the dataset
    // read the table; without it the dataset would still hold the two old rows and neither warning
    // would appear.
    form_->FormShow();
    ASSERT_TRUE(cds().isEmpty());
    form_->BtnAlterar->click();
    form_->BtnExcluir->click();
    const auto c = caixas();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].text, "Não há Registros para Alterar!");
    EXPECT_EQ(c[1].text, "Não há Registros para Excluir!");
    for (const auto& x : c) {
        EXPECT_EQ(x.caption, "Atenção");
        EXPECT_EQ(x.type, ui::DlgType::Warning);
    }
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

TEST_F(RecordFormTest, RequiredFieldsAreCheckedInOrder) {
    struct Caso {
        const char* empresa;
        const char* inicio;
        const char* mensagem;
        int foco;  // 0 entity edit, 1 date edit
    };
    // Blanks count as empty, and so do the bare separators of the date mask. The second case lacks
    // both fields and expects the entity's message, which fixes the order of the checks: entity
    // first, then date.
    const Caso casos[] = {
        {"", "01/02/2025", "Campo Entidade Obrigatório!", 0},
        {"   ", "", "Campo Entidade Obrigatório!", 0},
        {"2", "", "Campo Data Início Obrigatório!", 1},
        {"2", "  /  /    ", "Campo Data Início Obrigatório!", 1},
    };
    form_->BtnIncluir->click();
    // One Incluir serves the four cases because a refused save leaves the form in Insert with the
    // same pending row.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.empresa) + "|" + c.inicio);
        dialogs.clear();
        form_->DbEmpresa->setText(QString::fromUtf8(c.empresa));
        form_->DbInicio->setText(QString::fromUtf8(c.inicio));
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs.last().caption, "Atenção");
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
        EXPECT_EQ(QApplication::focusWidget(), c.foco == 0 ? static_cast<QWidget*>(form_->DbEmpresa)
                                                           : static_cast<QWidget*>(form_->DbInicio));
        EXPECT_TRUE(form_->emEdicao());
        EXPECT_EQ(cds().state(), ds::DatasetState::Insert);
    }
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_ALT_ORGAO").toInt(), 2);
}

TEST_F(RecordFormTest, IncluirAndAlterarSaveToTheTable) {
    // A leftover value that is not 0, so that the 0 expected after the save proves the save wrote
    // it.
    ResultadoGravacao = 5;
    form_->BtnIncluir->click();
    QTest::keyClicks(form_->DbEmpresa, "2x");  // digits only
    form_->DbOrgao->setText("7");
    // The date edit has a mask, so the cursor goes to its start before typing; the eight digits
    // then fall around the separators and 15042025 is stored as 2025-04-15.
    form_->DbInicio->setCursorPosition(0);
    QTest::keyClicks(form_->DbInicio, "15042025");
    QTest::keyClicks(form_->DbJustificativa, "NOVA ESTRUTURA");
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(ResultadoGravacao, 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The table held IDs 1 and 2, so the new row is number 3. The entity is "2" because the "x"
    // typed after it was dropped.
    EXPECT_EQ(linha(3), (QStringList{"2", "7", "2025-04-15", "NOVA ESTRUTURA"}));
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    EXPECT_TRUE(form_->BtnFechar->isEnabled());

    // A double click on the grid alters the row under it.
    cds().first();
    // The signal is emitted directly, which spares the test from computing the cell's place on the
    // screen. first() has already put the cursor on the row of ID 1, the one that index(0, 0)
    // names.
    form_->DBGrid1->doubleClicked(form_->DsDados->index(0, 0));
    ASSERT_TRUE(form_->emEdicao());
    EXPECT_EQ(cds().state(), ds::DatasetState::Edit);
    form_->DbJustificativa->setText("REVISADA");
    form_->BtnConfirma->click();
    EXPECT_EQ(linha(1), (QStringList{"1", "2", "2025-01-01", "REVISADA"}));
    EXPECT_EQ(cds().changeCount(), 0);
}

TEST_F(RecordFormTest, ConfirmarWithNothingPendingIsASuccess) {
    // Whatever an earlier save returned, a save with nothing to apply counts as successful.
    ResultadoGravacao = 3;
    // Alterar followed at once by Confirmar leaves the dataset with no change to apply, yet the
    // form must still go back to browse mode.
    form_->BtnAlterar->click();
    form_->BtnConfirma->click();
    EXPECT_EQ(ResultadoGravacao, 0);
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(RecordFormTest, FailedSaveKeepsTheChangeUntilCancelled) {
    form_->BtnAlterar->click();
    form_->DbJustificativa->setText("MINHA");
    // The order matters: the form has already loaded the row when the other user changes it, so
    // the values it read no longer match the table when Confirmar applies the change.
    alteraPorOutroUsuario(1);
    form_->BtnConfirma->click();

    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_EQ(ResultadoGravacao, 1);
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(form_->BtnFechar->text(), "Cancelar");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The transaction is rolled back but the change stays in the dataset, so the user can try
    // again or cancel without losing what was typed.
    EXPECT_EQ(cds().changeCount(), 1);
    EXPECT_EQ(linha(1).value(3), "OUTRO USUARIO");

    // Typing again after the failure edits the posted row; cancelling drops it all.
    form_->DbJustificativa->setText("MINHA 2");
    EXPECT_EQ(cds().state(), ds::DatasetState::Edit);
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(cds().changeCount(), 0);
    // Cancelling brings back the value read when the form opened, "REFORMA". The table holds
    // "OUTRO USUARIO" by now, because cancelling does not read the row again.
    EXPECT_EQ(cds().fieldByName("JUSTIFICATIVA").asString(), "REFORMA");
    EXPECT_EQ(form_->DbJustificativa->text(), "REFORMA");
}

// A text the database cannot hold: one box, the save's message and then which characters to
// change; the edit stays as typed.
TEST_F(RecordFormTest, ATextTheDatabaseCannotHoldIsRefusedWithTheCharacters) {
    form_->BtnAlterar->click();
    // The accented letters Ã and Ó are accepted while the arrow, Ł and Ź are not, so the expected
    // message must list exactly those three, in the order they appear.
    const QString texto = QStringLiteral("FUSÃO → ŁÓDŹ");
    form_->DbJustificativa->setText(texto);
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(
        dialogs.last().text,
        QStringLiteral("Erro ao Gravar o Registro!\n\nO texto \"FUSÃO → ŁÓDŹ\" tem caracteres que o banco "
                       "de dados não guarda: \"→\", \"Ł\", \"Ź\". Troque-os e grave de novo."));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(form_->DbJustificativa->text(), texto);
    EXPECT_EQ(linha(1).value(3), "REFORMA");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

TEST_F(RecordFormTest, FailedInsertRollsBackAndShowsTheSaveError) {
    form_->BtnIncluir->click();
    form_->DbEmpresa->setText("1");
    form_->DbInicio->setText("01/05/2025");
    // The number proposed for the new row is taken meanwhile.
    owner().execute("INSERT INTO KAVRO_ALT_ORGAO (ID, EMPRESA) VALUES (3, 2)");
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    // A prefix is compared because the message goes on with the key that clashed, checked on the
    // next line.
    EXPECT_TRUE(dialogs.last().text.startsWith(motivos::Com("Erro ao Gravar o Registro!", motivos::JaExiste)))
        << dialogs.last().text.toStdString();
    EXPECT_TRUE(dialogs.last().text.contains("\"ID\" = 3")) << dialogs.last().text.toStdString();
    EXPECT_EQ(ResultadoGravacao, 1);
    EXPECT_TRUE(form_->emEdicao());
    // Entity 2 belongs to the row inserted by the other connection; the form's row had entity 1,
    // so this shows the existing row was not overwritten.
    EXPECT_EQ(owner().scalar("SELECT EMPRESA FROM KAVRO_ALT_ORGAO WHERE ID = 3").toInt(), 2);
}

TEST_F(RecordFormTest, ExcluirAsksAndDeletesOrReportsTheFailure) {
    // No: nothing changes and no transaction starts.
    dialogs.answer(ui::mrNo);
    form_->BtnExcluir->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Deseja realmente Excluir o Registro?");
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().defaultResult, ui::mrNo);
    EXPECT_TRUE(dialogs.last().hasButton(ui::mrYes));
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(cds().recordCount(), 2);

    // Yes on a row another user changed: rolled back, the row stays, in the list too.
    alteraPorOutroUsuario(1);
    dialogs.clear();
    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    // Two boxes: the question answered with Yes, then the failure.
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().text, motivos::Com("Erro ao Excluir o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_ALT_ORGAO").toInt(), 2);
    EXPECT_EQ(cds().recordCount(), 2);
    // The deletion is undone in the dataset too; left pending, it would be sent again by the next
    // save.
    EXPECT_EQ(cds().changeCount(), 0);

    // Yes on the second row: deleted; the form stays in browse mode.
    cds().last();
    dialogs.clear();
    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    EXPECT_EQ(dialogs.count(), 1u);
    // Row 2 was not touched by the other user, so its deletion applies without conflict, and the
    // question is the one box shown.
    EXPECT_TRUE(linha(2).isEmpty());
    EXPECT_EQ(cds().recordCount(), 1);
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(ResultadoGravacao, 0);
}

TEST_F(RecordFormTest, EscActsAsFechar) {
    form_->BtnIncluir->click();
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->emEdicao());
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
}

}  // namespace
