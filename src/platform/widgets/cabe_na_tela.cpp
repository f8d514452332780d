/*
 * Keeps windows and MDI children within the room they have, moving content that cannot shrink
 * enough into a scroll area. An application-wide event filter watches Show and Resize events and
 * hands the widget to CabeNaTela or CabeNaArea; both compare its minimum with the free room and
 * leave the move to PoeEmRolagem. CabeNaTela then also sizes and places the window. The scroll
 * area is recognised by its object name among the direct children, so no other record is kept of
 * what was already wrapped.
 */
#include "platform/widgets/cabe_na_tela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSizeGrip>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

const QString kNomeRolagem = QStringLiteral("RolagemTela");

// One side too large is enough: 800x700 exceeds 1000x600 by its height. Equal sizes fit.
bool excede(const QSize& tamanho, const QSize& livre) {
    return tamanho.width() > livre.width() || tamanho.height() > livre.height();
}

// Children of a window not shown yet are hidden as well, so the hidden state alone proves nothing;
// the second attribute tells that show or hide was asked for explicitly.
bool ocultoPeloPrograma(const QWidget* w) {
    return w->testAttribute(Qt::WA_WState_Hidden) && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// The minimum a widget keeps: its layout's, or the one set on it; without a layout, what its
// children take where they were placed.
QSize minimoDe(const QWidget* w) {
    QSize m = w->minimumSizeHint().expandedTo(w->minimumSize());
    if (!w->layout()) {
        const QRect r = w->childrenRect();
        // QRect::right() is left + width - 1, hence the + 1: a child at x = 10, 100 wide, has
        // right() = 109 and needs 110.
        m = m.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
    }
    return m;
}

// Whether a layout holds buttons and room between them, nothing else.
bool soBotoes(const QLayout* l) {
    bool algum = false;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (item->spacerItem()) continue;
        // A nested layout has no widget, so it also ends here with false.
        if (!qobject_cast<QAbstractButton*>(item->widget())) return false;
        algum = true;
    }
    // A row of spacers alone does not count as buttons.
    return algum;
}

}  // namespace

QMargins MolduraJanela(const QWidget* janela) {
    const QRect f = janela->frameGeometry();
    const QRect g = janela->geometry();
    // A maximised window has the frame the desktop gave it, inside the area.
    if (janela->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    // Until the window system reports a frame, both rectangles are equal, the differences are 0
    // and the reserve applies. Afterwards each side is decided alone: a title bar of 38 beats 30,
    // a border of 1 gives way to 4.
    return QMargins(std::max(g.left() - f.left(), kMolduraJanela.left()),
                    std::max(g.top() - f.top(), kMolduraJanela.top()),
                    std::max(f.right() - g.right(), kMolduraJanela.right()),
                    std::max(f.bottom() - g.bottom(), kMolduraJanela.bottom()));
}

QRect AreaDisponivel(const QWidget* janela) {
    QScreen* tela = janela ? janela->screen() : nullptr;
    if (!tela) tela = QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry() : QRect();
}

QSize TamanhoLivre(const QWidget* janela) {
    const QMargins m = MolduraJanela(janela);
    const QSize area = AreaDisponivel(janela).size();
    // An area of 1920x1040 with the reserve alone leaves 1912x1006. The floor of 0 turns a missing
    // screen into an empty size, on which CabeNaTela gives up.
    return QSize(std::max(0, area.width() - m.left() - m.right()),
                 std::max(0, area.height() - m.top() - m.bottom()));
}

QScrollArea* RolagemDe(const QWidget* tela) {
    // Direct children only, so that a scroll area made for a widget nested deeper is not taken for
    // this one.
    return tela ? tela->findChild<QScrollArea*>(kNomeRolagem, Qt::FindDirectChildrenOnly) : nullptr;
}

QScrollArea* PoeEmRolagem(QWidget* tela) {
    if (QScrollArea* feita = RolagemDe(tela)) return feita;
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("ConteudoRolagem"));
    QLayout* rodape = nullptr;
    QMargins margens;
    // The layout brings the widgets it holds; the other children keep their places on the content.
    if (QLayout* l = tela->layout()) {
        // A row of buttons that closes a column stays under the area, always in sight.
        auto* coluna = qobject_cast<QBoxLayout*>(l);
        // A column holding just the row of buttons would leave nothing to scroll, hence more than
        // one item.
        if (coluna && coluna->direction() == QBoxLayout::TopToBottom && coluna->count() > 1) {
            QLayoutItem* ultimo = coluna->itemAt(coluna->count() - 1);
            if (ultimo->layout() && soBotoes(ultimo->layout())) {
                // Taken out before the layout changes owner; otherwise the buttons would go to the
                // content with everything else. takeAt does not delete the item, which is added
                // again below the area.
                coluna->takeAt(coluna->count() - 1);
                rodape = ultimo->layout();
                margens = l->contentsMargins();
            }
        }
        // Installing the layout on another widget reparents its widgets and leaves `tela` without
        // one, which the new QVBoxLayout below needs.
        conteudo->setLayout(l);
    }
    QSet<QWidget*> doRodape;
    for (int i = 0; rodape && i < rodape->count(); ++i) doRodape << rodape->itemAt(i)->widget();
    // The widgets of the layout have already moved, so this finds the ones outside it. Child
    // windows keep their owner, the size grip its corner, and the buttons of the footer stay on
    // `tela`, where their row is laid out.
    for (QWidget* w : tela->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || qobject_cast<QSizeGrip*>(w) || doRodape.contains(w)) continue;
        // Visibility and position are read first because setParent hides the widget and moves it
        // to (0, 0).
        const bool oculto = ocultoPeloPrograma(w);
        const QPoint lugar = w->pos();
        w->setParent(conteudo);
        w->move(lugar);
        if (!oculto) w->show();
    }
    // Without a layout the content has no size of its own to ask for; this minimum is what makes
    // the bars appear.
    if (!conteudo->layout()) {
        const QRect r = conteudo->childrenRect();
        conteudo->setMinimumSize(std::max(0, r.right() + 1), std::max(0, r.bottom() + 1));
    }

    auto* area = new QScrollArea(tela);
    area->setObjectName(kNomeRolagem);
    area->setFrameShape(QFrame::NoFrame);
    // The content grows with the area but not below its minimum, where scrolling starts.
    area->setWidgetResizable(true);
    area->setWidget(conteudo);
    auto* raiz = new QVBoxLayout(tela);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(area);
    if (rodape) {
        // The row keeps the side margins it had inside the column, and the bottom margin also goes
        // above it: (12, 6, 12, 9) becomes (12, 9, 12, 9).
        rodape->setContentsMargins(margens.left(), margens.bottom(), margens.right(), margens.bottom());
        raiz->addLayout(rodape);
    }
    // The size the old layout fixed on the widget no longer binds it: the area scrolls.
    tela->setMinimumSize(0, 0);
    tela->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A child added to a parent already on screen does not appear with it at once.
    if (tela->isVisible()) area->show();
    return area;
}

void CabeNaTela(QWidget* janela) {
    if (!janela || !janela->isWindow() || qobject_cast<QMessageBox*>(janela)) return;
    const Qt::WindowType tipo = janela->windowType();
    // Popups, tool tips and splash screens are windows to Qt too; they keep their own size and
    // place.
    if (tipo != Qt::Window && tipo != Qt::Dialog && tipo != Qt::Sheet) return;
    const QSize livre = TamanhoLivre(janela);
    if (livre.isEmpty()) return;
    auto* principal = qobject_cast<QMainWindow*>(janela);
    QWidget* tela = principal ? principal->centralWidget() : janela;

    QSize tamanho = janela->size();
    if (tela && excede(minimoDe(janela), livre)) {
        QScrollArea* area = PoeEmRolagem(tela);
        if (!principal) {
            // The whole content where it fits, with the bars the rest needs.
            const QSize quer = area->widget()->sizeHint().expandedTo(minimoDe(area->widget()));
            const int barra = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
            // What stays out of the area (the row of buttons) beside it.
            const QSize todo = tela->layout()->sizeHint();
            // Example with 1000x700 free, content of 900x1200, a row of 40 and bars of 15: the
            // height becomes 1240, which exceeds 700, so the width grows to 915 for the vertical
            // bar; 915 fits, so no horizontal bar is added. The bounding below then gives 915x700.
            int largura = std::max(quer.width(), todo.width());
            int altura = quer.height() + std::max(0, todo.height() - area->sizeHint().height());
            if (altura > livre.height()) largura += barra;
            if (largura > livre.width()) altura += barra;
            tamanho = QSize(largura, altura);
        }
    }
    // Checked only after the scroll area is in place: a maximised window may need one too, but its
    // geometry belongs to the desktop.
    if (janela->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    // The order matters: a minimum set on the window prevails over the free size.
    tamanho = tamanho.boundedTo(livre).expandedTo(janela->minimumSize());
    // Placed with room for its frame: a dialog not placed yet centred on its owner, as it would be.
    const QRect area = AreaDisponivel(janela);
    const QMargins m = MolduraJanela(janela);
    QRect g(janela->geometry().topLeft(), tamanho);
    if (qobject_cast<QDialog*>(janela) && !janela->testAttribute(Qt::WA_Moved)) {
        QWidget* dono = janela->parentWidget() ? janela->parentWidget()->window() : nullptr;
        g.moveCenter(dono && dono->isVisible() ? dono->geometry().center() : area.center());
    }
    const QRect dentro = area.marginsRemoved(m);
    // The inner max keeps the bounds in the order std::clamp requires and makes a window too wide
    // start at the left edge. With an inside of 4 to 995 and a width of 300, the left edge may go
    // up to 696.
    g.moveLeft(std::clamp(g.left(), dentro.left(), std::max(dentro.left(), dentro.right() + 1 - g.width())));
    g.moveTop(std::clamp(g.top(), dentro.top(), std::max(dentro.top(), dentro.bottom() + 1 - g.height())));
    if (g != janela->geometry()) janela->setGeometry(g);
}

void CabeNaArea(QMdiSubWindow* filho) {
    QMdiArea* area = filho ? filho->mdiArea() : nullptr;
    QWidget* tela = filho ? filho->widget() : nullptr;
    // Resize events come repeatedly, so a child already wrapped is left at once. The viewport is
    // measured only while the area is visible.
    if (!area || !tela || !area->isVisible() || RolagemDe(tela)) return;
    if (excede(minimoDe(filho), area->viewport()->size())) PoeEmRolagem(tela);
}

void AjusteJanelas::instala() {
    static const char* const kInstalado = "ordaxAjusteJanelas";
    // The mark on the application makes later calls do nothing. Called before the application
    // object exists, nothing is installed.
    if (!qApp || qApp->property(kInstalado).toBool()) return;
    qApp->setProperty(kInstalado, true);
    // The application, as parent, deletes the filter.
    qApp->installEventFilter(new AjusteJanelas(qApp));
}

bool AjusteJanelas::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type t = evento->type();
    // The filter sees the events of plain objects too; the widget check is what makes the cast
    // below valid.
    if ((t != QEvent::Show && t != QEvent::Resize) || !objeto->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objeto);
    if (auto* filho = qobject_cast<QMdiSubWindow*>(w))
        CabeNaArea(filho);
    else if (t == QEvent::Show && w->isWindow())
        CabeNaTela(w);
    // The event goes on to the widget, which handles it after the fitting.
    return false;
}

}  // namespace ui
