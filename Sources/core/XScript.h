#pragma once
// TXScript: a program held in the project and run on request (event commands, logic blocks,
// servers, other scripts). The program is compiled at run start; it sees the script itself and
// the objects its child object references point to as global variables under their names.
// A tag container: its tags are the object references, and it reports through the container's
// outlets (compile and file errors to AlarmError, loads to AlarmInfo).
//
// Threads: Run executes on the calling thread. One script runs one program at a time: a second
// caller waits until the first run ends (the UI thread serves synchronous calls meanwhile, since
// the run it waits for may be waiting for it). Stop may be called from any thread. Preparation
// (IRAfterRun) runs on the UI thread and waits for a run still going.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XBaseTagContiner.h"
#include <QVariant>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TPosition;
class TScriptEngine;
class TXObjectRef;
Q_MOC_INCLUDE("Position.h")

// The container base of the script object.
using TXScriptBase = TXBaseTagContiner;

class TXScript : public TXScriptBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QString ScriptCode READ ScriptCode WRITE SetScriptCode)
    Q_PROPERTY(XDesign::TXScriptLanguage ScriptLanguage READ ScriptLanguage WRITE SetScriptLanguage)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(bool AutoRefOjectRename READ AutoRefOjectRename WRITE SetAutoRefOjectRename)
    Q_PROPERTY(QVariant Result READ Result WRITE SetResult)
    Q_PROPERTY(QVariant Param1 READ Param1 WRITE SetParam1)
    Q_PROPERTY(QVariant Param2 READ Param2 WRITE SetParam2)
    Q_PROPERTY(QVariant Param3 READ Param3 WRITE SetParam3)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *position READ Position WRITE SetPosition)
public:
    // "Begin" CR CR "End.": what a new script holds.
    static const QString DefaultCode;

    explicit TXScript(TComponent *AOwner = nullptr);
    ~TXScript() override;

    QString ScriptCode() const { return FScriptCode; }
    void SetScriptCode(const QString &Value);
    TXScriptLanguage ScriptLanguage() const { return FScriptLanguage; }
    void SetScriptLanguage(TXScriptLanguage Value) { FScriptLanguage = Value; }
    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }
    bool AutoRefOjectRename() const { return FAutoRefOjectRename; }
    void SetAutoRefOjectRename(bool Value) { FAutoRefOjectRename = Value; }
    QVariant Result() const { return FResult; }
    void SetResult(const QVariant &Value) { FResult = Value; }
    QVariant Param1() const { return FParam1; }
    void SetParam1(const QVariant &Value) { FParam1 = Value; }
    QVariant Param2() const { return FParam2; }
    void SetParam2(const QVariant &Value) { FParam2 = Value; }
    QVariant Param3() const { return FParam3; }
    void SetParam3(const QVariant &Value) { FParam3 = Value; }

    // Executes the program compiled at the last preparation; nothing when that failed or there
    // was none. Errors of the program reach the caller. A script that starts itself, directly or
    // through other scripts, raises instead of waiting for itself.
    Q_INVOKABLE void Run();
    Q_INVOKABLE void Stop();
    // Reads the engine's program text from FilePath/FileName; does not compile.
    Q_INVOKABLE void Load();
    // The reference object's property (enumerations and sets as their text); unassigned without
    // a reference object. Raises EPropertyError for a name the object does not have.
    Q_INVOKABLE QVariant GetRefProp(const QVariant &PropertyName);
    Q_INVOKABLE void SetRefProp(const QVariant &PropertyName, const QVariant &Value);
    // The name of the command object that started the script; empty when none.
    Q_INVOKABLE QString GetComName();

    // The caption follows the name.
    void SetName(const QString &NewName) override;

    // Adds an object reference to the script (the header's add button): owned by the scheme,
    // named like any new object, placed near the top left. Designer only; UI thread.
    TXObjectRef *AddReference();

    // Clears and compiles the engine with the script and its referenced objects; reports a
    // compile error. Run start calls it (IRAfterRun).
    void Prepare();
    bool CompileError() const { return FCompileError; }
    QString FullFileName() const { return FFullFileName; }
    TScriptEngine *Engine() const { return FScript; }
    // The objects the child references point to, in child order (the program's globals).
    QList<QObject *> ReferencedObjects() const;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    // "FileName": the file-open dialog for scripts (an existing file; its folder goes to
    // FilePath; "FilePath" itself is left to the designer's folder dialog); "ScriptCode": the text editor
    // ("Script  Editor") with the language's colouring and the buttons that insert a picked method
    // call or property at the caret.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override;
    // Stops a run in progress on another thread and leaves the wait for it to the close phase;
    // a run on the closing thread (the script that closes its scheme) goes on.
    void IRClose() override;
    // Stops a run in progress and refuses new runs until the next preparation, without waiting
    // (any thread): for a copy of a script that its owner stops as a whole.
    void Halt();

protected:
    void HeaderMade() override;

private:
    bool EditScriptCode();
    // What a run uses, shared with the runs: a run that outlives its script object (one that a
    // close gave up on) keeps its engine and lock.
    struct TRunState
    {
        std::mutex Lock; // one run or preparation at a time
        std::unique_ptr<TScriptEngine> Engine;
        std::atomic<int> Runs{0};              // calls of Run under way, waiting ones included
        std::atomic<std::thread::id> Thread{}; // the thread of the run holding Lock
        std::atomic<bool> Closing{false};      // a close waits for the runs: no new one starts
    };
    // Holds the script's run lock for a run or a preparation.
    class TRunGuard
    {
    public:
        explicit TRunGuard(TRunState &State);
        ~TRunGuard();

    private:
        std::unique_lock<std::mutex> FLock;
    };

    TDesignImplClass *FDsignImplObject;
    std::shared_ptr<TRunState> FRun;
    TScriptEngine *FScript; // FRun's engine
    QString FScriptCode;
    TXScriptLanguage FScriptLanguage = TXScriptLanguage::slPascal;
    QString FFilePath;
    QString FFileName;
    bool FIOInfo = true;
    bool FAutoRefOjectRename = true;
    QVariant FResult;
    QVariant FParam1;
    QVariant FParam2;
    QVariant FParam3;
    // Written by the preparation on the UI thread, read by runs on any thread.
    std::atomic<bool> FCompileError{false};
    std::atomic<bool> FPrepared{false};
    QString FFullFileName;
};

// The engine syntax name of a script language ("PascalScript", "C++Script", "BasicScript",
// "JScript").
QString ScriptSyntaxName(TXScriptLanguage Language);
