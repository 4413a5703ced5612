/*
 * Polls devices over a text protocol: a background thread repeats Cycle, which sends one queued
 * write or, when there is none, requests one tag and waits for its answer. Incoming text comes in
 * through SetValue on another thread and ends that wait. SetAutoStart starts and stops the whole
 * through SwitchRun. FLZIndex carries the read position from one cycle to the next, and the
 * separator is kept under a lock because the polling thread reads it while a setter may replace
 * it.
 */
#include "XLZClient.h"
#include "Dispatcher.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LzReply.h"
#include "Strings.h"
#include "Variants.h"
#include "XDbComunicator.h"

namespace {

// Blanks and control characters off both ends.
QString TrimSeparator(const QString &Text)
{
    // Begin and End bound a half-open range, so text made of blanks alone ends with Begin equal to
    // End and gives an empty string. For a blank, a semicolon and a line feed, Begin stops at 1
    // and End at 2, which leaves the semicolon.
    qsizetype Begin = 0, End = Text.size();
    while (Begin < End && Text[Begin] <= QLatin1Char(' '))
        ++Begin;
    while (End > Begin && Text[End - 1] <= QLatin1Char(' '))
        --End;
    return Text.mid(Begin, End - Begin);
}

} // namespace

TXLZClient::TXLZClient(TComponent *AOwner) : TXProtocolLZComunicator(AOwner)
{
    CaptionLabel()->SetVisible(true);
    SetFormatTagClassName(QStringLiteral("TXLZTag"));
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

TXLZClient::~TXLZClient()
{
    // The thread runs this object's cycles: it ends before any member goes.
    StopThread();
}

void TXLZClient::SetValue(const QVariant &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    SetInValue(VarToStr(Value));
}

QString TXLZClient::Separator() const
{
    std::lock_guard Guard(FTextLock);
    return FSeparator;
}

void TXLZClient::SetSeparator(const QString &Value)
{
    std::lock_guard Guard(FTextLock);
    FSeparator = Value;
}

QString TXLZClient::Description() const
{
    std::lock_guard Guard(FTextLock);
    return FDescription;
}

void TXLZClient::SetDescription(const QString &Value)
{
    std::lock_guard Guard(FTextLock);
    FDescription = Value;
}

void TXLZClient::SetAutoStart(bool Value)
{
    // The flag is stored first, so AutoStart already tells the new state while the switch runs.
    // IRAfterConnect passes the stored value back in, so an unchanged value must still reach
    // SwitchRun.
    FAutoStart.store(Value);
    SwitchRun(Value);
}

void TXLZClient::Started()
{
    DoInfo(Name() + QStringLiteral(" Is Start"));
    StartThread([this] { return std::make_unique<TComunicationThread>(this); });
    DoState(true);
}

void TXLZClient::Stopped()
{
    DoState(false);
    DoInfo(Name() + QStringLiteral(" Is Stop"));
    StopThread();
}

TXLZTag *TXLZClient::AddNewTag()
{
    auto *Tag = NewContainerChild<TXLZTag>(this);
    Tag->SetRemoteLZName(Tag->Name());
    return Tag;
}

void TXLZClient::IRInitialize()
{
    SetSeparator(TrimSeparator(Separator()));
    TXProtocolLZComunicator::IRInitialize();
}

void TXLZClient::Cycle(const TTerminated &Terminated)
{
    ClearInOut();
    TXPollTag *Tag = nullptr;
    QVariant Value;
    // Writes go before reads. Returning without ReadStep leaves FLZIndex alone, so the read round
    // later resumes at the same tag.
    if (TakeWrite(Tag, Value)) {
        Emit(Tag->RemoteName() + Separator() + VarToStr(Value));
        FOnSendValue.Fire();
        Tag->SetIsWrite(true);
        return;
    }
    ReadStep(Terminated);
}

void TXLZClient::ReadStep(const TTerminated &Terminated)
{
    const QList<TXPollTag *> ReadList = FromDeviceTagArray();
    const int Index = FLZIndex.load();
    if (Index < ReadList.size()) {
        TXPollTag *Tag = ReadList[Index];
        const QString Request = Tag->RemoteName() + Separator();
        Emit(Request);
        FOnSendValue.Fire();
        Tag->StampReadTime();
        Tag->SetIsWrite(false);
        const std::optional<QString> Reply =
            WaitReply(int(TimeOut()), [&Request](const QString &In) { return LzAnswers(Request, In); }, Terminated);
        if (!Reply)
            return; // stopped: the same tag is read first after a restart
        QString Received;
        switch (LzReadReply(Request, *Reply, Received)) {
        case TLzReply::Value:
            // The request is empty only when remote name and separator both are. Every text begins
            // with an empty prefix, so the reply could not be tied to this tag and is not stored.
            if (!Request.isEmpty())
                Tag->SetValueFrom(QVariant(Received));
            break;
        case TLzReply::IncorrectFormat:
            if (!Request.isEmpty())
                DoOutsideError(QStringLiteral("Incorect Format"), Request + QStringLiteral(" Incorect Format."));
            break;
        case TLzReply::NoRespond:
            DoOutsideError(QStringLiteral("No Respond"), Tag->RemoteName() + QStringLiteral(" No Respond "));
            break;
        }
    }
    // With three tags, index 2 gives 2 + 1 = 3 and ends the round, while 0 and 1 just move on. An
    // empty list ends it at once, since 0 + 1 >= 0, and is rebuilt each cycle. A tag without a
    // reply advances the index too, so it does not hold up the others.
    if (FLZIndex.fetch_add(1) + 1 >= ReadList.size()) {
        SetTransactionNo(TransactionNo() + 1);
        FLZIndex.store(0);
        PrepareFromDeviceTags();
    }
}

void TXLZClient::TComunicationThread::Execute()
{
    const TTerminated Stop = [this] { return Terminated(); };
    while (!Terminated()) {
        InterruptibleSleep(FLZagClient->Delay() + 10);
        if (Terminated())
            break;
        try {
            FLZagClient->Cycle(Stop);
        } catch (const EThreadStopping &) {
            break;
        } catch (...) {
            FLZagClient->DoError(FLZagClient->Name() + QLatin1Char('.') + ExceptionText(std::current_exception()));
        }
    }
}

// Without this wake-up a stop would have to sit out the reply time-out of the tag being read.
void TXLZClient::TComunicationThread::TerminatedSet()
{
    FLZagClient->WakeReplyWait();
}
