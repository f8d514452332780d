/*
 * Drives the two lookup dialogs as a user would, with real mouse and key events against a test
 * database. The fixture fills the entity table, then runs a dialog modally while a callback clicks
 * and types from inside its event loop. The tests check the result code and the row the dialog's
 * dataset is left on, which is how a choice gets back to the caller. The search dialog also keeps
 * its filter kind in a static member shared by all its instances, so the tests set or clear it
 * before relying on it.
 */
#include "common/frm_loc_empresa.h"
#include "common/frm_pesquisar.h"

#include "platform/dataset/dataset_table_model.h"
#include "qt_printers.h"
#include "test_database.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Fixture with the entity rows and the helpers that stand in for the user. The helpers are static
// and work on any dialog or grid, so both pickers share them.
class Lookups : public testsupport::SchemaTest {
  protected:
    // The base class has to run first, as the inserts need its connection. The rows are chosen for
    // the filters: 12 is contained in 112, which tells equality from a substring match, and the
    // names mix upper case, lower case and accents.
    void SetUp() override {
        SchemaTest::SetUp();
        const std::vector<std::pair<int, QString>> entidades{
            {1, QStringLiteral("PREFEITURA MUNICIPAL DE SÃO GABRIEL DO OESTE")},
            {2, QStringLiteral("Câmara Municipal de São Gabriel")},
            {3, QStringLiteral("FUNDO MUNICIPAL DE SAÚDE")},
            {12, QStringLiteral("Instituto de Previdência dos Servidores")},
            {112, QStringLiteral("Fundo de Habitação")},
        };
        for (const auto& [empresa, nome] : entidades)
            conn().execute(QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (?, ?)"),
                           {empresa, nome});
    }

    // Runs the dialog modally while `acoes` plays the user; a dialog the actions leave open is
    // cancelled after a while so a fault cannot hang the run.
    static int executa(QDialog& janela, std::function<void()> acoes) {
        // exec() blocks, so the actions are queued first and start once its event loop runs. With
        // the dialog as context the timer is dropped if the dialog goes away.
        QTimer::singleShot(0, &janela, [&janela, acoes] {
            janela.activateWindow();
            // Key events and focus checks need an active window; without the wait they could run
            // before the dialog has focus.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
            acoes();
            if (janela.isVisible()) QTimer::singleShot(5000, &janela, [&janela] { janela.reject(); });
        });
        return janela.exec();
    }

    // Reads what the grid shows, in its current order and after filtering, rather than what the
    // table holds.
    static QStringList coluna(QTableView* grade, int c) {
        QStringList out;
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            out << grade->model()->index(r, c).data().toString();
        return out;
    }
    // Compares whole texts, so "12" does not find the row of 112. A code that is not shown gives
    // -1, which is no valid row for the click helpers.
    static int linhaDe(QTableView* grade, const QString& codigo) {
        return static_cast<int>(coluna(grade, 0).indexOf(codigo));
    }
    static void clica(QTableView* grade, int linha, int c) {
        const QModelIndex i = grade->model()->index(linha, c);
        // A cell has to be scrolled into view before its rectangle is a place that can be clicked.
        // The event goes to the viewport because that is the widget which receives an item view's
        // mouse input.
        grade->scrollTo(i);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
    }
    static void clicaDuasVezes(QTableView* grade, int linha, int c) {
        const QModelIndex i = grade->model()->index(linha, c);
        grade->scrollTo(i);
        // A double click: the first press and release, then the second press as a double click.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
    }
};

// The same dialog is run three times, ending with a double click, the confirm button and the
// Return key, so every run also checks that the one before left it reusable.
TEST_F(Lookups, LocEmpresaReturnsTheRowTheUserChooses) {
    TFrmLocEmpresa janela(conn());
    const int r = executa(janela, [&] {
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Pesquisa Entidades"));
        EXPECT_EQ(janela.LabCabecalho->text(), QStringLiteral("Pesquisa Entidades"));
        QTableView* g = janela.DBGrid1;
        EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Entidade"));
        EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        EXPECT_EQ(g->columnWidth(1), 384);
        EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(coluna(g, 0).size(), 5);
        // The row is found by its code, so the test does not depend on the order in which the
        // entities are listed.
        clicaDuasVezes(g, linhaDe(g, "3"), 1);
    });
    EXPECT_EQ(r, QDialog::Accepted);
    // The dataset stays open on the chosen record after the dialog closes. Field names are looked
    // up without regard to case, as the next check shows.
    EXPECT_EQ(janela.CdsLocEmpresa.fieldByName("EMPRESA").asInteger(), 3);
    EXPECT_EQ(janela.CdsLocEmpresa.fieldByName("nome").asString(),
              QStringLiteral("FUNDO MUNICIPAL DE SAÚDE"));

    // Shown again: the list is loaded anew; a click and "Confirmar", then the keyboard.
    conn().execute("UPDATE TABEMPRESA SET NOME = 'IPREV' WHERE EMPRESA = 12");
    EXPECT_EQ(executa(janela,
                      [&] {
                          clica(janela.DBGrid1, linhaDe(janela.DBGrid1, "12"), 0);
                          QTest::mouseClick(janela.BtnConfirmar, Qt::LeftButton);
                      }),
              QDialog::Accepted);
    EXPECT_EQ(janela.Empresa(), 12);
    // The new name proves that the second run read the table again: the first run had loaded the
    // row under its old name.
    EXPECT_EQ(janela.Nome(), QStringLiteral("IPREV"));

    // Filled in by the actions, since the code in the second row is known only once the list is
    // shown. It lives out here to be compared after the dialog has closed.
    int esperado = 0;
    EXPECT_EQ(executa(janela,
                      [&] {
                          QTableView* g = janela.DBGrid1;
                          clica(g, 0, 0);
                          QTest::keyClick(g, Qt::Key_Down);
                          esperado = g->model()->index(1, 0).data().toInt();
                          QTest::keyClick(g, Qt::Key_Return);
                      }),
              QDialog::Accepted);
    EXPECT_EQ(janela.Empresa(), esperado);
}

// A row is selected before the cancel button is pressed, so the rejection is not merely the result
// of having nothing chosen.
TEST_F(Lookups, LocEmpresaCancelOrEscapeGiveNothingAndAnEmptyListCannotBeConfirmed) {
    TFrmLocEmpresa janela(conn());
    EXPECT_EQ(executa(janela,
                      [&] {
                          clica(janela.DBGrid1, 2, 0);
                          QTest::mouseClick(janela.BtnCancelar, Qt::LeftButton);
                      }),
              QDialog::Rejected);
    EXPECT_EQ(executa(janela, [&] { QTest::keyClick(janela.DBGrid1, Qt::Key_Escape); }), QDialog::Rejected);

    conn().execute("DELETE FROM TABEMPRESA");
    bool ficouAberta = false;
    EXPECT_EQ(executa(janela,
                      [&] {
                          QTest::mouseClick(janela.BtnConfirmar, Qt::LeftButton);
                          // Recorded before reject(), because by the time exec() returns the
                          // dialog is hidden in either case.
                          ficouAberta = janela.isVisible();
                          janela.reject();
                      }),
              QDialog::Rejected);
    EXPECT_TRUE(ficouAberta);
    // Without a current record the accessors give 0 and an empty name, so a caller has to look at
    // the result code first.
    EXPECT_EQ(janela.Empresa(), 0);
    EXPECT_TRUE(janela.Nome().isEmpty());
}

// Closing the owner while the picker is still on screen destroys it visible: its grid model must
// let go of the entity list before the list goes, or the grid reads a dataset that is gone.
TEST_F(Lookups, LocEmpresaDestroyedWhileVisibleReleasesItsGridFirst) {
    for (int vez = 0; vez < 3; ++vez) {
        auto* janela = new TFrmLocEmpresa(conn());
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
        ASSERT_EQ(janela->DBGrid1->model()->rowCount(), 5);
        // A current row and one round of event handling make the grid really use its model before
        // the dialog is deleted.
        janela->DBGrid1->selectRow(2);
        QApplication::processEvents();

        std::vector<QString> ordem;
        // Qt emits destroyed before it deletes an object's children. A model left to that parent
        // cleanup would therefore be noted after "janela", and the expected order holds only if
        // the dialog releases it earlier.
        QObject::connect(janela->DsLocEmpresa, &QObject::destroyed, [&] { ordem.push_back("modelo"); });
        QObject::connect(janela, &QObject::destroyed, [&] { ordem.push_back("janela"); });
        delete janela;
        EXPECT_EQ(ordem, (std::vector<QString>{"modelo", "janela"}));
    }
}

TEST_F(Lookups, PesquisarFiltersTheChosenColumnAsTheUserTypes) {
    // Static and shared, so a kind left by another test would otherwise be the starting value
    // here.
    TFrmPesquisar::TipoFiltro.clear();
    TFrmPesquisar janela(conn());
    janela.LabTitulo->setText(QStringLiteral("Pesquisar Entidades"));
    // The query must be set before the dialog is shown. Its ORDER BY fixes the row order that the
    // comparisons below rely on.
    janela.VarPesqSQL = QStringLiteral("select empresa, nome from tabempresa order by empresa");
    const int r = executa(janela, [&] {
        QTableView* g = janela.DBGrid1;
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("VOD - ID"));
        EXPECT_EQ(janela.width(), 780);
        EXPECT_EQ(coluna(g, 0), (QStringList{"1", "2", "3", "12", "112"}));
        // No column given: the current cell's column is filtered.
        EXPECT_EQ(janela.VarCampoFiltro, QStringLiteral("EMPRESA"));
        // The kind follows the type of the filtered column: "I" for the integer code and "S" for
        // the text name.
        EXPECT_EQ(TFrmPesquisar::TipoFiltro, QStringLiteral("I"));
        EXPECT_EQ(janela.LabCampo->text(), QStringLiteral("Pesquisando por EMPRESA"));

        clica(g, 0, 1);
        EXPECT_EQ(janela.VarCampoFiltro, QStringLiteral("NOME"));
        EXPECT_EQ(TFrmPesquisar::TipoFiltro, QStringLiteral("S"));
        EXPECT_EQ(janela.LabCampo->text(), QStringLiteral("Pesquisando por NOME"));

        janela.EdtFiltro->setFocus();
        QTest::keyClicks(janela.EdtFiltro, QStringLiteral("ab"));
        // The match is a substring in any letter case: "ab" is found in GABRIEL, Gabriel and
        // Habitação, so rows 3 and 12 drop out.
        EXPECT_EQ(coluna(g, 0), (QStringList{"1", "2", "112"}));
        janela.EdtFiltro->clear();
        EXPECT_EQ(coluna(g, 0).size(), 5);
        QTest::keyClicks(janela.EdtFiltro, QStringLiteral("mUnIcIpAl De S"));
        EXPECT_EQ(coluna(g, 0), (QStringList{"1", "2", "3"}));
        // Blanks alone count as no filter. The quote in the next text must reach the filter as
        // plain data: it gives an empty list, not an error.
        janela.EdtFiltro->setText(QStringLiteral("   "));
        EXPECT_EQ(coluna(g, 0).size(), 5);
        janela.EdtFiltro->setText(QStringLiteral("d'água"));
        EXPECT_TRUE(coluna(g, 0).isEmpty());

        // An integer column is filtered by equality; a text that is no number is ignored.
        janela.EdtFiltro->clear();
        // The filter text was cleared first, so all rows are back and row 0 exists to be clicked.
        // The click makes the integer column the filtered one again.
        clica(g, 0, 0);
        EXPECT_EQ(TFrmPesquisar::TipoFiltro, QStringLiteral("I"));
        janela.EdtFiltro->setText(QStringLiteral("12"));
        EXPECT_EQ(coluna(g, 0), QStringList{"12"});
        janela.EdtFiltro->setText(QStringLiteral("x"));
        EXPECT_EQ(coluna(g, 0).size(), 5);
        janela.EdtFiltro->setText(QStringLiteral("112"));
        // The filter leaves one row, so 112 is row 0. The first press moves the current cell to
        // the name column with "112" still typed, and the row has to stay for the second press to
        // hit it.
        clicaDuasVezes(g, 0, 1);
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(janela.CdsPesquisa.fieldByName("EMPRESA").asInteger(), 112);
    EXPECT_EQ(janela.CdsPesquisa.fieldByName("NOME").asString(), QStringLiteral("Fundo de Habitação"));
}

// A column given by the caller wins over the current cell, and its type replaces the stale "I".
// Otherwise the typed name would be compared as a number and ignored.
TEST_F(Lookups, PesquisarCallerColumnCancelAndEmptyList) {
    TFrmPesquisar::TipoFiltro = QStringLiteral("I");  // left by an earlier picker
    TFrmPesquisar janela(conn());
    janela.VarPesqSQL = QStringLiteral("select empresa, nome from tabempresa order by empresa");
    janela.VarCampoFiltro = QStringLiteral("NOME");
    bool ficouAberta = false;
    EXPECT_EQ(executa(janela,
                      [&] {
                          QTableView* g = janela.DBGrid1;
                          EXPECT_EQ(janela.VarCampoFiltro, QStringLiteral("NOME"));
                          EXPECT_EQ(TFrmPesquisar::TipoFiltro, QStringLiteral("S"));
                          EXPECT_EQ(janela.LabCampo->text(), QStringLiteral("Pesquisando por NOME"));
                          EXPECT_TRUE(janela.EdtFiltro->hasFocus());
                          QTest::keyClicks(janela.EdtFiltro, QStringLiteral("fundo"));
                          EXPECT_EQ(coluna(g, 0), (QStringList{"3", "112"}));
                          // The keys are added to the text already there, so the filter becomes
                          // "fundozzz" and matches nothing.
                          QTest::keyClicks(janela.EdtFiltro, QStringLiteral("zzz"));
                          EXPECT_TRUE(coluna(g, 0).isEmpty());
                          // With no row left, confirming must keep the dialog open; the cancel
                          // button then ends the run.
                          QTest::mouseClick(janela.BtnConfirmar, Qt::LeftButton);
                          ficouAberta = janela.isVisible();
                          QTest::mouseClick(janela.BtnCancelar, Qt::LeftButton);
                      }),
              QDialog::Rejected);
    EXPECT_TRUE(ficouAberta);

    // The kind chosen here is what the next picker starts with.
    TFrmPesquisar outra(conn());
    EXPECT_EQ(TFrmPesquisar::TipoFiltro, QStringLiteral("S"));
    outra.VarPesqSQL = janela.VarPesqSQL;
    // The line edit does not use Escape, so the key passes on to the dialog and rejects it.
    EXPECT_EQ(executa(outra, [&] { QTest::keyClick(outra.EdtFiltro, Qt::Key_Escape); }), QDialog::Rejected);
}

}  // namespace

namespace {

// Pictures of the two pickers for a look; written only when ORDAX_SCREENSHOT_DIR names a folder.
TEST_F(Lookups, Screenshots) {
    const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
    if (pasta.isEmpty()) GTEST_SKIP() << "ORDAX_SCREENSHOT_DIR not set";
    // Creates missing parent folders too; saving a picture does not create any and would just
    // return false.
    QDir().mkpath(pasta);
    TFrmLocEmpresa entidades(conn());
    executa(entidades, [&] {
        clica(entidades.DBGrid1, 2, 1);
        EXPECT_TRUE(entidades.grab().save(pasta + QStringLiteral("/loc_empresa.png")));
        // Closing the dialog here returns at once, without waiting for the helper's five second
        // limit.
        entidades.reject();
    });
    TFrmPesquisar pesquisa(conn());
    pesquisa.LabTitulo->setText(QStringLiteral("Pesquisar Entidades"));
    pesquisa.VarPesqSQL = QStringLiteral("select empresa, nome, cgc from tabempresa order by empresa");
    executa(pesquisa, [&] {
        // Clicking a name cell makes NOME the filtered column, so the typed "mun" narrows the list
        // by name.
        clica(pesquisa.DBGrid1, 1, 1);
        QTest::keyClicks(pesquisa.EdtFiltro, QStringLiteral("mun"));
        EXPECT_TRUE(pesquisa.grab().save(pasta + QStringLiteral("/pesquisar.png")));
        pesquisa.reject();
    });
}

}  // namespace
