/*
 * Drives the entity edit of the record forms and the entity and month combos, checking what the
 * user would see: edit text, name label, picker openings, boxes and stored rows. EntityTest puts a
 * lambda in the EscolheEntidade() hook that counts its calls and returns escolha_, so a test sets
 * that member before it causes a lookup and reads abriuSeletor_ afterwards. One test gives the
 * hook another function to reach the real modal picker, and another saves through three production
 * forms. EntityComboTest needs no form: it writes KAVROPARAM.INI and then fills a combo, in that
 * order, because the saved index decides the selection.
 */
#include "common/frm_loc_empresa.h"
#include "data/suite_settings.h"
#include "registration_fixture.h"
#include "registration/documentos.h"
#include "registration/importacoes.h"
#include "registration/tipos_extra.h"
#include "registration/vinculo_campos.h"
#include "teste_alt_orgao.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Keeps one TFrmTesteAltOrgao open on a new row and stands in for the entity picker. The hook
// captures `this`, so it may be called only while the fixture exists.
class EntityTest : public RegistrationTest {
  protected:
    // The base runs first because abre() builds the form on its dm_, and the hook is set before
    // the form opens so that no lookup can reach a modal window and block the test.
    void SetUp() override {
        RegistrationTest::SetUp();
        EscolheEntidade() = [this](QWidget*) {
            ++abriuSeletor_;
            return escolha_;
        };
        abre();
    }
    // The form shown and active, on a new row.
    void abre() {
        form_ = std::make_unique<TFrmTesteAltOrgao>(*dm_);
        form_->show();
        // Qt gives keyboard focus only inside the active window; without this, setFocus() would
        // cause no focus events and the tests that leave the edit by focus would see no lookup.
        QApplication::setActiveWindow(form_.get());
        form_->BtnIncluir->click();
    }
    void TearDown() override {
        // The form was built on *dm_, so it goes before the base fixture is torn down.
        form_.reset();
        RegistrationTest::TearDown();
    }

    std::unique_ptr<TFrmTesteAltOrgao> form_;
    // What the replaced picker answers; std::nullopt stands for a cancelled picker.
    std::optional<EntidadeEscolhida> escolha_;
    // Picker calls so far; a test that loops over cases sets it back to 0 in each round.
    int abriuSeletor_ = 0;
};

// Calls the exit handler directly, so the cases don't depend on focus. With "9" and a pick of
// entity 1, the lookup fails, the picker opens once, and both the edit and the row end with "1";
// when the picker is cancelled the "9" stays and only the name is blank.
TEST_F(EntityTest, ExitOfTheEntityEditLooksTheEntityUp) {
    struct Caso {
        const char* texto;
        std::optional<EntidadeEscolhida> escolha;
        int seletor;           // picker opened
        const char* textoFim;  // the edit's text after the exit
        const char* rotulo;
    };
    const Caso casos[] = {
        {"", std::nullopt, 0, "", ""},                    // blank: no lookup
        {"2", std::nullopt, 0, "2", "CAMARA MUNICIPAL"},  // found
        {"9", EntidadeEscolhida{1, "PREFEITURA MUNICIPAL"}, 1, "1", "PREFEITURA MUNICIPAL"},  // picked
        {"9", std::nullopt, 1, "9", ""},  // picker cancelled
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Without this the name found by the case before could stay and hide a lookup that sets
        // nothing.
        form_->LABELEMPRESA->clear();
        abriuSeletor_ = 0;
        escolha_ = c.escolha;
        form_->DbEmpresa->setText(QString::fromUtf8(c.texto));
        form_->Entidade->saidaEdit();
        EXPECT_EQ(abriuSeletor_, c.seletor);
        EXPECT_EQ(form_->DbEmpresa->text(), QString::fromUtf8(c.textoFim));
        EXPECT_EQ(form_->LABELEMPRESA->text(), QString::fromUtf8(c.rotulo));
        // The edit's text is the row's entity.
        EXPECT_EQ(form_->Cds.fieldByName("EMPRESA").asString(), QString::fromUtf8(c.textoFim));
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// The other half of the exit test: moving the focus to another edit of the same window must reach
// the lookup without a direct call to saidaEdit().
TEST_F(EntityTest, LeavingTheEditByFocusRunsTheLookup) {
    form_->DbEmpresa->setFocus();
    form_->DbEmpresa->setText("2");
    form_->DbOrgao->setFocus();
    EXPECT_EQ(form_->LABELEMPRESA->text(), "CAMARA MUNICIPAL");
    EXPECT_EQ(abriuSeletor_, 0);
}

// Leaving the edit because its window goes is not the user leaving it: the entity typed in, known
// or not, is not looked up, no picker opens and the form hears nothing.
TEST_F(EntityTest, AFormHiddenOrDestroyedWithAnEntityTypedLooksNothingUp) {
    struct Caso {
        const char* texto;
        bool destroi;  // else hidden, as done() and close() hide it
    };
    for (const Caso& c : {Caso{"9", true}, Caso{"2", true}, Caso{"9", false}, Caso{"2", false}}) {
        SCOPED_TRACE(std::string(c.texto) + (c.destroi ? " destroyed" : " hidden"));
        // The first case uses the form opened by SetUp(); later ones need a new one because the
        // loop ends by destroying it.
        if (!form_) abre();
        form_->DbEmpresa->setFocus();
        QTest::keyClicks(form_->DbEmpresa, c.texto);
        // Without the focus in the edit, hiding or destroying the form would cause no focus loss
        // there and the case would pass without testing anything.
        ASSERT_TRUE(form_->DbEmpresa->hasFocus());
        int encontradas = 0;
        QObject::connect(form_->Entidade, &LigacaoEntidade::entidadeEncontrada, [&] { ++encontradas; });
        // Empties the command text so that a lookup run through this dataset would show up as text
        // in the check below.
        dm_->CdsAux2.close();
        dm_->CdsAux2.setCommandText({});
        abriuSeletor_ = 0;
        if (c.destroi)
            form_.reset();
        else
            form_->hide();
        EXPECT_EQ(abriuSeletor_, 0);
        EXPECT_EQ(encontradas, 0);
        EXPECT_TRUE(dm_->CdsAux2.commandText().isEmpty());
        // Ends the hidden forms too, and does so while `encontradas` still exists, since the
        // connected slot holds a reference to it.
        form_.reset();
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(EntityTest, TheButtonOpensTheRealPicker) {
    EscolheEntidade() = salvoPadrao();
    // Choose the second row of the modal picker and confirm it.
    QTimer::singleShot(0, [] {
        auto* picker = qobject_cast<TFrmLocEmpresa*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->CdsLocEmpresa.locate("EMPRESA", 2);
        picker->BtnConfirmar->click();
    });
    form_->LocEmpresa->click();
    EXPECT_EQ(form_->DbEmpresa->text(), "2");
    EXPECT_EQ(form_->LABELEMPRESA->text(), "CAMARA MUNICIPAL");
    // focusWidget() tells which child of the form holds its focus even if the window isn't active
    // again after the modal picker.
    EXPECT_EQ(form_->focusWidget(), form_->DbEmpresa);
}

// The record forms with an entity edit, on the screens as the clerk uses them: an entity code typed
// in, its picker cancelled, stays in the edit with no name beside it, and the save refuses it in
// one box naming the field, saving nothing; a code of an entity saves.
TEST_F(EntityTest, EveryFormRefusesAtTheSaveAnEntityCodeThatIsNoEntity) {
    form_.reset();
    // A form on a new row, and how to fill every field but the entity (`n` keeps the rows apart),
    // once the entity is typed and left (a screen may then fill fields from the entity's).
    struct Aberta {
        // Owns the form; the other pointers, and the one captured by `preenche`, point into it and
        // are valid only while it lives.
        std::unique_ptr<TFrmRegistro> form;
        QLineEdit* entidade;
        LigacaoEntidade* ligacao;
        QLabel* rotulo;
        std::function<void(int n)> preenche;
    };
    struct Tela {
        const char* nome;
        const char* tabela;
        std::function<Aberta(TDM&)> abre;
    };
    const auto mostra = [](TFrmRegistro& f) {
        f.show();
        QApplication::setActiveWindow(&f);
        f.BtnIncluir->click();
    };
    const Tela telas[] = {
        {"Liq.Restos", "KAVRO_LIQRESTOS",
         [&](TDM& dm) {
             auto f = std::make_unique<TFrmCadLiqRestos>(dm);
             mostra(*f);
             // Taken before the move: the braces below are evaluated left to right, so `f` is
             // already null when the later members are read.
             TFrmCadLiqRestos* t = f.get();
             return Aberta{std::move(f), t->DbEmpresa, t->Entidade, t->LbEmpresa, [t](int n) {
                               t->DbNumEmp->setText("5");
                               t->DbNumOp->setText("6");
                               t->DbNumLiq->setText(QString::number(n));
                               t->DbDataLiq->setText("03/04/2013");
                           }};
         }},
        {"Extras Inválidos", "ORDAX_MS_EXTRA",
         [&](TDM& dm) {
             auto f = std::make_unique<TFrmCadExtra>(dm);
             mostra(*f);
             TFrmCadExtra* t = f.get();
             return Aberta{std::move(f), t->DbEmpresa, t->Entidade, t->LbEmpresa, [t](int n) {
                               // `n` runs on across the screens, three cases in each, so this one
                               // gets 4 to 6 and the row that is saved has number 1506.
                               t->DbNumeroDe->setText(QString::number(1500 + n));
                               t->DbNumeroPara->setText("1");
                           }};
         }},
        {"Alterar Orgão/Unid.", "KAVRO_ALT_ORGAO",
         [&](TDM& dm) {
             auto f = std::make_unique<TFrmAltOrgUnid>(dm);
             mostra(*f);
             TFrmAltOrgUnid* t = f.get();
             return Aberta{std::move(f), t->DBEdit2, t->Entidade, t->LABELEMPRESA, [t](int n) {
                               t->DbOrgaoOri->setText("7");
                               t->DbUnidOri->setText(QString::number(n));
                               t->DbOrgaoDest->setText("8");
                               t->DbUnidDest->setText("1");
                               t->DbDataInicio->setText("01/01/2025");
                               t->DbDataFim->setText("31/12/2025");
                           }};
         }},
    };
    struct Caso {
        const char* digitado;
        bool grava;
        const char* rotulo;  // the name beside the edit after leaving it
    };
    // The long code is beyond the 32-bit limit of 2147483647 and must end like an unknown code,
    // with the digits kept as typed and not as a conversion error.
    const Caso casos[] = {
        {"99", false, ""},  // picker cancelled
        {"999999999999", false, ""},
        {"2", true, "CAMARA MUNICIPAL"},
    };
    int n = 0;
    for (const Tela& t : telas) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(t.nome) + " " + c.digitado);
            const auto linhas = [&] {
                return owner().scalar(QString("SELECT COUNT(*) FROM %1").arg(t.tabela)).toInt();
            };
            const int antes = linhas();
            Aberta a = t.abre(*dm_);
            a.rotulo->setText("PREFEITURA MUNICIPAL");  // the name of an entity looked up before
            escolha_ = std::nullopt;
            a.entidade->setText(c.digitado);
            a.ligacao->saidaEdit();
            EXPECT_EQ(a.entidade->text(), c.digitado);
            EXPECT_EQ(a.rotulo->text(), c.rotulo);
            a.preenche(++n);
            // From here on only the boxes of the save count.
            dialogs.clear();
            a.form->BtnConfirma->click();
            if (c.grava) {
                EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
                EXPECT_FALSE(a.form->emEdicao());
                EXPECT_EQ(linhas(), antes + 1);
                continue;
            }
            // The message must use the screen's own name for the field. The name is checked first,
            // since an empty one would still match the text built from it below.
            const QString campo = VinculoCampos::RotuloDoCampo(a.entidade, nullptr);
            EXPECT_FALSE(campo.isEmpty());
            ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(dialogs.last().text,
                      QString::fromUtf8("O campo \"%1\" não aceita \"%2\": não há entidade com esse código; "
                                        "digite o código de uma entidade cadastrada ou escolha-a com o botão ao "
                                        "lado.")
                          .arg(campo, c.digitado));
            EXPECT_TRUE(a.form->emEdicao());
            // The refusal puts the focus back on the edit to correct.
            EXPECT_EQ(a.form->focusWidget(), a.entidade);
            EXPECT_EQ(linhas(), antes);
        }
    }
}

class EntityComboTest : public RegistrationTest {
  protected:
    // Replaces the whole file, so only the keys in `corpo` are set; its lines bring their own line
    // ends. The file is closed when `f` goes out of scope, which puts the text on disk before a
    // combo is filled.
    void gravaIndice(const QString& corpo) {
        QFile f(Retorna_Caminho("D") + "KAVROPARAM.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[KAVRO]\r\n" + corpo).toUtf8());
    }
};

// The saved value is a list position counted from 0, not an entity code: 1 selects the second
// item, whose code gives '2' in the condition. A missing file or a value that is no number counts
// as 0.
TEST_F(EntityComboTest, TheComboTakesTheExportWindowsLastEntity) {
    struct Caso {
        const char* ini;  // nullptr: no settings file
        bool preseleciona;
        int indice;
        const char* condicao;
    };
    const Caso casos[] = {
        {nullptr, true, 0, " and e.empresa = '1'"},
        {"COMBOTIPOENT=1\r\n", true, 1, " and e.empresa = '2'"},
        {"COMBOTIPOENT=5\r\n", true, -1, ""},  // beyond the list: no entity, every row
        {"COMBOTIPOENT=x\r\n", true, 0, " and e.empresa = '1'"},
        {"COMBOTIPOENT=1\r\n", false, -1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        QFile::remove(Retorna_Caminho("D") + "KAVROPARAM.INI");
        if (c.ini) gravaIndice(c.ini);
        QComboBox combo;
        PreencheComboEntidade(*dm_, &combo, c.preseleciona);
        ASSERT_EQ(combo.count(), 2);
        EXPECT_EQ(combo.itemText(0), "0001 - PREFEITURA MUNICIPAL");
        EXPECT_EQ(combo.itemText(1), "0002 - CAMARA MUNICIPAL");
        EXPECT_EQ(combo.currentIndex(), c.indice);
        // The condition begins with " and " so that it can follow another one in a WHERE; with
        // nothing selected it is empty and limits nothing.
        EXPECT_EQ(CondicaoEntidade(&combo, "e"), QString::fromUtf8(c.condicao));
    }
}

// The saved month also counts from 0, so 2 is the third item, and MesDoCombo() gives the two
// digits that start its text.
TEST_F(EntityComboTest, TheMonthComboTakesTheSavedMonth) {
    gravaIndice("COMBOMES=2\r\n");
    QComboBox combo;
    PreencheComboMes(&combo, true);
    ASSERT_EQ(combo.count(), 12);
    EXPECT_EQ(combo.itemText(0), "01 - JANEIRO");
    EXPECT_EQ(combo.itemText(11), "12 - DEZEMBRO");
    EXPECT_EQ(combo.currentText(), "03 - MARÇO");
    EXPECT_EQ(MesDoCombo(&combo), "03");
}

}  // namespace
