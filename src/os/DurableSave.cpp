#include "os/DurableSave.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DurableSave {

bool syncFile(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool syncFolder(const QString& folderPath)
{
    const int fd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = syncFile(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

bool commit(QSaveFile& file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush() || !syncFile(file.handle())) {
        file.cancelWriting();
        file.commit(); // closes it; cancelled, so the target is left as it was
        return false;
    }
    if (!file.commit())
        return false;
    return syncFolder(QFileInfo(file.fileName()).absolutePath());
}

} // namespace DurableSave
