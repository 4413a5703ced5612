#pragma once
// TXTextLogger: writes every value it is given as one line of a text file, so that a run can be
// followed from outside. Each value opens, writes and closes the file (nothing is buffered):
// svAppend adds the line, svRewrite leaves only the last one. The file is FilePath followed by
// FileName; a FilePath that begins with "@" lies in the folder of the loaded project.
//
// Failures never reach the writer of Value: they go to AlarmError as Name ":" path " " reason.
// A value is written on the thread that sets it (value links run on the UI thread).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XFixedBase.h"
#include <QTime>
#include <functional>

class TXAlarm;
Q_MOC_INCLUDE("XAlarm.h")

class TXTextLogger : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(XDesign::TXSaveMethodType Method READ Method WRITE SetMethod)
    Q_PROPERTY(bool AddTime READ AddTime WRITE SetAddTime)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
public:
    explicit TXTextLogger(TComponent *AOwner = nullptr);
    ~TXTextLogger() override;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    TXSaveMethodType Method() const { return FMethod; }
    void SetMethod(TXSaveMethodType Value) { FMethod = Value; }
    bool AddTime() const { return FAddTime; }
    void SetAddTime(bool Value) { FAddTime = Value; }
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }
    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const { return FAlarmInfo; }
    void SetAlarmInfo(TXAlarm *Value);
    // Write only: reads give nothing.
    QVariant Value() const { return {}; }
    // Writes one line (run time only; nothing while designing or loading).
    void SetValue(const QVariant &Value);

    // The full name of the log file as the next value would use it.
    QString LogFileName() const;

    // Where the time of day in front of a line comes from (tests fix it); null restores the clock.
    using TClock = std::function<QTime()>;
    static void SetClock(TClock Clock);

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    // "FileName": lets the engineer pick the file, or name one still to be made; the folder goes
    // to FilePath, the name to FileName. True for "FileName" whether or not a file was chosen.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return QString(); }

protected:
    void Paint() override;

private:
    void DoError(const QString &Text);
    void DoInfo(const QString &Text);

    TXAlarm *FAlarmError = nullptr;
    TXAlarm *FAlarmInfo = nullptr;
    bool FAddTime = false;
    bool FIOInfo = false;
    QString FFileName;
    QString FFilePath;
    TXSaveMethodType FMethod = TXSaveMethodType::svAppend;
    TDesignImplClass *FDsignImplObject;
};

