#pragma once

#include "qt_printers.h"

#include <QString>

// Reasons of refused saves, as the boxes tell them after their own message and a blank line.
namespace motivos {

inline const QString AlteradoPorOutro = QStringLiteral(
    "O registro foi alterado ou excluído por outro usuário depois de lido. Leia-o de novo (feche e abra a "
    "tela) e refaça a alteração.");

inline const QString JaExiste = QStringLiteral("Já existe um registro com estes dados (");

inline QString Com(const QString& mensagem, const QString& motivo) {
    return mensagem + QStringLiteral("\n\n") + motivo;
}

}  // namespace motivos
