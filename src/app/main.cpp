// Main block: the program (application, main window, data module, message loop).
#include "app/programa.h"

int main(int argc, char* argv[]) {
    return app::ExecutaPrograma(argc, argv);
}
