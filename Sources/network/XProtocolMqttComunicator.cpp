/*
 * Builds the panel of the MQTT client and looks after what hangs on it: its tag children and its
 * alarm and LED outlets. The tag list is not stored but gathered from the children on each call,
 * and the topic overview is made from it. Outlets are filled by the project or by the IRSet
 * methods when still empty, and emptied again when the object they point to announces its
 * deletion. The design object made in the constructor lives as long as the panel.
 */
#include "XProtocolMqttComunicator.h"
#include "DesignerServices.h"
#include "GlobalDataModule.h"
#include "LabelBase.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XMqttTag.h"

TXProtocolMqttComunicator::TXProtocolMqttComunicator(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    Margins()->SetTop(22);
    SetCursor(crArrow);
    SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    SetXRadius(10);
    SetYRadius(10);
    SetClipChildren(true);
    // WhiteSmoke at the top, dodger blue at the bottom.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF1E90FF, 1, 1, 0, 1, 0, 0);
}

TXProtocolMqttComunicator::~TXProtocolMqttComunicator()
{
    // The panel alone owns this raw pointer; IDGetDesignImplementObject only lends it out.
    delete FDsignImplObject;
}

QList<TXMqttTag *> TXProtocolMqttComunicator::Tags() const
{
    QList<TXMqttTag *> Result;
    // Looks at direct children only: other controls among them are skipped, and a tag nested
    // deeper is not found.
    for (TFmxObject *Child : ChildList())
        if (auto *Tag = qobject_cast<TXMqttTag *>(Child))
            Result.append(Tag);
    return Result;
}

void TXProtocolMqttComunicator::MakeGroupTagTopic()
{
    TDesignerServices *Services = DesignerServices();
    // Without designer services there is no picker to show, so the call does nothing.
    if (!Services)
        return;
    TSelectInListRequest Request;
    // -1 stands in when there is no data module to supply an image.
    const int Image = GlobalDataModule() ? GlobalDataModule()->GetImageIdex(QStringLiteral("TXMqttTag")) : -1;
    for (TXMqttTag *Tag : Tags())
        Request.Items.append({Tag->Topic(), QStringLiteral(" <- ") + Tag->Name(), Image});
    Request.Sorted = true;
    Services->SelectInList(Request); // an overview: the choice is not used
}

void TXProtocolMqttComunicator::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    // Reads the name back instead of using NewName, so the caption shows what the base actually
    // stored.
    CaptionLabel()->SetText(Name());
}

TXClassTypes TXProtocolMqttComunicator::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctProtokol};
}

TPelmarkTypes TXProtocolMqttComunicator::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList};
    // The flag depends on the current state, so the answer changes as the panel is collapsed or
    // expanded and must not be cached.
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXProtocolMqttComunicator::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXProtocolMqttComunicator::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXProtocolMqttComunicator::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    // Independent tests, not an else chain: one alarm may fill AlarmError, AlarmInfo and AlarmWork
    // at once, and each outlet left pointing at it would dangle.
    if (CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject == ActiveLed())
        SetActiveLed(nullptr);
    if (CurrObject == AlarmWork())
        SetAlarmWork(nullptr);
    if (CurrObject == StartLed())
        SetStartLed(nullptr);
}

void TXProtocolMqttComunicator::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXProtocolMqttComunicator::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept. If Value is not a TXAlarm the cast gives null and the
    // outlet stays empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXProtocolMqttComunicator::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXProtocolMqttComunicator::IRInitialize()
{
    SetVisible(false);
}
