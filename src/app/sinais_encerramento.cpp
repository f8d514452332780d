/*
 * Turns termination signals into a Qt signal on the user-interface thread and enforces a deadline
 * on the shutdown that follows. The handler writes each signal number to two socket pairs: one
 * wakes the notifier, which leads to le() and pedido(), the other wakes the thread running
 * vigia(). The descriptors are globals because a signal handler receives no object. The destructor
 * sends a 0 byte to the watching thread to call the deadline off.
 */
#include "sinais_encerramento.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {
namespace {

// The order matches the indexes of ignorados_.
const int kSinais[] = {SIGTERM, SIGINT, SIGHUP};
int gPar[2] = {-1, -1};    // to the user-interface thread
int gVigia[2] = {-1, -1};  // to the watching thread; a 0 tells it the program ends by itself

void aoSinal(int sinal) {
    // write() may change errno, and the interrupted code may be about to read it, so it is put
    // back before returning.
    const int salvo = errno;
    const unsigned char n = static_cast<unsigned char>(sinal);
    [[maybe_unused]] ssize_t r = ::write(gPar[0], &n, 1);
    r = ::write(gVigia[0], &n, 1);
    errno = salvo;
}

// The next byte from the watching pipe, waiting up to `ms` (-1: with no limit); -1 when none came.
int proximo(int ms) {
    pollfd p{gVigia[1], POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        // A signal can interrupt poll() even with SA_RESTART set, so the wait starts again.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        unsigned char n = 0;
        const ssize_t lido = ::read(gVigia[1], &n, 1);
        if (lido == 1) return n;
        if (lido < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return 0;  // closed
    }
}

bool ignorado(int sinal) {
    struct sigaction atual {};
    return ::sigaction(sinal, nullptr, &atual) == 0 && atual.sa_handler == SIG_IGN;
}

}  // namespace

SinaisEncerramento::SinaisEncerramento(QObject* parent) : QObject(parent) {
    // gPar[0] is -1 only while no instance holds the descriptors; the destructor sets it back, so
    // a later instance can be created.
    if (gPar[0] >= 0) throw std::logic_error("SinaisEncerramento: uma instância por programa");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPar) != 0)
        throw std::runtime_error("SinaisEncerramento: socketpair falhou");
    // A burst of signals never blocks the handler.
    ::fcntl(gPar[0], F_SETFL, ::fcntl(gPar[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(gPar[1], F_SETFL, ::fcntl(gPar[1], F_GETFL) | O_NONBLOCK);
    // Read before instala() replaces the dispositions. SIGTERM is handled even if it was ignored
    // at start.
    for (int i = 0; i < 3; ++i) ignorados_[i] = kSinais[i] != SIGTERM && ignorado(kSinais[i]);
    notificador_ = new QSocketNotifier(gPar[1], QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, &SinaisEncerramento::le);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gVigia) != 0)
        throw std::runtime_error("SinaisEncerramento: socketpair falhou");
    ::fcntl(gVigia[0], F_SETFL, ::fcntl(gVigia[0], F_GETFL) | O_NONBLOCK);
    vigia_ = std::thread(&SinaisEncerramento::vigia);
    instala();
}

void SinaisEncerramento::vigia() {
    if (proximo(-1) <= 0) return;
    // A request came: the program has kPrazoMs to end by itself; further requests change nothing.
    QElapsedTimer desde;
    desde.start();
    for (;;) {
        // The time left is counted from the first request. With a second signal after 1000 ms, the
        // next wait is 2000 ms, not a fresh 3000.
        const qint64 resta = kPrazoMs - desde.elapsed();
        if (resta <= 0) {
            static const char aviso[] = "ORDAX: encerrado sem aguardar o fim da tarefa em andamento.\n";
            [[maybe_unused]] const ssize_t r = ::write(STDERR_FILENO, aviso, sizeof aviso - 1);
            ::_exit(0);
        }
        // Only 0, the end byte or a closed pair, cancels the deadline. A timeout (-1) or another
        // signal number goes round the loop again.
        if (proximo(int(resta)) == 0) return;
    }
}

SinaisEncerramento::~SinaisEncerramento() {
    // The handlers go first, so that none writes to a descriptor closed below. The 0 byte then
    // wakes the watching thread, and join() must finish before its descriptor is closed.
    struct sigaction padrao {};
    padrao.sa_handler = SIG_DFL;
    for (int i = 0; i < 3; ++i)
        if (!ignorados_[i]) ::sigaction(kSinais[i], &padrao, nullptr);
    const unsigned char fim = 0;
    [[maybe_unused]] const ssize_t r = ::write(gVigia[0], &fim, 1);
    vigia_.join();
    delete notificador_;
    for (int* par : {gPar, gVigia}) {
        ::close(par[0]);
        ::close(par[1]);
        par[0] = par[1] = -1;
    }
}

void SinaisEncerramento::instala() {
    struct sigaction acao {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        if (!ignorados_[i]) ::sigaction(kSinais[i], &acao, nullptr);
}

void SinaisEncerramento::le() {
    unsigned char n = 0;
    while (::read(gPar[1], &n, 1) == 1) emit pedido(int(n));
}

}  // namespace app
