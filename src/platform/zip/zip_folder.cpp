#include "zip_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <zip.h>

#include <algorithm>
#include <cstdio>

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

int removeLeftoversLocked(const QString& folder) {
    int removed = 0;
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1String(kPrefixoTemporario) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (dir.remove(name)) ++removed;
    return removed;
}

}  // namespace

QStringList zipFolder(const QString& folder, const QString& archive) {
    const QDir base(folder);
    if (!base.exists()) throw ZipError(QStringLiteral("Pasta a compactar não existe: %1").arg(folder));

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

int removeLeftovers(const QString& folder) {
    if (!QDir(folder).exists()) return 0;
    QLockFile lock(lockPath(folder));
    lock.setStaleLockTime(kLockAntigoMs);
    if (!lock.tryLock(0)) return 0;  // another packing of the folder is under way
    return removeLeftoversLocked(folder);
}

QStringList zipFiles(const QString& folder, const QStringList& files, const QString& archive) {
    const QDir base(folder);
    if (!base.exists()) throw ZipError(QStringLiteral("Pasta a compactar não existe: %1").arg(folder));
    if (files.isEmpty()) throw ZipError(QStringLiteral("Nenhum arquivo a compactar em %1").arg(folder));

    const QString archiveFolder = QFileInfo(archive).absolutePath();
    QLockFile lock(lockPath(archiveFolder));
    lock.setStaleLockTime(kLockAntigoMs);
    if (!lock.tryLock(60000))
        throw ZipError(
            QStringLiteral("Outro arquivo compactado está sendo gravado em %1").arg(archiveFolder));
    removeLeftoversLocked(archiveFolder);

    QStringList names;
    for (const QString& f : files) {
        const QString name = QDir::cleanPath(base.relativeFilePath(base.absoluteFilePath(f)));
        if (name.startsWith(QLatin1String("../")) || !QFileInfo(base.filePath(name)).isFile())
            throw ZipError(QStringLiteral("Não foi possível ler %1 para compactar: arquivo inexistente")
                               .arg(base.filePath(name)));
        names << name;
    }

    const QString temp =
        archiveFolder + u'/' + QLatin1String(kPrefixoTemporario) + QFileInfo(archive).fileName();
    QFile::remove(temp);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString msg = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw ZipError(
            QStringLiteral("Não foi possível criar o arquivo compactado %1: %2").arg(archive, msg));
    }
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(base.filePath(name));
        zip_source_t* src = zip_source_file(z, path.constData(), 0, -1);
        if (!src) {
            const QString msg = zipMessage(z);
            zip_discard(z);
            throw ZipError(
                QStringLiteral("Não foi possível ler %1 para compactar: %2").arg(base.filePath(name), msg));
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
        zip_discard(z);
        removeLeftoversLocked(archiveFolder);
        throw ZipError(
            QStringLiteral("Não foi possível gravar o arquivo compactado %1: %2").arg(archive, msg));
    }
    // One rename puts the new archive over the old one: there is never a moment without either.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(archive).constData()) != 0) {
        QFile::remove(temp);
        throw ZipError(QStringLiteral("Não foi possível substituir o arquivo compactado %1").arg(archive));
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
