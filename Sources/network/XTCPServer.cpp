/*
 * Answers text lines from TCP peers by running a fresh clone of the designed method for a line and
 * sending back what its logic wrote. The listener calls Serve on the peer's connection thread;
 * Serve takes the one serving slot, captures the method child on the UI thread, builds and
 * registers the clone, gives it the request, runs it and writes the reply. FValueLock guards the
 * texts and the pointer to the current clone, FSlotLock guards the slot. Closing keeps a fixed
 * order: detach the listener, wake the waiting lines, stop the running clones, then stop the
 * listener.
 */
#include "XTCPServer.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Strings.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "Layout.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ReferenceTree.h"
#include "ServerMethod.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XHParam.h"
#include "XLedP.h"
#include <QRandomGenerator>

namespace {

// The containers' look: bottom-right corner bevelled, a gradient from WhiteSmoke at the top.
void SetContainerLook(TXBaseTagContiner *Container, TAlphaColor Bottom)
{
    Container->SetTabStop(false);
    Container->SetHitTest(true);
    Container->SetCorners({TCorner::BottomRight});
    Container->SetCornerType(TCornerType::Bevel);
    Container->SetXRadius(8);
    Container->SetYRadius(8);
    Container->Fill()->SetLinearGradient(0xFFF5F5F5, Bottom, 1, 1, 0, 1, 0, 0);
}

constexpr TAlphaColor DodgerBlue = 0xFF1E90FF;
constexpr TAlphaColor MethodGold = 0xFFCD9E32;

} // namespace

// --- server ----------------------------------------------------------------------------------------

TXTCPServer::TXTCPServer(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this)),
      FTCPServer({.Message = [this](const TTcpConnectionPtr &C, const QString &Message) { Serve(C, Message); },
                  .Connection =
                      [this](const TTcpConnectionPtr &C, bool Connected) {
                          if (IOInfo())
                              DoInfo((Connected ? QStringLiteral("Conn. from  IP:") : QStringLiteral("Discon. from IP:"))
                                     + C->PeerIP() + QLatin1Char(':') + IDGetShortInfo());
                      },
                  // A line too long: the peer's doing.
                  .Error =
                      [this](const QString &Text) {
                          DoOutsideError(QStringLiteral("Message"), Text + QLatin1Char(':') + IDGetShortInfo());
                          DoState(false);
                      },
                  // Peers refused, evicted or timed out: the server itself still listens.
                  .Notice = [this](const QString &Text) { DoError(Text + QLatin1Char(':') + IDGetShortInfo()); }})
{
    SetContainerLook(this, MethodGold);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("AutoStart"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXTCPServer::~TXTCPServer()
{
    FTCPServer.Detach();
    FSlotFree.notify_all();
    FTCPServer.Stop();
    delete FDsignImplObject;
}

void TXTCPServer::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    // A name set before the header exists is not lost: HeaderMade reads Name() when it builds the
    // caption.
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

void TXTCPServer::HeaderMade()
{
    CaptionLabel()->SetVisible(true);
    CaptionLabel()->SetText(Name());
    FormatButton()->SetVisible(false);
}

QVariant TXTCPServer::Value() const
{
    std::lock_guard Guard(FValueLock);
    return QVariant(FinValue);
}

void TXTCPServer::SetValue(const QVariant &Value)
{
    // Writes FOutValue while Value() reads FinValue, so a value written here does not read back;
    // Serve clears it at the next line.
    std::lock_guard Guard(FValueLock);
    FOutValue = VarToStr(Value);
}

TXTCPServerMethod *TXTCPServer::CloneTCPMethod() const
{
    // The lock covers only the copying of the pointer and does not keep the clone alive. The
    // result is usable only while Serve is still working on that line.
    std::lock_guard Guard(FValueLock);
    return FCloneTCPMethod;
}

void TXTCPServer::ReportError(const QString &Value)
{
    DoError(Value);
    DoState(false);
}

void TXTCPServer::Start()
{
    // IRClose stops everything in this registry, and Serve enters each clone in it, so it is reset
    // before the listener can deliver a first line.
    FRunningClones.Reset();
    QString Failure;
    if (!FTCPServer.StartFor(this, quint16(ServerPort()), FLineEnd.Bytes(), [this] { Start(); }, Failure))
        return;
    // Tests for null, not for empty: a failure that carries an empty text would still be reported
    // and end the start here.
    if (!Failure.isNull()) {
        ReportError(Failure + QLatin1Char(':') + IDGetShortInfo());
        return;
    }
    DoState(true);
    DoInfo(QStringLiteral(" Active Port:") + IDGetShortInfo());
}

void TXTCPServer::Stop()
{
    // The callback repeats the whole of Stop, so the state is switched off before the request and
    // once more if the callback runs.
    DoState(false);
    FTCPServer.StopFor(this, [this] { Stop(); });
}

void TXTCPServer::Serve(const TTcpConnectionPtr &Connection, const QString &Request)
{
    {
        // Done before waiting for the slot, so Value() shows the line that arrived last, which may
        // still be waiting while an earlier one is being served.
        std::lock_guard Guard(FValueLock);
        FOutValue.clear();
        FinValue = Request;
    }
    {
        std::unique_lock Slot(FSlotLock);
        // The predicate also ends the wait on a detached listener; otherwise a line waiting behind
        // a long-running one would hold up the close. Detached() is tested again below because
        // both conditions end the wait.
        FSlotFree.wait(Slot, [this] { return !FServing || FTCPServer.Detached(); });
        if (FTCPServer.Detached())
            return;
        FServing = true;
    }
    // Frees the slot on every way out of Serve, exceptions included. It is declared outside the
    // try block, so the clone is already gone and an error already reported when the next line
    // gets its turn.
    struct TRelease
    {
        TXTCPServer *Server;
        ~TRelease()
        {
            {
                std::lock_guard Slot(Server->FSlotLock);
                Server->FServing = false;
            }
            Server->FSlotFree.notify_one();
        }
    } Release{this};
    try {
        // The method and its text belong to the UI thread: one synchronous call reads both.
        std::optional<TMethodClone::TTemplate> Template;
        TDispatcher::Synchronize(this, [this, &Template] {
            for (TFmxObject *Child : ChildList())
                if (auto *Method = qobject_cast<TXTCPServerMethod *>(Child)) {
                    // The first child that is a method is used; the return leaves only the lambda.
                    // Template can be filled by reference because Synchronize comes back after the
                    // lambda has run.
                    Template = TMethodClone::Capture(Method);
                    return;
                }
        });
        // Without a method child the line gets no reply.
        if (!Template)
            return;
        // Counted before the clone is made and, as locals unwind in reverse order, uncounted after
        // it is freed. A clone that fails to build is uncounted in the same way.
        FLiveClones.fetch_add(1);
        struct TCount
        {
            std::atomic<int> &Count;
            ~TCount() { Count.fetch_sub(1); }
        } Count{FLiveClones};
        std::unique_ptr<TMethodClone> Clone = TXTCPServerMethod::CloneTCPMethod(*Template);
        // Registration lets IRClose reach the clone's scripts through StopAll. The entry is
        // declared after Clone, so it goes before the clone it points to.
        const TLiveClones::TEntry Live(FRunningClones, Clone.get());
        auto *Method = Clone->RootAs<TXTCPServerMethod>();
        // Set up before the pointer is published, so that FCloneTCPMethod returns to nullptr even
        // when the logic throws, and does so before the clone is freed.
        struct TSlotClone
        {
            TXTCPServer *Server;
            ~TSlotClone()
            {
                std::lock_guard Guard(Server->FValueLock);
                Server->FCloneTCPMethod = nullptr;
            }
        } Held{this};
        {
            std::lock_guard Guard(FValueLock);
            FCloneTCPMethod = Method;
        }
        // Must precede the run: it stores the text and the peer that the logic reads, and clears
        // the reply, so that only what this run writes is sent.
        Method->SetRequest(Request, Connection);
        Method->RunCloneApiMethod();
        const QString Reply = Method->OutValue();
        // If the logic leaves "OK" and the line end is the two bytes CR LF, four bytes go out. An
        // empty reply sends nothing, not even the line end.
        if (!Reply.isEmpty())
            Connection->Write(Reply.toUtf8() + FLineEnd.Bytes());
    } catch (const EThreadStopping &) {
        // Caught ahead of the general handler so that a thread being ended is not reported as a
        // failed line; the listener's thread has to see it.
        throw;
    } catch (const Exception &E) {
        ReportError(E.Message() + QLatin1Char(':') + IDGetShortInfo());
    }
}

TPelmarkTypes TXTCPServer::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

QString TXTCPServer::IDGetShortInfo()
{
    // Port 502 with a line end text of ABC gives 502: "ABC".
    return QString::number(ServerPort()) + QStringLiteral(": \"") + LineEnd() + QLatin1Char('"');
}

void TXTCPServer::IDDoAfterNew()
{
    SetSize(300, 100);
    SetLineEnd(TTcpLineEnd::DesignDefault());
    // The constructor gives server and method the same gold; a newly placed server turns blue
    // here, which tells the two apart.
    Fill()->SetLinearGradient(0xFFF5F5F5, DodgerBlue, 1, 1, 0, 1, 0, 0);
}

void TXTCPServer::IDResize()
{
    // The current size becomes the maximum: a server of 300 by 100 gets MaxWidth 300 and MaxHeight
    // 100.
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXTCPServer::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXTCPServer::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXTCPServer::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    // Three separate tests rather than a chain, because one alarm may serve as both AlarmError and
    // AlarmInfo and then both references must go.
    if (CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject == ActiveLed())
        SetActiveLed(nullptr);
}

void TXTCPServer::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXTCPServer::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXTCPServer::IRConnect()
{
    if (AutoStart())
        Start();
}

void TXTCPServer::IRClose()
{
    // Lines still buffered or waiting for the slot are not served.
    FTCPServer.Detach();
    {
        // Taking and releasing the lock closes a gap: a line that tested the predicate before
        // Detach but is not yet asleep still holds it. Once the lock has been had here, that line
        // is waiting and the notification below reaches it.
        std::lock_guard Slot(FSlotLock);
    }
    FSlotFree.notify_all();
    // The copies of the method run scripts of their own, which only the server reaches.
    FRunningClones.StopAll();
    // Comes last because it waits for the connection threads, which can end only after the waiting
    // lines are turned away and the running scripts are stopped.
    FTCPServer.Stop(this);
}

void TXTCPServer::AfterPaint()
{
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

// --- method ----------------------------------------------------------------------------------------

TXTCPServerMethod::TXTCPServerMethod(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetContainerLook(this, MethodGold);
    SetFormatTagClassName(QStringLiteral("TXHParam"));
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXTCPServerMethod::~TXTCPServerMethod()
{
    delete FDsignImplObject;
}

void TXTCPServerMethod::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

// Made when the method is first shown: a per-request copy never is.
void TXTCPServerMethod::HeaderMade()
{
    CaptionLabel()->SetVisible(true);
    CaptionLabel()->SetText(Name());
    AddParamButton()->SetVisible(true);
    AddParamButton()->SetHint(QStringLiteral("Add API Parameter"));
    AddParamButton()->OnClick = [this](TControl *) { AddParam(); };
}

QVariant TXTCPServerMethod::Value() const
{
    std::lock_guard Guard(FValueLock);
    return QVariant(FInValue);
}

void TXTCPServerMethod::SetValue(const QVariant &Value)
{
    // Converted before the lock is taken, so that only the assignment happens under it.
    const QString Text = VarToStr(Value);
    std::lock_guard Guard(FValueLock);
    FOutValue = Text;
}

QString TXTCPServerMethod::OutValue() const
{
    std::lock_guard Guard(FValueLock);
    return FOutValue;
}

void TXTCPServerMethod::SetRequest(const QString &Request, const TTcpConnectionPtr &Context)
{
    // Request, reply and connection change under one lock, so a reader never meets the text of one
    // request with the peer of another.
    std::lock_guard Guard(FValueLock);
    FInValue = Request;
    FOutValue.clear();
    FAContext = Context;
}

QVariant TXTCPServerMethod::ReqIP() const
{
    std::lock_guard Guard(FValueLock);
    return QVariant(FAContext ? FAContext->PeerIP() : QString());
}

std::unique_ptr<TMethodClone> TXTCPServerMethod::CloneTCPMethod(const TMethodClone::TTemplate &Template)
{
    auto Clone = std::make_unique<TMethodClone>(Template);
    auto *Method = Clone->RootAs<TXTCPServerMethod>();
    // On this throw the unique_ptr frees the half-made clone, and Serve reports the message.
    if (!Method)
        throw Exception(QStringLiteral("Clone failed."));
    // Has to be set before AllPrepareToRun, which does nothing without it. The pointer does not
    // own; it stays valid when the unique_ptr is returned, since the clone itself does not move.
    Method->FCloneRunner = Clone.get();
    HideMethodCopy(Method);
    Method->AllPrepareToRun();
    return Clone;
}

void TXTCPServerMethod::AllPrepareToRun()
{
    if (FCloneRunner)
        FCloneRunner->Prepare();
}

void TXTCPServerMethod::RunCloneApiMethod()
{
    // On the designed method FCloneRunner is null and the call does nothing.
    if (FCloneRunner)
        FCloneRunner->Run();
}

void TXTCPServerMethod::AddParam()
{
    AddMethodParam(this, AddedParamPlace());
    PostLogMessage(QStringLiteral("ROI"));
}

TXClassTypes TXTCPServerMethod::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctServer, TXClassType::ctTag};
}

TPelmarkTypes TXTCPServerMethod::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
                        TPelmarkType::dtValueOut};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

QString TXTCPServerMethod::IDGetShortInfo()
{
    // A new method shows " dl:100", its initial value; assigning 100 through SetDelay would show
    // 3000, the lower limit.
    return QStringLiteral(" dl:") + QString::number(FDelay);
}

void TXTCPServerMethod::IDDoAfterNew()
{
    SetSize(100, 60);
    // Records where the method was placed as its home, parent and point together, before it can be
    // shown elsewhere.
    SetHomeParent(Parent());
    HomePosition()->SetPoint(Position()->Point());
    Fill()->SetLinearGradient(0xFFF5F5F5, MethodGold, 1, 1, 0, 1, 0, 0);
    SetOpenInScheme(true);
}

void TXTCPServerMethod::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXTCPServerMethod::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXTCPServerMethod::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        KeepMethodHome(this, CurrObject);
}

void TXTCPServerMethod::IRAfterRun()
{
    ReturnMethodHome(this);
}

void TXTCPServerMethod::AfterPaint()
{
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
