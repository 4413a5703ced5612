#pragma once
// TTimer: calls OnTimer every Interval milliseconds on the UI thread while Enabled. An interval
// of 0 or less means stopped. A timer is made stopped and may be made, read and freed on any
// thread with the object that owns it, but it counts only on the UI thread: off it an enabled
// timer stays stopped until the UI thread writes Enabled or Interval; stopping a running timer
// off the UI thread raises.
#include "FmxObject.h"
#include <functional>
#include <memory>

class QTimer;

class TTimer : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
public:
    explicit TTimer(TComponent *AOwner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool Value);
    int Interval() const { return m_interval; }
    // A running timer starts counting anew.
    void SetInterval(int Value);
    // Whether the timer is counting now: enabled, with an interval above 0, not loading.
    bool IsRunning() const;

    std::function<void(TTimer *Sender)> OnTimer;

    void Loaded() override;

protected:
    virtual void DoOnTimer();

private:
    // The Qt timer's tick: DoOnTimer, with its failures reported instead of thrown.
    void Tick();
    void Update();
    bool m_enabled = false;
    int m_interval = 1000;
    std::unique_ptr<QTimer, void (*)(QTimer *)> m_timer;
};
