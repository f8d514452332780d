/*
 * Shows a generated page model in a modal dialog and sends those same pages to a printer, a PDF or
 * a spreadsheet. The dialog owns the page and zoom: setPage and setZoom clamp their input and call
 * refresh, which passes the state to the page box, the zoom label and PageView. In continuous
 * display control also runs the other way, since scrolling chooses the current page in
 * followScroll. The scrolling_ flag and the signal blockers keep a change made by the code from
 * being taken for one made by the user.
 */
#include "platform/report/report_preview.h"

#include "platform/report/page_painter.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/xlsx_exporter.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace report {

// Draws one page at the preview's zoom, or every page one under another (continuous).
class PageView : public QWidget {
  public:
    // Keeps a reference, so the model must stay alive and in place for as long as the view can
    // paint.
    PageView(const PageModel& model, QWidget* parent) : QWidget(parent), model_(model) {}
    void setState(int page, double zoom, bool continuous) {
        page_ = page;
        zoom_ = zoom;
        continuous_ = continuous;
        setFixedSize(pixelSize());
        update();
    }
    // At 96 dpi and zoom 1.0 this is 3.78 pixels per mm, so a page 297 mm high takes 1122.52
    // pixels and pageStep is 1130.52 with the border.
    double pxPerMm() const { return logicalDpiX() / 25.4 * zoom_; }
    double pageStep() const { return model_.pageHeight * pxPerMm() + kBorder; }
    int pageTop(int page) const { return continuous_ ? static_cast<int>(page * pageStep()) : 0; }
    // Reverse of pageTop for continuous display; the gap under a page counts as part of it. The
    // clamp covers points past the last page and gives 0 for an empty model.
    int pageAt(int y) const {
        return std::clamp(static_cast<int>(y / pageStep()), 0, std::max(0, model_.pageCount() - 1));
    }
    // Each page brings the border below it, and one more stands above the first: three pages of
    // step 1130.52 give 3391 + 8 = 3399 pixels. An empty model still gets the room of one page.
    QSize pixelSize() const {
        const int pages = continuous_ ? std::max(1, model_.pageCount()) : 1;
        return QSize(static_cast<int>(model_.pageWidth * pxPerMm()) + 2 * kBorder,
                     static_cast<int>(pages * pageStep()) + kBorder);
    }
    static constexpr int kBorder = 8;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        // In continuous display just the pages touching the exposed area are drawn, so the cost of
        // scrolling does not grow with the report. With an empty model first and last are 0 and
        // the page count ends the loop at once.
        const int first = continuous_ ? pageAt(event->rect().top()) : page_;
        const int last = continuous_ ? pageAt(event->rect().bottom()) : page_;
        for (int page = first; page <= last && page < model_.pageCount(); ++page) {
            const QRectF paper(kBorder, kBorder + pageTop(page), model_.pageWidth * pxPerMm(),
                               model_.pageHeight * pxPerMm());
            p.fillRect(paper, Qt::white);
            PagePainter::paint(p, model_, page, pxPerMm(), paper.topLeft());
        }
    }

  private:
    const PageModel& model_;
    int page_ = 0;
    double zoom_ = 1.0;
    bool continuous_ = false;
};

ReportPreview::ReportPreview(PageModel model, QWidget* parent)
    : ReportPreview(std::move(model), PreviewOptions{}, parent) {}

ReportPreview::ReportPreview(PageModel model, PreviewOptions options, QWidget* parent)
    : QDialog(parent), model_(std::move(model)), options_(std::move(options)) {
    // Set directly because setZoom would call refresh, which needs widgets that do not exist yet.
    // The limits must match those in setZoom.
    zoom_ = std::clamp(options_.zoomPercent / 100.0, 0.1, 8.0);
    setWindowTitle(model_.title.isEmpty() ? QStringLiteral("Visualização") : model_.title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    bar->addAction(QStringLiteral("Imprimir"), this, &ReportPreview::print);
    // The lambdas drop the bool sent by the action, which cannot convert to the path parameter;
    // the default empty path then makes the export ask for a name.
    bar->addAction(QStringLiteral("Arquivo"), this, [this] { exportFile(); });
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
    // The box counts from 1 and page_ from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Must be the member: the constructor's own parameter has already been moved from.
    view_ = new PageView(model_, scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::followScroll);
    refresh();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::run() {
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

void ReportPreview::setPage(int page) {
    page = std::clamp(page, 0, std::max(0, model_.pageCount() - 1));
    // An unchanged page still goes through refresh when the box shows another number, so that the
    // box is put right.
    if (page == page_ && pageBox_->value() == page + 1) return;
    page_ = page;
    refresh();
}

// The clamp makes zoom steps irreversible at the limits: from 7.0 zoomIn stops at 8.0, and zoomOut
// then gives 6.4.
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
    // The smaller ratio wins so that both sides fit: 1.0 by width and 0.5 by height gives 0.5.
    setZoom(std::min(w / (model_.pageWidth * px), h / (model_.pageHeight * px)));
}

void ReportPreview::refresh() {
    // Without the blocker, setValue would call setPage again from inside refresh.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
    zoomLabel_->setText(QStringLiteral(" %1% ").arg(qRound(zoom_ * 100)));
    // Has to come before scrollToPage: resizing the view changes the scroll range, and pageTop
    // depends on the new zoom.
    view_->setState(page_, zoom_, options_.continuous);
    scrollToPage();
}

QSize ReportPreview::viewSize() const {
    return view_->size();
}

void ReportPreview::scrollToPage() {
    if (!options_.continuous) return;
    // setValue calls followScroll before it returns. When the last pages all fit in the viewport,
    // the scroll bar stops short of the requested top, and followScroll would then move page_ back
    // to an earlier page.
    const QScopedValueRollback guard(scrolling_, true);
    scroll_->verticalScrollBar()->setValue(view_->pageTop(page_));
}

void ReportPreview::followScroll(int value) {
    if (!options_.continuous || scrolling_) return;
    // Looks a quarter of the viewport down, so a page becomes current shortly before its top
    // reaches the edge. This also absorbs the rounding in pageTop: page 1 starts at 1130, which
    // divided by a step of 1130.52 alone would still give page 0.
    const int page = view_->pageAt(value + scroll_->viewport()->height() / 4);
    if (page == page_) return;
    // Assigned without setPage, whose refresh would snap the view to the top of the page while the
    // user is scrolling.
    page_ = page;
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
}

void ReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The scroll range is known only once the view is laid out.
    scrollToPage();
}

void ReportPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, model_.pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    // Both ends are 0 unless the user chose a page range in the dialog.
    printModel(model_, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

QString ReportPreview::askFileName(const QString& caption, const QString& filter) {
    return fileNames_ ? fileNames_(caption, filter) : QFileDialog::getSaveFileName(this, caption, {}, filter);
}

bool ReportPreview::exportPdf(const QString& path) {
    const QString target =
        path.isEmpty() ? askFileName(QStringLiteral("Exportar PDF"), QStringLiteral("PDF (*.pdf)")) : path;
    if (target.isEmpty()) return false;
    // Works on a copy, so the author filled in holds for this file alone. The order is the
    // options' author, then the model's, then the dialog's.
    PdfOptions options = options_.pdf;
    if (options.author.isEmpty()) options.author = model_.author.isEmpty() ? author : model_.author;
    writePdf(model_, target, options);
    return true;
}

bool ReportPreview::exportXlsx(const QString& path) {
    const QString target =
        path.isEmpty() ? askFileName(QStringLiteral("Exportar planilha"), QStringLiteral("Planilha (*.xlsx)"))
                       : path;
    if (target.isEmpty()) return false;
    XlsxOptions options = options_.xlsx;
    if (options.author.isEmpty()) options.author = model_.author.isEmpty() ? author : model_.author;
    writeXlsx(model_, target, options);
    // Opening comes after writeXlsx has returned, as the other program reads the file. An openFile
    // hook replaces the desktop's default program.
    if (options_.openXlsxAfterExport) {
        if (options_.openFile)
            options_.openFile(target);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    }
    return true;
}

bool ReportPreview::exportFile(const QString& path) {
    const QString pdf = QStringLiteral("PDF (*.pdf)");
    const QString xlsx = QStringLiteral("Planilha (*.xlsx)");
    // The default device's filter goes first because the file dialog preselects the first one.
    const bool pdfFirst = options_.fileDevice == FileDevice::Pdf;
    QString target =
        path.isEmpty() ? askFileName(QStringLiteral("Exportar"), pdfFirst ? pdf + QStringLiteral(";;") + xlsx
                                                                          : xlsx + QStringLiteral(";;") + pdf)
                       : path;
    if (target.isEmpty()) return false;
    if (target.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return exportXlsx(target);
    if (target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) return exportPdf(target);
    // The name decides, not the filter picked: with PDF as default, "vendas.txt" becomes
    // "vendas.txt.pdf". The target passed on is not empty, so the user is not asked twice.
    return pdfFirst ? exportPdf(target + QStringLiteral(".pdf"))
                    : exportXlsx(target + QStringLiteral(".xlsx"));
}

}  // namespace report
