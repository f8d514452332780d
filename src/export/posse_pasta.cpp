#include "posse_pasta.h"

#include "export/gera_ordax.h"
#include "platform/system/fechamento.h"
#include "platform/system/pasta_compartilhada.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kFormatoData = QStringLiteral("dd/MM/yyyy HH:mm:ss");
// A renewal that failed is tried again sooner, as the folder layer tries a step again.
constexpr qint64 kReintentoMs = compartilhada::kReintentoMs;
// How long a hold put in place of a stale one is watched before it is taken for this run's.
constexpr int kAssentamentoMs = 300;
constexpr qsizetype kNomeMaximo = 64;

std::atomic<int> periodoRenovacaoMs{0};
std::atomic<qint64> relogioAdiantadoMs{0};
std::atomic<qint64> relogioParedeMs{0};
std::atomic<int> falhasLeitura{0};
std::atomic<int> erroSimulado{EIO};
std::atomic<qint64> abandonoSimuladoMs{0};

// How long a hold others write must stay unchanged to be judged stale.
qint64 abandonoMs() {
    const qint64 ms = abandonoSimuladoMs.load();
    return ms > 0 ? ms : PossePasta::kAbandonoMs;
}

std::mutex entreLeiturasMutex;
std::function<void()>& entreLeituras() {
    static std::function<void()> gancho;
    return gancho;
}

// The wall clock the holds are stamped by (shown to users; never judged).
QDateTime agoraParede() {
    return QDateTime::currentDateTimeUtc().addMSecs(relogioParedeMs.load());
}

// This machine's monotonic clock, in milliseconds.
qint64 relogio() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           relogioAdiantadoMs.load();
}

// What this process saw of a hold file that others write: since when,
// by this machine's monotonic clock, it has been the same. Process-wide, so that a later run
// (another "Confirmar") continues what an earlier one saw. Never destroyed: a renewal thread may
// still run while the program ends.
struct Observacao {
    QByteArray assinatura;
    qint64 desde = 0;
};
std::mutex& observacoesMutex() {
    static auto* m = new std::mutex;
    return *m;
}
QHash<QString, Observacao>& observacoes() {
    static auto* t = new QHash<QString, Observacao>;
    return *t;
}
// How long `arquivo` has been `assinatura` as seen by this process (0 when it is new or changed).
qint64 semMudar(const QString& arquivo, const QByteArray& assinatura) {
    std::lock_guard<std::mutex> l(observacoesMutex());
    const qint64 agora = relogio();
    auto it = observacoes().find(arquivo);
    if (it == observacoes().end() || it->assinatura != assinatura) {
        observacoes().insert(arquivo, {assinatura, agora});
        return 0;
    }
    return agora - it->desde;
}
void esquece(const QString& arquivo) {
    std::lock_guard<std::mutex> l(observacoesMutex());
    observacoes().remove(arquivo);
}

QByteArray assinaturaDe(const struct stat& st) {
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)) + ':' +
           QByteArray::number(qulonglong(st.st_mode)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qlonglong(st.st_size));
}

QString usuarioAtual() {
    if (const passwd* p = ::getpwuid(::geteuid()); p && p->pw_name) return QString::fromLocal8Bit(p->pw_name);
    return qEnvironmentVariable("USER");
}

// The first line of a small file of the system, trimmed; empty when it cannot be read.
QString linhaDoSistema(const char* arquivo) {
    QFile f(QString::fromLatin1(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readLine(256)).trimmed();
}

// The start time of process `pid` (clock ticks since the boot, field 22 of its stat file); 0 when
// it cannot be read (no such process, or a system that does not show it).
qint64 inicioDoProcesso(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray linha = f.read(4096);
    // The name in parentheses may hold spaces and parentheses: the fields follow the last one.
    const qsizetype fecha = linha.lastIndexOf(')');
    if (fecha < 0) return 0;
    // Field 3 (the state) comes first there: field 22 is the 20th.
    const QList<QByteArray> campos = linha.mid(fecha + 2).split(' ');
    return campos.size() < 20 ? 0 : campos.at(19).toLongLong();
}

// Whether process `pid` of this boot is surely gone: no process of that id, or one started at
// another time than `inicio` (its id taken again). A process that cannot be told is not gone.
bool processoEncerrado(qint64 pid, qint64 inicio) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
    const qint64 agora = inicioDoProcesso(pid);
    return inicio > 0 && agora > 0 && agora != inicio;
}

std::mutex identidadeMutex;
std::optional<PossePasta::Identidade>& identidadeSimulada() {
    static std::optional<PossePasta::Identidade> id;
    return id;
}

// Whether `d` was written by a process of this very boot of this machine, in this process id space
// (the boot id is drawn anew at each boot; a system without a machine id has it empty on both sides).
bool destaEstacao(const PossePasta::Dono& d, const PossePasta::Identidade& eu) {
    return !eu.boot.isEmpty() && !eu.espaco.isEmpty() && d.boot == eu.boot && d.maquina == eu.maquina &&
           d.espaco == eu.espaco;
}

// The holds this process has: one of its own that it no longer has (its release was refused by a
// folder made read-only) is abandoned too.
std::mutex registroMutex;
QSet<QString>& registro() {
    static QSet<QString> chaves;
    return chaves;
}
bool chaveDesteProcesso(const QString& chave) {
    std::lock_guard<std::mutex> l(registroMutex);
    return registro().contains(chave);
}
void registra(const QString& chave, bool sim) {
    std::lock_guard<std::mutex> l(registroMutex);
    if (sim)
        registro().insert(chave);
    else
        registro().remove(chave);
}

// The hold file as found: none, a hold as written by a run, something that cannot be one, or a
// file that could not be read (a share that does not answer).
struct Leitura {
    enum Estado { Ausente, Valida, Invalida, Erro } estado = Ausente;
    PossePasta::Dono dono;
    int erro = 0;  // why, for Erro
    // The bytes read (a regular file's) and the identity and time of what stands at the name: what
    // a takeover compares before it removes anything.
    QByteArray assinatura;
    bool pasta = false;  // a folder stands at the name: only the user can remove it
};

Leitura invalida(const QString& arquivo, const QString& motivo) {
    Leitura l;
    l.estado = Leitura::Invalida;
    l.dono.invalida = QStringLiteral("o arquivo de reserva \"%1\" não é válido: %2").arg(arquivo, motivo);
    l.dono.arquivo = arquivo;
    return l;
}
Leitura falhou(const QString& arquivo, int erro) {
    Leitura l;
    l.estado = Leitura::Erro;
    l.erro = erro;
    l.dono.invalida = QStringLiteral("o arquivo de reserva \"%1\" não pôde ser lido: %2")
                          .arg(arquivo, compartilhada::motivoLeitura(erro, PossePasta::kTamanhoMaximo));
    l.dono.arquivo = arquivo;
    l.dono.ilegivel = true;
    return l;
}

// The fields of a hold's text; false when they are not those a run writes.
bool interpreta(const QByteArray& bytes, PossePasta::Dono& d) {
    for (const QByteArray& linha : bytes.split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        if (igual < 0) continue;
        const QByteArray chave = linha.left(igual);
        const QString valor = QString::fromUtf8(linha.mid(igual + 1));
        if (chave == "estacao")
            d.estacao = valor;
        else if (chave == "usuario")
            d.usuario = valor;
        else if (chave == "processo")
            d.processo = valor.toLongLong();
        else if (chave == "desde")
            d.desde = QDateTime::fromString(valor, Qt::ISODateWithMs);
        else if (chave == "renovada")
            d.renovada = QDateTime::fromString(valor, Qt::ISODateWithMs);
        else if (chave == "chave")
            d.chave = valor;
        else if (chave == "boot")
            d.boot = valor;
        else if (chave == "maquina")
            d.maquina = valor;
        else if (chave == "espaco")
            d.espaco = valor;
        else if (chave == "inicio")
            d.inicio = valor.toLongLong();
    }
    return !d.estacao.isEmpty() && !d.chave.isEmpty() && d.processo > 0 && d.renovada.isValid();
}

// What a takeover compares: a regular file's bytes (up to a hold's size, whatever its names) with
// its identity and time; anything else by its identity.
QByteArray assinaturaAberta(int fd, const struct stat& st) {
    QByteArray bytes;
    if (fd >= 0) {
        ::lseek(fd, 0, SEEK_SET);
        compartilhada::leAberto(fd, st, PossePasta::kTamanhoMaximo, bytes);
    }
    return bytes + '\n' + assinaturaDe(st);
}

Leitura leUmaVez(const compartilhada::Pasta& pasta, const QString& arquivo) {
    if (falhasLeitura.load() > 0 && falhasLeitura.fetch_sub(1) > 0) return falhou(arquivo, erroSimulado.load());
    const QString nome = QLatin1String(PossePasta::kArquivo);
    struct stat st {};
    int erroConsulta = 0;
    const compartilhada::Achado achado = pasta.achado(nome, &st, &erroConsulta);
    auto identificada = [&](Leitura l) {
        l.assinatura = assinaturaAberta(-1, st);
        return l;
    };
    switch (achado) {
        // Could not be looked at: unreadable, never absent.
        case compartilhada::Achado::Erro:
            return falhou(arquivo, erroConsulta);
        case compartilhada::Achado::Nada:
            return {};
        case compartilhada::Achado::Link:
            return identificada(invalida(arquivo, QStringLiteral("é um link simbólico")));
        case compartilhada::Achado::Pasta: {
            Leitura l = identificada(invalida(arquivo, QStringLiteral("não é um arquivo comum")));
            l.pasta = true;
            return l;
        }
        case compartilhada::Achado::Outro:
            return identificada(invalida(arquivo, QStringLiteral("não é um arquivo comum")));
        case compartilhada::Achado::Arquivo:
            break;
    }
    int fd = -1;
    // Whatever its names: a share without an exclusive rename publishes a hold by a second name, which
    // it keeps for a round trip to the server (and a snapshot of the share made by links, for good).
    // Its bytes are never shown.
    const int erro = pasta.abreArquivo(nome, fd, &st, true);
    switch (erro) {
        case 0:
            break;
        case ENOENT:
            return {};
        case ELOOP:
            return identificada(invalida(arquivo, QStringLiteral("é um link simbólico")));
        case EINVAL:
        case EISDIR:
            return identificada(invalida(arquivo, QStringLiteral("não é um arquivo comum")));
        default:
            return falhou(arquivo, erro);
    }
    const auto fecha = qScopeGuard([fd] { ::close(fd); });
    QByteArray bytes;
    const int erroLeitura = compartilhada::leAberto(fd, st, PossePasta::kTamanhoMaximo, bytes);
    if (erroLeitura == EFBIG)
        return identificada(invalida(
            arquivo, QStringLiteral("tem %1 bytes, mais do que uma reserva pode ter").arg(qlonglong(st.st_size))));
    if (erroLeitura != 0) return falhou(arquivo, erroLeitura);
    Leitura l;
    l.dono.arquivo = arquivo;
    l.assinatura = bytes + '\n' + assinaturaDe(st);
    if (!interpreta(bytes, l.dono)) {
        // A run writes every field; a second name of a file that is no hold is someone's other file.
        Leitura r =
            invalida(arquivo, st.st_nlink > 1 ? QStringLiteral("tem mais de um nome (é um link físico)")
                                              : QStringLiteral("o seu conteúdo não é o de uma reserva"));
        r.assinatura = l.assinatura;
        return r;
    }
    l.estado = Leitura::Valida;
    return l;
}

// The hold file of `pasta`. Content that cannot be a hold is read once more a moment later: a
// renewal being written in place may be caught halfway, and one still changing is being written.
Leitura leArquivo(const compartilhada::Pasta& pasta, const QString& arquivo) {
    Leitura l = leUmaVez(pasta, arquivo);
    if (l.estado != Leitura::Invalida || l.pasta) return l;
    std::this_thread::sleep_for(100ms);
    std::function<void()> gancho;
    {
        std::lock_guard<std::mutex> trava(entreLeiturasMutex);
        gancho = entreLeituras();
    }
    if (gancho) gancho();
    Leitura outra = leUmaVez(pasta, arquivo);
    if (outra.estado == Leitura::Invalida && outra.assinatura != l.assinatura) {
        outra.dono.gravando = true;
    }
    return outra;
}

// Whether the file opened as `fd` holds the hold `chave`.
bool daChave(int fd, const struct stat& st, const QString& chave) {
    if (fd < 0) return false;
    QByteArray bytes;
    PossePasta::Dono d;
    return compartilhada::leAberto(fd, st, PossePasta::kTamanhoMaximo, bytes) == 0 && interpreta(bytes, d) &&
           d.chave == chave;
}

// Removes the hold file of `pasta` when it is the hold `chave`. Only what was read as that hold is
// taken aside (and removed only while it still holds the key): nothing else is, not even for a
// moment, while its name would be free; what could not be read stays.
void removeSeFor(const compartilhada::Pasta& pasta, const QString& arquivo, const QString& chave) {
    const Leitura l = leUmaVez(pasta, arquivo);
    if (l.estado != Leitura::Valida || l.dono.chave != chave) return;
    pasta.removeSe(QLatin1String(PossePasta::kArquivo),
                   [&chave](int fd, const struct stat& st) { return daChave(fd, st, chave); });
}

// Removes the hold `chave` of this run from wherever another run's taking aside left it: at the
// hold's name, or kept under a hidden name when it could not be put back.
void recolhe(const compartilhada::Pasta& pasta, const QString& chave) {
    removeSeFor(pasta, pasta.caminhoDe(QLatin1String(PossePasta::kArquivo)), chave);
    std::vector<compartilhada::Pasta::Item> itens;
    pasta.lista(itens);
    const QString mantida = QLatin1String(compartilhada::kPrefixoMantido) + QLatin1String(PossePasta::kArquivo);
    for (const compartilhada::Pasta::Item& item : itens)
        if (item.tipo == compartilhada::Achado::Arquivo && item.nome.startsWith(mantida))
            pasta.removeSe(item.nome, [&chave](int fd, const struct stat& st) { return daChave(fd, st, chave); });
}

// Takes aside what was read as `l` at the hold's name, when it is still that: 0, ENOENT (nothing
// there), ESTALE (something else now) or the folder's errno.
int removeLido(const compartilhada::Pasta& pasta, const Leitura& l) {
    return pasta.removeSe(QLatin1String(PossePasta::kArquivo),
                          [&l](int fd, const struct stat& st) { return assinaturaAberta(fd, st) == l.assinatura; });
}

// The helpers' temporaries (a file being written, a name set aside to be judged) that a run which
// ended without removing them left in `pasta`: each is removed once this process has seen it
// unchanged (the same file, size and time) for kAbandonoMs by its own clock, as a hold is judged
// stale; one that changes is still being written. Only a regular file of one name is removed, and
// only while it is what was seen.
void removeSobras(const compartilhada::Pasta& pasta) {
    std::vector<compartilhada::Pasta::Item> itens;
    pasta.lista(itens);
    for (const compartilhada::Pasta::Item& item : itens) {
        if (item.tipo != compartilhada::Achado::Arquivo || item.nome.isEmpty() ||
            !(item.nome.startsWith(QLatin1String(compartilhada::kPrefixoNovo)) ||
              item.nome.startsWith(QLatin1String(compartilhada::kPrefixoAparte))))
            continue;
        struct stat st {};
        if (pasta.achado(item.nome, &st) != compartilhada::Achado::Arquivo || st.st_nlink != 1 ||
            compartilhada::temporarioProprio(st))
            continue;
        const QString arquivo = pasta.caminhoDe(item.nome);
        const QByteArray vista = assinaturaDe(st);
        if (semMudar(arquivo, vista) < abandonoMs()) continue;
        const int removida = pasta.removeSe(item.nome, [&vista](int, const struct stat& agora) {
            return agora.st_nlink == 1 && assinaturaDe(agora) == vista;
        });
        if (removida != ESTALE) esquece(arquivo);
    }
}

// Whether the hold found keeps the folder from this run. What cannot be read keeps it: whether a
// run is behind it cannot be told. Only a hold of this very boot whose process is gone (or this
// process's own that it no longer has) is taken at once; any other is judged by whether it changes
// as this process sees it, never by a clock of the hold.
bool viva(const Leitura& l) {
    if (l.estado == Leitura::Erro) return true;
    // Read twice a moment apart and not the same: something is writing it (a renewal caught
    // halfway), so it keeps the folder as a live hold does.
    if (l.estado == Leitura::Invalida) return l.dono.gravando;
    if (l.estado != Leitura::Valida) return false;
    const PossePasta::Dono& d = l.dono;
    const PossePasta::Identidade eu = PossePasta::identidadeAtual();
    if (destaEstacao(d, eu)) {
        if (d.processo == eu.processo && d.inicio == eu.inicio) return chaveDesteProcesso(d.chave);
        if (processoEncerrado(d.processo, d.inicio)) return false;
    }
    return semMudar(d.arquivo, l.assinatura) < abandonoMs();
}

// A name as shown to the user: without control characters, cut to a readable length.
QString nomeVisivel(const QString& nome) {
    QString r;
    for (const QChar c : nome) {
        const QChar::Category k = c.category();
        if (k == QChar::Other_Control || k == QChar::Other_Format || k == QChar::Separator_Line ||
            k == QChar::Separator_Paragraph)
            continue;
        r += c;
        if (r.size() > kNomeMaximo) break;
    }
    if (r.size() <= kNomeMaximo) return r;
    qsizetype corte = kNomeMaximo - 1;
    if (r.at(corte - 1).isHighSurrogate()) --corte;
    return r.left(corte) + QChar(0x2026);
}

// Renews in place the hold file of `pasta` when it is the hold `chave`, writing `texto`: 0, ESTALE
// when another file stands at the name, or the folder's errno. Only the file opened is written, and
// only after its bytes, read through that same opening, were seen to be this hold's.
int renovaNoLugar(const compartilhada::Pasta& pasta, const QString& chave, const QByteArray& texto) {
    int fd = -1;
    const int erroAbertura = compartilhada::reintenta([&] {
        fd = ::openat(pasta.fd(), PossePasta::kArquivo, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 ? 0 : errno;
    });
    // Gone, or something else there, since it was read: the next read tells what.
    if (erroAbertura == ELOOP || erroAbertura == ENXIO || erroAbertura == EISDIR || erroAbertura == ENOENT)
        return ESTALE;
    if (erroAbertura != 0) return erroAbertura;
    auto fecha = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    // Renewed whatever its names: the file holds this hold's key.
    if (!S_ISREG(st.st_mode)) return ESTALE;
    PossePasta::Dono d;
    QByteArray bytes;
    if (const int erro = compartilhada::leAberto(fd, st, PossePasta::kTamanhoMaximo, bytes))
        return erro == EFBIG ? ESTALE : erro;
    if (!interpreta(bytes, d) || d.chave != chave) return ESTALE;
    if (const int erro = compartilhada::escreveTudo(fd, texto.constData(), texto.size(), 0)) return erro;
    if (::ftruncate(fd, texto.size()) != 0) return errno;
    // A share tells a renewal it could not write only at the flush or the close.
    fecha.dismiss();
    return compartilhada::fechaGravado(fd, QString::fromLatin1(PossePasta::kArquivo));
}

// What a read of the hold's name found, judged for the hold `chave`.
PossePasta::Situacao julga(const Leitura& l, const QString& arquivo, const QString& chave) {
    PossePasta::Situacao s;
    s.ocupante = l.dono;
    if (s.ocupante.arquivo.isEmpty()) s.ocupante.arquivo = arquivo;
    switch (l.estado) {
        case Leitura::Erro:
            s.estado = PossePasta::Situacao::Ilegivel;
            break;
        case Leitura::Ausente:
            s.estado = PossePasta::Situacao::Ausente;
            break;
        case Leitura::Invalida:
            s.estado = PossePasta::Situacao::Trocada;
            break;
        case Leitura::Valida:
            s.estado = l.dono.chave == chave ? PossePasta::Situacao::Propria : PossePasta::Situacao::DeOutra;
            break;
    }
    return s;
}

// Why a renewal could not write the hold file, as the user reads it.
QString falhaGravacao(const QString& arquivo, int erro) {
    // The file's own permission (a share that forces a mode or an owner), not the folder's.
    const QString motivo = erro == EACCES || erro == EPERM ? QStringLiteral("sem permissão de gravação do arquivo")
                                                           : compartilhada::motivoGravacao(erro);
    return QStringLiteral("o arquivo de reserva \"%1\" não pôde ser gravado: %2").arg(arquivo, motivo);
}

}  // namespace

// What the run and its renewal thread share; the thread may outlive the hold's object. `mutex`
// guards the flags and the lease only: no I/O and no wait is done while it is held. `leitura` is held
// while this process reads or writes the hold file, so that a look of the run never catches its own
// renewal halfway.
struct PossePasta::Renovacao {
    std::shared_ptr<compartilhada::Pasta> pasta;
    QString arquivo;
    QString chave;
    qint64 periodoMs = kRenovacaoMs;
    qint64 prazoMs = kAbandonoMs * 4 / 5;
    std::timed_mutex leitura;
    std::mutex mutex;
    std::condition_variable acorda;
    std::condition_variable ociosa;  // a renewal in action ended
    bool parar = false;
    std::atomic<bool> parando{false};  // `parar`, read by a retry's wait without the lock
    bool emAcao = false;               // the thread is writing the hold file
    bool removerAoSair = false;        // let go meanwhile: the thread removes the file when done
    std::atomic<bool> perdida{false};
    Situacao perda;  // what was found when the hold was found lost (under `mutex`)
    // The lease: when (this clock) the last renewal that ended well began, or the hold was taken;
    // why the last one failed, and the first failure until the run took it.
    qint64 renovadaEm = 0;
    QString ultimaFalha;
    std::optional<FalhaRenovacao> primeiraFalha;
    bool primeiraInformada = false;

    // The hold found no longer this one: what was found first is kept.
    void perde(const Situacao& s) {
        std::lock_guard<std::mutex> l(mutex);
        if (perdida) return;
        perda = s;
        perdida = true;
    }

    void falhou(const QString& motivo) {
        std::lock_guard<std::mutex> l(mutex);
        ultimaFalha = motivo;
        if (!primeiraFalha) primeiraFalha = FalhaRenovacao{agoraParede(), motivo};
    }

    void renovada(qint64 inicio) {
        std::lock_guard<std::mutex> l(mutex);
        renovadaEm = std::max(renovadaEm, inicio);
    }

    // The hold not renewed for the lease's span: another may soon judge it stale.
    std::optional<Situacao> vencida() {
        std::lock_guard<std::mutex> l(mutex);
        const qint64 sem = relogio() - renovadaEm;
        if (sem < prazoMs) return std::nullopt;
        Situacao s;
        s.estado = Situacao::NaoRenovada;
        s.ocupante.arquivo = arquivo;
        s.ocupante.invalida = ultimaFalha.isEmpty()
                                  ? QStringLiteral("nenhuma renovação terminou nesse tempo (a pasta não respondeu)")
                                  : ultimaFalha;
        s.semRenovarMs = sem;
        return s;
    }

    enum Resultado { Renovada, Falhou, Perdida };
    // One renewal of `dono` (this thread's own copy): only the hold found at its name, as this run
    // wrote it, is renewed; anything else there means the hold is lost, and nothing is put back.
    Resultado renova(Dono& dono) {
        const qint64 inicio = relogio();
        Dono novo = dono;
        novo.renovada = agoraParede();
        const QByteArray texto = PossePasta::texto(novo);
        {
            std::lock_guard<std::timed_mutex> l(leitura);
            const Situacao s = julga(leUmaVez(*pasta, arquivo), arquivo, chave);
            if (s.estado == Situacao::Ilegivel) {
                falhou(s.ocupante.invalida);
                return Falhou;
            }
            if (s.estado != Situacao::Propria) {
                perde(s);
                return Perdida;
            }
            // Something else put at the name between the read and the write is seen by the next one.
            if (const int erro = renovaNoLugar(*pasta, chave, texto)) {
                falhou(falhaGravacao(arquivo, erro));
                return Falhou;
            }
        }
        renovada(inicio);
        dono = novo;
        removeSobras(*pasta);
        return Renovada;
    }

    static void executa(std::shared_ptr<Renovacao> r, Dono dono) {
        // A share that does not answer is asked again within a renewal until the hold is let go.
        const compartilhada::EsperaReintento espera([&r] { return !r->parando.load(); });
        const qint64 periodoMs = r->periodoMs;
        qint64 esperaMs = periodoMs;
        bool falhou = false;
        std::unique_lock<std::mutex> l(r->mutex);
        while (!r->acorda.wait_for(l, std::chrono::milliseconds(esperaMs), [&r] { return r->parar; })) {
            if (r->perdida) break;
            r->emAcao = true;
            l.unlock();
            // Failed for so long that another may soon take the folder: lost before it can be, whatever
            // a later read would find.
            std::optional<Situacao> vencida = falhou ? r->vencida() : std::nullopt;
            Resultado resultado = vencida ? Perdida : r->renova(dono);
            if (resultado == Falhou) vencida = r->vencida();
            if (vencida) {
                r->perde(*vencida);
                resultado = Perdida;
            }
            falhou = resultado == Falhou;
            l.lock();
            r->emAcao = false;
            r->ociosa.notify_all();
            if (resultado == Perdida) break;
            // A share that did not answer: tried again sooner.
            esperaMs = resultado == Renovada ? periodoMs : std::min(periodoMs, kReintentoMs);
        }
        const bool remover = r->removerAoSair;
        l.unlock();
        // Its own hold, whatever was judged: anything else there stays.
        if (remover) removeSeFor(*r->pasta, r->arquivo, r->chave);
    }
};

PossePasta::PossePasta(const compartilhada::Pasta& pasta) : pasta_(pasta.caminho()) {
    auto copia = std::make_shared<compartilhada::Pasta>();
    if (pasta.duplica(*copia) == 0) handle_ = std::move(copia);
}

PossePasta::PossePasta(QString pasta) : pasta_(std::move(pasta)) {}

PossePasta::~PossePasta() {
    libera();
}

QString PossePasta::caminho() const {
    return QDir(pasta_).filePath(QLatin1String(kArquivo));
}

QString PossePasta::estacaoAtual() {
    return QSysInfo::machineHostName();
}

PossePasta::Identidade PossePasta::identidadeAtual() {
    {
        std::lock_guard<std::mutex> l(identidadeMutex);
        if (identidadeSimulada()) return *identidadeSimulada();
    }
    // Read once: none of it changes while the process lives.
    static const Identidade propria = [] {
        Identidade id;
        id.boot = linhaDoSistema("/proc/sys/kernel/random/boot_id");
        id.maquina = linhaDoSistema("/etc/machine-id");
        if (id.maquina.isEmpty()) id.maquina = linhaDoSistema("/var/lib/dbus/machine-id");
        // The process id space: a container's ids are not the host's.
        char alvo[128] = {};
        const ssize_t n = ::readlink("/proc/self/ns/pid", alvo, sizeof alvo - 1);
        if (n > 0) id.espaco = QString::fromLatin1(alvo, int(n));
        id.processo = qint64(::getpid());
        id.inicio = inicioDoProcesso(id.processo);
        return id;
    }();
    return propria;
}

void PossePasta::simulaIdentidade(std::optional<Identidade> identidade) {
    std::lock_guard<std::mutex> l(identidadeMutex);
    identidadeSimulada() = std::move(identidade);
}

void PossePasta::desviaRelogioParede(qint64 ms) {
    relogioParedeMs += ms;
}

void PossePasta::definePeriodoRenovacao(int ms) {
    periodoRenovacaoMs = ms;
}

void PossePasta::avancaRelogio(qint64 ms) {
    relogioAdiantadoMs += ms;
}

void PossePasta::defineAbandono(qint64 ms) {
    abandonoSimuladoMs = ms;
}

void PossePasta::defineEntreLeituras(std::function<void()> gancho) {
    std::lock_guard<std::mutex> l(entreLeiturasMutex);
    entreLeituras() = std::move(gancho);
}

qint64 PossePasta::prazoRenovacaoMs() {
    return abandonoMs() * 4 / 5;
}

void PossePasta::simulaFalhasLeitura(int n, int erro) {
    erroSimulado = erro;
    falhasLeitura = n;
}

QByteArray PossePasta::texto(const Dono& d) {
    QByteArray t;
    t += "estacao=" + d.estacao.toUtf8() + '\n';
    t += "usuario=" + d.usuario.toUtf8() + '\n';
    t += "processo=" + QByteArray::number(d.processo) + '\n';
    t += "desde=" + d.desde.toUTC().toString(Qt::ISODateWithMs).toUtf8() + '\n';
    t += "renovada=" + d.renovada.toUTC().toString(Qt::ISODateWithMs).toUtf8() + '\n';
    t += "chave=" + d.chave.toUtf8() + '\n';
    t += "boot=" + d.boot.toUtf8() + '\n';
    t += "maquina=" + d.maquina.toUtf8() + '\n';
    t += "espaco=" + d.espaco.toUtf8() + '\n';
    t += "inicio=" + QByteArray::number(d.inicio) + '\n';
    return t;
}

std::optional<PossePasta::Dono> PossePasta::le(const QString& pasta) {
    const QString arquivo = QDir(pasta).filePath(QLatin1String(kArquivo));
    compartilhada::Pasta aberta;
    if (const int erro = compartilhada::Pasta::abre(pasta, aberta)) {
        if (erro == ENOENT) return std::nullopt;
        return falhou(arquivo, erro).dono;
    }
    Leitura l = leArquivo(aberta, arquivo);
    if (l.estado == Leitura::Ausente) return std::nullopt;
    return std::move(l.dono);
}

QString PossePasta::identificacao(const Dono& d) {
    const QString cr = QStringLiteral("\r");
    const auto ou = [](const QString& s) {
        const QString v = nomeVisivel(s);
        return v.isEmpty() ? QStringLiteral("(não identificado)") : v;
    };
    const QString desde = d.desde.isValid() ? d.desde.toLocalTime().toString(kFormatoData)
                                            : QStringLiteral("(não identificado)");
    return QStringLiteral("Estação: ") + ou(d.estacao) + cr + QStringLiteral("Usuário: ") + ou(d.usuario) +
           cr + QStringLiteral("Desde: ") + desde;
}

QString PossePasta::mensagemOcupada(const QString& pasta, const Dono& d) {
    const QString cr = QStringLiteral("\r");
    const QString arquivo = d.arquivo.isEmpty() ? QDir(pasta).filePath(QLatin1String(kArquivo)) : d.arquivo;
    const QString aguarde = QStringLiteral(
        "Aguarde o término daquela geração e confirme novamente, ou escolha outra pasta. Nenhum "
        "arquivo desta pasta foi gravado ou apagado.");
    // Being written right now: a run is there, and its file is not to be removed.
    if (d.gravando)
        return QStringLiteral(
                   "A pasta \"%1\" está sendo usada por outra geração de arquivos, que está gravando a sua "
                   "reserva (o arquivo oculto \"%2\") neste momento.")
                   .arg(pasta, arquivo) +
               cr + cr + aguarde;
    const QString aMao = QStringLiteral(
                             "Para liberar a pasta antes disso, certifique-se de que nenhuma outra geração "
                             "está em andamento nela e apague o arquivo oculto \"%1\".")
                             .arg(arquivo);
    if (!d.invalida.isEmpty()) {
        const QString recusada =
            QStringLiteral("A pasta \"%1\" não pôde ser reservada para esta geração de arquivos: %2.")
                .arg(pasta, d.invalida) +
            cr + cr;
        // Whether a run holds the folder cannot be told, nor whether there is a file to remove.
        if (d.ilegivel)
            return recusada +
                   QStringLiteral(
                       "Não se sabe se outra geração está em andamento nesta pasta. Nenhum "
                       "arquivo desta pasta foi gravado ou apagado.") +
                   cr +
                   QStringLiteral(
                       "Confira a conexão com a pasta e o acesso a ela e confirme novamente, "
                       "ou escolha outra pasta.");
        return recusada + QStringLiteral("Nenhum arquivo desta pasta foi gravado ou apagado.") + cr +
               QStringLiteral(
                   "Certifique-se de que nenhuma outra geração está em andamento nesta pasta, apague o "
                   "arquivo oculto \"%1\" e confirme novamente, ou escolha outra pasta.")
                   .arg(arquivo);
    }
    // Freed at once only when its program ends on this very boot of this workstation.
    const bool estaEstacao = destaEstacao(d, identidadeAtual());
    return QStringLiteral("A pasta \"%1\" está sendo usada por outra geração de arquivos:").arg(pasta) + cr +
           cr + identificacao(d) + cr + cr + aguarde + cr +
           QStringLiteral(
               "Se aquela geração foi interrompida, a pasta fica livre quando este programa vir a sua "
               "reserva sem renovação por 5 minutos, contados desde que a viu pela primeira vez%1; "
               "confirme novamente depois disso.")
               .arg(estaEstacao ? QStringLiteral(
                                      ", ou assim que o programa dela não estiver mais aberto nesta estação")
                                : QString()) +
           cr + aMao;
}

bool PossePasta::toma() {
    libera();
    ocupante_ = Dono{};
    if (!handle_) {
        auto aberta = std::make_shared<compartilhada::Pasta>();
        if (const int erro = compartilhada::Pasta::abre(pasta_, *aberta))
            throw ErroGravacaoArquivo(caminho(), compartilhada::motivoGravacao(erro));
        handle_ = std::move(aberta);
    }
    const compartilhada::Pasta& pasta = *handle_;
    // Each attempt reads what stands at the name and acts only on what it read: a hold that
    // another run puts there meanwhile is read again, never replaced.
    Leitura atual;
    bool vistaVelha = false;  // a hold judged stale was seen: other runs may be taking it over too
    for (int tentativa = 0; tentativa < 8; ++tentativa) {
        atual = leArquivo(pasta, caminho());
        if (atual.estado != Leitura::Ausente) {
            if (viva(atual) || atual.pasta) {
                ocupante_ = atual.dono;
                return false;
            }
            // Stale: taken aside while it is what was judged.
            vistaVelha = true;
            const int erro = removeLido(pasta, atual);
            if (erro == ENOENT || erro == ESTALE) continue;
            if (erro != 0) throw ErroGravacaoArquivo(caminho(), compartilhada::motivoGravacao(erro));
        }
        const QDateTime agora = agoraParede();
        const Identidade eu = identidadeAtual();
        dono_ = Dono{estacaoAtual(), usuarioAtual(), eu.processo,
                     agora,          agora,          QUuid::createUuid().toString(QUuid::WithoutBraces)};
        dono_.boot = eu.boot;
        dono_.maquina = eu.maquina;
        dono_.espaco = eu.espaco;
        dono_.inicio = eu.inicio;
        // This process's before it is in place: another thread of it that reads it then finds it live.
        registra(dono_.chave, true);
        // The lease runs from before the hold is written: another run cannot have seen it earlier.
        const qint64 inicio = relogio();
        const int erro = pasta.publica(QLatin1String(kArquivo), texto(dono_));
        if (erro != 0) registra(dono_.chave, false);
        if (erro == EEXIST) continue;  // another run put its hold there first
        if (erro == EOPNOTSUPP)
            throw ErroArquivoPasta(
                QStringLiteral("A pasta \"%1\" não pode ser reservada para esta geração: o sistema de arquivos dela "
                               "não permite que este programa a reserve com segurança (não tem renomeação "
                               "exclusiva nem links físicos). Nenhum arquivo desta pasta foi gravado ou apagado. "
                               "Escolha uma pasta em outro disco ou compartilhamento e gere os arquivos novamente.")
                    .arg(pasta_.endsWith(u'/') ? pasta_ : pasta_ + u'/'));
        if (erro != 0) throw ErroGravacaoArquivo(caminho(), compartilhada::motivoGravacao(erro));
        // Another run that judged the same stale hold may take aside what it finds at the name a
        // moment later (this hold), and a third put its own there meanwhile: this hold is this run's
        // only if it still stands there after that moment. One that was moved is removed wherever
        // it was left, and the folder is looked at again.
        if (vistaVelha) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kAssentamentoMs));
            const Leitura depois = leUmaVez(pasta, caminho());
            if (depois.estado != Leitura::Valida || depois.dono.chave != dono_.chave) {
                registra(dono_.chave, false);
                recolhe(pasta, dono_.chave);
                continue;
            }
        }
        esquece(caminho());
        tomada_ = true;
        renovacao_ = std::make_shared<Renovacao>();
        renovacao_->pasta = handle_;
        renovacao_->arquivo = caminho();
        renovacao_->chave = dono_.chave;
        const int periodo = periodoRenovacaoMs.load();
        renovacao_->periodoMs = periodo > 0 ? periodo : kRenovacaoMs;
        renovacao_->prazoMs = prazoRenovacaoMs();
        renovacao_->renovadaEm = inicio;
        std::thread(&Renovacao::executa, renovacao_, dono_).detach();
        removeSobras(pasta);
        return true;
    }
    // Changing under every attempt: another run is taking the folder right now.
    atual = leArquivo(pasta, caminho());
    ocupante_ = atual.dono;
    if (ocupante_.arquivo.isEmpty()) ocupante_.arquivo = caminho();
    return false;
}

bool PossePasta::perdida() const {
    return tomada_ && renovacao_->perdida;
}

PossePasta::Situacao PossePasta::perda() const {
    if (!tomada_) return {};
    std::lock_guard<std::mutex> l(renovacao_->mutex);
    return renovacao_->perda;
}

std::optional<PossePasta::FalhaRenovacao> PossePasta::primeiraFalhaRenovacao() {
    if (!tomada_) return std::nullopt;
    std::lock_guard<std::mutex> l(renovacao_->mutex);
    if (!renovacao_->primeiraFalha || renovacao_->primeiraInformada) return std::nullopt;
    renovacao_->primeiraInformada = true;
    return renovacao_->primeiraFalha;
}

PossePasta::Situacao PossePasta::situacao(const std::atomic<bool>* parar) const {
    if (!tomada_) {
        Situacao s;
        s.estado = Situacao::Ausente;
        s.ocupante.arquivo = caminho();
        return s;
    }
    if (renovacao_->perdida) return perda();
    const auto vence = [this]() -> std::optional<Situacao> {
        const std::optional<Situacao> vencida = renovacao_->vencida();
        if (vencida) renovacao_->perde(*vencida);
        return vencida ? std::optional<Situacao>(perda()) : std::nullopt;
    };
    if (const std::optional<Situacao> v = vence()) return *v;
    // A share that does not answer is asked again as the folder layer asks it, until `parar`.
    std::optional<compartilhada::EsperaReintento> espera;
    if (parar) espera.emplace([parar] { return !parar->load(); });
    Situacao s;
    compartilhada::reintenta([&] {
        std::unique_lock<std::timed_mutex> l(renovacao_->leitura, std::defer_lock);
        // A renewal stalled that long is a share that does not answer.
        if (!l.try_lock_for(std::chrono::milliseconds(kReintentoMs))) {
            s = julga(falhou(caminho(), ETIMEDOUT), caminho(), dono_.chave);
            return ETIMEDOUT;
        }
        const Leitura lida = leUmaVez(*handle_, caminho());
        s = julga(lida, caminho(), dono_.chave);
        return s.estado == Situacao::Ilegivel ? lida.erro : 0;
    });
    if (s.estado == Situacao::Ilegivel) return s;
    if (s.estado == Situacao::Propria) {
        // Read as its own after its lease ran out (the read took that long) is still lost.
        if (const std::optional<Situacao> v = vence()) return *v;
        return s;
    }
    renovacao_->perde(s);
    return perda();
}

void PossePasta::libera() {
    if (!tomada_) return;
    tomada_ = false;
    registra(dono_.chave, false);
    // The renewal writes nothing once stopped. One writing at this moment is waited for, so that the
    // file is gone when this returns (the program may end right after); on a share that stalls it
    // for longer than a retry waits, the thread removes the file itself when done.
    bool remover = false;
    {
        std::unique_lock<std::mutex> l(renovacao_->mutex);
        renovacao_->parar = true;
        renovacao_->parando = true;
        renovacao_->acorda.notify_all();
        renovacao_->ociosa.wait_for(l, std::chrono::milliseconds(kReintentoMs),
                                    [this] { return !renovacao_->emAcao; });
        // Its own hold is removed whatever was judged of it: removeSeFor leaves anything else.
        remover = !renovacao_->emAcao;
        if (renovacao_->emAcao) renovacao_->removerAoSair = true;
    }
    renovacao_.reset();
    if (remover) removeSeFor(*handle_, caminho(), dono_.chave);
}
