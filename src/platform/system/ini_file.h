#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace sys {

// An INI file read and written the way the suite's Windows programs do: section and key names
// compare without case, values are taken as written (blanks around them and one pair of
// enclosing quotes dropped, backslashes kept), a missing key reads as the default. Saving keeps
// every other line of the file as it was. Files are read as UTF-8 when valid, else Windows-1252,
// and written in the encoding they were read in (Windows-1252 for a new file).
class IniFile {
  public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }
    // False when the file does not exist or cannot be read (the object is then empty).
    bool loaded() const { return loaded_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool hasKey(const QString& section, const QString& key) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    // Writes the file through a temporary file renamed over it; raises std::runtime_error
    // naming the file when that fails.
    void save() const;

  private:
    struct Line {
        QString text;
        QString section;  // section the line belongs to (upper-cased)
        QString key;      // upper-cased key, empty for other lines
        QString value;
    };
    int find(const QString& section, const QString& key) const;

    QString path_;
    bool loaded_ = false;
    bool utf8_ = false;
    std::vector<Line> lines_;
};

}  // namespace sys
