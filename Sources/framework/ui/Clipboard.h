#pragma once
// The system clipboard and the mouse cursor, for the UI thread only (both raise elsewhere).
#include "UiTypes.h"
#include <QImage>
#include <QString>

namespace Clipboard {
bool HasText();
QString GetText();
void SetText(const QString &Text);
bool HasImage();
QImage GetImage();
void SetImage(const QImage &Image);
void Clear();
} // namespace Clipboard

// The text clipboard's commands as keys give them: Ctrl+A; Ctrl+C and Ctrl+Insert; Ctrl+X and
// Shift+Delete; Ctrl+V and Shift+Insert. Key is a virtual-key number.
enum class TClipboardCommand { None, SelectAll, Copy, Cut, Paste };
TClipboardCommand ClipboardCommandOf(int Key, TShiftState Shift);

// The cursor the whole application shows over every window (a busy cursor while a project
// loads); crDefault gives every control its own cursor back.
namespace CursorService {
TCursor GetCursor();
void SetCursor(TCursor Cursor);
} // namespace CursorService

// Shows Cursor (the hour glass by default) for its lifetime and puts back the previous one,
// also when an exception leaves the scope.
class TCursorScope
{
public:
    explicit TCursorScope(TCursor Cursor = crHourGlass);
    ~TCursorScope();
    TCursorScope(const TCursorScope &) = delete;
    TCursorScope &operator=(const TCursorScope &) = delete;

private:
    TCursor m_previous;
};
