#pragma once
// TXScheme: the root object of a project. It owns every object of the project, is the surface
// the visual objects sit on, holds the project's settings and drives a run:
// - the prepare phase (UI thread): alarms handed to the objects, IRInitialize, IRAfterRun;
// - the connect phase (a pool worker): IRConnect, OnConnect, IRAfterConnect, OnStart; a close
//   that begins meanwhile ends it at the next object;
// - the close phase: the observer stops, OnClose, IRClose of every object (each asks its workers
//   to stop), then one wait for all of them within CloseBound (StopWaits.h). Safe to repeat.
// Progress goes to AlarmInfo as "<name>:<1> Prepare." and so on.
//
// An object whose run-phase call raises does not stop the others: its error goes to AlarmError as
// "Name:message" and the phase goes on.
#include "Brush.h"
#include "Control.h"
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XAlarm.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include "StopWaits.h"
#include <QVariant>
#include <atomic>
#include <thread>

class TTimer;
class TPosition;

class TXScheme : public TControl, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLangEvent OnStart READ OnStart WRITE SetOnStart STORED false)
    Q_PROPERTY(TXLangEvent OnClose READ OnClose WRITE SetOnClose STORED false)
    Q_PROPERTY(TXLangEvent OnConnect READ OnConnect WRITE SetOnConnect STORED false)
    Q_PROPERTY(TXLangEvent OnF1 READ OnF1 WRITE SetOnF1 STORED false)
    Q_PROPERTY(TXLangEvent OnF2 READ OnF2 WRITE SetOnF2 STORED false)
    Q_PROPERTY(TXLangEvent OnF3 READ OnF3 WRITE SetOnF3 STORED false)
    Q_PROPERTY(TXLangEvent OnF4 READ OnF4 WRITE SetOnF4 STORED false)
    Q_PROPERTY(TXLangEvent OnF5 READ OnF5 WRITE SetOnF5 STORED false)
    Q_PROPERTY(int ObserverTime READ ObserverTime WRITE SetObserverTime)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double GridFrequency READ GridFrequency WRITE SetGridFrequency)
    Q_PROPERTY(bool ParentBounds READ ParentBounds WRITE SetParentBounds STORED false)
    Q_PROPERTY(bool SnapToGrid READ SnapToGrid WRITE SetSnapToGrid)
    Q_PROPERTY(bool ShowGrid READ ShowGrid WRITE SetShowGrid)
    Q_PROPERTY(double GridMarks READ GridMarks WRITE SetGridMarks)
    Q_PROPERTY(double MarginHorizontal READ MarginHorizontal WRITE SetMarginHorizontal)
    Q_PROPERTY(double MarginVertical READ MarginVertical WRITE SetMarginVertical)
    Q_PROPERTY(bool RunScrollBar READ RunScrollBar WRITE SetRunScrollBar)
    Q_PROPERTY(bool RunWinFixed READ RunWinFixed WRITE SetRunWinFixed)
    Q_PROPERTY(TPosition *RunWinPosition READ RunWinPosition WRITE SetRunWinPosition)
    Q_PROPERTY(bool RunTestIDEVisible READ RunTestIDEVisible WRITE SetRunTestIDEVisible)
    Q_PROPERTY(QString VersionInfo READ VersionInfo WRITE SetVersionInfo)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(QString Script READ Script WRITE SetScript)
    Q_PROPERTY(QVariant Result READ Result WRITE SetResult)
    Q_PROPERTY(QVariant Param1 READ Param1 WRITE SetParam1)
    Q_PROPERTY(QVariant Param2 READ Param2 WRITE SetParam2)
    Q_PROPERTY(QVariant Param3 READ Param3 WRITE SetParam3)
    Q_PROPERTY(bool RungSimple READ RungSimple WRITE SetRungSimple)
    Q_PROPERTY(qlonglong Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString StyleName READ StyleName WRITE SetStyleName)
    Q_PROPERTY(TTouchManager *Touch READ Touch WRITE SetTouch)
    Q_PROPERTY(TXLangEvent OnGesture READ OnGesture WRITE SetOnGesture STORED false)
    Q_PROPERTY(TXLangEvent OnTap READ OnTap WRITE SetOnTap STORED false)
public:
    static constexpr const char *SavedVersion = "V8.15.3";
    // The smallest scale the zoom-out leaves.
    static constexpr double MinZoomScale = 0.1;

    explicit TXScheme(TComponent *AOwner = nullptr);
    ~TXScheme() override;

    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const { return FAlarmInfo; }
    void SetAlarmInfo(TXAlarm *Value);

#define XS_SCHEME_EVENT(Name)                                                                                          \
    TXLangEvent Name() const { return F##Name.Get(); }                                                                 \
    void Set##Name(const TXLangEvent &Value) { F##Name.Set(Value); }
    XS_SCHEME_EVENT(OnStart)
    XS_SCHEME_EVENT(OnClose)
    XS_SCHEME_EVENT(OnConnect)
    XS_SCHEME_EVENT(OnF1)
    XS_SCHEME_EVENT(OnF2)
    XS_SCHEME_EVENT(OnF3)
    XS_SCHEME_EVENT(OnF4)
    XS_SCHEME_EVENT(OnF5)
    XS_SCHEME_EVENT(OnResult)
#undef XS_SCHEME_EVENT

    int ObserverTime() const { return FObserverTime; }
    // Kept within 10 .. 2000 ms.
    void SetObserverTime(int Value);
    TBrush *Fill() const { return FFill; }
    void SetFill(TBrush *Value) { FFill->Assign(Value); }
    TStrokeBrush *Stroke() const { return FStroke; }
    void SetStroke(TStrokeBrush *Value) { FStroke->Assign(Value); }
    double GridFrequency() const { return FGridFrequency; }
    void SetGridFrequency(double Value);
    bool ParentBounds() const { return FParentBounds; }
    void SetParentBounds(bool Value) { FParentBounds = Value; }
    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool Value) { FSnapToGrid = Value; }
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool Value);
    double GridMarks() const { return FGridMarks; }
    void SetGridMarks(double Value);
    double MarginHorizontal() const { return FMarginHorizontal; }
    void SetMarginHorizontal(double Value);
    double MarginVertical() const { return FMarginVertical; }
    void SetMarginVertical(double Value);
    bool RunScrollBar() const { return FRunScrollBar; }
    void SetRunScrollBar(bool Value) { FRunScrollBar = Value; }
    bool RunWinFixed() const { return FRunWinFixed; }
    void SetRunWinFixed(bool Value);
    TPosition *RunWinPosition() const { return FRunWinPosition; }
    void SetRunWinPosition(TPosition *Value);
    bool RunTestIDEVisible() const { return FRunTestIDEVisible; }
    void SetRunTestIDEVisible(bool Value) { FRunTestIDEVisible = Value; }
    QString VersionInfo() const { return FVersionInfo; }
    void SetVersionInfo(const QString &Value) { FVersionInfo = Value; }
    // The salted hash of the project password; a plain value is hashed as it is set.
    QString Password() const { return FPassword; }
    void SetPassword(const QString &Value);
    // Whether Entry is the password whose hash the scheme keeps.
    bool CheckPassword(const QString &Entry) const;
    QString Script() const { return FScript; }
    void SetScript(const QString &Value) { FScript = Value; }
    QVariant Result() const { return FResult; }
    void SetResult(const QVariant &Value) { FResult = Value; }
    QVariant Param1() const { return FParam1; }
    void SetParam1(const QVariant &Value) { FParam1 = Value; }
    QVariant Param2() const { return FParam2; }
    void SetParam2(const QVariant &Value) { FParam2 = Value; }
    QVariant Param3() const { return FParam3; }
    void SetParam3(const QVariant &Value) { FParam3 = Value; }
    bool RungSimple() const { return FRungSimple; }
    void SetRungSimple(bool Value);
    bool DisableSelect() const { return FDisableSelect; }
    void SetDisableSelect(bool Value);
    // The scheme-call object that runs this project, when any (it has a Result property).
    QObject *SchemeCaller() const { return FSchemeCaller; }
    void SetSchemeCaller(QObject *Value) { FSchemeCaller = Value; }

    // Published methods.
    Q_INVOKABLE void Zoom100();
    Q_INVOKABLE void ZoomIn10();
    Q_INVOKABLE void ZoomOut10();
    // The close phase, then the scheme's own window closes (also when the phase raised). While a
    // scheme call of this scheme has its window open, the close closes that window and runs once
    // the call has returned.
    Q_INVOKABLE void Close();
    // Told by a scheme call of this scheme when its call has returned.
    void SchemeCallReturned();
    Q_INVOKABLE void Minimize();
    Q_INVOKABLE void DoOnResult();
    Q_INVOKABLE QString GetOsExe() const;

    // The run phases.
    void RunTimePrepareAll();
    void RunTimeConnectAll();
    // The close phase: every object is asked to stop (IRClose), then the workers still running
    // are waited for, all together, within CloseBound (StopWaits.h).
    void RunTimeCloseAll();
    // Whether a prepare ran and no close since.
    bool IsRunning() const { return FRunning; }
    // The bound of the close phase's wait for the workers, in milliseconds (not stored).
    int CloseBound() const { return FCloseBound; }
    void SetCloseBound(int Value) { FCloseBound = Value < 0 ? 0 : Value; }
    // A worker that an earlier close reported as not stopped still runs: the scheme must not be
    // freed yet.
    bool HasStuckWorkers();

    double ScaleWidth() const;
    double ScaleHeight() const;
    TSizeF SizeWithMargin() const;
    double GetActiveFrequency() const { return FSnapToGrid ? FGridFrequency : 1.0; }
    // "<Name>:<Text>" to AlarmInfo; nothing without one.
    void LogInfo(const QString &Text);
    void LogError(const QString &Text);
    // The run window's key-up: F1 .. F5 fire their events; the key is not consumed.
    void FunctionKeyUp(int Key);
    // Runs the observed references once (what the observer timer does on each tick).
    void ObserverTick();
    TTimer *ObserverTimer() const { return FObserverTimer; }

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctDesign}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    // The project-level objects: link blocks, the rung block, scripts, storage, event commands
    // and the alarm manager.
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override;

protected:
    void Paint() override;
    void Resize() override;
    void MatrixChanged() override;
    void ParentChanged() override;

private:
    // Runs Call on every owned component that answers the design interface, in ownership order;
    // an error of one goes to AlarmError and the others still run.
    void ForEachDesignObject(const std::function<void(TComponent *, IDesignInterface *)> &Call);
    void ReportObjectError(TComponent *Obj, const QString &Message);
    void Recenter();
    void ZoomBy(double Delta, bool Reset);

    TDesignImplClass *FDsignImplObject;
    TGuardedPtr<TXAlarm> FAlarmError;
    TGuardedPtr<TXAlarm> FAlarmInfo;
    TXEventField FOnStart, FOnClose, FOnConnect, FOnF1, FOnF2, FOnF3, FOnF4, FOnF5, FOnResult;
    int FObserverTime = 1000;
    TBrush *FFill;
    TStrokeBrush *FStroke;
    TStrokeBrush *FGridBrush;
    double FGridFrequency = 5;
    bool FParentBounds = true;
    bool FSnapToGrid = true;
    bool FShowGrid = true;
    double FGridMarks = 10;
    double FMarginHorizontal = 0;
    double FMarginVertical = 0;
    bool FRunScrollBar = true;
    bool FRunWinFixed = false;
    TPosition *FRunWinPosition;
    bool FRunTestIDEVisible = false;
    QString FVersionInfo;
    QString FPassword;
    QString FScript;
    QVariant FResult, FParam1, FParam2, FParam3;
    bool FRungSimple = false;
    bool FDisableSelect = false;
    QPointer<QObject> FSchemeCaller;
    bool FCloseAfterCalls = false;
    TTimer *FObserverTimer;
    std::atomic<bool> FRunning{false};
    int FCloseBound = kDefaultCloseBound;
    // The connect phase is inside an object's IRConnect or IRAfterConnect, on FConnectThread.
    std::atomic<bool> FConnecting{false};
    std::atomic<std::thread::id> FConnectThread{};
    std::vector<TStopWaits::TStuck> FStuck;
};
