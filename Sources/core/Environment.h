#pragma once
// The desktop services the system asks for: opening a document or a link with the desktop's
// application, the program's folder, and the mouse cursor around long work.
#include "UiTypes.h"
#include <QString>
#include <functional>

// Opens the file with the desktop's associated application (the system's own output files, and
// the scripts' function library). Any thread: the request is carried out on the UI thread (the
// caller waits for it; EThreadStopping once shutdown has begun).
void ShellOpen(const QString &FileName);
// Opens a link (the embedded web server's addresses, help documents) in the desktop's browser.
// Any thread, as ShellOpen.
void ShellOpenFile(const QString &Link);

// What a shell request asks for: a document (ShellOpen) or a link (ShellOpenFile).
enum class TShellOpenKind { Document, Link };
using TShellOpenHandler = std::function<void(TShellOpenKind Kind, const QString &Target)>;
// Replaces the desktop as the receiver of ShellOpen and ShellOpenFile (tests record what would be
// opened); nullptr gives the desktop back. The handler runs on the UI thread. Set it on the UI
// thread while no worker may open anything.
void SetShellOpenHandler(TShellOpenHandler Handler);
// The folder of the running program, with a trailing separator.
QString GetApplicationFolder();
// crDefault and crArrow give the normal cursor back; any other cursor is shown over the whole
// program (crSQLWait while a long piece of work runs). Nothing without a desktop. UI thread.
void SetPlatformCursor(TCursor Cursor);
