#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace sys {

// The four numbers of a Windows executable's fixed file version (major first).
using FileVersion = std::array<quint16, 4>;

// Reads the fixed file version from the version resource of a PE file (32 or 64 bits).
// nullopt for a missing, truncated or non-PE file, or one without version information; a link,
// anything but a regular file and a file of over 256 MB are not read.
std::optional<FileVersion> readFileVersion(const QString& path);
std::optional<FileVersion> parseFileVersion(const QByteArray& image);

// A minimal PE32 image (no code) whose only content is a version resource with the given
// fixed file and product version; for stand-in executables of the demo workspace and tests.
QByteArray buildVersionedImage(const FileVersion& version);

}  // namespace sys
