// The MQTT client in a project run against mosquitto on a free loopback port: subscriptions,
// messages to tags (links, events), retained publishing of tag writes, reconnection after the
// broker comes back, a new identifier per connection, a refused log-in, and a load of messages.
#include "Dispatcher.h"
#include "MosquittoBroker.h"
#include "TdMqtt.h"
#include "TestMainForm.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XLabel.h"
#include "XLedP.h"
#include "XMqttClient.h"
#include "XMqttTag.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct TTagLine
{
    QString Name;
    QString Topic;
    QString Extra; // more property lines or children
};

QString ProjectText(uint16_t Port, const QList<TTagLine> &Tags, const QString &ClientLines = {})
{
    QString Text = QStringLiteral("object Main: TXScheme\n"
                                  "  AlarmError = ErrAlarm\n"
                                  "  AlarmInfo = InfoAlarm\n"
                                  "  Width = 400\n"
                                  "  Height = 300\n"
                                  "  object InfoAlarm: TXAlarm\n"
                                  "  end\n"
                                  "  object ErrAlarm: TXAlarm\n"
                                  "  end\n"
                                  "  object Led1: TXLedP\n"
                                  "  end\n"
                                  "  object Label1: TXLabel\n"
                                  "  end\n"
                                  "  object MqttClient1: TXMqttClient\n"
                                  "    Width = 300\n"
                                  "    Height = 200\n"
                                  "    DeviceIp = '127.0.0.1'\n"
                                  "    DevicePort = %1\n"
                                  "    IOInfo = True\n"
                                  "    ActiveLed = Led1\n")
                       .arg(Port)
        + ClientLines;
    for (const TTagLine &Tag : Tags)
        Text += QStringLiteral("    object %1: TXMqttTag\n      Topic = '%2'\n%3    end\n").arg(Tag.Name, Tag.Topic, Tag.Extra);
    return Text + QStringLiteral("  end\nend\n");
}

class MqttProject : public ::testing::Test
{
protected:
    void Load(const QString &Text)
    {
        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(Text);
        Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_TRUE(Scheme);
        Client = qobject_cast<TXMqttClient *>(Scheme->FindComponent("MqttClient1"));
        Info = qobject_cast<TXAlarm *>(Scheme->FindComponent("InfoAlarm"));
        Errors = qobject_cast<TXAlarm *>(Scheme->FindComponent("ErrAlarm"));
        ASSERT_TRUE(Client && Info && Errors);
    }

    TXMqttTag *Tag(const char *Name) const { return qobject_cast<TXMqttTag *>(Scheme->FindComponent(Name)); }

    bool InfoHas(const QString &Text, int Count = 1) const
    {
        return WaitUntil([&] { return Info->History().filter(Text).size() >= Count; });
    }

    // Waits for the subscriptions of a connection to be granted (each SUBACK is told).
    bool Subscribed(int Connections, int FiltersPerConnection) const
    {
        return InfoHas(QStringLiteral("MqttClient1: MessageID:"), Connections * FiltersPerConnection);
    }

    void TearDown() override { Window.reset(); }

    std::unique_ptr<TTestMainForm> Window;
    TXScheme *Scheme = nullptr;
    TXMqttClient *Client = nullptr;
    TXAlarm *Info = nullptr;
    TXAlarm *Errors = nullptr;
};

QString Dump(const TXAlarm *Alarm)
{
    return Alarm->History().join('\n');
}

} // namespace

TEST_F(MqttProject, MessagesReachTheTagsOfTheirTopicAndTagWritesArePublishedRetained)
{
    MosquittoBroker Broker;
    const QString Linked = QStringLiteral("      object Link1: TXLinkToValue\n        ToObject = Label1\n      end\n");
    Load(ProjectText(Broker.Port(), {{"T1", "plant/line1/temp", Linked},
                                     {"T1b", "plant/line1/temp", {}},
                                     {"T2", "plant/line2/temp", {}},
                                     {"Status", "status", {}},
                                     {"Upper", "Plant/A", {}},
                                     {"Out", "cmd/out", "      TopicType = mPub\n"}}));
    ASSERT_TRUE(Subscribed(1, 3)) << Dump(Info).toStdString();
    QStringList Filters;
    for (const QString &Line : Info->History().filter("WildCard"))
        Filters << Line.mid(Line.indexOf("MqttClient1:"));
    // First levels grouped (case-sensitive, groups in front), then the plain topics; cmd/out is
    // published only.
    EXPECT_EQ(Filters, (QStringList{"MqttClient1: WildCard0: Plant/#", "MqttClient1: WildCard1: plant/#",
                                    "MqttClient1: WildCard2: status"}));
    EXPECT_EQ(qobject_cast<TXLedP *>(Scheme->FindComponent("Led1"))->Value(), QVariant(true));
    EXPECT_FALSE(Client->Visible());

    int Read = 0, Changed = 0;
    Tag("T1")->SetOnReadValue(TXLangEvent(Tag("T1"), [&] { ++Read; }));
    Tag("T1")->SetOnChangeValue(TXLangEvent(Tag("T1"), [&] { ++Changed; }));
    ASSERT_TRUE(Broker.Publish("plant/line1/temp", "21.5"));
    ASSERT_TRUE(WaitUntil([&] { return Tag("T1b")->Value() == QVariant("21.5"); }));
    EXPECT_EQ(Tag("T1")->Value(), QVariant("21.5"));
    EXPECT_EQ(qobject_cast<TXLabel *>(Scheme->FindComponent("Label1"))->Value().toString(), "21.5");
    EXPECT_EQ(Read, 1);
    EXPECT_EQ(Changed, 1);
    EXPECT_FALSE(Tag("T2")->Value().isValid());

    // Exact topics only; a topic no tag has changes nothing.
    ASSERT_TRUE(Broker.Publish("plant/A", "x"));
    ASSERT_TRUE(Broker.Publish("plant/line3/temp", "y"));
    ASSERT_TRUE(Broker.Publish("status", "ok"));
    ASSERT_TRUE(WaitUntil([&] { return Tag("Status")->Value() == QVariant("ok"); }));
    EXPECT_FALSE(Tag("Upper")->Value().isValid());
    EXPECT_TRUE(Info->History().filter("Recive Topic:\"plant/line3/temp\"=\"y\"").size() == 1) << Dump(Info).toStdString();

    // A tag write is published retained: a subscriber that comes later still gets it. The value
    // does not come back to the tag (cmd/out is not subscribed).
    Tag("Out")->SetValue("42");
    auto Sub = Broker.StartClient("mosquitto_sub", {"-t", "cmd/out", "-C", "1"});
    ASSERT_TRUE(Sub->WaitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(Sub->ReadStdout()).trimmed(), "42");
    EXPECT_EQ(Errors->History().size(), 0) << Dump(Errors).toStdString();
}

TEST_F(MqttProject, TheClientReconnectsResubscribesAndUsesANewIdentifierEachTime)
{
    MosquittoBroker Broker;
    Load(ProjectText(Broker.Port(), {{"T1", "plant/line1/temp", {}}}));
    ASSERT_TRUE(Subscribed(1, 1)) << Dump(Info).toStdString();

    // The broker goes and comes back on the same port: the watchdog reconnects and subscribes again.
    Broker.Kill();
    ASSERT_TRUE(WaitUntil([&] { return !Client->MqttRawClient()->Connected(); }));
    Broker.Start();
    ASSERT_TRUE(Subscribed(2, 1)) << Dump(Info).toStdString() << Dump(Errors).toStdString();
    ASSERT_TRUE(Broker.Publish("plant/line1/temp", "back"));
    ASSERT_TRUE(WaitUntil([&] { return Tag("T1")->Value() == QVariant("back"); }));

    // Stop, then Start: a second connection with another identifier.
    Client->Stop();
    EXPECT_TRUE(InfoHas(QStringLiteral("MqttClient1:Disconnect:127.0.0.1 : %1").arg(Broker.Port())));
    Client->Start();
    ASSERT_TRUE(Subscribed(3, 1));
    const QStringList Ids = Broker.ConnectedClientIds().filter(QRegularExpression("^Dranvel"));
    ASSERT_GE(Ids.size(), 1);
    for (const QString &Id : Ids)
        EXPECT_TRUE(QRegularExpression("^Dranvel\\.[0-9A-F]{16}$").match(Id).hasMatch()) << Id.toStdString();
    EXPECT_EQ(Ids.size(), QSet<QString>(Ids.begin(), Ids.end()).size()) << Ids.join(' ').toStdString();
    EXPECT_GE(Ids.size(), 2) << Broker.Log().toStdString();
}

// A broker that stops answering (frozen, its socket open) is taken for gone once it has been
// silent for the time-out: the connection closes, a line tells it, the LED goes off; once the
// broker answers again the watchdog connects and values flow.
TEST_F(MqttProject, ASilentBrokerIsDetectedAndTheClientComesBackWhenItAnswersAgain)
{
    MosquittoBroker Broker;
    Load(ProjectText(Broker.Port(), {{"T1", "plant/t", {}}}, QStringLiteral("    ReconnectDelay = 2000\n")));
    // Long enough that a loaded machine's late ping reply is not taken for silence.
    Client->SetSilenceTimeout(3000);
    ASSERT_TRUE(Subscribed(1, 1)) << Dump(Info).toStdString();
    auto *Led = qobject_cast<TXLedP *>(Scheme->FindComponent("Led1"));
    ASSERT_TRUE(WaitUntil([&] { return Led->Value() == QVariant(true); }));
    // A broker that answers its pings is not silent, though no message comes.
    const auto Quiet = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() - Quiet > 5s; }));
    EXPECT_TRUE(Errors->History().filter("No Answer From Broker").isEmpty()) << Dump(Errors).toStdString();

    Broker.Pause();
    EXPECT_TRUE(WaitUntil([&] {
        return !Errors->History().filter(QStringLiteral("MqttClient1:No Answer From Broker In 3000 ms: 127.0.0.1 : %1").arg(Broker.Port())).isEmpty()
               && Led->Value() == QVariant(false);
    })) << Dump(Errors).toStdString();
    Broker.Resume();
    ASSERT_TRUE(Subscribed(2, 1)) << Dump(Info).toStdString() << Dump(Errors).toStdString();
    ASSERT_TRUE(Broker.Publish("plant/t", "again"));
    ASSERT_TRUE(WaitUntil([&] { return Tag("T1")->Value() == QVariant("again"); }));
    EXPECT_TRUE(WaitUntil([&] { return Led->Value() == QVariant(true); }));
}

TEST_F(MqttProject, StopAndStartFromAReceivedMessageDoNotWaitForItsReader)
{
    MosquittoBroker Broker;
    Load(ProjectText(Broker.Port(), {{"T1", "a/b", {}}}));
    ASSERT_TRUE(Subscribed(1, 1));
    int Restarts = 0;
    Tag("T1")->SetOnReadValue(TXLangEvent(Tag("T1"), [&] {
        Client->Stop();
        Client->Start();
        ++Restarts;
    }));
    ASSERT_TRUE(Broker.Publish("a/b", "1"));
    ASSERT_TRUE(WaitUntil([&] { return Restarts == 1; }));
    ASSERT_TRUE(Subscribed(2, 1)) << Dump(Info).toStdString();
    Tag("T1")->SetOnReadValue({});
    ASSERT_TRUE(Broker.Publish("a/b", "2"));
    ASSERT_TRUE(WaitUntil([&] { return Tag("T1")->Value() == QVariant("2"); }));
    EXPECT_EQ(Restarts, 1);
}

TEST_F(MqttProject, AWrongPasswordIsReportedAndTheRightOneConnects)
{
    MosquittoBroker Broker({.User = "operator", .Password = "right"});
    Load(ProjectText(Broker.Port(), {{"T1", "a/b", {}}},
                     "    UserName = 'operator'\n    UserPassword = 'wrong'\n"));
    ASSERT_TRUE(WaitUntil([&] { return Errors->History().filter("MqttClient1:Connection refused, not authorized").size() >= 1; }))
        << Dump(Errors).toStdString();
    EXPECT_FALSE(Dump(Errors).contains("wrong"));
    EXPECT_FALSE(Dump(Info).contains("wrong"));
    Window.reset();

    Load(ProjectText(Broker.Port(), {{"T1", "a/b", {}}}, "    UserName = 'operator'\n    UserPassword = 'right'\n"));
    ASSERT_TRUE(Subscribed(1, 1)) << Dump(Errors).toStdString();
    ASSERT_TRUE(Broker.Publish("a/b", "in"));
    ASSERT_TRUE(WaitUntil([&] { return Tag("T1")->Value() == QVariant("in"); }));
    EXPECT_EQ(Errors->History().size(), 0) << Dump(Errors).toStdString();
}

TEST_F(MqttProject, TenThousandMessagesOverAHundredTopicsAllReachTheirTags)
{
    MosquittoBroker Broker;
    QList<TTagLine> Tags;
    for (int I = 0; I < 100; ++I)
        Tags.append({QStringLiteral("T%1").arg(I), QStringLiteral("load/%1").arg(I), {}});
    Load(ProjectText(Broker.Port(), Tags, "    IOInfo = False\n"));
    ASSERT_TRUE(WaitUntil([&] { return Client->MqttRawClient()->NextMessageID() == 2; }));
    std::atomic<int> Reads{0};
    for (int I = 0; I < 100; ++I) {
        TXMqttTag *T = Tag(qPrintable(QStringLiteral("T%1").arg(I)));
        T->SetOnReadValue(TXLangEvent(T, [&Reads] { ++Reads; }));
    }
    // The SUBACK may still be on its way: a retained marker shows when the subscription stands.
    ASSERT_TRUE(Broker.Publish("load/0", "ready", true));
    ASSERT_TRUE(WaitUntil([&] { return Tag("T0")->Value() == QVariant("ready"); }));
    Reads = 0;

    QList<QByteArray> Lines;
    for (int N = 0; N < 100; ++N)
        Lines.append(QByteArray::number(N));
    // A hundred publishers at once, each on a connection and thread of its own.
    std::atomic<int> Published{0};
    std::vector<std::thread> Publishers;
    for (int I = 0; I < 100; ++I)
        Publishers.emplace_back([&, I] {
            if (Broker.PublishAll(QStringLiteral("load/%1").arg(I), Lines))
                ++Published;
        });
    for (auto &Pub : Publishers)
        Pub.join();
    ASSERT_EQ(Published.load(), 100) << Broker.Log().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Reads.load() >= 10000; }, 60s)) << Reads.load();
    for (int I = 0; I < 100; ++I)
        EXPECT_EQ(Tag(qPrintable(QStringLiteral("T%1").arg(I)))->Value(), QVariant("99"));
    EXPECT_EQ(Errors->History().size(), 0) << Dump(Errors).toStdString();
}
