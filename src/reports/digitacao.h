#pragma once

// Data entry of the typed annex tables (NIVRA_ANX_VII ... NIVRA_ANX_XXXIV, KAVRO_ANX_XXXI) that
// the sub-annex reports print, opened from the dispatcher's "Digitação" as screens of the main
// window's registry ("TFrmDigVII" ...), and the automatic filling of annexes VII, VIII and XXXII
// from the liquidations of the month.

#include "registration/frm_registro.h"

#include <QHash>
#include <QString>

#include <functional>

class LigacaoEntidade;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDM;

namespace digitacao {

inline const QString InformeEmpresaPeriodo =
    QStringLiteral("É Necessário informar Empresa e Periodo antes de Prosseguir!");
inline const QString CpfInvalido = QStringLiteral("CPF do responsável Inválido!");
// "Preenchimento Automático da Entidade/Periodo: " + entity + "/" + month + " Efetuado com Sucesso!"
QString MensagemPreenchimento(const QString& Entidade, const QString& Mes);

// The box that refuses a month typed on an entry form or for a filling: the month is "01" to
// "12" (MesDoTexto), as the annexes select their rows by it.
//   O campo "Mês" não aceita "13": digite um mês de 01 a 12, como 05.
QString RecusaMes(const QString& texto);

// Outcome of an automatic filling: the rows the database refused (0: all written; otherwise none
// was). A filling runs in one transaction that reads the annex rows again, so one entity and month
// never get a second row from it, and writes all its rows or none.
struct ResultadoPreenchimento {
    int recusados = 0;
};

// Annex VII ("VII": own regime, employer account 3.1.91.13) or VIII (any other kind: general
// regime, 3.1.90.13): computes, for the entity (every entity of TABEMPRESA when empty) and the
// month ("3" or "03") of the fiscal year, the whole annex row from the liquidations and payments
// of VIEWLIQ and the previous month, writes it through DM.CdsVII / DM.CdsVIII (an existing row of
// that entity, month and year, as stored when the filling runs, is rewritten) and applies it.
// The entity must be a number (only digits); otherwise ConversionError and nothing runs. A
// database error raises and leaves nothing applied. The annex dataset is closed at the end.
ResultadoPreenchimento MontaDadosAnexos(TDM& dm, const QString& TipoAnexo, const QString& Entidade,
                                        const QString& Mes);

// Annex XXXII: the month's liquidated amounts of the entity by economic category (pensions,
// other benefits, administration, financial investments) written into its row of DM.CdsXXXII.
ResultadoPreenchimento PreencheAutomaticoXXXII(TDM& dm, const QString& Entidade, const QString& Mes);

// Annex XXXI: the next row number, highest CODIGO of KAVRO_ANX_XXXI plus one ("1" when empty).
QString ProximoCodigoXXXI(TDM& dm);

}  // namespace digitacao

// ---------------------------------------------------------------------------------------------
// The record form shared by the annex entry forms: title panel, entity edit with lookup and
// picker, the month edit (digits only) on the annexes with a month, and the annex's own edits.
// Saving on the annexes with a month writes ANO (CADCLI.MEXER) and MES with two digits ("5" is
// "05"); a month outside "01" to "12" is refused in one box naming the field, nothing saved. The
// automatic fillings take the month by the same rule.
class TFrmDigAnexo : public TFrmRegistro {
    Q_OBJECT
  public:
    TFrmDigAnexo(TDM& dm, ds::ClientDataset& dados, const QString& titulo, bool comMes, bool comRotulo,
                 QWidget* owner);

    QLabel* Panel1 = nullptr;      // title
    QLineEdit* DBEdit1 = nullptr;  // month (annexes with a month)
    QLineEdit* DBEdit2 = nullptr;  // entity
    QToolButton* LocEmpresa = nullptr;
    QLabel* LABELEMPRESA = nullptr;  // entity name (annexes VII and VIII)
    LigacaoEntidade* Entidade = nullptr;

    // The edit bound to a field (nullptr when none).
    QLineEdit* edit(const QString& campo) const { return edits_.value(campo.toUpper()); }

  protected:
    QLineEdit* adicionaTexto(QFormLayout* layout, const QString& rotulo, const QString& campo);
    QLineEdit* adicionaData(QFormLayout* layout, const QString& rotulo, const QString& campo);
    bool validaRegistro() override;
    void aposGravar() override;
    // Runs an automatic filling as the button does (entity and month required; the pending change
    // cancelled; the dataset reopened and the two edits given back their texts).
    void preencheAutomatico(
        const std::function<digitacao::ResultadoPreenchimento(const QString& e, const QString& m)>& rotina);

  private:
    bool comMes_;
    QHash<QString, QLineEdit*> edits_;
};

// Annexes VII (RPPS) and VIII (RGPS - INSS): 32 values on four pages and the automatic filling.
class TFrmDigContribuicoes : public TFrmDigAnexo {
    Q_OBJECT
  public:
    TFrmDigContribuicoes(TDM& dm, const QString& anexo, QWidget* owner = nullptr);
    QTabWidget* Paginas = nullptr;
    QPushButton* BtnPreencheAuto = nullptr;
    void BtnPreencheAutoClick();

  private:
    QString anexo_;
};

class TFrmDigVII : public TFrmDigContribuicoes {
    Q_OBJECT
  public:
    explicit TFrmDigVII(TDM& dm, QWidget* owner = nullptr)
        : TFrmDigContribuicoes(dm, QStringLiteral("VII"), owner) {}
};

class TFrmDigVIII : public TFrmDigContribuicoes {
    Q_OBJECT
  public:
    explicit TFrmDigVIII(TDM& dm, QWidget* owner = nullptr)
        : TFrmDigContribuicoes(dm, QStringLiteral("VIII"), owner) {}
};

class TFrmDigXXIV : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXIV(TDM& dm, QWidget* owner = nullptr);
};

class TFrmDigXXV : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXV(TDM& dm, QWidget* owner = nullptr);
};

class TFrmDigXXIX : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXIX(TDM& dm, QWidget* owner = nullptr);
};

// Annex XXX: an invalid CPF is reported each time the CPF edit loses the focus.
class TFrmDigXXX : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXX(TDM& dm, QWidget* owner = nullptr);
    QLineEdit* DBEdit7 = nullptr;  // CPF
    void DBEdit7Exit();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Annex XXXI: Incluir numbers the new row.
class TFrmDigXXXI : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXXI(TDM& dm, QWidget* owner = nullptr);
};

class TFrmDigXXXII : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXXII(TDM& dm, QWidget* owner = nullptr);
    QPushButton* BtnPreencheAuto = nullptr;
    void BtnPreencheAutoClick();
};

class TFrmDigXXXIII : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXXIII(TDM& dm, QWidget* owner = nullptr);
};

class TFrmDigXXXIV : public TFrmDigAnexo {
    Q_OBJECT
  public:
    explicit TFrmDigXXXIV(TDM& dm, QWidget* owner = nullptr);
};
