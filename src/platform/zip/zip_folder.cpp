#include "zip_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "platform/system/pasta_compartilhada.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zipper {
namespace {

QString zipMessage(zip_t* z) {
    return QString::fromLocal8Bit(zip_strerror(z));
}

// Held while an archive of the folder is written or its leftovers removed: a packing killed
// midway leaves it stale, and the next one takes it over.
QString lockPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral(".ordax-zip.lock"));
}

// A lock whose process is gone is taken over at once (same machine); one of another machine only
// once it is older than any packing takes.
constexpr int kLockAntigoMs = 10 * 60 * 1000;

// What stands in place of a file of the packing (its lock, a temporary file, the archive) when
// it is not one: a link is never followed nor removed.
QString notOwnFileMessage(const QString& path, int error) {
    return error == ELOOP
               ? QStringLiteral(
                     "%1 é um link simbólico (atalho) no lugar de um arquivo da compactação: nada "
                     "foi gravado, lido ou apagado através dele. Apague o link e gere os arquivos novamente")
                     .arg(path)
               : QStringLiteral("%1 não é um arquivo comum (%2): o arquivo compactado não foi gravado")
                     .arg(path, compartilhada::motivo(error));
}

// Removes `path`, a file of the packing, when it is a regular file; anything else raises.
bool removeOwnFile(const QString& path) {
    const bool existed = compartilhada::achado(path) != compartilhada::Achado::Nada;
    const int error = compartilhada::remove(path);
    if (error == ELOOP || error == EINVAL || error == EISDIR) throw ZipError(notOwnFileMessage(path, error));
    return existed && error == 0;
}

int removeLeftoversLocked(const QString& folder) {
    int removed = 0;
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1String(kPrefixoTemporario) + u'*'},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (compartilhada::achado(dir.filePath(name)) != compartilhada::Achado::Pasta &&
            removeOwnFile(dir.filePath(name)))
            ++removed;
    return removed;
}

// Refuses a folder to pack that is a link (or not a folder) in its own place.
void checkFolder(const QString& folder) {
    const int error = compartilhada::confirmaPasta(folder);
    if (error == ELOOP)
        throw ZipError(QStringLiteral("A pasta %1 é um link simbólico (atalho), não uma pasta: nada foi "
                                      "compactado através dele")
                           .arg(QDir::cleanPath(folder)));
    if (error != 0) throw ZipError(QStringLiteral("Pasta a compactar não existe: %1").arg(folder));
}

// Takes the packing lock of `folder` without waiting. The run that holds the folder owns its
// packing: a lock found there was left by a run that lost the folder, and is taken over.
bool takeLock(QLockFile& lock, const QString& folder, bool folderHeld) {
    const QString path = lockPath(folder);
    switch (compartilhada::achado(path)) {
        case compartilhada::Achado::Nada:
            break;
        case compartilhada::Achado::Arquivo:
            if (folderHeld) removeOwnFile(path);
            break;
        case compartilhada::Achado::Link:
            throw ZipError(notOwnFileMessage(path, ELOOP));
        case compartilhada::Achado::Pasta:
            throw ZipError(notOwnFileMessage(path, EISDIR));
        case compartilhada::Achado::Outro:
            throw ZipError(notOwnFileMessage(path, EINVAL));
    }
    lock.setStaleLockTime(kLockAntigoMs);
    return lock.tryLock(0);
}

int systemError(zip_error_t* e) {
    return zip_error_system_type(e) == ZIP_ET_SYS ? zip_error_code_system(e) : 0;
}

// Why `folder` refuses a new file: the system error of creating and filling a probe in it (the
// probe carries the temporary files' prefix, so a probe left behind goes as their leftovers do);
// 0 when it takes one. The probe is created exclusively and without following links: a link or
// anything but a regular file found in its place raises ZipError naming it.
int folderError(const QString& folder) {
    const QString path = QDir(folder).filePath(QLatin1String(kPrefixoTemporario) + QStringLiteral("sonda-") +
                                               QString::number(::getpid()));
    const QByteArray probe = QFile::encodeName(path);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(probe.constData(), kFlags, 0644);
    if (fd < 0 && errno == EEXIST) {
        removeOwnFile(path);  // a probe left by an earlier process of this number
        fd = ::open(probe.constData(), kFlags, 0644);
    }
    if (fd < 0) return errno;
    const QByteArray block(4096, '\0');
    int error = 0;
    if (::write(fd, block.constData(), size_t(block.size())) != block.size()) error = errno ? errno : ENOSPC;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return error;
}

QString linkMessage(const QString& path) {
    return QStringLiteral(
               "%1 é um link simbólico (atalho), não um arquivo, e não foi compactado: ponha na pasta o "
               "próprio arquivo no lugar do link")
        .arg(path);
}

// Every file of `names` listed in `expected` went into the archive `temp` as it was written.
void checkPacked(const QString& temp, const QDir& base, const QStringList& names,
                 const QHash<QString, Expected>& expected) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(temp).constData(), ZIP_RDONLY, &error);
    if (!z) throw ZipError(QStringLiteral("Não foi possível conferir o arquivo compactado %1").arg(temp));
    for (const QString& name : names) {
        const QString path = QDir::cleanPath(base.absoluteFilePath(name));
        const auto e = expected.constFind(path);
        if (e == expected.constEnd()) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        const zip_int64_t index = zip_name_locate(z, name.toUtf8().constData(), 0);
        const bool ok = index >= 0 && zip_stat_index(z, zip_uint64_t(index), 0, &st) == 0 &&
                        zip_uint64_t(e->size) == st.size && e->crc32 == st.crc;
        if (!ok) {
            const qint64 packed = index >= 0 ? qint64(st.size) : -1;
            zip_discard(z);
            throw ZipError(QStringLiteral("O arquivo %1 não é mais o que esta geração gravou (%2 bytes "
                                          "gravados, %3 bytes lidos para compactar): outro programa ou "
                                          "outra estação gravou nele depois. O arquivo compactado não foi "
                                          "gravado")
                               .arg(base.filePath(name))
                               .arg(e->size)
                               .arg(packed));
        }
    }
    zip_discard(z);
}

}  // namespace

QStringList zipFolder(const QString& folder, const QString& archive) {
    checkFolder(folder);
    const QDir base(folder);

    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) continue;
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String(kPrefixoTemporario)) || name == QLatin1String(".ordax-zip.lock"))
            continue;
        files << base.relativeFilePath(path);
    }
    std::sort(files.begin(), files.end());
    if (files.isEmpty()) throw ZipError(QStringLiteral("Nenhum arquivo a compactar em %1").arg(folder));
    return zipFiles(folder, files, archive);
}

int removeLeftovers(const QString& folder, bool folderHeld) {
    if (compartilhada::confirmaPasta(folder) != 0) return 0;
    QLockFile lock(lockPath(folder));
    if (!takeLock(lock, folder, folderHeld)) return 0;  // another packing of the folder is under way
    return removeLeftoversLocked(folder);
}

QStringList zipFiles(const QString& folder, const QStringList& files, const QString& archive,
                     const QHash<QString, Expected>& expected, bool folderHeld) {
    checkFolder(folder);
    const QDir base(folder);
    if (files.isEmpty()) throw ZipError(QStringLiteral("Nenhum arquivo a compactar em %1").arg(folder));

    const QString archiveFolder = QFileInfo(archive).absolutePath();
    checkFolder(archiveFolder);
    QLockFile lock(lockPath(archiveFolder));
    if (!takeLock(lock, archiveFolder, folderHeld)) {
        // Taken by another packing, or refused by the folder itself.
        if (lock.error() == QLockFile::LockFailedError)
            throw ZipError(
                QStringLiteral("Outro arquivo compactado está sendo gravado em %1").arg(archiveFolder));
        throw ZipError(QStringLiteral("Não foi possível gravar na pasta %1").arg(archiveFolder),
                       folderError(archiveFolder), archiveFolder);
    }
    removeLeftoversLocked(archiveFolder);

    QStringList names;
    for (const QString& f : files) {
        const QString name = QDir::cleanPath(base.relativeFilePath(base.absoluteFilePath(f)));
        const QString path = base.filePath(name);
        struct stat st {};
        if (name.startsWith(QLatin1String("../")) || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
            throw ZipError(QStringLiteral("Não foi possível ler %1 para compactar: arquivo inexistente").arg(path));
        if (S_ISLNK(st.st_mode)) throw ZipError(linkMessage(path));
        if (!S_ISREG(st.st_mode))
            throw ZipError(QStringLiteral("%1 não é um arquivo comum e não foi compactado").arg(path));
        names << name;
    }

    // The archive's name may hold an older archive, never a link or anything but a file.
    switch (compartilhada::achado(archive)) {
        case compartilhada::Achado::Link:
            throw ZipError(notOwnFileMessage(archive, ELOOP));
        case compartilhada::Achado::Outro:
            throw ZipError(notOwnFileMessage(archive, EINVAL));
        default:
            break;
    }
    const QString temp =
        archiveFolder + u'/' + QLatin1String(kPrefixoTemporario) + QFileInfo(archive).fileName();
    // A folder of that name makes the archive fail below, naming it.
    if (compartilhada::achado(temp) != compartilhada::Achado::Pasta) removeOwnFile(temp);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString msg = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw ZipError(QStringLiteral("Não foi possível criar o arquivo compactado %1: %2").arg(archive, msg),
                       folderError(archiveFolder), archiveFolder);
    }
    for (const QString& name : names) {
        const QString path = base.filePath(name);
        // Opened here, never through a link that took the file's place since it was looked at.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        const bool link = fd < 0 && errno == ELOOP;
        FILE* fp = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
        zip_source_t* src = fp ? zip_source_filep(z, fp, 0, -1) : nullptr;
        if (!src) {
            const QString msg = link ? linkMessage(path)
                                : QStringLiteral("Não foi possível ler %1 para compactar: %2")
                                      .arg(path, fp ? zipMessage(z) : QString::fromLocal8Bit(std::strerror(errno)));
            if (fp)
                std::fclose(fp);
            else if (fd >= 0)
                ::close(fd);
            zip_discard(z);
            throw ZipError(msg);
        }
        const zip_int64_t index =
            zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            const QString msg = zipMessage(z);
            zip_discard(z);
            throw ZipError(QStringLiteral("Não foi possível compactar %1: %2").arg(name, msg));
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(z) != 0) {
        const QString msg = zipMessage(z);
        const int sistema = systemError(zip_get_error(z));
        zip_discard(z);
        removeLeftoversLocked(archiveFolder);
        throw ZipError(
            QStringLiteral("Não foi possível gravar o arquivo compactado %1: %2").arg(archive, msg),
            sistema ? sistema : folderError(archiveFolder), archiveFolder);
    }
    if (!expected.isEmpty()) {
        try {
            checkPacked(temp, base, names, expected);
        } catch (...) {
            compartilhada::remove(temp);
            throw;
        }
    }
    // One rename puts the new archive over the old one: there is never a moment without either.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(archive).constData()) != 0) {
        const int sistema = errno;
        compartilhada::remove(temp);
        throw ZipError(QStringLiteral("Não foi possível substituir o arquivo compactado %1").arg(archive),
                       sistema == EACCES || sistema == EPERM || sistema == EROFS ? sistema : 0, archiveFolder);
    }
    return names;
}

std::vector<Entry> readArchive(const QString& archive) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) throw ZipError(QStringLiteral("Não foi possível abrir o arquivo compactado %1").arg(archive));
    std::vector<Entry> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            zip_close(z);
            throw ZipError(QStringLiteral("Entrada ilegível em %1").arg(archive));
        }
        QByteArray data(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            zip_close(z);
            throw ZipError(QStringLiteral("Entrada truncada em %1").arg(archive));
        }
        out.push_back({QString::fromUtf8(st.name), data});
    }
    zip_close(z);
    return out;
}

}  // namespace zipper
