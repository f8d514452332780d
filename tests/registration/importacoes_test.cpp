/*
 * Tests two imports of fixed-width text files, last year's liquidations and opening bank balances,
 * along with their screens and the account check. Fixtures fill the tables through owner(), write
 * a file into a temporary folder, then call the import directly or click through the form with
 * answers queued beforehand. Results are read back from the tables and from the closing box, which
 * counts records read, imported and left out with the reason and line numbers. Failures matter as
 * much as successes: after one, earlier rows must be intact and no transaction may remain open.
 */
#include "registration/importacoes.h"

#include "common/conversion_error.h"
#include "export/dotacao_restos.h"
#include "platform/db/decimal.h"
#include "registration/vinculo_campos.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMetaType>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using namespace importacoes;

// Record "11" of the LQD file (357 characters): unit, commitment, its date DDMMYYYY, liquidation,
// its date and the value as 13 characters.
QString lqd(const char* unidade, int empenho, const char* data, int liquidacao, const char* dataLiq,
            const char* valor) {
    // In positions counted from 1: unit at 9 to 10, commitment at 49 to 54, its date at 55 to 62,
    // liquidation at 63 to 68, its date at 69 to 76 and value at 83 to 95. The error messages
    // quote these positions, and tests that damage a field use the same place counted from 0, one
    // less.
    const QString l = QStringLiteral("11") + "0001" + "02" + unidade + "04" + "122" + "2" + "001" + "319011" +
                      "00" + QString(21, '0') + QStringLiteral("%1").arg(empenho, 6, 10, QLatin1Char('0')) +
                      data + QStringLiteral("%1").arg(liquidacao, 6, 10, QLatin1Char('0')) + dataLiq +
                      "100000" + valor + QString(256, ' ') + "000002";
    // Catches an argument of the wrong width, which would shift the fields after it and make a
    // test fail for a reason other than the one it is about.
    EXPECT_EQ(l.size(), 357);
    return l;
}

// Record "11" of the CTB file (96 characters).
QString ctb(const char* orgao, const char* unidade, const char* banco, const char* agencia, const char* conta,
            const char* dv, const char* tipo, const char* fonte, const char* saldo) {
    // In positions counted from 1: organ at 3 to 4, unit at 5 to 6, bank at 7 to 9, agency at 10
    // to 13, account at 14 to 25, check digit at 26, account type at 27 to 28, source at 29 to 34
    // and closing balance at 74 to 90. Three amounts of 13 zeros fill the gap before the balance.
    const QString zeros(13, '0');
    const QString l = QStringLiteral("11") + orgao + unidade + banco + agencia + conta + dv + tipo + fonte +
                      zeros + zeros + zeros + saldo + "000003";
    EXPECT_EQ(l.size(), 96);
    return l;
}

// Gives both families of import tests a folder of their own and helpers to write files there and
// read tables back as text.
class ImportacoesTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        // Without a usable folder the later failures would look like import errors, so the test
        // stops here.
        ASSERT_TRUE(pasta_.isValid());
    }

    // The final slash is part of the value because file names are appended to it directly, here
    // and in the tests that use a folder that does not exist.
    QString pasta() const { return pasta_.path() + "/"; }

    // In Windows-1252 as the program writes them, or in UTF-8 (as an editor may save the file again)
    // when a line has a character outside Latin-1.
    void grava(const QString& nome, const QStringList& linhas) {
        // The encoding is chosen for the whole file: one line with a character from U+0100 up
        // turns the rest to UTF-8 too, since a file with two encodings could not be decoded
        // consistently. Truncate drops what an earlier case left under the same name.
        QFile f(pasta() + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const bool latin1 = std::all_of(linhas.begin(), linhas.end(), [](const QString& l) {
            return std::all_of(l.begin(), l.end(), [](QChar c) { return c.unicode() < 0x100; });
        });
        for (const QString& l : linhas) f.write(latin1 ? (l + "\r\n").toLatin1() : (l + "\r\n").toUtf8());
    }

    // The bytes of a file as an editor may leave them.
    void gravaBytes(const QString& nome, const QByteArray& bytes) {
        // Nothing is added or converted, so the caller decides about line endings, a missing final
        // line break and lines cut short.
        QFile f(pasta() + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    std::vector<QStringList> linhas(const char* sql) {
        // Values become text so that a table can be compared with a literal list. A decimal keeps
        // the scale of its column, as in "10.00", and a null becomes an empty string, so this
        // helper cannot tell null from an empty text.
        std::vector<QStringList> r;
        for (const QVariantList& row : owner().queryAll(QString::fromLatin1(sql))) {
            QStringList l;
            for (const QVariant& v : row)
                l << (v.isNull()                                           ? QString()
                      : v.metaType() == QMetaType::fromType<db::Decimal>() ? v.value<db::Decimal>().toString()
                                                                           : v.toString());
            r.push_back(l);
        }
        return r;
    }

  private:
    // QTemporaryDir removes the folder and its files when the fixture is destroyed, so tests do
    // not see each other's files.
    QTemporaryDir pasta_;
};

// ---------------------------------------------------------------- past-year liquidations

// Carried-over commitments of 2013: 123 processed with a payment order (unit 1), 124 not
// processed, 125 without payment order, 126 outside items 8000-8999, 127 of entity 2.
class LiqRestosTest : public ImportacoesTest {
  protected:
    // Each commitment needs three things to be imported for entity 1: an item from 8000 to 8999 of
    // that entity, RPROC 'S' on the item, and a payment order. The rows below give 123 all three
    // and make each of the others miss one.
    void SetUp() override {
        ImportacoesTest::SetUp();
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, RPROC) VALUES (8001, 1, 'S')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, RPROC) VALUES (8002, 1, 'N')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, RPROC) VALUES (100, 1, 'S')");
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, RPROC) VALUES (8003, 2, 'S')");
        // The columns are PKEMP, FICHA and NEMPG. PKEMP links to the payments below, while NEMPG
        // is the number that the file carries.
        const int despesas[][3] = {
            {10, 8001, 123}, {11, 8002, 124}, {12, 8001, 125}, {13, 100, 126}, {14, 8003, 127}};
        for (const auto& d : despesas)
            owner().execute(
                "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODUNI_MS) VALUES (?, ?, ?, "
                "'2013-05-10', 100, 1)",
                {d[0], d[1], d[2]});
        // PKEMP 12, commitment 125, is left out on purpose: it is the one without a payment order.
        // ORDPG is 500 plus the ID, so commitment 123 has order 501.
        const int pagamentos[][2] = {{1, 10}, {2, 11}, {4, 13}, {5, 14}};
        for (const auto& p : pagamentos)
            owner().execute("INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, PKEMP) VALUES (?, ?, ?)",
                            {p[0], 500 + p[0], p[1]});
    }

    // Every line of the entity's commitments, then the trailer.
    void arquivoCompleto() {
        grava(ArquivoLqd, {QStringLiteral("10") + QString(355, ' '),
                           lqd("03", 123, "10052013", 7, "20052013", "-000001234,56"),
                           lqd("01", 123, "11052013", 8, "20052013", "0000000010,00"),  // other date
                           lqd("01", 124, "10052013", 9, "20052013", "0000000010,00"),
                           lqd("01", 125, "10052013", 9, "20052013", "0000000010,00"),
                           lqd("01", 126, "10052013", 9, "20052013", "0000000010,00"),
                           lqd("01", 127, "10052013", 9, "20052013", "0000000010,00"),
                           QStringLiteral("99") + QString(355, ' ')});
    }
};

TEST_F(LiqRestosTest, ImportsOnlyProcessedCarriedOverCommitmentsOfTheEntityAndOnlyOnce) {
    arquivoCompleto();
    EXPECT_EQ(ImportaLiqRestos(*dm_, pasta(), "1").importados, 1);
    // The order number 501 comes from RATEIO_PAGAMENTO, not from the file. The value
    // "-000001234,56" loses its leading zeros and keeps its sign, and the date 20052013 is read as
    // day, month, year.
    EXPECT_EQ(linhas("SELECT EMPRESA, NUMEMP, NUMOP, NUMLIQ, DATALIQ, VALORLIQ FROM KAVRO_LIQRESTOS"),
              (std::vector<QStringList>{{"1", "123", "501", "7", "2013-05-20", "-1234.56"}}));
    // The commitment takes the file's unit.
    EXPECT_EQ(owner().scalar("SELECT CODUNI_MS FROM DESPES WHERE PKEMP = 10").toInt(), 3);

    // The same file again adds nothing, because liquidation 7 of commitment 123 is already
    // registered. This is what lets a user repeat an import without deleting first.
    EXPECT_EQ(ImportaLiqRestos(*dm_, pasta(), "1").importados, 0);
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS").toInt(), 1);
}

// Every record the import leaves out is counted with its reason and its line, in the one box that
// ends the import.
TEST_F(LiqRestosTest, TheEndMessageCountsWhatWasReadImportedAndLeftOutAndWhy) {
    arquivoCompleto();
    TFrmCadLiqRestos form(*dm_);
    form.show();
    form.EdImporta->setText(pasta());
    form.EdEmpresa->setText("1");
    // The answers are queued in the order of the questions: yes to importing, no to deleting the
    // earlier rows. The third box is the closing message, which the lambda returns.
    const auto importa = [&] {
        dialogs.clear();
        dialogs.answer(ui::mrYes);
        dialogs.answer(ui::mrNo);
        form.BtnImportar->click();
        EXPECT_EQ(dialogs.count(), 3u) << textosMostrados().join('|').toStdString();
        return dialogs.last().text;
    };
    EXPECT_EQ(importa(),
              "Processo Terminado!\r\r"
              "Registros lidos: 6\rImportados: 1\rDeixados de fora: 5\r"
              "- sem empenho de restos a pagar da entidade (fichas 8000 a 8999) com esse número e data: 3 "
              "(linhas 3, 6 e 7)\r"
              "- empenho não marcado como processado: 1 (linha 4)\r"
              "- empenho sem ordem de pagamento: 1 (linha 5)");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS").toInt(), 1);
    // Run again: the liquidation already registered is left out, and says so.
    EXPECT_EQ(importa(),
              "Processo Terminado!\r\r"
              "Registros lidos: 6\rImportados: 0\rDeixados de fora: 6\r"
              "- liquidação já registrada (importada antes ou repetida no arquivo): 1 (linha 2)\r"
              "- sem empenho de restos a pagar da entidade (fichas 8000 a 8999) com esse número e data: 3 "
              "(linhas 3, 6 e 7)\r"
              "- empenho não marcado como processado: 1 (linha 4)\r"
              "- empenho sem ordem de pagamento: 1 (linha 5)");
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS").toInt(), 1);
}

// Hand-edited files, through the screen with "Sim" to both questions over the entity's seven rows:
// a record is known by its type and the trailer by its own, whatever the line endings; a file with
// no record, or a line cut short or of a type the file does not hold, is refused naming it and
// nothing is deleted.
TEST_F(LiqRestosTest, HandEditedFilesImportEveryRecordOrAreRefusedBeforeAnythingIsDeleted) {
    // A second commitment that can be imported, 128, lets the cases below tell whether the last
    // record of a file was read.
    owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA, RPROC) VALUES (8004, 1, 'S')");
    owner().execute(
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODUNI_MS) VALUES (15, 8004, 128, "
        "'2013-06-11', 100, 1)");
    owner().execute("INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, PKEMP) VALUES (6, 506, 15)");
    // The header, both records, the document line and the trailer have 357 characters each, so a
    // case fails for its own defect and not for its length.
    const QByteArray cabecalho = (QStringLiteral("10") + QString(355, ' ')).toLatin1();
    const QByteArray primeira = lqd("01", 123, "10052013", 7, "20052013", "0000000010,00").toLatin1();
    const QByteArray ultima = lqd("01", 128, "11062013", 9, "21062013", "0000001500,25").toLatin1();
    const QByteArray documento = (QStringLiteral("12") + QString(355, '0')).toLatin1();
    const QByteArray trailer = (QStringLiteral("99") + QString(349, ' ') + "000005").toLatin1();
    // Puts the ending after the last line too; the cases without a final line break are therefore
    // joined by hand.
    const auto arquivo = [](const QList<QByteArray>& l, const char* fim) {
        QByteArray r;
        for (const QByteArray& linha : l) r += linha + fim;
        return r;
    };
    // The three columns are EMPRESA, NUMEMP and NUMOP, unlike the EMPRESA, NUMEMP and VALORLIQ of
    // the list below: the earlier rows have no value, so their order number is compared instead.
    const std::vector<QStringList> anteriores = {{"1", "900", "1"}, {"1", "901", "1"}, {"1", "902", "1"},
                                                 {"1", "903", "1"}, {"1", "904", "1"}, {"1", "905", "1"},
                                                 {"1", "906", "1"}};
    const std::vector<QStringList> ambas = {{"1", "123", "10.00"}, {"1", "128", "1500.25"}};
    const QString terminado =
        QStringLiteral("Processo Terminado!\r\rRegistros lidos: 2\rImportados: 2\rDeixados de fora: 0");
    // A file without the "99" line is imported in full, but the message adds a warning, since
    // nothing else would show that the end of the file may be lost.
    const QString semTrailer =
        terminado +
        QStringLiteral("\r\rO arquivo não tem a linha final \"99\": confira se ele veio inteiro.");
    const QString erro = QStringLiteral("Erro ao fazer a Importação. \rErro: ");
    const QString vazio = erro + QStringLiteral("O arquivo \"") +
                          QDir::toNativeSeparators(pasta() + ArquivoLqd) +
                          QStringLiteral(
                              "\" não tem nenhum registro de liquidação (tipo 11): nada foi importado nem "
                              "excluído. Confira se é o arquivo certo.");
    QByteArray cortada = ultima.left(200);
    // A space in front and the last character dropped keep the length at 357, so the length check
    // passes and it is the type, now " 1", that gets the line refused.
    QByteArray deslocada = " " + primeira.left(356);
    // An empty gravadas stands for a refused file: the loop below then expects an error box and
    // the seven earlier rows, instead of an information box and the two new ones.
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QString caixa;
        std::vector<QStringList> gravadas;  // KAVRO_LIQRESTOS afterwards: EMPRESA, NUMEMP, VALORLIQ
    } casos[] = {
        {"empty", QByteArray(), vazio, {}},
        {"one blank line", "\r\n", vazio, {}},
        {"trailer only", arquivo({trailer}, "\r\n"), vazio, {}},
        {"header, document and trailer", arquivo({cabecalho, documento, trailer}, "\r\n"), vazio, {}},
        {"CR LF", arquivo({cabecalho, primeira, documento, ultima, trailer}, "\r\n"), terminado, ambas},
        {"LF", arquivo({cabecalho, primeira, documento, ultima, trailer}, "\n"), terminado, ambas},
        {"CR LF and LF mixed", cabecalho + "\r\n" + primeira + "\n" + ultima + "\r\n" + trailer, terminado,
         ambas},
        {"no trailer", arquivo({cabecalho, primeira, ultima}, "\r\n"), semTrailer, ambas},
        {"no trailer nor final line break", cabecalho + "\r\n" + primeira + "\r\n" + ultima, semTrailer,
         ambas},
        {"blank last lines", arquivo({cabecalho, primeira, ultima, trailer}, "\r\n") + "\r\n   \r\n",
         terminado, ambas},
        {"short last line",
         arquivo({cabecalho, primeira, cortada}, "\r\n"),
         erro + QStringLiteral("Linha 3: a linha tem 200 caracteres e as do arquivo LQD têm 357. O arquivo "
                               "parece cortado ou alterado: copie-o de novo e importe de novo."),
         {}},
        {"line of a type the file does not hold",
         arquivo({cabecalho, deslocada, ultima, trailer}, "\r\n"),
         erro + QStringLiteral(
                    "Linha 2: o tipo de registro \" 1\" não existe no arquivo LQD (tipos 10, 11, 12 e "
                    "99). Confira se é o arquivo certo."),
         {}},
        {"record after the trailer",
         arquivo({cabecalho, primeira, trailer, ultima}, "\r\n"),
         erro + QStringLiteral("Linha 4: há um registro depois da linha final \"99\" (linha 3). Confira se o "
                               "arquivo não foi juntado a outro e importe de novo."),
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The table is brought back to the same seven rows before each case, commitments 900 to
        // 906, so a case that replaced them does not affect the next.
        owner().execute("DELETE FROM KAVRO_LIQRESTOS");
        for (int i = 0; i < 7; ++i)
            owner().execute(
                "INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (1, ?, 1, 1)",
                {900 + i});
        gravaBytes(ArquivoLqd, c.bytes);
        TFrmCadLiqRestos form(*dm_);
        form.show();
        form.EdImporta->setText(pasta());
        form.EdEmpresa->setText("1");
        dialogs.clear();
        dialogs.answer(ui::mrYes);
        dialogs.answer(ui::mrYes);  // "Deseja Excluir Dados Anteriores da Entidade indicada ?"
        form.BtnImportar->click();
        // Both questions come before the file's fate is known to the user, so a refused file shows
        // three boxes as well: two questions and the error.
        ASSERT_EQ(dialogs.count(), 3u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.shown()[1].text, msg::ExcluirAnteriores);
        EXPECT_EQ(dialogs.last().text, c.caixa);
        EXPECT_EQ(dialogs.last().type, c.gravadas.empty() ? ui::DlgType::Error : ui::DlgType::Information);
        // Deletion was answered with yes in every case, so finding the seven rows again proves
        // that a refused file deletes nothing, while an accepted one leaves just its own two.
        if (c.gravadas.empty())
            EXPECT_EQ(linhas("SELECT EMPRESA, NUMEMP, NUMOP FROM KAVRO_LIQRESTOS ORDER BY NUMEMP"),
                      anteriores);
        else
            EXPECT_EQ(linhas("SELECT EMPRESA, NUMEMP, VALORLIQ FROM KAVRO_LIQRESTOS ORDER BY NUMEMP"),
                      c.gravadas);
        EXPECT_FALSE(dm_->Conexao.inTransaction());
    }
}

// The value goes into the statement as written: one the column cannot hold is refused naming the
// line and the field, whatever Firebird would accept; the largest the file can write is stored
// whole. A date that does not exist is refused the same way.
TEST_F(LiqRestosTest, AValueTheColumnCannotHoldOrADateThatDoesNotExistIsRefusedNamingTheLine) {
    // This earlier row shows whether an import got through: it stays after a refusal and
    // disappears after a success, because deletion is answered with yes each time.
    owner().execute("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (1, 900, 1, 1)");
    const QString trailer = QStringLiteral("99") + QString(355, ' ');
    const auto importa = [&](const QString& linha) {
        grava(ArquivoLqd, {linha, trailer});
        TFrmCadLiqRestos form(*dm_);
        form.show();
        form.EdImporta->setText(pasta());
        form.EdEmpresa->setText("1");
        dialogs.clear();
        dialogs.answer(ui::mrYes);
        dialogs.answer(ui::mrYes);
        form.BtnImportar->click();
        EXPECT_EQ(dialogs.count(), 3u) << textosMostrados().join('|').toStdString();
        return dialogs.last().text;
    };
    const QString erro = QStringLiteral("Erro ao fazer a Importação. \rErro: Linha 1: ");
    // 31 February has eight digits and a valid shape, so the calendar itself has to be checked.
    EXPECT_EQ(importa(lqd("01", 123, "10052013", 7, "31022013", "0000000010,00")),
              erro + QStringLiteral("o campo \"Data da Liquidação\" (posições 69 a 76) tem \"31022013\", que "
                                    "não é uma data (DDMMAAAA)."));
    // The text has the right 13 characters and ends in two decimals, but the dot inside it breaks
    // the form of the field.
    EXPECT_EQ(
        importa(lqd("01", 123, "10052013", 7, "20052013", "00000010.0,00")),
        erro + QStringLiteral("o campo \"Valor\" (posições 83 a 95) tem \"00000010.0,00\", que não é um "
                              "valor como 0000001234,56."));
    // After two refusals the earlier row is still alone in the table.
    EXPECT_EQ(linhas("SELECT NUMEMP FROM KAVRO_LIQRESTOS"), (std::vector<QStringList>{{"900"}}));

    // Ten digits and two decimals fill the 13 characters, so this is the largest value that the
    // file can express.
    EXPECT_EQ(importa(lqd("01", 123, "10052013", 7, "20052013", "9999999999,99")),
              "Processo Terminado!\r\rRegistros lidos: 1\rImportados: 1\rDeixados de fora: 0");
    // Commitment 900 is gone because this import succeeded and was told to delete the entity's
    // rows.
    EXPECT_EQ(linhas("SELECT NUMEMP, VALORLIQ FROM KAVRO_LIQRESTOS"),
              (std::vector<QStringList>{{"123", "9999999999.99"}}));

    // A column declared narrower than the file's field.
    owner().execute("DELETE FROM KAVRO_LIQRESTOS");
    // The column is dropped and added again with nine digits, seven of them before the comma. The
    // earlier row is inserted after the change so that its value is null, read back below as an
    // empty string.
    owner().execute("ALTER TABLE KAVRO_LIQRESTOS DROP VALORLIQ");
    owner().execute("ALTER TABLE KAVRO_LIQRESTOS ADD VALORLIQ NUMERIC(9,2)");
    owner().execute("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (1, 900, 1, 1)");
    // The program's connection is reopened after the table is altered, so the import works with
    // the column as it is now.
    dm_->Conexao.disconnect();
    dm_->Conexao.connect();
    // 12.345.678,90 needs eight digits before the comma and NUMERIC(9,2) has room for seven, hence
    // the limit of 9.999.999,99 in the message.
    EXPECT_EQ(
        importa(lqd("01", 123, "10052013", 7, "20052013", "0012345678,90")),
        erro + QStringLiteral("o campo \"Valor\" (posições 83 a 95) tem 12.345.678,90, que não cabe no "
                              "campo \"Valor da Liquidação\": o maior valor que ele guarda é 9.999.999,99. "
                              "Confira o arquivo."));
    EXPECT_EQ(linhas("SELECT NUMEMP, VALORLIQ FROM KAVRO_LIQRESTOS"),
              (std::vector<QStringList>{{"900", ""}}));
    // The same column takes a value with seven digits before the comma, sign included: the limit
    // applies to the digits, and the minus sign costs none.
    EXPECT_EQ(importa(lqd("01", 123, "10052013", 7, "20052013", "-001234567,89")),
              "Processo Terminado!\r\rRegistros lidos: 1\rImportados: 1\rDeixados de fora: 0");
    EXPECT_EQ(linhas("SELECT NUMEMP, VALORLIQ FROM KAVRO_LIQRESTOS"),
              (std::vector<QStringList>{{"123", "-1234567.89"}}));
}

TEST_F(LiqRestosTest, BadInputEndsTheImportWithoutRunningIt) {
    // The file is good, so the exceptions below can come from the entity alone.
    arquivoCompleto();
    // The entity is used in the SQL: only a whole number is accepted.
    EXPECT_THROW(ImportaLiqRestos(*dm_, pasta(), "1 or 1=1"), ConversionError);
    EXPECT_THROW(ExcluiLiqRestosEntidade(*dm_, "1; delete from despes"), ConversionError);
    // A number field of the file that is not a number.
    QString ruim = lqd("01", 123, "10052013", 7, "20052013", "0000000010,00");
    // Offset 48 is position 49, the start of the commitment number. Replacing six characters by
    // six keeps the line at 357, so the number is what fails.
    ruim.replace(48, 6, "12A456");
    EXPECT_THROW(LeLiquidacaoLqd(ruim), ConversionError);
    // A header is a valid line with nothing to import: the reader returns no value instead of
    // raising an exception.
    EXPECT_FALSE(LeLiquidacaoLqd(QStringLiteral("10") + QString(355, ' ')).has_value());
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS").toInt(), 0);
}

// The import is tried three times on the same form, which stays open after a success; each try
// starts from the table left by the one before.
TEST_F(LiqRestosTest, ImportButtonAsksTwiceAndDeletesTheEntitysRowsOnlyWhenAsked) {
    owner().execute("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (1, 900, 1, 1)");
    owner().execute("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (2, 900, 1, 1)");
    arquivoCompleto();
    TFrmCadLiqRestos form(*dm_);
    form.show();
    // The form opens with a proposed folder and entity, and both stay editable. They are replaced
    // below by the test's own values.
    EXPECT_EQ(form.EdImporta->text(), "C:\\TEMP\\ENTIDADE_37\\");
    EXPECT_EQ(form.EdEmpresa->text(), "37");
    EXPECT_TRUE(form.EdImporta->isEnabled());
    EXPECT_TRUE(form.BtnImportar->isEnabled());
    form.EdImporta->setText(pasta());
    // setText() does not emit textEdited, which Qt reserves for the user's typing. The signal is
    // sent by hand so that the form takes the values as typed, which the last checks of this test
    // depend on.
    emit form.EdImporta->textEdited(pasta());
    form.EdEmpresa->setText("1");
    emit form.EdEmpresa->textEdited("1");

    // No to the confirmation: nothing at all.
    dialogs.answer(ui::mrNo);
    form.BtnImportar->click();
    // A no to the first question ends it: the question about deleting is not asked.
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, msg::ConfirmaImportacao);
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS").toInt(), 2);

    // Yes, keeping earlier rows.
    dialogs.answer(ui::mrYes);
    dialogs.answer(ui::mrNo);
    form.BtnImportar->click();
    EXPECT_TRUE(
        dialogs.last().text.startsWith(msg::ProcessoTerminado + "\r\rRegistros lidos: 6\rImportados: 1\r"))
        << dialogs.last().text.toStdString();
    // Two earlier rows plus commitment 123 from the file make three.
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS").toInt(), 3);

    // Yes and yes: entity 1's rows are replaced by the file's.
    dialogs.answer(ui::mrYes);
    dialogs.answer(ui::mrYes);
    form.BtnImportar->click();
    // Entity 1 lost both its old row and the 123 of the previous run, and got 123 from the file
    // again. Entity 2's row is untouched, so the deletion is limited to the entity typed.
    EXPECT_EQ(linhas("SELECT EMPRESA, NUMEMP FROM KAVRO_LIQRESTOS ORDER BY EMPRESA"),
              (std::vector<QStringList>{{"1", "123"}, {"2", "900"}}));

    // Entering and leaving edit mode keeps the import fields usable with what the user typed.
    form.BtnIncluir->click();
    // Importing is blocked while a record is being edited by hand, and released when the edit is
    // cancelled.
    EXPECT_FALSE(form.BtnImportar->isEnabled());
    form.BtnFechar->click();
    EXPECT_TRUE(form.EdEmpresa->isEnabled());
    // The entity typed must survive the change of mode; going back to the proposed 37 would send
    // the next import to another entity.
    EXPECT_EQ(form.EdEmpresa->text(), "1");
    EXPECT_TRUE(form.BtnImportar->isEnabled());
}

// Whatever fails, the entity's rows stay as they were, even after "delete earlier rows": a missing
// file, a line that cannot be read, a row the database refuses.
TEST_F(LiqRestosTest, AFailedImportKeepsTheEntitysRowsAndSaysWhatFailed) {
    owner().execute("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (1, 900, 1, 1)");
    owner().execute("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (1, 901, 1, 1)");
    QString ruim = lqd("01", 123, "10052013", 7, "20052013", "0000000010,00");
    // Offset 68 is position 69, so the liquidation date becomes "X1052013" with the line's length
    // unchanged.
    ruim.replace(68, 2, "X1");
    // The unit of a file saved again in UTF-8 with a letter the database cannot hold.
    const QString grego = lqd("Ω1", 123, "10052013", 7, "20052013", "0000000010,00");
    // Each case fails at a different stage: opening the file, reading a field, converting a text
    // for the database, and inserting the row. The last three start with a good record for
    // commitment 123, so there is something to undo or to hold back.
    struct Caso {
        const char* nome;
        QString pasta;
        QStringList linhas;
        QString texto;
    } casos[] = {
        {"missing file", pasta() + "nada/", {}, "Arquivo não encontrado: "},
        {"bad line",
         pasta(),
         {QStringLiteral("10") + QString(355, ' '),
          lqd("03", 123, "10052013", 7, "20052013", "0000000001,00"), ruim,
          QStringLiteral("99") + QString(355, ' ')},
         "Linha 3: "},
        {"character the database cannot hold",
         pasta(),
         {QStringLiteral("10") + QString(355, ' '),
          lqd("03", 123, "10052013", 7, "20052013", "0000000001,00"), grego,
          QStringLiteral("99") + QString(355, ' ')},
         QStringLiteral("Linha 3: O texto \"") + grego.left(48) +
             QStringLiteral(
                 "…\" tem um caractere que o banco de dados não guarda: \"Ω\". Troque-o no arquivo e "
                 "importe de novo.")},
        {"refused row",
         pasta(),
         {lqd("03", 123, "10052013", 7, "20052013", "0000000001,00"),
          QStringLiteral("99") + QString(355, ' ')},
         "linha recusada"},
    };
    // The database refuses every new row: a file that is read first never gets that far.
    owner().execute("CREATE EXCEPTION E_TESTE_RECUSA 'linha recusada'");
    // The trigger is created after the two earlier rows, because it would refuse them too.
    owner().execute(
        "CREATE TRIGGER TESTE_RECUSA FOR KAVRO_LIQRESTOS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_RECUSA; "
        "END");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The file of the previous case is removed, and a case without lines writes none, so no
        // case reads what another left.
        QFile::remove(pasta() + ArquivoLqd);
        if (!c.linhas.isEmpty()) grava(ArquivoLqd, c.linhas);
        TFrmCadLiqRestos form(*dm_);
        form.show();
        form.EdImporta->setText(c.pasta);
        form.EdEmpresa->setText("1");
        dialogs.clear();
        dialogs.answer(ui::mrYes);
        dialogs.answer(ui::mrYes);
        form.BtnImportar->click();
        // Both questions are answered with yes, so the deletion was requested in every case and
        // the third box is the error.
        ASSERT_EQ(dialogs.count(), 3u) << textosMostrados().join('|').toStdString();
        EXPECT_TRUE(dialogs.last().text.startsWith("Erro ao fazer a Importação. \rErro: "))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(dialogs.last().text.contains(c.texto)) << dialogs.last().text.toStdString();
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
        // In the refused row case the failure comes while writing, so the rows can be intact only
        // if the deletion belongs to the same transaction as the inserts.
        EXPECT_EQ(linhas("SELECT EMPRESA, NUMEMP FROM KAVRO_LIQRESTOS ORDER BY NUMEMP"),
                  (std::vector<QStringList>{{"1", "900"}, {"1", "901"}}));
        // The good record carries unit 03. Finding 1 here shows that the commitment's unit is not
        // changed by an import that fails.
        EXPECT_EQ(owner().scalar("SELECT CODUNI_MS FROM DESPES WHERE PKEMP = 10").toInt(), 1);
        EXPECT_FALSE(dm_->Conexao.inTransaction());
    }
}

// The file name is matched in any letter case, as the bank screens do.
TEST_F(LiqRestosTest, AGoodFileReplacesTheEntitysRowsWhateverTheCaseOfItsName) {
    owner().execute("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ) VALUES (1, 900, 1, 1)");
    grava(ArquivoLqd.toLower(), {lqd("01", 123, "10052013", 7, "20052013", "0000000001,00"),
                                 QStringLiteral("99") + QString(355, ' ')});
    // The last argument asks for the entity's rows to be deleted first, as the yes to the second
    // question does on the screen; commitment 900 is therefore gone below.
    EXPECT_EQ(ImportaLiqRestos(*dm_, pasta(), "1", true).importados, 1);
    EXPECT_EQ(linhas("SELECT EMPRESA, NUMEMP, NUMLIQ, VALORLIQ FROM KAVRO_LIQRESTOS"),
              (std::vector<QStringList>{{"1", "123", "7", "1.00"}}));
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

TEST_F(LiqRestosTest, RequiredFieldsInOrderThenSaveByHand) {
    // Each case leaves one field empty, in the order in which the form checks them. The blank in
    // the fourth shows that a space does not count as filled.
    struct Caso {
        const char* empresa;
        const char* emp;
        const char* op;
        const char* liq;
        const char* data;
        const char* mensagem;
    } casos[] = {
        {"", "1", "2", "3", "01/02/2013", "Campo Empresa Obrigatório!"},
        {"1", "", "2", "3", "01/02/2013", "Campo Empenho Obrigatório!"},
        {"1", "1", "", "3", "01/02/2013", "Campo OP Obrigatório!"},
        {"1", "1", "2", " ", "01/02/2013", "Campo Liquidação Obrigatório!"},
        {"1", "1", "2", "3", "", "Campo Data de Liquidação Obrigatório!"},
    };
    for (const Caso& c : casos) {
        // A new form for each case, since the one before is left in edit mode with its refused
        // row.
        TFrmCadLiqRestos form(*dm_);
        form.show();
        dialogs.clear();
        form.BtnIncluir->click();
        form.DbEmpresa->setText(c.empresa);
        form.DbNumEmp->setText(c.emp);
        form.DbNumOp->setText(c.op);
        form.DbNumLiq->setText(c.liq);
        form.DbDataLiq->setText(c.data);
        form.BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u) << c.mensagem;
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(form.emEdicao());
    }
    TFrmCadLiqRestos form(*dm_);
    form.show();
    dialogs.clear();
    form.BtnIncluir->click();
    // Commitment 5 is none of those that SetUp() creates: a row typed by hand with the allocation
    // left blank is stored without looking for its commitment.
    form.DbEmpresa->setText("2");
    form.DbNumEmp->setText("5");
    form.DbNumOp->setText("6");
    form.DbNumLiq->setText("7");
    form.DbDataLiq->setText("03/04/2013");
    form.DbValorLiq->setText("1.234,50");
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(form.emEdicao());
    // The date is read as day, month, year, so 03/04/2013 is 3 April, and in the amount the dot
    // groups thousands while the comma marks the decimals.
    EXPECT_EQ(linhas("SELECT EMPRESA, NUMEMP, NUMOP, NUMLIQ, DATALIQ, VALORLIQ FROM KAVRO_LIQRESTOS"),
              (std::vector<QStringList>{{"2", "5", "6", "7", "2013-04-03", "1234.50"}}));
    EXPECT_EQ(form.CdsCadLiqRestos.recordCount(), 1);
}

// The RSP file takes a past liquidation's "Valor Original" and "Valor da Baixa" for the commitment
// whose allocation it computes equals the "Dotação Original" stored. Typed as the 23 digits of the
// allocation or as the functional classification and the category, it is stored in that form; any
// other is refused naming the field and the commitment's allocation. Commitment 123 of 2013 (unit
// 1): 04.122.0002.2003, category 3.3.90.36.00, second category 3.3.90.30.00; 125 without its
// previous classification (the file writes 23 zeros); 124 is no unpaid commitment.
TEST_F(LiqRestosTest, TheAllocationIsStoredAsTheRspFileComputesItOrRefused) {
    // Completes the data from which the allocation of an unpaid commitment is computed; the base
    // SetUp() leaves these columns out because the imports do not need them.
    owner().execute("UPDATE DESDIS SET BALCO = '321101' WHERE FICHA = 8001");
    owner().execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'FORNECEDOR')");
    owner().execute("UPDATE DESPES SET CODIF = 1");
    // From these, commitment 123 gets the allocation 0002.01.04.122.2003.33903600: programme 0002,
    // unit 01, function 04, subfunction 122, action 2003, then the category without its dots. The
    // classification is written in another order, starting with function and subfunction, so its
    // parts must be moved. With the second category the ending is 33903000.
    owner().execute(
        "UPDATE DESPES SET CFPRO_ANT = '04.122.0002.2003.0000', CATEC_ANT = '3.3.90.36.00', "
        "CATEC_ANT2 = '3.3.90.30.00' WHERE PKEMP = 10");
    const QString formato = dotacao_restos::kFormato;
    const QString de123 = QString::fromUtf8(
                              "o empenho 123 da entidade 1 tem a dotação 0002.01.04.122.2003.33903000 ou "
                              "0002.01.04.122.2003.33903600; digite a dotação do empenho (") +
                          formato + ")";
    // Each case is typed in the allocation field of a new liquidation and either stored in one
    // canonical form or refused with a hint that shows what the commitment would accept.
    struct Caso {
        int empenho;
        const char* digitado;
        const char* gravada;  // nullptr: refused
        bool dotacao2012;     // the box "Preservar Dotação Antiga" under which the file matches it
        QString dica;
    };
    // Dots, blanks and hyphens are separators and do not count, so the first three spellings give
    // the same 23 digits. Zeros alone are stored as "0", and a blank field is allowed. The refused
    // ones differ in the unit, give just one half of the allocation, or hold no usable digits;
    // commitment 124 fails because its item is not marked as processed.
    const Caso casos[] = {
        {123, "0002.01.04.122.2003.33903600", "00020104122200333903600", false, {}},
        {123, "00020104122200333903600", "00020104122200333903600", false, {}},
        {123, " 0002 01 04 122 2003 3390-3600 ", "00020104122200333903600", false, {}},
        {123, "04.122.0002.2003 3.3.90.36.00", "00020104122200333903600", false, {}},
        {123, "04.122.0002.2003 3.3.90.30.00", "00020104122200333903000", true, {}},
        {125, "00000000000000000000000", "0", false, {}},
        {123, "", "", false, {}},
        {123, "0002.02.04.122.2003.33903600", nullptr, false, de123},
        {123, "04.122.0002.2003", nullptr, false, de123},
        {123, "3.3.90.36.00", nullptr, false, de123},
        {123, "DOTAÇÃO 2013", nullptr, false, de123},
        {124, "0002.01.04.122.2003.33903600", nullptr, false,
         QString::fromUtf8("a entidade 1 não tem empenho de restos a pagar de exercícios anteriores com o "
                           "número 124; confira o empenho ou deixe a dotação em branco")},
    };
    TFrmCadLiqRestos form(*dm_);
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.DbDotacaoOriginal->placeholderText(),
              QString::fromUtf8("programa.unidade.função.subfunção.ação.natureza (23 algarismos)"));
    // A number of its own for each case: it avoids a clash with the rows stored before and lets
    // the query below find the row of this case.
    int liquidacao = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        form.BtnIncluir->click();
        form.DbEmpresa->setText("1");
        form.DbNumEmp->setText(QString::number(c.empenho));
        form.DbNumOp->setText("6");
        form.DbNumLiq->setText(QString::number(++liquidacao));
        form.DbDataLiq->setText("03/04/2013");
        form.DbDotacaoOriginal->setText(QString::fromUtf8(c.digitado));
        dialogs.clear();
        form.BtnConfirma->click();
        // COALESCE turns a null allocation into an empty text, so the blank case compares equal
        // whichever of the two the form stored.
        const auto gravada = owner().queryAll(
            "SELECT COALESCE(DOTACAO_ORIGINAL, '') FROM KAVRO_LIQRESTOS WHERE NUMLIQ = ?", {liquidacao});
        // This tests the pointer and not the text: an empty gravada means stored as blank, and
        // nullptr means refused.
        if (!c.gravada) {
            ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8("O campo \"Dotação Original\" não aceita \"%1\": %2.")
                                               .arg(QString::fromUtf8(c.digitado), c.dica));
            EXPECT_TRUE(form.emEdicao());
            // The focus goes to the field at fault, so the user can correct it at once.
            EXPECT_EQ(form.focusWidget(), form.DbDotacaoOriginal);
            EXPECT_TRUE(gravada.empty());
            // The refused row is cancelled so that the next case's Incluir starts from browse
            // mode.
            form.BtnFecharClick();
            continue;
        }
        EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
        EXPECT_FALSE(form.emEdicao());
        // The row was stored once. The loop after it goes through the liquidations that the file
        // cannot match with a commitment, so this one's absence there means that the stored form
        // works.
        ASSERT_EQ(gravada.size(), 1u);
        EXPECT_EQ(gravada.front().front().toString(), c.gravada);
        // The file matches it with its commitment.
        for (const auto& l : dotacao_restos::LiquidacoesSemEmpenho(dm_->CdsAux, "1", QString("01"), c.dotacao2012))
            EXPECT_NE(l.liquidacao, QString::number(liquidacao)) << l.descricao().toStdString();
    }
}

// The amount of a past liquidation holds what VALORLIQ declares (NUMERIC(15,2)), though the engine
// would take 17 digits there: one past it is refused naming the field and its range.
TEST_F(LiqRestosTest, AnAmountPastItsColumnIsRefusedWithItsRange) {
    struct Caso {
        const char* valor;
        const char* gravado;  // nullptr: refused
    };
    // NUMERIC(15,2) leaves 13 digits before the comma. The second value is one cent above the
    // largest, the third is the largest itself, and the first has 15 digits before the comma, 17
    // in all.
    const Caso casos[] = {
        {"999.999.999.999.999,99", nullptr},
        {"10.000.000.000.000,00", nullptr},
        {"9.999.999.999.999,99", "9999999999999.99"},
    };
    int liquidacao = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        TFrmCadLiqRestos form(*dm_);
        form.show();
        form.BtnIncluir->click();
        form.DbEmpresa->setText("2");
        form.DbNumEmp->setText("5");
        form.DbNumOp->setText("6");
        // The number increases with each case, so the query below reads this case's row and not an
        // earlier one.
        form.DbNumLiq->setText(QString::number(++liquidacao));
        form.DbDataLiq->setText("03/04/2013");
        form.DbValorLiq->setText(QString::fromUtf8(c.valor));
        dialogs.clear();
        form.BtnConfirma->click();
        // A query without rows gives an invalid QVariant, which is how a refused case is
        // recognised further down.
        const QVariant gravado =
            owner().scalar("SELECT VALORLIQ FROM KAVRO_LIQRESTOS WHERE NUMLIQ = ?", {liquidacao});
        if (c.gravado) {
            EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(gravado.value<db::Decimal>().toString(), c.gravado);
            continue;
        }
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        // The field's name comes from the same function that labels it for the user, so the test
        // does not repeat the label. A prefix is compared because more text may follow the range.
        EXPECT_TRUE(dialogs.last().text.startsWith(
            QString::fromUtf8("O campo \"%1\" não aceita \"%2\": use um valor de -9.999.999.999.999,99 "
                              "a 9.999.999.999.999,99.")
                .arg(VinculoCampos::RotuloDoCampo(form.DbValorLiq, nullptr), QString::fromUtf8(c.valor))))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(form.emEdicao());
        EXPECT_FALSE(gravado.isValid());
        form.BtnFechar->click();  // Cancelar
    }
}

// ---------------------------------------------------------------- opening bank balances

// Entity 1 is organ 02, unit 01. Accounts: 123456 (source 100000, type 1), 777770 (source
// 102000), two open accounts 55555-5 and a closed one 99999-9; the cash account CX.
class FonteContaTest : public ImportacoesTest {
  protected:
    // The accounts cover the ways in which a line of the file can fare: one clear match, a
    // different account type, two candidates and a closed account. One more belongs to entity 2
    // and must stay out.
    void SetUp() override {
        ImportacoesTest::SetUp();
        // The organ 02 and unit 01 of the file's lines are these two numbers padded to two digits.
        owner().execute("UPDATE TABEMPRESA SET CODAUDESP = 2, COD_UNID = 1 WHERE EMPRESA = 1");
        // Splits the six-digit source over three columns of one, two and three characters:
        // "102000" becomes "1", "02" and "000". A null encerra leaves the account open. The
        // opening balance is 7.25 for each account.
        auto conta = [this](const char* codigo, const char* contac, const char* classe, const char* fonte,
                            const char* encerra, int empresa) {
            owner().execute(
                "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, CONTAC, CLASSPI, FONGRUPO, FONCODIGO, "
                "VINGRUPO, DATA_ENCERRA, SALDOINICIAL) VALUES (?, ?, '1', '1234', ?, ?, ?, ?, ?, ?, 7.25)",
                {QString::fromLatin1(codigo), empresa, QString::fromLatin1(contac),
                 QString::fromLatin1(classe), QString::fromLatin1(fonte).left(1),
                 QString::fromLatin1(fonte).mid(1, 2), QString::fromLatin1(fonte).mid(3),
                 encerra ? QVariant(QString::fromLatin1(encerra)) : QVariant()});
        };
        conta("123456", "12345-6", "1", "100000", nullptr, 1);
        conta("777770", "77777-0", "1", "102000", nullptr, 1);
        // Two codes, 555551 and 555552, share the account number 55555-5. The import looks
        // accounts up by that number and so cannot choose between them.
        conta("555551", "55555-5", "1", "100000", nullptr, 1);
        conta("555552", "55555-5", "1", "100000", nullptr, 1);
        // Closed on 2024-12-31, so the import treats it as not found although the row exists.
        conta("999999", "99999-9", "1", "100000", "2024-12-31", 1);
        conta("CX", "", "3", "100000", nullptr, 1);
        // The same kind of account under entity 2; its balance row shows later that the import
        // leaves other entities alone.
        conta("888881", "88888-1", "1", "100000", nullptr, 2);
    }

    QStringList arquivo() {
        return {QStringLiteral("10") + QString(94, '0'),
                ctb("02", "01", "001", "1234", "000000012345", "6", "01", "101000", "00000000000200,00"),
                ctb("03", "01", "001", "1234", "000000077777", "0", "02", "102000", "-0000000000050,00"),
                ctb("02", "01", "001", "1234", "000000012345", "6", "01", "102000",
                    SaldoZero.toLatin1().constData()),
                ctb("02", "01", "001", "1234", "000000055555", "5", "01", "100000", "00000000000001,00"),
                ctb("02", "01", "001", "1234", "000000099999", "9", "01", "100000", "00000000000001,00"),
                // Every line is read, the last one too.
                ctb("02", "01", "001", "1234", "000000012345", "6", "01", "100000", "00000000001000,50")};
    }
};

TEST_F(FonteContaTest, ImportReplacesRowsAddsTransfersAndReportsAccountsItCannotPlace) {
    // The first of these rows has the same account, source, organ and unit as the file's last line
    // and must be replaced; the second belongs to entity 2 and must stay as it is.
    owner().execute(
        "INSERT INTO KAVRO_DESCON_FR (CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL) VALUES "
        "('123456', '100000', '02', '01', 1)");
    owner().execute(
        "INSERT INTO KAVRO_DESCON_FR (CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL) VALUES "
        "('888881', '100000', '01', '01', 3)");
    grava(ArquivoCtb, arquivo());
    TFrmCadFonteConta form(*dm_);
    form.show();
    EXPECT_TRUE(form.EdImportar->isEnabled());
    EXPECT_TRUE(form.BtnPasta->isEnabled());
    // The folder dialog is replaced by a function that returns the path without its final slash,
    // the way a folder is usually chosen.
    form.escolhePasta = [this](const QString&) { return pasta().chopped(1); };
    form.BtnPasta->click();
    // The form adds the slash itself, which the file name needs since it is appended to the path.
    EXPECT_EQ(form.EdImportar->text(), pasta());
    form.EdEntidade->setText("1");

    // The file gives account 77777-0 type 02 and the register has 1, so the import asks before
    // changing the register. The answer has to be queued before the click.
    dialogs.answer(ui::mrYes);  // account type of 777770
    form.BtnImportar->click();
    const auto caixas = this->caixas();
    // One question, two warnings about accounts that were skipped, and the closing message. The
    // zero balance gets no box of its own and appears just in the final counts.
    ASSERT_EQ(caixas.size(), 4u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(caixas[0].caption, "Tipo de Conta");
    EXPECT_EQ(caixas[0].text,
              "Conta Corrente com tipo de conta diferente que exercício anterior: 77777-0\rDeseja "
              "atualizar o cad. atual com o mesmo tipo de conta do exercício anterior ?");
    EXPECT_EQ(caixas[1].text,
              "Importação Ignorada! \rConta com mais de um relacionamento no cadastro: 55555-5\r"
              "Banco: 1 Agencia: 123");
    EXPECT_EQ(caixas[2].text,
              "Importação Ignorada! \rConta não encontrada para importação: 99999-9\rBanco: 1 "
              "Agencia: 123\rAjustar Campo Conta Completa no VENK");
    EXPECT_EQ(caixas[3].text,
              "Processo Terminado!\r\r"
              "Registros lidos: 6\rImportados: 3\rDeixados de fora: 3\r"
              "- saldo final zero: 1 (linha 4)\r"
              "- conta com mais de um relacionamento no cadastro: 1 (linha 5)\r"
              "- conta não encontrada no cadastro: 1 (linha 6)\r\r"
              "O arquivo não tem a linha final \"99\": confira se ele veio inteiro.");
    // The screen closes itself after the import, with the result of a cancelled dialog, so the
    // caller cannot tell a success from this result.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());

    // A line whose source is 100000 gets no transfer. The lines with 101000 and 102000 also get a
    // first transfer with source 100000, the same organ and unit and the full balance, -50.00
    // included. The second transfer stays empty.
    EXPECT_EQ(
        linhas("SELECT CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL, FRTRANSF1, ORGTRANSF1, UNITRANSF1, "
               "SALDOTRANSF1, FRTRANSF2, SALDOTRANSF2 FROM KAVRO_DESCON_FR ORDER BY CONTA, FONTEREC"),
        (std::vector<QStringList>{
            {"123456", "100000", "02", "01", "1000.50", "", "", "", "", "", ""},
            {"123456", "101000", "02", "01", "200.00", "100000", "02", "01", "200.00", "", ""},
            {"777770", "102000", "03", "01", "-50.00", "100000", "03", "01", "-50.00", "", ""},
            {"888881", "100000", "01", "01", "3.00", "", "", "", "", "", ""},
        }));
    // The yes to the question changed the account's type in the register from 1 to 2.
    EXPECT_EQ(owner().scalar("SELECT CLASSPI FROM DESCON WHERE CONTA = '777770'").toString(), "2");

    // A second run replaces the rows instead of adding others.
    TFrmCadFonteConta outra(*dm_);
    // A new form is needed because the first one closed itself.
    outra.show();
    outra.EdImportar->setText(pasta());
    outra.EdEntidade->setText("1");
    // No answer is queued for the account type: the first run made the register agree with the
    // file, so the question does not come back.
    outra.BtnImportar->click();
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_DESCON_FR").toInt(), 4);
}

// Hand-edited files through the screen, over two earlier rows: every record is read whatever the
// line endings, with or without the trailer; a file with no record, or a line cut short, is
// refused naming it and the earlier rows stay.
TEST_F(FonteContaTest, HandEditedFilesImportEveryRecordOrAreRefusedAndChangeNothing) {
    // The lines have 96 characters each, so the short line is the one case refused for its length.
    const QByteArray cabecalho = (QStringLiteral("10") + QString(94, '0')).toLatin1();
    const QByteArray primeira =
        ctb("02", "01", "001", "1234", "000000012345", "6", "01", "101000", "00000000000200,00").toLatin1();
    const QByteArray ultima =
        ctb("02", "01", "001", "1234", "000000012345", "6", "01", "100000", "00000000001000,50").toLatin1();
    const QByteArray trailer = (QStringLiteral("99") + QString(88, ' ') + "000004").toLatin1();
    // Puts the chosen ending after each line, the last included.
    const auto arquivo = [](const QList<QByteArray>& l, const char* fim) {
        QByteArray r;
        for (const QByteArray& linha : l) r += linha + fim;
        return r;
    };
    const std::vector<QStringList> anteriores = {{"123456", "100000", "1.00"}, {"777770", "102000", "5.00"}};
    // Account 777770 is not in these files and keeps its 5.00: this import replaces the rows that
    // the file names and leaves the others. For 123456 the source 100000 goes from 1.00 to
    // 1000.50, and 101000 is new.
    const std::vector<QStringList> importadas = {
        {"123456", "100000", "1000.50"}, {"123456", "101000", "200.00"}, {"777770", "102000", "5.00"}};
    const QString terminado =
        QStringLiteral("Processo Terminado!\r\rRegistros lidos: 2\rImportados: 2\rDeixados de fora: 0");
    const QString semTrailer =
        terminado +
        QStringLiteral("\r\rO arquivo não tem a linha final \"99\": confira se ele veio inteiro.");
    const QString erro = QStringLiteral("Erro ao fazer a Importação. \rErro: ");
    const QString vazio =
        erro + QStringLiteral("O arquivo \"") + QDir::toNativeSeparators(pasta() + ArquivoCtb) +
        QStringLiteral(
            "\" não tem nenhum registro de conta (tipo 11): nada foi importado. Confira se é "
            "o arquivo certo.");
    // gravadas refers to one of the two lists above, which live as long as the cases do. The
    // refused files expect the earlier rows and the accepted ones the merged list.
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QString caixa;
        const std::vector<QStringList>& gravadas;  // CONTA, FONTEREC, SALDOINICIAL afterwards
    } casos[] = {
        {"empty", QByteArray(), vazio, anteriores},
        {"trailer only", arquivo({trailer}, "\r\n"), vazio, anteriores},
        {"header and trailer", arquivo({cabecalho, trailer}, "\n"), vazio, anteriores},
        {"CR LF", arquivo({cabecalho, primeira, ultima, trailer}, "\r\n"), terminado, importadas},
        {"LF", arquivo({cabecalho, primeira, ultima, trailer}, "\n"), terminado, importadas},
        {"no trailer", arquivo({cabecalho, primeira, ultima}, "\r\n"), semTrailer, importadas},
        {"blank last line", arquivo({cabecalho, primeira, ultima, trailer}, "\r\n") + "\r\n", terminado,
         importadas},
        {"short last line", arquivo({cabecalho, primeira, ultima.left(80)}, "\r\n"),
         erro +
             QStringLiteral("Linha 3: a linha tem 80 caracteres e as do arquivo CTB têm 96. O arquivo parece "
                            "cortado ou alterado: copie-o de novo e importe de novo."),
         anteriores},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both earlier rows are written again before each case, since an accepted file changes the
        // first and adds another.
        owner().execute("DELETE FROM KAVRO_DESCON_FR");
        owner().execute(
            "INSERT INTO KAVRO_DESCON_FR (CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL) VALUES "
            "('123456', '100000', '02', '01', 1)");
        owner().execute(
            "INSERT INTO KAVRO_DESCON_FR (CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL) VALUES "
            "('777770', '102000', '03', '01', 5)");
        gravaBytes(ArquivoCtb, c.bytes);
        TFrmCadFonteConta form(*dm_);
        form.show();
        form.EdImportar->setText(pasta());
        form.EdEntidade->setText("1");
        dialogs.clear();
        form.BtnImportar->click();
        // One box, the closing message or the error: this screen asks nothing before importing,
        // and these lines agree with the account's type.
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, c.caixa);
        EXPECT_EQ(
            linhas("SELECT CONTA, FONTEREC, SALDOINICIAL FROM KAVRO_DESCON_FR ORDER BY CONTA, FONTEREC"),
            c.gravadas);
        EXPECT_FALSE(dm_->Conexao.inTransaction());
    }
}

// A line repeated further on (same account, source, organ and unit) gives way to the later one and
// is counted as left out; a balance larger than the column holds refuses the file naming the line.
TEST_F(FonteContaTest, ARepeatedLineGivesWayAndABalanceTooLargeIsRefused) {
    const QString trailer = QStringLiteral("99") + QString(94, ' ');
    // Both lines have the same account, source, organ and unit and differ in the balance, 10 and
    // 20.
    grava(
        ArquivoCtb,
        {ctb("02", "01", "001", "1234", "000000012345", "6", "01", "100000", "00000000000010,00"),
         ctb("02", "01", "001", "1234", "000000012345", "6", "01", "100000", "00000000000020,00"), trailer});
    TFrmCadFonteConta form(*dm_);
    form.show();
    form.EdImportar->setText(pasta());
    form.EdEntidade->setText("1");
    form.BtnImportar->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(
        dialogs.last().text,
        "Processo Terminado!\r\rRegistros lidos: 2\rImportados: 1\rDeixados de fora: 1\r"
        "- repetido mais adiante no arquivo, com a mesma conta, fonte, órgão e unidade (vale o último): 1 "
        "(linha 1)");
    EXPECT_EQ(linhas("SELECT CONTA, FONTEREC, SALDOINICIAL FROM KAVRO_DESCON_FR"),
              (std::vector<QStringList>{{"123456", "100000", "20.00"}}));

    // SALDOINICIAL is NUMERIC(15,2): 13 digits before the comma; the file's field has room for 14.
    grava(
        ArquivoCtb,
        {ctb("02", "01", "001", "1234", "000000012345", "6", "01", "101000", "00000000000030,00"),
         ctb("02", "01", "001", "1234", "000000012345", "6", "01", "100000", "12345678901234,56"), trailer});
    // The first form closed after its import, so the second file needs another. The stored 20.00
    // serves as the earlier state that a refusal must keep.
    TFrmCadFonteConta outra(*dm_);
    outra.show();
    outra.EdImportar->setText(pasta());
    outra.EdEntidade->setText("1");
    dialogs.clear();
    outra.BtnImportar->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(
        dialogs.last().text,
        "Erro ao fazer a Importação. \rErro: Linha 2: o campo \"Saldo Final\" (posições 74 a 90) tem "
        "12.345.678.901.234,56, que não cabe no campo \"Saldo Inicial\": o maior valor que ele guarda é "
        "9.999.999.999.999,99. Confira o arquivo.");
    EXPECT_EQ(linhas("SELECT CONTA, FONTEREC, SALDOINICIAL FROM KAVRO_DESCON_FR"),
              (std::vector<QStringList>{{"123456", "100000", "20.00"}}));
}

// A text of the file whose accent an editor put apart from its letter ("JOSE" + U+0301) is read in
// its place and stored composed, as the letter it shows.
TEST_F(FonteContaTest, AnAccentApartFromItsLetterIsStoredComposed) {
    // Seven UTF-16 units for a field of six: J, O, S, E, the separate accent, 0 and 1. Once the
    // accent joins its letter, "JOSÉ01" has the right width.
    const QString fonte = QStringLiteral("JOSE\u0301") + "01";
    QString linha = ctb("02", "01", "001", "1234", "000000012345", "6", "01", "100000", "00000000000010,00");
    linha.replace(28, 6, fonte);
    // The line is one unit longer than the 96 of the layout until it is composed. A reader that
    // measured or cut it before composing would refuse it or shift the fields after the source.
    ASSERT_EQ(linha.size(), 97);
    grava(ArquivoCtb, {linha, QStringLiteral("99") + QString(94, ' ')});
    TFrmCadFonteConta form(*dm_);
    form.show();
    form.EdImportar->setText(pasta());
    form.EdEntidade->setText("1");
    form.BtnImportar->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().text,
              "Processo Terminado!\r\rRegistros lidos: 1\rImportados: 1\rDeixados de fora: 0");
    // The balance 10.00 shows that the fields after the accent were read in their place. The
    // source is not 100000, so the row also gets a first transfer with that source.
    EXPECT_EQ(linhas("SELECT CONTA, FONTEREC, CODORGAO, SALDOINICIAL, FRTRANSF1 FROM KAVRO_DESCON_FR"),
              (std::vector<QStringList>{{"123456", QStringLiteral("JOSÉ01"), "02", "10.00", "100000"}}));
}

// These checks come before the file is read, and failing one leaves the screen open for a
// correction; an import that fails later closes it.
TEST_F(FonteContaTest, ImportChecksItsInputsFirstAndKeepsTheScreenOpen) {
    owner().execute(
        "INSERT INTO KAVRO_DESCON_FR (CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL) VALUES "
        "('123456', '100000', '02', '01', 1)");
    grava(ArquivoCtb, arquivo());
    // A folder that does not exist, a blank entity and an entity that is not registered. The other
    // input is good in each case, so the message can have one cause.
    struct Caso {
        QString pasta;
        const char* entidade;
        const char* mensagem;
    } casos[] = {
        {pasta() + "outra/", "1", "Arquivo não foi encontrado! Verifique!"},
        {pasta(), "", "Entidade não foi informado! Verifique!"},
        {pasta(), "9", "Entidade não cadastrada! Verifique!"},
    };
    for (const Caso& c : casos) {
        TFrmCadFonteConta form(*dm_);
        form.show();
        dialogs.clear();
        form.EdImportar->setText(c.pasta);
        form.EdEntidade->setText(c.entidade);
        form.BtnImportar->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(form.isVisible());
    }
    // The single row is the one inserted at the start of the test.
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM KAVRO_DESCON_FR").toInt(), 1);
}

// A line that cannot be read, or a row the database refuses in the final apply: nothing of the
// import is written (the old balances and the account types stay), the error is shown and
// "Processo Terminado!" is not.
TEST_F(FonteContaTest, AFailedImportWritesNothingAndSaysWhatFailed) {
    owner().execute(
        "INSERT INTO KAVRO_DESCON_FR (CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL) VALUES "
        "('123456', '100000', '02', '01', 1)");
    owner().execute("CREATE EXCEPTION E_TESTE_RECUSA 'saldo recusado'");
    // The trigger refuses account 777770 alone, so rows of 123456 can be accepted before the
    // failure. That makes the test show an undo and not merely an import that never started.
    owner().execute(
        "CREATE TRIGGER TESTE_RECUSA FOR KAVRO_DESCON_FR BEFORE INSERT AS BEGIN "
        "IF (NEW.CONTA = '777770') THEN EXCEPTION E_TESTE_RECUSA; END");
    QStringList comLinhaRuim = arquivo();
    // Index 2 puts the line third, after the header and a good record, which is the number the
    // message must give. The bank "0A1" is not a number, and the line keeps its 96 characters.
    comLinhaRuim.insert(
        2, ctb("02", "01", "0A1", "1234", "000000012345", "6", "01", "100000", "00000000000001,00"));
    struct Caso {
        const char* nome;
        QStringList linhas;
        const char* texto;
    } casos[] = {
        {"bad line", comLinhaRuim, "Linha 3: "},
        {"refused row", arquivo(), "saldo recusado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        grava(ArquivoCtb, c.linhas);
        TFrmCadFonteConta form(*dm_);
        form.show();
        form.EdImportar->setText(pasta());
        form.EdEntidade->setText("1");
        dialogs.clear();
        // The file is read first: only a readable one asks about the account type of 777770.
        if (c.linhas == arquivo()) dialogs.answer(ui::mrYes);
        form.BtnImportar->click();
        // No answer may be left over: the question about the account type was asked exactly when
        // one was queued. The bad line shows up before any question.
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
        EXPECT_TRUE(dialogs.last().text.startsWith("Erro ao fazer a Importação. \rErro: "))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(dialogs.last().text.contains(c.texto)) << dialogs.last().text.toStdString();
        EXPECT_FALSE(textosMostrados().contains("Processo Terminado!"));
        // Once the import has started the screen closes even when it fails, unlike after a refused
        // folder or entity.
        EXPECT_FALSE(form.isVisible());
        // The old balance 1.00 is back, although the refused file also had a new one for the same
        // account and source.
        EXPECT_EQ(linhas("SELECT CONTA, FONTEREC, SALDOINICIAL FROM KAVRO_DESCON_FR"),
                  (std::vector<QStringList>{{"123456", "100000", "1.00"}}));
        // The user agreed to change this type to 2; finding 1 shows that the change is undone
        // together with the balances.
        EXPECT_EQ(owner().scalar("SELECT CLASSPI FROM DESCON WHERE CONTA = '777770'").toString(), "1");
        EXPECT_FALSE(dm_->Conexao.inTransaction());
    }
}

// The first two saves are refused one field at a time, account and then source, and the same
// pending row is completed as the test goes on.
TEST_F(FonteContaTest, ByHandRequiredFieldsAccountLabelAndSecondTransferProposal) {
    TFrmCadFonteConta form(*dm_);
    form.show();
    form.BtnIncluir->click();
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Campo Conta Obrigatório!");
    form.DbConta->setText("123456");
    // The exit handler is called directly because setText() moves no focus. It looks up the code
    // typed and shows the account number, 12345-6, in the label.
    form.DbContaExit();
    EXPECT_EQ(form.LbConta->text(), "12345-6");
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Campo Fonte de Recurso Obrigatório!");

    form.DbFonteRec->setText("100000");
    form.DbCodOrgao->setText("02");
    form.DbCodUnid->setText("01");
    form.DbSaldoInicial->setText("1000,50");
    form.DbSaldoTransf1->setText("300");
    // 0 with a transfer field empty stays 0; with all three filled it takes the rest.
    form.DbFrTransf2->setText("102000");
    form.DbOrgTransf2->setText("02");
    form.DbSaldoTransf2->setText("0");
    form.DbSaldoTransf2Exit();
    EXPECT_EQ(form.DbSaldoTransf2->text(), "0");
    form.DbUniTransf2->setText("01");
    form.DbSaldoTransf2Exit();
    // The rest is the opening balance less the first transfer: 1000,50 - 300 = 700,50.
    EXPECT_EQ(form.DbSaldoTransf2->text(), "700,50");
    dialogs.clear();
    form.BtnConfirma->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    // The proposed amount is stored as if it had been typed.
    EXPECT_EQ(
        linhas("SELECT CONTA, SALDOINICIAL, SALDOTRANSF1, FRTRANSF2, SALDOTRANSF2 FROM KAVRO_DESCON_FR"),
        (std::vector<QStringList>{{"123456", "1000.50", "300.00", "102000", "700.50"}}));
}

// "Saldo Inicial" typed as a clerk writes it: the dot groups thousands; a text with more decimals
// than the column keeps, or without one clear reading, is refused in one box naming the field,
// the form stays in edit mode with the text kept and nothing is stored.
TEST_F(FonteContaTest, TypedAmountsAreStoredAsMeantOrRefusedWithWhy) {
    owner().execute(
        "INSERT INTO KAVRO_DESCON_FR (CONTA, FONTEREC, CODORGAO, CODUNID, SALDOINICIAL) VALUES "
        "('123456', '100000', '02', '01', 7.25)");
    struct Caso {
        const char* digitado;
        const char* gravado;  // nullptr: refused with `caixa`
        const char* caixa;
    };
    // A dot followed by three digits groups thousands, so "1.500" is 1500. In "1234.56" the single
    // dot has two digits after it and is read as the decimal mark. "1.50.000" has a group of two
    // digits and fits neither reading.
    const Caso casos[] = {
        {"1.500", "1500.00", nullptr},
        {"1.234.567,89", "1234567.89", nullptr},
        {"1234.56", "1234.56", nullptr},
        {"0,5", "0.50", nullptr},
        {"1.234,567", nullptr,
         "O campo \"Saldo Inicial\" não aceita \"1.234,567\": use no máximo 2 casas decimais, como "
         "1.234,57."},
        {"12a", nullptr, "O campo \"Saldo Inicial\" não aceita \"12a\": digite um valor como 1.500,00."},
        {"1.50.000", nullptr,
         "O campo \"Saldo Inicial\" não aceita \"1.50.000\": digite um valor como 1.500,00."},
    };
    TFrmCadFonteConta form(*dm_);
    form.show();
    // The window is made active so that the focus changes below take effect and focusWidget() can
    // be compared.
    QApplication::setActiveWindow(&form);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        // The stored value goes back to 7.25 directly in the table, so the dataset is closed and
        // opened to read it; otherwise the next edit would start from the amount saved by the
        // previous case.
        owner().execute("UPDATE KAVRO_DESCON_FR SET SALDOINICIAL = 7.25");
        form.Dados().close();
        form.Dados().open();
        dialogs.clear();
        form.BtnAlterar->click();
        form.DbSaldoInicial->setFocus();
        form.DbSaldoInicial->selectAll();
        // The text is typed key by key over the selection, as a user would replace the amount, so
        // the edit's own handling of keys is part of the test.
        QTest::keyClicks(form.DbSaldoInicial, QString::fromUtf8(c.digitado));
        // Leaves the amount before saving, so whatever the field does on losing the focus happens
        // before Confirmar.
        form.DbFonteRec->setFocus();
        form.BtnConfirma->click();
        if (c.gravado) {
            EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
            EXPECT_FALSE(form.emEdicao());
            EXPECT_EQ(linhas("SELECT SALDOINICIAL FROM KAVRO_DESCON_FR"),
                      (std::vector<QStringList>{{QString::fromLatin1(c.gravado)}}));
            continue;
        }
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.caixa));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        EXPECT_TRUE(form.emEdicao());
        EXPECT_EQ(form.Dados().state(), ds::DatasetState::Edit);
        // The text stays exactly as typed and the focus comes back to it, so the user corrects the
        // amount instead of writing it again.
        EXPECT_EQ(form.DbSaldoInicial->text(), QString::fromUtf8(c.digitado));
        EXPECT_EQ(QApplication::focusWidget(), form.DbSaldoInicial);
        EXPECT_FALSE(dm_->Conexao.inTransaction());
        EXPECT_EQ(linhas("SELECT SALDOINICIAL FROM KAVRO_DESCON_FR"), (std::vector<QStringList>{{"7.25"}}));
        // Cancels the refused edit, so the next Alterar starts from browse mode.
        form.BtnFechar->click();
    }

    // The second transfer's proposal reads the amounts as typed too.
    form.BtnAlterar->click();
    form.DbSaldoInicial->setText("1.500");
    form.DbSaldoTransf1->setText("300,25");
    form.DbFrTransf2->setText("102000");
    form.DbOrgTransf2->setText("02");
    form.DbUniTransf2->setText("01");
    form.DbSaldoTransf2->setText("0");
    form.DbSaldoTransf2Exit();
    // 1500 - 300,25 = 1199,75. If the dot of "1.500" were read as a decimal mark, the proposal
    // would be negative.
    EXPECT_EQ(form.DbSaldoTransf2->text(), "1199,75");
}

// ---------------------------------------------------------------- bank balance check

TEST(NormalizaContaCtb, PutsAnAccountInTheFormOfTheFile) {
    // Types 3, 4 and 5 keep bank, agency and account as given, without padding the account, and
    // take a fixed-looking digit equal to the one their bank repeats. Other types lose their
    // separators, and the last digit becomes the check digit: "12345-6" gives 000000012345 and 6.
    // Bank and agency are padded or cut to three and four digits, so "1" becomes 001, "0011"
    // becomes 001 and "123456" becomes 1234.
    struct Caso {
        const char* tipo;
        const char* conta;
        const char* agencia;
        const char* banco;
        ContaCtb esperado;
    } casos[] = {
        {"3", "999999999999", "9999", "999", {"03", "999", "9999", "999999999999", "9"}},
        {"4", "BALCO1", "8888", "888", {"04", "888", "8888", "BALCO1", "8"}},
        {"5", "BALCO2", "7777", "777", {"05", "777", "7777", "BALCO2", "7"}},
        {"1", "12345-6", "12-34X", "1", {"01", "001", "1234", "000000012345", "6"}},
        {"2", "98765 4 ", "123456", "0011", {"02", "001", "1234", "000000098765", "4"}},
        // A type of two characters matches none of types 3, 4 and 5.
        {"03", "4321", "1", "1", {"03", "001", "0001", "000000000432", "1"}},
    };
    for (const Caso& c : casos) {
        const ContaCtb r = Normaliza_Conta_Ctb(c.tipo, c.conta, c.agencia, c.banco);
        EXPECT_EQ(QStringList({r.tipo, r.banco, r.agencia, r.conta, r.dv}),
                  QStringList({c.esperado.tipo, c.esperado.banco, c.esperado.agencia, c.esperado.conta,
                               c.esperado.dv}))
            << c.conta;
    }
}

// Uses the same accounts as the import tests. The check lists file lines and accounts together: a
// pair that matches shares a row, and the others have one half empty.
class VerificarContaTest : public FonteContaTest {
  protected:
    // (file half, account half) of every row: bank+agency+account+dv+type+source and CONTA.
    std::vector<std::pair<QString, QString>> grade(ds::ClientDataset& d) {
        // The rows are sorted because the comparison is about their content and not their order in
        // the grid. Values are trimmed so that padded columns do not matter. A file line without
        // an account gives "/" as its second half, since the slash is always added.
        std::vector<std::pair<QString, QString>> r;
        for (d.first(); !d.eof(); d.next()) {
            QString esquerda, direita;
            for (const char* c : {"BANCO1", "AGENCIA1", "CONTACORRENTE1", "DV1", "TIPOCONTA1", "FR1"})
                esquerda += d.fieldByName(c).asString().trimmed();
            for (const char* c : {"BANCO2", "AGENCIA2", "CONTACORRENTE2", "DV2", "TIPOCONTA2", "FR2"})
                direita += d.fieldByName(c).asString().trimmed();
            r.push_back({esquerda, direita + "/" + d.fieldByName("CONTA").asString().trimmed()});
        }
        std::sort(r.begin(), r.end());
        return r;
    }
};

TEST_F(VerificarContaTest, PutsFileLinesAndAccountsSideBySide) {
    // The name is in lower case here, so the file must be found in any letter case. The second
    // record has a zero balance, which the import leaves out but this check still shows.
    grava("ctb1213.txt",
          {QStringLiteral("10") + QString(94, '0'),
           ctb("02", "01", "001", "1234", "000000012345", "6", "01", "100000", "00000000001000,50"),
           ctb("02", "01", "001", "1234", "000000012345", "6", "01", "101000",
               SaldoZero.toLatin1().constData()),
           ctb("02", "01", "999", "9999", "999999999999", "9", "03", "100000", "00000000000005,00"),
           QStringLiteral("99") + QString(88, ' ') + "000005"});
    TFrmVerificarContaCorrente form(*dm_);
    form.show();
    ASSERT_EQ(form.ComboTipoENT->count(), 2);
    EXPECT_EQ(form.ComboTipoENT->currentIndex(), 0);
    // The folder dialog is replaced so that the button can be clicked without waiting for a user.
    form.escolhePasta = [this](const QString&) { return pasta(); };
    form.sb->click();
    EXPECT_EQ(form.edtLocal->text(), pasta());
    form.BtnVerificar->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();

    // Builds one half of a row for bank 001, agency 1234 and type 01, the values that the ordinary
    // accounts share.
    auto k = [](const char* conta, const char* dv, const char* fonte) {
        return QStringLiteral("0011234") + conta + dv + "01" + fonte;
    };
    // The cash account CX has no number of its own; as type 3 it is compared under this fixed key,
    // which the third record of the file carries too.
    const QString caixa = QStringLiteral("999") + "9999" + "999999999999" + "9" + "03" + "100000";
    // In this check the number and digit come from the account code: 555551 and 555552 give 55555
    // with digits 1 and 2, so they are distinct here although the import finds them ambiguous. The
    // closed account 999999 is listed as well. The account of entity 2 is absent.
    std::vector<std::pair<QString, QString>> esperado = {
        {"", k("000000055555", "1", "100000") + "/555551"},
        {"", k("000000055555", "2", "100000") + "/555552"},
        {"", k("000000077777", "0", "102000") + "/777770"},
        {"", k("000000099999", "9", "100000") + "/999999"},
        {k("000000012345", "6", "100000"), k("000000012345", "6", "100000") + "/123456"},
        {k("000000012345", "6", "101000"), "/"},
        {caixa, caixa + "/CX"},
    };
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(grade(form.CdsTemp1()), esperado);
    ds::ClientDataset& d = form.CdsTemp1();
    ASSERT_TRUE(d.locate("CONTA", "123456"));
    // The first argument is the unscaled number: 100050 with two decimals is 1000.50, from the
    // file, and 725 is the 7.25 of the register.
    EXPECT_EQ(d.fieldByName("SALDOFINAL").asDecimal(), db::Decimal(100050, 2));
    EXPECT_EQ(d.fieldByName("SALDOINICIAL").asDecimal(), db::Decimal(725, 2));

    // A record is known by its type, not by its place: a file without its trailer shows its last line.
    grava("ctb1213.txt",
          {ctb("02", "01", "001", "1234", "000000012345", "6", "01", "101000", "00000000000001,00"),
           ctb("02", "01", "001", "1234", "000000012345", "6", "01", "102000", "00000000000009,00")});
    form.BtnVerificar->click();
    EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
    // Six accounts of entity 1 plus two file lines that match none of them, since account 123456
    // is registered with source 100000 and the file has 101000 and 102000.
    EXPECT_EQ(form.CdsTemp1().recordCount(), 8);
    ASSERT_TRUE(d.locate("FR1", "102000"));
    EXPECT_EQ(d.fieldByName("SALDOFINAL").asDecimal(), db::Decimal(900, 2));

    // A line cut short is named, and the grid is not filled with half a file.
    grava(
        "ctb1213.txt",
        {ctb("02", "01", "001", "1234", "000000012345", "6", "01", "101000", "00000000000001,00").left(90)});
    // The check is called without the button so that the exception itself can be seen. The line
    // has 90 of its 96 characters, its balance whole but its sequence number missing.
    EXPECT_THROW(form.Verificacao.Verifica(1, pasta()), std::runtime_error);

    // Without the file the accounts are still listed, after one warning.
    QFile::remove(pasta() + "ctb1213.txt");
    form.BtnVerificar->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, msg::SemArquivoVerificacao);
    // The six accounts of entity 1, with nothing from a file beside them.
    EXPECT_EQ(form.CdsTemp1().recordCount(), 6);
}

TEST_F(VerificarContaTest, CourtColumnsDescribeTheAccountWhenTheSettingSaysSo) {
    // The setting decides which columns describe an account. Account 123456 gets the court's
    // columns filled in, and 777770 is left without them to show what an empty one gives.
    owner().execute("UPDATE CADCLI SET CONTATCE = 'S'");
    owner().execute(
        "UPDATE DESCON SET AGENCIA_XML = '4321', CONTA_XML = '00012345', DV_CONTA_XML = 'X' "
        "WHERE CONTA = '123456'");
    const QString sql = Sql_Conta_Corrente_Verifica("A", "S");
    // The fragment ends with a comma so that it can be put before other columns; the constant 1
    // closes the list.
    const auto rows = owner().queryAll("SELECT " + sql +
                                       " 1 FROM DESCON A WHERE A.CONTA IN ('123456', '777770') "
                                       "ORDER BY A.CONTA");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toString(), "4321");
    // The account and its check digit come joined in one column, and the digit may be a letter.
    EXPECT_EQ(rows[0][2].toString(), "00012345X");
    // Without the court's columns the result is zeros of the full width, four for the agency and
    // twelve for the account, and not the ordinary number of the account.
    EXPECT_EQ(rows[1][1].toString(), "0000");
    EXPECT_EQ(rows[1][2].toString(), "000000000000");
}

}  // namespace
