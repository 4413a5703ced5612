#include "Environment.h"
#include "Clipboard.h"
#include "Dispatcher.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace {
// Read and written on the UI thread only.
TShellOpenHandler g_shellOpenHandler;

void OpenOnUIThread(TShellOpenKind Kind, const QString &Target)
{
    TDispatcher::Synchronize([Kind, Target] {
        if (g_shellOpenHandler) {
            g_shellOpenHandler(Kind, Target);
            return;
        }
        QDesktopServices::openUrl(Kind == TShellOpenKind::Document ? QUrl::fromLocalFile(Target)
                                                                   : QUrl::fromUserInput(Target));
    });
}
} // namespace

void ShellOpen(const QString &FileName)
{
    OpenOnUIThread(TShellOpenKind::Document, FileName);
}

void ShellOpenFile(const QString &Link)
{
    OpenOnUIThread(TShellOpenKind::Link, Link);
}

void SetShellOpenHandler(TShellOpenHandler Handler)
{
    g_shellOpenHandler = std::move(Handler);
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
