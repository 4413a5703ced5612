#include "AtomicFile.h"
#include "StreamError.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Makes every write beyond Limit bytes fail with EFBIG for as long as it lives (root included,
// which a read-only folder would not stop).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t Limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_saved;
        lim.rlim_cur = Limit;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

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

    {
        const FileSizeLimit limit(1024);
        try {
            SaveFileAtomically(path, QByteArray(1 << 20, 'x'));
            ADD_FAILURE() << "the write did not fail";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.Message().contains(path));
        }
    }
    EXPECT_EQ(ReadAll(path), "previous");
    EXPECT_EQ(Entries(dir.path()), QStringList{"Project1.xPrj"});

    const QString missingFolder = dir.filePath("no/such/folder/P.xPrj");
    EXPECT_THROW(SaveFileAtomically(missingFolder, "x"), EFileError);
    EXPECT_EQ(Entries(dir.path()), QStringList{"Project1.xPrj"});
}
