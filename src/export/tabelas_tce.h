#pragma once

#include <QString>
#include <QStringList>

#include <QSet>

#include <map>
#include <optional>
#include <stdexcept>

namespace compartilhada {
class Pasta;
}
namespace ds {
class ClientDataset;
}

// The court's code tables (client-dataset files of the table-definition folder, path code "TD")
// and the organ file TIPO_ORGAO.XML of the data folder: names, loading, and the generator of our
// own fictional tables for the demo workspace and the tests.
namespace tabelas_tce {

inline const QString kFontesRecursos = QStringLiteral("MS_Fontes_Recursos_2012.xml");
inline const QString kFontesIndiretaFundos = QStringLiteral("MS_fonte_recursos_indireta_fundos.xml");
inline const QString kReceitas = QStringLiteral("MS_Receitas_2014.XML");
inline const QString kFuncao = QStringLiteral("MS_Funcao.xml");
inline const QString kSubFuncao = QStringLiteral("MS_SubFuncao.xml");
inline const QString kValidaFonteRec = QStringLiteral("KAVRO_VALIDA_FONTE_REC.XML");
inline const QString kMunicipioOrgaos = QStringLiteral("MS_municipio_orgaos.xml");
inline const QString kPlanoContas = QStringLiteral("PLANO_CONTAS_MS.XML");
inline const QString kTipoOrgao = QStringLiteral("TIPO_ORGAO.XML");

// The analytic accounts of our fictional court chart of accounts (nine digits); their synthetic
// parents are the prefixes of the levels below, completed with zeros. The demo municipality's
// journal and chart use these accounts.
struct ContaTce {
    const char* codigo;
    const char16_t* titulo;
};
inline constexpr ContaTce kContasTce[] = {
    {"111110100", u"CAIXA"},
    {"111110200", u"BANCOS CONTA MOVIMENTO - DEMAIS CONTAS"},
    {"111110300", u"BANCOS CONTA MOVIMENTO - RECURSOS VINCULADOS"},
    {"111110400", u"CONTAS DE ARRECADAÇÃO"},
    {"111115000", u"APLICAÇÕES FINANCEIRAS DE LIQUIDEZ IMEDIATA"},
    {"111115100", u"INVESTIMENTOS E APLICAÇÕES VINCULADOS"},
    {"123110100", u"MÁQUINAS, APARELHOS, EQUIPAMENTOS E FERRAMENTAS"},
    {"123210100", u"OBRAS EM ANDAMENTO"},
    {"211110100", u"SALÁRIOS, REMUNERAÇÕES E BENEFÍCIOS A PAGAR"},
    {"211210100", u"APOSENTADORIAS, PENSÕES E OUTROS BENEFÍCIOS A PAGAR"},
    {"211410100", u"CONTRIBUIÇÕES PATRONAIS AO RPPS A PAGAR"},
    {"212110100", u"EMPRÉSTIMOS A CURTO PRAZO - EM CONTRATOS"},
    {"213110100", u"FORNECEDORES E CONTAS A PAGAR NACIONAIS"},
    {"218810100", u"CONSIGNAÇÕES"},
    {"218910100", u"DEPÓSITOS E CAUÇÕES RECEBIDOS"},
    {"218920100", u"TRANSFERÊNCIAS FINANCEIRAS A REPASSAR"},
    {"222110100", u"EMPRÉSTIMOS A LONGO PRAZO - EM CONTRATOS"},
    {"237110100", u"SUPERÁVITS OU DÉFICITS DE EXERCÍCIOS ANTERIORES"},
    {"311110100", u"REMUNERAÇÃO A PESSOAL ATIVO CIVIL"},
    {"312110100", u"CONTRIBUIÇÕES PATRONAIS AO RPPS"},
    {"321110100", u"APOSENTADORIAS DO RPPS"},
    {"322110100", u"PENSÕES DO RPPS"},
    {"331110100", u"MATERIAL DE CONSUMO"},
    {"332110100", u"SERVIÇOS DE TERCEIROS - PESSOA FÍSICA"},
    {"332210100", u"DIÁRIAS"},
    {"332310100", u"SERVIÇOS DE TERCEIROS - PESSOA JURÍDICA"},
    {"351120100", u"TRANSFERÊNCIAS CONCEDIDAS PARA A EXECUÇÃO ORÇAMENTÁRIA"},
    {"411110100", u"IMPOSTOS"},
    {"421110100", u"CONTRIBUIÇÕES SOCIAIS"},
    {"445110100", u"REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS E APLICAÇÕES FINANCEIRAS"},
    {"451120100", u"TRANSFERÊNCIAS RECEBIDAS PARA A EXECUÇÃO ORÇAMENTÁRIA"},
    {"452110100", u"TRANSFERÊNCIAS DA UNIÃO E DOS ESTADOS"},
    {"521110100", u"PREVISÃO INICIAL DA RECEITA"},
    {"621100000", u"RECEITA A REALIZAR"},
    {"621200000", u"RECEITA REALIZADA"},
    {"522110100", u"DOTAÇÃO ORÇAMENTÁRIA INICIAL"},
    {"522120100", u"CRÉDITOS ADICIONAIS SUPLEMENTARES"},
    {"522120200", u"CRÉDITOS ADICIONAIS ESPECIAIS"},
    {"522120300", u"CRÉDITOS ADICIONAIS EXTRAORDINÁRIOS"},
    {"522190100", u"(-) CANCELAMENTO DE DOTAÇÕES"},
    {"622110000", u"CRÉDITO DISPONÍVEL"},
    {"622130100", u"CRÉDITO EMPENHADO A LIQUIDAR"},
    {"622130300", u"CRÉDITO EMPENHADO LIQUIDADO A PAGAR"},
    {"622130400", u"CRÉDITO EMPENHADO LIQUIDADO PAGO"},
    {"821110100", u"DISPONIBILIDADE POR DESTINAÇÃO DE RECURSOS"},
    {"821130100", u"DDR COMPROMETIDA POR EMPENHO"}};
// Titles of the synthetic accounts of the court chart, by code; a parent not listed is titled
// "GRUPO " and its prefix.
inline constexpr ContaTce kTitulosSinteticosTce[] = {
    {"100000000", u"ATIVO"},
    {"110000000", u"ATIVO CIRCULANTE"},
    {"111000000", u"CAIXA E EQUIVALENTES DE CAIXA"},
    {"111100000", u"CAIXA E EQUIVALENTES EM MOEDA NACIONAL"},
    {"111110000", u"CAIXA E EQUIVALENTES EM MOEDA NACIONAL"},
    {"120000000", u"ATIVO NÃO CIRCULANTE"},
    {"123000000", u"IMOBILIZADO"},
    {"123100000", u"BENS MÓVEIS"},
    {"123110000", u"BENS MÓVEIS"},
    {"123200000", u"BENS IMÓVEIS"},
    {"123210000", u"BENS IMÓVEIS"},
    {"200000000", u"PASSIVO E PATRIMÔNIO LÍQUIDO"},
    {"210000000", u"PASSIVO CIRCULANTE"},
    {"211000000", u"OBRIGAÇÕES TRABALHISTAS E PREVIDENCIÁRIAS"},
    {"211100000", u"PESSOAL A PAGAR"},
    {"211110000", u"PESSOAL A PAGAR"},
    {"211200000", u"BENEFÍCIOS PREVIDENCIÁRIOS A PAGAR"},
    {"211210000", u"BENEFÍCIOS PREVIDENCIÁRIOS A PAGAR"},
    {"211400000", u"ENCARGOS SOCIAIS A PAGAR"},
    {"211410000", u"ENCARGOS SOCIAIS A PAGAR"},
    {"212000000", u"EMPRÉSTIMOS E FINANCIAMENTOS A CURTO PRAZO"},
    {"212100000", u"EMPRÉSTIMOS A CURTO PRAZO - INTERNO"},
    {"212110000", u"EMPRÉSTIMOS A CURTO PRAZO - INTERNO"},
    {"213000000", u"FORNECEDORES E CONTAS A PAGAR A CURTO PRAZO"},
    {"213100000", u"FORNECEDORES E CONTAS A PAGAR NACIONAIS"},
    {"213110000", u"FORNECEDORES E CONTAS A PAGAR NACIONAIS"},
    {"218000000", u"DEMAIS OBRIGAÇÕES A CURTO PRAZO"},
    {"218800000", u"VALORES RESTITUÍVEIS"},
    {"218810000", u"VALORES RESTITUÍVEIS"},
    {"218900000", u"OUTRAS OBRIGAÇÕES A CURTO PRAZO"},
    {"218910000", u"DEPÓSITOS RECEBIDOS"},
    {"218920000", u"TRANSFERÊNCIAS FINANCEIRAS A REPASSAR"},
    {"220000000", u"PASSIVO NÃO CIRCULANTE"},
    {"222000000", u"EMPRÉSTIMOS E FINANCIAMENTOS A LONGO PRAZO"},
    {"222100000", u"EMPRÉSTIMOS A LONGO PRAZO - INTERNO"},
    {"222110000", u"EMPRÉSTIMOS A LONGO PRAZO - INTERNO"},
    {"230000000", u"PATRIMÔNIO LÍQUIDO"},
    {"237000000", u"RESULTADOS ACUMULADOS"},
    {"237100000", u"SUPERÁVITS OU DÉFICITS ACUMULADOS"},
    {"237110000", u"SUPERÁVITS OU DÉFICITS ACUMULADOS"},
    {"300000000", u"VARIAÇÃO PATRIMONIAL DIMINUTIVA"},
    {"310000000", u"PESSOAL E ENCARGOS"},
    {"311000000", u"REMUNERAÇÃO A PESSOAL"},
    {"311100000", u"REMUNERAÇÃO A PESSOAL ATIVO CIVIL - RPPS"},
    {"311110000", u"REMUNERAÇÃO A PESSOAL ATIVO CIVIL - RPPS"},
    {"312000000", u"ENCARGOS PATRONAIS"},
    {"312100000", u"ENCARGOS PATRONAIS - RPPS"},
    {"312110000", u"ENCARGOS PATRONAIS - RPPS"},
    {"320000000", u"BENEFÍCIOS PREVIDENCIÁRIOS E ASSISTENCIAIS"},
    {"321000000", u"APOSENTADORIAS E REFORMAS"},
    {"321100000", u"APOSENTADORIAS - RPPS"},
    {"321110000", u"APOSENTADORIAS - RPPS"},
    {"322000000", u"PENSÕES"},
    {"322100000", u"PENSÕES - RPPS"},
    {"322110000", u"PENSÕES - RPPS"},
    {"330000000", u"USO DE BENS, SERVIÇOS E CONSUMO DE CAPITAL FIXO"},
    {"331000000", u"USO DE MATERIAL DE CONSUMO"},
    {"331100000", u"CONSUMO DE MATERIAL"},
    {"331110000", u"CONSUMO DE MATERIAL"},
    {"332000000", u"SERVIÇOS"},
    {"332100000", u"SERVIÇOS DE TERCEIROS - PESSOA FÍSICA"},
    {"332110000", u"SERVIÇOS DE TERCEIROS - PESSOA FÍSICA"},
    {"332200000", u"DIÁRIAS"},
    {"332210000", u"DIÁRIAS"},
    {"332300000", u"SERVIÇOS DE TERCEIROS - PESSOA JURÍDICA"},
    {"332310000", u"SERVIÇOS DE TERCEIROS - PESSOA JURÍDICA"},
    {"350000000", u"TRANSFERÊNCIAS E DELEGAÇÕES CONCEDIDAS"},
    {"351000000", u"TRANSFERÊNCIAS INTRAGOVERNAMENTAIS"},
    {"351100000", u"TRANSFERÊNCIAS CONCEDIDAS - INTRA OFSS"},
    {"351120000", u"TRANSFERÊNCIAS CONCEDIDAS - INTRA OFSS"},
    {"400000000", u"VARIAÇÃO PATRIMONIAL AUMENTATIVA"},
    {"410000000", u"IMPOSTOS, TAXAS E CONTRIBUIÇÕES DE MELHORIA"},
    {"411000000", u"IMPOSTOS"},
    {"411100000", u"IMPOSTOS SOBRE PATRIMÔNIO, RENDA E SERVIÇOS"},
    {"411110000", u"IMPOSTOS"},
    {"420000000", u"CONTRIBUIÇÕES"},
    {"421000000", u"CONTRIBUIÇÕES SOCIAIS"},
    {"421100000", u"CONTRIBUIÇÕES SOCIAIS - RPPS"},
    {"421110000", u"CONTRIBUIÇÕES SOCIAIS - RPPS"},
    {"440000000", u"VARIAÇÕES PATRIMONIAIS AUMENTATIVAS FINANCEIRAS"},
    {"445000000", u"REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS E APLICAÇÕES FINANCEIRAS"},
    {"445100000", u"REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS"},
    {"445110000", u"REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS"},
    {"450000000", u"TRANSFERÊNCIAS E DELEGAÇÕES RECEBIDAS"},
    {"451000000", u"TRANSFERÊNCIAS INTRAGOVERNAMENTAIS"},
    {"451100000", u"TRANSFERÊNCIAS RECEBIDAS - INTRA OFSS"},
    {"451120000", u"TRANSFERÊNCIAS RECEBIDAS - INTRA OFSS"},
    {"452000000", u"TRANSFERÊNCIAS INTERGOVERNAMENTAIS"},
    {"452100000", u"TRANSFERÊNCIAS INTERGOVERNAMENTAIS RECEBIDAS"},
    {"452110000", u"TRANSFERÊNCIAS INTERGOVERNAMENTAIS RECEBIDAS"},
    {"500000000", u"CONTROLES DA APROVAÇÃO DO PLANEJAMENTO E ORÇAMENTO"},
    {"520000000", u"ORÇAMENTO APROVADO"},
    {"521000000", u"PREVISÃO DA RECEITA"},
    {"521100000", u"PREVISÃO ORÇAMENTÁRIA DA RECEITA"},
    {"521110000", u"PREVISÃO INICIAL DA RECEITA BRUTA"},
    {"522000000", u"FIXAÇÃO DA DESPESA"},
    {"522100000", u"DOTAÇÃO ORÇAMENTÁRIA"},
    {"522110000", u"DOTAÇÃO INICIAL"},
    {"522120000", u"DOTAÇÃO ADICIONAL POR TIPO DE CRÉDITO"},
    {"522190000", u"(-) CANCELAMENTO/REMANEJAMENTO DE DOTAÇÃO"},
    {"600000000", u"CONTROLES DA EXECUÇÃO DO PLANEJAMENTO E ORÇAMENTO"},
    {"620000000", u"EXECUÇÃO DO ORÇAMENTO"},
    {"621000000", u"EXECUÇÃO DA RECEITA"},
    {"622000000", u"EXECUÇÃO DA DESPESA"},
    {"622100000", u"DISPONIBILIDADES DE CRÉDITO"},
    {"622130000", u"CRÉDITO UTILIZADO"},
    {"800000000", u"CONTROLES CREDORES"},
    {"820000000", u"EXECUÇÃO DA DISPONIBILIDADE DE RECURSOS"},
    {"821000000", u"EXECUÇÃO DA DISPONIBILIDADE DE RECURSOS"},
    {"821100000", u"DISPONIBILIDADE POR DESTINAÇÃO DE RECURSOS"},
    {"821110000", u"DISPONIBILIDADE POR DESTINAÇÃO DE RECURSOS"},
    {"821130000", u"DDR COMPROMETIDA"}};
// Digits of the levels of the court chart.
inline constexpr int kNiveisTce[] = {1, 2, 3, 4, 5, 7, 9};
// Every account of the court chart, analytic and synthetic, by code, with its title.
inline std::map<QString, QString> ContasPlanoTce() {
    std::map<QString, QString> titulos;
    for (const ContaTce& c : kTitulosSinteticosTce)
        titulos[QLatin1String(c.codigo)] = QString::fromUtf16(c.titulo);
    std::map<QString, QString> contas;
    for (const ContaTce& c : kContasTce) {
        const QString codigo = QLatin1String(c.codigo);
        contas[codigo] = QString::fromUtf16(c.titulo);
        for (int nivel : kNiveisTce) {
            if (nivel == 9) continue;
            const QString pai = codigo.left(nivel) + QString(9 - nivel, u'0');
            const auto t = titulos.find(pai);
            contas.emplace(pai,
                           t != titulos.end() ? t->second : QStringLiteral("GRUPO ") + codigo.left(nivel));
        }
    }
    return contas;
}

// A court table that is missing, unreadable or lacks a field that is read. The message names the
// file and its folder.
class ErroTabelaTce : public std::runtime_error {
  public:
    ErroTabelaTce(const QString& arquivo, const QString& message);
    const QString& arquivo() const { return arquivo_; }
    const QString& message() const { return message_; }

  private:
    QString arquivo_;
    QString message_;
};

// A court table is code lists or a chart of accounts, a few MB: a larger file is not one.
inline constexpr qint64 kTamanhoMaximo = 64 * 1024 * 1024;

// Path of what stands at Nome in Pasta, its name found without regard to case (a link, a pipe or
// a folder too: reading it tells what it is); empty when the folder holds nothing of that name or
// cannot be opened (a link in the folder's own place is not followed).
QString LocalizaArquivo(const QString& Pasta, const QString& Nome);

// Loads the table Nome of Pasta into the dataset (either encoding) and checks that it has the
// fields Campos. The folder is opened once and the file read through it, only when it is a
// regular file of at most kTamanhoMaximo, never through a link and never waiting on a pipe.
// Raises ErroTabelaTce naming the file and the folder when the file is missing, is not such a
// file (and why), is empty, truncated or otherwise unreadable, or lacks one of the fields.
void CarregaTabela(ds::ClientDataset& Dataset, const QString& Pasta, const QString& Nome,
                   const QStringList& Campos);
// The same through a folder held open.
void CarregaTabela(ds::ClientDataset& Dataset, const compartilhada::Pasta& Aberta, const QString& Nome,
                   const QStringList& Campos);

// The court accounts of the chart file (kPlanoContas) of Pasta: the nine digits of each
// BALCO_TCE. nullopt when the folder holds no such file; raises ErroTabelaTce when it is there but
// cannot be read.
std::optional<QSet<QString>> ContasDoArquivoPlano(const QString& Pasta);

// Why a court account code (CODIGO_TCE) would not reach the court as the account it names: none
// for a blank code or a code of the chart (of Plano, when the chart file was found); Formato when
// it is not nine digits (ContaTceDoTexto); ForaDoPlano when the chart file lacks it.
enum class FalhaContaTce { Nenhuma, Formato, ForaDoPlano };
FalhaContaTce VerificaContaTce(const QString& Codigo, const std::optional<QSet<QString>>& Plano);
// The fault in words, after the code: "não tem os 9 algarismos de uma conta do plano do TCE" ...
QString DescreveFalhaContaTce(FalhaContaTce Falha);

// Writes our fictional court tables (every file above but TIPO_ORGAO.XML) into Pasta, in the XML
// encoding, creating the folder when missing. Raises std::runtime_error when it cannot. The organs
// of MS_municipio_orgaos.xml are those of TIPO_ORGAO.XML.
void GravaTabelasTce(const QString& Pasta);
// Writes TIPO_ORGAO.XML (organs 1, 2, 5 and 9 of the demo municipality, code 9047, and two of a
// neighbour, 9012) into Pasta.
void GravaTipoOrgao(const QString& Pasta);

}  // namespace tabelas_tce
