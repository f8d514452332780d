#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>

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
    {"111110200", u"BANCOS CONTA MOVIMENTO - DEMAIS CONTAS"},
    {"213110100", u"FORNECEDORES E CONTAS A PAGAR NACIONAIS"},
    {"218810100", u"CONSIGNAÇÕES"},
    {"311110100", u"REMUNERAÇÃO A PESSOAL ATIVO CIVIL"},
    {"332310100", u"SERVIÇOS DE TERCEIROS - PESSOA JURÍDICA"},
    {"351120100", u"TRANSFERÊNCIAS CONCEDIDAS PARA A EXECUÇÃO ORÇAMENTÁRIA"},
    {"411110100", u"IMPOSTOS"},
    {"451120100", u"TRANSFERÊNCIAS RECEBIDAS PARA A EXECUÇÃO ORÇAMENTÁRIA"},
    {"521110100", u"PREVISÃO INICIAL DA RECEITA"},
    {"621200000", u"RECEITA REALIZADA"},
    {"522110100", u"DOTAÇÃO ORÇAMENTÁRIA INICIAL"},
    {"522120100", u"CRÉDITOS ADICIONAIS SUPLEMENTARES"},
    {"622110000", u"CRÉDITO DISPONÍVEL"},
    {"622130100", u"CRÉDITO EMPENHADO A LIQUIDAR"},
    {"622130300", u"CRÉDITO EMPENHADO LIQUIDADO A PAGAR"},
    {"622130400", u"CRÉDITO EMPENHADO LIQUIDADO PAGO"},
    {"821110100", u"DISPONIBILIDADE POR DESTINAÇÃO DE RECURSOS"},
    {"821130100", u"DDR COMPROMETIDA POR EMPENHO"},
    {"237110100", u"SUPERÁVITS OU DÉFICITS DE EXERCÍCIOS ANTERIORES"}};
// Digits of the levels of the court chart.
inline constexpr int kNiveisTce[] = {1, 2, 3, 4, 5, 7, 9};
// Every account of the court chart, analytic and synthetic, by code, with its title ("GRUPO "
// and the prefix for a synthetic one).
inline std::map<QString, QString> ContasPlanoTce() {
    std::map<QString, QString> contas;
    for (const ContaTce& c : kContasTce) {
        const QString codigo = QLatin1String(c.codigo);
        contas[codigo] = QString::fromUtf16(c.titulo);
        for (int nivel : kNiveisTce)
            if (nivel < 9)
                contas.emplace(codigo.left(nivel) + QString(9 - nivel, u'0'),
                               QStringLiteral("GRUPO ") + codigo.left(nivel));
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

// Path of the file Nome in Pasta, its name found without regard to case; empty when the folder
// holds no such file.
QString LocalizaArquivo(const QString& Pasta, const QString& Nome);

// Loads the table Nome of Pasta into the dataset (either encoding) and checks that it has the
// fields Campos. Raises ErroTabelaTce when the file is missing, empty, truncated or otherwise
// unreadable, or lacks one of the fields.
void CarregaTabela(ds::ClientDataset& Dataset, const QString& Pasta, const QString& Nome,
                   const QStringList& Campos);

// Writes our fictional court tables (every file above but TIPO_ORGAO.XML) into Pasta, in the XML
// encoding, creating the folder when missing. Raises std::runtime_error when it cannot. The organs
// of MS_municipio_orgaos.xml are those of TIPO_ORGAO.XML.
void GravaTabelasTce(const QString& Pasta);
// Writes TIPO_ORGAO.XML (organs 1, 2, 5 and 9 of the demo municipality, code 9047, and two of a
// neighbour, 9012) into Pasta.
void GravaTipoOrgao(const QString& Pasta);

}  // namespace tabelas_tce
