#include "platform/system/fechamento.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace compartilhada {
namespace {

std::mutex ganchoMutex;
GanchoFechamento& gancho() {
    static GanchoFechamento g;
    return g;
}

}  // namespace

void defineGanchoFechamento(GanchoFechamento g) {
    std::lock_guard<std::mutex> l(ganchoMutex);
    gancho() = std::move(g);
}

int fechaGravado(int fd, const QString& nome, bool aoDisco) {
    if (fd < 0) return EBADF;
    int erro = 0;
    while (aoDisco && ::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // A file that cannot be flushed this way (a pipe, some special file systems) is judged by
        // its close alone.
        if (errno != EINVAL && errno != EROFS) erro = errno;
        break;
    }
    // Not retried on EINTR: the handle is gone either way (Linux), and its error was reported.
    if (::close(fd) != 0 && erro == 0 && errno != EINTR) erro = errno;
    GanchoFechamento g;
    {
        std::lock_guard<std::mutex> l(ganchoMutex);
        g = gancho();
    }
    if (g && erro == 0) erro = g(nome);
    return erro;
}

}  // namespace compartilhada
