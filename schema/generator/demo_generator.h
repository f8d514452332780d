#pragma once

#include "platform/db/decimal.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace db {
class Connection;
class Statement;
}  // namespace db

namespace demo {

// Deterministic pseudo-random numbers (splitmix64): the same seed gives the same sequence on
// every machine and compiler, unlike the standard distributions.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform integer in [lo, hi].
    std::int64_t range(std::int64_t lo, std::int64_t hi);
    // Amount in cents between the two bounds (inclusive), as a 2-decimal value.
    db::Decimal money(std::int64_t minCents, std::int64_t maxCents) {
        return db::Decimal(range(minCents, maxCents), 2);
    }
    bool chance(int percent) { return range(1, 100) <= percent; }

  private:
    std::uint64_t state_;
};

// The largest scale the generator makes: its numbering of budget items and movements has been run
// through the whole export and the annexes up to it.
constexpr int kMaxScale = 320;

struct Options {
    int year = 2025;
    int scale = 1;
    // Opens the year with what the previous year (simulated first) leaves. The previous year's
    // own file is written with chained off, from fixed opening balances, so that it is exactly
    // the year the chained run simulated.
    bool chained = true;
    // Simulates the year without writing a row: rowCounts() tells what a run would write.
    bool dryRun = false;
};

// Why the generator cannot make a municipality with these options (empty when it can), in the
// words a user of the demo tools reads.
QString optionsProblem(const Options& options);

// Raised by DemoGenerator::run before anything is written, when optionsProblem() is not empty.
class OptionsError : public std::invalid_argument {
  public:
    explicit OptionsError(const QString& why) : std::invalid_argument(why.toStdString()) {}
};

// Valid CPF / CNPJ (punctuated) built from a base number: the check digits are computed.
QString makeCpf(std::int64_t base);
QString makeCnpj(std::int64_t base);

// What one fiscal year leaves to the next: the closing balance of every bank account detail
// (key "CONTA|FONTE") and the commitments still unpaid at 31 December.
struct CarryOver {
    struct Unpaid {
        int empresa = 0;
        int pkemp = 0;
        int nempg = 0;
        QString tpem;
        QString cfpro;  // FUNCAO.SUBFUNCAO.PROGRAMA.PROJATIV of the item
        QString codlo;  // PODER + ORGAO + UNIDADE of the item
        QString catec;
        QString fonte;
        int codif = 0;
        QDate datae;
        std::int64_t committed = 0;  // cents
        std::int64_t liquidated = 0;
        std::int64_t paid = 0;
    };
    std::map<QString, std::int64_t> balances;
    std::vector<Unpaid> unpaid;
};

// Fills a database built from the suite's schema with a fictional municipality, São João do
// Piquiri (MS): a prefeitura (1), a câmara (2), a municipal health fund (3) and a pension
// institute (4). Entities 1 to 3 are clean: they pass the configuration checks and the
// inconsistency analysis of every month. The pension institute carries a few deliberate faults
// (look for faultyEntity) for the checks, the analysis and the error log.
//
// The year opens with the balances and unpaid commitments that the previous year leaves: the
// generator simulates that year first (without writing it), so the file of year Y-1 written by
// another run ends exactly where the file of year Y begins.
class DemoGenerator {
  public:
    DemoGenerator(db::Connection& connection, Options options);
    ~DemoGenerator();

    void run();
    // Rows written per table, for the report printed at the end.
    const std::map<QString, qint64>& rowCounts() const { return counts_; }

    // Entity that holds the deliberate faults.
    static constexpr int faultyEntity = 4;

  private:
    // An expense or extra-budget item (DESDIS).
    struct Item {
        int ficha = 0, empresa = 0;
        bool extra = false;
        int fichaExtra = 0;
        QString orgao, unidade, funcao, subfuncao, programa, projativ, catec, fonte, balco;
        QString credito = QStringLiteral("1");  // DESDIS.CREDITO: kind of credit the item was opened by
        int fundo = 0;
        bool contingencia = false;  // the contingency reserve: never committed
        std::int64_t dotac = 0, supplements = 0, reductions = 0, committed = 0;
        int weight = 1;
        // Available for commitments on a date: reductions count from the start of the year,
        // supplements from their date.
        std::vector<std::pair<QDate, std::int64_t>> supplementDates;
        std::int64_t available(const QDate& d) const;
        QString elemento() const { return catec.mid(7, 2); }
    };
    // A revenue or extra-budget deposit item (RECDIS).
    struct Revenue {
        int ficha = 0, empresa = 0;
        bool extra = false;
        int fichaExtra = 0;
        QString codre, fonte, balco, name;
        // The budget law's forecast, and what the year counts on collecting: the forecast and, on
        // the agreement's item, the excess that a supplement is opened by.
        std::int64_t forecast = 0, expected = 0;
        int perMonth = 1;  // collection entries per month
        int contad = 0;    // detail that receives the collections (budget items)
    };
    // A bank account detail (DESCON_DETALHE).
    struct Detail {
        int contad = 0, empresa = 0;
        QString conta, fonte, classpi, banco;
        QString contaTce;  // the account in the court's transfer files (and in the journal's CONTA)
        QString contabil;  // its account in the court chart (the journal's BALCO)
        QString balco;     // its account in the suite's chart (DESCON.BALCO, the suite's journal)
        std::int64_t opening = 0, balance = 0;
    };
    struct Liquidation {
        int pkemp = 0, numsub = 0, numsuba = 0;
        QDate datae;
        std::int64_t value = 0, paid = 0;
        QDate lastPayment;
        QString produ;
        QString passivo;  // the account that owes it until it is paid
    };
    struct Commitment {
        int pkemp = 0, nempg = 0, ficha = 0, empresa = 0, codif = 0;
        QString tpem;
        QDate datae;
        std::int64_t committed = 0, liquidated = 0, paid = 0;
        int nextLiq = 1, nextSub = 1;
        std::set<int> parcelas;  // the numbers its instalments (DESSUB) have taken
        int contrato = 0, codobra = 0, numlic = 0;
        QString proclic, licit;
        bool restos = false;
        QString catec;  // of a commitment carried over: its economic category of last year
    };
    // A liquidation waiting for money, paid on or after `due`.
    struct Payable {
        QDate due;
        int commitment = 0;   // index in commitments_
        int liquidation = 0;  // index in liquidations_
        std::int64_t amount = 0;
        std::vector<std::pair<int, std::int64_t>> retentions;  // (index in revenues_, cents)
        bool annulAfter = false;                               // the payment is annulled and paid again later
        int forcedContad = 0;                                  // pay from this detail only
        // A transfer between entities: the receiving entity collects what is paid.
        int transferRevenue = -1;  // index in revenues_ of the receiving entity's item, or -1
        int transfEntidade = 0;    // TRANSFENTIDADE of the transfer
        int transferReceipt = 0;   // RECEIT.NLANC of the receiving entity's collection
        QString transferHisto;
    };
    // A payment made, kept until its annulment date.
    struct Paid {
        QDate annulOn;
        QDate paidOn;
        Payable payable;  // what was paid (a copy: the queue of payables is reordered day by day)
        int numsub = 0;
        int rateioId = 0;                                   // first RATEIO_PAGAMENTO.ID of the payment
        std::vector<std::pair<int, std::int64_t>> parts;    // (index in details_, cents)
        std::vector<std::pair<int, int>> retentionEntries;  // (index in revenues_, RECEIT.NLANC)
    };
    struct Collection {
        QDate date;
        int revenue = 0;  // index in revenues_
        std::int64_t amount = 0;
        int id = 0;        // order of creation
        int original = 0;  // for a reversal: id of the collection it reverses
    };
    struct ContractInfo {
        int codigo = 0, empresa = 0, codif = 0, nlicitacao = 0, codobra = 0;
        QString proclic, licit;
        QString codlo;  // executing unit of the contract's work
        bool works = false;
        QDate vigenf;  // end of the term
    };

    // demo_generator.cpp
    CarryOver simulate(const CarryOver& previous);
    void clientAndEntities();
    void responsiblePersons();
    void sendsAndLocks();
    void insert(const QString& table, const QVariantMap& values);
    int nextKey(const QString& name) { return ++keys_[name]; }

    // demo_catalog.cpp
    void classifications();
    void sourcesOfFunds();
    void chartsOfAccounts();
    void banksAndAccounts(const CarryOver& previous);
    void suppliers();
    // A row of the court chart CONPLA_TCE: `tce` is the court account it is correlated with.
    void courtAccount(const QString& code, const QString& title, const QString& tce, bool analytic);
    // The account that owes a creditor what would go to the kind's account `conta`: the creditor's
    // own account when the kind is detailed per creditor and the creditor has one.
    QString passivoDe(int codif, const QString& conta) const;
    // The account that owes a creditor last year's liquidated commitments: its own, else the
    // processed commitments carried over.
    QString restosDe(int codif) const;
    // What the prefeitura owes the receiving entity of a transfer (its creditor code).
    QString repasseDe(int codif) const;

    // demo_budget.cpp
    void budgetItems();
    // FICHA of the first extra-budget item: after the budget items, 901 while they fit below it.
    int firstExtraFicha() const;
    void revenueItems();
    void extraItems();
    void budgetChanges();
    void planningLaws();

    // demo_treasury.cpp
    void restosItems(const CarryOver& previous);
    void commitments();
    void scheduleCollections();
    void dayByDay();
    void writeLiquidations();
    void writeOpeningJournal();
    void journal(int ug, const QDate& date, const QString& evento, const QString& chave,
                 const QString& debitAccount, const QString& creditAccount, std::int64_t cents,
                 const QString& discri, const QVariantMap& link);
    void journalRow(int ug, const QDate& date, const QString& evento, const QString& chave,
                    const QString& balco, std::int64_t debit, std::int64_t credit, const QString& discri,
                    const QVariantMap& link);
    // The suite's own journal: a debit and a credit of the day, summed per day and pair of accounts
    // and written by writeOldJournal.
    void oldJournal(int empresa, const QDate& date, const QString& debitAccount, const QString& creditAccount,
                    std::int64_t cents);
    void writeOldJournal();
    void writeBudgetOpening();
    // The suite's account that a payment of the commitment settles.
    QString oldPayable(const Commitment& c) const;
    int receipt(int revenue, Detail& d, const QDate& date, std::int64_t cents, const QString& histo,
                int anula, int transfEntidade, const QString& cheqn);
    void collect(const Collection& c);
    bool pay(int payable, const QDate& date);
    void annulPayment(const Paid& paid, const QDate& date);
    void baixaPagamento(const Commitment& c, const Paid& paid, std::int64_t retention, const QDate& date,
                        const QString& evento, const QString& chave, int ordpg, const QString& produ,
                        int sinal);
    int addCommitment(int ficha, const QString& tpem, const QDate& date, std::int64_t cents, int codif);
    // An annulment ('DA') of part of the commitment; `commitmentRow` is the commitment's DESPES row,
    // whose vínculo and work the annulment repeats. Returns the annulment's PKEMP.
    int annulCommitment(int ci, const QDate& date, std::int64_t cents, const QString& produ,
                        const QVariantMap& commitmentRow);
    // The commitment chosen to be annulled in part after its payments: what it left unliquidated
    // and, once both its liquidations are paid, a part of the latest payment, whose money comes back.
    void annulAfterPayment(const QDate& date);
    int addLiquidation(int commitment, const QDate& date, std::int64_t cents, int numsuba);
    // The number of a new instalment (DESSUB) of the commitment that pays or gives back the
    // liquidation numliq.
    int numeroParcela(Commitment& c, int numliq);
    void transfer(Detail& from, Detail& to, const QDate& date, std::int64_t cents, const QString& histo);
    void transferBetweenEntities(Detail& from, int toRevenue, const QDate& date, std::int64_t cents,
                                 bool sentBack = false);
    void payExtras(const QDate& date);
    int extraCommitment(int ficha, const QDate& date, std::int64_t cents, int codif, const QString& produ,
                        const QVariantMap& moreColumns);
    // Pays the commitment at once from the detail; `sentBack`: the payment comes back a few days
    // later and is paid again afterwards.
    void payNow(int ci, const QDate& date, std::int64_t cents, int contad, bool sentBack = false,
                const Payable* transfer = nullptr);
    void ledger(Detail& d, const QDate& date, std::int64_t credit, std::int64_t debit, const QString& nome,
                const QString& cheqn, int ntransf);
    Detail* detailFor(int empresa, const QString& fonte, const QString& classpi = QStringLiteral("1"));
    void closeCommitments();
    CarryOver carryOver() const;

    // demo_purchasing.cpp
    void bidsContractsWorks();
    void annexTables();

    db::Connection& conn_;
    Options options_;
    bool dryRun_ = false;
    Rng rng_;
    QDate start_, end_;
    std::map<QString, qint64> counts_;
    std::unordered_map<QString, std::unique_ptr<db::Statement>> inserts_;  // by table and columns
    std::map<QString, int> keys_;

    std::vector<Item> items_;
    std::vector<Revenue> revenues_;
    std::vector<Detail> details_;
    std::vector<Commitment> commitments_;
    std::vector<Liquidation> liquidations_;
    std::vector<Payable> payables_;
    std::vector<Collection> collections_;
    std::vector<Paid> paid_;
    struct AnnulledAfterPayment {
        int commitment = -1;
        std::vector<int> liquidations;  // indexes in liquidations_, the latest last
        QDate from;                     // not before this day
        QVariantMap row;                // the commitment's DESPES row
        std::vector<Paid> payments;     // as they were made
        bool done = false;
    } annulledAfterPayment_;
    std::map<int, int> itemIndex_;                                  // FICHA -> index in items_
    std::map<int, int> nempg_;                                      // per entity
    std::map<int, int> ordpgseq_;                                   // per entity
    std::map<std::pair<int, int>, std::int64_t> retainedByDetail_;  // (revenue index, contad) -> cents
    std::vector<int> suppliers_;                                    // CODIF of companies
    std::map<int, QString> supplierNames_;                          // CODIF -> NOME of a creditor
    std::vector<int> persons_;                                      // CODIF of individuals
    int payrollCodif_ = 0, inssCodif_ = 0, rppsCodif_ = 0;
    std::map<int, QString> creditorAccount_;  // CODIF -> the creditor's own court account
    std::map<int, int> consignacaoCodif_;     // EXTRA of a payroll consignation -> CODIF of its creditor
    std::map<int, int> entityCodif_;          // EMPRESA -> CODIF of the entity as a creditor of transfers
    int estadoCodif_ = 0, apaeCodif_ = 0;     // the parties of the agreements besides the municipality
    std::vector<ContractInfo> contracts_;
    std::map<int, int> collected_;               // collection id -> RECEIT.NLANC
    std::vector<std::pair<int, QString>> bids_;  // (NLICITACAO, PROCLIC)
    std::map<std::tuple<int, QDate, QString, QString>, std::int64_t> oldJournal_;  // see oldJournal
};

}  // namespace demo
