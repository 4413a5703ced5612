/*
 * Polls a remote JT server from its own thread and carries values both ways. Execute calls Cycle
 * after each pause; Cycle sends one queued write or asks for the tags that are due, then waits
 * until SetValue brings the reply text. Deliver hands a read reply out to the tags that were asked
 * for. Started and Stopped make and end the thread, with SetAutoStart as the switch.
 */
#include "XJTClient.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "GlyphBase.h"
#include "JtMessage.h"
#include "Json.h"
#include "LabelBase.h"
#include "Strings.h"
#include "Variants.h"
#include "XDbComunicator.h"

TXJTClient::TXJTClient(TComponent *AOwner) : TXProtocolJTComunicator(AOwner)
{
    CaptionLabel()->SetVisible(true);
    SetFormatTagClassName(QStringLiteral("TXJTTag"));
    FormatButton()->SetVisible(true);
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    // WhiteSmoke at the top, gold-brown at the bottom.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFCD9E32, 1, 1, 0, 1, 0, 0);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("AutoStart"));
    FDsignImplObject->IRSetIcon(this);
}

TXJTClient::~TXJTClient()
{
    // The thread runs this object's cycles: it ends before any member goes.
    StopThread();
}

void TXJTClient::SetValue(const QVariant &Value)
{
    // This text is what a cycle's WaitReply is waiting for. An empty text does not end that wait,
    // since both steps ask for a non-empty one.
    SetInValue(VarToStr(Value));
}

QString TXJTClient::Description() const
{
    std::lock_guard Guard(FTextLock);
    return FDescription;
}

void TXJTClient::SetDescription(const QString &Value)
{
    std::lock_guard Guard(FTextLock);
    FDescription = Value;
}

void TXJTClient::SetAutoStart(bool Value)
{
    FAutoStart.store(Value);
    SwitchRun(Value);
}

void TXJTClient::Started()
{
    DoInfo(Name() + QStringLiteral(" Is Start"));
    // The start may come from the connect task, so off the UI thread the cursor is reset through a
    // synchronous call.
    if (TDispatcher::IsUIThread())
        SetPlatformCursor(crDefault);
    else
        TDispatcher::Synchronize(this, [] { SetPlatformCursor(crDefault); });
    StartThread([this] { return std::make_unique<TComunicationThread>(this); });
    DoState(true);
}

void TXJTClient::Stopped()
{
    DoState(false);
    StopThread();
    DoInfo(Name() + QStringLiteral(" Is Stop"));
}

TXJTTag *TXJTClient::AddNewTag()
{
    auto *Tag = NewContainerChild<TXJTTag>(this);
    Tag->SetRemoteRTagName(Tag->Name());
    return Tag;
}

void TXJTClient::Cycle(const TTerminated &Terminated)
{
    // The waits accept any non-empty reply, so text left from the previous cycle must be gone
    // before a new request goes out.
    ClearInOut();
    TXPollTag *Tag = nullptr;
    QVariant Value;
    // Writes go first, one per cycle: with three queued, three cycles pass before the next read
    // step.
    if (TakeWrite(Tag, Value))
        WriteStep(Tag, Value, Terminated);
    else
        ReadStep(Terminated);
}

void TXJTClient::WriteStep(TXPollTag *Tag, const QVariant &Value, const TTerminated &Terminated)
{
    Emit(JtSetPairs({{Tag->RemoteName(), VarToStr(Value)}}));
    FOnSendValue.Fire();
    const std::optional<QString> Reply =
        WaitReply(int(TimeOut()), [](const QString &In) { return !In.isEmpty(); }, Terminated);
    if (!Reply)
        return;
    // One pair was sent, so the peer must report one tag set. A peer that does not know the name
    // answers with a count of 0, which ends in the error below, as does the empty text of a
    // timeout.
    const QString Expected = JtWriteReply(1);
    if (*Reply == Expected)
        Tag->SetIsWrite(true);
    else
        DoOutsideError(QStringLiteral("Send Error"),
                       QStringLiteral(" Send Error (") + *Reply + QStringLiteral(")(") + Expected + QLatin1Char(')'));
}

void TXJTClient::ReadStep(const TTerminated &Terminated)
{
    const QList<TXPollTag *> ReadList = FromDeviceTagArray();
    if (!ReadList.isEmpty()) {
        QStringList Names;
        for (TXPollTag *Tag : ReadList) {
            // Stamp and mark are set before the request goes out, so they hold even when no reply
            // comes.
            Tag->StampReadTime();
            Tag->SetIsWrite(false);
            Names.append(Tag->RemoteName());
        }
        Emit(JtReadRequest(Names));
        const std::optional<QString> Reply =
            WaitReply(int(TimeOut()), [](const QString &In) { return !In.isEmpty(); }, Terminated);
        // No value means the thread is stopping: TransactionNo and the read list stay as they are.
        // A timeout gives an empty text instead and is reported below.
        if (!Reply)
            return;
        if (Reply->isEmpty()) {
            DoOutsideError(QStringLiteral("No Respond"), Name() + QStringLiteral(" No Respond."));
        } else {
            try {
                Deliver(*Reply, ReadList);
            } catch (const EThreadStopping &) {
                // A stop must get through to Execute; the handler below would report it as a reply
                // error.
                throw;
            } catch (...) {
                DoOutsideError(QStringLiteral("Reply"), ExceptionText(std::current_exception()));
            }
        }
    }
    SetTransactionNo(TransactionNo() + 1);
    PrepareFromDeviceTags();
}

void TXJTClient::Deliver(const QString &Reply, const QList<TXPollTag *> &ReadList)
{
    TJsonValue Message;
    if (!JtParse(Reply, Message)) {
        DoOutsideError(QStringLiteral("Parse Error"), Reply + QStringLiteral("  Parse Error"));
        return;
    }
    if (Message.Count() == 0)
        return;
    if (Message.NameAt(0) != QLatin1String("SET")) {
        DoOutsideError(QStringLiteral("No Support Command"), Message.NameAt(0) + QStringLiteral(" No Support Command"));
        return;
    }
    const TJsonValue &Pairs = Message.At(0);
    // A number here, as in a write confirmation {"SET":1} that arrives late, is dropped without a
    // report.
    if (!Pairs.IsObject())
        return;
    for (qsizetype I = 0; I < Pairs.Count(); ++I) {
        const QString &Name = Pairs.NameAt(I);
        for (TXPollTag *Tag : ReadList)
            if (Tag->RemoteName() == Name) {
                Tag->SetValueFrom(QVariant(Pairs.At(I).ValueText()));
                break;
            }
    }
}

void TXJTClient::TComunicationThread::Execute()
{
    const TTerminated Stop = [this] { return Terminated(); };
    while (!Terminated()) {
        // The added 10 ms keep the loop from spinning when Delay is 0. A stop can arrive during
        // the pause, hence the second test before a cycle begins.
        InterruptibleSleep(FJTagClient->Delay() + 10);
        if (Terminated())
            break;
        try {
            FJTagClient->Cycle(Stop);
        } catch (const EThreadStopping &) {
            break;
        } catch (...) {
            FJTagClient->DoError(ExceptionText(std::current_exception()));
        }
    }
}

void TXJTClient::TComunicationThread::TerminatedSet()
{
    // Without this a stop would have to sit out the rest of TimeOut when a cycle is waiting for
    // its reply.
    FJTagClient->WakeReplyWait();
}
