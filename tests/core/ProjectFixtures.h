#pragma once
// Objects and texts for the project and run tests: a probe that records the run phases it gets
// (and on which thread), and a project text with a scheme, two alarms and probes.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

class TRunProbe : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // The phase ("IRInitialize", "IRConnect"...) in which the probe raises.
    Q_PROPERTY(QString FailIn READ FailIn WRITE SetFailIn)
    // The connect phase makes a synchronous call to the UI thread (so a waiting UI thread must
    // serve it).
    Q_PROPERTY(bool SyncOnConnect READ SyncOnConnect WRITE SetSyncOnConnect)
public:
    explicit TRunProbe(TComponent *AOwner = nullptr);
    ~TRunProbe() override;

    QString FailIn() const { return m_failIn; }
    void SetFailIn(const QString &Value) { m_failIn = Value; }
    bool SyncOnConnect() const { return m_syncOnConnect; }
    void SetSyncOnConnect(bool Value) { m_syncOnConnect = Value; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    void IRInitialize() override { Record(QStringLiteral("IRInitialize")); }
    void IRAfterRun() override { Record(QStringLiteral("IRAfterRun")); }
    void IRConnect() override;
    void IRAfterConnect() override { Record(QStringLiteral("IRAfterConnect")); }
    void IRClose() override { Record(QStringLiteral("IRClose")); }

    QStringList Calls() const;
    int CountOf(const QString &Phase) const { return int(Calls().count(Phase)); }
    std::thread::id ConnectThread() const;

    // Set by the destructor: whether the connect phase had ended when the probe was destroyed.
    static std::atomic<int> DestroyedWhileConnecting;

private:
    void Record(const QString &Phase);
    TDesignImplClass *FDsignImplObject;
    QString m_failIn;
    bool m_syncOnConnect = false;
    std::atomic<bool> m_connecting{false};
    mutable std::mutex m_lock;
    QStringList m_calls;
    std::thread::id m_connectThread;
};

void RegisterProjectFixtures();

// A scheme with an information and an error alarm and the given probes ("Probe1", ...).
QString ProjectText(const QString &SchemeName = QStringLiteral("Main"), int Probes = 2,
                    const QString &ExtraProbeLines = QString());
