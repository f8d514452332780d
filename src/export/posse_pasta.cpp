#include "posse_pasta.h"

#include "export/gera_ordax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kFormatoData = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// Taking, renewing and letting go of a hold are done one at a time in the folder, by whatever
// process: a short-lived file created exclusively. One left by a process killed in those few
// milliseconds is removed once it is older than kTravaAntigaMs.
class Trava {
  public:
    static constexpr qint64 kTravaAntigaMs = 30 * 1000;

    explicit Trava(const QString& pasta) : caminho_(QFile::encodeName(QDir(pasta).filePath(".ordax-posse.trava"))) {}
    ~Trava() {
        if (tomada_) ::unlink(caminho_.constData());
    }
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

    // 0 when taken; otherwise the errno of the folder's refusal, or EBUSY when another holds it.
    int toma(std::chrono::milliseconds espera) {
        const auto fim = std::chrono::steady_clock::now() + espera;
        for (;;) {
            const int fd = ::open(caminho_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                tomada_ = true;
                return 0;
            }
            if (errno != EEXIST) return errno;
            struct stat st {};
            if (::stat(caminho_.constData(), &st) == 0 &&
                QDateTime::currentMSecsSinceEpoch() - qint64(st.st_mtime) * 1000 > kTravaAntigaMs)
                ::unlink(caminho_.constData());
            if (std::chrono::steady_clock::now() >= fim) return EBUSY;
            std::this_thread::sleep_for(10ms);
        }
    }

  private:
    QByteArray caminho_;
    bool tomada_ = false;
};

QString usuarioAtual() {
    if (const passwd* p = ::getpwuid(::geteuid()); p && p->pw_name) return QString::fromLocal8Bit(p->pw_name);
    return qEnvironmentVariable("USER");
}

bool processoVivo(qint64 pid) {
    if (pid <= 0) return false;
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

}  // namespace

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
    const QString arquivo = QDir(pasta).filePath(QLatin1String(kArquivo));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(arquivo) && !QFileInfo(arquivo).isSymLink()) return std::nullopt;
        Dono d;
        d.renovada = QFileInfo(arquivo).lastModified().toUTC();
        return d;
    }
    Dono d;
    for (const QByteArray& linha : f.readAll().split('\n')) {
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
    if (!d.renovada.isValid()) d.renovada = QFileInfo(arquivo).lastModified().toUTC();
    return d;
}

bool PossePasta::abandonada(const Dono& d, const QDateTime& agora) {
    if (!d.estacao.isEmpty() && d.estacao == estacaoAtual())
        return d.processo == qint64(::getpid()) ? !chaveDesteProcesso(d.chave) : !processoVivo(d.processo);
    // Another workstation's process cannot be seen from here: only its renewals tell it lives. A
    // renewal stamped ahead of this clock counts as fresh.
    return d.renovada.msecsTo(agora) > kAbandonoMs;
}

QString PossePasta::mensagemOcupada(const QString& pasta, const Dono& d) {
    const auto ou = [](const QString& s) { return s.isEmpty() ? QStringLiteral("(não identificado)") : s; };
    const QString desde =
        d.desde.isValid() ? d.desde.toLocalTime().toString(kFormatoData) : QStringLiteral("(não identificado)");
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("A pasta \"%1\" está sendo usada por outra geração de arquivos:").arg(pasta) + cr + cr +
           QStringLiteral("Estação: ") + ou(d.estacao) + cr + QStringLiteral("Usuário: ") + ou(d.usuario) + cr +
           QStringLiteral("Desde: ") + desde + cr + cr +
           QStringLiteral(
               "Aguarde o término daquela geração e confirme novamente, ou escolha outra pasta. Nenhum "
               "arquivo desta pasta foi gravado ou apagado.") +
           cr +
           QStringLiteral(
               "Uma geração interrompida libera a pasta: na mesma estação, assim que o programa dela "
               "não está mais aberto; vista de outra estação, 5 minutos depois do seu último sinal.");
}

int PossePasta::grava() {
    const QString novo = caminho() + u'.' + QString::number(::getpid());
    const QByteArray destino = QFile::encodeName(caminho());
    const QByteArray temp = QFile::encodeName(novo);
    const QByteArray bytes = texto(dono_);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int erro = 0;
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) erro = errno ? errno : ENOSPC;
    if (::close(fd) != 0 && erro == 0) erro = errno;
    if (erro == 0 && ::rename(temp.constData(), destino.constData()) != 0) erro = errno;
    if (erro != 0) ::unlink(temp.constData());
    return erro;
}

bool PossePasta::toma() {
    libera();
    Trava trava(pasta_);
    if (const int erro = trava.toma(std::chrono::milliseconds(Trava::kTravaAntigaMs + 5000)); erro != 0) {
        if (erro == EBUSY) {
            ocupante_ = le(pasta_).value_or(Dono{});
            return false;
        }
        throw ErroGravacaoArquivo(caminho(), ErroGravacaoArquivo::Motivo(caminho(), erro, QString()));
    }
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    if (const auto atual = le(pasta_); atual && !abandonada(*atual, agora)) {
        ocupante_ = *atual;
        return false;
    }
    dono_ = Dono{estacaoAtual(), usuarioAtual(), qint64(::getpid()), agora, agora,
                 QUuid::createUuid().toString(QUuid::WithoutBraces)};
    if (const int erro = grava(); erro != 0)
        throw ErroGravacaoArquivo(caminho(), ErroGravacaoArquivo::Motivo(caminho(), erro, QString()));
    tomada_ = true;
    registra(dono_.chave, true);
    parar_ = false;
    renovacao_ = std::thread([this] { renovaPeriodicamente(); });
    return true;
}

void PossePasta::renovaPeriodicamente() {
    std::unique_lock<std::mutex> l(mutex_);
    while (!acorda_.wait_for(l, std::chrono::milliseconds(kRenovacaoMs), [this] { return parar_; })) {
        Trava trava(pasta_);
        if (trava.toma(5s) != 0) continue;  // a folder gone read-only: the hold ages as it stands
        const auto atual = le(pasta_);
        if (!atual || atual->chave != dono_.chave) return;  // taken over: nothing of it is ours
        dono_.renovada = QDateTime::currentDateTimeUtc();
        grava();
    }
}

bool PossePasta::valida() const {
    if (!tomada_) return false;
    const auto atual = le(pasta_);
    return atual && atual->chave == dono_.chave;
}

void PossePasta::libera() {
    if (renovacao_.joinable()) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            parar_ = true;
        }
        acorda_.notify_all();
        renovacao_.join();
    }
    if (!tomada_) return;
    tomada_ = false;
    registra(dono_.chave, false);
    Trava trava(pasta_);
    if (trava.toma(5s) != 0) return;  // left for the next run to find abandoned
    if (const auto atual = le(pasta_); atual && atual->chave == dono_.chave) QFile::remove(caminho());
}
