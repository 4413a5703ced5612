// What a runner costs while little happens, against plain clients written on the libraries a user
// would reach for, each measured in a process of its own (CPU time and context switches from
// getrusage, so everything the process does counts, every thread included):
// (a) MQTT: the runner's libraries run a project with one MQTT client and one 100 ms timer whose
//     script publishes a counter (the tag also receives it back), against a libmosquitto client
//     that publishes the same counter every 100 ms on its own subscribed topic, in one thread that
//     sleeps in the library's loop until the next publish;
// (b) Modbus: 50 Modbus TCP devices (libmodbus servers in this process), polled by one
//     communicator each (ten holding registers, Delay 100), against a libmodbus poller that makes
//     the same reads at the same pace (one thread, each device read again Delay + 10 ms after its
//     last read).
// The sides take turns, round by round (the order swaps each round); each side's best round
// counts. Usage: bench_idle_cost [seconds per run] [rounds] [mqtt|modbus] (default 20, 2 and
// both parts; the ratio line needs both). With
// IDLE_COST_DETAIL=1 each run also lists its threads' wake-ups and, for ours, the events the UI
// thread handled by kind and receiver class.
// Last line: ratio=<the lower of the two CPU ratios peer/ours> (higher is better for us; goals:
// MQTT at least 0.67 with at most 40 wake-ups/s of ours, Modbus at least 0.5 with at least 0.99
// of the peer's reads/s).
#include "CXPlatform.h"
#include "GlobalDataModule.h"
#include "ModbusTestServer.h"
#include "MosquittoBroker.h"
#include "PDFLibPlatformServices.h"
#include "PeerProcess.h"
#include "RunnerLibraries.h"
#include "XMqttTag.h"
#include "XScheme.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <modbus/modbus.h>
#include <mosquitto.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Devices = 50;
constexpr int Registers = 10;
constexpr int PollDelay = 100;      // the communicators' Delay
constexpr int TimerDelay = 100;     // the publishing timer
constexpr int SettleSeconds = 3;    // connections and first passes before the measurement
const char *const Topic = "idle1/count";

struct TUsage
{
    double CpuMs = 0;
    long Switches = 0;
};

TUsage Usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_nvcsw + u.ru_nivcsw};
}

// Context switches of each thread of this process, by kernel thread id.
std::map<std::string, long> ThreadSwitches()
{
    std::map<std::string, long> result;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream status("/proc/self/task/" + tid.toStdString() + "/status");
        std::string line, name;
        long total = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0)
                name = line.substr(6);
            else if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stol(line.substr(line.find(':') + 1));
        }
        result[tid.toStdString() + " " + name] = total;
    }
    return result;
}

// Measures Seconds of the process's life from now: Wait runs it (an event loop, a poll loop),
// Work tells how much was done so far. Prints the child's result line.
template <class TWait, class TWork>
void MeasureChild(double Seconds, TWait Wait, TWork Work)
{
    const bool listThreads = std::getenv("IDLE_COST_DETAIL") != nullptr;
    const auto threadsBefore = ThreadSwitches();
    const TUsage before = Usage();
    const double workBefore = Work();
    const auto start = Clock::now();
    Wait(start + std::chrono::milliseconds(qint64(Seconds * 1000)));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    const TUsage after = Usage();
    const double work = Work() - workBefore;
    if (listThreads)
        for (const auto &[thread, switches] : ThreadSwitches()) {
            const auto it = threadsBefore.find(thread);
            const long delta = switches - (it == threadsBefore.end() ? 0 : it->second);
            if (delta > 0)
                std::printf("thread %s: %.1f wake-ups/s\n", thread.c_str(), delta / took);
        }
    std::printf("RESULT %.4f %.3f %.3f\n", (after.CpuMs - before.CpuMs) / took, (after.Switches - before.Switches) / took,
                work / took);
    std::fflush(stdout);
}

// Counts the events the UI thread handles, by kind and receiver class.
class TEventCounter : public QObject
{
public:
    std::map<std::string, long> Counts;
    bool eventFilter(QObject *Receiver, QEvent *Event) override
    {
        if (QThread::currentThread() == thread()) {
            const char *name = Receiver ? Receiver->metaObject()->className() : "?";
            std::string key = std::to_string(int(Event->type())) + " " + name;
            if (Event->type() == QEvent::Timer)
                if (auto *timer = qobject_cast<QTimer *>(Receiver); timer && timer->parent())
                    key += std::string(" of ") + timer->parent()->metaObject()->className();
            ++Counts[key];
        }
        return false;
    }
    void Print(double Seconds) const
    {
        for (const auto &[key, count] : Counts)
            std::printf("event %s: %.1f/s\n", key.c_str(), count / Seconds);
    }
};

QString MqttProject(int BrokerPort)
{
    return QStringLiteral(R"(object Idle: TXScheme
  Size.Width = 320.0
  Size.Height = 240.0
  object CountScript: TXScript
    ScriptCode = 'begin Count.Value := StrToIntDef(VarToStr(Count.Value), 0) + 1; end.'
    object RefCount: TXObjectRef
      RefObject = Count
    end
  end
  object Tick: TXTimer
    Delay = %2
    Value = True
    Loop = True
    object TickCommand: TXEventCommad
      EventName = 'OnTimer'
      RefObject = CountScript
      RefCommand = 'Run'
    end
  end
  object Broker: TXMqttClient
    DeviceIp = '127.0.0.1'
    DevicePort = %1
    AutoStart = True
    object Count: TXMqttTag
      Topic = '%3'
    end
  end
end
)")
        .arg(BrokerPort)
        .arg(TimerDelay)
        .arg(QLatin1String(Topic));
}

QString ModbusProject(const std::vector<int> &Ports)
{
    QString text = QStringLiteral("object Idle: TXScheme\n  Size.Width = 320.0\n  Size.Height = 240.0\n");
    for (size_t d = 0; d < Ports.size(); ++d) {
        text += QStringLiteral("  object Device%1: TXModBusTCPClient\n"
                               "    DeviceIp = '127.0.0.1'\n"
                               "    DevicePort = %2\n"
                               "    UnitID = 1\n"
                               "    TimeOut = 1000\n"
                               "    Delay = %3\n"
                               "    ReconnectDelay = 2000\n"
                               "    AutoStart = True\n")
                    .arg(d + 1)
                    .arg(Ports[d])
                    .arg(PollDelay);
        for (int r = 0; r < Registers; ++r)
            text += QStringLiteral("    object Tag%1_%2: TXPlcMTag\n"
                                   "      ReadType = rtAlways\n"
                                   "      RegFunction = fnHoldingReg\n"
                                   "      RegType = tgUint16\n"
                                   "      RegAddress = '%2'\n"
                                   "    end\n")
                        .arg(d + 1)
                        .arg(r);
        text += QStringLiteral("  end\n");
    }
    return text + QStringLiteral("end\n");
}

// Runs Project as the runner does, for Seconds after the settling time; Work reads the scheme.
int RunOurs(int argc, char **argv, const QString &Project, double Seconds,
            const std::function<double(TXScheme *)> &Work)
{
    RegisterRunnerLibraries();
    QApplication app(argc, argv);
    FillSystemFonts();
    CreateGlobalDataModule();
    QTemporaryDir folder;
    {
        QFile f(QDir(folder.path()).filePath(QStringLiteral("Idle.xPrj")));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(Project.toUtf8());
    }
    TXScheme *scheme = nullptr;
    auto *form = OpenAsRunner(folder.path(), QStringLiteral("Idle.xPrj"), scheme);
    if (!scheme) {
        std::fprintf(stderr, "the project did not load\n");
        return 1;
    }
    TEventCounter events;
    const bool detail = std::getenv("IDLE_COST_DETAIL") != nullptr;
    QTimer::singleShot(SettleSeconds * 1000, [&] {
        if (detail)
            app.installEventFilter(&events);
        const auto start = Clock::now();
        MeasureChild(
            Seconds,
            [&](Clock::time_point End) {
                QEventLoop loop;
                QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(End - Clock::now()), &loop,
                                   &QEventLoop::quit);
                loop.exec();
            },
            [&] { return Work(scheme); });
        if (detail) {
            app.removeEventFilter(&events);
            events.Print(std::chrono::duration<double>(Clock::now() - start).count());
        }
        app.quit();
    });
    app.exec();
    delete form;
    FreeGlobalDataModule();
    UnregisterPdfLibServices();
    return 0;
}

// ---- the libmosquitto peer ----

struct TMqttPeer
{
    long Received = 0;
    long Last = 0;
};

int RunPeerMqtt(int BrokerPort, double Seconds)
{
    mosquitto_lib_init();
    TMqttPeer peer;
    mosquitto *m = mosquitto_new("idle-cost-peer", true, &peer);
    mosquitto_message_callback_set(m, [](mosquitto *, void *Data, const mosquitto_message *Message) {
        auto *p = static_cast<TMqttPeer *>(Data);
        ++p->Received;
        p->Last = std::strtol(std::string(static_cast<const char *>(Message->payload), size_t(Message->payloadlen)).c_str(),
                              nullptr, 10);
    });
    if (mosquitto_connect(m, "127.0.0.1", BrokerPort, 40) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "peer cannot connect\n");
        return 1;
    }
    // The same filter as our client takes for the topic: its first level and "/#".
    mosquitto_subscribe(m, nullptr, "idle1/#", 0);
    long counter = 0;
    auto next = Clock::now();
    const auto runUntil = [&](Clock::time_point End) {
        for (auto now = Clock::now(); now < End; now = Clock::now()) {
            if (now >= next) {
                const std::string payload = std::to_string(++counter);
                mosquitto_publish(m, nullptr, Topic, int(payload.size()), payload.data(), 0, true);
                next += std::chrono::milliseconds(TimerDelay);
                continue;
            }
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(next, End) - now).count();
            mosquitto_loop(m, int(std::max<long long>(wait, 1)), 1);
        }
    };
    runUntil(Clock::now() + std::chrono::seconds(SettleSeconds));
    MeasureChild(Seconds, runUntil, [&] { return double(peer.Received); });
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
    mosquitto_lib_cleanup();
    return 0;
}

// ---- the libmodbus peer ----

int RunPeerModbus(const std::vector<int> &Ports, double Seconds)
{
    struct TDevice
    {
        modbus_t *Ctx = nullptr;
        Clock::time_point Due;
    };
    std::vector<TDevice> devices;
    for (int port : Ports) {
        modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
        if (!ctx || modbus_connect(ctx) != 0) {
            std::fprintf(stderr, "libmodbus cannot connect to %d\n", port);
            return 1;
        }
        modbus_set_slave(ctx, 1);
        devices.push_back({ctx, Clock::now() + std::chrono::milliseconds(PollDelay + 10)});
    }
    long reads = 0;
    uint16_t regs[Registers];
    const auto runUntil = [&](Clock::time_point End) {
        for (;;) {
            auto next = std::min_element(devices.begin(), devices.end(),
                                         [](const TDevice &A, const TDevice &B) { return A.Due < B.Due; });
            if (next->Due >= End) {
                const auto end = std::chrono::time_point_cast<std::chrono::nanoseconds>(End);
                const timespec ts{time_t(end.time_since_epoch().count() / 1000000000),
                                  long(end.time_since_epoch().count() % 1000000000)};
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
                return;
            }
            const auto due = std::chrono::time_point_cast<std::chrono::nanoseconds>(next->Due);
            const timespec ts{time_t(due.time_since_epoch().count() / 1000000000),
                              long(due.time_since_epoch().count() % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
            if (modbus_read_registers(next->Ctx, 0, Registers, regs) == Registers)
                ++reads;
            next->Due = Clock::now() + std::chrono::milliseconds(PollDelay + 10);
        }
    };
    runUntil(Clock::now() + std::chrono::seconds(SettleSeconds));
    MeasureChild(Seconds, runUntil, [&] { return double(reads); });
    for (TDevice &d : devices) {
        modbus_close(d.Ctx);
        modbus_free(d.Ctx);
    }
    return 0;
}

std::vector<int> PortsFrom(const char *List)
{
    std::vector<int> ports;
    for (const QString &p : QString::fromLatin1(List).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ports.push_back(p.toInt());
    return ports;
}

int Child(int argc, char **argv)
{
    const std::string mode = argv[2];
    const double seconds = std::atof(argv[3]);
    if (mode == "ours-mqtt")
        return RunOurs(argc, argv, MqttProject(std::atoi(argv[4])), seconds, [](TXScheme *Scheme) {
            auto *tag = qobject_cast<TXMqttTag *>(Scheme->FindComponent(QStringLiteral("Count")));
            return tag ? tag->Value().toDouble() : 0.0;
        });
    if (mode == "peer-mqtt")
        return RunPeerMqtt(std::atoi(argv[4]), seconds);
    if (mode == "ours-modbus")
        return RunOurs(argc, argv, ModbusProject(PortsFrom(argv[4])), seconds, [](TXScheme *Scheme) {
            double passes = 0;
            for (int d = 1; d <= Devices; ++d)
                if (QObject *c = Scheme->FindComponent(QStringLiteral("Device%1").arg(d)))
                    passes += c->property("TransactionNo").toDouble();
            return passes;
        });
    if (mode == "peer-modbus")
        return RunPeerModbus(PortsFrom(argv[4]), seconds);
    return 2;
}

struct TFigures
{
    double CpuMsPerS = 0;
    double WakeUpsPerS = 0;
    double WorkPerS = 0;
    bool Valid = false;
};

TFigures RunChild(const QString &Self, const QStringList &Arguments)
{
    PeerProcess child(Self, QStringList{QStringLiteral("--child")} + Arguments, {}, true);
    if (!child.WaitForFinished(600000)) {
        child.Kill();
        return {};
    }
    TFigures f;
    for (const QByteArray &line : child.ReadStdout().split('\n')) {
        if (line.startsWith("thread ") || line.startsWith("event "))
            std::printf("  %s\n", line.constData());
        if (line.startsWith("RESULT ")) {
            const QList<QByteArray> parts = line.split(' ');
            f = {parts.value(1).toDouble(), parts.value(2).toDouble(), parts.value(3).toDouble(), parts.size() >= 4};
        }
    }
    return f;
}

struct TRunSide
{
    const char *Name;
    QStringList Arguments;
    TFigures Best;
};

// Alternates the two sides for Rounds rounds and keeps each side's cheapest run.
void Alternate(const QString &Self, TRunSide &Ours, TRunSide &Peer, int Rounds, const char *WorkUnit)
{
    for (int round = 0; round < Rounds; ++round) {
        TRunSide *order[2] = {&Ours, &Peer};
        if (round % 2)
            std::swap(order[0], order[1]);
        for (TRunSide *side : order) {
            const TFigures f = RunChild(Self, side->Arguments);
            if (!f.Valid) {
                std::fprintf(stderr, "%s: the run failed\n", side->Name);
                std::exit(1);
            }
            std::printf("%-12s round %d: %7.3f ms CPU/s, %7.1f wake-ups/s, %7.2f %s\n", side->Name, round + 1,
                        f.CpuMsPerS, f.WakeUpsPerS, f.WorkPerS, WorkUnit);
            std::fflush(stdout);
            if (!side->Best.Valid || f.CpuMsPerS < side->Best.CpuMsPerS)
                side->Best = f;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        return Child(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const std::string only = argc > 3 ? argv[3] : "";
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString time = QString::number(seconds);

    TRunSide oursMqtt{"mqtt ours", {}, {}};
    TRunSide peerMqtt{"mqtt peer", {}, {}};
    if (only != "modbus") {
        MosquittoBroker broker;
        const QString brokerPort = QString::number(broker.Port());
        oursMqtt.Arguments = {QStringLiteral("ours-mqtt"), time, brokerPort};
        peerMqtt.Arguments = {QStringLiteral("peer-mqtt"), time, brokerPort};
        Alternate(self, oursMqtt, peerMqtt, rounds, "values/s");
    }
    if (only == "mqtt")
        return 0;

    std::vector<std::unique_ptr<ModbusTestServer>> servers;
    QStringList ports;
    for (int d = 0; d < Devices; ++d) {
        auto server = std::make_unique<ModbusTestServer>(100);
        server->SetLogging(false);
        server->Start();
        for (int r = 0; r < Registers; ++r)
            server->SetHoldingRegister(r, uint16_t(r * 3 + d));
        ports << QString::number(server->Port());
        servers.push_back(std::move(server));
    }
    TRunSide oursModbus{"modbus ours", {QStringLiteral("ours-modbus"), time, ports.join(QLatin1Char(','))}, {}};
    TRunSide peerModbus{"modbus peer", {QStringLiteral("peer-modbus"), time, ports.join(QLatin1Char(','))}, {}};
    Alternate(self, oursModbus, peerModbus, rounds, "reads/s");

    if (only == "modbus")
        return 0;
    const double mqttRatio = peerMqtt.Best.CpuMsPerS / oursMqtt.Best.CpuMsPerS;
    const double modbusRatio = peerModbus.Best.CpuMsPerS / oursModbus.Best.CpuMsPerS;
    const double readsRatio = oursModbus.Best.WorkPerS / peerModbus.Best.WorkPerS;
    std::printf("mqtt: CPU ratio peer/ours %.3f (goal >= 0.67), our wake-ups %.1f/s (goal <= 40), "
                "values/s ours %.2f peer %.2f\n",
                mqttRatio, oursMqtt.Best.WakeUpsPerS, oursMqtt.Best.WorkPerS, peerMqtt.Best.WorkPerS);
    std::printf("modbus (%d devices): CPU ratio peer/ours %.3f (goal >= 0.5), reads/s ours/peer %.3f "
                "(goal >= 0.99), wake-ups/s ours %.1f peer %.1f\n",
                Devices, modbusRatio, readsRatio, oursModbus.Best.WakeUpsPerS, peerModbus.Best.WakeUpsPerS);
    std::printf("ratio=%.3f\n", std::min(mqttRatio, modbusRatio));
    return 0;
}
