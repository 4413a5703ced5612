/*
 * Builds, shows, drags and hides a small window that lives inside another form or control.
 * FormShow starts the time-out and takes the focus; the timer, the close button, Escape and a
 * pointer that strays too far from a modal or popup window all end in FormHide. MouseDown stores
 * the grab point and a flag, which MouseMove uses to shift the window until MouseUp clears the
 * flag. BuildMessageIn puts these pieces together into a ready message box.
 */
#include "BaseForm.h"
#include "Brush.h"
#include "Canvas.h"
#include "Dispatcher.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "Effects.h"
#include "Font.h"
#include "Form.h"
#include "Image.h"
#include "LogChannel.h"
#include "ProgramMode.h"
#include "Text.h"
#include "Timer.h"
#include <QApplication>
#include <cmath>

namespace {

// The designer stops selecting objects in the scheme while a modal or popup window shows.
void PostSelectionState(bool Allowed)
{
    // FormShow sends the false form and FormHide the true one, each only for a modal or popup
    // window. Those two settings should therefore not change while the window shows, or the
    // messages no longer pair up.
    if (IsDesignerProgram())
        PostLogMessage(Allowed ? QStringLiteral("ESS") : QStringLiteral("DSS"));
}

} // namespace

TBaseForm::TBaseForm(TComponent *AOwner) : TRectangle(AOwner), FFont(new TFont(this)), FTimer(new TTimer(this))
{
    // An owner that is not a TFmxObject gives null here; the window then has an owner but no
    // parent.
    if (auto *parent = qobject_cast<TFmxObject *>(AOwner))
        SetParent(parent);
    // A window works as a live control in the designer too.
    SetState(TComponentStateFlag::csDesigning, false);
    SetSize(190, 130);
    SetTabStop(false);
    Padding()->SetTop(20);
    Padding()->SetLeft(4);
    Padding()->SetRight(4);
    Padding()->SetBottom(4);
    SetXRadius(6);
    SetYRadius(6);
    SetCanFocus(true);
    SetVisible(false);
    Stroke()->SetThickness(1);
    // WhiteSmoke at the top to gray at the bottom.
    Fill()->SetLinearGradient(0xFF808080, 0xFFF5F5F5, 1, 1, 0.5, 0, 0.5, 1);
    connect(FFont, &TFont::Changed, this, [this] { Repaint(); });

    auto *shadow = new TShadowEffect(this);
    // The shadow, the timer and the close button are made by this constructor for every window, so
    // they are kept out of storage; otherwise a loaded window would get them twice.
    shadow->SetStored(false);
    shadow->SetParent(this);
    shadow->SetDistance(6);
    shadow->SetDirection(45);
    shadow->SetOpacity(0.3);
    shadow->SetSoftness(0.3);

    FTimer->SetStored(false);
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](TTimer *) { FormHide(); };

    FCloseButton = MakeHeaderButton(this, this, QStringLiteral("Cancel"), QStringLiteral("Close"));
    FCloseButton->SetWidth(20);
    FCloseButton->SetHeight(20);
    FCloseButton->SetEnabled(true);
    FCloseButton->SetCanFocus(false);
    FCloseButton->Margins()->SetTop(2);
    // Hidden by default; BuildMessageIn turns it on for message boxes.
    FCloseButton->SetVisible(false);
    FCloseButton->OnClick = [this](TControl *) { FormHide(); };
}

TBaseForm::~TBaseForm() = default;

void TBaseForm::SetText(const QString &Value)
{
    if (FText == Value)
        return;
    FText = Value;
    Repaint();
}

void TBaseForm::SetFont(TFont *Value)
{
    FFont->Assign(Value);
}

void TBaseForm::SetFontColor(TAlphaColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    Repaint();
}

void TBaseForm::FormShow()
{
    // The time-out is handed to the timer only here, so a value set while the window shows first
    // counts at the next FormShow.
    FTimer->SetInterval(FTimeOut);
    FTimer->SetEnabled(true);
    SetFocus();
    SetVisible(true);
    BringToFront();
    if (IsModalOrPopup())
        PostSelectionState(false);
}

// OnHide runs first, while the window is still visible. Capture is then released, so that the
// mouse does not stay tied to a hidden window. Without FCloseDestroy the window lives on and can
// be shown again.
void TBaseForm::FormHide()
{
    if (OnHide)
        OnHide();
    ReleaseCapture();
    FTimer->SetEnabled(false);
    SetVisible(false);
    if (IsModalOrPopup())
        PostSelectionState(true);
    if (!FCloseDestroy)
        return;
    // Freed on a later turn: this may run inside the window's own click or timer handler. A window
    // shown again meanwhile stays.
    TDispatcher::Post(this, [this] {
        if (!Visible())
            delete this;
    });
}

// Switching the timer off and on starts its interval afresh. It would also start a timer that was
// off, which is why MouseMove asks whether it is enabled first.
void TBaseForm::ResetTimeoutTimer()
{
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
}

// A form is measured by its client area, a control by its full size. For any other parent W and H
// are left as they were.
bool TBaseForm::ParentSize(double &W, double &H) const
{
    if (auto *form = qobject_cast<TCommonCustomForm *>(Parent())) {
        W = form->ClientWidth();
        H = form->ClientHeight();
        return true;
    }
    if (auto *control = qobject_cast<TControl *>(Parent())) {
        W = control->Width();
        H = control->Height();
        return true;
    }
    return false;
}

void TBaseForm::MoveToCenter()
{
    double w = 0, h = 0;
    if (!ParentSize(w, h))
        return;
    // Rounded to whole pixels: a parent 801 wide and a window 190 wide give 305.5, so 306. A
    // window larger than its parent gets a negative position.
    Position()->SetPoint({std::round((w - Width()) / 2), std::round((h - Height()) / 2)});
}

void TBaseForm::SetSize(int NewWidth, int NewHeight)
{
    TRectangle::SetSize(NewWidth, NewHeight);
}

void TBaseForm::SetSizeInParent(int InWidth, int InHeight)
{
    double w = 0, h = 0;
    if (ParentSize(w, h))
        TRectangle::SetSize(w - InWidth, h - InHeight);
}

// The parent owns the box, and with CloseDestroy on it deletes itself soon after hiding, so
// callers should not keep the returned pointer beyond that. Mode, size and time-out are set before
// FormShow, which reads the mode and the time-out, and the size before MoveToCenter, which needs
// it.
TBaseForm *TBaseForm::BuildMessageIn(TFmxObject *ParentObject, TAlphaColor FormColor, const QString &Caption,
                                     const QString &MessageStr, int FormWidth, int FormHeight, int FormTimeOut,
                                     bool FModalMode)
{
    if (!ParentObject)
        return nullptr;
    auto *form = new TBaseForm(ParentObject);
    form->SetText(Caption);
    form->CloseButton()->SetVisible(true);
    form->SetModal(FModalMode);
    form->SetSize(FormWidth, FormHeight);
    form->Stroke()->SetThickness(2);
    form->Stroke()->SetColor(SetColorAlpha(form->Stroke()->Color(), 0.5));
    form->Fill()->SetKind(TBrushKind::Solid);
    form->Fill()->SetColor(FormColor);
    form->SetCloseDestroy(true);
    form->SetTimeOut(FormTimeOut);
    form->MoveToCenter();

    auto *text = new TText(form);
    text->SetParent(form);
    text->SetAlign(TAlignLayout::Client);
    text->SetText(MessageStr);
    text->TextSettings()->SetFontColor(0xFF000000);
    text->TextSettings()->SetWordWrap(true);
    text->TextSettings()->SetHorzAlign(TTextAlign::Center);
    text->TextSettings()->SetVertAlign(TTextAlign::Center);
    text->Padding()->SetLeft(5);
    text->Padding()->SetRight(5);
    form->FormShow();
    return form;
}

bool TBaseForm::PointInObject(double X, double Y) const
{
    if (!IsDesigning()) {
        // A modal or popup window takes every point, so it sees the mouse leave it.
        if (IsModalOrPopup() && Visible())
            return true;
        return TRectangle::PointInObject(X, Y);
    }
    // X and Y are absolute, so they are converted before being compared with the local rectangle.
    return LocalRect().contains(AbsoluteToLocal({X, Y}));
}

void TBaseForm::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    // PointInObject claims every point for a modal or popup window, so clicks beside it arrive
    // here too. They only beep and start no drag.
    if (IsModalOrPopup() && !LocalRect().contains(QPointF(X, Y))) {
        QApplication::beep();
        return;
    }
    TRectangle::MouseDown(Button, Shift, X, Y);
    if (FDontMove)
        return;
    FMouseDownPos = {X, Y};
    FMouseIsDown = true;
    Capture();
}

void TBaseForm::MouseMove(TShiftState Shift, double X, double Y)
{
    // A pointer more than 50 outside the edges closes a modal or popup window: for one 190 wide, x
    // may run from -50 to 240.
    if (IsModalOrPopup() && !LocalRect().adjusted(-50, -50, 50, 50).contains(QPointF(X, Y))) {
        FormHide();
        return;
    }
    TRectangle::MouseMove(Shift, X, Y);
    if (!FMouseIsDown || !LocalRect().contains(QPointF(X, Y)))
        return;
    Capture();
    // Dragging counts as use, so the window does not time out in the user's hand.
    if (FTimer->Enabled())
        ResetTimeoutTimer();
    if (Shift.testFlag(TShiftStateItem::Left)) {
        TPosition *pos = Position();
        // X and Y are relative to the window, so the difference from the grab point is the step
        // still to make. Grabbed at 30 with the pointer now at 34, the window moves by 4 and the
        // pointer is over 30 again.
        pos->SetPoint({pos->X() + X - FMouseDownPos.x(), pos->Y() + Y - FMouseDownPos.y()});
    }
}

void TBaseForm::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TRectangle::MouseUp(Button, Shift, X, Y);
    if (FDontMove)
        return;
    ReleaseCapture();
    FMouseIsDown = false;
}

void TBaseForm::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TRectangle::KeyUp(Key, KeyChar, Shift);
    if (Key == 27)
        FormHide();
}

void TBaseForm::Paint()
{
    // The base draws the rectangle first, so the title lies on top of its fill.
    TRectangle::Paint();
    if (FText.isEmpty())
        return;
    TCanvas *c = Canvas();
    c->Font()->Assign(FFont);
    c->Fill()->SetKind(TBrushKind::Solid);
    c->Fill()->SetColor(FFontColor);
    c->FillText(TRectF(0, 3, Width(), 20), FText, false, 1, {}, TTextAlign::Center, TTextAlign::Leading);
}
