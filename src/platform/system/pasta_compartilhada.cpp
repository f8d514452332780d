#include "platform/system/pasta_compartilhada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace compartilhada {
namespace {

constexpr int kCriaExclusivo = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kLeitura = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
// A held folder needs no permission to read it: its entries are listed through a handle of their own.
constexpr int kPasta = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kListagem = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::mutex ganchoMutex;
GanchoCriacao& gancho() {
    static GanchoCriacao g;
    return g;
}
Compartilhamento& compartilhamento() {
    static Compartilhamento c;
    return c;
}
Compartilhamento simulado() {
    std::lock_guard<std::mutex> l(ganchoMutex);
    return compartilhamento();
}

// The wait between two tries of a momentary error.
int reintentoMs() {
    const int ms = simulado().reintentoMs;
    return ms > 0 ? ms : kReintentoMs;
}

// The innermost wait of this thread, and how many reintenta steps it is running.
thread_local EsperaReintento* esperaAtual = nullptr;
thread_local int passosEmCurso = 0;

// Whether an exclusive rename's errno says the file system has none (NFS, SMB answer EINVAL).
bool semRenomeacaoExclusiva(int erro) {
    return erro == EINVAL || erro == ENOSYS || erro == EOPNOTSUPP;
}

// Renames `de` to `para` of `pasta` only where nothing stands: 0 or errno (EEXIST, or EINVAL where
// the file system has no such rename).
int renomeiaExclusivo(int pasta, const char* de, const char* para) {
    if (simulado().semRenomeacaoExclusiva) return EINVAL;
    return ::renameat2(pasta, de, pasta, para, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// Every look-up by name of the helpers passes here (the test hook first): 0 with the status in `st`,
// ENOENT (ENOTDIR: a folder of a path is gone) or the errno that lasted through the tries.
int consulta(int pasta, const char* nome, struct stat& st) {
    const int e = reintenta([&] {
        if (const Compartilhamento c = simulado(); c.falhaConsulta)
            if (const int falha = c.falhaConsulta(pasta, QByteArray(nome))) return falha;
        return ::fstatat(pasta, nome, &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    });
    return e == ENOTDIR ? ENOENT : e;
}

// Every link of a name by the helpers passes here.
int liga(int pasta, const char* de, const char* para) {
    if (simulado().semLinks) return EPERM;
    return ::linkat(pasta, de, pasta, para, 0) == 0 ? 0 : errno;
}

// Every removal of a name by the helpers passes here.
int removeNome(int pasta, const char* nome, int flags = 0) {
    const Compartilhamento c = simulado();
    if (c.aoRemover) c.aoRemover(pasta, QByteArray(nome));
    if (c.remocaoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.remocaoMs));
    return ::unlinkat(pasta, nome, flags) == 0 ? 0 : errno;
}

// The files this process is writing under a temporary name or has set aside to judge.
std::mutex propriosMutex;
std::set<std::pair<dev_t, ino_t>>& proprios() {
    static auto* s = new std::set<std::pair<dev_t, ino_t>>;
    return *s;
}

// Marks the file `st` describes as this process's own temporary while it lives.
class Proprio {
  public:
    Proprio() = default;
    ~Proprio() {
        if (!marcado_) return;
        std::lock_guard<std::mutex> l(propriosMutex);
        proprios().erase(id_);
    }
    Proprio(const Proprio&) = delete;
    Proprio& operator=(const Proprio&) = delete;
    void marca(const struct stat& st) {
        if (marcado_) return;
        id_ = {st.st_dev, st.st_ino};
        std::lock_guard<std::mutex> l(propriosMutex);
        marcado_ = proprios().insert(id_).second;
    }

  private:
    std::pair<dev_t, ino_t> id_{};
    bool marcado_ = false;
};

// An open by name that a share may answer with a momentary error, tried again as a look-up is (the
// test hook first, as for a look-up).
int abreNome(int pasta, const char* nome, int flags, int& fd) {
    fd = -1;
    return reintenta([&] {
        if (const Compartilhamento c = simulado(); c.falhaConsulta)
            if (const int falha = c.falhaConsulta(pasta, QByteArray(nome))) return falha;
        fd = ::openat(pasta, nome, flags);
        return fd >= 0 ? 0 : errno;
    });
}

// Every exclusive creation of the helpers passes here, the test hook first.
int criaExclusivo(int pasta, const QByteArray& nome, mode_t modo = 0666) {
    GanchoCriacao g;
    {
        std::lock_guard<std::mutex> l(ganchoMutex);
        g = gancho();
    }
    if (g) g(pasta, nome);
    return ::openat(pasta, nome.constData(), kCriaExclusivo, modo);
}

// One name of a folder: never a path, "." or "..".
bool nomeValido(const QByteArray& nome) {
    return !nome.isEmpty() && !nome.contains('/') && nome != "." && nome != ".." && !nome.contains('\0');
}

QByteArray nativo(const QString& nome) {
    return QFile::encodeName(nome);
}

Achado deModo(mode_t modo) {
    if (S_ISLNK(modo)) return Achado::Link;
    if (S_ISREG(modo)) return Achado::Arquivo;
    if (S_ISDIR(modo)) return Achado::Pasta;
    return Achado::Outro;
}

int erroDe(Achado a);

// A regular file with a second name is someone's other file as much as a link's target is.
int erroDe(const struct stat& st) {
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) return EMLINK;
    return erroDe(deModo(st.st_mode));
}

int erroDe(Achado a) {
    switch (a) {
        case Achado::Link:
            return ELOOP;
        case Achado::Pasta:
            return EISDIR;
        case Achado::Outro:
            return EINVAL;
        default:
            return 0;
    }
}

QByteArray nomeAleatorio(const QString& prefixo) {
    return nativo(prefixo) + '-' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
}

// What stands at `nome` as a reason not to write there: 0 for a regular file of that one name or
// nothing; the look-up's errno when it could not be looked at.
int erroNoNome(int pasta, const QByteArray& nome) {
    struct stat st {};
    if (const int e = consulta(pasta, nome.constData(), st)) return e == ENOENT ? 0 : e;
    return erroDe(st);
}

// What stands at `nome` when an exclusive creation found it taken.
int erroDoOcupante(int pasta, const QByteArray& nome) {
    struct stat st {};
    if (const int e = consulta(pasta, nome.constData(), st)) return e == ENOENT ? EEXIST : e;
    const int e = erroDe(st);
    return e ? e : EEXIST;
}

}  // namespace

bool momentaneo(int erro) {
    switch (erro) {
        case 0:
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case ENAMETOOLONG:
        case ELOOP:
        case EINVAL:
        case EBADF:
        case EFAULT:
        case EOVERFLOW:
        case EISDIR:
        case EEXIST:
        case EMLINK:
        case ENXIO:
        case ENODEV:
        case EROFS:
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EXDEV:
        case EOPNOTSUPP:
        case ENOSYS:
            return false;
        default:
            return true;
    }
}

EsperaReintento::EsperaReintento(std::function<bool()> continua)
    : continua_(std::move(continua)), anterior_(esperaAtual) {
    esperaAtual = this;
}

EsperaReintento::~EsperaReintento() {
    esperaAtual = anterior_;
}

int reintenta(const std::function<int()>& passo) {
    const bool dentroDeOutro = passosEmCurso > 0;
    const auto executa = [&passo] {
        struct EmCurso {
            EmCurso() { ++passosEmCurso; }
            ~EmCurso() { --passosEmCurso; }
        } emCurso;
        return passo();
    };
    int e = executa();
    for (int tentativa = 1; tentativa < kTentativas && !dentroDeOutro && momentaneo(e); ++tentativa) {
        // Waited in slices, the thread's wait asked between them.
        using Relogio = std::chrono::steady_clock;
        const Relogio::time_point ate = Relogio::now() + std::chrono::milliseconds(reintentoMs());
        bool segue = true;
        for (Relogio::time_point agora = Relogio::now(); segue && agora < ate; agora = Relogio::now()) {
            std::this_thread::sleep_for(std::min<Relogio::duration>(ate - agora, std::chrono::milliseconds(20)));
            if (EsperaReintento* espera = esperaAtual; espera && espera->continua_) {
                try {
                    segue = espera->continua_();
                } catch (...) {
                    segue = false;
                }
            }
        }
        if (!segue) break;
        e = executa();
    }
    return e;
}

void defineGanchoCriacao(GanchoCriacao g) {
    std::lock_guard<std::mutex> l(ganchoMutex);
    gancho() = std::move(g);
}

void simulaCompartilhamento(Compartilhamento c) {
    std::lock_guard<std::mutex> l(ganchoMutex);
    compartilhamento() = std::move(c);
}

bool temporarioProprio(const struct stat& st) {
    std::lock_guard<std::mutex> l(propriosMutex);
    return proprios().count({st.st_dev, st.st_ino}) > 0;
}

int escreveTudo(int fd, const char* dados, qint64 tamanho, qint64 posicao) {
    qint64 feito = 0;
    while (feito < tamanho) {
        const size_t pedido = size_t(std::min<qint64>(tamanho - feito, SSIZE_MAX));
        const ssize_t n = posicao < 0 ? ::write(fd, dados + feito, pedido)
                                      : ::pwrite(fd, dados + feito, pedido, off_t(posicao + feito));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        feito += n;
    }
    return 0;
}

Pasta::~Pasta() {
    if (fd_ >= 0) ::close(fd_);
}

Pasta::Pasta(Pasta&& outra) noexcept : fd_(std::exchange(outra.fd_, -1)), caminho_(std::move(outra.caminho_)) {}

Pasta& Pasta::operator=(Pasta&& outra) noexcept {
    if (this != &outra) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(outra.fd_, -1);
        caminho_ = std::move(outra.caminho_);
    }
    return *this;
}

int Pasta::abre(const QString& caminho, Pasta& pasta, bool segueLink) {
    pasta = Pasta();
    // Without a trailing "/": that would follow a link in the folder's place.
    const QString limpo = QDir::cleanPath(caminho);
    int fd = -1;
    if (const int e = abreNome(AT_FDCWD, nativo(limpo).constData(), kPasta | (segueLink ? 0 : O_NOFOLLOW), fd)) {
        if (e == ELOOP || e == ENOTDIR) {
            struct stat st {};
            if (::lstat(nativo(limpo).constData(), &st) == 0 && S_ISLNK(st.st_mode) && !segueLink) return ELOOP;
            return ENOTDIR;
        }
        return e;
    }
    pasta.fd_ = fd;
    pasta.caminho_ = limpo;
    return 0;
}

int Pasta::criaSubpasta(const QString& nome, bool* criada) const {
    if (criada) *criada = false;
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    if (::mkdirat(fd_, n.constData(), 0777) == 0) {
        if (criada) *criada = true;
        return 0;
    }
    return errno == EEXIST ? 0 : errno;
}

int Pasta::subpasta(const QString& nome, Pasta& sub, bool cria, bool* criada) const {
    sub = Pasta();
    if (criada) *criada = false;
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    if (cria) {
        if (const int e = criaSubpasta(nome, criada)) return e;
    }
    int fd = -1;
    if (const int e = abreNome(fd_, n.constData(), kPasta | O_NOFOLLOW, fd)) {
        if (e == ELOOP || e == ENOTDIR) {
            int erro = 0;
            switch (achado(nome, nullptr, &erro)) {
                case Achado::Link:
                    return ELOOP;
                case Achado::Nada:
                    return ENOENT;
                case Achado::Erro:
                    return erro;
                default:
                    return ENOTDIR;
            }
        }
        return e;
    }
    sub.fd_ = fd;
    sub.caminho_ = caminhoDe(nome);
    return 0;
}

int Pasta::duplica(Pasta& copia) const {
    copia = Pasta();
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    copia.fd_ = fd;
    copia.caminho_ = caminho_;
    return 0;
}

bool mesmoObjeto(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Pasta::mesma(const Pasta& outra) const {
    struct stat a {};
    struct stat b {};
    return aberta() && outra.aberta() && ::fstat(fd_, &a) == 0 && ::fstat(outra.fd_, &b) == 0 &&
           mesmoObjeto(a, b);
}

bool Pasta::nomeDe(const QString& nome, const Pasta& sub, int* erro) const {
    if (erro) *erro = 0;
    struct stat a {};
    struct stat b {};
    if (!aberta() || !sub.aberta()) return false;
    const Achado achou = achado(nome, &a, erro);
    return achou == Achado::Pasta && ::fstat(sub.fd_, &b) == 0 && mesmoObjeto(a, b);
}

QString Pasta::caminhoDe(const QString& nome) const {
    return caminho_.endsWith(u'/') ? caminho_ + nome : caminho_ + u'/' + nome;
}

Achado Pasta::achado(const QString& nome, struct stat* st, int* erro) const {
    if (erro) *erro = 0;
    struct stat s {};
    if (const int e = consulta(fd_, nativo(nome).constData(), s)) {
        if (e == ENOENT) return Achado::Nada;
        if (erro) *erro = e;
        return Achado::Erro;
    }
    if (st) *st = s;
    return deModo(s.st_mode);
}

int Pasta::remove(const QString& nome) const {
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    struct stat st {};
    if (const int e = consulta(fd_, n.constData(), st)) return e == ENOENT ? 0 : e;
    if (const int e = erroDe(st)) return e;
    const int e = removeNome(fd_, n.constData());
    return e == ENOENT ? 0 : e;
}

int Pasta::removePasta(const QString& nome) const {
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    int erro = 0;
    const Achado achou = achado(nome, nullptr, &erro);
    if (achou == Achado::Erro) return erro;
    if (achou != Achado::Pasta) return ENOTDIR;
    return removeNome(fd_, n.constData(), AT_REMOVEDIR);
}

int Pasta::cria(const QString& nome, int& fd) const {
    fd = -1;
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    if (const int e = remove(nome)) return e;
    fd = criaExclusivo(fd_, n);
    if (fd >= 0) return 0;
    const int e = errno;
    return e == EEXIST ? erroDoOcupante(fd_, n) : e;
}

int Pasta::criaTemporario(const QString& prefixo, QString& nome, int& fd) const {
    fd = -1;
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        const QByteArray n = nomeAleatorio(prefixo);
        fd = criaExclusivo(fd_, n);
        if (fd >= 0) {
            nome = QFile::decodeName(n);
            return 0;
        }
        if (errno != EEXIST && errno != ELOOP) return errno;
    }
    return EEXIST;
}

namespace {

// A whole file under a temporary name of a folder, flushed to the disk, this process's own until it
// is renamed into place; removed when it is not, only while its name still holds it (removeSe).
class NovoArquivo {
  public:
    explicit NovoArquivo(const Pasta& pasta) : pasta_(pasta) {}
    ~NovoArquivo() {
        if (nome_.isEmpty()) return;
        pasta_.removeSe(QFile::decodeName(nome_), [this](int, const struct stat& st) { return mesmoObjeto(st, id_); });
    }
    NovoArquivo(const NovoArquivo&) = delete;
    NovoArquivo& operator=(const NovoArquivo&) = delete;

    // Writes `dados` under a new name for `nome`.
    int escreve(const QString& nome, const QByteArray& dados) {
        QString t;
        int fd = -1;
        if (const int e = pasta_.criaTemporario(QLatin1String(kPrefixoNovo) + nome, t, fd)) return e;
        nome_ = nativo(t);
        int e = ::fstat(fd, &id_) != 0 ? errno : 0;
        if (e == 0) proprio_.marca(id_);
        if (e == 0) e = escreveTudo(fd, dados.constData(), dados.size());
        if (const Compartilhamento c = simulado(); e == 0 && c.aoDescarregar)
            c.aoDescarregar(pasta_.fd(), nome_);
        if (e == 0 && ::fsync(fd) != 0) e = errno;
        if (::close(fd) != 0 && e == 0) e = errno;
        return e;
    }
    // Renamed over `nome`, or (`exclusivo`) put there only where nothing stands.
    int poe(const QByteArray& nome, bool exclusivo) {
        // Another file renamed over the temporary meanwhile is not put in place (nor removed).
        struct stat st {};
        if (const int e = consulta(pasta_.fd(), nome_.constData(), st)) return e == ENOENT ? perdido() : e;
        if (!mesmoObjeto(st, id_)) return ESTALE;
        int e = 0;
        if (exclusivo)
            e = renomeiaExclusivo(pasta_.fd(), nome_.constData(), nome.constData());
        else if (::renameat(pasta_.fd(), nome_.constData(), pasta_.fd(), nome.constData()) != 0)
            e = errno;
        if (exclusivo && semRenomeacaoExclusiva(e)) {
            // A file system without the exclusive rename: a hard link is made only where no name is, and
            // the file has both names until the temporary one is removed.
            e = liga(pasta_.fd(), nome_.constData(), nome.constData());
            // A temporary name left behind is only a second name of the file put in place.
            if (e == 0) removeNome(pasta_.fd(), nome_.constData());
            // Neither: nothing can be put in place only where nothing stands (a link refused by a file
            // system without links says EPERM, not that the folder may not be written).
            if (e == EPERM || e == EOPNOTSUPP || e == ENOSYS) e = EOPNOTSUPP;
        }
        if (e == 0) nome_.clear();
        return e == ENOENT ? perdido() : e;
    }

  private:
    // ENOENT on the temporary: the folder is gone, or only the file (someone removed it).
    int perdido() const {
        struct stat st {};
        return ::fstat(pasta_.fd(), &st) == 0 && st.st_nlink > 0 ? ESTALE : ENOENT;
    }

    const Pasta& pasta_;
    QByteArray nome_;
    struct stat id_ {};
    Proprio proprio_;
};

}  // namespace

int Pasta::grava(const QString& nome, const QByteArray& dados) const {
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    if (const int e = erroNoNome(fd_, n)) return e;
    NovoArquivo novo(*this);
    if (const int e = novo.escreve(nome, dados)) return e;
    // Looked at again right before the rename, which replaces what stands at the name, never
    // writing into what a link points to.
    if (const int e = erroNoNome(fd_, n)) return e;
    return novo.poe(n, false);
}

int Pasta::substitui(const QString& nome, const QByteArray& dados) const {
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    NovoArquivo novo(*this);
    if (const int e = novo.escreve(nome, dados)) return e;
    return novo.poe(n, false);
}

int Pasta::publica(const QString& nome, const QByteArray& dados) const {
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    NovoArquivo novo(*this);
    if (const int e = novo.escreve(nome, dados)) return e;
    return novo.poe(n, true);
}

int Pasta::renomeia(const QString& de, const QString& para) const {
    const QByteArray a = nativo(de), b = nativo(para);
    if (!nomeValido(a) || !nomeValido(b)) return EINVAL;
    return ::renameat(fd_, a.constData(), fd_, b.constData()) == 0 ? 0 : errno;
}

namespace {

// Renames `de` of `pasta` to a new name beginning with `prefixo`, taking nothing of anyone's: 0
// with the name in `novo`, or the rename's errno.
int renomeiaParaNovo(int pasta, const QByteArray& de, const QString& prefixo, QByteArray& novo) {
    int e = EEXIST;
    for (int tentativa = 0; tentativa < 16 && e == EEXIST; ++tentativa) {
        novo = nomeAleatorio(prefixo);
        e = renomeiaExclusivo(pasta, de.constData(), novo.constData());
        // Without the exclusive rename: the random name is new, a plain rename takes nothing.
        if (semRenomeacaoExclusiva(e))
            e = ::renameat(pasta, de.constData(), pasta, novo.constData()) == 0 ? 0 : errno;
    }
    return e;
}

// Whether `nome` of `pasta` is still the object `st` describes: 0, ESTALE (something else, or nothing)
// or the look-up's errno.
int aindaNoNome(int pasta, const QByteArray& nome, const struct stat& st) {
    struct stat agora {};
    if (const int e = consulta(pasta, nome.constData(), agora)) return e == ENOENT ? ESTALE : e;
    return mesmoObjeto(agora, st) ? 0 : ESTALE;
}

// The regular file held by the handle `objeto` (O_PATH) opened for reading, as abreArquivo opens one:
// that very file, or -1.
int abreObjeto(int pasta, const QByteArray& nome, int objeto, const struct stat& st) {
    int fd =
        ::open(QByteArray("/proc/self/fd/" + QByteArray::number(objeto)).constData(), kLeitura & ~O_NOFOLLOW);
    if (fd < 0) fd = ::openat(pasta, nome.constData(), kLeitura);
    struct stat aberto {};
    if (fd >= 0 && (::fstat(fd, &aberto) != 0 || !mesmoObjeto(aberto, st))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace

int Pasta::removeSe(const QString& nome, const std::function<bool(int fd, const struct stat& st)>& confere) const {
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    QByteArray aparte;
    if (const int e = renomeiaParaNovo(fd_, n, QLatin1String(kPrefixoAparte) + nome, aparte)) return e;
    // The object set aside, whatever it is (a link not followed, a device not opened): what is
    // judged is what this handle holds, and only that is removed.
    struct stat st {};
    bool passa = false;
    // This process's own while it is judged here: no leftover of anyone's.
    Proprio proprio;
    int objeto = -1;
    const int erroObjeto = abreNome(fd_, aparte.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC, objeto);
    if (objeto >= 0) {
        if (::fstat(objeto, &st) == 0) {
            proprio.marca(st);
            const int fd = S_ISREG(st.st_mode) ? abreObjeto(fd_, aparte, objeto, st) : -1;
            passa = confere(fd, st);
            if (fd >= 0) ::close(fd);
        }
        ::close(objeto);
    }
    // What could not be looked at is put back as what did not pass is, told by its errno.
    const int ainda = passa                                         ? aindaNoNome(fd_, aparte, st)
                      : erroObjeto != 0 && erroObjeto != ENOENT ? erroObjeto
                                                                : ESTALE;
    if (ainda == 0) return removeNome(fd_, aparte.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    // Never removed: put back where nothing stands (by a hard link where there is no exclusive
    // rename: it has both names until the one aside is removed); what took the name meanwhile is newer
    // and stays, and what was set aside is left under a name that says so.
    int e = renomeiaExclusivo(fd_, aparte.constData(), n.constData());
    if (semRenomeacaoExclusiva(e) && !S_ISDIR(st.st_mode) && liga(fd_, aparte.constData(), n.constData()) == 0) {
        removeNome(fd_, aparte.constData());
        e = 0;
    }
    QByteArray mantido;
    if (e != 0) renomeiaParaNovo(fd_, aparte, QLatin1String(kPrefixoMantido) + nome, mantido);
    return ainda;
}

int Pasta::abreArquivo(const QString& nome, int& fd, struct stat* st, bool qualquerNome) const {
    fd = -1;
    const QByteArray n = nativo(nome);
    if (!nomeValido(n)) return EINVAL;
    if (const int e = abreNome(fd_, n.constData(), kLeitura, fd)) return e;
    struct stat s {};
    int e = ::fstat(fd, &s) != 0 ? errno : erroDe(s);
    if (e == EMLINK && qualquerNome) e = 0;
    if (e != 0) {
        ::close(fd);
        fd = -1;
        return e;
    }
    if (st) *st = s;
    return 0;
}

int leAberto(int fd, const struct stat& st, qint64 limite, QByteArray& dados) {
    dados.clear();
    if (st.st_size > limite) return EFBIG;
    // Up to one byte past the limit: a file that grew since fstat is still told as too large.
    QByteArray lido;
    lido.resize(qsizetype(std::min<qint64>(st.st_size, limite) + 1));
    qint64 lidos = 0;
    int erro = 0;
    for (;;) {
        if (lidos == lido.size()) {
            if (lidos > limite) break;
            lido.resize(qsizetype(std::min<qint64>(lidos * 2, limite + 1)));
        }
        const ssize_t n = ::read(fd, lido.data() + lidos, size_t(lido.size() - lidos));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            erro = errno;
            break;
        }
        if (n == 0) break;
        lidos += n;
    }
    if (erro == 0 && lidos > limite) erro = EFBIG;
    if (erro != 0) return erro;
    lido.resize(qsizetype(lidos));
    dados = std::move(lido);
    return 0;
}

int Pasta::le(const QString& nome, qint64 limite, QByteArray& dados, struct stat* st) const {
    dados.clear();
    int fd = -1;
    struct stat s {};
    if (const int erro = abreArquivo(nome, fd, &s)) return erro;
    const int erro = leAberto(fd, s, limite, dados);
    ::close(fd);
    if (st) *st = s;
    return erro;
}

QString Pasta::localiza(const QString& nome) const {
    // What cannot be looked at is not taken for nothing: the caller's next step tells why.
    if (achado(nome) != Achado::Nada) return nome;
    std::vector<Item> itens;
    lista(itens);
    for (const Item& i : itens)
        if (!i.nome.isEmpty() && i.nome.compare(nome, Qt::CaseInsensitive) == 0) return i.nome;
    return QString();
}

int Pasta::lista(std::vector<Item>& itens) const {
    itens.clear();
    // A handle of its own for the walk: this one stays where it is.
    int fd = -1;
    if (const int e = abreNome(fd_, ".", kListagem, fd)) return e;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int erro = errno;
        ::close(fd);
        return erro;
    }
    int erro = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            erro = errno;
            break;
        }
        const QByteArray bruto(e->d_name);
        if (bruto == "." || bruto == "..") continue;
        Item item{bruto, QString(), Achado::Outro};
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString nome = utf8.decode(bruto);
        if (!utf8.hasError()) item.nome = nome;
        struct stat st {};
        // Gone since it was listed: left out. What could not be looked at is listed as such.
        const int erroItem = consulta(fd_, e->d_name, st);
        if (erroItem == ENOENT) continue;
        item.tipo = erroItem == 0 ? deModo(st.st_mode) : Achado::Erro;
        item.erro = erroItem;
        itens.push_back(std::move(item));
    }
    ::closedir(d);
    return erro;
}

// ---- path-based conveniences

namespace {

// The folder of `arquivo` held, with the file's own name: ENOTDIR when the folder is a link.
int pastaDe(const QString& arquivo, Pasta& pasta, QString& nome) {
    const QFileInfo info(QDir::cleanPath(arquivo));
    nome = info.fileName();
    const int e = Pasta::abre(info.absolutePath(), pasta);
    return e == ELOOP ? ENOTDIR : e;
}

}  // namespace

Achado achado(const QString& caminho, int* erro) {
    if (erro) *erro = 0;
    struct stat st {};
    if (const int e = consulta(AT_FDCWD, nativo(QDir::cleanPath(caminho)).constData(), st)) {
        if (e == ENOENT) return Achado::Nada;
        if (erro) *erro = e;
        return Achado::Erro;
    }
    return deModo(st.st_mode);
}

int confirmaPasta(const QString& pasta) {
    Pasta p;
    const int e = Pasta::abre(pasta, p);
    return e;
}

int remove(const QString& arquivo) {
    Pasta p;
    QString nome;
    if (const int e = pastaDe(arquivo, p, nome)) return e == ENOENT ? 0 : e;
    return p.remove(nome);
}

int cria(const QString& arquivo, int& fd) {
    fd = -1;
    Pasta p;
    QString nome;
    if (const int e = pastaDe(arquivo, p, nome)) return e;
    return p.cria(nome, fd);
}

int grava(const QString& arquivo, const QByteArray& dados) {
    Pasta p;
    QString nome;
    if (const int e = pastaDe(arquivo, p, nome)) return e;
    return p.grava(nome, dados);
}

int substitui(const QString& arquivo, const QByteArray& dados) {
    Pasta p;
    QString nome;
    if (const int e = pastaDe(arquivo, p, nome)) return e;
    return p.substitui(nome, dados);
}

int abreArquivo(const QString& arquivo, int& fd) {
    fd = -1;
    Pasta p;
    QString nome;
    if (const int e = pastaDe(arquivo, p, nome)) return e;
    return p.abreArquivo(nome, fd);
}

int le(const QString& arquivo, qint64 limite, QByteArray& dados) {
    dados.clear();
    Pasta p;
    QString nome;
    if (const int erro = pastaDe(arquivo, p, nome)) return erro;
    return p.le(nome, limite, dados);
}

namespace {

// The helpers' own results (what stands at a name) and the system's errors, in the user's words:
// what reads and writes alike say of them; empty where a read and a write word it apart.
QString comum(int erro) {
    switch (erro) {
        case ELOOP:
            return QStringLiteral(
                "no lugar do arquivo há um link simbólico (atalho), e nada é gravado, lido ou apagado "
                "através de um link: apague o link e gere os arquivos novamente");
        case EINVAL:
            return QStringLiteral(
                "no lugar do arquivo há algo que não é um arquivo comum (um dispositivo, um pipe ou um "
                "socket)");
        case EISDIR:
            return QStringLiteral("existe uma pasta com o nome do arquivo");
        case EEXIST:
            return QStringLiteral(
                "outro programa ou outra estação criou um arquivo com esse nome enquanto este era gravado");
        case ESTALE:
            return QStringLiteral(
                "o arquivo foi apagado ou trocado por outro programa ou outra estação enquanto era usado");
        case ENOSPC:
            return QStringLiteral("não há espaço livre no disco");
        case EDQUOT:
            return QStringLiteral("a cota de disco do usuário se esgotou");
        case EROFS:
            return QStringLiteral("o disco só permite leitura");
        case ENOTDIR:
            return QStringLiteral("a pasta do arquivo é um link simbólico (atalho) ou não é uma pasta");
        case ENAMETOOLONG:
            return QStringLiteral("o nome do arquivo é longo demais");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("há arquivos abertos demais no sistema");
        case ENOMEM:
            return QStringLiteral("não há memória suficiente");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("o arquivo está em uso por outro programa");
        case EINTR:
            return QStringLiteral("a operação foi interrompida antes de terminar");
        case ETIMEDOUT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
        case ECONNRESET:
        case ECONNABORTED:
        case ENOLINK:
            return QStringLiteral("a rede ou o servidor da pasta compartilhada não respondeu");
        default:
            return QStringLiteral("erro %1 do sistema").arg(erro);
    }
}

}  // namespace

QString motivoLeitura(int erro, qint64 limite, bool pasta) {
    constexpr qint64 kMB = 1024 * 1024;
    switch (erro) {
        case EMLINK:
            return QStringLiteral(
                "o arquivo tem mais de um nome, é um link físico para outro arquivo, e nada é lido ou "
                "gravado através dele");
        case ENOENT:
            return pasta ? QStringLiteral("a pasta não existe mais") : QStringLiteral("o arquivo não existe");
        case EFBIG:
            return QStringLiteral("o arquivo tem mais de %1, mais do que um arquivo desse tipo pode ter")
                .arg(limite >= kMB ? QStringLiteral("%1 MB").arg(limite / kMB)
                                   : QStringLiteral("%1 bytes").arg(limite));
        case EACCES:
        case EPERM:
            return pasta ? QStringLiteral("sem permissão de leitura da pasta")
                         : QStringLiteral("sem permissão de leitura do arquivo");
        case EIO:
            return QStringLiteral("erro de leitura no disco ou na rede");
        default:
            return comum(erro);
    }
}

QString motivoGravacao(int erro) {
    switch (erro) {
        case EMLINK:
            return QStringLiteral(
                "o arquivo tem mais de um nome, é um link físico para outro arquivo, e nada é gravado, lido "
                "ou apagado através dele: apague-o e gere os arquivos novamente");
        case ENOENT:
            return QStringLiteral("a pasta não existe mais");
        case EACCES:
        case EPERM:
            return QStringLiteral("sem permissão de gravação na pasta");
        case EFBIG:
            return QStringLiteral("o arquivo passou do tamanho que o disco aceita");
        case EIO:
            return QStringLiteral("erro de leitura ou gravação no disco");
        default:
            return comum(erro);
    }
}

}  // namespace compartilhada
