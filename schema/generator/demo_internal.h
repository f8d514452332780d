#pragma once

// Helpers and fixed codes shared by the demo generator's sources.

#include "platform/db/decimal.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>

namespace demo {

inline QVariant money(std::int64_t cents) {
    return QVariant::fromValue(db::Decimal(cents, 2));
}
inline QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
// Branch of government of an entity's budget units: the câmara is the legislative (01).
inline QString poderOf(int empresa) {
    return empresa == 2 ? QStringLiteral("01") : QStringLiteral("02");
}

// Organ and unit that keep an entity's treasury and its extra-budget items.
inline std::pair<QString, QString> unidadeTesouraria(int empresa) {
    switch (empresa) {
        case 1:
            return {QStringLiteral("02"), QStringLiteral("02")};
        case 2:
            return {QStringLiteral("01"), QStringLiteral("01")};
        case 3:
            return {QStringLiteral("05"), QStringLiteral("01")};
        default:
            return {QStringLiteral("09"), QStringLiteral("01")};
    }
}

// Yearly transfers of the prefeitura per scale unit (reais): the câmara's duodécimos and the
// health fund's share of the taxes.
constexpr std::int64_t kDuodecimo = 1000000;
constexpr std::int64_t kSaudeTransfer = 2000000;

// Extra-budget item (EXTRA) of the prefeitura's transfers to the other entities.
constexpr int kTransferenciaConcedida = 7;

// Sources of funds: group (1) + code (2) + detail (3).
namespace fonte {
inline const QString livre = QStringLiteral("100000");     // ordinary resources
inline const QString ensino = QStringLiteral("101000");    // taxes earmarked for education (25 %)
inline const QString saude = QStringLiteral("102000");     // taxes earmarked for health (15 %)
inline const QString rpps = QStringLiteral("103000");      // pension regime
inline const QString sus = QStringLiteral("114000");       // federal health transfers
inline const QString fundeb70 = QStringLiteral("118000");  // FUNDEB, teachers' pay
inline const QString fundeb30 = QStringLiteral("119000");  // FUNDEB, other
inline const QString convenio = QStringLiteral("124501");  // agreements with the state
}  // namespace fonte

// Court chart accounts used by the journal.
namespace conta {
inline const QString bancos = QStringLiteral("111110200");
inline const QString fornecedores = QStringLiteral("213110100");
inline const QString consignacoes = QStringLiteral("218810100");
inline const QString vpdPessoal = QStringLiteral("311110100");
inline const QString vpdServicos = QStringLiteral("332310100");
inline const QString vpdTransfConcedida = QStringLiteral("351120100");
inline const QString vpaTributos = QStringLiteral("411110100");
inline const QString vpaTransfRecebida = QStringLiteral("451120100");
inline const QString previsaoReceita = QStringLiteral("521110100");
inline const QString receitaRealizada = QStringLiteral("621200000");
inline const QString dotacaoInicial = QStringLiteral("522110100");
inline const QString creditoAdicional = QStringLiteral("522120100");
inline const QString creditoDisponivel = QStringLiteral("622110000");
inline const QString empenhadoALiquidar = QStringLiteral("622130100");
inline const QString liquidadoAPagar = QStringLiteral("622130300");
inline const QString pago = QStringLiteral("622130400");
inline const QString ddr = QStringLiteral("821110100");
inline const QString ddrComprometida = QStringLiteral("821130100");
inline const QString superavit = QStringLiteral("237110100");
}  // namespace conta

}  // namespace demo
