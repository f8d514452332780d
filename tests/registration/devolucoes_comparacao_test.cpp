/*
 * Tests screens that link devolutions to earlier movements and compare data with the previous
 * fiscal year, after checking their rules without a window. The devolution fixture fills payments
 * and receipts around one devolution so that each filter and refusal has a row of its own; links
 * stay in the client dataset until Confirmar, which lifts a lock date and switches triggers off
 * around the save. The other fixtures copy the test database into a 2014 and a 2013 folder and
 * keep a direct connection to each. Through these the tests prepare data and confirm what a screen
 * wrote, or left alone, in either year.
 */
#include "registration/devolucoes_comparacao.h"

#include "celulas_grade.h"
#include "motivos_recusa.h"
#include "registration_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The column name is put into the SQL text because a parameter can only stand for a value; the key
// is bound. NULL comes back as "", so an absent link compares with an empty string.
QString ligacao(db::Connection& c, int devolucao, const char* coluna) {
    const QVariant v = c.scalar(QStringLiteral("SELECT %1 FROM TRANSFENTIDADE WHERE TRANSFENTIDADE = ?")
                                    .arg(QString::fromLatin1(coluna)),
                                {devolucao});
    return v.isNull() ? QString() : v.toString();
}

// RDB$TRIGGER_INACTIVE of a trigger (0 active).
int inativo(db::Connection& c, const QString& gatilho) {
    // Firebird keeps this flag in its system tables, so reading it after a save tells whether a
    // trigger was switched on again.
    return c
        .scalar(QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"),
                {gatilho})
        .toInt();
}

}  // namespace

// ---------------------------------------------------------------- rules without a screen

TEST(DevolucaoRegras, LockDateText) {
    // Day and month are padded to two digits, so 7 March 2025 gives "07.03.2025". Null parts,
    // meaning no lock date is set, give the constant kSemTrava instead.
    EXPECT_EQ(devolucao::TextoTrava(2025, 3, 7), "07.03.2025");
    EXPECT_EQ(devolucao::TextoTrava(QVariant(), QVariant(), QVariant()), devolucao::kSemTrava);
}

TEST(DevolucaoRegras, ValueIsCheckedBeforeTheAccountAndEveryRefusalCarriesTheCourtNote) {
    // A devolution is stored negative. Its amount is compared without the sign: 1500 is what a
    // movement must reach.
    devolucao::Devolucao d;
    d.valor = db::Decimal::fromText(u"-1500.00");
    d.contaOrigem = "C1";
    d.contaDestino = "C2";
    using devolucao::Pesquisa;
    const auto dec = [](const char* t) { return db::Decimal::fromText(QString::fromLatin1(t)); };

    // Both checks would fail here, as 1400.00 is below 1500.00 and X9 is not C1; getting the value
    // message proves the order of the checks.
    const QString menor = devolucao::RecusaEscolha(Pesquisa::Transferencia, d, dec("1400.00"), "X9");
    EXPECT_TRUE(
        menor.startsWith(QString::fromUtf8("Valor Transferido: 1.400,00 é menor que Valor Devolvido: "
                                           "-1.500,00\nRelacionamento não permitido devido à "
                                           "inconsistência no Arquivo AEX do ORDAX: \n\"Movimentação")))
        << menor.toStdString();
    EXPECT_TRUE(
        menor.endsWith("\n\nMais informações: https://www.tce.ms.gov.br/portal/admin/db/arquivos/"
                       "arquivos_sistemas/67.pdf"));
    // The account C2 is right for a receipt, so only the value can refuse. The movement keeps its
    // sign in the comparison, so -10 counts as less than 1500.
    EXPECT_TRUE(devolucao::RecusaEscolha(Pesquisa::Arrecadacao, d, dec("-10"), "C2")
                    .startsWith(QString::fromUtf8("Valor Arrecadado: -10,00 é menor que Valor Estornado: ")));
    // A transfer is held against the origin account C1 and a receipt against the destination C2,
    // so the same account passes in one search and fails in the other.
    EXPECT_TRUE(devolucao::RecusaEscolha(Pesquisa::Transferencia, d, dec("1500"), "C2")
                    .startsWith(QString::fromUtf8("Conta Bancária da Transferência: C2 é diferente que da "
                                                  "Devolução: C1\n")));
    EXPECT_TRUE(devolucao::RecusaEscolha(Pesquisa::Arrecadacao, d, dec("1500"), "C1")
                    .startsWith(QString::fromUtf8("Conta Bancária da Arrecadação: C1 é diferente que do "
                                                  "Estorno: C2\n")));
    // An equal amount is enough, and a larger one is accepted as well; an empty text means the
    // choice is allowed.
    EXPECT_TRUE(devolucao::RecusaEscolha(Pesquisa::Transferencia, d, dec("1500"), "C1").isEmpty());
    EXPECT_TRUE(devolucao::RecusaEscolha(Pesquisa::Arrecadacao, d, dec("1600"), "C2").isEmpty());
}

// The year is replaced in the folder and in the file name alike, since both carry it. A server
// prefix is kept, and a blank year leaves the path as it was.
TEST(ExercicioAnteriorRegras, PreviousYearLocationReplacesEveryOccurrence) {
    EXPECT_EQ(exercicio_anterior::BaseAnterior("/dados/ARQ2014/VENK2014.FDB", "2014"),
              "/dados/ARQ2013/VENK2013.FDB");
    EXPECT_EQ(exercicio_anterior::BaseAnterior("srv:/dados/VENK2014.FDB", "2014"), "srv:/dados/VENK2013.FDB");
    EXPECT_EQ(exercicio_anterior::BaseAnterior("/dados/VENK2014.FDB", ""), "/dados/VENK2014.FDB");
}

TEST(ExercicioAnteriorRegras, ZeroingTheSubElement) {
    struct Caso {
        const char* ant2;
        const char* ant;
        std::optional<QString> esperado;
    } casos[] = {
        {"33903901", "3.3.90.39", QString("33903900")},
        {"33903900", "3.3.90.39", std::nullopt},
        {"", "3.3.90.39", QString("33903900")},
        {"  ", "4.4.90.52", QString("44905200")},
        {"", "", std::nullopt},  // nothing to build from
    };
    for (const Caso& c : casos)
        EXPECT_EQ(exercicio_anterior::ZeraSubElemento(c.ant2, c.ant), c.esperado) << c.ant2 << " / " << c.ant;
}

// ---------------------------------------------------------------- devolution links

class DevolucaoTest : public RegistrationTest {
  protected:
    // Every row here differs from the linkable payment 2 or receipt 51 in some respect, so a wrong
    // filter or check shows up as a changed list or message.
    void SetUp() override {
        RegistrationTest::SetUp();
        db::Connection& c = owner();
        // Extra-budget items of each entity: 100 (entity 1, paid out) and 200 (entity 2, taken in);
        // 300 is a 3211 account, never listed.
        c.execute("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (100, 1, '2188', 'REPASSE')");
        c.execute("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (200, 2, '4511', 'RECEBIDO')");
        c.execute("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (300, 1, '321101', 'RESTOS')");
        // DESDIS ties a budget item to an extra-budget one. A payment reaches it through its
        // commitment: payment 2, commitment 1, item 10, extra 100.
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (10, 1, 'S', 100)");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (11, 1, 'S', 300)");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (12, 2, 'S', 200)");
        // Commitments 1, 2 and 3 stand for the wanted item, the 3211 account and the other entity,
        // in that order.
        c.execute("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM) VALUES (1, 10, '2025-01-02', 5000)");
        c.execute("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM) VALUES (2, 11, '2025-01-02', 5000)");
        c.execute("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM) VALUES (3, 12, '2025-01-02', 5000)");
        // ID, commitment, account, value and date. Apart from the linkable one, each row carries
        // the reason it is refused or left out of the devolution's list.
        const char* pagamentos[] = {
            "1, 1, 'C1', 400, '2025-03-01'",  // too small
            "2, 1, 'C1', 600, '2025-03-05'",  // links
            "3, 1, 'X9', 700, '2025-03-03'",  // other account
            "4, 1, 'C1', 800, '2025-04-01'",  // after the devolution
            "5, 2, 'C1', 900, '2025-02-01'",  // 3211 account
            "6, 3, 'C1', 950, '2025-02-02'",  // other entity
            "7, 1, 'C1', -50, '2025-02-03'",  // not a payment
        };
        for (const char* p : pagamentos)
            c.execute(
                QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ID, PKEMP, CONTA, VALOR, DTLAN) VALUES (") +
                QString::fromLatin1(p) + ")");
        // Number 10 is used again, but in the receipts' table and for entity 2, so it leads to
        // extra 200 and not to 100.
        c.execute("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (10, 2, 'S', 200)");
        // Receipt 51 covers the devolution of 500 and has its destination account; receipt 52
        // below has the same account but only 450.
        c.execute(
            "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONTA) VALUES (51, 10, '2025-03-06', 650, "
            "'C2')");
        c.execute(
            "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONTA) VALUES (52, 10, '2025-03-07', 450, "
            "'C2')");
        // Devolutions (negative) and a plain transfer that is not listed.
        c.execute(
            "INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, DTLAN, ENTIDADEORIGEM, ENTIDADEDESTINO, "
            "CONTAORIGEM, "
            "CONTADESTINO, FICHADESPESA, HISTO, VALOR) VALUES (1, '2025-03-10', 1, 2, 'C1', 'C2', 10, "
            "'DEVOLUCAO MARCO', -500)");
        // Entity, item and date are left NULL on purpose: with nothing to filter by, the searches
        // open for this devolution show more rows.
        c.execute(
            "INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, VALOR, CONTAORIGEM, CONTADESTINO) "
            "VALUES (2, -100, 'C1', 'C2')");
        // A positive value makes this an ordinary transfer, which the screen must leave out.
        c.execute("INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, VALOR) VALUES (3, 1000)");
        // Opened after the inserts so that its dataset finds the rows.
        form_ = std::make_unique<TFrmConfigDevolucaoDuodecimo>(*dm_);
        form_->show();
    }

    // The form refers to the data module and owns the open search windows, so it goes before the
    // base fixture takes the rest down.
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }

    void vaiPara(int devolucao) { ASSERT_TRUE(form_->CdsTransfEntidade.locate("TRANSFENTIDADE", devolucao)); }

    // Sends the key to the grid and checks that exactly one more search window exists among the
    // form's children; the last one found is taken as the new one. Null is returned if there is
    // none.
    TFrmPesqDevolucao* abre(Qt::Key tecla) {
        const int antes = int(form_->findChildren<TFrmPesqDevolucao*>().size());
        QTest::keyClick(form_->DbgFichas, tecla);
        const auto pickers = form_->findChildren<TFrmPesqDevolucao*>();
        EXPECT_EQ(int(pickers.size()), antes + 1);
        return pickers.isEmpty() ? nullptr : pickers.back();
    }

    // Walks the dataset in the order the window shows it and leaves the cursor past the last row,
    // so a caller must locate a row again before choosing.
    static QList<int> ids(TFrmPesqDevolucao* p) {
        QList<int> r;
        for (p->CdsPesquisa.first(); !p->CdsPesquisa.eof(); p->CdsPesquisa.next())
            r << p->CdsPesquisa.fieldByName("ID").asInteger();
        return r;
    }

    // Chooses the picker's row with that ID by Enter.
    void escolhe(TFrmPesqDevolucao* p, int id) {
        // Enter takes the record the dataset stands on, so the cursor has to be placed first.
        ASSERT_TRUE(p->CdsPesquisa.locate("ID", id));
        QTest::keyClick(p->Grade, Qt::Key_Return);
    }

    std::unique_ptr<TFrmConfigDevolucaoDuodecimo> form_;
};

// Two of the three transfers are negative. The captions carry the keys that open the search
// windows, F3 for the origin and F4 for the destination.
TEST_F(DevolucaoTest, ListsOnlyDevolutionsWithTheirCaptions) {
    EXPECT_EQ(form_->CdsTransfEntidade.recordCount(), 2);
    EXPECT_EQ(form_->DsDados->headerData(9, Qt::Horizontal).toString(), "Id.Ent.Origem(F3)");
    EXPECT_EQ(form_->DsDados->headerData(10, Qt::Horizontal).toString(), "Id.Ent.Destino(F4)");
    EXPECT_EQ(form_->BtnConfirma->text(), "&Confirmar");
}

// For devolution 1 the list keeps payments 2, 3 and 1, dated 5, 3 and 1 March. Payment 4 is later
// than 10 March, 5 is on a 3211 account, 6 is of entity 2 and 7 is negative. Payments that are too
// small or on another account are still listed and refused only when chosen.
TEST_F(DevolucaoTest, TransferPickerFiltersByTheDevolutionAndChecksValueThenAccount) {
    vaiPara(1);
    TFrmPesqDevolucao* p = abre(Qt::Key_F3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QString::fromUtf8("Pesquisar Transferências Realizadas"));
    EXPECT_EQ(p->Grade->objectName(), "DbRateio");
    // Entity 1, item 10, up to the devolution's date, latest first.
    EXPECT_EQ(ids(p), (QList<int>{2, 3, 1}));

    // The account C1 matches, so the message can only come from the value.
    escolhe(p, 1);  // 400.00 against -500.00
    ASSERT_EQ(caixas().size(), 1u);
    EXPECT_EQ(caixas().back().caption, QString::fromUtf8("Atenção"));
    EXPECT_TRUE(caixas().back().text.startsWith(
        QString::fromUtf8("Valor Transferido: 400,00 é menor que Valor Devolvido: -500,00\n")));
    // 700.00 covers 500.00, so the check moves on to the account.
    escolhe(p, 3);  // enough, other account
    ASSERT_EQ(caixas().size(), 2u);
    EXPECT_TRUE(caixas().back().text.startsWith(
        QString::fromUtf8("Conta Bancária da Transferência: X9 é diferente que da Devolução: C1\n")));
    // A refused choice writes no link and leaves the window open for another try.
    EXPECT_TRUE(form_->CdsTransfEntidade.fieldByName("IDEXTRAANULADO_MS").isNull());
    EXPECT_TRUE(p->isVisible());

    // The accepted choice closes the window by deferred deletion, so it is watched through a
    // QPointer and the pending deletes are sent by hand further down.
    QPointer<TFrmPesqDevolucao> vivo(p);
    escolhe(p, 2);
    EXPECT_EQ(caixas().size(), 2u);
    EXPECT_EQ(form_->CdsTransfEntidade.fieldByName("IDEXTRAANULADO_MS").asInteger(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    // Nothing reaches the database before Confirmar.
    EXPECT_EQ(ligacao(owner(), 1, "IDEXTRAANULADO_MS"), "");
}

// Without an entity, item or date to filter by, payment 4 of April and payment 6 of entity 2 join
// the list. Payment 5 on the 3211 account and the negative payment 7 stay out, so those two
// conditions do not depend on the devolution.
TEST_F(DevolucaoTest, ADevolutionWithoutEntityItemOrDateListsEveryUsableMovement) {
    vaiPara(2);
    TFrmPesqDevolucao* t = abre(Qt::Key_F3);
    EXPECT_EQ(ids(t), (QList<int>{4, 2, 3, 1, 6}));
    TFrmPesqDevolucao* r = abre(Qt::Key_F4);  // each key opens another window
    EXPECT_EQ(ids(r), (QList<int>{52, 51}));
    // Escape closes only the window that received it; the transfer search stays open and is the
    // one still counted.
    QTest::keyClick(r, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form_->findChildren<TFrmPesqDevolucao*>().size(), 1);
}

// F4 searches the receipts and writes to IDEXTRAANULADO_MS2, leaving the transfer link alone.
// Receipt 52 is refused with 450 against 500; receipt 51 passes with 650 and account C2.
TEST_F(DevolucaoTest, ReceiptPickerLinksTheDestinationSide) {
    vaiPara(1);
    TFrmPesqDevolucao* p = abre(Qt::Key_F4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Grade->objectName(), "DbArrec");
    EXPECT_EQ(ids(p), (QList<int>{52, 51}));
    escolhe(p, 52);
    ASSERT_EQ(caixas().size(), 1u);
    EXPECT_TRUE(caixas().back().text.startsWith(
        QString::fromUtf8("Valor Arrecadado: 450,00 é menor que Valor Estornado: -500,00\n")));
    escolhe(p, 51);
    EXPECT_EQ(form_->CdsTransfEntidade.fieldByName("IDEXTRAANULADO_MS2").asInteger(), 51);
    EXPECT_TRUE(form_->CdsTransfEntidade.fieldByName("IDEXTRAANULADO_MS").isNull());
}

// With only the transfer link filled, Delete leaves it in place; once the receipt link is there
// too, one Delete empties both.
TEST_F(DevolucaoTest, DeleteClearsOnlyWhenBothLinksAreFilled) {
    vaiPara(1);
    escolhe(abre(Qt::Key_F3), 2);
    QTest::keyClick(form_->DbgFichas, Qt::Key_Delete);
    EXPECT_EQ(form_->CdsTransfEntidade.fieldByName("IDEXTRAANULADO_MS").asInteger(), 2);

    escolhe(abre(Qt::Key_F4), 51);
    QTest::keyClick(form_->DbgFichas, Qt::Key_Delete);
    EXPECT_TRUE(form_->CdsTransfEntidade.fieldByName("IDEXTRAANULADO_MS").isNull());
    EXPECT_TRUE(form_->CdsTransfEntidade.fieldByName("IDEXTRAANULADO_MS2").isNull());
}

TEST_F(DevolucaoTest, ConfirmarSavesWithTheLockDateLiftedAndTheTriggersOff) {
    // The lock date lies after the devolution's date of 10 March, so the row to be saved falls in
    // the locked period.
    owner().execute("UPDATE CADCLI SET TRAVA = '2025-03-31'");
    // A trigger that refuses every update: the save passes only with it switched off.
    owner().execute(
        "CREATE OR ALTER TRIGGER TU_TRANSFENTIDADE FOR TRANSFENTIDADE ACTIVE AFTER UPDATE "
        "POSITION 0 AS BEGIN EXCEPTION E_RECEIT_BLOQUEADA; END");
    // Both links are set before the click, so one save has to carry the two columns.
    vaiPara(1);
    escolhe(abre(Qt::Key_F3), 2);
    escolhe(abre(Qt::Key_F4), 51);
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);

    ASSERT_EQ(caixas().size(), 1u);
    EXPECT_EQ(caixas().back().text, "Salvo com sucesso!");
    EXPECT_EQ(caixas().back().caption, "");
    EXPECT_EQ(caixas().back().type, ui::DlgType::Information);
    EXPECT_EQ(ligacao(owner(), 1, "IDEXTRAANULADO_MS"), "2");
    EXPECT_EQ(ligacao(owner(), 1, "IDEXTRAANULADO_MS2"), "51");
    // The lock date must come back exactly as it was, since the save lifted it only for its own
    // duration.
    EXPECT_EQ(owner().scalar("SELECT TRAVA FROM CADCLI").toDate(), QDate(2025, 3, 31));
    // Both triggers have to be active again, or later changes to receipts and transfers would go
    // through without them.
    EXPECT_EQ(inativo(owner(), devolucao::kGatilhoReceita), 0);
    EXPECT_EQ(inativo(owner(), devolucao::kGatilhoTransferencia), 0);
    // The change log is empty after a successful save, so a second Confirmar would not send the
    // same update again.
    EXPECT_EQ(form_->CdsTransfEntidade.changeCount(), 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// An empty save follows the same path and reports success. A lock date that was NULL has to stay
// NULL and not turn into some date.
TEST_F(DevolucaoTest, ConfirmarWithNothingChangedAndNoLockDateStillSucceeds) {
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    ASSERT_EQ(caixas().size(), 1u);
    EXPECT_EQ(caixas().back().text, "Salvo com sucesso!");
    EXPECT_TRUE(owner().scalar("SELECT TRAVA FROM CADCLI").isNull());
    EXPECT_EQ(inativo(owner(), devolucao::kGatilhoReceita), 0);
    EXPECT_EQ(inativo(owner(), devolucao::kGatilhoTransferencia), 0);
}

TEST_F(DevolucaoTest, ATriggerStatementThatFailsIsIgnored) {
    // With the trigger gone, the statement that switches it off fails in the database; the save
    // must go on without it, and the other trigger must still be switched back on.
    owner().execute("DROP TRIGGER TU_TRANSFENTIDADE");
    vaiPara(1);
    escolhe(abre(Qt::Key_F3), 2);
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    ASSERT_EQ(caixas().size(), 1u);
    EXPECT_EQ(caixas().back().text, "Salvo com sucesso!");
    EXPECT_EQ(ligacao(owner(), 1, "IDEXTRAANULADO_MS"), "2");
    EXPECT_EQ(inativo(owner(), devolucao::kGatilhoReceita), 0);
}

// The update looks for the row with the values it was read with. HISTO has changed since, so no
// row matches and the save fails. Lock date and triggers must be put back on this path as well, or
// one failed save would leave the database unlocked.
TEST_F(DevolucaoTest, AFailedSaveRollsBackKeepsTheLinkAndRestoresLockDateAndTriggers) {
    owner().execute("UPDATE CADCLI SET TRAVA = '2025-02-28'");
    vaiPara(1);
    escolhe(abre(Qt::Key_F3), 2);
    // Another user changes the devolution meanwhile: the update finds no row as it was read.
    owner().execute("UPDATE TRANSFENTIDADE SET HISTO = 'OUTRO USUARIO' WHERE TRANSFENTIDADE = 1");
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);

    ASSERT_EQ(caixas().size(), 1u);
    EXPECT_EQ(caixas().back().text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(caixas().back().caption, "Erro");
    EXPECT_EQ(caixas().back().type, ui::DlgType::Error);
    EXPECT_EQ(ligacao(owner(), 1, "IDEXTRAANULADO_MS"), "");
    // The link stays as a pending change in the client dataset although the database was rolled
    // back.
    EXPECT_EQ(form_->CdsTransfEntidade.changeCount(), 1);
    EXPECT_EQ(owner().scalar("SELECT TRAVA FROM CADCLI").toDate(), QDate(2025, 2, 28));
    EXPECT_EQ(inativo(owner(), devolucao::kGatilhoReceita), 0);
    EXPECT_EQ(inativo(owner(), devolucao::kGatilhoTransferencia), 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// Closing discards the first link, which was accepted in the list but not saved, and takes the
// still open search window with it.
TEST_F(DevolucaoTest, FecharDropsUnsavedLinksAndClosesThePickers) {
    vaiPara(1);
    escolhe(abre(Qt::Key_F3), 2);
    QPointer<TFrmPesqDevolucao> aberto(abre(Qt::Key_F4));
    QTest::mouseClick(form_->BtnFechar, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberto.isNull());
    EXPECT_FALSE(form_->CdsTransfEntidade.active());
    EXPECT_EQ(ligacao(owner(), 1, "IDEXTRAANULADO_MS"), "");
}

// ---------------------------------------------------------------- previous-year comparisons

// The fiscal year 2014 (folder ARQ2014, file VENK2014.FDB) with its previous year beside it.
class AnoAnteriorTest : public DmFixture {
  protected:
    // The folder and file names must carry the year, because the location of the previous database
    // is derived by replacing 2014 with 2013 in the path of the current one.
    void SetUp() override {
        DmFixture::SetUp();
        QDir().mkpath(base() + "ARQ2014");
        QDir().mkpath(base() + "ARQ2013");
        ASSERT_TRUE(QFile::copy(banco(), atual()));
        ASSERT_TRUE(QFile::copy(banco(), anterior()));
        writeIni("Ano=2014\r\nCaminho_Base_Dados=" + base() + "\r\n");
        // These connections belong to the test and not to the screens, so the tests can prepare
        // and inspect either year by themselves.
        conAtual_ = abre(atual());
        conAnterior_ = abre(anterior());
        // MEXER holds the fiscal year of each copy, which would otherwise be equal in both.
        conAtual_->execute("UPDATE CADCLI SET MEXER = '2014'");
        conAnterior_->execute("UPDATE CADCLI SET MEXER = '2013'");
        for (db::Connection* c : {conAtual_.get(), conAnterior_.get()})
            c->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA MUNICIPAL')");
        conAtual_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (2, 'CAMARA MUNICIPAL')");
        // Entity 2 had another name in the previous year.
        conAnterior_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (2, 'CAMARA DE VEREADORES')");
        // Kept so that TearDown can put the library check back, whatever a test does to it.
        salvoVerifica_ = dm_->VerificaBiblioteca;
    }

    // GoogleTest runs TearDown even after a failed assertion in SetUp, hence the tests for a null
    // dm_. An open transaction is rolled back before disconnecting.
    void TearDown() override {
        if (dm_) dm_->VerificaBiblioteca = salvoVerifica_;
        if (dm_ && dm_->Conexao.connected()) {
            if (dm_->Conexao.inTransaction()) dm_->Conexao.rollback();
            dm_->Conexao.disconnect();
        }
        // The test's own connections let go of the two database files before the base fixture
        // cleans up.
        conAtual_.reset();
        conAnterior_.reset();
        DmFixture::TearDown();
    }

    QString atual() const { return base() + "ARQ2014/VENK2014.FDB"; }
    // Has to be spelled exactly as the path derived from atual(), since tests compare it with the
    // database a screen connected to.
    QString anterior() const { return base() + "ARQ2013/VENK2013.FDB"; }

    // Returns an open connection owned by the caller; closing or resetting it releases the file.
    static std::unique_ptr<db::Connection> abre(const QString& arquivo) {
        db::ConnectionParams p;
        p.database = arquivo;
        auto c = std::make_unique<db::Connection>(p);
        c->connect();
        return c;
    }

    // The previous year's file goes away (the test connection lets it go first).
    void removeAnterior() {
        // An open connection could keep the file in use and make the removal fail.
        conAnterior_->disconnect();
        ASSERT_TRUE(QFile::remove(anterior()));
    }

    std::unique_ptr<db::Connection> conAtual_;
    std::unique_ptr<db::Connection> conAnterior_;
    std::function<bool(const QString&)> salvoVerifica_;
};

class Catec2012Test : public AnoAnteriorTest {
  protected:
    // Gives the current year a row for each reason to list or skip a commitment, and the previous
    // year a row for each way of finding the original value.
    void SetUp() override {
        AnoAnteriorTest::SetUp();
        // Items 1 and 2 belong to the two entities on a 3211 account; item 3 is on another
        // account, so its commitment must not be listed.
        db::Connection& c = *conAtual_;
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (1, 1, '321101')");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (2, 2, '321101')");
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (3, 1, '111111')");
        // PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC_ANT, CATEC_ANT2, TPEM_RESTO, ANO_RESTO, VAORIGINAL
        const char* empenhos[] = {
            "10, 1, 7, '2013-05-01', 300, '3.3.90.39', '33903901', 'OR', '2013', NULL",
            "11, 1, 8, '2012-06-01', 200, '3.3.90.30', '33903000', 'RP', '2012', 123",
            "12, 1, 9, '2013-07-01', 100, '4.4.90.52', NULL, 'OR', '2013', 55",
            "13, 2, 7, '2013-05-01', 100, '3.3.90.39', NULL, 'OR', '2013', 77",
            "14, 1, 10, '2014-01-10', 100, '3.3.90.39', NULL, 'OR', '2013', NULL",  // the year's own
            "15, 3, 11, '2013-01-10', 100, '3.3.90.39', NULL, 'OR', '2013', NULL",  // not a 3211 item
            "16, 1, 12, '2013-01-10', 0, '3.3.90.39', NULL, 'OR', '2013', NULL",    // nothing left
        };
        for (const char* e : empenhos)
            c.execute(QStringLiteral(
                          "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC_ANT, CATEC_ANT2, "
                          "TPEM_RESTO, ANO_RESTO, VAORIGINAL) VALUES (") +
                      QString::fromLatin1(e) + ")");
        // The items are needed in the previous year too, as they give a commitment its entity
        // there.
        db::Connection& a = *conAnterior_;
        a.execute("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)");
        a.execute("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (2, 2)");
        // Ordinary commitment 7 of 2013; carried commitment 8 of 2012 without an original value;
        // commitment 7 of entity 2, whose name changed.
        a.execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (1, 1, 7, 'OR', "
            "'2013-05-01', 950.40)");
        a.execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, TPEM_RESTO, ANO_RESTO, DATAE, VADEM) VALUES "
            "(2, 1, 8, 'RP', 'RP', '2012', '2013-01-01', 200)");
        // It would supply 999 for commitment 13, but it belongs to the entity whose name no longer
        // agrees.
        a.execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (3, 2, 7, 'OR', "
            "'2013-05-01', 999)");
        form_ = std::make_unique<TFrmCatec2012>(*dm_);
    }

    void TearDown() override {
        form_.reset();
        AnoAnteriorTest::TearDown();
    }

    // The argument is a position in the combo box and not an entity code: 0 shows entity 1 and 1
    // shows entity 2.
    void escolheEntidade(int indice) { form_->ComboTipoENT->setCurrentIndex(indice); }

    // Column of a commitment in the client dataset.
    QVariant valor(int pkemp, const char* campo) {
        // Moves the dataset's cursor to the commitment and leaves it there. The value read
        // includes changes that are not saved yet.
        EXPECT_TRUE(form_->CdsDes.locate("PKEMP", pkemp));
        return form_->CdsDes.fieldByName(campo).value();
    }

    std::unique_ptr<TFrmCatec2012> form_;
};

// Of the seven commitments, 13 is of entity 2, 14 is dated 2014, 15 is on an account outside 3211
// and 16 has a value of zero; 10, 11 and 12 remain.
TEST_F(Catec2012Test, ListsTheCarriedCommitmentsOfTheEntity) {
    form_->show();
    EXPECT_TRUE(form_->ComboTipoENT->isEnabled());
    escolheEntidade(0);
    QList<int> pk;
    for (form_->CdsDes.first(); !form_->CdsDes.eof(); form_->CdsDes.next())
        pk << form_->CdsDes.fieldByName("PKEMP").asInteger();
    EXPECT_EQ(pk, (QList<int>{10, 11, 12}));
    EXPECT_TRUE(form_->p1->isHidden());
}

// The commitment's number, date, key, item and current category identify it or come from the
// accounts: shown only. The previous year's category, unit, sources and original value are typed and
// saved as typed.
TEST_F(Catec2012Test, OnlyThePreviousYearsColumnsAreEdited) {
    form_->show();
    escolheEntidade(0);
    // The grid is addressed by row number below, so this makes sure that row 0 really is
    // commitment 10.
    ASSERT_EQ(form_->CdsDes.fieldByName("PKEMP").asInteger(), 10);
    digitaCelulas(form_->Dbxml, 0,
                  {{"NEMPG", "70", false},
                   {"DATAE", "02/05/2013", false},
                   {"PKEMP", "99", false},
                   {"FICHA", "3", false},
                   {"CATEC_ANT", "4.4.90.52", false},
                   {"CATEC_ANT2", "33903999", true},
                   {"CODUNI_MS", "12", true},
                   {"FRG", "1", true},
                   {"FRC", "01", true},
                   {"FONRO", "5", true},
                   {"VAORIGINAL", "1.234,56", true}});
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, "Salvo com sucesso!");
    // Searches by the original number and item. Had the refused "70" or "3" reached the database,
    // no row would be found here.
    const auto rows = conAtual_->queryAll(
        "SELECT PKEMP, NEMPG, DATAE, FICHA, CATEC_ANT, CATEC_ANT2, CODUNI_MS, FRG, FRC, FONRO, VAORIGINAL "
        "FROM DESPES WHERE NEMPG = 7 AND FICHA = 1");
    ASSERT_EQ(rows.size(), 1u);
    const QVariantList& r = rows.front();
    EXPECT_EQ(r.value(0).toInt(), 10);
    EXPECT_EQ(r.value(2).toDate(), QDate(2013, 5, 1));
    EXPECT_EQ(r.value(4).toString(), "3.3.90.39");
    EXPECT_EQ(r.value(5).toString(), "33903999");
    EXPECT_EQ(r.value(6).toInt(), 12);
    EXPECT_EQ(r.value(7).toString(), "1");
    EXPECT_EQ(r.value(8).toString(), "01");
    EXPECT_EQ(r.value(9).toInt(), 5);
    // The typed "1.234,56" uses a point for thousands and a comma for decimals, and is stored as
    // 1234.56.
    EXPECT_EQ(r.value(10).value<db::Decimal>(), db::Decimal::fromText(u"1234.56"));
    EXPECT_EQ(conAtual_->scalar("SELECT COUNT(*) FROM DESPES WHERE PKEMP = 99 OR NEMPG = 70").toInt(), 0);
}

// The previous-year codes go to the LQD, OPS and RSP files in fixed widths (the source group of 1
// digit and its detail code of 2 before the rest, the category of 8 digits, the unit of two
// positions): a cell typed out of its width is refused naming its column and keeps its value; one
// typed in it is saved as typed. A value stored before stays in the way of no other edit of its row.
TEST_F(Catec2012Test, PreviousYearCodesAreCheckedAsTheCourtFilesTakeThem) {
    // Planted before the screen loads, since typing this 4-digit category would be refused.
    conAtual_->execute("UPDATE DESPES SET CATEC_ANT2 = '3390' WHERE PKEMP = 11");
    form_->show();
    escolheEntidade(0);
    auto* modelo = qobject_cast<ds::DatasetTableModel*>(form_->Dbxml->model());
    ASSERT_NE(modelo, nullptr);
    // Finds the grid column by field name, going through the model because columns and dataset
    // fields may be in a different order. An absent field gives -1, which makes an invalid index.
    const auto coluna = [&](const char* campo) {
        for (int i = 0; i < modelo->columnCount(); ++i)
            if (modelo->dataset().fieldDefs()[modelo->fieldIndexOfColumn(i)].name == QLatin1String(campo)) return i;
        return -1;
    };
    const QString grupo = "o grupo da fonte de recurso tem 1 algarismo nos arquivos do Tribunal; digite-o como 1.";
    const QString especificacao =
        "a especificação da fonte de recurso tem 2 algarismos nos arquivos do Tribunal; digite-a com o zero à "
        "esquerda, como 01.";
    const QString categoria =
        "a categoria econômica antiga tem 8 algarismos nos arquivos do Tribunal; digite-a sem pontos, como "
        "33903900.";
    const QString unidade =
        "o código da unidade tem duas posições nos arquivos do Tribunal; digite um número de 1 a 99.";
    // The caption is kept beside the field name because the message names the column as the clerk
    // sees it.
    struct Caso {
        int linha;
        const char* campo;
        const char* titulo;
        const char* digitado;
        QString caixa;  // empty: taken
    };
    // The cases share one grid, so a refusal after an accepted value must leave that value
    // standing. "1" is right for FRG but too short for FRC, and "0" fits the unit's width yet lies
    // below its range of 1 to 99.
    const std::vector<Caso> casos = {
        {0, "FRG", "FRG", "101", grupo},
        {0, "FRG", "FRG", "A", grupo},
        {0, "FRG", "FRG", "1", {}},
        {0, "FRC", "FRC", "1", especificacao},
        {0, "FRC", "FRC", "0001", especificacao},
        {0, "FRC", "FRC", "01", {}},
        {0, "CATEC_ANT2", "Categ. Econ. (ANTIGA)", "339039", categoria},
        {0, "CATEC_ANT2", "Categ. Econ. (ANTIGA)", "3.3.90.39.00", categoria},
        {0, "CATEC_ANT2", "Categ. Econ. (ANTIGA)", "33903900", {}},
        {0, "CODUNI_MS", "Cod.Unidade (ANTIGA)", "123", unidade},
        {0, "CODUNI_MS", "Cod.Unidade (ANTIGA)", "-5", unidade},
        {0, "CODUNI_MS", "Cod.Unidade (ANTIGA)", "0", unidade},
        {0, "CODUNI_MS", "Cod.Unidade (ANTIGA)", "12", {}},
        // Commitment 8 keeps its stored category of 4 digits (the analysis names it) and takes its source.
        {1, "FRC", "FRC", "02", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado);
        dialogs.clear();
        const QModelIndex celula = modelo->index(c.linha, coluna(c.campo));
        // Read before typing, so that a refused cell can be compared with what it held and not
        // with a fixed value.
        const QVariant antes = celula.data();
        // setData reports true exactly for the cases without a message, which is how the model
        // tells the grid that the text was taken.
        EXPECT_EQ(modelo->setData(celula, QString::fromUtf8(c.digitado)), c.caixa.isEmpty());
        if (c.caixa.isEmpty()) {
            EXPECT_TRUE(dialogs.shown().empty());
            EXPECT_EQ(celula.data().toString(), c.digitado);
        } else {
            ASSERT_EQ(dialogs.count(), 1u);
            EXPECT_EQ(dialogs.last().caption, "Atenção");
            EXPECT_EQ(dialogs.last().text,
                      QString("O campo \"%1\" não aceita \"%2\": %3").arg(c.titulo, c.digitado, c.caixa));
            EXPECT_EQ(celula.data(), antes);
        }
    }
    dialogs.clear();
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    // The order by PKEMP puts commitment 10 in the first row and 11 in the second.
    const auto rows = conAtual_->queryAll(
        "SELECT FRG, FRC, CATEC_ANT2, CODUNI_MS FROM DESPES WHERE PKEMP IN (10, 11) ORDER BY PKEMP");
    ASSERT_EQ(rows.size(), 2u);
    QStringList primeira;
    for (const QVariant& v : rows[0]) primeira << v.toString();
    EXPECT_EQ(primeira, (QStringList{"1", "01", "33903900", "12"}));
    EXPECT_EQ(rows[1].value(1).toString(), "02");
    EXPECT_EQ(rows[1].value(2).toString(), "3390");

    // "Zerar Sub Elementos" leaves a category it cannot make of 8 digits as it is, and says so.
    dialogs.clear();
    // The answer is set before the click, because the question is asked while the click is being
    // handled.
    dialogs.answer(ui::mrYes);
    QTest::mouseClick(form_->BtnZerar, Qt::LeftButton);
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Processo Efetuado ! Indique Gravar para confirmar alterações!\n\nFicaram como "
                                "estavam os empenhos 8: a categoria que resultaria não tem os 8 algarismos dos "
                                "arquivos do Tribunal. Digite-a na coluna \"Categ. Econ. (ANTIGA)\"."));
    // "3390" has only 4 digits and cannot give 8, so it is left and its commitment number 8 is
    // named in the message. Commitment 12 has no previous category, so 44905200 is built from its
    // current 4.4.90.52.
    EXPECT_EQ(valor(11, "CATEC_ANT2").toString(), "3390");
    EXPECT_EQ(valor(12, "CATEC_ANT2").toString(), "44905200");
}

TEST_F(Catec2012Test, ZerarSubElementosChangesTheListUntilGravar) {
    form_->show();
    escolheEntidade(0);
    dialogs.answer(ui::mrYes);
    QTest::mouseClick(form_->BtnZerar, Qt::LeftButton);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8("Zerar Subelementos da Categoria da Despesa !\n"
                                                         "Confirma início do processo ?"));
    EXPECT_EQ(dialogs.shown()[1].text,
              QString::fromUtf8("Processo Efetuado ! Indique Gravar para confirmar alterações!"));
    EXPECT_EQ(valor(10, "CATEC_ANT2").toString(), "33903900");
    EXPECT_EQ(valor(11, "CATEC_ANT2").toString(), "33903000");
    EXPECT_EQ(valor(12, "CATEC_ANT2").toString(), "44905200");
    // Commitments 10 and 12 change; 11 already ends in 00 and must not be counted as a change.
    EXPECT_EQ(form_->CdsDes.changeCount(), 2);
    // The processing touches only the client dataset; the database still has the old NULL until
    // the button is clicked.
    EXPECT_TRUE(conAtual_->scalar("SELECT CATEC_ANT2 FROM DESPES WHERE PKEMP = 12").isNull());

    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown().back().text, "Salvo com sucesso!");
    EXPECT_EQ(conAtual_->scalar("SELECT CATEC_ANT2 FROM DESPES WHERE PKEMP = 10").toString(), "33903900");
    EXPECT_EQ(conAtual_->scalar("SELECT CATEC_ANT2 FROM DESPES WHERE PKEMP = 12").toString(), "44905200");
    EXPECT_EQ(form_->CdsDes.recordCount(), 3);  // reloaded
    EXPECT_EQ(form_->CdsDes.changeCount(), 0);
}

// Only the question itself is shown, without the closing message, and the list has no pending
// change.
TEST_F(Catec2012Test, ZerarAnsweredNoChangesNothing) {
    form_->show();
    escolheEntidade(0);
    dialogs.answer(ui::mrNo);
    QTest::mouseClick(form_->BtnZerar, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(form_->CdsDes.changeCount(), 0);
}

// Looks up each listed commitment in the 2013 database. Number 7 is found with 950.40, number 8
// was itself carried over from 2012 and has no original value there, and number 9 does not exist
// there, so its 55 stays.
TEST_F(Catec2012Test, ValorOriginalReadsThePreviousYearDatabase) {
    form_->show();
    escolheEntidade(0);
    dialogs.answer(ui::mrYes);
    QTest::mouseClick(form_->BtnOriginal, Qt::LeftButton);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text,
              QString::fromUtf8("Processo Efetuado ! Indique Gravar para confirmar alterações!"));
    // 2013: the previous year's VADEM; 2012: its VAORIGINAL, 0 when empty; not found: unchanged.
    EXPECT_EQ(valor(10, "VAORIGINAL").value<db::Decimal>(), db::Decimal::fromText(u"950.40"));
    EXPECT_EQ(valor(11, "VAORIGINAL").value<db::Decimal>(), db::Decimal::fromInt(0));
    EXPECT_EQ(valor(12, "VAORIGINAL").value<db::Decimal>(), db::Decimal::fromInt(55));
    // The connection was pointed at the path derived from the current database.
    EXPECT_EQ(form_->ConexaoExercicioAnterior.params().database, anterior());

    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    EXPECT_EQ(conAtual_->scalar("SELECT VAORIGINAL FROM DESPES WHERE PKEMP = 10").value<db::Decimal>(),
              db::Decimal::fromText(u"950.40"));
    // The previous year's database is only read; a value found there would mean the save had gone
    // to the wrong year.
    EXPECT_EQ(conAnterior_->scalar("SELECT COUNT(*) FROM DESPES WHERE VAORIGINAL IS NOT NULL").toInt(), 0);
}

// Entity 2 is called CAMARA MUNICIPAL in 2014 and CAMARA DE VEREADORES in 2013. The names do not
// match, so the 999 stored there is not taken, and 77 stays without even counting as a change.
TEST_F(Catec2012Test, AnEntityRenamedSinceThePreviousYearKeepsItsValues) {
    form_->show();
    escolheEntidade(1);
    ASSERT_EQ(form_->CdsDes.recordCount(), 1);
    dialogs.answer(ui::mrYes);
    QTest::mouseClick(form_->BtnOriginal, Qt::LeftButton);
    EXPECT_EQ(valor(13, "VAORIGINAL").value<db::Decimal>(), db::Decimal::fromInt(77));
    EXPECT_EQ(form_->CdsDes.changeCount(), 0);
}

TEST_F(Catec2012Test, WithoutThePreviousYearDatabaseValorOriginalStopsSilently) {
    // Removed before the button is used, so the connection attempt finds no file.
    removeAnterior();
    form_->show();
    escolheEntidade(0);
    dialogs.answer(ui::mrYes);
    QTest::mouseClick(form_->BtnOriginal, Qt::LeftButton);
    // The one box is the question; nothing tells the clerk that the previous year was not found,
    // and no value changes.
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(form_->CdsDes.changeCount(), 0);
}

TEST_F(Catec2012Test, AMissingClientLibraryEndsTheApplication) {
    form_->show();
    escolheEntidade(0);
    // A library that is not the Firebird client is refused, and the message tells what was looked for.
    dm_->BibliotecaCliente = "/outra/pasta/libgds.so";
    // Confirms the question, after which the library check fails before a connection is made.
    dialogs.answer(ui::mrYes);
    QTest::mouseClick(form_->BtnOriginal, Qt::LeftButton);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].caption, "Erro na Base de Dados");
    EXPECT_EQ(dialogs.shown()[1].type, ui::DlgType::Error);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(
        "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado (dbxfb.dll) "
        "!!! \nProcurado: \"/outra/pasta/libgds.so\" (chave DLL de VENK.INI)"))
        << dialogs.shown()[1].text.toStdString();
    EXPECT_TRUE(dialogs.shown()[1].text.endsWith(QString::fromUtf8("O Sistema será finalizado.")));
    // The request to end the application is counted by the fixture, so the test process itself
    // goes on and can check what follows.
    EXPECT_EQ(terminou_, 1);
    EXPECT_FALSE(form_->ConexaoExercicioAnterior.connected());
    EXPECT_EQ(form_->CdsDes.changeCount(), 0);
}

// Account 1001 exists in both years with the same balance but has its type only in 2013. Accounts
// 1002 and 1003, one in each year, have a balance of zero and must not appear.
class CompararContaTest : public AnoAnteriorTest {
  protected:
    void SetUp() override {
        AnoAnteriorTest::SetUp();
        conAtual_->execute(
            "INSERT INTO DESCON (CONTA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO, SALDOINICIAL, "
            "CLASSPI) VALUES ('1001', 1, '1', '00', '001', 1500.25, NULL)");
        conAtual_->execute("INSERT INTO DESCON (CONTA, EMPRESA, SALDOINICIAL) VALUES ('1002', 1, 0)");
        // The previous year is compared by its final balance, SALDO, and the current one by its
        // opening balance, SALDOINICIAL.
        conAnterior_->execute(
            "INSERT INTO DESCON (CONTA, EMPRESA, FONINDUSO, FONGRUPO, FONCODIGO, SALDO, "
            "CLASSPI) VALUES ('1001', 1, '0', '1', '00', 1500.25, 'CC')");
        conAnterior_->execute("INSERT INTO DESCON (CONTA, EMPRESA, SALDO) VALUES ('1003', 1, 0)");
        form_ = std::make_unique<TFrmCompararContaBancaria>(*dm_);
    }

    void TearDown() override {
        // The form holds a connection to the 2013 file, so it is freed before the base fixture
        // closes the rest.
        form_.reset();
        AnoAnteriorTest::TearDown();
    }

    std::unique_ptr<TFrmCompararContaBancaria> form_;
};

TEST_F(CompararContaTest, ShowsBothYearsAndGravarWritesOnlyTheCurrentType) {
    form_->show();
    // Lets events that showing the window left in the queue run before the lists are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(form_->CdsCon.recordCount(), 1);
    ASSERT_EQ(form_->CdsCon2.recordCount(), 1);
    EXPECT_EQ(form_->CdsCon2.fieldByName("CLASSPI").asString(), "CC");
    EXPECT_EQ(form_->DsCon2->headerData(5, Qt::Horizontal).toString(), "Saldo Final");
    EXPECT_EQ(form_->Conexao2.params().database, anterior());

    // Only "Tipo" is editable in the current grid.
    EXPECT_FALSE(form_->DsDados->flags(form_->DsDados->index(0, 1)) & Qt::ItemIsEditable);
    // Column 6 is the type. The edit goes through the model, so the same rule that refuses column
    // 1 decides here.
    ASSERT_TRUE(form_->DsDados->setData(form_->DsDados->index(0, 6), "CC"));
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown().back().text, "Salvo com sucesso!");
    // Account 1001 had no type in the current year, so "CC" can only come from the edit just
    // saved.
    EXPECT_EQ(conAtual_->scalar("SELECT CLASSPI FROM DESCON WHERE CONTA = '1001'").toString(), "CC");
    EXPECT_EQ(form_->BtnFechar->text(), "&Fechar");
}

// The year is read from MEXER, so changing it is enough to make the screen unusable. It shows one
// message, closes, and neither loads the current list nor connects to the other database.
TEST_F(CompararContaTest, AnotherYearOnlyShowsTheMessage) {
    conAtual_->execute("UPDATE CADCLI SET MEXER = '2015'");
    form_->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              QString::fromUtf8("Configuração válida apenas no de Exercício 2014. "));
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->CdsCon.active());
    EXPECT_FALSE(form_->Conexao2.connected());
}

// Unlike a wrong year, a missing 2013 file does not close the screen: the message gives the path
// that was tried, the current accounts are loaded, and only the previous year's list stays closed.
TEST_F(CompararContaTest, WithoutThe2013DatabaseTheCurrentListStaysUsable) {
    removeAnterior();
    form_->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              QString::fromUtf8("Base de 2013 não encontrada. \nErro: ") + anterior());
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->CdsCon.recordCount(), 1);
    EXPECT_FALSE(form_->CdsCon2.active());
}
