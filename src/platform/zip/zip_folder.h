#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zipper {

class ZipError : public std::runtime_error {
  public:
    explicit ZipError(const QString& message, int systemError = 0, const QString& path = QString())
        : std::runtime_error(message.toStdString()), message_(message), systemError_(systemError), path_(path) {}
    const QString& message() const { return message_; }
    // When the folder refused a write (errno, e.g. EACCES, EROFS, ENOSPC): the error and the folder.
    int systemError() const { return systemError_; }
    const QString& path() const { return path_; }

  private:
    QString message_;
    int systemError_ = 0;
    QString path_;
};

// What a file held when its writer closed it; the archive packs it only if it still holds that.
struct Expected {
    qint64 size = 0;
    quint32 crc32 = 0;
};

// Packs every file of `folder` and its sub-folders into `archive` (Deflate), entries named by
// their path below the folder with "/". Archives (*.ZIP, any case) are never packed, so the
// archive itself and other months' archives stay out. The archive is written under a temporary
// name and renamed over an older one only when complete. Returns the entries written; raises
// ZipError (naming the file) when anything fails, leaving any older archive untouched.
QStringList zipFolder(const QString& folder, const QString& archive);

// Packs the given files of `folder` (paths relative to it, or absolute paths inside it) into
// `archive` (Deflate), entries named by their path below the folder, in the order given; nothing
// else of the folder goes in. Written as zipFolder writes. Regular files only: a file that is
// missing, or a symbolic link or anything else in its place, raises ZipError naming it (a link is
// never followed). A file listed in `expected` (by its absolute path) whose packed bytes differ in
// size or CRC-32 from what is expected raises ZipError naming it; the archive is then not written.
// A folder (of the files or of the archive) that is a link, or a link in place of the archive, of
// its temporary file or of the packing lock, raises ZipError naming it before anything is written.
// The packing lock of the archive's folder is never waited for: a live one raises ZipError. When
// the caller holds the folder (`folderHeld`), a lock found there was left by a run that lost it
// and is taken over.
QStringList zipFiles(const QString& folder, const QStringList& files, const QString& archive,
                     const QHash<QString, Expected>& expected = {}, bool folderHeld = false);

// Prefix of the hidden temporary files an archive is written under in its folder
// (".ordax-zip-" + archive name, and the library's own names after it).
inline constexpr const char* kPrefixoTemporario = ".ordax-zip-";

// Removes the temporary files of archives that a packing cut short (the program killed while it
// packed) left in `folder`, unless another packing of the folder is under way (a lock that the
// caller, holding the folder, takes over as zipFiles does). Returns how many. A link in place of
// one of them, or of the lock, raises ZipError naming it; nothing is removed through a link.
int removeLeftovers(const QString& folder, bool folderHeld = false);

// Names and contents of an archive's entries, for checks.
struct Entry {
    QString name;
    QByteArray data;
};
std::vector<Entry> readArchive(const QString& archive);

}  // namespace zipper
