/*
 * Drives the TFrmAcompOrc form through its widgets and checks what it calculates, prints and says
 * in message boxes. The fixture loads a few entities, units, items and dated movements, then
 * builds a page capture and the form on the same data module. A typical test chooses a scope,
 * types a reference date and runs the print handler; it then reads the datasets of
 * form->Relatorio, the captured pages and the recorded dialogs. Pages and dialogs pile up over the
 * runs of one test, so checks either count on from an earlier total or clear the dialogs first.
 * Tests that open other windows put a script in the shared ExibeModal hook.
 */
#include "reports/acompanhamento.h"

#include "common/frm_loc_empresa.h"
#include "relatorios_fixture.h"
#include "reports/anexos.h"
#include "reports/pesquisas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Replaces the modal showing of pickers and forms for one test.
class ModalRoteirizado {
  public:
    // The initialiser list copies the current hook before the body overwrites it; the other way
    // round, the destructor would put the script itself back.
    explicit ModalRoteirizado(std::function<int(QDialog&)> f) : anterior_(ExibeModal()) {
        ExibeModal() = std::move(f);
    }
    // The hook outlives the test, so a script left in it would be called later with references to
    // locals that are gone.
    ~ModalRoteirizado() { ExibeModal() = anterior_; }

  private:
    ModalPesquisa anterior_;
};

}  // namespace

// Shared data and helpers for the tests below. The expected numbers all rest on the rows inserted
// in SetUp, so a changed amount or date there shifts several tests.
class AcompanhamentoTest : public RelatorioFixture {
  protected:
    void SetUp() override {
        RelatorioFixture::SetUp();
        db::Connection& c = owner();
        // Items 1 (entity 1, 1000) and 2 (entity 2, 500) share unit 0102001; item 3 (entity 1,
        // 300) is alone in 0103001. The movements all belong to item 1 and lie on both sides of 28
        // February, so a wrong date cut changes a total. Group 5 holds entities 2 and 3, and group
        // 9 holds none.
        for (const char* sql : {
                 "INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA')",
                 "INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (2, 'CAMARA')",
                 "INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (3, 'FUNDO DE SAUDE')",
                 "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (5, 'CAMARA E FUNDO')",
                 "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (9, 'VAZIO')",
                 "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 2)",
                 "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 3)",
                 "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES "
                 "('01','02','01','0102001','SAUDE')",
                 "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES "
                 "('01','03','01','0103001','EDUCACAO')",
                 "INSERT INTO TABCATEC (CATEC, NOME) VALUES ('339030', 'MATERIAL DE CONSUMO')",
                 "INSERT INTO TABCATEC (CATEC, NOME) VALUES ('339039', 'SERVICOS DE TERCEIROS')",
                 "INSERT INTO TABACAO (PROJATIV, ACAO, NOME) VALUES ('2001', '0001', 'MANUTENCAO')",
                 "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, CODLO, PROJATIV, ACAO, CATEC, "
                 "CFPRO, DOTAC) "
                 "VALUES (1, 1, '01', '02', '01', '0102001', '2001', '0001', '339030', 'A', 1000)",
                 "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, CODLO, PROJATIV, ACAO, CATEC, "
                 "CFPRO, DOTAC) "
                 "VALUES (2, 2, '01', '02', '01', '0102001', '2001', '0001', '339039', 'A', 500)",
                 "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, CODLO, PROJATIV, ACAO, CATEC, "
                 "CFPRO, DOTAC) "
                 "VALUES (3, 1, '01', '03', '01', '0103001', '2001', '0001', '339030', 'A', 300)",
                 "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (1, 1, '2025-01-10', 200)",
                 "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (2, 1, '2025-02-15', -50)",
                 "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (3, 1, '2025-03-10', 100)",
                 "INSERT INTO RESERVA (RESERVA, FICHA, DATA, VALOR) VALUES (1, 1, '2025-02-01', 150)",
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, RESERVA) "
                 "VALUES (1, 1, 1, 'OR', '2025-02-05', 100, 1)",
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (2, 1, 2, 'RD', "
                 "'2025-02-10', 40)",
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (3, 1, 3, 'OR', "
                 "'2025-03-05', 60)",
                 "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 1, '2025-02-20', 70)",
                 "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (1, 1, 1, '2025-02-25', "
                 "30)",
             })
            c.execute(QString::fromUtf8(sql));
        conecta();
        p.vsDataAssinatura = QString::fromUtf8("28 de Fevereiro de 2025");
        // Read back through Parametros in the dispatcher test, to show that the caller's
        // parameters reach the form.
        p.RegiaoESQ = true;
        captura = std::make_unique<CapturaRelatorios>(*dm_);
        form = std::make_unique<TFrmAcompOrc>(*dm_, p);
        form->show();
    }
    void TearDown() override {
        // Reverse order of creation: the form goes first, then the capture, and both before the
        // base class teardown, because both were built on *dm_.
        form.reset();
        captura.reset();
        RelatorioFixture::TearDown();
    }

    // Types the date as a user would, key by key. The slashes are dropped because the field's mask
    // supplies them: "28/02/2025" is typed as 28022025. An empty text types nothing and leaves the
    // field blank.
    void data(const char* texto) {
        // Without this, a short text such as "31/12/" would keep the year typed by an earlier
        // call.
        form->dataref->clear();
        form->dataref->setFocus();
        form->dataref->setCursorPosition(0);
        QTest::keyClicks(form->dataref, QString::fromLatin1(texto).remove('/'));
    }

    // Values of the current run's items: FICHA -> field -> text ("" for null).
    std::map<int, std::map<QString, QString>> valores() {
        // Walks cdsFichas from first to last, so it moves the dataset's cursor and needs a run
        // that has opened it. Items are keyed by FICHA: two rows with the same number would merge
        // into one entry, and the size checks count distinct items.
        std::map<int, std::map<QString, QString>> r;
        ds::ClientDataset& f = form->Relatorio.cdsFichas;
        for (f.first(); !f.eof(); f.next())
            for (const char* campo : {"DOTAC", "ALTERMAIS", "ALTERMENOS", "SALDODOT", "RESERVA", "RESERVAEMP",
                                      "EMPENHORD", "TOTRESERVA", "EMPENHO", "SALDO", "LIQUIDADO", "PAGO"}) {
                ds::Field& c = f.fieldByName(campo);
                // A null becomes a null QString, which Qt compares equal to "", while a real zero
                // would not. normalized() drops trailing zeros, so expected amounts are written
                // "1000" and not "1000.00".
                r[f.fieldByName("FICHA").asInteger()][campo] =
                    c.isNull() ? QString() : c.asCurrency().normalized().toString();
            }
        return r;
    }

    ParametrosAnexos p;
    // Held by pointer because both need *dm_, which is ready only once the base SetUp and
    // conecta() have run.
    std::unique_ptr<CapturaRelatorios> captura;
    std::unique_ptr<TFrmAcompOrc> form;
};

// No scope is chosen, so the form's default, the consolidated one, applies and the items of both
// entities appear.
TEST_F(AcompanhamentoTest, TotalsAtTheReferenceDateAndComputedFields) {
    data("28/02/2025");
    form->BtnImprimir->click();
    // Stops here if nothing was printed, since the later checks read that page; the dialog count
    // in the output hints at a refusal.
    ASSERT_EQ(captura->paginas().size(), 1u) << dialogs.count();
    auto v = valores();
    ASSERT_EQ(v.size(), 3u);
    // At 28 February: SALDODOT = 1000 + 200 - 50 = 1150. TOTRESERVA = 150 reserved - 100 already
    // committed from that reserve + 40 of the 'RD' commitment = 90. SALDO = 1150 - 90 - 100 = 960.
    // The March addition of 100 and the March commitment of 60 are left out.
    const std::map<QString, QString> ficha1 = {
        {"DOTAC", "1000"},  {"ALTERMAIS", "200"},  {"ALTERMENOS", "-50"}, {"SALDODOT", "1150"},
        {"RESERVA", "150"}, {"RESERVAEMP", "100"}, {"EMPENHORD", "40"},   {"TOTRESERVA", "90"},
        {"EMPENHO", "100"}, {"SALDO", "960"},      {"LIQUIDADO", "70"},   {"PAGO", "30"},
    };
    EXPECT_EQ(v[1], ficha1);
    // No movement: the appropriation is the balance; the missing totals stay empty.
    EXPECT_EQ(v[3]["SALDODOT"], "300");
    EXPECT_EQ(v[3]["SALDO"], "300");
    EXPECT_EQ(v[3]["ALTERMAIS"], "");
    EXPECT_EQ(v[3]["EMPENHO"], "");

    const QStringList t = captura->textos();
    // On the list, contains() needs a whole printed text to match; on this joined string it also
    // finds a part of one.
    const QString todos = t.join('|');
    EXPECT_TRUE(t.contains(QString::fromUtf8("ACOMPANHAMENTO ORÇAMENTÁRIO")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("Exercício:")) && t.contains("2025")) << todos.toStdString();
    EXPECT_TRUE(t.contains("28/02/2025"));
    // One footer for each of the two units. The project line below also appears twice, because
    // items 1 and 2 share both unit and project and fall under one heading.
    EXPECT_EQ(t.count("TOTAL DA UNIDADE"), 2);
    EXPECT_EQ(t.count("2001 MANUTENCAO"), 2);
    EXPECT_TRUE(t.contains("SAUDE") && t.contains("EDUCACAO"));
    EXPECT_TRUE(t.contains(QString::fromUtf8("28 de Fevereiro de 2025")));
    // Unit 0102001: appropriations 1000 + 500; balance 960 + 500.
    EXPECT_TRUE(todos.contains("1.500,00")) << todos.toStdString();
    EXPECT_TRUE(todos.contains("1.460,00"));
    EXPECT_TRUE(todos.contains("-50,00"));

    // A second run with an earlier date reads its own totals.
    data("31/01/2025");
    form->BtnImprimirClick();
    v = valores();
    // By 31 January only the addition of 200 from 10 January exists, so the balance is 1000 + 200
    // = 1200. The February figures of the first run must be gone, not merely recalculated to zero.
    EXPECT_EQ(v[1]["ALTERMAIS"], "200");
    EXPECT_EQ(v[1]["ALTERMENOS"], "");
    EXPECT_EQ(v[1]["RESERVA"], "");
    EXPECT_EQ(v[1]["EMPENHO"], "");
    EXPECT_EQ(v[1]["SALDO"], "1200");
}

TEST_F(AcompanhamentoTest, EntityGroupAndUnitFilters) {
    data("31/03/2025");
    struct Caso {
        QRadioButton* escopo;
        const char* empresa;
        const char* grupo;
        const char* local;
        // Must be in ascending order, because the actual list is taken from the keys of a
        // std::map.
        std::vector<int> fichas;
    };
    // "0002" shows that leading zeros are accepted. Group 5 covers entities 2 and 3 but yields
    // only item 2, as entity 3 has no items. The last case joins two filters: entity 1 has items 1
    // and 3, and unit 0103001 leaves 3.
    for (const Caso& c :
         {Caso{form->RbEntidade, "1", "", "", {1, 3}}, Caso{form->RbEntidade, "0002", "", "", {2}},
          Caso{form->RbGrupo, "", "5", "", {2}}, Caso{form->RbConsolidado, "", "", "0102001", {1, 2}},
          Caso{form->RbEntidade, "1", "", "0103001", {3}}}) {
        c.escopo->click();
        // All three fields are set in each case, empty ones included, so that no filter is left
        // over from the case before.
        form->editempresa->setText(c.empresa);
        form->edgrupo->setText(c.grupo);
        form->Editlocal->setText(c.local);
        form->BtnImprimirClick();
        std::vector<int> fichas;
        for (const auto& [ficha, _] : valores()) fichas.push_back(ficha);
        EXPECT_EQ(fichas, c.fichas) << c.empresa << "/" << c.grupo << "/" << c.local;
    }
    EXPECT_EQ(dialogs.count(), 0u);
    // The unit code matches exactly, not as a prefix.
    form->RbConsolidado->click();
    form->Editlocal->setText("010200");
    // The cases above have already printed, so the check is that this number does not grow.
    const auto paginas = captura->paginas().size();
    form->BtnImprimirClick();
    EXPECT_EQ(captura->paginas().size(), paginas);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Nada a imprimir!");
}

// Follows one form through a series of runs. A missing entity or date ends the run with a message,
// whereas a group without entities gives a notice and still prints.
TEST_F(AcompanhamentoTest, MessagesEndTheRunOrGoOn) {
    // Panels follow the scope.
    form->RbEntidade->click();
    EXPECT_TRUE(form->PAINELEMPRESA->isVisible());
    EXPECT_FALSE(form->PAINELGRUPO->isVisible());
    form->RbGrupo->click();
    EXPECT_FALSE(form->PAINELEMPRESA->isVisible());
    EXPECT_TRUE(form->PAINELGRUPO->isVisible());

    form->RbEntidade->click();
    data("28/02/2025");
    form->BtnImprimirClick();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Empresa deve ser informada!");
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_TRUE(captura->paginas().empty());

    form->RbConsolidado->click();
    form->dataref->clear();
    form->BtnImprimirClick();
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Informe a data de Referência!!!"));
    // QWidget::focusWidget() gives the child that last received setFocus(), so this check does not
    // depend on the window being active.
    EXPECT_EQ(form->focusWidget(), form->dataref);
    EXPECT_TRUE(captura->paginas().empty());

    // A group without entities: the notice, then the consolidated report without the group label.
    form->RbGrupo->click();
    form->edgrupo->setText("9");
    // edgrupoExit is not called here, so the label is filled by hand. It must hold text for the
    // later check to prove that the report left it out.
    form->LBLGRUPO->setText("VAZIO");
    data("28/02/2025");
    form->BtnImprimirClick();
    EXPECT_EQ(dialogs.last().text, "Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\") !");
    ASSERT_EQ(captura->paginas().size(), 1u);
    // Three items means both entities with items are there: the empty group did not narrow the
    // report.
    EXPECT_EQ(valores().size(), 3u);
    EXPECT_FALSE(captura->textos().contains("VAZIO"));

    // A group with entities prints its label.
    form->edgrupo->setText("5");
    form->LBLGRUPO->setText("CAMARA E FUNDO");
    form->BtnImprimirClick();
    ASSERT_EQ(captura->paginas().size(), 2u);
    EXPECT_TRUE(captura->textos().contains("CAMARA E FUNDO"));

    // A date that does not exist is refused before the database sees it; nothing prints.
    dialogs.clear();
    data("31/02/2025");
    form->BtnImprimirClick();
    EXPECT_EQ(captura->paginas().size(), 2u);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(
        dialogs.last().text.startsWith(QString::fromUtf8("O campo \"Data de Referência\" não aceita")));
}

// The reference date is read only when it is a whole date that exists: anything else is one box that
// names the field and says what to type, with the focus on the field; no total is read and nothing
// prints. Never the database's text, never a year the database fills in.
TEST_F(AcompanhamentoTest, OnlyAWholeReferenceDateThatExistsRunsTheReport) {
    // Two kinds of refusal: a blank or all-zero date gets this plain request as Information, while
    // anything partly typed or impossible gets a Warning that quotes the field.
    const QString informe = QString::fromUtf8("Informe a data de Referência!!!");
    const QString incompleta = QString::fromUtf8(
        "digite uma data completa, com dia, mês e ano de quatro algarismos, como 31/12/2025.");
    const QString fevereiro2025 =
        QString::fromUtf8("em fevereiro de 2025 o dia vai de 01 a 28; digite uma data como 28/02/2025.");
    // texto is the field's content as the box quotes it, with "_" where a digit was removed from
    // the day, as in "3_/12/2025".
    auto recusa = [](const char* texto, const QString& dica) {
        return QString::fromUtf8("O campo \"Data de Referência\" não aceita \"%1\": ").arg(texto) + dica;
    };
    // An empty caixa marks a row that must print, and its tipo is then not read. In the refused
    // rows cabecalho and alterMais are not read.
    const struct {
        const char* digitado;  // key by key, as the mask takes it
        QString caixa;         // empty: the report runs
        ui::DlgType tipo;
        const char* cabecalho;          // the date printed after "Data de Referência:"
        // Item 1 has additions of 200 on 10 January and 100 on 10 March: 15/02/2025 gives 200 and
        // 31/12/2025 gives 300. The date in 2024 comes before both, so the field stays empty.
        const char* alterMais;          // additions to item 1 up to that date
        const char* retoque = nullptr;  // then typed over the day, selected (a digit less leaves a blank)
    } casos[] = {
        {"31/12/", recusa("31/12/", incompleta), ui::DlgType::Warning, "", ""},
        {"31/12/25", recusa("31/12/25", incompleta), ui::DlgType::Warning, "", ""},
        {"31/02/2025", recusa("31/02/2025", fevereiro2025), ui::DlgType::Warning, "", ""},
        {"29/02/2025", recusa("29/02/2025", fevereiro2025), ui::DlgType::Warning, "", ""},
        {"15/13/2025",
         recusa("15/13/2025", QString::fromUtf8("o mês vai de 01 a 12; digite uma data como 31/12/2025.")),
         ui::DlgType::Warning, "", ""},
        {"", informe, ui::DlgType::Information, "", ""},
        {"00/00/0000", informe, ui::DlgType::Information, "", ""},
        {"01/12/2025", recusa("3_/12/2025", incompleta), ui::DlgType::Warning, "", "", "3"},
        {"01/12/2025", recusa("__/12/2025", incompleta), ui::DlgType::Warning, "", "", "\b"},
        {"29/02/2024", {}, {}, "29/02/2024", ""},
        {"01/12/2025", {}, {}, "31/12/2025", "300", "31"},
        {"31/12/2025", {}, {}, "31/12/2025", "300"},
        {"15/02/2025", {}, {}, "15/02/2025", "200"},
    };
    auto mostrados = [this] {
        QStringList t;
        for (const ui::MessageRequest& m : dialogs.shown()) t << m.text;
        return t.join('|');
    };
    // The datasets a run may open. They are closed before each case, so one found active after a
    // refusal was opened by that run.
    ds::ClientDataset* lidos[] = {
        &form->Relatorio.cdsFichas,  &form->Relatorio.cdsAlterMais,    &form->Relatorio.cdsAlterMenos,
        &form->Relatorio.cdsReserva, &form->Relatorio.cdsResEmpenhada, &form->Relatorio.cdsEmpenhoRD,
        &form->Relatorio.cdsEmpenho, &form->Relatorio.CdsViewliq,      &form->Relatorio.CdsVapag};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        for (ds::ClientDataset* d : lidos) d->close();
        dialogs.clear();
        data(c.digitado);
        if (c.retoque) {
            // Selects the two digits of the day, so the next key replaces both: "3" leaves "3_",
            // Backspace leaves "__", and "31" turns 01/12/2025 into 31/12/2025.
            form->dataref->setSelection(0, 2);
            if (QString::fromLatin1(c.retoque) == "\b")
                QTest::keyClick(form->dataref, Qt::Key_Backspace);
            else
                QTest::keyClicks(form->dataref, QString::fromLatin1(c.retoque));
        }
        // Takes the focus off the date field, so that finding it there after a refusal shows that
        // the run put it back.
        form->BtnImprimir->setFocus();
        const std::size_t paginas = captura->paginas().size();
        form->BtnImprimir->click();
        if (!c.caixa.isEmpty()) {
            ASSERT_EQ(dialogs.count(), 1u) << mostrados().toStdString();
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(dialogs.last().type, c.tipo);
            EXPECT_EQ(form->focusWidget(), form->dataref);
            EXPECT_EQ(captura->paginas().size(), paginas);
            for (ds::ClientDataset* d : lidos) EXPECT_FALSE(d->active()) << d->name().toStdString();
            continue;
        }
        EXPECT_EQ(dialogs.count(), 0u) << mostrados().toStdString();
        ASSERT_EQ(captura->paginas().size(), paginas + 1);
        // Holds the texts of the latest print only: two cases in a row print 31/12/2025, and each
        // still finds the date twice.
        const QStringList t = captura->textos();
        EXPECT_EQ(t.count(QString::fromLatin1(c.cabecalho)), 2) << t.join('|').toStdString();  // two units
        EXPECT_EQ(valores()[1]["ALTERMAIS"], c.alterMais);
    }
}

// The second argument is put before the column name as it stands, so it must bring its own dot.
// The parentheses keep the OR terms together when the filter is joined to others with AND. An
// empty result stands both for a group without entities and for a text that is not a plain group
// code.
TEST_F(AcompanhamentoTest, GroupFilterOfTheForm) {
    EXPECT_EQ(FiltroGrupo(*dm_, "DESDIS.", "5"), "(DESDIS.EMPRESA=2 OR DESDIS.EMPRESA=3)");
    EXPECT_EQ(FiltroGrupo(*dm_, "", "5"), "(EMPRESA=2 OR EMPRESA=3)");
    EXPECT_EQ(FiltroGrupo(*dm_, "DESDIS.", "9"), "");
    EXPECT_EQ(FiltroGrupo(*dm_, "DESDIS.", "5 OR 1=1"), "");
}

TEST_F(AcompanhamentoTest, ExitsAndPickers) {
    // Declared before modal, whose script holds a reference to it, so it is destroyed after the
    // hook has been restored.
    std::vector<QString> abertos;
    ModalRoteirizado modal([&](QDialog& d) {
        abertos.push_back(d.metaObject()->className());
        // show() returns at once, unlike exec(), so the script can work on the visible picker and
        // answer for the user.
        d.show();
        if (auto* g = qobject_cast<TFLocalizaEmpGrupo*>(&d)) {
            // Leaves the cursor on group 9, the row that the form is then expected to take over.
            g->CdsLocGrupo.last();
            return int(QDialog::Accepted);
        }
        if (auto* e = qobject_cast<TFrmLocEmpresa*>(&d)) {
            e->CdsLocEmpresa.locate("EMPRESA", 3);
            return int(QDialog::Accepted);
        }
        if (auto* l = qobject_cast<TFrmLocalizadespesa*>(&d)) {
            EXPECT_EQ(l->Tag, 3);
            EXPECT_EQ(l->editcodigo->inputMask(), "999999;_");  // TAMORGAO below 3
            // The two rows of TABUNIDADE; the last one, 0103001, ends up in Editlocal.
            EXPECT_EQ(l->cdsLocaliza.recordCount(), 2);
            l->cdsLocaliza.last();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    form->RbEntidade->click();
    form->editempresa->setText("2");
    // A known code only fills the label. An unknown one, such as 77 below, opens the picker, and
    // the chosen row replaces both code and label.
    form->editempresaExit();
    EXPECT_EQ(form->LABELEMPRESA->text(), "CAMARA");
    EXPECT_TRUE(abertos.empty());
    form->editempresa->setText("77");
    form->editempresaExit();
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(abertos[0], "TFrmLocEmpresa");
    EXPECT_EQ(form->editempresa->text(), "3");
    EXPECT_EQ(form->LABELEMPRESA->text(), "FUNDO DE SAUDE");

    form->RbGrupo->click();
    form->edgrupo->setText("5");
    form->edgrupoExit();
    EXPECT_EQ(form->LBLGRUPO->text(), "CAMARA E FUNDO");
    form->edgrupo->setText("4");
    form->edgrupoExit();
    EXPECT_EQ(abertos.back(), "TFLocalizaEmpGrupo");
    EXPECT_EQ(form->edgrupo->text(), "9");
    EXPECT_EQ(form->LBLGRUPO->text(), "VAZIO");
    // An emptied code just clears the label. Had the picker opened as it did for 4, the script
    // would have chosen group 9 and the label would read VAZIO.
    form->edgrupo->clear();
    form->edgrupoExit();
    EXPECT_TRUE(form->LBLGRUPO->text().isEmpty());

    form->btnpesqsubuni->click();
    EXPECT_EQ(abertos.back(), "TFrmLocalizadespesa");
    EXPECT_EQ(form->Editlocal->text(), "0103001");
}

TEST_F(AcompanhamentoTest, DispatcherItemShowsTheFormModally) {
    auto relatorio = RegistroRelatoriosAnexos::instancia().cria("TFrmAcompOrc");
    ASSERT_NE(relatorio, nullptr);
    QWidget dono;
    // The checks inside the script run only if it is called, so the count at the end proves that
    // the form was shown, and shown once.
    int vezes = 0;
    ModalRoteirizado modal([&](QDialog& d) {
        ++vezes;
        auto* f = qobject_cast<TFrmAcompOrc*>(&d);
        EXPECT_NE(f, nullptr);
        // gtest's ASSERT macros return without a value and cannot be used in a lambda that returns
        // int, so a plain test guards the uses of f below.
        if (!f) return int(QDialog::Rejected);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Acompanhamento Orçamentário"));
        EXPECT_EQ(f->parentWidget(), &dono);
        EXPECT_TRUE(f->Parametros.RegiaoESQ);
        EXPECT_TRUE(f->RbConsolidado->isChecked());
        // Closes the form the way a user would; its own result is then handed back in place of the
        // one exec() would give.
        f->btncancel->click();
        return f->result();
    });
    ContextoAnexos contexto;
    contexto.dm = dm_.get();
    contexto.dono = &dono;
    relatorio->imprime(p, contexto);
    EXPECT_EQ(vezes, 1);
}
