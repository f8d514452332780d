// The trial balances of sub-annexes II and III on the demo municipality's books, as the dispatcher
// prints them for the whole municipality: in every month the analytic and the synthetic form of
// each sum the same journal, so their totals are the same (on III, but for the accounts without
// entries in the month that only the synthetic form sums); the budgetary system's entries of the
// month debit what they credit; the money accounts of the financial system end the month with what
// the bank ledger holds; the financial system's analytic form of March, one account per bank
// account, creditor, consignation and transfer owed, runs over several pages; and every account
// prints its code and its whole title.

#include "posicoes_pdf.h"
#include "relatorios_fixture.h"
#include "reports/itens_anexos.h"

#include "platform/report/pdf_exporter.h"

#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

const char* const kMeses[] = {"01 - JANEIRO",  "02 - FEVEREIRO", "03 - MARÇO",    "04 - ABRIL",
                              "05 - MAIO",     "06 - JUNHO",     "07 - JULHO",    "08 - AGOSTO",
                              "09 - SETEMBRO", "10 - OUTUBRO",   "11 - NOVEMBRO", "12 - DEZEMBRO"};

const char* const kTotais[] = {"DEVANT", "CREANT", "DEBITOMES", "CREDITOMES",
                               "DEVMOV", "CREMOV", "DEVSAL",    "CRESAL"};

// What one trial balance printed: its pages, the pages that hold account rows, and the eight
// totals of its summary by field name.
struct Balancete {
    int paginas = 0;
    int paginasComContas = 0;
    int contas = 0;
    std::map<QString, qint64> totais;
    // Accounts whose balance, before or after the month, prints on the wrong side (negative).
    QStringList foraDoLado;
};

const char* const kSaldos[] = {"DEVANT", "CREANT", "DEVSAL", "CRESAL"};

class BalancetesDemoTest : public DespachanteFixture {
  protected:
    void SetUp() override {
        DespachanteFixture::SetUp();
        conectaDemo();
        ctx.dm = dm_.get();
    }

    // The pages of one trial balance of the month, in the form chosen.
    std::optional<report::PageModel> paginas(const char* classe, int mes, bool analitico) {
        EscolhaAnexos e;
        e.textoMes = QString::fromUtf8(kMeses[mes - 1]);
        e.exercicio = QStringLiteral("2025");
        CalculaPeriodo(e, p);
        p.CodEMP = QStringLiteral("0");
        this->mes(0, kMeses[mes - 1]);
        dialogs.answer(analitico ? ui::mrYes : ui::mrNo);
        CapturaRelatorios captura(*dm_);
        if (!rodaRegistrado(classe, captura) || captura.paginas().size() != 1) {
            ADD_FAILURE() << classe << " month " << mes << ": " << captura.paginas().size() << " reports";
            return std::nullopt;
        }
        return captura.paginas().front();
    }

    Balancete imprime(const char* classe, int mes, bool analitico) {
        Balancete b;
        const std::optional<report::PageModel> modelo = paginas(classe, mes, analitico);
        if (!modelo) return b;
        const report::PageModel& m = *modelo;
        b.paginas = m.pageCount();
        for (int pg = 0; pg < m.pageCount(); ++pg) {
            int nestaPagina = 0;
            std::map<long, QString> contaDaLinha;
            std::map<long, QString> negativos;
            for (const report::PageItem* i : m.textItems(pg)) {
                const long linha = std::lround(i->rect.top() * 2);
                if (i->name == QLatin1String("ppCampoNOME_CONTA")) {
                    ++nestaPagina;
                    contaDaLinha[linha] = i->text;
                }
                for (const char* saldo : kSaldos)
                    if (i->name == QStringLiteral("ppCampo") + QLatin1String(saldo))
                        if (const auto v = CentavosImpressos(i->text); v && *v < 0)
                            negativos[linha] += QLatin1String(saldo) + QStringLiteral(" ") + i->text + u' ';
            }
            for (const auto& [linha, texto] : negativos)
                b.foraDoLado << contaDaLinha[linha] + QStringLiteral(": ") + texto.trimmed();
            b.contas += nestaPagina;
            if (nestaPagina) ++b.paginasComContas;
            for (const char* campo : kTotais)
                if (const report::PageItem* t =
                        m.findText(pg, QStringLiteral("ppTotal") + QLatin1String(campo)))
                    if (const auto v = CentavosImpressos(t->text)) b.totais[QLatin1String(campo)] = *v;
        }
        EXPECT_EQ(b.totais.size(), std::size(kTotais)) << classe << " month " << mes;
        return b;
    }

    // The balances (debit less credit, in cents) at the end of the month, by nature, of the budgetary
    // accounts without entries in the month whose level-5 parent has accounts with entries in it.
    std::map<QString, qint64> semMovimento(int mes) {
        const QDate inicio(2025, mes, 1), fim = inicio.addMonths(1).addDays(-1);
        std::map<QString, qint64> r;
        for (const QVariantList& l : owner().queryAll(
                 QStringLiteral(
                     "SELECT P.D_C, CAST(SUM(C.DEBIT - C.CREDI) * 100 AS BIGINT) FROM CONDIA_TCE C "
                     "INNER JOIN CONPLA_TCE P ON P.BALCO = C.BALCO WHERE P.GRUPO = 'O' AND C.IE < 30 AND "
                     "C.DATAE <= ? AND P.BALCO NOT IN (SELECT M.BALCO FROM CONDIA_TCE M WHERE M.DATAE "
                     "BETWEEN ? AND ?) AND P.N5 IN (SELECT Q.N5 FROM CONDIA_TCE M INNER JOIN CONPLA_TCE Q "
                     "ON Q.BALCO = M.BALCO WHERE Q.GRUPO = 'O' AND M.DATAE BETWEEN ? AND ?) GROUP BY P.D_C"),
                 {fim, inicio, fim, inicio, fim}))
            r[l.at(0).toString().trimmed() == u"D" ? QStringLiteral("D") : QStringLiteral("C")] +=
                l.at(1).toLongLong();
        return r;
    }

    // What the bank ledger holds at the end of the month, in cents.
    qint64 bancos(int mes) {
        return owner()
            .scalar(QStringLiteral(
                        "SELECT CAST(SUM(CREDI - DEBIT) * 100 AS BIGINT) FROM ORDCAI WHERE DTLAN <= ?"),
                    {QDate(2025, mes, 1).addMonths(1).addDays(-1)})
            .toLongLong();
    }
};

}  // namespace

TEST_F(BalancetesDemoTest, FormasSomamOMesmoDiarioEmTodosOsMeses) {
    for (int mes = 1; mes <= 12; ++mes) {
        const std::string onde = "month " + std::to_string(mes);
        const Balancete financeiroA = imprime("TFrmPrest_Anexo_II", mes, true);
        const Balancete financeiroS = imprime("TFrmPrest_Anexo_II", mes, false);
        EXPECT_EQ(financeiroA.totais, financeiroS.totais) << onde;
        // The debit-nature accounts of the financial system are the cash and bank accounts.
        EXPECT_EQ(financeiroA.totais.at(QStringLiteral("DEVSAL")), bancos(mes)) << onde;
        EXPECT_GT(financeiroA.contas, financeiroS.contas) << onde;

        const Balancete orcamentarioA = imprime("TFrmPrest_Anexo_III", mes, true);
        const Balancete orcamentarioS = imprime("TFrmPrest_Anexo_III", mes, false);
        // III lists only the accounts with entries in the month, while a level-5 parent sums all
        // its accounts: the synthetic form adds the balances of the accounts without entries whose
        // parent has some (the special credits beside the supplementary ones that moved).
        std::map<QString, qint64> esperado = orcamentarioA.totais;
        for (const auto& [natureza, saldo] : semMovimento(mes))
            for (const char* campo : {"ANT", "MOV", "SAL"})
                esperado[(natureza == u"D" ? QStringLiteral("DEV") : QStringLiteral("CRE")) +
                         QLatin1String(campo)] += natureza == u"D" ? saldo : -saldo;
        EXPECT_EQ(orcamentarioS.totais, esperado) << onde;
        EXPECT_EQ(orcamentarioA.totais.at(QStringLiteral("DEBITOMES")),
                  orcamentarioA.totais.at(QStringLiteral("CREDITOMES")))
            << onde;
        EXPECT_GT(orcamentarioA.totais.at(QStringLiteral("DEBITOMES")), 0) << onde;
        // Every account of the budgetary system on its own side of zero, before and after the month.
        EXPECT_EQ(orcamentarioA.foraDoLado, QStringList()) << onde;
        EXPECT_EQ(orcamentarioS.foraDoLado, QStringList()) << onde;
        EXPECT_EQ(financeiroA.foraDoLado, QStringList()) << onde;
    }
}

// The budgetary system's journal of each entity, every account at the end of every month: on the
// side of its nature; no row of another year; the revenue forecast the one the revenue items hold
// (annex III's "Orçada") and the one of the suite's own journal; what is committed and not
// liquidated, and liquidated and not paid, what annex VII lists.
TEST_F(BalancetesDemoTest, ContasOrcamentariasDoLadoDeSuaNaturezaEmTodosOsMeses) {
    EXPECT_EQ(owner()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM CONDIA_TCE WHERE DATAE < ? OR DATAE > ?"),
                          {QDate(2025, 1, 1), QDate(2025, 12, 31)})
                  .toInt(),
              0);
    EXPECT_EQ(owner()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM CONDIA WHERE DATAE < ? OR DATAE > ?"),
                          {QDate(2025, 1, 1), QDate(2025, 12, 31)})
                  .toInt(),
              0);
    // The opening entries, as the suite writes them: dated the first day, of kind 0, with neither
    // key nor event.
    EXPECT_EQ(
        owner()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CONDIA_TCE WHERE CHAVE IS NULL AND EVENTO IS NULL "
                                   "AND (DATAE <> ? OR IE <> 0)"),
                    {QDate(2025, 1, 1)})
            .toInt(),
        0);
    auto centavos = [&](const QString& sql, const QVariantList& p) {
        return owner()
            .scalar(QStringLiteral("SELECT CAST(COALESCE((") + sql +
                        QStringLiteral("), 0) * 100 AS BIGINT) FROM RDB$DATABASE"),
                    p)
            .toLongLong();
    };
    int contas = 0;
    for (int mes = 1; mes <= 12; ++mes) {
        const QDate fim = QDate(2025, mes, 1).addMonths(1).addDays(-1);
        const std::string onde = "month " + std::to_string(mes);
        for (const QVariantList& r : owner().queryAll(
                 QStringLiteral(
                     "SELECT C.UG, C.BALCO, MAX(P.D_C), CAST(SUM(C.DEBIT - C.CREDI) * 100 AS BIGINT) "
                     "FROM CONDIA_TCE C INNER JOIN CONPLA_TCE P ON P.BALCO = C.BALCO "
                     "WHERE P.GRUPO = 'O' AND C.DATAE <= ? GROUP BY C.UG, C.BALCO"),
                 {fim})) {
            ++contas;
            const qint64 saldo = r.at(3).toLongLong();
            EXPECT_GE(r.at(2).toString() == u"D" ? saldo : -saldo, 0)
                << onde << " entity " << r.at(0).toInt() << " account " << r.at(1).toString().toStdString();
        }
        const qint64 previsao = centavos(
            QStringLiteral(
                "SELECT SUM(DEBIT - CREDI) FROM CONDIA_TCE WHERE BALCO STARTING WITH '521' AND DATAE <= ?"),
            {fim});
        EXPECT_EQ(previsao, centavos(QStringLiteral("SELECT SUM(A.ORCADA_ATUAL) FROM RECEITA_NIVEL(?, ?) A "
                                                    "INNER JOIN RECDIS R ON R.FICHA = A.FICHA"),
                                     {QDate(2025, mes, 1), fim}))
            << onde;
        EXPECT_EQ(previsao,
                  centavos(QStringLiteral("SELECT SUM(CREDI - DEBIT) FROM CONDIA WHERE BALCO = '191101' "
                                          "AND DATAE <= ?"),
                           {fim}))
            << onde;
        EXPECT_EQ(previsao, centavos(QStringLiteral("SELECT SUM(CREDI - DEBIT) FROM CONDIA_TCE WHERE BALCO = "
                                                    "'621100000' AND DATAE = ? AND EVENTO IS NULL"),
                                     {QDate(2025, 1, 1)}))
            << onde;
        const QString aPagar = QStringLiteral(
            "SELECT SUM(V.%1) FROM CALCULA_APAGAR(?) V INNER JOIN DESDIS F ON F.FICHA = V.FICHA WHERE "
            "F.EXTRA = 'N'");
        const QString saldo =
            QStringLiteral("SELECT SUM(CREDI - DEBIT) FROM CONDIA_TCE WHERE BALCO = '%1' AND DATAE <= ?");
        EXPECT_EQ(centavos(saldo.arg(QStringLiteral("622130100")), {fim}),
                  centavos(aPagar.arg(QStringLiteral("NPROCESSADO")), {fim}))
            << onde;
        EXPECT_EQ(centavos(saldo.arg(QStringLiteral("622130300")), {fim}),
                  centavos(aPagar.arg(QStringLiteral("PROCESSADO")), {fim}))
            << onde;
    }
    EXPECT_GT(contas, 12 * 20);
}

TEST_F(BalancetesDemoTest, AnaliticoFinanceiroDeMarcoOcupaVariasPaginas) {
    const Balancete b = imprime("TFrmPrest_Anexo_II", 3, true);
    EXPECT_GE(b.paginasComContas, 3) << b.contas << " accounts";
    EXPECT_GE(b.contas, 80);
}

// Every account of both trial balances, in both forms, prints its code and its whole title as the
// court chart holds it, read back from the PDF: a long title (the health fund's bank account, which
// ends with its account number) wraps in the account column instead of losing its end.
TEST_F(BalancetesDemoTest, ContasComTituloInteiro) {
    std::map<QString, QString> titulos;
    for (const QVariantList& r : owner().queryAll(QStringLiteral("SELECT BALCO, TITCO FROM CONPLA_TCE")))
        titulos[r[0].toString().trimmed()] = r[1].toString().simplified();
    const double pontos = 72 / 25.4;
    QTemporaryDir pasta;
    int contas = 0, emDuasLinhas = 0;
    bool contaBancaria = false;  // the bank account titled with its agency and account number
    for (const char* classe : {"TFrmPrest_Anexo_II", "TFrmPrest_Anexo_III"})
        for (const int mes : {3, 12})
            for (const bool analitico : {true, false}) {
                const std::string onde = std::string(classe) + " month " + std::to_string(mes) +
                                         (analitico ? " analytic" : " synthetic");
                const std::optional<report::PageModel> m = paginas(classe, mes, analitico);
                ASSERT_TRUE(m) << onde;
                const QString pdf = pasta.filePath(QStringLiteral("balancete.pdf"));
                report::writePdf(*m, pdf);
                const std::vector<posicoes::PaginaPdf> lidas = posicoes::LePaginas(pdf);
                ASSERT_EQ(static_cast<int>(lidas.size()), m->pageCount()) << onde;
                for (int pg = 0; pg < m->pageCount(); ++pg)
                    for (const report::PageItem* i : m->textItems(pg)) {
                        if (i->name != QLatin1String("ppCampoNOME_CONTA")) continue;
                        // The words inside the account's cell, line by line.
                        const QRectF celula(i->rect.topLeft() * pontos, i->rect.bottomRight() * pontos);
                        std::map<std::pair<long, double>, QString> palavras;
                        for (const posicoes::Palavra& w : lidas[static_cast<std::size_t>(pg)].palavras)
                            if (celula.contains(w.caixa.center()))
                                palavras[{std::lround(w.caixa.top()), w.caixa.left()}] = w.texto;
                        QStringList impresso;
                        for (const auto& [posicao, texto] : palavras) impresso << texto;
                        const QString codigo = impresso.value(0);
                        ASSERT_TRUE(titulos.count(codigo))
                            << onde << ": " << impresso.join(u' ').toStdString();
                        EXPECT_EQ(impresso.join(u' ').toStdString(),
                                  (codigo + QStringLiteral(" - ") + titulos[codigo]).toStdString())
                            << onde << ", page " << pg + 1;
                        ++contas;
                        if (i->lines().size() > 1) ++emDuasLinhas;
                        contaBancaria = contaBancaria || titulos[codigo].contains(QLatin1String(" - C/C "));
                    }
            }
    EXPECT_GT(contas, 100);
    EXPECT_GT(emDuasLinhas, 0);
    EXPECT_TRUE(contaBancaria);
}
