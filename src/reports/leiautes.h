// Ready: the declarations of dmRelatorios (CarregaLayoutPadrao, AbreGerenciador, VersaoExe) are stable.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace report {
class Report;
}

class TFRelatorio;

// The layout data module: loads a report's default layout stored in RB_RELATORIOS and opens the
// layout manager. A report's component name is the name of its definition
// (report.definition().name); loading a stored layout keeps that name.
class TdmRelatorios {
  public:
    // File version of the running program, "major.minor.release.build".
    static QString VersaoExe();

    // Loads the default stored layout of the pair (Formulario, relatorio's name) into relatorio;
    // without one the report keeps its layout. When CADCLI.DATAHORAREL is "S" the footer bands
    // of every report of the owner form (relatoriosDoFormulario, and relatorio itself) grow to
    // 10 mm and get the date/time and program stamp. Raises report::ReportError when the stored
    // layout cannot be read.
    void CarregaLayoutPadrao(const std::vector<report::Report*>& relatoriosDoFormulario,
                             const QString& Formulario, report::Report& relatorio);

    // Runs the layout manager for the pair (Formulario, Relatorio's name). Arquivo, when not
    // empty, names the temporary copy "RELTMP_" + Arquivo under the "RTM" folder through which
    // Rel_Original takes Relatorio's current layout. Relatorio and Rel_Original may be the same.
    void AbreGerenciador(const QString& Formulario, const QString& Arquivo, report::Report& Relatorio,
                         report::Report& Rel_Original);

    // How AbreGerenciador shows the manager (default: modal over the dimmed backdrop). Tests put
    // their own in place (drive the form and return without exec) and restore the previous one.
    using ExibeGerenciador = std::function<void(TFRelatorio&)>;
    static ExibeGerenciador setExibeGerenciador(ExibeGerenciador exibe);

  private:
    bool versaoLida_ = false;
    QString nroScript_;
};

// The program's one layout data module (created on first use).
TdmRelatorios& dmRelatorios();

// ---------------------------------------------------------------------------------------------
// The layout manager.

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDateTime>
#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
}

// The text without the characters , . : / * - ´ " ( ) [ ] { } |.
QString RetiraSimbolos(const QString& Texto);

// Date-time values stored as day numbers counted from 30/12/1899 (MODIFICADO).
double ParaDataHoraNumerica(const QDateTime& dataHora);
QDateTime DeDataHoraNumerica(double valor);

// What the manager asks the user besides message boxes (tests give their own).
class InteracaoLeiautes {
  public:
    virtual ~InteracaoLeiautes() = default;
    // A text prompt; nullopt when cancelled.
    virtual std::optional<QString> pedeTexto(const QString& caption, const QString& prompt,
                                             const QString& inicial) = 0;
    // File names; empty when cancelled.
    virtual QString arquivoParaSalvar(const QString& filtro, const QString& proposto) = 0;
    virtual QString arquivoParaAbrir(const QString& filtro) = 0;
    // The layout editor over the report's layout, modal; returns when it closes.
    virtual void editaLeiaute(report::Report& relatorio) = 0;
};

// Qt prompts, file dialogs and the layout designer (report::ReportDesigner).
class InteracaoLeiautesQt : public InteracaoLeiautes {
  public:
    explicit InteracaoLeiautesQt(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<QString> pedeTexto(const QString& caption, const QString& prompt,
                                     const QString& inicial) override;
    QString arquivoParaSalvar(const QString& filtro, const QString& proposto) override;
    QString arquivoParaAbrir(const QString& filtro) override;
    void editaLeiaute(report::Report& relatorio) override;

  private:
    QWidget* parent_;
};

// One line of the manager's list.
struct ItemLeiaute {
    QString nome;
    QString dataHora;  // "dd/MM/yyyy hh:mm"
    QString padrao;
};

// The manager's work on RB_RELATORIOS, without widgets: cdsItem holds the layouts of the pair
// (Formulario, Relatorio's name) in NOME order; each operation acts on the first row of the
// item's name. An empty name means no item is selected.
class GerenciadorLeiautes {
  public:
    GerenciadorLeiautes(db::Connection& conexao, InteracaoLeiautes& interacao);

    QString Formulario;
    report::Report* Relatorio = nullptr;
    report::Report* Rel_Original = nullptr;

    ds::ClientDataset cdsItem{QStringLiteral("cdsItem")};

    // Re-reads the pair's rows and returns the list's lines.
    std::vector<ItemLeiaute> PreencheRelatorios();
    const std::vector<ItemLeiaute>& itens() const { return itens_; }

    // Positions cdsItem on the first row of the name; false when there is none.
    bool Localiza(const QString& nome);
    // Loads the layout of the item's row into Relatorio (ReportError when it cannot be read).
    bool CarregarLayout(const QString& nome);
    bool Protegido(const QString& nome);

    // Each returns true when the list must be rebuilt.
    bool NovoRelatorio();
    void Alterar(const QString& nome);
    bool Excluir(const QString& nome);
    // The new name when the item was renamed.
    std::optional<QString> Renomear(const QString& nome);
    bool Copiar(const QString& nome);
    void SalvarEmArquivo(const QString& nome);
    bool CarregarDeArquivo();
    bool Padrao(const QString& nome);
    bool Original();
    void Ok();

    // Applies the change log in a transaction; true after a commit. A refused change is not kept
    // for the next action to replay: the log is dropped and the rows are read again (the
    // reconcile handler has told the reason).
    bool Aplica();

    // Told after a refusal has read the rows again, so the window rebuilds its list from itens().
    std::function<void()> aoReler;

  private:
    std::optional<QString> pedeNome();
    void preencheNovo(const QString& nome);
    QByteArray leiauteDe(const report::Report& relatorio) const;

    db::Connection& conexao_;
    InteracaoLeiautes& interacao_;
    ds::SqlProvider dspItem;
    std::vector<ItemLeiaute> itens_;
};

// The manager window.
class TFRelatorio : public QDialog {
    Q_OBJECT
  public:
    explicit TFRelatorio(QWidget* parent = nullptr);
    ~TFRelatorio() override;

    // Set by the opener before the form is shown.
    QString Formulario;
    QString Arquivo;
    report::Report* Relatorio = nullptr;
    report::Report* Rel_Original = nullptr;

    // Replaces the prompts, file dialogs and editor before the form is shown (not owned).
    void setInteracao(InteracaoLeiautes* interacao);
    GerenciadorLeiautes& gerenciador() { return *gerenciador_; }

    QTreeWidget* lvRelatorios = nullptr;
    QPushButton* BtnNovo = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QPushButton* btnFerramentas = nullptr;
    QPushButton* BtnPadrao = nullptr;
    QPushButton* btnOriginal = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* btnSair = nullptr;
    QPushButton* btnZM = nullptr;
    QPushButton* btnZN = nullptr;
    QPushButton* btnCancelar = nullptr;
    QLabel* ppStatus = nullptr;
    QMenu* popFerramentas = nullptr;
    QAction* Renomear1 = nullptr;
    QAction* Copiar1 = nullptr;
    QAction* SalvaremArquivo1 = nullptr;
    QAction* CarregardeArquivo1 = nullptr;

    // Zoom of the preview in percent.
    int zoom() const { return zoom_; }
    // Pages of the current preview.
    int paginasVisualizadas() const;

    void FormShow();
    void PreencheRelatorios();
    void selecionaItem(const QString& nome);
    QString itemSelecionado() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The list as the manager read it last.
    void mostraItens();
    // After a refused change: the rows read again, nothing selected.
    void relido();
    void visualiza();
    void Abilita();
    void Desabilita();

    std::unique_ptr<InteracaoLeiautesQt> interacaoQt_;
    InteracaoLeiautes* interacao_ = nullptr;
    std::unique_ptr<GerenciadorLeiautes> gerenciador_;
    QScrollArea* ppVisualizar = nullptr;
    QWidget* visualizador_ = nullptr;
    int zoom_ = 100;
    bool mostrado_ = false;
};
