// Main block: the program (application, main window, data module, message loop).
#include "app/programa.h"
#include "platform/dataset/client_dataset.h"

int main(int argc, char* argv[]) {
    // Reports and the export read their rows on another thread and free them on the window's:
    // merged as they are freed, they do not wait in the reading thread's arena to be merged all
    // at once by a later allocation, in the middle of a print.
    ds::mergeBlocksAsFreed();
    return app::ExecutaPrograma(argc, argv);
}
