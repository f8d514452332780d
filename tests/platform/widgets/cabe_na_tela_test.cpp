/*
 * Puts real widgets on the screen and checks that the window fitting leaves them inside it with
 * their buttons reachable. The first test takes a table of window factories and runs each through
 * the same show, settle and check steps. The other two call the scrolling function directly on a
 * widget and put children into an MDI area. The fitting has to be installed before a window is
 * shown, and the event queue drained before its geometry is read.
 */
#include "platform/widgets/cabe_na_tela.h"

#include "janela_na_tela.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A widget is needed only to ask the question, so a throwaway one is made and deleted without
// being shown.
QSize livre() {
    auto* w = new QWidget;
    const QSize s = ui::TamanhoLivre(w);
    delete w;
    return s;
}

QRect tela() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Handling a show or resize can post further layout events, so the queue is gone through three
// times before geometry is checked.
void processa() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A column (or a row) of `n` buttons `passo` pixels tall (or wide), "Cancelar" the last.
void botoes(QBoxLayout* l, QWidget* dono, int n, int passo, bool vertical) {
    for (int i = 0; i < n; ++i) {
        auto* b = new QPushButton(i + 1 == n ? QStringLiteral("Cancelar") : QStringLiteral("Botão %1").arg(i),
                                  dono);
        // A minimum binds the layout, so `n * passo` is a lower bound for the whole line whatever
        // the style or font.
        if (vertical)
            b->setMinimumHeight(passo);
        else
            b->setMinimumWidth(passo);
        l->addWidget(b);
    }
}

// The table holds factories, not widgets: each window is created only when its turn comes, and the
// caller owns what `cria` returns.
struct Caso {
    const char* nome;
    std::function<QWidget*()> cria;
    bool rola;                      // its contents end in a scroll area
    const char* emVista = nullptr;  // a button kept out of the scroll area, always in sight
};

}  // namespace

// Each window is shown with the fitting installed: its frame lies on the screen and every button is
// reached, in a scroll area only where its minimum does not fit.
TEST(CabeNaTela, EveryWindowFitsItsScreenWithEveryButtonReached) {
    ui::AjusteJanelas::instala();
    const QSize l = livre();
    const std::vector<Caso> casos = {
        {"cabe como está",
         [] {
             auto* d = new QDialog;
             auto* v = new QVBoxLayout(d);
             botoes(v, d, 3, 30, true);
             return d;
         },
         false},
        {"mais alto que a tela",
         [l] {
             auto* d = new QDialog;
             auto* v = new QVBoxLayout(d);
             // Hidden explicitly before the window is fitted, so moving the contents into a scroll
             // area must not bring it back.
             auto* oculto = new QLabel(QStringLiteral("oculto"), d);
             oculto->setObjectName(QStringLiteral("oculto"));
             v->addWidget(oculto);
             oculto->hide();
             // Twenty buttons of a tenth of the free height: with 1000 free, 20 * 100 = 2000,
             // twice what fits.
             botoes(v, d, 20, l.height() / 10, true);
             return d;
         },
         true},
        {"mais alto que a tela, fechado por uma linha de botões",
         [l] {
             auto* d = new QDialog;
             auto* v = new QVBoxLayout(d);
             for (int i = 0; i < 12; ++i) {
                 auto* campo = new QLabel(QStringLiteral("Campo %1").arg(i), d);
                 campo->setMinimumHeight(l.height() / 10);
                 v->addWidget(campo);
             }
             // The fields alone take 12/10 of the height; this closing row of buttons is expected
             // to stay below the scroll area, not inside it.
             auto* linha = new QHBoxLayout;
             linha->addStretch();
             for (const char* t : {"Imprimir", "Layout", "Cancelar"})
                 linha->addWidget(new QPushButton(QString::fromLatin1(t), d));
             v->addLayout(linha);
             return d;
         },
         true, "Imprimir"},
        {"mais largo que a tela",
         [l] {
             auto* d = new QDialog;
             auto* h = new QHBoxLayout(d);
             botoes(h, d, 12, l.width() / 8, false);
             return d;
         },
         true},
        {"de tamanho fixo maior que a tela",
         [l] {
             auto* d = new QDialog;
             auto* v = new QVBoxLayout(d);
             // This constraint pins the window to its size hint, here at least 8/4 of the free
             // height, so it cannot shrink to the screen while the constraint holds.
             v->setSizeConstraint(QLayout::SetFixedSize);
             botoes(v, d, 8, l.height() / 4, true);
             return d;
         },
         true},
        {"sem layout, com um botão abaixo da tela",
         [l] {
             auto* w = new QWidget;
             auto* b = new QPushButton(QStringLiteral("Cancelar"), w);
             // With no layout there is no minimum to consult; only the child's geometry, ending at
             // the free height plus 230, shows that the contents overflow.
             b->setGeometry(10, l.height() + 200, 100, 30);
             w->resize(300, l.height() + 240);
             return w;
         },
         true},
        {"aberta maior que a tela, com um mínimo que cabe",
         [l] {
             auto* w = new QWidget;
             auto* v = new QVBoxLayout(w);
             botoes(v, w, 3, 30, true);
             // Only the size and the position are wrong here: the three buttons need little room,
             // so resizing and moving must be enough, without scrolling.
             w->resize(l.width() + 300, l.height() + 300);
             w->move(-100, -100);
             return w;
         },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<QWidget> w(c.cria());
        w->show();
        processa();
        EXPECT_EQ(testsupport::ForaDaTela(w.get(), tela()).join('\n').toStdString(), "");
        EXPECT_EQ(ui::RolagemDe(w.get()) != nullptr, c.rola);
        // What the program hid stays hidden; what it showed, shown.
        if (auto* oculto = w->findChild<QWidget*>(QStringLiteral("oculto"))) {
            EXPECT_FALSE(oculto->isVisible());
        }
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            // `isVisibleTo` looks at hidden flags up to the window, so a button merely scrolled
            // out of view still counts as shown.
            EXPECT_TRUE(b->isVisibleTo(w.get()));
            if (c.emVista && b->text() == QLatin1String(c.emVista)) {
                EXPECT_FALSE(ui::RolagemDe(w.get())->isAncestorOf(b));
                EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w.get(), QPoint()), b->size())));
            }
        }
    }
}

// The scroll area keeps the widget itself: the same object with its children, their positions on
// the content and their order of focus.
TEST(CabeNaTela, TheScrolledWidgetKeepsItsChildren) {
    QWidget w;
    auto* g = new QGridLayout(&w);
    auto* a = new QPushButton(QStringLiteral("A"), &w);
    auto* b = new QPushButton(QStringLiteral("B"), &w);
    g->addWidget(a, 0, 0);
    g->addWidget(b, 1, 0);
    // Outside the grid, so no layout will place it again: its position has to be carried over to
    // the content as it is.
    auto* solto = new QLabel(QStringLiteral("solto"), &w);
    solto->move(40, 50);
    QScrollArea* area = ui::PoeEmRolagem(&w);
    ASSERT_NE(area, nullptr);
    // A second call must return the existing area instead of nesting another one.
    EXPECT_EQ(ui::PoeEmRolagem(&w), area);
    EXPECT_TRUE(area->widget()->isAncestorOf(a));
    EXPECT_TRUE(w.isAncestorOf(b));
    EXPECT_EQ(solto->parentWidget(), area->widget());
    EXPECT_EQ(solto->pos(), QPoint(40, 50));
    EXPECT_EQ(area->widget()->layout(), g);
    w.show();
    processa();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(solto->isVisible());
    // Nothing of the scroll area may come between the two in the tab order.
    EXPECT_EQ(a->nextInFocusChain(), b);
}

// An MDI child taller than its area scrolls inside its window; one that fits is left alone.
TEST(CabeNaTela, AnMdiChildScrollsWhenItsAreaIsSmaller) {
    ui::AjusteJanelas::instala();
    QMainWindow principal;
    auto* mdi = new QMdiArea(&principal);
    principal.setCentralWidget(mdi);
    principal.resize(600, 400);
    principal.show();
    processa();
    // At 100 the buttons are 33 pixels each and fit the 400-pixel window; at 900 they are 300 each
    // and cannot.
    for (const int altura : {100, 900}) {
        SCOPED_TRACE(altura);
        auto* tela = new QWidget;
        auto* v = new QVBoxLayout(tela);
        botoes(v, tela, 3, altura / 3, true);
        QMdiSubWindow* sub = mdi->addSubWindow(tela);
        sub->showMaximized();
        processa();
        EXPECT_EQ(ui::RolagemDe(tela) != nullptr, altura > 400);
        EXPECT_LE(sub->height(), mdi->viewport()->height());
        EXPECT_EQ(testsupport::ForaDaTela(&principal, tela->screen()->geometry()).join('\n').toStdString(),
                  "");
        // The subwindow owns the widget, so this frees both and the next height starts with an
        // empty area.
        delete sub;
    }
}
