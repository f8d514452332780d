#include "registration/vinculo.h"

#include "motivos_recusa.h"
#include "platform/dataset/client_dataset.h"
#include "platform/report/report.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// ---- logic without widgets

TEST(VinculoLogic, NodeTextsCarryGroupAndCodeAtFixedPositions) {
    // A group node is the group code, three blanks and the name; a code node is the group, one
    // blank, the code, three blanks and the name. The group therefore sits at positions 0 to 2 and
    // the code at 4 to 6, and a code's name starts at position 10.
    const QString g = vinculo::TextoNoGrupo("001", "ORDINÁRIO");
    const QString v = vinculo::TextoNoVinculo("001", "002", "SAUDE");
    EXPECT_EQ(g, "001   ORDINÁRIO");
    EXPECT_EQ(v, "001 002   SAUDE");
    EXPECT_EQ(vinculo::GrupoDoNo(v), "001");
    EXPECT_EQ(vinculo::CodigoDoNo(v), "002");
    // The group comes first in both kinds of node, so the same function serves a group node and a
    // code node.
    EXPECT_EQ(vinculo::GrupoDoNo(g), "001");
}

TEST(VinculoLogic, CodesArePaddedAndKeysFiltered) {
    // Zeros are added on the left up to three places, so "7" becomes "007". Empty input stays
    // empty rather than turning into "000", which keeps a blank field recognisable as blank.
    const std::pair<const char*, const char*> casos[] = {
        {"7", "007"}, {"12", "012"}, {"123", "123"}, {"", ""}};
    for (const auto& [entrada, saida] : casos) EXPECT_EQ(vinculo::CompletaCodigo(entrada), saida) << entrada;
    // The filter must let backspace and carriage return through as well as the digits and the
    // comma; letters, blanks, dots, minus signs and apostrophes are refused.
    for (QChar c : QStringLiteral("0123456789,\b\r"))
        EXPECT_TRUE(vinculo::CaractereAceito(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aZ .-'")) EXPECT_FALSE(vinculo::CaractereAceito(c)) << int(c.unicode());
}

// The criterion is split at its commas, each item loses its outer blanks and its apostrophes, and
// is then quoted again. So " '101' , 102" and "'101','102'" give the same condition. An empty
// criterion and 'X' both mean no restriction and yield no condition at all.
TEST(VinculoLogic, CriterionRestrictsGroupsAndIsRequoted) {
    struct Caso {
        const char* criterio;
        const char* condicao;
    } casos[] = {
        {"", ""},
        {"'X'", ""},
        {"'101','102'", " AND VINCODIGO.VinGrupo IN ( '101','102' ) "},
        {" '101' , 102", " AND VINCODIGO.VinGrupo IN ( '101','102' ) "},
        // Nothing in the criterion can leave the quoted list.
        {"'1') OR (1=1", " AND VINCODIGO.VinGrupo IN ( '1) OR (1=1' ) "},
    };
    // In the last case the apostrophe after the 1 is dropped with the others, so what follows it
    // stays text inside one quoted item.
    for (const Caso& c : casos) EXPECT_EQ(vinculo::CondicaoGrupos(c.criterio), c.condicao) << c.criterio;

    // With no search text and the in-use flag off, the criterion is the sole condition, so it has
    // to open with WHERE where CondicaoGrupos gives AND. The LEFT JOIN keeps codes whose group has
    // no row in VINGRUPO.
    EXPECT_EQ(vinculo::ComandoPesqVinculo("", false, "'101'"),
              "SELECT VINCODIGO.*,VINGRUPO.VINGRUPONOME FROM VINCODIGO LEFT JOIN VINGRUPO ON "
              "VINGRUPO.VINGRUPO=VINCODIGO.VINGRUPO  WHERE VINCODIGO.VinGrupo IN ( '101' ) "
              "ORDER BY VINCODIGO.VINGRUPO,VINCODIGO.VINCODIGO");
    EXPECT_EQ(vinculo::ComandoPesqVinculo("", false, ""),
              "SELECT VINCODIGO.*,VINGRUPO.VINGRUPONOME FROM VINCODIGO LEFT JOIN VINGRUPO ON "
              "VINGRUPO.VINGRUPO=VINCODIGO.VINGRUPO ORDER BY VINCODIGO.VINGRUPO,VINCODIGO.VINCODIGO");
}

TEST(VinculoLogic, SearchFindsTheFirstMatchingNode) {
    // Group and code nodes are mixed in one flat list in tree order, and the index returned is a
    // position in that list.
    const QStringList nos{"001   ORDINÁRIO", "001 001   PROPRIO", "001 002   SAUDE", "002   FUNDOS",
                          "002 002   FUNDEB"};
    using vinculo::TipoBusca;
    struct Caso {
        const char* texto;
        TipoBusca tipo;
        int indice;
    } casos[] = {
        {"001 002", TipoBusca::GrupoECodigo, 2}, {"002 002", TipoBusca::GrupoECodigo, 4},
        {"002", TipoBusca::Codigo, 2},           {"009", TipoBusca::Codigo, -1},
        {"001 002", TipoBusca::Nenhum, -1},      {"  ", TipoBusca::Codigo, -1},
    };
    // A search by code looks at the code part alone: "002" gives 2, the node "001 002", and not 3,
    // which is the group node 002, nor the later match at 4. Blank text, the kind Nenhum and a
    // code not found all give -1.
    for (const Caso& c : casos) EXPECT_EQ(vinculo::BuscaNo(nos, c.texto, c.tipo), c.indice) << c.texto;
}

TEST(VinculoLogic, GroupNodesAndSelectedNodesArePainted) {
    // The first argument tells a group node, the second a selected one.
    const auto grupo = vinculo::Aparencia(true, false);
    EXPECT_EQ(grupo.fundo, QColor(0x33, 0x62, 0x73));
    EXPECT_EQ(grupo.texto, QColor(Qt::white));
    EXPECT_TRUE(grupo.negrito);
    EXPECT_EQ(vinculo::Aparencia(false, true).fundo, QColor(0xF7, 0xDE, 0x9C));
    // Selection wins over the group colours: a selected group node gets black text instead of
    // white.
    EXPECT_EQ(vinculo::Aparencia(true, true).texto, QColor(Qt::black));
    // An invalid colour stands for no background of its own, as a plain unselected node has.
    EXPECT_FALSE(vinculo::Aparencia(false, false).fundo.isValid());
}

// ---- screens on a real database

class VinculoTest : public RegistrationTest {
  protected:
    // Both tables are emptied for each test, so one that does not call grupos() meets the empty
    // database that makes the code screen seed its first row.
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute("DELETE FROM VINCODIGO");
        owner().execute("DELETE FROM VINGRUPO");
    }

    // Four groups and six codes, numbers that later tests count on. The pair 001/001 is among them
    // under the name PROPRIO, so the code screen finds its system row present and does not add
    // one.
    void grupos() {
        owner().execute("INSERT INTO VINGRUPO VALUES ('001', 'ORDINARIO')");
        owner().execute("INSERT INTO VINGRUPO VALUES ('101', 'SAUDE')");
        owner().execute("INSERT INTO VINGRUPO VALUES ('102', 'EDUCACAO')");
        owner().execute("INSERT INTO VINGRUPO VALUES ('103', 'ASSISTENCIA')");
        const char* codigos[][3] = {{"001", "001", "PROPRIO"},           {"001", "002", "CONVENIOS"},
                                    {"101", "001", "ATENCAO BASICA"},    {"101", "002", "ATENCAO MEDIA"},
                                    {"102", "002", "FUNDEB MAGISTERIO"}, {"103", "001", "FUNDO SOCIAL"}};
        for (const auto& c : codigos)
            owner().execute(
                "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME, TIPO) VALUES (?, ?, ?, 'R')",
                {c[0], c[1], c[2]});
    }

    // One line per code, as group/code, name, then kind and class run together: "001/005 ROYALTIES
    // UA". Nulls are read as empty text, so a code without a name shows two blanks, as in "200/001
    // O".
    QStringList vinculosNoBanco() {
        QStringList r;
        for (const auto& l : owner().queryAll("SELECT VINGRUPO, VINCODIGO, COALESCE(VINCODIGONOME, ''), "
                                              "COALESCE(TIPO, ''), COALESCE(CLASSE, '') "
                                              "FROM VINCODIGO ORDER BY 1, 2"))
            r << (l[0].toString() + "/" + l[1].toString() + " " + l[2].toString() + " " + l[3].toString() +
                  l[4].toString());
        return r;
    }

    // Flattens the two levels of the tree, each group followed by its codes, which lets one list
    // comparison check both content and order.
    static QStringList textos(QTreeWidget* t) {
        QStringList r;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            r << t->topLevelItem(i)->text(0);
            for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
                r << t->topLevelItem(i)->child(j)->text(0);
        }
        return r;
    }

    // Matches by the start of the node text at any depth and returns null when nothing fits. To
    // reach a group node pass its code with the three blanks, as in "101   "; a bare "101" would
    // also match the codes under it.
    static QTreeWidgetItem* no(QTreeWidget* t, const QString& texto) {
        const auto achados = t->findItems(texto, Qt::MatchStartsWith | Qt::MatchRecursive);
        return achados.isEmpty() ? nullptr : achados.first();
    }

    // Uses click() so that the button's handlers run as they do for a user. A caption that matches
    // no button does nothing, and neither does a click on a disabled one.
    static void marca(QGroupBox* g, const QString& legenda) {
        for (QRadioButton* r : g->findChildren<QRadioButton*>())
            if (r->text() == legenda) r->click();
    }

    // Replaces the content through key events, so that key filters and length limits apply, which
    // setText would bypass. keyClicks passes each character on as a single-byte one, which "★"
    // does not survive; such characters go as an event that carries their text. The events reach
    // the edit without focus, so the handlers for leaving a field run only if the test moves the
    // focus or calls them.
    static void digita(QLineEdit* e, const QString& texto) {
        e->clear();
        for (const QChar c : texto)
            if (c.unicode() < 0x80)
                QTest::keyClicks(e, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

TEST_F(VinculoTest, FirstShowSeedsTheSystemVinculoOnce) {
    {
        // The inner block destroys the screen, so the checks after it see what closing leaves
        // behind.
        TFrmCadVinculo f(*dm_);
        f.show();
        EXPECT_EQ(f.PnTitulo->text(), "   CADASTRO DE VINCULOS");
        // Both tables were empty, so this group and its code were created by show() itself.
        EXPECT_EQ(textos(f.TreeView1),
                  (QStringList{"001   ORDINÁRIO", "001 001   Recurso Próprio Município"}));
        EXPECT_EQ(f.CbLoc->currentText(), "Grupo e Código");
        EXPECT_TRUE(f.EdLoc->isEnabled());
        EXPECT_TRUE(f.SbLoc->isEnabled());
        EXPECT_TRUE(f.TreeView1->isEnabled());
        // In browse mode the tree and the search are on while the edits and the confirm button are
        // off.
        EXPECT_FALSE(f.DBEdit1->isEnabled());
        EXPECT_FALSE(f.BtnOk->isEnabled());
        EXPECT_TRUE(f.BtnIncluir->isEnabled());
        EXPECT_FALSE(f.PnLocalizar->isVisibleTo(&f));
        EXPECT_TRUE(f.PnImprimir->isVisibleTo(&f));
    }
    EXPECT_EQ(vinculosNoBanco(), QStringList{"001/001 Recurso Próprio Município RE"});
    EXPECT_EQ(owner().queryAll("SELECT VINGRUPONOME FROM VINGRUPO").front()[0].toString(), "ORDINÁRIO");
    // Datasets are closed when the screen goes.
    EXPECT_FALSE(dm_->cdsVinCod.active());
    EXPECT_FALSE(dm_->cdsVinGru.active());

    // A second screen finds the seeded row and must not add another.
    TFrmCadVinculo outra(*dm_);
    outra.show();
    EXPECT_EQ(vinculosNoBanco().size(), 1);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// Follows one insert from the typed keys to the stored row and the rebuilt tree. The focus is
// moved between the edits on purpose, because padding and the group lookup happen on leaving a
// field.
TEST_F(VinculoTest, InsertingAVinculoPadsCodesSavesAndRebuildsTheTree) {
    grupos();
    TFrmCadVinculo f(*dm_);
    f.show();
    // Qt gives keyboard focus to widgets of the active window, so without this line the focus
    // checks and the handlers for leaving a field would not work.
    QApplication::setActiveWindow(&f);
    int grupoAberto = 0;
    // Counts the openings of the group screen instead of running it. The count must stay at 0
    // below, since group 001 exists and is found without asking.
    f.ExecutaModal = [&](QDialog&) { return ++grupoAberto, int(QDialog::Rejected); };

    f.BtnIncluir->click();
    EXPECT_TRUE(f.emEdicao());
    EXPECT_FALSE(f.TreeView1->isEnabled());
    EXPECT_TRUE(f.BTNVINGRUPO->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit1);
    QTest::keyClicks(f.DBEdit1, "1x0,2");  // letters are refused
    // The x is filtered out and the comma is let through; with "10," the three places are taken
    // and the 2 no longer fits.
    EXPECT_EQ(f.DBEdit1->text(), "10,");
    digita(f.DBEdit1, "1");
    f.DBEdit2->setFocus();  // leaving the group edit pads it and finds the group
    EXPECT_EQ(f.DBEdit1->text(), "001");
    EXPECT_EQ(f.DBText1->text(), "ORDINARIO");
    EXPECT_EQ(grupoAberto, 0);
    digita(f.DBEdit2, "5");
    f.DBEdit3->setFocus();
    EXPECT_EQ(f.DBEdit2->text(), "005");
    digita(f.DBEdit3, "ROYALTIES");
    marca(f.TIPOE, "Fundos");
    marca(f.DBRadioGroup1, "Indireta");
    f.DBMemo1->setPlainText("DETALHE");
    f.BtnOk->click();

    EXPECT_FALSE(f.emEdicao());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The choices Fundos and Indireta are stored as the letters U and A.
    EXPECT_TRUE(vinculosNoBanco().contains("001/005 ROYALTIES UA"));
    EXPECT_TRUE(textos(f.TreeView1).contains("001 005   ROYALTIES"));
    EXPECT_EQ(f.CbLoc->currentIndex(), 0);
    EXPECT_TRUE(f.TreeView1->isEnabled());
}

// Three confirms, each with one more field filled in. The checks run in the order group, code,
// kind and stop at the first gap, so each click shows one box.
TEST_F(VinculoTest, ConfirmChecksGroupCodeAndKind) {
    grupos();
    TFrmCadVinculo f(*dm_);
    f.show();
    QApplication::setActiveWindow(&f);
    f.ExecutaModal = [](QDialog&) { return int(QDialog::Rejected); };
    f.BtnIncluir->click();
    f.BtnOk->click();
    digita(f.DBEdit1, "101");
    f.BtnOk->click();
    digita(f.DBEdit2, "009");
    f.BtnOk->click();
    ASSERT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(textosMostrados(),
              (QStringList{"Grupo deve ser preenchido! Verifique!", "Código deve ser preenchido! Verifique!",
                           "O Tipo deve ser informado.!"}));
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_TRUE(f.emEdicao());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // Still the six rows of grupos(): a refused confirm writes nothing.
    EXPECT_EQ(vinculosNoBanco().size(), 6);
}

TEST_F(VinculoTest, UnknownGroupOpensTheGroupScreenAndTheChosenGroupIsCopied) {
    grupos();
    TFrmCadVinculo f(*dm_);
    f.show();
    QApplication::setActiveWindow(&f);
    // The group screen: a new group 200 is saved there, then chosen by a double-click.
    f.ExecutaModal = [&](QDialog& d) {
        // A cast to a reference throws if some other dialog is opened, so the test cannot go on
        // with the wrong screen.
        auto& g = dynamic_cast<TfrmcadVingrupo&>(d);
        g.show();
        // The code screen must have set this before opening the group screen; it marks that a
        // group is being chosen.
        EXPECT_TRUE(g.Escolha);
        g.BtnIncluir->click();
        digita(g.dbVinGrupo, "200");
        digita(g.DBNOME, "NOVO GRUPO");
        g.BtnOk->click();
        g.gridpesquisaDblClick();
        // Stands for the return value of a modal run. The double-click above has already closed
        // the screen with its result, from which the caller learns that a group was chosen.
        return g.result();
    };
    f.BtnIncluir->click();
    digita(f.DBEdit1, "9");
    // No group matches the 9, so leaving the edit opens the group screen, and the group chosen
    // there replaces what was typed.
    f.DBEdit1Exit();
    EXPECT_EQ(f.DBEdit1->text(), "200");
    EXPECT_EQ(f.DBText1->text(), "NOVO GRUPO");
    digita(f.DBEdit2, "001");
    marca(f.TIPOE, "Outros Vinculos");
    f.BtnOk->click();
    // The name was left blank and the save still went through: group, code and kind are what the
    // confirm insists on.
    EXPECT_TRUE(vinculosNoBanco().contains("200/001  O"));
    EXPECT_TRUE(textos(f.TreeView1).contains("200   NOVO GRUPO"));

    // A blank group edit is not looked up.
    f.ExecutaModal = [](QDialog&) -> int {
        // Reaching this handler is itself the failure, since a blank edit must not open the group
        // screen.
        ADD_FAILURE() << "group screen opened";
        return 0;
    };
    f.BtnIncluir->click();
    f.DBEdit1Exit();
    EXPECT_EQ(f.DBEdit1->text(), "");
}

TEST_F(VinculoTest, TreeChoiceSearchAndTheProtectedSystemVinculo) {
    grupos();
    TFrmCadVinculo f(*dm_);
    f.show();
    QApplication::setActiveWindow(&f);

    // A click on a group node selects its first code, which the edit panel shows.
    QTreeWidgetItem* saude = no(f.TreeView1, "101   ");
    ASSERT_TRUE(saude);
    // The node must be in view before its rectangle is used, and the click goes to the viewport
    // because that is where an item view takes its mouse events.
    f.TreeView1->scrollToItem(saude);
    QTest::mouseClick(f.TreeView1->viewport(), Qt::LeftButton, {},
                      f.TreeView1->visualItemRect(saude).center());
    EXPECT_EQ(f.TreeView1->currentItem()->text(0), "101 001   ATENCAO BASICA");
    EXPECT_EQ(f.DBEdit3->text(), "ATENCAO BASICA");

    struct Caso {
        const char* texto;
        int tipo;
        const char* esperado;
    } casos[] = {{"101 002", 0, "101 002   ATENCAO MEDIA"},
                 {"002", 1, "001 002   CONVENIOS"},
                 {"999 999", 0, "001 001   PROPRIO"}};  // no match: the second node stays
    // The cases run in order on one screen. The second leaves "001 002" selected, so the third
    // shows that a search without a match goes to the second node of the tree, the first code,
    // instead of keeping the last selection.
    for (const Caso& c : casos) {
        f.EdLoc->setText(c.texto);
        f.CbLoc->setCurrentIndex(c.tipo);
        f.SbLoc->click();
        EXPECT_EQ(f.TreeView1->currentItem()->text(0), c.esperado) << c.texto;
        // Position 10 is where the name starts in a code node: 3 for the group, 1 blank, 3 for the
        // code and 3 blanks.
        EXPECT_EQ(f.DBEdit3->text(), QString(c.esperado).mid(10)) << c.texto;
    }

    // The system vínculo: only the detail memo stays editable.
    f.TreeView1->setCurrentItem(no(f.TreeView1, "001 001"));
    // The screen warns in one box but still enters edit mode, with the identifying fields locked.
    f.BtnAlterar->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(dialogs.last().text.startsWith("Atenção esse vinculo não pode ser modificado"));
    EXPECT_TRUE(dialogs.last().text.endsWith("\nNo caso esta liberado apenas o campo \"Vínculo TCE\"!!!"));
    for (QWidget* w : std::initializer_list<QWidget*>{f.DBEdit1, f.BTNVINGRUPO, f.DBEdit2, f.DBEdit3, f.TIPOE,
                                                      f.DBRadioGroup1})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.DBMemo1->isEnabled());
    f.DBMemo1->setPlainText("CONTROLE INTERNO");
    f.BtnOk->click();
    EXPECT_EQ(owner()
                  .queryAll("SELECT DETALHAMENTO FROM VINCODIGO WHERE VINGRUPO='001' AND VINCODIGO='001'")
                  .front()[0]
                  .toString(),
              "CONTROLE INTERNO");
    // Another vínculo is editable throughout.
    f.TreeView1->setCurrentItem(no(f.TreeView1, "101 002"));
    f.BtnAlterar->click();
    // The count is still 1, so an ordinary code is opened for editing without the warning.
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(f.DBEdit1->isEnabled() && f.DBEdit3->isEnabled() && f.TIPOE->isEnabled());
}

// The same code is tried twice, once cancelled and once confirmed. The question comes before the
// check for use: the first attempt ends at the question although a commitment already uses the
// code.
TEST_F(VinculoTest, DeletingAVinculoIsRefusedWhileCommitmentsUseIt) {
    grupos();
    owner().execute(
        "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, VINGRUPO, VINCODIGO) VALUES (1, 1, '2025-01-10', "
        "10, '101', "
        "'001')");
    TFrmCadVinculo f(*dm_);
    f.show();

    f.TreeView1->setCurrentItem(no(f.TreeView1, "101 001"));
    dialogs.answer(ui::mrCancel);
    f.BtnExcluir->click();
    EXPECT_EQ(dialogs.last().caption, "Confirma");
    // Cancel is the default answer, so deleting takes a deliberate choice.
    EXPECT_EQ(dialogs.last().defaultResult, ui::mrCancel);
    // The answer has to be queued before the click, because the box is opened and answered while
    // the click is being handled.
    dialogs.answer(ui::mrOk);
    f.BtnExcluir->click();
    EXPECT_EQ(dialogs.last().text, "Não pode ser eliminado! Esse Vinculo possui empenhos cadastrados");
    EXPECT_EQ(vinculosNoBanco().size(), 6);

    // This code shares group 101 with the one in use and can still go, so use is judged by group
    // and code together and not by the group alone.
    f.TreeView1->setCurrentItem(no(f.TreeView1, "101 002"));
    dialogs.answer(ui::mrOk);
    f.BtnExcluir->click();
    EXPECT_FALSE(vinculosNoBanco().join(",").contains("101/002"));
    EXPECT_FALSE(textos(f.TreeView1).contains("101 002   ATENCAO MEDIA"));
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

TEST_F(VinculoTest, FailedSaveStaysInEditModeAndCancelLeavesNothingPending) {
    grupos();
    TFrmCadVinculo f(*dm_);
    f.show();
    f.BtnIncluir->click();
    digita(f.DBEdit1, "101");
    digita(f.DBEdit2, "001");  // already exists
    digita(f.DBEdit3, "REPETIDO");
    marca(f.TIPOE, "Fundos");
    f.BtnOk->click();
    ASSERT_EQ(dialogs.count(), 1u);
    // Just the start of the message is compared: the general error followed by the reason that the
    // record already exists.
    EXPECT_TRUE(dialogs.last().text.startsWith(motivos::Com("Erro ao Gravar o Registro!", motivos::JaExiste)))
        << dialogs.last().text.toStdString();
    dialogs.clear();
    EXPECT_TRUE(f.emEdicao());
    EXPECT_TRUE(f.BtnCancel->isEnabled());
    // The failed save has ended its transaction even though the form goes on editing; otherwise it
    // would stay open while the user corrects the record.
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    f.BtnCancel->click();
    EXPECT_FALSE(f.emEdicao());
    // Cancel must take the refused insert out of the dataset's pending changes. If it stayed
    // there, the next save would send 101/001 again and fail on the same duplicate.
    EXPECT_EQ(dm_->cdsVinCod.changeCount(), 0);
    // The next save does not carry the dropped insert.
    f.TreeView1->setCurrentItem(no(f.TreeView1, "102 002"));
    f.BtnAlterar->click();
    digita(f.DBEdit3, "FUNDEB 70");
    f.BtnOk->click();
    EXPECT_FALSE(f.emEdicao());
    // The R at the end comes from grupos(): editing the name leaves the kind as it was.
    EXPECT_TRUE(vinculosNoBanco().contains("102/002 FUNDEB 70 R"));
    EXPECT_FALSE(vinculosNoBanco().join(",").contains("REPETIDO"));
    EXPECT_TRUE(dialogs.shown().empty());
}

// A name the database cannot hold, on the group screen and on the code screen: one box with the
// characters to change; the screen stays in edit mode and nothing is saved.
TEST_F(VinculoTest, ANameTheDatabaseCannotHoldIsRefusedWithTheCharacters) {
    grupos();
    // Both screens must give the same message word for word, naming the whole text and the
    // character to change.
    const QString motivo = QStringLiteral(
        "Erro ao Gravar o Registro!\n\nO texto \"RECURSO ★\" tem um caractere que o banco de dados não "
        "guarda: \"★\". Troque-o e grave de novo.");
    {
        TfrmcadVingrupo g(*dm_);
        g.show();
        QApplication::setActiveWindow(&g);
        g.BtnIncluir->click();
        QTest::keyClicks(g.dbVinGrupo, "7");
        // Leaving the code edit pads the 7, so the row that must not exist is looked up below as
        // 007.
        g.DBNOME->setFocus();
        digita(g.DBNOME, QStringLiteral("RECURSO ★"));
        g.BtnOk->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, motivo);
        EXPECT_EQ(dialogs.last().caption, "Erro");
        EXPECT_FALSE(g.gridpesquisa->isEnabled());  // still editing
        EXPECT_TRUE(owner().queryAll("SELECT * FROM VINGRUPO WHERE VINGRUPO = '007'").empty());
        // Drops the refused group before the code screen opens on the same dm_.
        g.BtnCancel->click();
    }
    dialogs.clear();
    TFrmCadVinculo f(*dm_);
    f.show();
    f.BtnIncluir->click();
    digita(f.DBEdit1, "101");
    digita(f.DBEdit2, "009");
    digita(f.DBEdit3, QStringLiteral("RECURSO ★"));
    marca(f.TIPOE, "Fundos");
    f.BtnOk->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, motivo);
    EXPECT_TRUE(f.emEdicao());
    EXPECT_FALSE(vinculosNoBanco().join(",").contains("101/009"));
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// The detail memo is bound to a VARCHAR(255): a longer text is refused naming the field and its
// limit, never cut; the form stays in edit mode with the text kept.
TEST_F(VinculoTest, ADetailLongerThanItsColumnIsRefusedNotCut) {
    grupos();
    TFrmCadVinculo f(*dm_);
    f.show();
    QApplication::setActiveWindow(&f);
    f.BtnIncluir->click();
    digita(f.DBEdit1, "101");
    digita(f.DBEdit2, "005");
    digita(f.DBEdit3, "DETALHADO");
    marca(f.TIPOE, "Fundos");
    // 200 and 56 make 256, one more than the column holds; the two letters would show where a cut
    // fell.
    const QString longo = QString(200, 'A') + QString(56, 'B');  // 256 characters
    f.DBMemo1->setFocus();
    f.DBMemo1->setPlainText(longo);
    marca(f.DBRadioGroup1, "Indireta");  // another field changes
    // A change in another bound field must not reload the memo from the dataset, which would lose
    // the text that is still waiting there.
    EXPECT_EQ(f.DBMemo1->toPlainText(), longo);
    f.BtnOk->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    // The box quotes a long text shortened to 57 characters and three dots, 60 in all, but gives
    // its real length of 256.
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("O campo \"Descrição Detalhada do Vínculo\" aceita no máximo 255 "
                                "caracteres; \"") +
                  QString(57, 'A') + "...\" tem 256. Encurte o texto e grave de novo.");
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_TRUE(f.emEdicao());
    EXPECT_EQ(f.DBMemo1->toPlainText(), longo);
    EXPECT_EQ(QApplication::focusWidget(), f.DBMemo1);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_FALSE(vinculosNoBanco().join(",").contains("DETALHADO"));

    // At the column's width it saves whole.
    f.DBMemo1->setPlainText(longo.left(255));
    dialogs.clear();
    f.BtnOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(f.emEdicao());
    EXPECT_EQ(owner()
                  .scalar("SELECT DETALHAMENTO FROM VINCODIGO WHERE VINGRUPO = '101' AND VINCODIGO = '005'")
                  .toString(),
              longo.left(255));
}

TEST_F(VinculoTest, GroupScreenSavesPaddedGroupsAndKeepsGroupsInUse) {
    grupos();
    TfrmcadVingrupo g(*dm_);
    g.show();
    QApplication::setActiveWindow(&g);
    EXPECT_EQ(g.PnTitulo->text(), "   GRUPO DE VINCULOS");
    EXPECT_FALSE(g.PnImprimir->isVisibleTo(&g));
    EXPECT_TRUE(g.PnSair->isVisibleTo(&g));
    EXPECT_TRUE(g.gridpesquisa->isEnabled());

    g.BtnIncluir->click();
    EXPECT_FALSE(g.gridpesquisa->isEnabled());
    EXPECT_FALSE(g.BtnSair->isEnabled());
    // Confirming with an empty code is refused and puts the focus on the code edit, ready for
    // typing.
    g.BtnOk->click();
    EXPECT_EQ(dialogs.last().text, "Digite o Códito do Grupo!");
    EXPECT_EQ(QApplication::focusWidget(), g.dbVinGrupo);
    QTest::keyClicks(g.dbVinGrupo, "7");
    // Moving the focus away is what pads the 7 to 007.
    g.DBNOME->setFocus();
    EXPECT_EQ(g.dbVinGrupo->text(), "007");
    digita(g.DBNOME, "OUTROS");
    g.BtnOk->click();
    EXPECT_TRUE(g.gridpesquisa->isEnabled());
    EXPECT_EQ(owner().queryAll("SELECT VINGRUPONOME FROM VINGRUPO WHERE VINGRUPO = '007'").size(), 1u);

    // A group that codes use stays; an unused one goes.
    ASSERT_TRUE(dm_->cdsVinGru.locate("VINGRUPO", "101"));
    dialogs.answer(ui::mrYes);
    g.BtnExcluir->click();
    EXPECT_EQ(dialogs.last().text, "Não pode ser eliminado! Essa Grupo de Vínculo esta sendo usado !");
    ASSERT_TRUE(dm_->cdsVinGru.locate("VINGRUPO", "007"));
    g.BtnExcluir->click();  // answered No by default
    EXPECT_EQ(dialogs.last().text, "Excluir Grupo de Vinculo?");
    // Four groups from grupos() plus the new 007; the unanswered question deleted nothing.
    EXPECT_EQ(owner().queryAll("SELECT * FROM VINGRUPO").size(), 5u);
    dialogs.answer(ui::mrYes);
    g.BtnExcluir->click();
    EXPECT_EQ(owner().queryAll("SELECT * FROM VINGRUPO").size(), 4u);
    EXPECT_EQ(owner().queryAll("SELECT * FROM VINGRUPO WHERE VINGRUPO = '101'").size(), 1u);

    // Cancel drops an edit; Esc in browse mode closes.
    g.BtnAlterar->click();
    digita(g.DBNOME, "DESCARTADO");
    // Esc has two meanings: during an edit it cancels the edit and the screen stays open, and in
    // browse mode it closes the screen as rejected. Hence the same key twice, with the pending
    // changes checked in between.
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(dm_->cdsVinGru.changeCount(), 0);
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(g.result(), QDialog::Rejected);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// ---- pickers

TEST_F(VinculoTest, ImprimirListsTheCodesByGroupUnderTheClientHeader) {
    // Group 104 gets a code but no row in VINGRUPO, to show that the report does not lose such
    // codes.
    grupos();
    owner().execute(
        "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('104', '001', 'SEM GRUPO')");
    std::vector<QStringList> paginas;
    // Takes the place of showing the report: the pages are generated and their texts kept for the
    // checks below. It must be set before the print button is clicked.
    dm_->MostraRelatorio = [&](report::Report& r) {
        const report::PageModel modelo = r.generate();
        for (int p = 0; p < modelo.pageCount(); ++p) paginas.push_back(modelo.texts(p));
    };
    TFrmCadVinculo f(*dm_);
    f.show();
    f.BtnImprimir->click();
    ASSERT_EQ(paginas.size(), 1u);
    const QStringList& t = paginas.front();
    for (const char* esperado :
         {"MUNICIPIO DE TESTE", "CNPJ:", "CÓDIGOS DE APLICAÇÃO", "Página:", "1 de 1", "Código",
          "Descrição do Vínculo", "ORDINARIO", "PROPRIO", "CONVENIOS", "SAUDE", "ATENCAO BASICA", "EDUCACAO",
          "FUNDEB MAGISTERIO", "FUNDO SOCIAL", "SEM GRUPO"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
    // One group header per group, the codes of a group under it, in code order.
    EXPECT_EQ(t.count("Grupo: "), 5);
    // Compares where each text first occurs on the page, which stands for the printed order.
    const auto antes = [&](const char* a, const char* b) { return t.indexOf(a) < t.indexOf(b); };
    EXPECT_TRUE(antes("ORDINARIO", "PROPRIO"));
    EXPECT_TRUE(antes("PROPRIO", "CONVENIOS"));
    EXPECT_TRUE(antes("CONVENIOS", "SAUDE"));
    EXPECT_TRUE(antes("ATENCAO MEDIA", "EDUCACAO"));
    EXPECT_TRUE(antes("FUNDO SOCIAL", "SEM GRUPO"));
    // The code screen goes on as it was.
    EXPECT_EQ(f.textosArvore().value(0), "001   ORDINARIO");
    EXPECT_TRUE(f.BtnImprimir->isEnabled());
}

// Adds to the six codes one without a group row, and marks two codes as used, so that the pickers
// can be tested on their joins and on the in-use filter.
class PesqVinculoTest : public VinculoTest {
  protected:
    void SetUp() override {
        VinculoTest::SetUp();
        grupos();
        // A code whose group is missing, and uses: a bank account of group 103 and a budget item of 101.
        owner().execute(
            "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('104', '001', 'ORFAO')");
        owner().execute(
            "INSERT INTO DESCON (CONTA, EMPRESA, VINGRUPO, VINCODIGO) VALUES ('1', 1, '103', '001')");
        // With the bank account above, 101/002 and 103/001 are the codes these rows put in use,
        // and the in-use cases expect exactly those two.
        owner().execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, VINGRUPO, VINCODIGO) VALUES (1, 1, '101', '002')");
    }

    QStringList lista(TFrmPesqVinculo& p) { return textos(p.TreeView1); }
};

// Each case sets a criterion, a search and the in-use box before show(), which builds the list
// from all three. A group node appears just for groups that have a code in the result. The search
// ignores case and splits its words at the semicolon: "atencao;med" finds ATENCAO MEDIA but not
// ATENCAO BASICA.
TEST_F(PesqVinculoTest, CriterionSearchAndInUseShapeTheList) {
    struct Caso {
        const char* criterio;
        const char* busca;
        bool emUso;
        QStringList esperado;
    } casos[] = {
        {"'101','102'",
         "",
         false,
         {"101   SAUDE", "101 001   ATENCAO BASICA", "101 002   ATENCAO MEDIA", "102   EDUCACAO",
          "102 002   FUNDEB MAGISTERIO"}},
        {"'X'",
         "",
         false,
         {"001   ORDINARIO", "001 001   PROPRIO", "001 002   CONVENIOS", "101   SAUDE",
          "101 001   ATENCAO BASICA", "101 002   ATENCAO MEDIA", "102   EDUCACAO",
          "102 002   FUNDEB MAGISTERIO", "103   ASSISTENCIA", "103 001   FUNDO SOCIAL", "104   ",
          "104 001   ORFAO"}},
        // In use: a budget item and a bank account; the excluded group's account does not count.
        {"",
         "",
         true,
         {"101   SAUDE", "101 002   ATENCAO MEDIA", "103   ASSISTENCIA", "103 001   FUNDO SOCIAL"}},
        {"'101'", "", true, {"101   SAUDE", "101 002   ATENCAO MEDIA"}},
        // By name: the first word as a prefix, the next contained; in group and code order.
        {"", "atencao;med", false, {"101   SAUDE", "101 002   ATENCAO MEDIA"}},
        {"'102'", "atencao", false, {}},
    };
    for (const Caso& c : casos) {
        TFrmPesqVinculo p(*dm_);
        p.vsCriterio = c.criterio;
        p.Edit1->setText(c.busca);
        p.CHECK->setChecked(c.emUso);
        p.show();
        EXPECT_EQ(lista(p), c.esperado) << c.criterio << " " << c.busca;
    }
    // Only the criterion that found nothing told the user.
    ASSERT_EQ(dialogs.count(), 1u);
    // The message ends with the criterion as the caller gave it, so the user sees which groups
    // need codes.
    EXPECT_EQ(dialogs.last().text,
              "Nenhum Vínculo Compatível com o Critério envolvido! \n"
              "Incluir Vínculos abaixo conforme regra do TCE: \n'102'");
}

// The caller reads its choice from the current row of cdsLocVinculo, so the row must follow the
// selected code node and stay put on a group node, which has no code of its own.
TEST_F(PesqVinculoTest, TheChosenNodeIsTheRowTheCallerReads) {
    TFrmPesqVinculo p(*dm_);
    p.vsCriterio = "'101','103'";
    p.show();
    QApplication::setActiveWindow(&p);
    // Search by Enter in the edit; the check box rebuilds the list at once.
    p.Edit1->setText("fundo");
    QTest::keyClick(p.Edit1, Qt::Key_Return);
    EXPECT_EQ(lista(p), (QStringList{"103   ASSISTENCIA", "103 001   FUNDO SOCIAL"}));
    p.Edit1->clear();
    p.CHECK->click();
    // The search was cleared first, so the in-use filter works on the criterion alone: two groups
    // with one used code each make four nodes.
    EXPECT_EQ(lista(p).size(), 4);

    p.TreeView1->setCurrentItem(no(p.TreeView1, "101 002"));
    EXPECT_EQ(p.cdsLocVinculo.fieldByName("VINGRUPO").asString(), "101");
    EXPECT_EQ(p.cdsLocVinculo.fieldByName("VINCODIGO").asString(), "002");
    // A group node leaves the row as it was.
    p.TreeView1->setCurrentItem(no(p.TreeView1, "103   "));
    EXPECT_EQ(p.cdsLocVinculo.fieldByName("VINCODIGO").asString(), "002");
    p.TreeView1->setCurrentItem(no(p.TreeView1, "103 001"));
    // Enter in the tree accepts the picker, while Enter in the search edit above ran the search
    // and left it open.
    QTest::keyClick(p.TreeView1, Qt::Key_Return);
    EXPECT_EQ(p.result(), QDialog::Accepted);
    EXPECT_EQ(p.cdsLocVinculo.fieldByName("VINGRUPO").asString(), "103");
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(PesqVinculoTest, IncluirOpensTheRegistryAndTheListIsRebuilt) {
    TFrmPesqVinculo p(*dm_);
    p.vsCriterio = "'105'";
    p.show();
    ASSERT_EQ(dialogs.count(), 1u);  // nothing of group 105 yet
    EXPECT_TRUE(lista(p).isEmpty());
    // Plays the user's part in the code screen opened from the picker: it adds a code to the
    // missing group, saves, and leaves by the exit button, whose result goes back to the picker.
    p.ExecutaModal = [&](QDialog& d) {
        auto& r = dynamic_cast<TFrmCadVinculo&>(d);
        r.show();
        owner().execute("INSERT INTO VINGRUPO VALUES ('105', 'ESPORTE')");
        r.ExecutaModal = [](QDialog&) { return int(QDialog::Rejected); };
        r.BtnIncluir->click();
        digita(r.DBEdit1, "105");
        digita(r.DBEdit2, "001");
        digita(r.DBEdit3, "QUADRAS");
        marca(r.TIPOE, "Rec. Próprios");
        r.BtnOk->click();
        r.BtnSair->click();
        return r.result();
    };
    p.BtnIncluir->click();
    // The list is rebuilt with the same criterion and now finds the new code, so the box about
    // finding nothing is not shown a second time.
    EXPECT_EQ(lista(p), (QStringList{"105   ESPORTE", "105 001   QUADRAS"}));
    EXPECT_EQ(dialogs.count(), 1u);
}

TEST_F(PesqVinculoTest, ReportPickerListsEveryVinculoWithItsNames) {
    // Held by a pointer so that the test can destroy the picker and then look at the shared
    // dataset.
    auto p = std::make_unique<TFrmPesquisaVinculo>(*dm_);
    p->show();
    QApplication::setActiveWindow(p.get());
    const QStringList t = textos(p->TreeView1);
    // Five groups and seven codes. The first eight nodes belong to 001, 101 and 102 (3 + 3 + 2),
    // so the slice below starts at group 103.
    EXPECT_EQ(t.size(), 12);
    EXPECT_EQ(t.mid(8),
              (QStringList{"103   ASSISTENCIA", "103 001   FUNDO SOCIAL", "104   ", "104 001   ORFAO"}));
    QTreeWidgetItem* fundeb = no(p->TreeView1, "102 002");
    p->TreeView1->scrollToItem(fundeb);
    const QPoint ponto = p->TreeView1->visualItemRect(fundeb).center();
    // The single click selects the node and puts the dataset on its row; the double-click then
    // accepts the choice.
    QTest::mouseClick(p->TreeView1->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(p->TreeView1->viewport(), Qt::LeftButton, {}, ponto);
    EXPECT_EQ(p->result(), QDialog::Accepted);
    ds::ClientDataset& d = dm_->CdsLocVinculo;
    EXPECT_EQ(d.fieldByName("vingrupo").asString(), "102");
    EXPECT_EQ(d.fieldByName("vincodigo").asString(), "002");
    EXPECT_EQ(d.fieldByName("vinGRUPONOME").asString(), "EDUCACAO");
    EXPECT_EQ(d.fieldByName("vinCODIGONOME").asString(), "FUNDEB MAGISTERIO");
    // Destroying the picker closes the shared dataset, so a caller must read the chosen row before
    // letting the picker go.
    p.reset();
    EXPECT_FALSE(d.active());
}

}  // namespace
