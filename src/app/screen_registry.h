#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QWidget;

namespace app {

// Creates one screen. `owner` is the main window for screens it owns, nullptr for screens
// created into the application (modal, global) and for MDI children, which the main window
// re-parents into its MDI area.
using FabricaTela = std::function<QWidget*(QWidget* owner)>;

// Screens that the main window can open, by form class name ("TFrmGeraOrdax"). A screen that is
// not registered leaves its button disabled. Each screen registers itself from its own source file:
//
//     #include "app/screen_registry.h"
//     ORDAX_REGISTRA_TELA(TFrmGeraOrdax, [](QWidget* owner) { return new TFrmGeraOrdax(owner); })
//
// and its library is linked whole into the program (src/app/CMakeLists.txt does so for the
// screen folders), so the registration runs before main(). Tests call registra() directly.
class RegistroTelas {
  public:
    static RegistroTelas& instancia();

    void registra(const QString& classe, FabricaTela fabrica);
    void remove(const QString& classe);
    bool existe(const QString& classe) const;
    // The factory registered under the class; empty when there is none.
    FabricaTela fabrica(const QString& classe) const;
    // nullptr when the screen is not registered.
    QWidget* cria(const QString& classe, QWidget* owner) const;
    QStringList classes() const;

  private:
    std::map<QString, FabricaTela> fabricas_;
};

struct RegistradorTela {
    RegistradorTela(const char* classe, FabricaTela fabrica) {
        RegistroTelas::instancia().registra(QString::fromLatin1(classe), std::move(fabrica));
    }
};

}  // namespace app

#define ORDAX_REGISTRA_TELA(Classe, fabrica) \
    static const ::app::RegistradorTela ordax_registro_##Classe{#Classe, fabrica};
