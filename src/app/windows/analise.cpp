/*
 * Shows a read-only list of findings with buttons to close and to print. Callers fill the memo
 * line by line or all at once, and the memo itself is the only store of the text. Printing is
 * delegated to a handler, the window's own if it has one, else a default shared by all windows,
 * which keeps this code free of the report engine.
 */
#include "app/windows/analise.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

namespace {

TFrmAnalise::PrintHandler& defaultHandler() {
    // A function-local static exists from its first use, so the default can be set at any point of
    // start-up. It stays empty until setDefaultPrintHandler() is called.
    static TFrmAnalise::PrintHandler handler;
    return handler;
}

}  // namespace

TFrmAnalise::TFrmAnalise(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Análise de Inconsistências"));
    resize(720, 473);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long findings stay on one line and are reached by scrolling sideways.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPointSize(10);
    Memo1->setFont(memoFont);

    auto* painel = new QFrame(this);
    painel->setFrameShape(QFrame::StyledPanel);
    BtnFechar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Fechar"),
                                painel);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    // The style's own icon is the fallback when the icon theme has no printer icon.
    RzBitBtn1 = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print"),
                                                 style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
                                QStringLiteral("Imprimir"), painel);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    for (QPushButton* b : {BtnFechar, RzBitBtn1}) {
        // In a dialog, push buttons are auto-default and Enter would press one; turning this off
        // leaves Enter without that effect.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
    }

    auto* botoes = new QHBoxLayout(painel);
    botoes->setContentsMargins(8, 6, 8, 6);
    botoes->addStretch();
    botoes->addWidget(RzBitBtn1);
    botoes->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch factor of 1 gives the memo all extra height, while the button panel keeps its
    // own.
    layout->addWidget(Memo1, 1);
    layout->addWidget(painel);

    connect(BtnFechar, &QPushButton::clicked, this, &TFrmAnalise::BtnFecharClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TFrmAnalise::RzBitBtn1Click);
}

void TFrmAnalise::setDefaultPrintHandler(PrintHandler handler) {
    // Windows without a handler of their own look the default up at each use, so a change also
    // reaches windows that already exist.
    defaultHandler() = std::move(handler);
}

void TFrmAnalise::setPrintHandler(PrintHandler handler) {
    printHandler_ = std::move(handler);
}

void TFrmAnalise::AdicionaLinha(const QString& linha) {
    Memo1->appendPlainText(linha);
}

void TFrmAnalise::setLinhas(const QStringList& linhas) {
    // Replaces whatever the memo held, unlike AdicionaLinha(), which adds after it.
    Memo1->setPlainText(linhas.join(u'\n'));
}

QString TFrmAnalise::Texto() const {
    return Memo1->toPlainText();
}

void TFrmAnalise::showEvent(QShowEvent* event) {
    // The button is enabled only if some handler exists at this moment. One installed while the
    // window is visible enables it from the next show on.
    RzBitBtn1->setEnabled(static_cast<bool>(printHandler_ ? printHandler_ : defaultHandler()));
    QDialog::showEvent(event);
}

void TFrmAnalise::BtnFecharClick() {
    close();
}

void TFrmAnalise::RzBitBtn1Click() {
    // The report's memo takes the text the window holds now.
    const PrintHandler& handler = printHandler_ ? printHandler_ : defaultHandler();
    // Checked again because the handler may have been cleared since the window was shown; calling
    // an empty std::function would throw.
    if (handler) handler(*this, Texto());
}

}  // namespace app
