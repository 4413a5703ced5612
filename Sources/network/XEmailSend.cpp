/*
 * Mails each value written to the object as the body of a message of its own. SetValue starts Send
 * as a task on the default thread pool; Send copies the settings, talks to the mail server and
 * reports the outcome to the info or the error alarm. FLock guards the settings, both alarm
 * references and the task list, and is not held during the mail transfer or a wait. Nothing here
 * keeps the order of the tasks. StopSends raises FStopping, which a running send sees through
 * Mail.Cancelled, and waits for the tasks it took from the list.
 */
#include "XEmailSend.h"
#include "StopWaits.h"
#include "Credential.h"
#include "CurlMail.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "Variants.h"
#include "XAlarm.h"

#include <algorithm>

TXEmailSend::TXEmailSend(TComponent *AOwner)
    : TXFixedBase(AOwner), FDsignImplObject(std::make_unique<TDesignImplClass>(this)),
      FSmtpPassword(ProtectCredential(QStringLiteral("*")))
{
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXEmailSend::~TXEmailSend()
{
    // The tasks capture this, so they must have ended before the members go; false makes the
    // destructor wait here.
    StopSends(false);
}

// Makes a locked getter and setter for a text that the sending threads read while another thread
// may set it.
#define XS_TEXT_PROPERTY(Getter, Setter, Field)                                                                        \
    QString TXEmailSend::Getter() const                                                                                \
    {                                                                                                                  \
        std::lock_guard Guard(FLock);                                                                                  \
        return Field;                                                                                                  \
    }                                                                                                                  \
    void TXEmailSend::Setter(const QString &Value)                                                                     \
    {                                                                                                                  \
        std::lock_guard Guard(FLock);                                                                                  \
        Field = Value;                                                                                                 \
    }
XS_TEXT_PROPERTY(SmtpHost, SetSmtpHost, FSmtpHost)
XS_TEXT_PROPERTY(SmtpUsername, SetSmtpUsername, FSmtpUsername)
XS_TEXT_PROPERTY(Emails, SetEmails, FEmails)
#undef XS_TEXT_PROPERTY

QString TXEmailSend::SmtpPassword() const
{
    // Gives the protected form, not the plain password; Send alone turns it back.
    std::lock_guard Guard(FLock);
    return FSmtpPassword;
}

void TXEmailSend::SetSmtpPassword(const QString &Value)
{
    const QString Protected = ProtectCredential(Value);
    std::lock_guard Guard(FLock);
    FSmtpPassword = Protected;
}

TXAlarm *TXEmailSend::AlarmError() const
{
    std::lock_guard Guard(FLock);
    return FAlarmError;
}

void TXEmailSend::SetAlarmError(TXAlarm *Value)
{
    {
        std::lock_guard Guard(FLock);
        FAlarmError = Value;
    }
    // Called after the lock is released, so no code of the alarm runs under FLock.
    if (Value)
        Value->FreeNotification(this);
}

TXAlarm *TXEmailSend::AlarmInfo() const
{
    std::lock_guard Guard(FLock);
    return FAlarmInfo;
}

void TXEmailSend::SetAlarmInfo(TXAlarm *Value)
{
    {
        std::lock_guard Guard(FLock);
        FAlarmInfo = Value;
    }
    if (Value)
        Value->FreeNotification(this);
}

void TXEmailSend::SetValue(const QVariant &Value)
{
    // Converted on the caller's thread, so the task carries a text of its own and does not touch
    // the caller's QVariant.
    const QString Body = VarToStr(Value);
    if (IsDesigning() || IsLoading())
        return;
    std::lock_guard Guard(FLock);
    // Drops finished tasks at each new value; otherwise the list would grow by one entry for every
    // mail.
    std::erase_if(FTasks, [](const TTask &T) { return T.Finished(); });
    // Started and listed under one lock, so StopSends cannot take the list between the two and
    // miss a running task.
    FTasks.push_back(TThreadPool::Default().Run([this, Body] { Send(Body); }));
}

void TXEmailSend::Send(const QString &Body)
{
    TMailSend Mail;
    QString Emails;
    {
        std::lock_guard Guard(FLock);
        // Copied in one go, so settings changed during the transfer take effect with the next
        // mail.
        Mail.Host = FSmtpHost;
        Mail.UserName = FSmtpUsername;
        Mail.Password = UnprotectCredential(FSmtpPassword);
        Emails = FEmails;
    }
    Mail.Port = SmtpPort();
    Mail.Body = Body;
    Mail.Cancelled = [this] { return FStopping.load(); };
    try {
        // Inside the try, so an exception from splitting the recipients is reported like a failed
        // transfer.
        Mail.Recipients = SplitMailRecipients(Emails);
        CurlSendMail(Mail);
        DoInfo(Name() + QStringLiteral(" Send :") + Emails);
    } catch (const Exception &E) {
        SendFailed(Name() + E.Message());
    } catch (const std::exception &E) {
        SendFailed(Name() + QString::fromUtf8(E.what()));
    }
}

void TXEmailSend::SendFailed(const QString &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    // All failures go under the one kind "send"; DoError runs when the reporter calls back with a
    // line, which need not be Value itself.
    FOutsideErrors.Report(QStringLiteral("send"), Value, [this](const QString &Line) { DoError(Line); });
}

void TXEmailSend::DoError(const QString &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    if (TXAlarm *Alarm = AlarmError())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXEmailSend::DoInfo(const QString &Value)
{
    // For an object named Mail1 the text of a sent mail begins "Mail1:Mail1 Send :", as Send has
    // already put the name in front.
    if (TXAlarm *Alarm = AlarmInfo())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXEmailSend::StopSends(bool Gather)
{
    // Raised before the wait, so that running sends can give up early instead of being waited for
    // to their normal end.
    FStopping.store(true);
    std::vector<TTask> Tasks;
    {
        std::lock_guard Guard(FLock);
        // Taken out of the list so that the wait needs no lock: Send locks FLock for its settings
        // and alarms, and waiting under it would block both.
        Tasks.swap(FTasks);
    }
    // A send reports its own failures; a refused call at shutdown ends it.
    TStopWait Wait{[Tasks] {
                       // True at once for an empty list, so a stop with nothing sent does not
                       // wait.
                       return std::all_of(Tasks.begin(), Tasks.end(), [](const TTask &T) { return T.Finished(); });
                   },
                   {},
                   [this] { FStopping.store(false); }};
    // Gather leaves the wait to the close phase, as IRClose wants it; otherwise this call itself
    // waits.
    if (Gather)
        AwaitStop(this, std::move(Wait));
    else
        WaitForStop(this, std::move(Wait));
}

bool TXEmailSend::WaitIdle(std::chrono::milliseconds Timeout)
{
    std::vector<TTask> Tasks;
    {
        std::lock_guard Guard(FLock);
        // Copied, not taken: the tasks stay listed, so a StopSends after a time-out still waits
        // for them.
        Tasks = FTasks;
    }
    // One deadline for all tasks together: with a Timeout of 1000 ms and a first task that takes
    // 700, the second gets 300.
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    for (const TTask &Task : Tasks) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
        // A deadline already passed gives 0 instead of a negative time.
        if (!Task.Wait(std::max(Left, std::chrono::milliseconds(0))))
            return false;
    }
    return true;
}

void TXEmailSend::IRClose()
{
    StopSends(true);
}

void TXEmailSend::IDDoAfterNew()
{
    SetSize(20, 20);
    SetHitTest(true);
}

void TXEmailSend::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
}

void TXEmailSend::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject) {
        // Cleared before the alarm is deleted, or a later report would use a dangling pointer. One
        // alarm may fill both roles, so both are tested.
        if (CurrObject == AlarmError())
            SetAlarmError(nullptr);
        if (CurrObject == AlarmInfo())
            SetAlarmInfo(nullptr);
    }
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXEmailSend::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // Keeps an alarm already chosen; an object of another type casts to null and leaves the
    // reference empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXEmailSend::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXEmailSend::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
