/*
 * Warns about a refused field value, labelled from the widget itself, and returns a constant false
 * so a validation can return the call directly.
 */
#include "registration/recusa_campo.h"

#include "export/dominio_codigos.h"
#include "platform/widgets/dialogs.h"
#include "registration/gravacao.h"
#include "registration/vinculo_campos.h"

#include <QWidget>

bool RecusaCampo(QWidget* campo, const QString& texto, const QString& dica) {
    ui::Dialogs::current().warning(
        msg_registro::Atencao, dominio_codigos::Recusa(VinculoCampos::RotuloDoCampo(campo, nullptr), texto, dica),
        campo->window());
    campo->setFocus();
    return false;
}
