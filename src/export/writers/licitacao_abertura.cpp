/*
 * Writes five monthly bid files, ABL, RPL, HBL, PRL and DMR, from SQL put together out of shared
 * text fragments. Each Gera_ function first calls AbreArquivo, which also settles the case where
 * bids are not to be exported, then runs its query, turns each row into one fixed-width line (two
 * per item in ABL) and closes the file. ABL, RPL, HBL and PRL share one rule for which bids belong
 * to the month, while DMR selects decrees by issue date. All of them work through the same kit and
 * the shared dataset CdsAux, so only one query can be held there at a time.
 */
#include "export/writers/licitacao_abertura.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/opcoes_geracao.h"
#include "platform/dataset/client_dataset.h"

namespace {

// Kind codes passed to Ret as its first argument. In the calls below S goes with text, N with
// numbers, V with decimal amounts and DSBarra with dates; the last argument is the field width.
const QString S = QStringLiteral("S");
const QString N = QStringLiteral("N");
const QString V = QStringLiteral("V");
const QString DSBarra = QStringLiteral("DSBarra");

ds::Field& campo(ds::ClientDataset& d, const QString& nome) {
    return d.fieldByName(nome);
}

QString texto(ds::ClientDataset& d, const QString& nome) {
    return campo(d, nome).asString();
}

QString data(GeraOrdax& k, ds::ClientDataset& d, const QString& nome) {
    return k.Ret(DSBarra, campo(d, nome).asDate(), 8);
}

// Reads the counter without advancing it, so it has to be evaluated afresh for each line, right
// before that line is written.
QString numeroLinha(GeraOrdax& k) {
    return k.Ret(N, QString::number(k.SequenciaLinha), 6);
}

}  // namespace

// ---- shared rules of the bid files

bool Itens_Agrupados(ContextoGeracao& c) {
    // This borrows CdsAux, the dataset that also carries the main query of the writers. Call it
    // before that query is opened, as Gera_ABL does; a later call would close the rows being
    // walked.
    ds::ClientDataset& q = c.dm.CdsAux;
    q.close();
    q.setCommandText(
        QStringLiteral("SELECT COALESCE(AGRUPACAO, '1') as AGRUPACAO FROM PARAMCOPRAS WHERE ID = 1 "));
    q.open();
    // A NULL setting becomes '1' in the SQL and so counts as grouped, while a missing row with ID
    // 1 gives false.
    const bool agrupados = !q.isEmpty() && RetiraEspacos(texto(q, "AGRUPACAO")) == QLatin1String("1");
    q.close();
    return agrupados;
}

namespace licitacao {

// Returns true only when the caller still has records to write and must close the file itself. On
// false the caller just returns: either the file could not be created, or the bid export is off
// and the file has already been closed here with its trailer alone. The trailer is tambranco99
// plus 8 characters long, for instance 27 + 8 = 35 for DMR, so the caller must pass the same size
// again when it closes the file.
bool AbreArquivo(ContextoGeracao& c, const QString& codigo, int tambranco99) {
    GeraOrdax& k = c.kit;
    k.NomeArquivo = codigo + k.MesAno;
    if (!k.Criar_Arquivo()) return false;
    if (!c.opcoes.gerarLicitacao) {
        k.Fechar_Arquivo(tambranco99);
        return false;
    }
    return true;
}

// Joins a winning item to its proposal, process item and bid. The proposal is matched on
// ULT_SESSAO, so proposals of earlier sessions do not add rows. The suffix s is appended to every
// alias: "9" gives F9, P9, PL9, CL9 and L9. The other fragments take the same suffix and only work
// in a query that defines those aliases. The text ends in a space so that more joins or a WHERE
// can follow directly.
QString CadeiaVencedora(const QString& s) {
    return QStringLiteral(
               "CADPRO_FINAL F%1 "
               "INNER JOIN CADPRO_PROPOSTA P%1 ON P%1.NUMLIC = F%1.NUMLIC AND P%1.SESSAO = F%1.ULT_SESSAO "
               "AND P%1.CODIF = F%1.CODIF AND P%1.ITEMP = F%1.ITEMP "
               "INNER JOIN CADPROLIC PL%1 ON PL%1.NUMLIC = F%1.NUMLIC AND PL%1.ITEM = P%1.ITEM "
               "INNER JOIN CADLICITACAO CL%1 ON CL%1.NUMLIC = F%1.NUMLIC "
               "INNER JOIN CADLIC L%1 ON L%1.NUMLIC = F%1.NUMLIC ")
        .arg(s);
}

QString CondicaoVencedora(const QString& s) {
    return QStringLiteral("F%1.SUBEM = '1'").arg(s);
}

// A bid belongs to the month by its approval date DTHOM, not by its opening or publication. The
// month comes from the kit but the year is read from CADCLI, so that subquery must give exactly
// one row: no row selects no bids, and several rows make the statement fail.
QString CondicaoLicitacoesDoMes(const GeraOrdax& k, const QString& s) {
    return QStringLiteral(
               "L%1.COMP = '3' AND L%1.DTHOM IS NOT NULL AND EXTRACT(MONTH FROM L%1.DTHOM) = %2 "
               "AND EXTRACT(YEAR FROM L%1.DTHOM) = (SELECT MEXER FROM CADCLI) AND L%1.EMPRESA = %3")
        .arg(s, TextoSql(k.MesReferencia), TextoSql(k.EmpresaGeracao));
}

QString LicitacoesSelecionadas(const GeraOrdax& k) {
    // The suffix keeps these aliases apart from the plain L and CL of the query that embeds this
    // one. With the same names, a condition meant for the outer bid could bind to the inner
    // tables.
    const QString s = QStringLiteral("9");
    return QStringLiteral("SELECT F9.NUMLIC FROM ") + CadeiaVencedora(s) + QStringLiteral("WHERE ") +
           CondicaoVencedora(s) + QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(k, s);
}

// PROLIC is read by position: characters 1 to 6 are the number, 7 is skipped, 8 and 9 are the
// year. A PROCLIC of 000123/24 gives 24 + 2000 = 2024. Two characters that do not form a number
// make the CAST, and with it the whole query, fail.
QString ExercicioLicitacao(const QString& s) {
    return QStringLiteral("CAST(SUBSTRING(CL%1.PROCLIC FROM 8 FOR 2) AS INTEGER) + 2000").arg(s);
}

// The first half of the split described above: 000123/24 gives 000123, kept as text with its
// leading zeros.
QString NroProcessoLicitatorio(const QString& s) {
    return QStringLiteral("SUBSTRING(CL%1.PROCLIC FROM 1 FOR 6)").arg(s);
}

// Takes characters 5 to 8 of the lot code, so 00010002 gives 0002. Only a NULL code falls back to
// lot '1'.
QString NroLote(const QString& s) {
    return QStringLiteral("COALESCE(SUBSTRING(P%1.LOTELIC FROM 5 FOR 4), '1')").arg(s);
}

// The flag comes from Itens_Agrupados. With grouping on, several items can share one ITEM_AG and
// so the same number; otherwise each keeps its own ITEMP.
QString NroItem(bool agrupados, const QString& s) {
    return (agrupados ? QStringLiteral("PL%1.ITEM_AG") : QStringLiteral("F%1.ITEMP")).arg(s);
}

// The codes cross over: CODTIP '02' becomes 1 and '01' becomes 2. Anything else, NULL included,
// becomes 3. The argument is the alias of the supplier table in the calling query.
QString TipoDocumento(const QString& desfor) {
    return QStringLiteral("CASE WHEN %1.CODTIP = '02' THEN 1 WHEN %1.CODTIP = '01' THEN 2 ELSE 3 END")
        .arg(desfor);
}

// Must stay in step with TipoDocumento: types 1 and 2 carry INSMF, and type 3 carries the supplier
// code CODIF instead. The CAST turns that code into text so that both branches yield text.
QString NroDocumento(const QString& desfor) {
    return QStringLiteral(
               "CASE WHEN %1.CODTIP IN ('02', '01') THEN %1.INSMF ELSE CAST(%1.CODIF AS VARCHAR(18)) END")
        .arg(desfor);
}

QString DataPublicacao(const QString& numlic) {
    // Any publication of the bid will do; the code makes the choice the same in every run.
    return QStringLiteral(
               "(SELECT FIRST 1 PB.DTPUB FROM PUBLICLIC PB WHERE PB.NUMLIC = %1 "
               "ORDER BY PB.NUMLIC, PB.CODPUBL)")
        .arg(numlic);
}

// Builds the 20 characters (2 + 2 + 4 + 12) that follow the record type and tie the records of one
// bid together. The query must supply the four aliases that colunasChave defines.
QString ChaveLicitacao(GeraOrdax& k, ds::ClientDataset& q) {
    return k.Ret(N, texto(q, "CODORGAO"), 2) + k.Ret(N, texto(q, "CODUNIDADE"), 2) +
           k.Ret(N, texto(q, "EXERCICIOLICITACAO"), 4) + k.Ret(N, texto(q, "NROPROCESSOLICITATORIO"), 12);
}

QString ColunasOrgaoUnidade(const OpcoesGeracao& o) {
    return TextoSql(o.orgao) + QStringLiteral(" AS CODORGAO, ") + TextoSql(o.unidade) +
           QStringLiteral(" AS CODUNIDADE, ");
}

// Each column is its own subquery, so a missing TABEMPRESA row leaves the address NULL instead of
// dropping the record, as an inner join would. enderecoEntidade reads these aliases by name, so a
// rename has to be made in both places. The text ends in a comma, so another column must follow
// it.
QString ColunasEnderecoEntidade(const GeraOrdax& k) {
    static const char* const colunas[][2] = {{"ENDERECO", "ENDERECOENTIDADE"}, {"BAIRRO", "BAIRROENTIDADE"},
                                             {"NOME", "CIDADEENTIDADE"},       {"UF_CRC_CONT", "UFENTIDADE"},
                                             {"CEP", "CEPENTIDADE"},           {"FONE", "FONEENTIDADE"},
                                             {"CONTATO", "EMAILENTIDADE"}};
    QString sql;
    for (const auto& c : colunas)
        sql += QStringLiteral("(SELECT T.%1 FROM TABEMPRESA T WHERE T.EMPRESA = %2) AS %3, ")
                   .arg(QLatin1String(c[0]), TextoSql(k.EmpresaGeracao), QLatin1String(c[1]));
    return sql;
}

}  // namespace licitacao

namespace {

using namespace licitacao;

// The entity's address as the member and opinion records carry it; the opinion record writes the
// CEP as text.
QString enderecoEntidade(GeraOrdax& k, ds::ClientDataset& q, bool cepTexto) {
    // The block is 50 + 20 + 20 + 2 + 8 + 10 + 80 = 190 characters wide in both forms, since
    // cepTexto changes only how the CEP is formatted, not its width.
    const QString cep = SoNumeros(texto(q, "CEPENTIDADE"));
    return k.Ret(S, texto(q, "ENDERECOENTIDADE"), 50) + k.Ret(S, texto(q, "BAIRROENTIDADE"), 20) +
           k.Ret(S, texto(q, "CIDADEENTIDADE"), 20) + k.Ret(S, texto(q, "UFENTIDADE"), 2) +
           (cepTexto ? k.Ret(S, cep, 8) : k.Ret(N, cep, 8)) +
           k.Ret(N, SoNumeros(texto(q, "FONEENTIDADE")), 10) + k.Ret(S, texto(q, "EMAILENTIDADE"), 80);
}

// The key columns of every bid query: organ, unit, year and number of the process.
QString colunasChave(const ContextoGeracao& c) {
    // These must stay the first four columns of a query: the callers sort with ORDER BY 3, 4,
    // meaning year and process number, and the ABL item query groups by position. The expressions
    // read CL.PROCLIC, so the FROM needs a table under the alias CL.
    return ColunasOrgaoUnidade(c.opcoes) + ExercicioLicitacao() + QStringLiteral(" AS EXERCICIOLICITACAO, ") +
           NroProcessoLicitatorio() + QStringLiteral(" AS NROPROCESSOLICITATORIO, ");
}

// ---- ABL

const QString kRegistro10Abl = QStringLiteral("10 – Detalhamento dos Convites / Editais de Licitação");
const QString kRegistro11Abl =
    QStringLiteral("11 - Detalhamento da Pesquisa de Preços ou Orçamentos em Planilha");

// The joins give one row per winning item, but the selected columns describe the bid alone, so
// DISTINCT folds them together: a bid with three winning items still gets one record 10. The
// modality is taken from the text in LICIT, partly by exact match and partly by prefix; waivers
// and any text not listed get 0. The two-way choices send NULL to their ELSE value, so a NULL
// REGISTROPRECO gives 1.
QString sqlLicitacoesAbl(const ContextoGeracao& c) {
    const GeraOrdax& k = c.kit;
    return QStringLiteral("SELECT DISTINCT ") + colunasChave(c) +
           QStringLiteral(
               "CASE WHEN L.LICIT IN ('MAT / SERV - CONVITE', 'OBRA CONVITE') THEN 1 "
               "WHEN L.LICIT IN ('MAT / SERV - TOMADA', 'OBRA TOMADA') THEN 2 "
               "WHEN L.LICIT IN ('MAT / SERV - CONCORRENCIA', 'OBRA CONCORRENCIA') THEN 3 "
               "WHEN L.LICIT LIKE 'LEIL%' THEN 7 WHEN L.LICIT LIKE 'DISPENSA%' THEN 0 "
               "WHEN L.LICIT LIKE 'INEX%' THEN 0 WHEN L.LICIT = 'PREGÃO PRESENCIAL' THEN 5 "
               "WHEN L.LICIT = 'PREGÃO ELETRÔNICO' THEN 6 ELSE 0 END AS CODMODALIDADELICITACAO, "
               "L.NUMPRO AS NROMODALIDADE, "
               "CASE WHEN L.REGISTROPRECO = 'N' THEN 2 ELSE 1 END AS NATUREZAPROCEDIMENTO, "
               "L.DATAE AS DTABERTURA, ") +
           DataPublicacao(QStringLiteral("L.NUMLIC")) +
           QStringLiteral(
               " AS DTPUBLICACAOEDITALDO, L.DTREAL AS DTRECEBIMENTODOC, "
               "COALESCE(L.ESPECIETCE, '2') AS NATUREZAOBJETO, L.DISCR AS OBJETO, "
               "CASE WHEN L.LICIT LIKE 'MAT / SERV - CONVITE%' OR L.LICIT LIKE 'OBRA CONVITE%' "
               "THEN (SELECT COUNT(DISTINCT PC.CODIF) FROM CADPRO_PROPOSTA PC WHERE PC.NUMLIC = L.NUMLIC) "
               "ELSE 0 END AS NROCONVIDADO, "
               "CASE WHEN L.PRAZOEXTP = 'M' THEN 2 ELSE 1 END AS UNIDADEMEDIDAPRAZOEXECUCAO, "
               "L.PRAZOEX AS PRAZOEXECUCAO, L.DISCR9 AS FORMAPAGAMENTO, L.NUMLIC "
               "FROM ") +
           CadeiaVencedora() +
           // Product and unit only look up: a bid whose product lacks them is still exported.
           QStringLiteral(
               "LEFT JOIN CADEST E ON E.CADPRO = PL.CADPRO "
               "LEFT JOIN CADUNIMEDIDA U ON U.SIGLA = E.UNID1 WHERE ") +
           CondicaoVencedora() + QStringLiteral(" AND ") + CondicaoLicitacoesDoMes(k) +
           QStringLiteral(" ORDER BY 3, 4, L.NUMLIC");
}

// Adds up the quoted quantities of rows that agree in all ten other columns. With grouping on, two
// items under one ITEM_AG with quantities 10 and 5 become a single row of 15, but only if date,
// description, price and unit match too; otherwise they stay separate rows with the same item
// number. GROUP BY and ORDER BY count positions, so a new column means renumbering both. The
// quotation tables are inner joins: an item without a winning quotation yields no row.
QString sqlItensAbl(const ContextoGeracao& c, bool agrupados, const QString& numlic) {
    return QStringLiteral("SELECT ") + colunasChave(c) + NroLote() + QStringLiteral(" AS NROLOTE, ") +
           NroItem(agrupados) +
           QStringLiteral(
               " AS NROITEM, O.DTORC AS DTCOTACAO, E.DISC1 AS DSCITEM, PL.VAMED1 AS VLITEM, "
               "U.NIVRA_COD AS UNIDADE, SUM(I.QTD) AS QUANTIDADE FROM ") +
           CadeiaVencedora() +
           QStringLiteral(
               "LEFT JOIN CADEST E ON E.CADPRO = PL.CADPRO "
               "LEFT JOIN CADUNIMEDIDA U ON U.SIGLA = E.UNID1 "
               "INNER JOIN CADORC O ON O.NUMLIC = L.NUMLIC "
               "INNER JOIN ICADORC I ON I.NUMORC = O.NUMORC AND I.ITEM = PL.ITEMORC "
               "INNER JOIN VCADORC VC ON VC.NUMORC = I.NUMORC AND VC.ITEM = I.ITEM "
               "WHERE F.NUMLIC = ") +
           numlic + QStringLiteral(" AND ") + CondicaoVencedora() + QStringLiteral(" AND ") +
           CondicaoLicitacoesDoMes(c.kit) +
           QStringLiteral(
               " AND VC.GANHOU = VC.CODIF "
               "GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
}

QString registro10Abl(GeraOrdax& k, ds::ClientDataset& q) {
    // Fields with no source column are still written at full width, because a reader finds fields
    // by position. The line comes to 1034 characters, the same as the trailer (1026 + 8), so any
    // change of width must be balanced elsewhere in the line.
    return QStringLiteral("10") + ChaveLicitacao(k, q) + k.Ret(N, texto(q, "CODMODALIDADELICITACAO"), 1) +
           k.Ret(N, texto(q, "NROMODALIDADE"), 10) + k.Ret(N, texto(q, "NATUREZAPROCEDIMENTO"), 1) +
           data(k, q, "DTABERTURA") + data(k, q, "DTABERTURA") + data(k, q, "DTPUBLICACAOEDITALDO") +
           data(k, q, "DTRECEBIMENTODOC") + k.Ret(N, QString(), 1) + k.Ret(N, texto(q, "NATUREZAOBJETO"), 1) +
           k.Ret(S, texto(q, "OBJETO"), 500) + k.Ret(N, QString(), 1) +
           k.Ret(N, texto(q, "NROCONVIDADO"), 3) + k.Ret(S, QString(), 250) +
           k.Ret(N, texto(q, "UNIDADEMEDIDAPRAZOEXECUCAO"), 1) + k.Ret(N, texto(q, "PRAZOEXECUCAO"), 4) +
           k.Ret(S, texto(q, "FORMAPAGAMENTO"), 100) + k.Ret(S, QString(), 100) +
           k.Ret(N, QStringLiteral("2"), 1) + numeroLinha(k);
}

// Records 11 and 12 of one item row.
void gravaItemAbl(GeraOrdax& k, ds::ClientDataset& item) {
    // Both records repeat the same key, description and price, so these are formatted once.
    const QString chaveItem =
        ChaveLicitacao(k, item) + k.Ret(N, texto(item, "NROLOTE"), 4) + k.Ret(N, texto(item, "NROITEM"), 4);
    const QString descricao = k.Ret(S, texto(item, "DSCITEM"), 250);
    const QString valor = k.Ret(V, campo(item, "VLITEM").asDecimal(), 13);
    k.Grava_Linha(QStringLiteral("11") + chaveItem + data(k, item, "DTCOTACAO") + descricao + valor +
                  k.Ret(V, campo(item, "QUANTIDADE").asDecimal(), 13) + k.Ret(N, texto(item, "UNIDADE"), 2) +
                  k.Ret(V, db::Decimal(), 13) + k.Ret(S, QString(), 699) + numeroLinha(k));
    // The filler is 735 here against 699 in record 11, making up for the date, quantity, unit and
    // last amount that this record lacks: 8 + 13 + 2 + 13 = 36. Both lines are thus 1034
    // characters long. The line number is read again, after record 11 has been written.
    k.Grava_Linha(QStringLiteral("12") + chaveItem + descricao + valor + k.Ret(S, QString(), 735) +
                  numeroLinha(k));
}

// ---- RPL, HBL, PRL, DMR

// The member's role code in the committee.
QString codAtribuicao(const QString& cargo) {
    // The code is the position in this list plus one, so Leiloeiro is 1 and Pregoeiro is 6.
    // Reordering the list changes the exported codes, and a new entry also needs the loop limit
    // raised. The comparison is exact, capitals included; a role not found here is exported as 2,
    // the same as Membro.
    static const char* const cargos[] = {"Leiloeiro",          "Membro",   "Presidente", "Secretario",
                                         "Servidor Designado", "Pregoeiro"};
    for (int i = 0; i < 6; ++i)
        if (cargo == QLatin1String(cargos[i])) return QString::number(i + 1);
    return QStringLiteral("2");
}

// Any other letter, and a blank one, falls through to 4.
QString tipoParecer(const QString& parecer) {
    if (parecer == QLatin1String("T")) return QStringLiteral("1");
    if (parecer == QLatin1String("E")) return QStringLiteral("2");
    if (parecer == QLatin1String("J")) return QStringLiteral("3");
    return QStringLiteral("4");
}

// The bids of the month with a winning proposal, with their process, as the FROM of RPL, HBL and
// PRL followed by `juncoes`.
QString deLicitacoesSelecionadas(const ContextoGeracao& c, const QString& juncoes) {
    // The text in juncoes lands between FROM and WHERE, so it may hold only joins and must end in
    // a space. The bids are filtered with IN rather than joined, so a bid with several winning
    // items does not repeat its members, bidders or opinions. The result ends inside the WHERE
    // clause, which lets PRL append a further AND.
    return QStringLiteral("FROM CADLICITACAO CL INNER JOIN CADLIC L ON L.NUMLIC = CL.NUMLIC ") + juncoes +
           QStringLiteral("WHERE L.NUMLIC IN (") + LicitacoesSelecionadas(c.kit) + QStringLiteral(") ");
}

// Opens the one query of a single-record file and writes a line per row.
template <typename Linha>
void gravaRegistros(ContextoGeracao& c, const QString& caption, const QString& sql, int tambranco99,
                    Linha linha) {
    // The file must already be open through AbreArquivo, and it is closed here, so callers do
    // nothing afterwards. A query without rows leaves just the trailer.
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.RegistroAtual = caption;
    k.Abre_Registro(sql, q);
    while (!q.eof()) {
        // The line is built from the current row before Proximo_Registro runs. That call is the
        // only step in the loop that moves on to the next row; without it the loop would not end.
        k.Grava_Linha(linha(k, q));
        k.Proximo_Registro();
    }
    q.close();
    k.Fechar_Arquivo(tambranco99);
}

// Columns NUMt, EMIt and FIMt of the bidder's first certificate of court type t.
QString colunasCertidao(const char* tipo) {
    // The three subqueries share the same filter and sort order, so number, issue date and end
    // date come from the same certificate, the one with the lowest number. Type 01 yields the
    // columns NUM01, EMI01 and FIM01; a bidder without that certificate gets NULL in all three.
    // The list ends in a comma, so another column must follow.
    static const char* const colunas[][2] = {{"DOCNUMCRC", "NUM"}, {"DATAEMICRC", "EMI"}, {"DATAFIM", "FIM"}};
    QString sql;
    for (const auto& [coluna, nome] : colunas)
        sql += QStringLiteral(
                   "(SELECT FIRST 1 X.%1 FROM DESFORCRC X WHERE X.CODIF = D.CODIF AND "
                   "X.TIPOCERT_TCE = '%2' ORDER BY X.DOCNUMCRC) AS %3%2, ")
                   .arg(QLatin1String(coluna), QLatin1String(tipo), QLatin1String(nome));
    return sql;
}

}  // namespace

void Gera_ABL(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    if (!AbreArquivo(c, QStringLiteral("ABL"), 1026)) return;
    // Has to come before the bid query is opened, because it opens and closes CdsAux itself.
    const bool agrupados = Itens_Agrupados(c);
    ds::ClientDataset& q = c.dm.CdsAux;
    // Items need a second dataset, since the bid query stays open in CdsAux while its items are
    // read.
    ds::ClientDataset& itens = c.dm.CdsAux2;
    k.RegistroAtual = kRegistro10Abl;
    k.Abre_Registro(sqlLicitacoesAbl(c), q);
    while (!q.eof()) {
        // Set again for each bid because the item loop below leaves the caption of record 11
        // behind.
        k.RegistroAtual = kRegistro10Abl;
        const QString processo = texto(q, "NROPROCESSOLICITATORIO");
        // A missing publication date only produces a log entry; the bid is exported all the same.
        // The entry is made before the record is written, while SequenciaLinha still has the value
        // used for that record's line number.
        if (campo(q, "DTPUBLICACAOEDITALDO").isNull())
            k.Log(QStringLiteral("ABL"), QStringLiteral("dtPublicacaoEditalDO"),
                  QStringLiteral("Licitação: ") + processo +
                      QStringLiteral(" - Data de publicação do edital no Diário Oficial em branco"),
                  QStringLiteral("Incluir dado da Licitacao: ") + processo +
                      QStringLiteral(" em Configurações > Publicações Lic. "),
                  k.SequenciaLinha);
        k.Grava_Linha(registro10Abl(k, q));

        // Runs once per bid, after its record 10, so records 11 and 12 follow the bid they belong
        // to. A bid whose items have no winning quotation keeps its record 10 with nothing beneath
        // it.
        k.Abre_Registro(sqlItensAbl(c, agrupados, QString::number(campo(q, "NUMLIC").asLargeInt())), itens);
        while (!itens.eof()) {
            k.RegistroAtual = kRegistro11Abl;
            gravaItemAbl(k, itens);
            // Items advance with next() and move only the partial progress; Proximo_Registro below
            // is kept for the bids.
            itens.next();
            k.view().avancaProgressoParcial();
            k.view().processaEventos();
        }
        itens.close();
        k.Proximo_Registro();
    }
    q.close();
    k.Fechar_Arquivo(1026);
}

void Gera_RPL(ContextoGeracao& c) {
    if (!AbreArquivo(c, QStringLiteral("RPL"), 389)) return;
    // Gives one line per member of each committee linked to the bid, so a person sitting on two
    // committees of one bid appears twice. CODCOMISS and CPF in the sort keep the order of lines
    // stable between runs.
    const QString sql =
        QStringLiteral("SELECT ") + colunasChave(c) +
        QStringLiteral(
            "C.TIPO AS TIPOCOMISSAO, M.CARGO, M.CPF, C.PORTARIA, C.DATA AS DATAATONOMEACAO, "
            "M.NOME, ") +
        ColunasEnderecoEntidade(c.kit) + QStringLiteral("L.NUMLIC ") +
        deLicitacoesSelecionadas(c, QStringLiteral("INNER JOIN LICITCOMISS LC ON LC.NUMLIC = L.NUMLIC "
                                                   "INNER JOIN COMISSAO C ON C.CODCOMISS = LC.CODCOMISS "
                                                   "INNER JOIN MEMBROS M ON M.CODCOMISS = C.CODCOMISS ")) +
        QStringLiteral("ORDER BY 3, 4, L.NUMLIC, C.CODCOMISS, M.CPF");
    // The court's layout gives this record 393 characters, four fewer than its trailer.
    gravaRegistros(
        c,
        QStringLiteral(
            "20 – Detalhamento da composição da comissão de licitação / Pregoeiro - Equipe de Apoio"),
        sql, 389, [](GeraOrdax& k, ds::ClientDataset& q) -> QString {
            // TIPOCOMISSAO 'E' is exported as 1 and anything else, blank included, as 2.
            return QStringLiteral("20") + ChaveLicitacao(k, q) +
                   k.Ret(N,
                         texto(q, "TIPOCOMISSAO") == QLatin1String("E") ? QStringLiteral("1")
                                                                        : QStringLiteral("2"),
                         1) +
                   k.Ret(N, codAtribuicao(texto(q, "CARGO")), 1) + k.Ret(N, SoNumeros(texto(q, "CPF")), 14) +
                   k.Ret(N, QStringLiteral("1"), 1) + k.Ret(N, texto(q, "PORTARIA"), 1) +
                   data(k, q, "DATAATONOMEACAO") + k.Ret(DSBarra, QString(), 8) +
                   k.Ret(DSBarra, QString(), 8) + k.Ret(S, texto(q, "NOME"), 80) + k.Ret(S, QString(), 50) +
                   k.Ret(N, QString(), 1) + enderecoEntidade(k, q, false) + k.Ret(S, QString(), 2) +
                   numeroLinha(k);
        });
}

void Gera_HBL(ContextoGeracao& c) {
    if (!AbreArquivo(c, QStringLiteral("HBL"), 903)) return;
    QString certidoes;
    // Five types with three columns each add 15 columns to the query. The lambdas below find them
    // by joining prefix and type, as in NUM01, so a type read there must also be in this list.
    for (const char* tipo : {"01", "02", "03", "04", "05"}) certidoes += colunasCertidao(tipo);
    // Lists the bidders recorded in PROLIC, not just the winners; winning items decide only which
    // bids are included.
    const QString sql =
        QStringLiteral("SELECT ") + colunasChave(c) + TipoDocumento(QStringLiteral("D")) +
        QStringLiteral(" AS TIPODOCUMENTO, ") + NroDocumento(QStringLiteral("D")) +
        QStringLiteral(" AS NRODOCUMENTO, D.NOME, ") + certidoes +
        QStringLiteral("D.INEST, D.UF, L.NUMLIC ") +
        deLicitacoesSelecionadas(c, QStringLiteral("INNER JOIN PROLIC R ON R.NUMLIC = L.NUMLIC "
                                                   "INNER JOIN DESFOR D ON D.CODIF = R.CODIF ")) +
        QStringLiteral("ORDER BY 3, 4, L.NUMLIC, R.CODIF");
    // The court's layout gives this record 909 characters, two fewer than its trailer.
    gravaRegistros(
        c, QStringLiteral("10 – Detalhamento dos participantes habilitados para a Licitação"), sql, 903,
        [](GeraOrdax& k, ds::ClientDataset& q) -> QString {
            // Certificates give number, issue and validity; registrations (types 05 and 04) their
            // date, then their number.
            auto certidao = [&](const QString& t) -> QString {
                return k.Ret(N, texto(q, QStringLiteral("NUM") + t), 15) +
                       data(k, q, QStringLiteral("EMI") + t) + data(k, q, QStringLiteral("FIM") + t);
            };
            auto registro = [&](const QString& t) -> QString {
                return data(k, q, QStringLiteral("EMI") + t) +
                       k.Ret(N, texto(q, QStringLiteral("NUM") + t), 15);
            };
            return QStringLiteral("10") + ChaveLicitacao(k, q) + k.Ret(N, texto(q, "TIPODOCUMENTO"), 1) +
                   k.Ret(N, SoNumeros(texto(q, "NRODOCUMENTO")), 14) + k.Ret(S, texto(q, "NOME"), 100) +
                   k.Ret(S, QString(), 500) + k.Ret(S, QStringLiteral("0"), 100) +
                   registro(QStringLiteral("05")) + registro(QStringLiteral("04")) +
                   k.Ret(N, texto(q, "INEST"), 15) + k.Ret(S, texto(q, "UF"), 2) +
                   certidao(QStringLiteral("01")) + certidao(QStringLiteral("02")) +
                   certidao(QStringLiteral("03")) + k.Ret(DSBarra, QString(), 8) +
                   k.Ret(N, QStringLiteral("2"), 1) + k.Ret(N, QStringLiteral("2"), 1) + numeroLinha(k);
        });
}

void Gera_PRL(ContextoGeracao& c) {
    if (!AbreArquivo(c, QStringLiteral("PRL"), 330)) return;
    // Only opinions whose PARECERRESPTPDOC is 'C' are exported. That condition continues the WHERE
    // clause left open by deLicitacoesSelecionadas.
    const QString sql =
        QStringLiteral("SELECT ") + colunasChave(c) +
        QStringLiteral("PR.PARECERDT, PR.PARECER, PR.PARECERRESPDOC, PR.PARECERRESP, ") +
        ColunasEnderecoEntidade(c.kit) + QStringLiteral("L.NUMLIC ") +
        deLicitacoesSelecionadas(c, QStringLiteral("INNER JOIN PARECERLIC PR ON PR.NUMLIC = L.NUMLIC ")) +
        QStringLiteral(
            "AND PR.PARECERRESPTPDOC = 'C' ORDER BY 3, 4, L.NUMLIC, PR.PARECERDT, PR.PARECERRESPDOC");
    gravaRegistros(c, QStringLiteral("10 – Detalhamento do(s) Parecer(es) da Licitação"), sql, 330,
                   [](GeraOrdax& k, ds::ClientDataset& q) -> QString {
                       return QStringLiteral("10") + ChaveLicitacao(k, q) + data(k, q, "PARECERDT") +
                              k.Ret(N, tipoParecer(texto(q, "PARECER")), 1) +
                              k.Ret(N, SoNumeros(texto(q, "PARECERRESPDOC")), 11) +
                              k.Ret(S, texto(q, "PARECERRESP"), 100) + enderecoEntidade(k, q, true) +
                              numeroLinha(k);
                   });
}

void Gera_DMR(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    if (!AbreArquivo(c, QStringLiteral("DMR"), 27)) return;
    // Decrees are not tied to a bid, so neither the bid key nor the rule for bids of the month
    // applies. Year and month of issue are joined as text, March 2024 giving 202403, and compared
    // with AnoExercicio + MesReferencia; MesReferencia therefore needs its leading zero, or
    // nothing before October would match.
    const QString sql =
        QStringLiteral("SELECT ") + TextoSql(c.opcoes.orgao) +
        QStringLiteral(
            " AS CODORGAO, D.TIPO, D.NUMERO, D.DATAEMISSAO, D.DATAPUBLICACAO "
            "FROM CADDECRETOPREGAO D WHERE D.EMPRESA = ") +
        TextoSql(k.EmpresaGeracao) +
        QStringLiteral(
            " AND Extract(Year from D.DataEmissao) || Lpad(Extract(month from D.DataEmissao), 2, "
            "'0') = ") +
        TextoSql(k.AnoExercicio + k.MesReferencia) + QStringLiteral(" ORDER BY D.TIPO, D.NUMERO");
    gravaRegistros(c, QStringLiteral("10 – Dados do Decreto"), sql, 27,
                   [](GeraOrdax& k, ds::ClientDataset& q) -> QString {
                       return QStringLiteral("10") + k.Ret(N, texto(q, "CODORGAO"), 2) +
                              k.Ret(N, texto(q, "TIPO"), 1) + k.Ret(N, texto(q, "NUMERO"), 8) +
                              data(k, q, "DATAEMISSAO") + data(k, q, "DATAPUBLICACAO") + numeroLinha(k);
                   });
}
