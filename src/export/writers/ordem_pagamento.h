#pragma once

#include "platform/db/decimal.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <unordered_map>
#include <vector>

struct ContextoGeracao;
class GeraOrdax;
namespace ds {
class ClientDataset;
}

// The monthly OPS file: every payment order paid in the month by the exported entity, with the
// liquidations it pays (record 11), its financial movements and their sources of funds (records
// 12 and 13) and the retentions withheld from it (record 14). Each movement of a budget payment
// is added to the bank-balance register (column "OPS", side "SAI"); with the chart-of-accounts
// option the month's accounting entries of each OP are keyed to its record 10.
void Gera_OPS(ContextoGeracao& c);

// SQL pieces of the payment-order queries, shared by the OPS and AOP writers.
namespace ops {

// The payment entries (RATEIO_PAGAMENTO A) and what they are joined to.
extern const QString kDe;
extern const QString kJuntaOrdem;     // ORDPAG o
extern const QString kJuntaEmpenho;   // DESPES E
extern const QString kJuntaParcela;   // DESSUB C
extern const QString kJuntaFicha;     // DESDIS B
extern const QString kJuntaEntidade;  // TABEMPRESA D
extern const QString kJuntaCredor;    // DESFOR G
extern const QString kJuntaContaF;    // DESCON F
extern const QString kJuntaContaH;    // DESCON h

// Entries whose cheque number is 'DESCONTO' are discounts, not payments.
extern const QString kSemDesconto;
extern const QString kSemDescontoMov;  // the same, as the movement queries write it

// Kinds of payment: current budget, carried-over commitments, extra-budget.
extern const QString kCondicaoOR;
extern const QString kCondicaoRE;
extern const QString kCondicaoEX;
extern const QString kCondicaoEXMov;

// Select-list items (each ends with a comma): the document type and the document ("A;", "B;" or
// "C;" and a number) of a movement whose account is DESCON h; the court's retention type.
extern const QString kTipoDocumento;
extern const QString kNrDocumento;
extern const QString kTipoRetencao;
// The discounts (descsub a) of the OP items (subord b), with the commitment c, its budget item
// d, the revenue item e, its extra-budget type TE, the entity H and the OP i.
extern const QString kDeRetencoes;

// The conditions of the retention query by kind of payment: commitment `empenho` of a budget item
// (OR) or of a carried-over one (RE), or an extra-budget item (EX). `comum` follows the commitment
// condition.
QString CondicaoRetencoes(const QString& tipo, const QString& empenho, const QString& comum);

// The retentions of many OPs read at once, by OP and commitment, with the conditions of
// CondicaoRetencoes as flags: one read instead of one per OP.
struct Retencao {
    QVariant empenho;  // c.NEMPG
    bool ordinaria = false, restos = false, extra = false;
    QString tipo, descricao;
    QString extraReceita;  // e.EXTRA, trimmed
    db::Decimal valor;
};
using RetencoesPorOrdem = std::unordered_map<qint64, std::vector<Retencao>>;
// The positive retentions taken ("A.COMP = 'S'") of the OPs that `condicao` selects (conditions
// on the tables of kDeRetencoes, joined by AND), read into `r` under the record type in hand.
RetencoesPorOrdem CarregaRetencoes(GeraOrdax& k, ds::ClientDataset& r, const QString& condicao);
// Those of OP `ordem` that CondicaoRetencoes(tipo, empenho, ...) selects.
std::vector<const Retencao*> RetencoesDoTipo(const RetencoesPorOrdem& retencoes, qint64 ordem,
                                             const QString& tipo, qint64 empenho);
// An INTEGER key as the engine reads the quoted text it is compared with; nothing when the text
// is not a whole number (the engine would refuse it: the record's own query then runs).
std::optional<qint64> ChaveInteira(const QString& texto);

// The payment-order query: its OR, RE and EX parts, each with its own conditions (from "WHERE"
// on), joined by UNION ALL and ordered by commitment and OP. anoDotacaoAntiga: the last year
// whose carried-over commitments read their second previous economic category when the window's
// "Preservar Dotação Antiga" is ticked.
QString ConsultaOrdens(const ContextoGeracao& c, const QString& anoDotacaoAntiga, const QString& condicoesOR,
                       const QString& condicoesRE, const QString& condicoesEX);

// One row per liquidation paid by the entries of OP :ORDEM of commitment :EMPENHO (columns TIPO,
// NUMLIQ, DATALIQUIDA, VLLIQUIDACAO, vlOPVinculadoLiquidacao); mesEntidade: the month and entity
// conditions, from "WHERE" on. Tipo "OR", "RE" or "EX".
QString ConsultaLiquidacoes(const GeraOrdax& k, const QString& tipo, const QString& mesEntidade);

// A liquidation number longer than 6 characters: its last 6, with an advertence naming the OP.
QString NumeroLiquidacao(GeraOrdax& k, const QString& numero, const QString& ordem);

}  // namespace ops
