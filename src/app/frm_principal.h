#pragma once

#include "platform/dataset/client_dataset.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QMdiArea;
class QTimer;
class QMdiSubWindow;
class QPushButton;
class QToolButton;
class QUrl;

namespace report {
class Report;
}

namespace controls {
class TEvFocusColor;
class TEvXPStyle;
}  // namespace controls

namespace app {
class ClockPane;
class GroupBar;
class MarqueePane;
}  // namespace app

// The MDI main window of the module: top panel with the fiscal year and "Sair", the group bar
// whose buttons open every screen, and the status bar. On its first showing it connects to the
// database, reads the client row and refuses an outdated schema or auxiliary-tables program.
class TFrmPrincipalMS8_Ordax : public QMainWindow {
    Q_OBJECT
  public:
    // How a button opens its screen.
    enum class Abertura {
        FilhoMdi,        // closes and frees the active child, opens a maximised MDI child
        FilhoMdiAnexos,  // only closes a visible active child, then opens the MDI child
        ModalProprio,    // created with the main window as owner, modal, released
        ModalGlobal,     // created into the application, modal, freed
        Especial,        // the button's own handler
    };
    struct Botao {
        int grupo;
        const char* nome;
        const char* legenda;
        const char* dica;
        const char* classe;  // form class opened; empty for special buttons
        Abertura abertura;
        bool ajustaTabelas;  // runs AjustaTabelas before opening
    };
    // The buttons of the group bar in the order on screen.
    static const std::vector<Botao>& Botoes();
    static const QStringList& Grupos();

    explicit TFrmPrincipalMS8_Ordax(QWidget* parent = nullptr);
    ~TFrmPrincipalMS8_Ordax() override;

    // Fiscal year of the client row (CADCLI.MEXER), set by FormShow.
    QString AnoATU;

    void FormCreate();
    void FormShow();
    void AjustaTabelas();
    void BtnErrosClick();
    void BtnAnalisadorClick();
    void SpeedButton5Click();
    // Opens the screen of a button of the table as that button does.
    void AbreTela(const Botao& botao);

    QPushButton* botao(const QString& nome) const;
    QMdiArea* mdiArea() const { return mdi_; }
    // The active MDI child (the last activated when the window is not active); nullptr if none.
    QMdiSubWindow* FilhoAtivo() const;
    app::GroupBar* grupos() const { return RzGroupBar1; }
    bool formShowExecutado() const { return formShowFeito_; }
    // Whether a start-up check asked the window to close.
    bool fechamentoPedido() const { return fechar_; }
    // Enables the buttons whose screens are registered; the others say the screen is missing.
    void atualizaBotoes();

    // Whether a screen is running work that pumps events (an export run): such a screen marks
    // itself with the property below and refuses to close until its work has stopped.
    static constexpr const char* kPropriedadeTarefa = "tarefaEmAndamento";
    bool tarefaEmAndamento() const;
    // Ends the program as the desktop asks: running work is cancelled, open dialogs and screens
    // are closed without questions, and the message loop ends once every screen is gone.
    void Encerra();
    bool encerrando() const { return encerrando_; }

    // Components read by tests and by the start-up.
    QLabel* LabANO1 = nullptr;
    QLabel* LabANO2 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    app::GroupBar* RzGroupBar1 = nullptr;
    app::MarqueePane* RzMarqueeStatus1 = nullptr;
    QLabel* Exerc = nullptr;
    app::ClockPane* RzClockStatus2 = nullptr;
    app::ClockPane* RzClockStatus1 = nullptr;
    QLabel* Vrs = nullptr;
    QLabel* SCliente = nullptr;
    ds::ClientDataset CdsLOG1{QStringLiteral("CdsLOG1")};
    // The focus highlight of every form, and the styling (the group bar and "Sair" keep their own
    // look through tag 99).
    controls::TEvFocusColor* EvFocusColor1 = nullptr;
    controls::TEvXPStyle* EvXPStyle1 = nullptr;

    // Seams: the desktop's URL opener and the printing of the error-log report.
    std::function<void(const QUrl&)> AbreUrl;
    std::function<void(report::Report&)> ImprimeRelatorio;

    // The court's web analyser page.
    static const QString EnderecoAnalisador;
    // Tooltip of a button whose screen does not exist yet.
    static const QString TelaIndisponivel;

  signals:
    // FormShow has run (whatever its outcome).
    void formShowTerminado();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void montaTela();
    void pedeFechar();
    void aviso(const QString& texto);
    void clique(const Botao& b);
    // Waits for a running task to stop, then does what was asked while it ran.
    void aguardaTarefa();
    void cancelaTarefas();
    void verificaPendencias();
    void fechaModais();

    QMdiArea* mdi_ = nullptr;
    bool primeiroShow_ = true;
    bool formShowFeito_ = false;
    bool fechar_ = false;
    // What waits for a running task: a button's screen to open, the window to close.
    const Botao* botaoPendente_ = nullptr;
    bool fecharPendente_ = false;
    bool encerrando_ = false;
    QTimer* pendencias_ = nullptr;
};
