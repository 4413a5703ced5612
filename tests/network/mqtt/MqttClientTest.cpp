// The MQTT client object and its tags without a broker (settings, topic filters, the stored
// password, the design answers) and against the fake broker (what the reader reports).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "Credential.h"
#include "FakeDesignerServices.h"
#include "FakeMqttBroker.h"
#include "GlyphBase.h"
#include "NetworkRegistration.h"
#include "ObjectText.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "TdMqtt.h"
#include "UiRegistration.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XMqttClient.h"
#include "XMqttTag.h"
#include "XScheme.h"

#include <gtest/gtest.h>
#include <memory>

// Drives the client and its tags at three depths. Filters, settings and change events are checked
// on bare objects with direct calls and no connection. The two broker tests start a client with
// one tag on topic "a", wait for its opening bytes, send handmade MQTT packets and read the
// outcome from the tag's value and the error alarm's history. Those results arrive asynchronously,
// so each is awaited before exact line counts are compared. The designer test works on registries
// and a services pointer reached through free functions, so it resets or restores them itself.
TEST(MqttClient, TopicFiltersGroupFirstLevelsAndKeepPlainTopics)
{
    // A topic with a non-empty first level becomes "level/#", while one without a slash, or with a
    // leading slash, stays as it is. Duplicates collapse, and a newly met group goes in front:
    // "a/1" gives a/#, "b/2" puts b/# before it, and "a/3" adds nothing, leaving b/#, a/#.
    const struct {
        QStringList Topics;
        QStringList Filters;
    } Cases[] = {
        {{"plant/line1/temp", "plant/line2/temp", "status"}, {"plant/#", "status"}},
        {{"/x/y", "status", "/x/y"}, {"/x/y", "status"}},
        {{"a/1", "b/2", "a/3"}, {"b/#", "a/#"}},
        {{"a/#", "a/b"}, {"a/#"}},
        {{}, {}},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(TXMqttClient::TopicFilters(Case.Topics), Case.Filters) << Case.Topics.join(' ').toStdString();
}

TEST(MqttClient, SettingsKeepTheirBoundsAndThePasswordIsNeverInClear)
{
    TXMqttClient Client;
    EXPECT_EQ(Client.ClientID(), "Dranvel");
    EXPECT_EQ(Client.DeviceIp(), "LocalHost");
    EXPECT_EQ(Client.DevicePort(), 1883);
    EXPECT_EQ(Client.TransactionNo(), 0u);
    // Both delays have a floor rather than rejecting small values: 100 becomes 500 here, and a
    // reconnect delay of 1000 becomes 2000. Values above the floor are kept unchanged.
    Client.SetTimeOut(100);
    EXPECT_EQ(Client.TimeOut(), 500u);
    Client.SetTimeOut(1500);
    EXPECT_EQ(Client.TimeOut(), 1500u);
    Client.SetReconnectDelay(1000);
    EXPECT_EQ(Client.ReconnectDelay(), 2000);
    Client.SetReconnectDelay(2500);
    EXPECT_EQ(Client.ReconnectDelay(), 2500);
    Client.SetName("MqttClient1");
    EXPECT_EQ(Client.IDGetShortInfo(), "LocalHost:1883:Dranvel");

    // A plain value (an older file, a script) is protected as it is set; the text keeps the
    // protected form and reads back to the same secret.
    Client.SetUserPassword("s3cret");
    EXPECT_TRUE(IsProtectedCredential(Client.UserPassword()));
    EXPECT_EQ(UnprotectCredential(Client.UserPassword()), "s3cret");
    const QString Text = ObjectToDfmText(&Client);
    EXPECT_FALSE(Text.contains("s3cret")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("UserPassword = '{XC1}")) << Text.toStdString();
    // Setting an already protected value must leave it as it is. If it were protected a second
    // time, a saved object would come back with a password that no longer unprotects to the
    // secret.
    TXMqttClient Copy;
    Copy.SetUserPassword(Client.UserPassword());
    EXPECT_EQ(Copy.UserPassword(), Client.UserPassword());
    // The raw client gets the clear password only through this call, which unprotects the stored
    // form for the log-in.
    Client.ConfigureModBusClient();
    EXPECT_EQ(Client.MqttRawClient()->Pwd(), "s3cret");

    TXMqttTag Tag;
    // Outer blanks are trimmed but inner quotes stay. The short info then wraps the topic in
    // quotes and doubles those inside, so plant/"a" shows as "plant/""a""".
    Tag.SetTopic("  plant/\"a\" ");
    EXPECT_EQ(Tag.Topic(), "plant/\"a\"");
    EXPECT_EQ(Tag.IDGetShortInfo(), "\"plant/\"\"a\"\"\"");
    EXPECT_EQ(Tag.TopicType(), TXTopicType::mPubSub);
}

TEST(MqttClient, ReceivedValuesRunLinksAndEventsOnlyWhenTheTextChanges)
{
    TXMqttTag Tag;
    int Read = 0, Changed = 0;
    Tag.SetOnReadValue(TXLangEvent(&Tag, [&] { ++Read; }));
    // Both counters are equal here only if OnReadValue has already run for the same message; in
    // the opposite order Read would be one behind.
    Tag.SetOnChangeValue(TXLangEvent(&Tag, [&] {
        ++Changed;
        EXPECT_EQ(Read, Changed); // right after OnReadValue
    }));
    // Events holds running totals, not counts per step. The first empty payload fires nothing
    // because a new tag's text is already empty, yet the last change from "2" to empty counts as
    // the third event.
    const struct {
        QString Payload;
        int Events;
    } Steps[] = {{"", 0}, {"1", 1}, {"1", 1}, {"2", 2}, {"", 3}, {"", 3}};
    for (const auto &Step : Steps) {
        Tag.SetValueFromDevice(Step.Payload);
        // The value must match the payload even on the steps that raise no event.
        EXPECT_EQ(Tag.Value(), QVariant(Step.Payload));
        EXPECT_EQ(Read, Step.Events) << Step.Payload.toStdString();
        EXPECT_EQ(Changed, Step.Events);
    }
}

TEST(MqttClient, ReaderReportsAndRefusalsReachTheErrorAlarm)
{
    FakeMqttBroker Broker;
    // Declared after Broker and so destroyed before it: the client goes while its broker still
    // exists.
    TComponent Owner;
    auto *Errors = new TXAlarm(&Owner);
    auto *Client = new TXMqttClient(&Owner);
    Client->SetName("MqttClient1");
    Client->SetAlarmError(Errors);
    Client->SetDeviceIp("127.0.0.1");
    Client->SetDevicePort(Broker.Port());
    auto *Tag = new TXMqttTag(&Owner);
    Tag->SetTopic("a");
    Tag->SetParent(Client);
    Client->Start();
    // The later wait for the published tag write counts on from this same figure, so a change in
    // what the client sends on connecting affects both places.
    ASSERT_TRUE(WaitUntil([&] { return Broker.Received(0).size() >= 39; }));
    EXPECT_TRUE(Client->WachDogRunning());

    // Refused: the CONNACK's text. An over-long packet: read past and told. A message after them
    // still arrives.
    std::vector<uint8_t> Big{0x30, 0x80, 0x80, 0x80, 0x01, 0x00, 0x01, 'a'}; // 2 MiB
    // The remaining length 80 80 80 01 decodes to 1 * 128^3 = 2097152. Three of those bytes, the
    // topic length and 'a', are already among the eight listed, hence the minus 3.
    Big.resize(8 + 2 * 1024 * 1024 - 3, 'x');
    ASSERT_TRUE(Broker.Send({0x20, 0x02, 0x00, 0x05}));
    ASSERT_TRUE(Broker.Send(Big));
    // Remaining length 4 is two bytes of topic length, one of topic and one of payload. Its
    // arrival proves that the reader skipped exactly the dropped packet's bytes, and that both
    // error lines can be counted now.
    ASSERT_TRUE(Broker.Send({0x30, 0x04, 0x00, 0x01, 'a', '7'}));
    ASSERT_TRUE(WaitUntil([&] { return Tag->Value() == QVariant("7"); }));
    EXPECT_EQ(Errors->History().filter("MqttClient1:").size(), 2) << Errors->History().join('\n').toStdString();
    EXPECT_EQ(Errors->History().filter("MqttClient1:Connection refused, not authorized").size(), 1);
    EXPECT_EQ(Errors->History().filter("MqttClient1:Packet of 2097152 bytes dropped").size(), 1);

    // Written while connected: published. The broker goes: reported once for the tag.
    Tag->SetValue("8");
    // The write of "8" adds six bytes: two of fixed header, two of topic length, one of topic and
    // one of payload.
    ASSERT_TRUE(WaitUntil([&] { return Broker.Received(0).size() >= 39 + 6; }));
    Broker.DropClient();
    // The client must have noticed the loss first; a write made earlier could still count as sent
    // and leave no line.
    ASSERT_TRUE(WaitUntil([&] { return !Client->MqttRawClient()->Connected(); }));
    Tag->SetValue("9");
    Tag->SetValue("10");
    EXPECT_EQ(Errors->History().filter("MqttClient1:a Not Published.").size(), 1);

    // Stopped: dropped without a word.
    Client->Stop();
    Tag->SetValue("11");
    // The total is still the one line from before Stop, so the write of "11" added none.
    EXPECT_EQ(Errors->History().filter("Not Published.").size(), 1);
    Client->IRClose();
    EXPECT_FALSE(Client->WachDogRunning());
}

// Packets the client cannot use come from outside: each kind is reported (the first at once, a
// burst of one kind in one count line), and the stream goes on with the next good packet.
TEST(MqttClient, MalformedAndUnexpectedPacketsAreReportedAndTheNextGoodOneArrives)
{
    FakeMqttBroker Broker;
    TComponent Owner;
    auto *Errors = new TXAlarm(&Owner);
    auto *Client = new TXMqttClient(&Owner);
    Client->SetName("MqttClient1");
    Client->SetAlarmError(Errors);
    Client->SetDeviceIp("127.0.0.1");
    Client->SetDevicePort(Broker.Port());
    // Sets how soon the count line of a burst follows its first line; the burst case below waits
    // for that second line.
    Client->MqttRawClient()->SetReportPeriod(300);
    auto *Tag = new TXMqttTag(&Owner);
    Tag->SetTopic("a");
    Tag->SetParent(Client);
    Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Broker.Received(0).size() >= 39; }));
    ASSERT_TRUE(Broker.Send({0x20, 0x02, 0x00, 0x00}));

    using Bytes = std::vector<uint8_t>;
    const auto Repeated = [](const Bytes &Packet, int Times) {
        Bytes Out;
        for (int i = 0; i < Times; ++i)
            Out.insert(Out.end(), Packet.begin(), Packet.end());
        return Out;
    };
    // The length bytes 81 80 40 decode to 1 + 0 + 64 * 16384 = 1048577, one over the limit. The
    // resize adds the four bytes of fixed header to that.
    Bytes OverLimit{0x30, 0x81, 0x80, 0x40, 0x00, 0x01, 'a'}; // 1 MiB + 1 of data
    OverLimit.resize(4 + 1024 * 1024 + 1, 'x');
    struct Case
    {
        const char *Name;
        Bytes Sent;
        QStringList Lines; // in order
    };
    // The burst case sends 50 PINGRESP packets with a body byte they may not have: the first is
    // told at once and the other 49 are summed up in the second line.
    const Case Cases[] = {
        {"topic beyond the packet", {0x30, 0x05, 0xFF, 0xFF, 'a', 'b', 'c'}, {"Malformed PUBLISH packet dropped."}},
        {"empty publish", {0x30, 0x00}, {"Malformed PUBLISH packet dropped."}},
        {"reserved type 0", {0x00, 0x00}, {"Unexpected reserved (0) packet dropped."}},
        {"reserved type 15", {0xF0, 0x00}, {"Unexpected reserved (15) packet dropped."}},
        {"a packet the client never asks for", {0xB0, 0x02, 0x00, 0x01}, {"Unexpected UNSUBACK packet dropped."}},
        {"a burst of one kind", Repeated({0xD0, 0x01, 0x00}, 50),
         {"Malformed PINGRESP packet dropped.", "Malformed PINGRESP packet dropped. (49 times since the last line)"}},
        {"over the limit, told before its data passes", OverLimit,
         {"Packet of 1048577 bytes dropped: larger than 1048576 bytes."}},
    };
    int Value = 0;
    for (const Case &C : Cases) {
        // Cleared before sending, because each case compares the whole history with its own lines.
        Errors->ResetState();
        // A new payload for each case, so the wait below cannot be satisfied by the value the
        // previous case left in the tag.
        const std::string Payload = std::to_string(++Value);
        Bytes Sent = C.Sent;
        // The length covers two bytes of topic length, one of topic and the payload. The good
        // packet goes out in the same send as the bad ones, so it is found only if the reader
        // resumes at the exact packet boundary.
        const Bytes Good{0x30, uint8_t(3 + Payload.size()), 0x00, 0x01, 'a'};
        Sent.insert(Sent.end(), Good.begin(), Good.end());
        Sent.insert(Sent.end(), Payload.begin(), Payload.end());
        ASSERT_TRUE(Broker.Send(Sent)) << C.Name;
        EXPECT_TRUE(WaitUntil([&] { return Tag->Value() == QVariant(QString::fromStdString(Payload)); })) << C.Name;
        // Waited for separately from the value: a burst's count line can come after the good
        // packet has already reached the tag.
        EXPECT_TRUE(WaitUntil([&] { return Errors->History().size() >= C.Lines.size(); })) << C.Name;
        const QStringList Lines = Errors->History();
        // Stops the test on a mismatch, which keeps the index into the expected lines within range
        // in the loop below.
        ASSERT_EQ(Lines.size(), C.Lines.size()) << C.Name << ": " << Lines.join('\n').toStdString();
        for (qsizetype i = 0; i < Lines.size(); ++i)
            EXPECT_TRUE(Lines[i].endsWith("MqttClient1:" + C.Lines[i])) << C.Name << ": " << Lines[i].toStdString();
    }
    // Random bytes: reported in a few lines, however many packets they seem to hold.
    Errors->ResetState();
    // Runs last because the noise may end inside a packet that claims more bytes than were sent,
    // after which no good packet could be expected to arrive.
    Bytes Noise(64 * 1024);
    uint32_t Seed = 12345;
    for (uint8_t &B : Noise) {
        // A fixed seed gives the same bytes on each run. The unsigned product wraps by definition,
        // and bits 16 to 23 are taken because the low bits of such a generator repeat quickly.
        Seed = Seed * 1103515245 + 12345;
        B = uint8_t(Seed >> 16);
    }
    ASSERT_TRUE(Broker.Send(Noise));
    EXPECT_TRUE(WaitUntil([&] { return !Errors->History().isEmpty(); }));
    EXPECT_LE(Errors->History().size(), 20) << Errors->History().join('\n').toStdString();
    Client->IRClose();
}

TEST(MqttDesigner, ClassesAreOfferedAndNestedAsDesigned)
{
    FreeCoreRegistries();
    SetProgramMode(TProgramMode::pmDesigner);
    RegisterCoreClasses();
    RegisterNetworkClasses();

    TStringList *Captions = ClassCaptionMap();
    ASSERT_TRUE(Captions);
    EXPECT_EQ(Captions->Values("TXMqttClient"), "Mqtt Client");
    EXPECT_EQ(Captions->Values("TXMqttTag"), "Mqtt Tag");
    // A tag belongs inside a client and not directly in a scheme. The refused pairs matter as much
    // as the allowed ones, since they show the rules are not simply permissive.
    const struct {
        const char *Parent, *Child;
        bool Allowed;
    } Nestings[] = {{"TXMqttClient", "TXMqttTag", true},   {"TXMqttClient", "TXLabel", true},
                    {"TXMqttClient", "TXAlarm", false},    {"TXMqttTag", "TXLinkToValue", true},
                    {"TXMqttTag", "TXEventCommad", true},  {"TXMqttTag", "TXPropertyRef", true},
                    {"TXScheme", "TXMqttTag", false}};
    for (const auto &N : Nestings)
        EXPECT_EQ(IsNestingAllowed(N.Parent, N.Child), N.Allowed) << N.Parent << " / " << N.Child;

    // The add-tag button takes the last tag's topic; a new tag from the palette takes its name.
    TXScheme Scheme;
    auto *Client = new TXMqttClient(&Scheme);
    TXMqttTag *First = Client->AddNewTag();
    EXPECT_EQ(First->Topic(), "");
    // Set before the second tag is added, since AddNewTag copies the topic at that moment.
    First->SetTopic("plant/a");
    TXMqttTag *Second = Client->AddNewTag();
    EXPECT_EQ(Second->Parent(), Client);
    EXPECT_EQ(Second->Owner(), &Scheme);
    EXPECT_EQ(Second->Topic(), "plant/a");
    EXPECT_NE(First->Name(), Second->Name());

    // The topic button shows every tag's topic and name in the list picker.
    TFakeDesignerServices Services;
    TDesignerServices *Previous = SetDesignerServices(&Services);
    Client->TransactionButton()->OnClick(Client->TransactionButton());
    // Restored straight after the click and before the assertions: a failing ASSERT returns from
    // the test and would leave the global pointer on the local Services.
    SetDesignerServices(Previous);
    ASSERT_EQ(Services.SelectInLists.Requests.size(), 1);
    const TSelectInListRequest &Request = Services.SelectInLists.Requests[0];
    EXPECT_TRUE(Request.Sorted);
    ASSERT_EQ(Request.Items.size(), 2);
    EXPECT_EQ(Request.Items[1].Value, "plant/a");
    EXPECT_EQ(Request.Items[1].ExtText, " <- " + Second->Name());
    // Replaces the topic copied from the first tag with the tag's own name.
    Second->IDDoAfterNew();
    EXPECT_EQ(Second->Topic(), Second->Name());
}
