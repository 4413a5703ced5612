/*
 * Lets an operator and the running program share one slider position. SetValue checks a written
 * value, clamps it to the range and reports what it rejects, while a navigation key or the thumb,
 * when released, goes through Commit to the value links and the change event. FStopSetValue is
 * raised by a key press and makes SetValue drop writes until the delayed task from KeyUp, or a
 * mouse release, lowers it. The fill and stroke live in the control's own brushes and are copied
 * into the style's track rectangle whenever a style is applied or a brush changes.
 */
#include "XTrackBar.h"
#include "BlinkHint.h"
#include "DrawingHelpers.h"
#include "InstrumentDesign.h"
#include "KeyCodes.h"
#include "LogChannel.h"
#include "NumberFormat.h"
#include "OperatorValue.h"
#include "PathData.h"
#include "Rounding.h"
#include "Shapes.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include "ThreadPool.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include <algorithm>
#include <cmath>
#include <thread>
#include "ReferenceTree.h"

namespace {

bool IsNavigationKey(int Key)
{
    return Key == vkRight || Key == vkLeft || Key == vkUp || Key == vkDown || Key == vkHome || Key == vkEnd;
}

} // namespace

TXTrackBar::TXTrackBar(TComponent *AOwner)
    : TTrackBar(AOwner), SelectPathData(std::make_unique<TPathData>()), SelectStroke(CreateSelectStroke(6)),
      FFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)), FStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this))
{
    SetStyleLookup(QStringLiteral("_trackbarstyle"));
    // A closed 100 by 100 square; AfterPaint stretches it to the control's size for the focus
    // frame.
    SelectPathData->SetData(QStringLiteral("M100,100 L0,100 L0,0 L100,0 Z "));
    SetHeight(25);
    SetHitTest(true);

    FMaxErrorBlinkHint = TBlinkHint::CreateMaxError(this, TBlinkHint::WarningColor, TBlinkHint::WarningTimeOut);
    FMaxErrorBlinkHint->SetStored(false);

    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({100, 25});
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMax"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMin"));
    FDsignImplObject->IDClearNeedRebuildProperty();

    // A brush may change while no style is loaded; ApplyTrackLook then finds no track rectangle
    // and only repaints.
    connect(FFill, &TBrush::Changed, this, [this] { ApplyTrackLook(); });
    connect(FStroke, &TBrush::Changed, this, [this] { ApplyTrackLook(); });
}

TXTrackBar::~TXTrackBar()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

QVariant TXTrackBar::Value() const
{
    // The slider keeps its full position and only the reading is rounded: with 2 digits, 3.14159
    // reads as 3.14.
    return RoundTo(double(TrackValue()), -FDecimalDigits);
}

void TXTrackBar::SetValue(const QVariant &AValue)
{
    double number = 0;
    // While loading, a number is taken without range check, guard or report, and other text is
    // ignored.
    if (IsLoading()) {
        if (TryTextToFloat(AValue, number))
            SetTrackValue(number);
        return;
    }
    // Compares with the rounded reading: with 0 digits and the slider at 2.4, writing 2 leaves it
    // at 2.4. Being first, this test also keeps a repeated value from raising an error.
    if (SameValueText(AValue, Value()))
        return;
    // The write is dropped, not queued, so the slider does not jump under the operator's hand.
    if (FStopSetValue->load())
        return;
    // Null and Empty have the empty text, which is no number either.
    if (!TryTextToFloat(AValue, number) || std::isnan(number)) {
        ReportValueError(ValueTypeErrorMessage(Name(), VarToStr(AValue), TValueTypeMessageForm::Narrow));
        return;
    }
    // With a range of 0 to 100, writing 120 moves the slider to 100 and the report names 120.
    if (number > ValueMax()) {
        SetTrackValue(ValueMax());
        ReportValueError(RangeErrorMessage(Name(), true, ValueMax(), number));
    } else if (number < ValueMin()) {
        SetTrackValue(ValueMin());
        ReportValueError(RangeErrorMessage(Name(), false, ValueMin(), number));
    } else {
        SetTrackValue(number);
    }
    Repaint();
}

void TXTrackBar::ReportValueError(const QString &Message)
{
    ReportOperatorValueError(this, FAlarmError, FMaxErrorBlinkHint, FOnRangeError, Message);
}

void TXTrackBar::SetValueMax(double Value)
{
    if (Value == Max() && !std::isnan(Value))
        return;
    SetMax(Value);
    // If SetMax has not already moved the position, it is brought down to the new limit: 80
    // becomes 50 when the maximum drops to 50.
    if (this->Value().toDouble() > Value)
        SetValue(Max());
    if (IsDesigning())
        PostLogMessage(QStringLiteral("RPI"));
}

void TXTrackBar::SetValueMin(double Value)
{
    if (Value == Min() && !std::isnan(Value))
        return;
    SetMin(Value);
    if (this->Value().toDouble() < Value)
        SetValue(Value);
    if (IsDesigning())
        PostLogMessage(QStringLiteral("RPI"));
}

void TXTrackBar::SetDecimalDigits(int Value)
{
    // A negative count becomes 0. The slider position is not rounded again; only later readings
    // change.
    FDecimalDigits = std::clamp(Value, 0, MaxDecimalDigits);
}

void TXTrackBar::SetAlarmError(TXAlarm *Value)
{
    AssignErrorAlarm(this, FAlarmError, Value);
}

void TXTrackBar::SetFill(TBrush *Value)
{
    // Copies into the control's own brush, so the object connected in the constructor stays the
    // same.
    FFill->Assign(Value);
}

void TXTrackBar::SetStroke(TStrokeBrush *Value)
{
    FStroke->Assign(Value);
}

void TXTrackBar::SetFocusEffect(bool Value)
{
    FFocusEffect = Value;
    Repaint();
}

void TXTrackBar::ApplyTrackLook()
{
    if (FBackRect) {
        FBackRect->Fill()->Assign(FFill);
        FBackRect->Stroke()->Assign(FStroke);
    }
    Repaint();
}

void TXTrackBar::ApplyStyle()
{
    // The base class goes first, because the track and thumb looked up below belong to the style
    // it applies. A style without a rectangle named "htrack" leaves FBackRect null and keeps its
    // own look.
    TTrackBar::ApplyStyle();
    FBackRect = qobject_cast<TRectangle *>(FindStyleResource(QStringLiteral("htrack")));
    ApplyTrackLook();
    if (TControl *thumb = Thumb()) {
        thumb->OnMouseUp = [this](TControl *, TMouseButton, TShiftState, double, double) { onThumpMouseUp(); };
        thumb->SetCursor(crHandPoint);
    }
}

void TXTrackBar::FreeStyle()
{
    // Cleared before the base class releases the style, so a later brush change cannot reach a
    // freed rectangle.
    FBackRect = nullptr;
    TTrackBar::FreeStyle();
}

void TXTrackBar::onThumpMouseUp()
{
    Commit();
}

void TXTrackBar::Commit()
{
    if (IsDesigning())
        return;
    // The links run before the event fires.
    FDsignImplObject->AllLinkValueRun(this);
    FOnChangeValue.Fire();
}

void TXTrackBar::StartGuardRelease()
{
    // The task holds its own copy of FStopSetValue and not the control, so it uses nothing of the
    // control after the wait. The sleep takes place on a pool thread and does not hold up the
    // interface.
    TThreadPool::Default().Run([guard = FStopSetValue] {
        std::this_thread::sleep_for(std::chrono::milliseconds(GuardMilliseconds));
        guard->store(false);
    });
}

void TXTrackBar::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TTrackBar::KeyDown(Key, KeyChar, Shift);
    // Any key raises the guard, not only those that move the slider, which is why KeyUp starts the
    // release for every key.
    FStopSetValue->store(true);
}

void TXTrackBar::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    // Commit comes before the release starts, so a value sent back by a link during it normally
    // meets the raised guard and is dropped. Other keys, such as Tab, do not commit.
    if (!IsDesigning() && IsNavigationKey(Key))
        Commit();
    StartGuardRelease();
}

void TXTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    FStopSetValue->store(false);
}

void TXTrackBar::Resize()
{
    TTrackBar::Resize();
    if (FDsignImplObject)
        FDsignImplObject->IRCheckSize();
}

void TXTrackBar::AfterPaint()
{
    TTrackBar::AfterPaint();
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;
    if (IsDesigning()) {
        const auto saved = canvas->SaveState();
        TStrokeBrush border(TBrushKind::Solid, 0xA0909090);
        border.SetThickness(1);
        border.SetDash(TStrokeDash::Dash);
        // The half-unit inset keeps the line of thickness 1 inside the control: at a width of 100
        // it runs from 0.5 to 99.5.
        canvas->DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, 1, TCornerType::Round, &border);
        canvas->RestoreState(*saved);
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
    } else if (FFocusEffect && IsFocused()) {
        // Fitted at each paint, so the frame follows a resize without further work.
        FitPathToSize(SelectPathData.get(), Width(), Height());
        canvas->DrawPath(*SelectPathData, 0.6 * AbsoluteOpacity(), SelectStroke.get());
    }
}

TPelmarkTypes TXTrackBar::IDGetDesignType()
{
    return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut, TPelmarkType::dtEditValue, TPelmarkType::grHideT,
            TPelmarkType::grHideB,   TPelmarkType::grHideLT,   TPelmarkType::grHideRT,    TPelmarkType::grHideLB,
            TPelmarkType::grHideRB};
}

QString TXTrackBar::IDGetShortInfo()
{
    // A range of 0 to 100 reads "0..100".
    return FloatToStr(ValueMin()) + QStringLiteral("..") + FloatToStr(ValueMax());
}

void TXTrackBar::IDDoAfterNew()
{
    SetValue(0);
    FStroke->SetColor(0x60000000);
    FFill->SetLinearGradient(0xFFF5F5F5, 0xFFFF8C00, 1, 1, 0, 1, 0, 0);
}

void TXTrackBar::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY,
                     {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"), QStringLiteral("TXPropertyRef")});
}

void TXTrackBar::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // The link is cleared before the notice is passed on, so no later report goes to a deleted
    // alarm.
    ForgetDeletedAlarm(FAlarmError, CurrObject, NType);
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXTrackBar::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
}

void TXTrackBar::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already linked is kept; an object that is not a TXAlarm leaves the link empty.
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}
