#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zipper {

class ZipError : public std::runtime_error {
  public:
    explicit ZipError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Packs every file of `folder` and its sub-folders into `archive` (Deflate), entries named by
// their path below the folder with "/". Archives (*.ZIP, any case) are never packed, so the
// archive itself and other months' archives stay out. The archive is written under a temporary
// name and renamed over an older one only when complete. Returns the entries written; raises
// ZipError (naming the file) when anything fails, leaving any older archive untouched.
QStringList zipFolder(const QString& folder, const QString& archive);

// Names and contents of an archive's entries, for checks.
struct Entry {
    QString name;
    QByteArray data;
};
std::vector<Entry> readArchive(const QString& archive);

}  // namespace zipper
