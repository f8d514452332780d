#pragma once

// "ORÇAMENTO - Análise da Execução para o Exercício Seguinte": the balances of the suite's chart
// of accounts as they will stand after the year-end closing entries. The closing is simulated on
// an in-memory copy of the journal CONDIA (kept in the work file "kavro_i.xml" during the run);
// nothing is ever written to the database.

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/decimal.h"
#include "reports/parametros_anexos.h"
#include "reports/subanexos.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class TDM;

// Code prefix of a report row: the whole code when its characters 5 and 6 are not "00", else the
// code without its trailing zeros (at least one character).
QString PrefixoAnalise(const QString& balco);
// LIKE pattern of a prefix: one character + "00000"; two to five characters + "%"; else the code.
QString PadraoAnalise(const QString& prefixo);

// The simulated closing and the report rows, without widgets. One object serves one run.
class AnaliseOrcamento {
  public:
    explicit AnaliseOrcamento(TDM& dm);
    ~AnaliseOrcamento();
    AnaliseOrcamento(const AnaliseOrcamento&) = delete;
    AnaliseOrcamento& operator=(const AnaliseOrcamento&) = delete;

    // The work file "kavro_i.xml", in the process's private work folder under the user's
    // temporary folder unless another folder is set (an empty folder restores the default).
    static QString ArquivoTrabalho();
    static void DefinirPastaTrabalho(const QString& pasta);

    // Copies the journal up to DataFim, runs the closing step (and the December step when
    // `dezembro`) on the copy and fills CdsAnalitico with the rows to print, on its first row.
    // Errors of the December step and of the report rows leave as exceptions.
    void Monta(const ParametrosAnexos& parametros, bool dezembro);
    // Closes the datasets and deletes the work file.
    void Encerra();

    // Closing step at Data: 1 when the copy was saved, -1 when an error stopped it.
    int CALCULO(const QDate& Data);
    // December step at Data: 1.
    int REVERSO(const QDate& Data);
    // One closing row on the copy; `Tipo` names the amount's column ("debit" or "credi").
    // An error while writing it is ignored.
    void Salva_condia(const QString& Balco, int Histo, const QDate& Data, const db::Decimal& Valor, int Ie,
                      const QString& Tipo);

    static db::Decimal Arredonda(int Decimal, const db::Decimal& Valor);
    // 0 for a null value; amounts stay exact.
    static db::Decimal VarToFloat(const QVariant& Valor);

    // The entity condition of the journal (alias CONDIA or B): the run's entity, or nothing for
    // the consolidated and group scopes (CodEMP "0"), which sum every entity.
    QString FiltroEmpresa(const QString& alias) const;

    ds::ClientDataset CdsAtu{QStringLiteral("CdsAtu")};
    ds::ClientDataset CdsCondia{QStringLiteral("CdsCondia")};
    ds::ClientDataset CdsAu{QStringLiteral("CdsAu")};
    ds::ClientDataset CdsAnalitico{QStringLiteral("CdsAnalitico")};
    ds::ClientDataset CdsAnt{QStringLiteral("CdsAnt")};

    int Sequencia() const { return sequencia_; }
    int Lote() const { return lote_; }

  private:
    struct Linha {
        QString balco;
        std::optional<int> histo;
        db::Decimal debit, credi;
        bool comDebito = false, comCredito = false;
        int ie = 0;
        QString titco, discri, tipo;
    };
    struct Somas {
        db::Decimal deb, cre;
    };
    struct Lancamento {
        QString balco;
        QDate data;
        db::Decimal debit, credi;
    };

    QString consultaCopia() const;
    QString consultaContas() const;
    // Sums of one account from the database: rows of `ieExcluidos` left out.
    Somas soma(const QString& balco, const QString& condicao, const QString& ieExcluidos);
    void grava(const Linha& l, const QDate& data);
    void cabecalhoLote(int ie, const QString& titulo, const QDate& data);
    void salvaCopia(ds::PacketFormat formato);
    void restosAPagar(const QDate& Data, int passo);
    void montaLinhas();
    void marcaTotais();

    TDM& dm_;
    ParametrosAnexos parametros_;
    ds::SqlProvider DspAtu, DspCondia, DspAu, DspAnalitico;
    int sequencia_ = 1;
    int lote_ = 0;
    int baseSequencia_ = 0;  // highest SEQUENCIA of the copy
};

// The report form of the dispatcher's item (class "TFrmAnexo_I"): created, run once, released.
class TFrmAnexo_I : public TFrmRelatorioAnexo {
  public:
    explicit TFrmAnexo_I(TDM& dm);
    AnaliseOrcamento Analise;

    static QString Titulo();

  protected:
    void SpeedButton1Click() override;
};
