/*
 * Switches a form between browsing and editing by walking all its descendant widgets once and
 * setting each by its class, its tag and whether it shows a dataset field. Both public switches
 * run the same apply with opposite flags. Widgets inside a composite are skipped, since the
 * composite answers for them.
 */
#include "edit_mode.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace {

void paint(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

void setMode(QWidget* w, bool enabled, const QColor& colour) {
    w->setEnabled(enabled);
    paint(w, colour);
}

// Line edits of spin boxes and combo boxes, viewports and editors of views and memos belong
// to their composite widget.
bool isInnerPart(const QWidget* w, const QWidget* form) {
    // The walk starts at the parent, so a combo box or memo does not count as part of itself.
    // Without the test, the line edit inside a spin box would be taken for a plain edit and
    // emptied.
    for (const QObject* p = w->parent(); p && p != form; p = p->parent()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p))
            return true;
    }
    return false;
}

bool isEditButtonName(const QString& name) {
    const QString n = name.toUpper();
    return n == QLatin1String("BTNOK") || n == QLatin1String("BTNCANCELAR") ||
           n == QLatin1String("BTNCANCEL");
}

void apply(QWidget* form, bool edit) {
    if (!form) return;
    const QColor grey = kDisabledEditColour;
    const QColor window = CorJanela();
    const QColor face = CorFaceBotao();

    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (isInnerPart(w, form)) continue;
        const int tag = TagDe(w);
        const bool dataAware = EhDataAware(w);

        if (qobject_cast<QDateTimeEdit*>(w)) {
            setMode(w, edit, edit ? window : grey);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            setMode(w, edit, edit ? window : grey);
            // Only browse mode drops the selection, so a choice made by the program while browsing
            // survives the switch to edit mode.
            if (!dataAware && !edit) combo->setCurrentIndex(-1);
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            setMode(w, edit, edit ? window : grey);
            // This runs on both switches: a value for a plain edit has to be set after
            // Habilita_Edicao, or it is lost.
            if (!dataAware) line->clear();
        } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            if (!dataAware && tag == 99) continue;
            setMode(w, edit, edit ? window : grey);
            if (!dataAware) {
                if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->clear();
                if (auto* rich = qobject_cast<QTextEdit*>(w)) rich->clear();
            }
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QToolButton*>(w) ||
                   (dataAware && qobject_cast<QGroupBox*>(w))) {
            w->setEnabled(edit);
        } else if (qobject_cast<QTableView*>(w)) {
            bool enabled = !edit;
            // Tag 2 moves the grid to edit mode, and the colour follows the resulting state: while
            // editing it is enabled in kGridColour, while browsing disabled in the button face. A
            // widget has one tag, so 2 and 55 cannot be combined.
            if (tag == 2) enabled = edit;
            QColor colour = enabled ? kGridColour : face;
            if (tag == 55) colour = enabled ? face : kGridColour;
            setMode(w, enabled, colour);
        } else if (qobject_cast<QPushButton*>(w)) {
            const bool named = isEditButtonName(w->objectName());
            bool enabled = named ? edit : !edit;
            // A BTNOK with Tag 2 is enabled while browsing, any other button with Tag 2 while
            // editing. Tag 99 has an effect only on the three named buttons.
            if (tag == 2) enabled = !enabled;
            if (named && tag == 99) enabled = true;
            w->setEnabled(enabled);
        }
    }
}

}  // namespace

int TagDe(const QObject* object) {
    return object ? object->property(kTagProperty).toInt() : 0;
}

bool EhDataAware(const QObject* object) {
    return object && !object->property(kDataFieldProperty).toString().isEmpty();
}

QColor CorJanela() {
    // Read from the application's palette at each call, so a later palette change shows at the
    // next switch.
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor CorFaceBotao() {
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

void Desabilita_Edicao(QWidget* Form) {
    apply(Form, false);
}

void Habilita_Edicao(QWidget* Form) {
    apply(Form, true);
}
