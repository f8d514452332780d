#pragma once

// What of a window the user cannot reach on a screen: its frame beyond the screen, or a button
// that neither lies in the window's visible part nor comes into it by scrolling.
#include "platform/widgets/cabe_na_tela.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QScrollArea>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace testsupport {

inline QString descreve(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The button's name for a message: its text, else its object name, else its class.
inline QString nomeBotao(const QAbstractButton* b) {
    QString t = b->text();
    t.remove(u'&');
    if (t.trimmed().isEmpty()) t = b->objectName();
    if (t.isEmpty()) t = QString::fromLatin1(b->metaObject()->className());
    return QStringLiteral("\"%1\"").arg(t);
}

// Each problem of `janela` on a screen of geometry `tela`, in words; empty when every visible
// button can be reached. Scroll areas on the way to a button are scrolled to it. Buttons an item
// view or a tab bar holds come into view with the view's own scrolling and are not looked at.
inline QStringList ForaDaTela(QWidget* janela, const QRect& tela) {
    QStringList problemas;
    const QRect moldura = janela->geometry().marginsAdded(ui::MolduraJanela(janela));
    if (!tela.contains(moldura))
        problemas << QStringLiteral("a janela com a moldura %1 sai da tela %2")
                         .arg(descreve(moldura), descreve(tela));
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(janela)) continue;
        bool proprio = false;
        for (QWidget* p = b->parentWidget(); p && p != janela; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QTabBar*>(p)) proprio = true;
        if (proprio || qobject_cast<QTabBar*>(b->parentWidget())) continue;
        for (QWidget* p = b->parentWidget(); p && p != janela; p = p->parentWidget())
            if (auto* a = qobject_cast<QScrollArea*>(p)) a->ensureWidgetVisible(b, 0, 0);
        QCoreApplication::processEvents();
        const QRect r(b->mapTo(janela, QPoint(0, 0)), b->size());
        QRect visivel = janela->rect().intersected(tela.translated(-janela->geometry().topLeft()));
        for (QWidget* p = b->parentWidget(); p && p != janela; p = p->parentWidget())
            visivel &= QRect(p->mapTo(janela, QPoint(0, 0)), p->size());
        if (!visivel.contains(r))
            problemas << QStringLiteral("o botão %1 %2 fica fora da parte visível %3")
                             .arg(nomeBotao(b), descreve(r), descreve(visivel));
    }
    return problemas;
}

}  // namespace testsupport
