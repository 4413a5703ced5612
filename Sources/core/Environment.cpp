#include "Environment.h"
#include <QCoreApplication>
#include <QCursor>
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
    if (Cursor == crDefault || Cursor == crArrow) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor cursor(CursorShapeOf(Cursor));
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}
