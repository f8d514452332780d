#pragma once

// The demo municipality's databases of a scale, made once under a base folder and reused while the
// generator and the schema library that made them stay the same.

#include <QString>

namespace bench {

// BASE/sSCALE/VENK2025.FDB (with VENK2024.FDB beside it), made when missing or made by another
// build of the generator or the schema.
QString bancoDemo(const QString& base, int escala);

}  // namespace bench
