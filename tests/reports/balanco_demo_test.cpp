// Annex I (Balancete Financeiro) of the demo municipality, as the dispatcher prints it: in every
// month of the year, for the whole municipality and for each entity, the revenue side (revenue,
// extra-budget inflows and the balances brought forward) and the expense side (expense,
// extra-budget payments and the balances carried to the next month) print the same "Total Geral",
// to the cent, and the balance blocks are filled. The budget follow-up at each month's end leaves
// the balance annex IV prints, and annex III prints each level of a revenue code once.

#include "demo_generator.h"
#include "relatorios_fixture.h"
#include "reports/acompanhamento.h"

#include <map>
#include <optional>

#include <gtest/gtest.h>

namespace {

const char* const kMeses[] = {"01 - JANEIRO",  "02 - FEVEREIRO", "03 - MARÇO",    "04 - ABRIL",
                              "05 - MAIO",     "06 - JUNHO",     "07 - JULHO",    "08 - AGOSTO",
                              "09 - SETEMBRO", "10 - OUTUBRO",   "11 - NOVEMBRO", "12 - DEZEMBRO"};

// What one run printed: the two "Total Geral" amounts and the six lines of each balance block.
struct Balanco {
    std::vector<qint64> totaisGerais;
    std::map<QString, std::vector<QStringList>> blocos;  // block title -> its lines
};

Balanco le(const report::PageModel& m) {
    Balanco b;
    QString bloco;
    bool cabecalho = false;  // a page's header and footer, between the lines of a block that moves on
    for (const QStringList& l : LinhasImpressas(m)) {
        if (l.first().startsWith(QLatin1String("TCE MS - "))) cabecalho = true;
        if (cabecalho || l.first().startsWith(QStringLiteral("Página "))) {
            if (l.first() == QStringLiteral("Código")) cabecalho = false;
            continue;
        }
        const int i = l.indexOf(QStringLiteral("Total Geral"));
        if (i >= 0 && i + 1 < l.size())
            if (const auto v = CentavosImpressos(l[i + 1])) b.totaisGerais.push_back(*v);
        if (l.size() == 1 && (l[0] == QStringLiteral("SALDOS DO EXERCÍCIO ANTERIOR") ||
                              l[0] == QStringLiteral("SALDOS PARA O MÊS SEGUINTE"))) {
            bloco = l[0];
            continue;
        }
        if (!bloco.isEmpty()) {
            if (l.first().startsWith(QLatin1String("Total ")))
                bloco.clear();
            else
                b.blocos[bloco].push_back(l);
        }
    }
    return b;
}

class BalancoDemoTest : public DespachanteFixture {
  protected:
    void SetUp() override {
        DespachanteFixture::SetUp();
        owner().execute("DELETE FROM CADCLI");
        owner().execute("DELETE FROM VERSAO");
        demo::Options o;
        o.year = 2025;  // the demo's year, opened with what the previous year left
        demo::DemoGenerator(owner(), o).run();
        conecta();
        p.CodEMP = QStringLiteral("0");
    }

    // The one report the registered form `classe` prints for the month.
    std::optional<report::PageModel> relatorio(const char* classe, int mes) {
        this->mes(mes, kMeses[mes - 1]);
        CapturaRelatorios captura(*dm_);
        EXPECT_TRUE(rodaRegistrado(classe, captura));
        if (captura.paginas().size() != 1) {
            ADD_FAILURE() << classe << " month " << mes << ": " << captura.paginas().size() << " reports";
            return std::nullopt;
        }
        return captura.paginas().front();
    }

    // The sum of the amounts printed by the elements named `nome`, in cents.
    static qint64 soma(const report::PageModel& m, const QString& nome) {
        qint64 total = 0;
        for (int pg = 0; pg < m.pageCount(); ++pg)
            for (const report::PageItem* i : m.textItems(pg))
                if (i->name == nome) total += CentavosImpressos(i->text).value_or(0);
        return total;
    }

    Balanco imprime(int mes) {
        this->mes(mes, kMeses[mes - 1]);
        CapturaRelatorios captura(*dm_);
        EXPECT_TRUE(rodaRegistrado("TFrmMen_Anexo_I", captura));
        if (captura.paginas().size() != 1) {
            ADD_FAILURE() << "month " << mes << ": " << captura.paginas().size() << " reports";
            return {};
        }
        return le(captura.paginas().front());
    }
};

}  // namespace

TEST_F(BalancoDemoTest, FechaEmTodosOsMesesETodasAsEntidades) {
    const QStringList nomes = {QStringLiteral("CAIXA"),
                               QStringLiteral("BANCO CONTA MOVIMENTO"),
                               QStringLiteral("BANCO CONTA ESPECIAL"),
                               QStringLiteral("APLICAÇÕES FINANCEIRAS"),
                               QStringLiteral("OUTRAS DISPONIBILIDADES"),
                               QStringLiteral("BANCO CONTA VINCULADA")};
    for (int empresa = 0; empresa <= 4; ++empresa) {
        if (empresa > 0) entidade(empresa);
        std::optional<qint64> aberturaJaneiro;
        for (int mes = 1; mes <= 12; ++mes) {
            const Balanco b = imprime(mes);
            const std::string onde = "entity " + std::to_string(empresa) + ", month " + std::to_string(mes);
            ASSERT_EQ(b.totaisGerais.size(), 2u) << onde;
            EXPECT_EQ(b.totaisGerais[0], b.totaisGerais[1]) << onde;
            EXPECT_GT(b.totaisGerais[0], 0) << onde;
            // Both blocks list the six kinds of account, the last with the block's total, and the
            // municipality has money at the start of the year and at every month's end.
            std::map<QString, qint64> blocos;
            for (const auto& [titulo, linhasBloco] : b.blocos) {
                ASSERT_EQ(linhasBloco.size(), 6u) << onde << " " << titulo.toStdString();
                qint64 soma = 0;
                for (int i = 0; i < 6; ++i) {
                    const QStringList& l = linhasBloco[size_t(i)];
                    EXPECT_EQ(l.first(), nomes[i]) << onde;
                    // The month column is blank where the entity has no such account; the last
                    // line ends with the block's total.
                    if (l.size() > (i == 5 ? 2 : 1)) soma += CentavosImpressos(l[1]).value_or(0);
                }
                const auto total = CentavosImpressos(linhasBloco.back().last());
                ASSERT_TRUE(total) << onde << " " << titulo.toStdString();
                EXPECT_EQ(*total, soma) << onde << " " << titulo.toStdString();
                blocos[titulo] = *total;
            }
            ASSERT_EQ(blocos.size(), 2u) << onde;
            const qint64 abertura = blocos[QStringLiteral("SALDOS DO EXERCÍCIO ANTERIOR")];
            const qint64 fechamento = blocos[QStringLiteral("SALDOS PARA O MÊS SEGUINTE")];
            EXPECT_GT(abertura, 0) << onde;
            EXPECT_GT(fechamento, 0) << onde;
            // The balances brought forward are those of 1 January, whatever the month.
            if (!aberturaJaneiro) aberturaJaneiro = abertura;
            EXPECT_EQ(abertura, *aberturaJaneiro) << onde;
        }
    }
}

// The follow-up at the last day of each month, consolidated: its free balance, summed over the
// units' totals, is the difference annex IV prints between the authorised and the committed
// expense (a reservation is used up by its commitment, and an annulled part goes back to the free
// balance, not to the reservation).
TEST_F(BalancoDemoTest, AcompanhamentoDeixaOSaldoDoAnexoIVEmTodosOsMeses) {
    for (int mes = 1; mes <= 12; ++mes) {
        const std::string onde = "month " + std::to_string(mes);
        const std::optional<report::PageModel> anexo = relatorio("TFrmMen_Anexo_IV", mes);
        ASSERT_TRUE(anexo) << onde;
        std::optional<qint64> diferenca;
        for (const QStringList& l : LinhasImpressas(*anexo))
            if (l.first() == QStringLiteral("Total Orçamentário")) diferenca = CentavosImpressos(l.last());
        ASSERT_TRUE(diferenca) << onde;

        RelatorioAcompOrc acompanhamento(*dm_);
        FiltroAcompanhamento f;
        f.dataRef = QDate(2025, mes, 1).addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        CapturaRelatorios captura(*dm_);
        ASSERT_TRUE(acompanhamento.executa(p, f)) << onde;
        ASSERT_EQ(captura.paginas().size(), 1u) << onde;
        const report::PageModel& m = captura.paginas().front();
        EXPECT_EQ(soma(m, QStringLiteral("ppDBCalcSALDO")), *diferenca) << onde;
        // Nothing stays reserved at a month's end: every reservation of the demo was committed.
        EXPECT_EQ(soma(m, QStringLiteral("ppDBCalcTOTRESERVA")), 0) << onde;
    }
}

// Annex III of each month prints every level of the revenue codes once: no code heads two levels
// (a code whose unfolding is "00", as 1321.00.11.00, has no level of its own there).
TEST_F(BalancoDemoTest, AnexoIIIImprimeCadaNivelUmaVez) {
    for (int mes = 1; mes <= 12; ++mes) {
        const std::string onde = "month " + std::to_string(mes);
        const std::optional<report::PageModel> anexo = relatorio("TFrmMen_Anexo_III", mes);
        ASSERT_TRUE(anexo) << onde;
        std::map<QString, int> cabecalhos;
        int niveis = 0;
        for (int pg = 0; pg < anexo->pageCount(); ++pg)
            for (const report::PageItem* i : anexo->textItems(pg))
                if (i->name.startsWith(QLatin1String("ppCodigoN"))) {
                    ++niveis;
                    if (++cabecalhos[i->text] > 1) ADD_FAILURE() << onde << ": " << i->text.toStdString();
                }
        EXPECT_GT(niveis, 20) << onde;
        EXPECT_EQ(cabecalhos.count(QStringLiteral("1321.00.00.00")), 1u) << onde;
    }
}
