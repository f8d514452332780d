// The demo municipality: its data holds together as an accountant's would, the previous year's
// file ends where this year's begins, generation is deterministic, the faults sit in the pension
// institute only, and every report procedure has something to return.

#include "demo_generator.h"
#include "test_database.h"

#include "platform/db/decimal.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <map>
#include <memory>

namespace {

using testsupport::TempDatabase;

// Gives the caller a database of its own: a temporary one with the schema in place, filled by one
// generator run, and owned by the returned pointer. The defaults matter to the tests below,
// because the SQL of the checks spells out dates of 2025; a database for another year needs
// queries with dates of that year, as the 2024 comparison does. An exception from run() passes
// through to the caller, and the pointer frees the database on the way out.
std::unique_ptr<TempDatabase> generate(int scale, int year = 2025, bool chained = true) {
    auto db = TempDatabase::withSchema();
    demo::DemoGenerator generator(db->connection(), {year, scale, chained});
    generator.run();
    return db;
}

// Turns one cell into a stable text, so that results of different queries and different databases
// can be compared as plain strings and a failure prints readable values. The order of the tests
// counts: NULL is caught first and gets its own mark, which keeps it apart from an empty string.
QString text(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("<null>");
    // Decimal is a custom type to QVariant, whose own toString() returns an empty string for a
    // type it has no conversion for. Taking the value out and using its own toString() keeps
    // amounts in the text, so that two different sums cannot look equal.
    if (v.userType() == qMetaTypeId<db::Decimal>()) return v.value<db::Decimal>().toString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    // Qt::ISODate leaves out the milliseconds, so two time stamps within the same second compare
    // as equal.
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

// Rows of a query as text, one line per row (at most `limit` rows).
std::string rows(db::Connection& c, const QString& sql, int limit = 1000000) {
    QStringList out;
    // The whole result is fetched before the first row is formatted. The limit shortens the text
    // of a failure message, not the work of the query.
    for (const QVariantList& row : c.queryAll(sql)) {
        QStringList cells;
        for (const QVariant& v : row) cells << text(v);
        out << cells.join(u'|');
        // The check comes after the row is added, so a limit of 10 gives at most ten lines, and a
        // limit of 0 would still give one.
        if (out.size() >= limit) break;
    }
    // The lines are joined without a trailing newline, so a query with no rows gives exactly the
    // empty string. The consistency test relies on that as its sign of success.
    return out.join(u'\n').toStdString();
}
// Shorthand for the comparisons that need the full result: it decodes the literal as UTF-8 and
// takes the default limit. It has no limit parameter, which is why the consistency test converts
// its SQL to QString itself.
std::string rows(db::Connection& c, const char* sql) {
    return rows(c, QString::fromUtf8(sql));
}

// Checks a CPF by its two modulo 11 check digits. For 123.456.789-09 the first nine digits with
// weights 10 down to 2 sum to 210, remainder 1, so the first check digit is 0. The first ten
// digits with weights 11 down to 2 sum to 255, remainder 2, so the second is 11 - 2 = 9.
bool validCpf(const QString& cpf) {
    QString d = cpf;
    // Dots and the dash are dropped, so formatted and bare numbers are judged alike. Text from a
    // NULL column becomes empty here and fails the length test on the next line.
    d.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // The length is tested first because d.at(0) needs at least one character. Eleven equal digits
    // are refused separately, since they satisfy the arithmetic: for 111.111.111-11 the sums are
    // 54 and 65, both with remainder 10, which gives the check digit 1 each time.
    if (d.size() != 11 || d == QString(11, d.at(0))) return false;
    // Here n is both the position of the check digit under test and the number of digits before
    // it. The second pass therefore includes the first check digit, which the first pass has
    // already confirmed.
    for (int n = 9; n <= 10; ++n) {
        int sum = 0;
        for (int i = 0; i < n; ++i) sum += d.at(i).digitValue() * (n + 1 - i);
        const int r = sum % 11;
        // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both stand
        // for 0.
        if ((r < 2 ? 0 : 11 - r) != d.at(n).digitValue()) return false;
    }
    return true;
}

// The commitments and annulments (DESPES D) the court journal names.
#define DESPES_NO_DIARIO                                                                                     \
    "((D.PKEMPA IS NULL OR EXISTS (SELECT 1 FROM DESPES A WHERE A.PKEMP = D.PKEMPA AND A.PKEMPA = D.PKEMP "  \
    "AND A.TPEM = 'DA')) AND (D.TPEM <> 'RP' OR EXISTS (SELECT 1 FROM VIEWLIQ V WHERE V.PKEMP = D.PKEMP "    \
    "AND V.DATAE >= '01.01.2025') OR EXISTS (SELECT 1 FROM DESSUB S WHERE S.PKEMP = D.PKEMP AND S.DTPAG >= " \
    "'01.01.2025'))) OR (D.VADEM < 0 AND D.TPEM <> 'RP')"

// The sums and references an accountant checks, as queries that list what breaks them.
const std::pair<const char*, const char*> kConsistency[] = {
    {"payments within liquidations within commitments",
     "SELECT S.PKEMP, S.VADEM, S.VALIQ, S.VAPAG FROM CALCULA_SITUACAO('31.12.2025') S "
     "WHERE S.VAPAG < 0 OR S.VAPAG > S.VALIQ OR S.VALIQ > S.VADEM OR S.VADEM < 0"},
    {"payments of a liquidation within it, and VIEWLIQ repeats them",
     "SELECT L.PKEMP, L.NUMSUB, L.VADEM, L.VAPAG, P.PAGO FROM VIEWLIQ L "
     "LEFT JOIN (SELECT PKEMP, NUMLIQ, SUM(VAPAG) AS PAGO FROM DESSUB GROUP BY 1, 2) P "
     "  ON P.PKEMP = L.PKEMP AND P.NUMLIQ = L.NUMSUB "
     "WHERE L.VADEM > 0 AND (COALESCE(P.PAGO, 0) <> L.VAPAG OR L.VAPAG > L.VADEM + COALESCE("
     "  (SELECT SUM(A.VADEM) FROM VIEWLIQ A WHERE A.PKEMP = L.PKEMP AND A.NUMSUBA = L.NUMSUB), 0))"},
    {"every payment pays an existing liquidation of its commitment",
     "SELECT S.PKEMP, S.NUMSUB FROM DESSUB S WHERE NOT EXISTS "
     "(SELECT 1 FROM VIEWLIQ L WHERE L.PKEMP = S.PKEMP AND L.NUMSUB = S.NUMLIQ)"},
    {"liquidations at no time exceed the commitment",
     "SELECT L.PKEMP, L.DATAE FROM VIEWLIQ L INNER JOIN DESPES E ON E.PKEMP = L.PKEMP "
     "WHERE (SELECT SUM(V.VADEM) FROM VIEWLIQ V WHERE V.PKEMP = L.PKEMP AND V.DATAE <= L.DATAE) > "
     "      (SELECT SUM(X.VADEM) FROM DESPES X WHERE (X.PKEMP = L.PKEMP OR X.PKEMPA = L.PKEMP) AND X.DATAE "
     "<= "
     "L.DATAE)"},
    {"commitments within the updated appropriation",
     "SELECT D.FICHA, D.DOTAC FROM DESDIS D WHERE D.EXTRA = 'N' AND "
     "(SELECT COALESCE(SUM(E.VADEM), 0) FROM DESPES E WHERE E.FICHA = D.FICHA) > "
     "D.DOTAC + (SELECT COALESCE(SUM(A.VALOR), 0) FROM DESALD A WHERE A.FICHA = D.FICHA)"},
    {"the reductions never undercut what was committed",
     "SELECT A.NLANC FROM DESALD A INNER JOIN DESDIS D ON D.FICHA = A.FICHA WHERE A.VALOR < 0 AND "
     "(SELECT COALESCE(SUM(E.VADEM), 0) FROM DESPES E WHERE E.FICHA = D.FICHA AND E.DATAE <= A.DTLAN) > "
     "D.DOTAC + (SELECT SUM(B.VALOR) FROM DESALD B WHERE B.FICHA = D.FICHA AND B.DTLAN <= A.DTLAN)"},
    {"bank balance is the opening balance plus the movements of its records",
     "SELECT C.CONTA, C.SALDOINICIAL, C.SALDO, M.SALDO FROM DESCON C "
     "LEFT JOIN (SELECT CONTA, SUM(CREDI) - SUM(DEBIT) AS SALDO FROM ORDCAI GROUP BY CONTA) M ON M.CONTA = "
     "C.CONTA "
     "WHERE COALESCE(M.SALDO, 0) <> C.SALDOINICIAL "
     "  + COALESCE((SELECT SUM(R.VAREC) FROM RECEIT R WHERE R.CONTA = C.CONTA), 0) "
     "  - COALESCE((SELECT SUM(P.VALOR) FROM RATEIO_PAGAMENTO P WHERE P.CONTA = C.CONTA), 0) "
     "  + COALESCE((SELECT SUM(T.VALOR) FROM TRANSFERENCIA T INNER JOIN DESCON_DETALHE X ON X.CONTAD = "
     "T.CONTADDESTINO"
     "              WHERE X.CONTA = C.CONTA), 0) "
     "  - COALESCE((SELECT SUM(T.VALOR) FROM TRANSFERENCIA T INNER JOIN DESCON_DETALHE X ON X.CONTAD = "
     "T.CONTADORIGEM"
     "              WHERE X.CONTA = C.CONTA), 0) "
     "  OR COALESCE(M.SALDO, 0) <> COALESCE(C.SALDO, 0)"},
    {"opening balance by source adds up to the account's",
     "SELECT C.CONTA FROM DESCON C WHERE C.SALDOINICIAL <> "
     "COALESCE((SELECT SUM(F.SALDOINICIAL) FROM KAVRO_DESCON_FR F WHERE F.CONTA = C.CONTA), 0) OR "
     "C.SALDOINICIAL <> "
     "COALESCE((SELECT SUM(O.CREDI) FROM ORDCAI O WHERE O.CONTA = C.CONTA AND O.NOME = 'SALDO ANTERIOR'), "
     "0)"},
    {"no account detail goes below zero on any day",
     "SELECT CONTAD, DTLAN, SALDO FROM (SELECT CONTAD, DTLAN, "
     "  SUM(CREDI - DEBIT) OVER (PARTITION BY CONTAD ORDER BY SEQCAI) AS SALDO FROM ORDCAI) WHERE SALDO < 0"},
    {"every money movement posts to an existing account detail",
     "SELECT O.SEQCAI FROM ORDCAI O WHERE NOT EXISTS "
     "(SELECT 1 FROM DESCON_DETALHE D WHERE D.CONTAD = O.CONTAD AND D.CONTA = O.CONTA) "
     "UNION ALL SELECT R.NLANC FROM RECEIT R WHERE NOT EXISTS "
     "(SELECT 1 FROM DESCON_DETALHE D WHERE D.CONTAD = R.CONTAD AND D.CONTA = R.CONTA) "
     "UNION ALL SELECT P.ID FROM RATEIO_PAGAMENTO P WHERE NOT EXISTS "
     "(SELECT 1 FROM DESCON_DETALHE D WHERE D.CONTAD = P.CONTAD AND D.CONTA = P.CONTA)"},
    {"an order's apportionment adds up to its value and discounts",
     "SELECT O.ORDPG, O.VALOR, O.DESCO FROM ORDPAG O WHERE O.VALOR + O.DESCO <> "
     "(SELECT SUM(P.VALOR) FROM RATEIO_PAGAMENTO P WHERE P.ORDPG = O.ORDPG) OR O.DESCO <> "
     "COALESCE((SELECT SUM(P.VALOR) FROM RATEIO_PAGAMENTO P WHERE P.ORDPG = O.ORDPG AND P.CHEQN = "
     "'DESCONTO'), 0)"},
    {"retentions are collected as revenue",
     "SELECT D.PKEMP, D.NUMSUB FROM DESCSUB D WHERE NOT EXISTS (SELECT 1 FROM RECEIT R WHERE R.FICHA = "
     "D.FICHA "
     "AND R.VAREC = D.VALOR AND R.HISTO STARTING WITH 'Receita Desc.')"},
    {"every journal entry points to an existing record",
     "SELECT C.SEQUENCIA FROM CONDIA_TCE C WHERE "
     "(C.PKEMP IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DESPES E WHERE E.PKEMP = C.PKEMP)) OR "
     "(C.RECEIT IS NOT NULL AND NOT EXISTS (SELECT 1 FROM RECEIT R WHERE R.NLANC = C.RECEIT)) OR "
     "(C.DESALD IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DESALD A WHERE A.NLANC = C.DESALD)) OR "
     "(C.EXTRA IS NOT NULL AND NOT EXISTS (SELECT 1 FROM EXTRA X WHERE X.EXTRA = C.EXTRA AND X.EMPRESA = "
     "C.UG)) OR "
     // Transfer rows name the account as the court's transfer files do (the key LNC looks up).
     "(C.CONTA IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DESCON D WHERE D.CONTA = C.CONTA OR "
     "(C.EVENTO = '3.R.058' AND C.CONTA = CASE D.CLASSPI WHEN '3' THEN '999999999999' WHEN '4' THEN "
     "D.BALCO_TCE WHEN '5' THEN D.BALCO_TCE ELSE COALESCE(D.CONTA_XML || D.DV_CONTA_XML, '000000000000') "
     "END))) OR "
     "NOT EXISTS (SELECT 1 FROM CONPLA_TCE P WHERE P.BALCO = C.BALCO AND P.CODIGO_TCE <> '') OR "
     "(C.CHAVE IS NULL AND C.EVENTO IS NULL AND C.DATAE <> '01.01.2025')"},
    // Set equality by counting (|A| = |B| = |A union B|): the journal's links and the records are the same
    // sets. A commitment's entries name the commitment (also one that points to the annulment that
    // gave its money back), an annulment's entries the annulment's own row; a commitment carried
    // over has entries when it was liquidated or paid in the year; a payment's entries name the
    // order by its key.
    {"every record has its journal entry and every link its record",
     "SELECT K, A, B, U FROM ("
     "SELECT 'EMP' AS K, (SELECT COUNT(DISTINCT PKEMP) FROM CONDIA_TCE) AS A, "
     "  (SELECT COUNT(*) FROM DESPES D WHERE " DESPES_NO_DIARIO ") AS B, "
     "  (SELECT COUNT(*) FROM "
     "  (SELECT PKEMP FROM CONDIA_TCE WHERE PKEMP IS NOT NULL UNION SELECT PKEMP FROM DESPES D "
     "WHERE " DESPES_NO_DIARIO ")) AS U "
     "FROM RDB$DATABASE UNION ALL "
     "SELECT 'REC', (SELECT COUNT(DISTINCT RECEIT) FROM CONDIA_TCE), (SELECT COUNT(*) FROM RECEIT), (SELECT "
     "COUNT(*) FROM "
     "  (SELECT RECEIT FROM CONDIA_TCE WHERE RECEIT IS NOT NULL UNION SELECT NLANC FROM RECEIT)) FROM "
     "RDB$DATABASE UNION ALL "
     "SELECT 'ALT', (SELECT COUNT(DISTINCT DESALD) FROM CONDIA_TCE), (SELECT COUNT(*) FROM DESALD), (SELECT "
     "COUNT(*) FROM "
     "  (SELECT DESALD FROM CONDIA_TCE WHERE DESALD IS NOT NULL UNION SELECT NLANC FROM DESALD)) FROM "
     "RDB$DATABASE UNION ALL "
     "SELECT 'OP', (SELECT COUNT(*) FROM (SELECT DISTINCT UG, ORDPGSEQ FROM CONDIA_TCE WHERE ORDPGSEQ IS NOT "
     "NULL)), "
     "  (SELECT COUNT(*) FROM ORDPAG), (SELECT COUNT(*) FROM (SELECT UG, ORDPGSEQ FROM CONDIA_TCE WHERE "
     "ORDPGSEQ IS NOT NULL "
     "  UNION SELECT EMPRESA, ORDPG FROM ORDPAG)) FROM RDB$DATABASE) "
     "WHERE A <> B OR A <> U"},
    {"every journal entry balances",
     "SELECT UG, CHAVE, SUM(DEBIT), SUM(CREDI) FROM CONDIA_TCE GROUP BY UG, CHAVE HAVING SUM(DEBIT) <> "
     "SUM(CREDI)"},
    {"every journal entry balances in each of its events",
     "SELECT UG, CHAVE, EVENTO FROM CONDIA_TCE GROUP BY UG, CHAVE, EVENTO HAVING SUM(DEBIT) <> SUM(CREDI)"},
    {"the suite's journal balances every day",
     "SELECT EMPRESA, DATAE FROM CONDIA GROUP BY EMPRESA, DATAE HAVING SUM(DEBIT) <> SUM(CREDI)"},
    {"the money accounts of both journals hold what the bank ledger holds",
     "SELECT E.EMPRESA, E.B, J.B, V.B FROM (SELECT D.EMPRESA, SUM(O.CREDI - O.DEBIT) AS B FROM ORDCAI O "
     "  INNER JOIN DESCON D ON D.CONTA = O.CONTA GROUP BY D.EMPRESA) E "
     "LEFT JOIN (SELECT UG, SUM(DEBIT - CREDI) AS B FROM CONDIA_TCE WHERE BALCO STARTING WITH '11111' "
     "  GROUP BY UG) J ON J.UG = E.EMPRESA "
     "LEFT JOIN (SELECT EMPRESA, SUM(DEBIT - CREDI) AS B FROM CONDIA WHERE BALCO STARTING WITH '311' OR "
     "  BALCO STARTING WITH '312' GROUP BY EMPRESA) V ON V.EMPRESA = E.EMPRESA "
     "WHERE E.B <> COALESCE(J.B, 0) OR E.B <> COALESCE(V.B, 0)"},
    // The entity details a court account in the two digits of the last level: every detail is an
    // analytic account correlated with its synthetic parent, and every account of the court chart
    // has its level-5 parent there (the synthetic trial balances print it).
    {"the court chart's details are analytic accounts under their court account",
     "SELECT P.BALCO FROM CONPLA_TCE P WHERE (P.BALCO <> P.N6 AND (P.TIPO <> 'A' OR P.CODIGO_TCE <> P.N6 OR "
     "CHAR_LENGTH(P.BALCO) <> 9 OR NOT EXISTS (SELECT 1 FROM CONPLA_TCE S WHERE S.BALCO = P.N6 AND S.TIPO = "
     "'S'))) OR NOT EXISTS (SELECT 1 FROM CONPLA_TCE S WHERE S.BALCO = P.N5)"},
    // (titled with the creditor's short name, or its name)
    {"a creditor's own account moves only with that creditor's commitments",
     "SELECT C.SEQUENCIA FROM CONDIA_TCE C INNER JOIN CONPLA_TCE P ON P.BALCO = C.BALCO "
     "INNER JOIN DESPES E ON E.PKEMP = C.PKEMP INNER JOIN DESFOR F ON F.CODIF = E.CODIF "
     "WHERE C.BALCO STARTING WITH '2131101' AND SUBSTRING(C.BALCO FROM 8 FOR 2) BETWEEN '10' AND '98' "
     "AND P.TITCO <> COALESCE(F.NOM_FANT, F.NOME)"},
    {"no financial liability of the court journal ends owing less than nothing",
     "SELECT UG, BALCO, SUM(CREDI - DEBIT) FROM CONDIA_TCE WHERE BALCO STARTING WITH '21' GROUP BY UG, BALCO "
     "HAVING SUM(CREDI - DEBIT) < 0"},
    {"the budgetary accounts hold the budget, its changes and what was collected and committed",
     "SELECT T.EMPRESA FROM TABEMPRESA T WHERE "
     "(SELECT COALESCE(SUM(DEBIT - CREDI), 0) FROM CONDIA_TCE WHERE UG = T.EMPRESA AND BALCO STARTING WITH "
     "'5221') <> (SELECT COALESCE(SUM(DOTAC), 0) FROM DESDIS WHERE EMPRESA = T.EMPRESA AND EXTRA = "
     "'N') "
     "  + (SELECT COALESCE(SUM(A.VALOR), 0) FROM DESALD A INNER JOIN DESDIS D ON D.FICHA = A.FICHA WHERE "
     "D.EMPRESA = T.EMPRESA) "
     "OR (SELECT COALESCE(SUM(CREDI - DEBIT), 0) FROM CONDIA_TCE WHERE UG = T.EMPRESA AND BALCO = "
     "'621200000') "
     "<> (SELECT COALESCE(SUM(R.VAREC), 0) FROM RECEIT R INNER JOIN RECDIS D ON D.FICHA = R.FICHA WHERE "
     "D.EMPRESA = T.EMPRESA AND D.EXTRA = 'N') "
     "OR (SELECT COALESCE(SUM(CREDI - DEBIT), 0) FROM CONDIA WHERE EMPRESA = T.EMPRESA AND BALCO = '163101') "
     "<> (SELECT COALESCE(SUM(E.VADEM), 0) FROM DESPES E INNER JOIN DESDIS D ON D.FICHA = E.FICHA WHERE "
     "D.EMPRESA = T.EMPRESA AND D.EXTRA = 'N')"},
    // The budget as an auditor reads it.
    {"the budget law fixes the expense it forecasts (the contingency reserve takes the rest)",
     "SELECT (SELECT SUM(TOTOR) FROM RECORC), (SELECT SUM(DOTAC) FROM DESORC) FROM RDB$DATABASE "
     "WHERE (SELECT SUM(TOTOR) FROM RECORC) <> (SELECT SUM(DOTAC) FROM DESORC) "
     "OR (SELECT SUM(DOTAC) FROM DESORC) <> (SELECT SUM(DOTAC) FROM DESDIS WHERE EXTRA = 'N') "
     "OR NOT EXISTS (SELECT 1 FROM DESDIS WHERE CATEC = '9.9.99.99.00' AND FUNCAO = '99' AND "
     "SUBFUNCAO = '999' AND DOTAC > 0)"},
    {"the contingency reserve is never committed",
     "SELECT E.PKEMP FROM DESPES E INNER JOIN DESDIS D ON D.FICHA = E.FICHA WHERE D.CATEC = '9.9.99.99.00'"},
    {"a supplement by annulment (resource 1) has its annulled appropriations in its decree",
     "SELECT D.DECRETO, SUM(D.VALOR) FROM DESALD D WHERE D.VALOR > 0 AND D.IE = 1 GROUP BY D.DECRETO "
     "HAVING SUM(D.VALOR) > (SELECT COALESCE(SUM(-A.VALOR), 0) FROM DESALD A WHERE A.DECRETO = D.DECRETO "
     "AND A.VALOR < 0)"},
    {"an increase of an item opened without appropriation is a special or extraordinary credit",
     "SELECT D.NLANC FROM DESALD D INNER JOIN DESDIS F ON F.FICHA = D.FICHA WHERE D.VALOR > 0 AND "
     "F.DOTAC = 0 AND SUBSTRING(D.TIPO_MS FROM 1 FOR 2) NOT IN ('05', '06', '07', '08', '11')"},
    {"supplementary, special and extraordinary credits and cancellations on their own accounts",
     "SELECT D.NLANC, D.TIPO_MS FROM DESALD D WHERE NOT EXISTS (SELECT 1 FROM CONDIA_TCE C WHERE "
     "C.DESALD = D.NLANC AND C.BALCO = CASE WHEN D.VALOR < 0 THEN '522190100' "
     "WHEN SUBSTRING(D.TIPO_MS FROM 1 FOR 2) IN ('05', '06', '07', '08') THEN '522120200' "
     "WHEN SUBSTRING(D.TIPO_MS FROM 1 FOR 2) = '11' THEN '522120300' ELSE '522120100' END "
     "AND ((D.VALOR < 0 AND C.CREDI = -D.VALOR) OR (D.VALOR > 0 AND C.DEBIT = D.VALOR))) "
     "OR EXISTS (SELECT 1 FROM CONDIA_TCE C WHERE C.DESALD = D.NLANC AND C.BALCO STARTING WITH '5221' "
     "AND C.BALCO <> CASE WHEN D.VALOR < 0 THEN '522190100' "
     "WHEN SUBSTRING(D.TIPO_MS FROM 1 FOR 2) IN ('05', '06', '07', '08') THEN '522120200' "
     "WHEN SUBSTRING(D.TIPO_MS FROM 1 FOR 2) = '11' THEN '522120300' ELSE '522120100' END)"},
    {"every annulment of a commitment of the year is typed DA",
     "SELECT E.PKEMP, E.TPEM, E.DATAE FROM DESPES E INNER JOIN DESDIS D ON D.FICHA = E.FICHA "
     "WHERE E.VADEM < 0 AND D.EXTRA = 'N' AND E.TPEM <> 'DA'"},
    {"an invoice is dated on or before the payment order paired with it",
     "SELECT F.PKEMP, F.NUMSUB, F.DTLAN, E.ORDPG, E.DATAE FROM NOTA F "
     "INNER JOIN SUBORD S ON S.PKEMP = F.PKEMP AND S.NUMSUB = F.NUMSUB "
     "INNER JOIN ORDPAG E ON E.ORDPG = S.ORDPG WHERE F.DTLAN > E.DATAE"},
    {"a first payment of a liquidation takes the liquidation's number",
     "SELECT S.PKEMP, S.NUMSUB, S.NUMLIQ FROM DESSUB S WHERE S.VAPAG > 0 AND S.NUMSUB <> S.NUMLIQ AND "
     "NOT EXISTS (SELECT 1 FROM DESSUB P WHERE P.PKEMP = S.PKEMP AND P.NUMSUB = S.NUMLIQ) "
     "UNION ALL SELECT S.PKEMP, S.NUMSUB, S.NUMLIQ FROM DESSUB S WHERE S.NUMSUB <> S.NUMLIQ AND EXISTS "
     "(SELECT 1 FROM VIEWLIQ V WHERE V.PKEMP = S.PKEMP AND V.NUMSUB = S.NUMSUB)"},
    {"a reservation never stays open for what its commitment annulled",
     "SELECT R.FICHA, SUM(R.VALOR) FROM RESERVA R GROUP BY R.FICHA HAVING SUM(R.VALOR) <> "
     "(SELECT COALESCE(SUM(E.VADEM), 0) FROM DESPES E WHERE E.RESERVA IS NOT NULL AND E.FICHA = R.FICHA) + "
     "(SELECT COALESCE(SUM(A.VADEM), 0) FROM DESPES A INNER JOIN DESPES E ON E.PKEMP = A.PKEMPA "
     "WHERE E.RESERVA IS NOT NULL AND E.FICHA = R.FICHA)"},
    {"commitments name existing creditors, contracts, bids and works",
     "SELECT E.PKEMP FROM DESPES E WHERE NOT EXISTS (SELECT 1 FROM DESFOR F WHERE F.CODIF = E.CODIF) "
     "OR (E.CONTRATO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM CONTRATOS K WHERE K.CODIGO = E.CONTRATO)) "
     "OR (E.NUMLIC IS NOT NULL AND NOT EXISTS (SELECT 1 FROM CADLICITACAO L WHERE L.NLICITACAO = E.NUMLIC)) "
     "OR (E.CODOBRA IS NOT NULL AND NOT EXISTS (SELECT 1 FROM CADOBRA W WHERE W.SEQUENCIAL = E.CODOBRA)) "
     "OR (E.PROCLIC IS NOT NULL AND E.PROCLIC NOT SIMILAR TO '[0-9]{6}/[0-9]{2}')"},
    {"items and revenue use six-digit sources and dotted revenue codes",
     "SELECT FICHA FROM DESDIS WHERE FONRO NOT SIMILAR TO '[0-9]{6}' OR FONGRUPO || FONCODIGO || VINGRUPO <> "
     "FONRO "
     "UNION ALL SELECT FICHA FROM RECDIS WHERE EXTRA = 'N' AND CODRE NOT SIMILAR TO "
     "'[0-9]{4}.[0-9]{2}.[0-9]{2}.[0-9]{2}' "
     "UNION ALL SELECT FICHA FROM RECDIS R WHERE EXTRA = 'S' AND NOT EXISTS "
     "(SELECT 1 FROM EXTRA X WHERE X.EXTRA = R.FICHA_EXTRA AND X.EMPRESA = R.EMPRESA) "
     "UNION ALL SELECT FICHA FROM DESDIS D WHERE EXTRA = 'S' AND NOT EXISTS "
     "(SELECT 1 FROM EXTRA X WHERE X.EXTRA = D.FICHA_EXTRA AND X.EMPRESA = D.EMPRESA)"},
};

// The test parameter is the generator's scale, and tests with the same scale share one database.
// That saves a generation per test, but it requires the tests to do nothing except read: a row
// written by one would be seen by the next, whatever order they run in.
class DemoConsistencyTest : public ::testing::TestWithParam<int> {
  protected:
    // The map is a static inside a function, so it is created on first use and lives until the
    // program ends. GoogleTest builds a new fixture object for each test, so a plain member would
    // lose the databases between tests.
    static std::map<int, std::unique_ptr<TempDatabase>>& databases() {
        static std::map<int, std::unique_ptr<TempDatabase>> dbs;
        return dbs;
    }
    db::Connection& conn() {
        // For a scale not seen before, operator[] inserts an empty pointer, and the reference lets
        // the next line fill that same slot. If generation throws, the slot stays empty and the
        // next test with this scale tries again.
        auto& db = databases()[GetParam()];
        if (!db) db = generate(GetParam());
        return db->connection();
    }
};

// Runs the whole list of checks against one scale. Each query selects the records that break its
// rule, so an empty result means that the rule holds.
TEST_P(DemoConsistencyTest, SumsAndReferencesHold) {
    db::Connection& c = conn();
    // The result is compared with an empty string instead of a count, so a failure prints up to
    // ten offending rows beside the name of the rule. EXPECT_EQ lets the remaining rules run after
    // a failure, which shows whether one wrong record upsets several of them.
    for (const auto& [what, sql] : kConsistency) EXPECT_EQ(rows(c, QString::fromUtf8(sql), 10), "") << what;
}

// The data exercises what the export reads: every kind of commitment and annulment, retentions,
// split payments, every account kind, and the send register behind the closed journal.
TEST_P(DemoConsistencyTest, CoversEveryKindOfRecord) {
    // This is the counterpart of the consistency test. Those queries look for bad rows and would
    // also come back empty from an empty table, so here each kind of record has to be present for
    // their success to mean something.
    db::Connection& c = conn();
    const std::pair<const char*, const char*> present[] = {
        {"ordinary commitment", "SELECT COUNT(*) FROM DESPES WHERE TPEM = 'OR' AND PKEMPA IS NULL"},
        {"global commitment on a contract",
         "SELECT COUNT(*) FROM DESPES WHERE TPEM = 'GL' AND CONTRATO IS NOT NULL"},
        {"estimated commitment", "SELECT COUNT(*) FROM DESPES WHERE TPEM = 'ES' AND PKEMPA IS NULL"},
        {"extra-budget payment", "SELECT COUNT(*) FROM DESPES WHERE TPEM = 'EX'"},
        {"commitment annulled in full", "SELECT COUNT(*) FROM DESPES WHERE TPEM = 'DA' AND VADEM < 0"},
        {"estimated balance annulled",
         "SELECT COUNT(*) FROM DESPES A INNER JOIN DESPES E ON E.PKEMP = A.PKEMPA "
         "WHERE E.TPEM = 'ES' AND A.TPEM = 'DA' AND A.VADEM < 0"},
        {"reinforcement", "SELECT COUNT(*) FROM DESPES WHERE REFORCO = 'S' AND VADEM > 0"},
        {"carried-over commitment",
         "SELECT COUNT(*) FROM DESPES E INNER JOIN DESDIS D ON D.FICHA = E.FICHA "
         "WHERE E.TPEM = 'RP' AND D.BALCO LIKE '3211%' AND D.FICHA BETWEEN 8000 AND 8999"},
        {"liquidation annulment", "SELECT COUNT(*) FROM VIEWLIQ WHERE VADEM < 0 AND NUMSUBA IS NOT NULL"},
        {"payment annulment", "SELECT COUNT(*) FROM DESSUB WHERE VAPAG < 0 AND NUMSUBA IS NOT NULL"},
        {"annulling payment order", "SELECT COUNT(*) FROM ORDPAG WHERE VALOR + DESCO < 0"},
        {"revenue reversal", "SELECT COUNT(*) FROM RECEIT WHERE VAREC < 0 AND NLANC_ANULA IS NOT NULL"},
        {"retention", "SELECT COUNT(*) FROM RATEIO_PAGAMENTO WHERE CHEQN = 'DESCONTO'"},
        {"payroll consignation paid to its creditor",
         "SELECT COUNT(*) FROM DESPES E INNER JOIN DESDIS D ON D.FICHA = E.FICHA INNER JOIN EXTRA X ON "
         "X.EXTRA = D.FICHA_EXTRA AND X.EMPRESA = D.EMPRESA WHERE E.TPEM = 'EX' AND X.BALCO = '323104'"},
        {"creditor's own account", "SELECT COUNT(*) FROM CONDIA_TCE WHERE BALCO = '213110110'"},
        {"payment split over two accounts",
         "SELECT COUNT(*) FROM (SELECT ORDPG FROM RATEIO_PAGAMENTO WHERE CHEQN <> 'DESCONTO' GROUP BY ORDPG "
         "HAVING COUNT(DISTINCT CONTA) > 1)"},
        {"invoice", "SELECT COUNT(*) FROM NOTA"},
        {"transfer between accounts", "SELECT COUNT(*) FROM TRANSFERENCIA"},
        {"transfer between entities",
         "SELECT COUNT(*) FROM TRANSFENTIDADE T INNER JOIN RECEIT R "
         "ON R.TRANSFENTIDADE = T.TRANSFENTIDADE"},
        {"budget supplement and reduction", "SELECT MIN(SIGN(VALOR)) * MAX(SIGN(VALOR)) * -1 FROM DESALD"},
        {"change of the plan",
         "SELECT COUNT(*) FROM PPA_ACOES A INNER JOIN PPA_CADASTRO L ON L.CODLEI = A.CODLEI "
         "WHERE L.TIPO_LANC = 'AL'"},
        {"homologated bid with a winner",
         "SELECT COUNT(*) FROM CADLIC L INNER JOIN CADPRO_FINAL F ON F.NUMLIC = L.NUMLIC "
         "WHERE L.DTHOM IS NOT NULL AND F.SUBEM = '1'"},
        {"contract amendment", "SELECT COUNT(*) FROM CONTRATOSADITAMENTO"},
        {"work with inspector",
         "SELECT COUNT(*) FROM CADOBRA O INNER JOIN CADOBRAFISCAL F ON F.NUMOBRA = O.SEQUENCIAL"},
        {"journal opening entries", "SELECT COUNT(*) FROM CONDIA_TCE WHERE CHAVE IS NULL AND EVENTO IS NULL"},
    };
    // Every query has to give a number above zero, and a NULL result converts to 0 and fails. The
    // supplement and reduction query shows why the sign matters: with both kinds present it gives
    // -1 * 1 * -1 = 1, with increases alone 1 * 1 * -1 = -1, and with no rows NULL.
    for (const auto& [what, sql] : present)
        EXPECT_GT(c.scalar(QString::fromUtf8(sql)).toLongLong(), 0) << what;

    // Comparing the full list asks for each of the five classes and also rules out a sixth.
    // Accounts with no class are filtered out, because the fault test expects the pension
    // institute to have one.
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT LIST(DISTINCT CLASSPI, ',') FROM DESCON WHERE CLASSPI IS NOT NULL"))
            .toString(),
        QStringLiteral("1,2,3,4,5"));
    // Journal closed through November; sends up to October for every entity.
    for (int e = 1; e <= 4; ++e) {
        // The closing date is tested for each entity by itself, so one entity closed in another
        // month cannot hide behind the others.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = ?"), {e}).toDate(),
                  QDate(2025, 11, 30));
        // LIST promises no order of its own, so the inner query sorts the months first. The exact
        // string then fails on a gap, on a month sent twice and on a send after October.
        EXPECT_EQ(
            c.scalar(QStringLiteral("SELECT LIST(MES, ',') FROM (SELECT MES FROM TCE_ENVIO WHERE EMPRESA = ? "
                                    "AND ANO = 2025 ORDER BY MES)"),
                     {e})
                .toString(),
            QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    }
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COD_MUNIC FROM CADCLI")).toInt(), 9047);
}

// Both tests of the fixture run at scale 1 and at scale 3, so a rule that holds only for the
// smallest data set is noticed. The smaller scale is also the one the unparameterised tests use.
INSTANTIATE_TEST_SUITE_P(Scales, DemoConsistencyTest, ::testing::Values(1, 3), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in such a name, and the names must
    // differ within the suite. The parameter 3 gives Scale3, which can then be used in a test
    // filter.
    return QStringLiteral("Scale%1").arg(info.param).toStdString();
});

// Fixture for the tests that need only one scale. They share a single 2025 database and must leave
// its contents unchanged, since the comparison with a second run and the one with the previous
// year both read it as freshly generated.
class DemoTest : public ::testing::Test {
  protected:
    static TempDatabase& current() {
        // Built by the first test that asks for it and kept until the program ends, so the
        // returned reference stays valid for every test of the fixture.
        static std::unique_ptr<TempDatabase> db = generate(1);
        return *db;
    }
};

// The faults sit in the pension institute only: its controller's and treasurer's CPFs fail the
// check digits, it has no court unit code, an account without classification, a unit without an
// expense authoriser, carried-over commitments without their earlier unit and reinforcements of
// commitments; every other entity is clean.
TEST_F(DemoTest, FaultsSitInThePensionInstituteOnly) {
    db::Connection& c = current().connection();
    // An entity enters the map only when one of its numbers fails, since ++ starts a new key from
    // 0. Comparing the whole map later therefore tests two things at once: how many failures the
    // institute has, and that no other entity has an entry.
    std::map<int, int> badCpf;
    for (const QVariantList& r : c.queryAll(QStringLiteral("SELECT EMPRESA, CPF FROM RESPONSAVEIS")))
        if (!validCpf(r[1].toString())) ++badCpf[r[0].toInt()];
    // Column 0 is the entity and the remaining six are CPFs, which is why the inner loop starts at
    // 1. An empty or NULL CPF does not pass validCpf and is counted as a failure too.
    for (const QVariantList& r :
         c.queryAll(QStringLiteral("SELECT EMPRESA, CPF_AUTORID, CPF_CONT, CPF_TESOU, CPF_ORDENA, "
                                   "CPF_GESTOR, CPF_FINAN FROM TABEMPRESA")))
        for (int i = 1; i < r.size(); ++i)
            if (!validCpf(r[i].toString())) ++badCpf[r[0].toInt()];
    // The 2 counts failing cells over both tables, not distinct people. The same wrong number
    // stored in a second column would raise it to 3.
    EXPECT_EQ(badCpf, (std::map<int, int>{{4, 2}}));
    // Creditors of type 02 are identified by a CPF in INSMF, and these have to pass the check
    // digits whichever entity deals with them. The two wrong numbers thus stay confined to the
    // entity's own officers.
    for (const QVariantList& r : c.queryAll(QStringLiteral("SELECT INSMF FROM DESFOR WHERE CODTIP = '02'")))
        EXPECT_TRUE(validCpf(r[0].toString())) << r[0].toString().toStdString();

    // There is no DISTINCT here, so the result is 4 only if exactly one row lacks either code. A
    // second entity without a code would lengthen the list and fail the comparison.
    EXPECT_EQ(
        c.scalar(QStringLiteral(
                     "SELECT LIST(EMPRESA) FROM TABEMPRESA WHERE COD_UNID IS NULL OR CODAUDESP IS NULL"))
            .toString(),
        QStringLiteral("4"));
    // DISTINCT reduces the accounts to their entities, so the test fixes where unclassified
    // accounts may occur and leaves their number open. The next three queries work in the same
    // way.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT LIST(DISTINCT EMPRESA) FROM DESCON WHERE CLASSPI IS NULL"))
                  .toString(),
              QStringLiteral("4"));
    // A unit is identified by PODER, ORGAO and UNIDADE together, and an authoriser has to match
    // all three. Only budget items are considered, so extra-budget items cannot put another entity
    // on the list.
    EXPECT_EQ(c.scalar(QStringLiteral(
                           "SELECT LIST(DISTINCT D.EMPRESA) FROM DESDIS D WHERE D.EXTRA = 'N' AND NOT EXISTS "
                           "(SELECT 1 FROM TABAUTORIZADOR A WHERE A.PODER = D.PODER AND A.ORGAO = D.ORGAO "
                           "AND A.UNIDADE = D.UNIDADE)"))
                  .toString(),
              QStringLiteral("4"));
    // One failed condition is enough to list a commitment: no CODLO_ANT, a CFPRO_ANT shorter than
    // 21 characters or a CATEC_ANT shorter than 12. In SQL the length of NULL is NULL and such a
    // comparison is not true, so a NULL in either of the last two does not list the row by itself.
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT LIST(DISTINCT D.EMPRESA) FROM DESPES E INNER JOIN DESDIS D ON "
                                "D.FICHA = E.FICHA WHERE D.BALCO LIKE '3211%' AND (E.CODLO_ANT IS NULL OR "
                                "CHAR_LENGTH(E.CFPRO_ANT) < 21 OR CHAR_LENGTH(E.CATEC_ANT) < 12)"))
            .toString(),
        QStringLiteral("4"));
    // Reinforcements with a value of zero are ignored. The coverage test asks for at least one
    // above zero, and this one says whose it has to be.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT LIST(DISTINCT D.EMPRESA) FROM DESPES E INNER JOIN DESDIS D ON "
                                      "D.FICHA = E.FICHA WHERE E.REFORCO = 'S' AND E.VADEM <> 0"))
                  .toString(),
              QStringLiteral("4"));
}

// Each procedure of the reports returns rows on the demo data, computed from its movements.
TEST_F(DemoTest, EveryProcedureReturnsRows) {
    db::Connection& c = current().connection();
    // Most of these filters ask for amounts other than zero, because a procedure that returned its
    // rows with nothing added up would satisfy a bare row count. The last call needs no demo data:
    // it takes the digits out of 'OP 12/2025' and expects 122025.
    const char* calls[] = {
        "SELECT COUNT(*) FROM RECEITA_NIVEL('01.06.2025', '30.06.2025') WHERE MES <> 0 AND NOME1 IS NOT NULL "
        "AND NOME7 IS NOT NULL",
        "SELECT COUNT(*) FROM DESPESA_NIVEL('01.06.2025', '30.06.2025') WHERE LIQMES <> 0 AND PAGOMES <> 0",
        "SELECT COUNT(*) FROM CALCULA_SITUACAO('30.06.2025') WHERE VAPAG > 0",
        "SELECT COUNT(*) FROM CALCULA_APAGAR('31.12.2025') WHERE PROCESSADO > 0",
        "SELECT COUNT(*) FROM CALCULA_APAGAR('31.12.2025') WHERE NPROCESSADO > 0",
        "SELECT COUNT(*) FROM CONCILIA('30.06.2025') WHERE SALDOBANCO > 0",
        "SELECT COUNT(*) FROM SAUDE_MS('01.01.2025', '30.06.2025') WHERE GRUPO = 2 AND ATUAL > 0",
        "SELECT COUNT(*) FROM ENSINO_MS('01.01.2025', '30.06.2025') WHERE GRUPO = 2 AND ATUAL > 0",
        "SELECT COUNT(*) FROM FUNDEF_MS('01.01.2025', '30.06.2025') WHERE CODIGO = '2' AND ATUAL > 0",
        "SELECT COUNT(*) FROM FUNDEF_MS('01.01.2025', '30.06.2025') WHERE GRUPO = 1 AND CODIGO = '1' AND "
        "ATUAL > 0",
        "SELECT COUNT(*) FROM RAZAO_EXTRA(NULL, NULL, '01.06.2025', '30.06.2025') WHERE CREDI > 0 AND DEBIT "
        "> 0",
        "SELECT COUNT(*) FROM PPA_LISTA_ACOES('A', '31.12.2025')",
        "SELECT COUNT(*) FROM VIEWVAPAG WHERE VAPAG < 0",
        "SELECT COUNT(*) FROM PEGA_NUMERO('OP 12/2025') WHERE NUMERO = '122025'",
    };
    // The statement itself is the failure message, which is enough to repeat the call by hand. A
    // failing call does not stop the ones after it, unless it throws.
    for (const char* sql : calls) EXPECT_GT(c.scalar(QString::fromUtf8(sql)).toLongLong(), 0) << sql;
    // The plan with its change in force has more resources than the plan as approved.
    EXPECT_GT(c.scalar(QStringLiteral("SELECT SUM(ANO4_FINAL) FROM PPA_LISTA_ACOES('A', '31.12.2025')"))
                  .value<db::Decimal>(),
              c.scalar(QStringLiteral("SELECT SUM(ANO4_FINAL) FROM PPA_LISTA_ACOES('N', '31.12.2025')"))
                  .value<db::Decimal>());
}

// The previous year's file ends where this year's begins: December balances are the opening
// balances per account and source, and what was left unpaid is carried over.
TEST_F(DemoTest, PreviousYearEndsWhereThisYearBegins) {
    // The scale has to equal that of current(), since accounts and commitments are compared row by
    // row and not just in total. The last argument turns chained off, unlike in the 2025 database.
    auto before = generate(1, 2024, false);
    db::Connection& prev = before->connection();
    db::Connection& c = current().connection();
    // Both sides are sorted by account because the comparison is on the text of the whole result.
    // It fails on a different balance and also on an account that exists in only one of the two
    // years.
    EXPECT_EQ(rows(prev, "SELECT CONTA, SALDO FROM DESCON ORDER BY CONTA"),
              rows(c, "SELECT CONTA, SALDOINICIAL FROM DESCON ORDER BY CONTA"));
    // The closing balance by source is added up from the bank ledger, whose SALDO ANTERIOR rows
    // carry the opening amount, so the sum is a balance and not just the year's change. The three
    // parts of the source are joined to match FONTEREC. A source whose movements cancel out still
    // gives a row with zero, and the new year needs that row as well.
    EXPECT_EQ(
        rows(prev,
             "SELECT D.CONTA, D.FONGRUPO || D.FONCODIGO || D.VINGRUPO, SUM(O.CREDI - O.DEBIT) FROM ORDCAI O "
             "INNER JOIN DESCON_DETALHE D ON D.CONTAD = O.CONTAD GROUP BY 1, 2 ORDER BY 1, 2"),
        rows(c, "SELECT CONTA, FONTEREC, SALDOINICIAL FROM KAVRO_DESCON_FR ORDER BY 1, 2"));
    // Unpaid commitments of 2024 (per entity and number) are the carried-over commitments of 2025.
    EXPECT_EQ(
        rows(prev,
             "SELECT D.EMPRESA, S.NEMPG, S.VADEM - S.VAPAG FROM CALCULA_SITUACAO('31.12.2024') S "
             "INNER JOIN DESDIS D ON D.FICHA = S.FICHA WHERE D.EXTRA = 'N' AND S.VADEM > S.VAPAG ORDER BY 1, "
             "2"),
        rows(c,
             "SELECT D.EMPRESA, E.NEMPG, E.VADEM FROM DESPES E INNER JOIN DESDIS D ON D.FICHA = E.FICHA "
             "WHERE E.TPEM = 'RP' AND E.PKEMPA IS NULL AND E.ANO_RESTO = '2024' ORDER BY 1, 2"));
    // For the four entities this is 4 * 12 = 48 sends, a full year, where the 2025 database stops
    // after ten months.
    EXPECT_EQ(prev.scalar(QStringLiteral("SELECT COUNT(*) FROM TCE_ENVIO WHERE ANO = 2024")).toInt(), 48);
    EXPECT_EQ(prev.scalar(QStringLiteral("SELECT MAX(TRAVA) FROM TABEMPRESA")).toDate(), QDate(2024, 12, 31));
}

// Two runs with the same year and scale give the same contents in every table.
TEST_F(DemoTest, GenerationIsDeterministic) {
    // A second database is generated in the same process, so anything the generator carried over
    // from one run to the next would show up as a difference, as would a value taken from the
    // clock or from an unseeded random source.
    auto again = generate(1);
    db::Connection& a = current().connection();
    db::Connection& b = again->connection();
    // The tables come from Firebird's own catalogue, so a table added to the schema is compared
    // without a change here. The filter keeps user relations and drops views, which have a
    // definition in RDB$VIEW_BLR and only repeat table data.
    const auto tables =
        a.queryAll(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = "
                                  "0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    // Without this guard an empty or very short list would let the loop below succeed after
    // comparing almost nothing.
    ASSERT_GT(tables.size(), 100u);
    int compared = 0;
    for (const QVariantList& t : tables) {
        const QString table = t[0].toString();
        QStringList columns;
        // The columns are read from the catalogue too, in their declared order. Field type 261 is
        // Firebird's BLOB, and such columns are left out of both the selection and the sorting.
        for (const QVariantList& col : a.queryAll(
                 QStringLiteral(
                     "SELECT TRIM(R.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS R INNER JOIN RDB$FIELDS F "
                     "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? "
                     "AND F.RDB$FIELD_TYPE <> 261 ORDER BY R.RDB$FIELD_POSITION"),
                 {table}))
            columns << col[0].toString();
        // Sorting by the position of every selected column, 1,2,3 for a table with three, makes
        // the order depend on contents alone. Rows that still tie are equal in all compared
        // columns, so their relative order cannot cause a difference, and no knowledge of primary
        // keys is needed.
        QStringList order;
        for (int i = 1; i <= columns.size(); ++i) order << QString::number(i);
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(u','), table, order.join(u','));
        const auto ra = a.queryAll(sql), rb = b.queryAll(sql);
        // This has to stop the test on a mismatch, because the loop below indexes both results
        // with the same i.
        ASSERT_EQ(ra.size(), rb.size()) << table.toStdString();
        for (std::size_t i = 0; i < ra.size(); ++i) {
            QStringList ca, cb;
            for (const QVariant& v : ra[i]) ca << text(v);
            for (const QVariant& v : rb[i]) cb << text(v);
            // Stops at the first difference, since one shifted value could otherwise report
            // thousands of rows. The row number printed is the position in the sorted result, not
            // a key of the table.
            ASSERT_EQ(ca, cb) << table.toStdString() << " row " << i;
        }
        // Looking at one side is enough, as both sizes are known to be equal by now.
        compared += ra.empty() ? 0 : 1;
    }
    // Two empty tables are equal as well, so this asks that more than a hundred of the compared
    // tables really held rows.
    EXPECT_GT(compared, 100);
}

// A scale the generator cannot make is refused with a message that names it and the range, before
// a row is written; the scales it can make are accepted.
TEST(DemoScaleTest, ScalesItCannotMakeAreRefusedBeforeAnythingIsWritten) {
    // The values lie on both sides of the range: zero and a negative number below it, the first
    // number past the maximum, and one far beyond. The 1000 also means that kMaxScale has to stay
    // below that figure.
    for (const int scale : {0, -3, demo::kMaxScale + 1, 1000}) {
        SCOPED_TRACE(scale);
        // Each scale gets a new database, so the row counts at the end speak for this refusal
        // alone.
        auto db = TempDatabase::withSchema();
        // Construction stands outside the try block, so the constructor has to accept the bad
        // scale and the refusal has to come from run().
        demo::DemoGenerator generator(db->connection(), {2025, scale, true});
        try {
            generator.run();
            // Reached only if run() returns normally. The failure is recorded without leaving the
            // loop, so the row counts and the remaining scales are still checked. An exception of
            // another type is not caught here and fails the test.
            ADD_FAILURE() << "generated";
        } catch (const demo::OptionsError& e) {
            const QString m = QString::fromUtf8(e.what());
            EXPECT_TRUE(m.contains(QString::number(scale))) << e.what();
            EXPECT_TRUE(m.contains(QString::number(demo::kMaxScale))) << e.what();
        }
        // The two tables stand for the rest: the municipality's own record and the budget items.
        // Both have to be empty after the refusal, which shows that the options were judged before
        // these were filled.
        EXPECT_EQ(db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM CADCLI")).toInt(), 0);
        EXPECT_EQ(db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM DESDIS")).toInt(), 0);
    }
    // The accepted scales go through optionsProblem alone, where an empty text means no objection.
    // This tests the upper limit itself without the cost of generating data of that size.
    for (const int scale : {1, 80, demo::kMaxScale})
        EXPECT_TRUE(demo::optionsProblem({2025, scale, true}).isEmpty()) << scale;
}

// From scale 210 on the budget items outgrow the numbers below the extra-budget items' (901): the
// numbering of every item kind still holds there (simulated without writing; the benchmarks make
// the largest scale whole).
TEST(DemoScaleTest, ItemNumberingHoldsWhereBudgetItemsPassTheExtraItems) {
    auto db = TempDatabase::withSchema();
    demo::Options o{2025, 210, false};
    // With dryRun set, run() still goes through the generation and counts rows by table but writes
    // none, as the last two checks confirm. That makes a scale of 210 affordable in a unit test.
    o.dryRun = true;
    demo::DemoGenerator generator(db->connection(), o);
    // Finishing without an exception is the whole test of the numbering here, as there are no
    // written rows to inspect for duplicate item numbers.
    EXPECT_NO_THROW(generator.run());
    // Makes sure that the scale is large enough for the case in question: with 900 items or fewer
    // the run could succeed without the budget items ever reaching 901.
    EXPECT_GT(generator.rowCounts().at(QStringLiteral("DESDIS")), 900);
    EXPECT_EQ(db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM DESDIS")).toInt(), 0);
}

}  // namespace
