// The export window joins the main window's screens (linked whole into the program only).
#include "app/screen_registry.h"
#include "data/data_module.h"
#include "export/frm_gera_ordax.h"

ORDAX_REGISTRA_TELA(TFrmGeraOrdax, [](QWidget* owner) { return new TFrmGeraOrdax(*DM, owner); })
