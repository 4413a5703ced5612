/*
 * Translates Qt key codes, modifiers and mouse buttons into the virtual key codes and shift state
 * that the controls' handlers take. Both functions depend on their arguments alone and keep no
 * state.
 */
#include "KeyCodes.h"

int VirtualKeyFromQt(int QtKey, bool Keypad)
{
    // Function keys, digits and letters run consecutively in both code sets, so the offset carries
    // over: F5 is four past Key_F1 and becomes vkF1 + 4.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return vkF1 + (QtKey - Qt::Key_F1);
    // Qt uses the same codes for both digit rows; the keypad flag tells them apart.
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return (Keypad ? vkNumpad0 : vk0) + (QtKey - Qt::Key_0);
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
        return vkA + (QtKey - Qt::Key_A);
    switch (QtKey) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it becomes a plain Tab, and the direction has
    // to come from the shift state.
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_Alt: return vkMenu;
    case Qt::Key_Pause: return vkPause;
    case Qt::Key_CapsLock: return vkCapital;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    // These signs have a code only on the keypad; from the main keyboard they give 0, as unknown
    // keys do.
    case Qt::Key_Asterisk: return Keypad ? vkMultiply : 0;
    case Qt::Key_Plus: return Keypad ? vkAdd : 0;
    case Qt::Key_Minus: return Keypad ? vkSubtract : 0;
    case Qt::Key_Period: return Keypad ? vkDecimal : 0;
    case Qt::Key_Slash: return Keypad ? vkDivide : 0;
    case Qt::Key_NumLock: return vkNumLock;
    case Qt::Key_ScrollLock: return vkScroll;
    default: return 0;
    }
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    // Each flag is tested separately, so combinations add up: Ctrl with the left button held gives
    // both Ctrl and Left. Modifiers and buttons not tested here are dropped.
    TShiftState s;
    if (Modifiers & Qt::ShiftModifier)
        s |= TShiftStateItem::Shift;
    if (Modifiers & Qt::AltModifier)
        s |= TShiftStateItem::Alt;
    if (Modifiers & Qt::ControlModifier)
        s |= TShiftStateItem::Ctrl;
    if (Buttons & Qt::LeftButton)
        s |= TShiftStateItem::Left;
    if (Buttons & Qt::RightButton)
        s |= TShiftStateItem::Right;
    if (Buttons & Qt::MiddleButton)
        s |= TShiftStateItem::Middle;
    return s;
}
