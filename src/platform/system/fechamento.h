#pragma once

// The end of a file the program wrote through a handle it kept: its bytes flushed to the disk and
// the handle closed, each step checked. A network share (SMB, NFS) may report a write it could not
// complete only there (EIO, ENOSPC, EDQUOT): such a file does not hold what was written.

#include <QByteArray>
#include <QString>

#include <functional>

namespace compartilhada {

// Flushes `fd` to the disk (unless `aoDisco` is false) and closes it (closed whatever happens): 0,
// or the system's error of the first step that failed. The close alone still reports what a share
// could not write. `nome` is the file's name in its folder (for the test hook).
int fechaGravado(int fd, const QString& nome, bool aoDisco = true);

// For tests: called with the name of each file fechaGravado closes, after it closed it; a result
// other than 0 is taken for the error the close reported (as a share would report EIO).
using GanchoFechamento = std::function<int(const QString& nome)>;
void defineGanchoFechamento(GanchoFechamento gancho);

}  // namespace compartilhada
