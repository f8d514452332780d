/*
 * Exercises the entity configuration screen and the organ-list functions behind it against a test
 * database and a generated TIPO_ORGAO.XML. The first tests call the list functions alone: cutting
 * a code out of an item, loading a municipality's organs and finding a code's position. The
 * fixture then prepares three entities and the organ file, and its helpers open the screen, move
 * the grid, pick organs and read the row back. Data is followed from the file to the organ list,
 * into the client dataset on a choice, and to TABEMPRESA only on Confirmar. Tests therefore check
 * the screen state, the pending changes and the stored row separately.
 */
#include "registration/configuracao_entidade.h"

#include "app/screen_registry.h"
#include "export/tabelas_tce.h"
#include "motivos_recusa.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lets events run until `feito` holds, for at most 5 s.
bool ate(const std::function<bool()>& feito) {
    // The condition is tested before the clock, so one that already holds returns at once without
    // running an event.
    QElapsedTimer t;
    t.start();
    while (!feito() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Qt holds back deferred deletes when processEvents runs outside an event loop, so they
        // are sent by hand; without this a wait for a deleted window would run to the time limit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asked again because the loop may have ended on time just as the last events made the
    // condition true.
    return feito();
}

}  // namespace

namespace {

namespace oe = orgaos_entidade;

// TIPO_ORGAO.XML as the export's generator writes it: the neighbour 9012 first (organs 1 and 2,
// the latter of type 5), then 9047 with organs 1, 2, 5 and 9 of the court's types 02 (legislative),
// 01 (executive), 10 (health fund) and 09 (pension regime).
const QStringList kItens9047 = {
    QString::fromUtf8("1 - CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI"),
    QString::fromUtf8("2 - PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI"),
    QString::fromUtf8("5 - FUNDO MUNICIPAL DE SAÚDE DE SÃO JOÃO DO PIQUIRI"),
    QString::fromUtf8("9 - INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO JOÃO DO PIQUIRI"),
};

// The code is what stands before the first hyphen, without surrounding blanks: "12 -
// FUNDO-ESPECIAL" gives "12" although the name has a hyphen too, and "9-INSTITUTO" needs no blanks
// around it.
TEST(OrgaosEntidade, CodeOfAListItem) {
    struct Caso {
        const char16_t* item;
        const char* codigo;
    };
    const Caso casos[] = {
        {u"2 - PREFEITURA MUNICIPAL", "2"},
        {u"12 - FUNDO-ESPECIAL", "12"},
        {u"  9-INSTITUTO", "9"},
        {u"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(oe::CodigoDoItem(QString::fromUtf16(c.item)), QString::fromLatin1(c.codigo))
            << QString::fromUtf16(c.item).toStdString();
}

TEST(OrgaosEntidade, LoadsTheMunicipalitysOrgansInFileOrderAndFindsCodesAsNumbers) {
    QTemporaryDir dir;
    tabelas_tce::GravaTipoOrgao(dir.path());
    ds::ClientDataset lista(QStringLiteral("CdsEnt"));
    // A filter left by another user of the dataset does not hide organs.
    lista.setFilter(QStringLiteral("CodMunicipio = 1"));

    // The municipality is passed with a leading zero and still matches 9047 in the file, so it is
    // compared as a number and not as text.
    const std::vector<oe::Orgao> orgaos = oe::CarregaOrgaos(lista, dir.path(), QStringLiteral("09047"));
    QStringList itens;
    for (const oe::Orgao& o : orgaos) itens << o.item();
    EXPECT_EQ(itens, kItens9047);
    EXPECT_EQ(orgaos[3].textoTipo(), QString::fromUtf8("9 - RPPS(REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)"));

    struct Caso {
        const char* codigo;
        int indice;
    };
    // "09" and "9" both find position 3. A blank code and the unlisted 7 give -1, which as a combo
    // box index means no selection.
    for (const Caso& c : {Caso{"9", 3}, Caso{"09", 3}, Caso{"1", 0}, Caso{"", -1}, Caso{"7", -1}})
        EXPECT_EQ(oe::IndiceDoOrgao(orgaos, QString::fromLatin1(c.codigo)), c.indice) << c.codigo;

    // No municipality configured: no organ. No file: the court-table error.
    EXPECT_TRUE(oe::CarregaOrgaos(lista, dir.path(), QString()).empty());
    // A folder without the file throws, while a blank municipality merely returns an empty list;
    // callers have to tell these two apart.
    QTemporaryDir vazio;
    EXPECT_THROW(oe::CarregaOrgaos(lista, vazio.path(), QStringLiteral("9047")), tabelas_tce::ErroTabelaTce);
}

// ---- the screen

class EntidadeTest : public RegistrationTest {
  protected:
    // Seeds three situations the tests rely on: entity 1 with a listed organ, entity 2 with none,
    // and entity 3 with organ 7, which the file lacks for this municipality.
    void SetUp() override {
        RegistrationTest::SetUp();
        // This code selects which municipality's organs the screen takes from the file.
        owner().execute("UPDATE CADCLI SET COD_MUNIC = 9047");
        // The prefecture holds organ 2 (type 1); the chamber has none yet.
        owner().execute("UPDATE TABEMPRESA SET CODAUDESP = 2, TIPO_TCE = 1, COD_UNID = 2 WHERE EMPRESA = 1");
        owner().execute(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID) VALUES (3, 'FUNDO', 7, 3)");
        tabelas_tce::GravaTipoOrgao(dados());
        // The member is static and outlives each screen, so a choice made in one test would
        // otherwise still be there in the next.
        TFrmEntidade::OrgaoEscolhido.clear();
    }
    // The screen goes first because it was built on dm_ and its datasets; closing those or running
    // the base TearDown earlier would pull them from under a live form.
    void TearDown() override {
        form_.reset();
        dm_->CdsEntidade.close();
        dm_->CdsCliConfMunic.close();
        RegistrationTest::TearDown();
    }

    QString dados() const { return dir_.path() + "/dados"; }
    // The window is made active because Qt gives keyboard focus only inside the active window, and
    // several tests check which field has it.
    void abre() {
        form_ = std::make_unique<TFrmEntidade>(*dm_, nullptr, dados());
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    // Moves the grid's cursor to the entity, as the arrow keys do.
    void vaiPara(int empresa) {
        ds::ClientDataset& d = dm_->CdsEntidade;
        ASSERT_TRUE(d.locate("EMPRESA", empresa));
        // recNo counts from 1 and model rows from 0, so record 2 is row 1. Selecting the whole row
        // through the selection model makes the screen see an ordinary cursor move.
        form_->DBGrid1->selectionModel()->setCurrentIndex(
            form_->DsEntidade->index(d.recNo() - 1, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Setting the index from code does not emit activated, which Qt reserves for a user's choice,
    // so the signal is emitted here to run the screen's handler.
    void escolhe(int indice) {
        form_->CbEnt->setCurrentIndex(indice);
        form_->CbEnt->activated(indice);
    }
    QStringList itens() const {
        QStringList r;
        for (int i = 0; i < form_->CbEnt->count(); ++i) r << form_->CbEnt->itemText(i);
        return r;
    }
    // CODAUDESP, TIPO_TCE, COD_UNID and CGC of the entity in the database ("" for NULL).
    QString linhaBanco(int empresa) {
        // The entity must exist, since the first row is taken without a check. Four NULLs give
        // "|||", and organ 5, type 10, unit 5 without a CNPJ gives "5|10|5|".
        const auto rows = owner().queryAll(
            "SELECT CODAUDESP, TIPO_TCE, COD_UNID, CGC FROM TABEMPRESA WHERE EMPRESA = ?", {empresa});
        QStringList r;
        for (const QVariant& v : rows.front()) r << (v.isNull() ? QString() : v.toString());
        return r.join(u'|');
    }
    // Enabled state of Alterar, Confirmar, Fechar, the grid, the organ list and the CNPJ edit.
    QString estados() const {
        // One digit per widget in the order of the list. Browsing reads "101100" (Alterar, Fechar
        // and the grid on) and editing "011011" (Confirmar, Fechar, organ list and CNPJ on).
        QString r;
        for (QWidget* w :
             std::initializer_list<QWidget*>{form_->BtnAlterar, form_->BtnConfirma, form_->BtnFechar,
                                             form_->DBGrid1, form_->CbEnt, form_->DbCgc})
            r += w->isEnabled() ? u'1' : u'0';
        return r;
    }

    // Held by pointer so that a test can free the screen and open another within the same fixture.
    std::unique_ptr<TFrmEntidade> form_;
    // Members die in reverse order, so this folder would be removed before form_; TearDown has
    // already freed the screen by then.
    QTemporaryDir dir_;
};

TEST_F(EntidadeTest, TheMainWindowOpensTheScreenByItsClassName) {
    EXPECT_TRUE(app::RegistroTelas::instancia().existe(QStringLiteral("TFrmEntidade")));
}

TEST_F(EntidadeTest, BrowsingShowsEachEntitysOrganOfTheMunicipality) {
    abre();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("Configurações da Entidade"));
    EXPECT_EQ(estados(), "101100");
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    // SetUp inserts only entity 3; the other two rows come from the base fixture.
    EXPECT_EQ(form_->DsEntidade->rowCount(), 3);
    EXPECT_EQ(form_->DsEntidade->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Cod. Orgão"));

    struct Caso {
        int empresa;
        int indice;
        const char16_t* rotulo;
    };
    // 1: its organ; 2: none; 3: organ 7, which the municipality does not list, selects nothing.
    const Caso casos[] = {{1, 1, u"1 - PODER EXECUTIVO"},
                          {2, -1, u"Nenhum Orgão foi escolhido..."},
                          {3, -1, u"Nenhum Orgão foi escolhido..."},
                          {1, 1, u"1 - PODER EXECUTIVO"}};
    // Returning to entity 1 at the end shows that the selection is worked out again on each move
    // and does not stay at the -1 left by entities 2 and 3.
    for (const Caso& c : casos) {
        vaiPara(c.empresa);
        EXPECT_EQ(itens(), kItens9047) << c.empresa;
        EXPECT_EQ(form_->CbEnt->currentIndex(), c.indice) << c.empresa;
        EXPECT_EQ(form_->LblTipoOrgao->text(), QString::fromUtf16(c.rotulo)) << c.empresa;
        EXPECT_EQ(form_->DbEmpresa->text(), QString::number(c.empresa));
    }
}

TEST_F(EntidadeTest, WithoutTheOrganFileTheScreenWarnsAndCloses) {
    QFile::remove(QDir(dados()).filePath("TIPO_ORGAO.XML"));
    abre();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
    EXPECT_EQ(
        dialogs.last().text,
        QString::fromUtf8("Cadastro de TIPO DE ORGAO ainda não definido.\r\rEntre em Configurações > "
                          "\"Municipio/Tipo de Orgão\" para criar a nova tabela de inserção de Códigos e "
                          "volte a abrir esta janela."));
    // The closing is waited for, as it may need events to run after show returns.
    EXPECT_TRUE(ate([&] { return !form_->isVisible(); }));

    // Opened by the main window as an MDI child, the screen and its sub-window are freed.
    form_.reset();
    QMdiArea area;
    auto* tela = new TFrmEntidade(*dm_, nullptr, dados());
    tela->setAttribute(Qt::WA_DeleteOnClose);
    // QPointer turns null when its object is destroyed, so these two show that the screen and its
    // sub-window are really freed and not just hidden.
    QPointer<TFrmEntidade> vivo = tela;
    QPointer<QMdiSubWindow> sub = area.addSubWindow(tela);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    sub->showMaximized();
    EXPECT_TRUE(ate([&] { return vivo.isNull() && sub.isNull(); }));

    // An unreadable file: its error is told and the list stays empty.
    QFile f(QDir(dados()).filePath("TIPO_ORGAO.XML"));
    // The file was removed at the start, so this creates it anew with a cut-off XML tag. Unlike a
    // missing file, a broken one leaves the screen open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<DATAPACKET");
    f.close();
    dialogs.clear();
    abre();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains("TIPO_ORGAO.XML"));
    EXPECT_EQ(form_->CbEnt->count(), 0);
    EXPECT_TRUE(form_->isVisible());
}

// Follows item 2 of the list (organ 5, court type 10) from the choice to the stored row, then
// repeats with an entity that already has a unit code.
TEST_F(EntidadeTest, ChoosingAnOrganFillsTypeAndEmptyUnitThenSaves) {
    abre();
    vaiPara(2);
    form_->BtnAlterar->click();
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(estados(), "011011");
    EXPECT_EQ(form_->BtnFechar->text(), "Cancelar");
    EXPECT_EQ(itens(), kItens9047);
    EXPECT_EQ(form_->CbEnt->currentIndex(), -1);

    QTest::keyClicks(form_->DbCgc, "01.234.567/0002-76");
    escolhe(2);
    EXPECT_EQ(form_->LblTipoOrgao->text(), QString::fromUtf8("10 - FMS - FUNDO MUNICIPAL DE SAÚDE"));
    EXPECT_EQ(form_->DbTipoTce->text(), "10");
    EXPECT_EQ(TFrmEntidade::OrgaoEscolhido, kItens9047[2]);
    // Leaving the list fills the blank unit code with the organ code.
    EXPECT_EQ(form_->DbCodUnid->text(), "");
    // The choice gave the list no focus, so it must first receive it and then lose it for the
    // leaving handler to run.
    form_->CbEnt->setFocus();
    form_->DbCodTce->setFocus();
    EXPECT_EQ(form_->DbCodUnid->text(), "5");

    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty());
    // Organ 5, its type 10, the unit filled in from the organ and the CNPJ as typed.
    EXPECT_EQ(linhaBanco(2), "5|10|5|01.234.567/0002-76");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(ResultadoGravacao, 0);
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(estados(), "101100");
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    // After a save the list holds just the saved organ, at index 0, instead of the four shown
    // while browsing or editing.
    EXPECT_EQ(itens(), QStringList{kItens9047[2]});
    EXPECT_EQ(form_->CbEnt->currentIndex(), 0);

    // A unit code already given is kept; Confirmar without a new choice saves the shown organ.
    vaiPara(1);
    form_->BtnAlterar->click();
    escolhe(3);
    // Called directly, so the leaving rule runs without moving the focus; unit 2 is not blank and
    // stays.
    form_->CbEntExit();
    EXPECT_EQ(form_->DbCodUnid->text(), "2");
    form_->BtnConfirma->click();
    // Organ and type both become 9, while unit 2 and the blank CNPJ are left alone.
    EXPECT_EQ(linhaBanco(1), "9|9|2|");
    vaiPara(1);
    form_->BtnAlterar->click();
    form_->BtnConfirma->click();
    EXPECT_EQ(itens(), QStringList{kItens9047[3]});
    EXPECT_EQ(linhaBanco(1), "9|9|2|");
}

TEST_F(EntidadeTest, ConfirmarRefusesAMissingOrAnotherEntitysOrgan) {
    abre();
    vaiPara(2);
    form_->BtnAlterar->click();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_EQ(
        dialogs.last().text,
        QString::fromUtf8(
            "O campo Orgão da Entidade é de preenchimento obrigatório para validação dos arquivos ORDAX"));
    // The refusal puts the focus on the field that has to be filled.
    EXPECT_EQ(QApplication::focusWidget(), form_->CbEnt);

    // Organ 2 belongs to the prefecture.
    dialogs.clear();
    escolhe(1);
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().text,
              "Este Código de Orgão ja esta sendo utilizado por outra Entidade. Escolha Outro!");
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_EQ(linhaBanco(2), "|||");
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // The entity's own organ is no duplicate.
    form_->BtnFechar->click();
    // The edit was cancelled just before, because the grid is disabled while one is open. Entity 1
    // holds organ 2 itself, so the duplicate check has to leave out the row being edited.
    vaiPara(1);
    form_->BtnAlterar->click();
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(form_->emEdicao());
}

// During an edit the Fechar button cancels and keeps the window open; only a second click, now in
// browse mode, closes it.
TEST_F(EntidadeTest, CancelarDiscardsTheEditsAndShowsTheSavedOrgan) {
    abre();
    vaiPara(1);
    form_->BtnAlterar->click();
    QTest::keyClicks(form_->DbCgc, "99");
    escolhe(2);
    form_->BtnFechar->click();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(estados(), "101100");
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    EXPECT_EQ(dm_->CdsEntidade.state(), ds::DatasetState::Browse);
    // No change may stay in the client dataset, or a later save would write the cancelled edit.
    EXPECT_EQ(dm_->CdsEntidade.changeCount(), 0);
    EXPECT_EQ(form_->DbCgc->text(), "");
    EXPECT_EQ(form_->CbEnt->currentIndex(), 1);
    EXPECT_EQ(form_->LblTipoOrgao->text(), "1 - PODER EXECUTIVO");
    EXPECT_EQ(linhaBanco(1), "2|1|2|");
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // In browse mode Fechar closes.
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->isVisible());
}

// The consolidation number fills two positions of the UOC file and the CNPJ goes to the ORGAO file
// as typed: a value they cannot hold as it is is refused naming the field, the entity stays in edit
// with what was typed, nothing is saved; one they hold is saved as typed.
TEST_F(EntidadeTest, ConsolidationNumberAndCnpjAreCheckedAsTheCourtFilesTakeThem) {
    // The pointer to member lets one table drive two different edits; it is bound to the open form
    // inside the loop.
    struct Caso {
        QLineEdit* TFrmEntidade::*edit;
        const char* digitado;
        const char* caixa;  // empty: saved
        const char* banco;  // CGC|COD_TCE afterwards
    };
    const char* const consolidacao =
        "o arquivo UOC do Tribunal tem duas posições para o número de consolidação; digite um número de 0 a 99.";
    // The cases run in order on entity 1 and build on each other: "07" is stored with its zero, so
    // the later cases expect "|07". The CNPJ ending in 00 has 14 digits but wrong check digits,
    // and the next one is too short.
    const std::vector<Caso> casos = {
        {&TFrmEntidade::DbCodTce, "101", consolidacao, "|"},
        {&TFrmEntidade::DbCodTce, "123", consolidacao, "|"},
        {&TFrmEntidade::DbCodTce, "1A", consolidacao, "|"},
        {&TFrmEntidade::DbCodTce, "7", "", "|7"},
        {&TFrmEntidade::DbCodTce, "07", "", "|07"},
        {&TFrmEntidade::DbCgc, "12.345.678/0001-00",
         "os dígitos verificadores não conferem com o número; confira o CNPJ no cartão da empresa e digite-o de "
         "novo.",
         "|07"},
        {&TFrmEntidade::DbCgc, "12.345.678/0001", "o CNPJ tem 14 algarismos; digite-o completo, como 11.222.333/0001-81.",
         "|07"},
        {&TFrmEntidade::DbCgc, "11.222.333/0001-81", "", "11.222.333/0001-81|07"},
    };
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        dialogs.clear();
        vaiPara(1);
        form_->BtnAlterar->click();
        QLineEdit* edit = form_.get()->*c.edit;
        // Cleared first because the field shows what an earlier case saved, and typed keys would
        // be added to it.
        edit->clear();
        QTest::keyClicks(edit, c.digitado);
        form_->BtnConfirma->click();
        const QString rotulo = c.edit == &TFrmEntidade::DbCgc ? "CNPJ" : "Num. Consolid.";
        if (*c.caixa) {
            ASSERT_EQ(dialogs.count(), 1u);
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8("O campo \"%1\" não aceita \"%2\": %3")
                                               .arg(rotulo, c.digitado, QString::fromUtf8(c.caixa)));
            EXPECT_TRUE(form_->emEdicao());
            EXPECT_EQ(edit->text(), c.digitado);
            EXPECT_TRUE(edit->hasFocus());
            // Cancels the refused edit so the next case starts from browse mode with the stored
            // values.
            form_->BtnFechar->click();  // Cancelar
        } else {
            EXPECT_TRUE(dialogs.shown().empty());
            EXPECT_FALSE(form_->emEdicao());
        }
        const auto rows =
            owner().queryAll("SELECT COALESCE(CGC, ''), COALESCE(COD_TCE, '') FROM TABEMPRESA WHERE EMPRESA = 1");
        EXPECT_EQ(rows.front().value(0).toString() + u'|' + rows.front().value(1).toString(), c.banco);
    }
}

TEST_F(EntidadeTest, AFailedSaveRollsBackAndKeepsTheEdit) {
    // The stored organs 2 and 7 and the NULL satisfy this constraint, so it can be added; organ 5,
    // item 2 of the list, then fails in the database and not in the screen's own checks.
    owner().execute("ALTER TABLE TABEMPRESA ADD CONSTRAINT CK_TESTE_ORGAO CHECK (CODAUDESP <> 5)");
    abre();
    vaiPara(2);
    form_->BtnAlterar->click();
    escolhe(2);
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_TRUE(dialogs.last().text.startsWith(motivos::Com(
        "Erro ao Gravar o Registro!",
        "Os dados não atendem à regra CK_TESTE_ORGAO da tabela TABEMPRESA. Corrija-os e grave de novo.")))
        << dialogs.last().text.toStdString();
    EXPECT_NE(ResultadoGravacao, 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_TRUE(form_->emEdicao());
    // The pending change survives the rollback, which is what lets a second Confirmar save without
    // reopening the edit.
    EXPECT_GT(dm_->CdsEntidade.changeCount(), 0);
    EXPECT_EQ(linhaBanco(2), "|||");

    // Choosing an organ the database accepts saves.
    dialogs.clear();
    escolhe(3);
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty());
    // Organ and type follow the second choice. The unit stays blank because this test never moves
    // the focus off the list.
    EXPECT_EQ(linhaBanco(2), "9|9||");
}

}  // namespace
