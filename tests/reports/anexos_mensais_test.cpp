/*
 * Tests the monthly annexes at two levels: the helpers that build dates, conditions and titles are
 * called directly, and the forms are run by registered class name over a small budget database,
 * with the captured page texts as the result. The run parameters p and the context ctx are shared
 * between a test and its fixture: a test sets entity, vínculo or month there, calls roda and then
 * searches the returned list. What one run sets still holds for the next run of the same test, so
 * later blocks put values back first.
 */
#include "reports/anexos_mensais.h"

#include "relatorios_fixture.h"

#include <gtest/gtest.h>

namespace {

// ---- period, filters and captions

TEST(PeriodoMensal, PrimeiroEUltimoDiaDoMes) {
    // The month comes as a number and the year as text. The cases cover months of 31, 30 and 29
    // days, and December, where a last day found by stepping back from the next month's first has
    // to cross into 2025.
    const struct {
        int mes;
        QDate inicio, fim;
    } casos[] = {
        {1, QDate(2024, 1, 1), QDate(2024, 1, 31)},
        {2, QDate(2024, 2, 1), QDate(2024, 2, 29)},  // leap year
        {11, QDate(2024, 11, 1), QDate(2024, 11, 30)},
        {12, QDate(2024, 12, 1), QDate(2024, 12, 31)},
    };
    for (const auto& c : casos) {
        const PeriodoMensal p = PeriodoDoMes(c.mes, QStringLiteral("2024"));
        EXPECT_EQ(p.inicio, c.inicio) << c.mes;
        EXPECT_EQ(p.fim, c.fim) << c.mes;
    }
    // Month before day: 9 March 2025 becomes 03/09/2025. The two numbers differ, so a swapped
    // order would fail here.
    EXPECT_EQ(DataSqlMensal(QDate(2025, 3, 9)), QStringLiteral("03/09/2025"));
}

TEST(PeriodoMensal, CondicaoDeEntidadeETextos) {
    // Entity 0 stands for all entities and adds no condition. Another code gives a text that
    // starts with AND, so it has to be appended to a condition already begun.
    EXPECT_EQ(CondicaoEmpresaMensal(QStringLiteral("F"), QStringLiteral("0")), QString());
    EXPECT_EQ(CondicaoEmpresaMensal(QStringLiteral("F"), QStringLiteral("12")),
              QStringLiteral(" AND F.EMPRESA = '12'"));
    // The names keep their accents in upper case. Month 13 lies outside the year and gives an
    // empty text instead of an error.
    EXPECT_EQ(NomeMesMaiusculo(3), QStringLiteral("MARÇO"));
    EXPECT_EQ(NomeMesMaiusculo(12), QStringLiteral("DEZEMBRO"));
    EXPECT_EQ(NomeMesMaiusculo(13), QString());
    // The title turns on the fiscal year: 2006 still names FUNDEF, while 2007 names FUNDEB
    // together with its other law.
    EXPECT_EQ(TituloFundef(QStringLiteral("2006")),
              QStringLiteral("TCE MS - DEMONSTRATIVO DA APLICAÇÃO DO FUNDEF - Lei 9424/96"));
    EXPECT_EQ(TituloFundef(QStringLiteral("2007")),
              QStringLiteral("TCE MS - DEMONSTRATIVO DA APLICAÇÃO DO FUNDEB - Lei 11.494/07"));
    // The match is on the exact text, blanks included: three blanks before the 5 count, four do
    // not, and three blanks before a 4 do not either.
    EXPECT_TRUE(MarcaPercentualFundef(QStringLiteral("   5 - MAGISTERIO")));
    EXPECT_FALSE(MarcaPercentualFundef(QStringLiteral("    5 - MAGISTERIO")));
    EXPECT_FALSE(MarcaPercentualFundef(QStringLiteral("   4 - OUTROS")));
}

// ---- the forms on a database

class MensaisTest : public DespachanteFixture {
  protected:
    // The base SetUp runs first, the rows go in through owner(), and conecta() follows. The five
    // commitments are picked so that each reason to leave one out has its own number: 1 and 2 are
    // March commitments of entities 1 and 2, 3 is from April, 4 belongs to the extra-budget item
    // and 5 is from February.
    void SetUp() override {
        DespachanteFixture::SetUp();
        insereEntidades();
        db::Connection& c = owner();
        c.execute("INSERT INTO TABPODER (PODER, NOME) VALUES ('01', 'EXECUTIVO')");
        c.execute("INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('01', '002', 'SEC FAZENDA')");
        c.execute(
            "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES ('01', '002', '01', "
            "'0100201', 'GABINETE')");
        c.execute("INSERT INTO TABCATEC (CATEC, NOME) VALUES ('33903000', 'MATERIAL DE CONSUMO')");
        // Items: 10 entity 1 vínculo 001/001; 20 entity 2 without appropriation; 30 extra-budget.
        const char* item =
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, CODLO, CFPRO, CATEC, DOTAC, "
            "VINGRUPO, VINCODIGO) VALUES (%1, %2, '%3', '01', '002', '01', '0100201', '04.122.0001.2001', "
            "'33903000', %4, %5, %6)";
        // The arguments fill FICHA, EMPRESA, EXTRA, DOTAC, VINGRUPO and VINCODIGO in that order.
        // The two vínculo values bring their own quotes, because item 30 needs a bare NULL there.
        c.execute(QString::fromLatin1(item).arg(10).arg(1).arg("N").arg(100).arg("'001'").arg("'001'"));
        c.execute(QString::fromLatin1(item).arg(20).arg(2).arg("N").arg(0).arg("'002'").arg("'001'"));
        c.execute(QString::fromLatin1(item).arg(30).arg(1).arg("S").arg(0).arg("NULL").arg("NULL"));
        c.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (7, 'PAPELARIA BOA')");
        // The marker %1 stands twice and arg replaces both, so PKEMP and NEMPG are equal and
        // commitment 1 can be looked for on the page as 000001.
        const char* emp =
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF, VINGRUPO, VINCODIGO) "
            "VALUES (%1, %2, %1, 'OR', '%3', %4, %5, %6, '001')";
        c.execute(
            QString::fromLatin1(emp).arg(1).arg(10).arg("2025-03-05").arg("150.00").arg("7").arg("'001'"));
        // Dated on the last day of March, so an upper limit that left that day out would lose it.
        // CODIF is NULL, so an inner join with DESFOR would lose it too.
        c.execute(
            QString::fromLatin1(emp).arg(2).arg(20).arg("2025-03-31").arg("40.50").arg("NULL").arg("'002'"));
        // The first day after March and, in commitment 5, the last day before it: the two near
        // misses on either side of the period.
        c.execute(
            QString::fromLatin1(emp).arg(3).arg(10).arg("2025-04-01").arg("999.00").arg("7").arg("'001'"));
        c.execute(
            QString::fromLatin1(emp).arg(4).arg(30).arg("2025-03-10").arg("77.00").arg("7").arg("NULL"));
        c.execute(
            QString::fromLatin1(emp).arg(5).arg(10).arg("2025-02-28").arg("10.00").arg("7").arg("'001'"));
        conecta();
        // Starting point of the tests: consolidated entity 0 and the month of March. Tests that
        // need another scope change these fields before they call roda.
        p.CodEMP = QStringLiteral("0");
        p.vsDataAssinatura = QStringLiteral("31 de Março de 2025");
        mes(3, "03 - MARÇO");
    }

    // Runs a registered form as the dispatcher does; the texts of the printed pages.
    QStringList roda(const char* classe) {
        // The capture exists before the form runs, so that its pages land there. A class that
        // cannot be run gives an empty list, on which a check that a text is absent would pass by
        // itself; that is why the tests look at impressos first.
        CapturaRelatorios captura(*dm_);
        if (!rodaRegistrado(classe, captura)) return {};
        return captura.textos();
    }
};

TEST_F(MensaisTest, TodosOsMembrosEstaoRegistrados) {
    // Forms are found by the text of their class name. A registration that is missing or spelt
    // differently is named here, instead of showing up as an empty page list in the tests below.
    for (const char* c :
         {"TFrmMen_Anexo_III", "TFrmMen_Anexo_V", "TFrmMen_Anexo_VII", "TFrmMen_Anexo_VIII",
          "TFrmMen_Anexo_rendas_Locais", "TFrmMen_Saude_I", "TFrm_Ensino_212", "TFrm_Ensino_FUNDEF"})
        EXPECT_TRUE(RegistroRelatoriosAnexos::instancia().existe(QString::fromLatin1(c))) << c;
}

// Budget commitments of the month only, by date; entity and vínculo filters.
TEST_F(MensaisTest, AnexoVListaOsEmpenhosDoMes) {
    QStringList t = roda("TFrmMen_Anexo_V");
    ASSERT_EQ(impressos, 1);
    // contains on the list compares whole entries, so a title, number or amount matches only where
    // it was printed as a text of its own.
    EXPECT_TRUE(t.contains(QStringLiteral("TCE MS - ANEXO V - RELAÇÃO DOS EMPENHOS EMITIDOS")));
    EXPECT_TRUE(t.contains(QStringLiteral("MÊS/ANO: MARÇO DE 2025")));
    EXPECT_TRUE(t.contains(QStringLiteral("PAPELARIA BOA")));
    EXPECT_TRUE(t.contains(QStringLiteral("000001")));
    EXPECT_TRUE(t.contains(QStringLiteral("000002")));   // no creditor: still listed
    EXPECT_FALSE(t.contains(QStringLiteral("000003")));  // April
    EXPECT_FALSE(t.contains(QStringLiteral("000004")));  // extra-budget item
    EXPECT_FALSE(t.contains(QStringLiteral("000005")));  // February
    EXPECT_TRUE(t.contains(QStringLiteral("Total de Empenhos Emitidos")));
    // Commitments 1 and 2: 150,00 + 40,50. Letting in the extra-budget 77,00, or a neighbouring
    // month, would change the sum.
    EXPECT_TRUE(t.contains(QStringLiteral("190,50")));
    EXPECT_LT(t.indexOf(QStringLiteral("000001")), t.indexOf(QStringLiteral("000002")));

    // With entity 2 just commitment 2 remains, so the total falls to 40,50.
    entidade(2);
    t = roda("TFrmMen_Anexo_V");
    EXPECT_FALSE(t.contains(QStringLiteral("000001")));
    EXPECT_TRUE(t.contains(QStringLiteral("40,50")));

    // The entity goes back to 0 so that the vínculo group alone separates the two March
    // commitments: 1 has group 001 and 2 has 002.
    p.CodEMP = QStringLiteral("0");
    ctx.VinGrupo = QStringLiteral("001");
    t = roda("TFrmMen_Anexo_V");
    EXPECT_TRUE(t.contains(QStringLiteral("000001")));
    EXPECT_FALSE(t.contains(QStringLiteral("000002")));
}

// The client row need not name its own entity: the consolidated header is the client's.
TEST_F(MensaisTest, CabecalhoConsolidadoComEntidadeDoClienteVazia) {
    owner().execute("UPDATE CADCLI SET EMPRESA = NULL");
    const QStringList t = roda("TFrmMen_Anexo_V");
    ASSERT_EQ(impressos, 1) << textosMostrados().join('|').toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("MUNICIPIO DE TESTE")));
    EXPECT_TRUE(t.contains(QStringLiteral("000001")));
    EXPECT_EQ(dm_->Retorna_Entidade2(QStringLiteral("NOME"), 0), QStringLiteral("MUNICIPIO DE TESTE"));
}

// Commitments unpaid at the end of the month, grouped by the month of their date.
TEST_F(MensaisTest, AnexoVIIAgrupaPorMesDoEmpenho) {
    // Moving the context to June lets the commitment of 1 April in, which a run for March would
    // not list.
    ctx.Tag = 6;
    ctx.TextoMes = QStringLiteral("06 - JUNHO");
    const QStringList t = roda("TFrmMen_Anexo_VII");
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("FEVEREIRO")));
    EXPECT_TRUE(t.contains(QStringLiteral("MARÇO")));
    EXPECT_TRUE(t.contains(QStringLiteral("ABRIL")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL A SEREM PAGOS EM MARÇO:")));
    EXPECT_FALSE(t.contains(QStringLiteral("000004")));  // extra-budget
    EXPECT_LT(t.indexOf(QStringLiteral("FEVEREIRO")), t.indexOf(QStringLiteral("MARÇO")));
    EXPECT_TRUE(t.contains(QStringLiteral("190,50")));    // March group: 150 + 40,50
    // The three groups together: February 10,00, March 190,50 and April 999,00.
    EXPECT_TRUE(t.contains(QStringLiteral("1.199,50")));  // total
    EXPECT_TRUE(t.contains(QStringLiteral("Total Geral")));
    // The title with the fiscal year, printed straight to a device as on the preview.
    EXPECT_TRUE(t.contains(QStringLiteral("RELAÇÃO DOS EMPENHOS A SEREM PAGOS NO ANO DE 2025")));
    // A second run on a form that the test itself holds, because its report has to be generated
    // again afterwards with previewCreated set. roda comes first, so that the report has its data;
    // texts(0) reads the first page.
    TFrmMen_Anexo_VII f(*dm_);
    CapturaRelatorios captura(*dm_);
    f.roda(p, ctx);
    report::GenerateOptions o;
    o.previewCreated = true;
    const report::PageModel m = f.Relatorio().generate(o);
    EXPECT_TRUE(m.texts(0).contains(QStringLiteral("RELAÇÃO DOS EMPENHOS A SEREM PAGOS NO ANO DE 2025")));
}

// Cancellations first, then supplementary and special credits; reductions with IE 5 or above
// are not listed.
TEST_F(MensaisTest, AnexoVIIISeparaOsTiposDeAlteracao) {
    // The decree numbers 11 to 15 tell the five changes apart on the page. They are inserted as
    // 11, 12, 13 but expected as 13, 11, 12, so the order of insertion cannot pass for the order
    // of the report.
    db::Connection& c = owner();
    const char* alt =
        "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR, DECRETO, IE) VALUES (%1, %2, '%3', %4, %5, %6)";
    c.execute(QString::fromLatin1(alt).arg(1).arg(10).arg("2025-03-02").arg("300.00").arg(11).arg(2));
    c.execute(QString::fromLatin1(alt).arg(2).arg(20).arg("2025-03-03").arg("80.00").arg(12).arg(3));
    c.execute(QString::fromLatin1(alt).arg(3).arg(10).arg("2025-03-04").arg("-55.00").arg(13).arg(1));
    // Same item, same day and also negative like the row before; it is IE 5 against IE 1 that
    // keeps this one off the page.
    c.execute(QString::fromLatin1(alt).arg(4).arg(10).arg("2025-03-04").arg("-66.00").arg(14).arg(5));
    c.execute(QString::fromLatin1(alt).arg(5).arg(10).arg("2025-04-04").arg("500.00").arg(15).arg(2));
    const QStringList t = roda("TFrmMen_Anexo_VIII");
    ASSERT_EQ(impressos, 1);
    const int cancelamento = t.indexOf(QStringLiteral("13"));
    const int suplementar = t.indexOf(QStringLiteral("11"));
    const int especial = t.indexOf(QStringLiteral("12"));
    // Only the first position needs this guard. A missing 11 or 12 would give -1 and fail the
    // comparisons that follow.
    ASSERT_GE(cancelamento, 0);
    EXPECT_LT(cancelamento, suplementar);
    EXPECT_LT(suplementar, especial);
    EXPECT_FALSE(t.contains(QStringLiteral("14")));  // IE 5
    EXPECT_FALSE(t.contains(QStringLiteral("15")));  // April
    EXPECT_FALSE(t.contains(QStringLiteral("66,00")));
    // Stored as -55.00 but looked for as an entry without the sign.
    EXPECT_TRUE(t.contains(QStringLiteral("55,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("SEC FAZENDA")));
    EXPECT_TRUE(t.contains(QStringLiteral("GABINETE")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Geral")));
    // Joined into one text because the legend may be just a part of its entry.
    EXPECT_TRUE(t.join(u'|').contains(QStringLiteral("Código Recursos: 1-Anulação")));
}

// The spending statements pass only the dates; titles by member and fiscal year.
TEST_F(MensaisTest, DemonstrativosImprimemComOTituloDoMembro) {
    entidade(1);
    ctx.VinGrupo = QStringLiteral("001");
    const struct {
        const char* classe;
        const char* titulo;
    } casos[] = {
        {"TFrmMen_Saude_I", "TCE MS - APLICAÇÃO NA SAÚDE - E.C. 29"},
        {"TFrm_Ensino_212", "TCE MS - APLICAÇÃO NO ENSINO - Art. 212 C.F."},
        {"TFrm_Ensino_FUNDEF", "TCE MS - DEMONSTRATIVO DA APLICAÇÃO DO FUNDEB - Lei 11.494/07"},
    };
    for (const auto& c : casos) {
        const QStringList t = roda(c.classe);
        // Still 1 in the second and third rounds, so the counter stands for the latest run and
        // does not add up over the loop.
        EXPECT_EQ(impressos, 1) << c.classe;
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.titulo))) << c.classe;
    }
}

// Annex III: revenue items by code with the group totals in the headers, computed ahead; rows
// whose six amounts are all zero hidden, entity and vínculo filters after the join.
class ReceitaTest : public MensaisTest {
  protected:
    void SetUp() override {
        MensaisTest::SetUp();
        db::Connection& c = owner();
        // The codes nest by their leading digits: 1112.02 lies under 1112, 1110, 1100 and 1000,
        // and each of those levels has a name here for its header. 1721 lies outside the tax
        // branch.
        const char* nomes[][2] = {{"1000.00.00.00", "RECEITAS CORRENTES"},
                                  {"1100.00.00.00", "TRIBUTARIA"},
                                  {"1110.00.00.00", "IMPOSTOS"},
                                  {"1112.00.00.00", "PATRIMONIO"},
                                  {"1112.02.00.00", "IPTU"},
                                  {"1112.04.00.00", "ITBI"},
                                  {"1110.05.00.00", "OUTROS IMPOSTOS"},
                                  {"1721.01.00.00", "FPM"}};
        for (const auto& n : nomes)
            c.execute(QStringLiteral("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('%1', '%2')")
                          .arg(QString::fromLatin1(n[0]), QString::fromLatin1(n[1])));
        const char* item =
            "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, TOTOR, VINGRUPO) VALUES (%1, %2, 'N', '%3', "
            "%4, %5)";
        c.execute(QString::fromLatin1(item).arg(1).arg(1).arg("1112.02.00.00").arg("1000").arg("'001'"));
        // No forecast and no receipts, so its six amounts are zero: the row that has to be hidden.
        c.execute(QString::fromLatin1(item).arg(2).arg(1).arg("1112.04.00.00").arg("0").arg("'001'"));
        c.execute(QString::fromLatin1(item).arg(3).arg(2).arg("1721.01.00.00").arg("500").arg("NULL"));
        // The 10 makes the group total 1010 differ from the 1000 of IPTU alone. Its NULL vínculo
        // lets the group filter drop it later.
        c.execute(QString::fromLatin1(item).arg(4).arg(1).arg("1110.05.00.00").arg("10").arg("NULL"));
        c.execute("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (1, 1, '2025-02-10', 200)");
        c.execute("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (2, 1, '2025-03-15', 50)");
        // Received after March: counting it would turn the 250 received so far into 320 and the
        // 760 still below the forecast into 690.
        c.execute("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (3, 1, '2025-04-15', 70)");
    }
};

TEST_F(ReceitaTest, AnexoIIIMostraOsTotaisDoGrupoNoCabecalho) {
    entidade(1);
    QStringList t = roda("TFrmMen_Anexo_III");
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(
        t.contains(QStringLiteral("TCE MS - ANEXO III - COMPARATIVO DA RECEITA ORÇADA COM A ARRECADADA")));
    EXPECT_TRUE(t.contains(QStringLiteral("IPTU")));
    EXPECT_TRUE(t.contains(QStringLiteral("00001")));
    EXPECT_FALSE(t.contains(QStringLiteral("00002")));  // all six amounts zero: row hidden
    EXPECT_FALSE(t.contains(QStringLiteral("FPM")));    // other entity
    // Header of level 1, before the rows: forecast 1010, before 200, month 50, up to 250, below 760.
    const int grupo = t.indexOf(QStringLiteral("RECEITAS CORRENTES"));
    ASSERT_GE(grupo, 0);
    EXPECT_LT(grupo, t.indexOf(QStringLiteral("IPTU")));
    // A window of seven entries from the group's name on, so that the totals are found in the
    // header and not further down the page.
    const QStringList cabecalho = t.mid(grupo, 7);
    EXPECT_TRUE(cabecalho.contains(QStringLiteral("1.010,00"))) << cabecalho.join(u'|').toStdString();
    EXPECT_TRUE(cabecalho.contains(QStringLiteral("760,00"))) << cabecalho.join(u'|').toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL GERAL")));

    p.CodEMP = QStringLiteral("0");
    t = roda("TFrmMen_Anexo_III");
    EXPECT_TRUE(t.contains(QStringLiteral("FPM")));
    // Entity 2 adds the 500 of FPM to the 1010 of entity 1.
    EXPECT_TRUE(t.contains(QStringLiteral("1.510,00")));

    // Vínculo and entity: the condition continues the join.
    entidade(1);
    // OUTROS IMPOSTOS belongs to entity 1 and counted in the first total, but it has no vínculo,
    // so group 001 leaves it out.
    ctx.VinGrupo = QStringLiteral("001");
    t = roda("TFrmMen_Anexo_III");
    EXPECT_TRUE(t.contains(QStringLiteral("IPTU")));
    EXPECT_FALSE(t.contains(QStringLiteral("OUTROS IMPOSTOS")));
}

TEST_F(ReceitaTest, RendasLocaisFiltraOsPrefixosEOmiteNivel4IgualAo3) {
    const QStringList t = roda("TFrmMen_Anexo_rendas_Locais");
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("TCE MS - QUADRO DE RENDAS LOCAIS")));
    EXPECT_TRUE(t.contains(QStringLiteral("IPTU")));
    EXPECT_TRUE(t.contains(QStringLiteral("OUTROS IMPOSTOS")));
    EXPECT_FALSE(t.contains(QStringLiteral("FPM")));         // 1721 is not a local revenue
    // For item 1110.05 the fourth level has the same code as the third, and printing both would
    // give this code twice. 1112 differs from its third level 1110, so it keeps a header of its
    // own.
    EXPECT_EQ(t.count(QStringLiteral("1110.00.00.00")), 1);  // level 3 only
    EXPECT_EQ(t.count(QStringLiteral("1112.00.00.00")), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL GERAL")));
}

}  // namespace
