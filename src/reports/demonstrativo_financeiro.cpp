/*
 * Computes the financial balance of a month and runs the dialog that asks for its month, scope and
 * filters and prints it. The choices read from the widgets feed DemonstrativoFinanceiro, whose
 * Monta queries the database and appends lines to one list per side, in printing order. A second
 * stage turns each list into rows with headings and totals and pairs the two sides record by
 * record in one table. RelatorioFinanceiro binds that table, the header data and the signatures to
 * a definition built in code. The dispatcher's entry at the end fills the dialog's fields before
 * showing it.
 */
#include "reports/demonstrativo_financeiro.h"

#include "common/frm_loc_empresa.h"
#include "common/sql_filters.h"
#include "controls/ev_gauge.h"
#include "data/data_module.h"
#include "platform/dataset/field.h"
#include "platform/widgets/dialogs.h"
#include "registration/vinculo.h"
#include "reports/anexos.h"
#include "reports/anexos_mensais.h"
#include "reports/balanco.h"
#include "reports/elementos_relatorio.h"
#include "reports/leitura_relatorio.h"
#include "reports/pesquisas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

using db::Decimal;
using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

namespace {

const QString Atencao = QStringLiteral("Atenção");
// Outer group of lines that need no outer heading. LinhasImpressasFinanceiro compares with the
// same two characters to suppress the heading and the closing total, so the two literals must
// agree.
const QString Seta = QStringLiteral("->");
const QString Orcamentaria = QStringLiteral("ORÇAMENTÁRIA");
const QString ExtraOrcamentaria = QStringLiteral("EXTRA-ORÇAMENTÁRIA");

// A date literal of the builders: 'MM/DD/YYYY'.
QString D(const QDate& data) {
    return QStringLiteral("'") + DataSqlMensal(data) + QStringLiteral("'");
}

// Null counts as zero, so callers that must tell an absent sum from a zero one test isNull on the
// cell first. A cell that already holds a Decimal is taken as it is; other types go through their
// text.
Decimal valorDe(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Decimal();
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>()) return v.value<Decimal>();
    return Decimal::fromText(v.toString(), Decimal::TextForm::Plain);
}

Decimal moeda(const Decimal& d) {
    return d.rounded(4);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Filters and small routines.

QString CondicaoReserva(bool entra) {
    // The condition names DESPES directly, so a query that appends it must have that table in its
    // FROM under its own name.
    if (entra) return QStringLiteral(" ");
    // Commitments without type or without an annulled commitment stay: a NOT IN over a null
    // value would drop every ordinary commitment.
    return QStringLiteral(
        " AND NOT COALESCE(DESPES.TPEM,'')='RD' AND  COALESCE(DESPES.PKEMPA,0) NOT IN "
        "(SELECT A.PKEMP FROM DESPES A WHERE A.TPEM='RD') ");
}

Decimal DemonstrativoFinanceiro::Arredonda(const Decimal& Valor, int Decimal) {
    return Valor.rounded(Decimal);
}

// Builds the membership test of an entity group. TABELA is the alias with its dot, or empty: with
// "D." and members 1 and 3 the result is (D.EMPRESA=1 OR D.EMPRESA=3). The parentheses hold the
// ORs together behind an AND. A blank code and a group without members both give an empty string,
// so a caller must check for that before writing AND in front.
QString DemonstrativoFinanceiro::ACHA_GRUPO(db::Connection& conexao, const QString& TABELA,
                                            const QString& GRUPO) {
    const QString codigo = GRUPO.trimmed();
    if (codigo.isEmpty()) return {};
    QStringList condicoes;
    for (const QVariantList& r :
         conexao.queryAll(QStringLiteral("select EMPRESA from TABEMPREL WHERE GRUPO = ?"), {codigo.toInt()}))
        condicoes << TABELA + QStringLiteral("EMPRESA=") + r.at(0).toString();
    if (condicoes.isEmpty()) return {};
    return QStringLiteral("(") + condicoes.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

QStringList TitulosReceitaAusentes(db::Connection& conexao) {
    QStringList titulos;
    const auto prefixos = conexao.queryAll(QStringLiteral(
        "SELECT DISTINCT SUBSTRING(CODRE FROM 1 FOR 2) FROM RECDIS WHERE EXTRA = 'N' AND CODRE IS NOT NULL "
        "ORDER BY 1"));
    for (const QVariantList& p : prefixos) {
        const QString prefixo = p.at(0).toString();
        const QVariant achou = conexao.scalar(
            QStringLiteral("SELECT FIRST 1 CODRE FROM RECTAB WHERE CODRE STARTING WITH ? "
                           "AND CODRE LIKE '%00.00.00.00' AND SUBSTRING(CODRE FROM 2 FOR 1) <> '0'"),
            {prefixo});
        if (achou.isNull()) titulos << prefixo + QStringLiteral("00.00.00.00");
    }
    return titulos;
}

QString AvisoTitulosReceita(const QStringList& titulos) {
    QString texto = QStringLiteral(
        "Foram encontradas receitas que o título não foi encontrado na tabela da receita! Isso poderá "
        "causar problemas no relatório!SOLUÇÃO: Entre nos cadastros auxíliares - tabela da receita e "
        "cadastre os seguintes Títulos de receita: ");
    for (const QString& t : titulos) texto += QStringLiteral("\r") + t;
    return texto;
}

// ---------------------------------------------------------------------------------------------
// The builders.

DemonstrativoFinanceiro::DemonstrativoFinanceiro(db::Connection& conexao, EscolhaFinanceiro escolha)
    : conexao_(conexao), escolha_(std::move(escolha)) {
    // Entity and group codes go into the SQL text with their digits only; vínculo codes are
    // quoted by the vínculo filter.
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    escolha_.empresa.remove(naoDigito);
    escolha_.grupo.remove(naoDigito);
    const PeriodoMensal p = PeriodoDoMes(escolha_.mes, escolha_.exercicio);
    inicio_ = p.inicio;
    fim_ = p.fim;
}

QString DemonstrativoFinanceiro::FiltroVinculo(const QString& alias) const {
    return RETORNA_FILTRO(alias, escolha_.vinGrupo, escolha_.vinCodigo);
}

// The result begins with AND, so it belongs after an existing WHERE condition. It is empty for the
// consolidated scope, and also when the chosen scope has no code or its group has no members: the
// query then covers all entities instead of none. The entity code passes through a number, which
// drops leading zeros (0012 becomes 12).
QString DemonstrativoFinanceiro::FiltroEntidade(const QString& alias) const {
    if (escolha_.escopo == 1 && !escolha_.empresa.isEmpty())
        return QStringLiteral(" AND ") + alias + QStringLiteral(".EMPRESA=") +
               QString::number(escolha_.empresa.toLongLong());
    if (escolha_.escopo == 2 && !escolha_.grupo.isEmpty() && GrupoTemEmpresas())
        return QStringLiteral(" AND ") + ACHA_GRUPO(conexao_, alias + QStringLiteral("."), escolha_.grupo);
    return {};
}

// Asks the database once and keeps the answer in membrosGrupo_, since FiltroEntidade comes here
// again for other aliases. The list is built without an alias because only its emptiness matters.
bool DemonstrativoFinanceiro::GrupoTemEmpresas() const {
    if (escolha_.grupo.isEmpty()) return false;
    if (!membrosGrupo_) membrosGrupo_ = ACHA_GRUPO(conexao_, QString(), escolha_.grupo);
    return !membrosGrupo_->isEmpty();
}

// The month's amount is derived, not passed: previous 100 and accumulated 130 give MES 30. The
// difference is taken before rounding. Lines print in the order they are appended, and neighbours
// with equal groups form one printed group.
void DemonstrativoFinanceiro::Incluir_Linha(const QString& Grupo, const QString& Grupo2,
                                            const QString& Grupo3, const QString& Codigo, const QString& Nome,
                                            const Decimal& Anterior, const Decimal& Atual,
                                            LinhasBalancete& DataSet) {
    LinhaBalancete l;
    l.GRUPO = Grupo;
    l.GRUPO2 = Grupo2;
    l.GRUPO3 = Grupo3;
    l.CODIGO = Codigo;
    l.NOME = Nome;
    l.ANTERIOR = moeda(Anterior);
    l.TOTAL = moeda(Atual);
    l.MES = moeda(Atual - Anterior);
    DataSet.push_back(std::move(l));
}

void DemonstrativoFinanceiro::passo(int posicao, int maximo) {
    if (Ev2) Ev2(posicao, maximo);
}

// Adds the first column over the rows instead of reading a single one, because
// Incluir_Despesa_Extra joins two sums with UNION ALL. A sum over no rows comes back null and
// counts as zero.
Decimal DemonstrativoFinanceiro::Soma(const QString& sql) {
    Decimal total;
    for (const QVariantList& r : conexao_.queryAll(sql)) total += valorDe(r.at(0));
    return total;
}

// Evaluates a figure month by month, from January to the chosen month, and returns the accumulated
// sum and the last month's value. With 10, 20 and 5 for January to March it returns 35 and 5, and
// callers take 35 - 5 = 30 as the previous amount. The loop is needed because the figures depend
// on the limits of their own month, such as what was committed and paid within it.
std::pair<Decimal, Decimal> DemonstrativoFinanceiro::PorMes(
    const std::function<Decimal(const QDate&, const QDate&)>& valor) {
    Decimal total, doMes;
    for (int k = 1; k <= escolha_.mes; ++k) {
        passo(k, escolha_.mes);
        const PeriodoMensal p = PeriodoDoMes(k, escolha_.exercicio);
        doMes = valor(p.inicio, p.fim);
        total += doMes;
    }
    return {total, doMes};
}

// Looks up the title under the first four characters followed by 00, so 311105 is sought as
// 311100. Without a match the title is empty, and the group then prints no heading.
QString DemonstrativoFinanceiro::TituloConta(const QString& balco) {
    return conexao_
        .scalar(QStringLiteral("select titco from conpla where balco = '") + balco.left(4) +
                QStringLiteral("00'"))
        .toString();
}

// Runs one query per revenue category. The order of the table is the order of the groups on the
// statement, and a category's rows stay together, which the group breaks in printing rely on.
void DemonstrativoFinanceiro::Incluir_Receita(const QDate& Data1, const QDate& Data2) {
    struct Consulta {
        const char* nivel;
        const char* nome;
        const char* inicio;
        const char* grupo3;
    };
    static const Consulta consultas[] = {
        {"N2", "NOME2", "1", "RECEITAS CORRENTES"},
        {"N2", "NOME2", "2", "RECEITAS DE CAPITAL"},
        {"N2", "NOME2", "7", "RECEITAS INTRA-ORÇAMENTÁRIAS"},
        {"N1", "NOME1", "9", "DEDUÇÕES"},
    };
    const QString filtros =
        FiltroVinculo(QStringLiteral("RECDIS")) + FiltroEntidade(QStringLiteral("RECDIS"));
    for (const Consulta& c : consultas) {
        const QString n = QString::fromLatin1(c.nivel);
        const QString nome = QString::fromLatin1(c.nome);
        // The five values go in with one arg call, so a percent sign inside a value is not taken
        // for another placeholder. In '%5%' the second percent sign remains as the LIKE wildcard:
        // 1 gives '1%'.
        const QString sql =
            QStringLiteral(
                "SELECT SUBSTRING(A.%1 FROM 1 FOR 2) AS CODRE, A.%2 AS NOMRE, SUM(A.ANTERIOR) AS ANTERIOR, "
                "SUM(A.MES) AS MES, SUM(A.ATUAL) AS ATUAL FROM RECEITA_NIVEL(%3, %4) A "
                "INNER JOIN RECDIS ON RECDIS.FICHA = A.FICHA WHERE A.%1 LIKE '%5%' ")
                .arg(n, nome, D(Data1), D(Data2), QString::fromLatin1(c.inicio)) +
            filtros + QStringLiteral(" GROUP BY A.%1, A.%2").arg(n, nome);
        const auto linhas = conexao_.queryAll(sql);
        int i = 0;
        for (const QVariantList& r : linhas) {
            passo(++i, 100);
            // A code whose previous and accumulated sums are both null gets no line. The month's
            // sum in column 3 is not read, as Incluir_Linha derives it.
            if (r.at(2).isNull() && r.at(4).isNull()) continue;
            Incluir_Linha(Seta, Orcamentaria, QString::fromUtf8(c.grupo3), r.at(0).toString(),
                          r.at(1).toString(), valorDe(r.at(2)), valorDe(r.at(4)), CdsImp);
        }
    }
}

// Adds to the revenue side the commitments left unpaid in their month, the annulments of earlier
// months' commitments, and the extra-budget deposits. The first two are summed month by month
// through PorMes; the deposits come from one query with two subqueries.
void DemonstrativoFinanceiro::Incluir_Receita_Extra(const QDate& Data1, const QDate& Data2) {
    const QString filtros =
        FiltroVinculo(QStringLiteral("DESPES")) + FiltroEntidade(QStringLiteral("DESDIS")) + reserva();
    auto noMes = [](const QDate& a, const QDate& b) {
        return QStringLiteral(" BETWEEN ") + D(a) + QStringLiteral(" AND ") + D(b);
    };

    // Budget commitments of the year still to pay.
    const auto apagar = PorMes([&](const QDate& a, const QDate& b) {
        const QString mes = noMes(a, b);
        // Commitments dated in the month. A negative amount counts here only if it refers to a
        // commitment of the same month; one that refers to an earlier month goes to the annulment
        // line below.
        const Decimal empenhado =
            Soma(QStringLiteral("SELECT CAST(SUM(DESPES.VADEM) AS NUMERIC(14,2)) AS NoMes FROM DESPES "
                                "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE DESDIS.EXTRA = 'N' "
                                "AND DESPES.DATAE") +
                 mes +
                 QStringLiteral(" AND (DESPES.VADEM > 0 OR (DESPES.VADEM < 0 AND DESPES.PKEMPA IN "
                                "(SELECT E.PKEMP FROM DESPES E WHERE E.DATAE") +
                 mes + QStringLiteral("))) ") + filtros);
        // Payments recorded on the commitment itself, taken when commitment and payment both fall
        // in the month. A later payment is not subtracted: it appears on the expense side under
        // EMPENHOS PAGOS.
        const Decimal pagoEmpenho =
            Soma(QStringLiteral("SELECT CAST(SUM(DESPES.VAPAG) AS NUMERIC(14,2)) AS NoMes FROM DESPES "
                                "LEFT JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE DESDIS.EXTRA = 'N' "
                                "AND DESPES.SUBEM = 0 AND DESPES.DATAE") +
                 mes + QStringLiteral(" AND DESPES.DTPAG") + mes +
                 QStringLiteral(" AND (DESPES.VAPAG > 0 OR (DESPES.VAPAG < 0 AND DESPES.PKEMPA IN "
                                "(SELECT E.PKEMP FROM DESPES E WHERE E.DATAE") +
                 mes + QStringLiteral("))) ") + filtros);
        // Payments recorded in DESSUB, selected by their own payment date. A positive one counts
        // only if its commitment is of the same month.
        const Decimal pagoSub =
            Soma(QStringLiteral("SELECT CAST(SUM(S.VAPAG) AS NUMERIC(14,2)) AS NoMes FROM DESSUB S "
                                "INNER JOIN DESPES ON DESPES.PKEMP = S.PKEMP "
                                "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE DESDIS.EXTRA = 'N' "
                                "AND S.DTPAG") +
                 mes + QStringLiteral(" AND ((S.VAPAG > 0 AND DESPES.DATAE") + mes +
                 QStringLiteral(") OR (S.VAPAG < 0 ") + reserva() + QStringLiteral(")) ") +
                 FiltroVinculo(QStringLiteral("DESPES")) + FiltroEntidade(QStringLiteral("DESDIS")));
        // With 1000 committed, 600 paid on the commitments and 100 through DESSUB, the month
        // leaves 300 to pay. That amount stays in the accumulated sum even if it is paid in a
        // later month.
        return empenhado - pagoEmpenho - pagoSub;
    });
    Incluir_Linha(Seta, ExtraOrcamentaria, QString(), QString(),
                  QStringLiteral("DESPESA ORCAM. DO EXERCICIO A PAGAR"), apagar.first - apagar.second,
                  apagar.first, CdsImp);

    // Annulments in the month of commitments of earlier months.
    const auto anulado = PorMes([&](const QDate& a, const QDate& b) {
        // The subquery compares with the first day of the month being summed, not of the chosen
        // month, so an annulment is judged against its own month. Only negative amounts enter, so
        // this line lowers the revenue side.
        return Soma(
            QStringLiteral("SELECT CAST(SUM(DESPES.VADEM) AS NUMERIC(14,2)) AS NoMes FROM DESPES "
                           "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE DESDIS.EXTRA = 'N' "
                           "AND DESPES.VADEM < 0 AND DESPES.DATAE") +
            noMes(a, b) +
            QStringLiteral(" AND DESPES.PKEMPA IN (SELECT E.PKEMP FROM DESPES E WHERE E.DATAE < ") + D(a) +
            QStringLiteral(") ") + filtros);
    });
    Incluir_Linha(Seta, ExtraOrcamentaria, QString(), QString(),
                  QStringLiteral("ANULAÇÃO EMP DE MESES ANTERIORES"), anulado.first - anulado.second,
                  anulado.first, CdsImp);

    // Deposits, by the title of their account.
    const QString sql =
        QStringLiteral(
            "SELECT RECDIS.FICHA, RECDIS.CODRE, RECDIS.BALCO, T.NOMRE, "
            "(SELECT SUM(R.VAREC) FROM RECEIT R WHERE R.FICHA = RECDIS.FICHA AND R.DTLAN < ") +
        D(Data1) +
        QStringLiteral(
            ") AS ANTERIOR, "
            "(SELECT SUM(R.VAREC) FROM RECEIT R WHERE R.FICHA = RECDIS.FICHA AND R.DTLAN <= ") +
        D(Data2) +
        QStringLiteral(
            ") AS ATUAL FROM RECDIS INNER JOIN RECTAB T ON T.CODRE = RECDIS.CODRE "
            "WHERE RECDIS.EXTRA = 'S' ") +
        FiltroVinculo(QStringLiteral("RECDIS")) + FiltroEntidade(QStringLiteral("RECDIS")) +
        QStringLiteral(" ORDER BY RECDIS.BALCO, RECDIS.FICHA");
    // TituloConta supplies the third group, so the query's sort by BALCO keeps the rows of one
    // title together; in another order its heading could print more than once.
    int i = 0;
    for (const QVariantList& r : conexao_.queryAll(sql)) {
        passo(++i, 100);
        if (r.at(4).isNull() && r.at(5).isNull()) continue;
        Incluir_Linha(Seta, ExtraOrcamentaria, TituloConta(r.at(2).toString()), r.at(0).toString(),
                      r.at(3).toString(), valorDe(r.at(4)), valorDe(r.at(5)), CdsImp);
    }
}

// Selects the account groups whose code begins with 311 or 312 and ends in 00 but not in 000:
// 311100 qualifies, 311000 does not. Columns are read by position from SELECT *, code first and
// title second, so the column order of CONPLA matters. The first four characters become the
// prefix, here 3111%, that gathers the accounts below.
void DemonstrativoFinanceiro::Incluir_Saldo(LinhasBalancete& DataSet, const QDate& Data1, const QString& Nome,
                                            const QString& Sinal) {
    const auto contas =
        conexao_.queryAll(QStringLiteral("SELECT * FROM CONPLA WHERE (BALCO LIKE '311%' OR BALCO LIKE "
                                         "'312%') AND BALCO LIKE '%00' AND BALCO NOT "
                                         "LIKE '%000'"));
    for (const QVariantList& c : contas) {
        const QString balco = c.at(0).toString();
        Incluir_Saldo_Conta(DataSet, Data1, Nome, Sinal, balco.left(4) + QStringLiteral("%"),
                            c.at(1).toString().toUpper());
    }
}

// Adds one balance line for a group of accounts. The words in Nome select the layout: with
// ANTERIOR, the previous and total columns take the sum of SALDOINICIAL and MES takes the balance
// of the cash entries; otherwise MES and the total both take the entries' balance. A caller that
// rewords Nome changes the computation.
void DemonstrativoFinanceiro::Incluir_Saldo_Conta(LinhasBalancete& DataSet, const QDate& Data1,
                                                  const QString& Nome, const QString& Sinal,
                                                  const QString& prefixo, const QString& titulo) {
    const QString filtros =
        FiltroVinculo(QStringLiteral("DESCON")) + FiltroEntidade(QStringLiteral("DESCON"));
    auto saldo = [&](const QString& comparacao) {
        return Soma(
            QStringLiteral("SELECT SUM(ORDCAI.CREDI - ORDCAI.DEBIT) AS SALDO FROM ORDCAI "
                           "INNER JOIN DESCON ON DESCON.CONTA = ORDCAI.CONTA WHERE DESCON.BALCO LIKE '") +
            prefixo + QStringLiteral("' AND ORDCAI.DTLAN ") + comparacao + filtros);
    };
    const Decimal SALDO = saldo(Sinal + QStringLiteral(" ") + D(Data1));
    // Asked for only on the lines for the following month. It uses inicio_ because Monta passes
    // the last day of the month as Data1 there.
    const Decimal segundo =
        Nome.contains(QStringLiteral("SEGUINTE")) ? saldo(QStringLiteral("< ") + D(inicio_)) : Decimal();

    LinhaBalancete l;
    l.GRUPO = Nome;
    l.NOME = titulo;
    l.MES = moeda(SALDO);
    if (Nome.contains(QStringLiteral("ANTERIOR"))) {
        const Decimal inicial = Soma(QStringLiteral("SELECT SUM(DESCON.SALDOINICIAL) FROM DESCON WHERE "
                                                    "DESCON.BALCO LIKE '") +
                                     prefixo + QStringLiteral("' ") + filtros);
        l.ANTERIOR = moeda(inicial);
        l.TOTAL = moeda(inicial);
    } else {
        if (!segundo.isZero()) l.ANTERIOR = moeda(segundo);
        l.TOTAL = moeda(SALDO);
    }
    // Zero is judged at two decimals, so 0.004 counts as zero, and so does a null amount. The line
    // is dropped only when its three amounts are zero.
    auto arredondado = [](const std::optional<Decimal>& v) { return v ? Arredonda(*v, 2) : Decimal(); };
    if (arredondado(l.ANTERIOR).isZero() && arredondado(l.MES).isZero() && arredondado(l.TOTAL).isZero())
        return;
    DataSet.push_back(std::move(l));
}

// Lists the functions that occur in DESDIS, each with two correlated sums over its budget
// commitments. For March, the previous sum covers dates before 1 March and the accumulated one
// dates up to 31 March.
void DemonstrativoFinanceiro::Incluir_Despesa(const QDate& Data1, const QDate& Data2) {
    const QString filtros =
        FiltroVinculo(QStringLiteral("DESPES")) + FiltroEntidade(QStringLiteral("DESDIS")) + reserva();
    auto soma = [&](const QString& comparacao) {
        return QStringLiteral(
                   "(SELECT SUM(DESPES.VADEM) FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
                   "WHERE DESDIS.FUNCAO = T.FUNCAO AND DESPES.DATAE ") +
               comparacao + QStringLiteral(" AND desdis.extra='N' ") + filtros + QStringLiteral(")");
    };
    // The month's column counts the commitments of its first day: the previous amount ends the
    // day before, as the revenue side's, so that both sides close.
    const QString sql = QStringLiteral("SELECT T.FUNCAO, T.NOME, ") + soma(QStringLiteral("< ") + D(Data1)) +
                        QStringLiteral(" AS ANTERIOR, ") + soma(QStringLiteral("<= ") + D(Data2)) +
                        QStringLiteral(
                            " AS ATUAL FROM TABFUNCAO T "
                            "WHERE T.FUNCAO IN (SELECT DISTINCT FUNCAO FROM DESDIS) ");
    // With a vínculo filter, functions without a commitment that passes it are left out; without a
    // filter they stay and print with zeros.
    const bool comVinculo = !FiltroVinculo(QStringLiteral("DESPES")).isEmpty();
    int i = 0;
    for (const QVariantList& r : conexao_.queryAll(sql)) {
        passo(++i, 100);
        if (comVinculo && r.at(2).isNull() && r.at(3).isNull()) continue;
        Incluir_Linha(Seta, Orcamentaria, QString(), r.at(0).toString(), r.at(1).toString(), valorDe(r.at(2)),
                      valorDe(r.at(3)), CdsImpDes);
    }
}

// Adds the payments of earlier months' commitments, then those of the extra-budget items. The
// first part goes through PorMes because the date that separates earlier from current commitments
// moves with each month.
void DemonstrativoFinanceiro::Incluir_Despesa_Extra(const QDate& Data1, const QDate& Data2) {
    // Payments in the month of commitments of earlier months.
    const QString filtros =
        FiltroVinculo(QStringLiteral("V")) + FiltroEntidade(QStringLiteral("DESDIS")) + reserva();
    const auto pagos = PorMes([&](const QDate& a, const QDate& b) {
        const QString base = QStringLiteral(
                                 "SELECT CAST(SUM(V.VAPAG) AS NUMERIC(14,2)) AS NoMes FROM VIEWVAPAG V "
                                 "INNER JOIN DESPES ON DESPES.PKEMP = V.PKEMP "
                                 "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
                                 "WHERE DESDIS.EXTRA = 'N' AND V.DTPAG BETWEEN ") +
                             D(a) + QStringLiteral(" AND ") + D(b);
        // Positive payments are tested by the date of their own commitment, negative ones by that
        // of the commitment PKEMPA points to. UNION ALL keeps both sums even when they are equal;
        // a plain UNION would merge them into one row.
        return Soma(
            base +
            QStringLiteral(" AND V.VAPAG < 0 AND DESPES.PKEMPA IN (SELECT E.PKEMP FROM DESPES E WHERE "
                           "E.DATAE < ") +
            D(a) + QStringLiteral(") ") + filtros + QStringLiteral(" UNION ALL ") + base +
            QStringLiteral(" AND V.VAPAG > 0 AND DESPES.DATAE < ") + D(a) + QStringLiteral(" ") + filtros);
    });
    Incluir_Linha(Seta, ExtraOrcamentaria, QString(), QString(), QStringLiteral(" EMPENHOS PAGOS"),
                  pagos.first - pagos.second, pagos.first, CdsImpDes);

    // Extra-budget items, by the title of their account.
    const QString fV = FiltroVinculo(QStringLiteral("V")) + FiltroEntidade(QStringLiteral("D"));
    // Sums the payments of the extra-budget items by FICHA in one grouped read instead of a query
    // per item. Items without payments are absent from the map.
    auto porFicha = [&](const QString& comparacao) {
        std::map<int, QVariant> m;
        for (const QVariantList& r : conexao_.queryAll(
                 QStringLiteral(
                     "SELECT V.FICHA, SUM(V.VAPAG) FROM VIEWVAPAG V INNER JOIN DESDIS D ON D.FICHA = "
                     "V.FICHA WHERE D.EXTRA = 'S' AND V.DTPAG ") +
                 comparacao + fV + QStringLiteral(" GROUP BY V.FICHA")))
            m[r.at(0).toInt()] = r.at(1);
        return m;
    };
    const std::map<int, QVariant> CdsAnterior = porFicha(QStringLiteral("< ") + D(Data1));
    const std::map<int, QVariant> CdsAtual = porFicha(QStringLiteral("<= ") + D(Data2));

    // Narrows the item list itself. With a vínculo filter an item needs a nonzero commitment in
    // DESPES that passes it; the entity filter applies in either case.
    QString fI;
    if (!FiltroVinculo(QStringLiteral("DESPES")).isEmpty())
        fI = QStringLiteral(" AND F.FICHA IN (SELECT DISTINCT FICHA FROM DESPES WHERE VADEM <>0 ") +
             FiltroVinculo(QStringLiteral("DESPES")) + QStringLiteral(")");
    fI += FiltroEntidade(QStringLiteral("F"));
    const auto CdsExtra = conexao_.queryAll(
        QStringLiteral(
            "SELECT F.FICHA, F.BALCO, T.NOME FROM DESDIS F INNER JOIN TABUNIDADE T ON T.CODLO = F.CODLO "
            "WHERE F.EXTRA = 'S' ") +
        fI + QStringLiteral(" ORDER BY F.BALCO, F.FICHA"));
    int i = 0;
    for (const QVariantList& r : CdsExtra) {
        passo(++i, 100);
        const int ficha = r.at(0).toInt();
        const auto a = CdsAnterior.find(ficha);
        const auto t = CdsAtual.find(ficha);
        // A missing key becomes a null and not a zero: an item without payments is skipped, while
        // one whose payments cancel out still gets a line.
        const QVariant anterior = a == CdsAnterior.end() ? QVariant() : a->second;
        const QVariant atual = t == CdsAtual.end() ? QVariant() : t->second;
        if (anterior.isNull() && atual.isNull()) continue;
        Incluir_Linha(Seta, ExtraOrcamentaria, TituloConta(r.at(1).toString()), r.at(0).toString(),
                      r.at(2).toString(), valorDe(anterior), valorDe(atual), CdsImpDes);
    }
}

// Fills both sides from scratch. The sequence of calls is the sequence of the printed sections:
// revenue, extra-budget revenue and previous balance on one side; expense, extra-budget expense
// and following balance on the other.
void DemonstrativoFinanceiro::Monta() {
    CdsImp.clear();
    CdsImpDes.clear();
    auto ev = [this](int v) {
        if (EV) EV(v);
    };
    Incluir_Receita(inicio_, fim_);
    ev(20);
    Incluir_Receita_Extra(inicio_, fim_);
    ev(40);
    // In January the comparison includes entries dated on the first day itself; from February on,
    // it stops at the day before the month.
    Incluir_Saldo(CdsImp, inicio_, QStringLiteral("SALDO ANTERIOR"),
                  escolha_.mes == 1 ? QStringLiteral("<=") : QStringLiteral("<"));
    ev(50);
    Incluir_Despesa(inicio_, fim_);
    ev(70);
    Incluir_Despesa_Extra(inicio_, fim_);
    ev(90);
    Incluir_Saldo(CdsImpDes, fim_, QStringLiteral("SALDOS PARA O MÊS SEGUINTE"), QStringLiteral("<="));
    ev(100);
}

// ---------------------------------------------------------------------------------------------
// Printing.

std::vector<LinhaImpressa> LinhasImpressasFinanceiro(const LinhasBalancete& linhas, bool receita) {
    using Tipo = LinhaImpressa::Tipo;
    // One pass emits the headings of the groups that open, the line itself, and a total when the
    // outer group closes. Headings carry their group's sums, which are therefore read ahead from
    // the group's first line. Equal groups must already stand side by side, since nothing is
    // sorted here.
    std::vector<LinhaImpressa> r;
    auto campo = [](const LinhaBalancete& l, int nivel) -> const QString& {
        return nivel == 0 ? l.GRUPO : nivel == 1 ? l.GRUPO2 : l.GRUPO3;
    };
    // Empty groups and the arrow marker get no heading and, as outer groups, no total.
    auto visivel = [](const QString& g) { return !g.isEmpty() && g != QLatin1String("->"); };
    auto soma = [](const std::optional<Decimal>& total, const std::optional<Decimal>& v) {
        return (total ? *total : Decimal()) + (v ? *v : Decimal());
    };
    // Sums of MES and TOTAL of the group of `nivel` that starts at line `i`.
    auto somasDoGrupo = [&](size_t i, int nivel, Decimal& mes, Decimal& total) {
        // A group is the run of lines that agree on its level and on the outer ones: the same
        // GRUPO3 text under another GRUPO2 starts a new group.
        mes = Decimal();
        total = Decimal();
        for (size_t k = i; k < linhas.size(); ++k) {
            bool mesmo = true;
            for (int n = 0; n <= nivel; ++n) mesmo = mesmo && campo(linhas[k], n) == campo(linhas[i], n);
            if (!mesmo) break;
            mes = soma(mes, linhas[k].MES);
            total = soma(total, linhas[k].TOTAL);
        }
    };

    Decimal mesGeral, totalGeral;
    // The outer group being printed and its sums.
    std::optional<QString> externo;
    Decimal mesExterno, totalExterno;
    auto fechaExterno = [&] {
        if (externo && visivel(*externo))
            r.push_back(
                {Tipo::Total, QString(), QStringLiteral("Total ") + *externo, mesExterno, totalExterno});
    };
    for (size_t i = 0; i < linhas.size(); ++i) {
        const LinhaBalancete& l = linhas[i];
        // Outermost level that differs from the previous line; 3 means no change. Between RECEITAS
        // CORRENTES and RECEITAS DE CAPITAL only GRUPO3 differs, so quebra is 2 and one heading is
        // printed.
        int quebra = 3;
        if (i == 0) {
            quebra = 0;
        } else {
            for (int n = 0; n < 3; ++n)
                if (campo(l, n) != campo(linhas[i - 1], n)) {
                    quebra = n;
                    break;
                }
        }
        // The previous outer group is closed before externo and its sums are replaced, because
        // fechaExterno reads them.
        if (quebra == 0) {
            if (i > 0) fechaExterno();
            externo = l.GRUPO;
            somasDoGrupo(i, 0, mesExterno, totalExterno);
        }
        // A break at one level reopens the inner levels too. A first budget revenue line has
        // quebra 0, but its outer group is the arrow, so headings come out for ORÇAMENTÁRIA and
        // the category only.
        for (int n = quebra; n < 3; ++n) {
            const QString& g = campo(l, n);
            if (!visivel(g)) continue;
            Decimal mes, total;
            somasDoGrupo(i, n, mes, total);
            const QString texto = n == 0 && receita ? QStringLiteral("=> ") + g : g;
            r.push_back({Tipo::Cabecalho, QString(), texto, mes, total});
        }
        r.push_back({Tipo::Linha, l.CODIGO, l.NOME, l.MES, l.TOTAL});
        mesGeral = soma(mesGeral, l.MES);
        totalGeral = soma(totalGeral, l.TOTAL);
    }
    // The last outer group has no following line that would close it.
    if (!linhas.empty()) fechaExterno();
    // Added up from the lines and not from the headings, so nested groups do not count twice. An
    // empty list still gets this row.
    r.push_back({Tipo::Resumo, QString(),
                 receita ? QStringLiteral("TOTAL DA RECEITA") : QStringLiteral("TOTAL DA DESPESA"), mesGeral,
                 totalGeral});
    return r;
}

namespace {

// The order of the fields matters: PreparaImpressaoFinanceiro fills its records by position, TIPO,
// CODIGO, NOME, MES and TOTAL for each prefix in turn.
void defineCamposLado(ds::ClientDataset& d, const QString& p) {
    using ds::FieldDef;
    using ds::FieldType;
    d.addField(FieldDef::make(p + QStringLiteral("TIPO"), FieldType::Integer));
    d.addField(FieldDef::make(p + QStringLiteral("CODIGO"), FieldType::String, 13));
    d.addField(FieldDef::make(p + QStringLiteral("NOME"), FieldType::String, 60));
    d.addField(FieldDef::make(p + QStringLiteral("MES"), FieldType::Currency));
    d.addField(FieldDef::make(p + QStringLiteral("TOTAL"), FieldType::Currency));
}

QVariant valor(const std::optional<Decimal>& d) {
    return d ? QVariant::fromValue(*d) : QVariant();
}

}  // namespace

// Pairs the two sides in one table, since a detail record carries both. Record i holds row i of
// each list: 12 revenue rows and 9 expense rows give 12 records, the last three with null DE_
// fields. Closing and clearing the fields first lets the same table be prepared again for another
// run.
void PreparaImpressaoFinanceiro(const LinhasBalancete& receita, const LinhasBalancete& despesa,
                                ds::ClientDataset& dados) {
    dados.close();
    dados.clearFields();
    defineCamposLado(dados, QStringLiteral("RE_"));
    defineCamposLado(dados, QStringLiteral("DE_"));
    dados.createDataSet();
    const std::vector<LinhaImpressa> e = LinhasImpressasFinanceiro(receita, true);
    const std::vector<LinhaImpressa> d = LinhasImpressasFinanceiro(despesa, false);
    for (size_t i = 0; i < std::max(e.size(), d.size()); ++i) {
        QVariantList v;
        for (const std::vector<LinhaImpressa>* lado : {&e, &d}) {
            if (i < lado->size()) {
                const LinhaImpressa& l = (*lado)[i];
                v << int(l.tipo) << l.CODIGO << l.NOME << valor(l.MES) << valor(l.TOTAL);
            } else {
                // One null for each field of a side. With fewer, the values of the expense side
                // would shift into the revenue fields.
                v << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
            }
        }
        dados.appendRecord(v);
    }
    dados.first();
}

// Loads a side into a line table with the layout of the statement's lines.
void CarregaLinhasFinanceiro(const LinhasBalancete& linhas, ds::ClientDataset& tabela) {
    // The layout must exist before records are appended, and the values below follow its column
    // order.
    AbreLinhasBalanco(tabela);
    for (const LinhaBalancete& l : linhas)
        tabela.appendRecord(
            {l.GRUPO, l.GRUPO2, l.GRUPO3, l.CODIGO, l.NOME, valor(l.ANTERIOR), valor(l.MES), valor(l.TOTAL)});
    tabela.first();
}

namespace {

ElementDef item(ElementKind kind, const QString& nome, double x, double y, double w, double h = 3.6,
                double tamanho = 6.5, bool negrito = false, HAlign a = HAlign::Left) {
    ElementDef e = elementos::rotulo(nome, {}, x, y, w, h, a, tamanho, negrito);
    e.kind = kind;
    return e;
}

ElementDef texto(const QString& nome, const QString& t, double x, double y, double w, double tamanho = 6.5,
                 bool negrito = true, HAlign a = HAlign::Left) {
    return elementos::rotulo(nome, t, x, y, w, 3.6, a, tamanho, negrito);
}

ElementDef dado(const QString& nome, const QString& pipeline, const QString& field, double x, double y,
                double w, HAlign a = HAlign::Left, double tamanho = 6.5, bool negrito = false) {
    ElementDef e = elementos::campo(nome, pipeline, field, x, y, w, 3.6, a);
    e.font.size = tamanho;
    e.font.bold = negrito;
    return e;
}

// One signature block: a rule with name, cargo and CPF below it. The children are placed in the
// band's coordinates, not relative to the region, hence x in each position. The texts start at 13,
// 16.6 and 20.2 and end at 23.8, within the region's 6 to 26. The region starts hidden;
// DefinicaoFinanceiro sets its visibility from the header flags.
ElementDef assinatura(const QString& sufixo, const QString& lado, double x, double w) {
    ElementDef r = item(ElementKind::Region, QStringLiteral("ppRegion") + sufixo, x, 6, w, 20);
    r.visible = false;
    r.penWidth = 0;
    r.children.push_back(item(ElementKind::Line, QStringLiteral("ppLinha") + sufixo, x + 6, 12, w - 12, 0));
    double y = 13;
    for (const char* c : {"NOME_", "CARGO_", "CPF_"}) {
        const QString f = QString::fromLatin1(c) + lado;
        r.children.push_back(dado(QStringLiteral("pp") + f, PipelineAssinatura, f, x, y, w, HAlign::Center));
        y += 3.6;
    }
    return r;
}

const QString PipelineDados = QStringLiteral("ppDBPipeline1");
const QString PipelineCliente = QStringLiteral("ppDBPipeline3");
const QString PipelineLogo = QStringLiteral("ppLogo");

// The two sides stand a gutter apart; a side's value columns are wide enough for a bold total of
// hundreds of millions.
constexpr double kVaoLados = 3;
constexpr double kLarguraValor = 20;
// Offsets from the left edge of a side: the month column runs from 59 to 79 and the total from 80
// to 100.
constexpr double kXMes = 59;
constexpr double kXTotal = 80;

report::ReportDef DefinicaoFinanceiro(const CabecalhoFinanceiro& c) {
    report::ReportDef def;
    def.name = QStringLiteral("Relatorio");
    def.title = c.Tit2;
    def.page.paper = report::Paper::Letter;
    def.pipeline = PipelineDados;
    const double largura = def.page.contentWidth();
    // Distance from the start of one side to the start of the other, gutter included. The right
    // side's total ends 100 after its start, so the content width must be at least 203: (203 + 3)
    // / 2 + 100 = 203.
    const double lado = (largura + kVaoLados) / 2;

    report::BandDef& cab = def.addBand(BandKind::PageHeader, 36);
    cab.name = QStringLiteral("PpHeaderBand1");
    ElementDef regiao = item(ElementKind::Region, QStringLiteral("ppRegionCabecalho"), 0, 0, largura, 20);
    regiao.penWidth = 0;
    regiao.children.push_back(elementos::logo(QStringLiteral("ppLogoImagem"), PipelineLogo, 0, 0, 20, 16));
    regiao.children.push_back(dado(QStringLiteral("ppNomeEntidade"), PipelineCabecalho,
                                   QStringLiteral("NOME_ENTIDADE"), 24, 0, 120, HAlign::Left, 9, true));
    regiao.children.push_back(dado(QStringLiteral("ppEndereco"), PipelineCabecalho,
                                   QStringLiteral("ENDERECO_ENTIDADE"), 24, 5, 120, HAlign::Left, 7));
    regiao.children.push_back(dado(QStringLiteral("ppCnpj"), PipelineCabecalho,
                                   QStringLiteral("CNPJ_ENTIDADE"), 24, 9, 120, HAlign::Left, 7));
    regiao.children.push_back(
        texto(QStringLiteral("ppLabelExercicio"), QStringLiteral("Exercício:"), largura - 40, 0, 18, 7));
    regiao.children.push_back(dado(QStringLiteral("ppExercicio"), PipelineCliente, QStringLiteral("MEXER"),
                                   largura - 22, 0, 22, HAlign::Left, 7, true));
    ElementDef pagina = item(ElementKind::SystemVar, QStringLiteral("ppPagina"), largura - 40, 5, 40, 3.6, 7);
    pagina.systemVar = report::SystemVarKind::PageNofM;
    pagina.text = QStringLiteral("Pag. {page:00} de {pages:00}");
    pagina.align = HAlign::Right;
    regiao.children.push_back(pagina);
    ElementDef tit = texto(QStringLiteral("Tit"), c.Tit, 24, 13, 140, 8);
    tit.visible = c.mostraTit;
    regiao.children.push_back(tit);
    cab.elements.push_back(regiao);
    cab.elements.push_back(texto(QStringLiteral("Tit2"), c.Tit2, 0, 21, largura, 9, true, HAlign::Center));
    const double yCap = 28;
    cab.elements.push_back(item(ElementKind::Line, QStringLiteral("ppLinhaCab"), 0, yCap - 1, largura, 0));
    const char* lados[2] = {"R E C E I T A", "D E S P E S A"};
    for (int s = 0; s < 2; ++s) {
        const double x0 = s * lado;
        cab.elements.push_back(
            texto(QStringLiteral("ppLado%1").arg(s), QString::fromLatin1(lados[s]), x0, yCap, 60));
        cab.elements.push_back(texto(QStringLiteral("ppPeriodo%1").arg(s), QStringLiteral("PERIODO"),
                                     x0 + kXMes, yCap, kLarguraValor, 6.5, true, HAlign::Right));
        cab.elements.push_back(texto(QStringLiteral("ppTotal%1").arg(s), QStringLiteral("TOTAL"),
                                     x0 + kXTotal, yCap, kLarguraValor, 6.5, true, HAlign::Right));
    }
    cab.elements.push_back(item(ElementKind::Line, QStringLiteral("ppLinhaCab2"), 0, yCap + 4, largura, 0));

    report::BandDef& det = def.addBand(BandKind::Detail, 3.8);
    det.name = QStringLiteral("ppDetailBand1");
    // Must match the name under which RelatorioFinanceiro binds its handler; otherwise headings
    // and totals lose their bold type.
    det.beforePrint = QStringLiteral("ppDetailBand1BeforePrint");
    for (int s = 0; s < 2; ++s) {
        const double x0 = s * lado;
        // The prefixed name serves as element name and field name alike, which lets the handler
        // find an element by the name of its field.
        const QString p = s == 0 ? QStringLiteral("RE_") : QStringLiteral("DE_");
        det.elements.push_back(
            dado(p + QStringLiteral("CODIGO"), PipelineDados, p + QStringLiteral("CODIGO"), x0, 0, 10));
        // Runs from 10 to 58, which leaves a gap of 1 before the month column at 59.
        det.elements.push_back(dado(p + QStringLiteral("NOME"), PipelineDados, p + QStringLiteral("NOME"),
                                    x0 + 10, 0, kXMes - 11));
        for (const auto& [f, x] :
             {std::pair{QStringLiteral("MES"), kXMes}, std::pair{QStringLiteral("TOTAL"), kXTotal}}) {
            ElementDef v = dado(p + f, PipelineDados, p + f, x0 + x, 0, kLarguraValor, HAlign::Right);
            v.displayFormat = FormatoValor;
            det.elements.push_back(v);
        }
    }

    report::BandDef& rod = def.addBand(BandKind::PageFooter, 28);
    rod.name = QStringLiteral("ppFooterBand1");
    ElementDef data = texto(QStringLiteral("ppDataAssinatura"), c.vsDataAssinatura, 0, 0, largura, 7, false,
                            HAlign::Center);
    rod.elements.push_back(data);
    const double terco = largura / 3;
    ElementDef esq = assinatura(QStringLiteral("ESQ"), QStringLiteral("ESQUERDA"), 0, terco);
    esq.visible = c.RegiaoESQ;
    ElementDef cen = assinatura(QStringLiteral("CEN"), QStringLiteral("CENTRO"), terco, terco);
    cen.visible = c.RegiaoCEN;
    ElementDef dir = assinatura(QStringLiteral("DIR"), QStringLiteral("DIREITA"), 2 * terco, terco);
    dir.visible = c.RegiaoDIR;
    rod.elements.push_back(esq);
    rod.elements.push_back(cen);
    rod.elements.push_back(dir);
    return def;
}

}  // namespace

// Builds the definition, then attaches a pipeline to each name it uses. The report receives raw
// pointers while pipelines_ owns the objects; holding them by unique_ptr keeps their addresses
// valid when the vector grows.
RelatorioFinanceiro::RelatorioFinanceiro(TDM& dm, ds::ClientDataset& dados, ds::ClientDataset& cliente,
                                         const CabecalhoFinanceiro& cabecalho)
    : relatorio_(DefinicaoFinanceiro(cabecalho)) {
    auto liga = [&](const QString& nome, ds::ClientDataset& d) {
        pipelines_.push_back(std::make_unique<report::DatasetPipeline>(d));
        relatorio_.setPipeline(nome, pipelines_.back().get());
    };
    liga(PipelineDados, dados);
    liga(PipelineCliente, cliente);
    liga(PipelineCabecalho, dm.Cabecalho);
    liga(PipelineAssinatura, dm.CdsAssinatura);
    liga(PipelineLogo, dm.CdsLogo);
    if (ElementDef* logo = elementos::procura(relatorio_.definition(), QStringLiteral("ppLogoImagem")))
        elementos::ligaLogo(relatorio_.handlers(), *logo);
    // Headings, totals and summaries in bold.
    relatorio_.handlers().bind(QStringLiteral("ppDetailBand1BeforePrint"), [](report::EventArgs& a) {
        // The two halves are treated apart, as a total on the left may stand beside a plain line
        // on the right. The weight is written in both directions, so that bold set for a heading
        // does not carry over to the next line.
        for (const QString& p : {QStringLiteral("RE_"), QStringLiteral("DE_")}) {
            const bool negrito =
                a.context.value(p + QStringLiteral("TIPO")).toInt() != int(LinhaImpressa::Tipo::Linha);
            for (const char* f : {"NOME", "MES", "TOTAL"})
                if (ElementDef* e = a.context.element(p + QString::fromLatin1(f))) e->font.bold = negrito;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// The screen.

namespace {

// The pattern accepts empty text too, so a field can be cleared. The validator is a child of the
// edit and is deleted with it.
QLineEdit* editNumerico(QWidget* pai, const QString& nome, int digitos) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(digitos);
    // Codes: only digits are accepted (they reach the SQL as parameters).
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

QToolButton* botaoPesquisa(QWidget* pai, const QString& nome) {
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    return b;
}

const char* const NomesMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                  "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

}  // namespace

TFrmFinanceiro::TFrmFinanceiro(TDM& dm, QWidget* owner) : QDialog(owner), dm_(dm), DspCliente(dm.Conexao) {
    setObjectName(QStringLiteral("TFrmFinanceiro"));
    setWindowTitle(QStringLiteral("Financeiro"));
    CdsCliente.setProvider(&DspCliente);
    CdsCliente.setCommandText(QStringLiteral("select * from cadcli"));

    // A picker returns true with its references filled, or false with them untouched when the user
    // cancels. The click handlers treat an empty function as no choice.
    EscolheEmpresa = [this](QString& empresa, QString& nome) {
        TFrmLocEmpresa picker(dm_.Conexao, this);
        if (picker.exec() != QDialog::Accepted) return false;
        empresa = QString::number(picker.Empresa());
        nome = picker.Nome();
        return true;
    };
    EscolheGrupo = [this](QString& grupo, QString& descricao) {
        TFLocalizaEmpGrupo picker(dm_, this);
        // An accepted dialog may still have no current group, so a closed or empty dataset counts
        // as no choice.
        if (picker.exec() != QDialog::Accepted || !picker.CdsLocGrupo.active() ||
            picker.CdsLocGrupo.isEmpty())
            return false;
        grupo = picker.CdsLocGrupo.fieldByName(QStringLiteral("grupo")).asString();
        descricao = picker.CdsLocGrupo.fieldByName(QStringLiteral("descricao")).asString();
        return true;
    };
    EscolheVinculo = [this](QString& g, QString& c, QString& ng, QString& nc) {
        const std::optional<VinculoEscolhido> v = ::EscolheVinculo()(this);
        if (!v) return false;
        g = v->grupo;
        c = v->codigo;
        ng = v->grupoNome;
        nc = v->codigoNome;
        return true;
    };

    auto* principal = new QVBoxLayout(this);

    auto* linhaMes = new QHBoxLayout;
    linhaMes->addWidget(new QLabel(QStringLiteral("Mês:"), this));
    CbMesRef = new QComboBox(this);
    CbMesRef->setObjectName(QStringLiteral("CbMesRef"));
    // Items read "01 - Janeiro" and so on. The five characters ahead of the name are cut off again
    // by mid(5) in cabecalho, so the format and that number must change together.
    for (int m = 0; m < 12; ++m)
        CbMesRef->addItem(QStringLiteral("%1 - ").arg(m + 1, 2, 10, QLatin1Char('0')) +
                          QString::fromUtf8(NomesMeses[m]));
    // Adding items has made January current. Clearing the selection lets BitBtn1Click notice that
    // no month was chosen.
    CbMesRef->setCurrentIndex(-1);
    linhaMes->addWidget(CbMesRef);
    auto* reserva = new QGroupBox(QStringLiteral("  EMPENHOS RESERVA  "), this);
    auto* lr = new QHBoxLayout(reserva);
    Che = new QCheckBox(QStringLiteral("Entra no Balancete"), reserva);
    Che->setObjectName(QStringLiteral("Che"));
    Che->setChecked(true);
    lr->addWidget(Che);
    linhaMes->addWidget(reserva);
    principal->addLayout(linhaMes);

    REntidade = new QGroupBox(this);
    REntidade->setObjectName(QStringLiteral("REntidade"));
    REntidadeBotoes = new QButtonGroup(REntidade);
    auto* le = new QVBoxLayout(REntidade);
    auto* radios = new QHBoxLayout;
    const char* escopos[] = {"Consolidado", "Entidade", "Grupo"};
    // The button ids 0, 1 and 2 are the escopo values that FiltroEntidade and cabecalho test.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(escopos[i]), REntidade);
        REntidadeBotoes->addButton(r, i);
        radios->addWidget(r);
    }
    REntidadeBotoes->button(0)->setChecked(true);
    le->addLayout(radios);

    PAINELEMPRESA = new QWidget(REntidade);
    PAINELEMPRESA->setObjectName(QStringLiteral("PAINELEMPRESA"));
    auto* pe = new QHBoxLayout(PAINELEMPRESA);
    pe->addWidget(new QLabel(QStringLiteral("Entidade"), PAINELEMPRESA));
    Editempresa = editNumerico(PAINELEMPRESA, QStringLiteral("Editempresa"), 4);
    pe->addWidget(Editempresa);
    SpeedButton1 = botaoPesquisa(PAINELEMPRESA, QStringLiteral("SpeedButton1"));
    pe->addWidget(SpeedButton1);
    LABELEMPRESA = new QLabel(QStringLiteral("???"), PAINELEMPRESA);
    LABELEMPRESA->setObjectName(QStringLiteral("LABELEMPRESA"));
    pe->addWidget(LABELEMPRESA, 1);
    le->addWidget(PAINELEMPRESA);
    PAINELEMPRESA->setVisible(false);

    PAINELGRUPO = new QWidget(REntidade);
    PAINELGRUPO->setObjectName(QStringLiteral("PAINELGRUPO"));
    auto* pg = new QHBoxLayout(PAINELGRUPO);
    pg->addWidget(new QLabel(QStringLiteral("Grupo de Entidade"), PAINELGRUPO));
    Edgrupo = editNumerico(PAINELGRUPO, QStringLiteral("Edgrupo"), 4);
    pg->addWidget(Edgrupo);
    SpGrupo = botaoPesquisa(PAINELGRUPO, QStringLiteral("SpGrupo"));
    pg->addWidget(SpGrupo);
    LBLGRUPO = new QLabel(PAINELGRUPO);
    LBLGRUPO->setObjectName(QStringLiteral("LBLGRUPO"));
    pg->addWidget(LBLGRUPO, 1);
    le->addWidget(PAINELGRUPO);
    PAINELGRUPO->setVisible(false);
    principal->addWidget(REntidade);

    Chvinculo = new QCheckBox(QStringLiteral("Especificar vinculo"), this);
    Chvinculo->setObjectName(QStringLiteral("Chvinculo"));
    principal->addWidget(Chvinculo);
    Pvinc = new QGroupBox(QStringLiteral("  Vinc Receita/Despesa  "), this);
    Pvinc->setObjectName(QStringLiteral("Pvinc"));
    auto* pv = new QGridLayout(Pvinc);
    Editvincpre = editNumerico(Pvinc, QStringLiteral("Editvincpre"), 3);
    Editvinccod = editNumerico(Pvinc, QStringLiteral("Editvinccod"), 3);
    BtnconsultaPre = botaoPesquisa(Pvinc, QStringLiteral("BtnconsultaPre"));
    LGRUPO = new QLabel(Pvinc);
    LGRUPO->setObjectName(QStringLiteral("LGRUPO"));
    LCODIGO = new QLabel(Pvinc);
    LCODIGO->setObjectName(QStringLiteral("LCODIGO"));
    pv->addWidget(Editvincpre, 0, 0);
    pv->addWidget(BtnconsultaPre, 0, 1);
    pv->addWidget(LGRUPO, 0, 2);
    pv->addWidget(Editvinccod, 1, 0);
    pv->addWidget(LCODIGO, 1, 2);
    principal->addWidget(Pvinc);
    Pvinc->setVisible(false);

    EV = new controls::TEvGauge(this);
    EV->setObjectName(QStringLiteral("EV"));
    Ev2 = new controls::TEvGauge(this);
    Ev2->setObjectName(QStringLiteral("Ev2"));
    principal->addWidget(EV);
    principal->addWidget(Ev2);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    principal->addLayout(botoes);

    // These signals fire for the user's clicks and not for setChecked, which is why
    // defineREntidade calls the handler itself.
    connect(REntidadeBotoes, &QButtonGroup::idClicked, this, [this](int) { REntidadeClick(); });
    connect(Chvinculo, &QCheckBox::clicked, this, [this] { ChvinculoClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpGrupo, &QToolButton::clicked, this, [this] { SpGrupoClick(); });
    connect(BtnconsultaPre, &QToolButton::clicked, this, [this] { BtnconsultaPreClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {Editempresa, Edgrupo, Editvincpre, Editvinccod}) e->installEventFilter(this);
}

// The edits are child widgets and outlive this body. With the filter removed, events they receive
// while they are being deleted no longer come to this object.
TFrmFinanceiro::~TFrmFinanceiro() {
    for (QLineEdit* e : {Editempresa, Edgrupo, Editvincpre, Editvinccod}) e->removeEventFilter(this);
}

int TFrmFinanceiro::REntidadeIndice() const {
    return REntidadeBotoes->checkedId();
}

void TFrmFinanceiro::defineREntidade(int indice) {
    REntidadeBotoes->button(indice)->setChecked(true);
    REntidadeClick();
}

// FormShow runs for the first showing only, so showing the dialog again keeps the month the user
// chose.
void TFrmFinanceiro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// MesDespachante counts from 0. A value outside 0 to 11, such as -1, leaves the combo without a
// selection.
void TFrmFinanceiro::FormShow() {
    if (MesDespachante >= 0 && MesDespachante < 12) CbMesRef->setCurrentIndex(MesDespachante);
}

void TFrmFinanceiro::REntidadeClick() {
    const int i = REntidadeIndice();
    PAINELEMPRESA->setVisible(i == 1);
    PAINELGRUPO->setVisible(i == 2);
}

// The codes are cleared on ticking and unticking alike, because escolha reads both edits without
// looking at the check box: a code left in the hidden panel would still filter.
void TFrmFinanceiro::ChvinculoClick() {
    Pvinc->setVisible(Chvinculo->isChecked());
    Editvincpre->clear();
    Editvinccod->clear();
}

// Leaving a code field checks the code; Enter, Down and Up move between fields. The focus event is
// passed on so that the edit still handles it, while the keys are consumed: Enter would otherwise
// reach the dialog and press its default button.
bool TFrmFinanceiro::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusOut) {
        static bool saindo = false;
        // A picker opened by an exit takes the focus too: that is not another exit.
        if (!saindo) {
            saindo = true;
            // Clears the flag even if a query throws, so that later exits are still checked.
            const auto fim = qScopeGuard([] { saindo = false; });
            if (edit == Editempresa) EditempresaExit();
            if (edit == Edgrupo) EdgrupoExit();
            if (edit == Editvincpre) EditvincpreExit();
            if (edit == Editvinccod) EditvinccodExit();
        }
    } else if (edit && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (k == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the name of the typed entity. An unknown code clears the label and opens the picker; if
// that is cancelled, the code stays in the edit and the focus returns to it.
void TFrmFinanceiro::EditempresaExit() {
    const QString texto = Editempresa->text().trimmed();
    if (texto.isEmpty()) {
        LABELEMPRESA->clear();
        return;
    }
    const QVariant nome = dm_.Conexao.scalar(QStringLiteral("select nome from TABEMPRESA where empresa = ?"),
                                             {texto.toLongLong()});
    if (nome.isValid()) {
        LABELEMPRESA->setText(nome.toString());
        return;
    }
    LABELEMPRESA->clear();
    SpeedButton1Click();
}

void TFrmFinanceiro::EdgrupoExit() {
    const QString texto = Edgrupo->text().trimmed();
    if (texto.isEmpty()) {
        LBLGRUPO->clear();
        return;
    }
    const QVariant nome = dm_.Conexao.scalar(
        QStringLiteral("select descricao from TABEMPGRUPO where GRUPO = ?"), {texto.toLongLong()});
    if (nome.isValid()) {
        LBLGRUPO->setText(nome.toString());
        return;
    }
    LBLGRUPO->clear();
    SpGrupoClick();
}

// The code is accepted as a prefix: 1 passes if some VINGRUPO begins with 1. An empty field passes
// without a query.
void TFrmFinanceiro::EditvincpreExit() {
    const QString texto = Editvincpre->text().trimmed();
    if (texto.isEmpty()) return;
    if (!dm_.Conexao
             .queryAll(
                 QStringLiteral("select * FROM VINGRUPO WHERE VINGRUPO LIKE %1").arg(ParametroPadraoSql()),
                 {texto + u'%'})
             .empty())
        return;
    ui::Dialogs::current().message(Atencao, QStringLiteral("Não existem vinculos iniciando com ") + texto,
                                   ui::DlgType::Warning, ui::mbOK);
    BtnconsultaPreClick();
}

// The placeholder %1 is replaced in both places, and the values are bound in the order group,
// code. With no group typed its pattern is a lone percent sign, which leaves the group open.
void TFrmFinanceiro::EditvinccodExit() {
    const QString codigo = Editvinccod->text().trimmed();
    if (codigo.isEmpty()) return;
    const QString grupo = Editvincpre->text().trimmed();
    if (!dm_.Conexao
             .queryAll(QStringLiteral("select * FROM VINCODIGO WHERE VINGRUPO LIKE %1 and VINCODIGO like %1")
                           .arg(ParametroPadraoSql()),
                       {grupo + u'%', codigo + u'%'})
             .empty())
        return;
    ui::Dialogs::current().message(Atencao,
                                   QStringLiteral("Não existem vinculos iniciando com grupo \"") + grupo +
                                       QStringLiteral("\" and subgrupo iniciando com \"") + codigo +
                                       QStringLiteral("\""),
                                   ui::DlgType::Warning, ui::mbOK);
    BtnconsultaPreClick();
}

void TFrmFinanceiro::SpeedButton1Click() {
    QString empresa, nome;
    if (EscolheEmpresa && EscolheEmpresa(empresa, nome)) {
        Editempresa->setText(empresa);
        LABELEMPRESA->setText(nome);
    }
    if (Editempresa->isEnabled()) Editempresa->setFocus();
}

void TFrmFinanceiro::SpGrupoClick() {
    QString grupo, descricao;
    if (EscolheGrupo && EscolheGrupo(grupo, descricao)) {
        Edgrupo->setText(grupo);
        LBLGRUPO->setText(descricao);
    }
    if (Edgrupo->isEnabled()) Edgrupo->setFocus();
}

void TFrmFinanceiro::BtnconsultaPreClick() {
    QString g, c, ng, nc;
    if (EscolheVinculo && EscolheVinculo(g, c, ng, nc)) {
        Editvincpre->setText(g);
        Editvinccod->setText(c);
        LGRUPO->setText(ng);
        LCODIGO->setText(nc);
    }
    Editvincpre->setFocus();
}

// Takes a snapshot of the widgets for one run. With no month selected mes is 0, so BitBtn1Click
// tests the combo before using the result. The year comes from cadcli when the data module has
// none.
EscolhaFinanceiro TFrmFinanceiro::escolha() const {
    EscolhaFinanceiro e;
    e.mes = CbMesRef->currentIndex() + 1;
    e.exercicio = dm_.ExercicioAtual;
    if (e.exercicio.isEmpty())
        e.exercicio = dm_.Conexao.scalar(QStringLiteral("select mexer from cadcli")).toString().trimmed();
    e.escopo = REntidadeIndice();
    e.empresa = Editempresa->text().trimmed();
    e.grupo = Edgrupo->text().trimmed();
    e.vinGrupo = Editvincpre->text();
    e.vinCodigo = Editvinccod->text();
    e.reserva = Che->isChecked();
    return e;
}

CabecalhoFinanceiro TFrmFinanceiro::cabecalho() const {
    CabecalhoFinanceiro c;
    const EscolhaFinanceiro e = escolha();
    // Drops the number and the dash: "03 - Março" becomes MARÇO.
    c.Tit2 = QStringLiteral("BALANCETE FINANCEIRO DE ") + CbMesRef->currentText().mid(5).toUpper() +
             QStringLiteral(" DE ") + e.exercicio;
    // The subtitle follows the scope. For an entity it is hidden when MNOME is T; an empty code is
    // looked up as 0, which keeps the SQL text complete.
    switch (e.escopo) {
        case 1:
            c.Tit = LABELEMPRESA->text();
            c.mostraTit = dm_.Conexao
                              .scalar(QStringLiteral("select MNOME from TABEMPRESA where EMPRESA = ") +
                                      (e.empresa.isEmpty() ? QStringLiteral("0") : e.empresa))
                              .toString()
                              .trimmed() != QLatin1String("T");
            break;
        case 2:
            c.Tit = LBLGRUPO->text();
            break;
        default:
            c.Tit = QStringLiteral("CONSOLIDADO");
    }
    c.vsDataAssinatura = vsDataAssinatura;
    c.RegiaoESQ = RegiaoESQ;
    c.RegiaoCEN = RegiaoCEN;
    c.RegiaoDIR = RegiaoDIR;
    return c;
}

// Checks the choices, computes the statement and prints it. Missing revenue titles only bring a
// warning and the run goes on; a missing month, entity or group ends it.
void TFrmFinanceiro::BitBtn1Click() {
    ui::Dialogs& dlg = ui::Dialogs::current();
    // Header of the entity: the last three digits of the code, 0 (the client) when empty.
    const QString digitos = Editempresa->text().remove(QRegularExpression(QStringLiteral("\\D")));
    // The zeros pad short codes before the cut: 7 becomes 0007, then 007, and gives 7, while 1234
    // gives 234.
    dm_.Retorna_Entidade(digitos.isEmpty() ? 0 : QStringLiteral("000").append(digitos).right(3).toInt());

    const QStringList titulos = TitulosReceitaAusentes(dm_.Conexao);
    if (!titulos.isEmpty())
        dlg.message(Atencao, AvisoTitulosReceita(titulos), ui::DlgType::Warning, ui::mbOK);

    if (CbMesRef->currentIndex() < 0) {
        dlg.message(Atencao, QStringLiteral("Especifique o mês de referencia!"), ui::DlgType::Warning,
                    ui::mbOK);
        return;
    }
    const EscolhaFinanceiro e = escolha();
    if (e.escopo == 1 && e.empresa.isEmpty()) {
        dlg.message(Atencao, QStringLiteral("Selecione uma Entidade!"), ui::DlgType::Warning, ui::mbOK);
        return;
    }
    if (e.escopo == 2 && e.grupo.isEmpty()) {
        dlg.message(Atencao, QStringLiteral("Selecione um Grupo de Entidades!"), ui::DlgType::Warning,
                    ui::mbOK);
        return;
    }
    DemonstrativoFinanceiro demonstrativo(dm_.Conexao, e);
    // A group without entities does not stop the run: FiltroEntidade then adds no condition, and
    // the statement covers all entities.
    if (e.escopo == 2 && !demonstrativo.GrupoTemEmpresas())
        dlg.message(Atencao, QStringLiteral("Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\") !"),
                    ui::DlgType::Information, ui::mbOK);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The statement's own gauges show its progress; its reads run as the dispatcher's do.
    const LeituraRelatorio leitura(dm_, false);
    // Runs on a normal end and when a query throws. Being declared after leitura and before
    // relatorio, it fires once the report is destroyed, so no report is still using the tables it
    // closes, and before leitura ends.
    const auto restaura = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        CdsImp.close();
        CdsImpDes.close();
        CdsImpressao.close();
        CdsCliente.close();
    });
    // Lets the window repaint between steps. User input is held back, so a second click on OK
    // cannot start another run inside this one.
    demonstrativo.EV = [this](int v) {
        EV->setProgress(v);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    demonstrativo.Ev2 = [this](int posicao, int maximo) {
        // The maximum changes between the month loops, which use the chosen month's number, and
        // the row loops, which use 100; the gauge is set up again only when it differs.
        if (Ev2->MaxValue() != maximo) Ev2->Initialize(0, maximo);
        Ev2->setProgress(posicao);
    };
    EV->setProgress(0);
    demonstrativo.Monta();

    CarregaLinhasFinanceiro(demonstrativo.CdsImp, CdsImp);
    CarregaLinhasFinanceiro(demonstrativo.CdsImpDes, CdsImpDes);
    PreparaImpressaoFinanceiro(demonstrativo.CdsImp, demonstrativo.CdsImpDes, CdsImpressao);
    CdsCliente.close();
    CdsCliente.open();
    dm_.CdsLogo.close();
    dm_.CdsLogo.open();
    RelatorioFinanceiro relatorio(dm_, CdsImpressao, CdsCliente, cabecalho());
    dm_.RBPrint(relatorio.Relatorio());
}

// ---------------------------------------------------------------------------------------------
// The dispatcher shows the screen modally.

namespace {

// Carries the dispatcher's parameters into the dialog. They are set before exec because FormShow
// reads MesDespachante as the dialog appears, and the header is built from the others while exec
// is running.
class FinanceiroAnexo : public RelatorioAnexo {
  public:
    void imprime(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) override {
        TFrmFinanceiro f(*contexto.dm, contexto.dono);
        bool ok = false;
        const int mes = contexto.TextoMes.left(2).toInt(&ok);
        // Both sources count months from 1 and the dialog from 0, so a text starting with 03 gives
        // 2. MesATU is used when the first two characters are no number.
        f.MesDespachante = ok ? mes - 1 : parametros.MesATU.toInt() - 1;
        f.vsDataAssinatura = parametros.vsDataAssinatura;
        f.RegiaoESQ = parametros.RegiaoESQ;
        f.RegiaoCEN = parametros.RegiaoCEN;
        f.RegiaoDIR = parametros.RegiaoDIR;
        f.exec();
    }
};

}  // namespace

ORDAX_REGISTRA_RELATORIO_ANEXO(TFrmFinanceiro, [] { return std::make_unique<FinanceiroAnexo>(); })
