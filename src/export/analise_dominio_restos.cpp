#include "export/analisa_inconsistencias.h"

// Stored values of past-year liquidations that the court files would leave out, match to nothing or rewrite.
void AnaliseInconsistencias::dominioRestos() {}
