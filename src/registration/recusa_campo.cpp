#include "registration/recusa_campo.h"

#include "platform/dataset/dataset_error.h"
#include "platform/widgets/dialogs.h"
#include "registration/gravacao.h"
#include "registration/vinculo_campos.h"

#include <QWidget>

bool RecusaCampo(QWidget* campo, const QString& texto, const QString& dica) {
    ds::DatasetError recusa(ds::DatasetError::Kind::Other, QString());
    recusa.setFieldProblem(QString(), texto, dica);
    ui::Dialogs::current().warning(msg_registro::Atencao,
                                   recusa.problemMessage(VinculoCampos::RotuloDoCampo(campo, nullptr)),
                                   campo->window());
    campo->setFocus();
    return false;
}
