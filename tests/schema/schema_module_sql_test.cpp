// Statements the module runs, in the shape it builds them (entity 1, year 2014, January), must
// prepare and run against the schema: unprefixed columns in joins resolve to one table, the
// functions and procedures they call exist and their casts do not truncate.

#include "test_database.h"

#include "platform/db/db_error.h"
#include "platform/db/statement.h"

#include <QStringList>

namespace {

// Each entry is one complete statement, ended by the comma after its last piece. The compiler
// joins adjacent literals with nothing between them, so the space at the end of a piece is what
// separates words, as in "desdis " followed by "B ". A dropped comma would merge two statements
// into one that cannot be parsed. Dates appear in both spellings Firebird accepts: with dots the
// day comes first, with slashes the month does, so '31.01.2014' and '01/31/2014' are the same day.
// Swapping the separator without reordering the parts would ask for month 31 and fail to convert.
const char* const kModuleStatements[] = {
    // Bid data on commitments.
    "SELECT NEMPG,DATAE,TPEM,PROCLIC,VADEM,LICIT,NUMLIC,NUMLICMOD,FUNDLEGAL FROM DESPES A INNER JOIN desdis "
    "B "
    "ON B.ficha = A.ficha WHERE B.extra = 'N' AND (A.reforco = 'N' or A.REFORCO IS NULL) AND "
    "(CAST(coalesce(A.vadem,0) AS numeric(14,2)) > 0 ) AND (A.FUNDLEGAL LIKE 'INEXIGIBILIDADE%' OR A.LICIT "
    "LIKE "
    "'INEXIGIBILIDADE%') AND B.EMPRESA = '1' AND EXTRACT(MONTH FROM A.DATAE) = '01' ORDER BY  1,2,3,4 ",
    "SELECT SUBSTRING(A.PROCLIC FROM 8 FOR 2) AS ANO, SUBSTRING(A.PROCLIC FROM 1 FOR 6) AS NUMERO, "
    "A.NLICITACAO, "
    "A.EMPRESA, A.PROCLIC, A.MODLIC, A.LICITACAO, A.NUMLIC, B.PROCESSO, B.EMPRESA AS EMPRESALIC, B.PROCLIC "
    "AS "
    "NUMLIC_INTEG, CAST(SUBSTRING(A.OBS FROM 1 FOR 50) AS VARCHAR(50)) AS OBS FROM CADLICITACAO A LEFT JOIN "
    "CADLIC "
    "B ON B.NUMLIC = A.NUMLIC WHERE (A.NLICITACAO IS NOT NULL)",
    // Replacement numbers for extra-budget entries.
    "select first 1 pkemp        from despes    inner join desdis on desdis.ficha = despes.ficha   where "
    "pkemp < "
    "'100'    AND tpem <> 'EX'    AND empresa = '1'    AND pkemp not in ( select NumeroPara from "
    "ordax_ms_extra "
    "where empresa = '1' )  order by pkemp desc ",
    "SELECT NUMEROPARA FROM ORDAX_MS_EXTRA WHERE EMPRESA = '1' AND CATEGORIA = '1' AND NUMERODE = '5'",
    // Liquidation date check.
    "select viewliq.pkemp, despes.nempg, numsub, viewliq.datae, viewliq.dtpag from viewliq inner join despes "
    " on "
    "despes.pkemp = viewliq.pkemp  inner join desdis  on desdis.ficha = despes.ficha where empresa = 1  and "
    "((desdis.rproc = 'N') or (desdis.extra = 'N'))   and nempg = 1",
    "select first 1 DATAE from DesSub where PkEmp  = 1  and NumLiq = 1 order by PKEMP, NUMLIQ, DATAE ",
    "select first 1 DTPAG from DesSub where PkEmp  = 1  and NumLiq = 1 order by PKEMP, NUMLIQ, DTPAG ",
    // Source-to-balance-sheet mapping.
    "select r.FonGrupo, r.FonCodigo, G.foncodigodesc, c.vinculo from RECDIS R inner join FONCODIGO G on "
    "G.FonCodigo = R.FonCodigo left join CADVINCULO_FR_BG_MS C on C.FonGrupo = R.FonGrupo and C.FonCodigo = "
    "R.FonCodigo and C.Balanco   = 'ANEXO 13' where extra = 'N' union select d.FonGrupo, d.FonCodigo, "
    "G.foncodigodesc, c.vinculo from DESDIS D inner join FONCODIGO G on G.FonCodigo = D.FonCodigo left join "
    "CADVINCULO_FR_BG_MS C on C.FonGrupo = D.FonGrupo and C.FonCodigo = D.FonCodigo and C.Balanco   = 'ANEXO "
    "13' "
    "where extra = 'N' order by 1,2",
    // Previous-year comparison.
    "SELECT   dp.nempg,   dp.pkemp,   dp.Ficha,   dp.datae,   dp.catec_ant,   dp.catec_ant2,   dp.coduni_ms, "
    "   "
    "dp.frg,    dp.frc,    dp.fonro,   dp.VaOriginal,   dp.tpem_resto,   dp.ano_resto FROM   DESPES DP   "
    "INNER "
    "JOIN DESDIS C ON C.FICHA = DP.FICHA   INNER JOIN TABEMPRESA D ON D.EMPRESA = C.EMPRESA WHERE   "
    "EXTRACT(YEAR "
    "FROM DP.DATAE) <= '2013'  and d.empresa = '1'  AND C.BALCO LIKE '3211%'   AND CAST(DP.VADEM AS "
    "NUMERIC(14,2)) "
    "> 0 order by   1, 2, 3",
    "SELECT VADEM AS VALOR_EMPENHO   FROM DESPES A INNER JOIN DESDIS B ON B.FICHA=A.FICHA INNER JOIN "
    "TABEMPRESA C "
    "ON C.EMPRESA=B.EMPRESA WHERE (C.EMPRESA    = 1 )  AND (SUBSTRING(C.NOME FROM 1 FOR 30) = 'PREFEITURA' ) "
    " AND "
    "(A.NEMPG      = '12' )  AND (A.TPEM       = 'OR' )",
    "SELECT COALESCE(VAORIGINAL,0) AS VALOR_EMPENHO   FROM DESPES A INNER JOIN DESDIS B ON B.FICHA=A.FICHA "
    "INNER "
    "JOIN TABEMPRESA C ON C.EMPRESA=B.EMPRESA WHERE (C.EMPRESA    = 1 )  AND (SUBSTRING(C.NOME FROM 1 FOR "
    "30) = "
    "'PREFEITURA' )  AND (A.NEMPG      = '12' )  AND (A.TPEM_RESTO = 'OR' )  AND (A.ANO_RESTO  = '2013' )",
    // Generation run checks.
    "SELECT Empresa   FROM TABEMPRESA  WHERE Tipo_Tce = '1' ",
    "select a.codaudesp from TabEmpresa a where a.codaudesp is null",
    "select A.ficha from recdis a where (A.cod_ms is null or A.COD_MS = '') and a.extra = 'N' ",
    "select * from tce_envio where uf  = ( select est   from cadcli )    and ano = ( select mexer from "
    "cadcli )   "
    "and empresa = 1   and mes = 1",
    "SELECT   ORDPAG.ORDPG FROM   ORDPAG   LEFT JOIN RATEIO_PAGAMENTO RP ON RP.ORDPG = ORDPAG.ORDPG WHERE   "
    "ID IS "
    "NULL   AND ORDPAG.COMP = 'S'   AND ORDPAG.DTPAG >= '01.01.2014'   AND ORDPAG.DTPAG <= '31.01.2014'   "
    "AND "
    "ORDPAG.EMPRESA = '1'",
    "SELECT   B.PKEMP,  B.nempg,   B.EMPRESA,   B.NUMSUB,   B.ordpgseq,   SUM(B.VALOR) as RATEIO,  (SELECT   "
    "  "
    "SUM(A.VAPAG)    FROM      DESSUB A    WHERE      A.PKEMP = B.PKEMP      AND A.NUMSUB = B.NUMSUB      "
    "AND "
    "A.DTPAG >= '01.01.2014'      AND A.DTPAG <= '31.01.2014' )  as DESSUB,   SUM(B.VALOR) -    (SELECT     "
    "SUM(A.VAPAG)    FROM      DESSUB A    WHERE      A.PKEMP = B.PKEMP      AND A.NUMSUB = B.NUMSUB      "
    "AND "
    "A.DTPAG >= '01.01.2014'      AND A.DTPAG <= '31.01.2014' )  as DIF FROM   RATEIO_PAGAMENTO B WHERE   "
    "B.DTLAN >= '01.01.2014'   AND B.DTLAN <= '31.01.2014'   AND ITEM <> '99999'   AND B.EMPRESA = '1'  "
    "GROUP "
    "BY 1, 2, 3, 4, 5   HAVING CAST(SUM(B.VALOR) AS NUMERIC(14,2)) <> CAST(  (SELECT     SUM(A.VAPAG)    "
    "FROM  "
    "    DESSUB A    WHERE      A.PKEMP = B.PKEMP      AND A.NUMSUB = B.NUMSUB      AND A.DTPAG >= "
    "'01.01.2014'  "
    "    AND A.DTPAG <= '31.01.2014' )  as NUMERIC(14,2)) ",
    "SELECT Receit, DesAld, PKEmp, Evento, Chave, OrdPgSeq, Banco, Sequencia, Extra, Conta FROM ConDia_TCE "
    "where "
    "UG = '1'  and EXTRACT(MONTH FROM DATAE) = '01'  AND EXTRACT(YEAR FROM DATAE) = (SELECT CADCLI.MEXER "
    "FROM "
    "CADCLI) ",
    // Commitment and liquidation files.
    "SELECT B.PODER, B.ORGAO, B.UNIDADE, B.funcao AS CODFUNCAO, B.subfuncao AS CODSUBFUNCAO, "
    "cast(substr(B.projativ,1,1) as varchar(1)) AS NATUREZAACAO, cast(substr(B.projativ,2,4) as varchar(3)) "
    "AS "
    "NROPROJATIV, CAST(B.CATEGORIA||B.GRUPO||B.MODALIDADE||B.ELEMENTO AS VARCHAR(6)) AS ELEMENTO, "
    "COALESCE(D.insmf, 0) AS DOC FROM VIEWLIQ A INNER JOIN DESPES C ON C.PKEMP = A.PKEMP INNER JOIN DESDIS B "
    "ON "
    "B.FICHA = C.FICHA LEFT JOIN DESFOR D ON D.CODIF = C.CODIF WHERE EXTRACT(MONTH FROM A.DATAE) = '01' AND "
    "EXTRACT(YEAR FROM A.DATAE) = (select cadcli.mexer from cadcli) AND CAST(A.VADEM AS NUMERIC(14,2)) > 0",
    "SELECT CAST(SUBSTRING(A.PROJATIV FROM 2 FOR 4) AS VARCHAR(3)) FROM DESORC A",
    "select a.cheqn from rateio_pagamento a where a.empresa = '1' AND (select * from pega_numero(A.CHEQN)) = "
    "''",
    "UPDATE VIEWLIQ SET NUMERODOC = '1400000001' WHERE PKEMP = '1' AND NUMSUB = '1'",
    // Document control counters.
    "SELECT DISTINCT TIPO_CONTROLE FROM TCE_CONTROLE WHERE UF = 'MS' AND EMPRESA = 1 AND ANO = '2014' UNION "
    "ALL "
    "SELECT 'NF ANULADA' FROM CADCLI",
    "SELECT COALESCE(CONTROLE,'0') FROM TCE_CONTROLE WHERE UF = 'MS' AND EMPRESA = '1' AND ANO = '2014' AND "
    "TIPO_CONTROLE = 'RECIBO'",
    // Extra-budget item types.
    "SELECT   E.EMPRESA,   E.EXTRA,   E.BALCO,   E.DESCRICAO AS DESCRICAO_EXTRA,   E.VINGRUPO,   "
    "E.VINCODIGO,   "
    "TE.codtipo,   TE.codsubtipo,   TE.coddesdsubtipo,   E.cod_tipoextra as codigo,   "
    "Coalesce(TE.descr_subtipo, '')||Coalesce(' - '||TE.DESCR_DESDOBRA, '') as DESCRICAO_TIPO FROM   EXTRA E "
    "  "
    "left join tipo_extra TE on TE.codigo = E.cod_tipoextra WHERE   e.BALCO NOT LIKE '3211%'  AND E.EMPRESA "
    "= "
    "'1' ORDER BY 7,8,9,11,2 ",
    "Select Max(Coalesce(te.codigo,0))+1 as codigo from tipo_extra te ",
    "Select Max(Coalesce(te.CodSubTipo,0))+1 as codigo from tipo_extra te where te.CodTipo = '01'",
    // Report procedures, as the annexes call them.
    "SELECT A.* FROM RECEITA_NIVEL('01/01/2014','01/31/2014') A INNER JOIN RECDIS ON RECDIS.FICHA=A.FICHA "
    "WHERE "
    "RECDIS.EMPRESA = '1'",
    "SELECT A.* FROM RECEITA_NIVEL('01.01.2014','31.01.2014') A INNER JOIN RECDIS ON RECDIS.FICHA=A.FICHA "
    "WHERE "
    "(N7 LIKE '111%' OR N7 LIKE '112%' OR N7 LIKE '1911%' OR N7 LIKE '1130.04%') AND RECDIS.EMPRESA = '1'",
    "SELECT EXTRACT(MONTH FROM E.DATAE) AS MES, E.DATAE, V.NEMPG, E.TPEM, F.CODLO, F.CFPRO, V.CATEC, E.PROC, "
    "D.NOME, V.PROCESSADO, V.NPROCESSADO, V.APAGAR FROM CALCULA_APAGAR('01/31/2014') V INNER JOIN DESDIS F "
    "ON "
    "F.FICHA = V.FICHA INNER JOIN DESPES E ON E.PKEMP = V.PKEMP INNER JOIN DESFOR D ON D.CODIF = E.CODIF "
    "WHERE "
    "F.EXTRA = 'N' AND V.VINGRUPO = '001' AND V.VINCODIGO = '001' AND F.EMPRESA = '1' ORDER BY 1, 2, 3 ",
    "SELECT Z.CATEC, sum(Z.PROCESSADO) AS LIQAPAGAR, sum(Z.NPROCESSADO) AS NLIQAPAGAR FROM "
    "CALCULA_APAGAR('31.01.2014') Z INNER JOIN DESDIS B ON B.FICHA = Z.FICHA WHERE B.EMPRESA = '1' GROUP BY "
    "Z.CATEC",
    "SELECT X.CATEGORIA || '.' || X.GRUPO || '.' || X.MODALIDADE || '.' || X.ELEMENTO || '.' || X.DESDOBRO "
    "AS "
    "CATEC, sum(X.VADEM) AS VEMP, sum(X.VALIQ), sum(X.VAPAG) FROM CALCULA_SITUACAO('31.01.2014') X INNER "
    "JOIN "
    "DESDIS F ON F.FICHA = X.FICHA INNER JOIN TABCATEGORIA B ON B.CATEGORIA = X.CATEGORIA INNER JOIN "
    "TABGRUPO C ON "
    "C.GRUPO = X.GRUPO INNER JOIN TABMODALIDADE D ON D.MODALIDADE = X.MODALIDADE INNER JOIN TABELEMENTO E ON "
    "E.ELEMENTO = X.ELEMENTO WHERE F.EMPRESA = '1' AND X.TPEM <> 'RD' GROUP BY 1",
    "select sum(liqmes) Liquiado, sum(pagomes) Pago from despesa_nivel('01.01.2014','31.01.2014') a inner "
    "join "
    "desdis on desdis.ficha=a.ficha where desdis.empresa = '1'",
    "SELECT A.EXTRA || ' - ' || A.TITCO, SUM(A.SALDO_INICIAL), SUM(A.DEBIT) AS RECOLHIMENTOS, SUM(A.CREDI) "
    "AS "
    "RETENCOES, SUM((A.SALDO_INICIAL + A.CREDI) - A.DEBIT) AS SALDO_FINAL FROM RAZAO_EXTRA(null, '323%', "
    "'01.01.2014', '31.01.2014') A WHERE A.EMPRESA = '1' GROUP BY 1",
    "WITH RECURSIVE TABCONTAS AS (SELECT C.CONTA, SUM(C.SALDOBANCO) AS SALDOBANCO FROM "
    "concilia('31.01.2014') C "
    "WHERE C.GRUPO = 5 GROUP BY C.CONTA) SELECT a.banco, coalesce(a.agencia, '00000'), coalesce(a.contac, "
    "a.conta), a.recur, (SELECT SUM(CAST(b.credi AS NUMERIC(15,2))) - SUM(CAST(b.debit AS NUMERIC(15,2))) "
    "FROM "
    "ordcai b WHERE b.conta = a.conta AND b.dtlan <= '31.01.2014'), 0, TC.SALDOBANCO FROM descon a INNER "
    "JOIN "
    "TABCONTAS TC ON TC.CONTA = a.CONTA WHERE substring(a.balco from 1 for 4) not in ('3114', '3111') AND "
    "a.empresa = '1' ORDER BY 1, 2, 3",
    "SELECT * FROM PPA_LISTA_ACOES('A', '01.01.2014') A INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA "
    "WHERE "
    "A.FUNCAO IN ('08','09','10','77')",
    // Switched triggers.
    "ALTER TRIGGER TU_DESALD_SALDOFICHA INACTIVE",
    "ALTER TRIGGER TU_DESALD_SALDOFICHA ACTIVE",
    "ALTER TRIGGER TB_RECEIT_BLOQUEIO_ENTIDADE INACTIVE",
    "ALTER TRIGGER TB_RECEIT_BLOQUEIO_ENTIDADE ACTIVE",
    "ALTER TRIGGER TU_TRANSFENTIDADE INACTIVE",
    "ALTER TRIGGER TU_TRANSFENTIDADE ACTIVE",
};

// Adds nothing to the base fixture. It exists to give these checks their own suite name, so
// everything the test body works on, the connection included, comes from SchemaTest.
class ModuleStatementsTest : public testsupport::SchemaTest {};

// Judges the statements only by whether they raise a DbError. Row counts and values are not
// compared, so a query that finds nothing still passes. For example, Max(Coalesce(te.codigo,0))+1
// over an empty tipo_extra gives one row holding null, because the Coalesce sits inside the Max
// and has no row to act on, and the test accepts that.
TEST_F(ModuleStatementsTest, PrepareAndRunAgainstTheSchema) {
    // Several statements read the year or state through a scalar subquery such as (select
    // cadcli.mexer from cadcli), which has no WHERE clause and therefore depends on CADCLI holding
    // a single row. With no row the subquery is null, the comparison is never true and the filter
    // drops everything, so less of the statement is exercised. With two rows Firebird raises a
    // multiple-rows error. The year 2014 agrees with the January 2014 dates written into the other
    // statements. The insert runs before the loop and outside its try, so an error here ends the
    // test instead of being collected.
    conn().execute("INSERT INTO CADCLI (MEXER, EST, EMPRESA) VALUES ('2014', 'MS', 1)");
    // Collects one line per failed statement, so a single run shows the full set of mismatches
    // with the schema instead of stopping at the first.
    QStringList failures;
    // Runs the entries in array order on the same connection, and the order matters for the
    // trigger switches at the end: each INACTIVE is followed by its ACTIVE, so the pair finishes
    // with the trigger on. Reversing a pair would leave the trigger off for the statements after
    // it. A statement that needs a trigger to fire belongs outside such a pair.
    for (const char* text : kModuleStatements) {
        // The array holds narrow strings, so the text is decoded once here and the same QString
        // serves both the prepare call and the failure message.
        const QString sql = QString::fromUtf8(text);
        // The try sits inside the loop so that a failure costs only the current statement and the
        // next one still gets its turn. Only db::DbError is handled; another exception type would
        // leave the loop and lose the failures gathered so far.
        try {
            // Preparing makes the server resolve the names without needing data. The first entry,
            // for instance, selects NEMPG with no prefix from DESPES joined to desdis, which stays
            // unambiguous only while one of the two tables has a column of that name. Missing
            // tables, columns, functions and procedures also show up at this step.
            auto st = conn().prepare(sql);
            // A successful prepare does not prove that a statement runs, since converting values
            // and calling procedures happen later. The month filters rely on such a conversion:
            // EXTRACT yields a number, and comparing it with '01' works because the string
            // converts to 1.
            st->execute();
            // Firebird produces the rows of a query as they are fetched, so an error in a cast or
            // in a procedure body can stay hidden until the row that causes it is read. The empty
            // loop reads to the end for that reason and discards the values. The UPDATE and ALTER
            // TRIGGER entries have no rows to fetch, hence the guard.
            if (st->isSelect())
                while (st->next()) {
                }
        } catch (const db::DbError& e) {
            // Eighty characters are enough to tell similar entries apart: the two RECEITA_NIVEL
            // calls start alike, but their date arguments fall within the first 54. Shorter
            // statements, such as the trigger switches, appear whole and still get the dots. The +
            // binds tighter than <<, so text and message go into the list as one entry.
            failures << sql.left(80) + QStringLiteral("...: ") + e.message();
        }
    }
    // The single assertion comes after the loop, and GoogleTest builds the joined message only
    // when it fails. The conversion to std::string is there because the message stream takes
    // standard types, not QString.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

}  // namespace
