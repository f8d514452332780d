#include "platform/system/pasta_compartilhada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace compartilhada {
namespace {

// A path without a trailing "/": lstat of "pasta/" would follow a link.
QByteArray nativo(const QString& caminho) {
    return QFile::encodeName(QDir::cleanPath(caminho));
}

Achado deModo(mode_t modo) {
    if (S_ISLNK(modo)) return Achado::Link;
    if (S_ISREG(modo)) return Achado::Arquivo;
    if (S_ISDIR(modo)) return Achado::Pasta;
    return Achado::Outro;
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

int escreveTudo(int fd, const QByteArray& dados) {
    qint64 feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::write(fd, dados.constData() + feito, size_t(dados.size() - feito));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        feito += n;
    }
    return 0;
}

}  // namespace

Achado achado(const QString& caminho) {
    struct stat st {};
    if (::lstat(nativo(caminho).constData(), &st) != 0) return Achado::Nada;
    return deModo(st.st_mode);
}

int confirmaPasta(const QString& pasta) {
    struct stat st {};
    if (::lstat(nativo(pasta).constData(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int remove(const QString& arquivo) {
    const QByteArray nome = nativo(arquivo);
    struct stat st {};
    if (::lstat(nome.constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (const int e = erroDe(deModo(st.st_mode))) return e;
    if (::unlink(nome.constData()) != 0 && errno != ENOENT) return errno;
    return 0;
}

// The folder of a file to write: ENOTDIR when it is a link (the file itself is not).
int confirmaPastaDe(const QString& arquivo) {
    const int e = confirmaPasta(QFileInfo(arquivo).absolutePath());
    return e == ELOOP ? ENOTDIR : e;
}

int cria(const QString& arquivo, int& fd) {
    fd = -1;
    if (const int e = confirmaPastaDe(arquivo)) return e;
    if (const int e = remove(arquivo)) return e;
    fd = ::open(nativo(arquivo).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return 0;
    // EEXIST: something took the name since it was removed; what it is tells the user.
    const int e = errno;
    if (e == EEXIST) {
        const int outro = erroDe(achado(arquivo));
        return outro ? outro : e;
    }
    return e;
}

namespace {

// substitui's work; `confereNome`: the name is looked at again right before the rename, and
// anything but a regular file there refused.
int renomeiaSobre(const QString& arquivo, const QByteArray& dados, bool confereNome) {
    const QString pasta = QFileInfo(arquivo).absolutePath();
    QByteArray temporario;
    int fd = -1;
    for (int tentativa = 0; fd < 0 && tentativa < 16; ++tentativa) {
        temporario = nativo(QDir(pasta).filePath(
            QStringLiteral(".ordax-novo-%1-%2")
                .arg(QFileInfo(arquivo).fileName())
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))));
        fd = ::open(temporario.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    int e = escreveTudo(fd, dados);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    // The rename replaces what stands at the name, never writing into what a link points to.
    if (e == 0 && confereNome) e = erroDe(achado(arquivo));
    if (e == 0 && std::rename(temporario.constData(), nativo(arquivo).constData()) != 0) e = errno;
    if (e != 0) ::unlink(temporario.constData());
    return e;
}

}  // namespace

int grava(const QString& arquivo, const QByteArray& dados) {
    if (const int e = confirmaPastaDe(arquivo)) return e;
    if (const int e = erroDe(achado(arquivo))) return e;
    return renomeiaSobre(arquivo, dados, true);
}

int substitui(const QString& arquivo, const QByteArray& dados) {
    return renomeiaSobre(arquivo, dados, false);
}

int abre(const QString& arquivo, int& fd) {
    fd = ::open(nativo(arquivo).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    const int e = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : erroDe(deModo(st.st_mode));
    if (e != 0) {
        ::close(fd);
        fd = -1;
    }
    return e;
}

QByteArray le(const QString& arquivo, qint64 limite, int& erro) {
    int fd = -1;
    erro = abre(arquivo, fd);
    if (erro != 0) return {};
    struct stat st {};
    QByteArray dados;
    if (::fstat(fd, &st) != 0) {
        erro = errno;
    } else if (st.st_size > limite) {
        erro = EFBIG;
    } else {
        // Up to one byte past the limit: a file that grew since fstat is still told as too large.
        dados.resize(qsizetype(std::min<qint64>(st.st_size, limite) + 1));
        qint64 lidos = 0;
        for (;;) {
            if (lidos == dados.size()) {
                if (lidos > limite) break;
                dados.resize(qsizetype(std::min<qint64>(lidos * 2, limite + 1)));
            }
            const ssize_t n = ::read(fd, dados.data() + lidos, size_t(dados.size() - lidos));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                erro = errno;
                break;
            }
            if (n == 0) break;
            lidos += n;
        }
        if (erro == 0 && lidos > limite) erro = EFBIG;
        dados.resize(erro == 0 ? qsizetype(lidos) : 0);
    }
    ::close(fd);
    return dados;
}

QString motivo(int erro) {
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
        default:
            return QString();
    }
}

}  // namespace compartilhada
