// The trial-balance sub-annexes, registered with the annex dispatcher under the class names of its
// dispatch tables.
#include "reports/registro_subanexo.h"

ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_II)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_III)
