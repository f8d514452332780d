#pragma once

#include "platform/widgets/dialogs.h"

#include <QString>
#include <QStringList>

// A message box with its own button captions. The title is Titulo, or when empty the type's
// own ("Atenção", "Erro", "Informação", "Confirmação"; a custom box takes the application's
// title). The first buttons, in the standard order, take the captions of Legendas (each cut to
// 20 characters); BotaoPadrao is the modal result of the default button. Returns the modal
// result of the button pressed.
int MsgDlgPersonalizado(const QString& Mensagem, ui::DlgType Tipo, ui::DlgButtons Botoes,
                        const QString& Titulo, const QStringList& Legendas, int AjudaContexto,
                        int BotaoPadrao);

// The title that MsgDlgPersonalizado gives a box of type Tipo.
QString TituloDoTipo(ui::DlgType Tipo);
