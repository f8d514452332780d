/*
 * Builds the SQL text and page layout of the TCE MS sub-annexes, and runs those that need their
 * own print routine. The simple sheets are described by a MembroAnexo: its sql callback receives
 * the period parameters and an entity condition, and its columns name the aliases that the SELECT
 * yields. The summed tables (VII, VIII, XXXI to XXXIII) read one row of totals and turn it into
 * several printed lines held in memory. Record-style sheets replace the columns by captions and
 * values, while XVI and XVII drive their own datasets and print handlers. In the button handlers
 * the report is created first, then adjusted, then the header and entity condition are prepared,
 * and only then is the query opened and printed.
 */
#include "reports/subanexos_demais.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "platform/report/display_format.h"
#include "reports/anexos.h"
#include "reports/elementos_relatorio.h"
#include "reports/registro_subanexo.h"

#include <QColor>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <utility>

using report::HAlign;

// The text starts with AND, so it can only follow an existing WHERE; queries without a test of
// their own carry "WHERE 1 = 1" for that reason. The month goes in unquoted and must be numeric
// text. With data "a.dtlan" and mes "3" it yields a test of month 3 of a.dtlan and of the year
// held in cadcli.mexer. That subquery is used as a single value, so cadcli must give at most one
// row.
QString CondicaoMesAno(const QString& data, const QString& mes) {
    return QStringLiteral(
               " AND EXTRACT(MONTH FROM %1) = %2 AND EXTRACT(YEAR FROM %1) = "
               "(select cadcli.mexer from cadcli)")
        .arg(data, mes);
}

// Yields an SQL expression, not a value: for 2024-03-05 the database computes '05/03/2024'. A null
// date makes the whole concatenation null, so a caller that joins it to other text wraps it in
// COALESCE, as sub-annex X does.
QString DataComoTexto(const QString& data) {
    // EXTRACT gives a number, which has to become text before LPAD can add the leading zero: month
    // 3 becomes '3' and then '03'.
    const auto parte = [&](const char* campo) {
        return QStringLiteral("LPAD(CAST(EXTRACT(%1 FROM %2) AS VARCHAR(4)), 2, '0')")
            .arg(QString::fromLatin1(campo), data);
    };
    // The year is cast without padding, since only day and month can have a single digit in normal
    // use.
    return parte("DAY") + QStringLiteral(" || '/' || ") + parte("MONTH") +
           QStringLiteral(" || '/' || CAST(EXTRACT(YEAR FROM %1) AS VARCHAR(4))").arg(data);
}

namespace {

// The same year subquery that CondicaoMesAno embeds, for the statements that write their own month
// and year tests. It is put after an equals sign and relies on its own parentheses.
const QString kAnoCliente = QStringLiteral("(select cadcli.mexer from cadcli)");

// VI and VII later replace "TCE MS" by "TCE-MS" in the finished title, so a change to the spelling
// of this prefix would make those replacements match nothing.
QString titulo(const QString& numero, const QString& texto) {
    return QStringLiteral("TCE MS - SUBANEXO ") + numero + QStringLiteral(" - ") + texto;
}

// For free text of varying length: left-aligned, with no display format, and with the sixth
// argument of Coluna set, which the date and commitment columns leave false.
ColunaAnexo texto(const QString& titulo, const QString& campo, double largura) {
    return Coluna(titulo, campo, largura, {}, HAlign::Left, true);
}

// No display format is given, so the column also serves for values that arrive from SQL as text,
// such as PRAZO in sub-annex IX.
ColunaAnexo data(const QString& titulo, const QString& campo, double largura = 20) {
    return Coluna(titulo, campo, largura, {}, HAlign::Center);
}

// The optional grupo is a caption shared with neighbouring columns, for example "(Se for o Caso)"
// in XIX or "NOTA DE EMPENHO" in XVI. Left empty, the column stands under its own title alone.
ColunaAnexo empenho(const QString& titulo, const QString& campo, double largura = 18,
                    const QString& grupo = {}) {
    return Coluna(titulo, campo, largura, FormatoEmpenho, HAlign::Center, false, grupo);
}

// The prefix is the start of the entity condition and must bring its own joining word: " AND
// B.EMPRESA" where the query already has a WHERE, " WHERE A.EMPRESA" where it has none, as in VI
// and I. Its alias has to exist in the member's SQL. brancoPrimeiro chooses whether the first row
// is white (true) or green (false); the sheets that pass nullopt also switch alternating colours
// off.
MembroAnexo membro(const QString& numero, const QString& textoTitulo, const QString& prefixo,
                   std::optional<bool> brancoPrimeiro) {
    MembroAnexo m;
    m.titulo = titulo(numero, textoTitulo);
    m.prefixoEntidade = prefixo;
    m.brancoPrimeiro = brancoPrimeiro;
    return m;
}

// Typed tables: an empty month points the user to the data entry.
void tabelaDigitada(MembroAnexo& m) {
    m.vazio = SemDados::ContaRegistros;
    m.aviso = AvisoTabelaDigitada();
}

}  // namespace

// ---- members

MembroAnexo MembroAnexoIV() {
    // Lists payments made in the month on extra-budget lines whose account starts with 3237, one
    // row per payment. The entity filter acts on desdis (alias b), the budget line, while the
    // beneficiary's name comes from desfor.
    MembroAnexo m = membro(QStringLiteral("IV"),
                           QStringLiteral("DEMONSTRATIVO DAS OCORRÊNCIAS MENSAIS RELATIVAS AOS REPASSES "
                                          "CONCEDIDOS"),
                           QStringLiteral(" and B.EMPRESA"), true);
    // The callback runs later, once period and entity are known, so the text is assembled anew
    // from what it receives. The order of the pieces matters: the month test and the entity
    // condition both start with AND and must stand between the WHERE and the ORDER BY. FUNDAMENTO
    // is cut to the first 255 characters.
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
    // Each field name must equal an alias of the SELECT above. The widths add up to 284 (20 + 70 +
    // 28 + 66 + 100), as in V, VI and XIX, so widening one column means narrowing another.
    m.layout.colunas = {data(QStringLiteral("Data"), QStringLiteral("DTPAG")),
                        texto(QStringLiteral("Entidade Beneficiária"), QStringLiteral("NOME"), 70),
                        ColunaValor(QStringLiteral("Valor"), QStringLiteral("VAPAG"), 28),
                        texto(QStringLiteral("Finalidade"), QStringLiteral("TITCO"), 66),
                        texto(QStringLiteral("Fundamento Legal"), QStringLiteral("FUNDAMENTO"), 100)};
    return m;
}

// The receiving counterpart of IV. The printed name is that of the entity the transfer came from
// (tr.entidadeorigem), but the filter on b.empresa selects the entity whose revenue line received
// it. The inner join on transfentidade leaves out receipts that are not tied to a transfer.
MembroAnexo MembroAnexoV() {
    MembroAnexo m =
        membro(QStringLiteral("V"), QStringLiteral("DEMONSTRATIVO ANALÍTICO DOS REPASSES RECEBIDOS"),
               QStringLiteral(" and B.EMPRESA"), true);
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // Receipts that agree in date, origin, account title and history are merged: two of 100.00
        // and 50.00 print as one row of 150.00. A new unsummed column has to be added to the GROUP
        // BY as well, or the database rejects the statement.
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
    m.layout.colunas = {data(QStringLiteral("Data"), QStringLiteral("DTLAN")),
                        texto(QStringLiteral("Entidade Repassadora"), QStringLiteral("NOME"), 70),
                        ColunaValor(QStringLiteral("Valor"), QStringLiteral("VAREC"), 28),
                        texto(QStringLiteral("Finalidade"), QStringLiteral("TITCO"), 66),
                        texto(QStringLiteral("Fundamento Legal"), QStringLiteral("HISTO"), 100)};
    return m;
}

// Reads a selectable procedure instead of joining tables. That SELECT has no test of its own,
// which is why the entity prefix here starts with WHERE rather than AND.
MembroAnexo MembroAnexoVI() {
    MembroAnexo m = membro(QStringLiteral("VI"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS ÀS "
                                          "RECEITAS E DESPESAS EXTRAORÇAMENTÁRIAS"),
                           QStringLiteral(" WHERE A.EMPRESA"), false);
    // This sheet's title carries a hyphen, so the common prefix is rewritten after membro() has
    // built it.
    m.titulo.replace(QStringLiteral("TCE MS"), QStringLiteral("TCE-MS"));
    // The period is passed to RAZAO_EXTRA as two quoted dates. Credits are shown as retentions and
    // debits as payments over, and the closing balance is opening plus credits minus debits:
    // 100.00 + 30.00 - 50.00 gives 80.00. GROUP BY 1 groups on the composed text, so accounts with
    // the same EXTRA and title fall into one row.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT A.EXTRA || ' - ' || A.TITCO AS IDENTIFICACAO, "
                   "CAST(SUM(A.SALDO_INICIAL) AS NUMERIC(18,2)) AS SALDO_INICIAL, "
                   "CAST(SUM(A.DEBIT) AS NUMERIC(18,2)) AS RECOLHIMENTOS, "
                   "CAST(SUM(A.CREDI) AS NUMERIC(18,2)) AS RETENCOES, "
                   "CAST(SUM((A.SALDO_INICIAL + A.CREDI) - A.DEBIT) AS NUMERIC(18,2)) AS SALDO_FINAL "
                   "FROM RAZAO_EXTRA(null, '323%', '") +
               p.DataIni + QStringLiteral("', '") + p.DataFim + QStringLiteral("') A") + condicao +
               QStringLiteral(" GROUP BY 1");
    };
    // Report and pipeline take these names in place of the layout's defaults; the other
    // MembroAnexo sheets leave both untouched.
    m.layout.nome = QStringLiteral("Relatorio1");
    m.layout.pipeline = QStringLiteral("ppDBPipeline1");
    m.layout.colunas = {
        texto(QStringLiteral("Identificação Individualizada"), QStringLiteral("IDENTIFICACAO"), 120),
        ColunaValor(QStringLiteral("Saldo Mês Anterior (R$)"), QStringLiteral("SALDO_INICIAL"), 40),
        ColunaValor(QStringLiteral("Retenções no Mês (R$)"), QStringLiteral("RETENCOES"), 40),
        ColunaValor(QStringLiteral("Recolhimento no Mês (R$)"), QStringLiteral("RECOLHIMENTOS"), 40),
        ColunaValor(QStringLiteral("Saldo até o Mês (R$)"), QStringLiteral("SALDO_FINAL"), 44)};
    return m;
}

// Advances are picked by TPEM 'AD' together with DESPESAD.TIPO 'M'. The row unit is the payment,
// not the commitment, so a commitment paid twice in the month is listed twice under the same
// number.
MembroAnexo MembroAnexoIX() {
    MembroAnexo m = membro(QStringLiteral("IX"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "ADIANTAMENTOS CONCEDIDOS"),
                           QStringLiteral(" AND C.EMPRESA"), false);
    // Selected by the payment month alone.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // PRAZO is no table column: the period's end date is placed in the SELECT as a constant,
        // so all rows of one run show the same deadline. The cast to VARCHAR(10) gives the
        // constant a definite text type.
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
    // "Data" is the date of the commitment (DATAE), while "Data Recebimento" is the date of the
    // payment (DTPAG), the one the month filter tests.
    m.layout.colunas = {empenho(QStringLiteral("Nº Empenho"), QStringLiteral("NEMPG")),
                        data(QStringLiteral("Data"), QStringLiteral("DATAE")),
                        texto(QStringLiteral("Beneficiário"), QStringLiteral("NOME"), 90),
                        Coluna(QStringLiteral("Elemento Despesa"), QStringLiteral("CATEC"), 30),
                        ColunaValor(QStringLiteral("Valor R$"), QStringLiteral("VAPAG"), 30),
                        data(QStringLiteral("Data Recebimento"), QStringLiteral("DTPAG"), 30),
                        data(QStringLiteral("Prazo Prestação de Contas"), QStringLiteral("PRAZO"), 40)};
    return m;
}

// One row per contract amendment entered in the month (a.dtlan), joined to its contract for
// number, object and start of validity. The entity filter therefore acts on the contract, alias b.
MembroAnexo MembroAnexoXIX() {
    MembroAnexo m = membro(QStringLiteral("XIX"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "ALTERAÇÕES CONTRATUAIS"),
                           QStringLiteral(" AND B.EMPRESA"), false);
    // Dates as dd/mm/yyyy cut from the date's text (yyyy-mm-dd).
    const auto textoData = [](const QString& d) {
        // Works on the text positions of the cast date: from '2024-03-05' it takes characters 9-10
        // ('05'), 6-7 ('03') and 1-4 ('2024') and yields '05/03/2024'. It relies on the database
        // writing dates as yyyy-mm-dd.
        const QString t = QStringLiteral("CAST(%1 AS VARCHAR(10))").arg(d);
        return QStringLiteral(
                   "SUBSTRING(%1 FROM 9 FOR 2) || '/' || SUBSTRING(%1 FROM 6 FOR 2) || '/' || "
                   "SUBSTRING(%1 FROM 1 FOR 4)")
            .arg(t);
    };
    // textoData is captured by value because the callback outlives this function. The validity
    // ends at the amendment's closing date, or at the contract's own end when the amendment has
    // none. Two dates of 10 characters and ' a ' make 23, which fits the VARCHAR(25). NEMPG is the
    // contract's commitment with the lowest pkemp, so a contract with several still gives one row.
    m.sql = [textoData](const ParametrosAnexos& p, const QString& condicao) {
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
    // Kept in one variable so that the three columns carry exactly the same group caption.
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
    // Only this sheet names its detail band; the others keep the layout's default.
    m.layout.bandaDetalhe = QStringLiteral("ppDetailBand2");
    // desfor is joined twice: b through codif_conc for the granting party, c through codif for the
    // receiving one. Both are left joins, so an agreement still prints when a party is not
    // registered, with that name blank. PRAZO takes characters 5 to 24 of tipopres and skips the
    // first four.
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
    // Nine columns share the same 284 of width here, so the text columns are narrow; the field
    // names again follow the aliases of the SELECT.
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

// One row per amendment of an agreement entered in the month. The agreement supplies number and
// name, the amendment supplies reason, date and value.
MembroAnexo MembroAnexoXXI() {
    MembroAnexo m = membro(QStringLiteral("XXI"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "ALTERAÇÕES DE CONVÊNIOS"),
                           QStringLiteral(" AND B.EMPRESA"), true);
    // The subquery takes one commitment per agreement, the one with the lowest pkemp. With a join
    // instead, an amendment would be repeated for each commitment of its agreement.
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
    // "Vigência" is built by data(), which takes no group caption, so the caption is set
    // afterwards through index 4. A column inserted before it shifts that index.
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

// Shows transfers in both directions in one list: amounts granted come from the commitments
// (despes), amounts received from the receipts (receit), each summed per agreement and date.
MembroAnexo MembroAnexoXXII() {
    MembroAnexo m = membro(QStringLiteral("XXII"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "TRANSFERÊNCIAS DE CONVÊNIOS"),
                           QStringLiteral(" AND A.EMPRESA"), true);
    // The heading is too long for one title, so its end goes into the second title line.
    m.titulo2 = QStringLiteral("RECEBIDAS E CONCEDIDAS");
    // Each half of the UNION fills one amount column and puts zero in the other. An agreement with
    // 500.00 granted and 200.00 received on the same day prints two rows, (500.00, 0.00) and
    // (0.00, 200.00). The same entity condition is appended to both halves, so cadconv must keep
    // the alias a in each. Column names come from the first half, and the second must keep the
    // same order and types.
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
    m.layout.colunas = {
        Coluna(QStringLiteral("N.º Convênio"), QStringLiteral("NUMCONV"), 30),
        texto(QStringLiteral("Identificação do Convênio"), QStringLiteral("NOME"), 134),
        ColunaValor(QStringLiteral("Valor Transferência Concedida R$"), QStringLiteral("CONCEDIDO"), 45),
        ColunaValor(QStringLiteral("Valor Transferência Recebido R$"), QStringLiteral("RECEBIDO"), 45),
        data(QStringLiteral("Data"), QStringLiteral("DATA"), 30)};
    return m;
}

// Reads a table filled in by hand. Its entity column is called ENTIDADE and not EMPRESA, which the
// condition prefix reflects.
MembroAnexo MembroAnexoXXIV() {
    MembroAnexo m = membro(QStringLiteral("XXIV"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
                                          "BENEFÍCIOS FISCAIS CONCEDIDOS"),
                           QStringLiteral(" AND ENTIDADE"), true);
    tabelaDigitada(m);
    // T.* delivers the columns as typed, and the one computed field joins the law and its date:
    // law '123' of 2024-03-05 becomes '123 - 05/03/2024'. Without a date the joined text is null.
    // The month is compared as quoted text here, so CondicaoMesAno is not used.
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

// Also a hand-filled table, read with SELECT *, so the column list below depends directly on the
// table's own column names.
MembroAnexo MembroAnexoXXV() {
    MembroAnexo m =
        membro(QStringLiteral("XXV"),
               QStringLiteral("DEMONSTRATIVO ANALÍTICO DO CADASTRO DE BENEFICIÁRIOS DE BENEFÍCIOS "
                              "FISCAIS"),
               QStringLiteral(" AND ENTIDADE"), true);
    tabelaDigitada(m);
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral("SELECT * FROM NIVRA_ANX_XXV WHERE EXTRACT(MONTH FROM DATA) = '") + p.MesATU +
               QStringLiteral("' AND EXTRACT(YEAR FROM DATA) = ") + kAnoCliente + condicao;
    };
    // The date column has no title because "N.º Lei/Data" to its left already names both.
    m.layout.colunas = {Coluna(QStringLiteral("N.º Lei/Data"), QStringLiteral("LEI"), 40),
                        data(QString(), QStringLiteral("DATA"), 22),
                        texto(QStringLiteral("Empresa Cadastrada"), QStringLiteral("EMPRESA"), 170),
                        data(QStringLiteral("Vigência da Concessão"), QStringLiteral("VIGENCIA"), 40)};
    return m;
}

namespace {

// Registro Patrimonial and Identificação of an asset movement.
QList<ColunaAnexo> colunasBem() {
    // Callers pick these two by index, 0 for the asset's number and 1 for its description, and the
    // field names match the aliases produced by registroBem(). Order and names must change
    // together in all those places.
    return {Coluna(QStringLiteral("Registro Patrimonial"), QStringLiteral("REGISTRO"), 34),
            texto(QStringLiteral("Identificação"), QStringLiteral("IDENTIFICACAO"), 90)};
}

// A piece of a SELECT list: it needs pt_cadpat under the alias b and ends in a comma, so another
// item has to follow it. Group 12 and plate '00345' give the register '12/00345'.
QString registroBem() {
    return QStringLiteral(
        "CAST(b.codigo_gru_pat AS VARCHAR(10)) || '/' || b.chapa_pat AS REGISTRO, "
        "b.discr_pat AS IDENTIFICACAO, ");
}

}  // namespace

// Lists asset movements of type 'A' dated in the month. The entity is reached from the asset
// through its current sector to the department, so the filter acts on d.empresa_des.
MembroAnexo MembroAnexoXXVI() {
    MembroAnexo m = membro(QStringLiteral("XXVI"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A BENS "
                                          "MÓVEIS E IMÓVEIS ADQUIRIDOS"),
                           QStringLiteral(" AND d.empresa_des"), false);
    // The origin code is turned into words regardless of its case; any code other than D, F, P or
    // O, and a null one too, reads 'COMPRA'. The COALESCE calls set priorities: the sector's
    // location before the department's, the asset's own commitment number before that of
    // pt_cadpat_empen, and the movement's bid number before the asset's.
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
    m.layout.rotuloTotal = QStringLiteral("Valor Total:");
    // Held in a local list because both shared columns go into the middle of this sheet's own
    // ones.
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

// The counterpart of XXVI for movements of type 'B', with the reason for the write-off read from
// pt_cadbai. The inner join there means that a movement without a registered reason is not listed.
MembroAnexo MembroAnexoXXVII() {
    MembroAnexo m = membro(QStringLiteral("XXVII"),
                           QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A BENS "
                                          "MÓVEIS E IMÓVEIS BAIXADOS"),
                           QStringLiteral(" AND d.empresa_des"), false);
    // LOTACAO and LICITACAO are constants in this query and are not read from a table. They have
    // to stay in the SELECT because the layout below has a column bound to each.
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
    m.layout.colunas = {texto(QStringLiteral("Motivo Baixa"), QStringLiteral("MOTIVO"), 50),
                        bem[0],
                        bem[1],
                        Coluna(QStringLiteral("Lotação"), QStringLiteral("LOTACAO"), 24),
                        ColunaValor(QStringLiteral("Valor"), QStringLiteral("VALOR"), 30),
                        Coluna(QStringLiteral("Procedimento Licitatório"), QStringLiteral("LICITACAO"), 56)};
    return m;
}

// One row per bank account, with its balance in one of two columns according to the account's
// class, next to the reconciled balance. There is no month test: all balances are taken as of the
// end date of the period.
MembroAnexo MembroAnexoXXVIII() {
    MembroAnexo m =
        membro(QStringLiteral("XXVIII"), QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS CONTAS BANCÁRIAS"),
               QStringLiteral(" AND A.empresa"), false);
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // Available balance of an account: its treasury entries up to the month's last day.
        const QString disponivel =
            QStringLiteral(
                "CAST((SELECT COALESCE(SUM(b.credi), 0) - COALESCE(SUM(b.debit), 0) FROM ordcai b "
                "WHERE b.conta = a.conta AND b.dtlan <= CAST('%1' AS DATE)) AS NUMERIC(18,2))")
                .arg(p.DataFim);
        // The opening columns are written once and used in both halves of the UNION ALL, so the
        // halves cannot drift apart in order or type. A null branch becomes '00000', and a null
        // contac falls back to the internal account code.
        const QString contas = QStringLiteral(
            "SELECT a.banco AS BANCO, COALESCE(a.agencia, '00000') AS AGENCIA, "
            "COALESCE(a.contac, a.conta) AS CONTA_CORRENTE, a.recur AS DENOMINACAO, ");
        // Ends in WHERE, so each half must go on with a test of its own before the entity
        // condition, which starts with AND. The inner join limits the sheet to accounts that the
        // TABCONTAS expression returns.
        const QString juncao = QStringLiteral(
            ", CAST(TC.SALDOBANCO AS NUMERIC(18,2)) AS CONCILIADO "
            "FROM descon a INNER JOIN TABCONTAS TC ON TC.CONTA = a.conta WHERE ");
        // TABCONTAS first adds up the reconciled balance per account for group 5. The first half
        // then takes classes other than 3114 and 3111 and puts the balance under DISPONIVEL; the
        // second takes 3114 and puts it under APLICACAO. With credits of 1000.00 and debits of
        // 400.00, an account of class 3114 shows 0.00 available and 600.00 invested. The halves
        // cannot overlap, so UNION ALL loses nothing, and class 3111 is in neither.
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
    // One caption over the three balance columns, which have to stay side by side for it to span
    // them.
    const QString saldo = QStringLiteral("Saldo Final R$");
    m.layout.colunas = {
        Coluna(QStringLiteral("Banco"), QStringLiteral("BANCO"), 16, QStringLiteral("000"), HAlign::Center),
        Coluna(QStringLiteral("Agência"), QStringLiteral("AGENCIA"), 20, {}, HAlign::Center),
        Coluna(QStringLiteral("Conta Corrente"), QStringLiteral("CONTA_CORRENTE"), 34),
        texto(QStringLiteral("Denominação"), QStringLiteral("DENOMINACAO"), 94),
        ColunaValor(QStringLiteral("Disponível"), QStringLiteral("DISPONIVEL"), 40, true, saldo),
        ColunaValor(QStringLiteral("Aplicação Financeira"), QStringLiteral("APLICACAO"), 40, true, saldo),
        ColunaValor(QStringLiteral("Conciliado"), QStringLiteral("CONCILIADO"), 40, true, saldo)};
    return m;
}

// A hand-filled table with a date column, so CondicaoMesAno applies; "WHERE 1 = 1" only gives its
// leading AND something to follow.
MembroAnexo MembroAnexoXXIX() {
    MembroAnexo m = membro(QStringLiteral("XXIX"),
                           QStringLiteral("DEMONSTRATIVO DOS PROCESSOS DE TOMADAS DE CONTAS ESPECIAIS "
                                          "INICIADOS NO MÊS"),
                           QStringLiteral(" AND Entidade"), false);
    tabelaDigitada(m);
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

// ---- summed typed tables

TFrmAnexoSomas::TFrmAnexoSomas(TDM& dm, MembroSomas membro)
    : TFrmRelatorioAnexo(dm), membro_(std::move(membro)), DspRelatorio(dm.Conexao) {
    // Only CdsRelatorio reads from the database. CdsLinhas gets no provider, because
    // SpeedButton1Click defines its fields and fills it in memory.
    CdsRelatorio.setProvider(&DspRelatorio);
}

// Produces a single row holding one sum per field, named after the field itself so that the print
// routine can look it up by the name in campos. Since there is no GROUP BY, the row comes back
// even when no record matches, and its sums are then null.
QString TFrmAnexoSomas::ConsultaSomas(const MembroSomas& membro, const QString& mes,
                                      const QString& condicao) {
    QStringList somas;
    // A field used by several lines is summed only once: campos A, B, A give SUM(A) AS A and
    // SUM(B) AS B. A repeated alias would make the lookup by name ambiguous.
    QStringList vistos;
    for (const LinhaSomas& l : membro.linhas)
        for (const QString& c : l.campos)
            if (!vistos.contains(c)) {
                vistos << c;
                somas << QStringLiteral("CAST(SUM(%1) AS NUMERIC(18,2)) AS %1").arg(c);
            }
    // Typed tables keep month and year in the columns MES and ANO, so no date needs taking apart.
    // The entity condition comes last and brings its own AND.
    return QStringLiteral("SELECT ") + somas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           membro.tabela + QStringLiteral(" WHERE MES = '") + mes + QStringLiteral("' AND ANO = ") +
           kAnoCliente + condicao;
}

// Turns the one row of sums into printed lines: the layout is built from the member's value
// columns, the sums are read, and each LinhaSomas becomes a record of CdsLinhas with a caption and
// VALOR1, VALOR2 and so on. The report is bound to CdsLinhas from the start, although that dataset
// is only filled near the end.
void TFrmAnexoSomas::SpeedButton1Click() {
    LayoutAnexo layout;
    layout.pipeline = QStringLiteral("DbpRelatorio");
    layout.coresAlternadas = false;
    // The width is still zero here because it depends on the value columns, which are added up
    // next.
    ColunaAnexo rotulo = Coluna(membro_.tituloRotulo, QStringLiteral("ROTULO"), 0, {}, HAlign::Left, true);
    double usado = 0;
    for (const ColunaAnexo& v : membro_.valores) usado += v.largura;
    report::PageSetup pagina;
    pagina.orientation = report::Orientation::Landscape;
    // The caption column takes what the value columns leave free. In VII eight columns of 29 use
    // 232, so it gets the content width less 232; in XXXI a single column of 50 leaves it far
    // more. The value widths together must stay below the content width.
    rotulo.largura = pagina.contentWidth() - usado;
    layout.colunas.push_back(rotulo);
    for (std::size_t i = 0; i < membro_.valores.size(); ++i) {
        // Works on a copy, so the member keeps its columns without field names and a second click
        // starts from the same description.
        ColunaAnexo v = membro_.valores[i];
        // Columns are tied to sums by position: the first becomes VALOR1, the second VALOR2,
        // matching the fields defined for CdsLinhas further down.
        v.campo = QStringLiteral("VALOR%1").arg(i + 1);
        v.formato = FormatoValor;
        v.alinhamento = HAlign::Right;
        // No total row is asked for. XXXI already has a TOTAL line of its own, and a column sum
        // would count it a second time.
        v.total = false;
        layout.colunas.push_back(v);
    }
    // The report has to exist before its titles can be made taller, so the call wraps the
    // creation.
    AmpliaTitulosColunas(CriaRelatorio(layout, CdsLinhas));
    PreparaCabecalho(membro_.titulo, membro_.titulo2);
    const std::optional<QString> condicao = CondicaoEntidade(membro_.prefixoEntidade);
    // No condition means that there is nothing to print; leaving at this point keeps both datasets
    // as they were.
    if (!condicao) return;

    CdsRelatorio.close();
    CdsRelatorio.setCommandText(ConsultaSomas(membro_, parametros().MesATU, *condicao));
    CdsRelatorio.open();
    // Set up right after opening so that the early return below and the normal end both close the
    // datasets. It fires only when the function ends, after Imprime() has used CdsLinhas.
    const auto fecha = qScopeGuard([this] {
        CdsRelatorio.close();
        CdsLinhas.close();
    });
    // Collects the field names of all lines so that the test below can look at each sum.
    QStringList somados;
    for (const LinhaSomas& l : membro_.linhas) somados << l.campos;
    // Counting records would not detect an empty month, because the aggregate query returns one
    // row in any case. The test therefore looks at whether the sums are blank.
    if (SemRegistros(CdsRelatorio, SemDados::SomasEmBranco, AvisoTabelaDigitada(), somados)) return;

    // Fields from an earlier click have to go first, or the definitions below would be added on
    // top of them.
    CdsLinhas.close();
    CdsLinhas.clearFields();
    CdsLinhas.addField(ds::FieldDef::make(QStringLiteral("ROTULO"), ds::FieldType::String, 200));
    for (std::size_t i = 0; i < membro_.valores.size(); ++i) {
        // Two decimals and a precision of 18 mirror the NUMERIC(18,2) casts in ConsultaSomas, so
        // the sums fit without rounding.
        ds::FieldDef f = ds::FieldDef::make(QStringLiteral("VALOR%1").arg(i + 1), ds::FieldType::Bcd, 2);
        f.precision = 18;
        CdsLinhas.addField(f);
    }
    // Must come after the last addField, since it creates the dataset from the fields defined so
    // far.
    CdsLinhas.createDataSet();
    for (const LinhaSomas& l : membro_.linhas) {
        CdsLinhas.append();
        CdsLinhas.fieldByName(QStringLiteral("ROTULO")).setValue(l.rotulo);
        // The position in campos decides the column: for the Saúde line of VII, index 2 is
        // SA_VALOR3 and goes to VALOR3. A line may therefore not have more fields than the member
        // has value columns; with fewer, the remaining cells stay null.
        for (int i = 0; i < l.campos.size(); ++i) {
            ds::Field& soma = CdsRelatorio.fieldByName(l.campos[i]);
            // A null sum is left unset, so the cell remains null instead of turning into a zero.
            if (!soma.isNull())
                CdsLinhas.fieldByName(QStringLiteral("VALOR%1").arg(i + 1)).setValue(soma.value());
        }
        CdsLinhas.post();
    }
    // Appending leaves the cursor on the last line, and printing has to begin with the first.
    CdsLinhas.first();
    Imprime();
}

namespace {

// Does for the summed tables what membro() does for the others. The table name goes straight into
// the FROM clause, and the lines and columns are left for the caller to add.
MembroSomas membroSomas(const QString& numero, const QString& textoTitulo, const QString& prefixo,
                        const QString& tabela) {
    MembroSomas m;
    m.titulo = titulo(numero, textoTitulo);
    m.prefixoEntidade = prefixo;
    m.tabela = tabela;
    return m;
}

// VII and VIII: the insured groups by the eight value columns of each.
MembroSomas previdencia(const QString& numero, const QString& tabela, const QString& segundaLinha,
                        const QStringList& patronal, const QStringList& servidores) {
    // VII and VIII share this whole structure and differ only in table, second title line and
    // column titles.
    MembroSomas m = membroSomas(numero,
                                QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS ÀS "
                                               "CONTRIBUIÇÕES PREVIDENCIARIAS"),
                                QStringLiteral(" AND ENTIDADE"), tabela);
    m.titulo2 = segundaLinha;
    m.tituloRotulo = QStringLiteral("SEGURADOS");
    // Employer columns come first and employee columns second. As values are matched by position,
    // this order fixes that VALOR1 to VALOR4 belong to the employer and VALOR5 to VALOR8 to the
    // employees when each list has four titles.
    for (const QString& t : patronal)
        m.valores.push_back(Coluna(t, {}, 29, {}, HAlign::Right, false, QStringLiteral("PATRONAL")));
    for (const QString& t : servidores)
        m.valores.push_back(Coluna(t, {}, 29, {}, HAlign::Right, false, QStringLiteral("SERVIDORES")));
    // The prefix is the start of the column names in the table, and the text beside it is the
    // printed caption. The order here is the order of the printed lines.
    const std::pair<const char*, QString> grupos[] = {{"ED_", QStringLiteral("Educação")},
                                                      {"SA_", QStringLiteral("Saúde")},
                                                      {"FU_", QStringLiteral("Fundeb 60%")},
                                                      {"DE_", QStringLiteral("Demais Segurados")}};
    for (const auto& [prefixo, rotulo] : grupos) {
        LinhaSomas l{rotulo, {}};
        // Builds names such as ED_VALOR1 to ED_VALOR8. The fixed count of eight must equal the
        // number of titles in both lists together, four and four in VII and VIII.
        for (int i = 1; i <= 8; ++i)
            l.campos << QString::fromLatin1(prefixo) + QStringLiteral("VALOR%1").arg(i);
        m.linhas.push_back(l);
    }
    return m;
}

// XXXI to XXXIII: one value per line.
void linhasDeValor(MembroSomas& m, const QString& tituloRotulo,
                   const std::vector<std::pair<QString, QString>>& linhas) {
    // Each pair holds the printed caption and the table column behind it. With one field per line
    // only VALOR1 is ever filled, which is why there is just one value column.
    m.tituloRotulo = tituloRotulo;
    m.valores = {Coluna(QStringLiteral("VALOR R$"), {}, 50)};
    for (const auto& [rotulo, campo] : linhas) m.linhas.push_back({rotulo, {campo}});
}

}  // namespace

// The pension fund variant: the employer side speaks of amounts transferred, where VIII speaks of
// amounts paid.
MembroSomas MembroAnexoVII() {
    MembroSomas m = previdencia(
        QStringLiteral("VII"), QStringLiteral("NIVRA_ANX_VII"),
        QStringLiteral("AO REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL (RPPS)"),
        {QStringLiteral("Saldo Anterior não Transferido"), QStringLiteral("Liquidado no Mês R$"),
         QStringLiteral("Transferido no Mês R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")},
        {QStringLiteral("Saldo Anterior não recolhido"), QStringLiteral("Retido no Mês R$"),
         QStringLiteral("Recolhido no Mês R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")});
    // Same hyphenated prefix as in VI, applied to the title that membroSomas() has already
    // composed.
    m.titulo.replace(QStringLiteral("TCE MS"), QStringLiteral("TCE-MS"));
    return m;
}

// Uses the common title prefix as it is, so the result of previdencia() can be returned directly.
MembroSomas MembroAnexoVIII() {
    return previdencia(QStringLiteral("VIII"), QStringLiteral("NIVRA_ANX_VIII"),
                       QStringLiteral("AO REGIME GERAL DE PREVIDÊNCIA SOCIAL (RGPS - INSS)"),
                       {QStringLiteral("Saldo Anterior não Pago"), QStringLiteral("Liquidado no Mês R$"),
                        QStringLiteral("Pago no Mês R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")},
                       {QStringLiteral("Saldo Anterior não recolhido"), QStringLiteral("Retido R$"),
                        QStringLiteral("Recolhido R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")});
}

// The TOTAL line is not calculated: it prints the sum of the table's own VALOR_TOTAL column, so it
// shows what was entered there and not the sum of the lines above it.
MembroSomas MembroAnexoXXXI() {
    MembroSomas m = membroSomas(QStringLiteral("XXXI"),
                                QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS ÀS "
                                               "ORIGENS DOS RECURSOS PREVIDENCIÁRIOS"),
                                QStringLiteral(" AND Entidade"), QStringLiteral("KAVRO_ANX_XXXI"));
    linhasDeValor(
        m, QStringLiteral("ORIGEM"),
        {{QStringLiteral("CONTRIBUIÇÃO DE SERVIDORES DA PREFEITURA"), QStringLiteral("VALOR_SERV_PRF")},
         {QStringLiteral("CONTRIBUIÇÃO DE SERVIDORES DA CÂMARA"), QStringLiteral("VALOR_SERV_CAM")},
         {QStringLiteral("CONTRIBUIÇÃO DE SERVIDORES DA ADM. INDIRETA (IDENTIFICAR)"),
          QStringLiteral("VALOR_SERV_ADM")},
         {QStringLiteral("CONTRIBUIÇÃO PATRONAL DA PREFEITURA"), QStringLiteral("VALOR_PATR_PRF")},
         {QStringLiteral("CONTRIBUIÇÃO PATRONAL DA CÂMARA"), QStringLiteral("VALOR_PATR_CAM")},
         {QStringLiteral("CONTRIBUIÇÃO PATRONAL DA ADM. INDIRETA (IDENTIFICAR)"),
          QStringLiteral("VALOR_PATR_ADM")},
         {QStringLiteral("CONTRIBUIÇÃO DE INATIVOS E PENSIONISTAS"), QStringLiteral("VALOR_INAT_PEN")},
         {QStringLiteral("RESULTADO DE APLICAÇÕES FINANCEIRAS (receitas brutas do Mês)"),
          QStringLiteral("VALOR_APLC_FIN")},
         {QStringLiteral("RECEBIMENTOS DE COMPENSAÇÃO FINANCEIRA"), QStringLiteral("VALOR_COMP_FIN")},
         {QStringLiteral("RECEBIMENTO DE MULTAS E JUROS DE MORA"), QStringLiteral("VALOR_MULT_JUR")},
         {QStringLiteral("OUTRAS RECEITAS"), QStringLiteral("VALOR_OUTR_REC")},
         {QStringLiteral("TOTAL"), QStringLiteral("VALOR_TOTAL")}});
    return m;
}

// Four lines of one value each. The order of the pairs is the print order, and a new destination
// needs a pair here as well as a column in the table.
MembroSomas MembroAnexoXXXII() {
    MembroSomas m = membroSomas(QStringLiteral("XXXII"),
                                QStringLiteral("DEMONSTRATIVO ANALÍTICO DA UTILIZAÇÃO DOS RECURSOS"),
                                QStringLiteral(" AND Entidade"), QStringLiteral("NIVRA_ANX_XXXII"));
    linhasDeValor(
        m, QStringLiteral("DESTINAÇÃO"),
        {{QStringLiteral("PROVENTOS E PENSÕES"), QStringLiteral("VL_PROV")},
         {QStringLiteral("OUTROS BENEFÍCIOS PREVIDENCIÁRIOS"), QStringLiteral("VL_OUTR")},
         {QStringLiteral("DESPESAS ADMINISTRATIVAS (art. 15, Portaria MPS n° 402/2008)"),
          QStringLiteral("VL_DADM")},
         {QStringLiteral("DESPESAS COM APLICAÇÕES FINANCEIRAS (art. 15 II, Portaria MPS n° 402/2008)"),
          QStringLiteral("VL_DAPL")}});
    return m;
}

// Same construction as XXXII, with the contribution base split by group of insured persons.
MembroSomas MembroAnexoXXXIII() {
    MembroSomas m =
        membroSomas(QStringLiteral("XXXIII"),
                    QStringLiteral("DEMONSTRATIVO DO VALOR TOTAL DA REMUNERAÇÃO UTILIZADA COMO BASE DE "
                                   "CÁLCULO DA CONTRIBUIÇÃO PREVIDENCIÁRIA"),
                    QStringLiteral(" AND Entidade"), QStringLiteral("NIVRA_ANX_XXXIII"));
    linhasDeValor(
        m, QStringLiteral("REMUNERAÇÃO"),
        {{QStringLiteral("SERVIDORES DA PREFEITURA"), QStringLiteral("VL_PREF")},
         {QStringLiteral("SERVIDORES DA CÂMARA"), QStringLiteral("VL_CAMA")},
         {QStringLiteral("SERVIDORES DA ADMINISTRAÇÃO INDIRETA"), QStringLiteral("VL_ADMI")},
         {QStringLiteral("INATIVOS E PENSIONISTAS ACIMA DO LIMITE DO RGPS"), QStringLiteral("VL_INAT")}});
    return m;
}

// ---- adjusted layouts

namespace {

// Starts from a plain label and then changes its kind, so labels, fields, variables and
// sub-reports get the same font and alignment defaults. Position and size are given as x, y,
// width, height; the caller sets field, variable or display format afterwards.
report::ElementDef elemento(report::ElementKind kind, const QString& nome, double x, double y, double w,
                            double h, const QString& texto = {}, bool negrito = false, double tamanho = 8) {
    report::ElementDef e = elementos::rotulo(nome, texto, x, y, w, h, report::HAlign::Left, tamanho, negrito);
    e.kind = kind;
    return e;
}

// For sheets whose detail is no longer arranged in columns. The box is only made invisible and
// stays in the band under its name; without a page header nothing happens.
void escondeCaixaTitulos(report::ReportDef& def) {
    if (report::BandDef* cab = def.findBand(report::BandKind::PageHeader))
        for (report::ElementDef& e : cab->elements)
            if (e.name == QLatin1String("ppCaixaTitulos")) e.visible = false;
}

// Lets computed lines treat any column as text. A date value prints as 05/03/2024, other types use
// their own text form, and an absent or null value gives an empty text that callers test with
// EstaVazio.
QString textoCampo(report::ReportContext& c, const char* campo) {
    const QVariant v = c.value(QString::fromLatin1(campo));
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

}  // namespace

// Makes room for column titles that wrap. The band, the box and the titles all grow by the same 4
// so that they stay aligned. The addition is made on each call, so two calls on one report would
// add 8.
void AmpliaTitulosColunas(report::Report& relatorio) {
    const double extra = 4;
    report::BandDef* cab = relatorio.definition().findBand(report::BandKind::PageHeader);
    if (!cab) return;
    cab->height += extra;
    for (report::ElementDef& e : cab->elements)
        if (e.name == QLatin1String("ppCaixaTitulos") || e.name.startsWith(QLatin1String("ppTituloColuna")))
            e.height += extra;
}

// Turns a column report into a form: each LinhaFicha becomes a bold caption on the left and, where
// it has one, a value on the right. Call it after the report is created and before printing. A
// non-empty campoPagina starts a new page whenever that field changes, so the query should deliver
// equal values one after another.
void MontaFicha(report::Report& relatorio, const std::vector<LinhaFicha>& linhas,
                const QString& campoPagina) {
    report::ReportDef& def = relatorio.definition();
    escondeCaixaTitulos(def);
    report::BandDef* det = def.findBand(report::BandKind::Detail);
    // Drops the elements created from the layout's columns; anything to be added to the detail
    // band has to come after this call.
    det->elements.clear();
    const double largura = def.page.contentWidth();
    const double larguraRotulo = 95;
    double y = 2;
    int i = 0;
    for (const LinhaFicha& l : linhas) {
        det->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRotulo%1").arg(i), 0,
                                         y, larguraRotulo, 4.5, l.rotulo, true, 9));
        // A plain line moves the next one down by 5 + 1.5, a line with a note by 9 + 1.5. Starting
        // at 2, a plain line followed by one with a note leaves y at 2 + 6.5 + 10.5 = 19, and the
        // band becomes 21 high.
        double altura = 5;
        if (!l.nota.isEmpty()) {
            det->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppNota%1").arg(i), 0,
                                             y + 4.5, larguraRotulo, 4, l.nota, false, 7));
            altura = 9;
        }
        report::ElementDef valor;
        // calculo takes precedence over campo when a line has both. With neither, valor keeps its
        // empty name, which the check further down uses to add no element.
        if (l.campo.isEmpty() && !l.calculo) {
            // A caption without a value.
        } else if (l.calculo) {
            // A label has no data of its own, so its text is supplied by a handler while printing.
            // The running number keeps the handler names of different lines apart.
            valor = elemento(report::ElementKind::Label, QStringLiteral("ppLab%1").arg(i), larguraRotulo + 2,
                             y, largura - larguraRotulo - 2, 4.5, {}, false, 9);
            valor.onPrint = QStringLiteral("ppLab%1Print").arg(i);
            // Captured by value, because the handler is called during printing, when the caller's
            // list of lines may already be gone.
            const auto calculo = l.calculo;
            relatorio.handlers().bind(valor.onPrint, [calculo](report::EventArgs& a) {
                if (a.text) *a.text = calculo(a.context);
            });
        } else {
            // A stretching memo lets long text grow downwards instead of being cut at the 4.5 of
            // height. Its name comes from the field, so a field should appear only once in a form.
            valor = elemento(report::ElementKind::FieldMemo, QStringLiteral("ppCampo") + l.campo,
                             larguraRotulo + 2, y, largura - larguraRotulo - 2, 4.5, {}, false, 9);
            valor.field = l.campo;
            valor.displayFormat = l.formato;
            valor.stretch = true;
        }
        if (!valor.name.isEmpty()) det->elements.push_back(valor);
        y += altura + 1.5;
        ++i;
    }
    // Computed last because it depends on how many lines there were and which of them had notes.
    det->height = y + 2;
    if (!campoPagina.isEmpty()) {
        report::GroupDef g;
        g.name = QStringLiteral("GrupoPagina");
        g.field = campoPagina;
        g.newPage = true;
        def.groups.push_back(g);
    }
}

// Starts a new page for each value of campo and, if campoSoma is given, adds a footer with that
// column's total for the group. The rows must arrive sorted by campo, otherwise a value that
// returns opens another group. For a footer the summed column must already be in the detail band.
void AgrupaPorEntidade(report::Report& relatorio, const QString& campo, const QString& rotulo,
                       const QString& campoSoma) {
    report::ReportDef& def = relatorio.definition();
    report::GroupDef g;
    g.name = QStringLiteral("GrupoEntidade");
    g.field = campo;
    g.newPage = true;
    def.groups.push_back(g);
    // Without a column to sum only the page break per group remains; XXXIV uses it that way.
    if (campoSoma.isEmpty()) return;
    // resetGroup ties the sum to the group just added, so each entity's total starts from zero.
    report::VariableDef v;
    v.name = QStringLiteral("TotalGrupo") + campoSoma;
    v.kind = report::VariableKind::Sum;
    v.field = campoSoma;
    v.resetGroup = g.name;
    def.variables.push_back(v);
    // The footer's sum stands under the summed column's field.
    double x = 0, w = 30;
    // If no detail element shows the field, the sum stays at the left edge with a width of 30.
    if (report::BandDef* det = def.findBand(report::BandKind::Detail))
        for (const report::ElementDef& e : det->elements)
            if (e.field == campoSoma) {
                x = e.x;
                w = e.width;
            }
    report::BandDef& rodape = def.addBand(report::BandKind::GroupFooter, 6, g.name);
    rodape.name = QStringLiteral("ppGroupFooterBand1");
    // The caption ends 2 before the sum and is never narrower than 20: a sum at x = 38 gives a
    // caption of 36, one at x = 10 still gets 20.
    rodape.elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRotuloTotalGrupo"), 0, 1,
                                       std::max(x - 2, 20.0), 4, rotulo, true));
    rodape.elements.back().align = HAlign::Right;
    // Refers to the variable by name and takes position and width from the summed column,
    // right-aligned so that the digits line up with the values above.
    report::ElementDef soma = elemento(report::ElementKind::Variable,
                                       QStringLiteral("ppTotalGrupo") + campoSoma, x, 1, w, 4, {}, true, 7);
    soma.variable = v.name;
    soma.displayFormat = FormatoValor;
    soma.align = HAlign::Right;
    rodape.elements.push_back(soma);
}

// A register of people and not a monthly sheet: the period parameters are ignored, and the entity
// condition is the only filter, hence its WHERE prefix. No columns are listed because the
// constructor below lays out the detail band.
MembroAnexo MembroAnexoI() {
    MembroAnexo m = membro(QStringLiteral("I"), QStringLiteral("CADASTRO DOS RESPONSÁVEIS"),
                           QStringLiteral(" WHERE EMPRESA"), std::nullopt);
    tabelaDigitada(m);
    m.layout.coresAlternadas = false;
    m.sql = [](const ParametrosAnexos&, const QString& condicao) {
        return QStringLiteral("SELECT * FROM RESPONSAVEIS ") + condicao + QStringLiteral(" ORDER BY NOME ");
    };
    return m;
}

// The third argument is the adjustment applied to the created report; here it replaces the detail
// by a form with one page per CODIGO.
TFrmPrest_Anexo_I::TFrmPrest_Anexo_I(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoI(), [](report::Report& r) {
          // The issuing body is added only when there is a number, so a person without one gets a
          // blank line and not a lone hyphen.
          const auto rg = [](report::ReportContext& c) {
              const QString rg = textoCampo(c, "RG");
              return EstaVazio(rg) ? QString() : rg + QStringLiteral("-") + textoCampo(c, "ORGAO_EXP");
          };
          // The street decides whether anything is printed. When it is present the fixed
          // separators always appear: "Rua A, 10 - Bairro: Centro - Cidade/UF: Cidade/MS". Parts
          // that are blank leave only their separators.
          const auto endereco = [](report::ReportContext& c) {
              const QString e = textoCampo(c, "ENDERECO");
              if (EstaVazio(e)) return QString();
              return e + QStringLiteral(", ") + textoCampo(c, "NUMERO") + QStringLiteral(" - Bairro: ") +
                     textoCampo(c, "BAIRRO") + QStringLiteral(" - Cidade/UF: ") + textoCampo(c, "MUNICIPIO") +
                     QStringLiteral("/") + textoCampo(c, "ESTADO");
          };
          // Start and end make one text, "De 01/01/2021 até 31/12/2024". Without a start date the
          // line stays blank even if an end date exists.
          const auto mandato = [](report::ReportContext& c) {
              const QString inicio = textoCampo(c, "DATA_INICIO");
              return EstaVazio(inicio) ? QString()
                                       : QStringLiteral("De ") + inicio + QStringLiteral(" até ") +
                                             textoCampo(c, "DATA_FIM");
          };
          // The five positions of each entry are caption, field, note, display format and computed
          // text. An entry fills either the field or the computed text.
          MontaFicha(r,
                     {{QStringLiteral("NOME:"), QStringLiteral("NOME"), {}, {}, {}},
                      {QStringLiteral("CARGO:"), QStringLiteral("CARGO"), {}, {}, {}},
                      {QStringLiteral("RG:"), {}, {}, {}, rg},
                      {QStringLiteral("CPF:"), QStringLiteral("CPF"), {}, {}, {}},
                      {QStringLiteral("ENDEREÇO:"), {}, {}, {}, endereco},
                      {QStringLiteral("TELEFONE:"), QStringLiteral("FONE"), {}, {}, {}},
                      {QStringLiteral("FILIAÇÃO:"), QStringLiteral("FILIACAO"), {}, {}, {}},
                      {QStringLiteral("PERÍODO CARGO / MANDATO:"), {}, {}, {}, mandato},
                      {QStringLiteral("E-MAIL:"), QStringLiteral("EMAIL"), {}, {}, {}}},
                     QStringLiteral("CODIGO"));
      }) {}

// Lists travel allowances whose commitment falls in the month and has an expense category
// containing 3.3.90.14. One commitment gives as many rows as it has records in ZEMRO_DIARIA.
MembroAnexo MembroAnexoX() {
    MembroAnexo m =
        membro(QStringLiteral("X"),
               QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A DIÁRIAS "
                              "CONCEDIDAS"),
               QStringLiteral(" AND B.EMPRESA"), true);
    m.vazio = SemDados::ContaRegistros;
    // Uses its own notice instead of tabelaDigitada(), since the records come from the allowance
    // table and not from one of the typed sub-annex tables.
    m.aviso = AvisoDiarias();
    // Each part that may be null is wrapped in COALESCE, because one null would blank the whole
    // joined text. Departure 2024-03-05 and return 2024-03-08 give '05/03/2024 à 08/03/2024'.
    // EMPRESA is selected and sorted first, as the constructor groups on it.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT B.EMPRESA AS EMPRESA, A.NEMPG AS NEMPG, A.DATAE AS DATAE, "
                   "T.vlr_total AS VLR_TOTAL, T.nome AS NOME, "
                   "COALESCE(T.cidade, '') || ' - ' || COALESCE(TRIM(T.uf), '') AS LOCALIDADE, "
                   "T.motivo AS MOTIVO, COALESCE(") +
               DataComoTexto(QStringLiteral("T.dt_saida")) + QStringLiteral(", '') || ' à ' || COALESCE(") +
               DataComoTexto(QStringLiteral("T.dt_chegada")) +
               QStringLiteral(
                   ", '') AS PERIODO, T.qtd AS QTD "
                   "FROM DESPES A "
                   "INNER JOIN ZEMRO_DIARIA T ON T.pkemp = A.pkemp "
                   "INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
                   "WHERE A.CATEC LIKE '%3.3.90.14%'") +
               CondicaoMesAno(QStringLiteral("A.datae"), p.MesATU) + condicao +
               QStringLiteral(" ORDER BY B.EMPRESA, A.NEMPG, A.DATAE");
    };
    m.layout.colunas = {
        empenho(QStringLiteral("Nº Empenho"), QStringLiteral("NEMPG")),
        data(QStringLiteral("Data"), QStringLiteral("DATAE")),
        ColunaValor(QStringLiteral("Valor R$"), QStringLiteral("VLR_TOTAL"), 26, false),
        texto(QStringLiteral("Beneficiário"), QStringLiteral("NOME"), 50),
        texto(QStringLiteral("Localidade/Destino"), QStringLiteral("LOCALIDADE"), 40),
        texto(QStringLiteral("Motivo Viagem"), QStringLiteral("MOTIVO"), 70),
        Coluna(QStringLiteral("Período Viagem"), QStringLiteral("PERIODO"), 36, {}, HAlign::Center),
        Coluna(QStringLiteral("Qtde. Diárias"), QStringLiteral("QTD"), 20.3, QStringLiteral("#,0.00"),
               HAlign::Right)};
    return m;
}

// The grouping looks up VLR_TOTAL in the detail band to place the total under it, so the layout's
// columns must still be there; this sheet therefore does not go through MontaFicha.
TFrmPrest_Anexo_X::TFrmPrest_Anexo_X(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoX(), [](report::Report& r) {
          AmpliaTitulosColunas(r);
          AgrupaPorEntidade(r, QStringLiteral("EMPRESA"), QStringLiteral("Valor Total:"),
                            QStringLiteral("VLR_TOTAL"));
      }) {}

// The table stores MES and ANO itself, so the filter compares those columns. The detail is laid
// out as a form by the constructor, so no columns are set.
MembroAnexo MembroAnexoXXX() {
    MembroAnexo m =
        membro(QStringLiteral("XXX"),
               QStringLiteral("DEMONSTRATIVO DOS PROCESSOS DE TOMADAS DE CONTAS ESPECIAIS CONCLUÍDOS "
                              "NO MÊS"),
               QStringLiteral(" AND Entidade"), std::nullopt);
    tabelaDigitada(m);
    m.layout.coresAlternadas = false;
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral("SELECT * FROM NIVRA_ANX_XXX WHERE MES = '") + p.MesATU +
               QStringLiteral("' AND ANO = (SELECT CADCLI.MEXER FROM CADCLI) ") + condicao;
    };
    return m;
}

// One page per CODIGO. Only the damage amount has a display format; the other values print as they
// come. The two entries with a note take more height, which MontaFicha allows for.
TFrmPrest_Anexo_XXX::TFrmPrest_Anexo_XXX(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoXXX(), [](report::Report& r) {
          MontaFicha(
              r,
              {{QStringLiteral("N.º PROCESSO NA UNIDADE GESTORA"), QStringLiteral("PROCESSO"), {}, {}, {}},
               {QStringLiteral("PERÍODO DA TOMADAS DE CONTAS"), QStringLiteral("PERIODO"), {}, {}, {}},
               {QStringLiteral("MOTIVO DA TOMADA DE CONTAS"), QStringLiteral("MOTIVO"), {}, {}, {}},
               {QStringLiteral("RESPONSÁVEL PELAS-TOMADAS DE CONTAS"),
                QStringLiteral("RESPONSAVEL"),
                {},
                {},
                {}},
               {QStringLiteral("CPF DO RESPONSÁVEL PELAS TOMADAS DE CONTAS"),
                QStringLiteral("CPF"),
                {},
                {},
                {}},
               {QStringLiteral("ENDEREÇO DO RESPONSÁVEL PELAS TOMADAS DE CONTAS"),
                QStringLiteral("ENDRESP"),
                {},
                {},
                {}},
               {QStringLiteral("CONCLUSÃO"),
                QStringLiteral("CONCLUSAO"),
                QStringLiteral("(relatar as providências determinadas, bem como, se foram atendidas ou não)"),
                {},
                {}},
               {QStringLiteral("VALOR R$ DO DANO AO ERÁRIO"),
                QStringLiteral("VALOR"),
                QStringLiteral("(Nos casos de dano ao erário)"),
                FormatoValor,
                {}},
               {QStringLiteral("N.º PROCESSO DO TCE"), QStringLiteral("PROCESSO_TCE"), {}, {}, {}}},
              QStringLiteral("CODIGO"));
      }) {}

MembroAnexo MembroAnexoXXXIV() {
    MembroAnexo m =
        membro(QStringLiteral("XXXIV"), QStringLiteral("DEMONSTRATIVO DAS ALÍQUOTAS DE CONTRIBUIÇÃO AO RPPS"),
               QStringLiteral(" AND Entidade"), std::nullopt);
    tabelaDigitada(m);
    m.layout.coresAlternadas = false;
    // Ordered by entity so that each entity is one group.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral("SELECT * FROM NIVRA_ANX_XXXIV WHERE MES = '") + p.MesATU +
               QStringLiteral("' AND ANO = ") + kAnoCliente + condicao + QStringLiteral(" ORDER BY ENTIDADE");
    };
    return m;
}

// Draws a small fixed table for each record: a heading row and four kinds of contribution, each
// with its rate and its legal basis. All four rows come from one database record, so the detail
// band is a block of lines and not a single line.
TFrmPrest_Anexo_XXXIV::TFrmPrest_Anexo_XXXIV(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoXXXIV(), [](report::Report& r) {
          report::ReportDef& def = r.definition();
          escondeCaixaTitulos(def);
          report::BandDef* det = def.findBand(report::BandKind::Detail);
          det->elements.clear();
          const double largura = def.page.contentWidth();
          // The third column takes what is left after 80 and 40, so the table fills the page
          // whatever its content width.
          const double wId = 80, wAl = 40, wFu = largura - wId - wAl;
          // Within this function the name titulo means this lambda and hides the function that
          // composes sheet titles. It draws a grey heading cell at a fixed height, so only x and
          // width vary.
          auto titulo = [&](const QString& nome, const QString& t, double x, double w) {
              report::ElementDef e = elemento(report::ElementKind::Label, nome, x, 2, w, 5, t, true, 9);
              e.backColor = QColor(0xE0, 0xE0, 0xE0);
              e.align = HAlign::Center;
              det->elements.push_back(e);
          };
          titulo(QStringLiteral("ppTitIdentificacao"), QStringLiteral("IDENTIFICAÇÃO"), 0, wId);
          titulo(QStringLiteral("ppTitAliquota"), QStringLiteral("ALÍQUOTA"), wId, wAl);
          titulo(QStringLiteral("ppTitFundamento"), QStringLiteral("FUNDAMENTO LEGAL"), wId + wAl, wFu);
          // The second text is the common ending of two column names: PATRONAL leads to
          // AL_PATRONAL for the rate and FU_PATRONAL for the legal basis.
          const std::pair<QString, QString> linhas[] = {
              {QStringLiteral("Contribuição  Patronal"), QStringLiteral("PATRONAL")},
              {QStringLiteral("Contribuição Servidores"), QStringLiteral("SERVIDOR")},
              {QStringLiteral("Contribuição Inativos"), QStringLiteral("INATIVOS")},
              {QStringLiteral("Contribuição Pensionistas"), QStringLiteral("PENSIONI")}};
          // The heading cells run from 2 to 7, so the first row starts at 8 and leaves a gap of 1.
          // The rows stand at 8, 13.5, 19 and 24.5, y ends at 30, and the band is 33 high.
          double y = 8;
          for (const auto& [rotulo, sufixo] : linhas) {
              det->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRot") + sufixo,
                                               0, y, wId, 5, rotulo, false, 8));
              report::ElementDef al =
                  elemento(report::ElementKind::Field, QStringLiteral("ppCampoAL_") + sufixo, wId, y, wAl, 5,
                           {}, false, 8);
              al.field = QStringLiteral("AL_") + sufixo;
              al.displayFormat = FormatoValor;
              al.align = HAlign::Right;
              det->elements.push_back(al);
              // Shifted by 2 and narrowed by the same amount, which keeps the text clear of the
              // right-aligned rate without passing the table's edge.
              report::ElementDef fu =
                  elemento(report::ElementKind::Field, QStringLiteral("ppCampoFU_") + sufixo, wId + wAl + 2,
                           y, wFu - 2, 5, {}, false, 8);
              fu.field = QStringLiteral("FU_") + sufixo;
              det->elements.push_back(fu);
              y += 5.5;
          }
          det->height = y + 3;
          // Called without a column to sum, so it only starts a new page for each entity; the
          // query's ORDER BY ENTIDADE keeps an entity's rows together.
          AgrupaPorEntidade(r, QStringLiteral("ENTIDADE"));
      }) {}

// ---- contract sub-annexes

namespace {

// d/m/yyyy of a date column, without leading zeros (null for a null date).
QString dataSemZeros(const QString& d) {
    // For 2024-03-05 the result is 5/3/2024, where DataComoTexto would give 05/03/2024. The
    // concatenation turns the extracted numbers into text without a cast.
    return QStringLiteral(
               "EXTRACT(DAY FROM %1) || '/' || EXTRACT(MONTH FROM %1) || '/' || EXTRACT(YEAR FROM %1)")
        .arg(d);
}

// These names link three places: the labels created in SpeedButton1Click, the list of elements
// hidden on repeated rows, and the handler that fills in the IR text. All of them must use these
// constants.
const char* const kLabIss = "ppLabIss";
const char* const kLabIrf = "ppLabIRF";

}  // namespace

TFrmPrest_Anexo_XVI::TFrmPrest_Anexo_XVI(TDM& dm) : TFrmRelatorioAnexo(dm), DspRelatorio(dm.Conexao) {
    CdsRelatorio.setProvider(&DspRelatorio);
}

// Joins commitments to their invoices and payment orders for contracts that end after the current
// year, by their own date or by an amendment's. DISTINCT is needed because the amendment join
// repeats rows: a contract with three amendments would show each invoice three times. The sort
// puts PKEMP first and ORDPG before the invoice columns, so rows of one commitment and order are
// adjacent, which the detail handler relies on. The OR stands in parentheses because the entity
// condition follows with AND.
QString TFrmPrest_Anexo_XVI::Consulta(const QString& condicao) {
    return QStringLiteral(
               "SELECT DISTINCT a.pkemp AS PKEMP, j.empresa AS EMPRESA, a.nempg AS CODEMP, a.datae AS "
               "DATEMP, "
               "CAST(a.vadem AS NUMERIC(18,2)) AS VALEMP, e.ordpgseq AS CODORD, e.datae AS DATORD, "
               "CAST(e.valor AS NUMERIC(18,2)) AS VALORD, f.nota AS CODNOT, f.dtlan AS DATNOT, "
               "CAST(f.valor AS NUMERIC(18,2)) AS VALNOT, e.ordpg AS ORDPG "
               "FROM despes a "
               "INNER JOIN contratos i ON i.codigo = a.contrato "
               "INNER JOIN desdis j ON j.ficha = a.ficha "
               "INNER JOIN contratosaditamento k ON k.contrato = a.contrato "
               "INNER JOIN nota f ON f.pkemp = a.pkemp "
               "INNER JOIN subord d ON d.pkemp = f.pkemp AND d.numsub = f.numsub "
               "INNER JOIN ordpag e ON e.ordpg = d.ordpg "
               "WHERE (EXTRACT(YEAR FROM i.vigenf) > (select cadcli.mexer from cadcli) "
               "OR EXTRACT(YEAR FROM k.dataencerramento) > (select cadcli.mexer from cadcli))") +
           condicao + QStringLiteral(" ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11");
}

// Returns the formatted total withheld from a commitment under one revenue code. The code is
// compared with the first seven characters of codre, so it must be exactly seven long, like
// "1113.05"; finer subdivisions are included in the sum. It runs on the data module's CdsAux2, so
// nothing else may have that dataset open at the time.
QString TFrmPrest_Anexo_XVI::Retencao(const QString& pkemp, const QString& codigo) {
    ds::ClientDataset& aux = dm().CdsAux2;
    aux.close();
    // The key is converted to a number and back, so anything that is not numeric becomes 0 and
    // never reaches the statement as text. The code is passed as a literal through TextoSql.
    aux.setCommandText(QStringLiteral("SELECT SUM(b.valor) AS VALOR FROM descsub b "
                                      "INNER JOIN recdis a ON a.ficha = b.ficha "
                                      "WHERE b.pkemp = ") +
                       QString::number(pkemp.toLongLong()) +
                       QStringLiteral(" AND a.extra = 'N' AND SUBSTRING(a.codre FROM 1 FOR 7) = ") +
                       TextoSql(codigo));
    aux.open();
    // Releases the shared dataset on both return paths.
    const auto fecha = qScopeGuard([&aux] { aux.close(); });
    if (aux.isEmpty()) return QStringLiteral("0,00");
    // A SUM over no rows is null and is shown as zero, the same outcome as the text returned for
    // an empty dataset.
    ds::Field& v = aux.fieldByName(QStringLiteral("VALOR"));
    return RetiraEspacos(
        FormataMascara(QStringLiteral("###.###.##0,00"), v.isNull() ? db::Decimal() : v.asCurrency()));
}

// Clears the remembered keys and the totals at the start of a print run, so that printing the same
// report again does not add to the totals of the previous pass.
void TFrmPrest_Anexo_XVI::RelatorioBeforePrint(report::EventArgs& a) {
    ultimoEmpenho_.clear();
    ultimaOrdem_.clear();
    totalEmpenhos_ = totalOrdens_ = totalNotas_ = db::Decimal();
    if (report::ElementDef* q = a.context.element(QStringLiteral("ppQuadro")))
        q->backColor = CorLinhaBranca();
}

// Runs before each row and prints commitment and payment order only where they change. A total
// grows only when its key is new, so a commitment of 1000.00 with two invoices of 600.00 and
// 400.00 counts once as 1000.00, while the invoices add up to 1000.00. It depends on the sort
// order in Consulta, since only the previous row's keys are remembered.
void TFrmPrest_Anexo_XVI::ppDetailBand1BeforePrint(report::EventArgs& a) {
    report::ReportContext& c = a.context;
    // Sets visibility in both directions, since an element hidden on one row stays hidden until it
    // is switched on again. Names that are not found are skipped.
    const auto mostra = [&c](const QStringList& nomes, bool visivel) {
        for (const QString& n : nomes)
            if (report::ElementDef* e = c.element(n)) e->visible = visivel;
    };
    // Null, absent or unconvertible values count as zero, so one such row does not spoil the
    // running totals.
    const auto decimal = [&c](const char* campo) {
        const QVariant v = c.value(QString::fromLatin1(campo));
        return v.isValid() && !v.isNull() ? report::toDecimal(v).value_or(db::Decimal()) : db::Decimal();
    };
    // Rows are told apart by the keys: numbers repeat across entities.
    const QString empenho = c.value(QStringLiteral("PKEMP")).toString();
    const bool novoEmpenho = empenho != ultimoEmpenho_;
    // The two retention labels belong to the commitment and not to the invoice, so they follow it
    // and appear on its first row only.
    mostra({QStringLiteral("ppCampoCODEMP"), QStringLiteral("ppCampoDATEMP"), QStringLiteral("ppCampoVALEMP"),
            QString::fromLatin1(kLabIss), QString::fromLatin1(kLabIrf)},
           novoEmpenho);
    // Green marks the first row of each commitment and white the rows that continue it, so the
    // colour does not simply alternate.
    if (report::ElementDef* q = c.element(QStringLiteral("ppQuadro")))
        q->backColor = novoEmpenho ? CorLinhaVerde() : CorLinhaBranca();
    if (novoEmpenho) {
        ultimoEmpenho_ = empenho;
        totalEmpenhos_ += decimal("VALEMP");
    }
    // ultimaOrdem_ is not cleared when the commitment changes, so an order that continues from the
    // last row of one commitment into the first row of the next is neither shown nor added again.
    const QString ordem = c.value(QStringLiteral("ORDPG")).toString();
    const bool novaOrdem = ordem != ultimaOrdem_;
    mostra(
        {QStringLiteral("ppCampoCODORD"), QStringLiteral("ppCampoDATORD"), QStringLiteral("ppCampoVALORD")},
        novaOrdem);
    if (novaOrdem) {
        ultimaOrdem_ = ordem;
        totalOrdens_ += decimal("VALORD");
    }
    // The invoice amount has no change test: each row adds its own.
    totalNotas_ += decimal("VALNOT");
}

// Creates the report from a column layout, turns the two retention columns into labels filled
// while printing, adds group, handlers and totals, and then runs the query. The handlers are bound
// by name, so the text stored in an element or band must equal the name given to bind().
void TFrmPrest_Anexo_XVI::SpeedButton1Click() {
    ultimoEmpenho_.clear();
    ultimaOrdem_.clear();
    LayoutAnexo layout;
    const QString ne = QStringLiteral("NOTA DE EMPENHO"), op = QStringLiteral("ORDEM DE PAGAMENTO"),
                  nf = QStringLiteral("NOTA FISCAL"), ret = QStringLiteral("RETENÇÕES");
    // ISS and IR are not fields of the query; they are listed to get their position, width and
    // group caption and are converted below. The sheet prints its own totals, so none is requested
    // for the value columns.
    layout.colunas = {
        empenho(QStringLiteral("N°"), QStringLiteral("CODEMP"), 24, ne),
        Coluna(QStringLiteral("DATA"), QStringLiteral("DATEMP"), 22, {}, HAlign::Center, false, ne),
        ColunaValor(QStringLiteral("VALOR"), QStringLiteral("VALEMP"), 30, false, ne),
        Coluna(QStringLiteral("N°"), QStringLiteral("CODORD"), 20, {}, HAlign::Center, false, op),
        Coluna(QStringLiteral("DATA"), QStringLiteral("DATORD"), 22, {}, HAlign::Center, false, op),
        ColunaValor(QStringLiteral("VALOR"), QStringLiteral("VALORD"), 30, false, op),
        Coluna(QStringLiteral("N°"), QStringLiteral("CODNOT"), 24, {}, HAlign::Center, false, nf),
        Coluna(QStringLiteral("DATA"), QStringLiteral("DATNOT"), 22, {}, HAlign::Center, false, nf),
        ColunaValor(QStringLiteral("VALOR"), QStringLiteral("VALNOT"), 30, false, nf),
        ColunaValor(QStringLiteral("ISS"), QStringLiteral("ISS"), 30, false, ret),
        ColunaValor(QStringLiteral("IR"), QStringLiteral("IR"), 30.3, false, ret)};
    report::Report& r = CriaRelatorio(layout, CdsRelatorio);
    AmpliaTitulosColunas(r);
    report::ReportDef& def = r.definition();
    report::BandDef* det = def.findBand(report::BandKind::Detail);
    // The retention columns are labels filled by the ISS label's print handler.
    for (report::ElementDef& e : det->elements) {
        // The new name is chosen from the field, so the field may only be cleared after that.
        // Clearing field and format leaves a plain label whose text the handler sets.
        if (e.field == QLatin1String("ISS") || e.field == QLatin1String("IR")) {
            e.kind = report::ElementKind::Label;
            e.name = QString::fromLatin1(e.field == QLatin1String("ISS") ? kLabIss : kLabIrf);
            e.field.clear();
            e.displayFormat.clear();
        }
    }
    // Only the ISS label gets a handler, and that one also writes the IR text. ISS therefore has
    // to be printed before IR.
    for (report::ElementDef& e : det->elements)
        if (e.name == QLatin1String(kLabIss)) e.onPrint = QStringLiteral("ppLabIssPrint");
    // Runs two queries, one per revenue code, for the commitment of the current row. A row without
    // PKEMP leaves both labels alone.
    r.handlers().bind(QStringLiteral("ppLabIssPrint"), [this](report::EventArgs& a) {
        const QString pkemp = a.context.value(QStringLiteral("PKEMP")).toString();
        if (EstaVazio(pkemp)) return;
        if (a.text) *a.text = Retencao(pkemp, QStringLiteral("1113.05"));
        if (report::ElementDef* irf = a.context.element(QString::fromLatin1(kLabIrf)))
            irf->text = Retencao(pkemp, QStringLiteral("1112.04"));
    });
    // The band refers to its handler by name, and the bound lambda passes the call on to the
    // member function that holds the running state.
    det->beforePrint = QStringLiteral("ppDetailBand1BeforePrint");
    r.handlers().bind(det->beforePrint, [this](report::EventArgs& a) { ppDetailBand1BeforePrint(a); });
    def.beforePrint = QStringLiteral("RelatorioBeforePrint");
    r.handlers().bind(def.beforePrint, [this](report::EventArgs& a) { RelatorioBeforePrint(a); });

    // One group per entity, kept together.
    report::GroupDef g;
    g.name = QStringLiteral("GrupoEntidade");
    g.field = QStringLiteral("EMPRESA");
    // The group does not force a new page; it only asks for an entity's rows to stay together.
    g.keepTogether = true;
    def.groups.push_back(g);

    // Summary: the three totals of the handler under their columns.
    report::BandDef* res = def.findBand(report::BandKind::Summary);
    res->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRotuloTotal"), 0, 1, 44, 4,
                                     QStringLiteral("TOTAL:"), true));
    // Holds pointers to the members and not their values, because the totals are still zero while
    // the report is being built.
    const std::pair<const char*, db::Decimal TFrmPrest_Anexo_XVI::*> totais[] = {
        {"VALEMP", &TFrmPrest_Anexo_XVI::totalEmpenhos_},
        {"VALORD", &TFrmPrest_Anexo_XVI::totalOrdens_},
        {"VALNOT", &TFrmPrest_Anexo_XVI::totalNotas_}};
    for (const auto& [campo, total] : totais) {
        // Looks up the column in the detail band so that the total stands directly under it; 0 and
        // 30 apply if it is not found.
        double x = 0, w = 30;
        for (const report::ElementDef& e : det->elements)
            if (e.field == QLatin1String(campo)) {
                x = e.x;
                w = e.width;
            }
        report::ElementDef t =
            elemento(report::ElementKind::Label, QStringLiteral("ppTotal") + QString::fromLatin1(campo), x, 1,
                     w, 4, {}, true, 7);
        t.align = HAlign::Right;
        t.onPrint = t.name + QStringLiteral("Print");
        // Reads the total at the moment the summary is printed, when the detail handler has
        // already added the rows.
        r.handlers().bind(t.onPrint, [this, total](report::EventArgs& a) {
            if (a.text) *a.text = report::formatNumber(this->*total, FormatoValor);
        });
        res->elements.push_back(t);
    }

    PreparaCabecalho(
        titulo(QStringLiteral("XVI"),
               QStringLiteral("DEMONSTRATIVO/PLANILHA DOS CONTRATOS COM VIGÊNCIA ULTRAPASSANDO O "
                              "EXERCÍCIO FINANCEIRO")));
    // The alias E is ordpag in Consulta, so the entity filter tests the payment order's entity,
    // not that of the budget line.
    const std::optional<QString> condicao = CondicaoEntidade(QStringLiteral(" AND E.EMPRESA"));
    if (!condicao) return;
    CdsRelatorio.close();
    CdsRelatorio.setCommandText(Consulta(*condicao));
    CdsRelatorio.open();
    // Closes the dataset after Imprime() returns, or if an exception leaves the function.
    const auto fecha = qScopeGuard([this] { CdsRelatorio.close(); });
    Imprime();
}

// XVII

TFrmPrest_Anexo_XVII::TFrmPrest_Anexo_XVII(TDM& dm)
    : TFrmRelatorioAnexo(dm),
      DspRelatorio(dm.Conexao),
      DspProLic(dm.Conexao),
      DspProLic2(dm.Conexao),
      DspCadPro(dm.Conexao),
      DspProLic4(dm.Conexao),
      DspProLic3(dm.Conexao) {
    // Each dataset has a provider of its own, since the five bid datasets are open together while
    // the contract list in CdsRelatorio is being walked.
    CdsRelatorio.setProvider(&DspRelatorio);
    CdsProLic.setProvider(&DspProLic);
    CdsProLic2.setProvider(&DspProLic2);
    CdsCadPro.setProvider(&DspCadPro);
    CdsProLic4.setProvider(&DspProLic4);
    CdsProLic3.setProvider(&DspProLic3);
}

// The bid datasets are reopened for each contract and left open after the last one, so they are
// closed here. CdsRelatorio is closed by the guard in SpeedButton1Click.
TFrmPrest_Anexo_XVII::~TFrmPrest_Anexo_XVII() {
    for (ds::ClientDataset* d : {&CdsProLic, &CdsProLic2, &CdsCadPro, &CdsProLic4, &CdsProLic3}) d->close();
}

// One row per contract signed in the month. PROCLIC is selected under the alias NUMLIC, the name
// that the detail handler reads to find the bid data. The left join keeps contracts whose entity
// has no name on record.
QString TFrmPrest_Anexo_XVII::Consulta(const QString& mes, const QString& condicao) {
    return QStringLiteral(
               "SELECT A.EMPRESA AS EMPRESA, A.PROCLIC AS NUMLIC, B.NOME AS ORGAOLICITANTE, "
               "A.nproli AS PROCESSOADM, A.dtpubl AS PUBLICACAOAVISO, COALESCE(A.modali, '') AS "
               "MODALIDADE, A.objeto AS OBJETO, CAST(A.valcon AS NUMERIC(18,2)) AS VALORLICITACAO "
               "FROM contratos A LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE 1 = 1") +
           CondicaoMesAno(QStringLiteral("A.dtassi"), mes) + condicao;
}

// Returns five statements for one bid process, in the order CdsProLic, CdsProLic2, CdsCadPro,
// CdsProLic4, CdsProLic3. The detail handler assigns them by index, so the order here and there
// must match. Their aliases are the field names used by the sub-reports.
QStringList TFrmPrest_Anexo_XVII::ConsultasLicitacao(const QString& numlic) {
    const QString n = TextoSql(numlic);
    // In the last statement the final arg() applies only to the closing literal, the one that
    // contains the placeholder. The date pieces were already completed by dataSemZeros, so a
    // further placeholder in the earlier pieces would stay unreplaced.
    return {
        QStringLiteral("SELECT b.nome AS NOME FROM prolic b INNER JOIN cadlicitacao d ON d.numlic = b.numlic "
                       "WHERE d.proclic = %1 AND b.status = 'A'")
            .arg(n),
        QStringLiteral("SELECT DISTINCT c.nome AS NOME FROM cadpro b "
                       "INNER JOIN prolic c ON c.codif = b.codif AND c.numlic = b.numlic "
                       "INNER JOIN cadlicitacao d ON d.numlic = b.numlic "
                       "WHERE d.proclic = %1 AND b.subem > 0 AND b.status = 'C'")
            .arg(n),
        QStringLiteral("SELECT COALESCE(c.nome, '') || ' - ' || COALESCE(b.motivo, '') || ' - ' || "
                       "COALESCE(CAST(CAST(b.vato1 AS NUMERIC(18,2)) AS VARCHAR(20)), '') AS PROPOSTA "
                       "FROM cadpro b INNER JOIN desfor c ON c.codif = b.codif "
                       "INNER JOIN cadlicitacao d ON d.numlic = b.numlic "
                       "WHERE d.proclic = %1 AND b.status <> 'N' AND b.vato1 > 0 ORDER BY b.subem")
            .arg(n),
        QStringLiteral(
            "SELECT DISTINCT COALESCE(c.nome, '') || ' - ' || COALESCE(c.nom_fant, '') || ' - ' || "
            "COALESCE(c.insmf, '') AS CONCORRENTE, B.CODIGO AS CODIGO "
            "FROM contratos B INNER JOIN desfor c ON c.codif = B.codif "
            "INNER JOIN CADLICITACAO D ON D.NLICITACAO = B.NUMLIC "
            "INNER JOIN CADPRO E ON E.CODIF = B.CODIF AND E.NUMLIC = B.NUMLIC "
            "WHERE b.PROCLIC = %1 AND E.SUBEM = 1 AND E.status = 'C'")
            .arg(n),
        QStringLiteral("SELECT B.NOME AS NOME, COALESCE(C.CONTATO, '') || ' - ' || COALESCE(C.SITE, '') AS "
                       "REPRESENTANTE, CAST(SUM(E.VATO1) AS NUMERIC(18,2)) AS VALOR, ") +
            dataSemZeros(QStringLiteral("A.VIGENI")) + QStringLiteral(" || ' até ' || ") +
            dataSemZeros(QStringLiteral("A.VIGENF")) +
            QStringLiteral(" AS VIGENCIA, COALESCE(A.VEICPUB, '') || ' - ' || ") +
            dataSemZeros(QStringLiteral("A.DTPUBL")) +
            QStringLiteral(" AS PUBLICACAO FROM PROLIC B "
                           "INNER JOIN CONTRATOS A ON A.NUMLIC = B.NUMLIC "
                           "INNER JOIN DESFOR C ON C.CODIF = A.CODIF "
                           "INNER JOIN CADPRO E ON E.NUMLIC = B.NUMLIC AND E.CODIF = B.CODIF "
                           "INNER JOIN CADLICITACAO D ON D.NUMLIC = B.NUMLIC "
                           "WHERE D.PROCLIC = %1 AND E.SUBEM = 1 "
                           "GROUP BY B.NOME, C.CONTATO, C.SITE, A.VIGENI, A.VIGENF, A.VEICPUB, A.DTPUBL")
                .arg(n)};
}

namespace {

// A sub-report over `pipeline`: a title band with its caption, the lines in the detail.
report::ElementDef subRelatorio(const QString& nome, const QString& pipeline, const QString& caption,
                                const std::vector<LinhaFicha>& linhas, double largura) {
    // Builds a complete child report and wraps it in an element that the detail band can hold. Its
    // lines follow the LinhaFicha pattern of MontaFicha, in a tighter arrangement and without
    // computed texts: calculo is not read here.
    report::ReportDef filho;
    filho.name = nome;
    filho.pipeline = pipeline;
    // The title band is filled before the next addBand call, and its reference is not used after
    // that.
    report::BandDef& t = filho.addBand(report::BandKind::Title, 6);
    t.elements.push_back(elemento(report::ElementKind::Label, nome + QStringLiteral("Titulo"), 0, 1, largura,
                                  4.5, caption, true, 9));
    report::BandDef& d = filho.addBand(report::BandKind::Detail, 5);
    double y = 0;
    for (const LinhaFicha& l : linhas) {
        // A line without a caption starts at 4 and uses almost the full width, as in the lists of
        // competitors. With a caption the value starts at 82, to the right of a caption that runs
        // from 4 to 80.
        double x = 4;
        if (!l.rotulo.isEmpty()) {
            d.elements.push_back(elemento(report::ElementKind::Label,
                                          nome + QStringLiteral("Rot") + l.campo + l.rotulo, 4, y, 76, 4,
                                          l.rotulo, true, 8));
            if (!l.nota.isEmpty())
                d.elements.push_back(elemento(report::ElementKind::Label,
                                              nome + QStringLiteral("Nota") + l.rotulo, 4, y + 4, 76, 3.5,
                                              l.nota, false, 6.5));
            x = 82;
        }
        // Without a field the line is a caption alone, as with "Representante Legal Contratante:".
        if (!l.campo.isEmpty()) {
            report::ElementDef f =
                elemento(report::ElementKind::FieldMemo, nome + QStringLiteral("_") + l.campo, x, y,
                         largura - x, 4, {}, false, 8);
            f.field = l.campo;
            f.displayFormat = l.formato;
            f.stretch = true;
            d.elements.push_back(f);
        }
        // A line with a note takes 8 and one without takes 4.5. The two lines of "Resultado da
        // Licitação" thus end at 12.5, and the band is 13 high.
        y += l.nota.isEmpty() ? 4.5 : 8;
    }
    d.height = y + 0.5;
    // The child gets a summary band that is switched off, so nothing is printed after its lines.
    filho.addBand(report::BandKind::Summary, 4).visible = false;
    report::ElementDef sub = elemento(report::ElementKind::SubReport, nome, 0, 0, largura, 0);
    sub.subReport.push_back(filho);
    sub.keepTogether = true;
    return sub;
}

}  // namespace

// Prints one form per contract, followed by five sub-reports about its bid process. The main query
// lists the contracts, and a handler on the detail band reloads the five bid datasets before each
// contract is printed.
void TFrmPrest_Anexo_XVII::SpeedButton1Click() {
    LayoutAnexo layout;
    layout.coresAlternadas = false;
    report::Report& r = CriaRelatorio(layout, CdsRelatorio);
    // The layout has no columns, so the detail consists of these lines alone. The empty last
    // argument means no page group: contracts follow each other on the page. The sub-reports are
    // added afterwards because MontaFicha empties the band first.
    MontaFicha(
        r,
        {{QStringLiteral("Órgão Licitante:"), QStringLiteral("ORGAOLICITANTE"), {}, {}, {}},
         {QStringLiteral("Processo Administrativo:"), QStringLiteral("PROCESSOADM"), {}, {}, {}},
         {QStringLiteral("Publicação Aviso Licitação:"), QStringLiteral("PUBLICACAOAVISO"), {}, {}, {}},
         {QStringLiteral("Modalidade da Licitação/Dispensa/Inexigibilidade:"),
          QStringLiteral("MODALIDADE"),
          {},
          {},
          {}},
         {QStringLiteral("Objeto:"), QStringLiteral("OBJETO"), {}, {}, {}},
         {QStringLiteral("Valor da Licitação:"), QStringLiteral("VALORLICITACAO"), {}, FormatoValor, {}}},
        {});
    report::ReportDef& def = r.definition();
    const double largura = def.page.contentWidth();
    report::BandDef* det = def.findBand(report::BandKind::Detail);
    // Pipelines from an earlier click are released here, after CriaRelatorio has set up the report
    // for this one.
    pipelines_.clear();
    // Keeps together what belongs to one sub-report, so that its pipeline name, dataset and lines
    // cannot get out of step.
    struct Sub {
        const char* nome;
        const char* pipeline;
        ds::ClientDataset* dados;
        QString caption;
        std::vector<LinhaFicha> linhas;
    };
    const std::vector<Sub> subs = {
        {"ppSubConcHab",
         "DbpProLic",
         &CdsProLic,
         QStringLiteral("Concorrentes Habilitados"),
         {{{}, QStringLiteral("NOME"), {}, {}, {}}}},
        {"ppSubConcClass",
         "DbpProLic2",
         &CdsProLic2,
         QStringLiteral("Concorrentes Classificados"),
         {{{}, QStringLiteral("NOME"), {}, {}, {}}}},
        {"ppSubPropLanc",
         "DbpCadPro",
         &CdsCadPro,
         QStringLiteral("Propostas / Lances"),
         {{{}, QStringLiteral("PROPOSTA"), {}, {}, {}}}},
        {"ppSubResuLic",
         "DBPProLic4",
         &CdsProLic4,
         QStringLiteral("Resultado da Licitação"),
         {{QStringLiteral("Concorrente:"),
           QStringLiteral("CONCORRENTE"),
           QStringLiteral("(Razão Social - Nome - CPF ou CNPJ)"),
           {},
           {}},
          {QStringLiteral("Contrato Nº.:"), QStringLiteral("CODIGO"), {}, {}, {}}}},
        {"ppSubReport1",
         "DbpProLic3",
         &CdsProLic3,
         QStringLiteral("Concorrentes"),
         {{QStringLiteral("Concorrente:"), {}, QStringLiteral("(Razão Social - Nome - CPF ou CNPJ)"), {}, {}},
          {QStringLiteral("Contratado:"), QStringLiteral("NOME"), {}, {}, {}},
          {QStringLiteral("Representante Legal Contratante:"), {}, QStringLiteral("(Nome - CPF)"), {}, {}},
          {QStringLiteral("Representante Legal Contratada:"), QStringLiteral("REPRESENTANTE"), {}, {}, {}},
          {QStringLiteral("Valor Contratado:"), QStringLiteral("VALOR"), {}, FormatoValor, {}},
          {QStringLiteral("Prazo de Vigência:"),
           QStringLiteral("VIGENCIA"),
           QStringLiteral("(Termo Inicial e Final do Contrato)"),
           {},
           {}},
          {QStringLiteral("Publicação Extrato do Contrato:"),
           QStringLiteral("PUBLICACAO"),
           QStringLiteral("(Nome Jornal - Data)"),
           {},
           {}}}},
    };
    for (const Sub& s : subs) {
        // The report receives only a raw pointer, so pipelines_ owns the object as a member and
        // keeps it alive through printing. Holding unique_ptr means that growth of the vector does
        // not move the pipelines already handed over.
        pipelines_.push_back(std::make_unique<report::DatasetPipeline>(*s.dados));
        r.setPipeline(QString::fromLatin1(s.pipeline), pipelines_.back().get());
        det->elements.push_back(subRelatorio(QString::fromLatin1(s.nome), QString::fromLatin1(s.pipeline),
                                             s.caption, s.linhas, largura));
    }
    // Each contract re-queries its bid process.
    det->beforePrint = QStringLiteral("ppDetailBand1BeforePrint");
    r.handlers().bind(det->beforePrint, [this](report::EventArgs& a) {
        const QStringList consultas =
            ConsultasLicitacao(a.context.value(QStringLiteral("NUMLIC")).toString());
        // Same order as the statements from ConsultasLicitacao, which differs from the numbering
        // in the names: CdsProLic4 stands before CdsProLic3.
        ds::ClientDataset* dados[] = {&CdsProLic, &CdsProLic2, &CdsCadPro, &CdsProLic4, &CdsProLic3};
        for (int i = 0; i < 5; ++i) {
            // The old result has to be closed before the statement is exchanged; opening then
            // loads the data for the contract about to be printed.
            dados[i]->close();
            dados[i]->setCommandText(consultas[i]);
            dados[i]->open();
        }
    });

    PreparaCabecalho(
        titulo(QStringLiteral("XVII"),
               QStringLiteral("DEMONSTRATIVO / CONTRATOS / INSTRUMENTOS HÁBEIS / PROVENIENTES DE "
                              "PROCESSO LICITATORIO")));
    const std::optional<QString> condicao = CondicaoEntidade(QStringLiteral(" AND A.EMPRESA"));
    if (!condicao) return;
    CdsRelatorio.close();
    CdsRelatorio.setCommandText(Consulta(parametros().MesATU, *condicao));
    CdsRelatorio.open();
    const auto fecha = qScopeGuard([this] { CdsRelatorio.close(); });
    // Here the number of records is a valid test, since the query lists contracts and returns no
    // row when there are none. The guard set up above closes the dataset on this exit too.
    if (SemRegistros(CdsRelatorio, SemDados::ContaRegistros, AvisoCurto())) return;
    Imprime();
}

// XVIII

MembroAnexo MembroAnexoXVIII() {
    // Laid out as a form by the constructor, so there are no columns and no row colours. Without a
    // call to tabelaDigitada() the member keeps the default handling of an empty month.
    MembroAnexo m =
        membro(QStringLiteral("XVIII"), QStringLiteral("DEMONSTRATIVO / CONTRATOS / TERMOS ADITIVOS"),
               QStringLiteral(" AND B.EMPRESA"), std::nullopt);
    m.layout.coresAlternadas = false;
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // The first eight columns are shared by both halves of the UNION, so they cannot differ in
        // order or type. The piece ends in a comma, and each half adds five more columns. The
        // publication date is wrapped in COALESCE so that the newspaper still shows without it,
        // whereas a null start or end date leaves VIGENCIA null.
        const QString comum =
            QStringLiteral(
                "SELECT b.empresa AS EMPRESA, b.codigo AS CODIGO, b.dtassi AS DTASSI, "
                "COALESCE(c.nome, '') || ' - ' || COALESCE(c.nom_fant, '') || ' - ' || "
                "COALESCE(c.insmf, '') AS CONTRATADO, CAST(b.valcon AS NUMERIC(18,2)) AS VALCON, ") +
            dataSemZeros(QStringLiteral("b.vigeni")) + QStringLiteral(" || ' até ' || ") +
            dataSemZeros(QStringLiteral("b.vigenf")) +
            QStringLiteral(" AS VIGENCIA, COALESCE(b.veicpub, '') || ' - ' || COALESCE(") +
            dataSemZeros(QStringLiteral("b.dtpubl")) +
            QStringLiteral(
                ", '') AS PUBLICACAO, COALESCE(b.respon, '') || ' - ' || COALESCE(b.respon_doc, '') AS "
                "REPRESENTANTE, ");
        // The first half lists contracts signed in the month, with constants in the amendment
        // columns; the second lists amendments entered in the month with their contract's data. A
        // contract signed and amended in the same month therefore gives two records. The condition
        // on B.EMPRESA works in both halves because contratos is b in each. Sorting by entity,
        // contract and signing date keeps a contract's records together for the groups below.
        return comum +
               QStringLiteral(
                   "CAST('' AS VARCHAR(10)) AS TERMO, CAST('' AS VARCHAR(2000)) AS DESCRICAO, "
                   "CAST('' AS VARCHAR(12)) AS ENCERRAMENTO, CAST(0 AS NUMERIC(18,2)) AS VALOR, "
                   "CAST('' AS VARCHAR(120)) AS PUBLICACAO_ADITIVO "
                   "FROM contratos b LEFT JOIN desfor c ON c.codif = b.codif WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("b.dtassi"), p.MesATU) + condicao + QStringLiteral(" UNION ") +
               comum + QStringLiteral("a.termo, CAST(a.descricao AS VARCHAR(2000)), ") +
               dataSemZeros(QStringLiteral("a.dataencerramento")) +
               QStringLiteral(
                   ", CAST(a.valor AS NUMERIC(18,2)), COALESCE(a.veic_publicacao, '') || ' - ' || "
                   "COALESCE(") +
               dataSemZeros(QStringLiteral("a.dtpublicacao")) +
               QStringLiteral(
                   ", '') FROM contratosaditamento a INNER JOIN contratos b ON a.contrato = b.codigo "
                   "LEFT JOIN desfor c ON c.codif = b.codif WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("a.dtlan"), p.MesATU) + condicao +
               QStringLiteral(" ORDER BY 1, 2, 3");
    };
    return m;
}

TFrmPrest_Anexo_XVIII::TFrmPrest_Anexo_XVIII(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoXVIII(), [](report::Report& r) {
          // The contracting party is the entity itself, so its name is read from the header's
          // pipeline and not from the contract query.
          const auto contratantes = [](report::ReportContext& c) {
              return c.value(PipelineCabecalho, QStringLiteral("NOME_ENTIDADE")).toString();
          };
          // Entries with neither field nor computed text print only their caption and note. The
          // empty last argument adds no page group; the two groups below take its place.
          MontaFicha(r,
                     {{QStringLiteral("Contrato Nº:"), QStringLiteral("CODIGO"), {}, {}, {}},
                      {QStringLiteral("Data:"), QStringLiteral("DTASSI"), {}, {}, {}},
                      {QStringLiteral("Contratantes:"), {}, {}, {}, contratantes},
                      {QStringLiteral("Concorrente:"),
                       {},
                       QStringLiteral("(Nome - Razão Social - CNPJ ou CPF)"),
                       {},
                       {}},
                      {QStringLiteral("Contratado:"), QStringLiteral("CONTRATADO"), {}, {}, {}},
                      {QStringLiteral("Valor Contratado:"), QStringLiteral("VALCON"), {}, FormatoValor, {}},
                      {QStringLiteral("Prazo de Vigência:"),
                       QStringLiteral("VIGENCIA"),
                       QStringLiteral(" (Termo Inicial e Final)"),
                       {},
                       {}},
                      {QStringLiteral("Publicação Extrato do Contrato:"),
                       QStringLiteral("PUBLICACAO"),
                       QStringLiteral("(Nome do Jornal - Data)"),
                       {},
                       {}},
                      {QStringLiteral("Termo Aditivo:"), QStringLiteral("TERMO"), {}, {}, {}},
                      {QStringLiteral("Representante Legal Contratante:"),
                       {},
                       QStringLiteral("(Nome - CPF)"),
                       {},
                       {}},
                      {QStringLiteral("Representante Legal Contratada:"),
                       QStringLiteral("REPRESENTANTE"),
                       {},
                       {},
                       {}},
                      {QStringLiteral("Alteração do Objeto:"), QStringLiteral("DESCRICAO"), {}, {}, {}},
                      {QStringLiteral("Alteração do Prazo:"), QStringLiteral("ENCERRAMENTO"), {}, {}, {}},
                      {QStringLiteral("Alteração do Valor:"), QStringLiteral("VALOR"), {}, FormatoValor, {}},
                      {QStringLiteral("Outras Alterações:"), {}, {}, {}, {}},
                      {QStringLiteral("Publicação Extrato do Termo Aditivo:"),
                       QStringLiteral("PUBLICACAO_ADITIVO"),
                       QStringLiteral("(Nome do Jornal - Data)"),
                       {},
                       {}}},
                     {});
          report::ReportDef& def = r.definition();
          // The entity group is added before the contract group, the same order as the first two
          // sort columns. Both only ask for their records to be kept together and do not start a
          // new page.
          for (const char* campo : {"EMPRESA", "CODIGO"}) {
              report::GroupDef g;
              g.name = QStringLiteral("Grupo") + QString::fromLatin1(campo);
              g.field = QString::fromLatin1(campo);
              g.keepTogether = true;
              def.groups.push_back(g);
          }
      }) {}

// ---- registration with the dispatcher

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
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XVI)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XVII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XVIII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_I)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_X)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXX)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXIV)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_VII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_VIII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXI)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXIII)
