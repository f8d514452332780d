/*
 * Fills a message request from its arguments, beeps when there is a GUI, and returns whatever
 * result the current dialog service gives.
 */
#include "message_dialog.h"

#include <QApplication>

QString TituloDoTipo(ui::DlgType Tipo) {
    switch (Tipo) {
        case ui::DlgType::Warning:
            return QStringLiteral("Atenção");
        case ui::DlgType::Error:
            return QStringLiteral("Erro");
        case ui::DlgType::Information:
            return QStringLiteral("Informação");
        case ui::DlgType::Confirmation:
            return QStringLiteral("Confirmação");
        case ui::DlgType::Custom:
            return QApplication::applicationDisplayName();
    }
    // Reached only by a value outside the cases above, which gives an empty title.
    return {};
}

int MsgDlgPersonalizado(const QString& Mensagem, ui::DlgType Tipo, ui::DlgButtons Botoes,
                        const QString& Titulo, const QStringList& Legendas, int AjudaContexto,
                        int BotaoPadrao) {
    ui::MessageRequest r;
    r.text = Mensagem;
    r.type = Tipo;
    r.caption = Titulo.isEmpty() ? TituloDoTipo(Tipo) : Titulo;
    r.buttons = ui::MessageRequest::standardButtons(Botoes);
    // Stops at the shorter list: two captions for three buttons leave the third its standard one,
    // and surplus captions are ignored.
    for (qsizetype i = 0; i < Legendas.size() && i < qsizetype(r.buttons.size()); ++i)
        r.buttons[std::size_t(i)].caption = Legendas[i].left(20);
    r.helpContext = AjudaContexto;
    // A default that is not among the buttons becomes mrNone.
    r.defaultResult = r.hasButton(BotaoPadrao) ? BotaoPadrao : ui::mrNone;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();  // no beep without a GUI
    return ui::Dialogs::current().show(r);
}
