/*
 * Drives the analysis window through its buttons: the lines given to it appear in the memo, the
 * print button passes the memo's text to a handler, and the close button hides the window. The
 * handler is set on one window or, through a static default, for windows that have none, and with
 * neither the button is disabled. One more test renders this window and the wait window to image
 * files and compares nothing.
 */
#include "app/windows/analise.h"
#include "app/windows/aguarde_vista.h"

#include "controls/ev_gauge.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using app::TFrmAnalise;

const QStringList kAchados{
    QStringLiteral("Empenho 15/2024 sem credor com CPF/CNPJ válido"),
    QStringLiteral("Liquidação 33/2024 com data anterior ao empenho"),
    QStringLiteral("Unidade de medida sem código do TCE: CX"),
};

TEST(TFrmAnalise, ListsTheFindingsAndPrintsTheTextHeldAtPrintTime) {
    TFrmAnalise janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Análise de Inconsistências"));
    EXPECT_EQ(janela.size(), QSize(720, 473));
    EXPECT_TRUE(janela.Memo1->isReadOnly());

    QStringList impressos;
    janela.setPrintHandler([&](TFrmAnalise& origem, const QString& texto) {
        EXPECT_EQ(&origem, &janela);
        impressos << texto;
    });
    janela.setLinhas(kAchados);
    janela.show();
    EXPECT_EQ(janela.Memo1->toPlainText().split(u'\n'), kAchados);

    janela.AdicionaLinha(QStringLiteral("Conta bancária 12 sem agência"));
    QTest::mouseClick(janela.RzBitBtn1, Qt::LeftButton);
    ASSERT_EQ(impressos.size(), 1);
    // The handler gets one string, with line feeds between the lines and none at the end, and the
    // line added after show() comes last.
    EXPECT_EQ(impressos[0], kAchados.join(u'\n') + QStringLiteral("\nConta bancária 12 sem agência"));

    QTest::mouseClick(janela.BtnFechar, Qt::LeftButton);
    EXPECT_FALSE(janela.isVisible());
}

TEST(TFrmAnalise, DefaultPrintHandlerServesWindowsWithoutTheirOwn) {
    // This needs the static default to be empty at the start, which is why tests that set one
    // clear it when they finish.
    TFrmAnalise semImpressao;
    semImpressao.show();
    EXPECT_FALSE(semImpressao.RzBitBtn1->isEnabled());

    int chamadas = 0;
    TFrmAnalise::setDefaultPrintHandler([&](TFrmAnalise&, const QString&) { ++chamadas; });
    // A new window is built after the default is set; the one already open is not checked again.
    TFrmAnalise janela;
    janela.show();
    ASSERT_TRUE(janela.RzBitBtn1->isEnabled());
    QTest::mouseClick(janela.RzBitBtn1, Qt::LeftButton);
    EXPECT_EQ(chamadas, 1);
    // The handler refers to the local `chamadas`, so it must not stay installed after the test
    // returns.
    TFrmAnalise::setDefaultPrintHandler({});
}

// Pictures of the wait and analysis windows for a look; written only when ORDAX_SCREENSHOT_DIR
// names a folder.
TEST(Screenshots, WaitAndAnalysisWindows) {
    const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
    if (pasta.isEmpty()) GTEST_SKIP() << "ORDAX_SCREENSHOT_DIR not set";
    QDir().mkpath(pasta);

    app::TfrmAguardeVista aguarde;
    aguarde.PROGRESS->setMaxValue(10);
    aguarde.PROGRESS->setProgress(6);
    aguarde.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&aguarde));
    ASSERT_TRUE(aguarde.grab().save(pasta + QStringLiteral("/aguarde_vista.png")));

    TFrmAnalise analise;
    // A handler that does nothing is enough for the picture to show the print button enabled.
    analise.setPrintHandler([](TFrmAnalise&, const QString&) {});
    analise.setLinhas(kAchados);
    analise.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&analise));
    ASSERT_TRUE(analise.grab().save(pasta + QStringLiteral("/analise.png")));
}

}  // namespace
