// Bids with their committees, bidders, judgement and homologation; contracts with amendments;
// works with inspectors; agreements; the annex tables and the module's own registers.
#include "demo_generator.h"
#include "demo_internal.h"

#include <map>

namespace demo {

namespace {

// A coordinate as the court reads it, GGMMSSSS (degrees, minutes, seconds in hundredths), without
// sign: the municipality lies south and west.
QString grausMinutosSegundos(int graus, int semente) {
    // The seed gives the minutes and the seconds apart: hundreds modulo 50 plus 5 keeps the
    // minutes between 05 and 54, and modulo 6000 keeps the seconds below 60.00. Seed 731 with 21
    // degrees gives minutes 5 + 7 = 12 and seconds 0731, so 21120731. The seed must not be
    // negative, or the remainders would bring a sign into the middle of the text.
    return pad(graus, 2) + pad(5 + (semente / 100) % 50, 2) + pad(semente % 6000, 4);
}

}  // namespace

// Works are written before the bids, because a bid for a work takes its entity and unit from the
// lists built here. suppliers_, supplierNames_, entityCodif_, estadoCodif_ and apaeCodif_ must be
// filled before the call. The bids and contracts are also left in bids_ and contracts_, so they
// outlast this call. Keys are plain counters starting at 1, so the method expects to run once per
// database.
void DemoGenerator::bidsContractsWorks() {
    const int y = options_.year;
    // Committees: a standing bid committee and a reverse-auction team.
    for (int k = 1; k <= 2; ++k) {
        // The committee's number also decides its type, and the bids below choose between 1 and 2
        // by the wording of their modality. A change in this order must be carried into
        // LICITCOMISS.
        insert(QStringLiteral("COMISSAO"),
               {{"CODCOMISS", k},
                {"TIPO", k == 1 ? QStringLiteral("1") : QStringLiteral("2")},
                {"PORTARIA", QString::number(k)},  // the court's field holds one digit
                {"DATA", QDate(y, 1, 2)}});
        // Both committees use the same three names; the suffix JR on the second one keeps its
        // members apart from those of the first.
        const char16_t* names[] = {u"CLÁUDIO MARQUES", u"DENISE FARIAS", u"EVERTON LOPES"};
        const char* cargos[] = {"PRESIDENTE", "SECRETARIO", "MEMBRO"};
        // The CPF seed mixes committee and position, so the six members get different numbers:
        // 500001000, 500001037 and 500001074 for the first committee, 500002000 and onward for the
        // second.
        for (int m = 0; m < 3; ++m)
            insert(QStringLiteral("MEMBROS"),
                   {{"CODCOMISS", k},
                    {"CPF", makeCpf(500000000LL + k * 1000 + m * 37)},
                    {"NOME", QString::fromUtf16(names[m]) + (k == 2 ? QStringLiteral(" JR") : QString())},
                    {"CARGO", QLatin1String(cargos[m])}});
    }
    // This decree and the next keep their 2021 dates whatever year is generated, while the third
    // one moves with the year of the database.
    insert(QStringLiteral("CADDECRETOPREGAO"), {{"EMPRESA", 1},
                                                {"NUMERO", 2101},
                                                {"TIPO", QStringLiteral("2")},
                                                {"DATAEMISSAO", QDate(2021, 3, 10)},
                                                {"DATAPUBLICACAO", QDate(2021, 3, 12)}});
    insert(QStringLiteral("CADDECRETOPREGAO"), {{"EMPRESA", 1},
                                                {"NUMERO", 2102},
                                                {"TIPO", QStringLiteral("1")},
                                                {"DATAEMISSAO", QDate(2021, 3, 10)},
                                                {"DATAPUBLICACAO", QDate(2021, 3, 12)}});
    // The price-registration rules revised in March.
    insert(QStringLiteral("CADDECRETOPREGAO"), {{"EMPRESA", 1},
                                                {"NUMERO", 2503},
                                                {"TIPO", QStringLiteral("2")},
                                                {"DATAEMISSAO", QDate(y, 3, 14)},
                                                {"DATAPUBLICACAO", QDate(y, 3, 17)}});

    // Works and their inspectors.
    const char16_t* obras[] = {u"PAVIMENTAÇÃO ASFÁLTICA DO BAIRRO JARDIM IPÊ", u"CONSTRUÇÃO DA UBS VILA NOVA",
                               u"AMPLIAÇÃO DA ESCOLA MUNICIPAL RUI BARBOSA",
                               u"RECAPEAMENTO DA AVENIDA CENTRAL"};
    // Integer division, so the number grows in steps of five: scale 1 gives 3 works, scale 80
    // gives 19 and scale 320 gives 67. There are at least three even for the smallest town.
    const int worksCount = 3 + options_.scale / 5;
    // Only works that a bid may pick are put in this list. The bid loop indexes it by position,
    // and the second member tells which entity must own the bid and its contract.
    std::vector<std::pair<int, int>> works;  // (SEQUENCIAL, EMPRESA)
    // Lets the contract of a work charge the same unit that CADOBRA shows as its executor, without
    // deciding it a second time.
    std::map<int, QString> workUnit;         // SEQUENCIAL -> CODLO
    for (int i = 1; i <= 2; ++i)
        insert(QStringLiteral("CADFISCAL"), {{"CODIGO", i},
                                             {"NOME", i == 1 ? QStringLiteral("ENG. FÁBIO NOGUEIRA")
                                                             : QStringLiteral("ENG. PATRÍCIA MOURA")},
                                             {"CPF", makeCpf(550000000LL + i * 7)}});
    // The remainder of i by 4 picks the description and also the entity and the unit, so the order
    // of the names above matters: remainder 2 is the health unit, 3 the school, 1 and 0 the paving
    // works. Reordering the names alone would put a school under the health fund.
    for (int i = 1; i <= worksCount; ++i) {
        const int empresa = i % 4 == 2 ? 3 : 1;  // the health unit belongs to the fund
        // Executed by the unit whose budget pays it: the fund, education for the school, else public works.
        const QString codlo = empresa == 3 ? QStringLiteral("020501")
                              : i % 4 == 3 ? QStringLiteral("020203")
                                           : QStringLiteral("020204");
        workUnit[i] = codlo;
        // The factors 731 and 517 spread the works over the map: the first one gets latitude
        // 21120731 and longitude 54100517. The area is passed in hundredths like the amounts, so
        // work 1 has 1,000.00 M2 and work 3 has 3,000.00.
        insert(QStringLiteral("CADOBRA"),
               {{"SEQUENCIAL", i},
                {"ANO", y},
                {"EMPRESA", empresa},
                {"DESCRICAO", QString::fromUtf16(obras[(i - 1) % 4]) +
                                  (i > 4 ? QStringLiteral(" - ETAPA %1").arg(i / 4 + 1) : QString())},
                {"LOCALIZACAO", QStringLiteral("ZONA URBANA")},
                {"BAIRRO", QStringLiteral("JARDIM IPÊ")},
                {"CODLO", codlo},
                {"LAT_INICIAL", grausMinutosSegundos(21, i * 731)},
                {"LONG_INICIAL", grausMinutosSegundos(54, i * 517)},
                {"QUANT", money(100000 * i)},
                {"UNIDADE", QStringLiteral("M2")},
                {"SITUACAO", i % 3 == 0 ? QStringLiteral("CONCLUÍDA") : QStringLiteral("EM ANDAMENTO")}});
        // Alternates between the two inspectors registered above: odd works get number 2, even
        // ones number 1. More inspectors in CADFISCAL would stay without works unless this
        // remainder changes too.
        insert(QStringLiteral("CADOBRAFISCAL"), {{"NUMOBRA", i}, {"NUMFISCAL", 1 + i % 2}});
        works.emplace_back(i, empresa);
    }
    // The pension institute's headquarters: its latitude keeps the minus sign of a GPS reading.
    insert(QStringLiteral("CADOBRA"),
           {{"SEQUENCIAL", worksCount + 1},
            {"ANO", y},
            {"EMPRESA", faultyEntity},
            {"DESCRICAO", QStringLiteral("REFORMA DA SEDE DO INSTITUTO DE PREVIDÊNCIA")},
            {"LOCALIZACAO", QStringLiteral("ZONA URBANA")},
            {"BAIRRO", QStringLiteral("CENTRO")},
            {"CODLO", QStringLiteral("020701")},
            {"LAT_INICIAL", QStringLiteral("-") + grausMinutosSegundos(21, 4242)},
            {"LONG_INICIAL", grausMinutosSegundos(54, 4343)},
            {"QUANT", money(25000)},
            {"UNIDADE", QStringLiteral("M2")},
            {"SITUACAO", QStringLiteral("EM ANDAMENTO")}});
    // This work takes the number just after the loop's last one and is not added to the works
    // list, so no bid or contract ever refers to it.
    insert(QStringLiteral("CADOBRAFISCAL"), {{"NUMOBRA", worksCount + 1}, {"NUMFISCAL", 1}});

    // Bids: each has its items, bidders and proposals, a judgement, a homologation and a contract.
    struct Modality {
        const char* licit;
        const char* modlic;
        const char* modalidade;  // court code
    };
    // The wording in the first column is more than a label: the prefix OBRA makes a bid a works
    // bid, and an initial P sends it to the reverse-auction team. Likewise the court codes 10 and
    // 11 make the contract carry a justification. Renaming an entry can therefore change which
    // rows are written.
    const Modality modalities[] = {{"PREGÃO PRESENCIAL", "PP", "13"},
                                   {"PREGÃO ELETRÔNICO", "PE", "13"},
                                   {"MAT / SERV - CONVITE", "CV", "03"},
                                   {"OBRA TOMADA", "TP", "06"},
                                   {"DISPENSA", "DL", "10"},
                                   {"INEXIGIBILIDADE", "IN", "11"}};
    // Scale 1 gives 8 bids, so each of the six modalities appears at least once; scale 80 gives
    // 166 and scale 320 gives 646. Every bid makes one contract, so this is also the number of
    // contracts.
    const int bids = 6 + 2 * options_.scale;
    int contrato = 0, numorc = 0;
    for (int b = 1; b <= bids; ++b) {
        // The modalities take turns: bids 1, 7 and 13 use the first entry, and bids 4, 10 and 16
        // the works entry.
        const Modality& m = modalities[(b - 1) % 6];
        // The text is compared by content through QByteArray, since the table holds plain char
        // pointers. The test for an empty list guards the remainder on the next line, which would
        // otherwise divide by zero.
        const bool worksBid = QByteArray(m.licit).startsWith("OBRA") && !works.empty();
        // Works bids come every six numbers, so b / 6 counts them from zero: bids 4, 10 and 16
        // take works 0, 1 and 2 of the list. After the last work it starts again, and one work may
        // then have more than one bid and contract.
        const auto work = worksBid ? works[(b / 6) % works.size()] : std::pair<int, int>(0, 0);
        // A works bid must belong to the entity that owns the work. Other bids go to entity 3 at
        // multiples of five, to entity 2 at multiples of seven and to entity 1 otherwise; five is
        // tested first, so bid 35 goes to entity 3. No bid falls to entity 4.
        const int empresa = worksBid ? work.second : (b % 5 == 0 ? 3 : b % 7 == 0 ? 2 : 1);
        // This text, such as 000001/25, is what ties the process together: the same value goes
        // into CADLIC, CADLICITACAO, CONTRATOS, bids_ and the contract information. Format it once
        // here rather than again at each use.
        const QString proclic = QStringLiteral("%1/%2").arg(pad(b, 6)).arg(pad(y % 100, 2));
        // Spreads the openings evenly and never backwards as the number rises. With 8 bids the
        // first opens 30 days after start_ and the last 205 days after, whatever the scale. All
        // other dates of the process are counted from this one or from the homologation 20 days
        // later.
        const QDate opened = start_.addDays(5 + (b * 200) / bids);
        const QDate homologated = opened.addDays(20);
        const int numlic = b;
        insert(QStringLiteral("CADLIC"),
               {{"NUMLIC", numlic},
                {"EMPRESA", empresa},
                {"PROCLIC", proclic},
                {"PROCESSO", QStringLiteral("%1/%2").arg(100 + b).arg(y)},
                {"NUMPRO", b},
                {"LICIT", QString::fromUtf8(m.licit)},
                // Homologated ('3'); the last bid of the year was revoked ('7').
                {"COMP", b == bids ? QStringLiteral("7") : QStringLiteral("3")},
                {"REGISTROPRECO", b % 4 == 1 ? QStringLiteral("S") : QStringLiteral("N")},
                // The first unenforceable process is an accreditation by public call.
                {"CHAMADAPUB", b == 6 ? QStringLiteral("S") : QStringLiteral("N")},
                {"ESPECIETCE", QStringLiteral("1")},
                {"DATAE", opened},
                {"DTPUB", opened.addDays(1)},
                {"DTENC", opened.addDays(15)},
                {"DTORD", opened},
                {"DTREAL", opened.addDays(15)},
                {"DTHOM", homologated},
                {"PRAZOEX", 12},
                {"PRAZOEXTP", QStringLiteral("M")},
                {"DISCR", worksBid ? QStringLiteral("CONTRATAÇÃO DE EMPRESA PARA OBRA")
                                   : QStringLiteral("AQUISIÇÃO DE MATERIAIS E SERVIÇOS")},
                {"DETALHE", QStringLiteral("PROCESSO LICITATÓRIO %1").arg(proclic)}});
        // The licitation number and the process number are the same counter here, so a lookup by
        // either reaches the same bid.
        insert(QStringLiteral("CADLICITACAO"), {{"NLICITACAO", b},
                                                {"NUMLIC", numlic},
                                                {"EMPRESA", empresa},
                                                {"PROCLIC", proclic},
                                                {"MODLIC", QLatin1String(m.modlic)},
                                                {"LICITACAO", pad(b, 4) + u'/' + QString::number(y)},
                                                {"OBS", QStringLiteral("HOMOLOGADA")}});
        // Kept in the generator and not just in the database, so the number and process text can
        // be used after this method returns.
        bids_.emplace_back(b, proclic);
        insert(QStringLiteral("CADLIC_SESSAO"), {{"NUMLIC", numlic}, {"SESSAO", 1}});
        // The first byte is enough to tell the two auction modalities from the rest: both begin
        // with a plain P, and no other entry does. They get committee 2, the others committee 1.
        insert(QStringLiteral("LICITCOMISS"), {{"NUMLIC", numlic}, {"CODCOMISS", m.licit[0] == 'P' ? 2 : 1}});
        insert(QStringLiteral("PARECERLIC"),
               {{"NUMLIC", numlic},
                {"PARECER", QStringLiteral("J")},
                {"PARECERDT", opened.addDays(16)},
                {"PARECERRESP", QStringLiteral("PROCURADORIA JURÍDICA MUNICIPAL")},
                {"PARECERRESPDOC", makeCpf(560000000LL + b)},
                {"PARECERRESPTPDOC", QStringLiteral("C")}});
        insert(QStringLiteral("PUBLICLIC"), {{"NUMLIC", numlic},
                                             {"CODPUBL", 1},
                                             {"DTPUB", QDateTime(opened.addDays(1), QTime(8, 0))},
                                             {"HORPUB", QStringLiteral("08:00")},
                                             {"EDITAL", QStringLiteral("S")},
                                             {"NOMPUBL", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")},
                                             {"NROPUBL", QString::number(1000 + b)},
                                             {"TIPOPUBL", QStringLiteral("EDITAL")},
                                             {"SITUACAOTCE", QStringLiteral("01")},
                                             {"USUARIO", QStringLiteral("DEMO")},
                                             {"DTAINSERE", QDateTime(opened, QTime(9, 0))}});
        // The same condition that sets REGISTROPRECO to S in CADLIC, true for bids 1, 5 and 9. The
        // two must change together, or a price registration would lack its document or a document
        // its registration.
        if (b % 4 == 1)
            insert(
                QStringLiteral("REGPRECODOC"),
                {{"NUMLIC", numlic}, {"DTPRAZO", homologated.addYears(1)}, {"ULTIMA", QStringLiteral("S")}});
        // Three items, three bidders; the first bidder wins every item.
        std::vector<int> bidders;
        // Takes three neighbours in the supplier list, moving on by three for each bid: bid 1 uses
        // positions 3, 4 and 5, bid 2 uses 6, 7 and 8, wrapping at the end. The list needs at
        // least three different suppliers for the bidders to differ, and an empty one would divide
        // by zero.
        for (int k = 0; k < 3; ++k) bidders.push_back(suppliers_[(b * 3 + k) % suppliers_.size()]);
        // Held in cents and in 64 bits: at scale 320 a single item of a works bid can pass 280
        // billion cents, far beyond a 32-bit integer.
        std::int64_t total = 0;
        // Counted up before use, so the first estimate is 00001 followed by the year. The text is
        // the key shared by CADORC, ICADORC, ICADORC_FIC and VCADORC.
        const QString orc = QStringLiteral("%1/%2").arg(pad(++numorc, 5)).arg(y);
        insert(QStringLiteral("CADORC"),
               {{"NUMORC", orc}, {"NUMLIC", numlic}, {"DTORC", opened.addDays(-10)}});
        for (int item = 1; item <= 3; ++item) {
            // Quantity carries the scale while the unit price does not, so a larger town buys more
            // at the same prices: item 3 is 30 units at scale 1 and 2,400 at scale 80.
            const std::int64_t qty = 10 * item * options_.scale;
            // Ordinary prices run from 1,000 to 3,000 in steps of 250, and works cost a hundred
            // times as much. Keeping them multiples of 250 lets the 4 and 8 percent steps below
            // divide exactly: 1,250 becomes 1,300 and 1,350, with nothing lost to integer
            // division.
            const std::int64_t unit = (1000 + 250 * ((b + item) % 9)) * (worksBid ? 100 : 1);  // reais
            // Decimal receives the number already multiplied by its four decimal places. The
            // estimated price is 5 percent above the winning one: 1,500 is stored as 1,575.0000,
            // which lies between the second bidder's 1,560 and the third's 1,620.
            insert(QStringLiteral("CADPROLIC"),
                   {{"NUMLIC", numlic},
                    {"ITEM", item},
                    {"ITEMP", item},
                    {"ITEM_AG", item},
                    {"ITEMORC", item},
                    {"CADPRO", 1 + (b + item) % 10},
                    {"QUAN1", QVariant::fromValue(db::Decimal(qty * 10000, 4))},
                    {"VAMED1", QVariant::fromValue(db::Decimal(unit * 10000 * 105 / 100, 4))}});
            insert(
                QStringLiteral("ICADORC"),
                {{"NUMORC", orc}, {"ITEM", item}, {"QTD", QVariant::fromValue(db::Decimal(qty * 10000, 4))}});
            // Charges the whole item to one budget line between 1 and 10, chosen by the same
            // formula as the product. Both factors are whole units here, so the product is
            // multiplied by 100 to reach cents.
            insert(QStringLiteral("ICADORC_FIC"), {{"NUMORC", orc},
                                                   {"ITEM", item},
                                                   {"FICHA", 1 + (b + item) % 10},
                                                   {"VALOR", money(qty * unit * 100)}});
            for (int k = 0; k < 3; ++k) {
                // Bidder 0 asks the base price, the others 4 and 8 percent more: 1,500, 1,560 and
                // 1,620. The winner is thus always the cheapest, which the flags, ranks and
                // reasons written below take for granted without comparing prices.
                const std::int64_t price = unit * (100 + 4 * k) / 100;
                insert(QStringLiteral("CADPRO_PROPOSTA"), {{"NUMLIC", numlic},
                                                           {"SESSAO", 1},
                                                           {"CODIF", bidders[k]},
                                                           {"ITEMP", item},
                                                           {"ITEM", item},
                                                           {"LOTELIC", QStringLiteral("1")}});
                // SUBEM works here as a yes or no mark for the winner of the item. In CADPRO below
                // the column of the same name holds the rank, 1 to 3.
                insert(QStringLiteral("CADPRO_FINAL"),
                       {{"NUMLIC", numlic},
                        {"CODIF", bidders[k]},
                        {"ITEMP", item},
                        {"SUBEM", k == 0 ? QStringLiteral("1") : QStringLiteral("0")},
                        {"ULT_SESSAO", 1},
                        {"VAUNF", QVariant::fromValue(db::Decimal(price * 10000, 4))},
                        {"VATOF", money(price * qty * 100)}});
                // One row per bidder, but the winner and the winning price are the same on all
                // three. The base unit price serves as the winning price because bidder 0 adds
                // nothing to it.
                insert(QStringLiteral("VCADORC"),
                       {{"NUMORC", orc},
                        {"ITEM", item},
                        {"CODIF", bidders[k]},
                        {"GANHOU", bidders[0]},
                        {"VLRGANHOU", QVariant::fromValue(db::Decimal(unit * 10000, 4))}});
            }
            // Adds only the winner's price, so the total equals the sum of that bidder's VATOF and
            // becomes the contract value. Bid 1 at scale 1 has 10 at 1,500, 20 at 1,750 and 30 at
            // 2,000, that is 110,000.00, held as 11,000,000.
            total += unit * qty * 100;
        }
        for (int k = 0; k < 3; ++k) {
            // Every bidder qualified ("A") and classified ("C") in the order of its price.
            insert(QStringLiteral("PROLIC"), {{"NUMLIC", numlic},
                                              {"CODIF", bidders[k]},
                                              {"NOME", supplierNames_[bidders[k]]},
                                              {"STATUS", QStringLiteral("A")}});
            insert(QStringLiteral("PROLICS"), {{"NUMLIC", numlic}, {"SESSAO", 1}, {"CODIF", bidders[k]}});
            // The overall offer uses the same percentages as the item prices, so it matches the
            // sum of each bidder's items: 110,000.00, 114,400.00 and 118,800.00 in bid 1 at scale
            // 1. The loop order is already the price order, hence k + 1 as the rank.
            insert(QStringLiteral("CADPRO"),
                   {{"NUMLIC", numlic},
                    {"CODIF", bidders[k]},
                    {"SUBEM", k + 1},
                    {"STATUS", QStringLiteral("C")},
                    {"VATO1", money(total * (100 + 4 * k) / 100)},
                    {"MOTIVO", k == 0 ? QStringLiteral("MENOR PREÇO") : QStringLiteral("PREÇO SUPERIOR")}});
        }

        // The contract with the winner.
        ContractInfo ct;
        ct.codigo = ++contrato;
        ct.empresa = empresa;
        ct.codif = bidders[0];
        ct.nlicitacao = b;
        ct.proclic = proclic;
        ct.licit = QString::fromUtf8(m.licit);
        ct.works = worksBid;
        ct.codobra = worksBid ? work.first : 0;
        // Only works contracts have a unit set here; the others keep the default value of the
        // field. The work number comes from the works list, so its entry in the map exists and the
        // lookup does not create an empty one.
        if (worksBid) ct.codlo = workUnit[work.first];
        // Must stay equal to VIGENF in the row below, which repeats the calculation. The extension
        // written further down does not alter this value, so it holds the original end of the
        // contract.
        ct.vigenf = homologated.addDays(3).addYears(1);
        // Built as a map rather than inserted at once, because some contracts get further columns
        // first. NPROLI is the process number without its slash, so 101/2025 becomes 1012025.
        // NUM_INSTRCONTRATO keeps three digits, and the 646 contracts of scale 320 still fit
        // without repeating.
        QVariantMap row{{"CODIGO", ct.codigo},
                        {"EMPRESA", empresa},
                        {"CODIF", ct.codif},
                        {"ANO", QString::number(y)},
                        {"OBJETO", worksBid ? QStringLiteral("EXECUÇÃO DE OBRA")
                                            : QStringLiteral("FORNECIMENTO E SERVIÇOS")},
                        {"TIPO_CONTRATO", QStringLiteral("1")},
                        {"TIPOCO", worksBid ? QStringLiteral("02") : QStringLiteral("01")},
                        {"DTASSI", homologated.addDays(3)},
                        {"DTPUBL", homologated.addDays(5)},
                        {"VEICPUB", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")},
                        {"VIGENI", homologated.addDays(3)},
                        {"VIGENF", homologated.addDays(3).addYears(1)},
                        {"VALCON", money(total)},
                        {"MODALI", ct.licit},
                        {"MODALIDADE_LIC", QLatin1String(m.modalidade)},
                        {"FUNDAMENTACAOLEGAL", QStringLiteral("01")},
                        {"NPROLI", QStringLiteral("%1%2").arg(100 + b).arg(y)},
                        {"PROCLIC", proclic},
                        {"NUMLIC", b},
                        {"NUM_INSTRCONTRATO", pad(ct.codigo % 1000, 3)},
                        {"RESPON", QStringLiteral("ANTÔNIO CARLOS DA SILVA")},
                        {"RESPON_DOC", makeCpf(100000011)}};
        // The wrapping in QByteArray compares the characters; comparing the raw pointers with a
        // literal would compare addresses. Only the waiver and the unenforceable process, which
        // are awarded without a competition, get these two columns.
        if (QByteArray(m.modalidade) == "10" || QByteArray(m.modalidade) == "11") {
            row[QStringLiteral("JUSTIFICATIVA")] = QStringLiteral("VALOR DENTRO DO LIMITE LEGAL");
            row[QStringLiteral("RAZAOESCOLHA")] = QStringLiteral("MENOR PREÇO ENTRE AS COTAÇÕES");
        }
        // Ties the contract to its row in CADOBRA. Other contracts leave these columns out instead
        // of writing a zero, which would point to no work.
        if (worksBid) {
            row[QStringLiteral("NUMOBRA")] = ct.codobra;
            row[QStringLiteral("TIPOCOOBRA")] = QStringLiteral("01");
        }
        insert(QStringLiteral("CONTRATOS"), row);
        contracts_.push_back(ct);
        // Every third contract gets an extension without value and then an increase. Terms are
        // numbered by hand, so the rescission of contract 1 can also be term 01: 1 is not a
        // multiple of 3, and no contract receives two terms with the same number.
        if (b % 3 == 0) {
            insert(QStringLiteral("CONTRATOSADITAMENTO"),
                   {{"CONTRATO", ct.codigo},
                    {"TERMO", QStringLiteral("01")},
                    {"TIPOHIST", QStringLiteral("PRORROGAÇÃO DE PRAZO")},
                    {"DTLAN", homologated.addMonths(6)},
                    {"DATAENCERRAMENTO", homologated.addYears(2)},
                    {"DTPUBLICACAO", homologated.addMonths(6).addDays(2)},
                    {"VEIC_PUBLICACAO", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")},
                    {"VALOR", money(0)},
                    {"DESCRICAO", QStringLiteral("PRIMEIRO TERMO ADITIVO DE PRAZO")}});
            // A quarter of the contract value, as the description says: contract 3 at scale 1 is
            // worth 140,000.00 and grows by 35,000.00. Changing the divisor means changing the
            // text as well.
            insert(QStringLiteral("CONTRATOSADITAMENTO"),
                   {{"CONTRATO", ct.codigo},
                    {"TERMO", QStringLiteral("02")},
                    {"TIPOHIST", QStringLiteral("ACRÉSCIMO DE VALOR")},
                    {"DTLAN", homologated.addMonths(7)},
                    {"DTPUBLICACAO", homologated.addMonths(7).addDays(2)},
                    {"VEIC_PUBLICACAO", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")},
                    {"VALOR", money(total / 4)},
                    {"DESCRICAO", QStringLiteral("ACRÉSCIMO DE 25% DO VALOR")}});
        }
        // The first contract is partly rescinded a month after the homologation.
        if (b == 1)
            insert(QStringLiteral("CONTRATOSADITAMENTO"),
                   {{"CONTRATO", ct.codigo},
                    {"TERMO", QStringLiteral("01")},
                    {"TIPOHIST", QStringLiteral("RESCISÃO PARCIAL")},
                    {"DTLAN", homologated.addMonths(1)},
                    {"DTPUBLICACAO", homologated.addMonths(1).addDays(2)},
                    {"VEIC_PUBLICACAO", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")},
                    {"VALOR", money(-total / 10)},
                    {"DESCRICAO", QStringLiteral("SUPRESSÃO DE 10% DO VALOR")}});
    }

    // Agreements: the state's paving agreement, extended in March and increased in June, and a
    // grant of the municipality to a local association, signed in March.
    insert(QStringLiteral("CADCONV"),
           {{"CONVENIO", 1},
            {"EMPRESA", 1},
            {"NUMCONV", QStringLiteral("012/%1").arg(y)},
            {"NOME", QStringLiteral("PAVIMENTAÇÃO URBANA - SEINFRA/MS")},
            {"ESPECIF", QStringLiteral("CONVÊNIO PARA PAVIMENTAÇÃO DE VIAS URBANAS")},
            {"CODIF", entityCodif_.at(1)},
            {"CODIF_CONC", estadoCodif_},
            {"DATA", QDate(y, 2, 1)},
            {"TIPOPRES", QStringLiteral("002 AO FINAL DA VIGÊNCIA")},
            {"VALOR", money(100000000LL * options_.scale)}});
    // An extension of time only, so the value is zero and the sum of the agreement with its terms
    // does not change here.
    insert(QStringLiteral("CADCONVADITAMENTO"),
           {{"CONVENIO", 1},
            {"TERMO", QStringLiteral("01")},
            {"DTLAN", QDate(y, 3, 20)},
            {"VALOR", money(0)},
            {"DESCRICAO", QStringLiteral("PRORROGAÇÃO DO PRAZO DE EXECUÇÃO DAS OBRAS")}});
    // Adds a fifth of the original value: 200,000.00 on 1,000,000.00 at scale 1. The LL suffix
    // makes the product 64 bits wide, which the larger scales need.
    insert(QStringLiteral("CADCONVADITAMENTO"),
           {{"CONVENIO", 1},
            {"TERMO", QStringLiteral("02")},
            {"DTLAN", QDate(y, 6, 10)},
            {"VALOR", money(20000000LL * options_.scale)},
            {"DESCRICAO", QStringLiteral("ACRÉSCIMO DO VALOR CONVENIADO")}});
    // The roles are reversed from the first agreement: there entity 1 is in CODIF and the state in
    // CODIF_CONC, while here entity 1 moves to CODIF_CONC because it is the one giving the money.
    insert(QStringLiteral("CADCONV"),
           {{"CONVENIO", 2},
            {"EMPRESA", 1},
            {"NUMCONV", QStringLiteral("003/%1").arg(y)},
            {"NOME", QStringLiteral("EDUCAÇÃO ESPECIAL")},
            {"ESPECIF", QStringLiteral("ATENDIMENTO EDUCACIONAL ESPECIALIZADO A ALUNOS DA REDE MUNICIPAL")},
            {"CODIF", apaeCodif_},
            {"CODIF_CONC", entityCodif_.at(1)},
            {"DATA", QDate(y, 3, 12)},
            {"TIPOPRES", QStringLiteral("001 TRIMESTRAL")},
            {"VALOR", money(12000000LL * options_.scale)}});
}

// The asset register reads commitments_, items_ and itemIndex_, so the commitments must be
// generated, with their liquidated amounts, before this runs; otherwise no equipment is
// registered. The other tables depend on nothing but the year, the scale and whether the year is
// chained.
void DemoGenerator::annexTables() {
    const int y = options_.year;
    const QString ano = QString::number(y);
    // Widened to 64 bits once, so that each product with it is too: 57,000,000 times 320 is over
    // 18 billion and would overflow an int.
    const std::int64_t s = options_.scale;
    // Contributions of each group of insured staff to the own regime (VII) and to the general one
    // (VIII): the employer's share liquidated and transferred, the staff's share withheld and paid
    // over, all but a tenth within the month; what is left opens the next month.
    const char* groups[] = {"SA", "ED", "FU", "DE"};
    // Carries what is still unpaid from one month to the next. The year opens with a tenth of the
    // base amount on both sides: 240,000 cents for the first group of the own regime at scale 1.
    std::int64_t saldos[2][4][2];  // regime, group, employer / staff
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 4; ++g)
            for (int lado = 0; lado < 2; ++lado)
                saldos[r][g][lado] = (r ? 1200000 : 2400000) * (g + 1) * s / 10;
    // Months must run in order, since each reads the balance left by the one before. The pension
    // institute's figures repeat every month, and VALOR_TOTAL is typed in, not summed: 8,000,000 +
    // 500,000 + 300,000 + 10,000,000 + 600,000 + 400,000 + 100,000 + 200,000 + 5,000,000 + 10,000
    // = 25,110,000. A change to any part has to be made in the total too.
    for (int m = 1; m <= 12; ++m) {
        const QString mes = pad(m, 2);
        for (int r = 0; r < 2; ++r) {
            QVariantMap row{{"ENTIDADE", 1}, {"MES", mes}, {"ANO", ano}};
            for (int g = 0; g < 4; ++g) {
                // Grows by one percent of the starting figure each month, from 101 percent in
                // January to 112 in December. The first group of the own regime at scale 1 has
                // 2,424,000 cents in January.
                const std::int64_t base = (r ? 1200000 : 2400000) * (g + 1) * s * (100 + m) / 100;
                for (int lado = 0; lado < 2; ++lado) {
                    const std::int64_t doMes = lado ? base * 11 / 20 : base;  // the staff's rate is lower
                    const std::int64_t anterior = saldos[r][g][lado];
                    // Computed once and used for both the closing balance and the payment, so
                    // opening plus month always equals paid plus closing, even when the tenth is
                    // rounded down.
                    const std::int64_t resto = doMes / 10;
                    // Filled in two stages: the group replaces the first mark and leaves a text
                    // like SA_VALOR%2, which each call below completes with a column number. The
                    // employer takes columns 1 to 4 and the staff 5 to 8.
                    const QString coluna = QStringLiteral("%1_VALOR%2").arg(QLatin1String(groups[g]));
                    row[coluna.arg(lado * 4 + 1)] = money(anterior);
                    row[coluna.arg(lado * 4 + 2)] = money(doMes);
                    // Pays the whole opening balance and all but a tenth of the month: in January
                    // 240,000 + 2,424,000 - 242,400 = 2,421,600 cents for the employer's side of
                    // the first group.
                    row[coluna.arg(lado * 4 + 3)] = money(anterior + doMes - resto);
                    row[coluna.arg(lado * 4 + 4)] = money(resto);
                    // Replaces the opening balance only after the row has used it; February thus
                    // opens with the 242,400 cents that January closed with.
                    saldos[r][g][lado] = resto;
                }
            }
            // One row per regime and month, holding all four groups side by side, so it is
            // inserted only after the group loop has filled its 32 value columns.
            insert(r ? QStringLiteral("NIVRA_ANX_VIII") : QStringLiteral("NIVRA_ANX_VII"), row);
        }
        // Pension institute: origin and use of the resources, contribution base and rates.
        insert(QStringLiteral("KAVRO_ANX_XXXI"), {{"CODIGO", m},
                                                  {"ENTIDADE", 4},
                                                  {"MES", mes},
                                                  {"ANO", ano},
                                                  {"VALOR_SERV_PRF", money(8000000 * s)},
                                                  {"VALOR_SERV_CAM", money(500000 * s)},
                                                  {"VALOR_SERV_ADM", money(300000 * s)},
                                                  {"VALOR_PATR_PRF", money(10000000 * s)},
                                                  {"VALOR_PATR_CAM", money(600000 * s)},
                                                  {"VALOR_PATR_ADM", money(400000 * s)},
                                                  {"VALOR_INAT_PEN", money(100000 * s)},
                                                  {"VALOR_COMP_FIN", money(200000 * s)},
                                                  {"VALOR_APLC_FIN", money(5000000 * s)},
                                                  {"VALOR_MULT_JUR", money(0)},
                                                  {"VALOR_OUTR_REC", money(10000 * s)},
                                                  {"VALOR_TOTAL", money(25110000 * s)}});
        insert(QStringLiteral("NIVRA_ANX_XXXII"), {{"ENTIDADE", 4},
                                                   {"MES", mes},
                                                   {"ANO", ano},
                                                   {"VL_PROV", money(15000000 * s)},
                                                   {"VL_OUTR", money(200000 * s)},
                                                   {"VL_DADM", money(1200000 * s)},
                                                   {"VL_DAPL", money(8000000 * s)}});
        // The bases are round figures chosen close to the contributions of annex XXXI: 14 percent
        // of 57,000,000 is 7,980,000, against the 8,000,000 written there. Changing a rate or a
        // base alone would pull the two annexes apart.
        insert(QStringLiteral("NIVRA_ANX_XXXIII"), {{"ENTIDADE", 4},
                                                    {"MES", mes},
                                                    {"ANO", ano},
                                                    {"VL_PREF", money(57000000 * s)},
                                                    {"VL_CAMA", money(3500000 * s)},
                                                    {"VL_ADMI", money(2100000 * s)},
                                                    {"VL_INAT", money(700000 * s)}});
        // Rates go through the same hundredths as money, so 1400 means 14.00 percent. They are not
        // multiplied by the scale, since a larger town has the same rates.
        insert(QStringLiteral("NIVRA_ANX_XXXIV"),
               {{"ENTIDADE", 4},
                {"MES", mes},
                {"ANO", ano},
                {"AL_SERVIDOR", money(1400)},
                {"FU_SERVIDOR", QStringLiteral("LEI 1.100/2020, ART. 30")},
                {"AL_PATRONAL", money(1800)},
                {"FU_PATRONAL", QStringLiteral("LEI 1.100/2020, ART. 31")},
                {"AL_INATIVOS", money(1400)},
                {"FU_INATIVOS", QStringLiteral("LEI 1.100/2020, ART. 32")},
                {"AL_PENSIONI", money(1400)},
                {"FU_PENSIONI", QStringLiteral("LEI 1.100/2020, ART. 32")}});
    }
    insert(QStringLiteral("NIVRA_ANX_XXIV"),
           {{"ENTIDADE", 1},
            {"DATA", QDate(y, 3, 10)},
            {"LEI", QStringLiteral("LEI 1.280/%1").arg(y - 1)},
            {"TIPOBENEFICIO", QStringLiteral("ISENÇÃO")},
            {"SEGMENTO", QStringLiteral("INDÚSTRIA")},
            {"FINALIDADE", QStringLiteral("INCENTIVO À INSTALAÇÃO DE INDÚSTRIAS")},
            {"VIGENCIA", QDate(y + 4, 12, 31)},
            {"VALOR", money(4500000 * s)}});
    // Names the company that benefits from the exemption above. Law, date and end of validity are
    // repeated in both rows and should be changed together.
    insert(QStringLiteral("NIVRA_ANX_XXV"),
           {{"ENTIDADE", 1},
            {"DATA", QDate(y, 3, 10)},
            {"LEI", QStringLiteral("LEI 1.280/%1").arg(y - 1)},
            {"EMPRESA", QStringLiteral("INDÚSTRIA DE LATICÍNIOS PIQUIRI LTDA")},
            {"VIGENCIA", QDate(y + 4, 12, 31)}});
    // Special account-taking: one opened in March and concluded in the same month (a lapsed
    // per-diem report), one opened in May and concluded in September.
    insert(QStringLiteral("NIVRA_ANX_XXIX"),
           {{"ENTIDADE", 1},
            {"DATA", QDate(y, 3, 4)},
            {"PROCESSO", QStringLiteral("TCE-%1/%2").arg(31).arg(y)},
            {"RESPONSAVEL", QStringLiteral("EX-DIRETOR DO DEPARTAMENTO DE TRANSPORTES")},
            {"MOTIVO",
             QStringLiteral("FALTA DE PRESTAÇÃO DE CONTAS DE DIÁRIAS RECEBIDAS EM VIAGEM A SERVIÇO")}});
    // The process number joins this conclusion to the opening row above it. The months of the
    // period are passed as text to keep their leading zero, giving 09/2024 A 10/2024 for 2025. The
    // amount does not follow the scale.
    insert(QStringLiteral("NIVRA_ANX_XXX"),
           {{"ENTIDADE", 1},
            {"MES", QStringLiteral("03")},
            {"ANO", ano},
            {"PROCESSO", QStringLiteral("TCE-%1/%2").arg(31).arg(y)},
            {"PROCESSO_TCE", QStringLiteral("%1/%2").arg(5342).arg(y)},
            {"PERIODO", QStringLiteral("%1/%2 A %3/%4")
                            .arg(QStringLiteral("09"))
                            .arg(y - 1)
                            .arg(QStringLiteral("10"))
                            .arg(y - 1)},
            {"RESPONSAVEL", QStringLiteral("EX-DIRETOR DO DEPARTAMENTO DE TRANSPORTES")},
            {"CPF", makeCpf(777666555)},
            {"ENDRESP", QStringLiteral("RUA DOS IPÊS, 45 - CENTRO")},
            {"MOTIVO", QStringLiteral("FALTA DE PRESTAÇÃO DE CONTAS DE DIÁRIAS")},
            {"CONCLUSAO", QStringLiteral("VALORES DEVOLVIDOS AOS COFRES PÚBLICOS; PROCESSO ARQUIVADO")},
            {"VALOR", money(184000)}});
    insert(QStringLiteral("NIVRA_ANX_XXIX"),
           {{"ENTIDADE", 1},
            {"DATA", QDate(y, 5, 20)},
            {"PROCESSO", QStringLiteral("TCE-%1/%2").arg(77).arg(y)},
            {"RESPONSAVEL", QStringLiteral("EX-SECRETÁRIO DE OBRAS")},
            {"MOTIVO", QStringLiteral("OMISSÃO NO DEVER DE PRESTAR CONTAS DE CONVÊNIO")}});
    // MES is the month of the conclusion, not of the opening in May, and the shared process number
    // links the two rows. Unlike the first case, the period here is fixed text and does not move
    // with the year.
    insert(QStringLiteral("NIVRA_ANX_XXX"), {{"ENTIDADE", 1},
                                             {"MES", QStringLiteral("09")},
                                             {"ANO", ano},
                                             {"PROCESSO", QStringLiteral("TCE-%1/%2").arg(77).arg(y)},
                                             {"PROCESSO_TCE", QStringLiteral("%1/%2").arg(5501).arg(y)},
                                             {"PERIODO", QStringLiteral("01/2023 A 12/2023")},
                                             {"RESPONSAVEL", QStringLiteral("EX-SECRETÁRIO DE OBRAS")},
                                             {"CPF", makeCpf(888777666)},
                                             {"MOTIVO", QStringLiteral("OMISSÃO NO DEVER DE PRESTAR CONTAS")},
                                             {"CONCLUSAO", QStringLiteral("DÉBITO IMPUTADO")},
                                             {"VALOR", money(1500000)}});

    // Asset register: equipment bought on the commitments of element 52.
    insert(QStringLiteral("PT_CADBAI"), {{"CODIGO_BAI", 1}, {"DESCRICAO_BAI", QStringLiteral("INSERVÍVEL")}});
    insert(QStringLiteral("PT_CADPATD"),
           {{"CODIGO_DES", 1}, {"EMPRESA_DES", 1}, {"CODLO_DES", QStringLiteral("020202")}});
    // Sector 1 belongs to department 1, written just before, and every good registered below is
    // placed in this sector.
    insert(QStringLiteral("PT_CADPATS"),
           {{"CODIGO_SET", 1}, {"CODIGO_DES_SET", 1}, {"CODLO", QStringLiteral("020202")}});
    // Both counters run on through the older goods further down, so goods and movements each have
    // a single series without repeats.
    int bem = 0, mov = 0;
    for (const Commitment& c : commitments_) {
        const Item& it = items_[itemIndex_.at(c.ficha)];
        // Keeps only budgetary commitments of element 52 with something liquidated, up to 40 goods
        // per unit of scale. When the limit is reached the loop goes on but registers nothing
        // more. The first goods in the order of commitments_ are the ones that enter.
        if (it.extra || it.elemento() != u"52" || c.liquidated <= 0 || bem >= 40 * options_.scale) continue;
        ++bem;
        QVariantMap bemRow{{"CODIGO_PAT", bem},
                           {"CODIGO_GRU_PAT", 1},
                           {"CHAPA_PAT", pad(bem, 6)},
                           {"DISCR_PAT", QStringLiteral("EQUIPAMENTO DO EMPENHO %1").arg(c.nempg)},
                           {"CODIGO_SET_ATU_PAT", 1},
                           {"NEMPG_PAT", c.nempg},
                           {"ORIG_PAT", QStringLiteral("C")}};
        if (!c.proclic.isEmpty()) bemRow[QStringLiteral("NUMLIC_PAT")] = c.proclic;  // the bid it came from
        insert(QStringLiteral("PT_CADPAT"), bemRow);
        insert(QStringLiteral("PT_CADPAT_EMPEN"), {{"CODIGO_PAT_PTE", bem}, {"NEMPG_PTE", c.nempg}});
        // The good enters at the liquidated amount, not the committed one, on the date of the
        // commitment.
        insert(QStringLiteral("PT_MOVBEM"), {{"CODIGO_MOV", ++mov},
                                             {"CODIGO_PAT_MOV", bem},
                                             {"TIPO_MOV", QStringLiteral("A")},
                                             {"DATA_MOV", c.datae},
                                             {"VALOR_MOV", money(c.liquidated)}});
        // Every tenth good is also written off, for the same value it entered with, so its balance
        // returns to zero. The earlier of the two dates is used: 200 days after a commitment late
        // in the year would pass end_, and the movement is held at that day.
        if (bem % 10 == 0)
            insert(QStringLiteral("PT_MOVBEM"), {{"CODIGO_MOV", ++mov},
                                                 {"CODIGO_PAT_MOV", bem},
                                                 {"TIPO_MOV", QStringLiteral("B")},
                                                 {"DATA_MOV", std::min(end_, c.datae.addDays(200))},
                                                 {"VALOR_MOV", money(c.liquidated)},
                                                 {"CODIGO_BAI_MOV", 1}});
    }

    // Goods of earlier years written off as worn out in March.
    const std::pair<const char16_t*, int> antigos[] = {{u"MICROCOMPUTADOR COM MONITOR", 2017},
                                                       {u"MOTOCICLETA 150 CC DA FISCALIZAÇÃO", 2013}};
    // Inside this loop ano is the year the good was bought, an int that hides the text of the same
    // name used for the annexes. These goods come on top of the limit of 40 per unit of scale and
    // have no commitment.
    for (const auto& [descricao, ano] : antigos) {
        ++bem;
        insert(QStringLiteral("PT_CADPAT"), {{"CODIGO_PAT", bem},
                                             {"CODIGO_GRU_PAT", 1},
                                             {"CHAPA_PAT", pad(bem, 6)},
                                             {"DISCR_PAT", QString::fromUtf16(descricao)},
                                             {"CODIGO_SET_ATU_PAT", 1},
                                             {"ORIG_PAT", QStringLiteral("C")}});
        // The comparison only tells the two goods apart: the one of 2013 gets 8,900.00 and the one
        // of 2017 gets 3,200.00 at scale 1. Another good added to the list would take one of these
        // values according to its year.
        const std::int64_t valor = (ano < 2015 ? 890000 : 320000) * s;
        insert(QStringLiteral("PT_MOVBEM"), {{"CODIGO_MOV", ++mov},
                                             {"CODIGO_PAT_MOV", bem},
                                             {"TIPO_MOV", QStringLiteral("A")},
                                             {"DATA_MOV", QDate(ano, 5, 10)},
                                             {"VALOR_MOV", money(valor)}});
        // Leaves with the same value it entered with and with reason 1, the only one registered in
        // PT_CADBAI.
        insert(QStringLiteral("PT_MOVBEM"), {{"CODIGO_MOV", ++mov},
                                             {"CODIGO_PAT_MOV", bem},
                                             {"TIPO_MOV", QStringLiteral("B")},
                                             {"DATA_MOV", QDate(y, 3, 18)},
                                             {"VALOR_MOV", money(valor)},
                                             {"CODIGO_BAI_MOV", 1}});
    }

    // The module's registers: organ change of the health fund, replacement extra numbers,
    // document counters and the log of the sends already made.
    insert(QStringLiteral("KAVRO_ALT_ORGAO"),
           {{"ID", 1},
            {"EMPRESA", 3},
            {"ORGAO_ORI", 2},
            {"UNID_ORI", 4},
            {"ORGAO_DEST", 5},
            {"UNID_DEST", 1},
            {"DATA_INICIO", QDate(y, 1, 1)},
            {"JUSTIFICATIVA", QStringLiteral("REESTRUTURAÇÃO ADMINISTRATIVA")}});
    // A change the court is told about for the whole municipality (entity code 999999), from May.
    insert(QStringLiteral("KAVRO_ALT_ORGAO"),
           {{"ID", 2},
            {"EMPRESA", 999999},
            {"ORGAO_ORI", 2},
            {"UNID_ORI", 3},
            {"ORGAO_DEST", 2},
            {"UNID_DEST", 6},
            {"DATA_INICIO", QDate(y, 5, 1)},
            {"DATA_FIM", QDate(y, 12, 31)},
            {"JUSTIFICATIVA", QStringLiteral("UNIDADE DE DEFESA CIVIL INCORPORADA À SECRETARIA DE OBRAS")}});
    insert(QStringLiteral("ORDAX_MS_EXTRA"),
           {{"EMPRESA", 1}, {"CATEGORIA", 1}, {"NUMERODE", 1}, {"NUMEROPARA", 101}});
    for (int e = 1; e <= 4; ++e) {
        // The counter starts with the two digits of the year and leaves a gap of 100 between
        // entities: entity 1 in 2025 has 2500000100 and entity 2 has 2500000200. That is above the
        // limit of a 32-bit integer, hence the qint64.
        insert(QStringLiteral("TCE_CONTROLE"), {{"UF", QStringLiteral("MS")},
                                                {"EMPRESA", e},
                                                {"ANO", y},
                                                {"TIPO_CONTROLE", QStringLiteral("NOTA")},
                                                {"MES_INICIO", 1},
                                                {"CONTROLE", qint64(y % 100) * 100000000LL + 100 * e}});
        // The chained year has sends logged up to October, the other a full twelve months. The
        // identifier reserves twelve places per entity in both cases, so entity 2 starts at 13 and
        // nothing collides. The date is the 24th of the following month, and December's falls in
        // January of the next year.
        for (int m = 1; m <= (options_.chained ? 10 : 12); ++m)
            insert(QStringLiteral("LOG_PRESTACAO_CONTAS"), {{"ID", (e - 1) * 12 + m},
                                                            {"DATA", QDate(y, m, 1).addMonths(1).addDays(23)},
                                                            {"HORA", QTime(10, 0)},
                                                            {"EMPRESA", e},
                                                            {"EXERCICIO", y},
                                                            {"MES_REF", m},
                                                            {"ESTADO", QStringLiteral("MS")},
                                                            {"LOGIN", QStringLiteral("CONTADOR")},
                                                            {"MODULO", QStringLiteral("ORDAX-MS")},
                                                            {"OBS", QStringLiteral("GERAÇÃO MENSAL")}});
    }
}

}  // namespace demo
