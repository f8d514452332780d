/*
 * Checks three monthly forms (annex IV, annex VI and the cash-count statement) from their small
 * text helpers up to the printed pages. The helper tests need no database, while the form tests
 * share one hand-made data set, written before each test, with March 2025 as the selected month. A
 * form test adjusts the entity, month, vínculo or dialog answer, runs a form by its registered
 * name, and compares the captured texts with totals worked out from the inserted rows. The rows
 * are placed just before, inside and after March and across two entities, so a wrong date or
 * entity filter changes a printed amount. Changing one row therefore shifts the expected values of
 * several tests.
 */
#include "reports/anexos_mensais_outros.h"

#include "data/suite_settings.h"
#include "platform/report/report_template.h"
#include "relatorios_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// ---- rules without a database

TEST(TituloFuncional, AcaoOuProjetoAtividadePeloCodigo) {
    // The last group of the code decides: "0000" selects the project title, which is the third
    // argument, while "0005" or a code with only four groups selects the action title, which is
    // the second.
    const struct {
        const char* cfpro;
        const char* esperado;
    } casos[] = {
        {"04.122.0001.2001.0000", "PROJETO"},
        {"04.122.0001.2001.0005", "ACAO"},
        {"04.122.0001.2001", "ACAO"},  // no action part
    };
    // The code is streamed into the failure message, since all cases share one assertion and would
    // otherwise be hard to tell apart.
    for (const auto& c : casos)
        EXPECT_EQ(
            TituloFuncional(QString::fromLatin1(c.cfpro), QStringLiteral("ACAO"), QStringLiteral("PROJETO")),
            QString::fromLatin1(c.esperado))
            << c.cfpro;
}

TEST(MarcadoresTermo, PreencheAnoMesENome) {
    const QString ano = QStringLiteral("2025");
    const QString mes = QStringLiteral("JANEIRO");
    const QString nome = QStringLiteral("Caixa");
    // A marker runs from "<" to ">" or, without a closing bracket, to the end of the text. Names
    // other than mes, ano and nome are removed together with their brackets, so "1 < 2" loses
    // everything from the "<" on, but "fim <ano" still gets its year.
    const struct {
        QString texto, esperado;
    } casos[] = {
        {QStringLiteral("sem marcadores, 1 < 2"), QStringLiteral("sem marcadores, 1 ")},  // "<" to the end
        {QStringLiteral("texto simples"), QStringLiteral("texto simples")},
        {QStringLiteral("de <mes> de <ano> (<nome>)"), QStringLiteral("de JANEIRO de 2025 (Caixa)")},
        {QStringLiteral("a<outro>b"), QStringLiteral("ab")},
        {QStringLiteral("<Ano>/<ano>"), QStringLiteral("/2025")},  // case-sensitive
        {QStringLiteral("<mes><ano>"), QStringLiteral("JANEIRO2025")},
        {QStringLiteral("fim <ano"), QStringLiteral("fim 2025")},  // the name ends with the text
    };
    for (const auto& c : casos)
        EXPECT_EQ(PreencheMarcadoresTermo(c.texto, ano, mes, nome), c.esperado) << c.texto.toStdString();
    // Runs the built-in wording through the same function, so a marker misspelled in that text
    // shows up here as a gap in the sentence.
    EXPECT_TRUE(
        PreencheMarcadoresTermo(TextoMemoTermo(), ano, mes, nome)
            .contains(QStringLiteral("designado Caixa, do período contábil de JANEIRO de 2025, tendo")));
}

TEST(MarcadoresTermo, SaldoComValorPorExtenso) {
    controls::TEvExtenso extenso;
    EXPECT_EQ(SaldoPorExtenso(db::Decimal::fromText(QStringLiteral("100.00")), extenso),
              QStringLiteral("R$100,00 (cem reais)"));
    // Kept in a variable so that the conversion has run before extenso.Text() is read on the next
    // line; that text must still hold the words of this same amount.
    const QString texto = SaldoPorExtenso(db::Decimal::fromText(QStringLiteral("1234.50")), extenso);
    EXPECT_EQ(texto, QStringLiteral("R$1.234,50 (") + extenso.Text() + QLatin1Char(')'));
    // Pins the cents part of the wording independently, because the comparison above takes its
    // words from the converter itself.
    EXPECT_TRUE(texto.endsWith(QStringLiteral("reais e cinquenta centavos)"))) << texto.toStdString();
    // Nothing in the cash: the words of zero are empty.
    EXPECT_EQ(SaldoPorExtenso(db::Decimal(), extenso), QStringLiteral("R$0,00 ()"));
}

// ---- the forms on a database

class MensaisOutrosTest : public DespachanteFixture {
  protected:
    // Writes all rows through the owner connection, then calls conecta() and sets the default
    // parameters. Tests change those parameters afterwards, so what is set here is the starting
    // point: both entities, March 2025.
    void SetUp() override {
        DespachanteFixture::SetUp();
        insereEntidades();
        db::Connection& c = owner();
        for (
            const char* sql : {
                "INSERT INTO TABPODER (PODER, NOME) VALUES ('01', 'EXECUTIVO')",
                "INSERT INTO TABPODER (PODER, NOME) VALUES ('02', 'LEGISLATIVO')",
                "INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('01', '002', 'SEC FAZENDA')",
                "INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('02', '001', 'CAMARA MUNICIPAL')",
                "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME) VALUES ('01', '002', '01', 'GABINETE')",
                "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME) VALUES ('02', '001', '01', 'PLENARIO')",
                "INSERT INTO TABPROJATIV (PROJATIV, NOME) VALUES ('2001', 'MANUTENCAO DA SECRETARIA')",
                "INSERT INTO TABACAO (PROJATIV, ACAO, NOME) VALUES ('2001', '0005', 'PAGAMENTO DE PESSOAL')",
                "INSERT INTO TABCATEC (CATEC, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, NOME) VALUES "
                "('33903000', '3', '3', '90', '30', '00', 'MATERIAL DE CONSUMO')",
                "INSERT INTO TABCATEC (CATEC, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, NOME) VALUES "
                "('33903900', '3', '3', '90', '39', '00', 'SERVICOS DE TERCEIROS')",
                "INSERT INTO DESFOR (CODIF, NOME) VALUES (7, 'PAPELARIA BOA')",
            })
            c.execute(sql);
        // Items: 10 and 11 of entity 1 (11 without appropriation, vínculo 002), 20 of entity 2,
        // 30 extra-budget.
        const char* item =
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, CFPRO, PROJATIV, ACAO, CATEC, "
            "CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, DOTAC, VINGRUPO, VINCODIGO) VALUES (%1, %2, "
            "'%3', "
            "'%4', '%5', '01', '%6', '%7', %8, '%9', '3', '3', '90', '%10', '00', %11, '%12', '001')";
        // The two numbers fill %1 and %2, the seven strings %3 to %9 and the last three %10 to
        // %12, so the argument order must follow the marker numbers. The action marker has no
        // quotes in the SQL: callers pass either NULL or a text with its own quotes, such as
        // "'0005'".
        auto insereItem = [&](int ficha, int empresa, const char* extra, const char* poder, const char* orgao,
                              const char* cfpro, const char* projativ, const char* acao, const char* catec,
                              const char* elemento, const char* dotac, const char* vingrupo) {
            c.execute(QString::fromLatin1(item)
                          .arg(ficha)
                          .arg(empresa)
                          .arg(QString::fromLatin1(extra), QString::fromLatin1(poder),
                               QString::fromLatin1(orgao), QString::fromLatin1(cfpro),
                               QString::fromLatin1(projativ), QString::fromLatin1(acao),
                               QString::fromLatin1(catec))
                          .arg(QString::fromLatin1(elemento), QString::fromLatin1(dotac),
                               QString::fromLatin1(vingrupo)));
        };
        insereItem(10, 1, "N", "01", "002", "04.122.0001.2001.0000", "2001", "NULL", "33903000", "30", "1000",
                   "001");
        // With an appropriation of 0, the later change of 300 on this item is expected in the
        // special credit column, whereas the changes of item 10 are added to its appropriation.
        insereItem(11, 1, "N", "01", "002", "04.122.0001.2001.0005", "2001", "'0005'", "33903900", "39", "0",
                   "002");
        // The only budget item of entity 2 and of power 02, so filtering by entity also removes or
        // keeps a whole power group.
        insereItem(20, 2, "N", "02", "001", "01.031.0001.2002.0000", "2002", "NULL", "33903000", "30", "500",
                   "001");
        // Marked EXTRA "S" and without a functional code: its commitment of 77 must stay out of
        // annex IV and reach annex VI only in the separate extra report.
        insereItem(30, 1, "S", "01", "002", "", "2001", "NULL", "33903000", "30", "0", "001");

        const char* emp =
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF, PROC, VINGRUPO, VINCODIGO) "
            "VALUES (%1, %2, %1, 'OR', '%3', %4, %5, 'P-%1', '%6', '001')";
        // The key also serves as the commitment number and as part of the process text, which is
        // why tests look for "000002" or "000009". The creditor is unquoted, so NULL can be
        // passed.
        auto empenho = [&](int pk, int ficha, const char* data, const char* valor, const char* credor,
                           const char* vingrupo) {
            c.execute(QString::fromLatin1(emp).arg(pk).arg(ficha).arg(
                QString::fromLatin1(data), QString::fromLatin1(valor), QString::fromLatin1(credor),
                QString::fromLatin1(vingrupo)));
        };
        // Item 10 gets one commitment before, one in and one after March. For March that gives 250
        // in the month and 350 to date; the 70 of April must not count.
        empenho(1, 10, "2025-02-15", "100.00", "7", "001");
        empenho(2, 10, "2025-03-10", "250.00", "7", "001");
        empenho(3, 10, "2025-04-02", "70.00", "7", "001");
        empenho(4, 11, "2025-03-12", "120.00", "7", "002");
        // Belongs to vínculo 001 although its item is 002. This separates the vínculo of the
        // commitment from that of the item in the filter test.
        empenho(5, 11, "2025-03-15", "30.00", "7", "001");
        // Has no creditor, so a query that demanded a matching creditor row would lose this
        // commitment and its payment of 40.
        empenho(6, 20, "2025-03-05", "40.00", "NULL", "001");
        empenho(9, 30, "2025-03-01", "77.00", "7", "001");

        const char* alt =
            "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR, DECRETO, IE) VALUES (%1, %2, '%3', %4, 1, 2)";
        // Up to March the changes of item 10 add up to 200 - 50 = 150, giving 1000 + 150 = 1150.
        // The 999 of April is large enough to be noticed if the date limit slips.
        c.execute(QString::fromLatin1(alt).arg(1).arg(10).arg("2025-02-10").arg("200.00"));
        c.execute(QString::fromLatin1(alt).arg(2).arg(10).arg("2025-03-20").arg("-50.00"));
        c.execute(QString::fromLatin1(alt).arg(3).arg(10).arg("2025-04-05").arg("999.00"));
        c.execute(QString::fromLatin1(alt).arg(4).arg(11).arg("2025-03-01").arg("300.00"));

        const char* pag = "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (%1, %2, '%3', %4)";
        c.execute(QString::fromLatin1(pag).arg(1).arg(1).arg("2025-02-20").arg("100.00"));
        // Commitment 2 is paid in two parts within March, 200 + 25 = 225, to check that its number
        // prints once while both amounts reach the total.
        c.execute(QString::fromLatin1(pag).arg(2).arg(1).arg("2025-03-20").arg("200.00"));
        c.execute(QString::fromLatin1(pag).arg(2).arg(2).arg("2025-03-28").arg("25.00"));
        c.execute(QString::fromLatin1(pag).arg(6).arg(1).arg("2025-03-25").arg("40.00"));
        c.execute(QString::fromLatin1(pag).arg(9).arg(1).arg("2025-03-18").arg("77.00"));

        // Cash accounts (3111...) of both entities and a bank account.
        c.execute("INSERT INTO DESCON (CONTA, EMPRESA, BALCO) VALUES ('1001', 1, '311101')");
        c.execute("INSERT INTO DESCON (CONTA, EMPRESA, BALCO) VALUES ('1002', 2, '311102')");
        // Its BALCO does not begin with 3111, so the 5000 booked on it in March must not enter the
        // cash balance.
        c.execute("INSERT INTO DESCON (CONTA, EMPRESA, BALCO) VALUES ('2001', 1, '321101')");
        const char* cx =
            "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (%1, '%2', '%3', %4, %5)";
        // CREDI raises the balance and DEBIT lowers it. Account 1001 stands at 1500.00 at the end
        // of January and at 1234.50 at the end of March; the debit is dated on the 31st to prove
        // that the last day of the month counts.
        c.execute(QString::fromLatin1(cx).arg(1).arg("1001").arg("2025-01-10").arg("1500.00").arg("0"));
        c.execute(QString::fromLatin1(cx).arg(2).arg("1001").arg("2025-03-31").arg("0").arg("265.50"));
        c.execute(QString::fromLatin1(cx).arg(3).arg("1001").arg("2025-04-01").arg("1000.00").arg("0"));
        c.execute(QString::fromLatin1(cx).arg(4).arg("2001").arg("2025-03-01").arg("5000.00").arg("0"));
        c.execute(QString::fromLatin1(cx).arg(5).arg("1002").arg("2025-02-01").arg("100.00").arg("0"));

        conecta();
        // "0" takes in every entity, as the combined totals of annex IV and the statement show;
        // entidade() narrows it in single tests.
        p.CodEMP = QStringLiteral("0");
        p.vsDataAssinatura = QStringLiteral("31 de Março de 2025");
        p.RegiaoESQ = true;
        mes(3, "03 - MARÇO");
    }

    // Runs a registered form as the dispatcher does; the texts of every printed report.
    std::vector<QStringList> roda(const char* classe) {
        // The capture has to exist before the form runs, since it collects the pages printed
        // meanwhile. A name that cannot be run yields an empty list and leaves paginas as it was,
        // so callers assert the size before indexing.
        CapturaRelatorios captura(*dm_);
        if (!rodaRegistrado(classe, captura)) return {};
        std::vector<QStringList> r;
        for (const report::PageModel& m : captura.paginas()) {
            QStringList t;
            for (int i = 0; i < m.pageCount(); ++i) t << m.texts(i);
            r.push_back(t);
        }
        // Copied because the capture ends with this function, while the tests still need the page
        // models to look up positions.
        paginas = captura.paginas();
        return r;
    }

    // The texts of the band line that starts with `inicio` (first occurrence): the amounts
    // printed beside a caption or a group code.
    static QStringList linha(const report::PageModel& m, const QString& nomeElemento, int ocorrencia = 0) {
        // Finds the element by name, counting occurrences from 0, and gathers the texts whose top
        // edge lies within 0.5 of it. Only the first page is searched. If the element is missing
        // the list is empty, so the comparison fails instead of dereferencing null.
        const report::PageItem* ref = m.findText(0, nomeElemento, ocorrencia);
        QStringList r;
        if (!ref) return r;
        for (const report::PageItem* i : m.textItems(0))
            if (std::abs(i->rect.top() - ref->rect.top()) < 0.5) r << i->text;
        return r;
    }

    // Models of the latest successful roda(), with the same indexes as its result; the next run
    // replaces them, so check one run before starting another.
    std::vector<report::PageModel> paginas;
};

TEST_F(MensaisOutrosTest, MembrosRegistradosComOsNomesDasTabelas) {
    for (const char* c : {"TFrmMen_Anexo_IV", "TFrmMen_Anexo_VI", "TFrmMen_Termo"})
        EXPECT_TRUE(RegistroRelatoriosAnexos::instancia().existe(QString::fromLatin1(c))) << c;
}

// ---- annex IV

TEST_F(MensaisOutrosTest, AnexoIVCalculaOsValoresPorFichaEGrupo) {
    // The amounts on a line read: appropriation with its changes, special credit, sum of both,
    // committed in the month, committed to date, balance. For item 10 that is 1150, blank, 1150,
    // 250, 350 and 1150 - 350 = 800.
    const auto r = roda("TFrmMen_Anexo_IV");
    ASSERT_EQ(r.size(), 1u);
    const QStringList& t = r[0];
    const report::PageModel& m = paginas[0];
    EXPECT_TRUE(
        t.contains(QStringLiteral("TCE MS - ANEXO IV - COMPARATIVO DA DESPESA AUTORIZADA COM A REALIZADA")));
    EXPECT_TRUE(t.contains(QStringLiteral("MÊS/ANO: MARÇO DE 2025")));
    EXPECT_TRUE(t.contains(QStringLiteral("EXECUTIVO")));
    EXPECT_TRUE(t.contains(QStringLiteral("LEGISLATIVO")));
    EXPECT_TRUE(t.contains(QStringLiteral("SEC FAZENDA")));
    EXPECT_TRUE(t.contains(QStringLiteral("GABINETE")));
    // Functional titles: the project/activity for "0000", the action otherwise.
    EXPECT_TRUE(t.contains(QStringLiteral("MANUTENCAO DA SECRETARIA")));
    EXPECT_TRUE(t.contains(QStringLiteral("PAGAMENTO DE PESSOAL")));
    EXPECT_TRUE(t.contains(QStringLiteral("MATERIAL DE CONSUMO")));
    EXPECT_TRUE(t.contains(QStringLiteral("SERVICOS DE TERCEIROS")));
    EXPECT_FALSE(t.contains(QStringLiteral("Total Unidade")));  // hidden organ footer

    // Item 10: 1000 + changes up to March (200 - 50), committed 100 before and 250 in March.
    EXPECT_EQ(linha(m, QStringLiteral("ppCampoCATEC"), 0),
              (QStringList{QStringLiteral("33903000"), QStringLiteral("MATERIAL DE CONSUMO"),
                           QStringLiteral("1.150,00"), QString(), QStringLiteral("1.150,00"),
                           QStringLiteral("250,00"), QStringLiteral("350,00"), QStringLiteral("800,00")}));
    // Item 11: no appropriation, a special credit of 300, 150 committed in March.
    EXPECT_EQ(linha(m, QStringLiteral("ppCampoCATEC"), 1),
              (QStringList{QStringLiteral("33903900"), QStringLiteral("SERVICOS DE TERCEIROS"),
                           QStringLiteral("0,00"), QStringLiteral("300,00"), QStringLiteral("300,00"),
                           QStringLiteral("150,00"), QStringLiteral("150,00"), QStringLiteral("150,00")}));
    // Power 01 footer and the summary.
    EXPECT_EQ(linha(m, QStringLiteral("ppRotuloPODER"), 0),
              (QStringList{QStringLiteral("Total Orgão"), QStringLiteral("1.150,00"),
                           QStringLiteral("300,00"), QStringLiteral("1.450,00"), QStringLiteral("400,00"),
                           QStringLiteral("500,00"), QStringLiteral("950,00")}));
    // Adds item 20 of power 02 (500 authorized, 40 committed) to the footer of power 01: 1450 +
    // 500 = 1950 authorized, 500 + 40 = 540 committed, balance 1410.
    EXPECT_EQ(linha(m, QStringLiteral("ppRotuloTotal")),
              (QStringList{QStringLiteral("Total Orçamentário"), QStringLiteral("1.650,00"),
                           QStringLiteral("300,00"), QStringLiteral("1.950,00"), QStringLiteral("440,00"),
                           QStringLiteral("540,00"), QStringLiteral("1.410,00")}));
    EXPECT_LT(t.indexOf(QStringLiteral("EXECUTIVO")), t.indexOf(QStringLiteral("LEGISLATIVO")));
}

TEST_F(MensaisOutrosTest, AnexoIVFiltraEntidadeEVinculo) {
    entidade(2);
    auto r = roda("TFrmMen_Anexo_IV");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].contains(QStringLiteral("EXECUTIVO")));
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppRotuloTotal")),
              (QStringList{QStringLiteral("Total Orçamentário"), QStringLiteral("500,00"),
                           QStringLiteral("0,00"), QStringLiteral("500,00"), QStringLiteral("40,00"),
                           QStringLiteral("40,00"), QStringLiteral("460,00")}));

    // Vínculo 001: item 11 (vínculo 002) shows only its commitment of vínculo 001.
    p.CodEMP = QStringLiteral("0");
    // Together with CodEMP this undoes entidade(2), so the vínculo filter is tested over both
    // entities again.
    ctx.Escopo = 0;
    ctx.VinGrupo = QStringLiteral("001");
    r = roda("TFrmMen_Anexo_IV");
    ASSERT_EQ(r.size(), 1u);
    // The special credit of 300 goes away with the item's own vínculo 002, but commitment 5
    // remains. Nothing authorized against 30 committed gives a balance of -30, so negative
    // balances must print.
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppCampoCATEC"), 1),
              (QStringList{QStringLiteral("33903900"), QStringLiteral("SERVICOS DE TERCEIROS"),
                           QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00"),
                           QStringLiteral("30,00"), QStringLiteral("30,00"), QStringLiteral("-30,00")}));
    // Committed in March: 250 + 30 + 40 = 320. To date the 100 of February is added, 420, and 1650
    // - 420 leaves 1230.
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppRotuloTotal")),
              (QStringList{QStringLiteral("Total Orçamentário"), QStringLiteral("1.650,00"),
                           QStringLiteral("0,00"), QStringLiteral("1.650,00"), QStringLiteral("320,00"),
                           QStringLiteral("420,00"), QStringLiteral("1.230,00")}));
    // The shared data module is left as it was.
    EXPECT_FALSE(dm_->CdsAnalitico.active());
    EXPECT_FALSE(dm_->CdsCredEsp.active());
    // The extra columns must be gone from the shared dataset, while ORCAMENTARIO must still be
    // found, which catches a cleanup that removes too much.
    EXPECT_EQ(dm_->CdsAnalitico.fieldIndex(QStringLiteral("ALTDO")), -1);
    EXPECT_EQ(dm_->CdsAnalitico.fieldIndex(QStringLiteral("CRED_ESP")), -1);
    EXPECT_GE(dm_->CdsAnalitico.fieldIndex(QStringLiteral("ORCAMENTARIO")), 0);
}

// ---- annex VI

TEST_F(MensaisOutrosTest, AnexoVIPagamentosDoMesPorPoderSemOsExtra) {
    // The answer is given before the run because the form asks its question while printing.
    dialogs.answer(ui::mrNo);
    const auto r = roda("TFrmMen_Anexo_VI");
    ASSERT_EQ(r.size(), 1u);
    const QStringList& t = r[0];
    EXPECT_TRUE(t.contains(QStringLiteral("TCE MS - ANEXO VI - RELAÇÃO DOS EMPENHOS PAGOS POR SECRETARIA")));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Imprimir também os pagamentos extra?"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Atenção"));
    EXPECT_TRUE(t.contains(QStringLiteral("PAPELARIA BOA")));
    EXPECT_FALSE(t.contains(QStringLiteral("100,00")));  // paid in February
    EXPECT_FALSE(t.contains(QStringLiteral("77,00")));   // extra-budget
    EXPECT_EQ(t.count(QStringLiteral("000002")), 1);     // two payments, the number once
    EXPECT_TRUE(t.contains(QStringLiteral("000006")));   // no creditor: still listed
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppRotuloPODER"), 0),
              (QStringList{QStringLiteral("Total "), QStringLiteral("225,00")}));
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppRotuloPODER"), 1),
              (QStringList{QStringLiteral("Total "), QStringLiteral("40,00")}));
    // 225 of power 01 plus 40 of power 02; the extra payment of 77 would make it 342.
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppRotuloTotal")),
              (QStringList{QStringLiteral("Total Geral"), QStringLiteral("265,00")}));
    EXPECT_LT(t.indexOf(QStringLiteral("EXECUTIVO")), t.indexOf(QStringLiteral("LEGISLATIVO")));
}

TEST_F(MensaisOutrosTest, AnexoVIComOsExtraImprimeOSegundoRelatorioPorUnidade) {
    // Answering yes adds a second report, so index 0 is the budget list and index 1 the extra one,
    // both in the result and in paginas.
    dialogs.answer(ui::mrYes);
    entidade(1);
    const auto r = roda("TFrmMen_Anexo_VI");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].contains(QStringLiteral("LEGISLATIVO")));  // entity 2
    const QStringList& t = r[1];
    EXPECT_TRUE(t.contains(
        QStringLiteral("TCE MS - ANEXO VI - RELAÇÃO DOS EMPENHOS EXTRA ORÇAMENTÁRIOS PAGOS NO MÊS")));
    EXPECT_TRUE(t.contains(QStringLiteral("MÊS/ANO: MARÇO DE 2025")));
    EXPECT_TRUE(t.contains(QStringLiteral("DISCR")));
    EXPECT_GE(t.count(QStringLiteral("GABINETE")), 2);  // group header and the DISCR column
    EXPECT_TRUE(t.contains(QStringLiteral("000009")));
    EXPECT_FALSE(t.contains(QStringLiteral("000002")));
    EXPECT_EQ(linha(paginas[1], QStringLiteral("ppRotuloTotal")),
              (QStringList{QStringLiteral("Total Geral"), QStringLiteral("77,00")}));
    EXPECT_TRUE(t.contains(QStringLiteral("31 de Março de 2025")));  // its own signature date
}

TEST_F(MensaisOutrosTest, MesSemMovimentoImprimeSemLinhas) {
    // No payment or commitment is dated in January, which leaves annex VI without groups but still
    // with a zero grand total.
    mes(1, "01 - JANEIRO");
    dialogs.answer(ui::mrNo);
    auto r = roda("TFrmMen_Anexo_VI");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].contains(QStringLiteral("EXECUTIVO")));
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppRotuloTotal")),
              (QStringList{QStringLiteral("Total Geral"), QStringLiteral("0,00")}));

    // Annex IV lists the items with their appropriations even without movement; the changes
    // and the special credit come later in the year.
    r = roda("TFrmMen_Anexo_IV");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].contains(QStringLiteral("SERVICOS DE TERCEIROS")));
    const QStringList zero = {QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")};
    // Only the plain appropriations remain: 1000 for item 10, 0 for item 11 and 500 for item 20.
    EXPECT_EQ(linha(paginas[0], QStringLiteral("ppRotuloTotal")),
              (QStringList{QStringLiteral("Total Orçamentário"), QStringLiteral("1.500,00"), zero[0],
                           QStringLiteral("1.500,00"), zero[1], zero[2], QStringLiteral("1.500,00")}));
}

// ---- cash-count statement

TEST_F(MensaisOutrosTest, TermoEscreveOSaldoDeCaixaNoFimDoMes) {
    // Turned on to show that the statement prints no ppDataRodape element even when the print date
    // is requested.
    ctx.MostraDataImpressao = true;
    auto r = roda("TFrmMen_Termo");
    ASSERT_EQ(r.size(), 1u);
    // Joined into one line so that a sentence can be matched even where the printed text is
    // broken.
    QString texto = r[0].join(u' ').replace(u'\n', u' ');
    EXPECT_TRUE(r[0].contains(QStringLiteral("TCE MS - TERMO DE CONFERÊNCIA DE CAIXA")));
    // 1500 - 265,50 of entity 1 and 100 of entity 2; April and the bank account stay out.
    controls::TEvExtenso extenso;
    EXPECT_TRUE(texto.contains(SaldoPorExtenso(db::Decimal::fromText(QStringLiteral("1334.50")), extenso)))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("designado Caixa, do período contábil de MARÇO de 2025,")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Por ser verdade, firmamos o presente.")));
    EXPECT_TRUE(texto.contains(QStringLiteral("31 de Março de 2025")));
    EXPECT_EQ(paginas[0].findText(0, QStringLiteral("ppDataRodape")), nullptr);
    EXPECT_EQ(paginas[0].orientation, report::Orientation::Portrait);

    // The only cash entry of entity 2 is dated 1 February, so its January statement shows zero
    // with empty words.
    entidade(2);
    mes(1, "01 - JANEIRO");
    r = roda("TFrmMen_Termo");
    texto = r[0].join(u' ').replace(u'\n', u' ');
    EXPECT_TRUE(texto.contains(QStringLiteral("R$0,00 ()"))) << texto.toStdString();  // nothing before Feb
    EXPECT_TRUE(texto.contains(QStringLiteral("do período contábil de JANEIRO de 2025,")));

    // The month is still January here: only the credit of 1500 counts, before the debit of 31
    // March.
    entidade(1);
    r = roda("TFrmMen_Termo");
    EXPECT_TRUE(r[0].join(u' ').contains(QStringLiteral("R$1.500,00 (um mil e quinhentos reais)")))
        << r[0].join(u' ').toStdString();
}

TEST_F(MensaisOutrosTest, TermoUsaOLeiauteDaPastaDeDados) {
    // Starts from the built-in definition and changes two texts only, so any difference in the
    // print comes from the saved file.
    report::ReportDef def = TFrmMen_Termo::DefinicaoTermo();
    for (report::BandDef& b : def.bands)
        for (report::ElementDef& e : b.elements) {
            // The unknown marker <x> checks that a user's own layout goes through the same filling
            // as the built-in text: it disappears and "2025 fim" stays.
            if (e.name == QLatin1String("PpMemo1"))
                e.text = QStringLiteral("Conta <nome> em <mes>/<ano><x> fim");
            if (e.name == QLatin1String("ppPorSerVerdade")) e.text = QStringLiteral("LEIAUTE DO USUARIO");
        }
    const QString arquivo = Retorna_Caminho(QStringLiteral("D")) + QStringLiteral("TERMO.LAY");
    EXPECT_EQ(TFrmMen_Termo::ArquivoLeiaute(), arquivo);
    report::saveTemplateFile(def, arquivo);

    {
        // The inner block ends this capture and form before the second pair is created on the same
        // data module. The form is built directly, not through roda(), because its SaveAsTemplate
        // and TemplateFileName are inspected after the run.
        CapturaRelatorios captura(*dm_);
        TFrmMen_Termo f(*dm_);
        f.roda(p, ctx);
        ASSERT_EQ(captura.paginas().size(), 1u);
        const QString texto = captura.textos().join(u' ').replace(u'\n', u' ');
        EXPECT_TRUE(texto.contains(QStringLiteral("Conta Caixa em MARÇO/2025 fim"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("LEIAUTE DO USUARIO")));
        EXPECT_FALSE(texto.contains(QStringLiteral("Por ser verdade")));
        EXPECT_TRUE(f.SaveAsTemplate);
        EXPECT_EQ(f.TemplateFileName, arquivo);
    }

    // Without the file the built-in layout prints.
    ASSERT_TRUE(QFile::remove(arquivo));
    CapturaRelatorios captura(*dm_);
    TFrmMen_Termo f(*dm_);
    f.roda(p, ctx);
    EXPECT_FALSE(f.SaveAsTemplate);
    EXPECT_TRUE(
        captura.textos().join(u' ').contains(QStringLiteral("Por ser verdade, firmamos o presente.")));
}

}  // namespace
