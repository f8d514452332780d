#pragma once

// What a colleague who can write a shared folder (the data folder, the court tables' folder) puts
// in a file's place, and how a test tells that a reader or writer of that file kept to the rules:
// nothing written through a link, no wait on a pipe, no memory taken for a huge file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace intrusos {

enum class Tipo { LinkParaFora, Pipe, Esparso, LinkQuebrado, Pasta };

struct Caso {
    Tipo tipo;
    const char* nome;
    const char* motivo;  // words the message gives for it
};

inline constexpr Caso kCasos[] = {
    {Tipo::LinkParaFora, "link para um arquivo de outro usuário", "link simbólico"},
    {Tipo::Pipe, "pipe", "não é um arquivo comum"},
    {Tipo::Esparso, "arquivo esparso de 40 GB", "mais de"},
    {Tipo::LinkQuebrado, "link para um arquivo que não existe", "link simbólico"},
    {Tipo::Pasta, "pasta", "pasta com o nome do arquivo"},
};

// The file of another user a link points to.
inline const QByteArray kConteudoFora = "[KAVRO]\nCAMINHO=/home/outro/\n";
inline constexpr qint64 kTamanhoEsparso = qint64(40) << 30;

// Puts `tipo` at `caminho`; `fora` is the other user's file (written for a link to it, left
// missing for a dangling link). The sparse file takes no disk.
inline bool planta(Tipo tipo, const QString& caminho, const QString& fora) {
    const QByteArray c = QFile::encodeName(caminho);
    switch (tipo) {
        case Tipo::LinkParaFora: {
            QFile f(fora);
            if (!f.open(QIODevice::WriteOnly) || f.write(kConteudoFora) != kConteudoFora.size()) return false;
            f.close();
            return QFile::link(fora, caminho);
        }
        case Tipo::Pipe:
            return ::mkfifo(c.constData(), 0600) == 0;
        case Tipo::Esparso: {
            const int fd = ::open(c.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const bool ok = fd >= 0 && ::ftruncate(fd, kTamanhoEsparso) == 0;
            if (fd >= 0) ::close(fd);
            return ok;
        }
        case Tipo::LinkQuebrado:
            return !QFile::exists(fora) && QFile::link(fora, caminho);
        case Tipo::Pasta:
            return QDir().mkdir(caminho);
    }
    return false;
}

// What was planted is as it was: the other user's file keeps its bytes, nothing stands where a
// dangling link points, the sparse file keeps its size without taking disk, the pipe and the
// folder are still there.
inline ::testing::AssertionResult intacto(Tipo tipo, const QString& caminho, const QString& fora) {
    struct stat st {};
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0)
        return ::testing::AssertionFailure() << "nada mais em " << caminho.toStdString();
    switch (tipo) {
        case Tipo::LinkParaFora: {
            QFile f(fora);
            if (!S_ISLNK(st.st_mode)) return ::testing::AssertionFailure() << "o link foi trocado";
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != kConteudoFora)
                return ::testing::AssertionFailure() << "o arquivo de fora mudou";
            return ::testing::AssertionSuccess();
        }
        case Tipo::LinkQuebrado:
            if (!S_ISLNK(st.st_mode)) return ::testing::AssertionFailure() << "o link foi trocado";
            if (QFile::exists(fora))
                return ::testing::AssertionFailure() << "algo foi criado onde o link aponta";
            return ::testing::AssertionSuccess();
        case Tipo::Pipe:
            return S_ISFIFO(st.st_mode) ? ::testing::AssertionSuccess()
                                        : ::testing::AssertionFailure() << "o pipe foi trocado";
        case Tipo::Esparso:
            if (!S_ISREG(st.st_mode) || st.st_size != kTamanhoEsparso)
                return ::testing::AssertionFailure() << "o arquivo esparso mudou: " << st.st_size;
            if (qint64(st.st_blocks) * 512 > (qint64(1) << 20))
                return ::testing::AssertionFailure() << "o arquivo esparso ocupa disco";
            return ::testing::AssertionSuccess();
        case Tipo::Pasta:
            return S_ISDIR(st.st_mode) ? ::testing::AssertionSuccess()
                                       : ::testing::AssertionFailure() << "a pasta foi trocada";
    }
    return ::testing::AssertionFailure();
}

// A case planted at `caminho` for the time of one turn of a test, the other user's file in a
// folder of its own; what stands at `caminho` then goes with it. A bare name is planted in a new
// folder that stands for the shared one.
class Plantio {
  public:
    Plantio(const Caso& caso, const QString& caminho)
        : caso_(caso),
          caminho_(caminho.contains(u'/') ? caminho : compartilhada_.filePath(caminho)),
          fora_(usuario_.filePath("arquivo.do.outro")),
          ok_(planta(caso.tipo, caminho_, fora_)) {}
    ~Plantio() {
        struct stat st {};
        if (::lstat(QFile::encodeName(caminho_).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            QDir(caminho_).removeRecursively();
        else
            QFile::remove(caminho_);
    }
    Plantio(const Plantio&) = delete;
    Plantio& operator=(const Plantio&) = delete;

    bool ok() const { return ok_; }
    const QString& caminho() const { return caminho_; }
    // What the folder of the planted name holds besides it (a temporary left behind).
    QStringList vizinhos() const {
        QFileInfo info(caminho_);
        QStringList nomes =
            info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        nomes.removeOne(info.fileName());
        return nomes;
    }
    // The words the message gives for it.
    QString motivo() const { return QString::fromUtf8(caso_.motivo); }
    ::testing::AssertionResult intacto() const { return intrusos::intacto(caso_.tipo, caminho_, fora_); }

  private:
    const Caso& caso_;
    QTemporaryDir compartilhada_;
    const QString caminho_;
    QTemporaryDir usuario_;
    const QString fora_;
    const bool ok_;
};

// Whether `texto` (a message shown) holds every one of `trechos`.
inline ::testing::AssertionResult diz(const QString& texto, std::initializer_list<QString> trechos) {
    for (const QString& t : trechos)
        if (!texto.contains(t))
            return ::testing::AssertionFailure()
                   << "sem \"" << t.toStdString() << "\" em: " << texto.toStdString();
    return ::testing::AssertionSuccess();
}

// Whether `passo` raised an error whose text names `arquivo` and says `motivo`.
inline ::testing::AssertionResult recusa(const std::function<void()>& passo, const QString& arquivo,
                                         const QString& motivo) {
    try {
        passo();
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        if (texto.contains(arquivo) && texto.contains(motivo)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << e.what();
    }
    return ::testing::AssertionFailure() << "nada foi recusado";
}

// Watches a step of this thread (a window's too) for the time it may take: a step still going after
// `limite` is let go by opening the pipe at `pipe` both ways (a reader or a writer waiting on it
// goes on), and disparou() says so; one that goes on anyway ends the test program, rather than
// hang it.
class Vigia {
  public:
    explicit Vigia(const QString& pipe, std::chrono::seconds limite = std::chrono::seconds(5))
        : pipe_(QFile::encodeName(pipe)), limite_(limite), vigia_([this] { vigia(); }) {}
    ~Vigia() {
        {
            std::lock_guard<std::mutex> l(m_);
            fim_ = true;
        }
        cv_.notify_all();
        vigia_.join();
    }
    Vigia(const Vigia&) = delete;
    Vigia& operator=(const Vigia&) = delete;

    bool disparou() const { return disparou_; }

  private:
    void vigia() {
        std::unique_lock<std::mutex> l(m_);
        if (cv_.wait_for(l, limite_, [this] { return fim_; })) return;
        disparou_ = true;
        for (int i = 0; i < 200 && !fim_; ++i) {
            l.unlock();
            for (int modo : {O_RDONLY, O_WRONLY}) {
                const int fd = ::open(pipe_.constData(), modo | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            l.lock();
            cv_.wait_for(l, std::chrono::milliseconds(50), [this] { return fim_; });
        }
        if (!fim_) {
            std::fprintf(stderr, "O passo não terminou em %lld s nem com o pipe aberto.\n",
                         static_cast<long long>(limite_.count()));
            std::abort();
        }
    }

    const QByteArray pipe_;
    const std::chrono::seconds limite_;
    std::mutex m_;
    std::condition_variable cv_;
    bool fim_ = false;
    std::atomic<bool> disparou_{false};
    std::thread vigia_;
};

// Runs `passo` watched by a Vigia: true when it ended (or raised, the exception passed on) in time.
inline bool terminaNoPrazo(const std::function<void()>& passo, const QString& pipe) {
    Vigia vigia(pipe);
    passo();
    return !vigia.disparou();
}

}  // namespace intrusos
