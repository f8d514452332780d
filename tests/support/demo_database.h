#pragma once

#include "demo_generator.h"

#include <QString>

namespace testsupport {

// Writes at `destino` (where nothing stands) the demo municipality the generator makes with
// `opcoes` on the suite's schema. It is generated once for each test program, version of the
// schema and options, kept in the temporary folder, and copied by every later call of any process.
void copiaDemo(const QString& destino, const demo::Options& opcoes);

}  // namespace testsupport
