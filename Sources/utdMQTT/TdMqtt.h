#pragma once
// TTdMqtt: the system's MQTT 3.1.1 client core. It opens a plain TCP connection to a broker,
// writes CONNECT (clean session, user name and password always present, keep-alive 40 s),
// PUBLISH (QoS 0, retained), SUBSCRIBE (one filter, QoS 0) and PINGREQ, and runs a reader thread,
// TClientHandleThread, that hands CONNACK, PUBLISH, SUBACK and PINGRESP to the owner's handlers.
//
// Threads:
// - Every packet is built in memory and written whole under one write lock, which also guards
//   the packet identifier; writes come from any thread (publishing from the thread that writes a
//   tag, CONNECT and SUBSCRIBE from whoever connects, PINGREQ from a watchdog). A write waiting
//   for room holds only that lock: the reader, Connected, Active and a close never wait for it,
//   and a close ends its wait.
// - The handlers run on the UI thread, one packet at a time in arrival order, while the reader
//   waits. The reader uses copies of the handlers taken when its connection was opened.
// - Closing (SetActive(false), a failed write, the broker going away) never waits for the reader:
//   it shuts the connection down and the reader ends by itself; ended readers are joined by the
//   next opening, by WaitForReaders and by the destructor. So a handler that the reader runs may
//   close and reopen the connection.
//
// Errors: opening raises the failure's message; MQTTPing and MQTTSubscribe raise after a write
// error (having closed the connection); MQTTPublish never raises for the connection and answers
// whether the packet was written. Packets the reader cannot keep (over 1 MiB of data: a length
// from outside is never trusted further) are reported at their header and read past, malformed
// packets and packets of a kind this client never asks for are dropped and reported, and a
// broken Remaining Length closes the connection; all are told to OnReport, by kind, the first at
// once and then at most one line per ReportPeriod with a count.
#include "Component.h"
#include "LockedValue.h"
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TClientHandleThread;
class TMqttSocket;

class TTdMqtt : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString ClientID READ ClientID WRITE SetClientID)
    Q_PROPERTY(QString Host READ Host WRITE SetHost)
    Q_PROPERTY(int Port READ Port WRITE SetPort)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString User READ User WRITE SetUser)
    Q_PROPERTY(QString Pwd READ Pwd WRITE SetPwd STORED false)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
public:
    using TConnAckEvent = std::function<void(TTdMqtt *Sender, const QString &sErrcode)>;
    using TPublishEvent = std::function<void(TTdMqtt *Sender, const QString &Topic, const QString &Payload)>;
    using TPingRespEvent = std::function<void(TTdMqtt *Sender)>;
    using TSubAckEvent = std::function<void(TTdMqtt *Sender, int MessageID, int GrantedQoS)>;
    using TReportEvent = std::function<void(TTdMqtt *Sender, const QString &Text)>;

    // The handlers a connection's reader uses, copied when the connection opens.
    struct THandlers
    {
        TConnAckEvent ConnAck;
        TPublishEvent Publish;
        TPingRespEvent PingResp;
        TSubAckEvent SubAck;
        TReportEvent Report;
    };

    explicit TTdMqtt(TComponent *AOwner = nullptr);
    ~TTdMqtt() override;

    QString ClientID() const { return FClientID.Get(); }
    void SetClientID(const QString &Value) { FClientID.Set(Value); }
    QString Host() const { return FHost.Get(); }
    void SetHost(const QString &Value) { FHost.Set(Value); }
    int Port() const { return FPort.load(); }
    void SetPort(int Value) { FPort.store(Value); }
    QString User() const { return FUser.Get(); }
    void SetUser(const QString &Value) { FUser.Set(Value); }
    QString Pwd() const { return FPwd.Get(); }
    void SetPwd(const QString &Value) { FPwd.Set(Value); }
    uint TimeOut() const { return FTimeOut.load(); }
    void SetTimeOut(uint Value) { FTimeOut.store(Value); }

    bool Active() const;
    // Opens or closes the connection. Opening raises an Exception with the failure's message and
    // leaves the component inactive. While loading or designing only the value is kept.
    void SetActive(bool Value);
    // The current connection is up.
    bool Connected() const;

    void SetOnConnAck(TConnAckEvent Handler);
    void SetOnPublish(TPublishEvent Handler);
    void SetOnPingRespEvent(TPingRespEvent Handler);
    void SetOnSubAckEvent(TSubAckEvent Handler);
    // Reports of the reader that no published event carries (a packet dropped, a broken stream).
    void SetOnReport(TReportEvent Handler);

    void MQTTConnect();
    void MQTTPing();
    // False when nothing was written: not connected, or the write failed (which closes).
    bool MQTTPublish(const QString &Topic, const QString &Payload);
    void MQTTSubscribe(const QString &TopicFilter);

    // The identifier the next SUBSCRIBE carries: 1 to 65534, then 1 again.
    int NextMessageID() const;
    // Waits until every reader of earlier connections has ended (serving synchronous calls on the
    // UI thread). Not from a handler the reader runs.
    void WaitForReaders();

    // Called by a reader whose connection ended.
    void ReaderLost(const TMqttSocket *Socket);
    // Called by the reader whenever bytes came; LastReceived is that time (or the connection's
    // opening), so that a broker gone silent can be told.
    void NoteReceived();
    std::chrono::steady_clock::time_point LastReceived() const;
    // The period of the rule by which the readers report unusable packets (default 10 s), for
    // connections opened afterwards.
    void SetReportPeriod(int Ms) { FReportPeriod.store(Ms); }
    int ReportPeriod() const { return FReportPeriod.load(); }

private:
    void Open();
    void Close();
    // With FLock held: forgets the current connection and sends its reader on its way out.
    void CloseLocked();
    // With FWriteLock held: writes Packet whole on the current connection (closing it on failure).
    void WriteLocked(const QByteArray &Packet);
    void JoinFinishedReaders();

    mutable std::mutex FSettingsLock; // the handlers
    TLockedValue<QString> FClientID{QStringLiteral("Client")};
    TLockedValue<QString> FHost{QStringLiteral("127.0.0.1")};
    std::atomic<int> FPort{1883};
    TLockedValue<QString> FUser{QStringLiteral("u")};
    TLockedValue<QString> FPwd{QStringLiteral("p")};
    std::atomic<uint> FTimeOut{5000};
    THandlers FHandlers;

    std::mutex FOpenLock; // one opening at a time
    mutable std::mutex FWriteLock; // one packet written at a time, and FMessageID
    int FMessageID = 1;
    mutable std::mutex FLock; // the fields below; never held across a wait
    bool FActive = false;
    std::shared_ptr<TMqttSocket> FSocket;
    std::unique_ptr<TClientHandleThread> FReadThread;
    std::vector<std::unique_ptr<TClientHandleThread>> FEndedReaders;
    std::atomic<std::chrono::steady_clock::rep> FLastReceived{0};
    std::atomic<int> FReportPeriod{10000};
};
