#pragma once

// Monthly annexes IV (authorised and realised expense) and VI (payments) and the cash-count
// statement of the list "Balancetes Mensais", on the common part of the monthly forms.
// Registered with the dispatcher under their class names.

#include "controls/ev_extenso.h"
#include "platform/db/decimal.h"
#include "reports/anexos_mensais.h"

#include <QSet>
#include <QString>

#include <optional>

// Title beside the functional code in annex IV: the action name, or the project/activity name
// when characters 18 to 21 of the code are "0000".
QString TituloFuncional(const QString& cfpro, const QString& acao, const QString& projativ);

// "ANEXO IV - Comparativo da Despesa Autorizada com a Realizada": one row per expense budget
// item of DM.CdsAnalitico with the amounts of its four lookups (changes, special credits,
// commitments before and up to the period end), grouped by power, organ, unit and functional
// code.
class TFrmMen_Anexo_IV : public TFrmMensal {
  public:
    using TFrmMensal::TFrmMensal;

    // The filter texts of the run: fD on commitments, fX the vínculo on items, fE the entity on
    // items, fI the item condition of the main selection.
    struct FiltrosIV {
        QString fD, fX, fE, fI;
    };
    FiltrosIV FiltrosDoAnexo() const;
    QString SqlRealizadaAnt() const;
    QString SqlRealizada() const;
    QString SqlAltdo() const;
    QString SqlCredEsp() const;
    QString SqlAnalitico() const;
    // Items of the chosen vínculo; empty when no vínculo is chosen.
    QString SqlItensVinculo() const;

  protected:
    void SpeedButton1Click() override;

  private:
    void PreparaCampos();
    // Items outside the chosen vínculo: their budget columns print as zero.
    std::optional<QSet<int>> itensVinculo_;
};

// "ANEXO VI - Relação dos Empenhos Pagos": the budget payments of the month by power; on
// request, a second report of the extra-budget payments by unit.
class TFrmMen_Anexo_VI : public TFrmMensal {
  public:
    explicit TFrmMen_Anexo_VI(TDM& dm);

    QString Sql() const;
    QString SqlExtra() const;

    ds::ClientDataset CdsRelatorioExtra{QStringLiteral("CdsRelatorioExtra")};

  protected:
    void SpeedButton1Click() override;

  private:
    void ImprimeExtra();
    ds::SqlProvider DspRelatorioExtra;
};

// Text of the statement's memo PpMemo1 with its placeholders <nome>, <mes> and <ano>.
QString TextoMemoTermo();

// Fills the placeholders of a memo text: <ano>, <mes> and <nome> (case-sensitive) give their
// values; any other placeholder is dropped; a "<" without ">" drops the rest of the text.
QString PreencheMarcadoresTermo(const QString& texto, const QString& ano, const QString& mes,
                                const QString& nome);

// The balance as the statement writes it: "R$1.234,50 (mil, duzentos e ... centavos)".
QString SaldoPorExtenso(const db::Decimal& saldo, controls::TEvExtenso& extenso);

// "TERMO - Termo de Conferência de Caixa": the balance of the cash accounts at the end of the
// month, written as a statement. The layout "TERMO.LAY" of the data folder, when present,
// replaces the built-in one.
class TFrmMen_Termo : public TFrmMensal {
  public:
    explicit TFrmMen_Termo(TDM& dm);

    QString Sql() const;
    // The optional layout file: "TERMO.LAY" in the data folder of the fiscal year.
    static QString ArquivoLeiaute();
    // The built-in layout (A4 portrait).
    static report::ReportDef DefinicaoTermo();

    controls::TEvExtenso EvExtenso;
    // Template settings of the last run: the layout file and whether the report saves to it.
    QString TemplateFileName;
    bool SaveAsTemplate = false;

  protected:
    void SpeedButton1Click() override;

  private:
    void CdsRelatorioCalcFields(ds::ClientDataset& d);
};
