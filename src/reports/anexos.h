#pragma once

// The annex dispatcher TFrmAnexos (scope, month or bimester, vínculo and one report; checks the
// signatures, sets the run parameters and runs the chosen report) and the signature dialog
// TFDefineAssina that edits the three signature blocks of an entity.
//
// Report forms join the dispatcher through RegistroRelatoriosAnexos (registro_relatorios_anexos.h);
// the lists and the run parameters are in itens_anexos.h, the signature blocks in
// assinaturas_entidade.h and define_assina.h. The data-entry forms of "Digitação" are screens of
// the main window's registry (app::RegistroTelas) under their class names ("TFrmDigVII"...).

#include "reports/assinaturas_entidade.h"
#include "reports/define_assina.h"
#include "reports/itens_anexos.h"
#include "reports/parametros_anexos.h"
#include "reports/registro_relatorios_anexos.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDM;

// ---------------------------------------------------------------------------------------------
// The dispatcher.

class TFrmAnexos;
// The open dispatcher (nullptr when none).
extern TFrmAnexos* FrmAnexos;

class TFrmAnexos : public QWidget {
    Q_OBJECT
  public:
    explicit TFrmAnexos(TDM& dm, QWidget* parent = nullptr);
    ~TFrmAnexos() override;  // FormDestroy

    // Run parameters, set by BtnImprimirClick.
    ParametrosAnexos parametros;

    QGroupBox* RgEntidade = nullptr;
    QButtonGroup* RgEntidadeBotoes = nullptr;
    QWidget* PAINELEMPRESA = nullptr;
    QLineEdit* EdtEmpresa = nullptr;
    QToolButton* spEntidade = nullptr;
    QLabel* NomeEmpresa = nullptr;
    QWidget* PAINELGRUPO = nullptr;
    QLineEdit* EdtGrupo = nullptr;
    QToolButton* spGrupo = nullptr;
    QLabel* NomeGrupo = nullptr;
    QGroupBox* GroupMES = nullptr;
    QComboBox* EdtMes = nullptr;
    QCheckBox* CheckData = nullptr;
    QCheckBox* CheckUltimaData = nullptr;
    QPushButton* btnAssinaturas = nullptr;
    QPushButton* BtnDigita = nullptr;
    QGroupBox* GrupoVinculo = nullptr;
    QLineEdit* EdVingrupo = nullptr;
    QLineEdit* EdVinCodigo = nullptr;
    QLabel* LGRUPO = nullptr;
    QLabel* LCODIGO = nullptr;
    QToolButton* BtnConsultaPre = nullptr;
    QLabel* LabMensagem = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QTabWidget* PageGeral = nullptr;
    QListWidget* CheckAnexosINS = nullptr;
    QListWidget* CheckAnexosBAL = nullptr;
    QListWidget* CheckAnexosLRF = nullptr;

    int RgEntidadeIndice() const;
    void defineRgEntidade(int indice);  // the user picks a scope
    AbaAnexos abaAtiva() const;
    QListWidget* lista(AbaAnexos aba) const;

    // Handlers, in the order a user meets them.
    void FormShow();
    void RgEntidadeClick();
    void EdtEmpresaExit();
    void EdtGrupoExit();
    void spEntidadeClick();
    void spGrupoClick();
    void EdVingrupoExit();
    void EdVinCodigoExit();
    void BtnConsultaPreClick();
    void PageGeralTabClick();
    void CheckAnexosClick(AbaAnexos aba);
    void btnAssinaturasClick();
    void BtnDigitaClick();
    void BtnImprimirClick();
    void RzBitBtn2Click();

    QString RETORNA_FILTRO(const QString& X) const;
    // What the reports read of the screen while they run.
    ContextoAnexos contexto(int tag) const;

    // ---- seams (tests replace them)
    // The generic picker: the value of `campo` of the chosen row; nullopt when cancelled.
    using SeletorPesquisa = std::function<std::optional<QString>(QWidget* owner, const QString& titulo,
                                                                 const QString& sql, const QString& campo)>;
    SeletorPesquisa Pesquisa;
    // Opens the signature dialog for the entity text (modal).
    std::function<void(const QString& VarCodEMP)> AbreAssinaturas;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void executa(AbaAnexos aba, int indice);
    void naoDisponivel(const QString& legenda);
    bool mostrado_ = false;
    TDM& dm_;
};
