#pragma once

#include "platform/report/page_model.h"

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
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    explicit ReportPreview(PageModel model, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const PageModel& model() const { return model_; }
    int currentPage() const { return page_; }  // 0-based
    double zoom() const { return zoom_; }      // 1.0 = 100 %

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

  private:
    void refresh();

    PageModel model_;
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
