#include "posse_pasta.h"

#include "export/gera_ordax.h"
#include "platform/system/pasta_compartilhada.h"

#include <QDir>
#include <QFile>
#include <QHash>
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
constexpr qint64 kReintentoMs = 5 * 1000;
constexpr qsizetype kNomeMaximo = 64;

std::atomic<int> periodoRenovacaoMs{0};
std::atomic<qint64> relogioAdiantadoMs{0};
std::atomic<int> falhasLeitura{0};

// This machine's monotonic clock, in milliseconds.
qint64 relogio() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           relogioAdiantadoMs.load();
}

// What this process saw of a file the folder's others write (the hold, the lock): since when,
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
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) +
           ':' + QByteArray::number(qlonglong(st.st_size));
}

// Taking, renewing and letting go of a hold are done one at a time in the folder, by whatever
// process: a short-lived file created exclusively. One that this process sees unchanged for
// kTravaAntigaMs was left by a process killed in those few milliseconds and is removed.
class Trava {
  public:
    static constexpr qint64 kTravaAntigaMs = 30 * 1000;

    explicit Trava(const QString& pasta) : arquivo_(QDir(pasta).filePath(QStringLiteral(".ordax-posse.trava"))),
                                           nome_(QFile::encodeName(arquivo_)) {}
    ~Trava() {
        if (tomada_) ::unlink(nome_.constData());
    }
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

    // One attempt: 0 when taken; EBUSY while another holds it; otherwise the folder's errno.
    int tenta() {
        const int fd = ::open(nome_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            tomada_ = true;
            esquece(arquivo_);
            return 0;
        }
        if (errno != EEXIST) return errno;
        struct stat st {};
        if (::lstat(nome_.constData(), &st) != 0) return EBUSY;  // gone meanwhile: the next attempt
        const QByteArray assinatura = assinaturaDe(st);
        if (semMudar(arquivo_, assinatura) >= kTravaAntigaMs) {
            // Only the name seen: one made meanwhile by another process stays.
            struct stat agora {};
            if (::lstat(nome_.constData(), &agora) == 0 && assinaturaDe(agora) == assinatura) ::unlink(nome_.constData());
            esquece(arquivo_);
        }
        return EBUSY;
    }

    // Attempts while `continua` says so, a short pause apart.
    int toma(const std::function<bool()>& continua) {
        for (;;) {
            const int erro = tenta();
            if (erro != EBUSY || !continua()) return erro;
            std::this_thread::sleep_for(10ms);
        }
    }

  private:
    QString arquivo_;
    QByteArray nome_;
    bool tomada_ = false;
};

QString usuarioAtual() {
    if (const passwd* p = ::getpwuid(::geteuid()); p && p->pw_name) return QString::fromLocal8Bit(p->pw_name);
    return qEnvironmentVariable("USER");
}

bool processoVivo(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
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
    QByteArray assinatura;  // the bytes read and the file's identity and time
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
    l.dono.invalida = QStringLiteral("o arquivo de reserva \"%1\" não pôde ser lido: %2")
                          .arg(arquivo, ErroGravacaoArquivo::Motivo(erro, QStringLiteral("erro de leitura")));
    l.dono.arquivo = arquivo;
    return l;
}

Leitura leArquivo(const QString& arquivo) {
    if (falhasLeitura.load() > 0 && falhasLeitura.fetch_sub(1) > 0) return falhou(arquivo, EIO);
    int erro = 0;
    const QByteArray bytes = compartilhada::le(arquivo, PossePasta::kTamanhoMaximo, erro);
    // The file's identity and time: a hold that another workstation renews changes them.
    struct stat st {};
    const bool visto = ::lstat(QFile::encodeName(arquivo).constData(), &st) == 0;
    switch (erro) {
        case 0:
            break;
        case ENOENT:
            return {};
        case ELOOP:
            return invalida(arquivo, QStringLiteral("é um link simbólico"));
        case EINVAL:
        case EISDIR:
            return invalida(arquivo, QStringLiteral("não é um arquivo comum"));
        case EFBIG:
            return invalida(arquivo, visto ? QStringLiteral("tem %1 bytes, mais do que uma reserva pode ter")
                                                 .arg(qlonglong(st.st_size))
                                           : QStringLiteral("tem mais bytes do que uma reserva pode ter"));
        default:
            return falhou(arquivo, erro);
    }

    Leitura l;
    PossePasta::Dono& d = l.dono;
    d.arquivo = arquivo;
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
    }
    // A run writes every field; a hold without them was not written by one.
    if (d.estacao.isEmpty() || d.chave.isEmpty() || d.processo <= 0 || !d.renovada.isValid())
        return invalida(arquivo, QStringLiteral("o seu conteúdo não é o de uma reserva"));
    l.estado = Leitura::Valida;
    l.assinatura = bytes + '\n' + (visto ? assinaturaDe(st) : QByteArray());
    return l;
}

// Writes `dono` as the hold file of `pasta`, replacing whatever stands at its name (a link
// itself, never what it points to). errno-style result.
int grava(const QString& pasta, const PossePasta::Dono& dono) {
    return compartilhada::substitui(QDir(pasta).filePath(QLatin1String(PossePasta::kArquivo)),
                                    PossePasta::texto(dono));
}

// Removes the hold file of `arquivo` when it is the hold `chave` (the caller has the lock).
void removeSeFor(const QString& arquivo, const QString& chave) {
    const Leitura atual = leArquivo(arquivo);
    if (atual.estado == Leitura::Valida && atual.dono.chave == chave) ::unlink(QFile::encodeName(arquivo).constData());
}

// Whether the hold found keeps the folder from this run. What cannot be read keeps it: whether a
// run is behind it cannot be told.
bool viva(const Leitura& l) {
    if (l.estado == Leitura::Erro) return true;
    if (l.estado != Leitura::Valida) return false;
    const PossePasta::Dono& d = l.dono;
    if (d.estacao == PossePasta::estacaoAtual()) {
        if (d.processo == qint64(::getpid())) return chaveDesteProcesso(d.chave);
        if (!processoVivo(d.processo)) return false;
        // Stamped by this clock: a live run renews it every half minute.
        const qint64 idade = d.renovada.msecsTo(QDateTime::currentDateTimeUtc());
        if (idade > PossePasta::kAbandonoMs || idade < -PossePasta::kAbandonoMs) return false;
    }
    // Another workstation's clock is not this one's: only a hold that changes tells a run renews it.
    return semMudar(d.arquivo, l.assinatura) < PossePasta::kAbandonoMs;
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

}  // namespace

// What the run and its renewal thread share; the thread may outlive the hold's object.
struct PossePasta::Renovacao {
    QString pasta;
    QString arquivo;
    QString chave;
    std::mutex mutex;
    std::condition_variable acorda;
    bool parar = false;
    std::atomic<bool> tomadaPorOutra{false};

    bool parado() {
        std::lock_guard<std::mutex> l(mutex);
        return parar;
    }

    enum Resultado { Renovada, Falhou, Tomada };
    // One renewal of `dono` (this thread's own copy); no lock of the mutex while it waits or writes.
    Resultado renova(Dono& dono) {
        Trava trava(pasta);
        const qint64 limite = relogio() + kReintentoMs;
        if (trava.toma([&] { return !parado() && relogio() < limite; }) != 0) return Falhou;
        if (parado()) return Renovada;  // the release sees to the file
        const Leitura atual = leArquivo(arquivo);
        if (atual.estado == Leitura::Erro) return Falhou;
        // Another run's hold: this one was taken over, nothing of the folder is ours.
        if (atual.estado == Leitura::Valida && atual.dono.chave != chave) return Tomada;
        // Ours, gone, or something else in its place: the run still writes there.
        Dono novo = dono;
        novo.renovada = QDateTime::currentDateTimeUtc();
        if (grava(pasta, novo) != 0) return Falhou;
        dono = novo;
        return Renovada;
    }

    static void executa(std::shared_ptr<Renovacao> r, Dono dono, qint64 periodoMs) {
        qint64 esperaMs = periodoMs;
        std::unique_lock<std::mutex> l(r->mutex);
        while (!r->acorda.wait_for(l, std::chrono::milliseconds(esperaMs), [&r] { return r->parar; })) {
            l.unlock();
            const Resultado resultado = r->renova(dono);
            l.lock();
            if (resultado == Tomada) {
                r->tomadaPorOutra = true;
                return;
            }
            // A share that did not answer: tried again sooner.
            esperaMs = resultado == Renovada ? periodoMs : std::min(periodoMs, kReintentoMs);
        }
    }
};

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

void PossePasta::definePeriodoRenovacao(int ms) {
    periodoRenovacaoMs = ms;
}

void PossePasta::avancaRelogio(qint64 ms) {
    relogioAdiantadoMs += ms;
}

void PossePasta::simulaFalhasLeitura(int n) {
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
    return t;
}

std::optional<PossePasta::Dono> PossePasta::le(const QString& pasta) {
    Leitura l = leArquivo(QDir(pasta).filePath(QLatin1String(kArquivo)));
    if (l.estado == Leitura::Ausente) return std::nullopt;
    return std::move(l.dono);
}

QString PossePasta::mensagemOcupada(const QString& pasta, const Dono& d) {
    const QString cr = QStringLiteral("\r");
    const QString arquivo = d.arquivo.isEmpty() ? QDir(pasta).filePath(QLatin1String(kArquivo)) : d.arquivo;
    const QString aMao = QStringLiteral(
                             "Para liberar a pasta antes disso, certifique-se de que nenhuma outra geração "
                             "está em andamento nela e apague o arquivo oculto \"%1\".")
                             .arg(arquivo);
    if (!d.invalida.isEmpty())
        return QStringLiteral("A pasta \"%1\" não pôde ser reservada para esta geração de arquivos: %2.")
                   .arg(pasta, d.invalida) +
               cr + cr + QStringLiteral("Nenhum arquivo desta pasta foi gravado ou apagado.") + cr +
               QStringLiteral(
                   "Certifique-se de que nenhuma outra geração está em andamento nesta pasta, apague o "
                   "arquivo oculto \"%1\" e confirme novamente, ou escolha outra pasta.")
                   .arg(arquivo);
    const auto ou = [](const QString& s) {
        const QString v = nomeVisivel(s);
        return v.isEmpty() ? QStringLiteral("(não identificado)") : v;
    };
    const QString desde =
        d.desde.isValid() ? d.desde.toLocalTime().toString(kFormatoData) : QStringLiteral("(não identificado)");
    const bool estaEstacao = !d.estacao.isEmpty() && d.estacao == estacaoAtual();
    return QStringLiteral("A pasta \"%1\" está sendo usada por outra geração de arquivos:").arg(pasta) + cr + cr +
           QStringLiteral("Estação: ") + ou(d.estacao) + cr + QStringLiteral("Usuário: ") + ou(d.usuario) + cr +
           QStringLiteral("Desde: ") + desde + cr + cr +
           QStringLiteral(
               "Aguarde o término daquela geração e confirme novamente, ou escolha outra pasta. Nenhum "
               "arquivo desta pasta foi gravado ou apagado.") +
           cr +
           QStringLiteral(
               "Se aquela geração foi interrompida, a pasta fica livre quando este programa vir a sua "
               "reserva sem renovação por 5 minutos, contados desde que a viu pela primeira vez%1; "
               "confirme novamente depois disso.")
               .arg(estaEstacao ? QStringLiteral(", ou assim que o programa dela não estiver mais aberto nesta estação")
                                : QString()) +
           cr + aMao;
}

bool PossePasta::toma(const Espera& espera) {
    libera();
    ocupante_ = Dono{};
    Trava trava(pasta_);
    const qint64 limite = relogio() + Trava::kTravaAntigaMs + kReintentoMs;
    if (const int erro = trava.toma([&] { return espera && relogio() < limite && espera(); }); erro != 0) {
        if (erro == EBUSY) {
            const Leitura atual = leArquivo(caminho());
            if (atual.estado == Leitura::Ausente) {
                ocupante_.arquivo = QDir(pasta_).filePath(QStringLiteral(".ordax-posse.trava"));
                ocupante_.invalida = QStringLiteral("outro programa mantém o arquivo \"%1\" na pasta")
                                         .arg(ocupante_.arquivo);
            } else {
                ocupante_ = atual.dono;
            }
            return false;
        }
        throw ErroGravacaoArquivo(caminho(), ErroGravacaoArquivo::Motivo(caminho(), erro, QString()));
    }
    const Leitura atual = leArquivo(caminho());
    if (viva(atual)) {
        ocupante_ = atual.dono;
        return false;
    }
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    dono_ = Dono{estacaoAtual(), usuarioAtual(), qint64(::getpid()), agora, agora,
                 QUuid::createUuid().toString(QUuid::WithoutBraces)};
    if (const int erro = grava(pasta_, dono_); erro != 0) {
        // What is in the hold's place cannot be replaced (a folder of that name): the user removes it.
        if (atual.estado == Leitura::Invalida && (erro == EISDIR || erro == ENOTEMPTY || erro == EEXIST)) {
            ocupante_ = atual.dono;
            return false;
        }
        throw ErroGravacaoArquivo(caminho(), ErroGravacaoArquivo::Motivo(caminho(), erro, QString()));
    }
    esquece(caminho());
    tomada_ = true;
    registra(dono_.chave, true);
    renovacao_ = std::make_shared<Renovacao>();
    renovacao_->pasta = pasta_;
    renovacao_->arquivo = caminho();
    renovacao_->chave = dono_.chave;
    const int periodo = periodoRenovacaoMs.load();
    std::thread(&Renovacao::executa, renovacao_, dono_, qint64(periodo > 0 ? periodo : kRenovacaoMs)).detach();
    return true;
}

bool PossePasta::valida() const {
    if (!tomada_ || renovacao_->tomadaPorOutra) return false;
    // A share that does not answer once is asked again.
    Leitura atual;
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        atual = leArquivo(caminho());
        if (atual.estado != Leitura::Erro) break;
    }
    return atual.estado == Leitura::Valida && atual.dono.chave == dono_.chave;
}

void PossePasta::libera() {
    if (!tomada_) return;
    tomada_ = false;
    registra(dono_.chave, false);
    // The renewal stops before the file goes (it writes nothing once stopped).
    {
        std::lock_guard<std::mutex> l(renovacao_->mutex);
        renovacao_->parar = true;
    }
    renovacao_->acorda.notify_all();
    renovacao_.reset();
    Trava trava(pasta_);
    if (trava.tenta() == 0) {
        removeSeFor(caminho(), dono_.chave);
        return;
    }
    // The folder is locked for a moment (by the renewal too): a thread of its own waits for it, so
    // that this returns at once.
    std::thread([pasta = pasta_, arquivo = caminho(), chave = dono_.chave] {
        Trava trava(pasta);
        const qint64 limite = relogio() + Trava::kTravaAntigaMs + kReintentoMs;
        if (trava.toma([&limite] { return relogio() < limite; }) == 0) removeSeFor(arquivo, chave);
    }).detach();
}
