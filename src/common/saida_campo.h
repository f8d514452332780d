#pragma once

class QEvent;
class QObject;
struct QMetaObject;

// Leaving a field because its window is closing, or because the field itself is going, is not the
// user leaving it: an exit handler (a lookup, a picker, a check that takes the focus back) runs
// only for what this answers true. `campo` is the watched widget, an instance of `classe`.
bool SaidaDoUsuario(const QObject* campo, const QEvent* evento, const QMetaObject& classe);
