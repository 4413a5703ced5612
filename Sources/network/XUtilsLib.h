#pragma once
// TXUtilsLib: the scheme's library of small operations for scripts (and event commands): texts,
// numbers, bits, BCD, dates and times, files, the system shell and the network. Hidden while a
// project runs; scripts call the operations through the object's name.
//
// Every argument and result is a variant. Texts are the variants' texts (Null and unassigned give
// ""), integers their integer conversions; a conversion that fails raises EConvertError into the
// calling script. The operations run on the calling thread; OldFilesDelete works on a pool task.
//
// Files: FileDelete and OldFilesDelete delete what the script names (paths beginning with "@" lie
// in the project folder) and never report a failure; OldFilesDelete's mask is a bare name mask
// ("*.log"), matched in the one folder, by creation time (the modification time where the file
// system keeps no birth time). ShowFile and ShowBrowser hand the file or address to the desktop
// (ShellOpen, ShellOpenFile).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XFixedBase.h"
#include "DateUtils.h"

#include <QVariant>
#include <functional>

class TXUtilsLib : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXUtilsLib(TComponent *AOwner = nullptr);
    ~TXUtilsLib() override;

    // Time, locale, random values and sound
    Q_INVOKABLE void Beep();
    Q_INVOKABLE QVariant NotValue(const QVariant &Value);
    Q_INVOKABLE QVariant RndValue(const QVariant &MaxValue);
    Q_INVOKABLE QVariant RndText(const QVariant &Count);
    Q_INVOKABLE QVariant DateV();
    Q_INVOKABLE QVariant MonthV();
    Q_INVOKABLE QVariant YearV();
    Q_INVOKABLE QVariant TimeV();
    Q_INVOKABLE QVariant HourV();
    Q_INVOKABLE QVariant MinuteV();
    Q_INVOKABLE QVariant SecondV();
    Q_INVOKABLE QVariant TimeSeparator();
    Q_INVOKABLE QVariant DateSeparator();
    Q_INVOKABLE QVariant DecimalSeparator();
    // Waits more than Value ms; on the UI thread it serves the dispatcher's synchronous calls
    // meanwhile (no nested event loop). StopRequested, when given, ends the wait early.
    Q_INVOKABLE void DelayMs(const QVariant &Value);
    void DelayMs(const QVariant &Value, const std::function<bool()> &StopRequested);

    // Texts
    Q_INVOKABLE QVariant SCopy(const QVariant &Value, const QVariant &Position, const QVariant &Count);
    Q_INVOKABLE QVariant SLength(const QVariant &Value);
    Q_INVOKABLE QVariant STrim(const QVariant &Value);
    Q_INVOKABLE QVariant SStartWith(const QVariant &Value, const QVariant &SubValue);
    Q_INVOKABLE QVariant SEndWith(const QVariant &Value, const QVariant &SubValue);
    Q_INVOKABLE QVariant SCode(const QVariant &Value);
    Q_INVOKABLE QVariant SDecode(const QVariant &Value);
    Q_INVOKABLE QVariant SJustText(const QVariant &Value);
    Q_INVOKABLE QVariant SJustNumber(const QVariant &Value);
    Q_INVOKABLE QVariant SToValue(const QVariant &Value);
    Q_INVOKABLE QVariant SReplace(const QVariant &Value, const QVariant &FromValue, const QVariant &ToValue);
    Q_INVOKABLE QVariant SGetWordNo(const QVariant &Value, const QVariant &Separator, const QVariant &WordNo);
    Q_INVOKABLE QVariant SDuplicate(const QVariant &Value, const QVariant &Count);
    Q_INVOKABLE QVariant SFormat(const QVariant &Value, const QVariant &Digits, const QVariant &Separator,
                                 const QVariant &Decimal);
    Q_INVOKABLE QVariant SBetwen(const QVariant &Value, const QVariant &BeginS, const QVariant &EndS);

    // Numbers and bits
    Q_INVOKABLE QVariant ValueToHex(const QVariant &Value, const QVariant &Count);
    Q_INVOKABLE QVariant ValueToStr(const QVariant &Value);
    Q_INVOKABLE QVariant ValueToBin(const QVariant &Value, const QVariant &Size);
    Q_INVOKABLE QVariant GetValueBit(const QVariant &Value, const QVariant &BitNo);
    Q_INVOKABLE QVariant SetValueBit(const QVariant &Value, const QVariant &BitNo, const QVariant &Bit);
    Q_INVOKABLE QVariant ValueRound(const QVariant &Value, const QVariant &Decimal);
    Q_INVOKABLE QVariant HexToValue(const QVariant &Value);
    Q_INVOKABLE QVariant ValueSwapWord(const QVariant &Value);
    Q_INVOKABLE QVariant ValueSwapDWord(const QVariant &Value);
    Q_INVOKABLE QVariant ValueToBCD(const QVariant &Value);
    Q_INVOKABLE QVariant ValueToBcdBin(const QVariant &Value, const QVariant &Separator);
    Q_INVOKABLE QVariant BCDToValue(const QVariant &Value);
    Q_INVOKABLE QVariant RangeLoopValue(const QVariant &Value, const QVariant &Min, const QVariant &Max);
    Q_INVOKABLE QVariant RangeSetValue(const QVariant &Value, const QVariant &Min, const QVariant &Max);

    // Files, paths, shell and network
    Q_INVOKABLE void ShowBrowser(const QVariant &Url);
    Q_INVOKABLE void ShowFile(const QVariant &FileName);
    Q_INVOKABLE QVariant GetScadaPath();
    Q_INVOKABLE QVariant GetProjectPath();
    Q_INVOKABLE void OldFilesDelete(const QVariant &Path, const QVariant &FileMask, const QVariant &Days);
    Q_INVOKABLE void FileDelete(const QVariant &Path, const QVariant &FileName);
    Q_INVOKABLE QVariant GetLocalIPs(const QVariant &Separator);
    Q_INVOKABLE QVariant GetHostName();
    Q_INVOKABLE QVariant HostNameToIp(const QVariant &HostName);

    // The clock OldFilesDelete measures file ages with (tests set their own); nullptr: Now.
    static void SetClock(std::function<TDateTime()> Clock);

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctBinding}; }
    TPelmarkTypes IDGetDesignType() override;
    void IRAfterRun() override;

private:
    TDesignImplClass *FDsignImplObject = nullptr;
};

// The files OldFilesDelete removes: those of Folder matching the bare name mask whose creation
// time is before Limit. Runs on the caller's thread; failures are skipped.
void DeleteOldFiles(const QString &Folder, const QString &FileMask, TDateTime Limit);
