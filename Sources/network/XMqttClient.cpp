/*
 * Keeps a set of tags in step with an MQTT broker through a raw client that it owns. Start makes
 * the first connection itself and then leaves a watchdog running, which pings, detects silence and
 * calls TestConnect again whenever the link is down. Incoming messages go through Received to the
 * tags, and tag writes go out through ToDevice. FActiveState says whether a connection is wanted
 * at all, which is separate from whether the raw client is connected now; the watchdog and
 * ToDevice both obey it.
 */
#include "XMqttClient.h"
#include "StopWaits.h"
#include "GlyphBase.h"
#include "Credential.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "Exception.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "Position.h"
#include "TdMqtt.h"
#include "Variants.h"
#include "XMqttTag.h"
#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>

namespace {

// Doubles each quote inside the text before adding the outer pair, so the end of the text stays
// recognisable in the log: a"b becomes "a""b".
QString Quoted(QString Text)
{
    Text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

} // namespace

TXMqttClient::TXMqttClient(TComponent *AOwner)
    : TXProtocolMqttComunicator(AOwner), FMqttRawClient(std::make_unique<TTdMqtt>())
{
    CaptionLabel()->SetVisible(true);
    SetFormatTagClassName(QStringLiteral("TXMqttTag"));
    FormatButton()->SetVisible(true);
    TransactionButton()->SetVisible(true);
    TransactionButton()->OnClick = [this](TControl *) { MakeGroupTagTopic(); };
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
}

TXMqttClient::~TXMqttClient()
{
    // The watchdog and the readers use this object: they end before anything of it goes.
    std::unique_ptr<TWachDogThread> WachDog;
    {
        std::lock_guard Guard(FThreadLock);
        // The thread is moved out under the lock but ended after its release, so WachDogRunning is
        // not held up for as long as the thread takes to finish.
        WachDog = std::move(FWachDogThread);
    }
    TBaseThread::Free(WachDog);
    // Closing the connection is what ends the readers, so it has to precede the wait for them. The
    // watchdog must be gone by now, or it could connect again in between.
    FMqttRawClient->SetActive(false);
    FMqttRawClient->WaitForReaders();
    FMqttRawClient.reset();
}

void TXMqttClient::SetUserPassword(const QString &Value)
{
    // Only the protected form is stored, and UserPassword returns that form; ConfigureModBusClient
    // turns it back into plain text for the wire client.
    FUserPassword.Set(ProtectCredential(Value));
}

bool TXMqttClient::WachDogRunning() const
{
    std::lock_guard Guard(FThreadLock);
    return FWachDogThread != nullptr;
}

// Runs at each connection attempt, so a setting changed while connected takes effect with the next
// connection. The handlers capture this, which is why the destructor waits for the readers before
// it lets the raw client go.
void TXMqttClient::ConfigureModBusClient()
{
    TTdMqtt *Raw = FMqttRawClient.get();
    Raw->SetHost(DeviceIp());
    Raw->SetPort(DevicePort());
    Raw->SetTimeOut(TimeOut());
    Raw->SetClientID(ClientID());
    Raw->SetUser(UserName());
    Raw->SetPwd(UnprotectCredential(UserPassword()));
    Raw->SetOnPublish([this](TTdMqtt *, const QString &Topic, const QString &Payload) { Received(Topic, Payload); });
    Raw->SetOnSubAckEvent([this](TTdMqtt *, int MessageID, int GrantedQoS) {
        if (IOInfo())
            DoInfo(QStringLiteral(" MessageID:%1 Granted:%2").arg(MessageID).arg(GrantedQoS));
    });
    Raw->SetOnConnAck([this](TTdMqtt *, const QString &Text) {
        // A refused log-in is a failure, not a connection.
        if (Text == QLatin1String("Connection accepted"))
            return;
        DoOutsideError(QStringLiteral("Connect"), Text.isEmpty() ? QStringLiteral("Connection refused") : Text);
        DoState(false);
    });
    Raw->SetOnPingRespEvent([this](TTdMqtt *) {
        if (IOInfo())
            DoInfo(QStringLiteral(" Ping Response."));
    });
    Raw->SetOnReport([this](TTdMqtt *, const QString &Text) { DoError(Text); });
}

void TXMqttClient::ShowBusyCursor(bool Busy)
{
    const TCursor Cursor = Busy ? crSQLWait : crDefault;
    if (TDispatcher::IsUIThread())
        SetPlatformCursor(Cursor);
    else
        TDispatcher::Synchronize(this, [Cursor] { SetPlatformCursor(Cursor); });
}

QStringList TXMqttClient::SubscribingTopics()
{
    QStringList Topics;
    const auto Collect = [this, &Topics] {
        for (TXMqttTag *Tag : Tags()) {
            const QString Topic = Tag->Topic();
            if (!Topic.isEmpty() && Tag->TopicType() == TXTopicType::mPubSub)
                Topics.append(Topic);
        }
    };
    // Collect fills a local list by reference. That works across threads because Synchronize
    // returns only after the call has run on the UI thread.
    if (TDispatcher::IsUIThread())
        Collect();
    else
        TDispatcher::Synchronize(this, Collect);
    return Topics;
}

QStringList TXMqttClient::TopicFilters(const QStringList &Topics)
{
    QStringList Filters;
    QStringList Groups;
    for (const QString &Topic : Topics) {
        const int Slash = int(Topic.indexOf(QLatin1Char('/')));
        // A slash at position 0 does not form a group, since the level before it is empty. For
        // plant/a, plant/b, status and /x, Groups holds plant and Filters holds status and /x; the
        // result is plant/#, status, /x.
        if (Slash > 0) {
            const QString Group = Topic.left(Slash);
            if (!Groups.contains(Group))
                Groups.append(Group);
        } else if (!Filters.contains(Topic)) {
            Filters.append(Topic);
        }
    }
    for (const QString &Group : Groups) {
        const QString Filter = Group + QStringLiteral("/#");
        if (!Filters.contains(Filter))
            Filters.prepend(Filter);
    }
    return Filters;
}

void TXMqttClient::TestConnect()
{
    // One at a time. The UI thread waits for its turn serving the synchronous calls of the
    // connection under way, which may need it.
    // Whoever lets the turn go tells a waiting UI thread (declared before Turn, so that it runs
    // after Turn's unlock).
    const auto TellWaiters = qScopeGuard([] { TDispatcher::NotifyWaiters(); });
    // The lock starts out unowned because the two kinds of caller take it differently. Blocking
    // the UI thread in lock() could deadlock with a connection on another thread that is waiting
    // in Synchronize.
    std::unique_lock Turn(FTestConnectLock, std::defer_lock);
    if (TDispatcher::IsUIThread())
        TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [&Turn] { return Turn.try_lock(); });
    else
        Turn.lock();
    try {
        ShowBusyCursor(true);
        try {
            ConfigureModBusClient();
            FMqttRawClient->SetActive(true);
            DoState(true);
            if (IOInfo())
                DoInfo(QStringLiteral(" Connect:") + DeviceIp() + QStringLiteral(" : ") + QString::number(DevicePort()));
            FActiveState.store(true);
            // The new number lets ToDevice report an unpublished tag once more on this connection.
            FConnectionNo.fetch_add(1);
            // Subscriptions are sent anew after each connection, and the topics are collected
            // again too, so tags added or changed since the last one are included.
            const QStringList Filters = TopicFilters(SubscribingTopics());
            for (int I = 0; I < Filters.size(); ++I) {
                FMqttRawClient->MQTTSubscribe(Filters[I]);
                if (IOInfo())
                    DoInfo(QStringLiteral(" WildCard%1: ").arg(I) + Filters[I]);
            }
        } catch (const EThreadStopping &) {
            // The rethrow skips the cursor reset below, which would need the UI thread again, and
            // ends in the outer handler. The connection is closed first so that it does not
            // outlive the attempt.
            FMqttRawClient->SetActive(false);
            throw;
        } catch (const Exception &E) {
            // Closing here leaves the raw client unconnected, so the watchdog takes its reconnect
            // branch in a later period.
            FMqttRawClient->SetActive(false);
            DoState(false);
            DoOutsideError(QStringLiteral("Connect"), E.Message());
        }
        ShowBusyCursor(false);
    } catch (const EThreadStopping &) {
        // The program is ending: nothing is left to show.
    }
}

void TXMqttClient::Start()
{
    FActiveState.store(true);
    try {
        DoState(true);
    } catch (const EThreadStopping &) {
        return;
    }
    // The first attempt is finished before the watchdog exists. A failed connection is reported
    // inside TestConnect and not raised, so the watchdog is created in that case too and goes on
    // trying.
    TestConnect();
    std::lock_guard Guard(FThreadLock);
    // Stop leaves the watchdog in place, so a later Start finds it and must not make a second one.
    if (!FWachDogThread)
        FWachDogThread = TBaseThread::CreateRunning<TWachDogThread>(this);
}

void TXMqttClient::Stop()
{
    // Cleared before the connection is closed; otherwise the watchdog could see a lost link that
    // is still wanted and reconnect it.
    FActiveState.store(false);
    // An ending program must not keep the lines below from closing the connection, so the
    // exception goes no further.
    try {
        DoState(false);
    } catch (const EThreadStopping &) {
    }
    FMqttRawClient->SetActive(false);
    if (IOInfo())
        DoInfo(QStringLiteral("Disconnect:") + DeviceIp() + QStringLiteral(" : ") + QString::number(DevicePort()));
}

void TXMqttClient::ToDevice(TXMqttTag *Tag)
{
    if (!FActiveState.load())
        return; // stopped: the value stays with the tag
    const QString Topic = Tag->Topic();
    bool Written = false;
    try {
        Written = FMqttRawClient->MQTTPublish(Topic, VarToStr(Tag->Value()));
    } catch (const Exception &) {
        // a topic too long for MQTT
    }
    // A false result and an exception both end here. The report is taken only after a failed
    // write, so successful ones do not use up the single report per connection.
    if (!Written && Tag->TakeNotPublishedReport(FConnectionNo.load()))
        DoOutsideError(QStringLiteral("Not Published"), Topic + QStringLiteral(" Not Published."));
}

void TXMqttClient::Received(const QString &Topic, const QString &Payload)
{
    if (IOInfo())
        DoInfo(QStringLiteral(" Recive Topic:") + Quoted(Topic) + QLatin1Char('=') + Quoted(Payload));
    // The wildcard filters also bring in topics that no tag has, so the full topic is compared
    // here. Several tags may share one topic, and each gets the payload.
    for (TXMqttTag *Tag : Tags())
        if (Tag->Topic() == Topic)
            Tag->SetValueFromDevice(Payload);
}

TXMqttTag *TXMqttClient::AddNewTag()
{
    // Taken before the new tag is created, so last() below is the previous tag, whose topic is
    // copied.
    const QList<TXMqttTag *> Existing = Tags();
    auto *Tag = new TXMqttTag(Owner());
    if (IsDesigning())
        Tag->SetState(TComponentStateFlag::csDesigning);
    Tag->SetName(MakeUniqueObjectName(Owner(), QStringLiteral("TXMqttTag")));
    // bounded(10) gives 0 to 9, so each coordinate lands between 20 and 29 and tags added in a row
    // seldom cover each other exactly.
    Tag->Position()->SetX(20 + QRandomGenerator::global()->bounded(10));
    Tag->Position()->SetY(20 + QRandomGenerator::global()->bounded(10));
    Tag->SetTopic(Existing.isEmpty() ? QString() : Existing.last()->Topic());
    Tag->SetParent(this);
    PostLogMessage(QStringLiteral("ROI"));
    return Tag;
}

void TXMqttClient::DoAddObject(TFmxObject *AObject)
{
    TXProtocolMqttComunicator::DoAddObject(AObject);
    if (auto *Tag = qobject_cast<TXMqttTag *>(AObject))
        Tag->IDGetDesignImplementObject()->SetInvisiblePeProperty(QStringLiteral("RegDevice"));
}

QString TXMqttClient::IDGetShortInfo()
{
    return DeviceIp() + QLatin1Char(':') + QString::number(DevicePort()) + QLatin1Char(':') + ClientID();
}

void TXMqttClient::IRAfterConnect()
{
    if (AutoStart())
        Start();
}

void TXMqttClient::IRClose()
{
    // The connection goes, which ends the readers; the close phase waits for the watchdog, and
    // for the readers once what their messages started (scripts) has been stopped with the
    // scheme's other workers.
    Stop();
    AwaitThreadStop(this, FWachDogThread, [this] { FMqttRawClient->WaitForReaders(); }, &FThreadLock);
}

void TXMqttClient::TWachDogThread::Execute()
{
    using Clock = std::chrono::steady_clock;
    auto LastPing = Clock::now();
    while (!Terminated()) {
        // Reconnection attempts keep their period; pings come at least twice per keep-alive; the
        // broker's silence is looked at several times within its time-out.
        const int Period = FMqttClient->ReconnectDelay() + 10;
        const int Silence = FMqttClient->SilenceTimeout();
        TTdMqtt *Raw = FMqttClient->MqttRawClient();
        const bool Connected = Raw->Connected();
        // With the default settings Period is 2000 + 10 = 2010 and Silence 60000, so PingPeriod is
        // min(2010, 20000, 30000) = 2010 and the pause min(2010, 15000) = 2010. With Silence at
        // its minimum of 50, the pause becomes 50 / 4 = 12 ms. The floor of 10 keeps the loop from
        // spinning.
        const int PingPeriod = std::min({Period, MaxPingPeriod, std::max(Silence / 2, 10)});
        InterruptibleSleep(Connected ? std::min(PingPeriod, std::max(Silence / 4, 10)) : Period);
        if (Terminated())
            break;
        // After Stop the thread stays alive and idles here until the client is started again.
        if (!FMqttClient->ActiveState())
            continue;
        try {
            // Asked again because the link may have changed during the sleep; the earlier answer
            // only chose the length of the pause.
            if (Raw->Connected()) {
                const auto Now = Clock::now();
                if (Now - Raw->LastReceived() > std::chrono::milliseconds(Silence)) {
                    FMqttClient->BrokerSilent(Silence);
                } else if (Now - LastPing >= std::chrono::milliseconds(PingPeriod)) {
                    LastPing = Now;
                    Raw->MQTTPing();
                }
            } else {
                FMqttClient->TestConnect();
                // Counting starts over after the attempt, so the first ping comes a full ping
                // period after a connection.
                LastPing = Clock::now();
            }
        } catch (const EThreadStopping &) {
            break;
        } catch (...) {
            // the next period tries again
        }
    }
}

void TXMqttClient::BrokerSilent(int Silence)
{
    // FActiveState stays set, so the watchdog, which calls this, finds the client unconnected in
    // its next round and runs TestConnect.
    FMqttRawClient->SetActive(false);
    DoOutsideError(QStringLiteral("Silent"), QStringLiteral("No Answer From Broker In %1 ms: ").arg(Silence) + DeviceIp() + QStringLiteral(" : ")
            + QString::number(DevicePort()));
    DoState(false);
}
