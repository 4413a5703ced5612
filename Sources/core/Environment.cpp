#include "Environment.h"
#include "Clipboard.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

void ShellOpen(const QString &FileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

void ShellOpenFile(const QString &Link)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(Link));
}

QString GetApplicationFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void SetPlatformCursor(TCursor Cursor)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Callers end long work with crArrow or crDefault: either gives every control its own cursor
    // back rather than forcing an arrow over all of them.
    CursorService::SetCursor(Cursor == crArrow ? crDefault : Cursor);
}
