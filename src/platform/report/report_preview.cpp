#include "platform/report/report_preview.h"

#include "platform/report/page_painter.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/xlsx_exporter.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// Draws one page at the preview's zoom.
class PageView : public QWidget {
  public:
    PageView(const PageModel& model, QWidget* parent) : QWidget(parent), model_(model) {}
    void setState(int page, double zoom) {
        page_ = page;
        zoom_ = zoom;
        setFixedSize(pixelSize());
        update();
    }
    double pxPerMm() const { return logicalDpiX() / 25.4 * zoom_; }
    QSize pixelSize() const {
        return QSize(static_cast<int>(model_.pageWidth * pxPerMm()) + 2 * kBorder,
                     static_cast<int>(model_.pageHeight * pxPerMm()) + 2 * kBorder);
    }
    static constexpr int kBorder = 8;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const QRectF paper(kBorder, kBorder, model_.pageWidth * pxPerMm(), model_.pageHeight * pxPerMm());
        p.fillRect(paper, Qt::white);
        PagePainter::paint(p, model_, page_, pxPerMm(), paper.topLeft());
    }

  private:
    const PageModel& model_;
    int page_ = 0;
    double zoom_ = 1.0;
};

ReportPreview::ReportPreview(PageModel model, QWidget* parent) : QDialog(parent), model_(std::move(model)) {
    setWindowTitle(model_.title.isEmpty() ? QStringLiteral("Visualização") : model_.title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    bar->addAction(QStringLiteral("Imprimir"), this, &ReportPreview::print);
    bar->addAction(QStringLiteral("PDF"), this, [this] { exportPdf(); });
    bar->addAction(QStringLiteral("Planilha"), this, [this] { exportXlsx(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Ampliar"), this, &ReportPreview::zoomIn);
    bar->addAction(QStringLiteral("Reduzir"), this, &ReportPreview::zoomOut);
    bar->addAction(QStringLiteral("Largura"), this, &ReportPreview::fitWidth);
    bar->addAction(QStringLiteral("Página inteira"), this, &ReportPreview::fitPage);
    zoomLabel_ = new QLabel(bar);
    bar->addWidget(zoomLabel_);
    bar->addSeparator();
    bar->addAction(QStringLiteral("|<"), this, &ReportPreview::firstPage);
    bar->addAction(QStringLiteral("<"), this, &ReportPreview::previousPage);
    pageBox_ = new QSpinBox(bar);
    pageBox_->setRange(1, std::max(1, model_.pageCount()));
    bar->addWidget(pageBox_);
    pageLabel_ = new QLabel(QStringLiteral(" de %1 ").arg(model_.pageCount()), bar);
    bar->addWidget(pageLabel_);
    bar->addAction(QStringLiteral(">"), this, &ReportPreview::nextPage);
    bar->addAction(QStringLiteral(">|"), this, &ReportPreview::lastPage);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Fechar"), this, &QDialog::accept);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(model_, scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);
    refresh();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::run() {
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

void ReportPreview::setPage(int page) {
    page = std::clamp(page, 0, std::max(0, model_.pageCount() - 1));
    if (page == page_ && pageBox_->value() == page + 1) return;
    page_ = page;
    refresh();
}

void ReportPreview::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void ReportPreview::fitWidth() {
    const double avail = scroll_->viewport()->width() - 2 * PageView::kBorder;
    setZoom(avail / (model_.pageWidth * logicalDpiX() / 25.4));
}

void ReportPreview::fitPage() {
    const double w = scroll_->viewport()->width() - 2 * PageView::kBorder;
    const double h = scroll_->viewport()->height() - 2 * PageView::kBorder;
    const double px = logicalDpiX() / 25.4;
    setZoom(std::min(w / (model_.pageWidth * px), h / (model_.pageHeight * px)));
}

void ReportPreview::refresh() {
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
    zoomLabel_->setText(QStringLiteral(" %1% ").arg(qRound(zoom_ * 100)));
    view_->setState(page_, zoom_);
}

void ReportPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, model_.pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    printModel(model_, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

bool ReportPreview::exportPdf(const QString& path) {
    QString target = path;
    if (target.isEmpty())
        target = fileNames_ ? fileNames_(QStringLiteral("Exportar PDF"), QStringLiteral("PDF (*.pdf)"))
                            : QFileDialog::getSaveFileName(this, QStringLiteral("Exportar PDF"), {},
                                                           QStringLiteral("PDF (*.pdf)"));
    if (target.isEmpty()) return false;
    PdfOptions options;
    options.author = model_.author.isEmpty() ? author : model_.author;
    writePdf(model_, target, options);
    return true;
}

bool ReportPreview::exportXlsx(const QString& path) {
    QString target = path;
    if (target.isEmpty())
        target = fileNames_
                     ? fileNames_(QStringLiteral("Exportar planilha"), QStringLiteral("Planilha (*.xlsx)"))
                     : QFileDialog::getSaveFileName(this, QStringLiteral("Exportar planilha"), {},
                                                    QStringLiteral("Planilha (*.xlsx)"));
    if (target.isEmpty()) return false;
    XlsxOptions options;
    options.author = model_.author.isEmpty() ? author : model_.author;
    writeXlsx(model_, target, options);
    return true;
}

}  // namespace report
