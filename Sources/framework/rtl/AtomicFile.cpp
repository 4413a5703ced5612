#include "AtomicFile.h"
#include "StreamError.h"
#include <QSaveFile>

void SaveFileAtomically(const QString &FileName, const QByteArray &Data)
{
    QSaveFile file(FileName);
    // Never fall back to writing the target in place (it would be half-written on a failure).
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
    // Flushed here, not by commit(): commit() would rename a file whose buffered tail failed to
    // reach the disk (a full disk, a size limit) and report success.
    if (file.write(Data) != Data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, reason));
    }
    // commit() flushes, syncs and renames; on failure it removes the temporary file.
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
