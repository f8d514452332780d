#include "app/ordax_application.h"

#include <gtest/gtest.h>

// The program's own application object, so exceptions of event handlers reach the handler as
// they do in the program. Without a display the off-screen platform is used.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ORDAX_TELA_TESTE
    // The off-screen platform with the smallest screen the program serves.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORDAX_TELA_TESTE);
#endif
    OrdaxApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
