/*
 * Builds the project texts the tests load and runs the probe objects named in them. A loaded probe
 * writes down each phase it is called for and raises in the one set as FailIn. Connecting may
 * happen on another thread than the checks, so the recorded calls and the thread id are kept under
 * a lock.
 */
#include "ProjectFixtures.h"
#include "ClassRegistry.h"
#include "Dispatcher.h"
#include "Exception.h"

std::atomic<int> TRunProbe::DestroyedWhileConnecting{0};

TRunProbe::TRunProbe(TComponent *AOwner) : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)) {}

TRunProbe::~TRunProbe()
{
    // Still set when the probe is destroyed in the middle of IRConnect; a test can read the count
    // after the probe is gone.
    if (m_connecting)
        ++DestroyedWhileConnecting;
    delete FDsignImplObject;
}

void TRunProbe::Record(const QString &Phase)
{
    {
        // The phase is noted before the raise, so a failed phase also appears in Calls. The lock
        // is released by then.
        std::lock_guard guard(m_lock);
        m_calls << Phase;
    }
    if (m_failIn == Phase)
        throw Exception(QStringLiteral("%1 failed").arg(Phase));
}

void TRunProbe::IRConnect()
{
    m_connecting = true;
    {
        // The lock must not be held during the synchronous call below: a UI thread asking for
        // Calls meanwhile would wait for it forever.
        std::lock_guard guard(m_lock);
        m_connectThread = std::this_thread::get_id();
    }
    if (m_syncOnConnect) {
        // The task cannot end before the UI thread serves this call, so a load started meanwhile
        // always finds it running.
        TDispatcher::Synchronize(this, [] {});
    }
    m_connecting = false;
    Record(QStringLiteral("IRConnect"));
}

QStringList TRunProbe::Calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

std::thread::id TRunProbe::ConnectThread() const
{
    std::lock_guard guard(m_lock);
    return m_connectThread;
}

void RegisterProjectFixtures()
{
    RegisterClass<TRunProbe>();
}

QString ProjectText(const QString &SchemeName, int Probes, const QString &ExtraProbeLines)
{
    QString Text = QStringLiteral("object %1: TXScheme\n"
                                  "  AlarmError = ErrAlarm\n"
                                  "  AlarmInfo = InfoAlarm\n"
                                  "  Width = 400\n"
                                  "  Height = 300\n"
                                  "  object InfoAlarm: TXAlarm\n"
                                  "  end\n"
                                  "  object ErrAlarm: TXAlarm\n"
                                  "  end\n")
                       .arg(SchemeName);
    // The extra lines go into Probe1 and must end with a line break. With 0 probes the scheme
    // holds just its two alarms.
    for (int i = 1; i <= Probes; ++i)
        Text += QStringLiteral("  object Probe%1: TRunProbe\n%2  end\n").arg(i).arg(i == 1 ? ExtraProbeLines : QString());
    return Text + QStringLiteral("end\n");
}
