// The trial balances of sub-annexes II and III on the demo municipality's books, as the dispatcher
// prints them for the whole municipality: in every month the analytic and the synthetic form of
// each sum the same journal, so their totals are the same (on III, but for the accounts without
// entries in the month that only the synthetic form sums); the budgetary system's entries of the
// month debit what they credit; the money accounts of the financial system end the month with what
// the bank ledger holds; the financial system's analytic form of March, one account per bank
// account, creditor, consignation and transfer owed, runs over several pages; and every account
// prints its code and its whole title.

#include "demo_internal.h"
#include "posicoes_pdf.h"
#include "relatorios_fixture.h"
#include "reports/demonstrativo_financeiro.h"
#include "reports/itens_anexos.h"

#include "platform/report/pdf_exporter.h"

#include <QComboBox>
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

// The rows of a printout in the order printed, each the texts of its elements by element name.
std::vector<std::map<QString, QString>> LinhasPorCampo(const report::PageModel& m) {
    std::vector<std::map<QString, QString>> r;
    for (int pg = 0; pg < m.pageCount(); ++pg) {
        std::map<long, std::map<QString, QString>> porLinha;
        for (const report::PageItem* i : m.textItems(pg))
            if (!i->name.isEmpty()) porLinha[std::lround(i->rect.top() * 2)][i->name] = i->text;
        for (auto& [y, campos] : porLinha) r.push_back(std::move(campos));
    }
    return r;
}

qint64 Centavos(const std::map<QString, QString>& linha, const QString& campo) {
    const auto i = linha.find(campo);
    return i == linha.end() ? 0 : CentavosImpressos(i->second).value_or(0);
}

class BalancetesDemoTest : public DespachanteFixture {
  protected:
    void SetUp() override {
        DespachanteFixture::SetUp();
        conectaDemo();
        ctx.dm = dm_.get();
    }

    // The pages of one report of the month, consolidated; a trial balance in the form chosen
    // (`analitico`), a report that asks nothing without it. `tag`: the dispatcher's month index
    // for the reports that read it.
    std::optional<report::PageModel> paginas(const char* classe, int mes, std::optional<bool> analitico,
                                             int tag = 0) {
        EscolhaAnexos e;
        e.textoMes = QString::fromUtf8(kMeses[mes - 1]);
        e.exercicio = QStringLiteral("2025");
        CalculaPeriodo(e, p);
        p.CodEMP = QStringLiteral("0");
        this->mes(tag, kMeses[mes - 1]);
        if (analitico) dialogs.answer(*analitico ? ui::mrYes : ui::mrNo);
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

// The financial statement of the screen "Financeiro" (VENK), consolidated, in every month: the
// revenue side and the expense side print the same total in the month's column and in the year's,
// and the budget expense of the month is the one annex I prints.
TEST_F(BalancetesDemoTest, FinanceiroVenkFechaEmTodosOsMeses) {
    const QString orcamentaria = QStringLiteral("ORÇAMENTÁRIA");
    for (int mes = 1; mes <= 12; ++mes) {
        const std::string onde = "month " + std::to_string(mes);
        TFrmFinanceiro f(*dm_);
        f.CbMesRef->setCurrentIndex(mes - 1);
        CapturaRelatorios captura(*dm_);
        f.BitBtn1Click();
        ASSERT_EQ(captura.paginas().size(), 1u) << onde;
        const QStringList t = captura.textos();
        auto totais = [&](const char* rotulo) {
            const int i = int(t.indexOf(QString::fromLatin1(rotulo)));
            EXPECT_GE(i, 0) << onde << " " << rotulo;
            QList<qint64> v;
            for (const QString& s : t.mid(i + 1, 2)) v << CentavosImpressos(s).value_or(-1);
            return v;
        };
        const QList<qint64> receita = totais("TOTAL DA RECEITA");
        EXPECT_EQ(receita, totais("TOTAL DA DESPESA")) << onde;
        EXPECT_GT(receita.value(0), 0) << onde;

        // The budget expense under its heading, against annex I's lines of the functions.
        EscolhaFinanceiro e;
        e.mes = mes;
        e.exercicio = QStringLiteral("2025");
        DemonstrativoFinanceiro d(owner(), e);
        d.Monta();
        std::optional<db::Decimal> venk;
        for (const LinhaImpressa& l : LinhasImpressasFinanceiro(d.CdsImpDes, false))
            if (l.tipo == LinhaImpressa::Tipo::Cabecalho && l.NOME == orcamentaria) venk = l.MES;
        ASSERT_TRUE(venk) << onde;
        this->mes(mes, kMeses[mes - 1]);
        CapturaRelatorios anexoI(*dm_);
        ASSERT_TRUE(rodaRegistrado("TFrmMen_Anexo_I", anexoI));
        ASSERT_EQ(anexoI.paginas().size(), 1u) << onde;
        qint64 funcoes = 0;
        bool despesa = false;
        for (const QStringList& l : LinhasImpressas(anexoI.paginas().front())) {
            if (l.contains(QStringLiteral("D E S P E S A"))) despesa = true;
            // A function's line: its two-digit code, its name and three amounts.
            if (despesa && l.size() == 5 && l[0].size() == 2 && l[0].toInt() > 0)
                funcoes += CentavosImpressos(l[3]).value_or(0);
        }
        EXPECT_EQ(venk->rescaled(2).units(), funcoes) << onde;
        EXPECT_NE(funcoes, 0) << onde;
    }
}

// Sub-annex VI of every month, read from its printout: no item below zero (each is what was
// withheld and not yet paid out, or what is owed to another entity), the items in the order of
// their numbers, and each item's withholdings and payments of the month the credits and debits of
// the month that sub-annex II prints for the court accounts that hold it.
TEST_F(BalancetesDemoTest, SubanexoVIConcordaComOIIEmTodosOsMeses) {
    std::map<int, QStringList> contasDoItem;
    for (const int extra : {1, 2, 3}) contasDoItem[extra] = {demo::conta::consignacaoDe(extra)};
    for (const demo::ConsignacaoFolha& k : demo::kConsignacoesFolha)
        contasDoItem[k.extra] = {QString::fromLatin1(k.contaTce)};
    contasDoItem[demo::kTransferenciaConcedida] = {demo::conta::repasseCamara, demo::conta::repasseSaude};
    for (int mes = 1; mes <= 12; ++mes) {
        const std::string onde = "month " + std::to_string(mes);
        const std::optional<report::PageModel> ii = paginas("TFrmPrest_Anexo_II", mes, true);
        const std::optional<report::PageModel> vi = paginas("TFrmPrest_Anexo_VI", mes, std::nullopt);
        ASSERT_TRUE(ii && vi) << onde;
        std::map<QString, std::pair<qint64, qint64>> movimentoII;  // account -> debits, credits
        for (const auto& l : LinhasPorCampo(*ii))
            if (const auto c = l.find(QStringLiteral("ppCampoNOME_CONTA")); c != l.end())
                movimentoII[c->second.section(u' ', 0, 0)] = {Centavos(l, QStringLiteral("ppCampoDEBITOMES")),
                                                               Centavos(l, QStringLiteral("ppCampoCREDITOMES"))};
        std::vector<int> itens;
        int comparados = 0;
        for (const auto& l : LinhasPorCampo(*vi)) {
            const auto c = l.find(QStringLiteral("ppCampoIDENTIFICACAO"));
            if (c == l.end()) continue;
            const int extra = c->second.section(QStringLiteral(" - "), 0, 0).toInt();
            itens.push_back(extra);
            const std::string item = onde + ", " + c->second.toStdString();
            EXPECT_GE(Centavos(l, QStringLiteral("ppCampoSALDO_INICIAL")), 0) << item;
            EXPECT_GE(Centavos(l, QStringLiteral("ppCampoSALDO_FINAL")), 0) << item;
            const auto contas = contasDoItem.find(extra);
            if (contas == contasDoItem.end()) continue;  // a transfer received owes nothing
            qint64 debitos = 0, creditos = 0;
            for (const QString& conta : contas->second) {
                debitos += movimentoII[conta].first;
                creditos += movimentoII[conta].second;
            }
            EXPECT_EQ(Centavos(l, QStringLiteral("ppCampoRECOLHIMENTOS")), debitos) << item;
            EXPECT_EQ(Centavos(l, QStringLiteral("ppCampoRETENCOES")), creditos) << item;
            ++comparados;
        }
        EXPECT_TRUE(std::is_sorted(itens.begin(), itens.end())) << onde;
        EXPECT_EQ(comparados, int(contasDoItem.size())) << onde;
    }
}

// "Disponibilidade por Codigo de Aplicação" of every month: the cash accounts are listed with the
// bank accounts, and each heading (group and code of application, balance-sheet account) is the
// sum of the lines under it.
TEST_F(BalancetesDemoTest, DisponibilidadeListaCaixaEBancosEmTodosOsMeses) {
    for (int mes = 1; mes <= 12; ++mes) {
        const std::string onde = "month " + std::to_string(mes);
        const std::optional<report::PageModel> m = paginas("TFRMDISPONIVEL", mes, std::nullopt, mes);
        ASSERT_TRUE(m) << onde;
        std::optional<qint64> grupo, codigo, conta;  // the open headings
        std::string nomeGrupo, nomeCodigo, nomeConta;
        qint64 noGrupo = 0, noCodigo = 0, naConta = 0, caixa = 0;
        int codigos = 0;
        auto fechaConta = [&] {
            if (conta) {
                EXPECT_EQ(*conta, naConta) << onde << ", " << nomeCodigo << ", " << nomeConta;
            }
            conta.reset();
        };
        auto fechaCodigo = [&] {
            fechaConta();
            if (codigo) {
                EXPECT_EQ(*codigo, noCodigo) << onde << ", " << nomeCodigo;
            }
            codigo.reset();
        };
        auto fechaGrupo = [&] {
            fechaCodigo();
            if (grupo) {
                EXPECT_EQ(*grupo, noGrupo) << onde << ", " << nomeGrupo;
            }
            grupo.reset();
        };
        bool tesouraria = false;
        for (const auto& l : LinhasPorCampo(*m)) {
            if (const auto g = l.find(QStringLiteral("ppVINGRUPO")); g != l.end()) {
                fechaGrupo();
                nomeGrupo = g->second.toStdString();
                grupo = Centavos(l, QStringLiteral("ppSomaVINGRUPOSALDO"));
                noGrupo = 0;
            } else if (const auto c = l.find(QStringLiteral("ppVINCODIGO")); c != l.end()) {
                fechaCodigo();
                ++codigos;
                nomeCodigo = c->second.toStdString();
                codigo = Centavos(l, QStringLiteral("ppSomaVINCODIGOSALDO"));
                noCodigo = 0;
            } else if (const auto t = l.find(QStringLiteral("ppCOD")); t != l.end()) {
                fechaConta();
                nomeConta = t->second.toStdString();
                tesouraria = t->second == u"3111";
                conta = Centavos(l, QStringLiteral("ppSomaCODSALDO"));
                naConta = 0;
            } else if (l.count(QStringLiteral("ppSALDO"))) {
                const qint64 v = Centavos(l, QStringLiteral("ppSALDO"));
                naConta += v;
                noCodigo += v;
                noGrupo += v;
                if (tesouraria) caixa += v;
            }
        }
        fechaGrupo();
        EXPECT_GT(codigos, 0) << onde;
        const qint64 caixaDoLivro =
            owner()
                .scalar(QStringLiteral("SELECT CAST(SUM(O.CREDI - O.DEBIT) * 100 AS BIGINT) FROM ORDCAI O "
                                       "INNER JOIN DESCON C ON C.CONTA = O.CONTA WHERE C.BALCO STARTING WITH "
                                       "'3111' AND O.DTLAN <= ?"),
                        {QDate(2025, mes, 1).addMonths(1).addDays(-1)})
                .toLongLong();
        EXPECT_GT(caixaDoLivro, 0) << onde;
        EXPECT_EQ(caixa, caixaDoLivro) << onde;
    }
}
