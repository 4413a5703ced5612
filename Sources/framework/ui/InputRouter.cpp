/*
 * Turns host events in absolute coordinates into calls on the controls of one tree, and remembers
 * the hovered, captured and focused control between events. A press finds its target by hit
 * testing, may focus it and captures it, so that later moves and the release go to the same
 * control. The release ends the capture, decides on a click and then brings the hover up to date.
 * Keys follow the focus, which Tab moves through a list collected afresh each time.
 */
#include "InputRouter.h"
#include "Control.h"
#include "KeyCodes.h"
#include "ScrollBox.h"
#include <QVarLengthArray>
#include <algorithm>
#include <limits>

TInputRouter::TInputRouter(TFmxObject *Root) : m_root(Root) {}

bool TInputRouter::InTree(TControl *Control) const
{
    return Control && (Control == m_root || Control->IsChildOf(m_root));
}

// The tree is checked at each call, so a control that has been moved elsewhere reads as none even
// while the field still points to it.
TControl *TInputRouter::Hovered() const { return InTree(m_hovered) ? m_hovered.data() : nullptr; }
TControl *TInputRouter::Captured() const { return InTree(m_captured) ? m_captured.data() : nullptr; }
TControl *TInputRouter::Focused() const { return InTree(m_focused) ? m_focused.data() : nullptr; }

TControl *TInputRouter::ObjectAtPoint(const TPointF &P) const
{
    const QList<TFmxObject *> &children = m_root->ChildList();
    // A root that is a control does its own hit test. Otherwise its children are tried from last
    // to first, so the later one wins where two overlap.
    if (auto *root = qobject_cast<TControl *>(m_root))
        return root->ObjectAtPoint(P);
    for (qsizetype k = children.size() - 1; k >= 0; --k)
        if (auto *c = qobject_cast<TControl *>(children[k]))
            if (TControl *hit = c->ObjectAtPoint(P))
                return hit;
    return nullptr;
}

void TInputRouter::SetHovered(TControl *Control)
{
    TControl *old = Hovered();
    if (old == Control)
        return;
    // The field changes before the handlers run, so a leave handler that asks for the hovered
    // control already gets the new one.
    m_hovered = Control;
    if (old)
        old->DoMouseLeave();
    if (Control)
        Control->DoMouseEnter();
}

void TInputRouter::SetCaptured(TControl *Control)
{
    // A control outside the tree, like null, releases the capture.
    m_captured = InTree(Control) ? Control : nullptr;
}

void TInputRouter::SetFocused(TControl *Control)
{
    // A control that is hidden, disabled or outside the tree is refused and the focus stays where
    // it was; null passes and clears it.
    if (Control && (!InTree(Control) || !Control->ParentedVisible() || !Control->AbsoluteEnabled()))
        return;
    TControl *old = Focused();
    if (old == Control)
        return;
    m_focused = Control;
    if (old)
        old->DoExit();
    if (Control)
        Control->DoEnter();
}

void TInputRouter::MouseMove(const TPointF &P, TShiftState Shift)
{
    // The hover is left alone during a capture; MouseUp settles it afterwards.
    if (TControl *c = Captured()) {
        // A captured mouse stays with its control, inside it or not.
        const TPointF l = c->AbsoluteToLocal(P);
        c->MouseMove(Shift, l.x(), l.y());
        DragScroll(P, Shift);
        return;
    }
    TControl *hit = ObjectAtPoint(P);
    SetHovered(hit);
    if (hit) {
        const TPointF l = hit->AbsoluteToLocal(P);
        hit->MouseMove(Shift, l.x(), l.y());
    }
}

void TInputRouter::MouseDown(const TPointF &P, TMouseButton Button, TShiftState Shift)
{
    TControl *hit = ObjectAtPoint(P);
    SetHovered(hit);
    if (!hit)
        return;
    if (hit->CanFocus())
        SetFocused(hit);
    // The capture is set before the control's handler runs, so the handler can still release it or
    // pass it on with SetCaptured.
    m_captured = hit;
    m_dragScroller = nullptr;
    if (Button == TMouseButton::Left) {
        // The nearest scroll box that scrolls by dragging decides whether this drag scrolls it.
        for (TControl *c = hit; c; c = c->ParentControl())
            if (auto *box = qobject_cast<TCustomScrollBox *>(c); box && box->DragScroll()) {
                // The search ends at this box even if it declines the point, so an outer box does
                // not take over the drag.
                if (box->DragScrollAt(P))
                    m_dragScroller = box;
                break;
            }
        m_dragFrom = P;
    }
    const TPointF l = hit->AbsoluteToLocal(P);
    hit->MouseDown(Button, Shift, l.x(), l.y());
}

// Moves the content by the pointer's step since the last call: from y 100 to y 90 it scrolls by
// 10.
void TInputRouter::DragScroll(const TPointF &P, TShiftState Shift)
{
    TCustomScrollBox *box = m_dragScroller;
    if (!box || !InTree(box))
        return;
    // The left button is no longer down, so the drag ends here even if no release was delivered.
    if (!Shift.testFlag(TShiftStateItem::Left)) {
        m_dragScroller = nullptr;
        return;
    }
    // The content follows the pointer: the point under it stays under it.
    if (box->DragScrollAt(P))
        box->ScrollBy(m_dragFrom.x() - P.x(), m_dragFrom.y() - P.y());
    // The position is kept even when the box did not scroll, so the next step is measured from
    // here and the content does not jump.
    m_dragFrom = P;
}

void TInputRouter::MouseUp(const TPointF &P, TMouseButton Button, TShiftState Shift)
{
    TControl *target = Captured() ? Captured() : ObjectAtPoint(P);
    // Capture and drag end before the handlers run; the target is held in a local for the rest of
    // the release.
    m_captured = nullptr;
    m_dragScroller = nullptr;
    if (!target)
        return;
    const TPointF l = target->AbsoluteToLocal(P);
    // The pressed state is read before it is cleared, because the click test below needs the old
    // value.
    const bool wasPressed = target->Pressed();
    target->m_pressed = false;
    target->MouseUp(Button, Shift, l.x(), l.y());
    // A click is a press and a release on the same control.
    if (wasPressed && Button == TMouseButton::Left && target->PointInObject(P.x(), P.y()))
        target->Click();
    // The hit test is repeated after the handlers, since they may have moved or hidden controls.
    if (Hovered() != ObjectAtPoint(P))
        SetHovered(ObjectAtPoint(P));
}

void TInputRouter::MouseDoubleClick(const TPointF &P, TMouseButton Button, TShiftState Shift)
{
    TControl *hit = ObjectAtPoint(P);
    if (!hit)
        return;
    const TPointF l = hit->AbsoluteToLocal(P);
    // The second press arrives as a MouseDown marked Double, followed by DblClick. Focus, hover
    // and drag scrolling are not touched here.
    hit->MouseDown(Button, Shift | TShiftStateItem::Double, l.x(), l.y());
    hit->DblClick();
    // Capturing sends the release that follows to the same control.
    m_captured = hit;
}

bool TInputRouter::MouseWheel(const TPointF &P, int WheelDelta, TShiftState Shift)
{
    for (TControl *c = ObjectAtPoint(P); c; c = c->ParentControl()) {
        bool handled = false;
        c->MouseWheel(Shift, WheelDelta, handled);
        if (handled)
            return true;
    }
    return false;
}

void TInputRouter::MouseLeave()
{
    if (!Captured())
        SetHovered(nullptr);
}

namespace {

// Depth first; each parent's child controls by TabOrder, those at -1 (or below) after the
// numbered ones, equal numbers in the children's order.
void CollectFocusable(TFmxObject *o, QList<TControl *> &out)
{
    if (auto *c = qobject_cast<TControl *>(o)) {
        // A hidden or disabled control takes its whole subtree out of the tab order.
        if (!c->Visible() || !c->Enabled())
            return;
        if (c->CanFocus() && c->TabStop())
            out.append(c);
    }
    QVarLengthArray<TFmxObject *, 16> children(o->ChildList().begin(), o->ChildList().end());
    // Negative orders and objects that are not controls rank last: orders 2, -1, 0 are visited as
    // 0, 2, -1.
    auto rank = [](TFmxObject *x) {
        const auto *c = qobject_cast<TControl *>(x);
        const int order = c ? c->TabOrder() : -1;
        return order < 0 ? std::numeric_limits<int>::max() : order;
    };
    // The sort must be stable, or children of equal rank would lose their own order.
    std::stable_sort(children.begin(), children.end(),
                     [&](TFmxObject *a, TFmxObject *b) { return rank(a) < rank(b); });
    for (TFmxObject *child : children)
        CollectFocusable(child, out);
}

} // namespace

void TInputRouter::FocusNext(bool Backwards)
{
    QList<TControl *> list;
    CollectFocusable(m_root, list);
    if (list.isEmpty())
        return;
    const qsizetype at = list.indexOf(Focused());
    // Without a listed focus, the walk starts at the first control, or at the last when going
    // backwards. Otherwise it wraps round: of three controls, backwards from 0 gives (0 + 2) % 3 =
    // 2. Adding the size less one avoids a negative remainder.
    qsizetype next;
    if (at < 0)
        next = Backwards ? list.size() - 1 : 0;
    else
        next = (at + (Backwards ? list.size() - 1 : 1)) % list.size();
    SetFocused(list[next]);
}

void TInputRouter::KeyDown(int Key, QChar KeyChar, TShiftState Shift)
{
    // The control gets the key before any focus change, so the one being left sees the Tab.
    if (TControl *c = Focused())
        c->KeyDown(Key, KeyChar, Shift);
    // Windows send the system's key codes (vkTab); Qt's codes are accepted as well.
    if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab || Key == vkTab)
        FocusNext(Key == Qt::Key_Backtab || Shift.testFlag(TShiftStateItem::Shift));
}

void TInputRouter::KeyUp(int Key, QChar KeyChar, TShiftState Shift)
{
    // After a Tab press has moved the focus, its release goes to the newly focused control.
    if (TControl *c = Focused())
        c->KeyUp(Key, KeyChar, Shift);
}

TCursor TInputRouter::CurrentCursor() const
{
    // A captured control decides the cursor even when the pointer is outside it; crDefault defers
    // to the parent.
    for (TControl *c = Captured() ? Captured() : Hovered(); c; c = c->ParentControl())
        if (c->Cursor() != crDefault)
            return c->Cursor();
    return crDefault;
}
