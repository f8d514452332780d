#pragma once

#include "platform/report/page_model.h"
#include "platform/report/preview_options.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace report {

class PageView;

// Modal preview of a generated report: zoom in/out and fit, page navigation, print and export.
// Printing and exporting draw the pages already generated, so no report event fires again.
// In continuous display every page stands under the one before in one scrolling view; the
// current page is the one at the top of the view, and going to a page scrolls to it.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    explicit ReportPreview(PageModel model, QWidget* parent = nullptr);
    ReportPreview(PageModel model, PreviewOptions options, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const PageModel& model() const { return model_; }
    const PreviewOptions& options() const { return options_; }
    int currentPage() const { return page_; }  // 0-based
    double zoom() const { return zoom_; }      // 1.0 = 100 %
    bool continuous() const { return options_.continuous; }
    // Size of the drawn pages in pixels (one page, or all of them in continuous display).
    QSize viewSize() const;

    // Shown maximised and modal; returns when the user closes it.
    int run();

    // File names for exports; the default asks with a file dialog. Empty = cancelled.
    using FileNameProvider = std::function<QString(const QString& caption, const QString& filter)>;
    void setFileNameProvider(FileNameProvider provider) { fileNames_ = std::move(provider); }
    QString author;  // put in exported files when the model has none

  public slots:
    void setPage(int page);
    void nextPage() { setPage(page_ + 1); }
    void previousPage() { setPage(page_ - 1); }
    void firstPage() { setPage(0); }
    void lastPage() { setPage(model_.pageCount() - 1); }
    void setZoom(double zoom);
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    void fitWidth();
    void fitPage();
    void print();
    bool exportPdf(const QString& path = {});
    bool exportXlsx(const QString& path = {});
    // Exports to the device the file name asks for (".pdf" or ".xlsx"); any other name gets the
    // default file device and its extension.
    bool exportFile(const QString& path = {});

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void scrollToPage();
    void followScroll(int value);
    QString askFileName(const QString& caption, const QString& filter);

    PageModel model_;
    PreviewOptions options_;
    bool scrolling_ = false;
    int page_ = 0;
    double zoom_ = 1.0;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    FileNameProvider fileNames_;
};

}  // namespace report
