/*
 * Writes the month's OPS text file of payment orders and builds the SQL it shares through the ops
 * namespace. Gera_OPS runs one EscritorOps, which first loads what is needed for the whole month
 * (cash total, cheque totals, annulled orders, retentions) and then walks the main query. For each
 * row ordemPagamento fills the row members, writes the record 10 and calls the methods for records
 * 11, 12 with 13, and 14, which depend on those members. The queries borrow the CdsAux datasets of
 * the shared data module, so which one is open at a given moment matters: CdsAux and CdsAux5 stay
 * in use during the whole walk.
 */
#include "export/writers/ordem_pagamento.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/check_digits.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

using namespace escrita;

// Double quote put around the values named in log messages.
const QChar DQ = u'"';

}  // namespace

namespace ops {

// The fragments from here on are glued together as plain text, so each begins and ends with a
// blank. They agree on fixed aliases: A the payment entry, o the order, E the commitment, C the
// instalment, B the budget item, D the entity, G the creditor, F or H the account. A fragment that
// names another alias, as kJuntaFicha names E, has to come after the one that introduces it.
const QString kDe = QStringLiteral(" FROM RATEIO_PAGAMENTO A ");
const QString kJuntaOrdem = QStringLiteral(" inner join ordpag o on o.ordpg = a.ordpg ");
const QString kJuntaEmpenho = QStringLiteral(" INNER JOIN despes E ON E.pkemp = A.pkemp ");
const QString kJuntaParcela =
    QStringLiteral(" INNER JOIN DESSUB C ON C.PKEMP = A.PKEMP AND C.NUMSUB = A.NUMSUB ");
const QString kJuntaFicha = QStringLiteral(" INNER JOIN DESDIS B ON B.ficha = E.ficha ");
const QString kJuntaEntidade = QStringLiteral(" INNER JOIN TABEMPRESA D ON D.empresa = a.empresa ");
const QString kJuntaCredor = QStringLiteral(" INNER JOIN desfor G ON G.codif = E.codif ");
// The same table under two aliases. F serves the queries that just test the account; H serves the
// movement queries, because kTipoDocumento and kNrDocumento read H.CLASSPI.
const QString kJuntaContaF = QStringLiteral(" INNER JOIN DESCON F ON F.CONTA = A.CONTA ");
const QString kJuntaContaH = QStringLiteral(" INNER JOIN DESCON h ON h.CONTA = A.CONTA ");

// A bank account as the records 12 name it, for the bank-balance register.
struct ContaRegistro {
    QString banco, agencia, conta, digito, tipo;
};

// The null test is needed because in SQL a comparison with null is not true: without it an entry
// with no cheque number would drop out together with the discounts.
const QString kSemDesconto = QStringLiteral(" AND (A.CHEQN <> 'DESCONTO' OR A.CHEQN IS NULL) ");
const QString kSemDescontoMov = QStringLiteral(" and (a.cheqn <> 'DESCONTO' or a.cheqn is null) ");

// The kind conditions test the budget item under alias B, so they fit the payment queries. The
// retention queries give B to another table and take their conditions from CondicaoRetencoes
// instead.
const QString kCondicaoOR = QStringLiteral(" AND B.EXTRA = 'N' ");
const QString kCondicaoRE = QStringLiteral(" AND B.BALCO LIKE '3211%' ");
const QString kCondicaoEX = QStringLiteral(" AND (B.BALCO NOT LIKE '3211%' AND B.EXTRA = 'S') ");
const QString kCondicaoEXMov = QStringLiteral(" AND (B.BALCO not LIKE '3211%' and b.extra = 'S') ");

// The first matching WHEN wins, so the account class goes before the form of payment: an entry
// with TIPODOCFINAN '2' gives '01' on an ordinary account but '05' on one of class '3'. The text
// ends in a comma and has to be followed by another column.
const QString kTipoDocumento = QStringLiteral(
    " CASE WHEN H.CLASSPI = '3' THEN '05' "
    " WHEN A.TIPODOCFINAN = '1' THEN '99' "
    " WHEN A.TIPODOCFINAN = '2' THEN '01' "
    " WHEN A.TIPODOCFINAN = '3' THEN '99' "
    " WHEN A.TIPODOCFINAN = '4' THEN '99' "
    " WHEN A.TIPODOCFINAN = '5' THEN '03' "
    " WHEN A.TIPODOCFINAN = '6' THEN '02' "
    " ELSE '99' END AS TIPODOCUMENTO, ");
// Cash: "A;" and fifteen nines; no cheque number, or one beginning with a letter: "B;" and the
// entry's ID; otherwise "C;" and the cheque number.
const QString kNrDocumento = QStringLiteral(
    " CASE WHEN H.CLASSPI = '3' THEN 'A;999999999999999' "
    " WHEN (A.CHEQN = '') or (A.CHEQN = '0') THEN 'B;'||A.ID "
    " WHEN SUBSTRING(UPPER(A.CHEQN) FROM 1 FOR 1) BETWEEN 'A' AND 'Z' THEN 'B;'||A.ID "
    " else 'C;'||A.CHEQN END AS NRDOCUMENTO, ");

// Reads TE and E as kDeRetencoes defines them, where E is recdis and not the commitment. The type
// and subtype pair is tried first, so type 1 with subtype 2 gives '04'. TE comes from a left join:
// when it is null those tests fail and the COD_MS codes decide, with '99' for the rest.
const QString kTipoRetencao = QStringLiteral(
    " CASE WHEN TE.CODTIPO = 1 AND TE.CODSUBTIPO = 1 THEN '01' "
    " WHEN TE.CODTIPO = 1 AND TE.CODSUBTIPO = 2 THEN '04' "
    " WHEN TE.CODTIPO = 1 AND TE.CODSUBTIPO = 3 THEN '02' "
    " WHEN TE.CODTIPO = 1 AND TE.CODSUBTIPO = 4 THEN '03' "
    " WHEN E.COD_MS = '11130501' THEN '03' "
    " WHEN E.COD_MS = '11120431' THEN '02' "
    " WHEN E.COD_MS = '11120434' THEN '02' "
    " ELSE '99' END AS tiporetencao, ");

// Goes from the discount to its instalment and from there to the order i, whose dtpag gives the
// month. The aliases differ from those of the payment queries: here b is the instalment, c the
// commitment and d the budget item. The left joins keep a discount whose revenue has no
// extra-budget entry, type or revenue code.
const QString kDeRetencoes = QStringLiteral(
    " FROM descsub a inner join subord b on b.pkemp = a.pkemp and b.numsub = a.numsub "
    " INNER JOIN despes c ON c.pkemp = a.pkemp "
    " INNER JOIN desdis d ON d.ficha = c.ficha "
    " INNER JOIN recdis e ON e.ficha = a.ficha "
    " LEFT JOIN extra f ON (f.extra = e.ficha_extra) "
    " left join TIPO_EXTRA TE ON TE.CODIGO = F.COD_TIPOEXTRA "
    " LEFT JOIN rectab g ON g.codre = e.codre "
    " INNER JOIN TABEMPRESA H ON H.empresa = d.empresa "
    " inner join ordpag i on i.ordpg = b.ordpg ");

}  // namespace ops

using namespace ops;

namespace {

// Lives for one generation. Its members hold the SQL conditions of the run, the data read once for
// the month and the state of the current row, so the record methods take few arguments but depend
// on ordemPagamento having run for that row.
class EscritorOps {
  public:
    explicit EscritorOps(ContextoGeracao& c) : c_(c), k_(c.kit), dm_(c.dm) {}

    // The order of steps matters: the conditions have to exist before the reads that embed them,
    // and the month's reads have to be finished before the walk, whose methods look up their
    // results.
    void executa() {
        k_.NomeArquivo = QStringLiteral("OPS") + k_.MesAno;
        // Goes into the main query alone. The cash and cheque totals ignore it, so a run limited
        // to some commitments still shows the amounts of the whole month's documents.
        filtro_ = FiltroNumeros(c_.opcoes.edit1, QStringLiteral("E.nempg"));
        if (!k_.Criar_Arquivo()) return;

        // Carries the WHERE keyword, so it has to come first among the conditions; those added
        // after it begin with AND.
        mes_ = QStringLiteral(" WHERE EXTRACT(MONTH FROM A.DtLan) = ") + TextoSql(k_.MesReferencia);
        entidade_ = QStringLiteral(" AND B.EMPRESA = ") + TextoSql(k_.EmpresaGeracao);

        // CdsAux3 and CdsAux6, which these reads borrow, are used again by the methods called for
        // each row. The results are therefore copied into members, except those of
        // carregaOpsAnuladas, which stay in CdsAux5.
        totalCaixa_ = totalCaixa();
        confereCheques();
        carregaOpsAnuladas();
        carregaRetencoes();
        carregaCheques();

        // This cursor stays open until the last order is written, so a method called inside the
        // loop must not reuse CdsAux. Those of this class work on CdsAux2, CdsAux3 and CdsAux6 and
        // search CdsAux5.
        ds::ClientDataset& q = dm_.CdsAux;
        k_.RegistroAtual = QStringLiteral("10 - Detalhamento das Ordens de Pagamento");
        k_.Abre_Registro(consultaPrincipal(), q);
        while (!q.eof()) {
            ordemPagamento(q);
            k_.Proximo_Registro();
        }
        q.close();
        // Drops the order index that findKey needed, so that the next user of this shared dataset
        // does not inherit it.
        dm_.CdsAux5.setIndexFieldNames(QString());
        k_.Fechar_Arquivo(420);
    }

  private:
    // Joins of the queries that read the payment, its instalment, commitment, budget item,
    // entity and account.
    QString juntasMes(const QString& juntaConta) const {
        // Ends with the month and entity conditions, so callers append further conditions
        // beginning with AND. The joins are inner joins: a payment lacking its order, instalment,
        // commitment, item, entity or account yields no row.
        return kDe + kJuntaOrdem + kJuntaEmpenho + kJuntaParcela + kJuntaFicha + kJuntaEntidade + juntaConta +
               mes_ + entidade_;
    }

    // The month's cash payments of the entity: the document amount of every cash movement.
    db::Decimal totalCaixa() {
        // The total is kept in totalCaixa_ because movimentos needs it for each cash movement,
        // while the query has to run just once.
        ds::ClientDataset& aux = dm_.CdsAux6;
        aux.close();
        aux.setCommandText(QStringLiteral("SELECT CAST(SUM(A.Valor) AS NUMERIC(14,2)) AS VLDOCUMENTO ") +
                           juntasMes(kJuntaContaF) + QStringLiteral(" AND A.valor > 0 and F.CLASSPI = '3' ") +
                           kSemDesconto);
        aux.open();
        const db::Decimal total = aux.isEmpty() ? db::Decimal() : valor(aux, "VLDOCUMENTO");
        aux.close();
        return total;
    }

    // Cheque payments whose number holds no digit; reported only beside the developer marker.
    void confereCheques() {
        ds::ClientDataset& aux = dm_.CdsAux6;
        aux.close();
        aux.setCommandText(QStringLiteral("SELECT distinct a.ORDPG as Pagamento, a.CHEQN as NumeroPag ") +
                           juntasMes(kJuntaContaF) +
                           QStringLiteral(" AND A.valor > 0 and A.TIPODOCFINAN = '2' ") + kSemDesconto +
                           QStringLiteral(" AND (select * from pega_numero(A.CHEQN)) = '' "));
        aux.open();
        // Looked up once before the loop, since the answer serves all rows; without the marker the
        // rows are walked and nothing is logged.
        const bool marcador =
            QFile::exists(QDir(c_.registros.PastaPrograma).filePath(QStringLiteral("teste.crc")));
        for (aux.first(); !aux.eof(); aux.next()) {
            if (!marcador) continue;
            k_.LogAdvertencia = true;
            k_.Log(
                k_.ArquivoTXT, QStringLiteral("Numero de Documento do Pagamento"),
                QStringLiteral("A Ordem de Pagamento ") + DQ + campo(aux, "PAGAMENTO") + DQ +
                    QStringLiteral(" esta com o Numero do Documento inválido (") + DQ +
                    campo(aux, "NUMEROPAG") + DQ + QStringLiteral(") para Tipo de Documento ") + DQ +
                    QStringLiteral("CHEQUE") + DQ +
                    QStringLiteral(". (Só pode conter numeros). O arquivo poderá ser validado, porem se der "
                                   "erros de ordem de pagamento, reveja estes pagamentos."),
                QStringLiteral("Contas > Ordem de Pagamento > Campo Numero do Documento"), k_.SequenciaLinha);
        }
        aux.close();
    }

    // OPs paying an instalment of this year's commitments that was annulled in a later month.
    void carregaOpsAnuladas() {
        ds::ClientDataset& aux = dm_.CdsAux5;
        aux.close();
        // Removes an index left by an earlier use before the columns change; the one on Ordpg can
        // be set after the new data is open.
        aux.setIndexFieldNames(QString());
        // In the inner query bb is the row that annuls b, tied to it by numsuba. An instalment
        // dated March and annulled in May qualifies because 3 < 5; one annulled in March does not.
        // The inner alias b hides the outer B, so the entity condition, which means the budget
        // item, has to stay outside the EXISTS.
        aux.setCommandText(
            QStringLiteral("SELECT DISTINCT A.Ordpg ") + kDe + kJuntaEmpenho + kJuntaFicha + mes_ +
            entidade_ +
            QStringLiteral(" AND EXTRACT(YEAR FROM E.datae) = (SELECT CADCLI.mexer FROM cadcli) "
                           " AND EXISTS (SELECT 1 FROM DESSUB b INNER JOIN DESSUB bb "
                           " ON bb.pkemp = b.pkemp and bb.numsuba = b.numsub "
                           " WHERE b.pkemp = A.pkemp AND b.numsub = A.numsub AND b.vadem > 0 "
                           " AND extract(month from b.dtpag) < extract(month from bb.dtpag)) "));
        aux.open();
        // findKey searches by the current index, so ordemPagamento depends on this line and on the
        // dataset staying open.
        aux.setIndexFieldNames(QStringLiteral("Ordpg"));
    }

    // Each part of the union gets the full set of conditions, WHERE included. Discounts are not
    // excluded here, so an order made up of discounts alone still gets its record 10; movimentos
    // then handles its lack of money movements. Entries that are zero or negative are left out of
    // VALOROP.
    QString consultaPrincipal() const {
        const QString filtros = mes_ + filtro_ + entidade_;
        return ConsultaOrdens(
            c_, QStringLiteral("2013"),
            filtros + QStringLiteral(" AND CAST(A.valor AS NUMERIC(14,2)) > 0 ") + kCondicaoOR,
            filtros + QStringLiteral(" AND CAST(A.valor AS NUMERIC(14,2)) > 0 ") + kCondicaoRE,
            filtros + QStringLiteral(" AND A.valor > 0 ") + kCondicaoEX);
    }

    void logErro(const QString& arquivo, const QString& descricao, const QString& resolver) {
        k_.Log(k_.ArquivoTXT, arquivo, descricao, resolver, k_.SequenciaLinha);
    }

    // Reports problems without stopping the record: the line is written whatever is found here. It
    // reads the row directly because the row members are not yet filled when it runs.
    void checaOrdem(ds::ClientDataset& q) {
        const QString resolverTesoureiro = QStringLiteral(
            "Contas > Cadastros Auxiliares > Entidades Contábeis > Aba Cargos da Entidade > Campo "
            "Tesoureiro");
        if (EstaVazio(campo(q, "CODORGAO"))) comum::logOrgaoVazio(k_, k_.SequenciaLinha);
        if (EstaVazio(campo(q, "CPFRESPOP")))
            logErro(QStringLiteral("CPF do Responsavel (Tesoureiro)"),
                    QStringLiteral("O CPF do Tesoureiro não foi informado."), resolverTesoureiro);
        if (EstaVazio(campo(q, "NOMERESPOP")))
            logErro(QStringLiteral("Nome do Responsavel (Tesoureiro)"),
                    QStringLiteral("O Nome do Tesoureiro não foi informado."), resolverTesoureiro);
        const QString elemento = campo(q, "ELEMENTODESPESA");
        // The EX part of the main query supplies constant zeros for element, function and
        // subfunction. These three tests keep such placeholders away from the table checks.
        if (elemento != QLatin1String("000000")) comum::checaElemento(c_, elemento);
        const QString funcao = campo(q, "CODFUNCAO");
        if (funcao.trimmed() != QLatin1String("00")) comum::checaFuncao(c_, funcao);
        const QString subfuncao = campo(q, "CODSUBFUNCAO");
        if (subfuncao.trimmed() != QLatin1String("000")) comum::checaSubFuncao(c_, subfuncao);
    }

    // Chooses the check by the number of digits: fewer than 14 are tested as a CPF, 14 or more as
    // a CNPJ. An empty document gives just the message that it is missing. The messages name the
    // order, so nroOp_ has to be set before the call.
    void checaCredor(ds::ClientDataset& q) {
        const QString documento = campo(q, "CPFCNPJ");
        const QString resolver = QStringLiteral("Contas > Ordem de Pagamento");
        const QString ordem = QStringLiteral(" Nº da Ordem Pagto: ") + DQ + nroOp_ + DQ + u'.';
        if (EstaVazio(documento))
            logErro(QStringLiteral("CNPJ/CPF do Credor"),
                    QStringLiteral("O CNPJ/CPF do credor precisa ser informado.") + ordem, resolver);
        else if (RetiraEspacos(SoNumeros(documento)).size() < 14) {
            if (!controls::IsValidCpf(documento))
                logErro(QStringLiteral("CPF do Credor"),
                        QStringLiteral("O CNPJ/CPF do credor precisa ser válido.") + ordem, resolver);
        } else if (!controls::IsValidCnpj(documento))
            logErro(QStringLiteral("CNPJ do Credor"),
                    QStringLiteral("O CNPJ do credor precisa ser válido.") + ordem, resolver);
    }

    // Records 10 and what hangs from them, for the current row of the main query.
    void ordemPagamento(ds::ClientDataset& q) {
        checaOrdem(q);
        // From here the members describe the current order, and the record methods read them
        // instead of the row.
        tipo_ = campo(q, "TIPO");
        nroOp_ = campo(q, "NROOP");
        // Kept apart from empenho_: this is the commitment as the query returned it and serves as
        // the key of later queries, while empenho_ is what is printed, zero for kind 9.
        empenhoConsulta_ = campo(q, "NROEMPENHO");
        valorOp_ = valor(q, "VALOROP");
        tipoOp_ = campo(q, "TIPOOP");
        // For OR and RE this is the date of the commitment; for EX the query puts the payment date
        // here, so the printed field below is replaced by zeros.
        const QDate inscricao = data(q, "DTINSCRICAO");
        // Budget payments are of kind 2 whatever else is true of them (an instalment annulled later,
        // a commitment amount other than the payment, a commitment of an earlier month).
        if (tipo_ == QLatin1String("OR") &&
            (dm_.CdsAux5.findKey({nroOp_.toInt()}) || valor(q, "VADEM") != valorOp_ ||
             (inscricao.year() == k_.AnoExercicio.toInt() && inscricao.month() < k_.MesReferencia.toInt())))
            tipoOp_ = QStringLiteral("2");
        const QString inscricaoTexto = tipo_ == QLatin1String("EX")
                                           ? QStringLiteral("00000000")
                                           : inscricao.toString(QStringLiteral("ddMMyyyy"));
        // Line breaks go first because one inside the text would split the record into two lines
        // of the file. Trimming before the cut keeps leading blanks from using up the 200
        // characters.
        const QString especificacao = RetiraQuebraLinha(campo(q, "ESPECIFICACAOOP")).trimmed().left(200);

        // Kind 9 is identified by an extra-budget number and prints commitment zero; the other
        // kinds do the opposite. One of the two is therefore always the text "0".
        if (tipoOp_ != QLatin1String("9")) {
            empenho_ = empenhoConsulta_;
            extra_ = QStringLiteral("0");
        } else {
            empenho_ = QStringLiteral("0");
            // Starts as the commitment's own key, which the query returns for extra-budget items.
            // If ORDAX_MS_EXTRA has a row for it in category '1', the number of the first row
            // replaces it; otherwise the key itself is printed.
            extra_ = campo(q, "NREXTRAORCAMENTARIA");
            ds::ClientDataset& aux = dm_.CdsAux6;
            aux.close();
            aux.setCommandText(QStringLiteral("SELECT NUMEROPARA FROM ORDAX_MS_EXTRA WHERE EMPRESA = ") +
                               TextoSql(k_.EmpresaGeracao) +
                               QStringLiteral(" AND CATEGORIA = '1' AND NUMERODE = ") +
                               TextoSql(extra_.trimmed()));
            aux.open();
            if (!aux.isEmpty()) extra_ = campo(aux, "NUMEROPARA");
            aux.close();
        }
        checaCredor(q);
        // Uses the date and not the printed text, so the validity test also covers a null date. It
        // passes the commitment from the query, since empenho_ may already be zero.
        if (inscricao.isValid() && inscricao.year() < 2014)
            c_.validadores.Valida_Dotacao_2013(empenhoConsulta_);

        k_.RegistroAtual = QStringLiteral("10 - Detalhamento das Ordens de Pagamento (TIPO ") + tipo_ + u')';
        // The key that begins the records 10 to 14 of this order, after the two digits of the
        // record type. The widths add up to 58: 25 for the budget classification, 21 zeros, 6 for
        // the commitment and 6 for the order. It has to be built after empenho_ is decided, and a
        // change of width here shifts all five record types.
        prefixo_ = k_.Ret(N, campo(q, "CODPROGRAMA"), 4) + k_.Ret(N, campo(q, "CODORGAO"), 2) +
                   k_.Ret(N, campo(q, "CODUNIDADE"), 2) + k_.Ret(N, campo(q, "CODFUNCAO"), 2) +
                   k_.Ret(N, campo(q, "CODSUBFUNCAO"), 3) + k_.Ret(N, campo(q, "NATUREZAACAO"), 1) +
                   k_.Ret(N, campo(q, "NROPROJATIV"), 3) + k_.Ret(N, campo(q, "ELEMENTODESPESA"), 6) +
                   k_.Ret(N, campo(q, "SUBELEMENTO"), 2) + k_.Ret(N, QStringLiteral("0"), 21) +
                   k_.Ret(N, empenho_, 6) + k_.Ret(N, nroOp_, 6);
        // The date of the commitment goes through S because it is already eight characters of
        // text, zeros for EX; the issue date is a real date and goes through DSBarra. After the
        // type and the 58 of the key come 362 characters, 422 in all before the line number, the
        // width the other records reach with their fillers.
        k_.Grava_Linha(QStringLiteral("10") + prefixo_ + k_.Ret(N, tipoOp_, 1) +
                       k_.Ret(S, inscricaoTexto, 8) + k_.Ret(DSBarra, data(q, "DTEMISSAO"), 8) +
                       k_.Ret(V, valorOp_, 13) + k_.Ret(S, campo(q, "NOMECREDOR").trimmed().left(50), 50) +
                       k_.Ret(N, campo(q, "TIPOCREDOR"), 1) + k_.Ret(CPFSemPontos, campo(q, "CPFCNPJ"), 14) +
                       k_.Ret(S, especificacao, 200) + k_.Ret(CPFSemPontos, campo(q, "CPFRESPOP"), 11) +
                       k_.Ret(S, campo(q, "NOMERESPOP").trimmed().left(50), 50) + k_.Ret(N, extra_, 6) +
                       numeroLinha(k_));
        if (c_.opcoes.gerarPlanoConta)
            c_.registros.GravaLNC(QStringLiteral(" OrdPgSeq = ") + TextoSql(nroOp_), QStringLiteral("10"),
                                  QStringLiteral("60"));
        k_.UltimaLinha.clear();

        // Kind 9 has no commitment to liquidate, so it gets no record 11. The calls follow the
        // order of the record types, which keeps all the detail of an order below its own record
        // 10.
        if (tipoOp_ != QLatin1String("9")) liquidacoes();
        movimentos();
        retencoes();
    }

    // ---- records 11

    void registro11(const QString& numero, const QDate& dataLiquidacao, const db::Decimal& liquidado,
                    const db::Decimal& vinculado) {
        // The blank filler brings the line to the width of the record 10: 2 + 58 + 6 + 8 + 13 + 13
        // + 322 = 422 before the line number.
        k_.Grava_Linha(QStringLiteral("11") + prefixo_ + k_.Ret(N, numero, 6) +
                       k_.Ret(DSBarra, dataLiquidacao, 8) + k_.Ret(V, liquidado, 13) +
                       k_.Ret(V, vinculado, 13) + k_.Ret(S, QString(), 322) + numeroLinha(k_));
    }

    // Gives one record 11 per liquidation. For a carried-over commitment the list in
    // KAVRO_LIQRESTOS has precedence, and the row of the general query is used when that list is
    // empty.
    void liquidacoes() {
        const QString registro =
            QStringLiteral("11 - Detalhamento das Liquidações de Despesas (TIPO ") + tipo_ + u')';
        k_.RegistroAtual = registro;
        ds::ClientDataset& l = dm_.CdsAux2;
        // The two keys travel as named parameters, and the commitment is the one from the main
        // query.
        k_.Abre_Registro(ConsultaLiquidacoes(k_, tipo_, mes_ + entidade_), chaves(empenhoConsulta_), l);
        for (; !l.eof(); l.next()) {
            k_.RegistroAtual = registro;
            const db::Decimal liquidado = valor(l, "VLLIQUIDACAO");
            // Shortens a number longer than six digits to fit its field, logging an advertence.
            const QString numero = NumeroLiquidacao(k_, campo(l, "NUMLIQ"), nroOp_);
            const QDate dataLiquidacao = data(l, "DATALIQUIDA");
            // The order of the two tests matters: liquidacoesRestos writes records itself, so it
            // must not run for other kinds. A false result means that it wrote nothing and the row
            // at hand has to be written.
            if (campo(l, "TIPO") != QLatin1String("RE") || !liquidacoesRestos()) {
                registro11(numero, dataLiquidacao, liquidado, valor(l, "VLOPVINCULADOLIQUIDACAO"));
            }
        }
        l.close();
    }

    // The registered liquidations of a carried-over commitment, newest first, each linked to the
    // part of the OP's amount not yet spread. False when none is registered.
    bool liquidacoesRestos() {
        // Uses CdsAux6 because liquidacoes still has its own cursor open on CdsAux2.
        ds::ClientDataset& aux = dm_.CdsAux6;
        aux.close();
        aux.setCommandText(
            QStringLiteral("SELECT NumLiq, DataLiq, ValorLiq FROM KAVRO_LIQRESTOS WHERE NumEmp = ") +
            TextoSql(empenho_) + QStringLiteral(" AND NumOp = ") + TextoSql(nroOp_) +
            QStringLiteral(" ORDER BY DataLiq DESC"));
        aux.open();
        // Read before the walk and the close, as it is the answer given to the caller.
        const bool registradas = !aux.isEmpty();
        db::Decimal acumulado;
        for (aux.first(); !aux.eof(); aux.next()) {
            const db::Decimal liquidado = valor(aux, "VALORLIQ");
            // The share is first limited to the order's amount and then cut by what the running
            // total exceeds. For an order of 100 with liquidations of 60 and 70: the first links
            // 60; the second starts at 70, takes the total to 130 and loses the 30 in excess,
            // linking 40. The linked shares add up to 100, while the full 60 and 70 are still
            // printed as liquidated.
            db::Decimal vinculado = valorOp_ >= liquidado ? liquidado : valorOp_;
            acumulado += vinculado;
            if (acumulado > valorOp_) vinculado -= acumulado - valorOp_;
            registro11(campo(aux, "NUMLIQ"), data(aux, "DATALIQ"), liquidado, vinculado);
            // Once the order is covered, older liquidations are not written. If the list ends
            // before that, the shares simply add up to less than the order.
            if (acumulado >= valorOp_) break;
        }
        aux.close();
        return registradas;
    }

    // ---- records 12 and 13

    // The OP's entries of the movements (without the discount condition).
    QString condicaoMovimento(bool semMovimento) const {
        const QString ordem = QStringLiteral(" AND A.ORDPG = :ORDEM");
        const QString empenho = QStringLiteral(" AND A.NEMPG = :EMPENHO");
        const QString positivo = QStringLiteral(" AND A.valor > 0 ");
        // Budget orders take negative entries too, so an annulment reduces the linked amount; the
        // other two kinds keep just the positive entries.
        if (tipo_ == QLatin1String("OR")) return kCondicaoOR + ordem + empenho;
        if (tipo_ == QLatin1String("RE")) return positivo + kCondicaoRE + ordem + empenho;
        // For the zero-amount variant of an extra-budget order the commitment is not required, so
        // the accounts are found by order alone.
        return positivo + kCondicaoEXMov + ordem + (semMovimento ? QString() : empenho);
    }

    // Gives the rows of records 12 and 13: one per account, source, document and date. The text in
    // documento restricts the inner query that totals the document. For OR and RE it takes the
    // order's entries under any commitment, for EX those of this commitment.
    QString consultaMovimentos(bool semMovimento) const {
        const QString ordem = QStringLiteral(" AND A.ORDPG = :ORDEM");
        const QString positivo = QStringLiteral(" AND A.valor > 0 ");
        const QString movimento = condicaoMovimento(semMovimento);
        QString documento;
        if (tipo_ == QLatin1String("OR"))
            documento = ordem + kSemDescontoMov;
        else if (tipo_ == QLatin1String("RE"))
            documento = positivo + ordem + kSemDescontoMov;
        else
            documento = positivo + ordem + QStringLiteral(" AND A.NEMPG = :EMPENHO") + kSemDescontoMov;
        // The zero variant replaces both sums with constants and, further down, drops the
        // condition against discounts, which is what lets the accounts of an all-discount order
        // appear.
        const QString valores = semMovimento
                                    ? QStringLiteral(" 0 AS vlDocumento, 0 AS vlAssociado ")
                                    : QStringLiteral(" CAST(Sum((SELECT SUM(A.VALOR) AS VLDOCUMENTO ") + kDe +
                                          kJuntaEmpenho + kJuntaFicha + mes_ + entidade_ + documento +
                                          QStringLiteral(
                                              ")) AS NUMERIC(14,2)) As vlDocumento, "
                                              "CAST(SUM(A.Valor) AS NUMERIC(14,2)) AS vlAssociado ");
        // The grouping is by position: two columns here, those of Sql_Conta_Corrente, and four
        // more up to the issue date. Ten positions mean that Sql_Conta_Corrente has to supply four
        // columns; adding or removing one requires changing the list, here and in
        // consultaFontesRegistro.
        return QStringLiteral("SELECT ") + TextoSql(tipo_) + QStringLiteral(" AS TIPO, d.empresa, ") +
               c_.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
               QStringLiteral(" h.fongrupo||h.foncodigo||h.vingrupo AS FonteRecurso, ") + kTipoDocumento +
               kNrDocumento + QStringLiteral(" A.DTLAN AS DATAEMISSAO, ") + valores +
               juntasMes(kJuntaContaH) + movimento + (semMovimento ? QString() : kSemDescontoMov) +
               QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8,9,10");
    }

    // The whole cheque: every entry of the month with that cheque number, all of them for budget
    // OPs, the positive ones for the others. Read once for the month by cheque number.
    void carregaCheques() {
        chequesMes_.clear();
        ds::ClientDataset& aux = dm_.CdsAux3;
        k_.RegistroAtual = QStringLiteral("12 – Movimentação Financeira das Ordens de Pagamento");
        // Both totals come from one read: POSITIVO has no ELSE, so zero and negative entries
        // become null and SUM skips them. Entries without a cheque number are excluded, since
        // nothing could look them up.
        k_.Abre_Registro(QStringLiteral("SELECT A.CHEQN AS CHEQUE, SUM(A.VALOR) AS TOTAL, "
                                        "SUM(CASE WHEN A.valor > 0 THEN A.VALOR END) AS POSITIVO ") +
                             kDe + kJuntaEmpenho + kJuntaFicha + kJuntaContaH + mes_ + entidade_ +
                             kSemDescontoMov + QStringLiteral(" AND A.CHEQN IS NOT NULL GROUP BY A.CHEQN"),
                         aux);
        for (; !aux.eof(); aux.next()) {
            // Texts compare without their trailing blanks.
            auto& total = chequesMes_[ds::convert::withoutTrailingBlanks(campo(aux, "CHEQUE"))];
            // Adds instead of assigning because two cheque texts that differ in trailing blanks
            // fall on the same key.
            total.first += valor(aux, "TOTAL");
            total.second += valor(aux, "POSITIVO");
        }
        aux.close();
    }

    // A cheque with entries of 100 and -30 is worth 70 to a budget order and 100 to the others. A
    // number that is not in the month's read gives zero.
    db::Decimal totalCheque(const QString& cheque) {
        const auto achou = chequesMes_.constFind(ds::convert::withoutTrailingBlanks(cheque));
        if (achou == chequesMes_.constEnd()) return db::Decimal();
        return tipo_ == QLatin1String("OR") ? achou->first : achou->second;
    }

    // The OP's movements per account and per source of the account detail moved (the source that
    // the bank and extra-budget files give the same money), for the bank-balance register.
    QString consultaFontesRegistro() const {
        // Kept apart from consultaMovimentos because the source here is that of the account
        // detail, which may split one account's money among several sources. The left join keeps
        // entries without a detail; as joining text with a null gives null, a missing part of the
        // detail's source makes COALESCE take the account's source whole.
        return QStringLiteral("SELECT ") + c_.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
               QStringLiteral(
                   " COALESCE(L.fongrupo||L.foncodigo||L.vingrupo, "
                   "h.fongrupo||h.foncodigo||h.vingrupo) AS FonteRecurso, "
                   "CAST(SUM(A.Valor) AS NUMERIC(14,2)) AS vlAssociado ") +
               juntasMes(kJuntaContaH +
                         QStringLiteral(" LEFT JOIN DESCON_DETALHE L ON L.CONTAD = A.CONTAD ")) +
               condicaoMovimento(false) + kSemDescontoMov + QStringLiteral(" GROUP BY 1,2,3,4,5");
    }

    // Registers what left each account, under the source of the detail moved. `contas` gives,
    // by the query's account columns, the account as the records 12 name it.
    void registraSaidas(const std::map<QString, ContaRegistro>& contas) {
        // Runs after movimentos has closed its cursor and collected the accounts, and uses the
        // same conditions as the non-zero movement query, so both cover the same entries.
        ds::ClientDataset& f = dm_.CdsAux6;
        f.close();
        f.setCommandText(consultaFontesRegistro());
        f.params() = chaves(empenhoConsulta_);
        f.open();
        for (f.first(); !f.eof(); f.next()) {
            // The lookup goes by the raw columns of the query, while the register receives the
            // names printed in the records 12. An account absent from the map is skipped.
            const auto conta = contas.find(chaveConta(f));
            if (conta == contas.end()) continue;
            const ContaRegistro& p = conta->second;
            c_.registros.Soma_Fonte_Recurso(QString(), QString(), p.banco, p.agencia, p.conta, p.digito,
                                            p.tipo, campo(f, "FONTERECURSO"), QStringLiteral("SAI"),
                                            QStringLiteral("OPS"), valor(f, "VLASSOCIADO"));
        }
        f.close();
        // CdsAux6 also serves queries without parameters, so the values of this one must not stay
        // behind.
        f.params().clear();
    }

    // The values of the :ORDEM and :EMPENHO parameters of the OP's queries.
    QVariantMap chaves(const QString& empenho) const {
        // Takes the order from the current row, hence valid after ordemPagamento has set nroOp_.
        return {{QStringLiteral("ORDEM"), nroOp_}, {QStringLiteral("EMPENHO"), empenho}};
    }

    // The separator keeps neighbouring columns from running together: without it "1" with "23" and
    // "12" with "3" would give the same key.
    static QString chaveConta(ds::ClientDataset& d) {
        return campo(d, "BANCO") + u'|' + campo(d, "AGENCIA") + u'|' + campo(d, "CONTACORRENTE") + u'|' +
               campo(d, "TIPOCONTA");
    }

    // Writes the records 12 and 13 in pairs, one pair per row, and gathers the accounts met on the
    // way for the bank-balance register.
    void movimentos() {
        k_.RegistroAtual =
            QStringLiteral("12 – Movimentação Financeira das Ordens de Pagamento (TIPO ") + tipo_ + u')';
        ds::ClientDataset& m = dm_.CdsAux2;
        k_.Abre_Registro(consultaMovimentos(false), chaves(empenhoConsulta_), m);
        // An OP whose entries are all discounts still shows its accounts, with zero amounts.
        const bool semMovimento = m.isEmpty();
        if (semMovimento) k_.Abre_Registro(consultaMovimentos(true), chaves(empenhoConsulta_), m);
        std::map<QString, ContaRegistro> contas;
        for (; !m.eof(); m.next()) {
            k_.RegistroAtual =
                QStringLiteral("12 – Movimentação Financeira das Ordens de Pagamento (TIPO ") + tipo_ + u')';
            const QString conta = campo(m, "CONTACORRENTE");
            // The bank, branch, number, digit and type printed below are read from k_ and are not
            // set in this method, so this call has to stay ahead of those reads.
            c_.validadores.Valida_Conta_Corrente(campo(m, "TIPOCONTA"), campo(m, "EMPRESA"),
                                                 campo(m, "BANCO"), campo(m, "AGENCIA"), conta);
            const QString documento = campo(m, "NRDOCUMENTO");
            // NRDOCUMENTO comes as a letter, a semicolon and a number: "C;1234" splits into C and
            // 1234. The second part runs to the end of the text, so a cheque number that itself
            // holds a semicolon stays whole.
            const QString letra = documento.section(u';', 0, 0);
            const QString numero = documento.section(u';', 1);
            // Just the digits are printed, padded to 15. The search for the cheque total further
            // down uses the number as recorded, because that is how chequesMes_ is keyed.
            const QString nrDocumento = k_.Ret(N, CompletaZeros(SoNumeros(numero), 15), 15);
            db::Decimal valorDocumento;
            // Decides the amount of the whole document, which may cover several orders. Cash
            // entries share one document number, so they show the cash total of the month; a
            // cheque shows everything paid with it; other documents show what the query summed for
            // this order.
            if (k_.TipoContaTce == QLatin1String("3"))
                valorDocumento = totalCaixa_;
            else if (letra == QLatin1String("C"))
                valorDocumento = totalCheque(numero);
            else
                valorDocumento = valor(m, "VLDOCUMENTO");
            const db::Decimal associado = valor(m, "VLASSOCIADO");
            // Common to the 12 and its 13, which ties the source to the movement. It has 97
            // characters: the 58 of the key plus 2 + 3 + 4 + 12 + 1 + 2 + 15 = 39 for unit,
            // account and document.
            const QString conta12 = prefixo_ + k_.Ret(N, c_.opcoes.unidade, 2) + k_.Ret(N, k_.BancoConta, 3) +
                                    k_.Ret(N, k_.AgenciaConta, 4) + k_.Ret(N, k_.NumeroConta, 12) +
                                    k_.Ret(S, k_.DigitoConta, 1) + k_.Ret(N, k_.TipoContaTce, 2) +
                                    nrDocumento;
            // The filler again completes 422 characters: 2 + 97 + 2 + 13 + 8 + 13 + 287.
            k_.Grava_Linha(QStringLiteral("12") + conta12 + k_.Ret(N, campo(m, "TIPODOCUMENTO"), 2) +
                           k_.Ret(V, valorDocumento, 13) + k_.Ret(DSBarra, data(m, "DATAEMISSAO"), 8) +
                           k_.Ret(V, associado, 13) + k_.Ret(S, QString(), 287) + numeroLinha(k_));

            k_.RegistroAtual =
                QStringLiteral("13 – Detalhamento da Fonte de Recursos das Ordens de Pagamento (TIPO ") +
                tipo_ + u')';
            const QString fonte = campo(m, "FONTERECURSO");
            c_.validadores.Valida_Fonte_Conta(fonte, conta);
            // Copies the account now, since the k_ fields change with the next row. An account
            // seen again under another document or source keeps its first entry.
            contas.emplace(chaveConta(m), ContaRegistro{k_.BancoConta, k_.AgenciaConta, k_.NumeroConta,
                                                        k_.DigitoConta, k_.TipoContaTce});
            // The query groups by source as well, so a row has a single source and its 13 repeats
            // the linked amount of the 12. The widths are 2 + 97 + 6 + 13 + 304 = 422.
            k_.Grava_Linha(QStringLiteral("13") + conta12 + k_.Ret(N, fonte, 6) + k_.Ret(V, associado, 13) +
                           k_.Ret(S, QString(), 304) + numeroLinha(k_));
        }
        m.close();
        // Extra-budget payments leave the bank through the EXT/AEX side of the register.
        if (tipoOp_ != QLatin1String("9") && !semMovimento) registraSaidas(contas);
    }

    // ---- records 14

    QString consultaRetencoes() const {
        // The single-order form of what CarregaRetencoes reads for the month. Both have to keep
        // the same filters (positive amount, COMP 'S', month of i.dtpag, entity), or the result
        // would depend on the path retencoes takes.
        const QString condicao = CondicaoRetencoes(tipo_, empenhoConsulta_, QString());
        return QStringLiteral("SELECT ") + kTipoRetencao +
               QStringLiteral(
                   " 'DESCONTO EXTRA' AS descricaoretencao, CAST(SUM(a.valor) AS NUMERIC(14,2)) AS "
                   "VLRETENCAO ") +
               kDeRetencoes + QStringLiteral(" WHERE EXTRACT(MONTH FROM i.dtpag) = ") +
               TextoSql(k_.MesReferencia) + QStringLiteral(" AND H.EMPRESA = ") +
               TextoSql(k_.EmpresaGeracao) +
               QStringLiteral(" AND CAST(A.valor AS NUMERIC(14,2)) > 0 AND B.ORDPG = ") + TextoSql(nroOp_) +
               QStringLiteral(" AND A.COMP = 'S' ") + condicao + QStringLiteral(" GROUP BY 1, 2");
    }

    // The month's retentions of every OP at once.
    void carregaRetencoes() {
        k_.RegistroAtual = QStringLiteral("14 - Detalhamento das Retenções das Ordens de Pagamento");
        // The condition is passed without a leading AND because CarregaRetencoes puts it right
        // after WHERE.
        retencoesMes_ =
            CarregaRetencoes(k_, dm_.CdsAux3,
                             QStringLiteral("EXTRACT(MONTH FROM i.dtpag) = ") + TextoSql(k_.MesReferencia) +
                                 QStringLiteral(" AND H.EMPRESA = ") + TextoSql(k_.EmpresaGeracao));
    }

    void gravaRetencao(const QString& tipoRetencao, const QString& descricaoRetencao,
                       const db::Decimal& valorRetencao) {
        // The description is printed for kind 99 alone; for the specific kinds the 50 characters
        // stay blank.
        const QString descricao = tipoRetencao == QLatin1String("99") ? descricaoRetencao : QString();
        // The widths are 2 + 58 + 2 + 6 + 50 + 13 + 291 = 422. The extra-budget number is the
        // order's own, which is "0" unless the order is of kind 9.
        k_.Grava_Linha(QStringLiteral("14") + prefixo_ + k_.Ret(N, tipoRetencao, 2) + k_.Ret(N, extra_, 6) +
                       k_.Ret(S, descricao, 50) + k_.Ret(V, valorRetencao, 13) + k_.Ret(S, QString(), 291) +
                       numeroLinha(k_));
    }

    // Writes one record 14 per kind of retention, normally from the month's data in memory, so
    // that no query is needed for each order.
    void retencoes() {
        k_.RegistroAtual =
            QStringLiteral("14 - Detalhamento das Retenções das Ordens de Pagamento (TIPO ") + tipo_ + u')';
        const std::optional<qint64> ordem = ChaveInteira(nroOp_);
        const std::optional<qint64> empenho = ChaveInteira(empenhoConsulta_);
        // Extra-budget orders are matched by order number alone, so a commitment that is not a
        // number matters for the other two kinds only.
        const bool porEmpenho = tipo_ == QLatin1String("OR") || tipo_ == QLatin1String("RE");
        if (!ordem || (porEmpenho && !empenho)) {
            // Keys the month's read cannot match: the OP's own query, as the engine takes them.
            ds::ClientDataset& r = dm_.CdsAux3;
            k_.Abre_Registro(consultaRetencoes(), r);
            for (; !r.eof(); r.next())
                gravaRetencao(campo(r, "TIPORETENCAO"), campo(r, "DESCRICAORETENCAO"),
                              valor(r, "VLRETENCAO"));
            r.close();
            return;
        }
        // Grouped by the kind of retention, in its order, as "GROUP BY 1, 2" gives them.
        std::map<QString, std::pair<QString, db::Decimal>> porTipo;
        // The pointers refer to elements of retencoesMes_, which does not change after
        // carregaRetencoes, so they stay valid during the loop. Two retentions of kind 01 worth 10
        // and 5 end up as one record of 15.
        for (const Retencao* x : RetencoesDoTipo(retencoesMes_, *ordem, tipo_, empenho.value_or(0))) {
            auto& soma = porTipo[x->tipo];
            soma.first = x->descricao;
            soma.second += x->valor;
        }
        for (const auto& [tipoRetencao, soma] : porTipo) gravaRetencao(tipoRetencao, soma.first, soma.second);
    }

    // References borrowed from the caller; the context has to outlive this object.
    ContextoGeracao& c_;
    GeraOrdax& k_;
    TDM& dm_;
    // SQL pieces of the run, set at the start of executa; mes_ begins with WHERE.
    QString filtro_, mes_, entidade_;
    db::Decimal totalCaixa_;
    // The current payment-order row.
    QString tipo_, tipoOp_, nroOp_, empenhoConsulta_, empenho_, extra_, prefixo_;
    db::Decimal valorOp_;
    // Filled before the walk and just read afterwards.
    RetencoesPorOrdem retencoesMes_;
    QHash<QString, std::pair<db::Decimal, db::Decimal>> chequesMes_;  // all, positive
};

}  // namespace

// Builds a new writer for each call, so neither totals nor row state pass from one generation to
// the next.
void Gera_OPS(ContextoGeracao& c) {
    EscritorOps(c).executa();
}

namespace ops {

// Reads retentions for many orders at once and groups them by order number. The three kind
// conditions become columns of 1 or 0 instead of filters, so a single query serves OR, RE and EX.
// The condition must not begin with AND, and the dataset lent by the caller is closed at the end.
RetencoesPorOrdem CarregaRetencoes(GeraOrdax& k, ds::ClientDataset& r, const QString& condicao) {
    RetencoesPorOrdem porOrdem;
    k.Abre_Registro(
        QStringLiteral(
            "SELECT B.ORDPG AS ORDPG_RET, c.NEMPG AS NEMPG_RET, "
            "CASE WHEN D.EXTRA = 'N' THEN 1 ELSE 0 END AS RET_OR, "
            "CASE WHEN D.BALCO LIKE '3211%' THEN 1 ELSE 0 END AS RET_RE, "
            "CASE WHEN (D.BALCO NOT LIKE '3211%' AND D.EXTRA= 'S') THEN 1 ELSE 0 END AS RET_EX, ") +
            kTipoRetencao +
            QStringLiteral(" 'DESCONTO EXTRA' AS descricaoretencao, E.EXTRA AS EXTRA_RET, "
                           "SUM(a.valor) AS VLRETENCAO ") +
            kDeRetencoes + QStringLiteral(" WHERE ") + condicao +
            QStringLiteral(" AND CAST(A.valor AS NUMERIC(14,2)) > 0 AND A.COMP = 'S' "
                           " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8 ORDER BY 1, 2, 6"),
        r);
    for (; !r.eof(); r.next()) {
        Retencao x;
        // A null commitment is kept as null and not turned into 0, so that RetencoesDoTipo can
        // refuse it even when asked for commitment 0.
        x.empenho = r.fieldByName(QStringLiteral("NEMPG_RET")).isNull()
                        ? QVariant()
                        : QVariant(r.fieldByName(QStringLiteral("NEMPG_RET")).asLargeInt());
        x.ordinaria = campo(r, "RET_OR") == QLatin1String("1");
        x.restos = campo(r, "RET_RE") == QLatin1String("1");
        x.extra = campo(r, "RET_EX") == QLatin1String("1");
        x.tipo = campo(r, "TIPORETENCAO");
        x.descricao = campo(r, "DESCRICAORETENCAO");
        x.extraReceita = campo(r, "EXTRA_RET").trimmed();
        x.valor = valor(r, "VLRETENCAO");
        porOrdem[r.fieldByName(QStringLiteral("ORDPG_RET")).asLargeInt()].push_back(x);
        k.view().processaEventos();
    }
    r.close();
    return porOrdem;
}

// Returns pointers into the map received, in the order of the read, so the map has to stay alive
// and unchanged while the result is in use. An order without retentions gives an empty list.
std::vector<const Retencao*> RetencoesDoTipo(const RetencoesPorOrdem& retencoes, qint64 ordem,
                                             const QString& tipo, qint64 empenho) {
    std::vector<const Retencao*> r;
    const auto achou = retencoes.find(ordem);
    if (achou == retencoes.end()) return r;
    const bool porEmpenho = tipo == QLatin1String("OR") || tipo == QLatin1String("RE");
    for (const Retencao& x : achou->second) {
        const bool doTipo = tipo == QLatin1String("OR")   ? x.ordinaria
                            : tipo == QLatin1String("RE") ? x.restos
                                                          : x.extra;
        // OR and RE need both the kind's flag and the commitment. For order 15, kind RE and
        // commitment 320, just the carried-over rows of 320 are taken; for EX the rows flagged
        // extra are taken whatever their commitment, and the last argument is ignored.
        if (doTipo && (!porEmpenho || (!x.empenho.isNull() && x.empenho.toLongLong() == empenho)))
            r.push_back(&x);
    }
    return r;
}

// Turns a text key into a number for the in-memory search: " 00123 " gives 123. Text such as "12A"
// gives no value, which callers can tell apart from a real zero.
std::optional<qint64> ChaveInteira(const QString& texto) {
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Uses the aliases of kDeRetencoes, where c is the commitment and D the budget item. The text in
// comum has to begin with its own AND or be empty, as it is placed between other conditions. A
// kind other than OR or RE is treated as EX, without a commitment test.
QString CondicaoRetencoes(const QString& tipo, const QString& empenho, const QString& comum) {
    if (tipo == QLatin1String("OR"))
        return QStringLiteral(" AND c.NEMPG = ") + TextoSql(empenho) + comum +
               QStringLiteral(" AND D.EXTRA = 'N' ");
    if (tipo == QLatin1String("RE"))
        return QStringLiteral(" AND c.NEMPG = ") + TextoSql(empenho) + comum +
               QStringLiteral(" AND D.BALCO LIKE '3211%' ");
    return comum + QStringLiteral(" AND (D.BALCO NOT LIKE '3211%' AND D.EXTRA= 'S') ");
}

namespace {

// One part (OR, RE or EX) of the payment-order query.
QString parteOrdens(const ContextoGeracao& c, const QString& tipo, const QString& anoDotacaoAntiga,
                    const QString& condicoes) {
    // The three parts are joined by UNION ALL, so each branch below has to produce the same
    // columns in the same order. The callers' conditions may use the aliases A, o, E, B, D and G;
    // the instalment C is not joined here.
    const QString orgao = TextoSql(c.opcoes.orgao);
    const QString unidade = TextoSql(c.opcoes.unidade);
    // A carried-over commitment uses the unit stored with it, and the unit of the options, filled
    // to two digits, when none is stored.
    const QString unidadeRE = QStringLiteral("COALESCE(CAST(E.coduni_ms AS VARCHAR(10)), ") +
                              TextoSql(CompletaZeros(c.opcoes.unidade, 2)) + u')';
    // The element of a carried-over commitment: its previous economic category, dots removed.
    const QString categoria =
        c.opcoes.dotacao2012
            ? QStringLiteral("REPLACE(CASE WHEN EXTRACT(YEAR FROM E.datae) <= ") +
                  TextoSql(anoDotacaoAntiga) +
                  QStringLiteral(" THEN Coalesce(E.CATEC_ANT2, E.CATEC_ANT) ELSE E.CATEC_ANT END, '.', '')")
            : QStringLiteral("REPLACE(E.CATEC_ANT, '.', '')");
    QString classificacao;
    // The commitment date, which the EX branch replaces with the payment date.
    QString inscricao = QStringLiteral("CAST(E.DATAE AS DATE)");
    if (tipo == QLatin1String("OR")) {
        // The action code is split into its first digit and the next three: "2001" gives nature 2
        // and number 001.
        classificacao = unidade + QStringLiteral(
                                      " AS CodUnidade, b.programa AS CODPROGRAMA, b.funcao AS CodFuncao, "
                                      "b.subfuncao AS CODSUBFUNCAO, SUBSTRING(b.projativ FROM 1 FOR 1) AS "
                                      "NATUREZAACAO, SUBSTRING(b.projativ FROM 2 FOR 3) AS NROPROJATIV, "
                                      "B.categoria||B.grupo||B.modalidade||B.elemento AS ELEMENTODESPESA, "
                                      "B.desdobro AS SUBELEMENTO, ");
    } else if (tipo == QLatin1String("RE")) {
        // The old classification is cut by position, skipping positions 3, 7 and 12:
        // "04.122.0002.2001" gives function 04, subfunction 122, programme 0002, nature 2 and
        // number 001. The category has already lost its dots, so "3.3.90.30.01" has become
        // "33903001" and gives element 339030 and subelement 01.
        classificacao = unidadeRE +
                        QStringLiteral(
                            " AS CodUnidade, SUBSTRING(E.CFPRO_ANT FROM 8 FOR 4) AS CODPROGRAMA, "
                            "SUBSTRING(E.CFPRO_ANT FROM 1 FOR 2) AS CodFuncao, "
                            "SUBSTRING(E.CFPRO_ANT FROM 4 FOR 3) AS CODSUBFUNCAO, "
                            "SUBSTRING(E.CFPRO_ANT FROM 13 FOR 1) AS NATUREZAACAO, "
                            "SUBSTRING(E.CFPRO_ANT FROM 14 FOR 3) AS NROPROJATIV, SUBSTRING(") +
                        categoria + QStringLiteral(" FROM 1 FOR 6) AS ELEMENTODESPESA, SUBSTRING(") +
                        categoria + QStringLiteral(" FROM 7 FOR 2) AS SUBELEMENTO, ");
    } else {
        // Extra-budget payments have no budget classification; the zeros fill the fixed fields,
        // and checaOrdem recognises them to skip its table checks.
        classificacao = unidade + QStringLiteral(
                                      " AS CodUnidade, '0000' AS CODPROGRAMA, '00' AS CodFuncao, '000' AS "
                                      "CODSUBFUNCAO, '0' AS NATUREZAACAO, '000' AS NROPROJATIV, '000000' AS "
                                      "ELEMENTODESPESA, '00' AS SUBELEMENTO, ");
        inscricao = QStringLiteral("CAST(A.dtlan AS DATE)");
    }
    // Positions 1 to 23 of the grouping are the columns before the two sums, so a new column has
    // to be matched in that list. The payment date is among them: an order with entries on two
    // days gives two rows.
    return QStringLiteral("SELECT DISTINCT ") + TextoSql(tipo) + QStringLiteral(" AS TIPO, ") + orgao +
           QStringLiteral(" AS CODORGAO, ") + classificacao +
           QStringLiteral(
               "CAST(E.nempg AS INTEGER) AS NROEMPENHO, A.ordpg AS NroOP, "
               "CASE WHEN B.EXTRA = 'N' then '2' "
               " WHEN B.BALCO LIKE '3211%' and B.EXTRA = 'S' then '3' "
               " WHEN B.BALCO NOT LIKE '3211%' AND B.EXTRA = 'S' then '9' "
               " ELSE '8' END AS TIPOOP, ") +
           inscricao +
           QStringLiteral(
               " AS DTINSCRICAO, CAST(A.dtlan AS DATE) AS DTEMISSAO, SUBSTRING(G.nome FROM 1 FOR 50) AS "
               "NOMECREDOR, E.codif, CASE WHEN G.CODTIP = 1 THEN '2' ELSE '1' END AS TIPOCREDOR, G.insmf AS "
               "CPFCNPJ, SUBSTRING(o.produ FROM 1 FOR 255) AS ESPECIFICACAOOP, d.NOME_TESOU AS nomeRespOP, "
               "d.CPF_TESOU AS cpfRespOP, CASE WHEN B.BALCO NOT LIKE '3211%' AND B.EXTRA = 'S' THEN "
               "CAST(E.PkEmp AS VARCHAR(12)) ELSE '000000' END AS NREXTRAORCAMENTARIA, CAST(SUM(E.VADEM) AS "
               "NUMERIC(14,2)) AS VADEM, CAST(SUM(A.Valor) AS NUMERIC(14,2)) AS VALOROP ") +
           kDe + kJuntaOrdem + kJuntaEmpenho + kJuntaFicha + kJuntaEntidade + kJuntaCredor + condicoes +
           QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23 ");
}

}  // namespace

// Joins the three parts and sorts by columns 11 and 12, the commitment and the order number, which
// sets the sequence of the file. Each condition text has to bring its own WHERE. With the
// dotacao2012 option, carried-over commitments dated up to anoDotacaoAntiga take the category from
// CATEC_ANT2 when it is not null; later ones keep CATEC_ANT.
QString ConsultaOrdens(const ContextoGeracao& c, const QString& anoDotacaoAntiga, const QString& condicoesOR,
                       const QString& condicoesRE, const QString& condicoesEX) {
    return parteOrdens(c, QStringLiteral("OR"), anoDotacaoAntiga, condicoesOR) +
           QStringLiteral(" UNION ALL ") +
           parteOrdens(c, QStringLiteral("RE"), anoDotacaoAntiga, condicoesRE) +
           QStringLiteral(" UNION ALL ") +
           parteOrdens(c, QStringLiteral("EX"), anoDotacaoAntiga, condicoesEX) +
           QStringLiteral(" order by 11,12");
}

// Both forms return the same five columns, so liquidacoes reads them alike. They expect the caller
// to bind :EMPENHO and :ORDEM, and mesEntidade to begin with WHERE.
QString ConsultaLiquidacoes(const GeraOrdax& k, const QString& tipo, const QString& mesEntidade) {
    const QString condicoes = QStringLiteral(" AND A.NEMPG = :EMPENHO AND A.ORDPG = :ORDEM");
    const QString juntas = kDe + kJuntaEmpenho + kJuntaParcela + kJuntaFicha + kJuntaEntidade + kJuntaContaF;
    if (tipo != QLatin1String("RE")) {
        // Shared by three scalar subqueries; its closing parenthesis ends the one each of them
        // opens. Number and date are read without an aggregate, so they need a single VIEWLIQ row
        // per commitment and liquidation. Instalments with the same NUMLIQ fall into one row with
        // their payments added.
        const QString z = QStringLiteral(" FROM VIEWLIQ Z WHERE Z.PKEMP = A.PKEMP AND Z.NUMSUB = C.NUMLIQ) ");
        const QString tipoCondicao =
            tipo == QLatin1String("OR") ? kCondicaoOR : QStringLiteral(" AND A.valor > 0 ") + kCondicaoEXMov;
        return QStringLiteral("SELECT ") + TextoSql(tipo) +
               QStringLiteral(" AS tipo, (SELECT Z.PKEMP || Z.NUMSUB") + z +
               QStringLiteral("AS NUMLIQ, (SELECT Z.DATAE") + z +
               QStringLiteral("AS DATALIQUIDA, (SELECT Sum(Z.vadem)") + z +
               QStringLiteral(
                   "AS VLLIQUIDACAO, CAST(SUM(A.Valor) AS NUMERIC(14,2)) AS vlOPVinculadoLiquidacao ") +
               juntas + mesEntidade + tipoCondicao + condicoes +
               QStringLiteral(" GROUP BY A.PKEMP, C.NUMLIQ");
    }
    // Brings two candidate numbers, one built from PKEMPR and one from PKEMP, and picks by the
    // year of the liquidation: with an exercise of 2020, one dated 2020 takes the PKEMP number and
    // one dated 2019 the PKEMPR number. The left join keeps payments that have no row in VIEWLIQ.
    return QStringLiteral(
               "WITH RECURSIVE TabRestos AS (SELECT 'RE' AS Tipo, E.PKEMPR || Z.NUMSUB AS NUMLIQ_PROC, "
               "Z.PKEMP || Z.NUMSUB AS NUMLIQ_NAOPROC, Z.DATAE AS DATALIQUIDA, Z.VADEM AS VLLIQUIDACAO, "
               "A.Valor AS vlOPVinculadoLiquidacao ") +
           juntas + QStringLiteral(" LEFT JOIN VIEWLIQ Z ON Z.PKEMP = A.PKEMP AND Z.NUMSUB = C.NUMLIQ ") +
           mesEntidade + QStringLiteral(" AND A.valor > 0 ") + kCondicaoRE + condicoes +
           QStringLiteral(") SELECT Tipo, CASE when EXTRACT(YEAR FROM DATALIQUIDA) = ") +
           TextoSql(k.AnoExercicio) +
           QStringLiteral(
               " then numliq_naoproc ELSE numliq_proc END AS NUMLIQ, DataLiquida, VlLiquidacao, "
               "SUM(vlOPVinculadoLiquidacao) AS vlOPVinculadoLiquidacao FROM TabRestos GROUP BY 1,2,3,4");
}

// Numbers of up to six characters pass unchanged. A longer one keeps its last six, so "12345678"
// becomes "345678", the same as "99345678" would; that possible clash is why an advertence is
// logged with the order number.
QString NumeroLiquidacao(GeraOrdax& k, const QString& numero, const QString& ordem) {
    if (numero.size() <= 6) return numero;
    k.LogAdvertencia = true;
    k.Log(k.ArquivoTXT, QStringLiteral("Numero da Liquidação"),
          QStringLiteral("O Numero da Liquidação da Ordem Pagto: ") + DQ + ordem + DQ +
              QStringLiteral(" Excedeu o limite de 6 digitos."),
          QStringLiteral(
              "O Sistema irá utilizar os ultimos 6 digitos deste numero, porem pode ocorrer duplicidade "
              "de registro. Evite Utilizar Numero de Lançamentos de Liquidação Maior que 100."),
          k.SequenciaLinha);
    return Direita(numero, 6);
}

}  // namespace ops
