/*
 * Forwards clipboard reads and writes to Qt's application clipboard, keeps one application-wide
 * cursor, and maps key presses to clipboard commands. Clipboard calls pass through Board, which
 * checks the thread first. TCursorScope goes through CursorService, whose g_cursor mirrors the
 * override cursor last set here.
 */
#include "Clipboard.h"
#include "KeyCodes.h"
#include "Control.h"
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>

namespace {
QClipboard *Board()
{
    AssertUiThread("Using the clipboard");
    return QGuiApplication::clipboard();
}

// The value last given to SetCursor; crDefault means this code has no entry on Qt's override
// cursor stack.
TCursor g_cursor = crDefault;
} // namespace

bool Clipboard::HasText()
{
    const QMimeData *d = Board()->mimeData();
    return d && d->hasText();
}

QString Clipboard::GetText()
{
    return Board()->text();
}

void Clipboard::SetText(const QString &Text)
{
    Board()->setText(Text);
}

bool Clipboard::HasImage()
{
    const QMimeData *d = Board()->mimeData();
    return d && d->hasImage();
}

QImage Clipboard::GetImage()
{
    return Board()->image();
}

void Clipboard::SetImage(const QImage &Image)
{
    Board()->setImage(Image);
}

void Clipboard::Clear()
{
    Board()->clear();
}

TCursor CursorService::GetCursor()
{
    AssertUiThread("Reading the cursor");
    return g_cursor;
}

void CursorService::SetCursor(TCursor Cursor)
{
    AssertUiThread("Setting the cursor");
    if (Cursor == g_cursor)
        return;
    // Qt stacks override cursors, so the old entry is popped before a new one is pushed. Going
    // from crHourGlass to crNone is one pop and one push; without the pop, a later crDefault would
    // uncover the hour glass.
    if (g_cursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
    g_cursor = Cursor;
    if (Cursor == crNone)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else if (Cursor != crDefault)
        QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(Cursor)));
}

TCursorScope::TCursorScope(TCursor Cursor) : m_previous(CursorService::GetCursor())
{
    CursorService::SetCursor(Cursor);
}

TCursorScope::~TCursorScope()
{
    CursorService::SetCursor(m_previous);
}

TClipboardCommand ClipboardCommandOf(int Key, TShiftState Shift)
{
    const bool ctrl = Shift.testFlag(TShiftStateItem::Ctrl), shift = Shift.testFlag(TShiftStateItem::Shift);
    // Exactly one of Ctrl and Shift must be held: Ctrl+Shift+C and a plain C both give None.
    if (Shift.testFlag(TShiftStateItem::Alt) || ctrl == shift)
        return TClipboardCommand::None;
    constexpr int vkC = 'C', vkV = 'V', vkX = 'X';
    if (ctrl) {
        switch (Key) {
        case vkA: return TClipboardCommand::SelectAll;
        case vkC:
        case vkInsert: return TClipboardCommand::Copy;
        case vkX: return TClipboardCommand::Cut;
        case vkV: return TClipboardCommand::Paste;
        default: return TClipboardCommand::None;
        }
    }
    if (Key == vkDelete)
        return TClipboardCommand::Cut;
    if (Key == vkInsert)
        return TClipboardCommand::Paste;
    return TClipboardCommand::None;
}
