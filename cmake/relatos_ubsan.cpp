// Built into every program of a sanitizer build: UndefinedBehaviorSanitizer's runtime, apart from
// AddressSanitizer's, does not open the report file its own options name (log_path in
// UBSAN_OPTIONS, set by scripts/sanitizer-run.sh) and prints to the standard error, where the
// report of a program a test starts can be lost. Its report file is set here, through the
// runtime's own entry point.
#include <dlfcn.h>
#include <cstdlib>
#include <string>
namespace {
__attribute__((constructor)) void relatosUbsan() {
    const char* opcoes = std::getenv("UBSAN_OPTIONS");
    if (!opcoes) return;
    const std::string s(opcoes);
    const std::string chave = "log_path=";
    const auto i = s.rfind(chave);
    if (i == std::string::npos || (i > 0 && s[i - 1] != ':')) return;
    const std::string caminho = s.substr(i + chave.size(), s.find(':', i) - i - chave.size());
    void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!ubsan) return;
    using Define = void (*)(const char*);
    if (auto f = reinterpret_cast<Define>(dlsym(ubsan, "__sanitizer_set_report_path"))) f(caminho.c_str());
    dlclose(ubsan);
}
}
