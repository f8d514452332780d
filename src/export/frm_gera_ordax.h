#pragma once

#include "export/execucao_geracao.h"
#include "export/gera_ordax.h"
#include "export/janela_geracao.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}

// The export window: the user chooses the set, entity, month, folder, options and files, and
// "Confirmar" runs the generation. The run itself is ExecucaoGeracao; this window shows it.
namespace app {
class TfrmAguardeVista;
}

class TFrmGeraOrdax : public QWidget, public JanelaGeracao {
    Q_OBJECT
  public:
    explicit TFrmGeraOrdax(TDM& dm, QWidget* parent = nullptr);
    ~TFrmGeraOrdax() override;

    // Steps that other parts of the export give the run (fix-ups, checks, analysis, registers).
    static EtapasGeracao& EtapasPadrao();
    // Folder chooser; replaceable in tests. Returns the chosen folder or an empty text.
    std::function<QString(const QString& atual)> escolhePasta;
    // The clock (milliseconds, never going back) that paces the events taken and the progress
    // shown during a run; replaceable in tests.
    std::function<qint64()> relogio;

    GeraOrdax& kit() { return kit_; }
    ExecucaoGeracao& execucao() { return *execucao_; }

    // Controls, named as the window's own.
    QComboBox* ComboTipo;
    QComboBox* ComboMes;
    QLabel* LabDiario;
    QComboBox* ComboTipoENT;
    QLineEdit* edtLocal;
    QToolButton* sb;
    QComboBox* ComboDescrExtra;
    QCheckBox* CheckZipar;
    QCheckBox* CheckDotacao2012;
    QCheckBox* CheckFazReg93;
    QCheckBox* CheckGerarLicitacao;
    QCheckBox* CheckGerarPlanoConta;
    QCheckBox* CheckFornecedorContrato;
    QCheckBox* CheckCnpjCpf;
    QCheckBox* CheckGerarUoc;
    QCheckBox* CheckDetalhamento;
    QCheckBox* CheckOrgao;
    QWidget* PanelOrgao;
    QLineEdit* EdtOrgao;
    QLineEdit* EdtUnidade;
    QLineEdit* Edit1;
    QListWidget* CheckTXT;
    QCheckBox* CheckBoxTXT;
    QTreeWidget* lstArqs;
    QProgressBar* ProgTotal;
    QProgressBar* ProgParcial;
    QLabel* LabArqATU;
    QLabel* LabRegAtu;
    QLabel* LabContaErros;
    QLabel* LabErroIgnorado;
    QLabel* Label18;
    QLabel* Label19;
    QPushButton* BtnConfirma;
    QPushButton* BtnFechar;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
    QTabWidget* PageControl;
    QTableView* DBGrid1;  // error log
    QPlainTextEdit* MemoLog;
    QTableView* DBGrid2;    // bank-balance divergences
    QPlainTextEdit* Memo1;  // SQL of the files
    QPlainTextEdit* MemoSolucoes;

    // Handlers.
    void FormShow();
    void BtnConfirmaClick();
    void BtnFecharClick();
    void ComboTipoChange();
    void ComboTipoENTChange();
    void ComboMesExit();
    void CheckBoxTXTClick();
    void CheckOrgaoClick();
    void CheckDetalhamentoClick();
    void SbClick();
    void lstArqsDblClick();
    void Habilita_MesReferencia();
    void Carrega_Lista_Arquivos();

    // The whole text of a cell of the log grid, in the memo below it.
    void MostraNoMemo(const QModelIndex& celula);
    void RzBitBtn1Click();  // developer tool: rebuilds MS_RECEITAS_2014.xml from its text file
    // Folder of the developer tool's files (the system's temporary folder, ending in "/").
    QString PastaTemporaria;

    // Columns of the review grids: field, title, width.
    struct ColunaGrade {
        QString campo;
        QString titulo;
        int largura;
    };
    static const std::vector<ColunaGrade>& ColunasLog();
    static const std::vector<ColunaGrade>& ColunasSaldos();

    // The file lists of each set (captions as the check list shows them).
    static const QStringList& ListaAnual();
    static const QStringList& ListaMensal();
    // An item of the lists that can never be ticked (its caption ends in "(VETADO)").
    static bool ItemVetado(const QString& texto);

    OpcoesGeracao opcoes() const;

    // JanelaGeracao / ExportView
    QStringList itensArquivos() const override;
    bool itemMarcado(int indice) const override;
    int adicionaLinhaArquivo(const QString& arquivo, const QString& tipoArquivo) override;
    void completaLinhaArquivo(int linha, int linhas, const QDate& data, const QString& tamanho,
                              const QString& status) override;
    void imagemLinhaArquivo(int linha, Imagem imagem) override;
    void arquivoAtual(const QString& texto) override;
    void registroAtual(const QString& texto) override;
    void avancaProgressoTotal() override;
    void avancaProgressoParcial() override;
    void totalProgressoParcial(int total) override;
    void adicionaSql(const QStringList& linhas) override;
    void contadorErros(const QString& texto) override;
    void contadorDuplicados(const QString& texto) override;
    void mensagem(const QString& texto) override;
    void processaEventos() override;
    void aguardaConsulta(bool inicio) override;
    void aguardaServidor(const QString& servidor) override;
    void focaTipo() override;
    void focaMes() override;
    void focaEntidade() override;
    void focaOrgao() override;
    void focaUnidade() override;
    void abreDialogoPasta() override;
    void habilitaConfirmar(bool sim) override;
    void habilitaMes(bool sim) override;
    void habilitaZipar(bool sim) override;
    void limpaOrgaoUnidade() override;
    void mostraAba(Aba aba, bool ativa) override;
    void ativaPrimeiraPagina() override;
    void limpaSql() override;
    void limpaListaArquivos() override;
    void iniciaProgresso(int partesTotal) override;
    void limpaRotulosProgresso() override;
    void mostraLog() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void montaTela();
    void fechaJanela();
    QString pastaPrograma() const;
    bool marcador() const;

    TDM& dm_;
    GeraOrdax kit_;
    std::unique_ptr<ExecucaoGeracao> execucao_;
    std::unique_ptr<ds::DatasetTableModel> modeloLog_;
    std::unique_ptr<ds::DatasetTableModel> modeloSaldos_;
    bool mostrado_ = false;
    bool executando_ = false;
    bool fecharAoTerminar_ = false;
    // The wait window over a query that cannot be split: shown once the query has run for
    // kAguardeMs (a quick one shows nothing), hidden a moment after the query ends, so that a row
    // of short queries does not make it blink.
    static constexpr qint64 kAguardeMs = 150;
    std::unique_ptr<app::TfrmAguardeVista> aguarde_;
    QTimer* escondeAguarde_ = nullptr;
    std::optional<qint64> consultaDesde_;  // relogio when the running query began
    void mostraAguarde();

    // What the run told the window since it last showed it: the labels, the bars and the queries
    // of the SQL tab reach their widgets a few times a second (kMostraMs) and whenever the run
    // stops, asks something or opens a window, so that a record costs no repainting, text layout or accessibility
    // event; the window takes its events every kEventosMs between records. The file list, whose
    // rows the run adds and fills, is painted at the same pace.
    static constexpr qint64 kEventosMs = 40;
    static constexpr qint64 kMostraMs = 250;
    void mostraPendente();
    void listaAlterada();
    struct Pendente {
        std::optional<QString> arquivo, registro, erros, duplicados;
        bool barras = false;
        bool lista = false;
        QStringList sql;
    } pendente_;
    int parcial_ = 0, parcialMaximo_ = 1, total_ = 0, totalMaximo_ = 1;
    // When the window last took its events and showed the progress (relogio); none yet: empty.
    std::optional<qint64> ultimosEventos_, ultimaMostra_;
};
