/*
 * Shows a text in a rectangle that a timer takes away again. Both forms of ActivateHint end in the
 * one taking a rectangle, which sets the timer, fills in the text, places the window and shows it.
 * The timer's handler calls TimerElapsed, which stops the timer and hides the window through
 * HideHint.
 */
#include "CXHintWindow.h"
#include <QScopedValueRollback>

TCXHintWindow::TCXHintWindow(TComponent *AOwner) : TRectangle(AOwner)
{
    Fill()->SetColor(0xFFFFFFE0);
    Padding()->SetBounds(3, 3, 3, 3);
    SetHitTest(false);
    FTextControl = new TText(this);
    FTextControl->SetParent(this);
    FTextControl->SetStored(false);
    FTextControl->SetHitTest(false);
    FTextControl->SetAlign(TAlignLayout::Client);
    FTimer = new TTimer(this);
    FTimer->SetStored(false);
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](TTimer *) { TimerElapsed(); };
}

TCXHintWindow::~TCXHintWindow()
{
    // The handler captures this, so it is cleared before the object goes.
    FTimer->OnTimer = nullptr;
}

int TCXHintWindow::Interval() const
{
    return FTimer->Interval();
}

void TCXHintWindow::SetInterval(int Value)
{
    FTimer->SetInterval(Value);
}

void TCXHintWindow::SetText(const QString &Value)
{
    FText = Value;
    FTextControl->SetText(Value);
}

void TCXHintWindow::ActivateHint(TCanvas &Canvas, const TPointF &Point, const QString &AHint)
{
    const TRectF r(Point, QSizeF(Canvas.TextWidth(AHint), Canvas.TextHeight(AHint)));
    ActivateHint(r, AHint);
}

void TCXHintWindow::ActivateHint(const TRectF &R, const QString &AHint)
{
    if (FActivating)
        return;
    QScopedValueRollback<bool> activating(FActivating, true);
    FTimer->SetEnabled(FTimer->Interval() > 0);
    SetText(AHint);
    TRectF r = R;
    // Growing keeps the top-left in place, so R's top-left is still the anchor when the switch
    // moves the rectangle. With TopRight at x 100 and a text 40 wide, the width becomes 40 + 3 + 3
    // + 10 = 56 and the window spans 44 to 100.
    r.setWidth(r.width() + Padding()->Left() + Padding()->Right() + 10);
    r.setHeight(r.height() + Padding()->Top() + Padding()->Bottom() + 4);
    switch (FCorner) {
    case TCorner::TopLeft:
        break;
    case TCorner::TopRight:
        r.translate(-r.width(), 0);
        break;
    case TCorner::BottomLeft:
        r.translate(0, -r.height());
        break;
    case TCorner::BottomRight:
        r.translate(-r.width(), -r.height());
        break;
    }
    SetBoundsRect(r);
    SetVisible(true);
    BringToFront();
}

void TCXHintWindow::HideHint()
{
    SetVisible(false);
}

void TCXHintWindow::TimerElapsed()
{
    FTimer->SetEnabled(false);
    HideHint();
}
