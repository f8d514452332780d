/*
 * Builds and resizes the small frameless window that tells the user to wait. The constructor lays
 * a painted background, a caption and a thin gauge over one another at fixed positions, without a
 * layout. Showing the window decides whether the gauge is visible and resets the caption;
 * Legenda() then changes the text and, if the width must differ, resizes all the parts together.
 */
#include "app/windows/aguarde_vista.h"

#include "controls/ev_gauge.h"
#include "controls/tcolor.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace app {

namespace {

constexpr int kLargura = 187;
constexpr int kAltura = 45;

// The picture under the caption: a dark blue panel with a soft highlight and a thin border.
QPixmap fundoDoAviso(int largura = kLargura) {
    QPixmap pixmap(largura, kAltura);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, kAltura);
    gradient.setColorAt(0.0, QColor(0x2c, 0x4a, 0x74));
    gradient.setColorAt(0.5, QColor(0x1b, 0x33, 0x57));
    gradient.setColorAt(1.0, QColor(0x12, 0x24, 0x40));
    p.fillRect(pixmap.rect(), gradient);
    p.setPen(QColor(0x5d, 0x80, 0xb0));
    // drawRect() with a one-pixel pen paints one pixel past the given size, so the rectangle is
    // shrunk to keep the right and bottom borders inside the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

}  // namespace

TfrmAguardeVista::TfrmAguardeVista(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowOpacity(220.0 / 255.0);
    setFixedSize(kLargura, kAltura);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // Created first, so that the caption and the gauge, later siblings, are stacked above it.
    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setPixmap(fundoDoAviso());
    Img->adjustSize();

    lblCaption = new QLabel(QStringLiteral("Aguarde..."), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(19);
    font.setBold(true);
    lblCaption->setFont(font);
    lblCaption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    lblCaption->setAlignment(Qt::AlignCenter);
    // The bottom 2 pixels are left to the gauge.
    lblCaption->setGeometry(0, 0, kLargura, kAltura - 2);

    PROGRESS = new controls::TEvGauge(this);
    PROGRESS->setObjectName(QStringLiteral("PROGRESS"));
    PROGRESS->setGaugeStyle(controls::TEvGaugeStyle::Bar);
    PROGRESS->setBevelStyle(controls::TEvGaugeBevel::None);
    // Without a margin, so that the 2-pixel strip has a face to draw the bar on.
    PROGRESS->setMargin(0);
    PROGRESS->setBoxColor(controls::FromTColor(0x00FF80));
    // A maximum of 1 is the value FormShow() reads as "no progress to report".
    PROGRESS->setMaxValue(1);
    PROGRESS->setProgress(0);
    PROGRESS->setGeometry(0, kAltura - 2, kLargura, 2);
}

void TfrmAguardeVista::showEvent(QShowEvent* event) {
    // Runs before the base handler, on every show. A maximum set later does not reveal the gauge
    // until the next show, and a caption set earlier is replaced by "Aguarde...".
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAguardeVista::FormShow() {
    PROGRESS->setVisible(PROGRESS->MaxValue() != 1);
    Legenda(QString());
}

void TfrmAguardeVista::Legenda(const QString& texto) {
    const QString legenda = texto.isEmpty() ? QStringLiteral("Aguarde...") : texto;
    if (lblCaption->text() == legenda) return;
    QFont fonte = lblCaption->font();
    // Task texts use a smaller font than the default caption because they tend to be longer.
    fonte.setPixelSize(texto.isEmpty() ? 19 : 13);
    lblCaption->setFont(fonte);
    lblCaption->setText(legenda);
    // The 24 extra pixels leave room at the sides. A text 200 pixels wide gives a window of 224;
    // one of 100 gives 124, which is raised to the minimum of 187.
    const int largura = std::max(kLargura, QFontMetrics(fonte).horizontalAdvance(legenda) + 24);
    if (largura == width()) return;
    // Taken before the resize. The move at the end uses the new rect(), so the window grows or
    // shrinks evenly around the same point, wherever it stands.
    const QPoint centro = geometry().center();
    setFixedSize(largura, kAltura);
    Img->setPixmap(fundoDoAviso(largura));
    Img->adjustSize();
    lblCaption->setGeometry(0, 0, largura, kAltura - 2);
    PROGRESS->setGeometry(0, kAltura - 2, largura, 2);
    move(centro - rect().center());
}

}  // namespace app
