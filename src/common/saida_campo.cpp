#include "saida_campo.h"

#include <QEvent>
#include <QWidget>

bool SaidaDoUsuario(const QObject* campo, const QEvent* evento, const QMetaObject& classe) {
    if (evento->type() != QEvent::FocusOut) return false;
    // ~QWidget takes the focus from a dying widget when only its QWidget part is left.
    const auto* w = qobject_cast<const QWidget*>(campo);
    if (!w || !w->metaObject()->inherits(&classe)) return false;
    // A window is hidden before it goes (close, ~QDialog, ~QWidget); the flag is set before the
    // focus leaves it.
    return !w->window()->isHidden();
}
