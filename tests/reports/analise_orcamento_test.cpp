#include "reports/analise_orcamento.h"
#include "reports/anexos.h"

#include "relatorios_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

class AnaliseOrcamentoTest : public RelatorioFixture {
  protected:
    // Tests run in parallel processes from one folder: each keeps its work file apart.
    QTemporaryDir pasta;

    void SetUp() override {
        RelatorioFixture::SetUp();
        ASSERT_TRUE(pasta.isValid());
        AnaliseOrcamento::DefinirPastaTrabalho(pasta.path());
        insereEntidades();
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (3, 'FUNDO', 'N')");
        conecta();
        mes(3);
    }
    void TearDown() override {
        AnaliseOrcamento::DefinirPastaTrabalho(QString());
        RelatorioFixture::TearDown();
    }

    void mes(int m) {
        const QDate inicio(2025, m, 1);
        p.CodEMP = QStringLiteral("1");
        p.MesATU = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        p.DataIni = inicio.toString(QStringLiteral("dd.MM.yyyy"));
        p.DataFim = QDate(2025, m, inicio.daysInMonth()).toString(QStringLiteral("dd.MM.yyyy"));
        p.vsDataAssinatura = QStringLiteral("31 de Dezembro de 2025");
        ctl.RgEntidade = 1;
        ctl.EdtEmpresa = QStringLiteral("0001");
        ctl.EdtMes = m == 12 ? QStringLiteral("12 - DEZEMBRO") : QStringLiteral("03 - MARÇO");
    }

    int seq_ = 0;
    void lanc(const char* data, const char* balco, const char* deb, const char* cre, int ie = 10,
              int empresa = 1) {
        owner().execute(
            "INSERT INTO CONDIA (SEQUENCIA, EMPRESA, DATAE, BALCO, DEBIT, CREDI, IE, HISTO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
            {++seq_, empresa, data, balco, deb, cre, ie});
    }
    void conta(const char* balco, const char* titco, const char* dc, int empresa = 1) {
        owner().execute("INSERT INTO CONPLA_VENK (EMPRESA, BALCO, TITCO, D_C) VALUES (?, ?, ?, ?)",
                        {empresa, balco, titco, dc});
    }
    void sintetica(const char* balco, const char* titco, const char* dc) {
        owner().execute("INSERT INTO CONPLA (BALCO, TITCO, D_C) VALUES (?, ?, ?)", {balco, titco, dc});
    }

    // The closing rows written to the copy, in order: "H700 TITLE" for a batch header, else
    // "account/history D|C amount" (plus " [TIPO]" and " {DISCRI}" when set).
    QStringList fechamento(AnaliseOrcamento& a) const {
        const QDate fim = QDate::fromString(p.DataFim, QStringLiteral("dd.MM.yyyy"));
        std::map<int, QString> linhas;
        ds::ClientDataset& c = a.CdsCondia;
        for (c.first(); !c.eof(); c.next()) {
            const int ie = c.fieldByName("IE").asInteger();
            if (ie != 35 && ie != 36) continue;
            QString t;
            if (c.fieldByName("BALCO").isNull()) {
                t = QStringLiteral("H%1 %2")
                        .arg(c.fieldByName("IMP").asInteger())
                        .arg(c.fieldByName("TITCO").asString());
            } else {
                const bool debito =
                    !c.fieldByName("DEBIT").isNull() && !c.fieldByName("DEBIT").asCurrency().isZero();
                const bool credito =
                    !c.fieldByName("CREDI").isNull() && !c.fieldByName("CREDI").asCurrency().isZero();
                const bool d = debito || (!credito && !c.fieldByName("DEBIT").isNull());
                t = c.fieldByName("BALCO").asString() + "/" + c.fieldByName("HISTO").asString() +
                    (d ? " D" : " C") +
                    (d ? c.fieldByName("DEBIT") : c.fieldByName("CREDI")).asCurrency().toString();
                if (!c.fieldByName("TIPO").isNull()) t += " [" + c.fieldByName("TIPO").asString() + "]";
                if (!c.fieldByName("DISCRI").isNull()) t += " {" + c.fieldByName("DISCRI").asString() + "}";
            }
            EXPECT_EQ(c.fieldByName("DATAE").asDate(), fim) << t.toStdString();
            linhas[c.fieldByName("SEQ").asInteger()] = t;
        }
        QStringList r;
        for (const auto& [seq, t] : linhas) r << t;
        return r;
    }

    // Every row of CONDIA as text, to show that a run changes nothing.
    QStringList diario() {
        QStringList r;
        for (const auto& row : owner().queryAll("SELECT * FROM CONDIA ORDER BY SEQUENCIA")) {
            QStringList campos;
            for (const QVariant& v : row)
                campos << (v.userType() == qMetaTypeId<db::Decimal>() ? v.value<db::Decimal>().toString()
                                                                      : v.toString());
            r << campos.join('|');
        }
        return r;
    }

    QStringList imprime() {
        CapturaRelatorios captura(*dm_);
        TFrmAnexo_I form(*dm_);
        form.imprime(p, ctl);
        impressos = static_cast<int>(captura.paginas().size());
        if (impressos) {
            paginas = captura.paginas().back();
            definicao = captura.definicoes().back();
        }
        return captura.textos();
    }

    // The texts of the detail row whose code is `codigo`.
    QStringList linha(const QString& codigo) const {
        QStringList r;
        const auto itens = paginas.textItems(0);
        double y = -1;
        for (const report::PageItem* it : itens)
            if (it->name == QLatin1String("ppCampoBALCO") && it->text == codigo) y = it->rect.top();
        for (const report::PageItem* it : itens)
            if (y >= 0 && qAbs(it->rect.top() - y) < 0.01 && it->name.startsWith(QLatin1String("ppCampo")))
                r << it->text;
        return r;
    }
    // The totals of the group footers, page 1, top to bottom: one list of six per system.
    std::vector<QStringList> totais() const {
        std::map<double, QStringList> porLinha;
        for (const report::PageItem* it : paginas.textItems(0))
            if (it->name.startsWith(QLatin1String("ppTotal"))) porLinha[it->rect.top()] << it->text;
        std::vector<QStringList> r;
        for (const auto& [y, t] : porLinha) r.push_back(t);
        return r;
    }

    ParametrosAnexos p;
    ControlesAnexos ctl;
    int impressos = 0;
    report::PageModel paginas;
    report::ReportDef definicao;
};

// ---- code prefixes

TEST(AnaliseOrcamentoCodigos, PrefixoEPadrao) {
    struct Caso {
        const char* balco;
        const char* prefixo;
        const char* padrao;
    };
    const Caso casos[] = {
        {"100000", "1", "100000"},    // system row: the code alone
        {"110000", "11", "11%"},      // every code beginning with 11
        {"111100", "1111", "1111%"},  // trailing zeros from position 6 down
        {"101000", "101", "101%"},
        {"111110", "111110", "111110"},  // characters 5 and 6 not "00": the whole code
        {"351101", "351101", "351101"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(PrefixoAnalise(c.balco), c.prefixo) << c.balco;
        EXPECT_EQ(PadraoAnalise(PrefixoAnalise(c.balco)), c.padrao) << c.balco;
    }
}

// ---- the closing step

// a (351101 on 1 January, debit - credit), b (361101 on 1 January, credit - debit) and c (491101
// up to the month's end, debit - credit) decide the rows of batches 700 and 701.
TEST_F(AnaliseOrcamentoTest, EncerramentoConformeAsSomas) {
    struct Caso {
        const char* nome;
        const char* a;
        const char* b;
        const char* c;  // signed
        QStringList esperado;
    };
    const QString h700 = "H700 SISTEMA PATRIMONIAL";
    const QString h701 = "H701 SISTEMA ECONOMICO";
    const Caso casos[] = {
        {"e<a e b>0",
         "500",
         "300",
         "-200",
         {h700, "391101/466 D200.00", "361101/468 C200.00", "391101/496 D200.00", "351101/467 C200.00", h701,
          "491101/469 D200.00", "461101/470 C200.00"}},
        {"e=a nada", "200", "0", "-200", {h700, h701, "491101/469 D200.00", "461101/470 C200.00"}},
        {"e>a",
         "100",
         "0",
         "-300",
         {h700, "391101/465 D100.00", "391101/466 D200.00", "351101/467 C100.00", "361101/482 C200.00", h701,
          "491101/469 D300.00", "461101/470 C300.00"}},
        {"f<b",
         "0",
         "500",
         "200",
         {h700, "391101/484 C200.00", "361101/494 D200.00", h701, "491101/492 C200.00",
          "451101/491 D200.00"}},
        {"f=b nada", "0", "200", "200", {h700, h701, "491101/492 C200.00", "451101/491 D200.00"}},
        {"f>b",
         "0",
         "100",
         "300",
         {h700, "391101/493 C100.00", "361101/495 D100.00", "391101/484 C200.00", "351101/482 D200.00", h701,
          "491101/492 C300.00", "451101/491 D300.00"}},
        {"a e f",
         "100",
         "0",
         "40",
         {h700, "391101/484 C40.00", "351101/482 D40.00", h701, "491101/492 C40.00", "451101/491 D40.00"}},
        {"a+b=0 e f",
         "0",
         "0",
         "50",
         {h700, "391101/484 C50.00", "351101/482 D50.00", h701, "491101/492 C50.00", "451101/491 D50.00"}},
        {"a+b=0 e e",
         "0",
         "0",
         "-50",
         {h700, "391101/466 D50.00", "361101/468 C50.00", h701, "491101/469 D50.00", "461101/470 C50.00"}},
        {"c=0", "0", "0", "0", {h700, h701, "491101/492 C0.00", "451101/491 D0.00"}},
    };
    for (const Caso& caso : casos) {
        owner().execute("DELETE FROM CONDIA");
        lanc("2025-01-01", "351101", caso.a, "0");
        lanc("2025-01-01", "361101", "0", caso.b);
        const db::Decimal c = db::Decimal::fromText(QString::fromLatin1(caso.c));
        // c spread over two months, one entry on 2 January that a and b do not see.
        lanc("2025-01-02", "351101", "999", "0");
        lanc("2025-02-10", "491101", "1000", "0");
        lanc("2025-03-10", "491101", "0", (db::Decimal::fromInt(1000) - c).toString().toUtf8().constData());
        // Left out of every sum: the journal's own closing (kind 35), April, another entity.
        lanc("2025-03-31", "491101", "5000", "0", 35);
        lanc("2025-04-01", "491101", "7000", "0");
        lanc("2025-03-01", "491101", "3000", "0", 10, 2);
        lanc("2025-01-01", "351101", "3000", "0", 10, 2);

        AnaliseOrcamento a(*dm_);
        a.Monta(p, false);
        EXPECT_EQ(fechamento(a), caso.esperado) << caso.nome;
        EXPECT_EQ(a.Lote(), 701) << caso.nome;
    }
}

// An error stops the closing step quietly: -1 and no message (here the copy's query has no date).
TEST_F(AnaliseOrcamentoTest, ErroNoEncerramentoDevolveMenosUmSemAviso) {
    AnaliseOrcamento a(*dm_);
    EXPECT_EQ(a.CALCULO(QDate(2025, 3, 31)), -1);
    EXPECT_TRUE(dialogs.shown().empty());
}

// The consolidated scope sums every entity; so does a group (CodEMP "0"), whatever its entities.
TEST_F(AnaliseOrcamentoTest, EscopoDasSomasEDaCopia) {
    lanc("2025-02-10", "491101", "100", "0", 10, 1);
    lanc("2025-02-10", "491101", "20", "0", 10, 2);
    lanc("2025-02-10", "491101", "3", "0", 10, 3);
    struct Caso {
        const char* codEmp;
        const char* grupo;
        const char* valor;
        int copia;  // journal rows in the copy
    };
    const Caso casos[] = {{"1", "", "100.00", 1}, {"0", "", "123.00", 3}, {"0", "(2,3) ", "123.00", 3}};
    for (const Caso& c : casos) {
        p.CodEMP = c.codEmp;
        p.CodEMPRESAS = c.grupo;
        AnaliseOrcamento a(*dm_);
        a.Monta(p, false);
        EXPECT_TRUE(fechamento(a).contains(QStringLiteral("491101/492 C%1").arg(c.valor)))
            << c.codEmp << c.grupo;
        int reais = 0;
        for (a.CdsCondia.first(); !a.CdsCondia.eof(); a.CdsCondia.next())
            if (a.CdsCondia.fieldByName("IE").asInteger() == 10) ++reais;
        EXPECT_EQ(reais, c.copia) << c.codEmp << c.grupo;
    }
}

// ---- the December step

class AnaliseDezembroTest : public AnaliseOrcamentoTest {
  protected:
    void SetUp() override {
        AnaliseOrcamentoTest::SetUp();
        mes(12);
        // Expense realised 900, revenue collected 1000 (surplus 100).
        lanc("2025-06-10", "163101", "0", "900");
        lanc("2025-06-10", "153101", "1000", "0");
        lanc("2025-06-10", "161101", "0", "900");
        lanc("2025-06-10", "162101", "50", "0");  // credit - debit below 0: no row
        lanc("2025-06-10", "151101", "1000", "0");
        // The journal's own budget closing: out of the copy and of the sums.
        lanc("2025-12-31", "163101", "0", "7777", 36);
        lanc("2025-12-31", "161101", "66", "0", 34);
        // Commitments to carry over and the cash balance to transfer.
        lanc("2025-06-10", "325101", "0", "500");
        lanc("2025-06-10", "242101", "0", "60");

        owner().execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, EMPRESA) VALUES ('001', '001', 1)");
        const char* itens[][3] = {{"1", "3.3.90.30", "A"},
                                  {"2", "3.1.90.11", "B"},
                                  {"3", "3.1.90.13", "C"},
                                  {"4", "3.1.90.13", "C"}};
        for (const auto& i : itens)
            owner().execute(
                "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, CATEC, TIPOORC, VINGRUPO, VINCODIGO) "
                "VALUES (?, 1, 'N', ?, ?, '001', '001')",
                {i[0], i[1], i[2]});
        // An extra-budget item is never carried over.
        owner().execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, CATEC, TIPOORC, VINGRUPO, VINCODIGO) "
            "VALUES (9, 1, 'S', '3.3.90.30', 'A', '001', '001')");
        auto empenho = [&](int pkemp, int ficha, const char* data, const char* valor) {
            owner().execute("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM) VALUES (?, ?, ?, ?)",
                            {pkemp, ficha, data, valor});
        };
        auto pagamento = [&](int pkemp, int numsub, const char* data, const char* valor) {
            owner().execute("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (?, ?, ?, ?)",
                            {pkemp, numsub, data, valor});
        };
        empenho(1, 1, "2025-03-01", "300.00");
        pagamento(1, 1, "2025-04-01", "120.00");
        empenho(2, 2, "2025-03-01", "150.00");  // no payment
        empenho(3, 3, "2025-03-01", "100.00");
        pagamento(3, 1, "2025-05-01", "100.00");  // fully paid: no row
        empenho(4, 4, "2025-03-01", "0.00");
        pagamento(4, 1, "2025-05-01", "40.00");  // paid without a commitment amount: negative
        empenho(9, 9, "2025-03-01", "999.00");
        empenho(5, 1, "2026-01-05", "888.00");  // after the year's end
    }
};

TEST_F(AnaliseDezembroTest, EncerramentoOrcamentarioERestos) {
    AnaliseOrcamento a(*dm_);
    a.Monta(p, true);
    const QStringList r = fechamento(a);
    const QString resumo = QString::fromUtf8(
        "Valor transf. da conta 153101-Receita Arrecadada, resultado da exec financ/orcam a saber: Receita "
        "Arrec:1000,00 Despesa Realizd:900,00  Superav Verif:100,00");
    const QStringList esperado = {"H700 SISTEMA PATRIMONIAL",
                                  "H701 SISTEMA ECONOMICO",
                                  "491101/492 C0.00",
                                  "451101/491 D0.00",
                                  "H800 SISTEMA ORCAMENTARIO",
                                  "161101/471 D900.00",
                                  "151101/471 C1000.00",
                                  "163101/472 D900.00",
                                  "153101/473 C900.00",
                                  "132101/ D100.00 {" + resumo + "}",
                                  "153101/476 C100.00",
                                  "H801 SISTEMA PATRIMONIAL",
                                  "325101/ D500.00",
                                  "321102/ C180.00 [A] {Parte transf. da conta 325101}",
                                  "321104/ C150.00 [B] {Parte transf. da conta 325101}",
                                  QString::fromUtf8("321105/ C-40.00 [C] {Empenhada no exercício}"),
                                  "H803 SISTEMA FINANCEIRO",
                                  "242101/ D60.00 {Saldo desta conta transferido para conta 241101}",
                                  "241101/ C60.00 {Saldo Transferido da conta 242101}"};
    EXPECT_EQ(r, esperado);
    // The journal's own rows of kinds 34 and 36 are gone from the copy.
    for (a.CdsCondia.first(); !a.CdsCondia.eof(); a.CdsCondia.next())
        EXPECT_NE(a.CdsCondia.fieldByName("IE").asInteger(), 34);
}

// A deficit goes to 142101; no commitments and no cash balance write neither batch.
TEST_F(AnaliseOrcamentoTest, DeficitSemRestosNemSaldoFinanceiro) {
    mes(12);
    lanc("2025-06-10", "163101", "0", "900");
    lanc("2025-06-10", "153101", "700", "0");
    AnaliseOrcamento a(*dm_);
    a.Monta(p, true);
    const QStringList r = fechamento(a);
    ASSERT_GE(r.size(), 2);
    EXPECT_EQ(
        r.mid(r.size() - 2),
        (QStringList{QString::fromUtf8("142101/ C200.00 {Valor transf. da conta 153101-Receita Arrecadada, "
                                       "resultado da exec financ/orcam a saber: Receita Arrec:700,00 Despesa "
                                       "Realizd:900,00  Deficit Verif:200,00}"),
                     "153101/477 D200.00"}));
    EXPECT_EQ(a.Lote(), 801);
    // Without revenue accounts 1511/1521 the pair 163101/153101 of history 472/473 is not written.
    EXPECT_FALSE(r.join('\n').contains("163101/472"));
}

// ---- the report and the database

class AnaliseRelatorioTest : public AnaliseOrcamentoTest {
  protected:
    void SetUp() override {
        AnaliseOrcamentoTest::SetUp();
        sintetica("300000", "SISTEMA DE RESULTADO", "D");
        sintetica("390000", "RESULTADO APURADO", "C");
        sintetica("391100", "RESULTADO DO EXERCICIO", "C");
        sintetica("400000", "SISTEMA ECONOMICO", "D");
        sintetica("490000", "VARIACOES", "D");
        sintetica("500000", "SISTEMA SEM MOVIMENTO", "D");
        sintetica("510000", "GRUPO SEM MOVIMENTO", "D");
        conta("351101", "ATIVO INICIAL", "D");
        conta("391101", "RESULTADO", "C");
        conta("491101", "VARIACAO", "D");
        conta("461101", "VARIACAO PASSIVA", "C");
        // a = 500, c = -200 (e = 200 < a): 391101 debit 200 (496), 351101 credit 200 (467); 491101
        // debit 200 (469) and 461101 credit 200 (470).
        lanc("2025-01-01", "351101", "500", "0");
        lanc("2025-02-10", "491101", "1000", "0");
        lanc("2025-03-10", "491101", "0", "1200");
        lanc("2025-03-31", "391101", "9999", "0", 35);  // the journal's own closing, ignored
    }
};

TEST_F(AnaliseRelatorioTest, SaldosAposOEncerramentoSemTocarNoBanco) {
    const QStringList antes = diario();
    const QStringList t = imprime();
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(diario(), antes);
    EXPECT_FALSE(QFile::exists(AnaliseOrcamento::ArquivoTrabalho()));
    EXPECT_EQ(AnaliseOrcamento::ArquivoTrabalho(), QDir(pasta.path()).filePath("kavro_i.xml"));

    EXPECT_TRUE(
        t.contains(QString::fromUtf8("TCE MS - ORÇAMENTO - Análise da Execução para o Exercício seguinte")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("MÊS/ANO: MARÇO DE 2025")));
    EXPECT_TRUE(t.contains("TOTAL DO SISTEMA"));
    EXPECT_EQ(definicao.page.paper, report::Paper::Letter);

    // Previous balance up to February; the March movement holds the simulated closing rows.
    EXPECT_EQ(linha("351101"),
              (QStringList{"351101", "ATIVO INICIAL", "500,00", "0,00", "0,00", "200,00", "300,00", "0,00"}));
    EXPECT_EQ(linha("391101"),
              (QStringList{"391101", "RESULTADO", "0,00", "0,00", "200,00", "0,00", "0,00", "-200,00"}));
    EXPECT_EQ(linha("491101"),
              (QStringList{"491101", "VARIACAO", "1.000,00", "0,00", "200,00", "1.200,00", "0,00", "0,00"}));
    // The account list is the journal's: an account that only the closing rows reach is not listed.
    EXPECT_TRUE(linha("461101").isEmpty());
    // Summary accounts: 390000 prints as 39 with the sums of 39...; 391100 as 3911; 300000 as 3
    // with the sums of 300000 alone (always printed); 490000 as 49.
    EXPECT_EQ(linha("39"),
              (QStringList{"39", "RESULTADO APURADO", "0,00", "0,00", "200,00", "0,00", "0,00", "-200,00"}));
    EXPECT_EQ(linha("3911"), (QStringList{"3911", "RESULTADO DO EXERCICIO", "0,00", "0,00", "200,00", "0,00",
                                          "0,00", "-200,00"}));
    EXPECT_EQ(linha("3"),
              (QStringList{"3", "SISTEMA DE RESULTADO", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(linha("5"),
              (QStringList{"5", "SISTEMA SEM MOVIMENTO", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    // Rows without figures longer than one character are dropped.
    EXPECT_TRUE(linha("51").isEmpty());

    // System totals add each entry once: 3 -> rows 3, 351101 and 39 (which holds 3911 and 391101);
    // 4 -> rows 4 and 49 (which holds 491101); 5 -> the system row.
    const std::vector<QStringList> tot = totais();
    ASSERT_EQ(tot.size(), 3u);
    EXPECT_EQ(tot[0], (QStringList{"500,00", "0,00", "200,00", "200,00", "300,00", "-200,00"}));
    EXPECT_EQ(tot[1], (QStringList{"1.000,00", "0,00", "200,00", "1.200,00", "0,00", "0,00"}));
    EXPECT_EQ(tot[2], (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
}

// In January the entries of 1 January (the opening) are the previous balances; the rest of the
// month is movement, so the current balance is the balance at the month's end.
TEST_F(AnaliseRelatorioTest, JaneiroAberturaNosSaldosAnteriores) {
    mes(1);
    ctl.EdtMes = QStringLiteral("01 - JANEIRO");
    lanc("2025-01-02", "351101", "30", "0");
    imprime();
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(linha("351101"),
              (QStringList{"351101", "ATIVO INICIAL", "500,00", "0,00", "30,00", "0,00", "530,00", "0,00"}));
    // Nothing of February or March is in the copy: 491101 has no figures (c = 0 closes it with 0).
    EXPECT_TRUE(linha("491101").isEmpty());
}

// December: both steps run on the copy, and the database is still the same afterwards.
TEST_F(AnaliseDezembroTest, BancoIntactoEArquivoRemovido) {
    conta("161101", "DESPESA", "C");
    const QStringList antes = diario();
    ctl.EdtMes = QStringLiteral("12 - DEZEMBRO");
    imprime();
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(diario(), antes);
    EXPECT_FALSE(QFile::exists(AnaliseOrcamento::ArquivoTrabalho()));
    // 161101: credit 900 (the kind-34 debit left out), closed by the 471 debit of 900.
    EXPECT_EQ(linha("161101"),
              (QStringList{"161101", "DESPESA", "0,00", "900,00", "900,00", "0,00", "0,00", "0,00"}));
}

// By default the work file goes to a private folder under the user's temporary folder, never
// beside the program (an installed program's folder is read only); a folder that cannot be
// written stops the report with a message naming the file, and nothing prints.
TEST_F(AnaliseRelatorioTest, ArquivoDeTrabalhoOndeSePodeGravar) {
    AnaliseOrcamento::DefinirPastaTrabalho(QString());
    const QString padrao = AnaliseOrcamento::ArquivoTrabalho();
    EXPECT_TRUE(padrao.startsWith(QDir::tempPath() + "/")) << padrao.toStdString();
    EXPECT_FALSE(padrao.startsWith(QCoreApplication::applicationDirPath() + "/kavro_i.xml"));
    EXPECT_TRUE(padrao.endsWith("/kavro_i.xml"));
    imprime();
    EXPECT_EQ(impressos, 1);
    EXPECT_FALSE(QFile::exists(padrao));

    // A folder under a plain file can never be created.
    QFile arquivo(pasta.filePath("arquivo"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    AnaliseOrcamento::DefinirPastaTrabalho(pasta.filePath("arquivo/sub"));
    dialogs.clear();
    imprime();
    EXPECT_EQ(impressos, 0);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Não foi possível gravar o arquivo de trabalho \"") +
                  QDir::toNativeSeparators(pasta.filePath("arquivo/sub/kavro_i.xml")) +
                  QString::fromUtf8("\". Verifique se a pasta existe e permite gravação."));
}

// The dispatcher reaches the form through its registry by the class name of its item.
TEST_F(AnaliseRelatorioTest, ODespachanteImprimePeloRegistro) {
    const QStringList direto = imprime();
    auto relatorio = RegistroRelatoriosAnexos::instancia().cria("TFrmAnexo_I");
    ASSERT_NE(relatorio, nullptr);
    bool listado = false;
    for (const ItemAnexo& i : ItensAnexos(AbaAnexos::BAL)) listado = listado || i.classe == "TFrmAnexo_I";
    EXPECT_TRUE(listado);
    ContextoAnexos c;
    c.dm = dm_.get();
    c.Escopo = ctl.RgEntidade;
    c.Empresa = ctl.EdtEmpresa;
    c.TextoMes = ctl.EdtMes;
    CapturaRelatorios captura(*dm_);
    relatorio->imprime(p, c);
    EXPECT_EQ(captura.textos(), direto);
}

}  // namespace
