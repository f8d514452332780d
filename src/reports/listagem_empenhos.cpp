/*
 * Turns a user's selection of expenses into an SQL statement, a six-level grouped report and a
 * printed run. Free functions build the conditions and the statement, list the grouping options,
 * and create the report definition or adjust it in place. ListagemEmpenhos owns the query, its
 * lookup datasets and the report; Executa drives them from the grouping to the print. The listing
 * kind picks the date column, joined tables, value column and headings, so the switches on it have
 * to agree. Definition, handlers and adjusting functions meet only through component names, which
 * must stay the same on all sides.
 */
#include "reports/listagem_empenhos.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "platform/report/report.h"
#include "platform/widgets/dialogs.h"
#include "reports/elementos_relatorio.h"
#include "reports/leiautes.h"

using report::BandDef;
using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

// ---------------------------------------------------------------------------------------------
// Selection and statement

const QString FuncionalVazio = QStringLiteral(".   .    .    .");
// Text of a category mask with nothing typed, as it looks after trimming: the blanks outside the
// first and last dots are gone. CondicoesListagem compares the trimmed field with it to tell an
// untouched mask from a real filter.
const QString CategoriaVazia = QStringLiteral(". .  .  .  .");
// The same empty mask with one part less. Both lengths count as not filled in; otherwise the
// blanks would become wildcards and the condition would demand a value of that shape.
const QString CategoriaVazia5 = QStringLiteral(". .  .  .");

namespace {

// Texts typed in free edits reach the SQL inside quotes: quotes doubled.
QString semAspas(const QString& texto) {
    // D'OESTE becomes D''OESTE, which SQL reads back as a single quote inside the literal. Only
    // quotes are changed, so a % or _ in the text keeps its wildcard meaning in the conditions
    // that use LIKE.
    QString r = texto;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

// A whole number typed in a bound (blanks around ignored); empty when it is not one.
QString numeroInteiro(const QString& texto) {
    const QString t = texto.trimmed();
    bool ok = false;
    t.toLongLong(&ok);
    // The parsed number is printed again instead of returning the text, so the result can stand in
    // the SQL without quotes: " 0042 " gives "42" and "12a" gives an empty string. A value beyond
    // 64 bits also fails the conversion and comes back empty, and the callers then leave the
    // condition out.
    return ok ? QString::number(t.toLongLong()) : QString();
}

// Chooses where the description comes from and exposes it as PRODU whatever the kind. For Pago the
// DESSUB text wins and the DESPES text fills in, because DESSUB is reached by a LEFT JOIN and may
// have no row. Text after the first 255 characters does not reach the listing.
QString produListagem(TipoListagem tipo) {
    QString e;
    switch (tipo) {
        case TipoListagem::Empenhado:
            e = QStringLiteral("DESPES.PRODU");
            break;
        case TipoListagem::Liquidado:
            e = QStringLiteral("VIEWLIQ.PRODU");
            break;
        case TipoListagem::Pago:
            e = QStringLiteral("COALESCE(DESSUB.PRODU, DESPES.PRODU)");
            break;
    }
    return QStringLiteral("CAST(SUBSTRING(") + e +
           QStringLiteral(" FROM 1 FOR 255) AS VARCHAR(255)) AS PRODU, ");
}

// NUMSUB, NUMLIQ, VA and CPF_DIARIA of a kind.
QString colunasDoTipo(TipoListagem tipo) {
    // Whatever column holds the date, it gets the alias DT, which the detail's date element and
    // the sort order of OrdemAgrupamento use for all kinds.
    const QString dt = ColunaDataListagem(tipo) + QStringLiteral(" AS DT, ");
    switch (tipo) {
        case TipoListagem::Empenhado:
            // Constants keep the column set equal to the other kinds, so fields, layout and filter
            // need not know which kind was run. The empty CPF_DIARIA makes Query1CalcFields skip
            // the name search.
            return QStringLiteral("0 AS NUMSUB, 0 AS NUMLIQ, ") + dt +
                   QStringLiteral("DESPES.VADEM AS VA, CAST('' AS VARCHAR(14)) AS CPF_DIARIA, ");
        case TipoListagem::Liquidado:
            // The view's NUMSUB serves as both numbers here. FIRST 1 holds the subselect to one
            // row, as a subselect used as a column may not return several; with no matching
            // ZEMRO_DIARIA row the CPF is null.
            return QStringLiteral("VIEWLIQ.NUMSUB AS NUMSUB, VIEWLIQ.NUMSUB AS NUMLIQ, ") + dt +
                   QStringLiteral(
                       "VIEWLIQ.VADEM AS VA, (SELECT FIRST 1 ZD.CPF FROM ZEMRO_DIARIA ZD "
                       "WHERE ZD.PKEMP = DESPES.PKEMP AND ZD.NUMSUB = VIEWLIQ.NUMSUB) AS CPF_DIARIA, ");
        case TipoListagem::Pago:
            // The per-diem row is matched through DESSUB.NUMLIQ, not through the payment's own
            // NUMSUB. When the LEFT JOIN finds no DESSUB row, NUMLIQ is null, the comparison
            // matches nothing and CPF_DIARIA is null too.
            return QStringLiteral("VIEWVAPAG.NUMSUB AS NUMSUB, DESSUB.NUMLIQ AS NUMLIQ, ") + dt +
                   QStringLiteral(
                       "VIEWVAPAG.VAPAG AS VA, (SELECT FIRST 1 ZD.CPF FROM ZEMRO_DIARIA ZD "
                       "WHERE ZD.PKEMP = DESPES.PKEMP AND ZD.NUMSUB = DESSUB.NUMLIQ) AS CPF_DIARIA, ");
    }
    return {};
}

// Columns common to the three kinds. ConfiguraGrupos finds a group's name by adding NOME to its
// field (PODER gives PODERNOME), so a field offered for grouping needs its NOME twin here;
// CPF_DIARIANOME is calculated on the client instead, and FORNECEDORNOME has none. FONTE joins
// three parts with dots and marks a missing one with underscores, so a row without any of them
// shows "_.__.__". The text ends without a comma because FROM follows it.
const QString kColunas = QStringLiteral(
    "DESPES.NEMPG, DESPES.SUBEM, DESPES.CODIF, DESPES.TPEM, DESPES.SUBDESDOBRO, "
    "DESPES.PROC AS PROCESSO, "
    "DESDIS.PROJATIV, DESDIS.ACAO, DESDIS.EXTRA, DESDIS.FICHA, DESDIS.CODLO, DESDIS.FONINDUSO, "
    "DESDIS.EMPRESA, DESDIS.TIPO, "
    "COALESCE(DESDIS.CFPRO, DESPES.CFPRO_ANT) AS CFPRO, "
    "COALESCE(DESPES.CATEC, DESPES.CATEC_ANT) AS CATEC, "
    "COALESCE(DESPES.FRG, DESDIS.FONGRUPO) AS FONGRUPO, "
    "COALESCE(DESPES.FRC, DESDIS.FONCODIGO) AS FONCODIGO, "
    "DESPES.EVGRUPO || '-' || DESPES.EVCODIGO AS CCUSTOCODIGO, "
    "COALESCE((SELECT EV.EVNOME FROM EVCODIGO EV WHERE EV.EVGRUPO = DESPES.EVGRUPO AND "
    "EV.EVCODIGO = DESPES.EVCODIGO), 'Não Preenchido no Empenho') AS CCUSTONOME, "
    "DESPES.BALCO_CREDITO, DESPES.BALCO_DEBITO, "
    "CC.TITCO AS BALCO_CREDITONOME, CD.TITCO AS BALCO_DEBITONOME, "
    "TABFUNCAO.FUNCAO, TABSUBFUNCAO.SUBFUNCAO, TABPROGRAMA.PROGRAMA, "
    "TABCATEGORIA.CATEGORIA, TABGRUPO.GRUPO, "
    "TABELEMENTO.ELEMENTO, TABELEMENTO.NOME AS ELEMENTONOME, TABCATEC.NOME AS CATECNOME, "
    "TABFUNCAO.NOME AS FUNCAONOME, TABSUBFUNCAO.NOME AS SUBFUNCAONOME, TABPROGRAMA.NOME AS PROGRAMANOME, "
    "TABPROJATIV.NOME AS PROJATIVNOME, TABCATEGORIA.NOME AS CATEGORIANOME, TABGRUPO.NOME AS GRUPONOME, "
    "TABPODER.PODER, TABORGAO.PODER || TABORGAO.ORGAO AS ORGAO, TABUNIDADE.CODLO AS UNIDADE, "
    "TABPODER.NOME AS PODERNOME, TABORGAO.NOME AS ORGAONOME, TABUNIDADE.NOME AS UNIDADENOME, "
    "DESPES.VINGRUPO, DESPES.VINGRUPO || '.' || DESPES.VINCODIGO AS VINCODIGO, "
    "VINGRUPO.VINGRUPONOME, VINCODIGO.VINCODIGONOME, "
    "FONGRUPO.FONGRUPODESC AS FONGRUPONOME, FONCODIGO.FONCODIGODESC AS FONCODIGONOME, "
    "TABEMPRESA.NOME AS EMPRESANOME, TIPEMP.DISCRI AS TIPONOME, "
    "C.NOME || ' (cod:' || C.CODIF || ')' AS FORNECEDORNOME, "
    "DESPES.FOLHA_CTRL_ID AS ID_FOLHA, "
    "C.NOME, "
    "DESPES.VINGRUPO || '.' || DESPES.VINCODIGO AS VINCULO, "
    "FONGRUPO.FONGRUPODESC AS FONTE_GRUPO_NOME, FONCODIGO.FONCODIGODESC AS FONTE_CODIGO_NOME, "
    "VINGRUPO.VINGRUPONOME AS CA_GRUPO_NOME, VINCODIGO.VINCODIGONOME AS CA_NOME, "
    "DESPES.CATEGORIA, COALESCE(DESPES.TIPO, DESDIS.TIPO) AS TIPO, "
    "COALESCE(CAST(COALESCE(DESPES.FRI, DESDIS.FONINDUSO) AS VARCHAR(2)), '_') || '.' || "
    "COALESCE(COALESCE(DESPES.FRG, DESDIS.FONGRUPO), '__') || '.' || "
    "COALESCE(COALESCE(DESPES.FRC, DESDIS.FONCODIGO), '__') AS FONTE");

// DESDIS, DESFOR and TABEMPRESA are inner joins, so a row without a match there leaves the
// listing; the LEFT joins only leave names blank. Where an _ANT code is filled, its pieces are cut
// by position and win over the current columns: a CFPRO_ANT starting "04.122.0001.2001" gives "04"
// from 1, "122" from 4, "0001" from 8 and "2001" from 13. A null _ANT makes SUBSTRING null and
// COALESCE moves on to the current column. DESDIS has to be joined first, as later ON clauses
// refer to it.
const QString kJuncoes = QStringLiteral(
    "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
    "INNER JOIN DESFOR C ON C.CODIF = DESPES.CODIF "
    "LEFT JOIN CADCONV D ON D.CONVENIO = DESPES.CONVENIO "
    "LEFT JOIN FONGRUPO ON FONGRUPO.FONGRUPO = COALESCE(DESPES.FRG, DESDIS.FONGRUPO) "
    "LEFT JOIN FONCODIGO ON FONCODIGO.FONCODIGO = COALESCE(DESPES.FRC, DESDIS.FONCODIGO) "
    "LEFT JOIN VINGRUPO ON VINGRUPO.VINGRUPO = DESPES.VINGRUPO "
    "LEFT JOIN VINCODIGO ON VINCODIGO.VINGRUPO = DESPES.VINGRUPO AND VINCODIGO.VINCODIGO = DESPES.VINCODIGO "
    "LEFT JOIN TABCATEGORIA ON TABCATEGORIA.CATEGORIA = COALESCE(SUBSTRING(DESPES.CATEC_ANT FROM 1 FOR 1), "
    "DESPES.CATEGORIA) "
    "LEFT JOIN TABCATEC ON TABCATEC.CATEC = COALESCE(DESPES.CATEC_ANT, DESPES.CATEC) "
    "LEFT JOIN TABELEMENTO ON TABELEMENTO.ELEMENTO = COALESCE(SUBSTRING(DESPES.CATEC_ANT FROM 8 FOR 2), "
    "DESPES.ELEMENTO) "
    "LEFT JOIN TABGRUPO ON TABGRUPO.GRUPO = COALESCE(SUBSTRING(DESPES.CATEC_ANT FROM 3 FOR 1), DESPES.GRUPO) "
    "LEFT JOIN TABPODER ON TABPODER.PODER = SUBSTRING(COALESCE(DESPES.CODLO_ANT, DESDIS.CODLO) FROM 1 FOR 2) "
    "LEFT JOIN TABORGAO ON TABORGAO.PODER || TABORGAO.ORGAO = "
    "SUBSTRING(COALESCE(DESPES.CODLO_ANT, DESDIS.CODLO) FROM 1 FOR 4) "
    "LEFT JOIN TABUNIDADE ON TABUNIDADE.PODER || TABUNIDADE.ORGAO || TABUNIDADE.UNIDADE = "
    "COALESCE(SUBSTRING(DESPES.CODLO_ANT FROM 1 FOR 6), DESDIS.CODLO) "
    "LEFT JOIN TABFUNCAO ON TABFUNCAO.FUNCAO = COALESCE(SUBSTRING(DESPES.CFPRO_ANT FROM 1 FOR 2), "
    "DESDIS.FUNCAO) "
    "LEFT JOIN TABSUBFUNCAO ON TABSUBFUNCAO.SUBFUNCAO = COALESCE(SUBSTRING(DESPES.CFPRO_ANT FROM 4 FOR 3), "
    "DESDIS.SUBFUNCAO) "
    "LEFT JOIN TABPROGRAMA ON TABPROGRAMA.PROGRAMA = COALESCE(SUBSTRING(DESPES.CFPRO_ANT FROM 8 FOR 4), "
    "DESDIS.PROGRAMA) "
    "LEFT JOIN TABPROJATIV ON TABPROJATIV.PROJATIV = COALESCE(SUBSTRING(DESPES.CFPRO_ANT FROM 13 FOR 4), "
    "DESDIS.PROJATIV) "
    "LEFT JOIN TIPEMP ON TIPEMP.TIP = COALESCE(DESPES.TIPO, DESDIS.TIPO) "
    "LEFT JOIN CONPLA_TCE CD ON CD.BALCO = DESPES.BALCO_DEBITO "
    "LEFT JOIN CONPLA_TCE CC ON CC.BALCO = DESPES.BALCO_CREDITO "
    "INNER JOIN TABEMPRESA ON TABEMPRESA.EMPRESA = DESDIS.EMPRESA ");

}  // namespace

// Used both for the DT column and for the period conditions, so a row is always selected by the
// same date it prints.
QString ColunaDataListagem(TipoListagem tipo) {
    switch (tipo) {
        case TipoListagem::Empenhado:
            return QStringLiteral("DESPES.DATAE");
        case TipoListagem::Liquidado:
            return QStringLiteral("VIEWLIQ.DATAE");
        case TipoListagem::Pago:
            return QStringLiteral("VIEWVAPAG.DTPAG");
    }
    return {};
}

// Starts with DESPES, which the shared joins added after it build on. For Liquidado and Pago the
// view is an inner join: one DESPES row gives as many lines as it has view rows, and none when it
// has no view row. The tables named here must cover the prefixes that colunasDoTipo, produListagem
// and ColunaDataListagem use for the same kind.
QString ClausulaFromListagem(TipoListagem tipo) {
    switch (tipo) {
        case TipoListagem::Empenhado:
            return QStringLiteral(" DESPES ");
        case TipoListagem::Liquidado:
            return QStringLiteral(" DESPES INNER JOIN VIEWLIQ ON DESPES.PKEMP=VIEWLIQ.PKEMP ");
        case TipoListagem::Pago:
            return QStringLiteral(
                " DESPES INNER JOIN VIEWVAPAG ON DESPES.PKEMP = VIEWVAPAG.PKEMP LEFT JOIN DESSUB ON "
                "DESSUB.pkemp = VIEWVAPAG.pkemp AND DESSUB.numsub = VIEWVAPAG.numsub ");
    }
    return {};
}

QString TituloValorListagem(TipoListagem tipo) {
    switch (tipo) {
        case TipoListagem::Empenhado:
            return QStringLiteral("EMPENHADA");
        case TipoListagem::Liquidado:
            return QStringLiteral("LIQUIDADA");
        case TipoListagem::Pago:
            return QStringLiteral("PAGA");
    }
    return {};
}

// Month first and separated by slashes: the 5th of March starts with 03/05. Day-first text would
// select another period, or be refused when the day is above 12.
QString DataSqlListagem(const QDate& data) {
    return data.toString(QStringLiteral("MM/dd/yyyy"));
}

// Each filled field of the selection adds one condition and an empty one adds nothing, so an empty
// selection returns an empty list. The conditions stand on their own and are joined with AND by
// SqlListagemEmpenhos. They name the date column of s.tipo, so they only fit a statement built
// with that same kind.
QStringList CondicoesListagem(const SelecaoEmpenhos& s, const QString& condicaoEntidade) {
    QStringList c;
    QStringList partes;
    if (s.orc) partes << QStringLiteral("DESDIS.EXTRA='N' ");
    if (s.restos) partes << QStringLiteral("(DESDIS.BALCO LIKE '3211%' AND DESDIS.EXTRA='S' )");
    if (s.extra) partes << QStringLiteral("(DESDIS.BALCO NOT LIKE '3211%' AND DESDIS.EXTRA='S' )");
    // The checked kinds are alternatives, so they are joined with OR inside parentheses. Without
    // these, AND would bind tighter than OR, and the period and the other filters would apply to
    // the last kind only. With none checked, this condition is left out.
    if (!partes.isEmpty())
        c << QStringLiteral("  (") + partes.join(QStringLiteral(" OR ")) + QStringLiteral(")");

    const QString data = ColunaDataListagem(s.tipo);
    // Each bound is optional and includes its own day; an invalid QDate leaves that side of the
    // period open.
    if (s.dataInicial.isValid()) c << data + QStringLiteral(" >= '") + DataSqlListagem(s.dataInicial) + "'";
    if (s.dataFinal.isValid()) c << data + QStringLiteral(" <= '") + DataSqlListagem(s.dataFinal) + "'";
    // The type compared depends on the row: EXTRA 'S' rows whose BALCO starts with 3211 are tested
    // on DESPES.TIPO, and EXTRA 'N' rows and the remaining 'S' rows on DESDIS.TIPO. The CASE
    // expression is passed to the filter in place of a column name.
    if (!s.ens.isEmpty())
        c << Monta_Filtro_Checados(s.ens,
                                   QStringLiteral("CASE WHEN (DESDIS.extra = 'N' or ( DESDIS.extra = 'S' "
                                                  "AND DESDIS.BALCO NOT LIKE '3211%')) THEN DESDIS.TIPO "
                                                  "ELSE DESPES.TIPO END "));
    // Comes ready made from ListagemEmpenhos::CondicaoEntidade; an empty text means that the
    // listing is not limited to certain entities.
    if (!condicaoEntidade.isEmpty()) c << condicaoEntidade;
    if (!s.listaemp.isEmpty()) c << Monta_Filtro_Checados(s.listaemp, QStringLiteral("DESPES.TIPO"));
    if (!s.tpem.isEmpty()) c << Monta_Filtro_Checados(s.tpem, QStringLiteral("DESPES.TPEM"));

    // Trims before doubling the quotes, in line with the emptiness tests below, which trim as
    // well, so a field holding only blanks is no filter. The two masked fields further down do not
    // go through it, because their blanks hold positions.
    auto texto = [](const QString& t) { return semAspas(t.trimmed()); };
    // A prefix search: typing 10 finds 10 as well as 101. The account and CODLO filters below work
    // the same way.
    if (!s.vinGrupo.trimmed().isEmpty())
        c << QStringLiteral(" DESPES.VINGRUPO LIKE '") + texto(s.vinGrupo) + QStringLiteral("%' ");
    if (!s.vinCodigo.trimmed().isEmpty())
        c << QStringLiteral(" DESPES.VINCODIGO LIKE '") + texto(s.vinCodigo) + QStringLiteral("%' ");
    if (s.incorpa) c << QStringLiteral(" DESPES.incorpa = 'S' ");
    // The three source parts are compared for equality, not by prefix. They test the DESPES value
    // with DESDIS as the fallback, the same rule by which kColunas builds FONTE, so the filter
    // agrees with the value selected for the row.
    if (!s.fonteInduso.trimmed().isEmpty())
        c << QStringLiteral(" COALESCE(DESPES.FRI, DESDIS.FONINDUSO) = '") + texto(s.fonteInduso) + "' ";
    if (!s.fonteGrupo.trimmed().isEmpty())
        c << QStringLiteral(" COALESCE(DESPES.FRG,DESDIS.FONGRUPO)= '") + texto(s.fonteGrupo) + "' ";
    if (!s.fonteCodigo.trimmed().isEmpty())
        c << QStringLiteral(" COALESCE(DESPES.FRC, DESDIS.FONCODIGO) = '") + texto(s.fonteCodigo) + "' ";
    // Numeric filters go through numeroInteiro and are written without quotes; a text that is not
    // a whole number adds no condition.
    if (const QString n = numeroInteiro(s.fundo); !n.isEmpty()) c << QStringLiteral(" DESDIS.FUNDO= ") + n;
    if (!s.contaDebito.trimmed().isEmpty())
        c << QStringLiteral(" DESPES.balco_debito LIKE  '") + texto(s.contaDebito) + QStringLiteral("%' ");
    if (!s.contaCredito.trimmed().isEmpty())
        c << QStringLiteral(" DESPES.balco_credito LIKE '") + texto(s.contaCredito) + QStringLiteral("%' ");
    // The ends of the range are separate conditions, so filling only one of them gives a range
    // open on the other side. The same holds for the FOLHA_CTRL_ID range below.
    if (const QString n = numeroInteiro(s.fornecedorDe); !n.isEmpty())
        c << QStringLiteral(" DESPES.CODIF >= ") + n + " ";
    if (const QString n = numeroInteiro(s.fornecedorAte); !n.isEmpty())
        c << QStringLiteral(" DESPES.CODIF <= ") + n + " ";
    if (const QString n = numeroInteiro(s.folhaDe); !n.isEmpty())
        c << QStringLiteral(" DESPES.FOLHA_CTRL_ID >= ") + n;
    if (const QString n = numeroInteiro(s.folhaAte); !n.isEmpty())
        c << QStringLiteral(" DESPES.FOLHA_CTRL_ID <= ") + n;
    if (!s.local.trimmed().isEmpty())
        c << QStringLiteral("  DESDIS.codlo like '") + texto(s.local) + QStringLiteral("%'");
    if (const QString f = s.funcional.trimmed(); !f.isEmpty() && f != FuncionalVazio) {
        // Works on the untrimmed text, since each blank of the mask stands for one position.
        // Blanks become _, which matches exactly one character: a mask starting "04.   ." becomes
        // "04.___." and finds any subfunction of 04. There is no closing %, so the pattern has to
        // cover the whole code.
        QString padrao = semAspas(s.funcional);
        padrao.replace(QLatin1Char(' '), QLatin1Char('_'));
        c << QStringLiteral(" COALESCE(DESDIS.cfpro,DESPES.CFPRO_ANT) like '") + padrao +
                 QStringLiteral("' ");
    }
    if (const QString f = s.categoria.trimmed();
        !f.isEmpty() && f != CategoriaVazia && f != CategoriaVazia5) {
        QString padrao = semAspas(s.categoria);
        padrao.replace(QLatin1Char(' '), QLatin1Char('_'));
        c << QStringLiteral(
                 "  COALESCE(DESPES.catec||'.'||COALESCE(DESPES.SUBDESDOBRO,'00'),DESPES.CATEC_ANT||'.'||"
                 "COALESCE(DESPES.SUBDESDOBRO,'00')) like '") +
                 padrao + QStringLiteral("%' ");
    }
    return c;
}

// Joins the fragments of one kind into the statement. The column fragments before kColunas each
// end with a comma and a blank, and the join fragments end with a blank; a changed fragment must
// keep that or the SQL no longer parses. There is no ORDER BY: abreConsulta sorts the rows on the
// client.
QString SqlListagemEmpenhos(const SelecaoEmpenhos& s, const QString& condicaoEntidade) {
    const QStringList condicoes = CondicoesListagem(s, condicaoEntidade);
    const QString where =
        condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    return QStringLiteral("SELECT DESPES.PKEMP, ") + produListagem(s.tipo) + colunasDoTipo(s.tipo) +
           kColunas + QStringLiteral(" FROM  ") + ClausulaFromListagem(s.tipo) + QStringLiteral(" ") +
           kJuncoes + where;
}

// 12345678901 becomes 123.456.789-01. Anything after the eleventh character is dropped and a
// shorter text is returned without punctuation. Query1CalcFields looks up DESFOR.INSMF with this
// formatted text, so changing the punctuation would stop the names from being found.
QString FormataCpfDiaria(const QString& cpf) {
    const QString t = cpf.left(11);
    if (t.size() < 11) return t;
    return t.left(3) + QLatin1Char('.') + t.mid(3, 3) + QLatin1Char('.') + t.mid(6, 3) + QLatin1Char('-') +
           t.mid(9, 2);
}

// ---------------------------------------------------------------------------------------------
// Grouping

const std::vector<OpcaoAgrupamento>& OpcoesAgrupamento() {
    // Pairs the caption the user picks with the query field it groups by. The captions work as
    // keys: RetornaNomeLogicoCampo and ItensAgrupamento compare them in full and with case, so a
    // caption stored elsewhere stops matching once it is changed here. A new entry needs its field
    // in the query and, for the name, a field with NOME added.
    static const std::vector<OpcaoAgrupamento> opcoes = {
        {QStringLiteral("Entidade"), QStringLiteral("EMPRESA")},
        {QStringLiteral("Poder"), QStringLiteral("PODER")},
        {QString::fromUtf8("Orgão"), QStringLiteral("ORGAO")},
        {QStringLiteral("Unidade"), QStringLiteral("UNIDADE")},
        {QString::fromUtf8("Função"), QStringLiteral("FUNCAO")},
        {QString::fromUtf8("SubFunção"), QStringLiteral("SUBFUNCAO")},
        {QStringLiteral("Programa"), QStringLiteral("PROGRAMA")},
        {QStringLiteral("Proj.Atividade"), QStringLiteral("PROJATIV")},
        {QStringLiteral("Categoria"), QStringLiteral("CATEGORIA")},
        {QStringLiteral("Grupo"), QStringLiteral("GRUPO")},
        {QStringLiteral("Elemento"), QStringLiteral("ELEMENTO")},
        {QStringLiteral("Subdesdobro"), QStringLiteral("CATEC")},
        {QStringLiteral("Fonte Grupo"), QStringLiteral("FONGRUPO")},
        {QStringLiteral("Fonte Codigo"), QStringLiteral("FONCODIGO")},
        {QStringLiteral("CA Grupo"), QStringLiteral("VINGRUPO")},
        {QStringLiteral("CA Codigo"), QStringLiteral("VINCODIGO")},
        {QStringLiteral("Tipo Ficha"), QStringLiteral("TIPO")},
        {QStringLiteral("Fornecedor"), QStringLiteral("FORNECEDORNOME")},
        {QStringLiteral("Conta Debito"), QStringLiteral("BALCO_DEBITO")},
        {QStringLiteral("Conta Credito"), QStringLiteral("BALCO_CREDITO")},
        {QStringLiteral("CPF"), QStringLiteral("CPF_DIARIA")},
    };
    return opcoes;
}

// An unknown or empty caption gives an empty name, which the later steps read as a level not in
// use: OrdemAgrupamento leaves it out and ConfiguraGrupos hides its header.
QString RetornaNomeLogicoCampo(const QString& CampoCombo) {
    for (const OpcaoAgrupamento& o : OpcoesAgrupamento())
        if (o.legenda == CampoCombo) return o.campo;
    return {};
}

// Builds the choices for one level, without the captions already taken by the other levels, so
// that no field is grouped twice. The leading empty item lets the user leave the level unused.
QStringList ItensAgrupamento(int nivel, const std::array<QString, 6>& textos) {
    QStringList itens{QString()};
    for (const OpcaoAgrupamento& o : OpcoesAgrupamento()) {
        bool usada = false;
        // nivel counts from 1 and textos from 0, hence nivel - 1. The level's own caption is not
        // counted as taken: with "Poder" on level 1 and "Unidade" on level 2, the list for level 2
        // loses "Poder" but keeps "Unidade".
        for (int i = 0; i < 6; ++i)
            if (i != nivel - 1 && textos[i] == o.legenda) usada = true;
        if (!usada) itens << o.legenda;
    }
    return itens;
}

// The report starts a new group when a field's value changes, so the rows must be sorted by the
// group fields in level order. Fields PODER and FUNCAO with the other levels empty give
// "PODER;FUNCAO;DT;NEMPG": inside the innermost group the rows follow date and number. Without any
// group the result is empty and the rows stay as the query returned them.
QString OrdemAgrupamento(const std::array<QString, 6>& campos) {
    QStringList c;
    for (const QString& f : campos)
        if (!f.isEmpty()) c << f;
    if (c.isEmpty()) return {};
    return c.join(QLatin1Char(';')) + QStringLiteral(";DT;NEMPG");
}

// ---------------------------------------------------------------------------------------------
// Report

const QString PipelineListagem = QStringLiteral("ppDBPipeline1");
// Elements refer to a pipeline by its name, and the constructor registers the data under these
// same constants, so both sides change together.
const QString PipelineCliente = QStringLiteral("DbpCliente");
const QString PipelineLogo = QStringLiteral("ppLogo");

const QString AvisoLayoutAgrupamento = QString::fromUtf8(
    "Caso tenha alterado o layout restaure o layout padrão para que os novos recursos de agrupamento, "
    "passem a funcionar! O seguinte erro ocorreu:");

// Entry i holds the component names of level i + 1. The numbers inside the names do not follow the
// levels: the outermost level is ppGroup4, then come ppGroup6, ppGroup5, ppGroup1, ppGroup2 and
// ppGroup3. Reach a level through its index here and never through the number in a name. Layouts
// are searched by these names, so renaming one would keep layouts that use the former name from
// being configured.
const std::array<NivelGrupo, 6>& NiveisGrupo() {
    static const std::array<NivelGrupo, 6> niveis = {{
        {"ppGroup4", "PPHEADERCODLO", "COD0", "DESC0", "nome0", "ppDBCalc1"},
        {"ppGroup6", "PPHEADERCFPRO", "COD1", "DESC1", "NOME1", "ppDBCalc2"},
        {"ppGroup5", "PPHEADERCATEC", "COD2", "DESC2", "NOME2", "ppDBCalc3"},
        {"ppGroup1", "ppGroupHeaderBand1", "COD3", "DESC3", "NOME3", "ppDBCalc4"},
        {"ppGroup2", "ppGroupHeaderBand2", "COD4", "DESC4", "NOME4", "ppDBCalc5"},
        {"ppGroup3", "ppGroupHeaderBand3", "COD5", "DESC5", "NOME5", "ppDBCalc6"},
    }};
    return niveis;
}

namespace {

const QString kFormatoValor = QStringLiteral("#,0.00;-#,0.00");
// Usable width in millimetres: 210 less a margin of 6.35 on both sides, which is 197.3. Right-hand
// elements are placed back from it; the value heading, for instance, starts at 167.3 and is 30
// wide.
constexpr double kLargura = 210.0 - 2 * 6.35;

using elementos::elemento;

// The height follows the font size: above 9 points the label is 5.5 mm high, otherwise 4 mm.
ElementDef rotulo(const QString& nome, const QString& texto, double x, double y, double w, double tamanho = 8,
                  bool negrito = false, HAlign alinha = HAlign::Left) {
    return elementos::rotulo(nome, texto, x, y, w, tamanho > 9 ? 5.5 : 4, alinha, tamanho, negrito);
}

ElementDef campo(const QString& nome, const QString& field, double x, double y, double w,
                 const QString& formato = {}, HAlign alinha = HAlign::Left) {
    ElementDef e = elementos::campo(nome, {}, field, x, y, w, 4, alinha);
    e.displayFormat = formato;
    return e;
}

ElementDef linha(const QString& nome, double y) {
    ElementDef l = elemento(ElementKind::Line, nome, 0, y, kLargura, 0.3);
    l.penWidth = 0.1;
    return l;
}

// Layout names are matched regardless of case.
ElementDef* procura(report::ReportDef& def, const QString& nome) {
    return elementos::procura(def, nome, Qt::CaseInsensitive);
}

// Returns the definition's own band, so changes through the pointer take effect directly, or null
// when the layout has no band of that name. Case is ignored, as for elements.
BandDef* banda(report::ReportDef& def, const QString& nome) {
    for (BandDef& b : def.bands)
        if (b.name.compare(nome, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// For components the grouping cannot work without: a missing one raises an error that names it.
// Optional elements are fetched with procura and simply skipped when absent.
ElementDef& exige(report::ReportDef& def, const QString& nome) {
    if (ElementDef* e = procura(def, nome)) return *e;
    throw report::ReportError(
        QStringLiteral("Componente %1 não encontrado no layout.").arg(nome).toStdString());
}

}  // namespace

// Group headers: the caption, the code and the name, each clear of the next; room for the longest
// caption ("Proj.Atividade") and for a code of an account or a CPF.
constexpr double kXLegendaGrupo = 7.1;
constexpr double kXCodigoGrupo = 31;
constexpr double kXNomeGrupo = 56.5;

// Builds the layout the report has until a stored one is loaded over it. The name RELATORIO is
// part of the key under which the default layout is looked up, and the event names are the ones
// bound in ligaManipuladores. Visibility, texts and group fields set here are starting values that
// Executa adjusts for each run. Positions and sizes are in millimetres.
report::ReportDef DefinicaoListagemEmpenhos() {
    report::ReportDef def;
    def.name = QStringLiteral("RELATORIO");
    def.title = QStringLiteral("LISTAGEM DE DESPESA POR FICHA");
    def.pipeline = PipelineListagem;
    def.previewCreated = QStringLiteral("RELATORIOPreviewFormCreate");

    // Page header.
    BandDef& cab = def.addBand(BandKind::PageHeader, 47.9);
    cab.name = QStringLiteral("ppHeaderBand4");
    cab.beforePrint = QStringLiteral("ppHeaderBand4BeforePrint");
    ElementDef logo = elemento(ElementKind::FieldImage, QStringLiteral("ppDBImage3"), 0, 0, 24, 22);
    logo.pipeline = PipelineLogo;
    logo.field = QStringLiteral("LOGO");
    cab.elements.push_back(logo);
    // This label and the two below it are created empty; the ppHeaderBand4BeforePrint handler
    // fills them with the data of the entity chosen for the run.
    cab.elements.push_back(rotulo(QStringLiteral("Nome_Entidade"), {}, 27, 0, 140, 12, true));
    cab.elements.push_back(rotulo(QStringLiteral("Endereco_entidade"), {}, 27, 6, 140));
    cab.elements.push_back(rotulo(QStringLiteral("Cnpj_Entidade"), {}, 27, 10, 140));
    cab.elements.push_back(
        rotulo(QStringLiteral("ppLabelExercicio"), QString::fromUtf8("Exercício:"), 27, 14, 16));
    ElementDef exercicio = campo(QStringLiteral("ppDBTextExercicio"), QStringLiteral("MEXER"), 43, 14, 15);
    // The value comes from the client data and not from the listing, so the element overrides the
    // pipeline set for the whole definition.
    exercicio.pipeline = PipelineCliente;
    cab.elements.push_back(exercicio);
    ElementDef grupo = rotulo(QStringLiteral("ppLabel2"), {}, 27, 19, 140, 10, true);
    // Stays hidden until Executa finds that the run covers a group of companies and puts the
    // group's name here.
    grupo.visible = false;
    cab.elements.push_back(grupo);
    cab.elements.push_back(rotulo(QStringLiteral("tit"), QStringLiteral("LISTAGEM DE DESPESA POR FICHA"), 27,
                                  25, 140, 10, true));
    ElementDef pagina =
        elemento(ElementKind::SystemVar, QStringLiteral("ppSystemVariable1"), kLargura - 20, 0, 20, 4);
    pagina.systemVar = report::SystemVarKind::PageNumber;
    pagina.align = HAlign::Right;
    pagina.onPrint = QStringLiteral("ppSystemVariable1Print");
    cab.elements.push_back(pagina);
    ElementDef conc = rotulo(QStringLiteral("LBLCONC"), QStringLiteral("CONSOLIDADO"), kLargura - 30, 5, 30,
                             9, true, HAlign::Right);
    // Shown by Executa only when entidade is 0, the run that is not limited to a company or group.
    conc.visible = false;
    cab.elements.push_back(conc);
    cab.elements.push_back(linha(QStringLiteral("ppLine1"), 36));
    cab.elements.push_back(linha(QStringLiteral("ppLine2"), 36.8));
    const double yt = 38.5;
    cab.elements.push_back(
        rotulo(QStringLiteral("ppLabel3"), QStringLiteral("Emp. \\ Liq. \\ Pag."), 7.7, yt, 36));
    cab.elements.push_back(rotulo(QStringLiteral("ppLabel4"), QStringLiteral("Tipo"), 45.8, yt, 12));
    cab.elements.push_back(rotulo(QStringLiteral("ppLabel5"), QStringLiteral("Nome"), 60.6, yt, 40));
    cab.elements.push_back(rotulo(QStringLiteral("ppLabel6"), QStringLiteral("Recurso"), 116.2, yt, 14));
    cab.elements.push_back(rotulo(QStringLiteral("ppLabel7"), QStringLiteral("Data"), 130.2, yt, 16));
    cab.elements.push_back(rotulo(QStringLiteral("ppordpg"), QStringLiteral("Ord. Pagto"), 147.1, yt, 16));
    cab.elements.push_back(rotulo(QStringLiteral("ppLabel8"), QStringLiteral("Processo"), 163.5, yt, 16));
    cab.elements.push_back(rotulo(QStringLiteral("PPVA"), QStringLiteral("Valor"), kLargura - 30, yt, 30, 8,
                                  false, HAlign::Right));
    cab.elements.push_back(linha(QStringLiteral("ppLine3"), 43.5));
    cab.elements.push_back(linha(QStringLiteral("ppLine4"), 44.3));

    // Six groups, outermost first; headers show the group's total computed ahead.
    const std::array<QString, 6> campos = {QStringLiteral("CODLO"), QStringLiteral("CFPRO"),
                                           QStringLiteral("CATEC"), QStringLiteral("CODLO"),
                                           QStringLiteral("CODLO"), QStringLiteral("CODLO")};
    // Each level gets a group, a sum, a header and a footer, all tied together by the group's
    // name. The group fields given here are starting values, replaced by ConfiguraGrupos for the
    // levels in use.
    for (int i = 0; i < 6; ++i) {
        const NivelGrupo& n = NiveisGrupo()[i];
        report::GroupDef g;
        g.name = n.grupo;
        g.field = campos[i];
        def.groups.push_back(g);
        report::VariableDef v;
        v.name = n.total;
        v.kind = report::VariableKind::Sum;
        v.field = QStringLiteral("VA");
        // The sum starts again with each new group of its level. Without the reset, a header would
        // show the total of the earlier groups as well.
        v.resetGroup = n.grupo;
        v.lookAhead = true;
        def.variables.push_back(v);

        BandDef& h = def.addBand(BandKind::GroupHeader, 4, n.grupo);
        h.name = n.cabecalho;
        ElementDef fundo =
            elemento(ElementKind::Rect, QStringLiteral("ppShapeGrupo%1").arg(i + 1), 0, 0, kLargura, 4);
        // The name memo below may stretch over several lines and make the header taller, so the
        // background follows the band instead of keeping its 4 mm.
        fundo.fillBand = true;
        fundo.penWidth = 0;
        fundo.backColor = QColor(0xAB, 0xC0, 0xD6);
        h.elements.push_back(fundo);
        h.elements.push_back(linha(QStringLiteral("ppLineGrupo%1").arg(i + 1), 3.9));
        h.elements.push_back(
            rotulo(n.descricao, {}, kXLegendaGrupo, 0, kXCodigoGrupo - kXLegendaGrupo - 0.5, 8, true));
        // The code ends 0.5 mm before the name column: 56.5 - 31 - 0.5 gives a width of 25.
        // ConfiguraGrupos works the width out again by the same rule.
        ElementDef cod = campo(n.codigo, campos[i], kXCodigoGrupo, 0, kXNomeGrupo - kXCodigoGrupo - 0.5);
        cod.font.bold = true;
        h.elements.push_back(cod);
        ElementDef nome =
            elemento(ElementKind::FieldMemo, n.nome, kXNomeGrupo, 0, kLargura - 30 - kXNomeGrupo, 4);
        nome.field = QStringLiteral("N") + campos[i];  // the lookup of the code's name
        nome.font.size = 7;
        nome.font.bold = true;
        nome.stretch = true;
        h.elements.push_back(nome);
        ElementDef total = elemento(ElementKind::Variable, n.total, kLargura - 30, 0, 30, 4);
        total.variable = n.total;
        total.displayFormat = kFormatoValor;
        total.align = HAlign::Right;
        total.font.bold = true;
        h.elements.push_back(total);
        // Has no height, because the group's total already stands in its header.
        BandDef& rodape = def.addBand(BandKind::GroupFooter, 0, n.grupo);
        rodape.name = QStringLiteral("ppGroupFooterBand%1").arg(i + 1);
    }

    // Detail.
    BandDef& det = def.addBand(BandKind::Detail, 11);
    det.name = QStringLiteral("ppDetailBand4");
    det.elements.push_back(campo(QStringLiteral("ppDBText1"), QStringLiteral("NEMPG"), 7.7, 0, 11, "00000"));
    det.elements.push_back(
        campo(QStringLiteral("ppDBText2"), QStringLiteral("NUMLIQ"), 18.8, 0, 11, "\\0000"));
    det.elements.push_back(
        campo(QStringLiteral("ppDBText3"), QStringLiteral("NUMSUB"), 30.2, 0, 8.4, "\\0000"));
    det.elements.push_back(
        campo(QStringLiteral("ppDBText4"), QStringLiteral("TPEM"), 38.7, 0, 5.4, {}, HAlign::Right));
    det.elements.push_back(campo(QStringLiteral("ppDBText5"), QStringLiteral("TIPO"), 45.8, 0, 8));
    det.elements.push_back(campo(QStringLiteral("ppDBText6"), QStringLiteral("NOME"), 54, 0, 47.6));
    det.elements.push_back(campo(QStringLiteral("ppDBText7"), QStringLiteral("CATEC"), 105.6, 0, 18.5));
    det.elements.push_back(campo(QStringLiteral("ppDBText8"), QStringLiteral("FR"), 124.4, 0, 5.6));
    det.elements.push_back(
        campo(QStringLiteral("ppDBText9"), QStringLiteral("DT"), 130.2, 0, 16.5, "dd/mm/yyyy"));
    // The payment order number is a lookup field, not a query column. AjustaTipoListagem shows it
    // for Pago and hides it for the other kinds.
    ElementDef ordpg = campo(QStringLiteral("ppvaordpg"), QStringLiteral("ORDPG"), 147.1, 0, 16, "00000");
    det.elements.push_back(ordpg);
    det.elements.push_back(campo(QStringLiteral("ppDBText10"), QStringLiteral("PROCESSO"), 163.5, 0, 20));
    det.elements.push_back(campo(QStringLiteral("ppDBText11"), QStringLiteral("VA"), kLargura - 24, 0, 24,
                                 kFormatoValor, HAlign::Right));
    det.elements.push_back(
        rotulo(QStringLiteral("ppLabel10"), QString::fromUtf8("CPF/NOME (Diária):"), 7.7, 4, 30));
    det.elements.push_back(campo(QStringLiteral("ppDBText12"), QStringLiteral("CPF_DIARIA"), 38, 4, 25));
    det.elements.push_back(campo(QStringLiteral("ppDBText13"), QStringLiteral("CPF_DIARIANOME"), 64, 4, 100));
    // The description sits on a third line and starts hidden; AjustaDetalhe shows it and enlarges
    // the band when the user asks for it.
    ElementDef memo = elemento(ElementKind::FieldMemo, QStringLiteral("ppDBMemo1"), 7.7, 8, 145, 3.5);
    memo.field = QStringLiteral("PRODU");
    memo.stretch = true;
    memo.visible = false;
    det.elements.push_back(memo);

    // Page footer and summary.
    BandDef& rod = def.addBand(BandKind::PageFooter, 12.2);
    rod.name = QStringLiteral("ppFooterBand4");
    rod.elements.push_back(linha(QStringLiteral("ppLine5"), 1));

    // Without a reset group the sum runs over the whole report. It needs no look-ahead, since the
    // summary prints after the last row.
    report::VariableDef geral;
    geral.name = QStringLiteral("ppDBCalcGeral");
    geral.kind = report::VariableKind::Sum;
    geral.field = QStringLiteral("VA");
    def.variables.push_back(geral);
    BandDef& sum = def.addBand(BandKind::Summary, 10);
    sum.name = QStringLiteral("ppSummaryBand4");
    sum.elements.push_back(linha(QStringLiteral("ppLine6"), 1));
    sum.elements.push_back(linha(QStringLiteral("ppLine7"), 1.8));
    sum.elements.push_back(
        rotulo(QStringLiteral("ppLabel12"), QStringLiteral("TOTAL GERAL"), 7.7, 3, 40, 8, true));
    ElementDef totalGeral =
        elemento(ElementKind::Variable, QStringLiteral("ppDBCalcGeral"), kLargura - 34, 3, 34, 4);
    totalGeral.variable = QStringLiteral("ppDBCalcGeral");
    totalGeral.displayFormat = kFormatoValor;
    totalGeral.align = HAlign::Right;
    totalGeral.font.bold = true;
    sum.elements.push_back(totalGeral);
    return def;
}

// Points each level at the chosen field, or hides its header when the level is unused; the group
// of an unused level keeps the field it had. Works directly on the definition, so when a component
// is missing and the error is raised, the levels before it are already changed.
void ConfiguraGrupos(report::ReportDef& def, const std::array<QString, 6>& campos,
                     const std::array<QString, 6>& legendas) {
    for (int i = 0; i < 6; ++i) {
        const NivelGrupo& n = NiveisGrupo()[i];
        BandDef* cab = banda(def, n.cabecalho);
        if (!cab)
            throw report::ReportError(
                QStringLiteral("Componente %1 não encontrado no layout.").arg(n.cabecalho).toStdString());
        if (campos[i].isEmpty()) {
            cab->visible = false;
            continue;
        }
        report::GroupDef* g = nullptr;
        for (report::GroupDef& gd : def.groups)
            if (gd.name.compare(n.grupo, Qt::CaseInsensitive) == 0) g = &gd;
        if (!g)
            throw report::ReportError(
                QStringLiteral("Componente %1 não encontrado no layout.").arg(n.grupo).toStdString());
        // All components of the level are fetched before the first change, so an error here leaves
        // this level as it was.
        ElementDef& cod = exige(def, n.codigo);
        ElementDef& nome = exige(def, n.nome);
        ElementDef& desc = exige(def, n.descricao);
        cab->visible = true;
        g->field = campos[i];
        cod.field = campos[i];
        // The supplier's code is its name with its number, and it has no name field: the name
        // prints blank and the code takes its room.
        const bool semNome = campos[i] == QLatin1String("FORNECEDORNOME");
        // For PODER the name field is PODERNOME, a column of kColunas.
        nome.field = semNome ? QString() : campos[i] + QStringLiteral("NOME");
        desc.text = legendas[i];
        // With the built-in positions the code is normally 56.5 - 0.5 - 31 = 25 mm wide. For the
        // supplier it reaches the end of the name element, 167.3 - 31 = 136.3 mm. The width is set
        // in both cases, because the same report serves the next run too.
        cod.width = (semNome ? nome.x + nome.width : nome.x - 0.5) - cod.x;
    }
}

// Sets both the shown and the hidden state each time, as the report object is used again by later
// runs. The height goes from 11 to 19 mm to make room for the description, whose position is put
// back to 8 whatever the layout had. With mostraEmpenhos false the rows do not print, which leaves
// the group headers with their totals and the summary. Elements a layout lacks are skipped.
void AjustaDetalhe(report::ReportDef& def, bool discriminacao, bool mostraEmpenhos) {
    if (ElementDef* memo = procura(def, QStringLiteral("ppDBMemo1"))) {
        memo->visible = discriminacao;
        memo->y = 8;
    }
    if (BandDef* det = banda(def, QStringLiteral("ppDetailBand4"))) {
        det->height = discriminacao ? 19 : 11;
        det->visible = mostraEmpenhos;
    }
}

// Only payments have an order number, so for the other kinds its heading and value are hidden and
// the field is detached. The heading of the value column changes with the kind.
void AjustaTipoListagem(report::ReportDef& def, TipoListagem tipo) {
    const bool pago = tipo == TipoListagem::Pago;
    if (ElementDef* e = procura(def, QStringLiteral("ppordpg"))) e->visible = pago;
    if (ElementDef* e = procura(def, QStringLiteral("ppvaordpg"))) {
        e->visible = pago;
        e->field = pago ? QStringLiteral("ORDPG") : QString();
    }
    if (ElementDef* e = procura(def, QStringLiteral("PPVA"))) e->text = TituloValorListagem(tipo);
}

// A title given in the selection is used as it is. Otherwise the title is made from the kind and
// the two period texts as typed, not from the parsed dates, giving "EMPENHOS PAGOS DE " followed
// by the start, " A " and the end.
QString TituloListagem(const SelecaoEmpenhos& s) {
    if (!s.titulo.isEmpty()) return s.titulo;
    QString prefixo;
    switch (s.tipo) {
        case TipoListagem::Empenhado:
            prefixo = QStringLiteral("EMPENHOS DE ");
            break;
        case TipoListagem::Liquidado:
            prefixo = QStringLiteral("EMPENHOS LIQUIDADOS DE ");
            break;
        case TipoListagem::Pago:
            prefixo = QStringLiteral("EMPENHOS PAGOS DE ");
            break;
    }
    return prefixo + s.textoDataInicial + QStringLiteral(" A ") + s.textoDataFinal;
}

// ---------------------------------------------------------------------------------------------
// The run

ListagemEmpenhos::ListagemEmpenhos(TDM& dm)
    : dm_(dm),
      DspQuery1(dm.Conexao),
      relatorio_(std::make_unique<report::Report>(DefinicaoListagemEmpenhos())),
      ppDBPipeline1(Query1),
      DbpCliente(dm.CdsCliente),
      ppLogo(dm.CdsLogo) {
    Query1.setProvider(&DspQuery1);
    // The datasets receive a plain pointer to their provider, so lookups_ keeps the providers
    // alive. The list may grow without harm, because it moves the owning pointers and not the
    // providers themselves.
    auto lookup = [&](ds::ClientDataset& d, const QString& sql) {
        lookups_.push_back(std::make_unique<ds::SqlProvider>(dm.Conexao, sql));
        d.setProvider(lookups_.back().get());
        d.setCommandText(sql);
    };
    lookup(LOOKUNIDADE, QStringLiteral("SELECT CODLO,NOME FROM TABUNIDADE"));
    lookup(LOOKACAO, QStringLiteral("SELECT PROJATIV,ACAO,NOME FROM TABACAO"));
    lookup(LOOKCATEC, QStringLiteral("SELECT CATEC,NOME FROM TABCATEC"));
    // Leads from PKEMP and NUMSUB to the sequence number of the payment order; the ORDPG lookup
    // field reads it through those two keys.
    lookup(LOOKORDPG, QStringLiteral("SELECT A.PKEMP,A.NUMSUB, B.ORDPGSEQ AS ORDPG FROM SUBORD A INNER JOIN "
                                     "ORDPAG B ON B.ORDPG = A.ORDPG"));
    // Shared by the five datasets: the error text goes to TrataErro and the refused record is
    // skipped.
    auto reconcilia = [](ds::ClientDataset&, const ds::ReconcileInfo& info) {
        TrataErro(info.message);
        return ds::ReconcileAction::Skip;
    };
    for (ds::ClientDataset* d : {&Query1, &LOOKUNIDADE, &LOOKACAO, &LOOKCATEC, &LOOKORDPG})
        d->onReconcileError = reconcilia;
    // The callback keeps a pointer to this object, as the pipelines keep one to the member
    // datasets, so the object has to stay in place as long as they are used.
    Query1.onCalcFields = [this](ds::ClientDataset& d) { Query1CalcFields(d); };
    defineCampos();
    relatorio_->setPipeline(PipelineListagem, &ppDBPipeline1);
    relatorio_->setPipeline(PipelineCliente, &DbpCliente);
    relatorio_->setPipeline(PipelineLogo, &ppLogo);
    ligaManipuladores();
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
ListagemEmpenhos::~ListagemEmpenhos() = default;

// Adds the lookup and calculated fields to Query1 before it is first opened. A lookup pairs its
// key lists by position, so PROJATIV and ACAO of the row must both equal those of LOOKACAO. Since
// the values come from the lookup datasets, abreConsulta opens those before the query.
void ListagemEmpenhos::defineCampos() {
    // Only the fields the query does not fill; the query's columns become fields when it opens.
    auto busca = [&](const QString& nome, ds::FieldType tipo, int tamanho, ds::ClientDataset& origem,
                     const QString& chaves, const QString& chavesOrigem, const QString& resultado) {
        ds::FieldDef d = ds::FieldDef::make(nome, tipo, tamanho);
        d.kind = ds::FieldKind::Lookup;
        d.lookupDataset = &origem;
        d.keyFields = chaves;
        d.lookupKeyFields = chavesOrigem;
        d.lookupResultField = resultado;
        Query1.addField(d);
    };
    // The built-in layout names a group's name field by putting N before its code field, hence
    // NCODLO, NCFPRO and NCATEC.
    busca(QStringLiteral("NCODLO"), ds::FieldType::String, 50, LOOKUNIDADE, QStringLiteral("CODLO"),
          QStringLiteral("CODLO"), QStringLiteral("NOME"));
    busca(QStringLiteral("NCFPRO"), ds::FieldType::String, 50, LOOKACAO, QStringLiteral("PROJATIV;ACAO"),
          QStringLiteral("PROJATIV;ACAO"), QStringLiteral("NOME"));
    busca(QStringLiteral("NCATEC"), ds::FieldType::String, 50, LOOKCATEC, QStringLiteral("CATEC"),
          QStringLiteral("CATEC"), QStringLiteral("NOME"));
    busca(QStringLiteral("ORDPG"), ds::FieldType::Integer, 0, LOOKORDPG, QStringLiteral("PKEMP;NUMSUB"),
          QStringLiteral("PKEMP;NUMSUB"), QStringLiteral("ORDPG"));
    ds::FieldDef nome = ds::FieldDef::make(QStringLiteral("CPF_DIARIANOME"), ds::FieldType::String, 100);
    nome.kind = ds::FieldKind::Calculated;
    Query1.addField(nome);
    ds::FieldDef fr = ds::FieldDef::make(QStringLiteral("FR"), ds::FieldType::String, 20);
    fr.kind = ds::FieldKind::Calculated;
    Query1.addField(fr);
}

// Finds the name that belongs to the row's CPF. The result is kept in nomesCpf_ under the
// formatted CPF, because calculated fields are worked out row by row and asking the server each
// time would cost one query per row.
void ListagemEmpenhos::Query1CalcFields(ds::ClientDataset& d) {
    ds::Field* cpf = d.findField(QStringLiteral("CPF_DIARIA"));
    QString nome;
    if (cpf && !cpf->asString().isEmpty()) {
        const QString texto = FormataCpfDiaria(cpf->asString());
        auto it = nomesCpf_.constFind(texto);
        if (it == nomesCpf_.cend()) {
            const QVariant v = dm_.Conexao.scalar(
                QStringLiteral("SELECT FIRST 1 NOME FROM DESFOR  WHERE INSMF  = ? "), {texto});
            // A CPF without a match is stored too, with an empty name, so it is not searched again
            // during the run.
            it = nomesCpf_.insert(texto, v.toString());
        }
        nome = *it;
    }
    // Written for rows without a CPF as well, as null, so they show no name.
    d.fieldByName(QStringLiteral("CPF_DIARIANOME")).setValue(nome.isEmpty() ? QVariant() : QVariant(nome));
}

// Replaces the label by the wording for the current row's EXTRA value, S or N. With any other
// value, the text of the layout stays.
void ListagemEmpenhos::ppLabel9Print(report::EventArgs& a) {
    const QString extra = a.context.value(QStringLiteral("EXTRA")).toString();
    if (!a.text) return;
    if (extra == QLatin1String("S"))
        *a.text = QString::fromUtf8("EXTRA ORÇAMENTÁRIA");
    else if (extra == QLatin1String("N"))
        *a.text = QString::fromUtf8("ORÇAMENTÁRIA");
}

// The counterpart of ppLabel9Print for the total line, with the same rule for other values.
void ListagemEmpenhos::ppLabel11Print(report::EventArgs& a) {
    const QString extra = a.context.value(QStringLiteral("EXTRA")).toString();
    if (!a.text) return;
    if (extra == QLatin1String("S"))
        *a.text = QString::fromUtf8("TOTAL EXTRA ORÇAMENTÁRIA");
    else if (extra == QLatin1String("N"))
        *a.text = QString::fromUtf8("TOTAL ORÇAMENTÁRIA");
}

// Binds the event names used in layouts to code. This happens once, in the constructor, while the
// texts change per run: the handlers read the members when they fire, so Executa has to fill those
// before printing.
void ListagemEmpenhos::ligaManipuladores() {
    report::HandlerRegistry& h = relatorio_->handlers();
    h.bind(QStringLiteral("ppHeaderBand4BeforePrint"), [this](report::EventArgs& a) {
        auto define = [&](const QString& nome, const QString& texto) {
            // A layout from which the element was removed is accepted; its text is just not set.
            if (ElementDef* e = a.context.element(nome)) e->text = texto;
        };
        define(QStringLiteral("Nome_Entidade"), nomeEntidade_);
        define(QStringLiteral("Endereco_entidade"), enderecoEntidade_);
        define(QStringLiteral("Cnpj_Entidade"), cnpjEntidade_);
    });
    h.bind(QStringLiteral("RELATORIOPreviewFormCreate"), [this](report::EventArgs& a) {
        if (ElementDef* e = a.context.element(QStringLiteral("tit"))) e->text = titulo_;
        if (ElementDef* e = a.context.element(QStringLiteral("ppDBImage3"))) e->visible = mostraLogo_;
    });
    h.bind(QStringLiteral("ppSystemVariable1Print"), [](report::EventArgs& a) {
        // Pads the number with zeros to two digits: page 3 prints "pag 03", and page 100 prints in
        // full.
        if (a.text) *a.text = QStringLiteral("pag %1").arg(a.context.pageNumber(), 2, 10, QLatin1Char('0'));
    });
    h.bind(QStringLiteral("ppLabel9Print"), &ListagemEmpenhos::ppLabel9Print);
    h.bind(QStringLiteral("ppLabel11Print"), &ListagemEmpenhos::ppLabel11Print);
}

// Has three outcomes: nullopt stops the run because no company was given, an empty text means no
// restriction by entity, and any other text is the condition to add. Code 1 stands for a single
// company and 2 for a group of companies.
std::optional<QString> ListagemEmpenhos::CondicaoEntidade(const SelecaoEmpenhos& s) {
    if (s.entidade == 1) {
        const QString codigo = SoNumeros(s.empresa);
        if (codigo.isEmpty()) {
            ui::Dialogs::current().message(QStringLiteral("Atenção"),
                                           QStringLiteral("Empresa deve ser informada!"), ui::DlgType::Custom,
                                           ui::mbOK);
            return std::nullopt;
        }
        return QStringLiteral(" DESDIS.EMPRESA=") + codigo;
    }
    if (s.entidade == 2 && !s.grupo.trimmed().isEmpty()) {
        // The returned list is placed straight after IN, so it has to bring its own parentheses.
        const QString lista = Retorna_Empresas_Grupo(SoNumeros(s.grupo));
        if (!lista.isEmpty()) return QStringLiteral(" DESDIS.EMPRESA IN ") + lista;
        ui::Dialogs::current().message(
            QStringLiteral("Atenção"),
            QStringLiteral("Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\") !"),
            ui::DlgType::Information, ui::mbOK);
    }
    return QString();
}

// Opens everything in the order the data needs. The lookups are opened again first, so they hold
// current rows when Query1 works out its lookup fields, and the CPF names of the previous run are
// forgotten for the same reason. The sort order comes last, because the query's columns only
// become fields once it is open.
void ListagemEmpenhos::abreConsulta(const QString& sql, const QString& ordem) {
    Query1.close();
    Query1.setCommandText(sql);
    Query1.clearIndexDefs();
    for (ds::ClientDataset* d : {&LOOKUNIDADE, &LOOKACAO, &LOOKCATEC, &LOOKORDPG}) {
        d->close();
        d->open();
    }
    nomesCpf_.clear();
    Query1.open();
    Query1.setIndexFieldNames(ordem);
}

// Runs one listing from selection to print and tells how it ended: SemEmpresa when the company is
// missing, before any listing query; SemDados when the query returns no rows; Impresso after the
// print. The report belongs to the object and is adjusted in place, so a setting must be written
// for both of its states or it carries over into the next run.
ListagemEmpenhos::Resultado ListagemEmpenhos::Executa(const SelecaoEmpenhos& s) {
    report::Report& rel = *relatorio_;

    // 1. Grouping: field names, sort order and the six groups.
    std::array<QString, 6> campos;
    for (int i = 0; i < 6; ++i) campos[i] = RetornaNomeLogicoCampo(s.agrupamento[i]);
    const QString ordem = OrdemAgrupamento(campos);
    try {
        // A layout without the expected group components does not stop the run: the user gets the
        // warning with the reason, and the following steps go on.
        ConfiguraGrupos(rel.definition(), campos, s.agrupamento);
    } catch (const std::exception& e) {
        ui::Dialogs::current().warning(QStringLiteral("Atenção"), AvisoLayoutAgrupamento + QLatin1Char('\n') +
                                                                      QString::fromUtf8(e.what()));
    }

    // 2. The stored default layout (with the footer stamp when the client asks for it).
    dmRelatorios().CarregaLayoutPadrao({&rel}, QStringLiteral("FrmEmpPorCod"), rel);

    // 3. Detail settings.
    AjustaDetalhe(rel.definition(), s.discriminacao, s.mostraEmpenhos);

    // 4. Entity condition.
    const std::optional<QString> entidade = CondicaoEntidade(s);
    if (!entidade) return Resultado::SemEmpresa;
    // Taken after the stored layout is loaded, so the settings below act on the layout that will
    // print.
    report::ReportDef& def = rel.definition();
    if (ElementDef* e = procura(def, QStringLiteral("LBLCONC"))) e->visible = s.entidade == 0;
    if (ElementDef* e = procura(def, QStringLiteral("ppLabel2"))) {
        // The group's name is shown only when a condition for its companies was really built;
        // otherwise the label is hidden and emptied.
        const bool grupo = s.entidade == 2 && !entidade->isEmpty();
        e->visible = grupo;
        e->text = grupo ? s.nomeGrupo : QString();
    }
    AjustaTipoListagem(def, s.tipo);

    // 5-6. The statement, opened in the grouping's order.
    ultimoSql_ = SqlListagemEmpenhos(s, *entidade);
    abreConsulta(ultimoSql_, ordem);

    // 7. Per-diem filter (client side only) and the print.
    if (Query1.isEmpty()) {
        ui::Dialogs::current().information(QStringLiteral("Atenção"),
                                           QStringLiteral("Não existem dados para o periodo especificado"));
        Query1.close();
        return Resultado::SemDados;
    }
    if (!s.cpf.isEmpty()) {
        Query1.first();
        while (!Query1.eof()) {
            // Deleting a row makes the following one current, so the loop moves on only when the
            // row is kept; calling next after a deletion would leave a row untested. The
            // comparison uses the CPF as the query returns it, without punctuation added. The rows
            // are removed from the client's copy only, as nothing here sends changes to the
            // database.
            if (Query1.fieldByName(QStringLiteral("CPF_DIARIA")).asString() != s.cpf)
                Query1.deleteRecord();
            else
                Query1.next();
        }
        Query1.first();
    }

    // Page header and title of the run.
    const int numero = s.entidade == 1 ? SoNumeros(s.empresa).toInt() : 0;
    nomeEntidade_ = dm_.Retorna_Entidade2(QStringLiteral("NOME"), numero);
    enderecoEntidade_ = dm_.Retorna_Entidade2(QStringLiteral("ENDERECO"), numero);
    cnpjEntidade_ = dm_.Retorna_Entidade2(QStringLiteral("CNPJ"), numero);
    titulo_ = TituloListagem(s);
    mostraLogo_ = dm_.Conexao.scalar(QStringLiteral("SELECT FIRST 1 MOSTRA FROM LOGO")).toString() ==
                  QLatin1String("S");
    // Opened only if needed and left open, since the dataset belongs to the data module. The logo,
    // in contrast, is read again for each run.
    if (!dm_.CdsCliente.active()) dm_.CdsCliente.open();
    dm_.CdsLogo.close();
    dm_.CdsLogo.open();
    if (ElementDef* e = procura(def, QStringLiteral("tit"))) e->text = titulo_;
    if (ElementDef* e = procura(def, QStringLiteral("ppDBImage3"))) e->visible = mostraLogo_;
    def.title = titulo_;

    // The report's pipeline reads from Query1, so the query is closed only after the print call
    // returns.
    dm_.RBPrint(rel);
    Query1.close();
    return Resultado::Impresso;
}
