#include "sinais_encerramento.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {
namespace {

const int kSinais[] = {SIGTERM, SIGINT, SIGHUP};
int gPar[2] = {-1, -1};

void aoSinal(int sinal) {
    const int salvo = errno;
    const unsigned char n = static_cast<unsigned char>(sinal);
    [[maybe_unused]] const ssize_t r = ::write(gPar[0], &n, 1);
    errno = salvo;
}

bool ignorado(int sinal) {
    struct sigaction atual {};
    return ::sigaction(sinal, nullptr, &atual) == 0 && atual.sa_handler == SIG_IGN;
}

}  // namespace

SinaisEncerramento::SinaisEncerramento(QObject* parent) : QObject(parent) {
    if (gPar[0] >= 0) throw std::logic_error("SinaisEncerramento: uma instância por programa");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPar) != 0)
        throw std::runtime_error("SinaisEncerramento: socketpair falhou");
    // A burst of signals never blocks the handler.
    ::fcntl(gPar[0], F_SETFL, ::fcntl(gPar[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(gPar[1], F_SETFL, ::fcntl(gPar[1], F_GETFL) | O_NONBLOCK);
    for (int i = 0; i < 3; ++i) ignorados_[i] = kSinais[i] != SIGTERM && ignorado(kSinais[i]);
    notificador_ = new QSocketNotifier(gPar[1], QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, &SinaisEncerramento::le);
    instala();
}

SinaisEncerramento::~SinaisEncerramento() {
    struct sigaction padrao {};
    padrao.sa_handler = SIG_DFL;
    for (int i = 0; i < 3; ++i)
        if (!ignorados_[i]) ::sigaction(kSinais[i], &padrao, nullptr);
    delete notificador_;
    ::close(gPar[0]);
    ::close(gPar[1]);
    gPar[0] = gPar[1] = -1;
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
