// Revenue and expense items, extra-budget items, the budget law, its changes and the planning laws.
#include "demo_generator.h"
#include "demo_internal.h"

#include "platform/db/connection.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

namespace demo {

namespace {

// One budget revenue template, turned into a Revenue by revenueItems. The source is held as a
// pointer, so the table stores the address of the fonte constant and its text is read only when
// the row is expanded.
struct RevenueSpec {
    int empresa;
    const char* codre;
    const QString* fonte;
    const char* conta;   // account that receives it
    // In whole currency units: revenueItems multiplies it by 100 and by the scale, so 1200000
    // becomes 120000000 cents at scale 1.
    std::int64_t reais;  // forecast per scale unit
    int perMonth;        // entries per month per scale unit (0: fixed 2 a month, -1: quarterly)
};

// Shares (percent of the entity's source) of each expense item template.
struct ItemSpec {
    // The entity and the source together pick the amount that share is a percentage of, so a row
    // can only spend money that its own entity has under that source.
    int empresa;
    const char* orgao;
    const char* unidade;
    const char* funcao;
    const char* subfuncao;
    const char* programa;
    const char* projativ;
    const char* catec;
    const QString* fonte;
    // The shares of one entity and source add up to 100 in kItems, for example 50 + 20 + 20 + 10
    // for entity 1 and ensino. Keep it so when adding a row: budgetItems appropriates 97 % of the
    // shares, and a sum much above 100 would fix more expense than the source brings in.
    int share;
};

// The position in this table is the item's number: the first row becomes ficha 1 and the last
// ficha 17, so a row put in the middle renumbers those after it. Extra-budget revenues start at
// 501, which is the ceiling for this table. A code may come back under another source or entity,
// as 1721.01.02.00 does for livre and ensino.
const RevenueSpec kRevenues[] = {
    {1, "1112.50.01.00", &fonte::livre, "1007", 1200000, 20},
    {1, "1113.05.01.00", &fonte::livre, "1007", 1800000, 30},
    {1, "1112.04.31.00", &fonte::livre, "1001", 600000, 4},
    {1, "1721.01.02.00", &fonte::livre, "1001", 6000000, 0},
    {1, "1721.01.02.00", &fonte::ensino, "1001", 2000000, 0},
    {1, "1722.01.01.00", &fonte::livre, "1002", 4500000, 0},
    {1, "1722.01.01.00", &fonte::ensino, "1001", 1500000, 0},
    {1, "1724.51.00.00", &fonte::fundeb70, "1003", 3500000, 0},
    {1, "1724.51.00.00", &fonte::fundeb30, "1003", 1500000, 0},
    {1, "1321.00.11.00", &fonte::livre, "1005", 300000, 0},
    {1, "2421.01.11.00", &fonte::convenio, "1004", 1000000, -1},
    {3, "1713.50.01.00", &fonte::sus, "3002", 2400000, 0},
    {3, "1321.00.11.00", &fonte::sus, "3003", 50000, 0},
    {4, "1215.01.11.00", &fonte::rpps, "4001", 1200000, 0},
    {4, "7215.01.11.00", &fonte::rpps, "4001", 1500000, 0},
    {4, "1321.00.11.00", &fonte::rpps, "4002", 600000, 0},
    {1, "1112.04.34.00", &fonte::livre, "1001", 150000, 2},
};

// Code and caption of each revenue item, with the parent levels listed beside the items that
// receive money. Each code used in kRevenues needs a row here, since revenueItems takes the name
// from this table and leaves it empty when nothing matches. The names are UTF-16 literals so that
// the accented letters reach QString unchanged.
const std::pair<const char*, const char16_t*> kRevenueNames[] = {
    {"1000.00.00.00", u"RECEITAS CORRENTES"},
    {"1100.00.00.00", u"IMPOSTOS, TAXAS E CONTRIBUIÇÕES DE MELHORIA"},
    {"1110.00.00.00", u"IMPOSTOS"},
    {"1112.00.00.00", u"IMPOSTOS SOBRE O PATRIMÔNIO E A RENDA"},
    {"1112.04.00.00", u"IMPOSTO SOBRE A RENDA E PROVENTOS DE QUALQUER NATUREZA"},
    {"1112.04.31.00", u"IRRF - RENDIMENTOS DO TRABALHO"},
    {"1112.04.34.00", u"IRRF - OUTROS RENDIMENTOS"},
    {"1112.50.00.00", u"IMPOSTO SOBRE A PROPRIEDADE PREDIAL E TERRITORIAL URBANA"},
    {"1112.50.01.00", u"IPTU - PRINCIPAL"},
    {"1113.00.00.00", u"IMPOSTOS SOBRE A PRODUÇÃO E A CIRCULAÇÃO"},
    {"1113.05.00.00", u"IMPOSTO SOBRE SERVIÇOS DE QUALQUER NATUREZA"},
    {"1113.05.01.00", u"ISS - PRINCIPAL"},
    {"1200.00.00.00", u"CONTRIBUIÇÕES"},
    {"1210.00.00.00", u"CONTRIBUIÇÕES SOCIAIS"},
    {"1215.00.00.00", u"CONTRIBUIÇÕES PARA REGIMES PRÓPRIOS DE PREVIDÊNCIA"},
    {"1215.01.00.00", u"CONTRIBUIÇÃO DO SERVIDOR ATIVO CIVIL"},
    {"1215.01.11.00", u"CONTRIBUIÇÃO DO SERVIDOR ATIVO - PRINCIPAL"},
    {"1300.00.00.00", u"RECEITA PATRIMONIAL"},
    {"1320.00.00.00", u"VALORES MOBILIÁRIOS"},
    {"1321.00.00.00", u"JUROS E CORREÇÕES MONETÁRIAS"},
    {"1321.00.11.00", u"REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS - PRINCIPAL"},
    {"1700.00.00.00", u"TRANSFERÊNCIAS CORRENTES"},
    {"1710.00.00.00", u"TRANSFERÊNCIAS DA UNIÃO E DE SUAS ENTIDADES"},
    {"1713.00.00.00", u"TRANSFERÊNCIAS DE RECURSOS DO SUS"},
    {"1713.50.00.00", u"TRANSFERÊNCIAS DO SUS - BLOCO DE MANUTENÇÃO"},
    {"1713.50.01.00", u"ATENÇÃO PRIMÁRIA - PRINCIPAL"},
    {"1720.00.00.00", u"TRANSFERÊNCIAS DOS ESTADOS E DO DISTRITO FEDERAL"},
    {"1721.00.00.00", u"TRANSFERÊNCIAS CONSTITUCIONAIS DA UNIÃO"},
    {"1721.01.00.00", u"COTA-PARTE DO FUNDO DE PARTICIPAÇÃO DOS MUNICÍPIOS"},
    {"1721.01.02.00", u"FPM - COTA MENSAL - PRINCIPAL"},
    {"1722.00.00.00", u"TRANSFERÊNCIAS CONSTITUCIONAIS DO ESTADO"},
    {"1722.01.00.00", u"COTA-PARTE DO ICMS"},
    {"1722.01.01.00", u"COTA-PARTE DO ICMS - PRINCIPAL"},
    {"1724.00.00.00", u"TRANSFERÊNCIAS DO FUNDEB"},
    {"1724.51.00.00", u"TRANSFERÊNCIAS DO FUNDEB - PRINCIPAL"},
    {"2000.00.00.00", u"RECEITAS DE CAPITAL"},
    {"2400.00.00.00", u"TRANSFERÊNCIAS DE CAPITAL"},
    {"2420.00.00.00", u"TRANSFERÊNCIAS DOS ESTADOS"},
    {"2421.00.00.00", u"TRANSFERÊNCIAS DE CONVÊNIOS DOS ESTADOS"},
    {"2421.01.00.00", u"CONVÊNIOS PARA OBRAS DE INFRAESTRUTURA"},
    {"2421.01.11.00", u"CONVÊNIO PAVIMENTAÇÃO URBANA - PRINCIPAL"},
    {"7000.00.00.00", u"RECEITAS CORRENTES INTRAORÇAMENTÁRIAS"},
    {"7200.00.00.00", u"CONTRIBUIÇÕES INTRAORÇAMENTÁRIAS"},
    {"7210.00.00.00", u"CONTRIBUIÇÕES SOCIAIS INTRAORÇAMENTÁRIAS"},
    {"7215.00.00.00", u"CONTRIBUIÇÕES PATRONAIS PARA O RPPS"},
    {"7215.01.00.00", u"CONTRIBUIÇÃO PATRONAL - ATIVO CIVIL"},
    {"7215.01.11.00", u"CONTRIBUIÇÃO PATRONAL - PRINCIPAL"},
    // Extra-budget deposits, coded by the account they are held in.
    {"3231.01.00.00", u"INSS RETIDO NA FONTE"},
    {"3231.02.00.00", u"CONTRIBUIÇÃO AO RPPS RETIDA"},
    {"3232.01.00.00", u"CAUÇÕES EM DINHEIRO"},
    {"3237.02.00.00", u"TRANSFERÊNCIA FINANCEIRA RECEBIDA"},
};

// Lets a row name its source by the bare identifier: livre becomes &fonte::livre. The one-letter
// macro is undefined right after the table so that it can't touch later code.
#define T(e, o, u, f, s, p, a, c, src, sh) \
    { e, o, u, f, s, p, a, c, &fonte::src, sh }
// The row order decides the numbering, as budgetItems counts up through the table. It also decides
// the model for the credit items: the first row of entity 1 with source livre and a 3.3 nature,
// here the second row. firstExtraFicha derives its count from the size of this table, so added
// rows are allowed for without further changes.
const ItemSpec kItems[] = {
    T(1, "02", "01", "04", "122", "0002", "2002", "3.1.90.11.00", livre, 8),
    T(1, "02", "01", "04", "122", "0002", "2002", "3.3.90.39.00", livre, 3),
    T(1, "02", "02", "04", "122", "0002", "2003", "3.1.90.11.00", livre, 25),
    T(1, "02", "02", "04", "122", "0002", "2003", "3.1.91.13.00", livre, 5),
    T(1, "02", "02", "04", "122", "0002", "2003", "3.3.90.30.00", livre, 8),
    T(1, "02", "02", "04", "122", "0002", "2003", "3.3.90.39.00", livre, 12),
    T(1, "02", "02", "04", "122", "0002", "2003", "3.3.90.36.00", livre, 2),
    T(1, "02", "02", "04", "122", "0002", "2003", "3.3.90.14.00", livre, 1),
    T(1, "02", "02", "04", "122", "0002", "2003", "4.4.90.52.00", livre, 3),
    T(1, "02", "02", "28", "843", "0099", "0001", "4.6.90.71.00", livre, 3),
    T(1, "02", "04", "15", "451", "0006", "1001", "4.4.90.51.00", livre, 6),
    T(1, "02", "04", "26", "782", "0007", "2012", "3.3.90.30.00", livre, 10),
    T(1, "02", "04", "26", "782", "0007", "2012", "3.3.90.39.00", livre, 14),
    T(1, "02", "03", "12", "361", "0005", "2008", "3.1.90.11.00", ensino, 50),
    T(1, "02", "03", "12", "361", "0005", "2008", "3.3.90.30.00", ensino, 20),
    T(1, "02", "03", "12", "365", "0005", "2011", "3.3.90.39.00", ensino, 20),
    T(1, "02", "03", "12", "361", "0005", "1003", "4.4.90.51.00", ensino, 10),
    T(1, "02", "03", "12", "361", "0005", "2009", "3.1.90.11.00", fundeb70, 85),
    T(1, "02", "03", "12", "361", "0005", "2009", "3.1.90.13.00", fundeb70, 15),
    T(1, "02", "03", "12", "361", "0005", "2010", "3.3.90.30.00", fundeb30, 50),
    T(1, "02", "03", "12", "361", "0005", "2010", "3.3.90.39.00", fundeb30, 50),
    T(1, "02", "04", "15", "451", "0006", "1001", "4.4.90.51.00", convenio, 100),
    T(2, "01", "01", "01", "031", "0001", "2001", "3.1.90.11.00", livre, 60),
    T(2, "01", "01", "01", "031", "0001", "2001", "3.1.90.13.00", livre, 10),
    T(2, "01", "01", "01", "031", "0001", "2001", "3.3.90.30.00", livre, 8),
    T(2, "01", "01", "01", "031", "0001", "2001", "3.3.90.39.00", livre, 15),
    T(2, "01", "01", "01", "031", "0001", "2001", "3.3.90.14.00", livre, 2),
    T(2, "01", "01", "01", "031", "0001", "2001", "4.4.90.52.00", livre, 5),
    T(3, "05", "01", "10", "301", "0004", "2006", "3.1.90.11.00", saude, 45),
    T(3, "05", "01", "10", "301", "0004", "2006", "3.3.90.30.00", saude, 25),
    T(3, "05", "01", "10", "301", "0004", "2006", "3.3.90.39.00", saude, 20),
    T(3, "05", "01", "10", "301", "0004", "2006", "3.3.90.36.00", saude, 10),
    T(3, "05", "01", "10", "302", "0004", "2007", "3.3.90.30.00", sus, 30),
    T(3, "05", "01", "10", "302", "0004", "2007", "3.3.90.39.00", sus, 40),
    T(3, "05", "01", "10", "302", "0004", "2007", "3.1.90.11.00", sus, 20),
    T(3, "05", "01", "10", "301", "0004", "1002", "4.4.90.51.00", sus, 10),
    T(4, "09", "01", "09", "272", "0003", "2005", "3.1.90.01.00", rpps, 60),
    T(4, "09", "01", "09", "272", "0003", "2005", "3.1.90.03.00", rpps, 20),
    T(4, "09", "01", "09", "272", "0003", "2004", "3.1.90.11.00", rpps, 8),
    T(4, "09", "01", "09", "272", "0003", "2004", "3.3.90.39.00", rpps, 8),
    T(4, "09", "01", "09", "272", "0003", "2004", "3.3.90.30.00", rpps, 4),
};
#undef T

// The special fund an item of the entity and source belongs to (CADFUNDO), 0 for none.
int fundoDe(int empresa, const QString& fonteItem) {
    // The order of the tests matters: entity 3 gets fund 1 whatever the source, and the two Fundeb
    // sources are looked at before entity 4. Whatever matches none of them gets 0, which
    // budgetItems takes as no FUNDO column at all.
    return empresa == 3                                                   ? 1
           : fonteItem == fonte::fundeb70 || fonteItem == fonte::fundeb30 ? 2
           : empresa == 4                                                 ? 3
                                                                          : 0;
}

}  // namespace

// Writes the revenue code table, then expands kRevenues into revenues_. details_ must be filled
// before this runs, since the bank detail of each item is looked up there, and budgetItems must
// run after it, since what can be spent is added up from these forecasts. The rows of the revenue
// items themselves are written by budgetItems.
void DemoGenerator::revenueItems() {
    std::vector<std::pair<const char*, const char16_t*>> nomes(std::begin(kRevenueNames),
                                                               std::end(kRevenueNames));
    // The payroll withholdings bring their own deposit codes. Nothing drops duplicates here, so a
    // code that is also in kRevenueNames would be inserted twice.
    for (const ConsignacaoFolha& k : kConsignacoesFolha) nomes.emplace_back(k.codre, k.nome);
    for (const auto& [code, name] : nomes) {
        const QString codre = QLatin1String(code);
        // TIPO is 'S' only when everything after the first group is zero, as in 1112.00.00.00.
        // 1724.51.00.00 receives money itself and gets 'A', because its second group is not zero.
        insert(QStringLiteral("RECTAB"),
               {{"CODRE", codre},
                {"NOMRE", QString::fromUtf16(name)},
                {"TIPO",
                 codre.endsWith(QLatin1String("00.00.00")) ? QStringLiteral("S") : QStringLiteral("A")}});
    }
    int ficha = 0;
    for (const RevenueSpec& s : kRevenues) {
        Revenue r;
        r.ficha = ++ficha;
        r.empresa = s.empresa;
        r.codre = QLatin1String(s.codre);
        r.fonte = *s.fonte;
        r.balco = QStringLiteral("451101");
        // Amounts are kept in cents as 64-bit integers, which keeps sums exact and leaves room for
        // large scales.
        r.forecast = s.reais * 100 * options_.scale;
        // expected starts equal to the forecast and is what budgetChanges raises for the
        // agreement's excess of collection. forecast stays the figure of the budget law.
        r.expected = r.forecast;
        // Only a positive count grows with the scale: 20 at scale 3 gives 60 entries a month. Zero
        // becomes a fixed 2, and a negative value is passed on as the -1 mark for quarterly.
        r.perMonth = s.perMonth > 0 ? s.perMonth * options_.scale : s.perMonth == 0 ? 2 : -1;
        for (const auto& [code, name] : kRevenueNames)
            if (r.codre == QLatin1String(code)) r.name = QString::fromUtf16(name);
        // Both the account and the source must match, because one account can hold several
        // sources: 1001 receives livre and ensino, and each needs its own detail. With several
        // matches the last one stands; with none, contad keeps its initial value.
        for (const Detail& d : details_)
            if (d.conta == QLatin1String(s.conta) && d.fonte == r.fonte) r.contad = d.contad;
        revenues_.push_back(r);
    }
}

// Extra-budget items of every entity: withholdings, guarantees, transfers between entities
// (accounts 3237...) and the commitments carried over from earlier years (accounts 3211..., never
// listed by the module).
void DemoGenerator::extraItems() {
    // extra is the number that EXTRA repeats for each entity and that the revenue and expense
    // sides store as fichaExtra, which is how the two sides are tied together. An empty codre
    // belongs to kinds that have no collection side.
    struct ExtraSpec {
        int extra;
        const char* balco;
        const char* codre;  // code of the deposit item
        const char16_t* descricao;
        int tipoExtra;
    };
    std::vector<ExtraSpec> specs = {
        {1, "323101", "3231.01.00.00", u"INSS RETIDO NA FONTE", 1},
        {2, "323102", "3231.02.00.00", u"CONTRIBUIÇÃO AO RPPS RETIDA", 2},
        {3, "323201", "3232.01.00.00", u"CAUÇÕES EM DINHEIRO", 3},
        {4, "323702", "3237.02.00.00", u"TRANSFERÊNCIA FINANCEIRA RECEBIDA", 4},
        {5, "321101", "", u"RESTOS A PAGAR PROCESSADOS", 5},
        {6, "321102", "", u"RESTOS A PAGAR NÃO PROCESSADOS", 6},
        {kTransferenciaConcedida, "323701", "", u"TRANSFERÊNCIA FINANCEIRA CONCEDIDA", 7}};
    // For payroll withholdings the item number doubles as its type, so these numbers must stay
    // clear of 1 to 6, kTransferenciaConcedida and type 7 used above.
    for (const ConsignacaoFolha& k : kConsignacoesFolha)
        specs.push_back({k.extra, k.balco, k.codre, k.nome, k.extra});
    // Both counters are incremented before use, so the first numbers given are 501 and
    // firstExtraFicha(). The expense side can't simply continue from the budget items, as those
    // are created later by budgetItems; their range is worked out in advance instead.
    int recFicha = 500, desFicha = firstExtraFicha() - 1;
    for (int e = 1; e <= 4; ++e) {
        for (const ExtraSpec& s : specs) {
            // These three filters leave guarantees and transfers made to entity 1 and transfers
            // received to entities 2 and 3, the same direction in which budgetItems moves the
            // money. The other kinds exist for all four entities.
            if (s.extra == 3 && e != 1) continue;
            if (s.extra == 4 && e != 2 && e != 3) continue;
            if (s.extra == kTransferenciaConcedida && e != 1) continue;
            const bool restos = s.extra == 5 || s.extra == 6;
            const bool transferencia = s.extra == 4 || s.extra == kTransferenciaConcedida;
            insert(QStringLiteral("EXTRA"), {{"EXTRA", s.extra},
                                             {"EMPRESA", e},
                                             {"BALCO", QLatin1String(s.balco)},
                                             {"DESCRICAO", QString::fromUtf16(s.descricao)},
                                             {"COD_TIPOEXTRA", s.tipoExtra},
                                             {"TIPO_TCE", restos          ? 3
                                                          : transferencia ? 2
                                                                          : 1},
                                             {"SUBTIPO_TCE", 1},
                                             {"VINGRUPO", QStringLiteral("000")},
                                             {"VINCODIGO", QStringLiteral("001")},
                                             {"SALDO_INICIAL", money(0)}});
            if (restos) continue;  // the carried-over items are built with their commitments
            // Deposit side (collections) and payment side (the item paid out); transfers received
            // are not paid out, transfers made are not collected.
            const QString fonteEntidade = e == 1   ? fonte::livre
                                          : e == 2 ? fonte::livre
                                          : e == 3 ? fonte::saude
                                                   : fonte::rpps;
            // A transfer made has no collection side, and its specification carries no revenue
            // code.
            if (s.extra != kTransferenciaConcedida) {
                Revenue r;
                r.ficha = ++recFicha;
                r.empresa = e;
                r.extra = true;
                r.fichaExtra = s.extra;
                r.codre = QLatin1String(s.codre);
                r.balco = QLatin1String(s.balco);
                r.name = QString::fromUtf16(s.descricao);
                r.fonte = fonteEntidade;
                revenues_.push_back(r);
            }
            // A transfer received ends here: it has a collection side but nothing to pay out.
            if (s.extra == 4) continue;
            Item it;
            it.ficha = ++desFicha;
            it.empresa = e;
            it.extra = true;
            it.fichaExtra = s.extra;
            it.balco = QLatin1String(s.balco);
            it.fonte = fonteEntidade;
            std::tie(it.orgao, it.unidade) = unidadeTesouraria(e);
            items_.push_back(it);
            // The index maps an item's number to its position in items_. It holds positions, so it
            // survives the vector growing, but items_ may only be appended to: removing or sorting
            // entries would leave it pointing at the wrong items.
            itemIndex_[it.ficha] = int(items_.size()) - 1;
        }
    }
}

// Works out the first number for extra-budget expense items without needing the budget items to
// exist. It must count at least as many items as budgetItems creates, so a change to the replicas,
// the credit items or the reserves there has to be made here too.
int DemoGenerator::firstExtraFicha() const {
    // The budget items: every line of kItems replicated, the three items the year's laws act on and
    // the contingency reserve of each entity's source.
    std::set<std::pair<int, const QString*>> fontes;
    // Comparing the addresses is enough, since rows of the same source point to the same constant.
    // Each distinct pair stands for one possible contingency reserve; the table has nine.
    for (const ItemSpec& s : kItems) fontes.insert({s.empresa, s.fonte});
    // At scale 1 this is 41 lines × 1 replica + 3 + 9 = 53. The reserves are an upper bound,
    // because a source with nothing left over gets none.
    const int budget = int(std::size(kItems)) * (1 + options_.scale / 10) + 3 + int(fontes.size());
    // Small budgets share the fixed start 901. From 900 items on, the start is the next hundred
    // plus one: at scale 210 there are 22 replicas, 41 × 22 + 12 = 914 items, and the extra items
    // begin at 1001.
    return budget < 900 ? 901 : (budget / 100 + 1) * 100 + 1;
}

// Distributes the forecast revenue over the expense items and then writes the rows of all expense
// and revenue items, extra-budget ones included. revenueItems and extraItems must have run before.
// The steps build on each other: the spendable amounts feed the templates, the credit items come
// next, and the reserve is taken last because it is whatever the others left.
void DemoGenerator::budgetItems() {
    // Forecast per entity and source, less the transfers the prefeitura makes to the câmara and
    // to the health fund: what each entity may spend per source.
    std::map<std::pair<int, QString>, std::int64_t> spendable;
    // Extra-budget revenues are deposits held for others, so they don't add to what an entity may
    // spend.
    for (const Revenue& r : revenues_)
        if (!r.extra) spendable[{r.empresa, r.fonte}] += r.forecast;
    const std::int64_t duodecimo = kDuodecimo * 100 * options_.scale;
    const std::int64_t saudeTransfer = kSaudeTransfer * 100 * options_.scale;
    // What leaves entity 1 is exactly what the other two gain, so the total over all entities
    // doesn't change. Entity 2 has no revenue in kRevenues, nor has entity 3 under saude: their
    // key is created here, and without the transfer their items would have no appropriation.
    spendable[{1, fonte::livre}] -= duodecimo + saudeTransfer;
    spendable[{2, fonte::livre}] += duodecimo;
    spendable[{3, fonte::saude}] += saudeTransfer;

    // Integer division: scales 1 to 9 give one copy of each template, 10 gives two and 25 gives
    // three. firstExtraFicha repeats this formula.
    const int replicas = 1 + options_.scale / 10;
    int ficha = 0;
    for (const ItemSpec& s : kItems) {
        for (int r = 0; r < replicas; ++r) {
            Item it;
            it.ficha = ++ficha;
            it.empresa = s.empresa;
            it.orgao = QLatin1String(s.orgao);
            it.unidade = QLatin1String(s.unidade);
            it.funcao = QLatin1String(s.funcao);
            it.subfuncao = QLatin1String(s.subfuncao);
            it.programa = QLatin1String(s.programa);
            it.projativ = QLatin1String(s.projativ);
            it.catec = QLatin1String(s.catec);
            it.fonte = *s.fonte;
            it.balco = QStringLiteral("461101");
            it.fundo = fundoDe(it.empresa, it.fonte);
            // 97 % of the source is appropriated; the rest stays as a reserve for contingencies.
            const std::int64_t whole = spendable[{s.empresa, it.fonte}] * s.share / 100 * 97 / 100;
            // The share is split evenly over the replicas and cut to whole currency units. Entity
            // 1's ensino forecast at scale 20 is 7000000000 cents; a 50 % share at 97 % makes
            // 3395000000, a third of that is 1131666666, and 1131666600 is stored. What the cuts
            // drop ends up in the reserve.
            it.dotac = (whole / replicas) / 100 * 100;
            items_.push_back(it);
            itemIndex_[it.ficha] = int(items_.size()) - 1;
        }
    }
    // Items the year's laws act on: a special credit ('ES') and a credit opened by decree ('DEC')
    // start without appropriation; a reallocation ('RE') moves money into an appropriated item.
    const auto modelo = std::find_if(items_.begin(), items_.end(), [](const Item& i) {
        // extraItems has already put its items at the front of the list, hence the test on extra.
        return !i.extra && i.empresa == 1 && i.fonte == fonte::livre && i.catec.startsWith(u"3.3");
    });
    if (modelo != items_.end()) {
        // The model is copied because push_back may reallocate items_, after which the iterator
        // modelo would no longer be valid.
        const Item base = *modelo;
        for (const char* credito : {"ES", "DEC", "RE"}) {
            Item it = base;
            it.ficha = ++ficha;
            it.credito = QLatin1String(credito);
            // 1000000 cents is 10000.00 per scale unit. The zero appropriation of the other two
            // keeps them out of the random decrees in budgetChanges, which only draws from items
            // with a positive one.
            it.dotac = it.credito == u"RE" ? 1000000 * options_.scale : 0;
            items_.push_back(it);
            itemIndex_[it.ficha] = int(items_.size()) - 1;
        }
    }
    // The contingency reserve takes what each entity's source leaves unappropriated, in the unit
    // that keeps the entity's treasury, so that the law fixes all the revenue it forecasts.
    std::map<std::pair<int, QString>, std::int64_t> fixado;
    // The reallocation item's own appropriation counts here too, so it comes out of the reserve of
    // entity 1's livre source.
    for (const Item& it : items_)
        if (!it.extra) fixado[{it.empresa, it.fonte}] += it.dotac;
    // The map is ordered by entity and source, so the reserves get the same numbers on every run
    // with the same input.
    for (const auto& [chave, previsto] : spendable) {
        // For entity 1's ensino at scale 1, 350000000 cents are forecast and the four items fix
        // 339500000, which leaves a reserve of 10500000, the 3 % held back.
        const std::int64_t resto = previsto - fixado[chave];
        // A source that is fully appropriated gets no reserve, as an item with a zero or negative
        // amount would make no sense in the law.
        if (resto <= 0) continue;
        Item it;
        it.ficha = ++ficha;
        it.empresa = chave.first;
        it.fonte = chave.second;
        std::tie(it.orgao, it.unidade) = unidadeTesouraria(it.empresa);
        it.funcao = QStringLiteral("99");
        it.subfuncao = QStringLiteral("999");
        it.programa = QStringLiteral("9999");
        it.projativ = QStringLiteral("9999");
        it.catec = QStringLiteral("9.9.99.99.00");
        it.balco = QStringLiteral("461101");
        it.fundo = fundoDe(it.empresa, it.fonte);
        // This flag is what keeps the reserve out of the supplements and reductions drawn in
        // budgetChanges.
        it.contingencia = true;
        it.dotac = resto;
        items_.push_back(it);
        itemIndex_[it.ficha] = int(items_.size()) - 1;
    }

    // Checked before the first item row is written. An overlap would give two items the same
    // number, and itemIndex_ would keep only the later one. If this throws, the count in
    // firstExtraFicha no longer matches what is created above.
    if (ficha >= firstExtraFicha())
        throw std::logic_error("demo: the budget items' numbering runs into the extra-budget items'");

    for (const Item& it : items_) {
        // The source code is cut by position: one character for the group, the next two for the
        // code and three more for the link group. A source constant with another layout would end
        // up in the wrong columns.
        const QString fg = it.fonte.left(1), fc = it.fonte.mid(1, 2), vg = it.fonte.mid(3, 3);
        QVariantMap row{{"FICHA", it.ficha},
                        {"EMPRESA", it.empresa},
                        {"EXTRA", it.extra ? QStringLiteral("S") : QStringLiteral("N")},
                        {"FONGRUPO", fg},
                        {"FONCODIGO", fc},
                        {"FONINDUSO", 0},
                        {"FONRO", it.fonte},
                        {"VINGRUPO", vg},
                        {"VINCODIGO", QStringLiteral("001")},
                        {"DOTAC", money(it.dotac)},
                        {"BALCO", it.balco}};
        const QString poder = poderOf(it.empresa);
        if (it.extra) {
            // The unit that keeps the item: its name captions the item's line in the balance sheet.
            row.insert({{"FICHA_EXTRA", it.fichaExtra},
                        {"PODER", poder},
                        {"ORGAO", it.orgao},
                        {"UNIDADE", it.unidade},
                        {"CODLO", poder + it.orgao + it.unidade}});
            // Extra-budget items stop here: they have no functional classification and no line in
            // DESORC, which holds the budget law only.
            insert(QStringLiteral("DESDIS"), row);
            continue;
        }
        // The nature is also cut by position, dots included: 3.3.90.39.00 gives category 3, group
        // 3, modality 90, element 39 and breakdown 00. Natures must therefore keep this exact
        // width.
        row.insert(
            {{"PODER", poder},
             {"ORGAO", it.orgao},
             {"UNIDADE", it.unidade},
             {"CODLO", poder + it.orgao + it.unidade},
             {"FUNCAO", it.funcao},
             {"SUBFUNCAO", it.subfuncao},
             {"PROGRAMA", it.programa},
             {"PROJATIV", it.projativ},
             {"ACAO", it.projativ},
             {"CFPRO", QStringLiteral("%1.%2.%3.%4").arg(it.funcao, it.subfuncao, it.programa, it.projativ)},
             {"CATEC", it.catec},
             {"CATEGORIA", it.catec.mid(0, 1)},
             {"GRUPO", it.catec.mid(2, 1)},
             {"MODALIDADE", it.catec.mid(4, 2)},
             {"ELEMENTO", it.catec.mid(7, 2)},
             {"DESDOBRO", it.catec.mid(10, 2)},
             {"BALCO_TCE", conta::dotacaoInicial},
             {"CREDITO", it.credito},
             {"TIPO", QStringLiteral("OR")},
             {"TIPOORC", QStringLiteral("FISCAL")},
             {"RPROC", QStringLiteral("N")}});
        if (it.fundo) row[QStringLiteral("FUNDO")] = it.fundo;
        insert(QStringLiteral("DESDIS"), row);
        // The budget law's own record of the item. It repeats the classification, source and DOTAC
        // of the DESDIS row, so a change to one of the two maps usually belongs in the other as
        // well.
        insert(QStringLiteral("DESORC"), {{"FICHA", it.ficha},
                                          {"EMPRESA", it.empresa},
                                          {"FUNCAO", it.funcao},
                                          {"SUBFUNCAO", it.subfuncao},
                                          {"PROGRAMA", it.programa},
                                          {"PROJATIV", it.projativ},
                                          {"CATEGORIA", it.catec.mid(0, 1)},
                                          {"GRUPO", it.catec.mid(2, 1)},
                                          {"MODALIDADE", it.catec.mid(4, 2)},
                                          {"ELEMENTO", it.catec.mid(7, 2)},
                                          {"FONGRUPO", fg},
                                          {"FONCODIGO", fc},
                                          {"FONINDUSO", 0},
                                          {"FONRO", it.fonte},
                                          {"VINGRUPO", vg},
                                          {"VINCODIGO", QStringLiteral("001")},
                                          {"DOTAC", money(it.dotac)}});
    }

    // Revenue items: the forecast of the budget law, which the year's changes leave as it is (the
    // supplement by excess of collection is covered by what is collected beyond it).
    for (const Revenue& r : revenues_) {
        QVariantMap row{{"FICHA", r.ficha},
                        {"EMPRESA", r.empresa},
                        {"EXTRA", r.extra ? QStringLiteral("S") : QStringLiteral("N")},
                        {"FONGRUPO", r.fonte.left(1)},
                        {"FONCODIGO", r.fonte.mid(1, 2)},
                        {"VINGRUPO", r.fonte.mid(3, 3)},
                        {"VINCODIGO", QStringLiteral("001")},
                        {"BALCO", r.balco},
                        {"TOTOR", money(r.forecast)}};
        if (r.extra) {
            row[QStringLiteral("FICHA_EXTRA")] = r.fichaExtra;
            row[QStringLiteral("CODRE")] = r.codre;
        } else {
            row[QStringLiteral("CODRE")] = r.codre;
            // The copy is needed because remove edits the string in place and r.codre is still
            // used below. 1112.50.01.00 becomes 1112500100, of which the first eight digits,
            // 11125001, are kept.
            row[QStringLiteral("COD_MS")] = QString(r.codre).remove(u'.').left(8);
            // Codes that start with 7 are the revenues between entities of the same budget, such
            // as the employer's contribution 7215.01.11.00.
            row[QStringLiteral("TIPO_TCE")] =
                r.codre.startsWith(u'7') ? QStringLiteral("02") : QStringLiteral("01");
            // Only budget revenue belongs to the law's table RECORC; the RECDIS row below is
            // written for both kinds.
            insert(QStringLiteral("RECORC"), {{"FICHA", r.ficha},
                                              {"EMPRESA", r.empresa},
                                              {"CODRE", r.codre},
                                              {"FONGRUPO", r.fonte.left(1)},
                                              {"FONCODIGO", r.fonte.mid(1, 2)},
                                              {"VINGRUPO", r.fonte.mid(3, 3)},
                                              {"VINCODIGO", QStringLiteral("001")},
                                              {"TOTOR", money(r.forecast)}});
        }
        insert(QStringLiteral("RECDIS"), row);
    }
}

// Budget changes by decree: supplements funded by reductions of other items of the same entity
// and source, and one supplement by excess of collection on the agreement's source.
void DemoGenerator::budgetChanges() {
    // Scale 1 gives 6 decrees and scale 20 gives 16.
    const int decrees = 6 + options_.scale / 2;
    int nlanc = 0;
    // Positions in items_ that the random decrees may draw from: budget items with an opening
    // appropriation, without the reserves.
    std::vector<int> budget;
    for (int i = 0; i < int(items_.size()); ++i)
        if (!items_[i].extra && !items_[i].contingencia && items_[i].dotac > 0) budget.push_back(i);
    // Records one change in every place that has to agree: the DESALD row, the item's running
    // totals, and the new and old journals. The sign of value decides the direction, positive for
    // a supplement and negative for a reduction, and zero must not be passed, as it would be taken
    // for a reduction. The text in tipo has to start with a two-digit type.
    auto post = [&](Item& it, const QDate& date, std::int64_t value, int decreto, int ie,
                    const QString& tipo) {
        ++nlanc;
        insert(QStringLiteral("DESALD"), {{"NLANC", nlanc},
                                          {"FICHA", it.ficha},
                                          {"DTLAN", date},
                                          {"VALOR", money(value)},
                                          {"DECRETO", decreto},
                                          {"IE", ie},
                                          {"TIPO_MS", tipo}});
        if (value > 0) {
            it.supplements += value;
            // The dates are kept for increases only, so that it can be told how much of the
            // supplement was already in force on a given day.
            it.supplementDates.emplace_back(date, value);
        } else {
            it.reductions += -value;
        }
        // An increase goes to the account of its kind of credit (special: types 05 to 08;
        // extraordinary: 11; any other: supplementary), a reduction to the cancellations.
        const int tipoCredito = tipo.left(2).toInt();
        // The type is read from the first two digits: 07 leads to the special credit account, 11
        // to the extraordinary one and 03 to the supplementary one. For a reduction the result
        // isn't used, since the entry below then takes the cancellation account.
        const QString adicional = tipoCredito >= 5 && tipoCredito <= 8 ? conta::creditoEspecial
                                  : tipoCredito == 11                  ? conta::creditoExtraordinario
                                                                       : conta::creditoAdicional;
        // This journal takes a positive amount and shows the direction through the pair of
        // accounts: creditoDisponivel changes sides between an increase and a reduction.
        journal(it.empresa, date, QStringLiteral("1.R.010"), QStringLiteral("DESALD.%1").arg(nlanc),
                value > 0 ? adicional : conta::creditoDisponivel,
                value > 0 ? conta::creditoDisponivel : conta::cancelamentoDotacao, value > 0 ? value : -value,
                QStringLiteral("ALTERAÇÃO ORÇAMENTÁRIA - DECRETO %1").arg(decreto), {{"DESALD", nlanc}});
        // Unlike the entry above, the old chart keeps the same two accounts both ways and gets the
        // signed value, so a reduction is posted as a negative amount.
        oldJournal(it.empresa, date, contaAntiga::fixacaoDespesa, contaAntiga::creditoDisponivel, value);
    };
    const QString tipoSuplementacao = QStringLiteral("03 - Suplementação – Anulação de Dotações");
    const QString tipoAnulacao = QStringLiteral("09 - Anulação de Dotação Orçamentária");
    for (int d = 1; d <= decrees; ++d) {
        // Spreads the decrees evenly and in ascending order. With 6 decrees the first falls 20 +
        // 300 / 7 = 62 days after the start and the last 277; the offset stays below 320 days for
        // any number of decrees.
        const QDate date = start_.addDays(20 + (300 * d) / (decrees + 1));
        // Two digits of the year followed by a three-digit sequence: decree 1 of 2025 is 25001.
        // The sequences 801 to 803 and 900 are used further down, so the random decrees must stay
        // below them.
        const int decreto = options_.year % 100 * 1000 + d;
        // Every third decree rests on a law of its own, passed five days earlier; the others rest
        // on the budget law of the previous December.
        const bool ownLaw = d % 3 == 0;
        insert(QStringLiteral("CADDECRETO"),
               {{"DECRETO", decreto},
                {"DTLAN", date},
                {"LEI", ownLaw ? QStringLiteral("LEI %1/%2").arg(1300 + d).arg(options_.year)
                               : QStringLiteral("LEI 1.234/%1").arg(options_.year - 1)},
                {"DTLEI", ownLaw ? date.addDays(-5) : QDate(options_.year - 1, 12, 15)}});
        const int changes = 2 + int(rng_.range(0, 2));
        for (int c = 0; c < changes; ++c) {
            // The references from and to remain valid because nothing is added to items_ in this
            // method.
            Item& from = items_[budget[rng_.range(0, budget.size() - 1)]];
            // A supplement on another item of the same entity and source.
            std::vector<int> peers;
            // Staying within one entity and source means that money tied to a purpose is not moved
            // to another one.
            for (int i : budget)
                if (items_[i].empresa == from.empresa && items_[i].fonte == from.fonte &&
                    items_[i].ficha != from.ficha)
                    peers.push_back(i);
            // An item alone in its source has nothing to exchange with, as the single agreement
            // item at scale 1. The change is dropped, so a decree can end up with fewer changes
            // than drawn.
            if (peers.empty()) continue;
            Item& to = items_[peers[rng_.range(0, peers.size() - 1)]];
            // Takes 3 to 12 % of what earlier reductions left of the opening appropriation, so
            // repeated draws can't bring it below zero. With 1234500 cents left and 7 drawn, 86415
            // is cut to 86400.
            const std::int64_t value = (from.dotac - from.reductions) * rng_.range(3, 12) / 100 / 100 * 100;
            // A small remainder can round down to zero, which post would record as a reduction.
            if (value <= 0) continue;
            // Both entries carry the same amount, so the decree leaves the total appropriation of
            // the entity and source unchanged.
            post(to, date, value, decreto, 1, tipoSuplementacao);
            post(from, date, -value, decreto, 2, tipoAnulacao);
        }
    }
    // One law of each other kind, in August: a special credit, an extraordinary credit opened by
    // decree and a reallocation, each covered by a reduction of an ordinary item of the prefeitura.
    struct LeiCredito {
        // credito links the law to the item that budgetItems opened with the same mark. The
        // leading digits of tipo choose the account in post, so the texts can't be reworded freely
        // at their start.
        const char* credito;
        int lei;
        const char16_t* tipo;
        const char16_t* anulacao;
    };
    const LeiCredito leis[] = {
        {"ES", 1361, u"07 - Créditos Especiais – Anulação de Dotações",
         u"09 - Anulação de Dotação Orçamentária"},
        {"DEC", 1362, u"11 - Crédito Extraordinário", u"09 - Anulação de Dotação Orçamentária"},
        {"RE", 1363, u"15 - Transposição de Recursos – Anulação de Dotações",
         u"14 - Anulação de Dotação Orçamentária para Realocação"}};
    int n = 0;
    for (const LeiCredito& l : leis) {
        const auto alvo = std::find_if(items_.begin(), items_.end(),
                                       [&](const Item& i) { return i.credito == QLatin1String(l.credito); });
        // The covering item must share the target's entity and source, and credito 1 rules out the
        // three items opened for these laws. The test on alvo comes first, because the later ones
        // read through it.
        const auto origem = std::find_if(items_.begin(), items_.end(), [&](const Item& i) {
            return alvo != items_.end() && !i.extra && i.credito == u"1" && i.empresa == alvo->empresa &&
                   i.fonte == alvo->fonte && i.dotac - i.reductions > 1000000 * options_.scale;
        });
        // A law without a target or without cover is left out entirely. The counter isn't
        // advanced, so the remaining decrees are numbered without gaps.
        if (alvo == items_.end() || origem == items_.end()) continue;
        const QDate date(options_.year, 8, 11 + n);
        // n is raised here, after the date has used it: the first law found is dated 11 August
        // with sequence 801, the next 12 August with 802.
        const int decreto = options_.year % 100 * 1000 + 800 + ++n;
        insert(QStringLiteral("CADDECRETO"),
               {{"DECRETO", decreto},
                {"DTLAN", date},
                {"LEI", QStringLiteral("LEI %1/%2").arg(l.lei).arg(options_.year)},
                {"DTLEI", date.addDays(-4)}});
        // 5000.00 per scale unit, half of the balance that the covering item was required to
        // exceed, so the reduction can't use it up.
        const std::int64_t value = 500000 * options_.scale;
        post(*alvo, date, value, decreto, 1, QString::fromUtf16(l.tipo));
        post(*origem, date, -value, decreto, 2, QString::fromUtf16(l.anulacao));
    }
    // Excess of collection on the agreement: a second instalment agreed in June.
    for (Item& it : items_) {
        // With replicas there are several agreement items, and each gets its own supplement under
        // the one decree.
        if (it.extra || it.contingencia || it.fonte != fonte::convenio) continue;
        const int decreto = options_.year % 100 * 1000 + 900;
        const QDate date(options_.year, 6, 10);
        // The counter lets only the first item write the decree. It lives in keys_, so this key
        // must not be used for anything else.
        if (keys_[QStringLiteral("DECRETO900")]++ == 0)
            insert(QStringLiteral("CADDECRETO"),
                   {{"DECRETO", decreto},
                    {"DTLAN", date},
                    {"LEI", QStringLiteral("LEI %1/%2").arg(1350).arg(options_.year)},
                    {"DTLEI", date.addDays(-3)}});
        // A fifth of the opening appropriation, in whole currency units: 97000000 cents at scale 1
        // gives 19400000.
        const std::int64_t value = it.dotac / 5 / 100 * 100;
        // Typed by its resource: 2, the excess of collection (no appropriation is annulled for it).
        post(it, date, value, decreto, 2, QStringLiteral("02 - Suplementação – Excesso de Arrecadação"));
        // Raises what will be collected by the same amount, so that the supplement is covered.
        // This relies on kRevenues having a single agreement revenue: with two, each would rise by
        // the full value and the excess would count twice.
        for (Revenue& r : revenues_)
            if (!r.extra && r.fonte == fonte::convenio) r.expected += value;
    }
}

// Writes the multi-year plan, the guidelines law and their amendments, then the plan's actions and
// the fiscal goals. The figures come from the opening forecast and dotac of revenues_ and items_,
// so it must follow budgetItems, while the changes made by budgetChanges don't affect it.
void DemoGenerator::planningLaws() {
    const int y = options_.year;
    // For 2025, (2025 - 2) % 4 is 3 and the plan starts in 2022; for 2026 the remainder is 0 and a
    // new plan starts that year.
    const int ppaStart = y - ((y - 2) % 4);  // plans run from the second year of a mandate
    // The position of the year in the four-year plan, from 1 to 4: 2025 is year 4 of the plan that
    // starts in 2022. It selects the ANO column that holds the real appropriation.
    const int yearIndex = y - ppaStart + 1;
    // The CODLEI values are referred to below: the plan's actions hang on law 1 and the July
    // change on law 3.
    insert(QStringLiteral("PPA_CADASTRO"), {{"CODLEI", 1},
                                            {"MODULO", QStringLiteral("PPA")},
                                            {"TIPO_LANC", QStringLiteral("NV")},
                                            {"LEI", QStringLiteral("1.150")},
                                            {"DTLEI", QDate(ppaStart - 1, 11, 20)},
                                            {"DTPUBL", QDate(ppaStart - 1, 11, 22)},
                                            {"VIGINI", QDate(ppaStart, 1, 1)},
                                            {"ANOINI", ppaStart},
                                            {"ANOFIM", ppaStart + 3},
                                            {"VEICPUBL", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")}});
    insert(QStringLiteral("PPA_CADASTRO"), {{"CODLEI", 2},
                                            {"MODULO", QStringLiteral("LDO")},
                                            {"TIPO_LANC", QStringLiteral("NV")},
                                            {"LEI", QStringLiteral("1.210")},
                                            {"DTLEI", QDate(y - 1, 7, 10)},
                                            {"DTPUBL", QDate(y - 1, 7, 12)},
                                            {"VIGINI", start_},
                                            {"ANOINI", y},
                                            {"ANOFIM", y},
                                            {"VEICPUBL", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")}});
    // In force from July until the end of the plan, so ANOFIM follows the plan and not the year.
    insert(QStringLiteral("PPA_CADASTRO"), {{"CODLEI", 3},
                                            {"MODULO", QStringLiteral("ALT")},
                                            {"TIPO_LANC", QStringLiteral("AL")},
                                            {"LEI", QStringLiteral("1.340")},
                                            {"DTLEI", QDate(y, 6, 25)},
                                            {"DTPUBL", QDate(y, 6, 27)},
                                            {"DTINIALT", QDate(y, 7, 1)},
                                            {"VIGINI", QDate(y, 7, 1)},
                                            {"ANOINI", y},
                                            {"ANOFIM", ppaStart + 3},
                                            {"VEICPUBL", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")}});
    // An amendment passed in December, in force from the first day of the year.
    insert(QStringLiteral("PPA_CADASTRO"), {{"CODLEI", 4},
                                            {"MODULO", QStringLiteral("ALT")},
                                            {"TIPO_LANC", QStringLiteral("AL")},
                                            {"LEI", QStringLiteral("1.290")},
                                            {"DTLEI", QDate(y - 1, 12, 10)},
                                            {"DTPUBL", QDate(y - 1, 12, 12)},
                                            {"DTINIALT", start_},
                                            {"VIGINI", start_},
                                            {"ANOINI", y},
                                            {"ANOFIM", ppaStart + 3},
                                            {"VEICPUBL", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")}});
    // The plan's actions: one row per entity and action, with the year's appropriation in its column.
    std::map<std::tuple<int, QString, QString, QString, QString>, std::int64_t> actions;
    // Replicas and the different expense natures of an action merge into one sum. The contingency
    // reserves are included, under programme 9999.
    for (const Item& it : items_)
        if (!it.extra) actions[{it.empresa, it.programa, it.projativ, it.funcao, it.subfuncao}] += it.dotac;
    int id = 0;
    for (const auto& [key, value] : actions) {
        const auto& [empresa, programa, projativ, funcao, subfuncao] = key;
        QVariantMap row{{"ID", ++id},           {"CODLEI", 1},
                        {"EMPRESA", empresa},   {"TIPO_LANC", QStringLiteral("NV")},
                        {"PROGRAMA", programa}, {"PROJATIV", projativ},
                        {"FUNCAO", funcao},     {"SUBFUNCAO", subfuncao}};
        // The current year gets the exact appropriation. The others move by 4 % of it per year of
        // distance, in whole currency units: with the current year as the fourth, year 1 gets 88
        // %, so 1000000 cents becomes 880000.
        for (int k = 1; k <= 4; ++k) {
            const std::int64_t v =
                k == yearIndex ? value : value * (100 + 4 * (k - yearIndex)) / 100 / 100 * 100;
            row[QStringLiteral("ANO%1").arg(k)] = money(v);
            // An invented physical goal that grows by one each year and varies with the action:
            // the action with id 3 gets 10 + 2 + 3 = 15.00 in year 2.
            row[QStringLiteral("META%1").arg(k)] = money(100 * (10 + k + id % 7));
        }
        insert(QStringLiteral("PPA_ACOES"), row);
    }
    // The change of July adds resources to the paving project.
    QVariantMap change{{"ID", ++id},
                       {"CODLEI", 3},
                       {"EMPRESA", 1},
                       {"TIPO_LANC", QStringLiteral("IN")},
                       {"PROGRAMA", QStringLiteral("0006")},
                       {"PROJATIV", QStringLiteral("1001")},
                       {"FUNCAO", QStringLiteral("15")},
                       {"SUBFUNCAO", QStringLiteral("451")}};
    for (int k = 1; k <= 4; ++k) {
        // Years before the change stay at zero. The LL suffix makes the product 64-bit; as a plain
        // int it would overflow from scale 43 on.
        change[QStringLiteral("ANO%1").arg(k)] = money(k >= yearIndex ? 50000000LL * options_.scale : 0);
        change[QStringLiteral("META%1").arg(k)] = money(k >= yearIndex ? 500 : 0);
    }
    insert(QStringLiteral("PPA_ACOES"), change);

    std::int64_t receita = 0, despesa = 0;
    for (const Revenue& r : revenues_) receita += r.forecast;
    for (const Item& it : items_) despesa += it.dotac;
    // The fiscal goals under the names the court's file takes them by; the bimonthly revenue
    // goals add up to the total revenue goal.
    const std::int64_t bimestre = receita / 6 / 100 * 100;
    // The total is taken as six times the rounded bimonthly goal and not as receita itself. With
    // receita at 2980000000 cents, a sixth is cut to 496666600 and the total becomes 2979999600;
    // using receita directly would leave the two tables 4.00 apart.
    const std::pair<const char16_t*, std::int64_t> metas[] = {
        {u"Receita Total", 6 * bimestre},
        {u"Receitas Primárias", receita * 96 / 100},
        {u"Despesa Total", despesa},
        {u"Despesas Primárias", despesa * 97 / 100},
        {u"Resultado Primário ( I - II )", receita * 96 / 100 - despesa * 97 / 100},
        {u"Resultado Nominal", 0},
        {u"Dívida Consolidada Líquida", receita / 10}};
    // Cuts each goal to whole currency units. Integer division truncates towards zero, so a
    // negative primary result is cut in the same way.
    for (const auto& [esp, v] : metas)
        insert(QStringLiteral("LDO_META"),
               {{"ESP", QString::fromUtf16(esp)}, {"VCRRA", money(v / 100 * 100)}});
    QVariantMap bim{{"ANO", y}};
    // Fills BIM01 to BIM06 with equal parts, the same figure that the total revenue goal was built
    // from.
    for (int b = 1; b <= 6; ++b) bim[QStringLiteral("BIM0%1").arg(b)] = money(bimestre);
    insert(QStringLiteral("LDO_METASBIM"), bim);
    // The budget law itself. budgetChanges cites its number and date as the authority of most
    // decrees, so both places have to change together.
    insert(QStringLiteral("PARAMORC"), {{"LEI", QStringLiteral("1234")},
                                        {"DTLEI", QDate(y - 1, 12, 15)},
                                        {"DTPUBLICACAO", QDate(y - 1, 12, 18)},
                                        {"LOCAL_PUBLICACAO", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")},
                                        {"PERCE", QVariant::fromValue(db::Decimal(2000, 2))},
                                        {"TAMORGAO", 2}});
}

}  // namespace demo
