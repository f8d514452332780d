/*
 * Sets a flag on the first show that is not spontaneous.
 */
#include "primeira_exibicao.h"

#include <QShowEvent>

bool PrimeiraExibicao::primeira(const QShowEvent* event) {
    if (feita_ || event->spontaneous()) return false;
    feita_ = true;
    return true;
}
