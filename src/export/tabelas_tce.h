#pragma once

#include <QString>
#include <QStringList>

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
inline const QString kTipoOrgao = QStringLiteral("TIPO_ORGAO.XML");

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
// encoding, creating the folder when missing. Raises std::runtime_error when it cannot.
void GravaTabelasTce(const QString& Pasta);
// Writes TIPO_ORGAO.XML (organs 1, 2, 5 and 9 of the demo municipality, code 9047, and two of a
// neighbour, 9012) into Pasta.
void GravaTipoOrgao(const QString& Pasta);

}  // namespace tabelas_tce
