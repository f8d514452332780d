// The year's execution: commitments, liquidations, collections, payments, transfers, the bank
// ledger and the court journal, simulated day by day so that no account ever goes below zero.
#include "demo_generator.h"
#include "demo_internal.h"

#include "platform/db/connection.h"

#include <algorithm>
#include <tuple>

namespace demo {

namespace {

// The kind decides how commitments() treats an item: how many commitments it gets, how they are
// dated, who is paid and how they are liquidated. Estimativo is one commitment a year liquidated
// every month, Global follows a contract in several measurements, and Ordinario is every other
// element, liquidated once or in two halves.
enum class Kind { Ordinario, Global, Estimativo };

// The choice rests on the element code alone: "11" gives Estimativo, "39" gives Global, and "30",
// an unknown code or an empty one falls through to Ordinario. writeLiquidations() asks the same
// question to choose the document of a liquidation, so moving a code to another kind changes its
// documents as well as its commitments.
Kind kindOf(const QString& elemento) {
    if (elemento == u"11" || elemento == u"13" || elemento == u"01" || elemento == u"03")
        return Kind::Estimativo;
    if (elemento == u"39" || elemento == u"51" || elemento == u"71") return Kind::Global;
    return Kind::Ordinario;
}

// The code ends up in Commitment::tpem, where closeCommitments() recognises the payroll
// commitments by comparing it with "ES". Advances do not get their code here: commitments() gives
// them "AD" although their item is Ordinario.
QString tpemOf(Kind k) {
    return k == Kind::Estimativo ? QStringLiteral("ES")
           : k == Kind::Global   ? QStringLiteral("GL")
                                 : QStringLiteral("OR");
}

// The allocation of a carried-over commitment as the RSP file computes it from its previous
// functional code ("04.122.0002.2003") and category: program, the court unit the export takes for
// a commitment without its own (the entity's COD_UNID; the pension institute has none, and the
// program's start-up fix-up gives it its organ code, "09"), function, subfunction, action and
// category without dots.
QString dotacaoRestos(int empresa, const QString& cfpro, const QString& catec) {
    // The faulty entity takes its unit from the first part of unidadeTesouraria(), every other one
    // the fixed "01".
    const QString unidade =
        empresa == DemoGenerator::faultyEntity ? unidadeTesouraria(empresa).first : QStringLiteral("01");
    return cfpro.mid(7, 4) + unidade + cfpro.left(2) + cfpro.mid(3, 3) + cfpro.mid(12, 4) +
           QString(catec).remove(u'.');
}

}  // namespace

// Writes one side of an entry; the caller must write the other side with the same event and key,
// as journal() does. The row starts from the linking columns and the fixed ones are laid over
// them, so a link cannot replace the date, account or amounts. An empty event marks an opening
// entry: IE becomes 0 instead of 4, and EVENTO is left out, as CHAVE is when it is empty.
void DemoGenerator::journalRow(int ug, const QDate& date, const QString& evento, const QString& chave,
                               const QString& balco, std::int64_t debit, std::int64_t credit,
                               const QString& discri, const QVariantMap& link) {
    QVariantMap row = link;
    row.insert({{"SEQUENCIA", nextKey(QStringLiteral("CONDIA_TCE"))},
                {"UG", ug},
                {"DATAE", date},
                {"BALCO", balco},
                {"DEBIT", money(debit)},
                {"CREDI", money(credit)},
                {"DISCRI", discri},
                {"HISTO", 1},
                {"IE", evento.isEmpty() ? 0 : 4},
                {"TIPO", QStringLiteral("A")},
                {"AUTOMA", QStringLiteral("S")}});
    if (!evento.isEmpty()) row[QStringLiteral("EVENTO")] = evento;
    if (!chave.isEmpty()) row[QStringLiteral("CHAVE")] = chave;
    insert(QStringLiteral("CONDIA_TCE"), row);
}

// One balanced entry: a debit and a credit row of the same amount, tied to the same record.
void DemoGenerator::journal(int ug, const QDate& date, const QString& evento, const QString& chave,
                            const QString& debitAccount, const QString& creditAccount, std::int64_t cents,
                            const QString& discri, const QVariantMap& link) {
    journalRow(ug, date, evento, chave, debitAccount, cents, 0, discri, link);
    journalRow(ug, date, evento, chave, creditAccount, 0, cents, discri, link);
}

// Only adds to the day's total for the pair of accounts; the rows come later from
// writeOldJournal(). A negative amount is booked as a positive one with the accounts exchanged:
// -500 on debit A, credit B adds 500 to debit B, credit A. Callers can therefore reverse an entry
// by negating its amount. The two directions keep separate totals, and a movement within one and
// the same account leaves no entry.
void DemoGenerator::oldJournal(int empresa, const QDate& date, const QString& debitAccount,
                               const QString& creditAccount, std::int64_t cents) {
    if (cents == 0 || debitAccount == creditAccount) return;
    if (cents < 0)
        oldJournal_[{empresa, date, creditAccount, debitAccount}] -= cents;
    else
        oldJournal_[{empresa, date, debitAccount, creditAccount}] += cents;
}

// The suite's journal: one entry per day, entity and pair of accounts; the year's opening entries
// (1 January) are of kind 0.
void DemoGenerator::writeOldJournal() {
    // Runs once the year's movements are booked, because each total becomes exactly one entry: a
    // movement added afterwards for the same day and pair would need a second one.
    for (const auto& [key, cents] : oldJournal_) {
        const auto& [empresa, date, debito, credito] = key;
        if (cents == 0) continue;
        // Both rows of an entry share this SEQ, which is what ties debit to credit, while each row
        // still takes a SEQUENCIA of its own.
        const int seq = nextKey(QStringLiteral("CONDIA_SEQ"));
        const QString discri =
            date == start_
                ? QStringLiteral("ABERTURA DO EXERCÍCIO DE %1").arg(options_.year)
                : QStringLiteral("MOVIMENTO DO DIA %1").arg(date.toString(QStringLiteral("dd/MM/yyyy")));
        // The first turn carries the amount as debit, the second carries zero and so falls into
        // the credit column. A total of 800 gives a row of debit 800, credit 0 and a row of debit
        // 0, credit 800.
        for (const auto& [balco, debit] : {std::pair(debito, cents), std::pair(credito, std::int64_t(0))}) {
            insert(QStringLiteral("CONDIA"), {{"SEQUENCIA", nextKey(QStringLiteral("CONDIA"))},
                                              {"EMPRESA", empresa},
                                              {"DATAE", date},
                                              {"BALCO", balco},
                                              {"DEBIT", money(debit)},
                                              {"CREDI", money(debit ? 0 : cents)},
                                              {"DISCRI", discri},
                                              {"HISTO", 1},
                                              {"IE", date == start_ ? 0 : 4},
                                              {"SEQ", seq}});
        }
    }
    // Emptied so that a further call cannot write the same entries again.
    oldJournal_.clear();
}

// The account that a payment debits in the suite's journal, asked by baixaPagamento() for each
// paying account.
QString DemoGenerator::oldPayable(const Commitment& c) const {
    // A transfer to another entity is a passive interference of the result, not a debt.
    const Item& it = items_[itemIndex_.at(c.ficha)];
    // A budget commitment was credited to this account when it was made, so its payment has to
    // debit the same one. Extra-budget items other than transfers, the carried-over ones included,
    // use the account stored on the item.
    if (!it.extra) return contaAntiga::empenhosAPagar;
    return it.fichaExtra == kTransferenciaConcedida ? contaAntiga::transferenciasConcedidas : it.balco;
}

// The row and the balance are changed together, so a bank movement has to pass through here or the
// balance drifts from the ledger. Nothing is checked: the caller must first make sure that the
// account can bear it. Reversals keep the column and negate the amount: a debit of -300 raises the
// balance by 300. The cheque and the transfer number are written only when given.
void DemoGenerator::ledger(Detail& d, const QDate& date, std::int64_t credit, std::int64_t debit,
                           const QString& nome, const QString& cheqn, int ntransf) {
    QVariantMap row{{"SEQCAI", nextKey(QStringLiteral("SEQCAI"))},
                    {"CONTA", d.conta},
                    {"CONTAD", d.contad},
                    {"DTLAN", date},
                    {"CREDI", money(credit)},
                    {"DEBIT", money(debit)},
                    {"NOME", nome.left(100)}};
    if (!cheqn.isEmpty()) row[QStringLiteral("CHEQN")] = cheqn;
    if (ntransf) row[QStringLiteral("NTRANSF")] = ntransf;
    insert(QStringLiteral("ORDCAI"), row);
    d.balance += credit - debit;
}

// A detail is one source of money within a bank account, so an account holding three sources gets
// three opening entries. Details that start at zero get none. A detail without a bank is linked to
// bank "999".
void DemoGenerator::writeOpeningJournal() {
    for (const Detail& d : details_)
        if (d.opening > 0) {
            journal(d.empresa, start_, QString(), QString(), d.contabil, conta::superavit, d.opening,
                    QStringLiteral("SALDO DE ABERTURA DA CONTA %1 - FONTE %2").arg(d.conta, d.fonte),
                    {{"CONTA", d.conta}, {"BANCO", d.banco.isEmpty() ? QStringLiteral("999") : d.banco}});
            oldJournal(d.empresa, start_, d.balco, contaAntiga::saldoPatrimonial, d.opening);
        }
}

// The year's budget as approved, one opening entry per entity: the revenue forecast and the
// appropriations.
void DemoGenerator::writeBudgetOpening() {
    // Extra-budget items are left out of both sums because they have no forecast or appropriation.
    // The revenue side takes forecast and not expected: the two can differ by a supplement agreed
    // during the year, which is no part of the approved budget.
    std::map<int, std::int64_t> previsto, fixado;
    for (const Revenue& r : revenues_)
        if (!r.extra) previsto[r.empresa] += r.forecast;
    for (const Item& it : items_)
        if (!it.extra) fixado[it.empresa] += it.dotac;
    for (const auto& [empresa, v] : previsto) {
        journal(empresa, start_, QString(), QString(), conta::previsaoReceita, conta::receitaARealizar, v,
                QStringLiteral("PREVISÃO DA RECEITA DO EXERCÍCIO DE %1").arg(options_.year), {});
        // The suite's chart opens the forecast with the sides the other way round from the journal
        // above: here the revenue still to be realised is the debit. receipt() follows the same
        // convention and credits that account as money comes in, so the two must change together.
        oldJournal(empresa, start_, contaAntiga::receitaARealizar, contaAntiga::previsaoReceita, v);
    }
    for (const auto& [empresa, v] : fixado) {
        journal(empresa, start_, QString(), QString(), conta::dotacaoInicial, conta::creditoDisponivel, v,
                QStringLiteral("FIXAÇÃO DA DESPESA DO EXERCÍCIO DE %1").arg(options_.year), {});
        oldJournal(empresa, start_, contaAntiga::fixacaoDespesa, contaAntiga::creditoDisponivel, v);
    }
}

// Returns the matching detail with the highest balance, the first one on a tie, or null when the
// entity has none for that source and class. The pointer goes into details_ itself, so it shows
// later balance changes and is good only while no detail is added.
DemoGenerator::Detail* DemoGenerator::detailFor(int empresa, const QString& fonte, const QString& classpi) {
    Detail* best = nullptr;
    for (Detail& d : details_)
        if (d.empresa == empresa && d.fonte == fonte && d.classpi == classpi &&
            (!best || d.balance > best->balance))
            best = &d;
    return best;
}

// Records the commitment in memory only; the caller still has to write its DESPES row and its
// journal entries. The result is an index into commitments_ and not a reference, because a later
// call may move the vector's elements.
int DemoGenerator::addCommitment(int ficha, const QString& tpem, const QDate& date, std::int64_t cents,
                                 int codif) {
    Item& it = items_[itemIndex_.at(ficha)];
    Commitment c;
    c.pkemp = nextKey(QStringLiteral("PKEMP"));
    // Numbers run in sequence within each entity, so a commitment must not be added and then
    // dropped, or its number would be missing. restosItems() takes the step back, as carried-over
    // commitments keep their old number.
    c.nempg = ++nempg_[it.empresa];
    c.ficha = ficha;
    c.empresa = it.empresa;
    c.codif = codif;
    c.tpem = tpem;
    c.datae = date;
    c.committed = cents;
    commitments_.push_back(c);
    // Extra-budget commitments use no appropriation, so their item's committed total stays as it
    // was.
    if (!it.extra) it.committed += cents;
    return int(commitments_.size()) - 1;
}

// Takes a positive amount and writes it as a negative DESPES row of type "DA" under the number of
// the original, pointing back through PKEMPA. It is meant for budget commitments, since it always
// lowers the item's committed total. commitmentRow must be the row written for the original: the
// grouping, the work and the reservation are read from it. The returned key identifies the
// annulment itself.
int DemoGenerator::annulCommitment(int ci, const QDate& date, std::int64_t cents, const QString& produ,
                                   const QVariantMap& commitmentRow) {
    Commitment& c = commitments_[ci];
    const int pk = nextKey(QStringLiteral("PKEMP"));
    QVariantMap anulacao{{"PKEMP", pk},
                         {"PKEMPA", c.pkemp},
                         {"FICHA", c.ficha},
                         {"NEMPG", c.nempg},
                         {"TPEM", QStringLiteral("DA")},
                         {"REFORCO", QStringLiteral("N")},
                         {"DATAE", date},
                         {"VADEM", money(-cents)},
                         {"CODIF", c.codif},
                         {"PRODU", produ},
                         // the vínculo of the commitment it annuls
                         {"VINGRUPO", commitmentRow.value(QStringLiteral("VINGRUPO"))},
                         {"VINCODIGO", commitmentRow.value(QStringLiteral("VINCODIGO"))}};
    if (commitmentRow.contains(QStringLiteral("CODOBRA")))
        anulacao[QStringLiteral("CODOBRA")] = commitmentRow.value(QStringLiteral("CODOBRA"));
    insert(QStringLiteral("DESPES"), anulacao);
    // The reservation was used up by the commitment: what is annulled goes back to the item's free
    // balance, not to the reservation, which is reduced by it on the same day.
    if (commitmentRow.contains(QStringLiteral("RESERVA")))
        insert(QStringLiteral("RESERVA"), {{"RESERVA", nextKey(QStringLiteral("RESERVA"))},
                                           {"FICHA", c.ficha},
                                           {"DATA", date},
                                           {"VALOR", money(-cents)}});
    // The mirror image of the 2.R.001 entry that made the commitment: the amount leaves what is
    // committed and returns to the available credit. The key uses the annulment's own PKEMP, so
    // several annulments of one commitment stay apart.
    journal(c.empresa, date, QStringLiteral("2.R.002"), QStringLiteral("ANL.%1").arg(pk),
            conta::empenhadoALiquidar, conta::creditoDisponivel, cents,
            QStringLiteral("ANULAÇÃO DO EMPENHO %1").arg(c.nempg), {{"PKEMP", pk}});
    // The same accounts as when the commitment was made, with the amount negated; oldJournal()
    // turns that into the reversed entry.
    oldJournal(c.empresa, date, contaAntiga::creditoDisponivel, contaAntiga::despesaEmpenhada, -cents);
    oldJournal(c.empresa, date, contaAntiga::despesaOrcamentaria, contaAntiga::empenhosAPagar, -cents);
    // Both totals have to fall together: the item's total follows what its commitments still hold,
    // while the commitment's own total decides what may still be liquidated or carried over.
    c.committed -= cents;
    items_[itemIndex_.at(c.ficha)].committed -= cents;
    return pk;
}

// The first payment of a liquidation takes the liquidation's number, as the suite pairs an
// instalment with the liquidation (and its invoice) of the same number; a further payment of it, or
// an instalment that gives money back, takes a number no liquidation of the commitment has.
int DemoGenerator::numeroParcela(Commitment& c, int numliq) {
    // Payments and liquidations of a commitment draw on one run of numbers. If liquidation 1 is
    // already paid by instalment 1 and the next liquidation would be 2, a second instalment for it
    // takes 2, and addLiquidation() then skips 2 and numbers its next one 3. Without that skip,
    // instalment 2 would seem to pay the wrong liquidation.
    int n = numliq;
    if (c.parcelas.count(n)) {
        n = std::max(c.nextSub, c.nextLiq);
        while (c.parcelas.count(n)) ++n;
        c.nextSub = n + 1;
    }
    c.parcelas.insert(n);
    return n;
}

// A positive amount liquidates; a negative one annuls part of the liquidation whose number is
// passed in numsuba, which is 0 otherwise. The liquidation is kept in memory and only its journal
// entries are written now: the VIEWLIQ row waits for writeLiquidations(), when the payments are
// known. The result is an index into liquidations_, as the vector grows with each call.
int DemoGenerator::addLiquidation(int commitment, const QDate& date, std::int64_t cents, int numsuba) {
    Commitment& c = commitments_[commitment];
    Liquidation l;
    l.pkemp = c.pkemp;
    while (c.parcelas.count(c.nextLiq)) ++c.nextLiq;
    l.numsub = c.nextLiq++;
    l.numsuba = numsuba;
    l.datae = date;
    l.value = cents;
    liquidations_.push_back(l);
    c.liquidated += cents;
    // An annulment's key names the annulled liquidation before its own number: annulling
    // liquidation 2 of commitment 70 by liquidation 3 gives "LIQ.70.2.3", where a plain
    // liquidation 3 gives "LIQ.70.3".
    const QString chave = numsuba ? QStringLiteral("LIQ.%1.%2.%3").arg(c.pkemp).arg(numsuba).arg(l.numsub)
                                  : QStringLiteral("LIQ.%1.%2").arg(c.pkemp).arg(l.numsub);
    const Item& it = items_[itemIndex_.at(c.ficha)];
    // The year's credit accounts follow the year's budget commitments only: an extra-budget
    // commitment or one carried over from an earlier year uses none of this year's credit.
    if (!it.extra && cents > 0)
        journal(c.empresa, date, QStringLiteral("3.R.004"), chave, conta::empenhadoALiquidar,
                conta::liquidadoAPagar, cents, QStringLiteral("LIQUIDAÇÃO DO EMPENHO %1").arg(c.nempg),
                {{"PKEMP", c.pkemp}});
    else if (!it.extra)
        journal(c.empresa, date, QStringLiteral("3.R.005"), chave, conta::liquidadoAPagar,
                conta::empenhadoALiquidar, -cents,
                QStringLiteral("ANULAÇÃO DE LIQUIDAÇÃO DO EMPENHO %1").arg(c.nempg), {{"PKEMP", c.pkemp}});
    // What the liquidation recognises, in an entry of its own: the expense (or the asset) of a
    // budget commitment or of a carried-over one liquidated this year, against what is owed. An
    // extra-budget commitment was owed from its own entry; the processed ones carried over were
    // owed from the opening of the year.
    Liquidation& l2 = liquidations_.back();
    // The date separates the two kinds of carried-over liquidation. One dated in the earlier year
    // was an expense of that year and is not recognised again; one dated from start_ on is an
    // expense recognised now.
    if (!it.extra || (c.restos && date >= start_)) {
        // The item made for carried-over commitments has no category, so the one kept on the
        // commitment is used. restosItems() must therefore set catec and restos before it adds a
        // liquidation.
        const conta::Reconhecimento r = conta::reconhecimentoDe(it.extra ? c.catec : it.catec);
        // The account owed is kept on the liquidation because baixaPagamento() debits this very
        // account when it is paid. An annulment comes through here too and computes the same
        // account, so it reduces the debt that the first liquidation created.
        l2.passivo = passivoDe(c.codif, r.passivo);
        if (cents > 0)
            journal(c.empresa, date, QStringLiteral("3.R.009"), chave, r.debito, l2.passivo, cents,
                    QStringLiteral("RECONHECIMENTO DA LIQUIDAÇÃO DO EMPENHO %1").arg(c.nempg),
                    {{"PKEMP", c.pkemp}});
        else
            journal(c.empresa, date, QStringLiteral("3.R.010"), chave, l2.passivo, r.debito, -cents,
                    QStringLiteral("ESTORNO DO RECONHECIMENTO DA LIQUIDAÇÃO DO EMPENHO %1").arg(c.nempg),
                    {{"PKEMP", c.pkemp}});
    } else if (c.restos) {
        // The same account that restosItems() credits for the creditor in the opening of the year,
        // so the payment clears the opening debt.
        l2.passivo = restosDe(c.codif);
    } else {
        // These are the accounts that transferBetweenEntities() and payExtras() credit when they
        // recognise the debt. If the expression here and theirs differed, the payment would settle
        // an account that was never owed and leave the other one open.
        l2.passivo = it.fichaExtra == kTransferenciaConcedida ? repasseDe(c.codif)
                                                              : passivoDe(c.codif, conta::consignatarios);
    }
    return int(liquidations_.size()) - 1;
}

// Builds the year's commitments item by item, each with all its later life: reservation,
// annulments, reinforcement, liquidations and the payables they give rise to. Nothing is paid
// here; payables_ is handed to dayByDay(), which pays when the money is there. Rows dated later in
// the year are therefore written before rows of earlier dates of the next item.
void DemoGenerator::commitments() {
    const int replicas = 1 + options_.scale / 10;
    const char16_t* objetos[] = {
        u"AQUISIÇÃO DE MATERIAL DE EXPEDIENTE",  u"AQUISIÇÃO DE COMBUSTÍVEL PARA A FROTA",
        u"PRESTAÇÃO DE SERVIÇOS DE MANUTENÇÃO",  u"AQUISIÇÃO DE MEDICAMENTOS",
        u"FORNECIMENTO DE GÊNEROS ALIMENTÍCIOS", u"SERVIÇOS DE LIMPEZA E CONSERVAÇÃO"};
    const char* licits[] = {"PREGÃO PRESENCIAL", "DISPENSA", "PREGÃO ELETRÔNICO", "INEXIGIBILIDADE",
                            "MAT / SERV - CONVITE"};
    bool adiantamentos = false;
    for (int idx = 0; idx < int(items_.size()); ++idx) {
        if (items_[idx].extra || items_[idx].contingencia || items_[idx].dotac <= 0) continue;
        const Kind kind = kindOf(items_[idx].elemento());
        // The integer division sets the count: at scale 1 replicas is 1, giving 4 global or 24
        // ordinary commitments an item; at scale 20 it is 3, giving 26 or 160. The lower bound of
        // 1 keeps every item in use.
        const int n = kind == Kind::Estimativo
                          ? 1
                          : std::max<int>(1, (kind == Kind::Global ? 4 : 24) * options_.scale / replicas);
        // Only 82 to 95 per cent of what the item has at the end of the year is planned, which
        // leaves room for the random spread of the values and for the July reinforcement.
        const std::int64_t budget = items_[idx].available(end_) * rng_.range(82, 95) / 100;
        // The administration's first item of consumables also funds, every month, an advance to a
        // servant for small purchases paid on the spot (a suprimento de fundos).
        const bool comAdiantamentos = !adiantamentos && items_[idx].empresa == 1 &&
                                      items_[idx].fonte == fonte::livre && items_[idx].elemento() == u"30";
        // Latches on the first item that matches, so a single item of the year gets the twelve
        // extra turns of the loop below.
        adiantamentos = adiantamentos || comAdiantamentos;
        // The turns from n on are the advances, one a month: with n = 24, k = 24 is the one of
        // January and k = 35 that of December. They come after the ordinary ones and share the
        // same appropriation, so one is dropped if the item has nothing left.
        for (int k = 0; k < n + (comAdiantamentos ? 12 : 0); ++k) {
            Item& it = items_[idx];
            const bool adiantamento = k >= n;
            QDate date = adiantamento               ? QDate(options_.year, k - n + 1, 5)
                         : kind == Kind::Estimativo ? start_.addDays(rng_.range(1, 9))
                         : kind == Kind::Global     ? start_.addDays(rng_.range(4, 250))
                                                    : start_.addDays(rng_.range(4, 340));
            // Weekend dates move to the following Monday: a Saturday is day 6 and gains 2 days, a
            // Sunday is day 7 and gains 1.
            if (date.dayOfWeek() > 5) date = date.addDays(8 - date.dayOfWeek());
            // Amounts are in cents, so an advance is between 1,500.00 and 3,000.00. Any other
            // commitment takes an equal share of the budget, moved to between 60 and 140 per cent
            // of it.
            std::int64_t value = adiantamento ? std::int64_t(rng_.range(150000, 300000))
                                              : budget / n * rng_.range(60, 140) / 100;
            // Replaces the cents with random ones: 123456 becomes 123400 and, with 37 drawn,
            // 123437.
            value = value / 100 * 100 + rng_.range(0, 99);
            // Must be the last step on the value, as it is what keeps the commitments within the
            // appropriation available on their date, however high the shares above came out.
            value = std::min(value, it.available(date));
            // Commitments of 10.00 or less are passed over. This happens before addCommitment(),
            // so no number is used up.
            if (value <= 1000) continue;
            const QString elemento = it.elemento();
            // The payroll has one creditor, individuals' services ("36"), per diems ("14") and
            // advances go to a person, and the rest to a supplier. A global commitment may still
            // exchange this for the creditor of its contract below.
            int codif;
            if (kind == Kind::Estimativo)
                codif = payrollCodif_;
            else if (elemento == u"36" || elemento == u"14" || adiantamento)
                codif = persons_[rng_.range(0, persons_.size() - 1)];
            else
                codif = suppliers_[rng_.range(0, suppliers_.size() - 1)];
            const QString produ =
                adiantamento
                    ? QStringLiteral("SUPRIMENTO DE FUNDOS PARA DESPESAS DE PRONTO PAGAMENTO - %1/%2")
                          .arg(date.month(), 2, 10, QLatin1Char('0'))
                          .arg(options_.year)
                : kind == Kind::Estimativo
                    ? QStringLiteral("FOLHA DE PAGAMENTO DO EXERCÍCIO DE %1").arg(options_.year)
                    : QString::fromUtf16(objetos[rng_.range(0, 5)]) +
                          QStringLiteral(" CONFORME PROCESSO %1/%2").arg(k + 1).arg(options_.year);
            const int ci = addCommitment(it.ficha, adiantamento ? QStringLiteral("AD") : tpemOf(kind), date,
                                         value, codif);
            // The reference holds for the whole turn because nothing below adds to commitments_.
            // Code that adds a commitment inside this turn must go back to the index ci instead.
            Commitment& c = commitments_[ci];
            // Procedure number and year, digits only as the court reads it; the pension institute's
            // first commitment keeps the punctuated form of the paper file.
            const QString procedimento = c.empresa == faultyEntity && c.nempg == 1
                                             ? QStringLiteral("%1/%2").arg(c.nempg).arg(options_.year)
                                             : QStringLiteral("%1%2").arg(c.nempg).arg(options_.year);
            // The row outlives its insert: the annulments and the reinforcement copy their
            // grouping from it, and the presence of CODOBRA or RESERVA in it steers later steps.
            // The source code is cut by position: its first character into FRG, the next two into
            // FRC and the three after them into VINGRUPO.
            QVariantMap row{{"PKEMP", c.pkemp},
                            {"FICHA", c.ficha},
                            {"NEMPG", c.nempg},
                            {"TPEM", c.tpem},
                            {"TIPO", c.tpem},
                            {"REFORCO", QStringLiteral("N")},
                            {"DATAE", date},
                            {"VADEM", money(value)},
                            {"VAORIGINAL", money(value)},
                            {"CODIF", codif},
                            {"CATEC", it.catec},
                            {"SUBDESDOBRO", QStringLiteral("00")},
                            {"CATEGORIA", it.catec.left(1)},
                            {"GRUPO", it.catec.mid(2, 1)},
                            {"ELEMENTO", elemento},
                            {"FONRO", it.fonte.toInt()},
                            {"FRG", it.fonte.left(1)},
                            {"FRC", it.fonte.mid(1, 2)},
                            {"FRI", 0},
                            {"VINGRUPO", it.fonte.mid(3, 3)},
                            {"VINCODIGO", QStringLiteral("001")},
                            {"EVGRUPO", QStringLiteral("001")},
                            {"EVCODIGO", QStringLiteral("001")},
                            {"PROC", procedimento},
                            {"PRODU", produ}};
            // Global commitments of services and works follow a contract of the entity.
            if (kind == Kind::Global) {
                // Candidates are contracts of the same entity and of the same nature: element "51"
                // takes only works, the others only contracts that are not works. When none fits,
                // the commitment stays without a contract and keeps the supplier drawn above.
                std::vector<int> fit;
                // A work's commitment is charged to the unit that executes the work.
                const QString codlo = poderOf(it.empresa) + it.orgao + it.unidade;
                for (int i = 0; i < int(contracts_.size()); ++i)
                    if (contracts_[i].empresa == c.empresa && contracts_[i].works == (elemento == u"51") &&
                        (!contracts_[i].works || contracts_[i].codlo == codlo))
                        fit.push_back(i);
                if (!fit.empty()) {
                    const ContractInfo& ct = contracts_[fit[rng_.range(0, fit.size() - 1)]];
                    c.contrato = ct.codigo;
                    c.proclic = ct.proclic;
                    // The creditor becomes the contractor, replacing the CODIF already in the row.
                    // The commitment in memory has to change as well, because the liquidations
                    // choose the account owed from c.codif.
                    row.insert({{"CONTRATO", ct.codigo},
                                {"NUMLIC", ct.nlicitacao},
                                {"PROCLIC", ct.proclic},
                                {"LICIT", ct.licit},
                                {"NUMLICMOD", ct.proclic.left(6)},
                                {"CODIF", ct.codif}});
                    c.codif = ct.codif;
                    // Written only for works, so that its mere presence marks the commitment as a
                    // work: the partial annulment of a work and the November annulment of a
                    // service contract both test for it.
                    if (ct.codobra) row[QStringLiteral("CODOBRA")] = ct.codobra;
                    // The first work commitment of a closed month comes with a longer term for
                    // its contract, so that the month's contract file shows the work.
                    if (ct.codobra && date.month() <= 11 && keys_[QStringLiteral("ADITIVO_OBRA")]++ == 0)
                        insert(QStringLiteral("CONTRATOSADITAMENTO"),
                               {{"CONTRATO", ct.codigo},
                                {"TERMO", QStringLiteral("01")},
                                {"TIPOHIST", QStringLiteral("PRORROGAÇÃO DE PRAZO")},
                                {"DTLAN", date},
                                {"DATAENCERRAMENTO", ct.vigenf.addMonths(6)},
                                {"DTPUBLICACAO", date.addDays(2)},
                                {"VEIC_PUBLICACAO", QStringLiteral("DIÁRIO OFICIAL DO MUNICÍPIO")},
                                {"VALOR", money(0)},
                                {"DESCRICAO", QStringLiteral("PRORROGAÇÃO DO PRAZO DA OBRA")}});
                }
            } else if (adiantamento) {
                row[QStringLiteral("LICIT")] = QStringLiteral("DISPENSA");
                row[QStringLiteral("FUNDLEGAL")] = QStringLiteral("ART. 68 DA LEI 4.320/1964");
            } else if (kind == Kind::Ordinario) {
                const QString licit = QString::fromUtf8(licits[rng_.range(0, 4)]);
                row[QStringLiteral("LICIT")] = licit;
                // Of the five forms only "DISPENSA" starts with D. The others take a bid at
                // random, and the legal basis is written instead when the form is a waiver or
                // there are no bids at all.
                if (!licit.startsWith(u'D') && !bids_.empty()) {
                    const auto& bid = bids_[rng_.range(0, bids_.size() - 1)];
                    row[QStringLiteral("PROCLIC")] = bid.second;
                    row[QStringLiteral("NUMLIC")] = bid.first;
                    c.proclic = bid.second;
                } else {
                    row[QStringLiteral("FUNDLEGAL")] = QStringLiteral("ART. 75, II DA LEI 14.133/2021");
                }
                // Some ordinary commitments consume a budget reservation made a few days before,
                // within the commitment's month.
                if (rng_.chance(15)) {
                    const int reserva = nextKey(QStringLiteral("RESERVA"));
                    // The date is three days before the commitment but not before the first of its
                    // month: a commitment of the 2nd gets a reservation dated the 1st. The amount
                    // equals the commitment's, so the reservation is used up in full.
                    insert(QStringLiteral("RESERVA"),
                           {{"RESERVA", reserva},
                            {"FICHA", it.ficha},
                            {"DATA", std::max(QDate(date.year(), date.month(), 1), date.addDays(-3))},
                            {"VALOR", money(value)}});
                    // annulCommitment() looks for this column to decide whether the reservation
                    // has to be reduced with the commitment.
                    row[QStringLiteral("RESERVA")] = reserva;
                }
            }
            insert(QStringLiteral("DESPES"), row);
            // Moves the amount from the available credit to what is committed and not yet
            // liquidated, the account that the 3.R.004 entry of addLiquidation() debits next.
            journal(c.empresa, date, QStringLiteral("2.R.001"), QStringLiteral("EMP.%1").arg(c.pkemp),
                    conta::creditoDisponivel, conta::empenhadoALiquidar, value,
                    QStringLiteral("EMPENHO %1 - %2").arg(c.nempg).arg(produ.left(60)), {{"PKEMP", c.pkemp}});
            // In the suite's chart a commitment makes two entries: one takes the amount from the
            // available credit, the other books it at once as expense against what is to be paid.
            // It is shared with the reinforcement, which must touch the same four accounts.
            auto empenhoAntigo = [&](const QDate& d, std::int64_t v) {
                oldJournal(c.empresa, d, contaAntiga::creditoDisponivel, contaAntiga::despesaEmpenhada, v);
                oldJournal(c.empresa, d, contaAntiga::despesaOrcamentaria, contaAntiga::empenhosAPagar, v);
            };
            empenhoAntigo(date, value);
            // The detail of an advance is its purpose ("M"); of any other commitment, its items.
            for (int d = 1; d <= (kind == Kind::Ordinario && !adiantamento ? 2 : 1); ++d)
                insert(QStringLiteral("DESPESAD"),
                       {{"PKEMP", c.pkemp},
                        {"ITEM", d},
                        {"TIPO", adiantamento ? QStringLiteral("M") : QStringLiteral("P")},
                        {"DESCRICAO", QStringLiteral("ITEM %1 - %2").arg(d).arg(produ.left(150))},
                        {"VALOR", money(d == 1 && kind == Kind::Ordinario ? value / 2 : value - value / 2)}});

            // An annulment of part or all of the commitment, before any liquidation.
            auto anula = [&](const QDate& ad, std::int64_t parte, const QString& produ) {
                annulCommitment(ci, ad, parte, produ, row);
            };
            // Annulled before any liquidation (an ordinary commitment now and then).
            if (kind == Kind::Ordinario && !adiantamento && rng_.chance(4)) {
                // The date is held within the year for commitments of the last days of December.
                anula(std::min(end_, date.addDays(rng_.range(1, 10))), value,
                      QStringLiteral("ANULAÇÃO TOTAL DO EMPENHO %1").arg(c.nempg));
                // Nothing is left to liquidate or pay, so the turn ends before a plan is made.
                continue;
            }
            // The first commitment of a work in the closed months loses a tenth a few days later
            // (a measurement revised before the first liquidation).
            if (row.contains(QStringLiteral("CODOBRA")) && date.month() <= 10 &&
                keys_[QStringLiteral("ANULACAO_OBRA")]++ == 0)
                anula(date.addDays(3), value / 10,
                      QStringLiteral("ANULAÇÃO PARCIAL DO EMPENHO %1").arg(c.nempg));
            // A reinforcement of the payroll in July when the item has room. The court's receiving
            // system refuses reinforcements within the month: only the pension institute makes them
            // (a deliberate fault the inconsistency analysis shows).
            if (kind == Kind::Estimativo && c.empresa == faultyEntity) {
                const QDate rd(options_.year, 7, 1);
                // Three per cent of the value, limited to what the item has in July and rounded
                // down to whole units: for a value of 1000050 the share is 30001 and becomes
                // 30000. An item with no room gives zero or less and gets no reinforcement.
                const std::int64_t more = std::min(value * 3 / 100, it.available(rd)) / 100 * 100;
                if (more > 0) {
                    // A reinforcement is a DESPES row of its own with the number of the commitment
                    // and REFORCO "S". No new Commitment is made: its amount joins the original,
                    // and so do its liquidations and payments.
                    const int pk = nextKey(QStringLiteral("PKEMP"));
                    insert(QStringLiteral("DESPES"),
                           {{"PKEMP", pk},
                            {"PKEMPA", c.pkemp},
                            {"FICHA", c.ficha},
                            {"NEMPG", c.nempg},
                            {"TPEM", c.tpem},
                            {"REFORCO", QStringLiteral("S")},
                            {"DATAE", rd},
                            {"VADEM", money(more)},
                            {"CODIF", c.codif},
                            {"PRODU", QStringLiteral("REFORÇO DO EMPENHO %1").arg(c.nempg)},
                            {"VINGRUPO", row.value(QStringLiteral("VINGRUPO"))},
                            {"VINCODIGO", row.value(QStringLiteral("VINCODIGO"))}});
                    journal(c.empresa, rd, QStringLiteral("2.R.003"), QStringLiteral("REF.%1").arg(pk),
                            conta::creditoDisponivel, conta::empenhadoALiquidar, more,
                            QStringLiteral("REFORÇO DO EMPENHO %1").arg(c.nempg), {{"PKEMP", c.pkemp}});
                    empenhoAntigo(rd, more);
                    // Has to come before the plan below, which divides the reinforced total over
                    // the months.
                    c.committed += more;
                    it.committed += more;
                }
            }

            // Liquidations: monthly for the payroll, measurements for contracts, one or two for the rest.
            std::vector<std::pair<QDate, std::int64_t>> plan;
            if (kind == Kind::Estimativo) {
                // Each month liquidates 90 to 100 per cent of a twelfth, so the year cannot exceed
                // the commitment: 1200000 gives months of between 90000 and 100000. What is left
                // over is given back by closeCommitments().
                const std::int64_t month = c.committed / 12;
                for (int m = date.month(); m <= 12; ++m)
                    plan.emplace_back(QDate(options_.year, m, 25), month * rng_.range(90, 100) / 100);
            } else if (kind == Kind::Global) {
                const int parts = int(rng_.range(3, 10));
                // Only 85 to 100 per cent of the contract is measured. Each measurement takes an
                // equal part of the commitment and the last one takes what remains: for 1000 in 4
                // parts with 900 to measure, they are 250, 250, 250 and 150. With many parts the
                // remainder can run out early, leaving measurements of zero that the loop over the
                // plan skips. Measurements past the end of the year are not made, and their share
                // stays unliquidated.
                std::int64_t left = c.committed * rng_.range(85, 100) / 100;
                QDate d = date.addDays(rng_.range(15, 30));
                for (int p = 0; p < parts && d <= end_; ++p, d = d.addDays(rng_.range(25, 35))) {
                    const std::int64_t v = p == parts - 1 ? left : std::min(left, c.committed / parts);
                    plan.emplace_back(d, v);
                    left -= v;
                }
            } else if (adiantamento) {
                // The advance is granted, liquidated and paid within the week.
                plan.emplace_back(date.addDays(1), c.committed);
            } else {
                // A date past the year's end leaves the plan empty: the commitment stays
                // unliquidated and carryOver() hands it to the next year.
                const QDate d = date.addDays(rng_.range(3, 40));
                if (d <= end_) {
                    if (rng_.chance(12)) {
                        plan.emplace_back(d, c.committed / 2);
                        const QDate d2 = d.addDays(rng_.range(10, 40));
                        // The second part is the difference and not a second half, so an odd cent
                        // is kept: 1001 is split into 500 and 501. When its date falls in the next
                        // year only the first half is liquidated.
                        if (d2 <= end_) plan.emplace_back(d2, c.committed - c.committed / 2);
                    } else {
                        plan.emplace_back(d, c.committed);
                    }
                }
            }
            // The first ordinary commitment of the prefeitura's consumables liquidated in two parts
            // leaves a tenth unliquidated: once both parts are paid it is annulled in part, beyond
            // what it left, so that the latest payment gives money back.
            const bool anulaAposPagamento = annulledAfterPayment_.commitment < 0 && kind == Kind::Ordinario &&
                                            !adiantamento && c.empresa == 1 && it.fonte == fonte::livre &&
                                            elemento == u"30" && plan.size() == 2 && date.month() <= 8;
            // For a commitment of 1000 the parts become 500 and 400, leaving 100 unliquidated.
            // annulAfterPayment() continues this example.
            if (anulaAposPagamento) plan[1].second -= c.committed / 10;
            // The sizes before the loop show afterwards how many liquidations and payables this
            // commitment really got.
            const std::size_t liquidacoesAntes = liquidations_.size(), pagaveisAntes = payables_.size();
            for (const auto& [ld, lv] : plan) {
                if (lv <= 0) continue;
                const int li = addLiquidation(ci, ld, lv, 0);
                std::int64_t payable = lv;
                // Now and then part of a liquidation is annulled a few days later, before payment.
                if (!adiantamento && rng_.chance(3)) {
                    // The annulment is held within the year, and takes 10 to 50 per cent of the
                    // liquidation. It is booked before any payment because a due date is at least
                    // two days after the liquidation for these kinds, and the payable below is
                    // already reduced by it.
                    const QDate ad = std::min(end_, ld.addDays(rng_.range(1, 3)));
                    const std::int64_t back = lv * rng_.range(10, 50) / 100;
                    if (!anulaAposPagamento) {
                        // An annulment is a liquidation of its own with a negative value that
                        // names the number of the one it reduces. The commitment chosen for
                        // annulment after payment is left alone, as it needs exactly two
                        // liquidations, each paid for its full value.
                        addLiquidation(ci, ad, -back, liquidations_[li].numsub);
                        payable -= back;
                    }
                }
                Payable p;
                p.commitment = ci;
                p.liquidation = li;
                p.amount = payable;
                p.due = adiantamento               ? ld.addDays(1)
                        : kind == Kind::Estimativo ? ld.addDays(rng_.range(3, 6))
                                                   : ld.addDays(rng_.range(2, 20));
                // What falls due after the end of the year gets no payable. The liquidation
                // remains without a payment, so carryOver() finds the commitment not fully paid
                // and passes it on as processed.
                if (p.due > end_ || payable <= 0) {
                    if (payable > 0 && p.due > end_) continue;  // left to be paid next year
                    continue;
                }
                p.annulAfter = !adiantamento && rng_.chance(2) && !anulaAposPagamento;
                // Retentions: payroll (pension contribution, the consignations and, for the
                // prefeitura's own resources, income tax), individuals' services (INSS) and
                // companies' services (ISS and income tax).
                auto revenueOf = [&](int empresa, int extra, const char* codre) {
                    // Finds the first revenue item that a withholding is collected on, or -1 when
                    // the entity has none, in which case that withholding is not made. With a
                    // non-zero extra the match is by extra-budget item and codre is not read,
                    // which is why callers may pass null there; with zero it is by revenue code
                    // within the free source.
                    for (int r = 0; r < int(revenues_.size()); ++r) {
                        const Revenue& rv = revenues_[r];
                        if (rv.empresa != empresa) continue;
                        if (extra && rv.extra && rv.fichaExtra == extra) return r;
                        if (!extra && !rv.extra && rv.codre == QLatin1String(codre) &&
                            rv.fonte == fonte::livre)
                            return r;
                    }
                    return -1;
                };
                const bool ownResources = it.fonte == fonte::livre && c.empresa == 1;
                if (kind == Kind::Estimativo && (elemento == u"11")) {
                    const int r = revenueOf(c.empresa, 2, nullptr);
                    // The rates apply to the amount payable after any annulment, each rounded down
                    // to the cent. For a payroll of 100000 the pension contribution is 14000 and
                    // the income tax 7000; the consignations are given in thousandths.
                    if (r >= 0) p.retentions.emplace_back(r, payable * 14 / 100);
                    if (const int irrf = revenueOf(1, 0, "1112.04.31.00"); ownResources && irrf >= 0)
                        p.retentions.emplace_back(irrf, payable * 7 / 100);
                    for (const ConsignacaoFolha& k : kConsignacoesFolha)
                        if (const int rk = revenueOf(c.empresa, k.extra, nullptr); rk >= 0)
                            p.retentions.emplace_back(rk, payable * k.milesimos / 1000);
                } else if (elemento == u"36") {
                    const int r = revenueOf(c.empresa, 1, nullptr);
                    // Eleven per cent is kept back, as an extra-budget deposit of the paying
                    // entity.
                    if (r >= 0) p.retentions.emplace_back(r, payable * 11 / 100);
                } else if (elemento == u"39" && ownResources) {
                    // On a service of 100000 paid from the prefeitura's free source this holds
                    // back 3000 of ISS and, by the 15 thousandths below, 1500 of income tax. Both
                    // are budget revenue, so unlike the deposits they are not paid on by
                    // payExtras().
                    if (const int iss = revenueOf(1, 0, "1113.05.01.00"); iss >= 0)
                        p.retentions.emplace_back(iss, payable * 3 / 100);
                    if (const int irrf = revenueOf(1, 0, "1112.04.34.00"); irrf >= 0)
                        p.retentions.emplace_back(irrf, payable * 15 / 1000);
                }
                payables_.push_back(p);
            }
            // Only recorded if both parts were liquidated and both fall due within the year;
            // otherwise a later commitment may still be chosen. Positions in liquidations_ are
            // kept because that vector only grows, whereas dayByDay() sorts payables_ and would
            // make positions in it useless. The annulment is tried from 30 days after the second
            // liquidation, when both parts have come due.
            if (anulaAposPagamento && liquidations_.size() - liquidacoesAntes == 2 &&
                payables_.size() - pagaveisAntes == 2)
                annulledAfterPayment_ = {ci,
                                         {int(liquidacoesAntes), int(liquidacoesAntes) + 1},
                                         plan[1].first.addDays(30),
                                         row,
                                         {},
                                         false};
            // The prefeitura's first service contract commitment gives back, in November, what its
            // measurements will not use, after it has been paid in part.
            if (kind == Kind::Global && c.empresa == 1 && date.month() <= 6 &&
                !row.contains(QStringLiteral("CODOBRA")) && keys_[QStringLiteral("ANULACAO_SALDO")]++ == 0) {
                // The plan is added up as first liquidated, without the small annulments made
                // along the way. For a commitment of 1000 with measurements planned at 900, the
                // 100 left is annulled on 10 November.
                std::int64_t planejado = 0;
                for (const auto& lv : plan) planejado += lv.second;
                if (c.committed > planejado)
                    anula(QDate(options_.year, 11, 10), c.committed - planejado,
                          QStringLiteral("ANULAÇÃO DO SALDO DO EMPENHO %1").arg(c.nempg));
            }
        }
    }
}

// Collections of the budget revenue: taxes many times a month, transfers on fixed days.
void DemoGenerator::scheduleCollections() {
    // Extra-budget items have no schedule: their money arrives through withholdings in pay() and
    // transfers between entities.
    for (int r = 0; r < int(revenues_.size()); ++r) {
        const Revenue& rv = revenues_[r];
        if (rv.extra) continue;
        // The year's collection falls short of the forecast: the withholdings on payments are
        // collected on the same items, and the books never collect more than they forecast.
        const std::int64_t year = rv.expected * rng_.range(88, 95) / 100;
        // Queues a collection and, in one case in a hundred, its reversal one to five days later
        // for 10 to 100 per cent of it. A reversal past the year's end is not made.
        auto add = [&](const QDate& d, std::int64_t v) {
            if (v <= 0) return;
            // Numbers follow the position at the time of queuing, so the reversal that comes right
            // after takes id + 1 and both stay unique. The link goes by this number because the
            // sort at the end moves the entries.
            const int id = int(collections_.size()) + 1;
            collections_.push_back({d, r, v, id, 0});
            if (rng_.chance(1)) {
                const QDate back = d.addDays(rng_.range(1, 5));
                if (back <= end_)
                    collections_.push_back({back, r, v * rng_.range(10, 100) / 100, id + 1, id});
            }
        };
        // A negative count marks the agreements. The three instalments add up to expected exactly:
        // with a forecast of 1000 and 1200 expected they are 333, 533 and 334, the last one taking
        // up the rounding.
        if (rv.perMonth < 0) {
            // Agreement instalments: March, June (with the supplement agreed then) and September.
            add(QDate(options_.year, 3, 15), rv.forecast / 3);
            add(QDate(options_.year, 6, 15), rv.forecast / 3 + (rv.expected - rv.forecast));
            add(QDate(options_.year, 9, 15), rv.forecast - 2 * (rv.forecast / 3));
            continue;
        }
        for (int m = 1; m <= 12; ++m) {
            // Property tax is paid mostly in the first quarter: 3 times as much as in the other
            // months, the year's weights adding up to 1200.
            int weight = 100;
            if (rv.codre.startsWith(QLatin1String("1112"))) weight = m >= 2 && m <= 4 ? 200 : 200 / 3;
            // An even month is a twelfth of the year: weight 100 out of 1200. The heavier months
            // weigh 200 and the other months of those items 66, since 200 / 3 drops its fraction.
            const std::int64_t month = year * weight / 1200;
            // Items collected twice a month come on fixed days, in two halves, the second one
            // taking the odd cent.
            if (rv.perMonth == 2) {
                add(QDate(options_.year, m, 10), month / 2);
                add(QDate(options_.year, m, 20), month - month / 2);
                continue;
            }
            for (int k = 0; k < rv.perMonth; ++k) {
                // 1 January is a bank holiday and the day of the opening entries: nothing is
                // collected before the 2nd.
                const QDate d(options_.year, m, int(rng_.range(1, 28)));
                // Days stop at 28 so that the date exists in every month. Each collection is an
                // equal share of the month moved to between 70 and 130 per cent: a month of 30000
                // in 3 collections gives amounts from 7000 to 13000.
                add(d == start_ ? d.addDays(1) : d, month / rv.perMonth * rng_.range(70, 130) / 100);
            }
        }
    }
    std::stable_sort(collections_.begin(), collections_.end(),
                     [](const Collection& a, const Collection& b) { return a.date < b.date; });
}

// Books one receipt everywhere at once: the RECEIT row, the bank ledger with its balance and both
// journals. A negative amount is a reversal, and anula then names the receipt it reverses. The
// returned number must be kept by any caller that may reverse the receipt later. The balance is
// not checked here, so a caller reversing money must know the account still holds it.
int DemoGenerator::receipt(int revenue, Detail& d, const QDate& date, std::int64_t cents,
                           const QString& histo, int anula, int transfEntidade, const QString& cheqn) {
    const Revenue& rv = revenues_[revenue];
    const int nlanc = nextKey(QStringLiteral("RECEIT"));
    QVariantMap row{{"NLANC", nlanc},        {"FICHA", rv.ficha}, {"DTLAN", date},      {"DTREC", date},
                    {"VAREC", money(cents)}, {"CONTA", d.conta},  {"CONTAD", d.contad}, {"HISTO", histo}};
    if (anula) row[QStringLiteral("NLANC_ANULA")] = anula;
    if (transfEntidade) row[QStringLiteral("TRANSFENTIDADE")] = transfEntidade;
    if (!rv.extra && rv.fonte == fonte::convenio) row[QStringLiteral("CONVENIO")] = 1;  // the state's paving
    insert(QStringLiteral("RECEIT"), row);
    // The bank movement follows the revenue: a reversal is a negative credit.
    ledger(d, date, cents, 0, histo, cheqn, 0);
    // The deposit items are owed to whom they were withheld from (or were received from another
    // entity); the budget revenue is a variation by its kind.
    const QString other = !rv.extra            ? conta::vpaDe(rv.codre)
                          : rv.fichaExtra == 4 ? conta::vpaTransfRecebida
                                               : conta::consignacaoDe(rv.fichaExtra);
    // Deposits use one event for both directions, told apart by the exchanged sides, while budget
    // revenue has separate events for collecting and reversing.
    const QString evento = rv.extra     ? QStringLiteral("5.R.001")
                           : cents >= 0 ? QStringLiteral("1.R.001")
                                        : QStringLiteral("1.R.002");
    QVariantMap link{{"RECEIT", nlanc}, {"CONTA", d.conta}};
    if (rv.extra) link[QStringLiteral("EXTRA")] = rv.fichaExtra;
    const QString chave = QStringLiteral("REC.%1").arg(nlanc);
    // The journal takes positive amounts, so a reversal exchanges the accounts and negates the
    // amount.
    if (cents >= 0)
        journal(rv.empresa, date, evento, chave, d.contabil, other, cents, histo, link);
    else
        journal(rv.empresa, date, evento, chave, other, d.contabil, -cents, histo, link);
    if (!rv.extra) {
        // The budget's revenue realised.
        if (cents >= 0)
            journal(rv.empresa, date, evento, chave, conta::receitaARealizar, conta::receitaRealizada, cents,
                    histo, link);
        else
            journal(rv.empresa, date, evento, chave, conta::receitaRealizada, conta::receitaARealizar, -cents,
                    histo, link);
        // Here the sign can pass straight through, since oldJournal() exchanges the accounts by
        // itself. Budget revenue makes two entries: the money coming in, and the forecast being
        // realised.
        oldJournal(rv.empresa, date, d.balco, contaAntiga::receitaOrcamentaria, cents);
        oldJournal(rv.empresa, date, contaAntiga::receitaArrecadada, contaAntiga::receitaARealizar, cents);
    } else {
        // Money from another entity is a result of the year and goes to its own account; the other
        // deposits are owed to someone and go to the account of the item.
        oldJournal(rv.empresa, date, d.balco,
                   rv.fichaExtra == 4 ? contaAntiga::transferenciasRecebidas : rv.balco, cents);
    }
    return nlanc;
}

void DemoGenerator::collect(const Collection& c) {
    const Revenue& rv = revenues_[c.revenue];
    // contad counts from 1 in the order of details_, hence the step back by one.
    Detail& d = details_[rv.contad - 1];
    if (!c.original) {
        // The receipt number is kept under the collection's own id, where a later reversal looks
        // for it.
        collected_[c.id] = receipt(c.revenue, d, c.date, c.amount,
                                   QStringLiteral("ARRECADAÇÃO - %1").arg(rv.name.left(60)), 0, 0, QString());
    } else if (d.balance >= c.amount && collected_.count(c.original)) {
        // A reversal is passed over in silence when the account no longer holds the amount or the
        // original was not booked. This is what keeps the account from going below zero, at the
        // price of a reversal that never happens.
        receipt(c.revenue, d, c.date, -c.amount,
                QStringLiteral("ESTORNO DE ARRECADAÇÃO - %1").arg(rv.name.left(50)), collected_[c.original],
                0, QString());
    }
}

// Pays one payable in full or not at all. When the money is not there it returns false before
// anything is written or counted, so dayByDay() can try the same payable again the next day. On
// success it writes the instalment, the order, the bank movements, the withholdings and the
// journal, then raises the paid totals.
bool DemoGenerator::pay(int index, const QDate& date) {
    Payable& p = payables_[index];
    Commitment& c = commitments_[p.commitment];
    const Item& it = items_[itemIndex_.at(c.ficha)];
    std::int64_t retention = 0;
    for (const auto& [r, v] : p.retentions) retention += v;
    // Only the net amount must be found in the accounts, because the withheld part goes out and
    // comes back into the same account.
    const std::int64_t net = p.amount - retention;

    // Accounts that pay: the forced detail, else the cash for per diems when it has the money,
    // else the entity's movement accounts of the item's source, fullest first.
    std::vector<int> candidates;
    if (p.forcedContad) {
        candidates.push_back(p.forcedContad - 1);
    } else {
        // Per diems go to the cash account (class "3") only if it can bear the whole net amount;
        // cash is not combined with the bank accounts.
        if (it.elemento() == u"14")
            if (Detail* cash = detailFor(c.empresa, it.fonte, QStringLiteral("3"));
                cash && cash->balance >= net)
                candidates.push_back(int(cash - details_.data()));
        if (candidates.empty()) {
            for (int i = 0; i < int(details_.size()); ++i)
                if (details_[i].empresa == c.empresa && details_[i].fonte == it.fonte &&
                    details_[i].classpi == u"1")
                    candidates.push_back(i);
            // Fullest first means that a payment is spread over as few accounts as possible.
            std::stable_sort(candidates.begin(), candidates.end(),
                             [&](int a, int b) { return details_[a].balance > details_[b].balance; });
        }
    }
    std::int64_t available = 0;
    for (int i : candidates) available += details_[i].balance;
    // The balances are judged together, so several accounts may pay one order between them.
    if (candidates.empty() || available < net) return false;

    Paid paid;
    std::int64_t left = net;
    // Now and then a payment is apportioned half and half over two accounts that can both bear it
    // (never one of the commitment annulled after its payments: its money comes back to one account).
    if (candidates.size() > 1 && net >= 200 && rng_.chance(8) && details_[candidates[1]].balance >= net / 2 &&
        details_[candidates[0]].balance >= net - net / 2 &&
        p.commitment != annulledAfterPayment_.commitment) {
        // Two halves, the odd cent on the fuller account: a net of 1001 is paid as 501 and 500.
        // Setting left to zero makes the loop below do nothing.
        paid.parts.emplace_back(candidates[0], net - net / 2);
        paid.parts.emplace_back(candidates[1], net / 2);
        left = 0;
    }
    // Empties each account in turn until the amount is reached: a net of 1000 over balances of 700
    // and 500 becomes parts of 700 and 300. The check made earlier guarantees that left ends at
    // zero.
    for (int i : candidates) {
        if (left <= 0) break;
        const std::int64_t part = std::min(left, details_[i].balance);
        if (part <= 0) continue;
        paid.parts.emplace_back(i, part);
        left -= part;
    }
    const Liquidation& liq = liquidations_[p.liquidation];
    // Two numbers identify an order: seq counts within the entity and appears in texts and journal
    // keys, ordpg is the table's key and links the rows.
    const int seq = ++ordpgseq_[c.empresa];
    const int ordpg = nextKey(QStringLiteral("ORDPG"));
    const int numsub = numeroParcela(c, liq.numsub);
    paid.numsub = numsub;
    // A copy is taken because payables_ is sorted and extended after this, while an annulment days
    // later still needs the payment as it was made.
    paid.payable = p;
    const QString produ =
        QStringLiteral("PAGAMENTO DO EMPENHO %1 - LIQUIDAÇÃO %2").arg(c.nempg).arg(liq.numsub);
    // The instalment carries the gross amount. The order below splits it into the net value and
    // the discount: for 1000 with 140 withheld, the instalment says 1000 and the order 860 and
    // 140.
    insert(QStringLiteral("DESSUB"), {{"PKEMP", c.pkemp},
                                      {"NUMSUB", numsub},
                                      {"NUMLIQ", liq.numsub},
                                      {"DATAE", liq.datae},
                                      {"DTPAG", date},
                                      {"VADEM", money(p.amount)},
                                      {"VAPAG", money(p.amount)},
                                      {"PRODU", produ}});
    insert(QStringLiteral("ORDPAG"), {{"ORDPG", ordpg},
                                      {"ORDPGSEQ", seq},
                                      {"EMPRESA", c.empresa},
                                      {"DATAE", date},
                                      {"DTPAG", date},
                                      {"VALOR", money(net)},
                                      {"DESCO", money(retention)},
                                      {"COMP", QStringLiteral("S")},
                                      {"PRODU", produ}});
    insert(QStringLiteral("SUBORD"),
           {{"ORDPG", ordpg}, {"PKEMP", c.pkemp}, {"NUMSUB", numsub}, {"VALOR", money(p.amount)}});
    int line = 0;
    // Adds one line of the apportionment. The first key is remembered because the return of a
    // transfer between entities has to name it.
    auto rateio = [&](const Detail& d, const QString& cheqn, std::int64_t v, std::int64_t desco) {
        const int id = nextKey(QStringLiteral("RATEIO"));
        if (!paid.rateioId) paid.rateioId = id;
        QVariantMap row{{"ID", id},          {"ORDPG", ordpg},
                        {"ORDPGSEQ", seq},   {"EMPRESA", c.empresa},
                        {"PKEMP", c.pkemp},  {"NEMPG", c.nempg},
                        {"NUMSUB", numsub},  {"ITEM", QString::number(++line)},
                        {"CONTA", d.conta},  {"CONTAD", d.contad},
                        {"CHEQN", cheqn},    {"DTLAN", date},
                        {"VALOR", money(v)}, {"DESCO", money(desco)}};
        if (cheqn != u"DESCONTO") row[QStringLiteral("TIPODOCFINAN")] = QStringLiteral("2");
        insert(QStringLiteral("RATEIO_PAGAMENTO"), row);
    };
    for (const auto& [i, part] : paid.parts) {
        Detail& d = details_[i];
        // All parts of an order share one cheque number, the last six digits of the order's key
        // with leading zeros. The CHEQORD row below must come before rateio(), as it uses line + 1
        // as its number and rateio() raises line.
        const QString cheque = pad(ordpg % 1000000, 6);
        insert(QStringLiteral("CHEQORD"), {{"ORDPG", ordpg},
                                           {"CHEQORD", line + 1},
                                           {"CHEQN", cheque},
                                           {"CONTA", d.conta},
                                           {"CONTAD", d.contad},
                                           {"VALOR", money(part)}});
        rateio(d, cheque, part, 0);
        ledger(d, date, 0, part, QStringLiteral("PAGAMENTO OP %1").arg(seq), cheque, 0);
    }
    // Retentions: a discount line on the first paying account, collected at once as revenue.
    Detail& first = details_[paid.parts.front().first];
    // Withholding lines count from 51 in CHEQORD, away from the lines of the paying accounts that
    // count from 1, but from 1 in ORDCRE.
    int item = 0;
    for (const auto& [r, v] : p.retentions) {
        if (v <= 0) continue;
        const Revenue& rv = revenues_[r];
        insert(QStringLiteral("DESCSUB"), {{"PKEMP", c.pkemp},
                                           {"NUMSUB", numsub},
                                           {"FICHA", rv.ficha},
                                           {"CONTA", first.conta},
                                           {"CONTAD", first.contad},
                                           {"VALOR", money(v)},
                                           {"COMP", QStringLiteral("S")}});
        insert(QStringLiteral("CHEQORD"), {{"ORDPG", ordpg},
                                           {"CHEQORD", 50 + (++item)},
                                           {"CHEQN", QStringLiteral("DESCON")},
                                           {"CONTA", first.conta},
                                           {"CONTAD", first.contad},
                                           {"VALOR", money(v)}});
        insert(QStringLiteral("ORDCRE"), {{"ORDPG", ordpg},
                                          {"ITEM", item},
                                          {"FICHA", rv.ficha},
                                          {"NOME", QStringLiteral("Receita Desc. %1").arg(rv.name.left(80))},
                                          {"CONTA", first.conta},
                                          {"CONTAD", first.contad},
                                          {"VALOR", money(v)}});
        rateio(first, QStringLiteral("DESCONTO"), v, v);
        // The receipt comes before the debit that cancels it. The account may have been emptied by
        // the net payment, and in the opposite order its balance would dip below zero in between.
        const int nlanc = receipt(r, first, date, v,
                                  QStringLiteral("Receita Desc. OP %1 - %2").arg(seq).arg(rv.name.left(60)),
                                  0, 0, QStringLiteral("DESCON"));
        ledger(first, date, 0, v, QStringLiteral("DESCONTO OP %1").arg(seq), QStringLiteral("DESCON"), 0);
        paid.retentionEntries.emplace_back(r, nlanc);
        // Only deposits are added up: they belong to someone else and payExtras() hands them on.
        // They are kept by paying account because the money sits there.
        if (rv.extra) retainedByDetail_[{r, first.contad}] += v;
    }
    // Only the year's own budget commitments pass from liquidated to paid in the credit accounts,
    // in line with addLiquidation(), which gave the others no entry there.
    if (!it.extra)
        journal(c.empresa, date, QStringLiteral("4.R.001"), QStringLiteral("OP.%1").arg(seq),
                conta::liquidadoAPagar, conta::pago, p.amount, produ,
                {{"PKEMP", c.pkemp}, {"ORDPGSEQ", ordpg}, {"CONTA", first.conta}});
    baixaPagamento(c, paid, retention, date, QStringLiteral("4.R.003"), QStringLiteral("OP.%1").arg(seq),
                   ordpg, produ, 1);
    c.paid += p.amount;
    // writeLiquidations() reads these two for the paid value and date of the liquidation, and
    // annulAfterPayment() waits for paid to reach the full value.
    liquidations_[p.liquidation].paid += p.amount;
    liquidations_[p.liquidation].lastPayment = date;
    // For a transfer the other entity's receipt is booked on the same day and for the gross
    // amount. Its number is stored in the copy, since the return of the transfer has to name it.
    if (p.transferRevenue >= 0) {
        const Revenue& rv = revenues_[p.transferRevenue];
        paid.payable.transferReceipt = receipt(p.transferRevenue, *detailFor(rv.empresa, rv.fonte), date,
                                               p.amount, p.transferHisto, 0, p.transfEntidade, QString());
    }
    paid.paidOn = date;
    // Has to come after the date and the receipt number are filled in, because both lists below
    // store copies.
    if (p.commitment == annulledAfterPayment_.commitment) annulledAfterPayment_.payments.push_back(paid);
    if (p.annulAfter) {
        // A transfer comes back within the month of its commitment.
        paid.annulOn = p.transferRevenue >= 0 ? date.addDays(1) : date.addDays(rng_.range(1, 5));
        // Strictly before the last day, so that there is at least one later day for the repayment
        // that annulPayment() schedules. A payment that would be sent back on or after the last
        // day simply stands.
        if (paid.annulOn < end_) paid_.push_back(paid);
    }
    return true;
}

// What a payment settles, in an entry of its own: what the liquidation owed leaves it, the money the
// paying accounts (the withholdings the first of them: they come back as their own collections).
// An annulment (sinal -1) reverses it.
void DemoGenerator::baixaPagamento(const Commitment& c, const Paid& paid, std::int64_t retention,
                                   const QDate& date, const QString& evento, const QString& chave, int ordpg,
                                   const QString& produ, int sinal) {
    // The debit is the gross amount and the credits are the parts plus the withholding, so the
    // entry balances: for 1000 with 140 withheld it debits 1000 and credits 860 and 140. It has as
    // many rows as there are accounts, which is why it uses journalRow() and not journal().
    const Payable& p = paid.payable;
    const Detail& first = details_[paid.parts.front().first];
    // The account the liquidation credited, so that paying it brings the debt back to zero. The
    // fallback serves a liquidation that has no account recorded.
    QString passivo = liquidations_[p.liquidation].passivo;
    if (passivo.isEmpty()) passivo = conta::fornecedoresBens;
    QVariantMap link{{"PKEMP", c.pkemp}, {"CONTA", first.conta}};
    // A caller that returns money without an order passes 0, and the link is then left out.
    if (ordpg) link[QStringLiteral("ORDPGSEQ")] = ordpg;
    // A reversal keeps the amounts positive and moves them to the other column.
    auto linha = [&](const QString& balco, std::int64_t debito, std::int64_t credito) {
        if (sinal > 0)
            journalRow(c.empresa, date, evento, chave, balco, debito, credito, produ, link);
        else
            journalRow(c.empresa, date, evento, chave, balco, credito, debito, produ, link);
    };
    linha(passivo, p.amount, 0);
    for (const auto& [i, part] : paid.parts) {
        linha(details_[i].contabil, 0, part);
        // The suite's journal gets a pair for each paying account and takes the sign instead, as
        // oldJournal() exchanges the accounts for negative amounts.
        oldJournal(c.empresa, date, oldPayable(c), details_[i].balco, sinal * part);
    }
    if (retention) {
        linha(first.contabil, 0, retention);
        oldJournal(c.empresa, date, oldPayable(c), first.balco, sinal * retention);
    }
}

// A payment sent back (wrong account, returned transfer): the instalment, the order and the
// apportionment are reversed, the money comes back, and the liquidation is paid again later.
void DemoGenerator::annulPayment(const Paid& paid, const QDate& date) {
    // All the checks that can refuse the annulment come before the first write, so a refusal
    // leaves the payment standing in full. After them everything pay() booked is reversed under a
    // new order and a new payable is queued. It adds nothing to paid_, so the reference it was
    // given into that list stays good.
    const Payable& p = paid.payable;
    Commitment& c = commitments_[p.commitment];
    const Liquidation& liq = liquidations_[p.liquidation];
    // A transfer between entities comes back only while the receiving entity still holds it.
    Detail* receiver = nullptr;
    if (p.transferRevenue >= 0) {
        const Revenue& rv = revenues_[p.transferRevenue];
        receiver = detailFor(rv.empresa, rv.fonte);
        if (receiver->balance < p.amount) return;
    }
    // The retentions are reversed too; an extra-budget one only while it is still held.
    for (const auto& [r, nlanc] : paid.retentionEntries) {
        // If payExtras() has already handed the deposit on, the withheld money is no longer there
        // to be taken back, and the whole annulment is given up.
        const Revenue& rv = revenues_[r];
        if (rv.extra &&
            retainedByDetail_[{r, details_[paid.parts.front().first].contad}] <
                std::find_if(
                    p.retentions.begin(), p.retentions.end(), [&](const auto& x) { return x.first == r; })
                    ->second)
            return;
    }
    std::int64_t retention = 0;
    for (const auto& [r, v] : p.retentions) retention += v;
    const int seq = ++ordpgseq_[c.empresa];
    const int ordpg = nextKey(QStringLiteral("ORDPG"));
    // The liquidation's own number was used by the payment, so the reversal receives a further
    // number and names the reversed instalment in NUMSUBA.
    const int numsub = numeroParcela(c, liq.numsub);
    const QString produ =
        QStringLiteral("ANULAÇÃO DO PAGAMENTO DO EMPENHO %1 - PARCELA %2").arg(c.nempg).arg(paid.numsub);
    insert(QStringLiteral("DESSUB"), {{"PKEMP", c.pkemp},
                                      {"NUMSUB", numsub},
                                      {"NUMLIQ", liq.numsub},
                                      {"NUMSUBA", paid.numsub},
                                      {"DATAE", liq.datae},
                                      {"DTPAG", date},
                                      {"VADEM", money(-p.amount)},
                                      {"VAPAG", money(-p.amount)},
                                      {"PRODU", produ}});
    insert(QStringLiteral("ORDPAG"), {{"ORDPG", ordpg},
                                      {"ORDPGSEQ", seq},
                                      {"EMPRESA", c.empresa},
                                      {"DATAE", date},
                                      {"DTPAG", date},
                                      {"VALOR", money(-(p.amount - retention))},
                                      {"DESCO", money(-retention)},
                                      {"COMP", QStringLiteral("S")},
                                      {"PRODU", produ}});
    insert(QStringLiteral("SUBORD"),
           {{"ORDPG", ordpg}, {"PKEMP", c.pkemp}, {"NUMSUB", numsub}, {"VALOR", money(-p.amount)}});
    int line = 0;
    auto rateio = [&](const Detail& d, const QString& cheqn, std::int64_t v) {
        insert(QStringLiteral("RATEIO_PAGAMENTO"), {{"ID", nextKey(QStringLiteral("RATEIO"))},
                                                    {"ORDPG", ordpg},
                                                    {"ORDPGSEQ", seq},
                                                    {"EMPRESA", c.empresa},
                                                    {"PKEMP", c.pkemp},
                                                    {"NEMPG", c.nempg},
                                                    {"NUMSUB", numsub},
                                                    {"ITEM", QString::number(++line)},
                                                    {"CONTA", d.conta},
                                                    {"CONTAD", d.contad},
                                                    {"CHEQN", cheqn},
                                                    {"DTLAN", date},
                                                    {"VALOR", money(-v)},
                                                    {"DESCO", money(cheqn == u"DESCONTO" ? -v : 0)}});
    };
    // The bank movement follows the payments: an annulment is a negative debit.
    for (const auto& [i, part] : paid.parts) {
        // Gives each account back exactly the part it had paid.
        Detail& d = details_[i];
        rateio(d, QStringLiteral("EST%1").arg(seq), part);
        ledger(d, date, 0, -part, QStringLiteral("ESTORNO DE PAGAMENTO OP %1").arg(seq), QString(), 0);
    }
    Detail& first = details_[paid.parts.front().first];
    for (const auto& [r, nlanc] : paid.retentionEntries) {
        // The entry holds only the revenue and the receipt number, so the amount is looked up by
        // revenue in the payable. This counts on a revenue appearing at most once among the
        // withholdings of a payment.
        const std::int64_t v = std::find_if(p.retentions.begin(), p.retentions.end(), [&](const auto& x) {
                                   return x.first == r;
                               })->second;
        rateio(first, QStringLiteral("DESCONTO"), v);
        // The debit is returned first and the receipt is taken back after it, so the balance rises
        // and then falls and ends where it was.
        ledger(first, date, 0, -v, QStringLiteral("ESTORNO DE DESCONTO OP %1").arg(seq),
               QStringLiteral("DESCON"), 0);
        receipt(r, first, date, -v, QStringLiteral("Estorno Receita Desc. OP %1").arg(seq), nlanc, 0,
                QStringLiteral("DESCON"));
        // Lowers what payExtras() will hand on, as the creditor is no longer owed this withholding
        // until the commitment is paid again.
        if (revenues_[r].extra) retainedByDetail_[{r, first.contad}] -= v;
    }
    if (!items_[itemIndex_.at(c.ficha)].extra)
        journal(c.empresa, date, QStringLiteral("4.R.002"), QStringLiteral("OP.%1").arg(seq), conta::pago,
                conta::liquidadoAPagar, p.amount, produ,
                {{"PKEMP", c.pkemp}, {"ORDPGSEQ", ordpg}, {"CONTA", first.conta}});
    baixaPagamento(c, paid, retention, date, QStringLiteral("4.R.004"), QStringLiteral("OP.%1").arg(seq),
                   ordpg, produ, -1);
    if (receiver) {
        // The devolution names the payment and the collection it annuls; the commitment and the
        // reversed collection point at it.
        const int devolucao = nextKey(QStringLiteral("TRANSFENTIDADE"));
        // The identifiers recorded by pay() are used here: the first apportionment line of the
        // payment and the number of the receipt in the other entity.
        const Revenue& rv = revenues_[p.transferRevenue];
        const QString histo = QStringLiteral("DEVOLUÇÃO DA ") + p.transferHisto;
        insert(QStringLiteral("TRANSFENTIDADE"), {{"TRANSFENTIDADE", devolucao},
                                                  {"DTLAN", date},
                                                  {"ENTIDADEORIGEM", c.empresa},
                                                  {"ENTIDADEDESTINO", rv.empresa},
                                                  {"CONTAORIGEM", first.conta},
                                                  {"CONTADESTINO", receiver->conta},
                                                  {"HISTO", histo.left(200)},
                                                  {"VALOR", money(-p.amount)},
                                                  {"IDEXTRAANULADO_MS", paid.rateioId},
                                                  {"IDEXTRAANULADO_MS2", p.transferReceipt}});
        conn_.execute(QStringLiteral("UPDATE DESPES SET TRANSFENTIDADE = ? WHERE PKEMP = ?"),
                      {devolucao, c.pkemp});
        receipt(p.transferRevenue, *receiver, date, -p.amount, histo.left(200), p.transferReceipt, devolucao,
                QString());
    }
    // The totals go back, so the liquidation counts as unpaid until the new payable is paid.
    c.paid -= p.amount;
    liquidations_[p.liquidation].paid -= p.amount;
    // Paid again a few days later, from whichever account of the source has the money.
    Payable again = p;
    // Cleared so that the second payment cannot be sent back in its turn.
    again.annulAfter = false;
    // dayByDay() leaves out payables with a forced account because those were paid on the spot;
    // clearing it is what lets this one enter the queue.
    again.forcedContad = 0;
    again.due = std::min(end_, date.addDays(rng_.range(2, 10)));
    payables_.push_back(again);
}

// Tried each working day once its date has come, and returns without effect until both
// liquidations are fully paid and the latest payment lies on an earlier day. From there on it is
// done, whether or not it could be carried out: a latest payment made from several accounts ends
// the matter without an annulment.
void DemoGenerator::annulAfterPayment(const QDate& date) {
    AnnulledAfterPayment& a = annulledAfterPayment_;
    for (int li : a.liquidations)
        if (liquidations_[li].paid != liquidations_[li].value) return;
    if (a.payments.empty() || a.payments.back().paidOn >= date) return;
    a.done = true;
    const Paid ultimo = a.payments.back();
    // The money goes back to the one account that made the latest payment.
    if (ultimo.parts.size() != 1) return;
    Commitment& c = commitments_[a.commitment];
    const Liquidation liq = liquidations_[ultimo.payable.liquidation];
    // With a commitment of 1000 liquidated at 500 and 400, 100 was never liquidated. If the latest
    // payment was the one of 400, two fifths of it, 160, is given back. The annulment is then 260,
    // and committed, liquidated and paid all end at 740.
    const std::int64_t naoLiquidado = c.committed - c.liquidated;
    const std::int64_t devolvido = ultimo.payable.amount * 2 / 5;
    const QString produ = QStringLiteral("ANULAÇÃO PARCIAL DO EMPENHO %1 - MATERIAL DEVOLVIDO").arg(c.nempg);
    const int pk = annulCommitment(a.commitment, date, naoLiquidado + devolvido, produ, a.row);
    // The money that comes back is an apportionment line of the annulment itself; the commitment
    // points to the annulment that moved it.
    Detail& conta = details_[ultimo.parts.front().first];
    // The line belongs to the annulment's key and not to the commitment's, and has no order, since
    // no payment order is made for money that comes back this way.
    insert(QStringLiteral("RATEIO_PAGAMENTO"), {{"ID", nextKey(QStringLiteral("RATEIO"))},
                                                {"EMPRESA", c.empresa},
                                                {"PKEMP", pk},
                                                {"NEMPG", c.nempg},
                                                {"NUMSUB", 1},
                                                {"ITEM", QStringLiteral("1")},
                                                {"CONTA", conta.conta},
                                                {"CONTAD", conta.contad},
                                                {"CHEQN", QStringLiteral("ANULADO")},
                                                {"TIPODOCFINAN", QStringLiteral("2")},
                                                {"DTLAN", date},
                                                {"VALOR", money(-devolvido)},
                                                {"DESCO", money(0)}});
    // The commitment is pointed at its annulment by changing the row already written, which a dry
    // run does not do.
    if (!dryRun_)
        conn_.execute(QStringLiteral("UPDATE DESPES SET PKEMPA = ? WHERE PKEMP = ?"), {pk, c.pkemp});
    ledger(conta, date, 0, -devolvido, produ, QString(), 0);
    // The instalment gives the part back, and the liquidation it paid.
    insert(QStringLiteral("DESSUB"), {{"PKEMP", c.pkemp},
                                      {"NUMSUB", numeroParcela(c, liq.numsub)},
                                      {"NUMLIQ", liq.numsub},
                                      {"NUMSUBA", ultimo.numsub},
                                      {"DATAE", liq.datae},
                                      {"DTPAG", date},
                                      {"VADEM", money(-devolvido)},
                                      {"VAPAG", money(-devolvido)},
                                      {"PRODU", produ}});
    const QString chave = QStringLiteral("ANL.%1").arg(pk);
    // Takes the returned part from paid back to liquidated, the first of two steps; the negative
    // liquidation at the end takes it on to what is only committed.
    journal(c.empresa, date, QStringLiteral("4.R.002"), chave, conta::pago, conta::liquidadoAPagar, devolvido,
            produ, {{"PKEMP", c.pkemp}});
    // The latest payment is reduced to the returned part and its single account, so that
    // baixaPagamento() can reverse just that much. The withholdings of the payment are not
    // touched, hence the zero passed for them.
    Paid volta = ultimo;
    volta.payable.amount = devolvido;
    volta.parts = {{ultimo.parts.front().first, devolvido}};
    baixaPagamento(c, volta, 0, date, QStringLiteral("4.R.004"), chave, 0, produ, -1);
    c.paid -= devolvido;
    liquidations_[ultimo.payable.liquidation].paid -= devolvido;
    // Completes the chain: annulCommitment() took 260 from the committed account in the example,
    // of which only 100 was there, and this puts the other 160 back into it. It also lowers the
    // debt that the reversed payment had just opened again.
    addLiquidation(a.commitment, date, -devolvido, liq.numsub);
}

// Moves money between two details and does nothing if the amount is zero or negative or the source
// cannot bear it, so callers may pass a share of an empty account. Both bank rows carry the same
// transfer number. The journal entry is made in the books of the entity that gives.
void DemoGenerator::transfer(Detail& from, Detail& to, const QDate& date, std::int64_t cents,
                             const QString& histo) {
    if (cents <= 0 || from.balance < cents) return;
    const int n = nextKey(QStringLiteral("NTRANSF"));
    insert(QStringLiteral("TRANSFERENCIA"), {{"NTRANSF", n},
                                             {"DTLAN", date},
                                             {"CONTADORIGEM", from.contad},
                                             {"CONTADDESTINO", to.contad},
                                             {"VALOR", money(cents)},
                                             {"HISTO", histo}});
    ledger(from, date, 0, cents, histo, QString(), n);
    ledger(to, date, cents, 0, histo, QString(), n);
    const QString chave = QStringLiteral("TRF.%1").arg(n);
    // The two rows link to different bank accounts, which journal() cannot express, as it gives
    // one link to both.
    journalRow(from.empresa, date, QStringLiteral("3.R.058"), chave, to.contabil, cents, 0, histo,
               {{"CONTA", to.contaTce}});
    journalRow(from.empresa, date, QStringLiteral("3.R.058"), chave, from.contabil, 0, cents, histo,
               {{"CONTA", from.contaTce}});
    // When both details use the same account of the suite's chart, as two sources may,
    // oldJournal() drops the entry.
    oldJournal(from.empresa, date, to.balco, from.balco, cents);
}

// A transfer to another entity (the câmara's duodécimo, the health fund's share): an extra-budget
// commitment of the giving entity paid by an order from its account, so that its bank movement
// matches its payments, and extra-budget revenue of the receiving entity.
void DemoGenerator::transferBetweenEntities(Detail& from, int toRevenue, const QDate& date,
                                            std::int64_t cents, bool sentBack) {
    // Everything hangs on the transfer's id: it goes into the commitment of the giving entity and,
    // through the payable, into the receipt of the receiving one. The caller makes sure beforehand
    // that the giving account holds the amount.
    const Revenue& rv = revenues_[toRevenue];
    Detail* to = detailFor(rv.empresa, rv.fonte);
    int ficha = 0;
    for (const Item& it : items_)
        if (it.extra && it.empresa == from.empresa && it.fichaExtra == kTransferenciaConcedida)
            ficha = it.ficha;
    const int id = nextKey(QStringLiteral("TRANSFENTIDADE"));
    const QString histo = QStringLiteral("TRANSFERÊNCIA FINANCEIRA %1/%2 À ENTIDADE %3")
                              .arg(date.month(), 2, 10, QLatin1Char('0'))
                              .arg(date.year())
                              .arg(rv.empresa);
    insert(QStringLiteral("TRANSFENTIDADE"), {{"TRANSFENTIDADE", id},
                                              {"DTLAN", date},
                                              {"ENTIDADEORIGEM", from.empresa},
                                              {"ENTIDADEDESTINO", rv.empresa},
                                              {"CONTAORIGEM", from.conta},
                                              {"CONTADESTINO", to->conta},
                                              {"HISTO", histo},
                                              {"VALOR", money(cents)}});
    const int ci =
        extraCommitment(ficha, date, cents, entityCodif_.at(rv.empresa), histo, {{"TRANSFENTIDADE", id}});
    // Recognises the transfer as an expense against what is owed to the other entity.
    // addLiquidation() then names that same account, and the payment debits it: a transfer of 5000
    // is credited here and debited there, leaving nothing owed.
    journal(from.empresa, date, QStringLiteral("5.R.020"), QStringLiteral("TFE.%1").arg(id),
            conta::vpdTransfConcedida, repasseDe(entityCodif_.at(rv.empresa)), cents, histo,
            {{"PKEMP", commitments_[ci].pkemp}});
    // Only the fields of a transfer are filled in; payNow() adds the rest. A transferRevenue of
    // zero or more is what makes pay() book the receipt on the other side.
    Payable transferencia;
    transferencia.transferRevenue = toRevenue;
    transferencia.transfEntidade = id;
    transferencia.transferHisto = histo;
    payNow(ci, date, cents, from.contad, sentBack, &transferencia);
}

// An extra-budget commitment ("EX") of `cents` on `ficha`, with any further DESPES columns.
int DemoGenerator::extraCommitment(int ficha, const QDate& date, std::int64_t cents, int codif,
                                   const QString& produ, const QVariantMap& moreColumns) {
    // Writes the DESPES row but no journal entry, because what the commitment recognises differs
    // between a withholding and a transfer; each caller books its own 5.R event with the key of
    // this commitment.
    const int ci = addCommitment(ficha, QStringLiteral("EX"), date, cents, codif);
    const Commitment& c = commitments_[ci];
    QVariantMap row{{"PKEMP", c.pkemp},
                    {"FICHA", ficha},
                    {"NEMPG", c.nempg},
                    {"TPEM", QStringLiteral("EX")},
                    {"TIPO", QStringLiteral("EX")},
                    {"REFORCO", QStringLiteral("N")},
                    {"DATAE", date},
                    {"VADEM", money(cents)},
                    {"VAORIGINAL", money(cents)},
                    {"CODIF", codif},
                    {"PRODU", produ}};
    // Added last, so a column given by the caller wins over the one above of the same name.
    row.insert(moreColumns);
    insert(QStringLiteral("DESPES"), row);
    return ci;
}

// Liquidates the commitment in full and pays it the same day from the account detail `contad`.
void DemoGenerator::payNow(int ci, const QDate& date, std::int64_t cents, int contad, bool sentBack,
                           const Payable* transfer) {
    // Starts from the transfer's fields when there are any, otherwise from a plain payable without
    // withholdings.
    Payable p = transfer ? *transfer : Payable();
    p.commitment = ci;
    p.liquidation = addLiquidation(ci, date, cents, 0);
    p.amount = cents;
    p.due = date;
    p.forcedContad = contad;
    p.annulAfter = sentBack;
    // The payable has to be in payables_ before the call, because pay() works by position. Being
    // of today, it is paid at once instead of waiting in the queue, and its forced account keeps
    // dayByDay() from paying it a second time.
    payables_.push_back(p);
    pay(int(payables_.size()) - 1, date);
    if (!sentBack) payables_.back().amount = 0;  // done (a payment sent back keeps it for its annulment)
}

// Withholdings of the past month paid out to their creditors, one extra-budget commitment per
// item and paying account.
void DemoGenerator::payExtras(const QDate& date) {
    // What is held is kept by revenue and account, so each pair gives one commitment paid from the
    // account where the money was withheld.
    for (auto& [key, held] : retainedByDetail_) {
        if (held <= 0) continue;
        const auto [r, contad] = key;
        const Revenue& rv = revenues_[r];
        // If the account is short the amount stays held and is tried at the next run, together
        // with what is withheld until then.
        if (details_[contad - 1].balance < held) continue;
        int ficha = 0;
        for (const Item& it : items_)
            if (it.extra && it.empresa == rv.empresa && it.fichaExtra == rv.fichaExtra) ficha = it.ficha;
        if (!ficha) continue;
        // Items 1 and 2 have creditors of their own; the consignations are looked up by item, and
        // one that is not in that table throws.
        const int codif = rv.fichaExtra == 1   ? inssCodif_
                          : rv.fichaExtra == 2 ? rppsCodif_
                                               : consignacaoCodif_.at(rv.fichaExtra);
        const QString produ = QStringLiteral("RECOLHIMENTO DE %1 - %2/%3")
                                  .arg(rv.name)
                                  .arg(date.month(), 2, 10, QLatin1Char('0'))
                                  .arg(date.year());
        const int ci = extraCommitment(ficha, date, held, codif, produ, {});
        const Commitment& c = commitments_[ci];
        // Moves the debt from the withheld deposits to the creditor. A withholding of 140 was
        // credited to the deposit by receipt(); here the deposit is debited and the creditor's
        // account credited, and the payment then debits that account.
        journal(c.empresa, date, QStringLiteral("5.R.002"), QStringLiteral("EXT.%1").arg(c.pkemp),
                conta::consignacaoDe(rv.fichaExtra), passivoDe(codif, conta::consignatarios), held, produ,
                {{"PKEMP", c.pkemp}, {"EXTRA", rv.fichaExtra}});
        const std::int64_t amount = held;
        held = 0;  // before paying: the payment books its own retentions
        // The prefeitura's first payment of September is sent back by the bank and paid again.
        const bool devolvido =
            rv.empresa == 1 && date.month() == 9 && keys_[QStringLiteral("DEVOLUCAO_EXTRA")]++ == 0;
        payNow(ci, date, amount, contad, devolvido);
    }
}

// Walks through the year and fixes the order within each day: collections first, then transfers
// between entities and accounts, deposits handed on, annulments, and last the queue of payments.
// Money is therefore in the accounts before anyone asks for it, and what cannot be paid waits for
// the next day. It needs payables_ and collections_ complete at the start.
void DemoGenerator::dayByDay() {
    // Positions in payables_ of what is due and not yet paid. They stay right because, after the
    // first sort, only the part from nextPayable on is sorted again.
    std::vector<int> pending;
    std::size_t nextCollection = 0, nextPayable = 0;
    std::stable_sort(payables_.begin(), payables_.end(),
                     [](const Payable& a, const Payable& b) { return a.due < b.due; });
    const std::int64_t s = options_.scale;
    // Amounts due to the other entities add up here until the paying account can bear them in
    // full. If one month's share is still owed when the next comes due, both go out in one
    // transfer.
    std::int64_t owedCamara = 0, owedSaude = 0;
    int camaraRevenue = -1, saudeRevenue = -1;
    for (int r = 0; r < int(revenues_.size()); ++r)
        if (revenues_[r].extra && revenues_[r].fichaExtra == 4)
            (revenues_[r].empresa == 2 ? camaraRevenue : saudeRevenue) = r;
    // Returns the first detail of the account. An unknown account number gives the very first
    // detail, so the numbers below have to match the accounts created.
    auto byConta = [&](const char* conta) -> Detail& {
        for (Detail& d : details_)
            if (d.conta == QLatin1String(conta)) return d;
        return details_.front();
    };
    for (QDate d = start_; d <= end_; d = d.addDays(1)) {
        const std::size_t antes = payables_.size();  // what the day appends is sorted in at its end
        // Collections are sorted by date, so the index moves on as the days pass. A collection
        // dated before start_ would stop it for good, as only an equal date is taken.
        while (nextCollection < collections_.size() && collections_[nextCollection].date == d)
            collect(collections_[nextCollection++]);
        const int day = d.day();
        // A twelfth of the yearly amount, turned into cents and multiplied by the scale. It is
        // added on the 20th, and on the 10th for the health fund below, but paid on the first day
        // from then on when the balance allows.
        if (day == 20) owedCamara += kDuodecimo * 100 * s / 12;
        if (day == 10) owedSaude += kSaudeTransfer * 100 * s / 12;
        Detail& pm = byConta("1001");
        if (owedCamara > 0 && pm.balance >= owedCamara) {
            // The câmara's first duodécimo of October comes back the next day and is paid again.
            const bool devolvido = d.month() == 10 && keys_[QStringLiteral("DEVOLUCAO_DUODECIMO")]++ == 0;
            transferBetweenEntities(pm, camaraRevenue, d, owedCamara, devolvido);
            owedCamara = 0;
        }
        if (owedSaude > 0 && pm.balance >= owedSaude) {
            transferBetweenEntities(pm, saudeRevenue, d, owedSaude);
            owedSaude = 0;
        }
        // On Fridays the collecting account is emptied into the movement account, from which the
        // following days' payments can draw.
        if (d.dayOfWeek() == 5) {
            Detail& arrecadacao = byConta("1007");
            transfer(arrecadacao, pm, d, arrecadacao.balance,
                     QStringLiteral("TRANSFERÊNCIA DA CONTA ARRECADAÇÃO"));
        }
        if (day == 3) {
            // A fixed 3000.00 for each unit of scale; transfer() leaves it out in a month when the
            // account does not hold that much.
            transfer(pm, byConta("1006"), d, 300000 * s, QStringLiteral("SUPRIMENTO DO CAIXA"));
            transfer(byConta("2001"), byConta("2003"), d, 100000 * s,
                     QStringLiteral("SUPRIMENTO DO CAIXA DA CÂMARA"));
        }
        if (day == 5) {
            Detail& aplicacao = byConta("1005");
            // The amounts taken from investments are a share of the balance at that moment, here a
            // twentieth, so they shrink with it and cannot empty the account.
            transfer(aplicacao, byConta("1002"), d, aplicacao.balance / 20,
                     QStringLiteral("RESGATE DE APLICAÇÃO"));
        }
        if (day == 6) {
            Detail& susAplic = byConta("3003");
            transfer(susAplic, byConta("3002"), d, susAplic.balance / 10,
                     QStringLiteral("RESGATE DE APLICAÇÃO SUS"));
        }
        // Once a quarter the free resources top up the education source in the same account.
        if (day == 20 && d.month() % 3 == 0)
            if (Detail* ensino = detailFor(1, fonte::ensino); ensino && ensino->conta == pm.conta)
                transfer(pm, *ensino, d, 50000 * s, QStringLiteral("COMPLEMENTO DA APLICAÇÃO EM ENSINO"));
        if (day == 28) {
            Detail& rpps = byConta("4001");
            // Two fifths of the pension money is invested and three fifths stays for the payments
            // to come.
            transfer(rpps, byConta("4002"), d, rpps.balance * 2 / 5,
                     QStringLiteral("APLICAÇÃO DOS RECURSOS DO RPPS"));
        }
        if (day == 15 || d == end_) payExtras(d);
        // A payment is sent back at the earliest on the day after it was made, so one paid later
        // today is not missed by this loop running before the queue.
        for (std::size_t i = 0; i < paid_.size(); ++i)
            if (paid_[i].annulOn == d) annulPayment(paid_[i], d);
        if (annulledAfterPayment_.commitment >= 0 && !annulledAfterPayment_.done &&
            d >= annulledAfterPayment_.from && d.dayOfWeek() <= 5)
            annulAfterPayment(d);
        // Payables that came due join the queue; the queue is paid in order while money lasts.
        while (nextPayable < payables_.size() && payables_[nextPayable].due <= d) {
            // Left out are the payables settled on the spot by payNow(), which have a forced
            // account. The index passes over them all the same, so each payable is looked at once.
            if (payables_[nextPayable].amount > 0 && !payables_[nextPayable].forcedContad)
                pending.push_back(int(nextPayable));
            ++nextPayable;
        }
        // Whatever cannot be paid keeps its place in the queue. A small payment may still go
        // through on a day when a larger one before it has to wait, and what is left at the end of
        // the year remains unpaid for carryOver().
        std::vector<int> still;
        for (int i : pending)
            if (!pay(i, d)) still.push_back(i);
        pending.swap(still);
        // Re-payments of annulled payments are appended to payables_; keep them ordered by due date.
        if (nextPayable < payables_.size() && payables_.size() != antes)
            std::stable_sort(payables_.begin() + long(nextPayable), payables_.end(),
                             [](const Payable& a, const Payable& b) { return a.due < b.due; });
    }
}

// At the end of the year the payroll commitments give back what they did not liquidate.
void DemoGenerator::closeCommitments() {
    // Runs after the liquidations are made, since it compares with the final liquidated total.
    // Without it the rest of the payroll would count as unpaid and go over to the next year;
    // afterwards only what is liquidated and unpaid does.
    for (Commitment& c : commitments_) {
        if (c.tpem != u"ES" || c.committed <= c.liquidated) continue;
        const std::int64_t rest = c.committed - c.liquidated;
        const int pk = nextKey(QStringLiteral("PKEMP"));
        insert(QStringLiteral("DESPES"),
               {{"PKEMP", pk},
                {"PKEMPA", c.pkemp},
                {"FICHA", c.ficha},
                {"NEMPG", c.nempg},
                {"TPEM", QStringLiteral("DA")},  // an annulment, as every other
                {"REFORCO", QStringLiteral("N")},
                {"DATAE", end_},
                {"VADEM", money(-rest)},
                {"CODIF", c.codif},
                {"PRODU", QStringLiteral("ANULAÇÃO DO SALDO NÃO LIQUIDADO DO EMPENHO %1").arg(c.nempg)},
                {"VINGRUPO", items_[itemIndex_.at(c.ficha)].fonte.mid(3, 3)},
                {"VINCODIGO", QStringLiteral("001")}});
        journal(c.empresa, end_, QStringLiteral("2.R.002"), QStringLiteral("ANL.%1").arg(pk),
                conta::empenhadoALiquidar, conta::creditoDisponivel, rest,
                QStringLiteral("ANULAÇÃO DO EMPENHO %1").arg(c.nempg), {{"PKEMP", pk}});
        // The sides are already exchanged here and the amount is positive, which has the same
        // effect as the negated amounts in annulCommitment().
        oldJournal(c.empresa, end_, contaAntiga::despesaEmpenhada, contaAntiga::creditoDisponivel, rest);
        oldJournal(c.empresa, end_, contaAntiga::empenhosAPagar, contaAntiga::despesaOrcamentaria, rest);
        c.committed -= rest;
        items_[itemIndex_.at(c.ficha)].committed -= rest;
    }
}

// Waits until the year has been simulated, because each row states what was paid on the
// liquidation and when, and the account balances at the bottom are the final ones.
void DemoGenerator::writeLiquidations() {
    int diaria = 0;
    // The document of a liquidation follows the item's element: the payroll for personnel and
    // pensions, the per diem's own document for travel, an invoice for everything else.
    std::map<int, QString> elementOf;  // PKEMP -> element of the commitment's item
    for (const Commitment& c : commitments_) elementOf[c.pkemp] = items_[itemIndex_.at(c.ficha)].elemento();
    auto documentOf = [&](int pkemp) {
        const QString e = elementOf.count(pkemp) ? elementOf.at(pkemp) : QString();
        // Elements "11", "01" and "03" get the payroll as their document. Element "13" is of the
        // same kind but is documented by an invoice, like any element not named here.
        if (kindOf(e) == Kind::Estimativo && e != u"13") return QStringLiteral("FOLHA DE PAGAMEN");
        if (e == u"14") return QStringLiteral("DIÁRIA");
        return QStringLiteral("NOTA FISCAL");
    };
    for (const Liquidation& l : liquidations_) {
        QVariantMap row{{"PKEMP", l.pkemp},       {"NUMSUB", l.numsub},
                        {"DATAE", l.datae},       {"VADEM", money(l.value)},
                        {"VAPAG", money(l.paid)}, {"PRODU", QStringLiteral("LIQUIDAÇÃO %1").arg(l.numsub)}};
        // Present only on annulments, naming the liquidation they reduce. These have a negative
        // value, so they also get no document below.
        if (l.numsuba) row[QStringLiteral("NUMSUBA")] = l.numsuba;
        if (l.lastPayment.isValid()) row[QStringLiteral("DTPAG")] = l.lastPayment;
        if (l.value > 0) {
            // Made of the last two digits of the year, the commitment's key and the last digit of
            // the liquidation's number: year 2024, key 1234 and number 2 give 2400012342. That is
            // beyond 32 bits, hence the 64-bit type. The invoice number is its last six digits,
            // here "12342".
            const qint64 doc = qint64(options_.year % 100) * 100000000LL + l.pkemp * 10LL + l.numsub % 10;
            const QString document = documentOf(l.pkemp);
            row.insert({{"DOC", document}, {"NUMERODOC", doc}, {"SERIEDOC", QStringLiteral("1")}});
            if (document == u"NOTA FISCAL")
                insert(QStringLiteral("NOTA"), {{"PKEMP", l.pkemp},
                                                {"NUMSUB", l.numsub},
                                                {"NOTA", QString::number(doc % 1000000)},
                                                {"SERIE", QStringLiteral("1")},
                                                {"DTLAN", l.datae},
                                                {"VALOR", money(l.value)},
                                                {"NUMERODOC_TCE", doc},
                                                {"SERIEDOC_TCE", QStringLiteral("1")}});
        }
        insert(QStringLiteral("VIEWLIQ"), row);
    }
    // Per diems of the travel items.
    for (const Commitment& c : commitments_) {
        const Item& it = items_[itemIndex_.at(c.ficha)];
        // One record for each travel commitment with something liquidated, for the liquidated
        // total and not for each liquidation. The document number is derived from the creditor's
        // code, so the same person has the same one on every trip.
        if (it.extra || it.elemento() != u"14" || c.liquidated <= 0) continue;
        insert(QStringLiteral("ZEMRO_DIARIA"),
               {{"CODIGO", ++diaria},
                {"PKEMP", c.pkemp},
                {"NUMSUB", 1},
                {"NOME", supplierNames_[c.codif]},  // the servant the commitment pays
                {"CPF", makeCpf(300000000LL + c.codif * 7919)},
                {"CIDADE", QStringLiteral("CAMPO GRANDE")},
                {"UF", QStringLiteral("MS")},
                {"DT_SAIDA", c.datae},
                {"DT_CHEGADA", c.datae.addDays(2)},
                {"MOTIVO", QStringLiteral("PARTICIPAÇÃO EM CURSO DE CAPACITAÇÃO")},
                {"QTD", QVariant::fromValue(db::Decimal(250, 2))},
                {"VLR_TOTAL", money(c.liquidated)}});
    }
    // Closing balances of the accounts (read from the previous year's file).
    if (!dryRun_) {
        std::map<QString, std::int64_t> saldo;
        // DESCON has one balance for an account, while the details split it by source: 300 and 200
        // in two sources of one account are written as 500.
        for (const Detail& d : details_) saldo[d.conta] += d.balance;
        // Clears the balances first, so that an account without any detail ends the year at zero
        // instead of keeping an older figure.
        conn_.execute(QStringLiteral("UPDATE DESCON SET SALDO = 0"));
        for (const auto& [conta, v] : saldo)
            conn_.execute(QStringLiteral("UPDATE DESCON SET SALDO = ? WHERE CONTA = ?"), {money(v), conta});
    }
}

// Commitments unpaid at the end of the previous year, carried over as extra-budget items
// (3211..., FICHA 8000 on): the processed part is paid during the year, the non-processed part
// is liquidated first, and a little of it is cancelled.
void DemoGenerator::restosItems(const CarryOver& previous) {
    // Turns what carryOver() of the year before reported into this year's items, commitments,
    // liquidations and payables. It works in two passes: the first makes the items the commitments
    // will be charged to, the second the commitments themselves. With nothing carried over it adds
    // nothing at all, not even the old debt described below.
    if (previous.unpaid.empty()) return;
    // Besides last year's, the prefeitura still owes a liquidated commitment of 2011 that it took
    // over from the extinct water company.
    CarryOver carried = previous;
    // The old debt borrows its classification from the first budget item of current expenses in
    // the free source, so that its codes are ones that exist.
    const auto modelo = std::find_if(items_.begin(), items_.end(), [](const Item& i) {
        return !i.extra && i.empresa == 1 && i.fonte == fonte::livre && i.catec.startsWith(u"3.3");
    });
    if (modelo != items_.end() && !suppliers_.empty()) {
        CarryOver::Unpaid u;
        u.empresa = 1;
        u.nempg = 9311;
        u.tpem = QStringLiteral("OR");
        // The dotted form has to match the one carryOver() makes, as dotacaoRestos() cuts it by
        // position.
        u.cfpro = QStringLiteral("%1.%2.%3.%4")
                      .arg(modelo->funcao, modelo->subfuncao, modelo->programa, modelo->projativ);
        u.codlo = poderOf(1) + modelo->orgao + modelo->unidade;
        u.catec = modelo->catec;
        u.fonte = modelo->fonte;
        u.codif = suppliers_.front();
        u.datae = QDate(2011, 6, 15);
        // Committed and liquidated in full, so it is treated as processed and the whole of it is
        // paid during the year.
        u.committed = u.liquidated = 300000 * options_.scale;
        carried.unpaid.push_back(u);
    }
    // One item serves every carried-over commitment of the same entity, source and state, so the
    // number of items stays small however many commitments come over.
    std::map<std::tuple<int, QString, bool>, int> fichaOf;
    std::map<int, std::pair<std::int64_t, std::int64_t>> aberturaRestos;  // processed, not processed
    std::map<std::pair<int, QString>, std::int64_t> devidoRestos;         // processed, by entity and account
    int ficha = 8000;
    // These items are numbered from 8001 on. If the budget's items reached beyond 8000 the new
    // ones would overwrite their entries in itemIndex_, so it stops here instead.
    if (!itemIndex_.empty() && itemIndex_.rbegin()->first > ficha)
        throw std::logic_error("demo: the items' numbering runs into the carried-over items'");
    const QDate lastYear(options_.year - 1, 12, 31);
    for (const CarryOver::Unpaid& u : carried.unpaid) {
        const bool processado = u.liquidated > u.paid;
        const auto key = std::make_tuple(u.empresa, u.fonte, processado);
        if (!fichaOf.count(key)) {
            Item it;
            it.ficha = ++ficha;
            it.empresa = u.empresa;
            it.extra = true;
            // The extra-budget item and its account tell processed (5) from non-processed (6). The
            // account is also the one that oldPayable() returns when the commitments are paid.
            it.fichaExtra = processado ? 5 : 6;
            it.balco = processado ? QStringLiteral("321101") : QStringLiteral("321102");
            it.fonte = u.fonte;
            std::tie(it.orgao, it.unidade) = unidadeTesouraria(it.empresa);
            items_.push_back(it);
            itemIndex_[it.ficha] = int(items_.size()) - 1;
            fichaOf[key] = it.ficha;
            const QString poder = poderOf(it.empresa);
            insert(QStringLiteral("DESDIS"), {{"FICHA", it.ficha},
                                              {"EMPRESA", it.empresa},
                                              {"EXTRA", QStringLiteral("S")},
                                              {"PODER", poder},
                                              {"ORGAO", it.orgao},
                                              {"UNIDADE", it.unidade},
                                              {"CODLO", poder + it.orgao + it.unidade},
                                              {"FICHA_EXTRA", it.fichaExtra},
                                              {"FONGRUPO", QStringLiteral("2")},
                                              {"FONCODIGO", u.fonte.mid(1, 2)},
                                              {"VINGRUPO", u.fonte.mid(3, 3)},
                                              {"VINCODIGO", QStringLiteral("001")},
                                              {"FONINDUSO", 0},
                                              {"DOTAC", money(0)},
                                              {"BALCO", it.balco}});
        }
    }
    for (const CarryOver::Unpaid& u : carried.unpaid) {
        const bool processado = u.liquidated > u.paid;
        // Only the open part becomes this year's commitment; the original amount is still written
        // beside it in VAORIGINAL. With 1000 committed, 700 liquidated and 400 paid, 600 comes
        // over, of which 300 is processed and 300 is not.
        const std::int64_t unpaid = u.committed - u.paid;
        // The classification the commitment had last year, on each of its rows: unit, functional
        // code of 21 characters (no action: "0000") and economic category. Deliberate fault of the
        // pension institute: its carried-over commitments lack the unit.
        QVariantMap earlier{{"ANO_RESTO", QString::number(u.datae.year())},
                            {"TPEM_RESTO", u.tpem},
                            {"CATEC_ANT", u.catec},
                            {"CFPRO_ANT", u.cfpro + QStringLiteral(".0000")}};
        // Leaving out the column, and not writing it empty, is how the missing unit appears in the
        // row.
        if (u.empresa != faultyEntity) earlier[QStringLiteral("CODLO_ANT")] = u.codlo;
        const int ci = addCommitment(fichaOf[std::make_tuple(u.empresa, u.fonte, processado)],
                                     QStringLiteral("RP"), u.datae, unpaid, u.codif);
        Commitment& c = commitments_[ci];
        // Both fields must be set before the first addLiquidation() below, which reads them to
        // choose the accounts of the liquidation.
        c.restos = true;
        c.catec = u.catec;
        // The commitment keeps the number it had. Since addCommitment() drew a new one, the
        // entity's counter is put back, so that this year's own commitments are numbered without
        // gaps.
        c.nempg = u.nempg;
        --nempg_[u.empresa];
        QVariantMap row{
            {"PKEMP", c.pkemp},
            {"PKEMPR", u.pkemp},
            {"FICHA", c.ficha},
            {"NEMPG", u.nempg},
            {"TPEM", QStringLiteral("RP")},
            {"TIPO", QStringLiteral("RP")},
            {"REFORCO", QStringLiteral("N")},
            {"DATAE", u.datae},
            {"VADEM", money(unpaid)},
            {"VAORIGINAL", money(u.committed)},
            {"CODIF", u.codif},
            {"FRG", QStringLiteral("2")},
            {"FRC", u.fonte.mid(1, 2)},
            {"VINGRUPO", u.fonte.mid(3, 3)},
            {"PRODU", QStringLiteral("RESTOS A PAGAR %1 DO EMPENHO %2/%3")
                          .arg(processado ? QStringLiteral("PROCESSADOS") : QStringLiteral("NÃO PROCESSADOS"))
                          .arg(u.nempg)
                          .arg(u.datae.year())}};
        row.insert(earlier);
        insert(QStringLiteral("DESPES"), row);
        // Liquidated last year and not paid: one liquidation dated at the close of that year.
        std::int64_t toPay = 0;
        int li = -1;
        // What was never liquidated. The larger of liquidated and paid is subtracted so that the
        // result holds even if more was paid than liquidated.
        const std::int64_t naoProcessado = u.committed - std::max(u.liquidated, u.paid);
        aberturaRestos[u.empresa].first += u.liquidated > u.paid ? u.liquidated - u.paid : 0;
        // Added up by the account that addLiquidation() records on a liquidation of the earlier
        // year, so the opening credit and the debits of the payments meet in one account.
        if (u.liquidated > u.paid) devidoRestos[{u.empresa, restosDe(u.codif)}] += u.liquidated - u.paid;
        aberturaRestos[u.empresa].second += std::max<std::int64_t>(naoProcessado, 0);
        if (u.liquidated > u.paid) {
            // The date in the earlier year is what keeps this out of this year's expense:
            // addLiquidation() records the account owed and books nothing.
            li = addLiquidation(ci, lastYear, u.liquidated - u.paid, 0);
            toPay = u.liquidated - u.paid;
            insert(QStringLiteral("KAVRO_LIQRESTOS"),
                   {{"EMPRESA", u.empresa},
                    {"NUMEMP", u.nempg},
                    {"NUMOP", 0},
                    {"NUMLIQ", liquidations_[li].numsub},
                    {"DATALIQ", lastYear},
                    {"DOTACAO_ORIGINAL", dotacaoRestos(u.empresa, u.cfpro, u.catec)},
                    {"VALORLIQ", money(toPay)},
                    {"VALOR_ORIGINAL", money(u.committed)}});
        }
        const std::int64_t notLiquidated = u.committed - std::max(u.liquidated, u.paid);
        // A commitment with both parts gets two liquidations, one of last year and one of this
        // year, each with its own payable, under the one item chosen by the processed part.
        if (notLiquidated > 0) {
            // A tenth of the non-processed balances are cancelled; the rest is liquidated.
            if (rng_.chance(10)) {
                const int pk = nextKey(QStringLiteral("PKEMP"));
                const QDate cd(options_.year, 3, 31);
                QVariantMap cancel{{"PKEMP", pk},
                                   {"PKEMPA", c.pkemp},
                                   {"FICHA", c.ficha},
                                   {"NEMPG", c.nempg},
                                   {"TPEM", QStringLiteral("RP")},
                                   {"REFORCO", QStringLiteral("N")},
                                   {"DATAE", cd},
                                   {"VADEM", money(-notLiquidated)},
                                   {"VINGRUPO", u.fonte.mid(3, 3)},
                                   {"CODIF", c.codif},
                                   {"PRODU", QStringLiteral("CANCELAMENTO DE RESTOS A PAGAR")}};
                cancel.insert(earlier);
                insert(QStringLiteral("DESPES"), cancel);
                // Takes the cancelled amount back out of the opening balance booked at the end of
                // this method. The order of the two calls does not matter, as the totals are kept
                // by date and pair of accounts.
                oldJournal(c.empresa, cd, contaAntiga::restosNaoProcessados, contaAntiga::saldoPatrimonial,
                           notLiquidated);
                // Lowers the commitment so that committed matches what can still be paid.
                c.committed -= notLiquidated;
            } else {
                // Liquidated between January and the end of May, so addLiquidation() recognises
                // the expense in this year.
                const QDate ld = start_.addDays(rng_.range(10, 150));
                const int l2 = addLiquidation(ci, ld, notLiquidated, 0);
                Payable p;
                p.commitment = ci;
                p.liquidation = l2;
                p.amount = notLiquidated;
                p.due = ld.addDays(rng_.range(2, 20));
                payables_.push_back(p);
            }
        }
        // The processed part needs no further step and falls due within the first 90 days or so.
        if (li >= 0) {
            Payable p;
            p.commitment = ci;
            p.liquidation = li;
            p.amount = toPay;
            p.due = start_.addDays(rng_.range(5, 90));
            payables_.push_back(p);
        }
    }
    // What is owed of last year opens this year: the processed part as a debt to each creditor, in
    // the suite's chart the two kinds of commitments carried over.
    for (const auto& [chave, v] : devidoRestos)
        journal(chave.first, start_, QString(), QString(), conta::superavit, chave.second, v,
                QStringLiteral("RESTOS A PAGAR PROCESSADOS DE EXERCÍCIOS ANTERIORES"), {});
    // Opens both kinds in the suite's journal for each entity; oldJournal() ignores a kind that is
    // zero.
    for (const auto& [empresa, v] : aberturaRestos) {
        oldJournal(empresa, start_, contaAntiga::saldoPatrimonial, contaAntiga::restosProcessados, v.first);
        oldJournal(empresa, start_, contaAntiga::saldoPatrimonial, contaAntiga::restosNaoProcessados,
                   v.second);
    }
}

// The state that next year's run begins with: the balance of each account and source, and the
// budget commitments not fully paid. It should be called after closeCommitments(), otherwise the
// unused rest of the payroll would be reported as unpaid.
CarryOver DemoGenerator::carryOver() const {
    CarryOver co;
    // Account and source are joined by a bar, because an account may hold several sources, each
    // with its own balance.
    for (const Detail& d : details_) co.balances[d.conta + u'|' + d.fonte] = d.balance;
    for (const Commitment& c : commitments_) {
        // Left out are commitments that were themselves carried over, so a debt comes over once
        // only, extra-budget ones, which belong to no appropriation, and those paid in full.
        if (c.restos || c.tpem == u"EX" || c.committed <= c.paid) continue;
        const Item& it = items_[itemIndex_.at(c.ficha)];
        CarryOver::Unpaid u;
        u.empresa = c.empresa;
        u.pkemp = c.pkemp;
        u.nempg = c.nempg;
        u.tpem = c.tpem;
        // Function, subfunction, program and action, as in "04.122.0002.2003".
        u.cfpro = QStringLiteral("%1.%2.%3.%4").arg(it.funcao, it.subfuncao, it.programa, it.projativ);
        u.codlo = poderOf(it.empresa) + it.orgao + it.unidade;
        u.catec = it.catec;
        u.fonte = it.fonte;
        u.codif = c.codif;
        u.datae = c.datae;
        // All three totals go over, since their differences tell next year what is processed and
        // what is not: liquidated less paid, and committed less liquidated.
        u.committed = c.committed;
        u.liquidated = c.liquidated;
        u.paid = c.paid;
        co.unpaid.push_back(u);
    }
    return co;
}

}  // namespace demo
