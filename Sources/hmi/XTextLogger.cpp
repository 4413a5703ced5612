/*
 * Turns each value into a line of text and writes it to a file opened for that one call. SetValue
 * takes the path from LogFileName, puts the time in front if asked, and opens the file to append
 * or to truncate. Failures go through DoError and, with IOInfo set, successes through DoInfo, each
 * to its own linked alarm. The alarms are not owned: IDDoNotification clears a link when its alarm
 * is about to be deleted.
 */
#include "XTextLogger.h"
#include "AtomicFile.h"
#include "DateUtils.h"
#include "DesignerServices.h"
#include "DrawingHelpers.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XAlarm.h"
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include "ReferenceTree.h"

namespace {

std::mutex g_lock;
TXTextLogger::TClock g_clock;

QTime LoggerClockNow()
{
    // The clock function runs with the lock held, so it must not call SetClock.
    std::lock_guard guard(g_lock);
    return g_clock ? g_clock() : QTime::currentTime();
}

} // namespace

void TXTextLogger::SetClock(TClock Clock)
{
    std::lock_guard guard(g_lock);
    g_clock = std::move(Clock);
}

TXTextLogger::TXTextLogger(TComponent *AOwner)
    : TXFixedBase(AOwner), FFileName(QStringLiteral("TextLogger.txt")), FFilePath(QStringLiteral("@")),
      FDsignImplObject(new TDesignImplClass(this))
{
    SetHitTest(true);
    SetEnabled(true);
    FDsignImplObject->DeferIcon(this);
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("FileName"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXTextLogger::~TXTextLogger()
{
    delete FDsignImplObject;
}

void TXTextLogger::SetAlarmError(TXAlarm *Value)
{
    FAlarmError = Value;
    // Asks the alarm to announce its deletion, which IDDoNotification needs to clear the pointer.
    // A replaced alarm is not unregistered; its later notice matches no link and changes nothing.
    if (Value)
        Value->FreeNotification(this);
}

void TXTextLogger::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo = Value;
    if (Value)
        Value->FreeNotification(this);
}

QString TXTextLogger::LogFileName() const
{
    // Only the folder is trimmed; blanks around FileName stay part of the name. The path is worked
    // out anew at each call, so a changed property takes effect with the next value.
    return ExpandProjectPath(AddTrailingBackslash(FFilePath.trimmed()) + FFileName);
}

void TXTextLogger::SetValue(const QVariant &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    const QString path = LogFileName();
    QString line = VarToStr(Value);
    // 30 December 1899 is day zero of the date-time number, so only the time of day remains: 06:00
    // becomes 0.25. With a format of hh:mm:ss, the value 42 gives a line like "14:05:09:42".
    if (FAddTime)
        line = FormatDateTime(FormatSettings().LongTimeFormat, DateTimeFromQDateTime(QDateTime(QDate(1899, 12, 30), LoggerClockNow()))) +
               QLatin1Char(':') + line;

    QFile file(path);
    // Truncate empties the file at opening, so with svRewrite the previous line is gone even if
    // the write then fails.
    const QIODevice::OpenMode mode = FMethod == TXSaveMethodType::svRewrite
                                         ? QIODevice::WriteOnly | QIODevice::Truncate
                                         : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode | QIODevice::Text)) {
        DoError(path + QLatin1Char(' ') + file.errorString());
        return;
    }
    // An empty reason means success. On the early return the QFile destructor closes the file.
    if (const QString reason = WriteThrough(file, (line + QLatin1Char('\n')).toUtf8(), false); !reason.isEmpty()) {
        DoError(path + QLatin1Char(' ') + reason);
        return;
    }
    file.close();
    if (FIOInfo)
        DoInfo(path + QStringLiteral(" <- ") + line);
}

void TXTextLogger::DoError(const QString &Text)
{
    if (IsDesigning() || IsLoading())
        return;
    // Without a linked alarm the failure is dropped silently.
    if (TXAlarm *alarm = FAlarmError)
        alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

void TXTextLogger::DoInfo(const QString &Text)
{
    if (TXAlarm *alarm = FAlarmInfo)
        alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

TPelmarkTypes TXTextLogger::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
}

bool TXTextLogger::IDClickPropertyButton(const QString &Value)
{
    // False tells the caller that the property is not handled here; the comparison ignores case.
    if (Value.compare(QStringLiteral("FileName"), Qt::CaseInsensitive) != 0)
        return false;
    TDesignerServices *services = DesignerServices();
    if (!services)
        return true;
    TFileDialogRequest request;
    request.Filter = QStringLiteral(" Files (*.txt)|*.txt|All files (*.*)|*.*");
    request.FileName = LogFileName();
    // The file is made at the first value: a name not there yet is the usual choice.
    request.MayNotExist = true;
    const std::optional<QString> chosen = services->OpenFile(request);
    // A cancelled dialog leaves both properties unchanged.
    if (chosen && !chosen->isEmpty()) {
        // A full name in FileName would be put behind FilePath again when the file is opened; a
        // folder in the project stays written relative to it.
        const QFileInfo info(*chosen);
        FFilePath = ProjectRelativeFolder(info.absolutePath(), FFilePath);
        FFileName = info.fileName();
    }
    return true;
}

void TXTextLogger::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // The two links are tested separately, because one alarm may serve as both.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject) {
        if (CurrObject == FAlarmError)
            FAlarmError = nullptr;
        if (CurrObject == FAlarmInfo)
            FAlarmInfo = nullptr;
    }
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXTextLogger::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), FAlarmInfo, this, Value);
}

void TXTextLogger::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // Fills an empty link only, so an alarm chosen by the engineer is kept. An object of another
    // type casts to nullptr and leaves the link empty.
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXTextLogger::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo)
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXTextLogger::IRAfterRun()
{
    SetVisible(false);
    DoInfo(ExpandProjectPath(FFileName));
}

void TXTextLogger::Paint()
{
    TXFixedBase::Paint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
