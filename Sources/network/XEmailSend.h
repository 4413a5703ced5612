#pragma once
// TXEmailSend: sends an e-mail each time a value is written: the value's text is the body, the
// sender is SmtpUsername, the recipients are Emails (separated by ","), the subject is empty.
// Each write starts its own send on a pool task, which reads the SMTP settings when it runs;
// sends may finish in any order. Writes while designing or loading send nothing.
//
// Reports: success "<Name>:<Name> Send :<Emails>" on AlarmInfo; a failure "<Name>:<Name>" and
// the message directly after it on AlarmError (never while designing or loading). A password
// never appears in a report. SmtpPassword reads back, and is written, in the protected
// credential form (Credential.h); a plain value of an older file loads.
//
// TLS and log-in: see CurlMail.h. Closing the run or freeing the object ends the sends under way
// and waits for them (serving the UI thread's synchronous calls) within the close bound; in a close
// phase that wait is the phase's, with every other worker of the scheme (StopWaits.h).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ReportGate.h"
#include "ThreadPool.h"
#include "XFixedBase.h"

#include "GuardedPtr.h"
#include <QVariant>
#include <atomic>
#include <mutex>
#include <vector>

class TXAlarm;
Q_MOC_INCLUDE("XAlarm.h")

class TXEmailSend : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString SmtpHost READ SmtpHost WRITE SetSmtpHost)
    Q_PROPERTY(int SmtpPort READ SmtpPort WRITE SetSmtpPort)
    Q_PROPERTY(QString SmtpUsername READ SmtpUsername WRITE SetSmtpUsername)
    Q_PROPERTY(QString SmtpPassword READ SmtpPassword WRITE SetSmtpPassword)
    Q_PROPERTY(QString Emails READ Emails WRITE SetEmails)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXEmailSend(TComponent *AOwner = nullptr);
    ~TXEmailSend() override;

    QString SmtpHost() const;
    void SetSmtpHost(const QString &Value);
    int SmtpPort() const { return FSmtpPort.load(); }
    void SetSmtpPort(int Value) { FSmtpPort.store(Value); }
    QString SmtpUsername() const;
    void SetSmtpUsername(const QString &Value);
    // The protected form; the setter takes a plain value too.
    QString SmtpPassword() const;
    void SetSmtpPassword(const QString &Value);
    QString Emails() const;
    void SetEmails(const QString &Value);
    // Write-only: reads as the empty text.
    QVariant Value() const { return QVariant(QString()); }
    void SetValue(const QVariant &Value);
    TXAlarm *AlarmError() const;
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const;
    void SetAlarmInfo(TXAlarm *Value);

    // Waits until no send is under way (serving the UI thread's calls); false after Timeout.
    bool WaitIdle(std::chrono::milliseconds Timeout);

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override
    {
        return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
    }
    void IDDoAfterNew() override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override { SetVisible(false); }
    void IRClose() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    void Send(const QString &Body);
    void DoError(const QString &Value);
    void DoInfo(const QString &Value);
    void SendFailed(const QString &Value);
    // Ends the sends; the wait for them is the close phase's when Gather (StopWaits.h), else it
    // waits now, within the close bound.
    void StopSends(bool Gather);


    std::unique_ptr<TDesignImplClass> FDsignImplObject;
    mutable std::mutex FLock; // the texts, the alarms and the tasks
    QString FSmtpHost = QStringLiteral("smtp.example.com");
    std::atomic<int> FSmtpPort{587};
    QString FSmtpUsername = QStringLiteral("user@example.com");
    QString FSmtpPassword;
    QString FEmails = QStringLiteral("first@example.com,second@example.com");
    TGuardedPtr<TXAlarm> FAlarmError;
    TGuardedPtr<TXAlarm> FAlarmInfo;
    std::vector<TTask> FTasks;
    std::atomic<bool> FStopping{false};
    // A failed send is caused from outside (the server, the network): its line follows the rate
    // rule of TReportGate. Last, so that it goes first.
    TReportGateSlot FOutsideErrors;
};
