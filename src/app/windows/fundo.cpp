/*
 * Shows a dialog modally above a translucent backdrop that dims the work area, with nested dialogs
 * each getting a backdrop of their own level. MostraModalComFundo() takes the lowest free level
 * and runs the backdrop's modal loop; the backdrop's timer then runs the real form inside that
 * loop. When the form closes, its result ends the backdrop too and goes back to the caller. The
 * array gFundos records which levels are in use.
 */
#include "app/windows/fundo.h"

#include "controls/tcolor.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include <array>
#include <memory>

namespace app {

namespace {

// Level n is stored at index n - 1; a null entry means the level is free.
std::array<FrmFundoBase*, FrmFundoBase::kNiveis> gFundos{};

// The screen without the task bar, as a rectangle from the top-left corner of the screen.
QRect areaDeTrabalho() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect work = screen->availableGeometry();
    // Width and height are extended by the offset. With a 60-pixel bar on the left of a 1920-pixel
    // screen, 60 + 1860 gives 1920, so the rectangle still starts at 0 and covers that bar too.
    if (work.isValid()) return QRect(0, 0, work.x() + work.width(), work.y() + work.height());
    return QRect(QPoint(0, 0), screen->size());
}

std::unique_ptr<FrmFundoBase> criaFundo(int nivel) {
    switch (nivel) {
        case 1:
            return std::make_unique<TFrmFundo>();
        case 2:
            return std::make_unique<TFrmFundo2>();
        case 3:
            return std::make_unique<TFrmFundo3>();
        case 4:
            return std::make_unique<TFrmFundo4>();
        default:
            return std::make_unique<TFrmFundo5>();
    }
}

}  // namespace

FrmFundoBase::FrmFundoBase(int nivel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), nivel_(nivel) {
    setWindowOpacity(200.0 / 255.0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, controls::FromTColor(5460819));
    setPalette(pal);

    Timer1.setSingleShot(false);
    Timer1.setInterval(nivel <= 3 ? 100 : 50);
    connect(&Timer1, &QTimer::timeout, this, &FrmFundoBase::Timer1Timer);

    setGeometry(areaDeTrabalho());
}

FrmFundoBase::~FrmFundoBase() {
    // The slot is cleared only if it holds this object, so a backdrop that was never registered
    // cannot free another one's level.
    if (gFundos[nivel_ - 1] == this) gFundos[nivel_ - 1] = nullptr;
}

void FrmFundoBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Levels up to 3 start the form after being shown; higher ones wait in event() until the
    // window is activated.
    if (nivel_ <= 3) Timer1.start();
}

bool FrmFundoBase::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate && nivel_ > 3) Timer1.start();
    return handled;
}

void FrmFundoBase::Timer1Timer() {
    // The timer repeats, and form->exec() below runs a nested event loop, so without this stop
    // further ticks would open the form again.
    Timer1.stop();
    try {
        if (!X) {
            reject();
            return;
        }
        // Keep the form above the backdrop while it is shown.
        QPointer<QDialog> form = X;
        // Forces the native window to be created; before that windowHandle() may be null and the
        // transient parent could not be set.
        form->winId();
        QPointer<QWindow> handle = form->windowHandle();
        QPointer<QWindow> anterior = handle ? handle->transientParent() : nullptr;
        if (handle) handle->setTransientParent(windowHandle());
        const int resultado = form->exec();
        // The guarded pointers become null if the form or its window is destroyed during exec(),
        // which makes this restore and the read of the tag safe to skip.
        if (handle) handle->setTransientParent(anterior);
        if (form) Tag = form->property("tag").toInt();
        // A nonzero result is passed on unchanged as the backdrop's own. Zero ends it through
        // reject(), which also makes exec() return 0.
        if (resultado != 0) {
            done(resultado);
        } else {
            X = nullptr;
            reject();
        }
    } catch (...) {
        reject();
    }
}

FrmFundoBase* FundoDoNivel(int nivel) {
    if (nivel < 1 || nivel > FrmFundoBase::kNiveis) return nullptr;
    return gFundos[nivel - 1];
}

int MostraModalComFundo(QDialog& form) {
    int nivel = 0;
    // Picks the lowest free level: with 1 and 2 in use, the new backdrop gets 3. If none is free,
    // the function returns 0 without showing the form.
    for (int i = 1; i <= FrmFundoBase::kNiveis && nivel == 0; ++i)
        if (!gFundos[i - 1]) nivel = i;
    if (nivel == 0) return 0;

    // The backdrop is freed, and its level freed, however the modal loop ends.
    std::unique_ptr<FrmFundoBase> fundo = criaFundo(nivel);
    // Registered before exec(), so a dialog opened from within the form finds this level taken and
    // uses another.
    gFundos[nivel - 1] = fundo.get();
    fundo->X = &form;
    return fundo->exec();
}

}  // namespace app
