// Desktop services: documents and links go to the desktop's handler, the cursor override.
#include "Environment.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Checks where ShellOpen and ShellOpenFile send documents and links, then the application folder
// and the cursor override. UrlCatcher stands in for the desktop: set as the handler of a URL
// scheme, it records the requests instead of letting a real program start. URL handlers and the
// opener set by SetShellOpenHandler are shared by the whole process, so the two routing tests
// remove theirs before the local objects behind them are destroyed.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &Url) { urls.append(Url); }
};

} // namespace

TEST(Environment, DocumentsAndLinksGoToTheDesktop)
{
    UrlCatcher catcher;
    // Qt finds the receiver by the name "open" at run time, so that method has to stay a slot
    // taking one QUrl.
    for (const char *scheme : {"file", "http"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    ShellOpen(QStringLiteral("/tmp/report page 1.png"));
    ShellOpenFile(QStringLiteral("http://localhost:8080/api"));
    for (const char *scheme : {"file", "http"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(catcher.urls.size(), 2);
    // The path contains blanks, so this also shows that it survives the way into a URL and back.
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QStringLiteral("/tmp/report page 1.png"));
    EXPECT_EQ(catcher.urls[1], QUrl(QStringLiteral("http://localhost:8080/api")));
}

TEST(Environment, AnInstalledOpenerReceivesEveryRequestOnTheUIThread)
{
    struct Request
    {
        TShellOpenKind Kind;
        QString Target;
        bool OnUIThread;
    };
    QList<Request> requests;
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    SetShellOpenHandler([&requests](TShellOpenKind Kind, const QString &Target) {
        requests.append({Kind, Target, QThread::currentThread() == qApp->thread()});
    });
    ShellOpen(QStringLiteral("/tmp/help/TXGaugeC.pdf"));
    std::atomic<bool> done = false;
    std::thread worker([&done] {
        ShellOpenFile(QStringLiteral("http://127.0.0.1:8080/api"));
        done = true;
    });
    // Waits on the flag before join(), which would block the UI thread while the worker's request
    // still has to be delivered there.
    EXPECT_TRUE(WaitUntil([&done] { return done.load(); }));
    worker.join();
    SetShellOpenHandler(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Kind, TShellOpenKind::Document);
    EXPECT_EQ(requests[0].Target, QStringLiteral("/tmp/help/TXGaugeC.pdf"));
    EXPECT_EQ(requests[1].Kind, TShellOpenKind::Link);
    EXPECT_EQ(requests[1].Target, QStringLiteral("http://127.0.0.1:8080/api"));
    for (const Request &request : requests)
        EXPECT_TRUE(request.OnUIThread);
    EXPECT_TRUE(desktop.urls.isEmpty()) << "an installed opener replaces the desktop";
}

TEST(Environment, ApplicationFolderAndCursor)
{
    EXPECT_EQ(GetApplicationFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    SetPlatformCursor(crSQLWait);
    // Qt keeps override cursors on a stack. Two busy cursors followed by one crArrow must leave
    // none, so the second call has to replace the first and not pile up on it.
    SetPlatformCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), CursorShapeOf(crHourGlass));
    SetPlatformCursor(crArrow); // the end of long work: every control's own cursor again
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetPlatformCursor(crSQLWait);
    SetPlatformCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

#include "EnvironmentTest.moc"
