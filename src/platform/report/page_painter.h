#pragma once

#include "platform/report/page_model.h"

#include <QPointF>

class QPainter;
class QPrinter;

namespace report {

// Draws pages of a model with QPainter on any device (widget, image, printer, PDF writer).
class PagePainter {
  public:
    // `pxPerMm`: device units per millimetre; `origin`: device position of the page's corner.
    static void paint(QPainter& painter, const PageModel& model, int page, double pxPerMm,
                      QPointF origin = QPointF());
};

// Prints pages `fromPage`..`toPage` (1-based, 0 = all) on a printer set up for the model's paper.
void printModel(const PageModel& model, QPrinter& printer, int fromPage = 0, int toPage = 0);

}  // namespace report
