/*
 * Builds the SQL, the datasets and the page layouts of five printed statements: yearly averages
 * per budget sheet, expense by element, availability per vínculo, and the bimester figures for
 * revenue and for expense. Free functions turn the period, entity and vínculo into query text, so
 * the form classes hold layout and dataset wiring but little SQL. A run enters through roda, which
 * stores the context; the form's print method then builds the report definition, opens its
 * datasets and calls Imprime. Secondary queries reach the main dataset as lookup fields matched by
 * key, which is why they are opened before it. Guards close the datasets when the print method
 * ends, also on an exception.
 */
#include "reports/demonstrativos.h"

#include "common/message_dialog.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "reports/elementos_relatorio.h"
#include "reports/registro_subanexo.h"

#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

namespace {

// An empty, blank or "0" code stands for no entity. Every query builder here tests through this
// function, so the "0" that TFrmDemonstrativo::CodEMP returns and an empty string both lead to SQL
// without an entity condition.
bool semEntidade(const QString& CodEMP) {
    return CodEMP.trimmed().isEmpty() || CodEMP.trimmed() == QLatin1String("0");
}

// Callers put the result straight after "=" or inside a procedure's argument list without adding
// quotes, so it has to arrive as a complete SQL literal.
QString aspas(const QString& v) {
    return TextoSql(v);
}

}  // namespace

// ---- analytic sheets: average of the months projected to a year

namespace {

// Months from January to MesATU; the sum is multiplied by 12 before it is divided, so that a
// December run gives the yearly total and no cent is lost to the truncating division.
QString projecaoAnual(const QString& campo, const QString& MesATU) {
    // The floor of 1 keeps the divisor from being zero when MesATU is empty or not a number, since
    // toInt gives 0 then. With 300.00 accumulated up to March the expression is 300 * 12 / 3 =
    // 1200.00.
    const int n = std::max(1, MesATU.toInt());
    return QStringLiteral("round((sum(a.") + campo + QStringLiteral(") * 12.0000) / ") + QString::number(n) +
           QStringLiteral(", 2) as valor ");
}

// Both average queries give the alias b to the table that carries EMPRESA (DESDIS or RECDIS), and
// this fragment depends on that. The blanks at both ends let it stand between two other
// conditions.
QString condicaoMedia(const QString& CodEMP) {
    return semEntidade(CodEMP)
               ? QString()
               : QStringLiteral(" and b.empresa = ") + aspas(CodEMP.trimmed()) + QStringLiteral(" ");
}

}  // namespace

// The numbers in GROUP BY and ORDER BY are positions in the select list: 1 to 6 are the plain
// columns and the seventh is the projected sum. A column added before VALOR must be added to the
// grouping too. The year comes from a scalar subquery on CADCLI, so that table has to yield a
// single row.
QString SqlMediaFichaDespesa(const QString& MesATU, const QString& CodEMP) {
    return QStringLiteral("SELECT A.FICHA,B.CFPRO, B.CATEC, B.CODLO, C.NOME, B.EMPRESA, ") +
           projecaoAnual(QStringLiteral("VADEM"), MesATU) + QStringLiteral("FROM DESPES A ") +
           QStringLiteral("INNER JOIN DESDIS B ON B.FICHA = A.FICHA ") +
           QStringLiteral("INNER JOIN TABCATEC C ON C.CATEC = B.CATEC ") +
           QStringLiteral("WHERE B.EXTRA = 'N' ") + QStringLiteral("and extract(month from a.DATAE) <= '") +
           MesATU + QStringLiteral("' ") + condicaoMedia(CodEMP) +
           QStringLiteral("and extract(year from a.DATAE) = (select cadcli.mexer from cadcli) ") +
           QStringLiteral("GROUP BY 1,2,3,4,5,6 ORDER BY 1,2 ASC ");
}

// Has the same shape as the expense query, with four plain columns before the sum, hence the
// grouping by 1 to 4. The inner join on RECTAB drops sheets whose revenue code has no title there.
QString SqlMediaFichaReceita(const QString& MesATU, const QString& CodEMP) {
    return QStringLiteral("select a.ficha, b.codre, c.nomre, b.empresa, ") +
           projecaoAnual(QStringLiteral("varec"), MesATU) + QStringLiteral("from receit a ") +
           QStringLiteral("inner join recdis b on b.ficha = a.ficha ") +
           QStringLiteral("inner join rectab c on c.codre = b.codre ") +
           QStringLiteral("where b.extra = 'N' ") + QStringLiteral("and extract(month from a.dtlan) <= '") +
           MesATU + QStringLiteral("' ") +
           QStringLiteral("and extract(year from a.dtlan) = (select cadcli.mexer from cadcli) ") +
           condicaoMedia(CodEMP) + QStringLiteral("group by 1,2,3,4 order by 1,2 asc ");
}

// ---- expense by element

QString CondicaoDespElem(const QString& aliasVinculo, const QString& aliasFicha, const QString& G,
                         const QString& C, const QString& CodEMP) {
    // The code C counts only together with a group G: with G blank, C is ignored and at most the
    // entity is tested. The fragment brings its own WHERE, so the caller must place it after the
    // last join and before GROUP BY, and add no other WHERE.
    if (!G.trimmed().isEmpty()) {
        QString r = QStringLiteral(" WHERE ") + aliasVinculo + QStringLiteral(".VINGRUPO  = ") + aspas(G);
        // A group without a code selects all codes of that group. G = 001, C blank and entity 7
        // give a test on VINGRUPO followed by one on EMPRESA, with no VINCODIGO in between.
        if (!C.trimmed().isEmpty())
            r += QStringLiteral("  AND ") + aliasVinculo + QStringLiteral(".VINCODIGO = ") + aspas(C);
        if (!semEntidade(CodEMP))
            r += QStringLiteral(" AND ") + aliasFicha + QStringLiteral(".EMPRESA = ") +
                 aspas(CodEMP.trimmed());
        return r;
    }
    // Without a group the entity test is the first condition, so it needs WHERE here where the
    // branch above uses AND.
    if (!semEntidade(CodEMP))
        return QStringLiteral(" WHERE ") + aliasFicha + QStringLiteral(".EMPRESA = ") +
               aspas(CodEMP.trimmed());
    return {};
}

// Grouping by CATEC leaves one row per category code, which the lookup fields of CdsDespElem need
// to find a single amount. The vínculo is tested on the procedure's rows (Z), the entity on the
// budget sheet (B), because the condition takes one alias for each.
QString SqlDespElemApagar(const QString& DataFim, const QString& G, const QString& C, const QString& CodEMP) {
    return QStringLiteral(
               " SELECT Z.CATEC,         sum(Z.PROCESSADO) AS LIQAPAGAR,         sum(Z.NPROCESSADO) AS "
               "NLIQAPAGAR  FROM CALCULA_APAGAR('") +
           DataFim + QStringLiteral("') Z ") + QStringLiteral(" INNER JOIN DESDIS B ON B.FICHA = Z.FICHA ") +
           CondicaoDespElem(QStringLiteral("Z"), QStringLiteral("B"), G, C, CodEMP) +
           QStringLiteral(" GROUP BY Z.CATEC ");
}

// The full category code is rebuilt from its five parts joined by dots and matched against
// TABCATEC. All joins are inner, so a row whose category, group, modality or element has no title
// disappears from the amounts as well. In the result CODCATEC is the code and CATEC its name,
// while SqlDespElemApagar returns the code under the name CATEC.
QString SqlDespElem(const QString& DataFim, const QString& G, const QString& C, const QString& CodEMP) {
    return QStringLiteral(
               "SELECT X.CATEGORIA AS CODCATEGORIA, X.GRUPO AS CODGRUPO,        X.MODALIDADE AS "
               "CODMODALIDADE, X.ELEMENTO AS CODELEMENTO,        X.DESDOBRO AS CODDESDOBRO, A.CATEC AS "
               "CODCATEC,        A.NOME AS CATEC, B.NOME AS CATEGORIA, C.NOME AS GRUPO,        D.NOME AS "
               "MODALIDADE, E.NOME AS ELEMENTO,        sum(X.VADEM) AS VEMP, sum(X.VALIQ) AS VLIQ, "
               "sum(X.VAPAG) AS VAPG  FROM CALCULA_SITUACAO('") +
           DataFim + QStringLiteral("') X ") +
           QStringLiteral(
               " INNER JOIN TABCATEC      A  ON A.CATEC = "
               "X.CATEGORIA||'.'||X.GRUPO||'.'||X.MODALIDADE||'.'||X.ELEMENTO||'.'||X.DESDOBRO ") +
           QStringLiteral(" INNER JOIN TABCATEGORIA  B  ON B.CATEGORIA = X.CATEGORIA ") +
           QStringLiteral(" INNER JOIN TABGRUPO      C  ON C.GRUPO = X.GRUPO ") +
           QStringLiteral(" INNER JOIN TABMODALIDADE D  ON D.MODALIDADE = X.MODALIDADE ") +
           QStringLiteral(" INNER JOIN TABELEMENTO   E  ON E.ELEMENTO = X.ELEMENTO ") +
           QStringLiteral(" INNER JOIN DESDIS        F  ON F.FICHA = X.FICHA ") +
           CondicaoDespElem(QStringLiteral("X"), QStringLiteral("F"), G, C, CodEMP) +
           QStringLiteral(
               " GROUP BY X.CATEGORIA, X.GRUPO, X.MODALIDADE, X.ELEMENTO, X.DESDOBRO, A.CATEC, A.NOME, "
               "B.NOME, C.NOME, D.NOME, E.NOME ");
}

// Follows the rule of CondicaoDespElem: without a group both titles stay empty even if C is
// filled, so the heading doesn't announce a code that the query ignored. The report hides a title
// line whose text is empty.
TitulosVinculo TitulosDespElem(const QString& G, const QString& C, const QString& nomeG,
                               const QString& nomeC) {
    TitulosVinculo t;
    if (G.trimmed().isEmpty()) return t;
    t.Tit3 = QStringLiteral("GRUPO : ") + G + QStringLiteral(" - ") + nomeG;
    if (!C.trimmed().isEmpty()) t.Tit4 = QStringLiteral("CODIGO : ") + C + QStringLiteral(" - ") + nomeC;
    return t;
}

// ---- availability per vínculo

QDate FimDoMesDisponivel(int mes, const QString& exercicio) {
    // For months 1 to 11 the date is the first of the following month minus one day, which takes
    // care of leap years: 2 in 2024 gives 1 March minus a day, 29 February 2024.
    const int ano = exercicio.toInt();
    // December is handled apart because the formula below would ask for month 13, which is an
    // invalid QDate.
    if (mes > 11) return QDate(ano, 12, 31);
    // Zero and negative months are raised to 0, which yields 1 January minus a day: 31 December of
    // the year before the fiscal year.
    return QDate(ano, std::max(mes, 0) + 1, 1).addDays(-1);
}

// Day, month and year joined by dots is the form in which the availability queries receive their
// limit; they put the quotes around it themselves.
QString DataComPontos(const QDate& data) {
    return data.toString(QStringLiteral("dd.MM.yyyy"));
}

// The result is a dataset filter, not a piece of SQL, so it has no table alias and no leading AND
// or WHERE. Group and code are tested independently here: a code without a group gives a filter on
// VINCODIGO alone, and two blanks give an empty string, which the caller takes as no filter.
QString FiltroVinculo(const QString& G, const QString& C) {
    QStringList partes;
    if (!G.trimmed().isEmpty()) partes << QStringLiteral("VINGRUPO=") + aspas(G);
    if (!C.trimmed().isEmpty()) partes << QStringLiteral("VINCODIGO=") + aspas(C);
    return partes.join(QStringLiteral(" AND "));
}

// Supplies the master rows of the availability report, whether or not they have amounts. The order
// by group and then code is what lets the two nested report groups break once per value.
const QString SqlVinculosDisponivel = QStringLiteral(
    "SELECT DISTINCT VINCODIGO.VINGRUPO, VINCODIGO.VINCODIGO, VINCODIGO.VINCODIGONOME, "
    "VINGRUPO.VINGRUPONOME FROM VINCODIGO INNER JOIN VINGRUPO ON VINGRUPO.VINGRUPO = VINCODIGO.VINGRUPO "
    "ORDER BY VINCODIGO.VINGRUPO, VINCODIGO.VINCODIGO");

// Produces five queries that share the limit date T and the entity. The first four return one row
// per VINGRUPO and VINCODIGO, the key under which the lookups find them; the fifth lists the
// single accounts for the sub-report.
ConsultasDisponivel SqlDisponivel(const QString& T, const QString& CodEMP) {
    ConsultasDisponivel q;
    QString E =
        semEntidade(CodEMP) ? QString() : QStringLiteral("AND DESDIS.EMPRESA = ") + aspas(CodEMP.trimmed());
    q.Emp = QStringLiteral(
                "SELECT D.VINGRUPO,D.VINCODIGO,SUM(D.VADEM) EMP FROM DESPES D INNER JOIN DESDIS ON "
                "DESDIS.FICHA=D.FICHA WHERE DESDIS.EXTRA='N' AND D.DATAE<='") +
            T + QStringLiteral("' ") + E + QStringLiteral(" GROUP BY D.VINGRUPO,D.VINCODIGO");
    // A liquidation takes its vínculo from the commitment it belongs to, reached through PKEMP,
    // and so is summed under the same key as the committed amount.
    q.Liq =
        QStringLiteral(
            "SELECT DESPES.VINGRUPO,DESPES.VINCODIGO,SUM(D.VADEM) VALIQ FROM VIEWLIQ D INNER JOIN DESPES ON "
            "DESPES.PKEMP = D.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE DESDIS.EXTRA='N' "
            "AND D.DATAE<='") +
        T + QStringLiteral("' ") + E + QStringLiteral("GROUP BY DESPES.VINGRUPO,DESPES.VINCODIGO ");
    q.Pag = QStringLiteral(
                "SELECT D.VINGRUPO,D.VINCODIGO,SUM(D.VAPAG) VAPAG FROM VIEWVAPAG D INNER JOIN DESDIS ON "
                "DESDIS.FICHA=D.FICHA WHERE DESDIS.EXTRA='N' AND D.DTPAG<='") +
            T + QStringLiteral("' ") + E + QStringLiteral("GROUP BY D.VINGRUPO,D.VINCODIGO ");
    // From here on the queries join DESCON instead of DESDIS, so the entity condition must change
    // its table. Without an entity E is already empty and fits both cases.
    if (!semEntidade(CodEMP)) E = QStringLiteral("AND DESCON.EMPRESA = ") + aspas(CodEMP.trimmed());
    // The balance is credits minus debits of all entries up to T with no lower limit, so it is a
    // closing balance and not the movement of the month.
    q.Saldo =
        QStringLiteral(
            "SELECT DESCON.VINGRUPO,DESCON.VINCODIGO,SUM(D.CREDI)-SUM(D.DEBIT) SALDO FROM ORDCAI D INNER "
            "JOIN DESCON ON DESCON.CONTA=D.CONTA WHERE  D.DTLAN<='") +
        T + QStringLiteral("' ") + E + QStringLiteral("GROUP BY DESCON.VINGRUPO,DESCON.VINCODIGO ");

    // One select per balance-sheet account prefix; balances stay exact decimals.
    struct Conta {
        // Prefix matched against DESCON.BALCO with LIKE. It is also returned as COD, the field on
        // which the sub-report groups.
        const char* cod;
        // Heading of the prefix, read as UTF-8 because some of the texts have accents; the code
        // and the alias are plain ASCII and go through fromLatin1.
        const char* tit;
        // Alias of ORDCAI inside this select. It must match in the sum, the join and the date
        // condition, which is why all three take it from here.
        const char* alias;
    };
    // The loop below runs to a fixed 6, so a row added to this table needs the limit changed as
    // well.
    static const Conta contas[] = {
        {"3111", "TESOURARIA", "B"},
        {"3112", "BANCOS, CONTA MOVIMENTO", "C"},
        {"3113", "BANCOS, CONTA ESPECIAL", "D"},
        {"3114", "APLICAÇÕES FINANCEIRAS", "E"},
        {"3115", "OUTRAS DISPONIBILIDADES", "F"},
        {"3121", "BANCOS, CONTA VINCULADA", "G"},
    };
    // Contains every column of the select that is neither a sum nor a constant. COD and TIT are
    // constants within one select and need no grouping.
    const QString agrupa =
        QStringLiteral(" group by descon.vingrupo,descon.vincodigo,bancos.nome,descon.conta, DESCON.RECUR ");
    QString disp;
    for (int i = 0; i < 6; ++i) {
        const Conta& c = contas[i];
        const QString a = QString::fromLatin1(c.alias);
        const QString cod = QString::fromLatin1(c.cod);
        // The first select has no connector; the two spellings of UNION mean the same. UNION
        // removes equal rows, but none are lost here: rows of one select differ in their grouping
        // columns and rows of different selects differ in COD.
        if (i == 1) disp += QStringLiteral("union ");
        if (i > 1) disp += QStringLiteral("UNION ");
        // COD and TIT are cast to fixed types so that the columns agree across the six selects,
        // although the heading texts have different lengths.
        disp += QStringLiteral(
                    "select descon.vingrupo,descon.vincodigo,BANCOS.nome AS BANCO,descon.conta as "
                    "conta,DESCON.RECUR,CAST('") +
                cod + QStringLiteral("' AS VARCHAR(4)) AS COD,cast('") + QString::fromUtf8(c.tit) +
                QStringLiteral("' as char(30)) as TIT,sum(") + a + QStringLiteral(".credi)-sum(") + a +
                QStringLiteral(".debit) as SALDO from ordcai ") + a +
                QStringLiteral(" INNER JOIN DESCON ON DESCON.CONTA=") + a + QStringLiteral(".CONTA ");
        // Cash accounts have no bank: they are listed all the same, so that each heading is the sum
        // of its lines.
        disp += QStringLiteral("LEFT JOIN BANCOS ON BANCOS.banco = DESCON.banco WHERE DESCON.balco like '") +
                cod + QStringLiteral("%' and ") + a + QStringLiteral(".dtlan<= '") + T + QStringLiteral("' ") +
                E + agrupa;
    }
    // An ORDER BY after a union applies to the whole result, and here it goes by position: 1 is
    // VINGRUPO, 2 is VINCODIGO and 6 is COD. The sub-report needs the accounts of one COD to stand
    // together, or its heading would repeat.
    q.Disp = disp + QStringLiteral("order by 1,2,6");
    return q;
}

// ---- bimesters

PeriodoBimestre PeriodoDoBimestre(int B, const QString& exercicio) {
    PeriodoBimestre p;
    // A number outside 1 to 6 returns before valido is set and before any date is calculated. Both
    // LRF forms test valido and stop without querying.
    if (B < 1 || B > 6) return p;
    const int ano = exercicio.toInt();
    p.valido = true;
    // Bimester B ends in month 2 * B. For B = 3 that is June: the current range is 1 May to 30
    // June, and the previous one is 1 March to 30 April.
    const int ultimo = 2 * B;
    p.S = QDate(ano, ultimo - 1, 1);
    p.E = QDate(ano, ultimo, UltimoDiaMes(ultimo, ano));
    // The first bimester has no predecessor within the fiscal year. Both ends of the previous
    // range are then the same day, 1 January of the year before.
    if (B == 1) {
        p.PS = QDate(ano - 1, 1, 1);
        p.PE = p.PS;
    } else {
        p.PS = p.S.addMonths(-2);
        p.PE = p.S.addDays(-1);
    }
    return p;
}

// Returns a finished literal, unlike DataComPontos, so callers must not add quotes.
QString DataSqlBimestre(const QDate& data) {
    return aspas(data.toString(QStringLiteral("dd.MM.yyyy")));
}

QString TextoPeriodoBimestre(const QString& EdtMes, const QString& exercicio) {
    return QStringLiteral("Bimestre/ANO: ") + EdtMes.toUpper() + QStringLiteral(" DE ") + exercicio;
}

// MES_ANTERIOR is a subselect run for each N6 with the dates PS and PE, beside the sum for S and
// E. Inside it the alias b means the rows of receita_nivel and hides the outer B, which is RECDIS.
// The entity therefore needs a separate join under the alias R there, while the outer query can
// test B directly in its WHERE.
QString SqlLrfReceita(const PeriodoBimestre& p, const QString& CodEMP) {
    QString W, anterior;
    if (!semEntidade(CodEMP)) {
        W = QStringLiteral(" WHERE B.EMPRESA = ") + aspas(CodEMP.trimmed());
        // The previous bimester covers the same sheets as the current columns.
        anterior = QStringLiteral(" INNER JOIN RECDIS R ON R.FICHA = B.FICHA AND R.EMPRESA = ") +
                   aspas(CodEMP.trimmed());
    }
    return QStringLiteral(
               "select n6,nome6,sum(orcada_atual) orcada_atual,sum(mes) mes_atual, (select sum(mes) from "
               "receita_nivel(") +
           DataSqlBimestre(p.PS) + QLatin1Char(',') + DataSqlBimestre(p.PE) + QStringLiteral(") b ") +
           anterior + QStringLiteral(" where b.n6=a.n6) mes_anterior ") +
           QStringLiteral("from receita_nivel(") + DataSqlBimestre(p.S) + QLatin1Char(',') +
           DataSqlBimestre(p.E) + QStringLiteral(") a ") +
           QStringLiteral("INNER JOIN RECDIS B ON B.FICHA = A.FICHA ") + W +
           QStringLiteral(" group by n6,nome6 ");
}

// Returns four small queries split by the sign of the amount and a main one for the liquidated
// amounts. Each is grouped by function, subfunction and category, the three fields that
// TLrfSimplesDespesa uses as lookup key.
ConsultasLrfDespesa SqlLrfDespesa(const PeriodoBimestre& p, const QString& CodEMP) {
    ConsultasLrfDespesa q;
    QString A =
        semEntidade(CodEMP) ? QString() : QStringLiteral(" AND DESDIS.EMPRESA = ") + aspas(CodEMP.trimmed());
    const QString S = DataSqlBimestre(p.S);
    const QString E = DataSqlBimestre(p.E);
    const QString G = QStringLiteral("group by desdis.funcao,desdis.subfuncao,desdis.catec ");
    // The argument soma carries the column alias along with the sum, and that alias becomes the
    // field name the lookups ask for. S, E, A and G are captured by reference, so the entity
    // condition used is the one A holds at the moment of the call.
    auto empenhos = [&](const char* soma, const char* sinal) {
        return QStringLiteral("select desdis.funcao,desdis.subfuncao,desdis.catec,") +
               QString::fromLatin1(soma) +
               QStringLiteral(
                   " from despes inner join desdis on desdis.ficha=despes.ficha where datae between ") +
               S + QStringLiteral(" and ") + E + QLatin1Char(' ') + A + QString::fromLatin1(sinal) + G;
    };
    // Does the same over the budget changes in DESALD, where the date is DTLAN and the amount
    // VALOR.
    auto alteracoes = [&](const char* soma, const char* sinal) {
        return QStringLiteral("select desdis.funcao,desdis.subfuncao,desdis.catec,") +
               QString::fromLatin1(soma) +
               QStringLiteral(
                   " from desald inner join desdis on desdis.ficha=desald.ficha where dtlan between ") +
               S + QStringLiteral(" and ") + E + QLatin1Char(' ') + A + QString::fromLatin1(sinal) + G;
    };
    // Positive and negative amounts are reported apart, not netted: commitments of 200 and -50 in
    // one key give Empenhado 200 and Cancelamento -50. The cancellation keeps its minus sign.
    q.Cancelamentos = empenhos("sum(vadem) Cancelamento", " and vadem<0 ");
    q.Empenhado = empenhos("sum(vadem) Empenhado", " and vadem>0 ");
    q.Anulacao = alteracoes("sum(valor) anulacao", " and valor<0 ");
    q.Suplementacao = alteracoes("sum(valor) suplemento", " and valor>0 ");
    // Must stay after the four calls above, because the lambdas read A and a WHERE added earlier
    // would come second in their text. In the main query the first part of A extends the ON
    // condition of the join, and the part added here is the WHERE.
    if (!semEntidade(CodEMP)) A += QStringLiteral(" WHERE DESDIS.EMPRESA = ") + aspas(CodEMP.trimmed());
    // The alias Liquiado is the name under which the report column and its group sums read the
    // amount, so it can be changed only together with the list in TLrfSimplesDespesa::Imprimir.
    q.Relatorio =
        QStringLiteral(
            "select desdis.funcao,desdis.subfuncao,desdis.catec,sum(liqmes) Liquiado,sum(pagomes) Pago "
            "from despesa_nivel(") +
        S + QLatin1Char(',') + E + QStringLiteral(") a ") +
        QStringLiteral("inner join desdis on desdis.ficha=a.ficha ") + A +
        QStringLiteral(" group by desdis.funcao,desdis.subfuncao,desdis.catec ");
    return q;
}

// ---- layout helpers

namespace {

using elementos::retrato;

// Base of the other element helpers: fixes height 4 and font size 7, and is bold unless told
// otherwise. Callers that want plain text switch bold off on the returned copy.
ElementDef rotulo(const QString& nome, const QString& texto, double x, double y, double w,
                  HAlign a = HAlign::Left, bool negrito = true) {
    return elementos::rotulo(nome, texto, x, y, w, 4, a, 7, negrito);
}

// Starts from an empty label and turns it into a field, so it inherits the label's size and bold
// type.
ElementDef campoDe(const QString& nome, const QString& field, double x, double y, double w,
                   HAlign a = HAlign::Left, const QString& formato = {}) {
    ElementDef e = rotulo(nome, {}, x, y, w, a);
    e.kind = ElementKind::Field;
    e.field = field;
    e.displayFormat = formato;
    return e;
}

// The sum `variavel` under its column.
ElementDef somaDe(const QString& variavel, std::pair<double, double> coluna, double y,
                  const QString& formato) {
    // The pair is (left edge, width) as PosicaoColuna returns it, which keeps a sum aligned with
    // its column when widths change. The right alignment matches amounts of different length.
    ElementDef e = rotulo(QStringLiteral("pp") + variavel, {}, coluna.first, y, coluna.second, HAlign::Right);
    e.kind = ElementKind::Variable;
    e.variable = variavel;
    e.displayFormat = formato;
    return e;
}

// A value column with its own number format. With total set to false the column is still printed
// but is left out of the totals requested through the layout.
ColunaAnexo colunaValor(const QString& titulo, const QString& campo, double largura, const QString& formato,
                        bool total = true, const QString& grupo = {}) {
    ColunaAnexo c = ColunaValor(titulo, campo, largura, total, grupo);
    c.formato = formato;
    return c;
}

// A group on `campo` (outermost first) with its sums of `somados`; the names of the sums.
QStringList grupoComSomas(report::ReportDef& def, const QString& campo, const QStringList& somados,
                          bool antecipado, bool manterJunto) {
    // The returned names stand in the order of somados, and callers rely on it by using one index
    // for both lists. Groups must be added from the outermost inwards, so the order of the calls
    // decides the nesting. The flag antecipado asks for sums that are known when the group header
    // prints.
    AdicionaGrupo(def, campo).keepTogether = manterJunto;
    QStringList nomes;
    for (const QString& s : somados) nomes << AdicionaSomaGrupo(def, campo, s, antecipado);
    return nomes;
}

// Ties the band to its group by the name "Grupo" plus the field, so the group has to be added with
// grupoComSomas for the same field first. The band name is built from the field too, and the
// expense-by-element report derives its event name from it.
report::BandDef& banda(report::ReportDef& def, BandKind tipo, const QString& campo, double altura) {
    const QString grupo = QStringLiteral("Grupo") + campo;
    report::BandDef& b = def.addBand(tipo, altura, grupo);
    b.name =
        (tipo == BandKind::GroupHeader ? QStringLiteral("ppGroupHeader") : QStringLiteral("ppGroupFooter")) +
        campo;
    return b;
}

ds::FieldDef campoMoeda(const QString& nome, ds::FieldKind tipo) {
    ds::FieldDef d = ds::FieldDef::make(nome, ds::FieldType::Currency);
    d.kind = tipo;
    return d;
}

// The value is looked up in origem, not selected by SQL: the fields in chave are matched with
// those in chaveOrigem. Only a pointer to origem is kept, so it must live as long as the dataset
// that gets the field; here both are members of one form.
ds::FieldDef pesquisa(const QString& nome, ds::ClientDataset& origem, const QString& chave,
                      const QString& chaveOrigem, const QString& resultado) {
    ds::FieldDef d = campoMoeda(nome, ds::FieldKind::Lookup);
    d.lookupDataset = &origem;
    d.keyFields = chave;
    d.lookupKeyFields = chaveOrigem;
    d.lookupResultField = resultado;
    return d;
}

// A lookup that finds no row leaves the field null, which is normal for a vínculo without
// payments, for example. Reading it as zero lets the subtractions and the zero tests work without
// a special case.
db::Decimal valorOuZero(ds::ClientDataset& d, const QString& campo) {
    ds::Field& f = d.fieldByName(campo);
    return f.isNull() ? db::Decimal() : f.asDecimal();
}

const QString FormatoLrf = QStringLiteral(",0.00");
const QString FormatoGrupoDisp = QStringLiteral("#,#00.00");

}  // namespace

// ---- common part of the forms

void TFrmDemonstrativo::roda(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) {
    // The print methods read contexto() and Tag, so both are stored before imprime is called. The
    // parameters are changed on a copy, leaving the caller's untouched.
    contexto_ = contexto;
    Tag = contexto.Tag;
    ParametrosAnexos p = parametros;
    p.CodEMPRESAS.clear();  // a group prints the whole municipality, without a group label
    ControlesAnexos k = ControlesDoDespachante(contexto);
    k.NomeGrupo.clear();
    imprime(p, k);
}

// Gives a single form to the missing entity: empty, blank and "0" all come back as "0", which
// semEntidade recognises again in the query builders. A real code is returned trimmed.
QString TFrmDemonstrativo::CodEMP() const {
    return semEntidade(parametros().CodEMP) ? QStringLiteral("0") : parametros().CodEMP.trimmed();
}

// Serves the reports without groups of their own. The page is turned to portrait last, once the
// columns and the header exist. Forms that add groups can't use this method, because their bands
// have to be added between CriaRelatorio and retrato; they make the same calls one by one.
report::Report& TFrmDemonstrativo::PreparaRelatorio(const LayoutAnexo& layout, ds::ClientDataset& dados,
                                                    const QString& titulo, report::Paper papel) {
    report::Report& r = CriaRelatorio(layout, dados);
    PreparaCabecalho(titulo);
    retrato(r.definition(), papel);
    return r;
}

// ---- TFrmMediaFicha

namespace {
// The static lives for the whole process and is shared by all instances, so UltimoTipo can still
// report the last choice after the form that made it is gone. It is empty until the first run.
QString& tipoFichaAtual() {
    static QString tipo;
    return tipo;
}
}  // namespace

QString TFrmMediaFicha::UltimoTipo() {
    return tipoFichaAtual();
}

TFrmMediaFicha::TFrmMediaFicha(TDM& dm)
    : TFrmDemonstrativo(dm), DspReceita(dm.Conexao), DspDespesa(dm.Conexao) {
    CdsReceita.setProvider(&DspReceita);
    CdsDespesa.setProvider(&DspDespesa);
}

void TFrmMediaFicha::SpeedButton1Click() {
    const int escolha =
        MsgDlgPersonalizado(QStringLiteral("Escolha que tipo de Ficha deseja Emitir Abaixo."),
                            ui::DlgType::Confirmation, ui::mbYesNo, QStringLiteral("Escolha um Tipo"),
                            {QStringLiteral("&Despesa"), QStringLiteral("&Receita")}, 0, ui::mrYes);
    // Any answer other than mrYes selects revenue; there is no branch that leaves without
    // printing.
    tipoFichaAtual() = escolha == ui::mrYes ? QStringLiteral("DESPESA") : QStringLiteral("RECEITA");
    const bool despesa = tipoFichaAtual() == QLatin1String("DESPESA");
    const QString MesATU = parametros().MesATU;

    LayoutAnexo l;
    l.coresAlternadas = false;
    l.rotuloTotal = QStringLiteral("Total:");
    // A reference to the chosen dataset, so that the layout, the query and the guard below all
    // work on the same one.
    ds::ClientDataset& dados = despesa ? CdsDespesa : CdsReceita;
    if (despesa) {
        l.nome = QStringLiteral("Despesa");
        l.pipeline = QStringLiteral("DbpDespesa");
        // The widths add up to 284, as they do in each layout of these reports (here 16 + 20 + 42
        // + 26 + 12 + 130 + 38). Widening one column means taking the same amount from another.
        l.colunas = {Coluna(QStringLiteral("Ficha"), QStringLiteral("FICHA"), 16, {}, HAlign::Center),
                     Coluna(QStringLiteral("Unid.Orç."), QStringLiteral("CODLO"), 20),
                     Coluna(QStringLiteral("Funcional"), QStringLiteral("CFPRO"), 42),
                     Coluna(QStringLiteral("Categ. Econ."), QStringLiteral("CATEC"), 26),
                     Coluna(QStringLiteral("Ent."), QStringLiteral("EMPRESA"), 12, {}, HAlign::Center),
                     Coluna(QStringLiteral("Descrição"), QStringLiteral("NOME"), 130),
                     colunaValor(QStringLiteral("Valor"), QStringLiteral("VALOR"), 38, FormatoValor)};
    } else {
        l.nome = QStringLiteral("Receita");
        l.pipeline = QStringLiteral("DbpReceita");
        l.colunas = {Coluna(QStringLiteral("Ficha"), QStringLiteral("FICHA"), 18, {}, HAlign::Center),
                     Coluna(QStringLiteral("Receita"), QStringLiteral("CODRE"), 34),
                     Coluna(QStringLiteral("Ent."), QStringLiteral("EMPRESA"), 14, {}, HAlign::Center),
                     Coluna(QStringLiteral("Descrição"), QStringLiteral("NOMRE"), 176),
                     colunaValor(QStringLiteral("Valor"), QStringLiteral("VALOR"), 42, FormatoValor)};
    }
    PreparaRelatorio(
        l, dados,
        despesa
            ? QStringLiteral("TCE MS - BALANCETE ANALÍTICO DA DESPESA - Média Anual dos Valores Empenhados "
                             "até o Mês")
            : QStringLiteral("TCE MS - BALANCETE ANALÍTICO DA RECEITA - Média Anual dos Valores Arrecadados "
                             "até o Mês"),
        report::Paper::A4);
    // Closed first so that the new command text is not set on a dataset still open from an earlier
    // run.
    dados.close();
    dados.setCommandText(despesa ? SqlMediaFichaDespesa(MesATU, CodEMP())
                                 : SqlMediaFichaReceita(MesATU, CodEMP()));
    dados.open();
    const auto fecha = qScopeGuard([&dados] { dados.close(); });
    Imprime();
}

// ---- TFRM_Mensal_DespElem

namespace {
// The order matters: captions, columns and group sums of the expense-by-element report are all
// paired by position in this list.
const QStringList& valoresDespElem() {
    static const QStringList v = {QStringLiteral("VEMP"), QStringLiteral("VLIQ"), QStringLiteral("VAPG"),
                                  QStringLiteral("LIQAPAGAR"), QStringLiteral("NLIQAPAGAR")};
    return v;
}
}  // namespace

TFRM_Mensal_DespElem::TFRM_Mensal_DespElem(TDM& dm)
    : TFrmDemonstrativo(dm), DspDespElem(dm.Conexao), DspDespElem1(dm.Conexao) {
    CdsDespElem.setProvider(&DspDespElem);
    CdsDespElem1.setProvider(&DspDespElem1);
    // The two datasets use the name CATEC differently: in CdsDespElem it is the description and in
    // CdsDespElem1 the code. The lookup therefore matches CODCATEC with CATEC. A category with
    // nothing left to pay finds no row and its field stays null.
    CdsDespElem.addField(pesquisa(QStringLiteral("LIQAPAGAR"), CdsDespElem1, QStringLiteral("CODCATEC"),
                                  QStringLiteral("CATEC"), QStringLiteral("LIQAPAGAR")));
    CdsDespElem.addField(pesquisa(QStringLiteral("NLIQAPAGAR"), CdsDespElem1, QStringLiteral("CODCATEC"),
                                  QStringLiteral("CATEC"), QStringLiteral("NLIQAPAGAR")));
}

void TFRM_Mensal_DespElem::SpeedButton1Click() {
    const ContextoAnexos& c = contexto();
    LayoutAnexo l;
    l.nome = QStringLiteral("RepDespElem");
    l.pipeline = QStringLiteral("DbpDespElem");
    l.coresAlternadas = false;
    l.rotuloTotal = QStringLiteral("TOTAL: ");
    l.colunas = {Coluna(QStringLiteral("Código"), QStringLiteral("CODCATEC"), 30),
                 Coluna(QStringLiteral("Descrição"), QStringLiteral("CATEC"), 94)};
    const QStringList titulos = {QStringLiteral("Empenhada"), QStringLiteral("Liquidada"),
                                 QStringLiteral("Paga"), QStringLiteral("Liq. à Pagar"),
                                 QStringLiteral("Não Liq. à Pagar")};
    for (int i = 0; i < valoresDespElem().size(); ++i)
        l.colunas.push_back(colunaValor(titulos[i], valoresDespElem()[i], i == 4 ? 36 : 31, FormatoValor));

    // Built on the landscape frame, then narrowed: groups are added before.
    report::Report& r = CriaRelatorio(l, CdsDespElem);
    // The definition is changed in place, so the groups added below belong to the report that
    // Imprime prints.
    report::ReportDef& def = r.definition();
    // Each category code prints once, as the header of the innermost group.
    def.findBand(BandKind::Detail)->visible = false;
    // One level of the category code, with the field that holds its code and the field that holds
    // its name.
    struct Nivel {
        const char* campo;
        const char* nome;
    };
    // Runs from the outermost level to the innermost. The last one is the complete category code,
    // whose header takes the place of the hidden detail band.
    static const Nivel niveis[] = {{"CODCATEGORIA", "CATEGORIA"},
                                   {"CODGRUPO", "GRUPO"},
                                   {"CODMODALIDADE", "MODALIDADE"},
                                   {"CODCATEC", "CATEC"}};
    const double xCodigo = PosicaoColuna(l, QStringLiteral("CODCATEC")).first;
    const auto [xNome, wNome] = PosicaoColuna(l, QStringLiteral("CATEC"));
    for (int n = 0; n < 4; ++n) {
        const QString campo = QString::fromLatin1(niveis[n].campo);
        // Sums are requested ahead because they print in the header, before the rows they cover
        // have been read. All four levels are kept together on a page where possible.
        const QStringList somas = grupoComSomas(def, campo, valoresDespElem(), true, true);
        report::BandDef& cab = banda(def, BandKind::GroupHeader, campo, 4.5);
        // The text is empty on purpose: the handler bound below fills it for each group. The width
        // reaches exactly to the start of the name column.
        ElementDef codigo = rotulo(QStringLiteral("ppCodigo") + campo, {}, xCodigo, 0.25, xNome - xCodigo);
        // The three upper levels are bold and the category code, which plays the part of a detail
        // line, is plain. The same test is applied to name and sums.
        codigo.font.bold = n < 3;
        cab.elements.push_back(codigo);
        ElementDef nome = campoDe(QStringLiteral("ppNome") + campo, QString::fromLatin1(niveis[n].nome),
                                  xNome, 0.25, wNome);
        nome.font.bold = n < 3;
        cab.elements.push_back(nome);
        for (int i = 0; i < somas.size(); ++i) {
            const QString& v = valoresDespElem()[i];
            ElementDef s = somaDe(somas[i], PosicaoColuna(l, v), 0.25, FormatoValor);
            s.font.bold = n < 3;
            cab.elements.push_back(s);
        }
        // The code of the level: category, then the codes above it joined by dots.
        cab.beforePrint = cab.name + QStringLiteral("BeforePrint");
        // The handler runs while printing, after this loop has ended, so it captures the level and
        // the field name by value. The table niveis is static and can be read from there without a
        // capture.
        const int nivel = n;
        r.handlers().bind(cab.beforePrint, [nivel, campo](report::EventArgs& a) {
            ElementDef* e = a.context.element(QStringLiteral("ppCodigo") + campo);
            if (!e) return;
            // CODCATEC already contains all parts with their dots, so joining it to the upper
            // levels would repeat them.
            if (nivel == 3) {
                e->text = a.context.value(QStringLiteral("CODCATEC")).toString();
                return;
            }
            // Collects the codes from the top level down to this one. Category 3, group 1 and
            // modality 90 print as "3", "3.1" and "3.1.90" on their three levels.
            QStringList partes;
            for (int k = 0; k <= nivel; ++k)
                partes << a.context.value(QString::fromLatin1(niveis[k].campo)).toString();
            e->text = partes.join(QLatin1Char('.'));
        });
    }
    PreparaCabecalho(QStringLiteral("TCE MS - DESPESA POR ELEMENTO CONSOLIDADO"));
    // Vínculo lines of the title.
    const TitulosVinculo t = TitulosDespElem(c.VinGrupo, c.VinCodigo, c.NomeVinGrupo, c.NomeVinCodigo);
    for (const auto& [nome, texto] :
         {std::pair{QStringLiteral("ppTitulo3"), t.Tit3}, std::pair{QStringLiteral("ppTitulo4"), t.Tit4}}) {
        if (ElementDef* e = elementos::procura(def, nome)) {
            e->text = texto;
            e->visible = !texto.isEmpty();
        }
    }
    // With a vínculo group chosen, the title takes more lines, so the second vínculo line, the
    // entity name and the period are set at lower positions. Otherwise they keep the places
    // PreparaCabecalho gave them.
    if (!t.Tit3.isEmpty()) {
        for (const auto& [nome, y] :
             {std::pair{QStringLiteral("ppTitulo4"), 9.0}, std::pair{QStringLiteral("ppNomeEntidade"), 13.0},
              std::pair{QStringLiteral("Periodo"), 18.5}})
            if (ElementDef* e = elementos::procura(def, nome)) e->y = y;
    }
    // Comes after the title lines were moved, so that the change to portrait applies to their
    // final positions.
    retrato(def, report::Paper::A4);

    const QString DataFim = parametros().DataFim;
    // The amounts still to pay are opened before the main query because CdsDespElem reads them
    // through lookup fields. Both queries receive the same date, vínculo and entity; otherwise the
    // columns of one line would cover different commitments.
    CdsDespElem1.close();
    CdsDespElem1.setCommandText(SqlDespElemApagar(DataFim, c.VinGrupo, c.VinCodigo, CodEMP()));
    CdsDespElem1.open();
    CdsDespElem.close();
    CdsDespElem.setCommandText(SqlDespElem(DataFim, c.VinGrupo, c.VinCodigo, CodEMP()));
    CdsDespElem.open();
    const auto fecha = qScopeGuard([this] {
        CdsDespElem.close();
        CdsDespElem1.close();
    });
    // The groups need category, group, modality and category-code order.
    CdsDespElem.setIndexFieldNames(QStringLiteral("CODCATEGORIA;CODGRUPO;CODMODALIDADE;CODCATEC"));
    Imprime();
}

// ---- TFRMDISPONIVEL

namespace {
// The order is that of the value columns. It pairs each group sum with its column, so both the
// sums and their positions are taken by index from this list.
const QStringList& valoresDisp() {
    static const QStringList v = {QStringLiteral("EMP"),    QStringLiteral("VALIQ"),
                                  QStringLiteral("VAPAG"),  QStringLiteral("APAGARLIQ"),
                                  QStringLiteral("APAGAR"), QStringLiteral("SALDO")};
    return v;
}

// Rows of the accounts link to their vínculo through one key.
ds::FieldDef chaveVinculo() {
    // Calculated on the client, so no query has to return it. The length of 8 leaves room for two
    // three-character codes and the slash.
    ds::FieldDef d = ds::FieldDef::make(QStringLiteral("CHAVE"), ds::FieldType::String, 8);
    d.kind = ds::FieldKind::Calculated;
    return d;
}

// Fills CHAVE in both datasets, so master and detail keys are equal character by character: 001
// and 002 give "001/002". The slash keeps different pairs apart that would read the same when
// simply joined, such as 1 with 12 and 11 with 2.
void calculaChave(ds::ClientDataset& d) {
    d.fieldByName(QStringLiteral("CHAVE"))
        .setValue(d.fieldByName(QStringLiteral("VINGRUPO")).asString() + QLatin1Char('/') +
                  d.fieldByName(QStringLiteral("VINCODIGO")).asString());
}
}  // namespace

TFRMDISPONIVEL::TFRMDISPONIVEL(TDM& dm)
    : TFrmDemonstrativo(dm),
      DspRelatorio(dm.Conexao, SqlVinculosDisponivel),
      DspEmp(dm.Conexao),
      DspLiq(dm.Conexao),
      DspPag(dm.Conexao),
      DspSaldo(dm.Conexao),
      DspDisp(dm.Conexao) {
    CdsRelatorio.setProvider(&DspRelatorio);
    CdsEmp.setProvider(&DspEmp);
    CdsLiq.setProvider(&DspLiq);
    CdsPag.setProvider(&DspPag);
    CdsSaldo.setProvider(&DspSaldo);
    CdsDisp.setProvider(&DspDisp);
    // The same two field names serve as key on both sides, since the four amount queries return
    // VINGRUPO and VINCODIGO like the master query does.
    const QString chave = QStringLiteral("VINGRUPO;VINCODIGO");
    CdsRelatorio.addField(pesquisa(QStringLiteral("EMP"), CdsEmp, chave, chave, QStringLiteral("EMP")));
    CdsRelatorio.addField(pesquisa(QStringLiteral("VALIQ"), CdsLiq, chave, chave, QStringLiteral("VALIQ")));
    CdsRelatorio.addField(pesquisa(QStringLiteral("VAPAG"), CdsPag, chave, chave, QStringLiteral("VAPAG")));
    CdsRelatorio.addField(pesquisa(QStringLiteral("SALDO"), CdsSaldo, chave, chave, QStringLiteral("SALDO")));
    CdsRelatorio.addField(campoMoeda(QStringLiteral("APAGAR"), ds::FieldKind::Calculated));
    CdsRelatorio.addField(campoMoeda(QStringLiteral("APAGARLIQ"), ds::FieldKind::Calculated));
    CdsRelatorio.addField(chaveVinculo());
    // The calculated fields need the handler before the dataset opens. CdsDisp has CHAVE as its
    // one calculated field and so uses calculaChave directly.
    CdsRelatorio.onCalcFields = [this](ds::ClientDataset& d) { CdsRelatorioCalcFields(d); };
    CdsDisp.addField(chaveVinculo());
    CdsDisp.onCalcFields = calculaChave;
}

// Amounts to pay are derived here and not queried. With 1000 committed, 700 liquidated and 400
// paid, APAGAR is 600 and APAGARLIQ is 300. Missing amounts count as zero, so a vínculo without
// payments still gets both values.
void TFRMDISPONIVEL::CdsRelatorioCalcFields(ds::ClientDataset& d) {
    const db::Decimal pago = valorOuZero(d, QStringLiteral("VAPAG"));
    d.fieldByName(QStringLiteral("APAGAR")).setAsCurrency(valorOuZero(d, QStringLiteral("EMP")) - pago);
    d.fieldByName(QStringLiteral("APAGARLIQ")).setAsCurrency(valorOuZero(d, QStringLiteral("VALIQ")) - pago);
    calculaChave(d);
}

void TFRMDISPONIVEL::SpeedButton1Click() {
    const ContextoAnexos& c = contexto();
    LayoutAnexo l;
    l.coresAlternadas = false;
    l.rotuloTotal = QStringLiteral("TOTAL");
    // The paid column is the one value column created without a total, though its group sums are
    // still printed because valoresDisp contains VAPAG. The last argument gives a shared caption
    // above the two columns to pay and above the balance.
    l.colunas = {Coluna(QStringLiteral("GRUPO"), QStringLiteral("VINGRUPO"), 16),
                 Coluna(QStringLiteral("NOME GRUPO"), QStringLiteral("VINGRUPONOME"), 70),
                 colunaValor(QStringLiteral("Empenhado"), QStringLiteral("EMP"), 33, FormatoValor),
                 colunaValor(QStringLiteral("Liquidado"), QStringLiteral("VALIQ"), 33, FormatoValor),
                 colunaValor(QStringLiteral("Pago"), QStringLiteral("VAPAG"), 33, FormatoValor, false),
                 colunaValor(QStringLiteral("Liquidado"), QStringLiteral("APAGARLIQ"), 33, FormatoValor, true,
                             QStringLiteral("A Pagar")),
                 colunaValor(QStringLiteral("Total"), QStringLiteral("APAGAR"), 33, FormatoValor, true,
                             QStringLiteral("A Pagar")),
                 colunaValor(QStringLiteral("Financeira"), QStringLiteral("SALDO"), 33, FormatoValor, true,
                             QStringLiteral("Disponibilidade"))};
    report::Report& r = CriaRelatorio(l, CdsRelatorio);
    report::ReportDef& def = r.definition();

    // Three more caption lines under the box: code, balance-sheet account, account.
    report::BandDef& cab = *def.findBand(BandKind::PageHeader);
    // The old height is kept before the band grows, as it is the top of the new captions. The
    // three lines start at topo, topo + 4 and topo + 8, and the 13 added leave room for the last
    // one.
    const double topo = cab.height;
    cab.height += 13;
    const double xValores = PosicaoColuna(l, QStringLiteral("EMP")).first;
    cab.elements.push_back(rotulo(QStringLiteral("ppCapCodigo"), QStringLiteral("CÓDIGO"), 4, topo, 20));
    cab.elements.push_back(rotulo(QStringLiteral("ppCapNomeCodigo"),
                                  QStringLiteral("NOME DO CÓDIGO DE APLICAÇÃO"), 24, topo, 90));
    cab.elements.push_back(
        rotulo(QStringLiteral("ppCapBalco"), QStringLiteral("COD.BALCO"), 8, topo + 4, 25));
    cab.elements.push_back(rotulo(QStringLiteral("ppCapTitulo"), QStringLiteral("TITULO"), 34, topo + 4, 90));
    cab.elements.push_back(rotulo(QStringLiteral("ppCapBanco"), QStringLiteral("BANCO"), 12, topo + 8, 60));
    cab.elements.push_back(rotulo(QStringLiteral("ppCapConta"), QStringLiteral("CONTA"), 72, topo + 8, 30));
    cab.elements.push_back(
        rotulo(QStringLiteral("ppCapRecurso"), QStringLiteral("RECURSO"), 102, topo + 8, 30));
    const auto [xSaldo, wSaldo] = PosicaoColuna(l, QStringLiteral("SALDO"));
    cab.elements.push_back(rotulo(QStringLiteral("ppCapSaldo"), QStringLiteral("Saldo da Conta"), xSaldo,
                                  topo + 8, wSaldo, HAlign::Right));

    // Group headers (silver): code, name and the totals computed ahead.
    const double largura = def.page.contentWidth();
    // Runs over the outer group and then the inner one, the order in which groups must be added.
    // The third value is the indent that sets the codes off from their group.
    for (const auto& [campo, nome, recuo] :
         {std::tuple{QStringLiteral("VINGRUPO"), QStringLiteral("VINGRUPONOME"), 0.0},
          std::tuple{QStringLiteral("VINCODIGO"), QStringLiteral("VINCODIGONOME"), 4.0}}) {
        // Sums are computed ahead for the header. These groups are not kept together, since a
        // group with many accounts may not fit on one page.
        const QStringList somas = grupoComSomas(def, campo, valoresDisp(), true, false);
        report::BandDef& b = banda(def, BandKind::GroupHeader, campo, 4.5);
        ElementDef fundo = rotulo(QStringLiteral("ppFundo") + campo, {}, 0, 0, largura);
        fundo.kind = ElementKind::Rect;
        fundo.fillBand = true;
        fundo.penWidth = 0;
        fundo.backColor = QColor(0xC0, 0xC0, 0xC0);
        b.elements.push_back(fundo);
        // The widths compensate the indent: the code ends at 20 in both bands (0 + 20 or 4 + 16),
        // and the name starts at 20 or 24 and ends where the first value column begins.
        b.elements.push_back(campoDe(QStringLiteral("pp") + campo, campo, recuo, 0.25, 16 - recuo + 4));
        b.elements.push_back(
            campoDe(QStringLiteral("pp") + nome, nome, 20 + recuo, 0.25, xValores - 20 - recuo));
        for (int i = 0; i < somas.size(); ++i) {
            const QString& v = valoresDisp()[i];
            b.elements.push_back(somaDe(somas[i], PosicaoColuna(l, v), 0.25, FormatoGrupoDisp));
        }
    }

    // Detail: the accounts of the code, grouped by balance-sheet account.
    report::BandDef& det = *def.findBand(BandKind::Detail);
    // The standard detail line is emptied, since the vínculo already prints in its group header.
    // The band then holds just the sub-report and starts with no height of its own.
    det.elements.clear();
    det.height = 0;
    report::ReportDef sub;
    sub.name = QStringLiteral("ppSubReport1");
    sub.pipeline = QStringLiteral("DbpDisp");
    report::GroupDef g;
    g.name = QStringLiteral("GrupoCOD");
    g.field = QStringLiteral("COD");
    g.keepTogether = true;
    sub.groups.push_back(g);
    // Sums the balance within one COD and starts again at the next. It is computed ahead because
    // it prints in the heading above its accounts.
    report::VariableDef soma;
    soma.name = QStringLiteral("SomaCODSALDO");
    soma.field = QStringLiteral("SALDO");
    soma.resetGroup = g.name;
    soma.lookAhead = true;
    sub.variables.push_back(soma);
    report::BandDef& subCab = sub.addBand(BandKind::GroupHeader, 4.5, g.name);
    subCab.name = QStringLiteral("ppGroupHeaderCOD");
    subCab.elements.push_back(campoDe(QStringLiteral("ppCOD"), QStringLiteral("COD"), 8, 0.25, 20));
    subCab.elements.push_back(campoDe(QStringLiteral("ppTIT"), QStringLiteral("TIT"), 34, 0.25, 90));
    subCab.elements.push_back(somaDe(soma.name, {xSaldo, wSaldo}, 0.25, FormatoValor));
    report::BandDef& subDet = sub.addBand(BandKind::Detail, 4.5);
    subDet.name = QStringLiteral("ppDetailBandDisp");
    // The loop works on copies and removes the bold type that campoDe gives by default, so that
    // accounts stand out less than their heading.
    for (ElementDef e : {campoDe(QStringLiteral("ppBANCO"), QStringLiteral("BANCO"), 12, 0.25, 60),
                         campoDe(QStringLiteral("ppCONTA"), QStringLiteral("CONTA"), 72, 0.25, 30),
                         campoDe(QStringLiteral("ppRECUR"), QStringLiteral("RECUR"), 102, 0.25, 30),
                         campoDe(QStringLiteral("ppSALDO"), QStringLiteral("SALDO"), xSaldo, 0.25, wSaldo,
                                 HAlign::Right, FormatoValor)}) {
        e.font.bold = false;
        subDet.elements.push_back(e);
    }
    ElementDef subrel;
    subrel.kind = ElementKind::SubReport;
    subrel.name = QStringLiteral("ppSubReport1");
    subrel.width = largura;
    // The definition is copied into the element at this point, so bands and variables must be
    // complete before; a later change to sub would not be printed.
    subrel.subReport.push_back(sub);
    // For each vínculo the sub-report shows the accounts with an equal CHAVE. Both datasets
    // calculate it with calculaChave.
    subrel.masterField = QStringLiteral("CHAVE");
    subrel.detailField = QStringLiteral("CHAVE");
    det.elements.push_back(subrel);
    // Kept in a member because the report receives a plain pointer and uses it while printing. The
    // name registered with it must equal sub.pipeline.
    DbpDisp = std::make_unique<report::DatasetPipeline>(CdsDisp);
    r.setPipeline(QStringLiteral("DbpDisp"), DbpDisp.get());

    // Footer legend.
    report::BandDef& rod = *def.findBand(BandKind::PageFooter);
    ElementDef quadrado = rotulo(QStringLiteral("ppQuadradoLegenda"), {}, 90, 0.75, 4);
    quadrado.kind = ElementKind::Rect;
    quadrado.height = 3;
    quadrado.backColor = QColor(0xC0, 0xC0, 0xC0);
    rod.elements.push_back(quadrado);
    rod.elements.push_back(
        rotulo(QStringLiteral("ppLegenda"), QStringLiteral("--> Insuficiência financeira"), 95, 0.5, 60));

    PreparaCabecalho(QStringLiteral("TCE MS - DISPONIBILIDADES POR CÓDIGO DE APLICAÇÃO"));
    retrato(def, report::Paper::Letter);

    // Everything up to the end of the month of Tag.
    const QString T = DataComPontos(FimDoMesDisponivel(Tag, dm().ExercicioAtual));
    const QString V = FiltroVinculo(c.VinGrupo, c.VinCodigo);
    const ConsultasDisponivel q = SqlDisponivel(T, CodEMP());
    // The amount datasets are closed together with the master before their command texts change;
    // CdsDisp is closed further down, just before its own query is set.
    for (ds::ClientDataset* d : {&CdsRelatorio, &CdsEmp, &CdsLiq, &CdsPag, &CdsSaldo}) d->close();
    // Also removes the filter, so that a later run without a vínculo doesn't inherit the one
    // chosen now. It is set up before the first open, so a query that fails still leaves the
    // datasets closed.
    const auto fecha = qScopeGuard([this] {
        for (ds::ClientDataset* d : {&CdsRelatorio, &CdsEmp, &CdsLiq, &CdsPag, &CdsSaldo, &CdsDisp})
            d->close();
        CdsRelatorio.setFilter(QString());
        CdsRelatorio.setFiltered(false);
    });
    CdsEmp.setCommandText(q.Emp);
    CdsLiq.setCommandText(q.Liq);
    CdsPag.setCommandText(q.Pag);
    CdsSaldo.setCommandText(q.Saldo);
    // The four lookup sources are opened before CdsRelatorio, whose calculated fields and the loop
    // below depend on their amounts.
    for (ds::ClientDataset* d : {&CdsEmp, &CdsLiq, &CdsPag, &CdsSaldo}) d->open();
    CdsRelatorio.open();
    // Codes with neither commitments nor balance are left out (in memory only).
    CdsRelatorio.first();
    // After a deletion the cursor already stands on the following record, so next is called just
    // for records that stay; calling it in both cases would skip a row.
    while (!CdsRelatorio.eof()) {
        // Both must be zero for a code to go. One with 100 committed and 100 paid stays, as does
        // one with a balance and no commitments.
        if (valorOuZero(CdsRelatorio, QStringLiteral("EMP")).isZero() &&
            valorOuZero(CdsRelatorio, QStringLiteral("SALDO")).isZero())
            CdsRelatorio.deleteRecord();
        else
            CdsRelatorio.next();
    }
    // The vínculo narrows the master rows in memory; the SQL still covers all of them. The account
    // query isn't narrowed either: accounts of other vínculos simply find no master row with their
    // CHAVE.
    if (!V.isEmpty()) {
        CdsRelatorio.setFilter(V);
        CdsRelatorio.setFiltered(true);
    }
    CdsDisp.close();
    CdsDisp.setCommandText(q.Disp);
    CdsDisp.open();
    Imprime();
}

// ---- LRF-Simples

void TLrfSimples::RotulosBimestre() {
    // Needs an existing report with its header, because it searches for elements by name. Both LRF
    // forms call it after retrato, so the width of the region read below is the one for the final
    // page.
    report::ReportDef& def = Relatorio().definition();
    const QString texto = contexto().TextoMes;
    if (ElementDef* e = elementos::procura(def, QStringLiteral("Periodo")))
        e->text = TextoPeriodoBimestre(texto, dm().ExercicioAtual);
    if (ElementDef* regiao = elementos::procura(def, QStringLiteral("ppRegion1"))) {
        // Added as a child of the region, so its position is relative to it. It takes the left
        // half of the width.
        ElementDef peri = rotulo(QStringLiteral("Peri"), texto, 0, 21.5, regiao->width / 2);
        peri.font.size = 8;
        regiao->children.push_back(peri);
    }
}

TLrfSimplesReceita::TLrfSimplesReceita(TDM& dm) : TLrfSimples(dm), DspRelatorio(dm.Conexao) {
    CdsRelatorio.setProvider(&DspRelatorio);
}

void TLrfSimplesReceita::Imprimir() {
    LayoutAnexo l;
    l.coresAlternadas = false;
    l.rotuloTotal = QString();
    l.colunas = {
        Coluna(QStringLiteral("Rubrica"), QStringLiteral("N6"), 28),
        Coluna(QString(), QStringLiteral("NOME6"), 88),
        colunaValor(QStringLiteral("Previsão Atualizada"), QStringLiteral("ORCADA_ATUAL"), 56, FormatoLrf),
        colunaValor(QStringLiteral("Realizado no Bim Anterior"), QStringLiteral("MES_ANTERIOR"), 56,
                    FormatoLrf),
        colunaValor(QStringLiteral("Realizado no Bim Atual"), QStringLiteral("MES_ATUAL"), 56, FormatoLrf)};
    PreparaRelatorio(l, CdsRelatorio, QStringLiteral("RECEITA - LRF Simples - Dados para Digitação"),
                     report::Paper::Letter);
    RotulosBimestre();
    // Tag is read as the bimester number. The report has already been built when an invalid one
    // ends the method, but no query has run and nothing is printed.
    const PeriodoBimestre p = PeriodoDoBimestre(Tag, dm().ExercicioAtual);
    if (!p.valido) return;
    CdsRelatorio.close();
    const auto fecha = qScopeGuard([this] { CdsRelatorio.close(); });
    CdsRelatorio.setCommandText(SqlLrfReceita(p, CodEMP()));
    CdsRelatorio.open();
    Imprime();
}

TLrfSimplesDespesa::TLrfSimplesDespesa(TDM& dm)
    : TLrfSimples(dm),
      DspRelatorio(dm.Conexao),
      DspSuplementacao(dm.Conexao),
      DspAnulacao(dm.Conexao),
      DspEmpenhado(dm.Conexao),
      DspCancelamentos(dm.Conexao) {
    CdsRelatorio.setProvider(&DspRelatorio);
    CdsSuplementacao.setProvider(&DspSuplementacao);
    CdsAnulacao.setProvider(&DspAnulacao);
    CdsEmpenhado.setProvider(&DspEmpenhado);
    CdsCancelamentos.setProvider(&DspCancelamentos);
    // The amounts belong to a combination of three fields, and all of them are needed: the same
    // category occurs under several functions and subfunctions.
    const QString chave = QStringLiteral("FUNCAO;SUBFUNCAO;CATEC");
    // The field in the report is SUPLEMENTACAO while the query calls its sum SUPLEMENTO; the other
    // three lookups use one name on both sides.
    CdsRelatorio.addField(pesquisa(QStringLiteral("SUPLEMENTACAO"), CdsSuplementacao, chave, chave,
                                   QStringLiteral("SUPLEMENTO")));
    CdsRelatorio.addField(
        pesquisa(QStringLiteral("ANULACAO"), CdsAnulacao, chave, chave, QStringLiteral("ANULACAO")));
    CdsRelatorio.addField(
        pesquisa(QStringLiteral("EMPENHADO"), CdsEmpenhado, chave, chave, QStringLiteral("EMPENHADO")));
    CdsRelatorio.addField(pesquisa(QStringLiteral("CANCELAMENTO"), CdsCancelamentos, chave, chave,
                                   QStringLiteral("CANCELAMENTO")));
}

void TLrfSimplesDespesa::Imprimir() {
    LayoutAnexo l;
    l.coresAlternadas = false;
    l.rotuloTotal = QString();
    // Captions, columns and group sums are paired by position with this list. Four names are
    // lookup fields and LIQUIADO comes from the main query itself.
    const QStringList valores = {QStringLiteral("SUPLEMENTACAO"), QStringLiteral("ANULACAO"),
                                 QStringLiteral("EMPENHADO"), QStringLiteral("LIQUIADO"),
                                 QStringLiteral("CANCELAMENTO")};
    const QStringList titulos = {QStringLiteral("Suplementação"), QStringLiteral("Anulação"),
                                 QStringLiteral("Empenhos"), QStringLiteral("Liquidação"),
                                 QStringLiteral("Cancelamento")};
    l.colunas = {Coluna(QStringLiteral("Elemento"), QStringLiteral("CATEC"), 59)};
    for (int i = 0; i < valores.size(); ++i)
        l.colunas.push_back(colunaValor(titulos[i], valores[i], 45, FormatoLrf));
    report::Report& r = CriaRelatorio(l, CdsRelatorio);
    report::ReportDef& def = r.definition();
    for (const auto& [campo, legenda] :
         {std::pair{QStringLiteral("FUNCAO"), QStringLiteral("Função:")},
          std::pair{QStringLiteral("SUBFUNCAO"), QStringLiteral("Subfunção:")}}) {
        // Sums are not computed ahead here because they print in the footer, after their rows.
        // Only the function group is kept together on a page.
        const QStringList somas = grupoComSomas(def, campo, valores, false, campo == QLatin1String("FUNCAO"));
        report::BandDef& cab = banda(def, BandKind::GroupHeader, campo, 4.5);
        cab.elements.push_back(rotulo(QStringLiteral("ppRotulo") + campo, legenda, 0, 0.25, 24));
        cab.elements.push_back(campoDe(QStringLiteral("pp") + campo, campo, 24, 0.25, 20));
        report::BandDef& rod = banda(def, BandKind::GroupFooter, campo, 5);
        for (int i = 0; i < somas.size(); ++i)
            rod.elements.push_back(somaDe(somas[i], PosicaoColuna(l, valores[i]), 0.5, FormatoLrf));
    }
    PreparaCabecalho(QStringLiteral("DESPESA - LRF Simples - Dados para Digitação"));
    retrato(def, report::Paper::A4);
    RotulosBimestre();

    const PeriodoBimestre p = PeriodoDoBimestre(Tag, dm().ExercicioAtual);
    if (!p.valido) return;
    const ConsultasLrfDespesa q = SqlLrfDespesa(p, CodEMP());
    // Stands before the first open, so that if one of the five queries fails the datasets already
    // opened are closed.
    const auto fecha = qScopeGuard([this] {
        for (ds::ClientDataset* d :
             {&CdsRelatorio, &CdsSuplementacao, &CdsAnulacao, &CdsEmpenhado, &CdsCancelamentos})
            d->close();
    });
    // The main query comes last because the other four feed its lookup fields. The printed lines
    // are those of the main query: a lookup adds amounts to existing rows and doesn't create new
    // ones.
    const std::pair<ds::ClientDataset*, QString> consultas[] = {{&CdsCancelamentos, q.Cancelamentos},
                                                                {&CdsEmpenhado, q.Empenhado},
                                                                {&CdsAnulacao, q.Anulacao},
                                                                {&CdsSuplementacao, q.Suplementacao},
                                                                {&CdsRelatorio, q.Relatorio}};
    for (const auto& [d, sql] : consultas) {
        d->close();
        d->setCommandText(sql);
        d->open();
    }
    // The main query has no ORDER BY, so the order is set here. Rows of one function, and within
    // it of one subfunction, must be adjacent or the group footers would print partial sums.
    CdsRelatorio.setIndexFieldNames(QStringLiteral("FUNCAO;SUBFUNCAO;CATEC"));
    Imprime();
}

// ---- registration with the dispatcher

ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMediaFicha)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFRM_Mensal_DespElem)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFRMDISPONIVEL)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TLrfSimplesReceita)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TLrfSimplesDespesa)
