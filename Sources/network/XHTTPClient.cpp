/*
 * Sends an HTTP request for each value written at run time and makes the reply the new value.
 * SetValue builds the request on the writer's thread and queues it; one pool task, Drain, takes
 * the queue in order, and Execute does the transfer, stores the reply and then runs the links and
 * the event. FLock guards the queue, the task, the drain flag and the texts. FStopping, raised by
 * StopRequests, cancels the transfer under way and makes Drain drop the rest. The parameter class
 * at the end only holds what SetValue collects.
 */
#include "XHTTPClient.h"
#include "StopWaits.h"
#include "Credential.h"
#include "CurlTransfer.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"

#include <QRandomGenerator>

// --- client ----------------------------------------------------------------------------------------

TXHTTPClient::TXHTTPClient(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(std::make_unique<TDesignImplClass>(this))
{
    SetTabStop(false);
    SetHitTest(true);
    SetCorners({TCorner::BottomRight});
    SetCornerType(TCornerType::Bevel);
    SetXRadius(8);
    SetYRadius(8);
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF1E90FF, 1, 1, 0, 1, 0, 0);
    SetFormatTagClassName(QStringLiteral("TXHTTPCParam"));
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("IsRun"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXHTTPClient::~TXHTTPClient()
{
    // The drain task works on this object through a captured pointer, so the wait for it happens
    // here and is not left to a close phase.
    StopRequests(false);
}

void TXHTTPClient::HeaderMade()
{
    CaptionLabel()->SetVisible(true);
    AddParamButton()->SetVisible(true);
    AddParamButton()->SetHint(QStringLiteral("Add Parameter Tag"));
    AddParamButton()->OnClick = [this](TControl *) { AddParam(); };
    UpdateCaption();
}

void TXHTTPClient::UpdateCaption()
{
    // HeaderMade calls this again, so a name or method set before the header exists still reaches
    // the caption.
    if (!IsHeaderMade())
        return;
    const QString Method = HttpMethod() == TXHttpMethod::clPost ? QStringLiteral("POST") : QStringLiteral("GET");
    CaptionLabel()->SetText(Name() + QStringLiteral(" \"") + Method + QLatin1Char('"'));
}

void TXHTTPClient::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    UpdateCaption();
}

void TXHTTPClient::SetHttpMethod(TXHttpMethod Value)
{
    FHttpMethod.store(Value);
    UpdateCaption();
}

void TXHTTPClient::SetAuthorization(bool Value)
{
    FAuthorization.store(Value);
    // Outside designing there is no property grid to adjust; Execute reads the flag anew for each
    // request.
    if (!IsDesigning())
        return;
    for (const char *Name : {"AUserName", "APassword", "AutorizationType"}) {
        if (Value)
            FDsignImplObject->SetVisiblePeProperty(QLatin1String(Name));
        else
            FDsignImplObject->SetInvisiblePeProperty(QLatin1String(Name));
    }
}

// Makes a getter and a setter that copy the text under FLock, because Execute reads these fields
// on the pool task. APassword is written out by hand, since its setter converts the value first.
#define XS_TEXT_PROPERTY(Getter, Setter, Field)                                                                        \
    QString TXHTTPClient::Getter() const                                                                               \
    {                                                                                                                  \
        std::lock_guard Guard(FLock);                                                                                  \
        return Field;                                                                                                  \
    }                                                                                                                  \
    void TXHTTPClient::Setter(const QString &Value)                                                                    \
    {                                                                                                                  \
        std::lock_guard Guard(FLock);                                                                                  \
        Field = Value;                                                                                                 \
    }
XS_TEXT_PROPERTY(AutorizationType, SetAutorizationType, FAutorizationType)
XS_TEXT_PROPERTY(AUserName, SetAUserName, FAUserName)
XS_TEXT_PROPERTY(ReqContentType, SetReqContentType, FReqContentType)
XS_TEXT_PROPERTY(ReqCharSet, SetReqCharSet, FReqCharSet)
XS_TEXT_PROPERTY(Connection, SetConnection, FConnection)
#undef XS_TEXT_PROPERTY

QString TXHTTPClient::APassword() const
{
    std::lock_guard Guard(FLock);
    return FAPassword;
}

void TXHTTPClient::SetAPassword(const QString &Value)
{
    // Converted before the lock is taken, so the field receives the protected form; Execute turns
    // it back when it builds the header.
    const QString Protected = ProtectCredential(Value);
    std::lock_guard Guard(FLock);
    FAPassword = Protected;
}

QVariant TXHTTPClient::Value() const
{
    std::lock_guard Guard(FLock);
    return FInValue;
}

void TXHTTPClient::SetRunState(bool On)
{
    // The flag changes only after DoState has returned. If DoState throws, the flag keeps its old
    // value, which Drain has to allow for.
    DoState(On);
    FisRun.store(On);
}

void TXHTTPClient::SetValue(const QVariant &Value)
{
    {
        std::lock_guard Guard(FLock);
        // The value is kept even while designing or loading, when nothing is sent.
        FInValue = Value;
    }
    if (IsDesigning() || IsLoading())
        return;
    // Shows the run state at once, before the task gets to the request. Drain sets it again for
    // each request, because it clears it after the one before.
    SetRunState(true);
    TRequest Request;
    Request.Url = VarToStr(Value);
    // The children are read now, on the writing thread, so a request carries the parameter values
    // of this moment, whatever changes while it waits in the queue.
    for (TFmxObject *Child : ChildList()) {
        auto *Param = qobject_cast<TXHTTPCParam *>(Child);
        if (!Param)
            continue;
        const QString Text = VarToStr(Param->Value());
        // The first JSON parameter ends the walk, and any parameter after it is ignored. Those
        // before it stay in the query: a POST sends the JSON in their place, while a GET sends
        // them in the URL and leaves the JSON out.
        if (Param->ParamType() == TXParamType::ptJson) {
            Request.Json = Text;
            Request.HasJson = true;
            break;
        }
        if (!Request.Query.isEmpty()) {
            Request.Query += QLatin1Char('&');
            Request.Encoded += '&';
        }
        // Query is the readable form for the info line, Encoded the form that Execute sends.
        // Parameters a with 1 and b with 2 give "a=1&b=2" in both.
        Request.Query += Param->ParamName() + QLatin1Char('=') + Text;
        Request.Encoded += PercentEncode(Param->ParamName()) + '=' + PercentEncode(Text);
    }
    if (IOInfo()) {
        DoInfo(Request.Query.isEmpty() ? Name() + QStringLiteral("; No Query Parameters.")
                                       : Name() + QStringLiteral(": Query Parameters :") + Request.Query);
        DoInfo(Request.HasJson ? Name() + QStringLiteral(": Post Parameters :") + Request.Json
                               : Name() + QStringLiteral(": No Post Parameters :"));
    }
    std::lock_guard Guard(FLock);
    FQueue.push_back(std::move(Request));
    // The queue and the flag change under one lock: either the active Drain still finds this
    // request, or it has already lowered the flag and a new task starts. So only one task drains
    // at a time, and requests go out in queue order.
    if (!FDraining) {
        FDraining = true;
        FTask = TThreadPool::Default().Run([this] { Drain(); });
    }
}

void TXHTTPClient::Drain()
{
    for (;;) {
        TRequest Request;
        {
            std::lock_guard Guard(FLock);
            // The test and the lowering of the flag share one hold of the lock. If it were
            // released in between, a request queued at that moment would find the flag still up
            // and stay unsent.
            if (FQueue.empty() || FStopping.load()) {
                FQueue.clear();
                FDraining = false;
                return;
            }
            Request = std::move(FQueue.front());
            FQueue.pop_front();
        }
        SetRunState(true);
        // A failure is reported and ends here, so the requests behind it still get their turn.
        try {
            Execute(Request);
        } catch (const EThreadStopping &) {
        } catch (const Exception &E) {
            // The server, the network or the reply: caused from outside.
            DoOutsideError(QStringLiteral("Request"), Name() + QLatin1Char(':') + E.Message());
        } catch (const std::exception &E) {
            DoOutsideError(QStringLiteral("Request"), Name() + QLatin1Char(':') + QString::fromUtf8(E.what()));
        }
        try {
            SetRunState(false);
        } catch (const EThreadStopping &) {
            // The exception came out of DoState before the flag was stored, so it is lowered here;
            // otherwise the client would go on reading as running.
            FisRun.store(false);
        }
    }
}

void TXHTTPClient::Execute(const TRequest &Request)
{
    THttpTransfer Transfer;
    Transfer.TimeOutMs = TimeOut();
    // Lets StopRequests break off a transfer under way instead of waiting for its time limit.
    Transfer.Cancelled = [this] { return FStopping.load(); };
    // Read once, so that the headers, the body and the URL of this request agree even if the
    // method is changed meanwhile.
    const bool Post = HttpMethod() == TXHttpMethod::clPost;
    {
        // Held only while the headers are built. Held through the transfer, it would block every
        // getter and SetValue until the server answers.
        std::lock_guard Guard(FLock);
        Transfer.Headers << "Connection: " + FConnection.toUtf8();
        if (FAuthorization.load()) {
            // User "ann" with password "pw" gives the pair "ann:pw", in Base64 "YW5uOnB3"; with
            // the type "Basic" the header reads "Authorization: Basic YW5uOnB3".
            const QByteArray Pair = (FAUserName + QLatin1Char(':') + UnprotectCredential(FAPassword)).toUtf8();
            Transfer.Headers << "Authorization: " + FAutorizationType.toUtf8() + ' ' + Pair.toBase64();
        }
        // A form goes as a form; the content type set here goes with GET and with a JSON body.
        if (Post && !Request.HasJson)
            Transfer.Headers << "Content-Type: application/x-www-form-urlencoded";
        else
            Transfer.Headers << "Content-Type: " + FReqContentType.toUtf8();
    }
    Transfer.Url = Request.Url;
    if (Post) {
        Transfer.Post = true;
        // A POST with neither JSON nor parameters goes out with an empty body.
        Transfer.Body = Request.HasJson ? Request.Json.toUtf8() : Request.Encoded;
    } else if (!Request.Encoded.isEmpty()) {
        // Carries on a query that the address already has: with a=2, "/s?x=1" becomes "/s?x=1&a=2"
        // and "/s" becomes "/s?a=2".
        Transfer.Url += (Request.Url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
            + QString::fromLatin1(Request.Encoded);
    }
    const THttpReply Reply = CurlHttpTransfer(Transfer);
    // Stored before the check, so ResNo shows the status of a refused request as well. If the
    // transfer itself throws, the earlier status stays.
    FResNo.store(Reply.Status);
    if (Reply.Status < 200 || Reply.Status > 299)
        throw Exception(QString::fromUtf8(Reply.StatusLine));
    const QString Text = Reply.Text();
    // An empty success reply, such as a 204, leaves Value as it was and runs neither the links nor
    // the event.
    if (Text.isEmpty())
        return;
    {
        // The reply is stored first, so that the links and the event find it in Value, and the
        // lock is released before they run, since reading Value takes it again.
        std::lock_guard Guard(FLock);
        FInValue = Text;
    }
    if (IOInfo())
        DoInfo(Name() + QStringLiteral(": Result:") + Text);
    FDsignImplObject->AllLinkValueRun(this);
    FOnReciveValue.Fire();
}

void TXHTTPClient::StopRequests(bool Gather)
{
    FStopping.store(true);
    TTask Task;
    {
        std::lock_guard Guard(FLock);
        FQueue.clear();
        // Copied so that the wait can go on without the lock, which Drain needs to reach its end.
        Task = FTask;
    }
    // The task reports its own failures; a refused call at shutdown ends it.
    TStopWait Wait{[Task] { return Task.Finished(); }, {}, [this] { FStopping.store(false); }};
    // The wait carries the step that lowers FStopping again; until that has run, Drain discards
    // whatever is queued.
    if (Gather)
        AwaitStop(this, std::move(Wait));
    else
        WaitForStop(this, std::move(Wait));
}

bool TXHTTPClient::WaitIdle(std::chrono::milliseconds Timeout)
{
    TTask Task;
    {
        std::lock_guard Guard(FLock);
        Task = FTask;
    }
    // Covers the task known at the time of the call; one started by a later write is not waited
    // for.
    return Task.Wait(Timeout);
}

void TXHTTPClient::IRClose()
{
    StopRequests(true);
}

void TXHTTPClient::AddParam()
{
    auto *Param = new TXHTTPCParam(Owner());
    // The tag takes over the design state before it gets its parent, so AfterPaint draws its
    // markers from the first paint.
    if (IsDesigning())
        Param->SetState(TComponentStateFlag::csDesigning);
    Param->SetName(MakeUniqueObjectName(Owner(), QStringLiteral("TXHTTPCParam")));
    Param->SetParamName(QStringLiteral("P1"));
    // bounded(10) gives 0 to 9, so the tag lands between 20 and 29 on each axis, and tags added in
    // a row seldom cover each other exactly.
    Param->Position()->SetX(20 + QRandomGenerator::global()->bounded(10));
    Param->Position()->SetY(20 + QRandomGenerator::global()->bounded(10));
    Param->SetParent(this);
    PostLogMessage(QStringLiteral("ROI"));
}

void TXHTTPClient::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXHTTPClient::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXHTTPClient::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXHTTPClient::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject) {
        // Separate tests rather than a chain, because one alarm may serve for both errors and
        // information, and then both references must go.
        if (CurrObject == AlarmError())
            SetAlarmError(nullptr);
        if (CurrObject == AlarmInfo())
            SetAlarmInfo(nullptr);
        if (CurrObject == ActiveLed())
            SetActiveLed(nullptr);
    }
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXHTTPClient::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept. An object of another class casts to null, and the reference
    // stays empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXHTTPClient::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXHTTPClient::AfterPaint()
{
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

// --- parameter -------------------------------------------------------------------------------------

TXHTTPCParam::TXHTTPCParam(TComponent *AOwner)
    : TXTagBase(AOwner), FDsignImplObject(std::make_unique<TDesignImplClass>(this))
{
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXHTTPCParam::~TXHTTPCParam() = default;

QString TXHTTPCParam::ParamName() const
{
    std::lock_guard Guard(FLock);
    return FParamName;
}

void TXHTTPCParam::SetParamName(const QString &Value)
{
    std::lock_guard Guard(FLock);
    FParamName = Value;
}

void TXHTTPCParam::SetParamType(TXParamType Value)
{
    FParamType.store(Value);
    if (!IsDesigning())
        return;
    // The client sends a JSON parameter without its name, so the property grid hides the name for
    // that type.
    if (Value == TXParamType::ptJson)
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ParamName"));
    else
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("ParamName"));
}

QVariant TXHTTPCParam::Value() const
{
    std::lock_guard Guard(FLock);
    return FValue;
}

void TXHTTPCParam::SetValue(const QVariant &Value)
{
    // Only stores the value and sends nothing; it goes out with the next write of the client's
    // Value.
    std::lock_guard Guard(FLock);
    FValue = Value;
}

QString TXHTTPCParam::IDGetShortInfo()
{
    if (ParamType() == TXParamType::ptJson)
        return QStringLiteral("{J}");
    // A local copy, since replace changes the string in place. The name a"b comes out as "a""b".
    QString Text = ParamName();
    return QLatin1Char('"') + Text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void TXHTTPCParam::AfterPaint()
{
    TXTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
