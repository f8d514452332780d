#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

// Types the text key by key, as a keyboard with those letters would (QTest types ASCII only); a
// surrogate pair is one key.
inline void DigitaTecla(QWidget* w, const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype n = texto[i].isHighSurrogate() ? 2 : 1;
        const QString tecla = texto.mid(i, n);
        QKeyEvent aperta(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, tecla);
        QApplication::sendEvent(w, &aperta);
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, tecla);
        QApplication::sendEvent(w, &solta);
        i += n - 1;
    }
}
