#pragma once

// How a report reads and builds while the program keeps answering, whichever window printed it:
// while a LeituraRelatorio lives, every read of the data module's connection runs on another
// thread and the work beats a pulse; the program takes its events every 50 ms meanwhile, the
// user's input left for after the run (a click could close the window under it). With `espera`
// the wait window is shown over the run (a window with gauges of its own shows those instead).
// Nested in another one (a report form opened by the annex dispatcher's "Imprimir"), it shows no
// second wait window and, when it ends, gives the connection back to the outer one.

#include "platform/dataset/work_pulse.h"
#include "platform/db/connection.h"
#include "platform/db/read_worker.h"

#include <functional>
#include <memory>

class TDM;

namespace app {
class TfrmAguardeVista;
}

class LeituraRelatorio {
  public:
    explicit LeituraRelatorio(TDM& dm, bool espera = true);
    ~LeituraRelatorio();
    LeituraRelatorio(const LeituraRelatorio&) = delete;
    LeituraRelatorio& operator=(const LeituraRelatorio&) = delete;

  private:
    static void eventos();

    TDM& dm_;
    db::Connection::ReadRunner anterior_;
    std::unique_ptr<app::TfrmAguardeVista> aguarde_;
    ds::WorkPulse pulso_;
    db::ReadWorker leitor_;
};
