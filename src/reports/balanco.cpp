/*
 * Builds the monthly financial statement as two in-memory tables, revenue in CdsImp and expense in
 * CdsImpDes, and prints them as two sections of one report. BalanceteFinanceiro works out amounts
 * accumulated before the period and up to its end, and appends them in print order; the grouping
 * columns of these rows later drive the headers and totals set up by Secao. SpeedButton1Click
 * fixes the sequence: open both tables, append budget rows, extra-budget rows and balances, then
 * define and print. The queries share dm_.CdsAux, so a percorre callback must not start another
 * query.
 */
#include "reports/balanco.h"

#include "data/data_module.h"
#include "reports/elementos_relatorio.h"
#include "reports/registro_subanexo.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

using db::Decimal;
using ds::FieldDef;
using ds::FieldType;
using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

namespace {

// These texts are both printed captions and group values, so rows that belong together must carry
// exactly the same text.
const QString Orcamentaria = QStringLiteral("ORÇAMENTÁRIA");
const QString ExtraOrcamentaria = QStringLiteral("EXTRA-ORÇAMENTÁRIA");
const QString SemTitulo = QStringLiteral("->");  // group without a printed heading

// The result already includes the quotes, so callers join it to the SQL as it is.
QString data(const QDate& d) {
    return QLatin1Char('\'') + DataSqlMensal(d) + QLatin1Char('\'');
}

// Null becomes zero here, which loses the difference between no entries and a zero sum; callers
// that need it test ambosNulos first.
Decimal valor(ds::ClientDataset& d, const QString& campo) {
    ds::Field& f = d.fieldByName(campo);
    return f.isNull() ? Decimal() : f.asDecimal();
}

// The conditions as a WHERE clause: each starts with " AND "; empty when there is none.
QString onde(const QString& condicoes) {
    // Cuts the four characters of the leading " AND" and keeps the blank after it: " AND X = 1"
    // becomes " WHERE X = 1".
    return condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE") + condicoes.mid(4);
}

// The key of a grouped row as the engine compares it: without trailing blanks.
QString chave(ds::Field& f) {
    // Keys from separate queries meet in a QHash, which compares exactly, so "04 " and "04" would
    // otherwise miss each other.
    return ds::convert::withoutTrailingBlanks(f.asString());
}

bool ambosNulos(ds::ClientDataset& d) {
    return d.fieldByName(QStringLiteral("ANTERIOR")).isNull() &&
           d.fieldByName(QStringLiteral("ATUAL")).isNull();
}

}  // namespace

// Clears the fields of an earlier run before defining them again. Rows are appended by position,
// so this field order must match the value lists in Incluir_Linha and Incluir_Saldo.
void AbreLinhasBalanco(ds::ClientDataset& tabela) {
    tabela.close();
    tabela.clearFields();
    for (const char* g : {"GRUPO", "GRUPO2", "GRUPO3"})
        tabela.addField(FieldDef::make(QString::fromLatin1(g), FieldType::String, 40));
    tabela.addField(FieldDef::make(QStringLiteral("CODIGO"), FieldType::String, 13));
    tabela.addField(FieldDef::make(QStringLiteral("NOME"), FieldType::String, 50));
    for (const char* v : {"ANTERIOR", "MES", "TOTAL"})
        tabela.addField(FieldDef::make(QString::fromLatin1(v), FieldType::Currency));
    tabela.createDataSet();
}

// ---- builders

BalanceteFinanceiro::BalanceteFinanceiro(TDM& dm, ds::ClientDataset& receita, ds::ClientDataset& despesa,
                                         FiltroVinculo filtro, QString codEmp)
    : dm_(dm), receita_(receita), despesa_(despesa), filtro_(std::move(filtro)), codEmp_(std::move(codEmp)) {}

// The result is joined directly behind an existing condition, or passed to onde when there is
// none.
QString BalanceteFinanceiro::empresa(const QString& alias) const {
    return CondicaoEmpresaMensal(alias, codEmp_.trimmed());
}

void BalanceteFinanceiro::percorre(const QString& sql, const std::function<void(ds::ClientDataset&)>& linha) {
    ds::ClientDataset& q = dm_.CdsAux;
    q.close();
    q.setCommandText(sql);
    q.open();
    // Closes the shared query even when the callback throws, so the next user does not find it
    // open.
    const auto fecha = qScopeGuard([&q] { q.close(); });
    for (q.first(); !q.eof(); q.next()) linha(q);
}

Decimal BalanceteFinanceiro::soma(const QString& sql) {
    Decimal total;
    percorre(sql, [&total](ds::ClientDataset& q) {
        // SUM without matching rows still returns one row, holding null; the total then stays
        // zero.
        if (!q.field(0).isNull()) total = q.field(0).asDecimal();
    });
    return total;
}

void BalanceteFinanceiro::Incluir_Linha(const QString& Grupo, const QString& Grupo2, const QString& Grupo3,
                                        const QString& Codigo, const QString& Nome, const Decimal& Anterior,
                                        const Decimal& Atual, ds::ClientDataset& DataSet) {
    // Both inputs are rounded before the subtraction, so that ANTERIOR plus MES equals TOTAL in
    // the stored row. With 100 before the period and 130 at its end, the row holds 100, 30 and
    // 130. MES turns negative when the accumulated amount falls.
    const Decimal anterior = Anterior.rounded(4);
    const Decimal atual = Atual.rounded(4);
    DataSet.appendRecord({Grupo, Grupo2, Grupo3, Codigo, Nome, QVariant::fromValue(anterior),
                          QVariant::fromValue((atual - anterior).rounded(4)), QVariant::fromValue(atual)});
}

QString BalanceteFinanceiro::SqlReceita(int consulta, const QDate& Data1, const QDate& Data2) const {
    // Levels 2 for current and capital revenue, level 1 for the deductions.
    const QString nivel = consulta == 3 ? QStringLiteral("1") : QStringLiteral("2");
    QString condicao;
    switch (consulta) {
        case 1:
            condicao = QStringLiteral("(A.N2 LIKE '1%' OR A.N2 LIKE '7%')");
            break;
        case 2:
            condicao = QStringLiteral("(A.N2 LIKE '2%' OR A.N2 LIKE '8%')");
            break;
        default:
            condicao = QStringLiteral("A.N1 LIKE '9%'");
            break;
    }
    // The level chooses the code and name columns together: level 2 selects and groups by A.N2 and
    // A.NOME2. The join to RECDIS is there to give the vínculo and company conditions a table to
    // act on.
    const QString codigo = QStringLiteral("A.N") + nivel;
    const QString nome = QStringLiteral("A.NOME") + nivel;
    return QStringLiteral("SELECT ") + codigo + QStringLiteral(" AS CODRE, ") + nome +
           QStringLiteral(
               " AS NOMRE, SUM(A.ANTERIOR) AS ANTERIOR, SUM(A.MES) AS MES, SUM(A.ATUAL) AS ATUAL "
               "FROM RECEITA_NIVEL(") +
           data(Data1) + QLatin1Char(',') + data(Data2) +
           QStringLiteral(") A INNER JOIN RECDIS ON RECDIS.FICHA = A.FICHA WHERE ") + condicao +
           filtro_(QStringLiteral("RECDIS")) + empresa(QStringLiteral("RECDIS")) +
           QStringLiteral(" GROUP BY ") + codigo + QStringLiteral(", ") + nome +
           QStringLiteral(" ORDER BY 1");
}

void BalanceteFinanceiro::Incluir_Receita(const QDate& Data1, const QDate& Data2) {
    // The order must follow the query numbers 1 to 3 of SqlReceita, since titulos[consulta - 1]
    // picks the heading.
    const QString titulos[] = {QStringLiteral("RECEITAS CORRENTES"), QStringLiteral("RECEITAS DE CAPITAL"),
                               QStringLiteral("DEDUÇÕES")};
    for (int consulta = 1; consulta <= 3; ++consulta)
        percorre(SqlReceita(consulta, Data1, Data2), [&](ds::ClientDataset& q) {
            // Skips a code only when both sums are null. If just ANTERIOR is null, for instance
            // with the first revenue falling in this period, the row stays and shows zero there.
            if (ambosNulos(q)) return;
            Incluir_Linha(SemTitulo, Orcamentaria, titulos[consulta - 1],
                          q.fieldByName(QStringLiteral("CODRE")).asString(),
                          q.fieldByName(QStringLiteral("NOMRE")).asString(),
                          valor(q, QStringLiteral("ANTERIOR")), valor(q, QStringLiteral("ATUAL")), receita_);
        });
}

void BalanceteFinanceiro::Incluir_Receita_Extra(const QDate& Data1, const QDate& Data2) {
    // Budget commitments of the year not yet paid: an inflow of the extra-budget part.
    const QString fE = empresa(QStringLiteral("DESDIS"));
    // Sums commitments with no lower date limit, which matches the payments below, as these also
    // reach back before the year.
    const auto empenhado = [&](const QString& comparacao, const QDate& d) {
        return soma(
            QStringLiteral(
                "SELECT SUM(DESPES.VADEM) AS EMPENHADO FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = "
                "DESPES.FICHA WHERE DESDIS.EXTRA = 'N' AND DESPES.DATAE ") +
            comparacao + data(d) + filtro_(QStringLiteral("DESPES")) + fE);
    };
    // An empty key expression yields at most one entry, under the empty key. If nothing was paid,
    // value({}) returns an empty Somas and the value_or calls below turn it into zeros.
    const Somas pago =
        pagamentosPorMes({},
                         QStringLiteral("FROM VIEWVAPAG INNER JOIN DESDIS ON DESDIS.FICHA = VIEWVAPAG.FICHA "
                                        "WHERE DESDIS.EXTRA = 'N'") +
                             filtro_(QStringLiteral("VIEWVAPAG")) + fE,
                         Data1, Data2)
            .value({});
    // A and B are commitments and payments before Data1, C and F the same up to Data2. With A
    // 1000, B 600, C 1500 and F 900, the unpaid amount is 400 before and 600 at the end, so
    // Incluir_Linha stores a movement of 200.
    const Decimal A = empenhado(QStringLiteral("< "), Data1);
    const Decimal C = empenhado(QStringLiteral("<= "), Data2);
    const Decimal B = pago.anterior.value_or(Decimal());
    const Decimal F = pago.atual.value_or(Decimal());
    Incluir_Linha(SemTitulo, ExtraOrcamentaria, {}, {}, QStringLiteral("DESPESA ORCAM. DO EXERCICIO A PAGAR"),
                  A - B, C - F, receita_);

    // Deposits: collections of the extra-budget revenue items.
    const QString sql =
        QStringLiteral(
            "SELECT F.FICHA, F.CODRE, T.NOMRE, "
            "(SELECT SUM(R.VAREC) FROM RECEIT R WHERE R.FICHA = F.FICHA AND R.DTLAN < ") +
        data(Data1) +
        QStringLiteral(
            ") AS ANTERIOR, (SELECT SUM(R.VAREC) FROM RECEIT R WHERE R.FICHA = F.FICHA AND R.DTLAN <= ") +
        data(Data2) +
        QStringLiteral(
            ") AS ATUAL FROM RECDIS F INNER JOIN RECTAB T ON T.CODRE = F.CODRE WHERE F.EXTRA = 'S'") +
        filtro_(QStringLiteral("F")) + empresa(QStringLiteral("F")) + QStringLiteral(" ORDER BY F.FICHA");
    percorre(sql, [this](ds::ClientDataset& q) {
        // The subqueries give null for an item without collections in their range, so one with
        // none up to Data2 is left out.
        if (ambosNulos(q)) return;
        Incluir_Linha(SemTitulo, ExtraOrcamentaria, QStringLiteral("DEPÓSITOS"),
                      q.fieldByName(QStringLiteral("FICHA")).asString(),
                      q.fieldByName(QStringLiteral("NOMRE")).asString(), valor(q, QStringLiteral("ANTERIOR")),
                      valor(q, QStringLiteral("ATUAL")), receita_);
    });
}

QString BalanceteFinanceiro::SqlSaldo(const QString& prefixo, const QDate& Data1,
                                      const QString& Sinal) const {
    // A balance is credits minus debits over the accounts whose BALCO starts with the prefix. The
    // caller's comparison decides the range: "=" takes the entries of that one day, "<="
    // everything up to it.
    return QStringLiteral(
               "SELECT SUM(O.CREDI - O.DEBIT) AS SALDO FROM ORDCAI O INNER JOIN DESCON C ON C.CONTA = "
               "O.CONTA "
               "WHERE C.BALCO LIKE '") +
           prefixo + QStringLiteral("%' AND O.DTLAN ") + Sinal + QLatin1Char(' ') + data(Data1) +
           filtro_(QStringLiteral("C")) + empresa(QStringLiteral("C"));
}

void BalanceteFinanceiro::Incluir_Saldo(ds::ClientDataset& DataSet, const QDate& Data1, const QString& Nome,
                                        const QString& Sinal) {
    struct Classe {
        const char* prefixo;
        const char* nome;
    };
    // No prefix here is the beginning of another, so an account falls into one class at most. An
    // overlapping prefix would count its balance twice in the block's total.
    static const std::array<Classe, 6> classes = {{{"3111", "CAIXA"},
                                                   {"3112", "BANCO CONTA MOVIMENTO"},
                                                   {"3113", "BANCO CONTA ESPECIAL"},
                                                   {"3114", "APLICAÇÕES FINANCEIRAS"},
                                                   {"3115", "OUTRAS DISPONIBILIDADES"},
                                                   {"312", "BANCO CONTA VINCULADA"}}};
    Decimal total;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        // Stays invalid when the sum is null, so the class prints without an amount instead of
        // with zero.
        QVariant saldo;
        percorre(SqlSaldo(QString::fromLatin1(classes[i].prefixo), Data1, Sinal),
                 [&saldo](ds::ClientDataset& q) {
                     if (!q.field(0).isNull()) saldo = QVariant::fromValue(q.field(0).asDecimal().rounded(4));
                 });
        if (saldo.isValid()) total += saldo.value<Decimal>();
        // Every class prints, also without balance; the last one carries the block's total.
        const QVariant totalBloco = i + 1 == classes.size() ? QVariant::fromValue(total) : QVariant();
        // Does not go through Incluir_Linha, because ANTERIOR stays null and TOTAL is filled on
        // the last row only. With balances of 10 and 25 in two classes, MES shows each and the
        // last row has 35 in TOTAL. GRUPO2 and GRUPO3 are empty, which hides their headers and
        // footers in the report.
        DataSet.appendRecord({Nome, QString(), QString(), QString(), QString::fromUtf8(classes[i].nome),
                              QVariant(), saldo, totalBloco});
    }
}

QHash<QString, BalanceteFinanceiro::Somas> BalanceteFinanceiro::somasPorChave(const QString& sql) {
    QHash<QString, Somas> r;
    percorre(sql, [&r](ds::ClientDataset& q) {
        // The query must return its key as the first column and one row per key, since a second
        // row would overwrite the values instead of adding to them.
        Somas& s = r[chave(q.field(0))];
        // A null sum leaves its optional unset, so that callers can tell a key without entries
        // from one whose sum is zero.
        for (auto [campo, soma] : {std::pair{"ANTERIOR", &s.anterior}, std::pair{"ATUAL", &s.atual}})
            if (ds::Field& f = q.fieldByName(QString::fromLatin1(campo)); !f.isNull()) *soma = f.asDecimal();
    });
    return r;
}

QString BalanceteFinanceiro::SqlDespesa() const {
    // Lists functions from the budget items rather than from commitments, so one without
    // commitments is still returned; Incluir_Despesa attaches the sums in memory.
    return QStringLiteral(
        "SELECT T.FUNCAO, T.NOME FROM TABFUNCAO T WHERE T.FUNCAO IN (SELECT DISTINCT FUNCAO FROM DESDIS) ");
}

QString BalanceteFinanceiro::SqlSomasDespesa(const QDate& Data1, const QDate& Data2,
                                             const QString& Sinal) const {
    // IIF yields NULL outside the range, so a sum without matching rows is null and not zero.
    // Sinal decides whether commitments dated Data1 itself count as ANTERIOR; ATUAL includes them
    // either way when Data2 is not earlier. No fixed condition comes first, hence the call to
    // onde.
    return QStringLiteral("SELECT DESDIS.FUNCAO, SUM(IIF(DESPES.DATAE ") + Sinal + QLatin1Char(' ') +
           data(Data1) + QStringLiteral(", DESPES.VADEM, NULL)) AS ANTERIOR, SUM(IIF(DESPES.DATAE <= ") +
           data(Data2) +
           QStringLiteral(
               ", DESPES.VADEM, NULL)) AS ATUAL FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = "
               "DESPES.FICHA") +
           onde(filtro_(QStringLiteral("DESPES")) + empresa(QStringLiteral("DESDIS"))) +
           QStringLiteral(" GROUP BY DESDIS.FUNCAO");
}

void BalanceteFinanceiro::Incluir_Despesa(const QDate& Data1, const QDate& Data2, const QString& Sinal) {
    // Without a vínculo every function of the budget prints, also with nothing committed.
    const bool vinculo = !filtro_(QStringLiteral("DESPES")).isEmpty();
    // Must be complete before the loop below starts, because both queries run on the same dataset.
    const QHash<QString, Somas> somas = somasPorChave(SqlSomasDespesa(Data1, Data2, Sinal));
    percorre(SqlDespesa(), [&](ds::ClientDataset& q) {
        const Somas s = somas.value(chave(q.fieldByName(QStringLiteral("FUNCAO"))));
        if (vinculo && s.nulas()) return;
        Incluir_Linha(SemTitulo, Orcamentaria, {}, q.fieldByName(QStringLiteral("FUNCAO")).asString(),
                      q.fieldByName(QStringLiteral("NOME")).asString(), s.anterior.value_or(Decimal()),
                      s.atual.value_or(Decimal()), despesa_);
    });
}

QString BalanceteFinanceiro::SqlDespesaExtra() const {
    // The test on VIEWVAPAG only finds out whether a vínculo is active. If so, the list keeps
    // items that have a non-zero commitment under it; otherwise no subquery is added.
    QString fI;
    if (!filtro_(QStringLiteral("VIEWVAPAG")).isEmpty())
        fI = QStringLiteral(" AND F.FICHA IN (SELECT DISTINCT FICHA FROM DESPES WHERE VADEM <>0 ") +
             filtro_(QStringLiteral("DESPES")) + QLatin1Char(')');
    fI += empresa(QStringLiteral("F"));
    // An item whose unit code matches no unit still prints (blank caption): its payments belong
    // to the statement.
    return QStringLiteral(
               "SELECT F.FICHA, T.NOME FROM DESDIS F LEFT JOIN TABUNIDADE T ON T.CODLO = F.CODLO WHERE "
               "F.EXTRA = 'S'") +
           fI + QStringLiteral(" ORDER BY F.FICHA");
}

QHash<QString, BalanceteFinanceiro::Somas> BalanceteFinanceiro::pagamentosPorMes(
    const QString& expressaoChave, const QString& origem, const QDate& Data1, const QDate& Data2) {
    QHash<QString, Somas> r;
    // Reads one date range and adds it to the map. A range before Data1 counts in both anterior
    // and atual, the final one in atual only: 100 before the year, 50 in earlier months and 30 in
    // the period give anterior 150 and atual 180.
    const auto le = [&](const QString& datas, bool anterior) {
        // origem must already contain a WHERE, because the date conditions are added with AND.
        // Without a key expression the constant '' stands in for it and GROUP BY is dropped, so
        // the whole range gives one sum.
        const QString sql =
            QStringLiteral("SELECT ") + (expressaoChave.isEmpty() ? QStringLiteral("''") : expressaoChave) +
            QStringLiteral(" AS CHAVE, SUM(VIEWVAPAG.VAPAG) AS VALOR ") + origem + datas +
            (expressaoChave.isEmpty() ? QString() : QStringLiteral(" GROUP BY ") + expressaoChave);
        percorre(sql, [&](ds::ClientDataset& q) {
            ds::Field& valor = q.fieldByName(QStringLiteral("VALOR"));
            // Leaves before r[...] creates an entry, so a key without payments stays absent from
            // the result.
            if (valor.isNull()) return;
            Somas& s = r[chave(q.field(0))];
            if (anterior) s.anterior = s.anterior.value_or(Decimal()) + valor.asDecimal();
            s.atual = s.atual.value_or(Decimal()) + valor.asDecimal();
        });
    };
    // Before the year, each month of the year before Data1, then Data1 to Data2.
    const QDate ano(Data1.year(), 1, 1);
    const QString pagamento = QStringLiteral(" AND VIEWVAPAG.DTPAG ");
    le(pagamento + QStringLiteral("< ") + data(std::min(ano, Data1)), true);
    // Includes the start and excludes the end of each range, so a payment on a boundary day counts
    // once. A period starting on 1 March reads January and February here; one starting on 15 March
    // also reads 1 to 14 March, as ate is cut at Data1. For a period starting on 1 January the
    // loop does not run.
    for (QDate de = ano; de < Data1;) {
        const QDate ate = std::min(de.addMonths(1), Data1);
        le(pagamento + QStringLiteral(">= ") + data(de) + pagamento + QStringLiteral("< ") + data(ate), true);
        de = ate;
    }
    // This range includes both ends, so the last day of the period counts.
    le(pagamento + QStringLiteral(">= ") + data(Data1) + pagamento + QStringLiteral("<= ") + data(Data2),
       false);
    return r;
}

void BalanceteFinanceiro::Incluir_Despesa_Extra(const QDate& Data1, const QDate& Data2) {
    // The sums carry no company condition. SqlDespesaExtra applies it to the item list, and sums
    // of items not listed there are simply never looked up.
    const QHash<QString, Somas> somas = pagamentosPorMes(
        QStringLiteral("F.FICHA"),
        QStringLiteral(
            "FROM DESDIS F INNER JOIN VIEWVAPAG ON VIEWVAPAG.FICHA = F.FICHA WHERE F.EXTRA = 'S'") +
            filtro_(QStringLiteral("VIEWVAPAG")),
        Data1, Data2);
    percorre(SqlDespesaExtra(), [&](ds::ClientDataset& q) {
        const Somas s = somas.value(chave(q.fieldByName(QStringLiteral("FICHA"))));
        // Unlike budget functions, which print without amounts when no vínculo is set, an
        // extra-budget item without payments is always left out.
        if (s.nulas()) return;
        Incluir_Linha(SemTitulo, ExtraOrcamentaria, {}, q.fieldByName(QStringLiteral("FICHA")).asString(),
                      q.fieldByName(QStringLiteral("NOME")).asString(), s.anterior.value_or(Decimal()),
                      s.atual.value_or(Decimal()), despesa_);
    });
}

// ---- the report

namespace {

const QString TituloAnexoI = QStringLiteral("TCE MS - ANEXO I - BALANCETE FINANCEIRO");
const QStringList CamposValor = {QStringLiteral("ANTERIOR"), QStringLiteral("MES"), QStringLiteral("TOTAL")};

// Both sides share this layout and differ in the pipeline only. The width 30 of the value columns
// is repeated in Secao, where the group sums are placed, so the two must change together.
LayoutAnexo LayoutLado(const QString& pipeline) {
    LayoutAnexo l;
    l.pipeline = pipeline;
    l.coresAlternadas = false;
    l.rotuloTotal = QStringLiteral("Total Geral");
    l.colunas = {Coluna(QStringLiteral("Código"), QStringLiteral("CODIGO"), 25),
                 Coluna(QStringLiteral("Especificação"), QStringLiteral("NOME"), 88.2),
                 ColunaValor(QStringLiteral("Acumulado Anterior"), CamposValor[0], 30, false),
                 ColunaValor(QStringLiteral("Movimento do Mes"), CamposValor[1], 30, false),
                 ColunaValor(QStringLiteral("Total"), CamposValor[2], 30, true)};
    return l;
}

// Changes only horizontal position and width, and goes down into the children so that nested parts
// keep their proportions.
void Escala(ElementDef& e, double fator) {
    e.x *= fator;
    e.width *= fator;
    for (ElementDef& f : e.children) Escala(f, fator);
}

// The common layout is landscape A4; the balance sheet prints on Letter paper, portrait: the
// full-width parts of the header, the signatures and the page number follow the narrower page.
void PaginaCarta(report::ReportDef& def) {
    // The old width has to be read before paper and orientation change. If the content width went
    // from 250 to 200, the factor would be 0.8, and an element at x 100 with width 50 would move
    // to x 80 with width 40.
    const double antes = def.page.contentWidth();
    def.page.paper = report::Paper::Letter;
    def.page.orientation = report::Orientation::Portrait;
    const double fator = def.page.contentWidth() / antes;
    static const QStringList largos = {QStringLiteral("ppRegion1"),        QStringLiteral("ppCaixaTitulos"),
                                       QStringLiteral("ppDataAssinatura"), QStringLiteral("ppRegionESQ"),
                                       QStringLiteral("ppRegionCEN"),      QStringLiteral("ppRegionDIR"),
                                       QStringLiteral("ppSystemVariable2")};
    // Compares the names of top-level elements only, as Escala reaches their children. The column
    // elements are not in the list because LayoutLado sets their widths directly.
    for (report::BandDef& b : def.bands)
        for (ElementDef& e : b.elements)
            if (largos.contains(e.name)) Escala(e, fator);
}

}  // namespace

report::ReportDef TFrmMen_Anexo_I::Secao(report::Report& r, const QString& pipeline, const QString& lado,
                                         const QString& sufixo, bool assinaturas) {
    const LayoutAnexo l = LayoutLado(pipeline);
    report::ReportDef def = DefinicaoAnexo(l);
    // The first letter of the spaced title and the suffix make the name: "ppSubReportR" for
    // revenue, "ppSubReportD1" for expense.
    def.name = QStringLiteral("ppSubReport") + lado.left(1) + sufixo;
    PaginaCarta(def);
    report::BandDef& resumo = *def.findBand(BandKind::Summary);
    // Signatures and their date belong once at the end of the whole report, so the revenue section
    // drops them and shrinks its summary band.
    if (!assinaturas) {
        std::erase_if(resumo.elements, [](const ElementDef& e) {
            return e.name == QLatin1String("ppDataAssinatura") ||
                   e.name.startsWith(QLatin1String("ppRegion"));
        });
        resumo.height = 6;
    }

    // Groups GRUPO, GRUPO2, GRUPO3: a header with the caption unless it is empty or "->", a footer
    // "Total " + caption with the group's sums unless the caption is empty.
    const double largura = def.page.contentWidth();
    // Group captions get the space left of the first value column, less a gap of 2, so that they
    // do not run into the sums.
    const double xValores = PosicaoColuna(l, CamposValor[0]).first;
    for (const QString& campo :
         {QStringLiteral("GRUPO"), QStringLiteral("GRUPO2"), QStringLiteral("GRUPO3")}) {
        report::GroupDef& g = AdicionaGrupo(def, campo);
        // A balance block prints on one page with its total; the part before it, first on its
        // section's page, flows over the pages as it needs.
        g.keepTogether = campo == QLatin1String("GRUPO");
        const QString grupo = g.name;
        // Both sections bind their handlers on the same report, so the suffix keeps the names of
        // the second apart from those of the first.
        const QString id = campo + sufixo;
        report::BandDef& cab = def.addBand(BandKind::GroupHeader, 5, grupo);
        cab.name = QStringLiteral("ppGroupHeader") + id;
        cab.elements.push_back(elementos::campoBanda(QStringLiteral("ppCab") + campo, campo, 0, largura));
        cab.beforePrint = cab.name + QStringLiteral("BeforePrint");
        report::BandDef& rod = def.addBand(BandKind::GroupFooter, 5, grupo);
        rod.name = QStringLiteral("ppGroupFooter") + id;
        ElementDef rotulo = elementos::campoBanda(QStringLiteral("ppRotulo") + campo, campo, 0, xValores - 2);
        rotulo.onPrint = QStringLiteral("ppRotulo") + id + QStringLiteral("Print");
        rod.elements.push_back(rotulo);
        rod.beforePrint = rod.name + QStringLiteral("BeforePrint");
        double x = xValores;
        // Follows the order of CamposValor, in steps of one column width, so that each sum stands
        // under its own column.
        for (const QString& v : CamposValor) {
            rod.elements.push_back(elementos::somaBanda(AdicionaSomaGrupo(def, campo, v), x, 30));
            x += 30;
        }

        const QString banda = cab.name;
        // The handler runs while printing, after this method has returned and the definition has
        // been moved. It therefore captures copies of the names and finds the band again through
        // the context. Visibility is set both ways, so a band hidden for one group comes back for
        // the next.
        r.handlers().bind(cab.beforePrint, [banda, campo](report::EventArgs& a) {
            const QString t = a.context.value(campo).toString().trimmed();
            if (report::BandDef* b = a.context.band(banda)) b->visible = !t.isEmpty() && t != SemTitulo;
        });
        const QString bandaRodape = rod.name;
        r.handlers().bind(rod.beforePrint, [bandaRodape, campo](report::EventArgs& a) {
            if (report::BandDef* b = a.context.band(bandaRodape))
                b->visible = !a.context.value(campo).toString().trimmed().isEmpty();
        });
        // At this point the text is the group's value, so a group "DEPÓSITOS" prints as "Total
        // DEPÓSITOS".
        r.handlers().bind(rotulo.onPrint, [](report::EventArgs& a) {
            if (a.text) *a.text = QStringLiteral("Total ") + *a.text;
        });
    }

    // The frame's header, print date, month label and signatures on this section.
    r.setDefinition(std::move(def));
    // Works on the definition just set in the report, which is why setDefinition comes first. The
    // prepared definition is returned by value, since the next call to Secao replaces the one in
    // the report.
    PreparaCabecalho(TituloAnexoI, lado);
    return r.definition();
}

void TFrmMen_Anexo_I::SpeedButton1Click() {
    TDM& dm = this->dm();
    const PeriodoMensal p = periodo();

    AbreLinhasBalanco(dm.CdsImp);
    AbreLinhasBalanco(dm.CdsImpDes);
    // The report reads both tables while printing, so they stay open until this method ends, and
    // are closed even when a query or the printing throws.
    const auto fecha = qScopeGuard([&dm] {
        dm.CdsImp.close();
        dm.CdsImpDes.close();
    });
    BalanceteFinanceiro b(
        dm, dm.CdsImp, dm.CdsImpDes, [this](const QString& alias) { return RETORNA_FILTRO(alias); },
        CodEMP());
    b.Incluir_Receita(p.inicio, p.fim);
    b.Incluir_Receita_Extra(p.inicio, p.fim);
    // The opening balance takes only entries dated 1 January of the period's year, whatever month
    // is printed; the closing balance below sums everything up to the period's end.
    b.Incluir_Saldo(dm.CdsImp, QDate(p.inicio.year(), 1, 1), QStringLiteral("SALDOS DO EXERCÍCIO ANTERIOR"),
                    QStringLiteral("="));
    // With Tag 1, commitments dated on the first day of the period move from the month's movement
    // into the accumulated amount.
    b.Incluir_Despesa(p.inicio, p.fim, Tag == 1 ? QStringLiteral("<=") : QStringLiteral("<"));
    b.Incluir_Despesa_Extra(p.inicio, p.fim);
    b.Incluir_Saldo(dm.CdsImpDes, p.fim, QStringLiteral("SALDOS PARA O MÊS SEGUINTE"), QStringLiteral("<="));

    // One report, two sections: revenue over DbpImp, then expense over DbpImpDes.
    report::Report& r = CriaRelatorio(LayoutLado(QStringLiteral("DbpImp")), dm.CdsImp);
    // The report receives only a pointer to this pipeline, so a member owns it and keeps it alive
    // through Imprime.
    DbpImpDes = std::make_unique<report::DatasetPipeline>(dm.CdsImpDes);
    r.setPipeline(QStringLiteral("DbpImpDes"), DbpImpDes.get());
    const auto secao = [](report::ReportDef def, const QString& nome) {
        ElementDef e;
        e.kind = ElementKind::SubReport;
        e.name = nome;
        e.subReportMode = report::SubReportMode::Section;
        e.subReport.push_back(std::move(def));
        return e;
    };
    // Both sections must be built before the outer definition is set below, because Secao uses the
    // report's own definition as its workspace.
    report::ReportDef receita =
        Secao(r, QStringLiteral("DbpImp"), QStringLiteral("R E C E I T A"), {}, false);
    report::ReportDef despesa =
        Secao(r, QStringLiteral("DbpImpDes"), QStringLiteral("D E S P E S A"), QStringLiteral("1"), true);
    report::ReportDef def;
    def.name = QStringLiteral("Relatorio");
    def.title = TituloAnexoI;
    // Copied while receita is still intact; it is moved into its subreport a few lines further on.
    def.page = receita.page;
    // The band has no height or content of its own and only carries the two sections, revenue
    // first.
    report::BandDef& det = def.addBand(BandKind::Detail, 0);
    det.name = QStringLiteral("ppDetailBand1");
    det.elements.push_back(secao(std::move(receita), QStringLiteral("ppSubReport1")));
    det.elements.push_back(secao(std::move(despesa), QStringLiteral("ppSubReport2")));
    // Replaces the expense section that the last Secao call left in the report; without this,
    // Imprime would not have the combined definition.
    r.setDefinition(std::move(def));
    Imprime();
}

// ---- registration with the dispatcher

ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_I)
