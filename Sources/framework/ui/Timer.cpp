#include "Timer.h"
#include "Dispatcher.h"
#include "Control.h"
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace {
void FreeTimer(QTimer *T)
{
    if (!T)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == T->thread()) {
        delete T;
        return;
    }
    // Freed by a thread that is not the UI thread: the Qt timer stops and goes on its own thread.
    QObject::disconnect(T, nullptr, nullptr, nullptr);
    T->deleteLater();
}
} // namespace

TTimer::TTimer(TComponent *AOwner) : TFmxObject(AOwner), m_timer(nullptr, FreeTimer) {}

TTimer::~TTimer()
{
    Destroying();
    m_timer.reset();
}

void TTimer::SetEnabled(bool Value)
{
    if (Value == m_enabled)
        return;
    m_enabled = Value;
    Update();
}

void TTimer::SetInterval(int Value)
{
    if (Value == m_interval)
        return;
    m_interval = Value;
    if (m_timer)
        m_timer->stop();
    Update();
}

bool TTimer::IsRunning() const
{
    return m_timer && m_timer->isActive();
}

void TTimer::Loaded()
{
    TFmxObject::Loaded();
    Update();
}

void TTimer::Update()
{
    const bool run = m_enabled && m_interval > 0 && !IsLoading() && !IsDestroying();
    if (!run) {
        if (m_timer && m_timer->isActive()) {
            AssertUiThread("Stopping a timer");
            m_timer->stop();
        }
        return;
    }
    // A timer made, read or cloned on a worker thread stays stopped there; the UI thread starts
    // it by writing Enabled or Interval (or by Loaded) once the object is its own.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (!m_timer) {
        m_timer.reset(new QTimer());
        // The Qt timer is its own context: it fires on the UI thread whatever thread made us.
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { Tick(); });
    }
    m_timer->setInterval(m_interval);
    if (!m_timer->isActive())
        m_timer->start();
}

void TTimer::DoOnTimer()
{
    if (OnTimer)
        OnTimer(this);
}

void TTimer::Tick()
{
    // Called from the event loop, which an exception must not unwind.
    GuardEventHandler([this] { DoOnTimer(); });
}
