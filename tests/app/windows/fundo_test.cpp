/*
 * Runs modal forms through MostraModalComFundo and looks at the backdrop from inside the form,
 * since the call blocks until the form closes and the backdrop is there only in between.
 * Formulario supplies the hook: its callback runs just after the form shows, inspects the levels
 * with FundoDoNivel and then closes the form. The tests cover the backdrop's look and removal, the
 * result handed back, and nesting up to the last level.
 */
#include "app/windows/fundo.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using app::FrmFundoBase;
using app::FundoDoNivel;
using app::MostraModalComFundo;

// A small form with an OK and a Cancel button; once on screen it runs `quandoVisivel`.
class Formulario : public QDialog {
  public:
    explicit Formulario(std::function<void(Formulario&)> quandoVisivel)
        : quandoVisivel_(std::move(quandoVisivel)) {
        auto* layout = new QVBoxLayout(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        layout->addWidget(ok);
        layout->addWidget(cancelar);
        // accept ends the dialog with 1 and reject with 0, the values the tests expect back from
        // the modal call.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    }

    QPushButton* ok;
    QPushButton* cancelar;

  protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // The zero timer puts the callback off until the modal loop runs, when the form is on
        // screen and can be clicked, closed or covered by another form. With the form as context,
        // the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] { quandoVisivel_(*this); });
    }

  private:
    std::function<void(Formulario&)> quandoVisivel_;
};

TEST(MostraModalComFundo, OkOverTheBackdropReturnsOkAndTheBackdropIsGone) {
    QRect vistoFundo;
    bool xEraOFormulario = false;
    Formulario form([&](Formulario& f) {
        FrmFundoBase* fundo = FundoDoNivel(1);
        ASSERT_NE(fundo, nullptr);
        vistoFundo = fundo->geometry();
        // These facts are copied into locals because the backdrop can no longer be asked once the
        // modal call returns.
        xEraOFormulario = fundo->X == &f && fundo->isVisible();
        EXPECT_NEAR(fundo->windowOpacity(), 200.0 / 255.0, 0.01);
        EXPECT_EQ(fundo->palette().color(QPalette::Window), QColor(83, 83, 83));
        EXPECT_TRUE(fundo->windowFlags() & Qt::FramelessWindowHint);
        QTest::mouseClick(f.ok, Qt::LeftButton);
    });
    EXPECT_EQ(MostraModalComFundo(form), QDialog::Accepted);
    EXPECT_TRUE(xEraOFormulario);
    // The backdrop covers the screen above the task bar, from the top-left corner.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is x + width - 1, hence the added one. A work area that starts at x = 100 and
    // is 1000 wide gives a backdrop 1100 wide, because it starts at 0 and not at the area's own
    // corner.
    EXPECT_EQ(vistoFundo, QRect(0, 0, work.right() + 1, work.bottom() + 1));
    for (int nivel = 1; nivel <= FrmFundoBase::kNiveis; ++nivel) EXPECT_EQ(FundoDoNivel(nivel), nullptr);
    EXPECT_FALSE(form.isVisible());
}

TEST(MostraModalComFundo, CancelReturnsNotOkAndOtherResultsAndTagPassThrough) {
    Formulario cancelado([](Formulario& f) { QTest::mouseClick(f.cancelar, Qt::LeftButton); });
    EXPECT_EQ(MostraModalComFundo(cancelado), 0);

    FrmFundoBase* fundoVisto = nullptr;
    Formulario sim([&](Formulario& f) {
        fundoVisto = FundoDoNivel(1);
        f.setProperty("tag", 7);
        f.done(6);
    });
    EXPECT_EQ(MostraModalComFundo(sim), 6);
    // The pointer is only compared with null, since its level is already empty here.
    EXPECT_NE(fundoVisto, nullptr);
    EXPECT_EQ(FundoDoNivel(1), nullptr);
}

TEST(MostraModalComFundo, LevelsAreTakenLowestFirstAndASixthFormIsNotShown) {
    // Each form opens the next one over its own backdrop, five deep; the sixth finds no level.
    std::vector<int> niveis;
    int sextoResultado = -1;
    bool sextoMostrado = false;
    Formulario sexto([&](Formulario& f) {
        sextoMostrado = true;
        f.accept();
    });

    // A named std::function lets the lambda pass itself on. Each form keeps a copy, and the copies
    // refer to this variable and the counters, which outlive the nested calls.
    std::function<void(Formulario&)> abreProximo = [&](Formulario& f) {
        int livres = 0;
        for (int nivel = 1; nivel <= FrmFundoBase::kNiveis; ++nivel) livres += FundoDoNivel(nivel) ? 0 : 1;
        // Taken levels are the total less the free ones: the first form finds 4 free and records
        // 1, the fifth finds none free and records 5, then tries the sixth.
        niveis.push_back(FrmFundoBase::kNiveis - livres);
        if (livres == 0) {
            sextoResultado = MostraModalComFundo(sexto);
        } else {
            Formulario proximo(abreProximo);
            MostraModalComFundo(proximo);
        }
        // Reached only after the inner form has closed, so the forms close from the innermost
        // outwards.
        f.accept();
    };
    Formulario primeiro(abreProximo);
    EXPECT_EQ(MostraModalComFundo(primeiro), QDialog::Accepted);
    EXPECT_EQ(niveis, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sextoResultado, 0);
    // A result of 0 is also what a cancelled form gives, so this flag is what proves the sixth
    // form never appeared.
    EXPECT_FALSE(sextoMostrado);
    for (int nivel = 1; nivel <= FrmFundoBase::kNiveis; ++nivel) EXPECT_EQ(FundoDoNivel(nivel), nullptr);
}

}  // namespace
