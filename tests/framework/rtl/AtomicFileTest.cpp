/*
 * Checks that a save either replaces the file whole or leaves the old one, with no other file
 * beside it. Both tests save into a temporary folder, then compare the bytes read back and the
 * folder's listing; the second makes saves fail through a size limit and a missing folder.
 */
#include "AtomicFile.h"
#include "FileSizeLimit.h"
#include "StreamError.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker, so it cannot pass for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString &dir)
{
    // Hidden and system entries are listed too, so a leftover temporary file with a dot name would
    // show.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Project1.xPrj");
    SaveTextAtomically(path, "object A: T\nend");
    EXPECT_EQ(ReadAll(path), "object A: T\nend\n");
    SaveTextAtomically(path, "second");
    EXPECT_EQ(ReadAll(path), "second\n");
    EXPECT_EQ(Entries(dir.path()), QStringList{"Project1.xPrj"});
}

TEST(AtomicFile, AFailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Project1.xPrj");
    SaveFileAtomically(path, "previous");

    // Larger than the file's buffer, and within it (the failure comes only when it is flushed).
    for (const int size : {1 << 20, 2000}) {
        SCOPED_TRACE(size);
        {
            // Both sizes exceed these 1024 bytes. The limit is scoped to this block, so it is gone
            // before the checks that follow.
            const TFileSizeLimit limit(1024);
            try {
                SaveFileAtomically(path, QByteArray(size, 'x'));
                ADD_FAILURE() << "the write did not fail";
            } catch (const EFileError &e) {
                // The system's reason, not Qt's "Unknown error".
                EXPECT_EQ(e.Message(), QStringLiteral("Cannot write file \"%1\". File too large").arg(path));
            }
        }
        EXPECT_EQ(ReadAll(path), "previous");
        EXPECT_EQ(Entries(dir.path()), QStringList{"Project1.xPrj"});
    }

    const QString missingFolder = dir.filePath("no/such/folder/P.xPrj");
    EXPECT_THROW(SaveFileAtomically(missingFolder, "x"), EFileError);
    EXPECT_EQ(Entries(dir.path()), QStringList{"Project1.xPrj"});
}
