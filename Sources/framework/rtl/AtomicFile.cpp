#include "AtomicFile.h"
#include "StreamError.h"
#include <QSaveFile>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace {
QString SystemReason(int Code)
{
    return QString::fromStdString(std::generic_category().message(Code));
}
} // namespace

QString WriteThrough(QFileDevice &File, QByteArrayView Data, bool Sync)
{
    const int handle = File.handle();
    if (handle < 0)
        return SystemReason(EBADF);
    const char *next = Data.data();
    qsizetype left = Data.size();
    while (left > 0) {
        const ssize_t written = ::write(handle, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return SystemReason(written < 0 ? errno : EIO);
        next += written;
        left -= written;
    }
    // A file that cannot be synced (EINVAL: not a disk file) has nothing to put on a disk.
    if (Sync && ::fsync(handle) != 0 && errno != EINVAL)
        return SystemReason(errno);
    return {};
}

void SaveFileAtomically(const QString &FileName, const QByteArray &Data)
{
    QSaveFile file(FileName);
    // Never fall back to writing the target in place (it would be half-written on a failure).
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
    // Written and put on the disk here, not by commit(): commit() would rename a file whose tail
    // failed to reach the disk (a full disk, a size limit) and report success.
    if (const QString reason = WriteThrough(file, Data, true); !reason.isEmpty()) {
        file.cancelWriting();
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, reason));
    }
    // commit() renames; on failure it removes the temporary file.
    if (!file.commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file.errorString()));
}

void SaveTextAtomically(const QString &FileName, const QString &Text)
{
    QByteArray data = Text.toUtf8();
    if (!data.isEmpty() && !data.endsWith('\n'))
        data += '\n';
    SaveFileAtomically(FileName, data);
}
