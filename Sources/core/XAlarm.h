#pragma once
// TXAlarm: a strip on a scheme that shows the last message it received, and the system-wide sink
// for errors and progress: objects call SetSystemText with their own name, ":" and the message.
//
// The sink is safe on any thread. A text is counted and stored in the history under a lock on
// the calling thread, never dropped, and OnAlarm fires on the calling thread once its line is
// stored. What the strip shows (label texts, the icon, the fill, being visible) is applied on the
// UI thread in one synchronous call to ShowState, which receives the state as it is at that
// moment, so the strip always ends up showing the latest text even when several threads report at
// once. Descendant code (the labels, the manager LED) hooks in there.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include "XLangEvent.h"
#include <QStringList>
#include <QTime>
#include <functional>
#include <mutex>

class TXAlarm : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Text READ Text WRITE SetText STORED false)
    Q_PROPERTY(bool Value READ Value WRITE SetValue STORED false)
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

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    // "TRUE"/"FALSE" in any case set Value; anything else is ignored.
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    // Runs on the UI thread after every text and every change of Value, with the state of that
    // moment. The strip itself becomes visible; descendants show the labels and switch the LED.
    virtual void ShowState(const TState &State);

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
};
