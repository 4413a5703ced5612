/*
 * Carries what the operator's fields share on top of either edit control: key handling,
 * committing, the focus frame, the styled background and the design-time hooks. KeyDown asks the
 * derived field's KeyRoute what a key means, then passes it to the edit, marks the entry pending
 * or ends it through Enter or Cancel. DoExit reads the same mark to commit on leaving. The field's
 * two brushes stay while styles come and go: ApplyStyle hands them to the background shape,
 * FreeStyle lets go of that shape.
 */
#include "XEditBase.h"
#include "BlinkHint.h"
#include "Brush.h"
#include "DrawingHelpers.h"
#include "KeyCodes.h"
#include "InstrumentDesign.h"
#include "OperatorValue.h"
#include "PathData.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "Shapes.h"
#include "SharedDrawing.h"
#include "XAlarm.h"
#include "ReferenceTree.h"

// The design object is created here so that the derived constructors can already add their fast
// properties to it. The path is just a closed 100 by 100 square, because AfterPaint fits it to the
// real size before drawing.
template <class TPlatformEdit>
TXEditBase<TPlatformEdit>::TXEditBase(TComponent *AOwner)
    : TPlatformEdit(AOwner), FSelectPathData(new TPathData(this)), FSelectStroke(CreateSelectStroke(3)),
      FFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)), FStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this))
{
    this->SetStyleLookup(QStringLiteral("_editstyle"));
    this->SetSize(100, 20);
    this->SetHitTest(true);
    FSelectPathData->SetData(QStringLiteral("M100,100 L0,100 L0,0 L100,0 Z "));
    FStroke->SetThickness(1);
    // The style's background shows the field's own fill and outline.
    QObject::connect(FFill, &TBrush::Changed, this, [this] {
        // There is no shape before ApplyStyle has found one or after FreeStyle; a change made then
        // shows once ApplyStyle hands the brush over.
        if (FBackRect)
            FBackRect->SetFill(FFill);
    });
    QObject::connect(FStroke, &TBrush::Changed, this, [this] {
        if (FBackRect)
            FBackRect->SetStroke(FStroke);
    });
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({50, 20});
}

template <class TPlatformEdit>
TXEditBase<TPlatformEdit>::~TXEditBase()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::Enter()
{
    if (!this->IsDesigning() && !this->IsLoading() && EntryHoldsNothing()) {
        // An operator clears a field to retype it: sending that as a value would write a number
        // nobody typed into the plant.
        Cancel();
        return;
    }
    // The mark goes first: a link or handler that moves the focus would otherwise reach DoExit
    // with the entry still pending and commit it a second time.
    SetShowEnter(false);
    if (this->IsDesigning() || this->IsLoading())
        return;
    FDsignImplObject->AllLinkValueRun(this);
    FOnChangeValue.Fire();
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::SetShowEnter(bool Value)
{
    FShowEnter = Value;
    this->Repaint();
}

// Key and KeyChar are references, so clearing them keeps the caller from using the key further.
// The route is settled before the edit sees the key and could change it.
template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    // A designed field takes no keys at all.
    const TKeyRoute route = this->IsDesigning() ? TKeyRoute::Swallow : KeyRoute(Key, KeyChar);
    switch (route) {
    case TKeyRoute::Pass:
        TPlatformEdit::KeyDown(Key, KeyChar, Shift);
        return;
    case TKeyRoute::PassAndMark:
        TPlatformEdit::KeyDown(Key, KeyChar, Shift);
        SetShowEnter(true);
        return;
    case TKeyRoute::Commit:
    case TKeyRoute::Cancel:
        if (FCommitKeysToEdit)
            TPlatformEdit::KeyDown(Key, KeyChar, Shift);
        if (route == TKeyRoute::Commit)
            Enter();
        else
            Cancel();
        Key = 0;
        return;
    case TKeyRoute::Swallow:
        Key = 0;
        KeyChar = QChar();
        return;
    }
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::Report(const QString &Message, TBlinkHint *Hint)
{
    ReportOperatorValueError(this, FAlarmError, Hint, FOnRangeError, Message);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::SetFill(TBrush *Value)
{
    // The pointer itself stays the same, so the Changed connection from the constructor and the
    // background shape keep working with this one brush.
    FFill->Assign(Value);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::SetStroke(TStrokeBrush *Value)
{
    FStroke->Assign(Value);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::SetFocusEffect(bool Value)
{
    FFocusEffect = Value;
    this->Repaint();
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::SetAlarmError(TXAlarm *Value)
{
    AssignErrorAlarm(this, FAlarmError, Value);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::TakeErrorAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::DoEnter()
{
    // A designed field shows no caret.
    this->SetCaretShown(!this->IsDesigning());
    TPlatformEdit::DoEnter();
}

// Without the pending check, merely tabbing through a field would run its links and fire
// OnChangeValue.
template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::DoExit()
{
    TPlatformEdit::DoExit();
    if (FShowEnter)
        Enter();
}

// With a scale of 1 by 1.5 the larger factor gives a margin of 3, so a 100 by 20 rectangle becomes
// 106 by 26. During destruction the scale is not touched.
template <class TPlatformEdit>
TRectF TXEditBase<TPlatformEdit>::PaintBoundsRect() const
{
    const TRectF r = TPlatformEdit::PaintBoundsRect();
    if (this->IsDestroying())
        return r;
    // Room for the focus frame's stroke.
    const double grow = 2 * std::max(this->Scale()->X(), this->Scale()->Y());
    return r.adjusted(-grow, -grow, grow, grow);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::ApplyStyle()
{
    TPlatformEdit::ApplyStyle();
    FBackRect = qobject_cast<TShape *>(this->FindStyleResource(QStringLiteral("background")));
    if (FBackRect) {
        FBackRect->SetFill(FFill);
        FBackRect->SetStroke(FStroke);
    }
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::FreeStyle()
{
    // Let go before the edit frees the style, so that a brush change cannot reach a shape that is
    // going away.
    FBackRect = nullptr;
    TPlatformEdit::FreeStyle();
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::AfterPaint()
{
    TPlatformEdit::AfterPaint();
    TCanvas *canvas = this->Canvas();
    if (!canvas)
        return;
    if (this->IsDesigning()) {
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
    } else if (FFocusEffect && this->IsFocused()) {
        FitPathToSize(FSelectPathData, this->Width(), this->Height());
        canvas->DrawPath(*FSelectPathData, 0.9, FSelectStroke.get());
    }
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::IDDoAfterNew()
{
    SetValue(NewObjectValue());
    // Black at alpha 0x60, which is 96 of 255 or about 38 percent opaque.
    FStroke->SetColor(0x60000000);
    // Dark orange at the bottom fading to white smoke at the top.
    FFill->SetLinearGradient(0xFFF5F5F5, 0xFFFF8C00, 1, 1, 0, 1, 0, 0);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::IDSetPopUp(float PosX, float PosY)
{
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(this, PosX, PosY, [](TPopUpMenuForm *Menu) {
        Menu->AddPopUp(QStringLiteral("TXEventCommad"));
        Menu->AddPopUp(QStringLiteral("TXLinkToValue"));
        Menu->AddPopUp(QStringLiteral("TXPropertyRef"));
        Menu->FormShow();
    });
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // FAlarmError is a plain pointer, unlike the guarded FBackRect, so it must be dropped when its
    // alarm is deleted.
    ForgetDeletedAlarm(FAlarmError, CurrObject, NType);
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
}

template <class TPlatformEdit>
void TXEditBase<TPlatformEdit>::IRAfterRun()
{
    this->SetCursor(crIBeam);
}

// The member bodies live in this file, so a field over another edit needs its own line here and
// the matching extern line in the header.
template class TXEditBase<TCustomEdit>;
template class TXEditBase<TCustomDateEdit>;
