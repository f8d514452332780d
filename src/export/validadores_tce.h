#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class GeraOrdax;
namespace ds {
class ClientDataset;
}

// The checks that the writers share: codes against the court's tables and fixed lists, the
// organ type of an entity, and the bank account in the court's normal form. Faults are logged
// through the engine's Log with the current file and line; none stops a file.
class ValidadoresTce {
  public:
    // The data module's datasets these checks work through.
    struct Datasets {
        ds::ClientDataset& CdsPesqFontesRecursos;  // sources of funds (two tables in turn)
        ds::ClientDataset& CdsPesqRec;             // revenue natures
        ds::ClientDataset& CdsPesqFuncao;          // functions
        ds::ClientDataset& CdsPesqSubFuncao;       // sub-functions
        ds::ClientDataset& CdsEnt;                 // organs of TIPO_ORGAO.XML
        ds::ClientDataset& CdsAux4;                // scratch chain on the connection
    };

    // PastaTabelas: the court tables' folder (path code "TD"); PastaDados: the data folder of
    // the fiscal year (path code "D"), where TIPO_ORGAO.XML lies.
    ValidadoresTce(GeraOrdax& geracao, const Datasets& datasets, const QString& PastaTabelas,
                   const QString& PastaDados);
    const QString& pastaTabelas() const { return pastaTabelas_; }

    // True when Valor is a code of the table that Tipo names: "F" sources of funds, "D" always,
    // "R" revenue natures (dots ignored; a deduction "9..." against the table codes without their
    // second character), "FC" functions, "SF" sub-functions; any other type False. The table is
    // read again on every call; a missing or unreadable table raises tabelas_tce::ErroTabelaTce.
    bool Valida_Campos_Arquivos(const QString& Valor, const QString& Tipo);

    // Logs (only while the error log is open) a blank organ code, a blank organ type, or an
    // organ type other than the court's for the organ in TIPO_ORGAO.XML. Answers TipoOrgao.
    QString Valida_Tipo_Orgao(const QString& Entidade, const QString& CodOrgao, const QString& TipoOrgao);

    // Sets the engine's TipoContaTce, BancoConta, AgenciaConta, NumeroConta and DigitoConta from
    // the account and logs its faults. A blank or unknown type is logged and clears them, so that
    // nothing is written or registered under the previous account.
    void Valida_Conta_Corrente(const QString& TipoConta, const QString& Empresa, const QString& Banco,
                               const QString& Agencia, const QString& Conta);
    // Logs a bank code that is not in the court's list (compared as a number: "1" is 001).
    void Valida_Codigo_Banco(const QString& Banco, const QString& Conta, const QString& Empresa);
    // Select-list fragment giving BANCO, AGENCIA, CONTACORRENTE and TipoConta of the DESCON row
    // named Alias (ends with a comma).
    QString Sql_Conta_Corrente(const QString& Alias) const;
    // Logs an empty or too short source of funds of a bank account.
    void Valida_Fonte_Conta(const QString& Fonte, const QString& Conta);
    // True when the digits of Codigo, as three digits, are an accepted source detail.
    static bool Valida_Detalhamento_Fonte(const QString& Codigo);
    // Logs an advertence for a commitment of 2013 or before whose second previous economic
    // category is not set.
    void Valida_Dotacao_2013(const QString& NroEmpenho);

  private:
    bool procuraCodigo(ds::ClientDataset& tabela, const QString& arquivo, const QString& valor);
    // The columns `campos` of every row of a table of `pasta`, read into `tabela` once and again
    // only when its file changed (a run checks thousands of records against the same tables).
    const std::vector<QStringList>& linhas(ds::ClientDataset& tabela, const QString& pasta,
                                           const QString& arquivo, const QStringList& campos);
    struct TabelaLida {
        QString caminho;
        QDateTime modificado;
        qint64 tamanho = -1;
        std::vector<QStringList> linhas;
    };
    QHash<QString, TabelaLida> tabelas_;  // by folder, file and columns
    void log(const QString& arquivo, const QString& descricao, const QString& resolver);
    void limpaConta();

    GeraOrdax& g_;
    Datasets d_;
    QString pastaTabelas_, pastaDados_;
};
