/*
 * Checks the wait window twice: with its gauge left alone, when the gauge stays hidden, and with a
 * maximum of 40, when it shows as a two-pixel strip along the bottom.
 */
#include "app/windows/aguarde_vista.h"

#include "controls/ev_gauge.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TfrmAguardeVista, ShowsTheGaugeOnlyWhenItsMaximumIsNotOne) {
    app::TfrmAguardeVista semProgresso;
    EXPECT_EQ(semProgresso.size(), QSize(187, 45));
    EXPECT_TRUE(semProgresso.windowFlags() & Qt::FramelessWindowHint);
    // This text must be gone after show(), which puts the standard caption back.
    semProgresso.lblCaption->setText(QStringLiteral("x"));
    semProgresso.show();
    EXPECT_FALSE(semProgresso.isModal());
    EXPECT_FALSE(semProgresso.PROGRESS->isVisible());
    EXPECT_EQ(semProgresso.lblCaption->text(), QStringLiteral("Aguarde..."));

    app::TfrmAguardeVista comProgresso;
    comProgresso.PROGRESS->setMaxValue(40);
    comProgresso.show();
    ASSERT_TRUE(comProgresso.PROGRESS->isVisible());
    EXPECT_EQ(comProgresso.PROGRESS->geometry(), QRect(0, 43, 187, 2));

    // The bar grows along the bottom edge as the task advances.
    comProgresso.PROGRESS->setProgress(20);
    const QImage tela = comProgresso.grab().toImage();
    // Progress 20 of 40 fills about 93 of the 187 pixels, so x = 40 is inside the bar and x = 150
    // beyond it.
    EXPECT_EQ(tela.pixelColor(40, 44), QColor(0x80, 0xFF, 0x00));
    EXPECT_NE(tela.pixelColor(150, 44), QColor(0x80, 0xFF, 0x00));
}

}  // namespace
