#pragma once

// Files of a folder that others can write (a shared output folder): created exclusively and
// without following links, renamed into place; never written, truncated or removed through a
// link; read only when they are regular files, without blocking, up to a limit.
// Results are 0 or an errno value; ELOOP: a symbolic link stands at the name, EINVAL: something
// that is not a regular file (a device, a pipe, a socket) stands there, EISDIR: a folder does.

#include <QByteArray>
#include <QString>

namespace compartilhada {

enum class Achado { Nada, Arquivo, Pasta, Link, Outro };

// What stands at `caminho` itself (lstat: a link is told as a link, not as what it points to).
Achado achado(const QString& caminho);

// 0 when `pasta` is a folder itself (not a link to one); otherwise ELOOP, ENOTDIR or ENOENT.
int confirmaPasta(const QString& pasta);

// Removes `arquivo` when it is a regular file; 0 also when there is nothing there. A link or
// anything else in its place is left as it is (ELOOP, EINVAL, EISDIR).
int remove(const QString& arquivo);

// Creates `arquivo` empty, exclusively and without following links, after removing a regular
// file of that name (remove's rule); its folder must not be a link. On 0, `fd` is open for writing.
int cria(const QString& arquivo, int& fd);

// Writes `dados` as `arquivo`: a new file of a temporary name of the same folder, created
// exclusively and without following links, flushed to the disk and renamed over the name. A
// link or anything but a regular file at the name is refused before anything is written.
int grava(const QString& arquivo, const QByteArray& dados);

// grava without looking at what stands at the name or at its folder: the rename replaces
// whatever is there (a link itself, never what it points to; a folder refuses it).
int substitui(const QString& arquivo, const QByteArray& dados);

// Opens `arquivo` for reading when it is a regular file, without following links and without
// blocking: 0 with `fd` open, or ENOENT, ELOOP, EINVAL, EISDIR or the system's errno.
int abre(const QString& arquivo, int& fd);

// The contents of `arquivo` when it is a regular file of at most `limite` bytes, opened without
// following links and without blocking. `erro`: 0, ENOENT, ELOOP, EINVAL, EISDIR, EFBIG (larger
// than `limite`) or the read's errno.
QByteArray le(const QString& arquivo, qint64 limite, int& erro);

// The user's words for the results above that are not the system's own (ELOOP, EINVAL, EISDIR);
// empty for the others.
QString motivo(int erro);

}  // namespace compartilhada
