#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include <cerrno>

namespace compartilhada {
class Pasta;
}

namespace sys {

// An INI file read and written the way the suite's Windows programs do: section and key names
// compare without case, values are taken as written (blanks around them and one pair of
// enclosing quotes dropped, backslashes kept), a missing key reads as the default. Saving keeps
// every other line of the file as it was. Files are read as UTF-8 when valid, else Windows-1252,
// and written in the encoding they were read in (Windows-1252 for a new file). A Windows-1252 file
// is never written with "?" in place of a character that it lacks: the save is refused, naming
// it, unless the file is the program's own and may become UTF-8 (writeUtf8WhenNeeded).
class IniFile {
  public:
    // A settings file is some lines of text: one larger than this is not one, and is not read.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    IniFile() = default;
    // Reads the file only when it is a regular file of at most kMaxBytes, never through a link
    // and never waiting on a pipe or a device; otherwise the object is empty and error() says why.
    explicit IniFile(const QString& path);
    // The file `name` of the folder held `folder` (which outlives this object), read and saved
    // through that handle as above; path() names it in messages.
    IniFile(const compartilhada::Pasta& folder, const QString& name);

    const QString& path() const { return path_; }
    // False when the file does not exist or was not read (the object is then empty).
    bool loaded() const { return loaded_; }
    // 0 when the file was read, ENOENT when it is missing; otherwise why it was not read: ELOOP (a
    // link), EINVAL or EISDIR (not a regular file), EFBIG (larger than kMaxBytes), ENOTDIR (its
    // folder is a link) or the read's errno.
    int error() const { return error_; }
    // "Não foi possível ler o arquivo ..." naming the file and why; empty when it was read.
    QString errorMessage() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool hasKey(const QString& section, const QString& key) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    // Writes the file as a new file of its folder renamed over the name, never through a link or
    // over anything but a regular file; a file that stands there but was not read is left as it
    // is. Raises std::runtime_error naming the file and why when it cannot (the file then stays as
    // it was).
    void save() const;
    // A file that only this program reads: saved as UTF-8 when Windows-1252 cannot hold its text.
    void writeUtf8WhenNeeded() { utf8WhenNeeded_ = true; }

  private:
    struct Line {
        QString text;
        QString section;  // section the line belongs to (upper-cased)
        QString key;      // upper-cased key, empty for other lines
        QString value;
    };
    int find(const QString& section, const QString& key) const;
    void parse(const QByteArray& bytes);

    QString path_;
    const compartilhada::Pasta* folder_ = nullptr;
    QString name_;  // in folder_
    bool loaded_ = false;
    int error_ = ENOENT;
    bool utf8_ = false;
    bool utf8WhenNeeded_ = false;
    std::vector<Line> lines_;
};

}  // namespace sys
