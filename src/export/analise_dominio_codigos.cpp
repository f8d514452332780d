#include "export/analisa_inconsistencias.h"

// Stored values of court codes and CNPJs of the entity and its responsible persons that the court files
// would leave out, match to nothing or rewrite.
void AnaliseInconsistencias::dominioCodigos() {}
