/*
 * Implements a small sign laid over a parent control, which can hide itself after a time-out, be
 * dragged and be closed by hand. The factories create it hidden with an outline, colour and
 * time-out; BlinkShow then starts the timer and brings the sign to the front. The timer and the
 * close button both end in BlinkHide, which hides the sign and queues its deletion if that was
 * asked for. The shadow and close button are made late, so code that uses the button must allow
 * for it being null.
 */
#include "BlinkHint.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "Dispatcher.h"
#include "Effects.h"
#include "PathData.h"
#include "SharedDrawing.h"
#include "Timer.h"
#include "GuardedPtr.h"
#include <cmath>

const char *const TBlinkHint::WarningPath =
    "M54.64,11.78 L94.99,85.05 C94.99,87.90 94.13,89.76 92.39,90.63 L89.23,91.18 L7.97,90.81 "
    "C6.73,90.44 5.74,89.39 5,87.65 L5,84.30 L45.72,10.85 C46.46,9.98 47.45,9.30 48.69,8.81 "
    "C51.54,8.81 53.53,9.80 54.64,11.78 Z ";

namespace {

// Drawn in a 0 to 100 square, with arrowheads at the top left and bottom right corners.
const char *const MoveArrowPath = "M0,0 L40,0 L28,12 L88,72 L100,60 L100,100 L60,100 L72,88 L12,28 L0,40 Z";
constexpr double CloseButtonSize = 20;

} // namespace

TBlinkHint::TBlinkHint(TComponent *AOwner) : TPath(AOwner)
{
    SetStored(false);
    SetSize(50, 50);
    SetCanFocus(false);
    SetVisible(false);

    if (const TSharedDrawing *shared = SharedDrawing(); shared && shared->UnitSquare)
        Data()->Assign(shared->UnitSquare);
    else
        Data()->SetData(QStringLiteral("M0,0 L100,0 L100,100 L0,100 Z"));
    Stroke()->SetThickness(0.2);

    // Most signs are never shown: the shadow and the close button come with the first showing.
    DeferPart(this, [this] { MakeParts(); });

    // An owner that is also a visual object becomes the parent. With any other owner, or none, the
    // hint stays without a parent until one is set.
    if (auto *parent = qobject_cast<TFmxObject *>(AOwner))
        SetParent(parent);
}

void TBlinkHint::MakeParts()
{
    auto *shadow = new TShadowEffect(this);
    shadow->SetStored(false);
    shadow->SetEnabled(true);
    shadow->SetParent(this);

    // Shown only on hints that stay long enough to be closed by hand (CreateOn).
    FCloseButton = MakeHeaderButton(this, this, QStringLiteral("Cancel"), QString());
    FCloseButton->SetShowHint(false);
    FCloseButton->SetSize(CloseButtonSize, CloseButtonSize);
    FCloseButton->Margins()->SetTop(2);
    // FClosable is read here because CreateOn normally sets it before the button exists.
    FCloseButton->SetVisible(FClosable);
    FCloseButton->OnClick = [this](TControl *) { BlinkHide(); };
    // Resizes that came before the button existed could not place it, so it is placed now.
    PlaceCloseButton();
}

// Reading this builds the deferred parts if need be, so even a property read can create the shadow
// and button.
TGlyphBase *TBlinkHint::CloseButton()
{
    if (!FCloseButton)
        MakeDeferredParts();
    return FCloseButton;
}

TBlinkHint::~TBlinkHint()
{
    // The timer's handler calls back into this hint, so the count is stopped before the hint is
    // taken apart.
    if (FTimeoutTimer)
        FTimeoutTimer->SetEnabled(false);
}

TBlinkHint *TBlinkHint::CreateOn(TFmxObject *Parent, TAlphaColor BelColor, int BelTimeOut)
{
    if (!Parent)
        return nullptr;
    auto *hint = new TBlinkHint(Parent);
    // A sign that stays for seconds, or until hidden, can be closed by hand.
    hint->FClosable = BelTimeOut >= CloseButtonTimeOut || BelTimeOut <= 0;
    // Covers the case where the parts were already made with FClosable still false.
    if (hint->FCloseButton)
        hint->FCloseButton->SetVisible(hint->FClosable);
    hint->FCloseDestroy = false;
    hint->Fill()->SetKind(TBrushKind::Solid);
    hint->Fill()->SetColor(BelColor);
    hint->FTimeout = BelTimeOut;
    return hint;
}

TBlinkHint *TBlinkHint::CreateMaxError(TFmxObject *Parent, TAlphaColor BelColor, int BelTimeOut)
{
    TBlinkHint *hint = CreateOn(Parent, BelColor, BelTimeOut);
    if (hint) {
        hint->SetSize(50, 50);
        hint->Data()->SetData(QString::fromLatin1(WarningPath));
    }
    return hint;
}

TBlinkHint *TBlinkHint::CreateMoveArrow(TFmxObject *Parent, TAlphaColor BelColor, int BelTimeOut)
{
    TBlinkHint *hint = CreateOn(Parent, BelColor, BelTimeOut);
    if (hint)
        hint->Data()->SetData(QString::fromLatin1(MoveArrowPath));
    return hint;
}

bool TBlinkHint::IsTiming() const
{
    return FTimeoutTimer && FTimeoutTimer->Enabled();
}

// With a time-out of 0 or less no timer is started, and the hint stays until BlinkHide is called.
void TBlinkHint::BlinkShow()
{
    if (FTimeout > 0) {
        if (!FTimeoutTimer) {
            FTimeoutTimer = new TTimer(this);
            FTimeoutTimer->SetStored(false);
            FTimeoutTimer->SetEnabled(false);
            FTimeoutTimer->OnTimer = [this](TTimer *Sender) {
                // Switched off first, which makes the timer fire once per showing.
                Sender->SetEnabled(false);
                BlinkHide();
            };
            FTimeoutTimer->SetParent(this);
        }
        // Switching off, setting the interval and switching on again starts a full count even if
        // one was running, and picks up a changed TimeOut.
        FTimeoutTimer->SetEnabled(false);
        FTimeoutTimer->SetInterval(FTimeout);
        FTimeoutTimer->SetEnabled(true);
    }
    BringToFront();
    SetVisible(true);
}

void TBlinkHint::BlinkHide()
{
    SetVisible(false);
    if (TControl *parent = ParentControl())
        parent->Repaint();
    // Deferred, so that the close button's own click never frees the button under itself.
    TGuardedPtr<TBlinkHint> self(this);
    // FCloseDestroy is read when the queued step runs, not when the hint is hidden. The guarded
    // pointer is null by then if something else, such as the parent, freed the hint first.
    TDispatcher::Post(this, [self] {
        if (self && self->FCloseDestroy)
            delete self.data();
    });
}

void TBlinkHint::MoveToCenter()
{
    // Rounded to whole units: a hint 50 wide in a parent 301 wide lands at 126, not 125.5.
    if (TControl *parent = ParentControl())
        Position()->SetPoint({std::round((parent->Width() - Width()) / 2), std::round((parent->Height() - Height()) / 2)});
}

void TBlinkHint::SetHintSize(int NewWidth, int NewHeight)
{
    SetSize(NewWidth, NewHeight);
}

// The arguments are what to leave free, not the new size: 20 and 10 in a parent of 400 by 300 give
// 380 by 290.
void TBlinkHint::SetSizeInParent(int InWidth, int InHeight)
{
    if (TControl *parent = ParentControl())
        SetSize(parent->Width() - InWidth, parent->Height() - InHeight);
}

void TBlinkHint::Resize()
{
    TPath::Resize();
    // Also reached while the constructor sets the first size, when there is no button yet and the
    // call does nothing.
    PlaceCloseButton();
}

void TBlinkHint::PlaceCloseButton()
{
    // The top right corner, clear of the sign's own outline.
    if (FCloseButton)
        FCloseButton->Position()->SetPoint({std::max(0.0, Width() - CloseButtonSize - 2), FCloseButton->Margins()->Top()});
}

TRectF TBlinkHint::PaintBoundsRect() const
{
    // The shadow lies outside the sign; repaint it with the sign.
    return TPath::PaintBoundsRect().adjusted(-50, -50, 50, 50);
}

void TBlinkHint::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseDown(Button, Shift, X, Y);
    if (IsDesigning())
        return;
    FMouseDownPos = {X, Y};
    FMouseIsDown = true;
    // Keeps the moves coming to the hint when a fast drag takes the pointer off it.
    Capture();
}

void TBlinkHint::MouseMove(TShiftState Shift, double X, double Y)
{
    TPath::MouseMove(Shift, X, Y);
    if (IsDesigning())
        return;
    // The hint stays while the operator handles it.
    if (IsTiming())
        FTimeoutTimer->SetInterval(FTimeout);
    if (!FDontMove && FMouseIsDown && Shift.testFlag(TShiftStateItem::Left)) {
        const QPointF p = Position()->Point();
        // X and Y are relative to the hint, which moves along, so the offset from the press point
        // is the step to add. At position 100, pressed at 10 and now at 14, it goes to 104, and
        // the pointer is at 10 within it again.
        Position()->SetPoint({p.x() + X - FMouseDownPos.x(), p.y() + Y - FMouseDownPos.y()});
    }
}

void TBlinkHint::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseUp(Button, Shift, X, Y);
    ReleaseCapture();
    FMouseIsDown = false;
}
