#pragma once

#include "platform/system/pasta_compartilhada.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace zipper {

class ZipError : public std::runtime_error {
  public:
    explicit ZipError(const QString& message, int systemError = 0, const QString& path = QString(),
                      bool cancelled = false)
        : std::runtime_error(message.toStdString()),
          message_(message),
          systemError_(systemError),
          path_(path),
          cancelled_(cancelled) {}
    const QString& message() const { return message_; }
    // When the folder refused a write (errno, e.g. EACCES, EROFS, ENOSPC): the error and the folder.
    int systemError() const { return systemError_; }
    const QString& path() const { return path_; }
    // The caller's progress asked to stop: nothing was written in the archive's place.
    bool cancelled() const { return cancelled_; }

  private:
    QString message_;
    int systemError_ = 0;
    QString path_;
    bool cancelled_ = false;
};

// What a file held when its writer closed it; the archive packs it only if it still holds that.
struct Expected {
    qint64 size = 0;
    quint32 crc32 = 0;
};

// Told as the archive is written, on the thread that packs: the bytes of the files read so far,
// their total (what each is read to: the size expected, or the size when listed), never less than
// the bytes read, and the entry being read. False stops the packing (ZipError with cancelled()).
// Called at least every few megabytes and at each entry.
using Progress = std::function<bool(qint64 done, qint64 total, const QString& entry)>;

// Prefix of the hidden temporary files an archive is written under in its folder.
inline constexpr const char* kPrefixoTemporario = ".ordax-zip-";

// Packs the given files of the held folder `folder` into the archive named `archive` (one name,
// in `folder`), Deflate, entries named by the files' names as given (relative to the folder, "/"
// between a sub-folder and its file), in the order given; nothing else of the folder goes in.
// Every step goes through `folder`'s handle: each sub-folder is opened by a handle of its own and
// each file from it, never following a link; a file is opened only when its bytes are read into
// the archive, and closed right after, so any number of files can be packed. Regular files of one
// name only: a file that is missing, or a link, a second name of another file or anything else in
// its place, raises ZipError naming it. A
// file listed in `expected` (by its name as given) whose bytes differ in size or CRC-32 from what
// is expected raises ZipError naming it; any other file is read only as far as its size when the
// files were listed, and one found of another size (larger or smaller, at its open or as it is
// read) raises ZipError naming it. The archive is written into a file of a temporary name
// created exclusively in the folder and renamed over `archive` only when complete and checked; on
// any failure (or a stop asked by `progress`) the temporary file is removed, unless something else
// was renamed over its name meanwhile (then left as it is), and an older archive stays as it was.
// A link or anything but a regular file in the archive's place raises ZipError naming it before
// anything is written. The caller owns the folder (it holds it): no lock is taken. `antesDePor`,
// when set, is called on the packing's thread once the archive is written and checked, right
// before it replaces the older one: an exception it raises leaves the older archive as it was and
// removes the temporary file, as any failure does.
// Returns the entries written.
QStringList zipFiles(const compartilhada::Pasta& folder, const QStringList& files, const QString& archive,
                     const QHash<QString, Expected>& expected = {}, const Progress& progress = {},
                     const std::function<void()>& antesDePor = {});

// Every regular file of the folder at `folder` and its sub-folders (links are never followed nor
// packed; archives "*.ZIP" of any case and the temporary files are left out), by name, into
// `archive` (a path in that folder).
QStringList zipFolder(const QString& folder, const QString& archive);

// Removes the temporary files (kPrefixoTemporario) that a packing cut short left in the held
// folder; returns how many. Nothing else is removed; a link or anything but a regular file of
// such a name is left where it is.
int removeLeftovers(const compartilhada::Pasta& folder);

// Names and contents of an archive's entries, for checks.
struct Entry {
    QString name;
    QByteArray data;
};
std::vector<Entry> readArchive(const QString& archive);

}  // namespace zipper
