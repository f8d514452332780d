/*
 * Writes the monthly bid files JGL, HML, ARP and DSI as fixed-width lines. Each Gera_ function
 * opens its file with AbreArquivo, asks Itens_Agrupados while CdsAux is still free, walks a main
 * query on CdsAux and ends with Fechar_Arquivo, given the width it passed to AbreArquivo. Detail
 * records come from sub-queries built from the keys of the current main row; they run on CdsAux2,
 * and on CdsAux3 for certificates, so the main cursor keeps its place. The sql functions name the
 * columns that the record builders read back by alias, so both sides must change together.
 */
#include "export/writers/licitacao_julgamento.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/opcoes_geracao.h"
#include "export/writers/escrita.h"
#include "export/writers/licitacao_abertura.h"

#include <optional>

namespace {

using namespace escrita;
using namespace licitacao;

// Walks the sub-query `q` that Abre_Registro opened, calling `grava` per row, and closes it.
template <typename Grava>
void percorre(GeraOrdax& k, ds::ClientDataset& q, Grava grava) {
    // The callback must neither move nor close `q`: the loop advances it and closes it at the end,
    // which lets the caller reuse the same dataset for its next sub-query. An empty result calls
    // `grava` zero times and is still closed. The view is updated after each row, so a long
    // sub-query keeps the window alive.
    while (!q.eof()) {
        grava();
        q.next();
        k.view().avancaProgressoParcial();
        k.view().processaEventos();
    }
    q.close();
}

// The bid's key columns of the judgement and homologation queries.
QString colunasChave(const ContextoGeracao& c) {
    // Yields exactly four columns, numbered 1 to 4 in the queries that start with it. Their GROUP
    // BY and ORDER BY use column positions, so a column added here shifts every later number in
    // sqlPropostasJgl, sqlVencedoresHml and sqlDatasHml.
    return ColunasOrgaoUnidade(c.opcoes) + ExercicioLicitacao() + QStringLiteral(" AS EXERCICIOLICITACAO, ") +
           NroProcessoLicitatorio() + QStringLiteral(" AS NROPROCESSOLICITATORIO, ");
}

// The supplier's document columns of the row's proposal (DESFOR as D).
QString colunasDocumento() {
    // Needs the alias D, so the query must also contain kJuncaoFornecedor. It counts as two
    // columns in the positional GROUP BY and ORDER BY lists.
    return TipoDocumento(QStringLiteral("D")) + QStringLiteral(" AS TIPODOCUMENTO, ") +
           NroDocumento(QStringLiteral("D")) + QStringLiteral(" AS NRODOCUMENTO, ");
}

// An inner join: a result whose CODIF has no DESFOR row drops out of the file. It refers to F, so
// it must follow CadeiaVencedora, and its trailing space separates it from whatever is appended
// next.
const QString kJuncaoFornecedor = QStringLiteral("INNER JOIN DESFOR D ON D.CODIF = F.CODIF ");
// Product and unit only look up: an item whose product lacks them is still exported.
const QString kJuncaoProduto = QStringLiteral(
    "LEFT JOIN CADEST E ON E.CADPRO = PL.CADPRO "
    "LEFT JOIN CADUNIMEDIDA U ON U.SIGLA = E.UNID1 ");

// Punctuation is removed before the number is fitted to 14 places, the length of a CNPJ; a
// formatted CNPJ has 18 characters and would not fit. With the type digit the pair takes 15
// characters.
QString documento(GeraOrdax& k, ds::ClientDataset& q) {
    return k.Ret(N, campo(q, "TIPODOCUMENTO"), 1) + k.Ret(N, SoNumeros(campo(q, "NRODOCUMENTO")), 14);
}

// An integer key column of a row as an SQL comparison: "= 5", or "IS NULL" when the row has none.
QString igualNumero(ds::ClientDataset& q, const char* coluna) {
    // In SQL `= NULL` matches no row, so a null key needs IS NULL to find its own rows again. `q`
    // must stand on a row when this is called, because the value is copied into the SQL text at
    // that moment.
    ds::Field& f = q.fieldByName(QString::fromLatin1(coluna));
    return f.isNull() ? QStringLiteral("IS NULL") : QStringLiteral("= ") + QString::number(f.asLargeInt());
}

// ---- JGL

const QString kRegistro10Jgl = QStringLiteral("10 – Detalhamento do Mapa de Preços");
const QString kRegistro30Jgl = QStringLiteral("30 – Detalhamento da data do julgamento");

// CondicaoVencedora is left out on purpose of the filter: every supplier with a final unit price
// above 0 is listed, winner or not, while a null or zero price drops the row. Quantities are
// summed over rows equal in all 13 other columns. With grouped items, two bid items of group 3
// with the same product, supplier and price and quantities 10 and 15 become one row of 25.
QString sqlPropostasJgl(const ContextoGeracao& c, bool agrupados) {
    // Each bid's rows come together (NUMLIC right after the process), so that it gets one record 30.
    return QStringLiteral("SELECT ") + colunasChave(c) + NroLote() + QStringLiteral(" AS NROLOTE, ") +
           NroItem(agrupados) +
           QStringLiteral(
               " AS NROITEM, E.DISC1 AS DSCPRODUTOSERVICO, F.VAUNF AS VLUNITARIO, U.NIVRA_COD AS UNIDADE, ") +
           colunasDocumento() +
           QStringLiteral("L.DTREAL AS DTJULGAMENTO, L.NUMLIC AS NUMLIC, SUM(PL.QUAN1) AS QUANTIDADE FROM ") +
           CadeiaVencedora() + kJuncaoFornecedor + kJuncaoProduto + QStringLiteral("WHERE F.VAUNF > 0 AND ") +
           CondicaoLicitacoesDoMes(c.kit) +
           QStringLiteral(
               " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 "
               "ORDER BY 1, 2, 3, 4, 13, 5, 6, 10, 11");
}

// The judgement date of a bid, written after its last proposal.
struct BidJgl {
    // Decides when one bid ends and the next begins; the written key is not compared.
    qint64 numlic = 0;
    // Kept as finished text, because by the time record 30 is written the cursor already stands on
    // the next bid or the query is closed.
    QString chave;  // organ, unit, year and process
    QDate julgamento;
};

// Leaves RegistroAtual on the record 30 title, so a caller that goes on with proposals must set it
// back. The 291 blanks bring the line to the length of record 10: 2 + 20 + 8 + 1 + 1 + 291 = 323
// characters before the line number.
void gravaRegistro30Jgl(GeraOrdax& k, const BidJgl& b) {
    k.RegistroAtual = kRegistro30Jgl;
    k.Grava_Linha(QStringLiteral("30") + b.chave + k.Ret(DSBarra, b.julgamento, 8) +
                  k.Ret(S, QStringLiteral("2"), 1) + k.Ret(S, QStringLiteral("2"), 1) +
                  k.Ret(S, QString(), 291) + numeroLinha(k));
}

// ---- HML

const QString kRegistro10Hml = QStringLiteral("10 – Detalhamento do Vencedor da Licitação");
const QString kRegistro30Hml = QStringLiteral("30 – Detalhamento da data de homologação");

// Only winning rows, unlike the JGL query. The SUM makes the GROUP BY necessary, and its list must
// name each of the 12 columns before QUANTIDADE. NUMLIC and NROITEM are not just for output:
// sqlDatasHml reads them from the current row to find the dates.
QString sqlVencedoresHml(const ContextoGeracao& c, bool agrupados) {
    return QStringLiteral("SELECT DISTINCT ") + colunasChave(c) + NroLote() +
           QStringLiteral(" AS NROLOTE, ") + NroItem(agrupados) +
           QStringLiteral(" AS NROITEM, E.DISC1 AS DSCITEM, ") + colunasDocumento() +
           QStringLiteral(
               "U.NIVRA_COD AS UNIDADE, F.VATOF AS VLHOMOLOGACAO, F.NUMLIC AS NUMLIC, "
               "SUM(PL.QUAN1) AS QUANTIDADE FROM ") +
           CadeiaVencedora() + kJuncaoFornecedor + kJuncaoProduto + QStringLiteral("WHERE ") +
           CondicaoVencedora() + QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(c.kit) +
           QStringLiteral(
               " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 "
               "ORDER BY 1, 2, 3, 4, 5, 6, 12, 9");
}

// The homologation dates of the winners of the item of `vencedor`.
QString sqlDatasHml(const ContextoGeracao& c, bool agrupados, ds::ClientDataset& vencedor) {
    // Reads NUMLIC and NROITEM from the row `vencedor` stands on. NROITEM holds the group number
    // when items are grouped and the item number otherwise, so the compared column has to switch
    // in the same way; comparing a group number with PL.ITEMP would pick other items. The key and
    // document columns are selected again because record 30 is built from this result alone.
    return QStringLiteral("SELECT DISTINCT ") + colunasChave(c) + colunasDocumento() +
           QStringLiteral("L.DTHOM AS DTHOMOLOGACAO FROM ") + CadeiaVencedora() + kJuncaoFornecedor +
           QStringLiteral("WHERE F.NUMLIC ") + igualNumero(vencedor, "NUMLIC") +
           (agrupados ? QStringLiteral(" AND PL.ITEM_AG ") : QStringLiteral(" AND PL.ITEMP ")) +
           igualNumero(vencedor, "NROITEM") + QStringLiteral(" AND ") + CondicaoVencedora() +
           QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(c.kit) + QStringLiteral(" ORDER BY 5, 6");
}

// ---- ARP

const QString kRegistro10Arp = QStringLiteral("10 – Detalhamento da Adesão a Registro de Preços");
const QString kRegistro11Arp = QStringLiteral("11 - Detalhamento da Pesquisa de Preço do objeto da adesão");

// One row per CADORC survey of a price-registration bid, so a bid with two surveys gives two
// adhesions. The inner join to REGPRECODOC with ULTIMA = 'S' drops bids that have no such
// document. The adhesion number is characters 2 to 5 of NUMORC: '00123' gives '0123'. NUMORC and
// NUMLIC are selected whole at the end because sqlItensArp needs them as keys.
QString sqlAdesoesArp(const ContextoGeracao& c) {
    return QStringLiteral("SELECT ") + ColunasOrgaoUnidade(c.opcoes) +
           QStringLiteral(
               "SUBSTRING(O.NUMORC FROM 2 FOR 4) AS NROPROCESSOADESAO, L.DTORD AS DATAABERTURAPROC, ") +
           ColunasEnderecoEntidade(c.kit) + ExercicioLicitacao() +
           QStringLiteral(" AS EXERCICIOLICITACAO, ") + NroProcessoLicitatorio() +
           QStringLiteral(
               " AS NROPROCESSOLICITATORIO, "
               "CASE WHEN L.LICIT LIKE 'PREGÃO%' THEN 2 ELSE 1 END AS CODMODALIDADELICITACAO, "
               "L.NUMPRO AS NROMODALIDADE, R.DTPRAZO AS DATAVALIDADE, ") +
           DataPublicacao(QStringLiteral("L.NUMLIC")) +
           QStringLiteral(
               " AS DTPUBLICACAOAVISOINTENC, L.DISCR AS OBJETOADESAO, "
               "CASE WHEN L.DISCR7 LIKE '%Desconto%' THEN 1 ELSE 2 END AS DESCONTOTABELA, "
               "O.NUMORC, L.NUMLIC "
               "FROM CADORC O INNER JOIN CADLICITACAO CL ON CL.NUMLIC = O.NUMLIC "
               "INNER JOIN CADLIC L ON L.NUMLIC = O.NUMLIC "
               "INNER JOIN REGPRECODOC R ON R.NUMLIC = L.NUMLIC "
               "WHERE ") +
           CondicaoLicitacoesDoMes(c.kit) +
           QStringLiteral(" AND L.REGISTROPRECO = 'S' AND R.ULTIMA = 'S' ORDER BY L.NUMLIC, O.NUMORC");
}

// The winning items of the adhesion's bid with the prices of the adhesion's own survey.
QString sqlItensArp(const ContextoGeracao& c, bool agrupados, ds::ClientDataset& adesao) {
    // NUMLIC is compared as a number but NUMORC as quoted text, so that its leading zeros count.
    // VC.GANHOU = VC.CODIF keeps the quotation of the supplier that won the survey item; without
    // it each quoting supplier would add a row. The PROLICS join supplies no column: it only
    // limits the rows to suppliers present in the bid's last session. GROUP BY lists the ten
    // columns before the sum.
    return QStringLiteral("SELECT DISTINCT ") + ColunasOrgaoUnidade(c.opcoes) +
           QStringLiteral(
               "SUBSTRING(O.NUMORC FROM 2 FOR 4) AS NROPROCESSOADESAO, L.DTORD AS DATAABERTURAPROC, ") +
           NroLote() + QStringLiteral(" AS NROLOTE, ") + NroItem(agrupados) +
           QStringLiteral(
               " AS NROITEM, O.DTORC AS DTCOTACAO, E.DISC1 AS DSCITEM, VC.VLRGANHOU AS VLCOTPRECOSUNITARIO, "
               "U.NIVRA_COD AS UNIDADE, SUM(I.QTD) AS QUANTIDADE FROM ") +
           CadeiaVencedora() +
           QStringLiteral(
               "INNER JOIN PROLICS PS ON PS.NUMLIC = F.NUMLIC AND PS.SESSAO = F.ULT_SESSAO "
               "AND PS.CODIF = F.CODIF ") +
           kJuncaoFornecedor + kJuncaoProduto +
           QStringLiteral(
               "INNER JOIN CADORC O ON O.NUMLIC = L.NUMLIC "
               "INNER JOIN ICADORC I ON I.NUMORC = O.NUMORC AND I.ITEM = PL.ITEMORC "
               "INNER JOIN VCADORC VC ON VC.NUMORC = I.NUMORC AND VC.ITEM = I.ITEM "
               "WHERE F.NUMLIC ") +
           igualNumero(adesao, "NUMLIC") + QStringLiteral(" AND O.NUMORC = ") +
           TextoSql(campo(adesao, "NUMORC")) + QStringLiteral(" AND ") + CondicaoVencedora() +
           QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(c.kit) +
           QStringLiteral(
               " AND F.ULT_SESSAO = (SELECT MAX(SS.SESSAO) FROM CADLIC_SESSAO SS WHERE SS.NUMLIC = F.NUMLIC) "
               "AND VC.GANHOU = VC.CODIF "
               "GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 ORDER BY 1, 2, 3, 4, 5, 6");
}

// The opening date is written twice and the city twice, first in a field of 100 and then in the
// address field of 20. The fields of 11 and 50 are filled empty to hold their places. The widths
// add up to 674 characters before the line number, and record 11 must reach the same total.
QString registro10Arp(GeraOrdax& k, ds::ClientDataset& q) {
    return QStringLiteral("10") + k.Ret(N, campo(q, "CODORGAO"), 2) + k.Ret(N, campo(q, "CODUNIDADE"), 2) +
           k.Ret(N, campo(q, "NROPROCESSOADESAO"), 4) + k.Ret(DSBarra, data(q, "DATAABERTURAPROC"), 8) +
           k.Ret(S, campo(q, "CIDADEENTIDADE"), 100) + k.Ret(N, campo(q, "EXERCICIOLICITACAO"), 4) +
           k.Ret(N, campo(q, "NROPROCESSOLICITATORIO"), 14) +
           k.Ret(N, campo(q, "CODMODALIDADELICITACAO"), 1) + k.Ret(N, campo(q, "NROMODALIDADE"), 10) +
           k.Ret(DSBarra, data(q, "DATAABERTURAPROC"), 8) + k.Ret(DSBarra, data(q, "DATAVALIDADE"), 8) +
           k.Ret(N, QStringLiteral("1"), 1) + k.Ret(DSBarra, data(q, "DTPUBLICACAOAVISOINTENC"), 8) +
           k.Ret(S, campo(q, "OBJETOADESAO"), 250) + k.Ret(N, QString(), 11) + k.Ret(S, QString(), 50) +
           k.Ret(S, campo(q, "ENDERECOENTIDADE"), 50) + k.Ret(S, campo(q, "BAIRROENTIDADE"), 20) +
           k.Ret(S, campo(q, "CIDADEENTIDADE"), 20) + k.Ret(S, campo(q, "UFENTIDADE"), 2) +
           k.Ret(S, SoNumeros(campo(q, "CEPENTIDADE")), 8) +
           k.Ret(N, SoNumeros(campo(q, "FONEENTIDADE")), 10) + k.Ret(S, campo(q, "EMAILENTIDADE"), 80) +
           k.Ret(N, campo(q, "DESCONTOTABELA"), 1) + numeroLinha(k);
}

// The first four fields come from the adhesion row, not from the item, so they repeat those of the
// record 10 just written. The closing 362 blanks fill the line to 674 characters before the line
// number; a changed field width must be taken from or added to them.
QString registro11Arp(GeraOrdax& k, ds::ClientDataset& adesao, ds::ClientDataset& item) {
    return QStringLiteral("11") + k.Ret(N, campo(adesao, "CODORGAO"), 2) +
           k.Ret(N, campo(adesao, "CODUNIDADE"), 2) + k.Ret(N, campo(adesao, "NROPROCESSOADESAO"), 4) +
           k.Ret(DSBarra, data(adesao, "DATAABERTURAPROC"), 8) + k.Ret(N, campo(item, "NROLOTE"), 4) +
           k.Ret(N, campo(item, "NROITEM"), 4) + k.Ret(DSBarra, data(item, "DTCOTACAO"), 8) +
           k.Ret(S, campo(item, "DSCITEM"), 250) + k.Ret(V, valor(item, "VLCOTPRECOSUNITARIO"), 13) +
           k.Ret(V, valor(item, "QUANTIDADE"), 13) + k.Ret(N, campo(item, "UNIDADE"), 2) +
           k.Ret(S, QString(), 362) + numeroLinha(k);
}

// ---- DSI

const QString kRegistro10Dsi = QStringLiteral("10 – Detalhamento da Dispensa ou da Inexigibilidade");
const QString kRegistro11Dsi =
    QStringLiteral("11 - Detalhamento dos Responsáveis pela dispensa ou inexigibilidade");
const QString kRegistro12Dsi = QStringLiteral(
    "12 - Detalhamento da Pesquisa de Preços / Orçamentos em planilha / Referência de preços do "
    "credenciamento / chamada pública");
const QString kRegistro14Dsi =
    QStringLiteral("14 – Detalhamento do Fornecedor contratado por dispensa ou inexigibilidade");
const QString kRegistro15Dsi = QStringLiteral(
    "15 – Detalhamento do Credenciado Preencher este detalhamento somente para processos de "
    "inexigibilidad e por credenciamento / chamada pública ou dispensa por chamada pública");

// The process key columns: organ, unit, process number, year and kind of process.
QString colunasProcesso(const ContextoGeracao& c) {
    // Supplies columns 1 to 5 of every query that starts with it, and the positional ORDER BY and
    // GROUP BY lists count on that. It needs the alias L. The value 0 for the kind of process does
    // not occur in the file, since sqlProcessosDsi admits only the three LICIT values named here
    // and the sub-queries stay within the same bid.
    return ColunasOrgaoUnidade(c.opcoes) + QStringLiteral("L.NUMPRO AS NROPROCESSO, ") +
           ExercicioLicitacao() +
           QStringLiteral(
               " AS ANOEXERCICIOPROCESSO, "
               "CASE WHEN L.LICIT = 'INEXIGIBILIDADE' THEN 2 "
               "WHEN L.LICIT IN ('DISPENSA', 'OBRA DISPENSA') THEN 1 ELSE 0 END AS TIPOPROCESSO, ");
}

// Takes 2 + 2 + 4 + 4 + 1 = 13 characters. With the two of the record type, each DSI line starts
// with 15, and its remaining fields must add up to 1017.
QString chaveProcesso(GeraOrdax& k, ds::ClientDataset& q) {
    return k.Ret(N, campo(q, "CODORGAO"), 2) + k.Ret(N, campo(q, "CODUNIDADE"), 2) +
           k.Ret(N, campo(q, "NROPROCESSO"), 4) + k.Ret(N, campo(q, "ANOEXERCICIOPROCESSO"), 4) +
           k.Ret(N, campo(q, "TIPOPROCESSO"), 1);
}

// The texts are cut to 250 characters, the width of their fields in record 10. A null ESPECIETCE
// becomes '2'. RAZAO is the remark of the winning supplier's own PROLIC row, and a winner without
// such a row is left out by the inner join. DISTINCT merges the many item rows of the chain into
// one per process and remark. Sorting takes the year (4) before the process number (3).
QString sqlProcessosDsi(const ContextoGeracao& c) {
    return QStringLiteral("SELECT DISTINCT ") + colunasProcesso(c) +
           QStringLiteral(
               "L.DATAE AS DTABERTURA, COALESCE(L.ESPECIETCE, '2') AS NATUREZAOBJETO, "
               "SUBSTRING(L.DISCR FROM 1 FOR 250) AS OBJETO, SUBSTRING(L.DETALHE FROM 1 FOR 250) AS "
               "JUSTIFICATIVA, SUBSTRING(R.OBS FROM 1 FOR 250) AS RAZAO, L.NUMLIC FROM ") +
           CadeiaVencedora() +
           QStringLiteral("INNER JOIN PROLIC R ON R.NUMLIC = L.NUMLIC AND R.CODIF = F.CODIF WHERE ") +
           CondicaoVencedora() + QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(c.kit) +
           QStringLiteral(
               " AND L.LICIT IN ('INEXIGIBILIDADE', 'DISPENSA', 'OBRA DISPENSA') "
               "ORDER BY 1, 2, 4, 3, 11, 10");
}

// The FROM and WHERE of the sub-queries of a process: its winning proposals of the month.
QString dosVencedoresDoProcesso(const ContextoGeracao& c, ds::ClientDataset& processo,
                                const QString& juncoes) {
    // Begins with a space because the callers' column lists end without one. `juncoes` must end
    // with a space, or be empty, since WHERE follows directly. It may use the chain's aliases and
    // D, which are already joined at that point.
    return QStringLiteral(" FROM ") + CadeiaVencedora() + kJuncaoFornecedor + juncoes +
           QStringLiteral("WHERE F.NUMLIC ") + igualNumero(processo, "NUMLIC") + QStringLiteral(" AND ") +
           CondicaoVencedora() + QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(c.kit);
}

// Takes the publication with the lowest CODPUBL, even when its date is null. The result has one
// row or none, and both cases are handled by registro10Dsi and by the log in Gera_DSI.
QString sqlPublicacaoDsi(ds::ClientDataset& processo) {
    return QStringLiteral(
               "SELECT FIRST 1 PB.DTPUB AS DTPUBLICACAO, PB.TIPOPUBL AS VEICULOPUBLICACAO FROM PUBLICLIC PB "
               "WHERE PB.NUMLIC ") +
           igualNumero(processo, "NUMLIC") + QStringLiteral(" ORDER BY PB.NUMLIC, PB.CODPUBL");
}

// Does not walk the winning chain, which would repeat each member for every winning item. It
// therefore joins CADLICITACAO and CADLIC itself under the names CL and L, which the shared column
// and month expressions expect. A member of two committees of the bid appears once for each.
QString sqlResponsaveisDsi(const ContextoGeracao& c, ds::ClientDataset& processo) {
    return QStringLiteral("SELECT ") + colunasProcesso(c) + ColunasEnderecoEntidade(c.kit) +
           QStringLiteral(
               "M.CARGO, M.CPF, M.NOME FROM CADLICITACAO CL INNER JOIN CADLIC L ON L.NUMLIC = CL.NUMLIC "
               "INNER JOIN LICITCOMISS LC ON LC.NUMLIC = L.NUMLIC "
               "INNER JOIN COMISSAO C ON C.CODCOMISS = LC.CODCOMISS "
               "INNER JOIN MEMBROS M ON M.CODCOMISS = C.CODCOMISS WHERE L.NUMLIC ") +
           igualNumero(processo, "NUMLIC") + QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(c.kit) +
           QStringLiteral(" ORDER BY C.CODCOMISS, M.CPF");
}

// A product description may be missing, because kJuncaoProduto only looks it up. DISTINCT reduces
// rows that agree in lot, item, description and price to one record 12.
QString sqlItensDsi(const ContextoGeracao& c, bool agrupados, ds::ClientDataset& processo) {
    return QStringLiteral("SELECT DISTINCT ") + colunasProcesso(c) + NroLote() +
           QStringLiteral(" AS NROLOTE, ") + NroItem(agrupados) +
           QStringLiteral(" AS NROITEM, E.DISC1 AS DSCITEM, PL.VAMED1 AS VLCOTPRECOSUNITARIO") +
           dosVencedoresDoProcesso(c, processo, kJuncaoProduto) + QStringLiteral(" ORDER BY 6, 7, 8");
}

// PROJATIV is split into its first character and the three after it: '2045' gives 2 as
// NATUREZAACAO and 045 as NROPROJATIV. PROGRAMA loses its first character, so '0012' gives '012'.
// The element and the funding source are joined with ||, which yields null as soon as one part is
// null.
QString sqlDotacoesDsi(const ContextoGeracao& c, ds::ClientDataset& processo) {
    return QStringLiteral("SELECT DISTINCT ") + colunasProcesso(c) +
           QStringLiteral(
               "DD.FUNCAO AS CODFUNCAO, DD.SUBFUNCAO AS CODSUBFUNCAO, "
               "SUBSTRING(DD.PROGRAMA FROM 2 FOR 3) AS CODPROGRAMA, "
               "SUBSTRING(DD.PROJATIV FROM 1 FOR 1) AS NATUREZAACAO, "
               "SUBSTRING(DD.PROJATIV FROM 2 FOR 3) AS NROPROJATIV, "
               "DD.CATEGORIA || DD.GRUPO || DD.MODALIDADE || DD.ELEMENTO AS ELEMENTODESPESA, "
               "DD.DESDOBRO AS SUBELEMENTO, DD.FONGRUPO || DD.FONCODIGO AS CODFONTERECURSO, "
               "FI.VALOR AS VALORRECURSO") +
           dosVencedoresDoProcesso(
               c, processo,
               kJuncaoProduto +
                   QStringLiteral("INNER JOIN CADORC O ON O.NUMLIC = L.NUMLIC "
                                  "INNER JOIN ICADORC I ON I.NUMORC = O.NUMORC AND I.ITEM = P.ITEMP "
                                  "INNER JOIN ICADORC_FIC FI ON FI.NUMORC = O.NUMORC AND FI.ITEM = P.ITEMP "
                                  "INNER JOIN DESDIS DD ON DD.FICHA = FI.FICHA ")) +
           QStringLiteral(" ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14");
}

// GROUP BY must list all 15 columns before the sum; a new column has to go before QUANTIDADE and
// into that list. CODIF is not written to the file but is the key for sqlCertidoesDsi, and
// CHAMADAPUB decides between records 14 and 15.
QString sqlFornecedoresDsi(const ContextoGeracao& c, bool agrupados, ds::ClientDataset& processo) {
    return QStringLiteral("SELECT DISTINCT ") + colunasProcesso(c) + NroLote() +
           QStringLiteral(" AS NROLOTE, ") + NroItem(agrupados) + QStringLiteral(" AS NROITEM, ") +
           colunasDocumento() +
           QStringLiteral(
               "D.CODIF, D.NOME AS NOMERAZAOSOCIAL, D.INEST AS NROINSCRICAOESTADUAL, "
               "D.UF AS UFINSCRICAOESTADUAL, F.VATOF AS VALORITEM, L.CHAMADAPUB, "
               "SUM(PL.QUAN1) AS QUANTIDADE") +
           dosVencedoresDoProcesso(c, processo, QString()) +
           QStringLiteral(
               " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 "
               "ORDER BY 1, 2, 3, 4, 5, 6, 7, 9");
}

// The supplier's first certificate of each court type: INSS ('01'), FGTS ('02') and CNDT ('03').
const char* const kTiposCertidao[] = {"01", "02", "03"};

// Each FIRST 1 with its ORDER BY is wrapped in a derived table, so that the sorting applies to its
// own type before UNION ALL joins the parts. %2 fills both the filter and the table alias: type
// '02' gives the alias C02. A type without a certificate adds no row, so the result has zero to
// three rows.
QString sqlCertidoesDsi(ds::ClientDataset& fornecedor) {
    QStringList partes;
    for (const char* tipo : kTiposCertidao)
        partes << QStringLiteral(
                      "SELECT * FROM (SELECT FIRST 1 X.TIPOCERT_TCE AS TIPO, X.DOCNUMCRC AS NRO, "
                      "X.DATAEMICRC AS DTEMISSAO, X.DATAFIM AS DTVALIDADE FROM DESFORCRC X WHERE X.CODIF %1 "
                      "AND X.TIPOCERT_TCE = '%2' ORDER BY X.DOCNUMCRC) C%2")
                      .arg(igualNumero(fornecedor, "CODIF"), QLatin1String(tipo));
    return partes.join(QStringLiteral(" UNION ALL "));
}

// Number, issue date and validity date of one certificate (15 zeros and 16 blanks when missing).
struct Certidao {
    // Left empty with null dates when the supplier has no certificate of the type; the record
    // still writes all three fields, keeping the later columns in place.
    QString numero;
    QDate emissao, validade;
};

// `publicacao` may be empty, so it is tested before each read and replaced by a null date and an
// empty text. The line comes to 1032 characters before the line number: 15 + 8 + 1 + 3 × 250 + 8 +
// 250.
QString registro10Dsi(GeraOrdax& k, ds::ClientDataset& processo, ds::ClientDataset& publicacao) {
    return QStringLiteral("10") + chaveProcesso(k, processo) +
           k.Ret(DSBarra, data(processo, "DTABERTURA"), 8) + k.Ret(N, campo(processo, "NATUREZAOBJETO"), 1) +
           k.Ret(S, campo(processo, "OBJETO"), 250) + k.Ret(S, campo(processo, "JUSTIFICATIVA"), 250) +
           k.Ret(S, campo(processo, "RAZAO"), 250) +
           k.Ret(DSBarra, publicacao.isEmpty() ? QDate() : data(publicacao, "DTPUBLICACAO"), 8) +
           k.Ret(S, publicacao.isEmpty() ? QString() : campo(publicacao, "VEICULOPUBLICACAO"), 250) +
           numeroLinha(k);
}

QString registro11Dsi(GeraOrdax& k, ds::ClientDataset& q) {
    // Every role is written as 1; the CEP keeps its punctuation.
    return QStringLiteral("11") + chaveProcesso(k, q) + k.Ret(N, QStringLiteral("1"), 1) +
           k.Ret(N, SoNumeros(campo(q, "CPF")), 11) + k.Ret(S, campo(q, "NOME"), 100) +
           k.Ret(S, campo(q, "ENDERECOENTIDADE"), 50) + k.Ret(S, campo(q, "BAIRROENTIDADE"), 20) +
           k.Ret(S, campo(q, "CIDADEENTIDADE"), 20) + k.Ret(S, campo(q, "UFENTIDADE"), 2) +
           k.Ret(S, campo(q, "CEPENTIDADE"), 8) + k.Ret(N, SoNumeros(campo(q, "FONEENTIDADE")), 10) +
           k.Ret(S, campo(q, "EMAILENTIDADE"), 80) + k.Ret(S, QString(), 715) + numeroLinha(k);
}

// The 746 blanks complete the common 1032 characters: 15 + 4 + 4 + 250 + 13 + 746.
QString registro12Dsi(GeraOrdax& k, ds::ClientDataset& q) {
    return QStringLiteral("12") + chaveProcesso(k, q) + k.Ret(N, campo(q, "NROLOTE"), 4) +
           k.Ret(N, campo(q, "NROITEM"), 4) + k.Ret(S, campo(q, "DSCITEM"), 250) +
           k.Ret(V, valor(q, "VLCOTPRECOSUNITARIO"), 13) + k.Ret(S, QString(), 746) + numeroLinha(k);
}

// The coded fields take 39 characters after the 15 of type and key, so 978 blanks are needed to
// reach 1032.
QString registro13Dsi(GeraOrdax& k, ds::ClientDataset& q) {
    return QStringLiteral("13") + chaveProcesso(k, q) + k.Ret(N, campo(q, "CODFUNCAO"), 2) +
           k.Ret(N, campo(q, "CODSUBFUNCAO"), 3) + k.Ret(N, campo(q, "CODPROGRAMA"), 3) +
           k.Ret(N, campo(q, "NATUREZAACAO"), 1) + k.Ret(N, campo(q, "NROPROJATIV"), 3) +
           k.Ret(S, campo(q, "ELEMENTODESPESA"), 6) + k.Ret(S, campo(q, "SUBELEMENTO"), 2) +
           k.Ret(S, campo(q, "CODFONTERECURSO"), 6) + k.Ret(V, valor(q, "VALORRECURSO"), 13) +
           k.Ret(S, QString(), 978) + numeroLinha(k);
}

// Record 14 (contracted supplier) or, for a public call, record 15 (accredited supplier).
QString registro14ou15Dsi(GeraOrdax& k, ds::ClientDataset& q, const Certidao (&certidoes)[3], bool chamada) {
    // Both records share the fields up to the certificates, except that record 15 has a date of 8
    // characters after the document. This shifts everything behind it, so the date must be added
    // before the lot.
    QString linha = (chamada ? QStringLiteral("15") : QStringLiteral("14")) + chaveProcesso(k, q) +
                    k.Ret(N, campo(q, "TIPODOCUMENTO"), 1) +
                    k.Ret(N, SoNumeros(campo(q, "NRODOCUMENTO")), 14);
    // The accreditation date has no source among the supplier's data.
    if (chamada) linha += k.Ret(DSBarra, QDate(), 8);
    linha += k.Ret(N, campo(q, "NROLOTE"), 4) + k.Ret(N, campo(q, "NROITEM"), 4) +
             k.Ret(S, campo(q, "NOMERAZAOSOCIAL"), 100) + k.Ret(S, campo(q, "NROINSCRICAOESTADUAL"), 15) +
             k.Ret(S, campo(q, "UFINSCRICAOESTADUAL"), 2);
    // Written in array order, which must be that of kTiposCertidao. Each certificate takes 15 + 8
    // + 8 = 31 characters, 93 for the three, whether present or not.
    for (const Certidao& ct : certidoes)
        linha += k.Ret(N, ct.numero, 15) + k.Ret(DSBarra, ct.emissao, 8) + k.Ret(DSBarra, ct.validade, 8);
    // Only record 14 carries quantity and value, 26 characters together. Record 15 lacks them but
    // has the extra date of 8, so its filler is 758 + 26 - 8 = 776 and both lines end at 1032.
    if (!chamada)
        linha += k.Ret(V, valor(q, "QUANTIDADE"), 13) + k.Ret(V, valor(q, "VALORITEM"), 13) +
                 k.Ret(S, QString(), 758);
    else
        linha += k.Ret(S, QString(), 776);
    return linha + numeroLinha(k);
}

}  // namespace

// Writes one record 10 per proposal and closes each bid with a record 30 when the bid number
// changes. Rows of bids 7, 7 and 9 give 10, 10, 30 for 7, then 10 and 30 for 9. This relies on the
// query keeping the rows of a bid together.
void Gera_JGL(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    if (!AbreArquivo(c, QStringLiteral("JGL"), 321)) return;
    const bool agrupados = Itens_Agrupados(c);
    ds::ClientDataset& q = c.dm.CdsAux;
    k.RegistroAtual = kRegistro10Jgl;
    k.Abre_Registro(sqlPropostasJgl(c, agrupados), q);
    std::optional<BidJgl> atual;
    while (!q.eof()) {
        k.RegistroAtual = kRegistro10Jgl;
        const qint64 numlic = q.fieldByName(QStringLiteral("NUMLIC")).asLargeInt();
        // On the first row `atual` is still empty, so no record 30 comes before the first
        // proposal.
        if (atual && atual->numlic != numlic) {
            gravaRegistro30Jgl(k, *atual);
            k.RegistroAtual = kRegistro10Jgl;
        }
        const QString chave = ChaveLicitacao(k, q);
        k.Grava_Linha(
            QStringLiteral("10") + chave + documento(k, q) + k.Ret(N, SoNumeros(campo(q, "NROLOTE")), 4) +
            k.Ret(N, SoNumeros(campo(q, "NROITEM")), 4) + k.Ret(S, campo(q, "DSCPRODUTOSERVICO"), 250) +
            k.Ret(V, valor(q, "VLUNITARIO"), 13) + k.Ret(V, valor(q, "QUANTIDADE"), 13) +
            k.Ret(N, campo(q, "UNIDADE"), 2) + numeroLinha(k));
        // Replaced on every row, but only after the comparison above; set earlier, the change of
        // bid would never be seen. The judgement date belongs to the bid, so it does not matter
        // which of its rows supplies it.
        atual = BidJgl{numlic, chave, data(q, "DTJULGAMENTO")};
        k.Proximo_Registro();
    }
    q.close();
    // The last bid has no following row to trigger its record 30. The values are copies, so they
    // can be written after the query is closed. Without any proposal `atual` is empty and only the
    // trailer follows.
    if (atual) gravaRegistro30Jgl(k, *atual);
    k.Fechar_Arquivo(321);
}

void Gera_HML(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    if (!AbreArquivo(c, QStringLiteral("HML"), 321)) return;
    const bool agrupados = Itens_Agrupados(c);
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& datas = c.dm.CdsAux2;
    k.RegistroAtual = kRegistro10Hml;
    k.Abre_Registro(sqlVencedoresHml(c, agrupados), q);
    while (!q.eof()) {
        k.RegistroAtual = kRegistro10Hml;
        k.Grava_Linha(QStringLiteral("10") + ChaveLicitacao(k, q) + documento(k, q) +
                      k.Ret(N, campo(q, "NROLOTE"), 4) + k.Ret(N, campo(q, "NROITEM"), 4) +
                      k.Ret(S, campo(q, "DSCITEM"), 250) + k.Ret(V, valor(q, "QUANTIDADE"), 13) +
                      k.Ret(N, campo(q, "UNIDADE"), 2) + k.Ret(V, valor(q, "VLHOMOLOGACAO"), 13) +
                      numeroLinha(k));
        // Must run while `q` still stands on the winner just written, as its bid and item select
        // the dates. The result goes to the second dataset because reusing CdsAux would end the
        // outer loop's query.
        k.Abre_Registro(sqlDatasHml(c, agrupados, q), datas);
        percorre(k, datas, [&] {
            k.RegistroAtual = kRegistro30Hml;
            // Key and document are taken from `datas`, since the item may have winners other than
            // the one in `q`. The second date is written empty, and 270 blanks fill the line to
            // the 323 characters of record 10.
            k.Grava_Linha(QStringLiteral("30") + ChaveLicitacao(k, datas) + documento(k, datas) +
                          k.Ret(DSBarra, data(datas, "DTHOMOLOGACAO"), 8) + k.Ret(DSBarra, QDate(), 8) +
                          k.Ret(S, QString(), 270) + numeroLinha(k));
        });
        k.Proximo_Registro();
    }
    q.close();
    k.Fechar_Arquivo(321);
}

void Gera_ARP(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    if (!AbreArquivo(c, QStringLiteral("ARP"), 670)) return;
    const bool agrupados = Itens_Agrupados(c);
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& itens = c.dm.CdsAux2;
    k.RegistroAtual = kRegistro10Arp;
    k.Abre_Registro(sqlAdesoesArp(c), q);
    // Both records are 680 characters long and the trailer 678, as the court's layout has them.
    while (!q.eof()) {
        k.RegistroAtual = kRegistro10Arp;
        k.Grava_Linha(registro10Arp(k, q));
        // Built from the current adhesion's NUMLIC and NUMORC, so it must come before `q` moves
        // on. An adhesion without matching items keeps its record 10 and has no record 11.
        k.Abre_Registro(sqlItensArp(c, agrupados, q), itens);
        percorre(k, itens, [&] {
            k.RegistroAtual = kRegistro11Arp;
            k.Grava_Linha(registro11Arp(k, q, itens));
        });
        k.Proximo_Registro();
    }
    q.close();
    k.Fechar_Arquivo(670);
}

// For each process writes record 10, then the committee members, the items, the budget allocations
// and the suppliers. `sub` serves these queries one after another, so each must be finished and
// closed before the next opens. Certificates are read while the supplier query is still open and
// therefore need a third dataset.
void Gera_DSI(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    if (!AbreArquivo(c, QStringLiteral("DSI"), 1030)) return;
    const bool agrupados = Itens_Agrupados(c);
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& sub = c.dm.CdsAux2;
    ds::ClientDataset& crc = c.dm.CdsAux3;
    k.RegistroAtual = kRegistro10Dsi;
    k.Abre_Registro(sqlProcessosDsi(c), q);
    while (!q.eof()) {
        k.RegistroAtual = kRegistro10Dsi;
        k.Abre_Registro(sqlPublicacaoDsi(q), sub);
        // The emptiness test comes first because without a row there is no field to read. A
        // missing publication and one with a null date are treated alike. The answer is stored
        // since `sub` is closed before it is used.
        const bool semPublicacao = sub.isEmpty() || sub.fieldByName(QStringLiteral("DTPUBLICACAO")).isNull();
        // Taken before the line is written, so that the log entry made afterwards still names
        // record 10.
        const int linha10 = k.SequenciaLinha;
        k.Grava_Linha(registro10Dsi(k, q, sub));
        sub.close();
        if (semPublicacao) {
            // Logged against the line of record 10, which carries the empty date.
            const QString processo = campo(q, "NROPROCESSO");
            k.Log(QStringLiteral("DSI"), QStringLiteral("dtPublicacaoTermoRatificacao"),
                  QStringLiteral("Modalidade: ") + processo +
                      QStringLiteral(
                          " - Data de Publicação do Termo de Ratificação da Dispensa/Inexigibilidade no D.O "
                          "em branco"),
                  QStringLiteral("Completar Modalidade: ") + processo +
                      QStringLiteral(" em Contas > Licitações > Fases da Licitação > Publicações "),
                  linha10);
        }

        k.RegistroAtual = kRegistro11Dsi;
        k.Abre_Registro(sqlResponsaveisDsi(c, q), sub);
        percorre(k, sub, [&] { k.Grava_Linha(registro11Dsi(k, sub)); });

        k.RegistroAtual = kRegistro12Dsi;
        k.Abre_Registro(sqlItensDsi(c, agrupados, q), sub);
        percorre(k, sub, [&] { k.Grava_Linha(registro12Dsi(k, sub)); });

        k.Abre_Registro(sqlDotacoesDsi(c, q), sub);
        percorre(k, sub, [&] { k.Grava_Linha(registro13Dsi(k, sub)); });

        k.RegistroAtual = kRegistro14Dsi;
        k.Abre_Registro(sqlFornecedoresDsi(c, agrupados, q), sub);
        percorre(k, sub, [&] {
            // Declared inside the callback so that each supplier row starts with empty
            // certificates; kept outside, a missing one would show the number of the supplier
            // before.
            Certidao certidoes[3];
            k.Abre_Registro(sqlCertidoesDsi(sub), crc);
            percorre(k, crc, [&] {
                // Finds the place by type and not by row order, since missing types leave no row:
                // with only '01' and '03' found, the second row goes to index 2 and index 1 stays
                // empty.
                for (int i = 0; i < 3; ++i)
                    if (campo(crc, "TIPO") == QLatin1String(kTiposCertidao[i]))
                        certidoes[i] = {campo(crc, "NRO"), data(crc, "DTEMISSAO"), data(crc, "DTVALIDADE")};
            });
            const bool chamada = campo(sub, "CHAMADAPUB") == QLatin1String("S");
            // Set again for each row, before its line is written, because the title must match the
            // record type chosen from CHAMADAPUB.
            k.RegistroAtual = chamada ? kRegistro15Dsi : kRegistro14Dsi;
            k.Grava_Linha(registro14ou15Dsi(k, sub, certidoes, chamada));
        });
        k.Proximo_Registro();
    }
    q.close();
    k.Fechar_Arquivo(1030);
}
