// A shared library that must never be loaded by the program: loading it writes the file named by
// ORDAX_MARCA_BIBLIOTECA.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void marca() {
    if (const char* arquivo = std::getenv("ORDAX_MARCA_BIBLIOTECA")) {
        if (std::FILE* f = std::fopen(arquivo, "w")) {
            std::fputs("carregada\n", f);
            std::fclose(f);
        }
    }
}

}  // namespace
