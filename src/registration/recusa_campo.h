#pragma once

#include <QString>

class QWidget;

// Refuses what the clerk typed in `campo` before the save: one box over its window,
// `O campo "<label of the field>" não aceita "<texto>": <dica>.`, then the focus on the field.
// Returns false (the save stops).
bool RecusaCampo(QWidget* campo, const QString& texto, const QString& dica);
