#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QMdiSubWindow;
class QScrollArea;
class QWidget;

namespace ui {

// What a desktop puts around a window (title bar and borders) before the window is on screen and
// its frame is known; the larger of this and the frame it has is kept free for it.
inline constexpr QMargins kMolduraJanela{4, 30, 4, 4};

// The frame a window has or will have on its screen: the larger, side by side, of its own and
// kMolduraJanela; a maximised window's own.
QMargins MolduraJanela(const QWidget* janela);

// The part of the window's screen (the primary one when it has none yet) that windows may take.
QRect AreaDisponivel(const QWidget* janela);

// The largest size of the window's client area whose frame fits AreaDisponivel.
QSize TamanhoLivre(const QWidget* janela);

// Puts what `tela` shows (its layout with the widgets in it, or, without a layout, its child
// widgets where they are) into a scroll area that becomes its only content; `tela` stays the
// same widget, with its properties and children. Done once: later calls return the same area.
QScrollArea* PoeEmRolagem(QWidget* tela);

// The scroll area PoeEmRolagem gave `tela`; nullptr when it has none.
QScrollArea* RolagemDe(const QWidget* tela);

// Fits a window, frame included, to AreaDisponivel: a window whose minimum does not fit has its
// contents put in a scroll area; its size is limited to the free size and, unless the desktop
// places it (maximised, full screen), it is moved inside the area. A main window scrolls its
// central widget. Message boxes size themselves and are left alone.
void CabeNaTela(QWidget* janela);

// Fits an MDI child to its area's viewport: a child whose minimum does not fit has its contents
// put in a scroll area.
void CabeNaArea(QMdiSubWindow* filho);

// Fits every window as it is shown and every MDI child as it is shown or resized, for the whole
// application it is installed into (one per application).
class AjusteJanelas : public QObject {
  public:
    using QObject::QObject;
    static void instala();

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

}  // namespace ui
