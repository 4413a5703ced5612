#pragma once
// The desktop services the system asks for: opening a document or a link with the desktop's
// application, the program's folder, and the mouse cursor around long work.
#include "UiTypes.h"
#include <QString>

// Opens the file with the desktop's associated application (the system's own output files, and
// the scripts' function library).
void ShellOpen(const QString &FileName);
// Opens a link (the embedded web server's addresses, help documents) in the desktop's browser.
void ShellOpenFile(const QString &Link);
// The folder of the running program, with a trailing separator.
QString GetApplicationFolder();
// crDefault and crArrow give the normal cursor back; any other cursor is shown over the whole
// program (crSQLWait while a long piece of work runs). Nothing without a desktop. UI thread.
void SetPlatformCursor(TCursor Cursor);
