/*
 * Drives the export window: it gathers the user's choices into one OpcoesGeracao, hands them to
 * ExecucaoGeracao and shows what the run reports back through the view's callbacks. The run works
 * inside BtnConfirmaClick on the window's own thread, so the window reacts only when
 * processaEventos pumps events. Progress callbacks mostly store text and counters in pendente_,
 * and mostraPendente moves them to the widgets at a limited pace. While executando_ is set the
 * choices are disabled, and closing the window just asks the run to stop. The dataset dm_.CdsAux
 * is shared with the export kit and by the window's own queries, so each query closes it before
 * setting its command.
 */
#include "frm_gera_ordax.h"

#include "app/windows/aguarde_vista.h"
#include "common/message_dialog.h"
#include "common/ordena_coluna.h"
#include "common/routines.h"
#include "controls/ev_gauge.h"
#include "controls/ev_xp_style.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "data/version_routines.h"
#include "export/parametros_kavro.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/db/win1252.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>

namespace {

// Position is the month less one. Habilita_MesReferencia copies the first entries in this order,
// so an index of ComboMes carries the same meaning, and ComboMesExit depends on it.
const QString kMeses[] = {
    QStringLiteral("01 - JANEIRO"), QStringLiteral("02 - FEVEREIRO"), QStringLiteral("03 - MARÇO"),
    QStringLiteral("04 - ABRIL"),   QStringLiteral("05 - MAIO"),      QStringLiteral("06 - JUNHO"),
    QStringLiteral("07 - JULHO"),   QStringLiteral("08 - AGOSTO"),    QStringLiteral("09 - SETEMBRO"),
    QStringLiteral("10 - OUTUBRO"), QStringLiteral("11 - NOVEMBRO"),  QStringLiteral("12 - DEZEMBRO")};

// A narrow literal holding UTF-8 text: montaTela must decode it with QString::fromUtf8, or the
// accents are lost. Each line break becomes a paragraph of the read-only memo.
const char* kSolucoes =
    "SOLUÇÃO DE INCONSISTÊNCIAS DO ORDAX\n"
    "\n"
    "1) Falta o saldo financeiro por fonte de recurso da última prestação de contas (CTB).\n"
    "   Informe os saldos iniciais das contas bancárias por fonte em Cadastros > \"Implantação de Bancos por "
    "Fonte de Recurso\" e gere novamente o arquivo CTB.\n"
    "\n"
    "2) Uma nova fonte de recurso foi incluída numa dotação sem alteração orçamentária do tipo 16 (AOC).\n"
    "   Registre a alteração da dotação com o tipo 16 (inclusão de fonte) antes de gerar o arquivo AOC.\n"
    "\n"
    "3) A receita arrecadada difere da soma da receita por fonte de recurso (REC).\n"
    "   Confira o detalhamento por fonte de cada ficha de receita no módulo Contas e corrija as "
    "arrecadações.\n"
    "\n"
    "4) Pagamento incompatível com o saldo liquidado.\n"
    "   Verifique as liquidações e os pagamentos do empenho (Verificar Liquidações) e o rateio dos cheques.\n"
    "\n"
    "5) Entradas do CTB incompatíveis com a receita por conta bancária e fonte de recurso.\n"
    "   Confira a conta bancária e o detalhamento informados em cada arrecadação.\n"
    "\n"
    "Última atualização em: 03/04/2014";

// Image of a file row's state: a small coloured disc with a mark.
QIcon iconeEstado(ExportView::Imagem imagem) {
    // A new QPixmap has undefined contents, so it is made transparent before the disc is painted;
    // otherwise the corners around the circle could show rubbish.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor cor;
    // The switch has no default: a new Imagem value needs its own case here, or cor stays an
    // invalid QColor.
    switch (imagem) {
        case ExportView::DadosIncorretos:
            cor = QColor(0xC6, 0x28, 0x28);
            break;
        case ExportView::ComSucesso:
            cor = QColor(0x2E, 0x7D, 0x32);
            break;
        case ExportView::SendoPreenchido:
            cor = QColor(0x15, 0x65, 0xC0);
            break;
        case ExportView::NenhumaInformacao:
            cor = QColor(0x75, 0x75, 0x75);
            break;
        case ExportView::ComAdvertencia:
            cor = QColor(0xF9, 0xA8, 0x25);
            break;
    }
    p.setBrush(cor);
    p.setPen(Qt::NoPen);
    // The circle is 14 pixels wide from position 1, which leaves a free pixel on every side of the
    // 16-pixel image for the smoothed edge.
    p.drawEllipse(1, 1, 14, 14);
    return QIcon(pm);
}

// A strip of one-line labels laid out by the strip itself, left to right `espaco` pixels apart,
// the last one taking the rest of the width. A label's new text reaches the strip alone: it does not lay out the page
// again, and the tab widget above it is not repainted whole for a progress text.
class FaixaRotulos : public QWidget {
  public:
    // Takes the labels as children, so they are deleted with the strip although the window keeps
    // its own pointers to them. A negative espaco counts as 0.
    explicit FaixaRotulos(std::initializer_list<QLabel*> rotulos, int espaco = 0)
        : rotulos_(rotulos), espaco_(std::max(0, espaco)) {
        int altura = 0;
        for (QLabel* r : rotulos_) {
            r->setParent(this);
            altura = std::max(altura, r->sizeHint().height());
        }
        // The height is settled once, from the tallest label at construction. A later text with
        // more lines or a larger font would be cut, which is why the strip suits one-line labels.
        setFixedHeight(altura);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A width hint of 0 keeps a long progress text from asking for a wider page; the Expanding
    // policy then gives the strip whatever width the row has.
    QSize sizeHint() const override { return {0, height()}; }

  protected:
    // Without a layout of its own, the strip has to answer the labels' requests itself. Returning
    // true ends the request here; all other events go on to QWidget.
    bool event(QEvent* e) override {
        // Posted by a label whose text changed (this strip has no layout).
        if (e->type() == QEvent::LayoutRequest) {
            posiciona();
            return true;
        }
        return QWidget::event(e);
    }
    // The last label's width depends on the strip's width, so each resize places the labels again.
    // The first resize also gives them their initial position.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        posiciona();
    }

  private:
    // Example: labels that ask for 100 and 50 pixels, in a strip of 300 with espaco 6, get x 0 and
    // width 100, then x 106 and width 194. In a strip of 80 the second would have a negative
    // width, which becomes 0.
    void posiciona() {
        int x = 0;
        for (qsizetype i = 0; i < rotulos_.size(); ++i) {
            QLabel* r = rotulos_[i];
            const bool ultimo = i + 1 == rotulos_.size();
            const int largura = ultimo ? std::max(0, width() - x) : r->sizeHint().width();
            r->setGeometry(x, 0, largura, height());
            x += largura + espaco_;
        }
    }
    // Plain pointers in display order; ownership lies with the parent link made in the
    // constructor.
    QList<QLabel*> rotulos_;
    int espaco_;
};

// The first column of the error log: the row's status image 15 pixels from the cell's left edge
// (the image of files with errors for "ERRO", of files with advertences otherwise), then the text.
class StatusLogDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Works in two passes: the style draws the cell without text, which keeps the background,
    // selection and focus of the other columns, and then the image and the status are drawn over
    // it by hand.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The log's texts are filled with blanks to a fixed length, so without trimming a padded
        // "ERRO" would fail the comparison below and get the warning image.
        const QString status = o.text.trimmed();
        // Cleared so that the style does not draw the status at the cell's edge as well, under the
        // image.
        o.text.clear();
        QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QRect r = option.rect;
        const int lado = 16;
        // The image is centred in the row's height: in a row of 30 pixels it starts (30 - 16) / 2
        // = 7 pixels below the top.
        const QPoint canto(r.left() + 15, r.top() + (r.height() - lado) / 2);
        const ExportView::Imagem imagem =
            status == QLatin1String("ERRO") ? ExportView::DadosIncorretos : ExportView::ComAdvertencia;
        p->drawPixmap(canto, iconeEstado(imagem).pixmap(lado, lado));
        // The text starts 15 + 16 + 4 = 35 pixels from the cell's left edge, and its width is
        // shortened by the same amount so that it ends with the cell.
        const QRect texto(canto.x() + lado + 4, r.top(), r.right() - canto.x() - lado - 4, r.height());
        // Since the text is not drawn by the style, the colour for a selected row has to be chosen
        // here; the normal text colour could be unreadable on the selection.
        p->setPen(o.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                        : QPalette::Text));
        p->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter, status);
    }
};

}  // namespace

// Columns of the log grid, over the fields of kit_.CdsLog. STATUS has to stay first, because
// montaTela puts StatusLogDelegate on column 0. The list is built once, and the same order serves
// the model and LargurasGrade.
const std::vector<TFrmGeraOrdax::ColunaGrade>& TFrmGeraOrdax::ColunasLog() {
    static const std::vector<ColunaGrade> colunas = {
        {QStringLiteral("STATUS"), QStringLiteral("STATUS"), 120},
        {QStringLiteral("TIPOARQUIVO"), QStringLiteral("Arquivo"), 110},
        {QStringLiteral("ARQUIVO"), QStringLiteral("Campo"), 170},
        {QStringLiteral("REGISTRO"), QStringLiteral("Nrº Linha"), 65},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição do Erro"), 420},
        {QStringLiteral("RESOLVER"), QStringLiteral("Como Resolver"), 320},
        {QStringLiteral("DATA"), QStringLiteral("Data de Geração"), 105},
        {QStringLiteral("HORA"), QStringLiteral("Hora"), 70},
    };
    return colunas;
}

// Columns of the balance grid, over the CdsFR register of the current run. A lambda builds the
// list because the last twelve columns come from two loops, in which the field's name is also its
// title.
const std::vector<TFrmGeraOrdax::ColunaGrade>& TFrmGeraOrdax::ColunasSaldos() {
    static const std::vector<ColunaGrade> colunas = [] {
        std::vector<ColunaGrade> c = {
            {QStringLiteral("BANCO"), QStringLiteral("BANCO"), 55},
            {QStringLiteral("AGENCIA"), QStringLiteral("AGENCIA"), 65},
            {QStringLiteral("CONTA"), QStringLiteral("CONTA"), 100},
            {QStringLiteral("DIGVERIF"), QStringLiteral("DF"), 30},
            {QStringLiteral("TIPOCONTA"), QStringLiteral("TC"), 30},
            {QStringLiteral("TIPO"), QStringLiteral("TIPO"), 45},
            {QStringLiteral("FONTERECURSO"), QStringLiteral("FR"), 65},
        };
        for (const char* v : {"CTB", "EXT", "AEX", "REC", "ARE", "OPS", "AOP", "TRB", "TFR"})
            c.push_back({QLatin1String(v), QLatin1String(v), 90});
        for (const char* v : {"ERRO", "ORGAO", "UNIDADE"})
            c.push_back({QLatin1String(v), QLatin1String(v), 60});
        return c;
    }();
    return colunas;
}

namespace {

// Carries over field and title in the same order. The width is no part of the model, so
// LargurasGrade has to apply it to the view separately.
std::vector<ds::DatasetTableModel::Column> ColunasModelo(const std::vector<TFrmGeraOrdax::ColunaGrade>& l) {
    std::vector<ds::DatasetTableModel::Column> c;
    for (const TFrmGeraOrdax::ColunaGrade& g : l) c.push_back({g.campo, g.titulo, QString()});
    return c;
}

// To be called after setModel: a header ignores the width of a column it does not have yet.
void LargurasGrade(QTableView* grade, const std::vector<TFrmGeraOrdax::ColunaGrade>& l) {
    for (std::size_t i = 0; i < l.size(); ++i) grade->setColumnWidth(int(i), l[i].largura);
}

}  // namespace

// One set of steps shared by every window of the program, returned by reference so that it can be
// filled from outside. Each window copies it when it is constructed, so a change made later
// reaches only windows opened after it.
EtapasGeracao& TFrmGeraOrdax::EtapasPadrao() {
    static EtapasGeracao etapas;
    return etapas;
}

// The run reads these texts through itensArquivos and the ticks by position through itemMarcado,
// so both the wording and the order of the items reach it.
const QStringList& TFrmGeraOrdax::ListaAnual() {
    static const QStringList l = {
        QStringLiteral("AMP   - ARQUIVO DAS AÇÕES E METAS DO PPA"),
        QStringLiteral("DSP   - ARQUIVO DAS DESPESAS DO ORÇAMENTO"),
        QStringLiteral("IDE   - ARQUIVO DE IDENTIFICAÇÃO"),
        QStringLiteral("ISI   - ARQUIVO DE INFORMAÇÕES DO SISTEMA DE INFORMÁTICA"),
        QStringLiteral("LDO   - ARQUIVO DAS LEIS DE DIRETRIZES ORÇAMENTÁRIAS E METAS FISCAIS"),
        QStringLiteral("LOC   - ARQUIVO DAS LEIS DO ORÇAMENTO E PERCENTUAIS"),
        QStringLiteral("LPP   - ARQUIVO DAS LEIS DO PPA – PLANO PLURIANUAL"),
        QStringLiteral("ORGAO - ARQUIVO DOS ÓRGÃOS"),
        QStringLiteral("PRO   - ARQUIVO DOS PROGRAMAS DO PPA"),
        QStringLiteral("REC   - ARQUIVO DAS RECEITAS DO ORÇAMENTO"),
        QStringLiteral("UOC   - ARQUIVO DAS UNIDADES ORÇAMENTÁRIAS"),
    };
    return l;
}

// The monthly counterpart of ListaAnual. The BLC item ends in "(vetado)", which ItemVetado
// recognises by its last eight characters; adding anything after it would make the file
// selectable.
const QStringList& TFrmGeraOrdax::ListaMensal() {
    static const QStringList l = {
        QStringLiteral("AAL   – ARQUIVO DE ALTERAÇÃO DE ÓRGÃO / UNIDADE"),
        QStringLiteral("ABL   - ABERTURA DA LICITAÇÃO (Novo 2014)"),
        QStringLiteral("AEX   - ARQUIVO DE ANULAÇÃO DAS EXTRAORÇAMENTÁRIAS"),
        QStringLiteral("ALQ   - ARQUIVO DE ANULAÇÃO DA LIQUIDAÇÃO DE DESPESA"),
        QStringLiteral("ANL   - ARQUIVO DE ANULAÇÃO DE EMPENHOS"),
        QStringLiteral("AOC   - ARQUIVO DAS ALTERAÇÕES ORÇAMENTÁRIAS"),
        QStringLiteral("AOP   - ARQUIVO DAS ANULAÇÕES DAS ORDENS DE PAGAMENTO"),
        QStringLiteral("ARE   - ARQUIVO DE ANULAÇÃO DE RECEITAS"),
        QStringLiteral("ARP   - ADESÃO A REGISTRO DE PREÇOS (Novo 2014)"),
        QStringLiteral("BLC   - ARQUIVO DO BALANCETE CONTÁBIL (vetado)"),
        QStringLiteral("COB   - ARQUIVO DO CADASTRO DE OBRAS EM ANDAMENTO"),
        QStringLiteral("CON   - ARQUIVO DOS CONTRATOS"),
        QStringLiteral("CTB   - ARQUIVO DAS CONTAS BANCÁRIAS E CAIXA"),
        QStringLiteral("CVC   - ARQUIVO DO CADASTRO DE VEÍCULOS EM SITUAÇÃO DE CONSUMO / COMBUSTÍVEL"),
        QStringLiteral("DCL   - ARQUIVO DE DADOS COMPLEMENTARES À LRF"),
        QStringLiteral("DFR   - ARQUIVO DE DETALHAMENTO DA FONTE DE RECURSO"),
        QStringLiteral("DIC   - ARQUIVO DA DÍVIDA CONSOLIDADA"),
        QStringLiteral("DMR   – DECRETO MUNICIPAL REGULAMENTADOR DO PREGÃO / REGISTRO DE PREÇOS (Novo 2014)"),
        QStringLiteral("DSI   - DISPENSA OU INEXIGIBILIDADE (Novo 2014)"),
        QStringLiteral("ECL   - ARQUIVO DE ESTOQUE DE COMBUSTÍVEL / LUBRIFICANTE"),
        QStringLiteral("EMP   - ARQUIVO DOS EMPENHOS DO MÊS"),
        QStringLiteral("EOC   - VÍNCULO DE EMPENHO EXISTENTE COM OBRA E/OU CONTRATO"),
        QStringLiteral("EXT   - ARQUIVO DAS EXTRAORÇAMENTÁRIAS"),
        QStringLiteral("HBL   - HABILITAÇÃO DA LICITAÇÃO (Novo 2014)"),
        QStringLiteral("HML   - HOMOLOGAÇÃO DA LICITAÇÃO (Novo 2014)"),
        QStringLiteral("IDE   - IDENTIFICAÇÃO DO MUNICÍPIO"),
        QStringLiteral("ISI   - ARQUIVO DE INFORMAÇÕES DO SISTEMA DE INFORMÁTICA"),
        QStringLiteral("JGL   - JULGAMENTO DA LICITAÇÃO (Novo 2014)"),
        QStringLiteral("LNC   – ARQUIVO DE LANÇAMENTOS CONTÁBEIS"),
        QStringLiteral("LQD   - ARQUIVO DA LIQUIDAÇÃO DE DESPESA"),
        QStringLiteral("OPS   - ARQUIVO DAS ORDENS DE PAGAMENTO"),
        QStringLiteral("ORGAO - ARQUIVO DO ÓRGÃO"),
        QStringLiteral("PAR   - ARQUIVO DE PROJEÇÃO ATUARIAL DO RPPS"),
        QStringLiteral("PCT   – ARQUIVO DO PLANO DE CONTAS"),
        QStringLiteral("PRL   - PARECER DA LICITAÇÃO (Novo 2014)"),
        QStringLiteral("REC   - ARQUIVO DAS RECEITAS"),
        QStringLiteral("RPL   – RESPONSÁVEIS PELA LICITAÇÃO (Novo 2014)"),
        QStringLiteral("RSP   - ARQUIVO DOS MOVIMENTOS DE RESTOS A PAGAR"),
        QStringLiteral("TFR   - TRANSFERÊNCIA DE FONTES DE RECURSOS NAS CONTAS BANCÁRIAS"),
        QStringLiteral("TRB   - ARQUIVO DAS TRANSFERÊNCIAS BANCÁRIAS"),
        QStringLiteral("UOC   - ARQUIVO DAS UNIDADES ORÇAMENTÁRIAS"),
    };
    return l;
}

// kit_ receives the window as its view and dm.CdsAux as its dataset, and execucao_ keeps a
// reference to kit_, so the kit has to exist first. montaTela comes later because it binds the log
// grid to the kit's dataset.
TFrmGeraOrdax::TFrmGeraOrdax(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm), kit_(*this, dm.CdsAux) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FrmGeraOrdax"));
    setWindowTitle(QStringLiteral("Gerador de Arquivos Texto (ORDAX)"));
    execucao_ = std::make_unique<ExecucaoGeracao>(kit_, dm_, *this, EtapasPadrao());
    // A replaceable function, so that the folder can be chosen without the system dialog. The
    // dialog gives an empty string when it is cancelled, which SbClick takes as "no change".
    escolhePasta = [this](const QString& atual) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Local onde o arquivo será gerado"),
                                                 atual);
    };
    // Milliseconds of a steady clock. They serve only to measure intervals, and a change of the
    // system's time neither freezes nor hurries the repainting.
    relogio = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    // Ends in "/" because RzBitBtn1Click joins the file names directly to it.
    PastaTemporaria = QDir::tempPath() + u'/';
    montaTela();
    controls::ColocaEvXPStyle(this);
}

TFrmGeraOrdax::~TFrmGeraOrdax() = default;

// Builds the pages and connects the signals. The order of the addTab calls matters: FormShow,
// mostraAba and mostraLog turn an Aba value straight into a page index, so a page inserted or
// moved needs the same change in that enum.
void TFrmGeraOrdax::montaTela() {
    auto* raiz = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    raiz->addWidget(PageControl);

    // "Geração de Arquivos"
    auto* geracao = new QWidget;
    auto* lg = new QVBoxLayout(geracao);
    auto* titulo = new QLabel(
        QStringLiteral("Gerador de Arquivos Texto (ORDAX) 2014 - Finalização do Diário por Entidade "));
    QFont tf = titulo->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 3);
    titulo->setFont(tf);
    lg->addWidget(titulo);

    auto* escolhas = new QGroupBox;
    auto* form = new QFormLayout(escolhas);
    ComboTipo = new QComboBox;
    ComboTipo->addItems(
        {QStringLiteral("SUBANEXO I - PPA - LDO - LOA"), QStringLiteral("SUBANEXO II - BALANCETES")});
    form->addRow(QStringLiteral("Tipo de Geração"), ComboTipo);
    ComboTipoENT = new QComboBox;
    form->addRow(QStringLiteral("Tipo de Entidade"), ComboTipoENT);
    ComboMes = new QComboBox;
    ComboMes->setToolTip(
        QStringLiteral("Somente Aparecerá os periodos em que foi finalizado o diario.\n\n"
                       "< Sem finalização do Diario > = Necessário entrar no modulo DIARIO e executar a "
                       "rotina Mensal."));
    // eventFilter watches for this box losing the focus and then calls ComboMesExit.
    ComboMes->installEventFilter(this);
    LabDiario = new QLabel;
    LabDiario->setStyleSheet(QStringLiteral("color: blue; font-style: italic;"));
    auto* linhaMes = new QHBoxLayout;
    linhaMes->addWidget(ComboMes, 1);
    linhaMes->addWidget(LabDiario, 1);
    form->addRow(QStringLiteral("Mês de Referência"), linhaMes);
    edtLocal = new QLineEdit;
    // The path is not typed: it comes from the saved parameters or from SbClick, which makes sure
    // of the final "/".
    edtLocal->setReadOnly(true);
    sb = new QToolButton;
    sb->setText(QStringLiteral("..."));
    auto* linhaLocal = new QHBoxLayout;
    linhaLocal->addWidget(edtLocal, 1);
    linhaLocal->addWidget(sb);
    form->addRow(QStringLiteral("Local onde o arquivo será gerado"), linhaLocal);
    ComboDescrExtra = new QComboBox;
    ComboDescrExtra->addItems({QStringLiteral("PELO DESDOBRAMENTO DO SUBTIPO"),
                               QStringLiteral("PELO HISTORICO (FORMA ANTIGA)"),
                               QStringLiteral("PELA DESCRIÇÃO")});
    form->addRow(QStringLiteral("Descrição das Fichas Extras"), ComboDescrExtra);
    PanelOrgao = new QWidget;
    auto* lo = new QHBoxLayout(PanelOrgao);
    lo->setContentsMargins(0, 0, 0, 0);
    EdtOrgao = new QLineEdit;
    EdtUnidade = new QLineEdit;
    // Two characters, the same width to which ComboTipoENTChange fills the codes it reads from the
    // entity.
    EdtOrgao->setMaxLength(2);
    EdtUnidade->setMaxLength(2);
    lo->addWidget(new QLabel(QStringLiteral("Cód. Orgão")));
    lo->addWidget(EdtOrgao);
    lo->addWidget(new QLabel(QStringLiteral("Cód. Unidade")));
    lo->addWidget(EdtUnidade);
    lo->addStretch();
    // Hiding the panel does not empty its fields: ComboTipoENTChange still fills them and opcoes()
    // still passes them to the run.
    PanelOrgao->hide();
    form->addRow(PanelOrgao);
    // The filter list, shown or hidden with Ctrl+F11. Its text goes to the run even while the
    // field is hidden, and BtnConfirmaClick checks its characters first.
    Edit1 = new QLineEdit;
    Edit1->hide();
    form->addRow(Edit1);
    lg->addWidget(escolhas);

    auto* opcoes = new QGroupBox;
    auto* lop = new QGridLayout(opcoes);
    auto caixa = [&](const QString& texto, int linha, int coluna) {
        auto* c = new QCheckBox(texto);
        lop->addWidget(c, linha, coluna);
        return c;
    };
    CheckZipar = caixa(QStringLiteral("Zipar Arquivos Gerados?"), 0, 0);
    CheckDotacao2012 = caixa(QStringLiteral("Preservar Dotação Antiga"), 0, 1);
    CheckDotacao2012->setToolTip(
        QStringLiteral("Preservar Dotação Antiga dos Periodos de 2012 e anteriores"));
    CheckFazReg93 = caixa(QStringLiteral("Faz Registro 93 da AOC (Marcar somente p/ Prefeitura)"), 1, 0);
    CheckGerarLicitacao = caixa(QStringLiteral("Gerar Arquivos da Licitação ( Novo 2014 )"), 1, 1);
    CheckGerarPlanoConta =
        caixa(QStringLiteral("Gerar Arquivos do Plano de Contas ( Obrigatório a partir de JUL/2014 )"), 2, 0);
    CheckFornecedorContrato = caixa(QStringLiteral("Validar Códigos dos Fornecedores no Contrato"), 2, 1);
    CheckFornecedorContrato->setChecked(true);
    CheckCnpjCpf = caixa(QStringLiteral("Validar CNPJ/CPF dos Fornecedores"), 3, 0);
    CheckCnpjCpf->setChecked(true);
    CheckGerarUoc = caixa(QStringLiteral("Gerar UOC sem constar no Planejamento"), 3, 1);
    CheckDetalhamento =
        caixa(QStringLiteral("Adaptar movimentação bancária para Detalhamento por Fonte de Recurso"), 4, 0);
    CheckOrgao = caixa(QStringLiteral("Informar Orgão/Unid. Manual"), 4, 1);
    CheckOrgao->hide();
    lg->addWidget(opcoes);

    lstArqs = new QTreeWidget;
    lstArqs->setColumnCount(7);
    lstArqs->setHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Tipo de Arquivo"),
                              QStringLiteral("Linhas"), QStringLiteral("Data"), QStringLiteral("Tamanho"),
                              QStringLiteral("Status"), QString()});
    lstArqs->setRootIsDecorated(false);
    // Columns follow their contents while the window is idle. During a run listaAlterada suspends
    // this, and mostraPendente brings it back.
    lstArqs->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lg->addWidget(lstArqs, 1);

    auto* legenda = new QHBoxLayout;
    const std::pair<ExportView::Imagem, const char*> itensLegenda[] = {
        {DadosIncorretos, "Dados incorretos"},
        {ComSucesso, "Com Sucesso"},
        {ComAdvertencia, "Com Advertência"},
        {SendoPreenchido, "Sendo Preenchido"},
        {NenhumaInformacao, "Nenhuma Informação"}};
    // The legend draws its images with the same iconeEstado as the rows, so a changed colour shows
    // in both places.
    for (const auto& [imagem, texto] : itensLegenda) {
        auto* icone = new QLabel;
        icone->setPixmap(iconeEstado(imagem).pixmap(16, 16));
        legenda->addWidget(icone);
        legenda->addWidget(new QLabel(QString::fromUtf8(texto)));
    }
    legenda->addStretch();
    lg->addLayout(legenda);

    LabArqATU = new QLabel(QStringLiteral("Arquivo Atual"));
    ProgTotal = new QProgressBar;
    LabRegAtu = new QLabel(QStringLiteral("Registro Atual"));
    ProgParcial = new QProgressBar;
    lg->addWidget(new FaixaRotulos({LabArqATU}));
    lg->addWidget(ProgTotal);
    lg->addWidget(new FaixaRotulos({LabRegAtu}));
    lg->addWidget(ProgParcial);
    Label18 = new QLabel;
    Label19 = new QLabel;
    lg->addWidget(Label18);
    lg->addWidget(Label19);
    PageControl->addTab(geracao, QStringLiteral("Geração de Arquivos"));

    // "Escolha os Arquivos"
    auto* escolha = new QWidget;
    auto* le = new QVBoxLayout(escolha);
    le->addWidget(new QLabel(QStringLiteral("Escolha os Arquivos a serem gerados. (Opcional)")));
    le->addWidget(
        new QLabel(QStringLiteral("  Mesmo marcando todos os Arquivos o sistema só irá gerar os que forem "
                                  "referentes ao Tipo escolhido.")));
    CheckBoxTXT = new QCheckBox(QStringLiteral("Marcar/Desmarcar Todos."));
    CheckBoxTXT->setChecked(true);
    le->addWidget(CheckBoxTXT);
    CheckTXT = new QListWidget;
    CheckTXT->setFlow(QListView::TopToBottom);
    CheckTXT->setWrapping(true);
    CheckTXT->setResizeMode(QListView::Adjust);
    le->addWidget(CheckTXT, 1);
    PageControl->addTab(escolha, QStringLiteral("Escolha os Arquivos"));

    // "Log de Erros"
    auto* paginaLog = new QWidget;
    auto* ll = new QVBoxLayout(paginaLog);
    DBGrid1 = new QTableView;
    ll->addWidget(DBGrid1, 1);
    MemoLog = new QPlainTextEdit;
    MemoLog->setReadOnly(true);
    MemoLog->setMaximumHeight(90);
    ll->addWidget(MemoLog);
    PageControl->addTab(paginaLog, QStringLiteral("Log de Erros"));

    // "Erros dos Saldos"
    auto* saldos = new QWidget;
    auto* ls = new QVBoxLayout(saldos);
    DBGrid2 = new QTableView;
    ls->addWidget(DBGrid2);
    PageControl->addTab(saldos, QStringLiteral("Erros dos Saldos"));

    // "SQL do Arquivo"
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    // appendPlainText still works on a read-only memo and would otherwise record an undo step for
    // each block of queries.
    Memo1->setUndoRedoEnabled(false);  // read-only: a run's queries need no undo history
    Memo1->installEventFilter(this);
    PageControl->addTab(Memo1, QStringLiteral("SQL do Arquivo"));

    // "Soluções"
    MemoSolucoes = new QPlainTextEdit(QString::fromUtf8(kSolucoes));
    MemoSolucoes->setReadOnly(true);
    MemoSolucoes->installEventFilter(this);
    PageControl->addTab(MemoSolucoes, QStringLiteral("Soluções"));

    auto* botoes = new QHBoxLayout;
    LabContaErros = new QLabel(QStringLiteral("..."));
    LabErroIgnorado = new QLabel(QStringLiteral("..."));
    RzBitBtn1 = new QPushButton(QStringLiteral("Reload no MS_Receitas.XML"));
    RzBitBtn2 = new QPushButton(QStringLiteral("Reload no MS_PCASP.XML"));
    RzBitBtn1->hide();
    RzBitBtn2->hide();
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    BtnConfirma = new QPushButton(QStringLiteral("Confirmar"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"));
    // Spaced as the row's own layout spaces its items.
    botoes->addWidget(new FaixaRotulos({LabContaErros, LabErroIgnorado}, raiz->spacing()), 1);
    botoes->addWidget(RzBitBtn1);
    botoes->addWidget(RzBitBtn2);
    botoes->addWidget(BtnConfirma);
    botoes->addWidget(BtnFechar);
    raiz->addLayout(botoes);

    modeloLog_ = std::make_unique<ds::DatasetTableModel>(kit_.CdsLog);
    modeloLog_->setColumns(ColunasModelo(ColunasLog()));
    // The view does not own the model, so modeloLog_ keeps it alive. setModel also creates the
    // selection model, which is why currentChanged can only be connected after this line.
    DBGrid1->setModel(modeloLog_.get());
    // The view does not take ownership of a column's delegate; giving DBGrid1 as the parent gets
    // it deleted.
    DBGrid1->setItemDelegateForColumn(0, new StatusLogDelegate(DBGrid1));
    LargurasGrade(DBGrid1, ColunasLog());
    // The memo shows the whole text of the current cell, reached by the mouse or by the keys; a
    // new log (every run makes its own) leaves nothing of the last run's cell in it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) { MostraNoMemo(atual); });
    connect(modeloLog_.get(), &QAbstractItemModel::modelReset, MemoLog, &QPlainTextEdit::clear);

    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
    connect(BtnFechar, &QPushButton::clicked, this, [this] { BtnFecharClick(); });
    // activated and clicked come from the user alone, not from setCurrentIndex or setChecked.
    // FormShow and the handlers can therefore set widgets without setting off one another, and
    // call the matching handler themselves where its effect is wanted.
    connect(ComboTipo, &QComboBox::activated, this, [this] { ComboTipoChange(); });
    connect(ComboTipoENT, &QComboBox::activated, this, [this] { ComboTipoENTChange(); });
    connect(CheckBoxTXT, &QCheckBox::clicked, this, [this] { CheckBoxTXTClick(); });
    // These boxes share one handler that looks at CheckOrgao alone. A click on any of the others
    // just applies the panel's present visibility again.
    for (QCheckBox* c : {CheckOrgao, CheckFazReg93, CheckGerarLicitacao, CheckGerarPlanoConta,
                         CheckFornecedorContrato, CheckCnpjCpf, CheckGerarUoc})
        connect(c, &QCheckBox::clicked, this, [this] { CheckOrgaoClick(); });
    connect(CheckDetalhamento, &QCheckBox::clicked, this, [this] { CheckDetalhamentoClick(); });
    connect(sb, &QToolButton::clicked, this, [this] { SbClick(); });
    connect(lstArqs, &QTreeWidget::itemDoubleClicked, this, [this] { lstArqsDblClick(); });
    // Needed beside currentChanged, which stays silent when the user clicks the cell that is
    // already current.
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) { MostraNoMemo(i); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { OrdenaColuna(DBGrid1, c); });
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { OrdenaColuna(DBGrid2, c); });
    resize(1000, 700);
}

// Asked of the run's replaceable function, so the window and the run look in the same folder even
// when a test points it elsewhere.
QString TFrmGeraOrdax::pastaPrograma() const {
    return execucao_->pastaPrograma();
}

// The mere presence of the file counts; its contents are not read. FormShow uses the answer to
// reveal the two reload buttons and the SQL page.
bool TFrmGeraOrdax::marcador() const {
    return QFile::exists(QDir(pastaPrograma()).filePath(QStringLiteral("velbraundebug.crc")));
}

void TFrmGeraOrdax::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mostrado_) return;
    // A window gets a show event each time it appears again, but the loading belongs to the first
    // one. The flag is set before FormShow because a message box opened there pumps events and
    // could bring another show event.
    mostrado_ = true;
    // Exceptions must not travel through Qt's event delivery, so the queries and file reads of
    // FormShow run under the program's error handling.
    EntregaComTratamento([this] {
        FormShow();
        return true;
    });
}

// Loads in a fixed order: the entity list, then the saved parameters, then the handlers that
// depend on both. The saved entity is a position in the list, so it means nothing before the list
// is filled.
void TFrmGeraOrdax::FormShow() {
    Label18->clear();
    Label19->clear();
    ComboMes->clear();
    const QString dados = execucao_->pastaDados();
    // Only the answer Nada stops here. Any other result of the lookup lets the window open and
    // leaves a problem with that table to whoever reads it.
    if (compartilhada::achado(QDir(dados).filePath(tabelas_tce::kTipoOrgao)) == compartilhada::Achado::Nada) {
        ui::Dialogs::current().warning(
            QStringLiteral("Atenção"),
            QStringLiteral(
                "Cadastro de TIPO DE ORGAO ainda não definido.\r\rEntre em Configurações > "
                "\"Municipio/Tipo de Orgão\" para criar a nova tabela de inserção de Códigos e volte a "
                "abrir esta janela."),
            this);
        // Closes before anything is loaded; the return keeps the rest of the method from working
        // on a window that is going away.
        BtnFecharClick();
        return;
    }
    // The result pages stay hidden until the run has something for them and calls mostraAba.
    PageControl->setTabVisible(int(Aba::Saldos), false);
    PageControl->setTabVisible(int(Aba::Log), false);
    PageControl->setTabVisible(int(Aba::Sql), false);
    PageControl->setCurrentIndex(0);
    ComboTipo->setCurrentIndex(1);

    ComboTipoENT->clear();
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(QStringLiteral("SELECT * FROM TABEMPRESA ORDER BY EMPRESA "));
    dm_.CdsAux.open();
    // Each entry starts with the entity's number in four digits, as in "0007 - NAME". The handlers
    // recover the number with left(4).toInt(), here 7, so the format holds for numbers up to 9999
    // and must not change on its own.
    for (dm_.CdsAux.first(); !dm_.CdsAux.eof(); dm_.CdsAux.next())
        ComboTipoENT->addItem(QString::number(dm_.CdsAux.fieldByName(QStringLiteral("EMPRESA")).asInteger())
                                  .rightJustified(4, u'0') +
                              QStringLiteral(" - ") +
                              dm_.CdsAux.fieldByName(QStringLiteral("NOME")).asString());
    dm_.CdsAux.close();

    const ParametrosKavro p =
        ParametrosKavro::Le(QDir(dados).filePath(QString::fromLatin1(kArquivoParametros)));
    edtLocal->setText(p.CAMINHO);
    EdtOrgao->setText(p.EDTORGAO);
    EdtUnidade->setText(p.EDTUNIDADE);
    // Saved positions are checked against the list before use: one out of range gives entry 1 here
    // and entry 2 for the extra description, and leaves the entity as it was.
    ComboTipo->setCurrentIndex(p.COMBOTIPO >= 0 && p.COMBOTIPO < ComboTipo->count() ? p.COMBOTIPO : 1);
    // setCurrentIndex raises no activated signal, so the handler is called by hand. In the monthly
    // set it moves the entity back to the first entry, which is why the saved entity is applied
    // after it and not before.
    ComboTipoChange();
    // Also in the annual set: the saved entity stays chosen (and is written back by the next run).
    if (p.COMBOTIPOENT >= 0 && p.COMBOTIPOENT < ComboTipoENT->count())
        ComboTipoENT->setCurrentIndex(p.COMBOTIPOENT);
    CheckZipar->setChecked(p.CHECKZIPAR);
    CheckDotacao2012->setChecked(p.CHECKDOTACAO);
    ComboDescrExtra->setCurrentIndex(p.COMBODESCREXTRA >= 0 && p.COMBODESCREXTRA < 3 ? p.COMBODESCREXTRA : 2);
    CheckFazReg93->setChecked(p.CHECKFAZREG93);
    // The entity may have changed since ComboTipoChange ran, so its codes and its closed months
    // are read again. With no entity chosen the call returns at once.
    ComboTipoENTChange();
    CheckBoxTXTClick();
    if (marcador()) {
        RzBitBtn1->show();
        RzBitBtn2->show();
        PageControl->setTabVisible(int(Aba::Sql), true);
    }
    // Told last, when the window already shows the values that could be read or their
    // replacements.
    if (!p.Erro.isEmpty()) ui::Dialogs::current().warning(QStringLiteral("Atenção"), p.Aviso(), this);
}

// Entry 1 is the monthly set; any other value is treated as the annual one, which works without a
// month, an entity or unit codes.
void TFrmGeraOrdax::ComboTipoChange() {
    if (ComboTipo->currentIndex() == 1) {
        ComboTipoENT->setEnabled(true);
        if (ComboTipoENT->count() > 0) ComboTipoENT->setCurrentIndex(0);
        ComboMes->setEnabled(true);
        // Not made redundant by ComboTipoENTChange below: that one returns silently when there is
        // no entity, while this call tells the user so.
        Habilita_MesReferencia();
        EdtOrgao->setEnabled(true);
        EdtUnidade->setEnabled(true);
        Carrega_Lista_Arquivos();
        ComboTipoENTChange();
    } else {
        LabDiario->clear();
        ComboTipoENT->setEnabled(false);
        // Position -1 leaves the text empty as well, so opcoes() passes an annual run no entity,
        // unless FormShow has put the saved one back.
        ComboTipoENT->setCurrentIndex(-1);
        ComboMes->setEnabled(false);
        ComboMes->setCurrentIndex(-1);
        EdtOrgao->setEnabled(false);
        EdtOrgao->clear();
        EdtUnidade->setEnabled(false);
        EdtUnidade->clear();
        Carrega_Lista_Arquivos();
    }
}

// Replaces the whole list, so ticks set by hand are lost when the set changes.
void TFrmGeraOrdax::Carrega_Lista_Arquivos() {
    CheckTXT->clear();
    const QStringList& itens = ComboTipo->currentIndex() == 1 ? ListaMensal() : ListaAnual();
    for (const QString& texto : itens) {
        auto* item = new QListWidgetItem(texto, CheckTXT);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // An item shows a tick box only once it has a check state. The real value comes from
        // CheckBoxTXTClick, which also turns off the vetoed items.
        item->setCheckState(Qt::Unchecked);
    }
    CheckBoxTXTClick();
}

// Compares the last eight characters, the length of "(VETADO)", without regard to case. A blank
// after the bracket would already make it false.
bool TFrmGeraOrdax::ItemVetado(const QString& texto) {
    return texto.right(8).toUpper() == QLatin1String("(VETADO)");
}

void TFrmGeraOrdax::CheckBoxTXTClick() {
    const bool marcar = CheckBoxTXT->isChecked();
    for (int i = 0; i < CheckTXT->count(); ++i) {
        QListWidgetItem* item = CheckTXT->item(i);
        if (ItemVetado(item->text())) {
            // Unticked and then disabled: the user cannot tick the item again, and "mark all"
            // passes it by, so itemMarcado answers false for it.
            item->setCheckState(Qt::Unchecked);
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        } else {
            item->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
        }
    }
    CheckZipar->setChecked(marcar);
}

void TFrmGeraOrdax::ComboTipoENTChange() {
    if (ComboTipoENT->currentText().trimmed().isEmpty()) return;
    // Turning the text into a number and back drops the zeros, "0012 - X" giving "12", and means
    // that nothing but an integer is joined to the SQL below. Text that is no number gives "0".
    kit_.EmpresaGeracao = QString::number(ComboTipoENT->currentText().left(4).toInt());
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(
        QStringLiteral("select distinct   B.EMPRESA,   b.codaudesp as codorgao,   b.COD_UNID as "
                       "codunid from   TABEMPRESA B where   b.empresa = '") +
        kit_.EmpresaGeracao + u'\'');
    dm_.CdsAux.open();
    // An entity without a row leaves the codes of the previous one in the two fields.
    if (!dm_.CdsAux.isEmpty()) {
        EdtOrgao->setText(
            CompletaZeros(RetiraEspacos(dm_.CdsAux.fieldByName(QStringLiteral("CODORGAO")).asString()), 2));
        EdtUnidade->setText(
            CompletaZeros(RetiraEspacos(dm_.CdsAux.fieldByName(QStringLiteral("CODUNID")).asString()), 2));
    }
    // Closed before the next call, which sets another command on the same dataset.
    dm_.CdsAux.close();
    Habilita_MesReferencia();
}

// Offers the months up to the one in which the entity's TRAVA date falls. It sets
// kit_.EmpresaGeracao itself because ComboTipoChange calls it before ComboTipoENTChange.
void TFrmGeraOrdax::Habilita_MesReferencia() {
    if (ComboTipoENT->currentText().isEmpty()) {
        ui::Dialogs::current().information(QString::fromUtf8(kTituloAplicacao),
                                           QStringLiteral("Entidade Não Identificada!"), this);
        return;
    }
    kit_.EmpresaGeracao = QString::number(ComboTipoENT->currentText().left(4).toInt());
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(
        QStringLiteral("SELECT COALESCE( extract(month from TRAVA), '0') as MES, Trava FROM "
                       "TabEmpresa  WHERE EMPRESA = ") +
        kit_.EmpresaGeracao);
    dm_.CdsAux.open();
    ComboMes->clear();
    // A null TRAVA arrives as 0 through the COALESCE, and a missing row counts as 0 too. A date in
    // March gives 3, so the loop below adds JANEIRO, FEVEREIRO and MARÇO.
    const int mes =
        dm_.CdsAux.isEmpty() ? 0 : dm_.CdsAux.fieldByName(QStringLiteral("MES")).asString().toInt();
    if (mes <= 0) {
        LabDiario->clear();
        // This entry sits at position 0, just as January does, so the position alone cannot tell
        // them apart; opcoes() passes the text along with it.
        ComboMes->addItem(QString::fromUtf8(kSemFinalizacaoDiario));
    } else {
        LabDiario->setText(QStringLiteral("Diario finalizado em \"") +
                           dm_.CdsAux.fieldByName(QStringLiteral("TRAVA")).asString() + u'"');
        // The second condition keeps the index inside the twelve entries of kMeses whatever number
        // the query gave.
        for (int m = 0; m < mes && m < 12; ++m) ComboMes->addItem(kMeses[m]);
    }
    ComboMes->setCurrentIndex(0);
    dm_.CdsAux.close();
}

// Positions above 5 are July onwards, since position 6 is "07 - JULHO". The box is only ever
// ticked here: going back to June leaves it ticked, and the user can still clear it.
void TFrmGeraOrdax::ComboMesExit() {
    if (ComboTipo->currentIndex() == 1 && ComboMes->currentIndex() > 5)
        CheckGerarPlanoConta->setChecked(true);
}

void TFrmGeraOrdax::CheckOrgaoClick() {
    PanelOrgao->setVisible(CheckOrgao->isChecked());
}

// The answer affects the Confirmar button and nothing else: "Sim" enables it, for instance after
// the run had disabled it, and "Não" leaves everything as it stands. The tick itself reaches the
// run through opcoes().
void TFrmGeraOrdax::CheckDetalhamentoClick() {
    const int r = MsgDlgPersonalizado(
        QStringLiteral("Confirma adaptação da movimentação financeira, para detalhamento por fonte ?"),
        ui::DlgType::Information, ui::mbYes | ui::mbNo, QStringLiteral("DIARIO TCE"),
        {QStringLiteral("&Sim"), QStringLiteral("&Não")}, 0, ui::mrYes);
    if (r == ui::mrYes) BtnConfirma->setEnabled(true);
}

// A cancelled choice keeps the old folder. Otherwise the path ends in exactly one added "/" where
// it had none: "/dados" becomes "/dados/", and "/" stays as it is.
void TFrmGeraOrdax::SbClick() {
    const QString pasta = escolhePasta(edtLocal->text());
    if (pasta.isEmpty()) return;
    edtLocal->setText(pasta.endsWith(u'/') ? pasta : pasta + u'/');
}

// Shows beside each other the database path put together for the fiscal year and the one the
// connection really uses.
void TFrmGeraOrdax::lstArqsDblClick() {
    Label18->setText(QStringLiteral("CaminhoDb: ") + Retorna_Caminho(QStringLiteral("B")) +
                     QStringLiteral("VENK") + kit_.AnoExercicio + QStringLiteral(".FDB"));
    Label19->setText(QStringLiteral("ConexaoDb: ") + dm_.Conexao.params().database);
}

// A copy of the choices as they stand at the moment of confirming. The file ticks are only counted
// here; which ones they are is asked during the run through itemMarcado, so the list must not
// change meanwhile.
OpcoesGeracao TFrmGeraOrdax::opcoes() const {
    OpcoesGeracao o;
    o.tipo = ComboTipo->currentIndex();
    o.textoTipo = ComboTipo->currentText();
    o.textoMes = ComboMes->currentText();
    o.indiceMes = ComboMes->currentIndex();
    o.textoEntidade = ComboTipoENT->currentText();
    o.indiceEntidade = ComboTipoENT->currentIndex();
    o.pasta = edtLocal->text();
    o.orgao = EdtOrgao->text();
    o.unidade = EdtUnidade->text();
    o.descricaoExtra = ComboDescrExtra->currentIndex();
    o.zipar = CheckZipar->isChecked();
    o.dotacao2012 = CheckDotacao2012->isChecked();
    o.fazReg93 = CheckFazReg93->isChecked();
    o.gerarLicitacao = CheckGerarLicitacao->isChecked();
    o.gerarPlanoConta = CheckGerarPlanoConta->isChecked();
    o.fornecedorContrato = CheckFornecedorContrato->isChecked();
    o.cnpjCpf = CheckCnpjCpf->isChecked();
    o.gerarUoc = CheckGerarUoc->isChecked();
    o.detalhamento = CheckDetalhamento->isChecked();
    o.edit1 = Edit1->text();
    o.marcarTodos = CheckBoxTXT->isChecked();
    for (int i = 0; i < CheckTXT->count(); ++i)
        if (CheckTXT->item(i)->checkState() == Qt::Checked) ++o.itensMarcados;
    return o;
}

void TFrmGeraOrdax::BtnConfirmaClick() {
    // The run pumps events from inside this method, so a second call could arrive while the first
    // is still at work.
    if (executando_) return;
    // The hidden filter list goes into SQL: only digits, commas and blanks are accepted.
    for (QChar c : Edit1->text())
        if (!c.isDigit() && c != u',' && c != u' ') {
            ui::Dialogs::current().warning(
                QStringLiteral("Atenção"),
                QStringLiteral("A lista de filtro só pode conter números separados por vírgula."), this);
            return;
        }
    // A run rebuilds the cross-file registers: the balance grid lets go of the last run's first.
    DBGrid2->setModel(nullptr);
    // The model refers to a dataset that belongs to the run's registers. The grid is detached
    // first, then the model goes, and mostraAba builds a new one over the new registers.
    modeloSaldos_.reset();
    // While the run pumps events the choices stay as confirmed: changing the set or the entity
    // would reload the file list and query through the dataset a writer is walking.
    const OpcoesGeracao escolhidas = opcoes();
    // Remembers each widget's state before the run: in the annual set, for example, the month and
    // the entity are already disabled and must be so again afterwards.
    std::vector<std::pair<QWidget*, bool>> escolhas;
    // Confirmar and Fechar are left out on purpose: the run switches Confirmar itself through
    // habilitaConfirmar, and Fechar has to stay usable because it is the way to cancel.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboTipo,
                                                      ComboMes,
                                                      ComboTipoENT,
                                                      sb,
                                                      ComboDescrExtra,
                                                      CheckZipar,
                                                      CheckDotacao2012,
                                                      CheckFazReg93,
                                                      CheckGerarLicitacao,
                                                      CheckGerarPlanoConta,
                                                      CheckFornecedorContrato,
                                                      CheckCnpjCpf,
                                                      CheckGerarUoc,
                                                      CheckDetalhamento,
                                                      CheckOrgao,
                                                      EdtOrgao,
                                                      EdtUnidade,
                                                      Edit1,
                                                      CheckTXT,
                                                      CheckBoxTXT,
                                                      RzBitBtn1}) {
        escolhas.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
    }
    executando_ = true;
    setProperty("tarefaEmAndamento", true);
    // A filter on the application sees the events of every object, which is how eventFilter
    // notices windows opened by the run. It costs a call per event, so it stays installed only
    // while the run lasts.
    qApp->installEventFilter(this);
    // Everything below puts the window back in order, so it relies on this call returning even
    // when the run raises an exception.
    EntregaComTratamento([this, &escolhidas] {
        execucao_->BtnConfirmaClick(escolhidas);
        return true;
    });
    qApp->removeEventFilter(this);
    executando_ = false;
    // A last flush of what arrived since the previous one. It also turns the file list's painting
    // back on, which listaAlterada may have left off when the run ended abruptly.
    mostraPendente();
    setProperty("tarefaEmAndamento", false);
    // Only widgets still disabled go back to their earlier state. One that the run enabled on
    // purpose, say the month through habilitaMes(true), stays enabled even if it was off before.
    for (const auto& [w, habilitado] : escolhas)
        if (!w->isEnabled()) w->setEnabled(habilitado);
    // The close that closeEvent refused during the run is carried out now, as the last step,
    // because it may lead to the window's deletion.
    if (fecharAoTerminar_) fechaJanela();
}

// The flag is raised before the close is tried, so a run in progress learns of the cancellation
// even though the window stays open for the moment.
void TFrmGeraOrdax::BtnFecharClick() {
    kit_.GeracaoCancelada = true;
    fechaJanela();
}

void TFrmGeraOrdax::fechaJanela() {
    // As an MDI child the frame is closed: it asks this window and goes with it.
    if (auto* moldura = qobject_cast<QMdiSubWindow*>(parentWidget()))
        moldura->close();
    else
        close();
}

void TFrmGeraOrdax::closeEvent(QCloseEvent* event) {
    if (executando_) {
        // The run is still inside this window: it stops before its next file and the window
        // closes when it returns.
        kit_.GeracaoCancelada = true;
        fecharAoTerminar_ = true;
        // An accepted close would, with WA_DeleteOnClose, destroy this object while its
        // BtnConfirmaClick is still on the stack.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Handles two Ctrl shortcuts: F11 switches the filter field and F10 the SQL page. They arrive here
// only when the control with the focus has not used the key itself.
void TFrmGeraOrdax::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_F11) {
            Edit1->setVisible(!Edit1->isVisible());
            return;
        }
        if (event->key() == Qt::Key_F10) {
            const bool visivel = PageControl->isTabVisible(int(Aba::Sql));
            PageControl->setTabVisible(int(Aba::Sql), !visivel);
            PageControl->setCurrentIndex(visivel ? 0 : 3);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Serves the filters put on single controls and, during a run, the one on the whole application.
// The wait window is excepted below because mostraAguarde has already flushed the progress before
// showing it.
bool TFrmGeraOrdax::eventFilter(QObject* watched, QEvent* event) {
    // A box or window the run opens shows the progress as it stands, the file list among it.
    if (event->type() == QEvent::Show && executando_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && watched != aguarde_.get())
        mostraPendente();
    if (watched == ComboMes && event->type() == QEvent::FocusOut) ComboMesExit();
    if ((watched == Memo1 || watched == MemoSolucoes) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->modifiers() & Qt::ControlModifier) && k->key() == Qt::Key_A) {
            Memo1->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- what the run shows

QStringList TFrmGeraOrdax::itensArquivos() const {
    QStringList l;
    for (int i = 0; i < CheckTXT->count(); ++i) l << CheckTXT->item(i)->text();
    return l;
}

// A position outside the list answers false, so the run may ask about a file that the current set
// does not have.
bool TFrmGeraOrdax::itemMarcado(int indice) const {
    return indice >= 0 && indice < CheckTXT->count() && CheckTXT->item(indice)->checkState() == Qt::Checked;
}

int TFrmGeraOrdax::adicionaLinhaArquivo(const QString& arquivo, const QString& tipoArquivo) {
    // Comes before the row is created, so that during a run the insertion is already covered by
    // the suspended painting.
    listaAlterada();
    auto* item = new QTreeWidgetItem(lstArqs, {arquivo, tipoArquivo});
    if (!pendente_.lista) lstArqs->scrollToItem(item);  // otherwise when the list is shown
    parcial_ = 0;
    pendente_.barras = true;
    // Between two files the window always takes its events: a "Fechar" pressed meanwhile stops
    // the run before the file is created.
    ultimosEventos_.reset();
    // The run hands this position back to completaLinhaArquivo and imagemLinhaArquivo. It stays
    // valid because rows are only added at the end, until limpaListaArquivos empties the list.
    return lstArqs->indexOfTopLevelItem(item);
}

void TFrmGeraOrdax::completaLinhaArquivo(int linha, int linhas, const QDate& data, const QString& tamanho,
                                         const QString& status) {
    QTreeWidgetItem* item = lstArqs->topLevelItem(linha);
    // A position without a row, as after the list was emptied, is ignored.
    if (!item) return;
    listaAlterada();
    item->setText(2, QString::number(linhas));
    item->setText(3, QLocale().toString(data, QLocale::ShortFormat));
    item->setText(4, tamanho);
    item->setText(5, status);
    // Stays an empty brush for any other status, so a row completed again without errors loses the
    // colour it had.
    QBrush fundo;
    if (status.endsWith(QLatin1String("COM ERROS!")))
        fundo = QColor(0xFF, 0xE6, 0xE6);  // $E6E6FF is BGR
    else if (status.endsWith(QLatin1String("COM ADVERTÊNCIA!")))
        fundo = palette().button();
    // A new row has an empty brush too, so for a file without errors or warnings the comparison
    // spares setting the background of all seven columns.
    if (fundo != item->background(0))
        for (int c = 0; c < lstArqs->columnCount(); ++c) item->setBackground(c, fundo);
}

void TFrmGeraOrdax::imagemLinhaArquivo(int linha, Imagem imagem) {
    if (QTreeWidgetItem* item = lstArqs->topLevelItem(linha)) {
        listaAlterada();
        item->setIcon(0, iconeEstado(imagem));
    }
}

// Keeps the latest text alone. Texts replaced between two repaints are never drawn, which is what
// makes a call for each record cheap.
void TFrmGeraOrdax::arquivoAtual(const QString& texto) {
    pendente_.arquivo = texto;
}
void TFrmGeraOrdax::registroAtual(const QString& texto) {
    pendente_.registro = texto;
}

void TFrmGeraOrdax::avancaProgressoTotal() {
    // Held at the maximum: if iniciaProgresso announced 3 parts, a fourth step leaves the bar full
    // at 3.
    total_ = std::min(total_ + 1, totalMaximo_);
    pendente_.barras = true;
}

void TFrmGeraOrdax::avancaProgressoParcial() {
    parcial_ = std::min(parcial_ + 1, parcialMaximo_);
    pendente_.barras = true;
}

void TFrmGeraOrdax::totalProgressoParcial(int total) {
    // A query without rows gives 0, and a progress bar with the range 0 to 0 would show the moving
    // "busy" display, so the least is 1.
    parcialMaximo_ = std::max(1, total);
    parcial_ = 0;
    pendente_.barras = true;
}

// Unlike the labels, the lines are gathered and not replaced: every query has to reach the memo.
void TFrmGeraOrdax::adicionaSql(const QStringList& linhas) {
    pendente_.sql += linhas;
}

void TFrmGeraOrdax::contadorErros(const QString& texto) {
    pendente_.erros = texto;
}
void TFrmGeraOrdax::contadorDuplicados(const QString& texto) {
    pendente_.duplicados = texto;
}

// The one place where stored progress reaches the widgets. processaEventos calls it at intervals;
// methods that open a box, change page or switch a button call it directly, so the user sees the
// present state there.
void TFrmGeraOrdax::mostraPendente() {
    ultimaMostra_ = relogio();
    // std::exchange takes the text and empties the slot in one step, so a label is touched only
    // when a new text came since the last flush.
    if (pendente_.arquivo) LabArqATU->setText(*std::exchange(pendente_.arquivo, std::nullopt));
    if (pendente_.registro) LabRegAtu->setText(*std::exchange(pendente_.registro, std::nullopt));
    if (pendente_.erros) LabContaErros->setText(*std::exchange(pendente_.erros, std::nullopt));
    if (pendente_.duplicados) LabErroIgnorado->setText(*std::exchange(pendente_.duplicados, std::nullopt));
    if (std::exchange(pendente_.barras, false)) {
        // The range goes before the value, because a progress bar ignores a value outside its
        // range: with an old maximum of 10, a value of 200 out of 500 would be lost.
        ProgTotal->setRange(0, totalMaximo_);
        ProgTotal->setValue(total_);
        ProgParcial->setRange(0, parcialMaximo_);
        ProgParcial->setValue(parcial_);
    }
    // Undoes listaAlterada in one go: columns fitted and last row in view while painting is still
    // off, then painting on again, so the list is drawn once however many rows changed.
    if (std::exchange(pendente_.lista, false)) {
        lstArqs->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        if (const int n = lstArqs->topLevelItemCount()) lstArqs->scrollToItem(lstArqs->topLevelItem(n - 1));
        lstArqs->setUpdatesEnabled(true);
    }
    // One paragraph per line, as when they were appended one by one.
    if (!pendente_.sql.isEmpty()) Memo1->appendPlainText(std::exchange(pendente_.sql, {}).join(u'\n'));
}

// Suspends the painting of the file list until the next mostraPendente. Outside a run it does
// nothing and changes are painted at once; a second call before the flush finds the list already
// suspended.
void TFrmGeraOrdax::listaAlterada() {
    // Painted with the rest of the progress (mostraPendente), not at each row the run adds or fills.
    if (!executando_ || pendente_.lista) return;
    pendente_.lista = true;
    lstArqs->setUpdatesEnabled(false);
    // Fitting the columns measures the text of every row: done once when the list is shown, not
    // at each cell the run fills.
    lstArqs->header()->setSectionResizeMode(QHeaderView::Interactive);
}

void TFrmGeraOrdax::mensagem(const QString& texto) {
    // The box holds the run until it is answered, and the window behind it would otherwise show
    // older progress all that time.
    mostraPendente();
    ui::Dialogs::current().information(QString::fromUtf8(kTituloAplicacao), texto, this);
}

// Called very often by the run, so the cheap time check comes first. Three separate limits apply:
// kEventosMs between two rounds of events, kMostraMs between two repaints, and kAguardeMs before a
// query brings up the wait window.
void TFrmGeraOrdax::processaEventos() {
    const qint64 agora = relogio();
    // An empty ultimosEventos_, as at the start or after adicionaLinhaArquivo cleared it, lets the
    // call through whatever the time.
    if (ultimosEventos_ && agora - *ultimosEventos_ <= kEventosMs) return;
    if (consultaDesde_ && agora - *consultaDesde_ >= kAguardeMs) mostraAguarde();
    if (!ultimaMostra_ || agora - *ultimaMostra_ > kMostraMs) mostraPendente();
    // Clicks are delivered inside this call, so BtnFecharClick may run here, in the middle of the
    // writer's work; that is why it does no more than raise a flag and ask for the close.
    QApplication::processEvents();
    // The clock is read again instead of using agora: time spent handling events does not count
    // against the run's next interval.
    ultimosEventos_ = relogio();
}

// Notes when a query starts and ends. It does not show the wait window itself; that is left to
// processaEventos, so a short query passes without one.
void TFrmGeraOrdax::aguardaConsulta(bool inicio) {
    if (!escondeAguarde_) {
        escondeAguarde_ = new QTimer(this);
        escondeAguarde_->setSingleShot(true);
        // The window goes 300 ms after a query ends, not at once. When another query starts within
        // that time the timer is stopped and the window stays, without flicker between them.
        escondeAguarde_->setInterval(300);
        connect(escondeAguarde_, &QTimer::timeout, this, [this] {
            if (aguarde_) aguarde_->hide();
        });
    }
    if (!inicio) {
        consultaDesde_.reset();
        escondeAguarde_->start();
        return;
    }
    escondeAguarde_->stop();
    consultaDesde_ = relogio();
}

// A wait on the server shows the window at once, without the delay given to a query. An empty name
// ends the wait.
void TFrmGeraOrdax::aguardaServidor(const QString& servidor) {
    if (servidor.isEmpty()) {
        if (!aguarde_) return;
        aguarde_->Legenda(QString());
        // A query may still be running after the server answered; then the window stays, without
        // its text, until aguardaConsulta(false) hides it.
        if (!consultaDesde_) aguarde_->hide();
        return;
    }
    mostraAguarde();
    aguarde_->Legenda(QStringLiteral("Aguardando resposta do servidor ") + servidor + QStringLiteral("..."));
    // Painted immediately, because events may not be processed while the run is waiting for the
    // answer.
    aguarde_->repaint();
}

// Creates the wait window on first need and uses it again afterwards. Calls while it is visible do
// nothing, so they can be repeated freely.
void TFrmGeraOrdax::mostraAguarde() {
    if (!aguarde_) {
        // The window is both a child of this one and held by a smart pointer. That is no double
        // deletion: members go before the QWidget base, and the wait window then takes itself off
        // the parent's list of children.
        aguarde_ = std::make_unique<app::TfrmAguardeVista>(this);
        aguarde_->PROGRESS->setMaxValue(1);  // no gauge: the query tells no progress
    }
    if (aguarde_->isVisible()) return;
    mostraPendente();
    aguarde_->show();
}

void TFrmGeraOrdax::focaTipo() {
    ComboTipo->setFocus();
}
void TFrmGeraOrdax::focaMes() {
    ComboMes->setFocus();
}
void TFrmGeraOrdax::focaEntidade() {
    ComboTipoENT->setFocus();
}
void TFrmGeraOrdax::focaOrgao() {
    EdtOrgao->setFocus();
}
void TFrmGeraOrdax::focaUnidade() {
    EdtUnidade->setFocus();
}
void TFrmGeraOrdax::abreDialogoPasta() {
    SbClick();
}
// Flushes first, so that the progress on screen is up to date by the time Confirmar changes.
void TFrmGeraOrdax::habilitaConfirmar(bool sim) {
    mostraPendente();
    BtnConfirma->setEnabled(sim);
}
void TFrmGeraOrdax::habilitaMes(bool sim) {
    ComboMes->setEnabled(sim);
}
void TFrmGeraOrdax::habilitaZipar(bool sim) {
    CheckZipar->setEnabled(sim);
}

void TFrmGeraOrdax::limpaOrgaoUnidade() {
    EdtOrgao->clear();
    EdtUnidade->clear();
}

// Reveals a result page and, if ativa, moves to it. The balance grid gets its model only now, over
// the registers of the run in progress; before a first run there are none and the page would
// appear with an empty grid.
void TFrmGeraOrdax::mostraAba(Aba aba, bool ativa) {
    mostraPendente();
    if (aba == Aba::Saldos && execucao_->registros()) {
        modeloSaldos_ = std::make_unique<ds::DatasetTableModel>(execucao_->registros()->CdsFR);
        modeloSaldos_->setColumns(ColunasModelo(ColunasSaldos()));
        DBGrid2->setModel(modeloSaldos_.get());
        LargurasGrade(DBGrid2, ColunasSaldos());
        execucao_->registros()->CdsFR.first();
    }
    PageControl->setTabVisible(int(aba), true);
    if (ativa) PageControl->setCurrentIndex(int(aba));
}

void TFrmGeraOrdax::ativaPrimeiraPagina() {
    PageControl->setCurrentIndex(0);
}
void TFrmGeraOrdax::limpaSql() {
    // The lines still waiting are dropped as well; otherwise the next flush would write the old
    // queries into the emptied memo.
    pendente_.sql.clear();
    Memo1->clear();
}
void TFrmGeraOrdax::limpaListaArquivos() {
    lstArqs->clear();
}

// Starts both bars again. The total is at least 1, which avoids the "busy" display, and the
// per-file bar gets its real size later from totalProgressoParcial.
void TFrmGeraOrdax::iniciaProgresso(int partesTotal) {
    totalMaximo_ = std::max(1, partesTotal);
    total_ = 0;
    parcialMaximo_ = 1;
    parcial_ = 0;
    pendente_.barras = true;
    mostraPendente();
}

void TFrmGeraOrdax::limpaRotulosProgresso() {
    // Flushed before the labels are emptied: a text still waiting would otherwise come back at the
    // next flush.
    mostraPendente();
    LabArqATU->clear();
    LabRegAtu->clear();
}

// Only moves to the log page; making its tab visible is the task of mostraAba.
void TFrmGeraOrdax::mostraLog() {
    mostraPendente();
    kit_.CdsLog.first();
    LargurasGrade(DBGrid1, ColunasLog());
    PageControl->setCurrentIndex(int(Aba::Log));
}

// Also receives an invalid index, when no cell is current; its data is empty, so the memo is
// emptied.
void TFrmGeraOrdax::MostraNoMemo(const QModelIndex& celula) {
    // The log's texts are fixed-length: the blanks that fill them are not shown.
    MemoLog->setPlainText(ds::convert::withoutTrailingBlanks(celula.data().toString(),
                                                             ds::convert::TrailingBlanks::WhiteSpace));
}

// Turns a text table with "|" between its items into the XML table of the same name. Everything is
// built in a local dataset, and the XML is written only after every line has passed, so a refused
// file leaves the existing table untouched.
void TFrmGeraOrdax::RzBitBtn1Click() {
    const QString texto = PastaTemporaria + QStringLiteral("MS_RECEITAS_2014.txt");
    const QString xml = PastaTemporaria + QStringLiteral("MS_RECEITAS_2014.xml");
    if (compartilhada::achado(texto) == compartilhada::Achado::Nada) {
        ui::Dialogs::current().information(
            QString::fromUtf8(kTituloAplicacao),
            QStringLiteral("Arquivo MS_RECEITAS_2014.txt não foi encontrado em ") + PastaTemporaria +
                QStringLiteral(". Verifique!"),
            this);
        return;
    }
    try {
        ds::ClientDataset CDSNew(QStringLiteral("CDSNew"));
        CDSNew.addField(ds::FieldDef::make(QStringLiteral("Codigo"), ds::FieldType::String, 20));
        CDSNew.addField(ds::FieldDef::make(QStringLiteral("Especificacao"), ds::FieldType::String, 255));
        CDSNew.addField(ds::FieldDef::make(QStringLiteral("Tipo"), ds::FieldType::String, 10));
        CDSNew.addField(ds::FieldDef::make(QStringLiteral("Superior"), ds::FieldType::String, 20));
        // The fields have to be defined before this call, which creates the table in memory from
        // them.
        CDSNew.createDataSet();
        QByteArray bytes;
        const int erro = compartilhada::le(texto, tabelas_tce::kTamanhoMaximo, bytes);
        if (erro != 0)
            throw std::runtime_error(
                QStringLiteral("Não foi possível ler o arquivo \"%1\": %2.")
                    .arg(texto, compartilhada::motivoLeitura(erro, tabelas_tce::kTamanhoMaximo))
                    .toStdString());
        // The whole file is read and checked before the old table goes: a line is whole or the file
        // is refused, naming the line; a text is never cut to its field.
        const QStringList linhas = db::fromWin1252(bytes).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            QString linha = linhas[i];
            // Lines may end in CR and LF; splitting at LF leaves the CR, which would otherwise end
            // up in the last item, the Especificacao field.
            if (linha.endsWith(u'\r')) linha.chop(1);
            // Blank lines, such as the one after the final line break, are passed over, yet they
            // still count in the line numbers of the messages.
            if (EstaVazio(linha)) continue;
            const auto recusa = [i](const QString& motivo) {
                return std::runtime_error(
                    QStringLiteral("Linha %1: %2").arg(i + 1).arg(motivo).toStdString());
            };
            // Empty items are kept, so "a||c|d|e" still has five. Items 1 to 4 fill the fields
            // below; item 0 is not stored.
            const QStringList itens = linha.split(QLatin1Char('|'));
            if (itens.size() < 5)
                throw recusa(QStringLiteral("a linha tem %1 itens separados por \"|\" e precisa de 5.")
                                 .arg(itens.size()));
            // A "|" is the separator alone: one more in the description would cut it.
            if (itens.size() > 5)
                throw recusa(QStringLiteral("a linha tem %1 itens separados por \"|\" e precisa de 5: a "
                                            "especificação \"%2\" não pode ter \"|\".")
                                 .arg(itens.size())
                                 .arg(itens.mid(4).join(QLatin1Char('|')).left(60)));
            // Opens the new record before its fields are set. If an item is refused, the
            // half-filled record disappears with the local dataset.
            CDSNew.append();
            // Checks an item against the size of its field before storing it: a Tipo of 12
            // characters, where the field holds 10, refuses the whole file and names the line.
            const auto define = [&](const char* campo, const QString& valor) {
                ds::Field& f = CDSNew.fieldByName(QString::fromLatin1(campo));
                if (valor.size() > f.size())
                    throw recusa(QStringLiteral("o item \"%1\" tem %2 caracteres e o campo %3 guarda %4.")
                                     .arg(valor.left(60))
                                     .arg(valor.size())
                                     .arg(QString::fromLatin1(campo))
                                     .arg(f.size()));
                f.setAsString(valor);
            };
            define("Codigo", SoNumeros(itens[1]));
            define("Superior", SoNumeros(itens[2]));
            define("Tipo", itens[3]);
            define("Especificacao", itens[4]);
            CDSNew.post();
        }
        // A file made up of blank lines alone gets this far without an error; without the check it
        // would replace a good table with an empty one.
        if (CDSNew.isEmpty())
            throw std::runtime_error(
                QStringLiteral("O arquivo \"%1\" não tem nenhuma linha: nada foi importado e "
                               "MS_RECEITAS_2014.xml ficou como estava.")
                    .arg(texto)
                    .toStdString());
        // Written aside and renamed over the old table: a failed write leaves it as it was.
        CDSNew.saveToFile(xml, ds::PacketFormat::Xml);
        // The number read and the number imported are the same value, and none is left out,
        // because a single bad line would have ended the import before this point.
        ui::Dialogs::current().information(
            QString::fromUtf8(kTituloAplicacao),
            QStringLiteral("Processo Terminado!\r\rRegistros lidos: %1\rImportados: %1\rDeixados de fora: 0")
                .arg(CDSNew.recordCount()),
            this);
    } catch (const std::exception& e) {
        // The refusals above were encoded with toStdString, which gives UTF-8, so the text is
        // decoded as UTF-8 here to keep its accents.
        ui::Dialogs::current().error(
            QString::fromUtf8(kTituloAplicacao),
            QStringLiteral("Erro ao fazer a Importação. \nErro: ") + QString::fromUtf8(e.what()), this);
    }
}
