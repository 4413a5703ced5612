#pragma once
// TXAlarm: a strip on a scheme that shows the last message it received, and the system-wide sink
// for errors and progress: objects call SetSystemText with their own name, ":" and the message.
//
// The sink is safe on any thread. A text is counted and stored in the history under a lock on
// the calling thread, never dropped, and OnAlarm fires on the calling thread once its line is
// stored. What the strip shows (label texts, the icon, the fill, being visible) is applied on the
// UI thread in one synchronous call to ShowState, which receives the state as it is at that
// moment, so the strip always ends up showing the latest text even when several threads report at
// once; the strip half (XAlarmStrip.cpp) shows the labels and switches the manager's LED there.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include "XLangEvent.h"
#include <QStringList>
#include <QTime>
#include "GuardedPtr.h"
#include <functional>
#include <mutex>

class TAlarmLabel;
class TPathData;
class TXAlarmMenager;

class TXAlarm : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)
    Q_PROPERTY(UiTypes::TCornerType CornerType READ CornerType WRITE SetCornerType)
    Q_PROPERTY(double XRadius READ XRadius WRITE SetXRadius)
    Q_PROPERTY(double YRadius READ YRadius WRITE SetYRadius)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Text READ Text WRITE SetText STORED false)
    Q_PROPERTY(bool Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(XDesign::TXAlarmType AlarmType READ AlarmType WRITE SetAlarmType)
    Q_PROPERTY(bool ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(TBrush *ErrorFill READ ErrorFill WRITE SetErrorFill)
    Q_PROPERTY(TBrush *InfoFill READ InfoFill WRITE SetInfoFill)
    Q_PROPERTY(TXLangEvent OnAlarm READ OnAlarm WRITE SetOnAlarm STORED false)
public:
    static constexpr int HistoryLimit = 30;

    // What caused the last change to show: a text arrived, or Value was set.
    enum class TChange { None, Text, Value };
    struct TState
    {
        int Count = 0;        // texts received since the last acknowledgement
        QString MessageText;  // the last text, made printable
        bool Value = false;
        TChange LastChange = TChange::None;
    };

    explicit TXAlarm(TComponent *AOwner = nullptr);
    ~TXAlarm() override;

    // The sink; the same as writing Text.
    Q_INVOKABLE void SetSystemText(const QString &Value) { SetText(Value); }
    // The last text received (printable form); empty before the first.
    QString Text() const;
    void SetText(const QString &Value);

    bool Value() const;
    // Nothing while designing or loading. A change of the shown state adds a history line with
    // " Start " or " Stop " before the last text.
    void SetValue(bool Value);
    Q_INVOKABLE void SetOn() { SetValue(true); }

    TXLangEvent OnAlarm() const { return FOnAlarm.Get(); }
    void SetOnAlarm(const TXLangEvent &Value) { FOnAlarm.Set(Value); }

    int Count() const;
    // The history, oldest first, at most HistoryLimit lines (a copy).
    QStringList History() const;
    TState State() const;
    // Count and history cleared, Value off (the acknowledgement's part of the sink).
    void ResetState();

    // Where the time of a history line comes from (tests fix it); null restores the clock.
    using TClock = std::function<QTime()>;
    static void SetClock(TClock Clock);

    // --- the strip: labels, look, history window and acknowledgement (XAlarmStrip.cpp)
    TXAlarmType AlarmType() const { return FAlarmType; }
    void SetAlarmType(TXAlarmType Value) { FAlarmType = Value; }
    // Whether this alarm switches its manager's LED. UI thread.
    bool ActiveLed() const { return FActiveLed; }
    void SetActiveLed(bool Value) { FActiveLed = Value; }
    TBrush *ErrorFill() const { return FErrorFill; }
    void SetErrorFill(TBrush *Value);
    TBrush *InfoFill() const { return FInfoFill; }
    void SetInfoFill(TBrush *Value);
    // Shown since the last acknowledgement: what keeps the manager active. UI thread.
    bool IsPending() const { return FPending; }
    TAlarmLabel *CounterLabel() const;
    TAlarmLabel *MessageLabel() const;
    TXAlarmMenager *AlarmMenager() const;
    // Opens the history window centred on the scheme; raises "GlobalFunction.GetScheme() Not
    // Found." when the alarm is on none.
    Q_INVOKABLE void ShowList();
    // Count and history cleared, the counter reset, hidden unless etAlarmConfirmVisible, and the
    // manager told. UI thread.
    void Acknowledge();

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    // "TRUE"/"FALSE" in any case set Value; anything else is ignored.
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return Value(); }
    void IRInitialize() override;
    void IRAfterRun() override;
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;

protected:
    // Runs on the UI thread after every text and every change of Value, with the state of that
    // moment. The strip becomes visible, its labels and fill show the state, and its manager's LED
    // is switched on.
    virtual void ShowState(const TState &State);
    void Click() override;
    void Resize() override;
    void Paint() override;
    void AfterPaint() override;

    TDesignImplClass *FDsignImplObject;

private:
    void AddHistoryLineLocked(const QString &Text, bool WithState);
    void Show();

    mutable std::mutex FLock;
    int FCount = 0;
    QStringList FOldLists;
    QString FMessageText;
    bool FValue = false;
    bool FOldValue = false;
    TChange FLastChange = TChange::None;
    TXEventField FOnAlarm;

    // The strip, UI thread only.
    void CreateStripParts();
    void ShowLabels(const TState &State);
    TXAlarmType FAlarmType = TXAlarmType::etAlarmConfirmHide;
    bool FActiveLed = true;
    bool FPending = false;
    TBrush *FErrorFill = nullptr;
    TBrush *FInfoFill = nullptr;
    TGuardedPtr<TAlarmLabel> FMessageTextLabel;
    TGuardedPtr<TAlarmLabel> FCounterText;
    TGuardedPtr<TXAlarmMenager> FAlarmMenager;
    TPathData *FArrowPathData = nullptr;
    TStrokeBrush *FArrowStroke = nullptr;
    TBrush *FArrowBrush = nullptr;
};
