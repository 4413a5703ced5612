// Desktop services: documents and links go to the desktop's handler, the cursor override.
#include "Environment.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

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
    for (const char *scheme : {"file", "http"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    ShellOpen(QStringLiteral("/tmp/report page 1.png"));
    ShellOpenFile(QStringLiteral("http://localhost:8080/api"));
    for (const char *scheme : {"file", "http"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QStringLiteral("/tmp/report page 1.png"));
    EXPECT_EQ(catcher.urls[1], QUrl(QStringLiteral("http://localhost:8080/api")));
}

TEST(Environment, ApplicationFolderAndCursor)
{
    EXPECT_EQ(GetApplicationFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    SetPlatformCursor(crSQLWait);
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
