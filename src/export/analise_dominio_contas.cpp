#include "export/analisa_inconsistencias.h"

// Stored values of the plan of accounts (PCASP screen) that the court files would leave out,
// match to nothing or rewrite.
void AnaliseInconsistencias::dominioPlanoContas() {}
