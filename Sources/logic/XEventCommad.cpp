/*
 * Connects an event of the parent object to a method of a target object. In the designer the
 * property buttons pick the event, the target and the command. At run start IRInitialize resolves
 * the command to a method and IRAfterRun puts a handler into the parent's event. Each firing then
 * goes through EventHandler, which uses the method found at that time, so changing the target or
 * command later has no effect on the method until the next IRInitialize. Failures are turned into
 * alarm text by DoError.
 */
#include "XEventCommad.h"

#include "Canvas.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "LangBase.h"
#include "LangThread.h"
#include "ObjectLookup.h"
#include "PublishedMethod.h"
#include "Rtti.h"

namespace {

bool SameName(const QString &A, const char *B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

} // namespace

TXEventCommad::TXEventCommad(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetHitTest(true);
    FDsignImplObject->DeferIcon(this);
}

TXEventCommad::~TXEventCommad()
{
    delete FDsignImplObject;
}

QString TXEventCommad::DefaultEventName(const QObject *Obj)
{
    if (!Obj)
        return {};
    // Walks from the object's own class up to its ancestors, looking at each class's own
    // properties only, and stops at the first one of type TXLangEvent.
    for (const QMetaObject *mo = Obj->metaObject(); mo; mo = mo->superClass())
        for (const TRttiProperty &prop : GetOwnPropertyList(mo))
            if (prop.Type() == QMetaType::fromType<TXLangEvent>())
                return prop.Name();
    return {};
}

void TXEventCommad::EventHandler()
{
    // Target and method are copied to locals, so the call works with one consistent pair even if
    // the fields change meanwhile.
    TFmxObject *target = FRefObject.data();
    const QMetaMethod method = FMethod;
    if (!target || !method.isValid())
        return;
    // The parent remembered at run start is preferred; the search is the fallback when it is not
    // set.
    TFmxObject *parent = FRealParent ? FRealParent.data() : FindDesignParent(this);
    auto call = [this, target, parent, method] {
        // The target must know the firing object and this command before its method runs. A target
        // without the design interface is simply called.
        if (IDesignInterface *design = GetDesignInterface(target); design && parent) {
            design->IRSetReferangeObject(parent);
            design->IRSetCommandObject(this);
        }
        InvokeMethod(target, method);
    };
    try {
        RunProgramCall(target, call);
    } catch (const EThreadStopping &) {
        // A stop request has to reach the thread that is being stopped. Caught by the handler
        // below, it would become an alarm text and the program would go on.
        throw;
    } catch (const Exception &e) {
        // For a command named Cmd1 with RefCommand Run and the message Timeout, the alarm shows
        // Cmd1:"Run"Timeout.
        DoError(QLatin1Char('"') + FRefCommand + QLatin1Char('"') + e.Message());
    }
}

void TXEventCommad::DoError(const QString &Text)
{
    // Nothing is reported while the project is being edited or loaded. With no alarm assigned, the
    // text is dropped.
    if (IsDesigning() || IsLoading())
        return;
    if (TXAlarm *alarm = FAlarmError)
        alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

bool TXEventCommad::IDClickPropertyButton(const QString &Value)
{
    const bool isEvent = SameName(Value, "EventName");
    // False means the button belongs to another property. All later exits return true, even when
    // the user cancels or no designer services exist.
    if (!isEvent && !SameName(Value, "RefObject"))
        return false;
    TDesignerServices *services = DesignerServices();
    if (!services)
        return true;
    if (isEvent) {
        TFmxObject *parent = FindDesignParent(this);
        if (!parent)
            return true;
        TObjectEventListRequest request;
        request.DefaultEventName = FEventName;
        request.DefaultObjectName = parent->Name();
        request.BaseFMXObject = parent;
        // A cancelled dialog or an empty choice keeps the previous event name.
        if (const std::optional<QString> chosen = services->ObjectEventList(request); chosen && !chosen->isEmpty())
            FEventName = *chosen;
        return true;
    }
    TFmxObject *scheme = nullptr;
    try {
        scheme = GetSchemeControl(this);
    } catch (const Exception &) {
        // Outside a scheme there is nothing to pick from.
        return true;
    }
    TObjectMethodListRequest request;
    // Only procedures without parameters are offered, because EventHandler invokes the method
    // without arguments and uses no result.
    request.FuncInlude = false;
    request.ProcInclude = true;
    request.ParameterInclude = false;
    if (FRefObject) {
        request.DefaultObjectName = FRefObject->Name();
        request.DefaultMethodName = FRefCommand;
    }
    request.BaseFMXObject = scheme;
    // Target and command are taken together, so the command name belongs to the chosen object.
    if (const std::optional<TMethodPick> pick = services->ObjectMethodList(request); pick && pick->Object) {
        FRefObject = pick->Object;
        FRefCommand = pick->MethodName;
        Repaint();
    }
    return true;
}

TPelmarkTypes TXEventCommad::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontObjectList, TPelmarkType::dtLinkProvider};
}

QString TXEventCommad::IDGetShortInfo()
{
    TFmxObject *parent = FindDesignParent(this);
    if (!parent)
        return QStringLiteral("?");
    // With the target deleted, this gives for example Button1.OnClick > ?.Run, since the command
    // name is kept.
    return parent->Name() + QLatin1Char('.') + FEventName + QStringLiteral(" > ")
        + (FRefObject ? FRefObject->Name() : QStringLiteral("?")) + QLatin1Char('.') + FRefCommand;
}

void TXEventCommad::IDDoAfterNew()
{
    // The parent must be known first, as the default event is looked up in its class. Without a
    // parent the event name stays empty.
    FRealParent = FindDesignParent(this);
    FEventName = DefaultEventName(FRealParent);
    FitNewObjectInParent(this, Parent());
}

void TXEventCommad::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // References are dropped before the other object is deleted, while its address can still be
    // compared.
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    if (CurrObject == FAlarmError)
        FAlarmError = nullptr;
    if (CurrObject == FRefObject) {
        FRefObject = nullptr;
        Repaint();
    }
}

void TXEventCommad::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm assigned earlier is kept. A value that is not a TXAlarm leaves the field null.
    if (!FAlarmError)
        FAlarmError = qobject_cast<TXAlarm *>(Value);
}

void TXEventCommad::IRInitialize()
{
    // Found afresh on every run: a method of the previous target's class must never be called
    // on another object.
    FMethod = QMetaMethod();
    if (!FRefObject || FRefCommand.isEmpty())
        return;
    for (const QMetaMethod &m : FindPublishedMethods(FRefObject->metaObject(), FRefCommand)) {
        // The comparison is case-sensitive, and the first match is taken if several methods share
        // the name.
        if (QString::fromLatin1(m.name()) == FRefCommand) {
            FMethod = m;
            break;
        }
    }
}

void TXEventCommad::IRAfterRun()
{
    SetVisible(false);
    FRealParent = FindDesignParent(this);
    if (!FRealParent)
        return;
    const TRttiProperty prop = GetRttiProperty(FRealParent, FEventName);
    // Only events without arguments run a command.
    if (!prop || prop.Type() != QMetaType::fromType<TXLangEvent>())
        return;
    const TXLangEvent handler(this, [this] { EventHandler(); }, Name());
    // The command keeps a copy of what it writes into the event, readable through EventRef.
    SetEventRef(handler);
    // Replaces what the event held: of two commands on one event, the one bound last wins.
    prop.SetValue(FRealParent, QVariant::fromValue(handler));
}

void TXEventCommad::AfterPaint()
{
    TXFixedBase::AfterPaint();
    // The flag is true as soon as the target, the command or the event name is missing.
    if (IsDesigning())
        PaintStateDot(!FRefObject || FRefCommand.isEmpty() || FEventName.isEmpty(), Canvas());
}
