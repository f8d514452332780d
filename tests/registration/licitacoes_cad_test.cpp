/*
 * Drives the decree, publication, commitment and bid search forms through their widgets, as a user
 * would, and checks what ends up in the tables. Each fixture seeds rows through owner(), builds
 * its form over the shared data module dm_ and shows it; tests then click or type, and read the
 * result back from the form's dataset or by SQL through owner(). Message boxes are recorded in
 * dialogs, which also supplies the reply to a question, so replies are queued before the click
 * that asks. Picker windows are reached through replaceable selector functions, which tests swap
 * for lambdas and TearDown puts back.
 */
#include "registration/licitacoes_cad.h"
#include "motivos_recusa.h"
#include "registration_fixture.h"
#include "teclado.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// A null column and an empty string both come out as empty text, so a listed row such as
// "8|1|P|2|N|" ends in a bare separator when its CODIF is null.
QString texto(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// ---------------------------------------------------------------- decrees

class DecretoTest : public RegistrationTest {
  protected:
    // The base SetUp has to run first because owner() and dm_ are used right after it. The rows go
    // in before the form is built, since the tests expect them to be listed as soon as it is
    // shown. The form is made the active window so that focus changes take effect and
    // QApplication::focusWidget() can be compared.
    void SetUp() override {
        RegistrationTest::SetUp();
        // The values follow the table's column order: entity, number, type code, issue date,
        // publication date. This row is the first listed, and so the current one when a test
        // presses Alterar or Excluir without moving.
        owner().execute("INSERT INTO CADDECRETOPREGAO VALUES (1, 10, '2', '2025-02-01', '2025-02-03')");
        owner().execute("INSERT INTO CADDECRETOPREGAO VALUES (2, 11, '1', '2025-03-01', '2025-03-05')");
        form_ = std::make_unique<TFrmCadDecretoPregao>(*dm_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    // The form works on *dm_, so it is destroyed before the base fixture tears down.
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }
    // Fills a row already being inserted. The entity is typed key by key so that the edit's own
    // filtering of keys takes part; the other fields are set directly. tipo is the index in the
    // combo and not the stored code: index 1 is saved as "2", and -1 leaves nothing selected.
    void preenche(const QString& empresa, const QString& numero, int tipo, const QString& emissao,
                  const QString& publicacao) {
        QTest::keyClicks(form_->DbEmpresa, empresa);
        form_->DbNumero->setText(numero);
        form_->DbTipo->setCurrentIndex(tipo);
        form_->DbDataEmissao->setText(emissao);
        form_->DbDataPublicacao->setText(publicacao);
    }
    // Reads the table and not the form's dataset, so an edit still pending on screen does not show
    // here. The fixed order keeps whole-list comparisons stable, and identical rows stay as
    // separate entries, which the test on repeated decrees counts.
    QStringList decretos() {
        QStringList r;
        for (const auto& row : owner().queryAll(
                 "SELECT EMPRESA, NUMERO, TIPO, DATAEMISSAO, DATAPUBLICACAO FROM CADDECRETOPREGAO "
                 "ORDER BY EMPRESA, NUMERO"))
            r << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(texto(row[0]), texto(row[1]), texto(row[2]), row[3].toDate().toString("dd/MM/yyyy"),
                          row[4].toDate().toString("dd/MM/yyyy"));
        return r;
    }
    std::unique_ptr<TFrmCadDecretoPregao> form_;
};

// The two rows belong to different entities, so a count of 2 shows that the list is not limited to
// one.
TEST_F(DecretoTest, ListsEveryEntityAndShowsTheTypeByItsCode) {
    EXPECT_EQ(dm_->CdsCadDecretoPregao.recordCount(), 2);
    EXPECT_EQ(form_->DbTipo->currentText(), QString::fromUtf8("2 - Pregão"));
    // Moving the dataset alone must be enough to refresh the combo; no widget is touched in
    // between.
    dm_->CdsCadDecretoPregao.next();
    EXPECT_EQ(form_->DbTipo->currentText(), QString::fromUtf8("1 - Registro de Preço"));
    // Outside an insertion or alteration the combo shows the type but cannot change it.
    EXPECT_FALSE(form_->DbTipo->isEnabled());
}

TEST_F(DecretoTest, IncludeSavesTheCodesAndReloads) {
    form_->BtnIncluir->click();
    // One button serves for both closing and cancelling; its caption tells which of them a click
    // will do.
    EXPECT_EQ(form_->BtnFechar->text(), "Cancelar");
    preenche("1x2", "12", 1, "10/04/2025", "12/04/2025");
    EXPECT_EQ(form_->DbEmpresa->text(), "12");  // letters are refused
    // The filtered text "12" would otherwise be saved as the entity, so it is replaced by 1 before
    // confirming.
    form_->DbEmpresa->setText("1");
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    // Combo index 1 was chosen and code 2 is stored: the saved value comes from the item's code,
    // not from its position.
    EXPECT_EQ(decretos(), QStringList({"1|10|2|01/02/2025|03/02/2025", "1|12|2|10/04/2025|12/04/2025",
                                       "2|11|1|01/03/2025|05/03/2025"}));
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(form_->BtnFechar->text(), "Fechar");
    // Three records and no pending change together show that the dataset took in the new row and
    // holds nothing left to apply.
    EXPECT_EQ(dm_->CdsCadDecretoPregao.recordCount(), 3);
    EXPECT_EQ(dm_->CdsCadDecretoPregao.changeCount(), 0);
}

TEST_F(DecretoTest, RequiredFieldsInOrder) {
    struct Caso {
        const char* empresa;
        const char* numero;
        int tipo;
        const char* emissao;
        const char* publicacao;
        const char* mensagem;
    };
    // Each case leaves one field blank, or the type at -1, and fills the other four, so the single
    // message shows which check stopped the save.
    const Caso casos[] = {
        {"", "5", 0, "01/01/2025", "01/01/2025", "Campo Empresa Obrigatório!"},
        {"1", "", 0, "01/01/2025", "01/01/2025", "Campo Número Obrigatório!"},
        {"1", "5", -1, "01/01/2025", "01/01/2025", "Campo Tipo Obrigatório!"},
        {"1", "5", 0, "", "01/01/2025", "Campo Data de Emissão Obrigatório!"},
        {"1", "5", 0, "01/01/2025", "", "Campo Data de Publicação Obrigatório!"},
    };
    for (const Caso& c : casos) {
        dialogs.clear();
        form_->BtnIncluir->click();
        preenche(c.empresa, c.numero, c.tipo, c.emissao, c.publicacao);
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.mensagem;
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs.shown()[0].caption, QString::fromUtf8("Atenção"));
        EXPECT_TRUE(form_->emEdicao());
        // While editing, this button cancels. It discards the refused row so that the next case
        // begins with a fresh insertion.
        form_->BtnFechar->click();
    }
    // Still the two seeded rows: none of the refused saves stored anything.
    EXPECT_EQ(decretos().size(), 2);
}

// A number typed with a letter is kept as typed, also when another field changes, and the save is
// refused naming the field; never replaced by the last text that converted.
TEST_F(DecretoTest, ANumberThatDoesNotConvertIsKeptAndRefused) {
    // Each pair holds the text typed and the whole message expected, which quotes that text and
    // ends with an example number that differs from case to case.
    const std::pair<const char*, const char*> casos[] = {
        {"21O1",
         "O campo \"Número do Decreto Municipal\" não aceita \"21O1\": digite só algarismos, como 2101."},
        {"12a",
         "O campo \"Número do Decreto Municipal\" não aceita \"12a\": digite só algarismos, como 123."},
        {"1.500",
         "O campo \"Número do Decreto Municipal\" não aceita \"1.500\": digite só algarismos, como 1500."},
    };
    for (const auto& [digitado, caixa] : casos) {
        SCOPED_TRACE(digitado);
        dialogs.clear();
        form_->BtnIncluir->click();
        QTest::keyClicks(form_->DbEmpresa, "1");
        // The number is typed with real key events in the focused edit, because setText would skip
        // the handling of keys that this test exercises.
        form_->DbNumero->setFocus();
        QTest::keyClicks(form_->DbNumero, digitado);
        // Changing another field of the same row can make bound edits refresh from the dataset,
        // which is the moment when text that did not convert could be lost.
        form_->DbTipo->setCurrentIndex(1);  // another field changes
        form_->DbDataEmissao->setText("10/04/2025");
        form_->DbDataPublicacao->setText("12/04/2025");
        EXPECT_EQ(form_->DbNumero->text(), digitado);
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(caixa));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        EXPECT_TRUE(form_->emEdicao());
        EXPECT_EQ(form_->DbNumero->text(), digitado);
        // After the refusal the focus goes back to the field named in the message, ready to be
        // corrected, although the click was on another control.
        EXPECT_EQ(QApplication::focusWidget(), form_->DbNumero);
        EXPECT_EQ(decretos().size(), 2);
        form_->BtnFechar->click();
    }

    // Corrected, the same row saves the number typed.
    form_->BtnIncluir->click();
    QTest::keyClicks(form_->DbEmpresa, "1");
    form_->DbNumero->setFocus();
    QTest::keyClicks(form_->DbNumero, "21O1");
    form_->DbTipo->setCurrentIndex(1);
    form_->DbDataEmissao->setText("10/04/2025");
    form_->DbDataPublicacao->setText("12/04/2025");
    dialogs.clear();
    form_->BtnConfirma->click();
    // Selecting everything makes the next keys replace the text; without it the digits would be
    // added to it, giving "21O12101".
    form_->DbNumero->selectAll();
    QTest::keyClicks(form_->DbNumero, "2101");
    // Clears the box from the refused attempt, so that the check below concerns the second save
    // alone.
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_TRUE(decretos().contains("1|2101|2|10/04/2025|12/04/2025")) << decretos().join(' ').toStdString();
}

TEST_F(DecretoTest, RefusedSaveRollsBackAndStaysInEditMode) {
    form_->BtnAlterar->click();
    // The current row is the seeded decree number 10, the one deleted on the next line while its
    // alteration is still open.
    form_->DbNumero->setText("99");
    owner().execute("DELETE FROM CADDECRETOPREGAO WHERE NUMERO = 10");  // the row is gone
    form_->BtnConfirma->click();
    ASSERT_FALSE(dialogs.shown().empty());
    // motivos::Com builds the expected text from the general error and the specific reason, here
    // that someone else changed the record. An update that finds no row must be reported this way
    // and not pass as a success.
    EXPECT_EQ(dialogs.shown().back().text,
              motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.shown().back().caption, "Erro");
    EXPECT_TRUE(form_->emEdicao());
    // A failed save must also end its transaction; one left open would keep its locks and carry
    // over into the next save.
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// The same decree saved twice (the table has no key): Excluir removes one of the two, and the
// other stays.
TEST_F(DecretoTest, ExcluirRemovesOneOfTwoIdenticalDecrees) {
    // The form accepts the same five values twice; nothing in the table or in the save refuses the
    // repetition.
    for (int vez = 0; vez < 2; ++vez) {
        form_->BtnIncluir->click();
        preenche("1", "12", 1, "10/04/2025", "12/04/2025");
        form_->BtnConfirma->click();
    }
    ASSERT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    const QString repetido = "1|12|2|10/04/2025|12/04/2025";
    ASSERT_EQ(decretos().count(repetido), 2);
    // Excluir acts on the current row, so the cursor is first placed on one of the twins.
    ASSERT_TRUE(dm_->CdsCadDecretoPregao.locate("NUMERO", 12));

    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();  // the question only
    // Exactly one copy of the repeated row is left. A delete that matched by column values alone
    // would have removed both.
    EXPECT_EQ(decretos(),
              QStringList({"1|10|2|01/02/2025|03/02/2025", repetido, "2|11|1|01/03/2025|05/03/2025"}));
    EXPECT_EQ(dm_->CdsCadDecretoPregao.changeCount(), 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // The one left is deleted as any other.
    ASSERT_TRUE(dm_->CdsCadDecretoPregao.locate("NUMERO", 12));
    // Clearing restarts the count, so 1 again means the question and no error box after it.
    dialogs.clear();
    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    EXPECT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(decretos(), QStringList({"1|10|2|01/02/2025|03/02/2025", "2|11|1|01/03/2025|05/03/2025"}));
}

TEST_F(DecretoTest, UnchangedAlterationIsASuccess) {
    // Starts from a value other than zero so that the 0 checked at the end can only have been
    // written by this save.
    ResultadoGravacao = 5;
    form_->BtnAlterar->click();
    form_->BtnConfirma->click();
    // Confirming with nothing changed leaves no row to update; that must not be taken for the case
    // where the row has vanished.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(ResultadoGravacao, 0);
}

TEST_F(DecretoTest, ExcluirAsksAndDeletes) {
    // The first answer is No, which must leave both rows in place; the same click answered with
    // Yes then deletes the current one, decree 10.
    dialogs.answer(ui::mrNo);
    form_->BtnExcluir->click();
    EXPECT_EQ(decretos().size(), 2);
    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    EXPECT_EQ(decretos(), QStringList({"2|11|1|01/03/2025|05/03/2025"}));
    EXPECT_EQ(dialogs.shown().back().text, "Deseja realmente Excluir o Registro?");
}

// ---------------------------------------------------------------- publications

class PublicacaoTest : public RegistrationTest {
  protected:
    // Bid 7 belongs to entity 1 and already has publications 1 and 2, so its next one is 3. Bid 8
    // belongs to entity 2 and has none, so it starts at 1. Supplier 30 exists for the lookup by
    // code.
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute("INSERT INTO CADLIC (NUMLIC, EMPRESA) VALUES (7, 1)");
        owner().execute("INSERT INTO CADLIC (NUMLIC, EMPRESA) VALUES (8, 2)");
        owner().execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (30, 'JORNAL DO POVO')");
        owner().execute(
            "INSERT INTO PUBLICLIC (NUMLIC, CODPUBL, NROPUBL, TIPOPUBL, EDITAL, DTPUB) "
            "VALUES (7, 1, 'A1', '1', '1', '2025-01-10')");
        owner().execute(
            "INSERT INTO PUBLICLIC (NUMLIC, CODPUBL, NROPUBL, TIPOPUBL, EDITAL, DTPUB) "
            "VALUES (7, 2, 'A2', 'Outros', '2', '2025-01-11')");
        // EscolheLicitacaoPublicacao() and EscolheFornecedor() give access to the selectors in
        // use, which outlive a test; the current ones are kept here so that TearDown can put them
        // back.
        salvoLic_ = EscolheLicitacaoPublicacao();
        salvoFor_ = EscolheFornecedor();
        EscolheLicitacaoPublicacao() = [this](QWidget*) {
            ++pickersLic_;
            return licEscolhida_;
        };
        EscolheFornecedor() = [this](QWidget*) {
            ++pickersFor_;
            return forEscolhido_;
        };
        form_ = std::make_unique<TFrmCadPublicLic>(*dm_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    // The form goes first, so that no selector is changed while a form that may call it still
    // exists. The saved selectors are then restored, before the fixture their replacements point
    // to is destroyed.
    void TearDown() override {
        form_.reset();
        EscolheLicitacaoPublicacao() = salvoLic_;
        EscolheFornecedor() = salvoFor_;
        RegistrationTest::TearDown();
    }
    // CODPUBL, the second value, is the sequence within the bid and the first one on which the
    // numbering tests depend. CODIF comes last and is empty for rows saved without a supplier.
    QStringList publicacoes() {
        QStringList r;
        for (const auto& row : owner().queryAll("SELECT NUMLIC, CODPUBL, NROPUBL, TIPOPUBL, EDITAL, CODIF "
                                                "FROM PUBLICLIC ORDER BY NUMLIC, CODPUBL"))
            r << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(texto(row[0]), texto(row[1]), texto(row[2]), texto(row[3]), texto(row[4]),
                          texto(row[5]));
        return r;
    }
    // Types the bid number and leaves the field, as the user does.
    void digitaLicitacao(const QString& numero) {
        form_->DbNumLic->setFocus();
        QTest::keyClicks(form_->DbNumLic, numero);
        form_->DbNumero->setFocus();
    }
    std::unique_ptr<TFrmCadPublicLic> form_;
    std::optional<int> licEscolhida_;
    std::optional<FornecedorEscolhido> forEscolhido_;
    int pickersLic_ = 0;
    int pickersFor_ = 0;

  private:
    SeletorLicitacao salvoLic_;
    SeletorFornecedor salvoFor_;
};

TEST_F(PublicacaoTest, NewPublicationsAreNumberedWithinTheirBid) {
    // 7 already has two publications, 8 none; each is typed and the field left.
    struct Caso {
        const char* numlic;
        int tipo;
        const char* esperado;
    };
    // The order matters: the second case gives bid 8 its publication 1, and the third counts on
    // that to get 2. The combo index decides the stored text: index 1 is saved as "2", while 4 and
    // 6 are saved as their names.
    const Caso casos[] = {
        {"7", 4, "7|3|P|Jornal Regional|N|"}, {"8", 1, "8|1|P|2|N|"}, {"8", 6, "8|2|P|Outros|N|"}};
    for (const Caso& c : casos) {
        form_->BtnIncluir->click();
        // A new row starts with "N" in EDITAL. The combo has no such item and shows no selection,
        // yet the value is kept and saved, as the "N" in the expected rows shows.
        EXPECT_EQ(form_->DbEdital->currentIndex(), -1);  // "N" is no item of the list
        digitaLicitacao(c.numlic);
        form_->DbNumero->setText("P");
        form_->DbTipoPubl->setCurrentIndex(c.tipo);
        form_->BtnConfirma->click();
        EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
        EXPECT_TRUE(publicacoes().contains(QString::fromUtf8(c.esperado)))
            << publicacoes().join(' ').toStdString();
    }
    // The two seeded publications plus the three inserted by the loop.
    EXPECT_EQ(publicacoes().size(), 5);
}

TEST_F(PublicacaoTest, EditingNeverRenumbers) {
    form_->BtnAlterar->click();
    // Leaving this field numbers a publication during an insertion. Here the row is being altered
    // and must keep its sequence 1; renumbering would have turned it into 3.
    digitaLicitacao("");  // leaves the bid field while editing
    form_->DbEdital->setCurrentIndex(0);
    form_->BtnConfirma->click();
    EXPECT_EQ(publicacoes().first(), "7|1|A1|1|1|");
}

TEST_F(PublicacaoTest, BidPickedFromAnotherFieldStillGetsItsSequence) {
    form_->BtnIncluir->click();
    // The focus is put outside the bid field on purpose: the bid then arrives from the picker,
    // without the user typing it and leaving the field, and must still lead to sequence 3.
    form_->DbNumero->setFocus();
    form_->DbNumero->setText("Z");
    licEscolhida_ = 7;
    form_->LocCadLic->click();
    EXPECT_EQ(pickersLic_, 1);
    EXPECT_EQ(form_->DbNumLic->text(), "7");
    // After a pick the form moves on to the supplier field.
    EXPECT_EQ(QApplication::focusWidget(), form_->DbCodif);
    form_->DbTipoPubl->setCurrentIndex(0);
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_TRUE(publicacoes().contains("7|3|Z|1|N|"));
}

TEST_F(PublicacaoTest, SupplierLookupAndPicker) {
    form_->BtnIncluir->click();
    form_->DbCodif->setFocus();
    // The letter is dropped as it is typed, leaving 30, the code of the seeded supplier.
    QTest::keyClicks(form_->DbCodif, "3a0");
    EXPECT_EQ(form_->DbCodif->text(), "30");
    // Leaving the supplier field runs the lookup. Code 30 is found, so its name fills the label
    // and the picker stays closed.
    form_->DbNumero->setFocus();
    EXPECT_EQ(form_->LbCodif->text(), "JORNAL DO POVO");
    EXPECT_EQ(pickersFor_, 0);

    forEscolhido_ = FornecedorEscolhido{30, QStringLiteral("JORNAL DO POVO")};
    form_->DbCodif->setFocus();
    // There is no supplier 31. Leaving the field then opens the picker, and the supplier it
    // returns replaces the unknown code, so the edit goes back to 30.
    form_->DbCodif->setText("31");
    form_->DbNumero->setFocus();
    EXPECT_EQ(pickersFor_, 1);
    EXPECT_EQ(form_->DbCodif->text(), "30");
}

TEST_F(PublicacaoTest, RequiredFieldsAndDefaultsOfANewRow) {
    form_->BtnIncluir->click();
    EXPECT_EQ(form_->DbDataEmissao->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(form_->CdsPublicLic.fieldByName("HORPUB").asString().size(), 5);
    const char* mensagens[] = {"Número da Licitação Obrigatório!", "Número da Publicação Obrigatório!",
                               "Tipo Obrigatório!", "Data de Publicação Obrigatório!"};
    // The date is filled in by default on a new row, so it has to be emptied for the fourth
    // message to come up.
    form_->DbDataEmissao->setText("");
    // Each round expects one message and then fills the field it named, so the next save gets as
    // far as the next check. This fixes the order bid, number, type, date. The fourth round fills
    // nothing; the date is set after the loop.
    for (int i = 0; i < 4; ++i) {
        dialogs.clear();
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8(mensagens[i]));
        if (i == 0) digitaLicitacao("8");
        if (i == 1) form_->DbNumero->setText("N1");
        if (i == 2) form_->DbTipoPubl->setCurrentIndex(2);
    }
    form_->DbDataEmissao->setText("02/02/2025");
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(publicacoes().contains(QString::fromUtf8("8|1|N1|Diário Oficial do Município|N|")));
}

// A text edit takes at most its column's width; a pasted tab or line break becomes a space.
TEST_F(PublicacaoTest, TextEditsTakeTheirColumnsWidthAndPastedBreaksBecomeSpaces) {
    EXPECT_EQ(form_->DbNumero->maxLength(), 10);    // NROPUBL VARCHAR(10)
    EXPECT_EQ(form_->DbNomPubl->maxLength(), 255);  // NOMPUBL VARCHAR(255)
    form_->BtnIncluir->click();
    digitaLicitacao("8");
    form_->DbNumero->setFocus();
    // Fifteen characters are typed and the edit stops taking them at the tenth, which leaves
    // "PUB-2025/0". Text that is pasted is treated differently, as the next test shows.
    QTest::keyClicks(form_->DbNumero, "PUB-2025/0001-X");
    EXPECT_EQ(form_->DbNumero->text(), "PUB-2025/0");

    struct Caso {
        const char* colado;
        const char* texto;
    };
    // The text is pasted after the "A" of "ABC", so it lands between "A" and "BC". A carriage
    // return with its line feed counts as one break and gives one space: "x\r\ny\nz" becomes "x y
    // z".
    const Caso casos[] = {
        {"x\ty", "Ax yBC"},
        {"x\r\ny\nz", "Ax y zBC"},
        {"\t", "A BC"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        form_->DbNomPubl->setFocus();
        form_->DbNomPubl->setText("ABC");
        form_->DbNomPubl->setCursorPosition(1);
        QApplication::clipboard()->setText(QString::fromLatin1(c.colado));
        form_->DbNomPubl->paste();
        EXPECT_EQ(form_->DbNomPubl->text(), c.texto);
        // The cursor must end just after the pasted text, in front of "BC": for "Ax yBC", 6
        // characters less 2 is position 4. Counting bytes with qstrlen works because the expected
        // texts are plain ASCII.
        EXPECT_EQ(form_->DbNomPubl->cursorPosition(), int(qstrlen(c.texto)) - 2);
        // The dataset field must already hold the converted text before any save.
        EXPECT_EQ(form_->CdsPublicLic.fieldByName("NOMPUBL").asString(), c.texto);
    }
    form_->DbTipoPubl->setCurrentIndex(2);
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    // The edit still holds the result of the last case, so "A BC" is what gets stored.
    EXPECT_EQ(owner().scalar("SELECT NOMPUBL FROM PUBLICLIC WHERE NUMLIC = 8").toString(), "A BC");
    EXPECT_EQ(owner().scalar("SELECT NROPUBL FROM PUBLICLIC WHERE NUMLIC = 8").toString(), "PUB-2025/0");
}

// A number pasted past its column's width stays whole in its edit; the save refuses it in one box
// naming the field and stores nothing; shortened, it is saved.
TEST_F(PublicacaoTest, ANumberPastedPastItsWidthIsKeptAndRefusedAtTheSaveNeverCut) {
    form_->BtnIncluir->click();
    digitaLicitacao("8");
    form_->DbTipoPubl->setCurrentIndex(2);
    form_->DbNumero->setFocus();
    QApplication::clipboard()->setText("0123456789ABCDE");
    // Pasting by the keyboard shortcut goes through the edit's own key handling. A plain maximum
    // length of 10 would cut the text silently, and the publication would be saved under a wrong
    // number.
    QTest::keySequence(form_->DbNumero, QKeySequence::Paste);  // NROPUBL VARCHAR(10)
    EXPECT_EQ(form_->DbNumero->text(), "0123456789ABCDE");
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              QString::fromUtf8("O campo \"Número da Publicação\" aceita no máximo 10 caracteres; "
                                "\"0123456789ABCDE\" tem 15. Encurte o texto e grave de novo."));
    EXPECT_EQ(form_->DbNumero->text(), "0123456789ABCDE");
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM PUBLICLIC WHERE NUMLIC = 8").toInt(), 0);
    form_->DbNumero->setFocus();
    // Puts the cursor at the end without selecting anything, so that each backspace removes one
    // character: 15 less 5 leaves the 10 that fit.
    form_->DbNumero->end(false);
    for (int i = 0; i < 5; ++i) QTest::keyClick(form_->DbNumero, Qt::Key_Backspace);
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(owner().scalar("SELECT NROPUBL FROM PUBLICLIC WHERE NUMLIC = 8").toString(), "0123456789");
}

// ---------------------------------------------------------------- bid data on commitments

TEST(LicitacaoEmpenho, NormalisesTheBidProcess) {
    using licitacao_empenho::NormalizaProcLic;
    // The number is padded to six digits. With no year of its own it takes the last two digits of
    // the fiscal year, so "123" with "2019" gives "000123/19".
    EXPECT_EQ(NormalizaProcLic("123", "2019"), "000123/19");
    // A year present in the text wins over the fiscal year and is padded to two digits: "7"
    // becomes "07". The blanks before the slash are dropped.
    EXPECT_EQ(NormalizaProcLic("123   /7", "2019"), "000123/07");
    EXPECT_EQ(NormalizaProcLic("000045/18", "2019"), "000045/18");
    // An empty edit mask, only blanks around the slash, comes back as it is and not as a process
    // number zero.
    EXPECT_EQ(NormalizaProcLic("      /  ", "2019"), "      /  ");
    EXPECT_EQ(NormalizaProcLic("", "2019"), "");
}

TEST(LicitacaoEmpenho, NamesCodesAndColours) {
    using namespace licitacao_empenho;
    EXPECT_EQ(NomeModalidade("PE01"), QString::fromUtf8("PREGÃO ELETRÔNICO"));
    // An unknown code gives an empty name, not an error.
    EXPECT_EQ(NomeModalidade("XX99"), "");
    EXPECT_EQ(CodigoModalidade(QString::fromUtf8("LEILÃO")), "LEIL");
    EXPECT_EQ(NomesModalidades().size(), 13);
    EXPECT_EQ(NomeSituacao("2"), "CLASSIFICADA");
    // A bid without a situation counts as closed. The search relies on the same rule for bids that
    // have no CADLIC row.
    EXPECT_EQ(NomeSituacao(""), "ENCERRADA");
    EXPECT_EQ(CorSituacao("ABERTA"), QColor(Qt::black));
    EXPECT_EQ(CorSituacao("ENCERRADA"), QColor(0, 0, 0x80));
    EXPECT_EQ(CorSituacao("ANULADA"), QColor(0xFF, 0, 0));
    // The number "3" is padded to four digits and joined to the year at the end of the process,
    // "000045/19", which gives "0003/19".
    EXPECT_EQ(NumLicMod({1, "000045/19", "3", ""}), "0003/19");
}

class EmpenhoTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        // A commitment carries its FICHA but no entity, so the entity and the extra-budget mark
        // come from these rows: 1 is ordinary for entity 1, 2 is ordinary for entity 2, and 3 is
        // extra-budget for entity 1.
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (1, 1, 'N')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (2, 2, 'N')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (3, 1, 'S')");
        // pkemp, ficha, nempg, datae, vadem, reforco, licit, fundlegal
        empenho(1, 1, 100, "2025-01-05", "50.00", "N", "INEXIGIBILIDADE", nullptr);
        // This one qualifies although its reinforcement mark and LICIT are null: a null mark
        // counts as no reinforcement, and the basis is found in FUNDLEGAL alone.
        empenho(2, 1, 101, "2025-01-06", "10.00", nullptr, nullptr, "INEXIGIBILIDADE (ART. 25)");
        empenho(3, 1, 102, "2025-01-07", "0.00", "N", "INEXIGIBILIDADE", nullptr);   // zero amount
        empenho(4, 1, 103, "2025-01-08", "10.00", "S", "INEXIGIBILIDADE", nullptr);  // reinforcement
        empenho(5, 3, 104, "2025-01-09", "10.00", "N", "INEXIGIBILIDADE", nullptr);  // extra-budget
        empenho(6, 1, 105, "2025-01-10", "10.00", "N", "DISPENSA", "ART. 24");       // other basis
        empenho(7, 2, 200, "2025-01-11", "10.00", "N", "INEXIGIBILIDADE", nullptr);  // entity 2
        empenho(8, 1, 106, "2025-02-01", "10.00", "N", "INEXIGIBILIDADE", nullptr);  // February
        // Bid 900 points to this row through NUMLIC 50 and gets its administrative process and
        // situation from it. Bid 901 has a null NUMLIC and so covers the case without a match.
        owner().execute(
            "INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCESSO, COMP, PROCLIC) VALUES (50, 1, 'ADM-9', '1', "
            "'000050/19')");
        owner().execute(
            "INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, PROCLIC, MODLIC, LICITACAO, OBS) "
            "VALUES (900, 50, 1, '000045/19', 'IN01', '3', 'AQUISICAO DE LIVROS DIDATICOS')");
        owner().execute(
            "INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, PROCLIC, MODLIC, LICITACAO, OBS) "
            "VALUES (901, NULL, 2, '000046/19', 'PP01', '12', 'SERVICOS DE LIMPEZA')");
        // The selector is only saved here; a test that needs a pick installs its own.
        salvo_ = EscolheLicitacaoEmpenho();
        form_ = std::make_unique<TFrmCompletarLicitacao>(*dm_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    void TearDown() override {
        form_.reset();
        EscolheLicitacaoEmpenho() = salvo_;
        RegistrationTest::TearDown();
    }
    // A null pointer is stored as SQL NULL, which is how the rows with a missing mark or basis are
    // made. The amount is bound as text, so it does not pass through a floating-point value.
    void empenho(int pkemp, int ficha, int nempg, const char* data, const char* valor, const char* reforco,
                 const char* licit, const char* fundlegal) {
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, REFORCO, LICIT, FUNDLEGAL) "
            "VALUES (?, ?, ?, 'OR', ?, ?, ?, ?, ?)",
            {pkemp, ficha, nempg, QDate::fromString(data, Qt::ISODate), QString(valor),
             reforco ? QVariant(reforco) : QVariant(), licit ? QVariant(licit) : QVariant(),
             fundlegal ? QVariant(fundlegal) : QVariant()});
    }
    QStringList listados() {
        QStringList r;
        ds::ClientDataset& c = form_->Cds;
        // The dataset stays closed until a combo changes; that is reported as an empty list.
        if (!c.active()) return r;
        for (c.first(); !c.eof(); c.next()) r << c.fieldByName("NEMPG").asString();
        // Walking the rows moves the form's own cursor. It is put back on the first row because
        // Alterar works on the current one.
        c.first();
        return r;
    }
    std::unique_ptr<TFrmCompletarLicitacao> form_;
    SeletorLicitacaoEmpenho salvo_;
};

TEST_F(EmpenhoTest, ListsOnlyInexigibilityCommitmentsOfTheChosenEntityAndMonth) {
    EXPECT_TRUE(listados().isEmpty());  // until a combo changes
    EXPECT_EQ(form_->ComboTipoENT->currentIndex(), -1);
    EXPECT_EQ(form_->ComboMes->currentText(), "01 - JANEIRO");
    // January is already selected when the form opens, and choosing it again would signal no
    // change. Going to February first makes both selections real changes that run the query.
    form_->ComboMes->setCurrentIndex(1);
    EXPECT_EQ(listados(), QStringList({"106"}));
    form_->ComboMes->setCurrentIndex(0);
    // With no entity chosen, both are listed. Of the January rows, 102 drops out for its zero
    // amount, 103 as a reinforcement, 104 as extra-budget and 105 for its other basis.
    EXPECT_EQ(listados(), QStringList({"100", "101", "200"}));
    form_->ComboTipoENT->setCurrentIndex(1);
    EXPECT_EQ(listados(), QStringList({"200"}));
    EXPECT_FALSE(form_->BtnConfirma->isEnabled());
    EXPECT_FALSE(form_->PainelDados->isEnabled());
}

TEST_F(EmpenhoTest, AttachingABidWritesTheCommitment) {
    form_->ComboTipoENT->setCurrentIndex(0);
    // Besides checking the list, this leaves the cursor on commitment 100, whose PKEMP is 1, the
    // row the rest of the test alters.
    ASSERT_EQ(listados(), QStringList({"100", "101"}));
    licitacao_empenho::LicitacaoEscolhida l{900, "000045/19", "3", "INEXIGIBILIDADE"};
    // The lambda holds l by reference, which is valid because l lives until the end of the test
    // and the selector is replaced further down.
    EscolheLicitacaoEmpenho() = [&](QWidget*) { return std::optional(l); };
    form_->BtnAlterar->click();
    EXPECT_TRUE(form_->BtnConfirma->isEnabled());
    EXPECT_TRUE(form_->PainelDados->isEnabled());
    form_->sbPesq_Licitacao->click();
    EXPECT_EQ(form_->EdProcLic->text(), "000045/19");
    form_->BtnConfirma->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    const auto rows =
        owner().queryAll("SELECT NUMLIC, PROCLIC, NUMLICMOD, LICIT, FUNDLEGAL FROM DESPES WHERE PKEMP = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 900);
    EXPECT_EQ(rows[0][1].toString(), "000045/19");
    // Derived from the choice, not copied: number "3" and process "000045/19" give "0003/19".
    EXPECT_EQ(rows[0][2].toString(), "0003/19");
    EXPECT_EQ(rows[0][3].toString(), "INEXIGIBILIDADE");
    // FUNDLEGAL was null in the seeded row, so this text was written by the save along with the
    // bid.
    EXPECT_EQ(rows[0][4].toString(), "INEXIGIBILIDADE (ART. 25)");
    EXPECT_FALSE(form_->BtnConfirma->isEnabled());

    // Cancelling the search empties the three bid fields; confirming writes them empty.
    EscolheLicitacaoEmpenho() = [](QWidget*) {
        return std::optional<licitacao_empenho::LicitacaoEscolhida>();
    };
    form_->BtnAlterar->click();
    form_->sbPesq_Licitacao->click();
    form_->BtnConfirma->click();
    const auto depois =
        owner().queryAll("SELECT NUMLIC, PROCLIC, NUMLICMOD, FUNDLEGAL FROM DESPES WHERE PKEMP = 1");
    // The fields are stored as NULL, not as 0 or empty text, while the legal basis written by the
    // first save stays.
    EXPECT_TRUE(depois[0][0].isNull());
    EXPECT_TRUE(depois[0][1].isNull());
    EXPECT_TRUE(depois[0][2].isNull());
    EXPECT_EQ(depois[0][3].toString(), "INEXIGIBILIDADE (ART. 25)");
}

TEST_F(EmpenhoTest, RefusedUpdateRollsBackAndKeepsEditing) {
    form_->ComboTipoENT->setCurrentIndex(0);
    EscolheLicitacaoEmpenho() = [](QWidget*) {
        return std::optional(licitacao_empenho::LicitacaoEscolhida{901, "000046/19", "12", "X"});
    };
    form_->BtnAlterar->click();
    form_->sbPesq_Licitacao->click();
    // The amount was 50.00 when the row was loaded. Although the form does not edit VADEM, a
    // different value at the time of the save must count as a change made by someone else.
    owner().execute("UPDATE DESPES SET VADEM = 51 WHERE PKEMP = 1");  // changed behind the screen
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro");
    EXPECT_TRUE(form_->BtnConfirma->isEnabled());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The bid picked on screen must not have reached the table, since the refused update was
    // rolled back.
    EXPECT_TRUE(owner().queryAll("SELECT NUMLIC FROM DESPES WHERE PKEMP = 1")[0][0].isNull());
}

TEST_F(EmpenhoTest, AlterarWithoutRowsWarns) {
    // No combo has been changed, so the list was not loaded and there is no current row to alter.
    form_->BtnAlterar->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8("Não há Registros para Alterar!"));
}

// Takes over the seeded rows of EmpenhoTest, of which the two bids, 900 and 901, matter here. Each
// test creates the search form itself.
class PesqLicitaTest : public EmpenhoTest {};

TEST_F(PesqLicitaTest, FiltersOfTheSearch) {
    TFrmPesqLicita p(*dm_);
    p.show();
    // Collects the process numbers in the order of the result and leaves the cursor past the last
    // row, so a test that reads fields afterwards must go back to the first.
    auto numeros = [&] {
        QStringList r;
        for (p.Query1.first(); !p.Query1.eof(); p.Query1.next())
            r << p.Query1.fieldByName("PROCLIC").asString();
        return r;
    };
    EXPECT_EQ(p.StatusBar->text(), " Registro 1 de 2");  // searched on showing
    // The navigation buttons with their hints move over the result.
    const std::pair<QToolButton*, QString> navegacao[] = {{p.BtnUltimo, "Último Registro"},
                                                          {p.BtnAnterior, "Registro Anterior"},
                                                          {p.BtnProximo, "Próximo Registro"},
                                                          {p.BtnPrimeiro, "Primeiro Registro"}};
    // Starting from record 1, the buttons go to the last (2), back (1), forward (2) and to the
    // first (1).
    const QString posicoes[] = {" Registro 2 de 2", " Registro 1 de 2", " Registro 2 de 2",
                                " Registro 1 de 2"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(navegacao[i].first, nullptr);
        EXPECT_EQ(navegacao[i].first->toolTip(), navegacao[i].second);
        navegacao[i].first->click();
        EXPECT_EQ(p.StatusBar->text(), posicoes[i]) << i;
    }
    EXPECT_EQ(numeros(), QStringList({"000045/19", "000046/19"}));
    // The walk in numeros() ended past the last row, and the status bar then stays at the last
    // record.
    EXPECT_EQ(p.StatusBar->text(), " Registro 2 de 2");
    p.Query1.first();
    EXPECT_EQ(p.Query1.fieldByName("MODALIDADE").asString(), "INEXIGIBILIDADE");
    EXPECT_EQ(p.Query1.fieldByName("SITUACAO").asString(), "ABERTA");
    // This value is not in the bid's own row; it comes from the CADLIC row linked by NUMLIC 50.
    EXPECT_EQ(p.Query1.fieldByName("PROCESSO").asString(), "ADM-9");

    struct Caso {
        std::function<void()> filtro;
        QStringList esperado;
    };
    const std::vector<Caso> casos = {
        {[&] { p.cboSituacao->setCurrentText("ENCERRADA"); }, {"000046/19"}},  // no CADLIC row
        {[&] { p.cboSituacao->setCurrentText("ABERTA"); }, {"000045/19"}},
        {[&] { p.edDesc->setText("LIMPEZA"); }, {"000046/19"}},
        {[&] { p.edAno->setText("2019"); }, {"000045/19", "000046/19"}},
        {[&] { p.edAno->setText("2018"); }, {}},
        {[&] { p.cboModalidade->setCurrentText(QString::fromUtf8("PREGÃO PRESENCIAL")); }, {"000046/19"}},
        {[&] { p.edtlicitacao->setText("45"); }, {"000045/19"}},  // completed with the fiscal year 2025
        {[&] { p.edProcAdm->setText("ADM-9"); }, {"000045/19"}},
        {[&] { p.editempresa->setText("2"); }, {"000046/19"}},
    };
    int i = 0;
    for (const Caso& c : casos) {
        // All filters are emptied before each case, because those left from the previous one would
        // be combined with the new one and narrow its result.
        for (QLineEdit* e : {p.edAno, p.edDesc, p.edProcAdm, p.editempresa, p.edModalidade}) e->clear();
        p.edtlicitacao->clear();
        p.cboSituacao->setCurrentIndex(-1);
        p.cboModalidade->setCurrentIndex(-1);
        c.filtro();
        p.Pesquisar();
        // Case 6 types only "45". The form completes it to "000045/25", while the saved bid is
        // "000045/19", so nothing is found. The index is tied to the order of the list above: a
        // case added before it moves this check to the wrong entry.
        if (i == 6) {
            EXPECT_EQ(p.edtlicitacao->text(), "000045/25");
            EXPECT_TRUE(numeros().isEmpty());
        } else {
            EXPECT_EQ(numeros(), c.esperado) << i;
        }
        ++i;
    }
}

// The object typed in the search finds the bids whose observation holds it, whatever the case it was
// typed and saved in and whatever its letters; a saved "ƒ", whose upper case the database cannot
// hold, never breaks the search.
TEST_F(PesqLicitaTest, TheObjectSearchFindsTheObservationInEitherCase) {
    const char* const observacoes[] = {"Aquisição de açúcar cristal", "ƒ FORNECIMENTO DE ÁGUA MINERAL",
                                       "µ Serviços de Manutenção"};
    int n = 902;
    for (const char* obs : observacoes) {
        // The process number follows from n: 902 less 855 is 47, so the three rows become
        // 000047/19, 000048/19 and 000049/19, in the order of the observations.
        owner().execute(
            "INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, PROCLIC, MODLIC, LICITACAO, OBS) "
            "VALUES (?, NULL, 1, ?, 'PP01', '13', ?)",
            {n, QStringLiteral("0000%1/19").arg(n - 855), QString::fromUtf8(obs)});
        ++n;
    }
    TFrmPesqLicita p(*dm_);
    p.show();
    // The cases cross upper and lower case in both directions, with accented letters and with "ƒ"
    // and "µ". The word "de" is in all five observations, so it also shows that one row with an
    // unusual letter does not hide the others.
    const struct {
        QString digitado;
        QStringList esperado;
    } casos[] = {
        {"açúcar", {"000047/19"}},
        {"AÇÚCAR CRISTAL", {"000047/19"}},
        {"água", {"000048/19"}},
        {"ƒ", {"000048/19"}},
        {"µ serviços", {"000049/19"}},
        {"SERVIÇOS DE MANUTENÇÃO", {"000049/19"}},
        {"livros didaticos", {"000045/19"}},
        {"de", {"000045/19", "000046/19", "000047/19", "000048/19", "000049/19"}},
        {"Ƒ", {}},  // no row can hold it
        {"xyz", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        p.edDesc->clear();
        DigitaTecla(p.edDesc, c.digitado);
        // Makes sure that the edit took each character as typed; if one were lost, the search
        // would run on a different text and its result would prove nothing.
        ASSERT_EQ(p.edDesc->text(), c.digitado);
        p.BtnPesquisar->click();
        QStringList achados;
        for (p.Query1.first(); !p.Query1.eof(); p.Query1.next())
            achados << p.Query1.fieldByName("PROCLIC").asString();
        EXPECT_EQ(achados, c.esperado);
    }
    // Checked once for all the searches: a failure of the database on one of the letters would
    // have left a box here.
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
}

}  // namespace
