/*
 * Frames a scrollable list of alarm strips and condenses their state into one flag and an optional
 * LED. Strips either set the flag directly when they show something or, once acknowledged, ask for
 * a recount over all strips in the content. The frame's own fill and stroke are copied onto the
 * style's background shape whenever the style is applied or one of the brushes changes.
 */
#include "XAlarmMenager.h"
#include "Brush.h"
#include "PopUpMenuForm.h"
#include "Shapes.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XLedP.h"

TXAlarmMenager::TXAlarmMenager(TComponent *AOwner)
    : TFramedScrollBox(AOwner),
      FFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)),
      FStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this)),
      FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(350, 130);
    SetTabStop(false);
    SetClipChildren(true);
    SetCanFocus(true);
    connect(FFill, &TBrush::Changed, this, [this] { ApplyLook(); });
    connect(FStroke, &TStrokeBrush::Changed, this, [this] { ApplyLook(); });
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Resource"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Active"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXAlarmMenager::~TXAlarmMenager()
{
    delete FDsignImplObject;
}

void TXAlarmMenager::SetFill(TBrush *Value)
{
    FFill->Assign(Value);
}

void TXAlarmMenager::SetStroke(TStrokeBrush *Value)
{
    FStroke->Assign(Value);
}

void TXAlarmMenager::SetActiveLed(TXLedP *Value)
{
    FActiveLed = Value;
    // Asks to be told when the LED goes away; IDDoNotification then clears the pointer, which
    // SetActive would otherwise still use.
    if (Value)
        Value->FreeNotification(this);
}

void TXAlarmMenager::SetActive(bool Value)
{
    if (FActiveLed)
        FActiveLed->SetValue(QVariant(Value));
    FActive = Value;
}

QList<TXAlarm *> TXAlarmMenager::Alarms() const
{
    QList<TXAlarm *> alarms;
    for (int i = 0; i < ContentCount(); ++i)
        if (auto *alarm = qobject_cast<TXAlarm *>(ContentControls(i)))
            alarms.append(alarm);
    return alarms;
}

void TXAlarmMenager::UpdateActive()
{
    bool active = false;
    // A strip counts only if it has an LED of its own set and is pending. With two such strips
    // waiting and one acknowledged, the result is still true.
    for (TXAlarm *alarm : Alarms())
        active = active || (alarm->ActiveLed() && alarm->IsPending());
    SetActive(active);
}

void TXAlarmMenager::ApplyStyle()
{
    TFramedScrollBox::ApplyStyle();
    FBackRect = qobject_cast<TShape *>(FindStyleResource(QStringLiteral("background")));
    ApplyLook();
}

void TXAlarmMenager::FreeStyle()
{
    // The shape belongs to the style, so the pointer goes first: a brush change after this finds
    // null in ApplyLook and does nothing until the next ApplyStyle.
    FBackRect = nullptr;
    TFramedScrollBox::FreeStyle();
}

void TXAlarmMenager::ApplyLook()
{
    if (!FBackRect)
        return;
    FBackRect->Fill()->Assign(FFill);
    FBackRect->Stroke()->Assign(FStroke);
}

void TXAlarmMenager::IRAfterRun()
{
    if (FActiveLed)
        FActiveLed->SetValue(QVariant(false));
    SetCursor(crHandPoint);
}

void TXAlarmMenager::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FActiveLed)
        FActiveLed = nullptr;
}

void TXAlarmMenager::IDDoAfterNew()
{
    FFill->SetKind(TBrushKind::None);
    FStroke->SetColor(0x60000000);
}

void TXAlarmMenager::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}
