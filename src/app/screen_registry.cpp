/*
 * Maps form class names to factories in one process-wide table and builds screens from it.
 * Registration objects fill the table before main(), and cria() looks up a factory, runs it and
 * styles the result.
 */
#include "screen_registry.h"

#include "controls/ev_xp_style.h"

#include <QWidget>

namespace app {

RegistroTelas& RegistroTelas::instancia() {
    // Built on the first call, so registrations from static objects in other source files work in
    // whatever order those files are initialised.
    static RegistroTelas registro;
    return registro;
}

void RegistroTelas::registra(const QString& classe, FabricaTela fabrica) {
    // A second registration under the same name replaces the first.
    fabricas_[classe] = std::move(fabrica);
}

void RegistroTelas::remove(const QString& classe) {
    fabricas_.erase(classe);
}

bool RegistroTelas::existe(const QString& classe) const {
    return fabricas_.count(classe) > 0;
}

FabricaTela RegistroTelas::fabrica(const QString& classe) const {
    auto it = fabricas_.find(classe);
    return it == fabricas_.end() ? FabricaTela() : it->second;
}

QWidget* RegistroTelas::cria(const QString& classe, QWidget* owner) const {
    auto it = fabricas_.find(classe);
    if (it == fabricas_.end()) return nullptr;
    QWidget* tela = it->second(owner);
    // Every screen carries its styling component, as the main window does.
    if (tela) controls::ColocaEvXPStyle(tela);
    return tela;
}

QStringList RegistroTelas::classes() const {
    QStringList r;
    for (const auto& [classe, fabrica] : fabricas_) r << classe;
    return r;
}

}  // namespace app
