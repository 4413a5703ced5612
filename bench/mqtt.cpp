// Messages per second through our MQTT client against mosquitto's own command-line clients, on
// one mosquitto broker on loopback:
// - receiving: N messages from mosquitto_pub -l on one topic reach our tag (every value counted by
//   its OnReadValue) and mosquitto_sub -C N, both subscribed to the same stream;
// - publishing: N writes of a tag's Value, and mosquitto_pub -l with N lines, each counted by a
//   mosquitto_sub -C N of its own topic.
// Usage: bench_mqtt [N] (default 20000). Last line: ratio=<the lower of the two ours/peer ratios>
// (higher is better for us).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "Dispatcher.h"
#include "GlobalDataModule.h"
#include "MosquittoBroker.h"
#include "NetworkRegistration.h"
#include "ProgramMode.h"
#include "TdMqtt.h"
#include "UiRegistration.h"
#include "XMqttClient.h"
#include "XMqttTag.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point From, Clock::time_point To)
{
    return std::chrono::duration<double>(To - From).count();
}

// Serves the UI thread's work until Done, or gives up after Bound.
bool ServeUntil(const std::function<bool()> &Done, std::chrono::seconds Bound = std::chrono::seconds(120))
{
    const auto Deadline = Clock::now() + Bound;
    while (!Done()) {
        if (Clock::now() > Deadline)
            return false;
        TDispatcher::WaitServing([] { return TDispatcher::PendingCalls() > 0; }, std::chrono::milliseconds(1));
        TDispatcher::ServePending();
        QCoreApplication::processEvents();
    }
    return true;
}

// A mosquitto_sub that counts Count messages of Topic and has shown that its subscription stands
// (a first message "w", published until it arrives, is one of the Count + 1).
std::unique_ptr<PeerProcess> StartCounter(const MosquittoBroker &Broker, const QString &Topic, int Count)
{
    auto Sub = Broker.StartClient("mosquitto_sub", {"-t", Topic, "-C", QString::number(Count + 1)});
    for (int Try = 0; Try < 200 && !Sub->ReadStdout().contains("w\n"); ++Try) {
        Broker.Publish(Topic, "w");
        Sub->ReadStdout(100);
    }
    if (!Sub->ReadStdout().contains("w\n")) {
        std::fprintf(stderr, "mosquitto_sub did not subscribe to %s\n", qPrintable(Topic));
        std::exit(1);
    }
    return Sub;
}

// A file of Count lines "0" to "Count - 1", for mosquitto_pub -l to read from.
QString LinesFile(const MosquittoBroker &Broker, int Count)
{
    QByteArray Text;
    for (int I = 0; I < Count; ++I)
        Text += QByteArray::number(I) + '\n';
    return Broker.WriteFile("lines.txt", Text);
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication App(argc, argv);
    const int N = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterNetworkClasses();
    // As the runner: containers show the data module's pictures, in every request's copy too.
    CreateGlobalDataModule();

    MosquittoBroker Broker;
    const QString Input = LinesFile(Broker, N);
    TComponent Owner;
    auto *Client = new TXMqttClient(&Owner);
    Client->SetName("MqttClient1");
    Client->SetDeviceIp("127.0.0.1");
    Client->SetDevicePort(Broker.Port());
    auto *In = new TXMqttTag(&Owner);
    In->SetTopic("bench/in");
    In->SetParent(Client);
    auto *Out = new TXMqttTag(&Owner);
    Out->SetTopic("bench/out");
    Out->SetTopicType(TXTopicType::mPub);
    Out->SetParent(Client);
    int Reads = 0;
    In->SetOnReadValue(TXLangEvent(In, [&Reads] { ++Reads; }));
    Client->Start();
    // Our subscription stands once a message arrives.
    if (!ServeUntil([&] {
            if (In->Value() == QVariant("w"))
                return true;
            Broker.Publish("bench/in", "w");
            return false;
        })) {
        std::fprintf(stderr, "our client did not subscribe\n");
        return 1;
    }

    // Receiving: one stream, two subscribers.
    auto PeerSub = StartCounter(Broker, "bench/in", N);
    ServeUntil([&] { return In->Value() == QVariant("w"); });
    Reads = 0;
    const auto Start = Clock::now();
    auto Pub = Broker.StartClient("mosquitto_pub", {"-t", "bench/in", "-l"}, Input);
    Clock::time_point OursDone{}, PeerDone{};
    const bool Received = ServeUntil([&] {
        if (OursDone == Clock::time_point{} && Reads >= N)
            OursDone = Clock::now();
        PeerSub->ReadStdout(); // a full pipe would hold mosquitto_sub up
        if (PeerDone == Clock::time_point{} && !PeerSub->Running())
            PeerDone = Clock::now();
        return OursDone != Clock::time_point{} && PeerDone != Clock::time_point{};
    });
    Pub->WaitForFinished(30000);
    if (!Received) {
        std::fprintf(stderr, "receiving did not finish: ours %d of %d\n", Reads, N);
        return 1;
    }
    const double OursIn = N / Seconds(Start, OursDone);
    const double PeerIn = N / Seconds(Start, PeerDone);

    // Publishing: our tag writes, then mosquitto_pub -l, each counted by its own subscriber.
    auto OursCounter = StartCounter(Broker, "bench/out", N);
    const auto OursStart = Clock::now();
    for (int I = 0; I < N; ++I)
        Out->SetValue(I);
    OursCounter->WaitForFinished(120000);
    const double OursOut = N / Seconds(OursStart, Clock::now());

    auto PeerCounter = StartCounter(Broker, "bench/peer", N);
    const auto PeerStart = Clock::now();
    auto PeerPub = Broker.StartClient("mosquitto_pub", {"-t", "bench/peer", "-l"}, Input);
    PeerCounter->WaitForFinished(120000);
    const double PeerOut = N / Seconds(PeerStart, Clock::now());
    PeerPub->WaitForFinished(30000);

    Client->IRClose();
    std::printf("messages: %d\n", N);
    std::printf("receive ours (tag events): %.0f msg/s\n", OursIn);
    std::printf("receive mosquitto_sub:     %.0f msg/s\n", PeerIn);
    std::printf("publish ours (tag writes): %.0f msg/s\n", OursOut);
    std::printf("publish mosquitto_pub -l:  %.0f msg/s\n", PeerOut);
    std::printf("ratio=%.2f\n", std::min(OursIn / PeerIn, OursOut / PeerOut));
    return 0;
}
