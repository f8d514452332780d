#pragma once

#include "platform/report/report_def.h"

#include <memory>

namespace report {
class Report;
}

namespace app {

class TFrmAnalise;

// The analysis window's printout `ppReport1`: A4 with 6.35 mm margins, a page header with
// "RESULTADO DA ANÁLISE DE INCONSISTÊNCIAS" (Tahoma 14 bold) and a detail band printed once
// with the stretching memo `ppMemo1` (Tahoma 10), which splits across pages when the findings
// need more than one.
report::ReportDef DefinicaoRelatorioAnalise();

// The report bound to a window: the memo's print event `ppMemo1Print` clears the report memo
// and copies the window's Memo1 text into it, so each run prints what the window holds then.
// The window must outlive the report.
std::unique_ptr<report::Report> CriaRelatorioAnalise(TFrmAnalise& janela);

// "Imprimir" of the window (RzBitBtn1Click): the report on the screen device, that is the modal
// preview, maximised at 80 % zoom, whose file export is PDF. Report errors reach the caller.
void ImprimeAnalise(TFrmAnalise& janela);

// Makes ImprimeAnalise the print handler of every analysis window without one of its own.
void InstalaImpressaoAnalise();

}  // namespace app
