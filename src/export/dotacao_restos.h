#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ds {
class ClientDataset;
}

// The allocation (dotação) of an unpaid commitment of an earlier year, as the RSP file writes it
// and matches it with the registered past-year liquidations (KAVRO_LIQRESTOS.DOTACAO_ORIGINAL):
// program (4), unit (2), function (2), subfunction (3), action kind and action (4) and economic
// category (8), 23 characters when the commitment's previous classification is complete; "0" when
// the commitment has none (the file then holds 23 zeros).
namespace dotacao_restos {

// SQL expression over DESPES B of the allocation with "YY" standing for the unit. With
// `dotacao2012` ("Preservar Dotação Antiga") a commitment of 2014 or earlier takes the first 8
// digits of Coalesce(CATEC_ANT2, CATEC_ANT) as its category.
QString Expressao(bool dotacao2012);

// FROM and WHERE of the entity's unpaid commitments of earlier years that the RSP file lists
// (aliases b DESPES, c DESDIS, d TABEMPRESA, e DESFOR); `empresa` as an SQL literal.
QString OrigemEmpenhos(const QString& empresa);

// The allocation of a value of Expressao: "0" when blank, else its first "YY" replaced by the
// commitment's unit (CODUNI_MS) or, when it has none, by `unidade`, as two digits.
QString Completa(const QString& expressao, const QString& codUniMs, const QString& unidade);

// Whether a stored "Dotação Original" is the allocation `dotacao` (a value of Completa), as the
// screen takes what is typed: the 23 digits with or without separators, or the functional
// classification followed by the category (no unit).
bool Corresponde(const QString& registrada, const QString& dotacao);

// The allocation with its parts apart, as the clerk reads it ("0002.01.04.122.2003.33903600");
// another length is returned as it is.
QString Legivel(const QString& dotacao);

// A past-year liquidation whose "Dotação Original" is no allocation of the entity's unpaid
// commitments of that number: the RSP file leaves its values out.
struct LiquidacaoSemEmpenho {
    QString empenho, op, liquidacao, dotacao;
    QStringList dotacoesEmpenho;  // the allocations of the commitments of that number (legible)
    // "Empenho: 000123, OP: 5, Liquidação: 7, com a Dotação Original "…"" and what the
    // commitment's is; a value in no form the screen takes also gets the form to type.
    QString descricao() const;
};

// The entity's past-year liquidations with a "Dotação Original" that matches none of the
// allocations the RSP file computes with `unidade` (none: the entity's TABEMPRESA.COD_UNID, as the
// export window takes it) and `dotacao2012`, read through `aux`.
std::vector<LiquidacaoSemEmpenho> LiquidacoesSemEmpenho(ds::ClientDataset& aux, const QString& empresa,
                                                        const std::optional<QString>& unidade,
                                                        bool dotacao2012);

// The allocation typed for a past-year liquidation of `empenho` of `empresa`, in the form the RSP
// file matches: the 23 digits of the allocation ("0002.01.04.122.2003.33903600") or the functional
// classification followed by the category ("04.122.0002.2003 3.3.90.36.00"), separators free.
// Either is compared with the allocations of the entity's unpaid commitments of that number, with
// the entity's unit (TABEMPRESA.COD_UNID) where the commitment has none and either form of the
// category; the one it names is what to store. Blank: nothing to store.
struct DotacaoDigitada {
    std::optional<QString> dotacao;  // what to store (empty for a blank text); nullopt: refused
    QString dica;                    // why it is refused and what to type
};
DotacaoDigitada LeDotacaoDigitada(ds::ClientDataset& aux, const QString& empresa, const QString& empenho,
                                  const QString& texto);

// The form the screen asks for.
extern const QString kFormato;

}  // namespace dotacao_restos
