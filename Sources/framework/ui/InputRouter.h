#pragma once
// TInputRouter: the mouse and keyboard state of one control tree (kept by its root): which
// control is under the mouse, which one captured it and which one has the focus. The host of the
// tree (a window, or a test) feeds it events in absolute coordinates; it finds the target with
// the tree's own hit testing and calls the control's handlers with local coordinates. A left drag
// that starts in a scroll box that scrolls by dragging also scrolls it, after the control under
// the press had each move.
#include "UiTypes.h"
#include "GuardedPtr.h"

class TControl;
class TCustomScrollBox;
class TFmxObject;

class TInputRouter
{
public:
    explicit TInputRouter(TFmxObject *Root);

    void MouseMove(const TPointF &P, TShiftState Shift = {});
    void MouseDown(const TPointF &P, TMouseButton Button = TMouseButton::Left, TShiftState Shift = {});
    void MouseUp(const TPointF &P, TMouseButton Button = TMouseButton::Left, TShiftState Shift = {});
    void MouseDoubleClick(const TPointF &P, TMouseButton Button = TMouseButton::Left, TShiftState Shift = {});
    // Offered to the control under P, then to its parents, until one handles it.
    bool MouseWheel(const TPointF &P, int WheelDelta, TShiftState Shift = {});
    // The mouse left the host.
    void MouseLeave();
    // To the focused control; Tab and Shift+Tab move the focus when the control leaves the key.
    void KeyDown(int Key, QChar KeyChar = {}, TShiftState Shift = {});
    void KeyUp(int Key, QChar KeyChar = {}, TShiftState Shift = {});

    TControl *Hovered() const;
    TControl *Captured() const;
    TControl *Focused() const;
    void SetCaptured(TControl *Control);
    void SetFocused(TControl *Control);
    // Moves the focus to the next (or previous) focusable control in tree order.
    void FocusNext(bool Backwards = false);
    // The cursor to show: the first one set on the hovered control or its parents.
    TCursor CurrentCursor() const;

    // The control under P, for the host (a modal in-scene window may claim every point).
    TControl *ObjectAtPoint(const TPointF &P) const;

private:
    bool InTree(TControl *Control) const;
    void SetHovered(TControl *Control);
    void DragScroll(const TPointF &P, TShiftState Shift);

    TFmxObject *m_root;
    TGuardedPtr<TControl> m_hovered;
    TGuardedPtr<TControl> m_captured;
    TGuardedPtr<TControl> m_focused;
    // The scroll box that a left drag scrolls (TCustomScrollBox::DragScroll), and where the
    // pointer was at its previous step.
    TGuardedPtr<TCustomScrollBox> m_dragScroller;
    TPointF m_dragFrom;
};
