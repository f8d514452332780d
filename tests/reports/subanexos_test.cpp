/*
 * Checks the municipal accounting reports from the database procedures up to the printed page.
 * Procedure tests run the reports' SQL on a temporary schema. FrameTest builds a small tabular
 * member over three entities, prints it under capture and reads the page back by item name,
 * covering scope, period, signatures, row colours and empty data. BalanceteTest adds a chart of
 * accounts and a journal to that fixture and prints the trial balance forms, after answering in
 * advance the question they ask about the kind. The fixtures share the parameters p, the controls
 * ctl and the last captured pages, so a test sets p and ctl before it prints and looks at the page
 * afterwards.
 */
#include "reports/subanexos.h"
#include "reports/anexos.h"

#include "platform/widgets/dialogs.h"
#include "relatorios_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ---- procedures the reports call

// Each call as the reports write it (dates as quoted day.month.year texts), with the columns
// they read; a missing procedure, parameter or column fails the statement.
TEST(ProcedimentosRelatorios, DevolvemAsColunasQueOsRelatoriosLeem) {
    auto db = testsupport::TempDatabase::withSchema();
    const char* chamadas[] = {
        "SELECT FICHA, N1, N2, N3, N4, N5, N6, N7, NOME1, NOME2, NOME3, NOME4, NOME5, NOME6, NOME7, "
        "ORCADA_INICIAL, ORCADA_ATUAL, ANTERIOR, MES, ATUAL, DIF_MAIS, DIF_MENOS, DIF_MAIS_INICIAL, "
        "DIF_MENOS_INICIAL FROM RECEITA_NIVEL('01.03.2025', '31.03.2025')",
        "SELECT FICHA, LIQMES, PAGOMES FROM DESPESA_NIVEL('01.03.2025', '31.03.2025')",
        "SELECT FICHA, NEMPG, CATEC, PROCESSADO, NPROCESSADO, APAGAR, VINGRUPO, VINCODIGO "
        "FROM CALCULA_APAGAR('31.03.2025')",
        "SELECT FICHA, PKEMP, TPEM, VADEM, VALIQ, VAPAG, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO "
        "FROM CALCULA_SITUACAO('31.03.2025')",
        "SELECT GRUPO, NGRUPO, DADOS, CODIGO, NOME, ATUAL FROM SAUDE_MS('01.03.2025', '31.03.2025')",
        "SELECT GRUPO, NGRUPO, DADOS, CODIGO, NOME, ATUAL FROM ENSINO_MS('01.03.2025', '31.03.2025')",
        "SELECT GRUPO, NGRUPO, DADOS, CODIGO, NOME, ATUAL FROM FUNDEF_MS('01.03.2025', '31.03.2025')",
        // Sub-annex VI: grouped by its first column, entity condition between the call and the group.
        "SELECT A.EXTRA || ' - ' || A.TITCO, SUM(A.SALDO_INICIAL), SUM(A.DEBIT) AS RECOLHIMENTOS, "
        "SUM(A.CREDI) AS RETENCOES, SUM((A.SALDO_INICIAL + A.CREDI) - A.DEBIT) AS SALDO_FINAL "
        "FROM RAZAO_EXTRA(null, '323%', '01.03.2025', '31.03.2025') A WHERE A.EMPRESA = 1 GROUP BY 1",
        // Sub-annex XXVIII: the reconciled balance per account in a CTE declared recursive.
        "WITH RECURSIVE TABCONTAS AS (SELECT C.CONTA, SUM(C.SALDOBANCO) AS SALDOBANCO "
        "FROM CONCILIA('31.03.2025') C WHERE C.GRUPO = 5 GROUP BY C.CONTA) "
        "SELECT A.BANCO, TC.SALDOBANCO FROM DESCON A INNER JOIN TABCONTAS TC ON TC.CONTA = A.CONTA",
    };
    // Results are discarded: a statement passes by preparing and running, even with no rows. The
    // failing SQL is appended to the message because the loop gives no other hint of which call
    // broke.
    for (const char* sql : chamadas)
        EXPECT_NO_THROW(db->connection().queryAll(QString::fromUtf8(sql))) << sql;
}

// The ledger and the reconciliation return one row per item and account with their amounts.
TEST(ProcedimentosRelatorios, RazaoExtraEConciliaSomamOsMovimentos) {
    auto db = testsupport::TempDatabase::withSchema();
    db::Connection& c = db->connection();
    // The reconciliation lists accounts of DESCON, so the account must exist there for the entries
    // of ORDCAI to be reported under it.
    c.execute("INSERT INTO DESCON (CONTA, EMPRESA, BANCO) VALUES ('111', 1, '001')");
    c.execute(
        "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (1, '111', '2025-01-01', 500, 0)");
    c.execute(
        "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (2, '111', '2025-03-10', 0, 120)");
    // Dated after the 31.03.2025 passed below, so it must stay out of the balance; if it were
    // counted the result would be 330.00.
    c.execute(
        "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (3, '111', '2025-04-10', 0, 50)");
    const auto rows = c.queryAll("SELECT CONTA, SALDOBANCO FROM CONCILIA('31.03.2025') WHERE GRUPO = 5");
    ASSERT_EQ(rows.size(), 1u);
    // Credits less debits up to the date: 500 - 120 = 380. The decimal's own text uses a point,
    // unlike the printed amounts, which use a comma.
    EXPECT_EQ(rows[0][1].value<db::Decimal>().toString(), "380.00");
}

// ---- the frame

class FrameTest : public RelatorioFixture {
  protected:
    // The three entities differ on purpose: 2 has MNOME 'T' and a code, and is printed under its
    // own name, while 1 has 'N' and is printed under the client's name. Group 5 holds 2 and 3 and
    // leaves 1 out, so PREFEITURA on a page shows that no group condition was applied.
    void SetUp() override {
        RelatorioFixture::SetUp();
        owner().execute(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME, COD_TCE) VALUES (1, 'PREFEITURA', 'N', NULL)");
        owner().execute(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME, COD_TCE) VALUES (2, 'CAMARA', 'T', '77')");
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (3, 'FUNDO', 'N')");
        owner().execute("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (5, 'LEGISLATIVO E FUNDO')");
        owner().execute("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 2)");
        owner().execute("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 3)");
        conecta();
        marco2025(p, ctl);
    }

  public:
    // Selects the single-entity scope. The control keeps the code as typed while the parameter
    // gets it as a plain number, so "0002" gives CodEMP "2".
    void entidade(const QString& codigo) {
        ctl.RgEntidade = 1;
        ctl.EdtEmpresa = codigo;
        p.CodEMP = QString::number(codigo.toInt());
    }
    // Selects the group scope with the values the forms expect together: the typed code, the name
    // printed as label and the list of entities ready for an IN condition.
    void grupo() {
        ctl.RgEntidade = 2;
        ctl.EdtGrupo = QStringLiteral("5");
        ctl.NomeGrupo = QStringLiteral("LEGISLATIVO E FUNDO");
        p.CodEMPRESAS = QStringLiteral("(2,3) ");
    }

  protected:
    // A tabular member over the entities: value = entity number x 10 (null for entity 3).
    MembroAnexo membro(SemDados vazio = SemDados::Nenhum, std::optional<bool> branco = true) {
        MembroAnexo m;
        m.titulo = QStringLiteral("TCE MS - SUBANEXO XX - TESTE");
        // The member's condition is glued straight after a finished WHERE test, so the prefix has
        // to bring its own AND and leading blank.
        m.prefixoEntidade = QStringLiteral(" AND EMPRESA");
        m.vazio = vazio;
        m.aviso = AvisoTabelaDigitada();
        m.somados = {QStringLiteral("VALOR")};
        m.brancoPrimeiro = branco;
        // Captures the fixture, not the value of minimo: the number is read when the form asks for
        // the SQL, so a test may change minimo at any time before printing. The member must
        // therefore not outlive the fixture.
        m.sql = [this](const ParametrosAnexos&, const QString& condicao) {
            return QStringLiteral(
                       "SELECT EMPRESA, NOME, CAST(IIF(EMPRESA = 3, NULL, EMPRESA * 10) AS NUMERIC(18,2)) AS "
                       "VALOR "
                       "FROM TABEMPRESA WHERE EMPRESA > ") +
                   QString::number(minimo) + condicao + QStringLiteral(" ORDER BY EMPRESA");
        };
        ColunaAnexo nome;
        nome.titulo = QStringLiteral("Entidade");
        nome.campo = QStringLiteral("NOME");
        nome.largura = 60;
        m.layout.colunas = {nome, ColunaValor(QStringLiteral("Valor"), QStringLiteral("VALOR"), 30)};
        return m;
    }

    // Prints one member and returns the captured texts. The capture is created before the form
    // prints so that it receives the report. When nothing is printed, paginas still holds the
    // pages of an earlier run, so check impressos before reading it.
    QStringList roda(MembroAnexo m) {
        CapturaRelatorios captura(*dm_);
        TFrmSubAnexo form(*dm_, std::move(m));
        form.imprime(p, ctl);
        impressos = static_cast<int>(captura.paginas().size());
        if (impressos) paginas = captura.paginas().back();
        return captura.textos();
    }

    // Fill colours of the row shapes on page 1, top to bottom.
    std::vector<QRgb> cores() const {
        std::vector<QRgb> r;
        for (const report::PageItem& it : paginas.pages().at(0).items)
            if (it.name == QLatin1String("ppQuadro")) r.push_back(it.fill);
        return r;
    }

    // Shared by the helpers and the tests: p and ctl are the input of the next print, minimo
    // excludes entities up to that number, and impressos and paginas are the outcome of the last
    // one.
    ParametrosAnexos p;
    ControlesAnexos ctl;
    int minimo = 0;
    int impressos = 0;
    report::PageModel paginas;
};

// Each scope must agree in four places: the heading, the rows selected, the group label and the
// total. A null value adds nothing, so the consolidated total is 10 + 20 = 30 and the group's is
// 20 although FUNDO is listed.
TEST_F(FrameTest, EscopoDefineCabecalhoCondicaoEGrupo) {
    struct Caso {
        const char* nome;
        std::function<void(FrameTest&)> prepara;
        QString cabecalho;
        QStringList linhas;  // entity names printed
        QString rotuloGrupo;
        QString total;
    };
    const std::vector<Caso> casos = {
        {"consolidado",
         [](FrameTest&) {},
         "MUNICIPIO DE TESTE",
         {"PREFEITURA", "CAMARA", "FUNDO"},
         "",
         "30,00"},
        {"entidade com nome proprio",
         [](FrameTest& t) { t.entidade("0002"); },
         "CAMARA  (Cód. TCE - 77)",
         {"CAMARA"},
         "",
         "20,00"},
        {"entidade com o nome do cliente",
         [](FrameTest& t) { t.entidade("1"); },
         "MUNICIPIO DE TESTE",
         {"PREFEITURA"},
         "",
         "10,00"},
        {"grupo",
         [](FrameTest& t) { t.grupo(); },
         "MUNICIPIO DE TESTE",
         {"CAMARA", "FUNDO"},
         "LEGISLATIVO E FUNDO",
         "20,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Start each case from empty parameters and controls; otherwise the entity chosen by one
        // case would leak into the next. Only the fields this member needs are filled again before
        // prepara picks the scope.
        p = {};
        p.CodEMP = QStringLiteral("0");
        p.MesATU = QStringLiteral("03");
        ctl = {};
        ctl.EdtMes = QStringLiteral("03 - MARÇO");
        c.prepara(*this);
        const QStringList t = roda(membro());
        ASSERT_EQ(impressos, 1);
        EXPECT_EQ(paginas.findText(0, "ppNomeEntidade")->text, c.cabecalho);
        EXPECT_EQ(paginas.findText(0, "ppTitulo1")->text, "TCE MS - SUBANEXO XX - TESTE");
        // Compares presence with expectation for all three names, so a row that should have been
        // filtered out fails just as a missing one does.
        for (const char* nome : {"PREFEITURA", "CAMARA", "FUNDO"})
            EXPECT_EQ(t.contains(QString::fromLatin1(nome)), c.linhas.contains(QString::fromLatin1(nome)))
                << nome;
        // The label is absent outside the group scope, so a missing item is read as an empty text
        // instead of being dereferenced.
        const report::PageItem* grupoItem = paginas.findText(0, "TipoRelatorio");
        EXPECT_EQ(grupoItem ? grupoItem->text : QString(), c.rotuloGrupo);
        EXPECT_EQ(paginas.findText(0, "ppTotalVALOR")->text, c.total);
    }
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(FrameTest, EntidadeSemCodigoSoAvisa) {
    // The scope is switched by hand instead of through entidade(), which would also supply a code.
    // The form must stop at the message and print nothing.
    ctl.RgEntidade = 1;
    roda(membro());
    EXPECT_EQ(impressos, 0);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().text, "Empresa deve ser informada!");
    EXPECT_EQ(dialogs.last().buttonCaptions().size(), 1);
}

TEST_F(FrameTest, GrupoSemEntidadesAvisaESegueSemCondicao) {
    grupo();
    // Group 9 has no rows in TABEMPREL. CodEMPRESAS still says (2,3), yet PREFEITURA is expected
    // below: the entities are looked up from the typed group, and an empty result leaves the
    // report unfiltered after the notice.
    ctl.EdtGrupo = QStringLiteral("9");
    const QStringList t = roda(membro());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Nenhuma Empresa foi Encontrada Nesse Grupo!");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(t.contains("PREFEITURA"));
}

TEST_F(FrameTest, PeriodoDataDeImpressaoEAssinaturas) {
    // The control says December while the parameters stay in March, to show which text comes from
    // where: the period heading follows EdtMes, the date above the signatures follows p.
    ctl.EdtMes = QStringLiteral("12 - DEZEMBRO");
    // One record carries the three signature positions. It has to be posted before printing so
    // that the form finds the names in the data set.
    dm_->CdsAssinatura.createDataSet();
    dm_->CdsAssinatura.append();
    for (const char* lado : {"ESQUERDA", "CENTRO", "DIREITA"}) {
        const QString l = QString::fromLatin1(lado);
        dm_->CdsAssinatura.fieldByName("NOME_" + l).setValue("NOME " + l);
        dm_->CdsAssinatura.fieldByName("CARGO_" + l).setValue("CARGO " + l);
    }
    dm_->CdsAssinatura.post();

    // The centre region is left off although its name is filled in, so the region flags decide
    // what is printed, not the presence of data.
    p.RegiaoESQ = true;
    p.RegiaoDIR = true;
    ctl.CheckData = false;
    QStringList t = roda(membro());
    EXPECT_TRUE(t.contains(QString::fromUtf8("MÊS/ANO: DEZEMBRO DE 2025")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("31 de Março de 2025")));
    EXPECT_TRUE(t.contains("NOME ESQUERDA"));
    EXPECT_TRUE(t.contains("CARGO DIREITA"));
    EXPECT_FALSE(t.contains("NOME CENTRO"));
    EXPECT_EQ(paginas.findText(0, "ppDataRodape"), nullptr);

    // Second run with both switches reversed: the signatures disappear but the long date stays, so
    // that line does not depend on them. The footer date appears only with CheckData and is
    // neither the heading's month nor the end of the period.
    p.RegiaoESQ = p.RegiaoDIR = false;
    ctl.CheckData = true;
    t = roda(membro());
    EXPECT_FALSE(t.contains("NOME ESQUERDA"));
    EXPECT_FALSE(t.contains("NOME DIREITA"));
    EXPECT_TRUE(t.contains(QString::fromUtf8("31 de Março de 2025")));
    ASSERT_NE(paginas.findText(0, "ppDataRodape"), nullptr);
    EXPECT_TRUE(paginas.findText(0, "ppDataRodape")->text.startsWith("31/01/2025"));
}

// Three entities give three rows, enough to see the colour return to the first one. Both starting
// colours are tried because a member chooses it through brancoPrimeiro.
TEST_F(FrameTest, LinhasAlternamAPartirDaCorDoMembro) {
    const QRgb branco = CorLinhaBranca().rgba(), verde = CorLinhaVerde().rgba();
    roda(membro(SemDados::Nenhum, true));
    EXPECT_EQ(cores(), (std::vector<QRgb>{branco, verde, branco}));
    roda(membro(SemDados::Nenhum, false));
    EXPECT_EQ(cores(), (std::vector<QRgb>{verde, branco, verde}));
}

// Traces the three policies through minimo: above 9 there are no rows, above 2 only entity 3 with
// its null value, above 1 also entity 2 with 20. ContaRegistros is satisfied by the single null
// row, SomasEmBranco is not and needs a sum that has a value, and Nenhum prints even without rows.
TEST_F(FrameTest, SemDadosConformeOMembro) {
    struct Caso {
        SemDados vazio;
        int minimo;  // entities above it are selected
        bool imprime;
    };
    // Entity 3 alone has a null value: all sums blank.
    const Caso casos[] = {
        {SemDados::Nenhum, 9, true},         {SemDados::ContaRegistros, 9, false},
        {SemDados::ContaRegistros, 2, true}, {SemDados::SomasEmBranco, 9, false},
        {SemDados::SomasEmBranco, 2, false}, {SemDados::SomasEmBranco, 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << int(c.vazio) << " " << c.minimo);
        // Messages accumulate in the fixture, so without this the counts below would include those
        // of earlier cases.
        dialogs.clear();
        minimo = c.minimo;
        const QStringList t = roda(membro(c.vazio));
        EXPECT_EQ(impressos, c.imprime ? 1 : 0);
        if (c.imprime) {
            EXPECT_EQ(dialogs.count(), 0u);
            EXPECT_TRUE(t.contains(QString::fromUtf8("31 de Março de 2025")));
        } else {
            ASSERT_EQ(dialogs.count(), 1u);
            EXPECT_EQ(dialogs.last().caption, "Sem Registros");
            EXPECT_EQ(dialogs.last().text, AvisoTabelaDigitada());
        }
    }
    // The blank report still has its headers and a zero total.
    minimo = 9;
    roda(membro(SemDados::Nenhum));
    EXPECT_EQ(paginas.findText(0, "ppTotalVALOR")->text, "0,00");
    EXPECT_NE(paginas.findText(0, "ppTituloColuna1"), nullptr);
}

TEST(TextoPeriodo, MesDaListaEmMaiusculas) {
    // The list entry loses its number and dash, and the rest is put in capitals. The second case
    // starts in lower case to prove the conversion, and the first has an accented letter that must
    // survive it.
    EXPECT_EQ(TextoPeriodo(QString::fromUtf8("03 - MARÇO"), "2019"),
              QString::fromUtf8("MÊS/ANO: MARÇO DE 2019"));
    EXPECT_EQ(TextoPeriodo("12 - dezembro", "2025"), QString::fromUtf8("MÊS/ANO: DEZEMBRO DE 2025"));
}

// ---- trial balances

TEST(Balancete, CodigoEPadraoDeCasamento) {
    struct Caso {
        const char* balco;
        bool sintetico;
        const char* codigo;
        const char* padrao;
    };
    // In the last case a code of thirteen characters is cut to its first nine, 112110101, and nine
    // characters are matched exactly, without a percent sign.
    const Caso casos[] = {
        {"111110100", false, "111110100", "111110100"},  // nine characters: exact
        {"1111", false, "1111", "1111%"},                // short code: prefix
        {"211110000", true, "21111", "21111%"},          // parent ending in four zeros
        {"100000000", true, "1", "100000000"},           // class level: the nine-character code
        {"2111", true, "2111", "2111%"},                 // shorter code stays whole
        {"1121101010203", true, "112110101", "112110101"},
    };
    for (const Caso& c : casos) {
        // The pattern is made from the matching code, not from the account: "100000000" becomes
        // "1" in the first step, and the second turns "1" back into the full code, since "1%"
        // would gather every account of the class.
        const QString codigo = CodigoCasamento(QString::fromLatin1(c.balco), c.sintetico);
        EXPECT_EQ(codigo, c.codigo) << c.balco;
        EXPECT_EQ(PadraoCasamento(codigo), c.padrao) << c.balco;
    }
}

TEST(Balancete, SaldosPelaNaturezaDaConta) {
    // Amounts are built from text so that the comparisons are exact decimals. The arguments of
    // CalculaSaldos are nature, debits and credits before the month, then debits and credits of
    // the month.
    auto d = [](const char* t) { return db::Decimal::fromText(QString::fromLatin1(t)); };
    // Debit account whose credits exceed its debits before the month: negative DEVANT.
    SaldosConta s = CalculaSaldos("D", d("100"), d("150"), d("30"), d("10"));
    // The balance goes to the side of the account's nature and keeps its sign there: 100 - 150 =
    // -50, and the credit side stays zero instead of showing 50. The movement column includes the
    // previous balance, -50 + 30 = -20, and the final balance takes off the month's credit, -20 -
    // 10 = -30.
    EXPECT_EQ(s.DEVANT, d("-50"));
    EXPECT_TRUE(s.CREANT.isZero());
    EXPECT_EQ(s.DEVMOV, d("-20"));
    EXPECT_EQ(s.CREMOV, d("10"));
    EXPECT_EQ(s.DEVSAL, d("-30"));
    EXPECT_TRUE(s.CRESAL.isZero());
    s = CalculaSaldos("C", d("100"), d("150"), d("30"), d("10"));
    // Same amounts on a credit account, mirrored: 150 - 100 = 50 before the month, 50 + 10 = 60
    // with the month's credit, 60 - 30 = 30 at the end. DEBITOMES and CREDITOMES stay the bare
    // amounts of the month.
    EXPECT_EQ(s.CREANT, d("50"));
    EXPECT_EQ(s.DEVMOV, d("30"));
    EXPECT_EQ(s.CREMOV, d("60"));
    EXPECT_EQ(s.CRESAL, d("30"));
    EXPECT_EQ(s.DEBITOMES, d("30"));
    EXPECT_EQ(s.CREDITOMES, d("10"));
}

// Adds accounts and journal entries to the entities of FrameTest. The amounts are chosen so that
// each rule shows in a different account, and the expected rows in the tests below are worked out
// from them; a changed entry means recalculating those rows.
class BalanceteTest : public FrameTest {
  protected:
    // Tests run in parallel processes from one folder: each keeps its work file apart.
    QTemporaryDir pasta;

    void SetUp() override {
        // The base set-up comes first because conta() and lanc() write through the database it
        // prepares.
        FrameTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // The folder is set on the class and not on a form, so it applies to every form created
        // afterwards and would outlast the test; TearDown undoes it while the temporary folder
        // still exists.
        TFrmBalanceteTce::DefinirPastaTrabalho(pasta.path());
        // Financial system: two analytic debit accounts under the parent 111100000, a credit
        // account without movement; budgetary: one account.
        conta("100000000", "ATIVO", "D", "S", "", "F", "");
        conta("111100000", "CAIXA E BANCOS", "D", "S", "100000000", "F", "");
        conta("111110100", "CAIXA", "D", "A", "111100000", "F", "");
        conta("111110200", "BANCOS", "D", "A", "111100000", "F", "");
        conta("211110100", "FORNECEDORES", "C", "A", "211100000", "F", "");
        conta("211100000", "OBRIGACOES", "C", "S", "100000000", "F", "");
        conta("522110100", "DOTACAO", "D", "A", "522100000", "", "O");
        conta("522100000", "DOTACAO INICIAL", "D", "S", "100000000", "", "O");
        // CAIXA: opening 1000 (1 Jan, kind 0), February credit 1500, March debit 200 and kind-2 debit 999.
        lanc(1, 1, "2025-01-01", "111110100", "1000", "0", 0);
        lanc(2, 1, "2025-02-28", "111110100", "0", "1500", 10);
        lanc(3, 1, "2025-03-05", "111110100", "200", "0", 10);
        lanc(4, 1, "2025-03-06", "111110100", "999", "0", 2);
        // BANCOS: entity 2 only, March.
        lanc(5, 2, "2025-03-10", "111110200", "300", "0", 10);
        // FORNECEDORES: an entry in February that nets to zero.
        lanc(6, 1, "2025-02-10", "211110100", "50", "50", 10);
        // Budgetary: January entry only.
        lanc(7, 1, "2025-01-15", "522110100", "700", "0", 10);
    }
    void TearDown() override {
        TFrmBalanceteTce::DefinirPastaTrabalho(QString());
        FrameTest::TearDown();
    }
    // Adds one account to the chart. An empty parent, financial mark or group is stored as NULL,
    // so an account belongs to the financial system through 'F' or to the budgetary one through
    // 'O', and the other mark stays unset.
    void conta(const char* balco, const char* titco, const char* dc, const char* tipo, const char* n5,
               const char* fin, const char* grupo) {
        owner().execute(
            "INSERT INTO CONPLA_TCE (BALCO, TITCO, D_C, TIPO, N5, IDENTIFICADOR_SUP_FINAN, GRUPO) "
            "VALUES (?, ?, ?, ?, NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''))",
            {balco, titco, dc, tipo, n5, fin, grupo});
    }
    // Adds one journal entry for the entity ug. The kind ie matters to the sums: 0 is the opening
    // balance and 2 is left out of the movement. An empty account code is stored as it is, not as
    // NULL.
    void lanc(int seq, int ug, const char* data, const char* balco, const char* deb, const char* cre,
              int ie) {
        owner().execute(
            "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, DEBIT, CREDI, IE) VALUES (?, ?, ?, ?, ?, "
            "?, ?)",
            {seq, ug, data, balco, deb, cre, ie});
    }

    template <class Form>
    QStringList balancete(bool analitico) {
        // The form asks for the kind while it prints, so the answer has to be waiting beforehand:
        // Yes for analytic, No for synthetic.
        dialogs.answer(analitico ? ui::mrYes : ui::mrNo);
        CapturaRelatorios captura(*dm_);
        Form form(*dm_);
        form.imprime(p, ctl);
        impressos = static_cast<int>(captura.paginas().size());
        // As in roda, paginas keeps the previous report when nothing was printed, so impressos has
        // to be checked first.
        if (impressos) paginas = captura.paginas().back();
        return captura.textos();
    }

    // The texts of the detail row whose account name starts with `conta`.
    QStringList linha(const QString& conta) const {
        // Works in two passes on the first page: find the height of the name cell, then collect
        // the cells at that height, with a small tolerance for rounding. An account that was not
        // printed leaves y at -1 and gives an empty list, which the tests use to assert its
        // absence.
        QStringList r;
        const auto itens = paginas.textItems(0);
        double y = -1;
        for (const report::PageItem* it : itens)
            if (it->name == QLatin1String("ppCampoNOME_CONTA") && it->text.startsWith(conta))
                y = it->rect.top();
        for (const report::PageItem* it : itens)
            if (y >= 0 && qAbs(it->rect.top() - y) < 0.01 && it->name.startsWith(QLatin1String("ppCampo")))
                r << it->text;
        return r;
    }
};

TEST_F(BalanceteTest, AnaliticoDoSistemaFinanceiroEmMarco) {
    const QStringList t = balancete<TFrmPrest_Anexo_II>(true);
    ASSERT_EQ(impressos, 1);
    // The question about the kind has to be the first message shown. Its default result is mrNo,
    // the answer that stands for the synthetic kind.
    const ui::MessageRequest& pergunta = dialogs.shown().front();
    EXPECT_EQ(pergunta.caption, "Escolha um Tipo");
    EXPECT_EQ(pergunta.text, "Escolha que tipo de Relatorio deseja Emitir Abaixo.");
    EXPECT_EQ(pergunta.buttonCaptions(), (QStringList{"&Analitica", QString::fromUtf8("&Sintética")}));
    EXPECT_EQ(pergunta.defaultResult, ui::mrNo);
    EXPECT_TRUE(t.contains(
        QString::fromUtf8("TCE MS - SUBANEXO II - BALANCETE DE VERIFICAÇÃO DO SISTEMA FINANCEIRO")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("Contas Analíticas")));
    EXPECT_TRUE(t.contains("do Sistema Financeiro"));

    // Previous balance up to 28 Feb: 1000 - 1500 on a debit account; March movement without kind 2.
    EXPECT_EQ(linha("111110100"), (QStringList{"111110100 - CAIXA", "-500,00", "0,00", "200,00", "-300,00",
                                               "0,00", "0,00", "-300,00", "0,00"}));
    // With nothing before March, the 300 debit appears three times: as the month's debit, as the
    // movement with the previous balance, and as the final balance.
    EXPECT_EQ(linha("111110200"), (QStringList{"111110200 - BANCOS", "0,00", "0,00", "300,00", "300,00",
                                               "0,00", "0,00", "300,00", "0,00"}));
    // Zero balance and no movement: not printed; synthetic rows are not in the analytic kind.
    EXPECT_TRUE(linha("211110100").isEmpty());
    // The parent has no row here because the analytic kind lists only accounts with TIPO 'A'.
    EXPECT_TRUE(linha("111100000").isEmpty());
    // The final balances cancel: -300 for CAIXA and 300 for BANCOS.
    EXPECT_EQ(paginas.findText(0, "ppTotalDEVSAL")->text, "0,00");
    // The work file is only an intermediate step and must be gone once the report is out.
    EXPECT_FALSE(QFile::exists(TFrmBalanceteTce::ArquivoTrabalho()));
}

// The dispatcher reaches these forms through its registry, with its controls as the forms read them.
TEST_F(BalanceteTest, ODespachanteImprimePeloRegistro) {
    // The direct print serves as the expected text. Both prints use the same p and ctl, so a
    // difference can only come from the route through the registry.
    const QStringList direto = balancete<TFrmPrest_Anexo_II>(true);
    auto relatorio = RegistroRelatoriosAnexos::instancia().cria("TFrmPrest_Anexo_II");
    ASSERT_NE(relatorio, nullptr);
    // A name the registry does not know would give a null pointer, so these checks also prove that
    // both forms are registered.
    ASSERT_NE(RegistroRelatoriosAnexos::instancia().cria("TFrmPrest_Anexo_III"), nullptr);
    // The dispatcher has no ControlesAnexos: each control value travels in a context field of
    // another name, and one left unfilled would show as a different text below.
    ContextoAnexos c;
    c.dm = dm_.get();
    c.Escopo = ctl.RgEntidade;
    c.Empresa = ctl.EdtEmpresa;
    c.Grupo = ctl.EdtGrupo;
    c.NomeGrupo = ctl.NomeGrupo;
    c.TextoMes = ctl.EdtMes;
    c.MostraDataImpressao = ctl.CheckData;
    // The answer given inside balancete served the first print; the second asks again.
    dialogs.answer(ui::mrYes);
    CapturaRelatorios captura(*dm_);
    relatorio->imprime(p, c);
    EXPECT_EQ(captura.textos(), direto);
}

TEST_F(BalanceteTest, EntidadeRestringeContasESomas) {
    // BANCOS has a single entry, of entity 2, so restricting to entity 1 must remove the whole row
    // and not just its amounts.
    entidade("1");
    balancete<TFrmPrest_Anexo_II>(true);
    ASSERT_EQ(impressos, 1);
    EXPECT_FALSE(linha("111110100").isEmpty());
    EXPECT_TRUE(linha("111110200").isEmpty());
}

TEST_F(BalanceteTest, SinteticoSomaPeloCodigoDoPai) {
    // The parent's amounts are gathered from the accounts under its code: previous balance 1000 -
    // 1500 = -500, March debits 200 + 300 = 500, and so a movement and a final balance of zero.
    // The row is still printed because not every column is zero.
    balancete<TFrmPrest_Anexo_II>(false);
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(QStringList(paginas.texts(0)).contains(QString::fromUtf8("Contas Sintéticas")));
    // 111100000 matches 1111%: both accounts.
    EXPECT_EQ(linha("111100000"), (QStringList{"111100000 - CAIXA E BANCOS", "-500,00", "0,00", "500,00",
                                               "0,00", "0,00", "0,00", "0,00", "0,00"}));
    // 211100000 adds up to zero: removed.
    EXPECT_TRUE(linha("211100000").isEmpty());
}

TEST_F(BalanceteTest, JaneiroEOrcamentario) {
    // Month, dates and list text are changed together because the forms read them separately: the
    // month number selects the accounts, the dates bound the sums and the text goes to the
    // heading.
    p.MesATU = QStringLiteral("01");
    p.DataIni = QStringLiteral("01.01.2025");
    p.DataFim = QStringLiteral("31.01.2025");
    ctl.EdtMes = QStringLiteral("01 - JANEIRO");
    balancete<TFrmPrest_Anexo_II>(true);
    // The opening entry of 1 January counts as previous balance; kind 0 stays out of the movement.
    EXPECT_EQ(linha("111110100").mid(1, 3), (QStringList{"1.000,00", "0,00", "0,00"}));

    dialogs.clear();
    // The same January seen from the budgetary system: the 700 entry is of kind 10, so it is
    // movement of the month and not previous balance. CAIXA has no 'O' mark and must not appear.
    balancete<TFrmPrest_Anexo_III>(true);
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(paginas.texts(0).contains("do Sistema " + QString::fromUtf8("Orçamentário")));
    EXPECT_EQ(linha("522110100").mid(1, 3), (QStringList{"0,00", "0,00", "700,00"}));
    EXPECT_TRUE(linha("111110100").isEmpty());

    // III in a month without budgetary entries: a blank report.
    p.MesATU = QStringLiteral("03");
    p.DataIni = QStringLiteral("01.03.2025");
    p.DataFim = QStringLiteral("31.03.2025");
    // The financial list takes accounts with entries up to the month, but the budgetary one only
    // those of the month itself, so the January entry no longer brings 522110100 into March.
    balancete<TFrmPrest_Anexo_III>(true);
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(linha("522110100").isEmpty());
    EXPECT_EQ(paginas.findText(0, "ppTotalDEBITOMES")->text, "0,00");
}

// The account list gathers the journal's codes first and joins the names to them: the same rows,
// in the same order, as one query grouping every entry with its name, for both systems and kinds,
// consolidated and by entity, with entries without account, of another year, after the month, of
// any kind, an account code with a trailing blank and a parent the chart lacks.
TEST_F(BalanceteTest, ListaDeContasComoAConsultaDeUmaVez) {
    conta("111110300", "APLICACOES", "D", "A", "111100000", "F", "");
    // The parent 111199999 is not in the chart, so the account is listed in the analytic kind but
    // drops out of the synthetic one, where the parent's row is joined.
    conta("111120100", "SEM PAI", "D", "A", "111199999", "F", "");
    // Entries of 10 each: without account, of the year before, after the month, of kind 40 and 35,
    // on a code with a trailing blank, on an account whose parent the chart lacks, in January of
    // the year before.
    const struct {
        int ug;
        const char *data, *balco;
        int ie;
    } entradas[] = {{1, "2025-03-01", "", 10},           {1, "2024-12-31", "211110100", 10},
                    {2, "2025-12-10", "111110300", 10},  {2, "2025-03-20", "111110300", 40},
                    {1, "2025-03-21", "111110100 ", 10}, {1, "2025-03-22", "111120100", 10},
                    {2, "2025-01-22", "522110100", 35},  {1, "2024-01-15", "522110100", 10}};
    // Starts beyond the numbers used in SetUp. The first entry of the table gets 20, which the
    // update below relies on.
    int seq = 20;
    for (const auto& e : entradas) lanc(seq++, e.ug, e.data, e.balco, "10", "0", e.ie);
    // lanc can only store an empty text, so the entry without account is turned into a true NULL
    // here; the list has to skip it.
    owner().execute("UPDATE CONDIA_TCE SET BALCO = NULL WHERE SEQUENCIA = 20");

    // The former query, grouping every entry.
    const auto deUmaVez = [](bool financeiro, bool analitico, const QString& mes, const QString& condicao) {
        QString sql = "SELECT SUBSTRING(CONDIA_TCE.BALCO FROM 1 FOR 1) AS ORDEM, ";
        sql += analitico
                   ? "CONDIA_TCE.BALCO AS BALCO, CONDIA_TCE.BALCO || ' - ' || CONPLA_TCE.TITCO AS "
                     "NOME_CONTA, CONPLA_TCE.D_C AS D_C, CONPLA_TCE.TIPO AS TIPO"
                   : "CONPLA_TCE.N5 AS BALCO, C.BALCO || ' - ' || C.TITCO AS NOME_CONTA, CONPLA_TCE.D_C "
                     "AS D_C, C.TIPO AS TIPO";
        sql += " FROM CONDIA_TCE INNER JOIN CONPLA_TCE ON CONPLA_TCE.BALCO = CONDIA_TCE.BALCO ";
        if (!analitico) sql += "INNER JOIN CONPLA_TCE C ON C.BALCO = CONPLA_TCE.N5 ";
        sql +=
            "WHERE CONDIA_TCE.BALCO IS NOT NULL AND EXTRACT(YEAR FROM CONDIA_TCE.DATAE) = (select "
            "cadcli.mexer from cadcli) AND EXTRACT(MONTH FROM CONDIA_TCE.DATAE) " +
            QString(financeiro ? "<= " : "= ") + mes + " ";
        if (analitico && financeiro) sql += " AND CONPLA_TCE.TIPO = 'A' ";
        if (!analitico || financeiro) sql += condicao + " ";
        sql += financeiro ? "and CONPLA_TCE.IDENTIFICADOR_SUP_FINAN = 'F' " : "and CONPLA_TCE.GRUPO = 'O' ";
        return sql + "GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 4";
    };
    // Turns a result into one text per row, in order, so that a different sequence also fails. The
    // brackets make a trailing blank visible and keep neighbouring columns apart.
    const auto linhas = [&](const QString& sql) {
        QStringList r;
        for (const auto& l : owner().queryAll(sql)) {
            QStringList c;
            for (int i = 0; i < 5; ++i) c << "[" + l.value(i).toString() + "]";
            r << c.join(' ');
        }
        return r;
    };
    int comLinhas = 0;
    // Two systems, two kinds, three months and three entity conditions give 36 comparisons.
    for (const bool financeiro : {true, false})
        for (const bool analitico : {true, false})
            for (const char* mes : {"01", "03", "12"})
                for (const char* condicao : {"", " and CONDIA_TCE.UG = 1", " and CONDIA_TCE.UG IN (2) "}) {
                    SCOPED_TRACE(std::string(financeiro ? "F " : "O ") + (analitico ? "A " : "S ") + mes +
                                 condicao);
                    const QStringList esperado = linhas(deUmaVez(financeiro, analitico, mes, condicao));
                    EXPECT_EQ(linhas(ConsultaContasBalancete(financeiro, analitico, mes, condicao)),
                              esperado);
                    comLinhas += esperado.isEmpty() ? 0 : 1;
                }
    // Two empty lists are equal, so this makes sure that more than 20 of the 36 combinations
    // really compared rows.
    EXPECT_GT(comLinhas, 20);
    // The code with a trailing blank is a row of its own in the analytic kind.
    EXPECT_EQ(linhas(ConsultaContasBalancete(true, true, "03", "")).filter("[111110100 ]").size(), 1);
}

// A work folder that cannot be written stops the report with a message naming the file.
TEST_F(BalanceteTest, PastaDeTrabalhoSemGravacaoAvisaENaoImprime) {
    // A plain file stands where a folder would be needed, so "arquivo/sub" cannot exist or be
    // created. This fails in the same way whatever rights the test runs with.
    QFile arquivo(pasta.filePath("arquivo"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    TFrmBalanceteTce::DefinirPastaTrabalho(pasta.filePath("arquivo/sub"));
    balancete<TFrmPrest_Anexo_II>(true);
    EXPECT_EQ(impressos, 0);
    // The question about the kind is also recorded, so the error is looked up as the last message.
    // The path is shown with the separators of the platform.
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Não foi possível gravar o arquivo de trabalho \"") +
                  QDir::toNativeSeparators(pasta.filePath("arquivo/sub/kavro_anexos.xml")) +
                  QString::fromUtf8("\". Verifique se a pasta existe e permite gravação."));
}

TEST_F(BalanceteTest, EntidadeSemCodigoNaoTocaNoArquivo) {
    // An empty file is planted at the work path beforehand. A completed print removes that file,
    // so finding it afterwards shows that the form gave up before reaching this step.
    QFile f(TFrmBalanceteTce::ArquivoTrabalho());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ctl.RgEntidade = 1;
    balancete<TFrmPrest_Anexo_II>(true);
    EXPECT_EQ(impressos, 0);
    EXPECT_EQ(dialogs.last().text, "Empresa deve ser informada!");
    EXPECT_TRUE(QFile::exists(TFrmBalanceteTce::ArquivoTrabalho()));
    QFile::remove(TFrmBalanceteTce::ArquivoTrabalho());
}

}  // namespace
