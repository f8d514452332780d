/*
 * Builds the AOP file of a month, which reports amounts taken back from payment orders, in two
 * gathering passes and one writing pass. The first pass follows the month's annulling orders to
 * the orders they annul; the second takes the month's annulments of commitments and works out
 * which payment orders they reverse and by how much. Both merge what they find into four work
 * tables linked by running numbers: orders, their liquidations, and below each liquidation its
 * money movements and retentions. The number of the current parent row is kept in members, so an
 * order must be merged before its liquidations, and those before movements and retentions. The
 * writing pass then walks the tables from parent to child and turns the rows into records 10 to
 * 14.
 */
#include "export/writers/anulacao_op.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "export/writers/escrita.h"
#include "export/writers/ordem_pagamento.h"
#include "platform/dataset/client_dataset.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace ops;

namespace {

using namespace escrita;

// Field definitions of a work table: texts of the given size, amounts (size 0) in currency.
void defineTabela(ds::ClientDataset& t, const std::vector<std::pair<const char*, int>>& campos,
                  const QString& indice) {
    // The filter and the index are dropped before the fields are replaced, since both may name
    // fields that the new definition no longer has.
    t.close();
    t.setFiltered(false);
    t.setFilter(QString());
    t.setIndexFieldNames(QString());
    t.clearFields();
    for (const auto& [nome, tamanho] : campos)
        t.addField(tamanho > 0 ? ds::FieldDef::make(QString::fromLatin1(nome), ds::FieldType::String, tamanho)
                               : ds::FieldDef::make(QString::fromLatin1(nome), ds::FieldType::Currency));
    t.createDataSet();
    // The index is set last because it names fields that exist only once the table has been
    // created.
    t.setIndexFieldNames(indice);
}

// A key of a work table: field names and values, in index order.
using Chave = std::vector<std::pair<const char*, QString>>;

// Holds the state of one run: the work tables, the condition texts and the current rows of both
// passes. The members named "current" are overwritten as the loops advance, so a helper that reads
// them depends on the step that ran before it.
class EscritorAop {
  public:
    explicit EscritorAop(ContextoGeracao& c) : c_(c), k_(c.kit), dm_(c.dm) {}

    // The tables must exist before either pass merges into them, and writing waits for both passes
    // because they fill the same tables and their record 10 rows are sorted together.
    void executa() {
        k_.NomeArquivo = QStringLiteral("AOP") + k_.MesAno;
        // When the file cannot be created the run ends here, before any table is built or query
        // run, and there is nothing to close.
        if (!k_.Criar_Arquivo()) return;
        criaTabelas();
        // Twenty-one is the width of DOTORIGP2001, both in the work table and in the written
        // prefix; chaveOrdem puts this text in the key of both passes.
        zeros_ = CompletaZeros(QStringLiteral("0"), 21);
        // This fragment opens the WHERE clause and the next one continues it with AND, so they can
        // be joined only in that order. They expect the query to name the payment entries A and
        // the table that holds EMPRESA B.
        mes_ = QStringLiteral(" WHERE EXTRACT(MONTH FROM A.DtLan) = ") + TextoSql(k_.MesReferencia);
        entidade_ = QStringLiteral(" AND B.EMPRESA = ") + TextoSql(k_.EmpresaGeracao);
        anulacoesOrdens();
        anulacoesEmpenhos();
        escreve();
        k_.Fechar_Arquivo(383);
    }

  private:
    // ---- work tables

    void criaTabelas() {
        // One counter numbers the rows of all four tables, so a number is not repeated between
        // tables, and the numbers within one table may have gaps. The sequence fields hold six
        // characters, which is enough up to 999999.
        contador_ = 0;
        // The index lists the same fourteen fields, in the same order, as the key that chaveOrdem
        // builds. It therefore decides both the order of the records 10 in the file and what
        // counts as the same record. The fields are texts, so numbers sort character by character.
        defineTabela(CdsTempAop1,
                     {{"CODPROGRAMA", 4},  {"CODORGAO", 2},      {"CODUNIDADE", 2},  {"CODFUNCAO", 2},
                      {"CODSUBFUNCAO", 3}, {"NATUREZAACAO", 1},  {"NROPROJATIV", 3}, {"ELEMENTODESPESA", 6},
                      {"SUBELEMENTO", 2},  {"DOTORIGP2001", 21}, {"NROEMPENHO", 6},  {"NROOP", 6},
                      {"DTANULACAO", 10},  {"NRANULACAOOP", 3},  {"TIPOOP", 1},      {"DTINSCRICAO", 10},
                      {"DTEMISSAO", 10},   {"VLOP", 0},          {"DESCO", 0},       {"VLANULADOOP", 0},
                      {"NOMECREDOR", 50},  {"TIPOCREDOR", 1},    {"CPFCNPJ", 14},    {"ESPECIFICACAOOP", 200},
                      {"NREXTRA", 6},      {"SEQUENCIA1", 6}},
                     QStringLiteral("CODPROGRAMA;CODORGAO;CODUNIDADE;CODFUNCAO;CODSUBFUNCAO;NATUREZAACAO;"
                                    "NROPROJATIV;ELEMENTODESPESA;SUBELEMENTO;DOTORIGP2001;NROEMPENHO;NROOP;"
                                    "DTANULACAO;NRANULACAOOP"));
        // SEQUENCIA1 points to the order row above and SEQUENCIA2 is this row's own number, to
        // which movements and retentions point. The same liquidation number with another date is a
        // separate row.
        defineTabela(CdsTempAop2,
                     {{"SEQUENCIA1", 6},
                      {"NRLIQUIDACAO", 6},
                      {"DTLIQUIDACAO", 10},
                      {"VLANULACAO", 0},
                      {"SEQUENCIA2", 6}},
                     QStringLiteral("SEQUENCIA1;NRLIQUIDACAO;DTLIQUIDACAO"));
        // The document is "A;", "B;" or "C;" and a number of up to 20 characters: it is kept
        // whole, so that the cash document's fifteen nines and long cheque numbers survive.
        defineTabela(CdsTempAop3,
                     {{"SEQUENCIA2", 6},
                      {"CODUNIDADEFINANCEIRA", 2},
                      {"BANCO", 3},
                      {"AGENCIA", 4},
                      {"CONTACORRENTE", 13},
                      {"TIPOCONTA", 2},
                      {"NRDOCUMENTO", 22},
                      {"TIPODOCUMENTO", 2},
                      {"VLDOCUMENTO", 0},
                      {"DTEMISSAO", 10},
                      {"VLANULACAO", 0},
                      {"FONTERECURSO", 6},
                      {"SEQUENCIA3", 6}},
                     QStringLiteral("SEQUENCIA2;CODUNIDADEFINANCEIRA;BANCO;AGENCIA;CONTACORRENTE;TIPOCONTA;"
                                    "NRDOCUMENTO"));
        // Retentions hang from a liquidation row, as movements do, with one row per kind of
        // retention under it.
        defineTabela(CdsTempAop4,
                     {{"SEQUENCIA2", 6},
                      {"TIPORETENCAO", 2},
                      {"VLANULACAORETENCAO", 0},
                      {"NREXTRA", 6},
                      {"SEQUENCIA4", 6}},
                     QStringLiteral("SEQUENCIA2;TIPORETENCAO"));
    }

    // The merging rule: the row of the key is located, or inserted with the next counter value,
    // the key and a zero amount; the amount is added, `demais` sets the other fields (told
    // whether the row is new) and the row is posted. Answers the row's number.
    QString mescla(ds::ClientDataset& t, const Chave& chave, const char* sequencia, const char* campoValor,
                   const db::Decimal& quantia, const std::function<void(bool)>& demais = {}) {
        QStringList nomes;
        QVariantList valores;
        for (const auto& [nome, texto] : chave) {
            const QString n = QString::fromLatin1(nome);
            nomes << n;
            // Compared as the field keeps it.
            valores << texto.left(t.fieldByName(n).size());
        }
        // The search uses the cut texts because the stored row has them cut too. A CODORGAO of
        // "012", for example, is both stored and looked for as "01"; with the full text the row
        // would not be found and each merge would insert another one.
        const bool nova = !t.locate(nomes.join(u';'), valores);
        if (nova) {
            t.append();
            t.fieldByName(QString::fromLatin1(sequencia)).setAsString(QString::number(++contador_));
            for (int i = 0; i < nomes.size(); ++i) t.fieldByName(nomes[i]).setAsString(valores[i].toString());
            // A new row's amount starts at zero so that the addition below treats new and existing
            // rows alike.
            t.fieldByName(QString::fromLatin1(campoValor)).setAsDecimal(db::Decimal());
        } else {
            t.edit();
        }
        ds::Field& total = t.fieldByName(QString::fromLatin1(campoValor));
        // Merging 100.00 and later 50.00 under the same key leaves one row with 150.00, and both
        // calls answer the same number.
        total.setAsDecimal(total.asDecimal() + quantia);
        // The callback runs while the row is still being edited, after the amount has been added.
        // It may set fields of this table, but must not move the table, post it or merge into it
        // again.
        if (demais) demais(nova);
        const QString numero = campo(t, sequencia);
        t.post();
        return numero;
    }

    void texto(ds::ClientDataset& t, const char* nome, const QString& v) {
        t.fieldByName(QString::fromLatin1(nome)).setAsString(v);
    }

    // Record 10's row; `demais` sets its other fields. Its number and unit become the current ones.
    void mesclaOrdem(const Chave& chave, const db::Decimal& anulado, const std::function<void()>& demais) {
        // The callback ignores whether the row is new, so when a second annulment falls on the
        // same key its descriptive fields replace the earlier ones, while the annulled amounts add
        // up.
        sequencia1_ =
            mescla(CdsTempAop1, chave, "SEQUENCIA1", "VLANULADOOP", anulado, [&](bool) { demais(); });
        // Position 2 of the key is CODUNIDADE in the list built by chaveOrdem, so changing the
        // order of that list changes what is kept here. The movements use it as their
        // CODUNIDADEFINANCEIRA.
        unidade_ = chave[2].second;
    }

    // Needs the number left by mesclaOrdem and leaves its own in sequencia2_. After several
    // liquidations of one order the last one merged stays current, and the order's movements and
    // retentions hang from that row alone.
    void mesclaLiquidacao(const QString& numero, const QString& dataLiquidacao, const db::Decimal& quantia) {
        sequencia2_ =
            mescla(CdsTempAop2,
                   {{"SEQUENCIA1", sequencia1_}, {"NRLIQUIDACAO", numero}, {"DTLIQUIDACAO", dataLiquidacao}},
                   "SEQUENCIA2", "VLANULACAO", quantia);
    }

    // A row that only carries movements and retentions: no record 11 is written for it.
    void ancora() { mesclaLiquidacao(QStringLiteral("000"), QStringLiteral("00000000"), db::Decimal()); }

    // Takes the names of the date and document value columns as arguments because the two passes
    // call the date differently, DATAEMISSAO and DTLAN. It needs sequencia2_ and unidade_ of the
    // order being handled.
    void mesclaMovimento(ds::ClientDataset& m, const db::Decimal& quantia, const char* campoData,
                         const char* campoValorDocumento) {
        const QString tipoDocumento = campo(m, "TIPODOCUMENTO");
        const db::Decimal valorDocumento = valor(m, campoValorDocumento);
        const QString emissao = campo(m, campoData);
        const QString fonte = campo(m, "FONTERECURSO");
        mescla(CdsTempAop3,
               {{"SEQUENCIA2", sequencia2_},
                {"CODUNIDADEFINANCEIRA", unidade_},
                {"BANCO", campo(m, "BANCO")},
                {"AGENCIA", campo(m, "AGENCIA")},
                {"CONTACORRENTE", campo(m, "CONTACORRENTE")},
                {"TIPOCONTA", campo(m, "TIPOCONTA")},
                {"NRDOCUMENTO", campo(m, "NRDOCUMENTO")}},
               "SEQUENCIA3", "VLANULACAO", quantia, [&](bool nova) {
                   // When movements share account and document, the row keeps the document type
                   // and value of the first one, takes the date and source of the latest one, and
                   // sums the annulled amounts. Adding the document value on each merge would
                   // count the same document more than once.
                   if (nova) {
                       texto(CdsTempAop3, "TIPODOCUMENTO", tipoDocumento);
                       CdsTempAop3.fieldByName(QStringLiteral("VLDOCUMENTO")).setAsDecimal(valorDocumento);
                   }
                   texto(CdsTempAop3, "DTEMISSAO", emissao);
                   texto(CdsTempAop3, "FONTERECURSO", fonte);
               });
    }

    // The account passed on is the one held in k_, not one read from the movement. This class does
    // not set those fields; both callers run Valida_Conta_Corrente on the movement's account
    // immediately before, and that order must be kept.
    void somaFonte(const QString& fonte, const db::Decimal& quantia) {
        c_.registros.Soma_Fonte_Recurso(QString(), QString(), k_.BancoConta, k_.AgenciaConta, k_.NumeroConta,
                                        k_.DigitoConta, k_.TipoContaTce, fonte, QStringLiteral("ENT"),
                                        QStringLiteral("AOP"), quantia);
    }

    // ---- first pass: annulments of payment orders

    // The OPs that the month's annulments annul (a few more: every OP an annulment item points
    // to), as a condition on SUBORD b.
    QString condicaoAnuladas() const {
        // Goes from the annulling order to the annulled one through the instalments. If annulling
        // order 500 holds instalment 3, and the NUMSUBA of instalment 3 is 1, the order that holds
        // instalment 1 of the same commitment is selected. An order counts as annulling when
        // valor+desco is negative. The text has no leading AND, so the caller supplies it.
        return QStringLiteral(
                   " B.ORDPG IN (SELECT SO.ORDPG FROM SUBORD S "
                   " INNER JOIN DESSUB DS ON DS.PKEMP = S.PKEMP AND DS.NUMSUB = S.NUMSUB "
                   " INNER JOIN SUBORD SO ON SO.PKEMP = DS.PKEMP AND SO.NUMSUB = DS.NUMSUBA "
                   " WHERE S.ORDPG IN (SELECT ORDPG FROM ORDPAG WHERE empresa = ") +
               TextoSql(k_.EmpresaGeracao) +
               QStringLiteral(
                   " and EXTRACT(YEAR FROM dtpag) = ( select mexer from cadcli ) "
                   " and EXTRACT(MONTH FROM dtpag) = ") +
               TextoSql(k_.MesReferencia) + QStringLiteral(" and valor+desco < 0)) ");
    }

    // The retentions of the annulled OPs and, by OP and commitment, their budget retentions of
    // the month: one read each instead of one per annulment and movement.
    void carregaRetencoes() {
        // Must run before the first annulment is handled, because the retention steps look in
        // these results and not in the database as long as the keys are whole numbers.
        retencoes_ = CarregaRetencoes(k_, dm_.CdsAux3,
                                      QStringLiteral("H.EMPRESA = ") + TextoSql(k_.EmpresaGeracao) +
                                          QStringLiteral(" AND ") + condicaoAnuladas());
        orcamentarias_.clear();
        ds::ClientDataset& r = dm_.CdsAux3;
        // The month is compared with the payment date of the annulled order itself. An order paid
        // in March and annulled in April thus has no total here, and the lookup answers zero for
        // it.
        k_.Abre_Registro(
            QStringLiteral("SELECT B.ORDPG AS ORDPG_ORC, c.NEMPG AS NEMPG_ORC, SUM(a.valor) AS TOTAL "
                           " FROM descsub a inner join subord b on b.pkemp = a.pkemp and b.numsub = a.numsub "
                           " INNER JOIN despes c ON c.pkemp = a.pkemp "
                           " INNER JOIN recdis e ON e.ficha = a.ficha "
                           " inner join ordpag i on i.ordpg = b.ordpg "
                           " WHERE EXTRACT(MONTH FROM i.dtpag) = ") +
                TextoSql(k_.MesReferencia) + QStringLiteral(" AND E.EMPRESA = ") +
                TextoSql(k_.EmpresaGeracao) +
                QStringLiteral(
                    " AND CAST(A.valor AS NUMERIC(14,2)) > 0 AND A.COMP = 'S' AND E.EXTRA = 'N' AND ") +
                condicaoAnuladas() + QStringLiteral(" GROUP BY 1, 2"),
            r);
        for (; !r.eof(); r.next()) {
            // The map is keyed by order and commitment number, so a total without a commitment has
            // no key under which it could be found.
            if (r.fieldByName(QStringLiteral("NEMPG_ORC")).isNull()) continue;
            orcamentarias_[{r.fieldByName(QStringLiteral("ORDPG_ORC")).asLargeInt(),
                            r.fieldByName(QStringLiteral("NEMPG_ORC")).asLargeInt()}] += valor(r, "TOTAL");
            k_.view().processaEventos();
        }
        r.close();
    }

    // CdsAux stays open on the current annulment for the whole loop, and CdsAux2 on the current
    // order inside it. The steps below them therefore work on CdsAux3, CdsAux6 and CdsAux7;
    // opening a query on one of the outer two would lose the place in its loop.
    void anulacoesOrdens() {
        carregaRetencoes();
        ds::ClientDataset& a = dm_.CdsAux;
        // ORDPG_1 is the annulled order and ORDPG_2 the one that annuls it. An annulling
        // instalment is stored as a negative amount, so -250.00 is read as 250.00. DISTINCT
        // matters because mescla adds amounts: a row repeated by the joins would be counted twice.
        k_.Abre_Registro(
            QStringLiteral(
                "SELECT DISTINCT SO.ORDPG as ORDPG_1, S.ORDPG  as ORDPG_2, DS.NUMSUB as NRANULACAOOP, "
                "DS.dtpag  as DTANULACAO, DS.VAPAG*-1 as VLANULADOOP, S.PKEMP "
                " FROM SUBORD S "
                " INNER JOIN DESSUB DS ON DS.PKEMP = S.PKEMP AND DS.NUMSUB = S.NUMSUB "
                " INNER JOIN SUBORD SO ON SO.PKEMP = DS.PKEMP AND SO.NUMSUB = DS.NUMSUBA "
                " INNER JOIN DESPES E ON E.PKEMP = S.PKEMP "
                " WHERE S.ORDPG IN (SELECT ORDPG FROM ORDPAG WHERE empresa = ") +
                TextoSql(k_.EmpresaGeracao) +
                QStringLiteral(" and EXTRACT(YEAR FROM dtpag) = ( select mexer from cadcli ) "
                               " and EXTRACT(MONTH FROM dtpag) = ") +
                TextoSql(k_.MesReferencia) + QStringLiteral(" and valor+desco < 0) "),
            a);
        while (!a.eof()) {
            anulacao_.ordem = campo(a, "ORDPG_1");
            anulacao_.anulacao = campo(a, "ORDPG_2");
            // The number of the annulling instalment serves as the annulment's number. It is part
            // of the record 10 key, so two instalments that annul the same order on the same day
            // remain separate records.
            anulacao_.numero = CompletaZeros(campo(a, "NRANULACAOOP"), 3);
            anulacao_.data = campo(a, "DTANULACAO");
            anulacao_.valor = valor(a, "VLANULADOOP");
            anulacao_.pkEmp = campo(a, "PKEMP");
            ordensAnuladas();
            // The loop has no next() of its own: this call moves CdsAux to the following row.
            // Leaving an iteration before it would handle the same annulment again without end.
            k_.Proximo_Registro();
        }
        a.close();
    }

    void ordensAnuladas() {
        // The same text for every annulment, so it is prepared once.
        const QString ordem = QStringLiteral(" WHERE O.ORDPG = :ORDEM");
        // The OR and RE branches are limited to the commitment of the annulling instalment; the EX
        // branch below is selected by order number alone.
        const QString orcamentaria =
            ordem + QStringLiteral(" AND A.PKEMP = :PKEMP AND CAST(A.valor AS NUMERIC(14,2)) > 0 ");
        ds::ClientDataset& o = dm_.CdsAux2;
        o.close();
        o.setCommandText(ConsultaOrdens(c_, QStringLiteral("2015"), orcamentaria + kCondicaoOR,
                                        orcamentaria + kCondicaoRE,
                                        ordem + QStringLiteral(" AND A.valor > 0 ") + kCondicaoEX));
        // The values are set after the command text and before opening, since the text names
        // :ORDEM and :PKEMP.
        o.params() = {{QStringLiteral("ORDEM"), anulacao_.ordem}, {QStringLiteral("PKEMP"), anulacao_.pkEmp}};
        o.open();
        // The parameters are dropped once the query is open because the second pass reuses CdsAux2
        // with a text that has none.
        o.params().clear();
        for (o.first(); !o.eof(); o.next()) ordemAnulada(o);
        o.close();
    }

    // One row of the payment-order query: its record 10, liquidations, movements and retentions.
    void ordemAnulada(ds::ClientDataset& o) {
        // These values go to members because the liquidation, movement and retention steps read
        // them from there and not from the row.
        tipo_ = campo(o, "TIPO");
        tipoOp_ = campo(o, "TIPOOP");
        nroOp_ = campo(o, "NROOP");
        nroEmpenho_ = campo(o, "NROEMPENHO");
        nrExtra_ = campo(o, "NREXTRAORCAMENTARIA");
        // An order of type 9 is reported with commitment 0 and carries its extra-budget number in
        // NREXTRA instead; the other types do the opposite and write 0 there.
        const bool extra = tipoOp_ == QLatin1String("9");
        const QString empenho = extra ? QStringLiteral("0") : nroEmpenho_;
        // Stored already formatted to eight characters, because the writing pass copies
        // DTINSCRICAO as plain text. The other dates are stored as read and formatted when
        // written, so formatting this one again there would be wrong.
        const QString inscricao = tipo_ == QLatin1String("EX") ? QStringLiteral("00000000")
                                                               : k_.Ret(DSBarra, data(o, "DTINSCRICAO"), 8);
        // The amount merged is that of the annulling instalment, not of the order; the order's own
        // value goes to VLOP in the callback and is set, not added.
        mesclaOrdem(chaveOrdem(o, campo(o, "CODORGAO"), campo(o, "CODUNIDADE"), empenho, nroOp_,
                               anulacao_.data, anulacao_.numero),
                    anulacao_.valor, [&] {
                        ds::ClientDataset& t = CdsTempAop1;
                        texto(t, "TIPOOP", tipoOp_);
                        texto(t, "DTINSCRICAO", inscricao);
                        texto(t, "DTEMISSAO", campo(o, "DTEMISSAO"));
                        t.fieldByName(QStringLiteral("VLOP")).setAsDecimal(valor(o, "VALOROP"));
                        t.fieldByName(QStringLiteral("DESCO")).setAsDecimal(db::Decimal());
                        credor(o);
                        texto(t, "ESPECIFICACAOOP", campo(o, "ESPECIFICACAOOP"));
                        texto(t, "NREXTRA", extra ? nrExtra_ : QStringLiteral("0"));
                    });
        // The liquidations come first because they set sequencia2_. With the calls in another
        // order, movements and retentions would be filed under a liquidation of the previous
        // order.
        liquidacoesAnuladas(empenho);
        movimentosAnulados();
        retencoesAnuladas();
    }

    // Builds the key for both passes. The organ and unit are arguments because the first pass
    // reads them from the order row and the second takes them from the options. The order of the
    // entries matters: mesclaOrdem picks the unit by its position.
    Chave chaveOrdem(ds::ClientDataset& o, const QString& orgao, const QString& unidade,
                     const QString& empenho, const QString& ordem, const QString& dataAnulacao,
                     const QString& numero) {
        return {{"CODPROGRAMA", campo(o, "CODPROGRAMA")},
                {"CODORGAO", orgao},
                {"CODUNIDADE", unidade},
                {"CODFUNCAO", campo(o, "CODFUNCAO")},
                {"CODSUBFUNCAO", campo(o, "CODSUBFUNCAO")},
                {"NATUREZAACAO", campo(o, "NATUREZAACAO")},
                {"NROPROJATIV", campo(o, "NROPROJATIV")},
                {"ELEMENTODESPESA", campo(o, "ELEMENTODESPESA")},
                {"SUBELEMENTO", campo(o, "SUBELEMENTO")},
                {"DOTORIGP2001", zeros_},
                {"NROEMPENHO", empenho},
                {"NROOP", ordem},
                {"DTANULACAO", dataAnulacao},
                {"NRANULACAOOP", numero}};
    }

    // The creditor of a record 10. The document is kept without its punctuation, so that a
    // CNPJ written with dots, slash and dash (18 characters) fits the 14 of the field whole.
    void credor(ds::ClientDataset& o) {
        // Writes into the current row of CdsTempAop1, so it can be called only from a mesclaOrdem
        // callback, while that row is being edited.
        ds::ClientDataset& t = CdsTempAop1;
        QString documento = campo(o, "CPFCNPJ");
        for (QChar sinal : {u'.', u'-', u'/', u','}) documento.remove(sinal);
        texto(t, "NOMECREDOR", campo(o, "NOMECREDOR"));
        texto(t, "TIPOCREDOR", campo(o, "TIPOCREDOR"));
        texto(t, "CPFCNPJ", documento.trimmed());
    }

    // Looks up the liquidations under the annulling order, not the annulled one, because it is the
    // annulling order that carries the amounts taken back. Whatever the query returns, at least
    // one row is merged, so sequencia2_ belongs to the current order when this method ends.
    void liquidacoesAnuladas(const QString& empenho) {
        ds::ClientDataset& l = dm_.CdsAux3;
        if (tipo_ == QLatin1String("EX")) {
            // Opened and shown in the SQL tab only: an extra-budget OP has no liquidation of its own.
            k_.Abre_Registro(
                ConsultaLiquidacoes(k_, tipo_, mes_ + entidade_),
                {{QStringLiteral("EMPENHO"), nrExtra_}, {QStringLiteral("ORDEM"), anulacao_.anulacao}}, l);
            l.close();
            ancora();
            return;
        }
        k_.Abre_Registro(
            ConsultaLiquidacoes(k_, tipo_, mes_ + entidade_),
            {{QStringLiteral("EMPENHO"), nroEmpenho_}, {QStringLiteral("ORDEM"), anulacao_.anulacao}}, l);
        // Without a liquidation of its own, the OP's movements and retentions hang from an anchor
        // row of its own record 10, never from another OP's liquidation.
        if (l.isEmpty()) ancora();
        for (; !l.eof(); l.next()) {
            // The entries of the annulling order are negative and the file wants the annulled
            // amount as positive: -80.00 becomes 80.00.
            db::Decimal quantia = -valor(l, "VLOPVINCULADOLIQUIDACAO");
            QString numero = NumeroLiquidacao(k_, campo(l, "NUMLIQ"), nroOp_);
            QString dataLiquidacao = campo(l, "DATALIQUIDA");
            if (campo(l, "TIPO") == QLatin1String("RE")) {
                // For a RE row, the table read here takes precedence: if it has an entry for the
                // commitment and order, its number, date and amount replace all three values. Its
                // amount is used with the sign it has. Without an entry, the values worked out
                // above stand.
                ds::ClientDataset& r = dm_.CdsAux6;
                r.close();
                r.setCommandText(
                    QStringLiteral(
                        "SELECT FIRST 1 NumLiq, DataLiq, ValorLiq FROM KAVRO_LIQRESTOS WHERE NumEmp = ") +
                    TextoSql(empenho) + QStringLiteral(" AND NumOp = ") + TextoSql(nroOp_));
                r.open();
                if (!r.isEmpty()) {
                    numero = campo(r, "NUMLIQ");
                    dataLiquidacao = campo(r, "DATALIQ");
                    quantia = valor(r, "VALORLIQ");
                }
                r.close();
            }
            mesclaLiquidacao(numero, dataLiquidacao, quantia);
        }
        l.close();
    }

    // Builds one query shape for the three kinds of order. The branches differ in whose entries
    // supply the rows, in how the document total is limited and in how the annulled amount is
    // obtained, but they return the same column names. VLREGISTRO is the exception, since the OR
    // branch alone produces it.
    QString consultaMovimentos() const {
        const QString entidade = TextoSql(k_.EmpresaGeracao);
        // Starts with WHERE, so it has to come before the other fragments, which start with AND.
        // The OR branch does not use it for its rows and writes its own WHERE on the entity
        // instead, without the month.
        const QString mesEntidade = mes_ + entidade_;
        const QString anulada = QStringLiteral(" AND A.ORDPG = ") + TextoSql(anulacao_.ordem);
        const QString anulante = QStringLiteral(" AND A.ORDPG = ") + TextoSql(anulacao_.anulacao);
        const QString empenho = QStringLiteral(" AND A.NEMPG = ") + TextoSql(nroEmpenho_);
        const QString positivo = QStringLiteral(" AND A.valor > 0 ");
        // Leaves a parenthesis open that the final text closes. The sub-select has an A of its own
        // that hides the outer one, so the document value is the total of the order and not of the
        // row's account.
        const QString soma = QStringLiteral("(SELECT SUM(A.VALOR)");
        const QString entradas = kDe + kJuntaEmpenho + kJuntaFicha;
        QString movimento, documento, nrDocumento,
            associado = QStringLiteral(" CAST(SUM(A.Valor) AS NUMERIC(14,2)) AS vlAssociado ");
        if (tipo_ == QLatin1String("OR")) {
            // The rows are the entries of the annulling order, which are negative; that is why
            // both amounts below are multiplied by -1. The document total, in contrast, is taken
            // from the annulled order, as that is the document being reversed.
            movimento = QStringLiteral(" WHERE   B.EMPRESA = ") + entidade + kCondicaoOR + anulante + empenho;
            documento = QStringLiteral(" WHERE B.EMPRESA = ") + entidade + anulada + kSemDescontoMov;
            // The written amount is the OP's whole annulment on every account; the register takes
            // what the annulling entries put back on the row's own account.
            associado = QStringLiteral(" CAST(Sum((SELECT SUM(A.VALOR)*-1 ") + entradas + mesEntidade +
                        anulante + empenho + kSemDescontoMov +
                        QStringLiteral(
                            ")) AS NUMERIC(14,2)) As vlAssociado, "
                            "CAST(SUM(A.Valor) * -1 AS NUMERIC(14,2)) AS vlRegistro ");
            // The annulled payment entry: the one of the annulled OP whose instalment the
            // annulling OP reverses.
            nrDocumento =
                QStringLiteral(" (select first 1 'B;'||a.id ") + entradas +
                QStringLiteral(" WHERE B.EMPRESA = ") + entidade + QStringLiteral(" and A.ORDPG = ") +
                TextoSql(anulacao_.ordem) + QStringLiteral(" and A.NEMPG = ") + TextoSql(nroEmpenho_) +
                QStringLiteral(
                    " and (A.CHEQN <> 'DESCONTO' or A.CHEQN is null) and A.NUMSUB in (select ds.numsuba "
                    " from ordpag inner join subord on subord.ordpg = ordpag.ordpg "
                    " inner join dessub ds on ds.pkemp = subord.pkemp and ds.numsub = subord.numsub "
                    " inner join rateio_pagamento on rateio_pagamento.ordpg = ordpag.ordpg "
                    " and rateio_pagamento.pkemp = subord.pkemp and rateio_pagamento.numsub = subord.numsub "
                    " where ordpag.ordpg = ") +
                TextoSql(anulacao_.anulacao) + QStringLiteral(" and rateio_pagamento.NEMPG = ") +
                TextoSql(nroEmpenho_) + QStringLiteral(") group by 1 ) as NRDOCUMENTO, ");
        } else if (tipo_ == QLatin1String("RE")) {
            // Here the rows are the positive entries that the annulled order itself has in the
            // month, so the amounts keep their sign. The document total covers the order as a
            // whole, while the rows are limited to the commitment.
            movimento = mesEntidade + positivo + kCondicaoRE + anulada + empenho;
            documento = mesEntidade + positivo + anulada + kSemDescontoMov;
            nrDocumento = kNrDocumento;
        } else {
            // Differs from the RE branch in that the document total is limited to the commitment
            // as well.
            movimento = mesEntidade + positivo + kCondicaoEXMov + anulada + empenho;
            documento = mesEntidade + positivo + anulada + empenho + kSemDescontoMov;
            nrDocumento = kNrDocumento;
        }
        // GROUP BY counts positions in this select list, from TIPO to DATAEMISSAO, with the two or
        // three sums after them. A grouped column added or removed means renumbering it.
        return QStringLiteral("SELECT ") + TextoSql(tipo_) + QStringLiteral(" AS TIPO, d.empresa, ") +
               c_.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
               QStringLiteral(" l.fongrupo||l.foncodigo||l.vingrupo AS FonteRecurso, ") + kTipoDocumento +
               nrDocumento + QStringLiteral(" A.DTLAN AS DATAEMISSAO, CAST(Sum(") + soma +
               QStringLiteral(" AS VLDOCUMENTO ") + entradas + documento +
               QStringLiteral(")) AS NUMERIC(14,2)) As vlDocumento, ") + associado + kDe + kJuntaOrdem +
               kJuntaParcela + kJuntaEmpenho + kJuntaFicha + kJuntaEntidade +
               QStringLiteral(
                   " INNER JOIN DESCON_DETALHE l ON l.CONTAD = A.CONTAD "
                   " INNER JOIN DESCON h ON h.CONTA = l.CONTA ") +
               movimento + kSemDescontoMov + QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8,9,10");
    }

    // The OP's retentions credited to budget revenue: they go with its first movement.
    db::Decimal retencoesOrcamentarias() {
        // The map is keyed by whole numbers, so both texts must convert before it can be used;
        // otherwise the query further down answers instead.
        const std::optional<qint64> ordem = ChaveInteira(anulacao_.ordem);
        const std::optional<qint64> empenho = ChaveInteira(nroEmpenho_);
        if (ordem && empenho) {
            const auto achou = orcamentarias_.find({*ordem, *empenho});
            // A missing key means the month's read found no such retention. Zero is also what the
            // query below answers through its COALESCE, so both ways agree.
            return achou == orcamentarias_.end() ? db::Decimal() : achou->second;
        }
        // Keys the read of the month cannot match: the query of its own, as the engine takes them.
        ds::ClientDataset& r = dm_.CdsAux7;
        r.close();
        r.setCommandText(
            QStringLiteral("SELECT cast( coalesce( sum( a.valor ), 0 ) as decimal(18,2)) as Total "
                           " FROM descsub a inner join subord b on b.pkemp = a.pkemp and b.numsub = a.numsub "
                           " INNER JOIN despes c ON c.pkemp = a.pkemp "
                           " INNER JOIN recdis e ON e.ficha = a.ficha "
                           " inner join ordpag i on i.ordpg = b.ordpg "
                           " WHERE EXTRACT(MONTH FROM i.dtpag) = ") +
            TextoSql(k_.MesReferencia) + QStringLiteral(" AND E.EMPRESA = ") + TextoSql(k_.EmpresaGeracao) +
            QStringLiteral(" AND CAST(A.valor AS NUMERIC(14,2)) > 0 AND c.NEMPG = ") + TextoSql(nroEmpenho_) +
            QStringLiteral(" AND B.ORDPG = ") + TextoSql(anulacao_.ordem) +
            QStringLiteral(" AND A.COMP = 'S' AND E.EXTRA = 'N'"));
        r.open();
        const db::Decimal total = r.isEmpty() ? db::Decimal() : valor(r, "TOTAL");
        r.close();
        return total;
    }

    void movimentosAnulados() {
        ds::ClientDataset& m = dm_.CdsAux3;
        k_.Abre_Registro(consultaMovimentos(), m);
        // The flag lives for one order row, so its withheld revenue is added once, however many
        // movements there are. With a retention of 20.00 and movements of 100.00 and 50.00, the
        // work table receives 120.00 and 50.00. If the order has no movement, the retention is not
        // added anywhere.
        bool retencaoSomada = false;
        for (; !m.eof(); m.next()) {
            // Has to precede the register call below for the same movement, as somaFonte takes the
            // account from k_.
            c_.validadores.Valida_Conta_Corrente(campo(m, "TIPOCONTA"), campo(m, "EMPRESA"),
                                                 campo(m, "BANCO"), campo(m, "AGENCIA"),
                                                 campo(m, "CONTACORRENTE"));
            const db::Decimal retencao = retencoesOrcamentarias();
            db::Decimal quantia = valor(m, "VLASSOCIADO");
            if (retencao > db::Decimal() && !retencaoSomada) {
                quantia += retencao;
                retencaoSomada = true;
            }
            // The register takes what came back to the bank: the withheld revenue put back goes
            // through discount entries, which the bank file leaves out.
            if (tipoOp_ != QLatin1String("9"))
                somaFonte(campo(m, "FONTERECURSO"),
                          tipo_ == QLatin1String("OR") ? valor(m, "VLREGISTRO") : valor(m, "VLASSOCIADO"));
            mesclaMovimento(m, quantia, "DATAEMISSAO", "VLDOCUMENTO");
        }
        m.close();
    }

    // Works from the retentions already loaded whenever the keys allow it and otherwise queries
    // the database. Both ways end in mesclaRetencao under the same current liquidation row.
    void retencoesAnuladas() {
        const std::optional<qint64> ordem = ChaveInteira(anulacao_.ordem);
        const std::optional<qint64> empenho = ChaveInteira(nroEmpenho_);
        const bool porEmpenho = tipo_ == QLatin1String("OR") || tipo_ == QLatin1String("RE");
        // The order number is needed in either case. The commitment matters for OR and RE; for
        // other kinds a text that is not a number does not prevent the lookup, and 0 is passed in
        // its place.
        if (ordem && (empenho || !porEmpenho)) {
            // By kind of retention, in its order; revenue items that are extra-budget or of no
            // kind only.
            std::map<QString, db::Decimal> porTipo;
            // Entries of the same kind are added up here first, so each kind reaches the work
            // table once per order.
            for (const Retencao* x : RetencoesDoTipo(retencoes_, *ordem, tipo_, empenho.value_or(0)))
                if (x->extraReceita.isEmpty() || x->extraReceita == QLatin1String("S"))
                    porTipo[x->tipo] += x->valor;
            for (const auto& [tipoRetencao, quantia] : porTipo) mesclaRetencao(tipoRetencao, quantia);
            return;
        }
        const QString condicao = CondicaoRetencoes(tipo_, nroEmpenho_, QStringLiteral(" AND A.COMP = 'S'"));
        ds::ClientDataset& r = dm_.CdsAux3;
        // Grouping by EXTRA as well can give two rows for one kind, one empty and one "S". The
        // merge below adds them, which gives the same total per kind as the loaded retentions.
        k_.Abre_Registro(
            QStringLiteral("SELECT ") + kTipoRetencao +
                QStringLiteral(" 'DESCONTO EXTRA' AS descricaoretencao, E.EXTRA, "
                               "cast( coalesce( sum(a.Valor) ,0) AS NUMERIC(14,2)) As VLRETENCAO ") +
                kDeRetencoes + QStringLiteral(" WHERE   H.EMPRESA = ") + TextoSql(k_.EmpresaGeracao) +
                QStringLiteral(" AND CAST(A.valor AS NUMERIC(14,2)) > 0 AND B.ORDPG = ") +
                TextoSql(anulacao_.ordem) + condicao + QStringLiteral(" GROUP BY 1, 2, 3"),
            r);
        for (; !r.eof(); r.next()) {
            // The same selection as above: an item marked with anything other than "S" is left
            // out, and an empty mark is accepted.
            const QString extra = campo(r, "EXTRA").trimmed();
            if (!extra.isEmpty() && extra != QLatin1String("S")) continue;
            mesclaRetencao(campo(r, "TIPORETENCAO"), valor(r, "VLRETENCAO"));
        }
        r.close();
    }

    void mesclaRetencao(const QString& tipoRetencao, const db::Decimal& quantia) {
        // The key is the liquidation row plus the kind, so a kind that comes up again under the
        // same liquidation increases the existing amount instead of producing a second record 14.
        mescla(CdsTempAop4, {{"SEQUENCIA2", sequencia2_}, {"TIPORETENCAO", tipoRetencao}}, "SEQUENCIA4",
               "VLANULACAORETENCAO", quantia, [&](bool nova) {
                   if (nova) texto(CdsTempAop4, "NREXTRA", QStringLiteral("000000"));
               });
    }

    // ---- second pass: annulled commitments

    void anulacoesEmpenhos() {
        // CdsAux holds the list of annulments for the whole loop. The steps below use CdsAux2,
        // CdsAux3 and CdsAux4, with CdsAux3 kept open while the orders of one annulment are
        // walked.
        ds::ClientDataset& a = dm_.CdsAux;
        k_.Abre_Registro(
            QStringLiteral("select a.nempg as nroEmpenho, a.pkEmp, a.pkEmpA, a.vaDem*-1 as vlAnuladoOP, "
                           "a.datae as dtAnulacao, a.produ as produ "
                           " from despes a inner join desdis b on b.ficha = a.ficha "
                           " where b.empresa = ") +
                TextoSql(k_.EmpresaGeracao) +
                QStringLiteral(" and a.tpem = 'DA' and EXTRACT(MONTH FROM A.dataE) = ") +
                TextoSql(k_.MesReferencia) +
                QStringLiteral(" and EXTRACT(YEAR FROM A.dataE) = (select mexer from cadcli) "
                               " and a.vaDem <> 0 order by 1"),
            a);
        while (!a.eof()) {
            // An annulment that names no annulled commitment has no payments to gather.
            if (!a.fieldByName(QStringLiteral("PKEMPA")).isNull())
                empenhoAnulado(campo(a, "PKEMPA"), campo(a, "PKEMP"), data(a, "DTANULACAO"),
                               campo(a, "DTANULACAO"));
            // Moves to the next annulment and must also run for a row without PKEMPA, which is why
            // the test above encloses the call alone and does not skip the iteration.
            k_.Proximo_Registro();
        }
        a.close();
    }

    // What an annulment of a commitment takes back from its payment orders, by order number.
    //
    // An annulment first takes what the commitment still had unpaid; only the part beyond that
    // reverses payments. Those are the payments made up to the annulment's date, net of their own
    // annulments and of what earlier annulments of the commitment already reversed, the latest
    // first. So the orders answered never total more than the annulment, and nothing is answered
    // when nothing had been paid or the unpaid part absorbs the whole annulment.
    std::vector<std::pair<QString, db::Decimal>> ordensRevertidas(const QString& pkEmpA, const QString& pkEmp,
                                                                  const QDate& dataAnulacao) {
        const QString empenho = TextoSql(pkEmpA);
        // Firebird reads a date written with dots as day, month and year, so the comparison does
        // not depend on regional settings.
        const QString dataSql = TextoSql(dataAnulacao.toString(QStringLiteral("dd.MM.yyyy")));
        ds::ClientDataset& q = dm_.CdsAux4;

        // Payments of the commitment up to the annulment, each instalment annulment counted
        // against the order that paid the instalment it annuls.
        struct Pagamento {
            QString ordem;
            QDate data;
            db::Decimal valor;
        };
        std::vector<Pagamento> pagamentos;
        q.close();
        // The LEFT JOINs reach the order whose instalment is annulled, and COALESCE falls back to
        // the entry's own order when there is none. If order 10 paid 400.00 and order 15 annuls
        // 100.00 of it, both entries appear under order 10, which nets to 300.00.
        q.setCommandText(
            QStringLiteral("SELECT COALESCE(SO.ORDPG, A.ORDPG) AS ORDEM, A.DTLAN, "
                           "CAST(SUM(A.VALOR) AS NUMERIC(14,2)) AS VALOR FROM RATEIO_PAGAMENTO A "
                           " LEFT JOIN DESSUB DS ON DS.PKEMP = A.PKEMP AND DS.NUMSUB = A.NUMSUB "
                           " LEFT JOIN SUBORD SO ON SO.PKEMP = DS.PKEMP AND SO.NUMSUB = DS.NUMSUBA "
                           " WHERE A.PKEMP = ") +
            empenho + QStringLiteral(" AND A.DTLAN <= ") + dataSql + QStringLiteral(" GROUP BY 1, 2"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            pagamentos.push_back({campo(q, "ORDEM"), data(q, "DTLAN"), valor(q, "VALOR")});
        q.close();

        // The commitment's value and its later movements up to this annulment, in their order.
        db::Decimal empenhado;
        // The starting value of the commitment. The loop below brings it up to date movement by
        // movement, so at each annulment it is the value in force just before it.
        q.setCommandText(
            QStringLiteral("SELECT CAST(COALESCE(VADEM, 0) AS NUMERIC(14,2)) AS VALOR FROM DESPES "
                           "WHERE PKEMP = ") +
            empenho);
        q.open();
        if (!q.isEmpty()) empenhado = valor(q, "VALOR");
        q.close();
        // Replays the history in date order, with PKEMP deciding between movements of the same
        // day. The condition ends exactly at the annulment being handled, so when it belongs to
        // this commitment it is the last row. Earlier annulments are needed because they have
        // already used up part of the payments.
        q.setCommandText(
            QStringLiteral("SELECT PKEMP, DATAE, TPEM, CAST(COALESCE(VADEM, 0) AS NUMERIC(14,2)) AS VALOR "
                           " FROM DESPES WHERE PKEMPA = ") +
            empenho + QStringLiteral(" AND PKEMP <> ") + empenho + QStringLiteral(" AND (DATAE < ") +
            dataSql + QStringLiteral(" OR (DATAE = ") + dataSql + QStringLiteral(" AND PKEMP <= ") +
            TextoSql(pkEmp) + QStringLiteral(")) ORDER BY DATAE, PKEMP"));
        q.open();
        std::map<QString, db::Decimal> revertido;  // by order, over the annulments walked so far
        std::vector<std::pair<QString, db::Decimal>> desta;
        for (q.first(); !q.eof(); q.next()) {
            const db::Decimal movimento = valor(q, "VALOR");
            // Both tests are required: a movement that is not a negative "DA" changes the
            // commitment's value by its own sign and reverses no payment.
            const bool anulacao = campo(q, "TPEM") == QLatin1String("DA") && movimento.isNegative();
            if (!anulacao) {
                empenhado += movimento;
                continue;
            }
            const QDate dia = data(q, "DATAE");
            // What each order still stands paid for on that day, the latest payment first.
            std::map<QString, std::pair<QDate, db::Decimal>> porOrdem;
            for (const Pagamento& p : pagamentos) {
                // An earlier annulment could only reverse what had been paid by its own day, so
                // later payments are ignored when it is replayed.
                if (p.data > dia) continue;
                auto& [primeira, pago] = porOrdem[p.ordem];
                // The order is dated by its first positive payment. Negative entries count in the
                // amount but not in the date; otherwise an annulment of part of the order would
                // make it look more recent than it is.
                if (p.valor > db::Decimal() && (!primeira.isValid() || p.data < primeira)) primeira = p.data;
                pago += p.valor;
            }
            std::vector<std::tuple<QDate, QString, db::Decimal>> abertas;
            db::Decimal pagoLiquido;
            for (auto& [ordem, v] : porOrdem) {
                // Subtracts what the annulments replayed before have already taken from this
                // order. Without it, two annulments in a row could reverse the same payment twice.
                const db::Decimal resta = v.second - revertido[ordem];
                // Orders with nothing left neither receive a part nor count as paid when the
                // unpaid amount is worked out below.
                if (resta <= db::Decimal()) continue;
                abertas.emplace_back(v.first, ordem, resta);
                pagoLiquido += resta;
            }
            // Order numbers are texts, so the tie between equal dates is decided on their numeric
            // value: 1000 comes before 999, which a comparison of texts would reverse. The tie
            // rule keeps the split the same from run to run.
            std::sort(abertas.begin(), abertas.end(), [](const auto& x, const auto& y) {
                if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) > std::get<0>(y);
                return std::get<1>(x).toLongLong() > std::get<1>(y).toLongLong();
            });
            const db::Decimal anulado = -movimento;
            // With a commitment of 1000.00, order 10 paid 400.00 and the later order 11 paid
            // 300.00, the unpaid part is 300.00. An annulment of 500.00 uses that up first and
            // leaves 200.00 to reverse, all from order 11. A further annulment of 100.00 then
            // finds a commitment of 500.00, net payments of 500.00 and nothing unpaid, so it takes
            // the 100.00 that order 11 has left.
            const db::Decimal naoPago = empenhado - pagoLiquido;
            // If the payments equal or exceed the commitment there is no unpaid part to absorb
            // anything, and the whole annulment falls on the orders. A result of zero or less ends
            // the loop below before it takes any order.
            db::Decimal resta = naoPago > db::Decimal() ? anulado - naoPago : anulado;
            // Lowers the commitment after the unpaid part has been worked out; doing it before
            // would count this annulment twice.
            empenhado += movimento;
            desta.clear();
            for (const auto& [dataPagamento, ordem, aberto] : abertas) {
                if (resta <= db::Decimal()) break;
                // An order gives back no more than it still stands paid for, and the rest passes
                // to the next one.
                const db::Decimal parte = aberto < resta ? aberto : resta;
                revertido[ordem] += parte;
                resta -= parte;
                desta.emplace_back(ordem, parte);
            }
            // An earlier annulment is replayed for its effect on revertido and empenhado alone;
            // its own split is discarded, so what remains at the end belongs to the requested
            // annulment.
            if (campo(q, "PKEMP") != pkEmp) desta.clear();
        }
        q.close();
        return desta;
    }

    // Takes the annulment's date twice: as a date for the comparisons in SQL and as the text read
    // from the database for the record 10 key, where it must look like the dates of the first
    // pass.
    void empenhoAnulado(const QString& pkEmpA, const QString& pkEmp, const QDate& dataAnulacao,
                        const QString& textoData) {
        const std::vector<std::pair<QString, db::Decimal>> revertidas =
            ordensRevertidas(pkEmpA, pkEmp, dataAnulacao);
        // An annulment that reverses no payment leaves no trace in the work tables and thus no
        // record 10.
        if (revertidas.empty()) return;
        ds::ClientDataset& p = dm_.CdsAux3;
        p.close();
        // Reads one row per payment order of the annulled commitment, with what it paid up to the
        // annulment's date. The first fifteen columns are grouped by position and the sum is the
        // sixteenth, so a new descriptive column has to go before the sum and into the GROUP BY.
        p.setCommandText(
            QStringLiteral(
                "SELECT A.ordpg, G.PROGRAMA AS CODPROGRAMA, G.FUNCAO AS CODFUNCAO, G.SUBFUNCAO AS "
                "CODSUBFUNCAO, "
                "SUBSTRING(G.PROJATIV FROM 1 FOR 1) AS NATUREZAACAO, SUBSTRING(G.PROJATIV FROM 2 FOR 3) AS "
                "NROPROJATIV, G.CATEGORIA || G.GRUPO || G.MODALIDADE || G.ELEMENTO AS ELEMENTODESPESA, "
                "G.DESDOBRO AS SUBELEMENTO, E.NEMPG AS NROEMPENHO, E.DATAE AS DTINSCRICAO, B.NOME AS "
                "NOMECREDOR, "
                "E.PKEMP, E.CODIF, CASE WHEN B.CODTIP = 1 THEN '2' ELSE '1' END AS TIPOCREDOR, B.INSMF AS "
                "CPFCNPJ, "
                "SUM(A.VALOR) AS VALOR "
                " FROM RATEIO_PAGAMENTO A INNER JOIN DESPES E ON E.PKEMP = A.PKEMP "
                " INNER JOIN TABEMPRESA F ON F.EMPRESA = A.EMPRESA "
                " INNER JOIN DESDIS G ON G.FICHA = E.FICHA "
                " INNER JOIN DESFOR B ON B.CODIF = E.CODIF "
                " WHERE E.PkEmp = ") +
            TextoSql(pkEmpA) + QStringLiteral(" AND A.DTLAN <= ") +
            TextoSql(dataAnulacao.toString(QStringLiteral("dd.MM.yyyy"))) +
            QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15  ORDER BY 15 "));
        p.open();
        const QString orgao = c_.opcoes.orgao;
        const QString unidade = c_.opcoes.unidade;
        for (p.first(); !p.eof(); p.next()) {
            const QString ordem = campo(p, "ORDPG");
            auto revertida = std::find_if(revertidas.begin(), revertidas.end(),
                                          [&](const auto& r) { return r.first == ordem; });
            // The query brings the orders that paid the commitment, but the annulment may have
            // reached just the latest ones; the others are passed over.
            if (revertida == revertidas.end()) continue;
            const db::Decimal anulado = revertida->second;
            const QString pkEmpOrdem = campo(p, "PKEMP");
            ds::ClientDataset& o = dm_.CdsAux2;
            o.close();
            o.setCommandText(
                QStringLiteral(
                    "SELECT FIRST 1 ORDPG, DATAE, VALOR+DESCO AS VLOPORIGINAL, DESCO FROM ORDPAG  WHERE "
                    "ORDPG = ") +
                TextoSql(ordem));
            o.open();
            // If the order is not found, the issue date is left empty and the record is still
            // produced.
            const QString emissao = o.isEmpty() ? QString() : campo(o, "DATAE");
            o.close();
            // The annulment number is fixed at 001 here, so two annulments of the same commitment
            // that reverse the same order on the same day share one record 10. Their annulled
            // amounts add up, while VLOP and the other fields are set again with the values of the
            // later one.
            mesclaOrdem(chaveOrdem(p, orgao, unidade, campo(p, "NROEMPENHO"), ordem, textoData,
                                   QStringLiteral("001")),
                        anulado, [&] {
                            ds::ClientDataset& t = CdsTempAop1;
                            texto(t, "TIPOOP", QStringLiteral("2"));
                            texto(t, "DTINSCRICAO", k_.Ret(DSBarra, data(p, "DTINSCRICAO"), 8));
                            texto(t, "DTEMISSAO", emissao);
                            t.fieldByName(QStringLiteral("VLOP")).setAsDecimal(valor(p, "VALOR"));
                            t.fieldByName(QStringLiteral("DESCO")).setAsDecimal(db::Decimal());
                            credor(p);
                            texto(t, "ESPECIFICACAOOP", QStringLiteral("."));
                            texto(t, "NREXTRA", QStringLiteral("000000"));
                        });
            // The liquidations go before the movements, as in the first pass, because the
            // movements hang from the liquidation row merged last.
            liquidacoesDoEmpenho(ordem, pkEmpOrdem, anulado);
            movimentosDoEmpenho(ordem, pkEmpOrdem, anulado);
        }
        p.close();
    }

    // The order's part of the annulment over the liquidations it paid, the latest first, each
    // up to what the order paid on it.
    void liquidacoesDoEmpenho(const QString& ordem, const QString& pkEmp, const db::Decimal& anulado) {
        ds::ClientDataset& l = dm_.CdsAux4;
        l.close();
        // The liquidation number joins PKEMP and NUMSUB as text. PKEMP 12345 with NUMSUB 2 gives
        // 123452, while 1234567 with 2 gives 12345672, of which the last six characters, 345672,
        // are kept below.
        l.setCommandText(
            QStringLiteral(
                "select A.PKEMP || VV.NUMSUB as NUMLIQ, VV.DATAE as DATALIQUIDA, "
                "CAST(SUM(A.VALOR) AS NUMERIC(14,2)) AS PAGO "
                " FROM RATEIO_PAGAMENTO A INNER JOIN DESPES E ON E.PKEMP = A.PKEMP "
                " INNER JOIN SUBORD S ON S.ORDPG = A.ORDPG AND S.PKEMP = A.PKEMP AND S.NUMSUB = A.NUMSUB "
                " INNER JOIN DESSUB DS ON DS.PKEMP = S.PKEMP AND DS.NUMSUB = S.NUMSUB "
                " LEFT JOIN VIEWLIQ VV ON VV.PKEMP = E.PKEMP and VV.NUMSUB = DS.NUMLIQ "
                " where A.EMPRESA = ") +
            TextoSql(k_.EmpresaGeracao) + QStringLiteral(" and A.ORDPG = ") + TextoSql(ordem) +
            QStringLiteral(" and A.PKEMP = ") + TextoSql(pkEmp) +
            QStringLiteral(" GROUP BY 1, 2 ORDER BY 2 DESC, 1 DESC"));
        l.open();
        // Gives the order's movements a row to hang from when no paid liquidation is found.
        if (l.isEmpty()) ancora();
        db::Decimal resta = anulado;
        // Numbers longer than the field keep their last six characters, as in the first pass.
        for (l.first(); !l.eof() && resta > db::Decimal(); l.next()) {
            const db::Decimal pago = valor(l, "PAGO");
            // The last row takes whatever is left, even beyond what was paid on it, so that the
            // parts add up to the order's annulment. With 200.00 to spread over liquidations paid
            // with 120.00 and 50.00, the first gets 120.00 and the second 80.00. The test relies
            // on recordCount giving the full number of rows.
            const db::Decimal parte = l.recNo() == l.recordCount() || resta < pago ? resta : pago;
            mesclaLiquidacao(Direita(campo(l, "NUMLIQ"), 6), campo(l, "DATALIQUIDA"), parte);
            resta -= parte;
        }
        l.close();
    }

    // The annulment's money movements under the order, up to the order's part of the annulment:
    // the latest payment first, then by account, source and document, so that the accounts and
    // sources that take the amount do not depend on the order the database returns the rows in.
    void movimentosDoEmpenho(const QString& ordem, const QString& pkEmp, const db::Decimal& anulado) {
        ds::ClientDataset& m = dm_.CdsAux4;
        m.close();
        // ORDER BY counts positions in the select list, where the payment date is the eleventh
        // column; adding or removing a column before it means renumbering the clause. DISTINCT
        // removes the equal rows that arise when several entries of the order meet the same entry
        // of D.
        m.setCommandText(
            QStringLiteral("select distinct ") + c_.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
            QStringLiteral("Hd.fongrupo||Hd.foncodigo||Hd.vingrupo as FonteRecurso, ") + kTipoDocumento +
            kNrDocumento +
            QStringLiteral("D.DTLAN, D.VALOR*-1 AS VALOR, "
                           "CAST( (select valor from ordpag where ordpg = a.ordpg )  AS NUMERIC(14,2)) As "
                           "vlDocumento, A.DTLAN AS DTPAGAMENTO "
                           " FROM RATEIO_PAGAMENTO A INNER JOIN DESPES E ON E.PKEMP = A.PKEMP "
                           " INNER JOIN DESDIS G ON G.FICHA = E.FICHA "
                           " INNER JOIN RATEIO_PAGAMENTO D ON D.pkemp = E.pkempa "
                           " INNER JOIN DESCON h ON h.CONTA = A.CONTA "
                           " INNER JOIN DESCON_DETALHE hd ON hd.CONTAD = A.CONTAD "
                           " WHERE A.ordpg = ") +
            TextoSql(ordem) + QStringLiteral(" AND E.PKEMP = ") + TextoSql(pkEmp) +
            QStringLiteral(" AND D.CHEQN <> 'DESCONTO' AND D.VALOR <> D.desco "
                           " AND A.CHEQN <> 'DESCONTO' AND A.VALOR <> A.desco"
                           " ORDER BY 11 DESC, 1, 2, 3, 4, 5, 6, 7, 8 DESC, 9 DESC, 10"));
        m.open();
        db::Decimal resta = anulado;
        for (m.first(); !m.eof() && resta > db::Decimal(); m.next()) {
            // This query has no EMPRESA column, so the entity of the run is passed instead. As in
            // the first pass, the call must come before somaFonte.
            c_.validadores.Valida_Conta_Corrente(campo(m, "TIPOCONTA"), k_.EmpresaGeracao, campo(m, "BANCO"),
                                                 campo(m, "AGENCIA"), campo(m, "CONTACORRENTE"));
            const db::Decimal movimento = valor(m, "VALOR");
            // With 200.00 to take back and movements of 150.00 and 120.00, the first is used whole
            // and the second for 50.00. Unlike with the liquidations, the last row does not take
            // more than its own amount.
            const db::Decimal quantia = movimento < resta ? movimento : resta;
            resta -= quantia;
            // The register receives the same cut amount that goes to the work table, so records
            // and register agree for this pass.
            somaFonte(campo(m, "FONTERECURSO"), quantia);
            mesclaMovimento(m, quantia, "DTLAN", "VLDOCUMENTO");
        }
        m.close();
    }

    // ---- writing pass

    // Fields 2 to 15 of every record: the current record 10's key.
    QString prefixo() {
        ds::ClientDataset& t = CdsTempAop1;
        // The widths add up to 69 characters. They read the current row of CdsTempAop1, so the
        // text is valid for the children of that row alone and is built anew for each order.
        return k_.Ret(N, campo(t, "CODPROGRAMA"), 4) + k_.Ret(N, campo(t, "CODORGAO"), 2) +
               k_.Ret(N, campo(t, "CODUNIDADE"), 2) + k_.Ret(N, campo(t, "CODFUNCAO"), 2) +
               k_.Ret(N, campo(t, "CODSUBFUNCAO"), 3) + k_.Ret(N, campo(t, "NATUREZAACAO"), 1) +
               k_.Ret(N, campo(t, "NROPROJATIV"), 3) + k_.Ret(N, campo(t, "ELEMENTODESPESA"), 6) +
               k_.Ret(N, campo(t, "SUBELEMENTO"), 2) + k_.Ret(N, campo(t, "DOTORIGP2001"), 21) +
               k_.Ret(N, campo(t, "NROEMPENHO"), 6) + k_.Ret(N, campo(t, "NROOP"), 6) +
               k_.Ret(DSBarra, campo(t, "DTANULACAO"), 8) + k_.Ret(N, campo(t, "NRANULACAOOP"), 3);
    }

    static void filtra(ds::ClientDataset& t, const char* campoLigacao, const QString& numero) {
        // The filter is switched off while its text changes and the table is then placed on its
        // first matching row, ready for the loop that follows. The filter remains on afterwards,
        // so no merge may come after the writing pass has begun: it would not see the hidden rows.
        t.setFiltered(false);
        t.setFilter(QStringLiteral(" ") + QString::fromLatin1(campoLigacao) + QStringLiteral(" = ") +
                    TextoSql(numero));
        t.setFiltered(true);
        t.first();
    }

    void escreve() {
        ds::ClientDataset& t1 = CdsTempAop1;
        for (t1.first(); !t1.eof(); t1.next()) {
            const QString p = prefixo();
            // In all five kinds of record the widths before the line number add up to 385: here 2
            // for the kind, 69 for the prefix and 314 for the rest. A changed field width in one
            // record has to be made up in its filler.
            k_.Grava_Linha(QStringLiteral("10") + p + k_.Ret(N, campo(t1, "TIPOOP"), 1) +
                           k_.Ret(S, campo(t1, "DTINSCRICAO"), 8) +
                           k_.Ret(DSBarra, campo(t1, "DTEMISSAO"), 8) + k_.Ret(V, valor(t1, "VLOP"), 13) +
                           k_.Ret(V, valor(t1, "VLANULADOOP"), 13) + k_.Ret(S, campo(t1, "NOMECREDOR"), 50) +
                           k_.Ret(N, campo(t1, "TIPOCREDOR"), 1) +
                           k_.Ret(CPFSemPontos, campo(t1, "CPFCNPJ"), 14) +
                           k_.Ret(S, campo(t1, "ESPECIFICACAOOP"), 200) + k_.Ret(N, campo(t1, "NREXTRA"), 6) +
                           numeroLinha(k_));
            ds::ClientDataset& t2 = CdsTempAop2;
            for (filtra(t2, "SEQUENCIA1", campo(t1, "SEQUENCIA1")); !t2.eof(); t2.next()) {
                // The anchor row made by ancora is recognised by this number and gets no record
                // 11, but the loops below still run for it, so its movements and retentions are
                // written.
                if (campo(t2, "NRLIQUIDACAO") != QLatin1String("000"))
                    k_.Grava_Linha(QStringLiteral("11") + p + k_.Ret(N, campo(t2, "NRLIQUIDACAO"), 6) +
                                   k_.Ret(DSBarra, campo(t2, "DTLIQUIDACAO"), 8) +
                                   k_.Ret(V, valor(t2, "VLANULACAO"), 13) + k_.Ret(S, QString(), 287) +
                                   numeroLinha(k_));
                const QString sequencia2 = campo(t2, "SEQUENCIA2");
                ds::ClientDataset& t3 = CdsTempAop3;
                for (filtra(t3, "SEQUENCIA2", sequencia2); !t3.eof(); t3.next()) {
                    // Records 12 and 13 share this part, which identifies the account and
                    // document. The document loses its letter and semicolon here: "B;12345" is
                    // written from the digits 12345. The prefix is kept until now because it tells
                    // kinds of document apart in the merge key.
                    const QString conta =
                        p + k_.Ret(N, campo(t3, "CODUNIDADEFINANCEIRA"), 2) +
                        k_.Ret(N, campo(t3, "BANCO"), 3) + k_.Ret(N, campo(t3, "AGENCIA"), 4) +
                        k_.Ret(N, campo(t3, "CONTACORRENTE"), 13) + k_.Ret(N, campo(t3, "TIPOCONTA"), 2) +
                        k_.Ret(N, SoNumeros(campo(t3, "NRDOCUMENTO")), 15);
                    // Formatted once for both records, so the amount by document in record 12 and
                    // the amount by source in record 13 are the same.
                    const QString anulacao = k_.Ret(V, valor(t3, "VLANULACAO"), 13);
                    k_.Grava_Linha(QStringLiteral("12") + conta + k_.Ret(N, campo(t3, "TIPODOCUMENTO"), 2) +
                                   k_.Ret(V, valor(t3, "VLDOCUMENTO"), 13) +
                                   k_.Ret(DSBarra, campo(t3, "DTEMISSAO"), 8) + anulacao +
                                   k_.Ret(S, QString(), 239) + numeroLinha(k_));
                    k_.Grava_Linha(QStringLiteral("13") + conta + k_.Ret(N, campo(t3, "FONTERECURSO"), 6) +
                                   anulacao + k_.Ret(S, QString(), 256) + numeroLinha(k_));
                }
                ds::ClientDataset& t4 = CdsTempAop4;
                // Retentions follow the movements of the same liquidation row, so records 12 and
                // 13 come before the records 14 of that liquidation.
                for (filtra(t4, "SEQUENCIA2", sequencia2); !t4.eof(); t4.next())
                    k_.Grava_Linha(QStringLiteral("14") + p + k_.Ret(N, campo(t4, "TIPORETENCAO"), 2) +
                                   k_.Ret(V, valor(t4, "VLANULACAORETENCAO"), 13) +
                                   k_.Ret(N, campo(t4, "NREXTRA"), 6) + k_.Ret(S, QString(), 293) +
                                   numeroLinha(k_));
            }
        }
    }

    // These references are borrowed from the caller and not owned, so the context must outlive the
    // writer.
    ContextoGeracao& c_;
    GeraOrdax& k_;
    TDM& dm_;

    // The work tables of the run.
    ds::ClientDataset CdsTempAop1{QStringLiteral("CdsTempAop1")};
    ds::ClientDataset CdsTempAop2{QStringLiteral("CdsTempAop2")};
    ds::ClientDataset CdsTempAop3{QStringLiteral("CdsTempAop3")};
    ds::ClientDataset CdsTempAop4{QStringLiteral("CdsTempAop4")};
    // Incremented by mescla for a new row in any of the four tables and reset by criaTabelas.
    int contador_ = 0;
    // The current rows of CdsTempAop1 (its number and unit) and CdsTempAop2.
    QString sequencia1_, unidade_, sequencia2_;

    // Prepared once in executa and constant for the rest of the run: the zero text for the key and
    // the month and entity conditions of the first pass.
    QString zeros_, mes_, entidade_;
    // The current annulment of the first pass.
    struct {
        // The field ordem is the order being annulled and anulacao the order that annuls it;
        // swapping them would make the queries read the wrong side's entries. The amount is
        // already positive.
        QString ordem, anulacao, numero, data, pkEmp;
        db::Decimal valor;
    } anulacao_;
    // The current payment-order row of the first pass.
    QString tipo_, tipoOp_, nroOp_, nroEmpenho_, nrExtra_;
    // Filled once by carregaRetencoes. RetencoesDoTipo hands out pointers to retentions, so this
    // must not be changed while such a list is being walked.
    RetencoesPorOrdem retencoes_;
    std::map<std::pair<qint64, qint64>, db::Decimal> orcamentarias_;  // by OP and commitment
};

}  // namespace

// The writer is a temporary, so its work tables last for this one call and nothing of them carries
// over to the next generation.
void Gera_AOP(ContextoGeracao& c) {
    EscritorAop(c).executa();
}
