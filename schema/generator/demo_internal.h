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

// Consignations withheld from every entity's payroll besides the pension contribution: each an
// extra-budget item (its EXTRA is also the code of its court class in TIPO_EXTRA), held in an
// account of its own and paid out the next month to its creditor.
struct ConsignacaoFolha {
    int extra;
    const char* balco;     // the suite's chart
    const char* codre;     // the deposit item
    const char* contaTce;  // the court chart, under the consignations' court account
    const char16_t* nome;
    const char16_t* conta;  // title of its account in the court chart
    int milesimos;          // of the gross payroll
    const char16_t* credor;
    const char16_t* fantasia;  // the creditor's short name, which titles its account
    bool pessoa;               // the creditor is an individual (CPF), else a company (CNPJ)
    std::int64_t inscricao;    // base of the creditor's CPF or CNPJ
};
inline constexpr ConsignacaoFolha kConsignacoesFolha[] = {
    {8, "323103", "3231.03.00.00", "218810103", u"PENSÃO ALIMENTÍCIA", u"CONSIGNAÇÕES - PENSÃO ALIMENTÍCIA",
     10, u"ANA PAULA RODRIGUES", u"ANA PAULA RODRIGUES", true, 418237561},
    {9, "323104", "3231.04.00.00", "218810104", u"CONSIGNADO - BANCO DO BRASIL",
     u"CONSIGNAÇÕES - EMPRÉSTIMOS BB", 30, u"BANCO DO BRASIL S.A. - AGÊNCIA SÃO JOÃO DO PIQUIRI",
     u"BANCO DO BRASIL S.A.", false, 191},
    {10, "323105", "3231.05.00.00", "218810105", u"CONSIGNADO - CAIXA ECONÔMICA",
     u"CONSIGNAÇÕES - EMPRÉSTIMOS CEF", 20, u"CAIXA ECONÔMICA FEDERAL - AGÊNCIA SÃO JOÃO DO PIQUIRI",
     u"CAIXA ECONÔMICA FEDERAL", false, 360305},
    {11, "323106", "3231.06.00.00", "218810106", u"CONSIGNADO - SICREDI",
     u"CONSIGNAÇÕES - EMPRÉSTIMOS SICREDI", 15, u"COOPERATIVA DE CRÉDITO SICREDI PIQUIRI", u"SICREDI PIQUIRI",
     false, 3042597},
    {12, "323107", "3231.07.00.00", "218810107", u"CONTRIBUIÇÃO AO SINDICATO",
     u"CONSIGNAÇÕES - SINDICATO DOS SERVIDORES", 10,
     u"SINDICATO DOS SERVIDORES PÚBLICOS MUNICIPAIS DE SÃO JOÃO DO PIQUIRI",
     u"SINDICATO DOS SERVIDORES MUNICIPAIS", false, 5871233},
    {13, "323108", "3231.08.00.00", "218810108", u"MENSALIDADE DA ASSOCIAÇÃO",
     u"CONSIGNAÇÕES - ASSOCIAÇÃO DOS SERVIDORES", 5,
     u"ASSOCIAÇÃO DOS SERVIDORES MUNICIPAIS DE SÃO JOÃO DO PIQUIRI", u"ASSOCIAÇÃO DOS SERVIDORES MUNICIPAIS",
     false, 7412956}};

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

// Court chart accounts used by the journal. Money moves on each bank account's own account
// (Detail::contabil).
namespace conta {
inline const QString superavit = QStringLiteral("237110100");
inline const QString bensMoveis = QStringLiteral("123110100");
inline const QString obrasEmAndamento = QStringLiteral("123210100");
inline const QString pessoalAPagar = QStringLiteral("211110100");
inline const QString aposentadoriasAPagar = QStringLiteral("211210101");
inline const QString pensoesAPagar = QStringLiteral("211210102");
inline const QString patronalAPagar = QStringLiteral("211410101");
inline const QString patronalIntraAPagar = QStringLiteral("211410102");
inline const QString emprestimosCurtoPrazo = QStringLiteral("212110100");
inline const QString emprestimosLongoPrazo = QStringLiteral("222110100");
inline const QString fornecedoresBens = QStringLiteral("213110101");
inline const QString fornecedoresServicosPj = QStringLiteral("213110102");
inline const QString fornecedoresServicosPf = QStringLiteral("213110103");
inline const QString empreiteiras = QStringLiteral("213110104");
inline const QString consignatarios = QStringLiteral("213110105");
inline const QString diariasAPagar = QStringLiteral("213110106");
inline const QString restosProcessados = QStringLiteral("213110199");
inline const QString consignacaoInss = QStringLiteral("218810101");
inline const QString consignacaoRpps = QStringLiteral("218810102");
inline const QString caucoes = QStringLiteral("218910100");
inline const QString transferenciasARepassar = QStringLiteral("218920100");
inline const QString repasseCamara = QStringLiteral("218920101");
inline const QString repasseSaude = QStringLiteral("218920102");
inline const QString vpdPessoal = QStringLiteral("311110100");
inline const QString vpdPatronal = QStringLiteral("312110100");
inline const QString vpdAposentadorias = QStringLiteral("321110100");
inline const QString vpdPensoes = QStringLiteral("322110100");
inline const QString vpdMaterial = QStringLiteral("331110100");
inline const QString vpdServicosPf = QStringLiteral("332110100");
inline const QString vpdDiarias = QStringLiteral("332210100");
inline const QString vpdServicos = QStringLiteral("332310100");
inline const QString vpdTransfConcedida = QStringLiteral("351120100");
inline const QString vpaTributos = QStringLiteral("411110100");
inline const QString vpaContribuicoes = QStringLiteral("421110100");
inline const QString vpaFinanceira = QStringLiteral("445110100");
inline const QString vpaTransfRecebida = QStringLiteral("451120100");
inline const QString vpaTransfIntergov = QStringLiteral("452110100");
inline const QString previsaoReceita = QStringLiteral("521110100");
inline const QString receitaARealizar = QStringLiteral("621100000");
inline const QString receitaRealizada = QStringLiteral("621200000");
inline const QString dotacaoInicial = QStringLiteral("522110100");
inline const QString creditoAdicional = QStringLiteral("522120100");
inline const QString creditoEspecial = QStringLiteral("522120200");
inline const QString creditoExtraordinario = QStringLiteral("522120300");
inline const QString cancelamentoDotacao = QStringLiteral("522190100");
inline const QString creditoDisponivel = QStringLiteral("622110000");
inline const QString empenhadoALiquidar = QStringLiteral("622130100");
inline const QString liquidadoAPagar = QStringLiteral("622130300");
inline const QString pago = QStringLiteral("622130400");
inline const QString ddr = QStringLiteral("821110100");
inline const QString ddrComprometida = QStringLiteral("821130100");

// The entity's own accounts that detail a court account (the one that ends in 00).
inline const std::pair<QString, QString> detalhesCredores[] = {
    {aposentadoriasAPagar, QStringLiteral("APOSENTADORIAS A PAGAR")},
    {pensoesAPagar, QStringLiteral("PENSÕES A PAGAR")},
    {patronalAPagar, QStringLiteral("CONTRIBUIÇÃO PATRONAL AO RPPS A PAGAR")},
    {patronalIntraAPagar, QStringLiteral("PATRONAL INTRAORÇAMENTÁRIO AO RPPS A PAGAR")},
    {diariasAPagar, QStringLiteral("DIÁRIAS A PAGAR")},
    {fornecedoresBens, QStringLiteral("FORNECEDORES DE BENS")},
    {fornecedoresServicosPj, QStringLiteral("PRESTADORES DE SERVIÇOS - PESSOA JURÍDICA")},
    {fornecedoresServicosPf, QStringLiteral("PRESTADORES DE SERVIÇOS - PESSOA FÍSICA")},
    {empreiteiras, QStringLiteral("EMPREITEIRAS DE OBRAS")},
    {consignatarios, QStringLiteral("CONSIGNATÁRIOS A RECOLHER")},
    {restosProcessados, QStringLiteral("RESTOS A PAGAR PROCESSADOS")},
    {consignacaoInss, QStringLiteral("CONSIGNAÇÕES - INSS")},
    {consignacaoRpps, QStringLiteral("CONSIGNAÇÕES - RPPS")},
    {repasseCamara, QStringLiteral("DUODÉCIMOS A REPASSAR À CÂMARA MUNICIPAL")},
    {repasseSaude, QStringLiteral("REPASSES A TRANSFERIR AO FUNDO DE SAÚDE")}};

// Each creditor of the suppliers' court account has an account of its own, numbered from 10 to 98
// in the two digits the court leaves to the entity, which holds what the creditor is owed, last
// year's liquidated commitments included; creditors beyond them post to the account of their kind
// (01 to 09) and their commitments carried over to 99.
constexpr int kPrimeiroCredor = 10;
constexpr int kUltimoCredor = 98;
inline bool detalhadoPorCredor(const QString& conta) {
    return conta == fornecedoresBens || conta == fornecedoresServicosPj || conta == fornecedoresServicosPf ||
           conta == empreiteiras || conta == consignatarios || conta == diariasAPagar;
}

// The court account that holds what an extra-budget deposit item withheld.
inline QString consignacaoDe(int extra) {
    if (extra == 1) return consignacaoInss;
    if (extra == 2) return consignacaoRpps;
    for (const ConsignacaoFolha& k : kConsignacoesFolha)
        if (k.extra == extra) return QLatin1String(k.contaTce);
    return caucoes;
}

// What a liquidation of the economic category recognises (a diminutive variation, or an asset
// for works, equipment and the debt paid back) and owes until it is paid.
struct Reconhecimento {
    QString debito;
    QString passivo;
};
inline Reconhecimento reconhecimentoDe(const QString& catec) {
    const QString elemento = catec.mid(7, 2);
    if (elemento == u"11") return {vpdPessoal, pessoalAPagar};
    if (elemento == u"13")
        return {vpdPatronal, catec.startsWith(u"3.1.91") ? patronalIntraAPagar : patronalAPagar};
    if (elemento == u"01") return {vpdAposentadorias, aposentadoriasAPagar};
    if (elemento == u"03") return {vpdPensoes, pensoesAPagar};
    if (elemento == u"14") return {vpdDiarias, diariasAPagar};
    if (elemento == u"36") return {vpdServicosPf, fornecedoresServicosPf};
    if (elemento == u"39") return {vpdServicos, fornecedoresServicosPj};
    if (elemento == u"51") return {obrasEmAndamento, empreiteiras};
    if (elemento == u"52") return {bensMoveis, fornecedoresBens};
    if (elemento == u"71") return {emprestimosLongoPrazo, emprestimosCurtoPrazo};
    return {vpdMaterial, fornecedoresBens};
}

// The augmentative variation of a budget revenue code.
inline QString vpaDe(const QString& codre) {
    if (codre.startsWith(u"11")) return vpaTributos;
    if (codre.startsWith(u"12") || codre.startsWith(u"72")) return vpaContribuicoes;
    if (codre.startsWith(u"13")) return vpaFinanceira;
    return vpaTransfIntergov;
}
}  // namespace conta

// The suite's own journal (CONDIA) on its six-character chart.
namespace contaAntiga {
inline const QString receitaARealizar = QStringLiteral("151101");
inline const QString receitaArrecadada = QStringLiteral("153101");
inline const QString creditoDisponivel = QStringLiteral("161101");
inline const QString despesaEmpenhada = QStringLiteral("163101");
inline const QString previsaoReceita = QStringLiteral("191101");
inline const QString fixacaoDespesa = QStringLiteral("192101");
inline const QString restosProcessados = QStringLiteral("321101");
inline const QString restosNaoProcessados = QStringLiteral("321102");
inline const QString empenhosAPagar = QStringLiteral("325101");
inline const QString saldoPatrimonial = QStringLiteral("361101");
inline const QString receitaOrcamentaria = QStringLiteral("451101");
inline const QString despesaOrcamentaria = QStringLiteral("461101");
inline const QString transferenciasConcedidas = QStringLiteral("471101");
inline const QString transferenciasRecebidas = QStringLiteral("481101");
}  // namespace contaAntiga

}  // namespace demo
