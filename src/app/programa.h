#pragma once

#include <functional>

class TFrmPrincipalMS8_Ordax;

namespace app {

// The program: the application, the main window, the data module and the message loop. It ends
// cleanly when the desktop asks (SIGTERM, SIGINT, SIGHUP): a running export is cancelled as its
// "Fechar" does, the database is closed and the status is 0. `aoMostrar` runs once the main
// window's first showing is done (scripted runs).
int ExecutaPrograma(int argc, char** argv,
                    const std::function<void(TFrmPrincipalMS8_Ordax&)>& aoMostrar = {});

}  // namespace app
