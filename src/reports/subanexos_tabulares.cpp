/*
 * Describes fourteen sub-annexes that print as plain tables, one query row to a line. Each
 * function fills a MembroAnexo with a title, the opening of the entity condition, a lambda that
 * composes the SQL and the columns to print. No query runs here: the lambda is stored in m.sql and
 * returns text once it is called with the period's parameters and the finished entity condition.
 * The parts are tied together by text alone, so a column's field must match a name the SELECT
 * returns, and the entity prefix must use a table alias that the same query declares.
 */
#include "reports/subanexos_tabulares.h"

#include "reports/registro_subanexo.h"

using report::HAlign;
using namespace subanexo;

// ---- members

MembroAnexo MembroAnexoIV() {
    // The entity is filtered through desdis, alias b in the query. SQL ignores the case of
    // unquoted names, so B.EMPRESA and b.empresa are the same column.
    MembroAnexo m = membro(QStringLiteral("IV"),
                           QStringLiteral("DEMONSTRATIVO DAS OCORRÊNCIAS MENSAIS RELATIVAS AOS REPASSES "
                                          "CONCEDIDOS"),
                           QStringLiteral(" and B.EMPRESA"), true);
    // One line for each payment row of viewvapag, followed to its commitment, budget line, entity,
    // account and payee. The month condition and condicao continue the WHERE, so they have to stay
    // ahead of ORDER BY. ORDER BY 1 sorts by the first selected column, the payment date.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT x.dtpag AS DTPAG, e.nome AS NOME, x.vapag AS VAPAG, d.titco AS TITCO, "
                   "SUBSTRING(a.produ FROM 1 FOR 255) AS FUNDAMENTO "
                   "FROM viewvapag x "
                   "INNER JOIN despes a ON x.pkemp = a.pkemp "
                   "INNER JOIN desdis b ON b.ficha = a.ficha "
                   "INNER JOIN tabempresa c ON c.empresa = b.empresa "
                   "INNER JOIN conpla d ON d.balco = b.balco "
                   "INNER JOIN desfor e ON e.codif = a.codif "
                   "WHERE substring(b.balco from 1 for 4) = '3237'") +
               CondicaoMesAno(QStringLiteral("x.dtpag"), p.MesATU) + QStringLiteral(" AND b.extra = 'S'") +
               condicao + QStringLiteral(" ORDER BY 1");
    };
    // Columns find their data by alias, not by position: "Finalidade" shows the account title
    // TITCO, "Fundamento Legal" the first 255 characters of the commitment's produ.
    m.layout.colunas = {data(QStringLiteral("Data"), QStringLiteral("DTPAG")),
                        texto(QStringLiteral("Entidade Beneficiária"), QStringLiteral("NOME"), 70),
                        ColunaValor(QStringLiteral("Valor"), QStringLiteral("VAPAG"), 28),
                        texto(QStringLiteral("Finalidade"), QStringLiteral("TITCO"), 66),
                        texto(QStringLiteral("Fundamento Legal"), QStringLiteral("FUNDAMENTO"), 100)};
    return m;
}

MembroAnexo MembroAnexoV() {
    MembroAnexo m =
        membro(QStringLiteral("V"), QStringLiteral("DEMONSTRATIVO ANALÍTICO DOS REPASSES RECEBIDOS"),
               QStringLiteral(" and B.EMPRESA"), true);
    // Receipts with the same date, origin entity, account title and history are merged into one
    // line: 100.00 and 50.00 alike in all four print as 150.00. A column added to the SELECT
    // without an aggregate must join the GROUP BY too.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT a.dtlan AS DTLAN, c.nome AS NOME, CAST(SUM(a.varec) AS NUMERIC(18,2)) AS VAREC, "
                   "d.titco AS TITCO, a.histo AS HISTO "
                   "FROM receit a "
                   "INNER JOIN recdis b ON b.ficha = a.ficha "
                   "INNER JOIN transfentidade tr ON tr.transfentidade = a.transfentidade "
                   "INNER JOIN tabempresa c ON c.empresa = tr.entidadeorigem "
                   "INNER JOIN conpla d ON d.balco = b.balco "
                   "WHERE substring(b.balco from 1 for 4) = '3237'") +
               CondicaoMesAno(QStringLiteral("a.dtlan"), p.MesATU) + QStringLiteral(" AND b.extra = 'S'") +
               condicao + QStringLiteral(" GROUP BY a.dtlan, c.nome, d.titco, a.histo");
    };
    // The entity named here is the one the transfer came from, reached through transfentidade,
    // while the entity condition filters by recdis, the side that received it.
    m.layout.colunas = {data(QStringLiteral("Data"), QStringLiteral("DTLAN")),
                        texto(QStringLiteral("Entidade Repassadora"), QStringLiteral("NOME"), 70),
                        ColunaValor(QStringLiteral("Valor"), QStringLiteral("VAREC"), 28),
                        texto(QStringLiteral("Finalidade"), QStringLiteral("TITCO"), 66),
                        texto(QStringLiteral("Fundamento Legal"), QStringLiteral("HISTO"), 100)};
    return m;
}

MembroAnexo MembroAnexoVI() {
    // The prefix opens with WHERE instead of AND, because the query has no condition of its own
    // and the entity condition is the whole clause. A fixed condition added to the query would
    // need this prefix changed as well.
    MembroAnexo m = membro(QStringLiteral("VI"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS ÀS "
                                          "RECEITAS E DESPESAS EXTRAORÇAMENTÁRIAS"),
                           QStringLiteral(" WHERE A.EMPRESA"), false);
    m.titulo.replace(QStringLiteral("TCE MS"), QStringLiteral("TCE-MS"));
    // RAZAO_EXTRA is selected from like a table and gets the period as two quoted dates. Debits
    // are shown as RECOLHIMENTOS and credits as RETENCOES, and the closing balance is opening plus
    // credits minus debits: 100.00 + 30.00 - 50.00 = 80.00. A.EXTRA has to be in the GROUP BY for
    // the sort by it to be allowed.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT A.EXTRA || ' - ' || A.TITCO AS IDENTIFICACAO, "
                   "CAST(SUM(A.SALDO_INICIAL) AS NUMERIC(18,2)) AS SALDO_INICIAL, "
                   "CAST(SUM(A.DEBIT) AS NUMERIC(18,2)) AS RECOLHIMENTOS, "
                   "CAST(SUM(A.CREDI) AS NUMERIC(18,2)) AS RETENCOES, "
                   "CAST(SUM((A.SALDO_INICIAL + A.CREDI) - A.DEBIT) AS NUMERIC(18,2)) AS SALDO_FINAL "
                   "FROM RAZAO_EXTRA(null, '323%', '") +
               p.DataIni + QStringLiteral("', '") + p.DataFim + QStringLiteral("') A") + condicao +
               // Items in the order of their number, not of the text.
               QStringLiteral(" GROUP BY 1, A.EXTRA ORDER BY A.EXTRA, 1");
    };
    // Sets this report's own names for the report and its pipeline; most members here leave both
    // as membro() gives them.
    m.layout.nome = QStringLiteral("Relatorio1");
    m.layout.pipeline = QStringLiteral("ppDBPipeline1");
    // Withholdings print before payments, the reverse of the SELECT, which is harmless since
    // fields are matched by name. The widths add up to 284, the sum that several tables here keep,
    // so room for one column is taken from another.
    m.layout.colunas = {
        texto(QStringLiteral("Identificação Individualizada"), QStringLiteral("IDENTIFICACAO"), 120),
        ColunaValor(QStringLiteral("Saldo Mês Anterior (R$)"), QStringLiteral("SALDO_INICIAL"), 40),
        ColunaValor(QStringLiteral("Retenções no Mês (R$)"), QStringLiteral("RETENCOES"), 40),
        ColunaValor(QStringLiteral("Recolhimento no Mês (R$)"), QStringLiteral("RECOLHIMENTOS"), 40),
        ColunaValor(QStringLiteral("Saldo até o Mês (R$)"), QStringLiteral("SALDO_FINAL"), 44)};
    return m;
}

MembroAnexo MembroAnexoIX() {
    MembroAnexo m = membro(QStringLiteral("IX"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "ADIANTAMENTOS CONCEDIDOS"),
                           QStringLiteral(" AND C.EMPRESA"), false);
    // Selected by the payment month alone.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // PRAZO isn't read from a table: it is the end date of the period, written as a constant,
        // so all lines show the same deadline. DESPESAD is joined only to keep the commitments
        // that have a row of TIPO 'M' there.
        return QStringLiteral(
                   "SELECT A.NEMPG AS NEMPG, A.DATAE AS DATAE, B.NOME AS NOME, A.CATEC AS CATEC, "
                   "x.vapag AS VAPAG, x.dtpag AS DTPAG, CAST('") +
               p.DataFim +
               QStringLiteral(
                   "' AS VARCHAR(10)) AS PRAZO "
                   "FROM despes A "
                   "INNER JOIN viewvapag x ON x.pkemp = A.pkemp "
                   "INNER JOIN DESFOR B ON B.CODIF = A.CODIF "
                   "INNER JOIN DESDIS C ON C.FICHA = A.FICHA "
                   "INNER JOIN DESPESAD D ON D.PKEMP = A.PKEMP "
                   "WHERE A.TPEM = 'AD' AND D.TIPO = 'M' AND EXTRACT(MONTH FROM x.dtpag) = ") +
               p.MesATU + condicao + QStringLiteral(" ORDER BY A.NEMPG");
    };
    // NEMPG comes from the commitment and VAPAG and DTPAG from the payment, so a commitment with
    // two payment rows in the month prints on two lines with the same number.
    m.layout.colunas = {empenho(QStringLiteral("Nº Empenho"), QStringLiteral("NEMPG")),
                        data(QStringLiteral("Data"), QStringLiteral("DATAE")),
                        texto(QStringLiteral("Beneficiário"), QStringLiteral("NOME"), 90),
                        Coluna(QStringLiteral("Elemento Despesa"), QStringLiteral("CATEC"), 30),
                        ColunaValor(QStringLiteral("Valor R$"), QStringLiteral("VAPAG"), 30),
                        data(QStringLiteral("Data Recebimento"), QStringLiteral("DTPAG"), 30),
                        data(QStringLiteral("Prazo Prestação de Contas"), QStringLiteral("PRAZO"), 40)};
    return m;
}

MembroAnexo MembroAnexoXIX() {
    MembroAnexo m = membro(QStringLiteral("XIX"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "ALTERAÇÕES CONTRATUAIS"),
                           QStringLiteral(" AND B.EMPRESA"), false);
    // Dates as dd/mm/yyyy cut from the date's text (yyyy-mm-dd).
    const auto textoData = [](const QString& d) {
        // The date's text is put in for all three %1 marks. For 2024-03-05, positions 9-10 give
        // 05, 6-7 give 03 and 1-4 give 2024, which makes 05/03/2024.
        const QString t = QStringLiteral("CAST(%1 AS VARCHAR(10))").arg(d);
        return QStringLiteral(
                   "SUBSTRING(%1 FROM 9 FOR 2) || '/' || SUBSTRING(%1 FROM 6 FOR 2) || '/' || "
                   "SUBSTRING(%1 FROM 1 FOR 4)")
            .arg(t);
    };
    // textoData is captured by copy because the lambda is called after this function has returned;
    // a reference to the local would dangle by then.
    m.sql = [textoData](const ParametrosAnexos& p, const QString& condicao) {
        // VIGENCIA joins two dates of 10 characters with ' a ', 23 in all, which fits VARCHAR(25).
        // The end is the amendment's closing date if it has one, else the contract's. A null date
        // makes the whole text null, as SQL concatenation does. The subquery takes the commitment
        // with the lowest pkemp of the contract; without one NEMPG is null and the line still
        // prints.
        return QStringLiteral(
                   "SELECT 'Aditamento n.º ' || a.termo AS TIPO, b.codigo AS CODIGO, b.objeto AS OBJETO, "
                   "SUBSTRING(a.descricao FROM 1 FOR 255) AS MOTIVO, CAST(") +
               textoData(QStringLiteral("b.vigeni")) + QStringLiteral(" || ' a ' || ") +
               textoData(QStringLiteral("COALESCE(a.dataencerramento, b.vigenf)")) +
               QStringLiteral(
                   " AS VARCHAR(25)) AS VIGENCIA, a.valor AS VALOR, "
                   "(SELECT FIRST 1 e.nempg FROM despes e WHERE e.contrato = b.codigo "
                   "ORDER BY e.pkemp) AS NEMPG "
                   "FROM CONTRATOSADITAMENTO a INNER JOIN contratos b ON b.codigo = a.contrato "
                   "WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("a.dtlan"), p.MesATU) + condicao;
    };
    // The same note is given to the last three columns as their group, so they should stay next to
    // each other.
    const QString caso = QStringLiteral("(Se for o Caso)");
    m.layout.colunas = {
        Coluna(QStringLiteral("Tipo Alteração/N.º"), QStringLiteral("TIPO"), 40),
        Coluna(QStringLiteral("Nº Contrato Original"), QStringLiteral("CODIGO"), 28, {}, HAlign::Center),
        texto(QStringLiteral("Motivo da Alteração"), QStringLiteral("MOTIVO"), 118),
        Coluna(QStringLiteral("Vigência"), QStringLiteral("VIGENCIA"), 42, {}, HAlign::Center, false, caso),
        ColunaValor(QStringLiteral("Valor R$"), QStringLiteral("VALOR"), 30, true, caso),
        empenho(QStringLiteral("N.º NE"), QStringLiteral("NEMPG"), 26, caso)};
    return m;
}

MembroAnexo MembroAnexoXX() {
    // The row colour swaps after each row from green: the first row is green.
    MembroAnexo m =
        membro(QStringLiteral("XX"),
               QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A CONVÊNIOS"),
               QStringLiteral(" AND A.EMPRESA"), false);
    // Names this report's detail band, which the other members here leave as it is.
    m.layout.bandaDetalhe = QStringLiteral("ppDetailBand2");
    // desfor is joined twice, as b for the grantor and as c for the other party. Both are left
    // joins, so an agreement that lacks either still prints, with that name null. PRAZO drops the
    // first four characters of tipopres and keeps characters 5 to 24. WHERE 1 = 1 is there so that
    // the appended conditions can all begin with AND.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT a.numconv AS NUMCONV, a.data AS DATA, c.nome AS CONVENENTE, b.nome AS CONCEDENTE, "
                   "a.especif AS ESPECIF, a.nome AS AREA, a.valor AS VALOR, a.data AS VIGENCIA, "
                   "SUBSTRING(a.tipopres FROM 5 FOR 20) AS PRAZO "
                   "FROM cadconv a "
                   "LEFT JOIN desfor b ON b.codif = a.codif_conc "
                   "LEFT JOIN desfor c ON c.codif = a.codif "
                   "WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("a.data"), p.MesATU) + condicao;
    };
    // NOME is never a field here: the query holds three names, of both parties and of the
    // agreement itself, and each gets an alias of its own. The last of them, AREA, is the
    // agreement's nome.
    m.layout.colunas = {Coluna(QStringLiteral("Nº Convênio"), QStringLiteral("NUMCONV"), 22),
                        data(QStringLiteral("Data"), QStringLiteral("DATA"), 18),
                        texto(QStringLiteral("Convenente"), QStringLiteral("CONVENENTE"), 40),
                        texto(QStringLiteral("Concedente"), QStringLiteral("CONCEDENTE"), 40),
                        texto(QStringLiteral("Objeto"), QStringLiteral("ESPECIF"), 60),
                        texto(QStringLiteral("Área de Aplicação"), QStringLiteral("AREA"), 34),
                        ColunaValor(QStringLiteral("Valor Total R$"), QStringLiteral("VALOR"), 26),
                        data(QStringLiteral("Dt. Vigência"), QStringLiteral("VIGENCIA"), 18),
                        Coluna(QStringLiteral("Prazo Prestação Contas"), QStringLiteral("PRAZO"), 26)};
    return m;
}

MembroAnexo MembroAnexoXXI() {
    // The entity condition is on cadconv, the agreement, not on the amendment row that drives the
    // list.
    MembroAnexo m = membro(QStringLiteral("XXI"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "ALTERAÇÕES DE CONVÊNIOS"),
                           QStringLiteral(" AND B.EMPRESA"), true);
    // One line for each amendment entered in the month. The commitment shown is the one with the
    // lowest pkemp of the agreement; FIRST 1 keeps the subquery to one value, as a second row
    // would make the statement fail.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT 'Aditamento n.º ' || a.termo AS TIPO, b.numconv AS NUMCONV, b.nome AS NOME, "
                   "SUBSTRING(a.descricao FROM 1 FOR 255) AS MOTIVO, a.dtlan AS DTLAN, a.valor AS VALOR, "
                   "(SELECT FIRST 1 e.nempg FROM despes e WHERE e.convenio = a.convenio ORDER BY e.pkemp) "
                   "AS NEMPG "
                   "FROM cadconvaditamento a INNER JOIN cadconv b ON b.convenio = a.convenio WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("a.dtlan"), p.MesATU) + condicao;
    };
    const QString caso = QStringLiteral("(Se for o Caso)");
    m.layout.colunas = {Coluna(QStringLiteral("Tipo Alteração/N.º"), QStringLiteral("TIPO"), 40),
                        Coluna(QStringLiteral("Nº Convênio Original"), QStringLiteral("NUMCONV"), 28),
                        texto(QStringLiteral("Identificação do Convênio"), QStringLiteral("NOME"), 60),
                        texto(QStringLiteral("Motivo"), QStringLiteral("MOTIVO"), 84),
                        data(QStringLiteral("Vigência"), QStringLiteral("DTLAN"), 22),
                        ColunaValor(QStringLiteral("Valor R$"), QStringLiteral("VALOR"), 26, true, caso),
                        empenho(QStringLiteral("N.º NE"), QStringLiteral("NEMPG"), 24, caso)};
    // "Vigência" shares the note with the value and the commitment.
    m.layout.colunas[4].grupo = caso;
    return m;
}

MembroAnexo MembroAnexoXXII() {
    MembroAnexo m = membro(QStringLiteral("XXII"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "TRANSFERÊNCIAS DE CONVÊNIOS"),
                           QStringLiteral(" AND A.EMPRESA"), true);
    // The title goes on in a second line; the first one ends with "TRANSFERÊNCIAS DE CONVÊNIOS".
    m.titulo2 = QStringLiteral("RECEBIDAS E CONCEDIDAS");
    // The first half lists amounts granted, from commitments, the second amounts received, from
    // receipts, each with a zero in the other's column. An agreement with 500.00 granted and
    // 200.00 received on one day prints as two lines, 500.00 / 0.00 and 0.00 / 200.00. The period
    // and condicao must be put into both halves; condicao fits both because cadconv is alias a in
    // each. The column names are those of the first SELECT, and the casts give both halves the
    // same types.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT a.numconv AS NUMCONV, a.nome AS NOME, CAST(SUM(b.vadem) AS NUMERIC(18,2)) AS "
                   "CONCEDIDO, CAST(0 AS NUMERIC(18,2)) AS RECEBIDO, b.datae AS DATA "
                   "FROM cadconv a INNER JOIN despes b ON b.convenio = a.convenio WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("b.datae"), p.MesATU) + condicao +
               QStringLiteral(
                   " GROUP BY a.numconv, a.nome, b.datae "
                   "UNION "
                   "SELECT a.numconv, a.nome, CAST(0 AS NUMERIC(18,2)), "
                   "CAST(SUM(c.varec) AS NUMERIC(18,2)), c.dtlan "
                   "FROM cadconv a INNER JOIN receit c ON c.convenio = a.convenio "
                   "WHERE c.convenio IS NOT NULL") +
               CondicaoMesAno(QStringLiteral("c.dtlan"), p.MesATU) + condicao +
               QStringLiteral(" GROUP BY a.numconv, a.nome, c.dtlan");
    };
    // Both amount columns are filled from the zero casts as well, so the side that doesn't apply
    // shows a zero value, not a null.
    m.layout.colunas = {
        Coluna(QStringLiteral("N.º Convênio"), QStringLiteral("NUMCONV"), 30),
        texto(QStringLiteral("Identificação do Convênio"), QStringLiteral("NOME"), 134),
        ColunaValor(QStringLiteral("Valor Transferência Concedida R$"), QStringLiteral("CONCEDIDO"), 45),
        ColunaValor(QStringLiteral("Valor Transferência Recebido R$"), QStringLiteral("RECEBIDO"), 45),
        data(QStringLiteral("Data"), QStringLiteral("DATA"), 30)};
    return m;
}

MembroAnexo MembroAnexoXXIV() {
    MembroAnexo m = membro(QStringLiteral("XXIV"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "BENEFÍCIOS FISCAIS CONCEDIDOS"),
                           QStringLiteral(" AND ENTIDADE"), true);
    // The rows come from a table of typed data, so the member is marked as such in addition to
    // getting its own query.
    tabelaDigitada(m);
    // T.* brings the table's columns under their own names, and LEI_DATA is added for the first
    // printed column. The table needs its alias because the star is followed by another column. If
    // LEI is null, LEI_DATA is null too, even when there is a date.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral("SELECT T.*, T.LEI || ' - ' || ") + DataComoTexto(QStringLiteral("T.DATA")) +
               QStringLiteral(" AS LEI_DATA FROM NIVRA_ANX_XXIV T WHERE EXTRACT(MONTH FROM DATA) = '") +
               p.MesATU + QStringLiteral("' AND EXTRACT(YEAR FROM DATA) = ") + kAnoCliente + condicao;
    };
    m.layout.colunas = {
        Coluna(QStringLiteral("Nº Lei - Data"), QStringLiteral("LEI_DATA"), 40),
        texto(QStringLiteral("Segmento"), QStringLiteral("SEGMENTO"), 60),
        data(QStringLiteral("Vigência da Concessão"), QStringLiteral("VIGENCIA"), 26),
        ColunaValor(QStringLiteral("Valor Estimado da Renúncia R$"), QStringLiteral("VALOR"), 32),
        texto(QStringLiteral("Tipo Benefício Fiscal"), QStringLiteral("TIPOBENEFICIO"), 50),
        texto(QStringLiteral("Finalidade"), QStringLiteral("FINALIDADE"), 76)};
    return m;
}

MembroAnexo MembroAnexoXXV() {
    MembroAnexo m =
        membro(QStringLiteral("XXV"),
               QStringLiteral("DEMONSTRATIVO ANALÍTICO DO CADASTRO DE BENEFICIÁRIOS DE BENEFÍCIOS "
                              "FISCAIS"),
               QStringLiteral(" AND ENTIDADE"), true);
    tabelaDigitada(m);
    // The period is written out here as month and year of DATA. SELECT * means that the printed
    // fields are the table's own column names, so renaming one in the table breaks its column
    // below.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral("SELECT * FROM NIVRA_ANX_XXV WHERE EXTRACT(MONTH FROM DATA) = '") + p.MesATU +
               QStringLiteral("' AND EXTRACT(YEAR FROM DATA) = ") + kAnoCliente + condicao;
    };
    // Law number and date stay two fields here, side by side, with the first caption naming both;
    // XXIV joins them into a single text instead.
    m.layout.colunas = {Coluna(QStringLiteral("N.º Lei/Data"), QStringLiteral("LEI"), 40),
                        data(QString(), QStringLiteral("DATA"), 22),
                        texto(QStringLiteral("Empresa Cadastrada"), QStringLiteral("EMPRESA"), 170),
                        data(QStringLiteral("Vigência da Concessão"), QStringLiteral("VIGENCIA"), 40)};
    return m;
}

namespace {

// Registro Patrimonial and Identificação of an asset movement.
QList<ColunaAnexo> colunasBem() {
    // XXVI and XXVII both take their asset columns from here, so a changed caption or width shows
    // in both tables. REGISTRO and IDENTIFICACAO are the aliases that registroBem() selects.
    return {Coluna(QStringLiteral("Registro Patrimonial"), QStringLiteral("REGISTRO"), 34),
            texto(QStringLiteral("Identificação"), QStringLiteral("IDENTIFICACAO"), 90)};
}

QString registroBem() {
    // A piece of a SELECT list: it needs alias b to be pt_cadpat in the query around it, and it
    // ends in a comma, so another column has to follow. Group 12 with plate 345 gives 12/345.
    return QStringLiteral(
        "CAST(b.codigo_gru_pat AS VARCHAR(10)) || '/' || b.chapa_pat AS REGISTRO, "
        "b.discr_pat AS IDENTIFICACAO, ");
}

}  // namespace

MembroAnexo MembroAnexoXXVI() {
    MembroAnexo m = membro(QStringLiteral("XXVI"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A BENS "
                                          "MÓVEIS E IMÓVEIS ADQUIRIDOS"),
                           QStringLiteral(" AND d.empresa_des"), false);
    // The CASE ignores the letter's case and turns whatever it doesn't list, null included, into
    // COMPRA. VARCHAR(12) just holds the longest result, 'FAB. PRÓPRIA'; a longer new wording
    // needs a wider cast. Each COALESCE prefers the nearer source: the section's codlo before the
    // department's, the asset's commitment before the linked one, the movement's bidding number
    // before the asset's.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT CAST(CASE UPPER(B.ORIG_PAT) WHEN 'D' THEN 'DOAÇÃO' WHEN 'F' THEN 'FAB. PRÓPRIA' "
                   "WHEN 'P' THEN 'PERMUTA' WHEN 'O' THEN 'COMODATO' ELSE 'COMPRA' END AS VARCHAR(12)) AS "
                   "FORMA, ") +
               registroBem() +
               QStringLiteral(
                   "COALESCE(c.codlo, d.codlo_des) AS LOTACAO, a.valor_mov AS VALOR, "
                   "COALESCE(B.NEMPG_PAT, E.nempg_pte) AS NEMPG, COALESCE(a.numlic_mov, b.numlic_pat) AS "
                   "LICITACAO "
                   "FROM pt_movbem a "
                   "INNER JOIN pt_cadpat b ON b.codigo_pat = a.codigo_pat_mov "
                   "INNER JOIN pt_cadpats c ON c.codigo_set = b.codigo_set_atu_pat "
                   "INNER JOIN pt_cadpatd d ON d.codigo_des = c.codigo_des_set "
                   "INNER JOIN pt_cadpat_empen E ON E.codigo_pat_pte = B.CODIGO_PAT "
                   "WHERE a.tipo_mov = 'A'") +
               CondicaoMesAno(QStringLiteral("a.data_mov"), p.MesATU) + condicao;
    };
    // Sets the caption of the total line for this table; XXVII uses the same one.
    m.layout.rotuloTotal = QStringLiteral("Valor Total:");
    // The list is made once and its two entries are placed by index, the register before the
    // identification.
    const QList<ColunaAnexo> bem = colunasBem();
    m.layout.colunas = {Coluna(QStringLiteral("Forma de Aquisição"), QStringLiteral("FORMA"), 30),
                        bem[0],
                        bem[1],
                        Coluna(QStringLiteral("Lotação"), QStringLiteral("LOTACAO"), 24),
                        ColunaValor(QStringLiteral("Valor R$"), QStringLiteral("VALOR"), 30),
                        empenho(QStringLiteral("Nº NE"), QStringLiteral("NEMPG"), 20),
                        Coluna(QStringLiteral("Procedimento Licitatório"), QStringLiteral("LICITACAO"), 56)};
    return m;
}

MembroAnexo MembroAnexoXXVII() {
    MembroAnexo m = membro(QStringLiteral("XXVII"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A BENS "
                                          "MÓVEIS E IMÓVEIS BAIXADOS"),
                           QStringLiteral(" AND d.empresa_des"), false);
    // Lists movements of type 'B' with the reason from pt_cadbai. Sections and departments are
    // joined although no column of theirs is printed: the entity condition is on d.empresa_des, so
    // the query needs them. LOTACAO and LICITACAO are constants that give their two columns a
    // field to read.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral("SELECT e.descricao_bai AS MOTIVO, ") + registroBem() +
               QStringLiteral(
                   "CAST('' AS VARCHAR(1)) AS LOTACAO, a.valor_mov AS VALOR, "
                   "CAST('' AS VARCHAR(1)) AS LICITACAO "
                   "FROM pt_movbem a "
                   "INNER JOIN pt_cadpat b ON b.codigo_pat = a.codigo_pat_mov "
                   "INNER JOIN pt_cadpats c ON c.codigo_set = b.codigo_set_atu_pat "
                   "INNER JOIN pt_cadpatd d ON d.codigo_des = c.codigo_des_set "
                   "INNER JOIN pt_cadbai e ON e.codigo_bai = a.codigo_bai_mov "
                   "WHERE a.tipo_mov = 'B'") +
               CondicaoMesAno(QStringLiteral("a.data_mov"), p.MesATU) + condicao;
    };
    m.layout.rotuloTotal = QStringLiteral("Valor Total:");
    const QList<ColunaAnexo> bem = colunasBem();
    // Unlike XXVI there is no commitment column, and the reason takes the place of the form of
    // acquisition with 50 instead of 30. That uses up the 20 set free and keeps the width at 284.
    m.layout.colunas = {texto(QStringLiteral("Motivo Baixa"), QStringLiteral("MOTIVO"), 50),
                        bem[0],
                        bem[1],
                        Coluna(QStringLiteral("Lotação"), QStringLiteral("LOTACAO"), 24),
                        ColunaValor(QStringLiteral("Valor"), QStringLiteral("VALOR"), 30),
                        Coluna(QStringLiteral("Procedimento Licitatório"), QStringLiteral("LICITACAO"), 56)};
    return m;
}

MembroAnexo MembroAnexoXXVIII() {
    MembroAnexo m =
        membro(QStringLiteral("XXVIII"), QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS CONTAS BANCÁRIAS"),
               QStringLiteral(" AND A.empresa"), false);
    // One balance expression serves both halves of the UNION and changes only its place: under
    // DISPONIVEL in the first, under APLICACAO in the second. It is a subquery tied to a.conta, so
    // descon must keep alias a. Credits of 1000.00 and debits of 250.00 give 750.00; with no
    // entries both sums fall back to 0 and the balance is 0, not null.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // Available balance of an account: its treasury entries up to the month's last day.
        const QString disponivel =
            QStringLiteral(
                "CAST((SELECT COALESCE(SUM(b.credi), 0) - COALESCE(SUM(b.debit), 0) FROM ordcai b "
                "WHERE b.conta = a.conta AND b.dtlan <= CAST('%1' AS DATE)) AS NUMERIC(18,2))")
                .arg(p.DataFim);
        const QString contas = QStringLiteral(
            "SELECT a.banco AS BANCO, COALESCE(a.agencia, '00000') AS AGENCIA, "
            "COALESCE(a.contac, a.conta) AS CONTA_CORRENTE, a.recur AS DENOMINACAO, ");
        // The inner join leaves out accounts that have no row in TABCONTAS, so an account needs a
        // figure from CONCILIA to be listed at all.
        const QString juncao = QStringLiteral(
            ", CAST(TC.SALDOBANCO AS NUMERIC(18,2)) AS CONCILIADO "
            "FROM descon a INNER JOIN TABCONTAS TC ON TC.CONTA = a.conta WHERE ");
        // TABCONTAS adds up the bank balance per account first, so the join meets one row for each
        // and doesn't repeat the account. The halves can't overlap: the first excludes prefixes
        // '3114' and '3111', the second takes '3114' alone, and '3111' appears in neither. UNION
        // ALL therefore repeats nothing and also keeps two accounts whose printed values happen to
        // be equal. Names come from the first half, and ORDER BY 1, 2, 3 sorts the joined result
        // by bank, branch and account.
        return QStringLiteral(
                   "WITH RECURSIVE TABCONTAS AS (SELECT C.CONTA, SUM(C.SALDOBANCO) AS SALDOBANCO "
                   "FROM CONCILIA('") +
               p.DataFim + QStringLiteral("') C WHERE C.GRUPO = 5 GROUP BY C.CONTA) ") + contas + disponivel +
               QStringLiteral(" AS DISPONIVEL, CAST(0 AS NUMERIC(18,2)) AS APLICACAO") + juncao +
               QStringLiteral("SUBSTRING(a.balco FROM 1 FOR 4) NOT IN ('3114', '3111')") + condicao +
               QStringLiteral(" UNION ALL ") + contas + QStringLiteral("CAST(0 AS NUMERIC(18,2)), ") +
               disponivel + juncao + QStringLiteral("SUBSTRING(a.balco FROM 1 FOR 4) = '3114'") + condicao +
               QStringLiteral(" ORDER BY 1, 2, 3");
    };
    m.layout.rotuloTotal = QStringLiteral("Saldo Total:");
    // Shared heading of the three balance columns, which stand last and side by side.
    const QString saldo = QStringLiteral("Saldo Final R$");
    // For each account one of DISPONIVEL and APLICACAO is the fixed zero of its half, while
    // CONCILIADO is filled from the reconciliation in both. The line break in the first balance
    // caption splits it over two lines.
    m.layout.colunas = {
        Coluna(QStringLiteral("Banco"), QStringLiteral("BANCO"), 16, QStringLiteral("000"), HAlign::Center),
        Coluna(QStringLiteral("Agência"), QStringLiteral("AGENCIA"), 20, {}, HAlign::Center),
        Coluna(QStringLiteral("Conta Corrente"), QStringLiteral("CONTA_CORRENTE"), 34),
        texto(QStringLiteral("Denominação"), QStringLiteral("DENOMINACAO"), 94),
        ColunaValor(QStringLiteral("Disponível\nEm Conta Corrente"), QStringLiteral("DISPONIVEL"), 40, true,
                    saldo),
        ColunaValor(QStringLiteral("Aplicação Financeira"), QStringLiteral("APLICACAO"), 40, true, saldo),
        ColunaValor(QStringLiteral("Conciliado"), QStringLiteral("CONCILIADO"), 40, true, saldo)};
    return m;
}

MembroAnexo MembroAnexoXXIX() {
    MembroAnexo m = membro(QStringLiteral("XXIX"),
                           QStringLiteral("DEMONSTRATIVO DOS PROCESSOS DE TOMADAS DE CONTAS ESPECIAIS "
                                          "INICIADOS NO MÊS"),
                           QStringLiteral(" AND Entidade"), false);
    // Marked as typed data like XXIV and XXV, but the period comes from CondicaoMesAno instead of
    // being written out in the query.
    tabelaDigitada(m);
    // With a single table no alias is needed, so the entity prefix names the bare column. The
    // month is that of DATA, which the first column prints as the date the process was opened.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral("SELECT * FROM NIVRA_ANX_XXIX WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("DATA"), p.MesATU) + condicao;
    };
    m.layout.colunas = {
        data(QStringLiteral("Data de Abertura do Processo"), QStringLiteral("DATA"), 40),
        Coluna(QStringLiteral("N.º Processo na UG"), QStringLiteral("PROCESSO"), 40),
        texto(QStringLiteral("Motivo"), QStringLiteral("MOTIVO"), 124),
        texto(QStringLiteral("Responsável pela Tomada de Contas"), QStringLiteral("RESPONSAVEL"), 80)};
    return m;
}

// A new member needs its form class registered here as well as its function above.
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_IV)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_V)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_VI)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_IX)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XIX)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XX)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXI)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXIV)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXV)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXVI)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXVII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXVIII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXIX)
