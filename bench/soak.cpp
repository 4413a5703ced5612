// A long run of the runner's libraries, as the runner runs a project, to see whether memory,
// descriptors or threads grow: one scheme reads a Modbus TCP device (a libmodbus server whose
// registers change), publishes the level on an MQTT broker (mosquitto) and reads it back, logs it
// into an SQLite table by script, draws it on a scope and a gauge, and serves an API method while
// a client calls it a few times a second.
// Usage: bench_soak [minutes] [report seconds] (default 10 minutes, a line every 60 s). Each line
// shows the resident set, open descriptors and threads, with what flowed meanwhile; the last line
// is growth_ratio=<RSS at the end / RSS after the first report> (goal: at most 1.05, with no
// growth of descriptors or threads).
#include "CXPlatform.h"
#include "GlobalDataModule.h"
#include "ModbusTestServer.h"
#include "MosquittoBroker.h"
#include "PDFLibPlatformServices.h"
#include "RunnerLibraries.h"
#include "XScheme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A free port on loopback, for the web server of the project text.
uint16_t FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), len);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

QString ProjectText(uint16_t ModbusPort, uint16_t MqttPort, uint16_t HttpPort, const QString &DbFile)
{
    return QStringLiteral(R"(object Soak: TXScheme
  Size.Width = 640.0
  Size.Height = 480.0
  AlarmError = ErrorAlarm
  AlarmInfo = InfoAlarm
  object InfoAlarm: TXAlarm
    Align = Top
    Size.Height = 30.0
  end
  object ErrorAlarm: TXAlarm
    Align = Top
    Size.Height = 30.0
  end
  object Gauge1: TXGaugeC
    position.X = 20.0
    position.Y = 80.0
    Size.Width = 160.0
    Size.Height = 160.0
    ValueMax = 1000.0
  end
  object MqttLevel: TXLabel
    Position.X = 200.0
    Position.Y = 80.0
    Size.Width = 120.0
    Size.Height = 22.0
  end
  object Scope1: TXScope
    Position.X = 20.0
    Position.Y = 260.0
    Size.Width = 600.0
    Size.Height = 200.0
    Delay = 20
    MaxValue = 1000.0
    object ScopeLevel: TXScopeTag
    end
  end
  object Db: TXDatabase
    ConnectionParams = (
      'DriverID=SQLite'
      'Database=%4')
    AutoConnect = True
    object Q: TXQuery
      SQL = 'SELECT ID, V FROM T WHERE 1=0'
      AutoOpen = True
      Database = Db
    end
  end
  object LogScript: TXScript
    ScriptCode = 'begin Q.Append; Q.SetFieldName(''V'', VarToStr(Gauge1.Value)); Q.Post; end.'
    object RefQ: TXObjectRef
      RefObject = Q
    end
    object RefGauge: TXObjectRef
      RefObject = Gauge1
    end
  end
  object LogTimer: TXTimer
    Delay = 500
    Value = True
    Loop = True
    object LogCommand: TXEventCommad
      EventName = 'OnTimer'
      RefObject = LogScript
      RefCommand = 'Run'
    end
  end
  object Broker: TXMqttClient
    DeviceIp = '127.0.0.1'
    DevicePort = %2
    AutoStart = True
    object MqttOut: TXMqttTag
      Topic = 'soak/level'
      TopicType = mPub
    end
    object MqttIn: TXMqttTag
      Topic = 'soak/level'
      object LinkMqttLabel: TXLinkToValue
        ToObject = MqttLevel
      end
    end
  end
  object HTTPServer1: TXHTTPServer
    ServerPort = %3
    AutoStart = True
    object Ping: TXHTTPApiMethod
      APIMethod = 'ping'
      object PingScript: TXScript
        ScriptCode = 'begin Ping.Value := ''pong''; end.'
        object PingRef: TXObjectRef
          RefObject = Ping
        end
      end
      object PingCommand: TXEventCommad
        RefObject = PingScript
        RefCommand = 'Run'
      end
    end
  end
  object Device: TXModBusTCPClient
    DeviceIp = '127.0.0.1'
    DevicePort = %1
    UnitID = 1
    TimeOut = 1000
    Delay = 50
    ReconnectDelay = 1000
    AutoStart = True
    object TagLevel: TXPlcMTag
      ReadType = rtAlways
      Delay = 100
      RegFunction = fnHoldingReg
      RegType = tgUint16
      RegAddress = '0'
      RegName = 'Level'
      object LinkGauge: TXLinkToValue
        ToObject = Gauge1
      end
      object LinkScope: TXLinkToValue
        ToObject = ScopeLevel
      end
      object LinkMqtt: TXLinkToValue
        ToObject = MqttOut
      end
    end
  end
end
)")
        .arg(ModbusPort)
        .arg(MqttPort)
        .arg(HttpPort)
        .arg(DbFile);
}

struct TProcessFigures
{
    long RssKb = 0;
    int Threads = 0;
    int Descriptors = 0;
};

TProcessFigures ReadFigures()
{
    TProcessFigures f;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                f.RssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
            else if (line.startsWith("Threads:"))
                f.Threads = line.mid(8).trimmed().toInt();
        }
    f.Descriptors = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    return f;
}

// One API call on a connection of its own; true when the reply carries the method's answer.
bool CallPing(uint16_t Port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    timeval tv{5, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(Port);
    bool ok = false;
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        const char request[] = "GET /ping/x HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(s, request, sizeof request - 1, MSG_NOSIGNAL) == ssize_t(sizeof request - 1)) {
            QByteArray reply;
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(s, buffer, sizeof buffer, 0)) > 0)
                reply.append(buffer, n);
            ok = reply.startsWith("HTTP/1.1 200") && reply.contains("pong");
        }
    }
    ::close(s);
    return ok;
}

int RowCount(const QString &DbFile)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("soak-count"));
        db.setDatabaseName(DbFile);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM T")) && q.next())
                rows = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("soak-count"));
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const double Minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int ReportSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    if (!(Minutes > 0)) {
        std::fprintf(stderr, "usage: bench_soak [minutes] [report seconds]\n");
        return 2;
    }
    // The runner's registrations, in its order.
    RegisterRunnerLibraries();
    QApplication App(argc, argv);
    FillSystemFonts();
    CreateGlobalDataModule();

    ModbusTestServer Device;
    Device.SetLogging(false);
    Device.Start();
    MosquittoBroker Broker;
    QTemporaryDir Folder;
    const QString DbFile = QDir(Folder.path()).filePath(QStringLiteral("soak.sdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("soak-setup"));
        db.setDatabaseName(DbFile);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, V TEXT)"))) {
            std::fprintf(stderr, "cannot create the SQLite table\n");
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("soak-setup"));
    const uint16_t HttpPort = FreePort();
    {
        QFile f(QDir(Folder.path()).filePath(QStringLiteral("Soak.xPrj")));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the project\n");
            return 1;
        }
        f.write(ProjectText(Device.Port(), Broker.Port(), HttpPort, DbFile).toUtf8());
    }

    TXScheme *Scheme = nullptr;
    auto *Form = OpenAsRunner(Folder.path(), QStringLiteral("Soak.xPrj"), Scheme);
    if (!Scheme) {
        std::fprintf(stderr, "the project did not load\n");
        return 1;
    }

    // The device's level changes every 100 ms; the web client calls five times a second.
    std::atomic<bool> Stop{false};
    std::atomic<long> Calls{0}, CallsOk{0};
    std::thread Feeder([&] {
        for (uint16_t v = 0; !Stop; v = uint16_t((v + 7) % 1000)) {
            Device.SetHoldingRegister(0, v);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::thread Client([&] {
        while (!Stop) {
            ++Calls;
            if (CallPing(HttpPort))
                ++CallsOk;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    const auto Start = Clock::now();
    const auto End = Start + std::chrono::milliseconds(qint64(Minutes * 60000));
    long FirstRss = 0;
    TProcessFigures First, Last;
    int Report = 0;
    QString LastMqtt;
    long MqttChanges = 0;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (auto *Label = Scheme->FindComponent(QStringLiteral("MqttLevel"))) {
            const QString v = Label->property("Value").toString();
            if (v != LastMqtt) {
                LastMqtt = v;
                ++MqttChanges;
            }
        }
    });
    Watch.start(100);
    QTimer Reporter;
    QObject::connect(&Reporter, &QTimer::timeout, [&] {
        const TProcessFigures f = ReadFigures();
        ++Report;
        if (Report == 1) {
            FirstRss = f.RssKb;
            First = f;
        }
        Last = f;
        std::printf("t=%llds rss_kb=%ld fds=%d threads=%d api_calls=%ld api_ok=%ld mqtt_values=%ld db_rows=%d\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - Start).count()),
                    f.RssKb, f.Descriptors, f.Threads, Calls.load(), CallsOk.load(), MqttChanges, RowCount(DbFile));
        std::fflush(stdout);
        if (Clock::now() + std::chrono::seconds(ReportSeconds) / 2 > End)
            App.quit();
    });
    Reporter.start(ReportSeconds * 1000);
    App.exec();

    Stop = true;
    Feeder.join();
    Client.join();
    delete Form;
    FreeGlobalDataModule();
    UnregisterPdfLibServices();
    if (Report < 2 || FirstRss <= 0) {
        std::fprintf(stderr, "too short a run for a growth figure (two reports at least)\n");
        return 1;
    }
    std::printf("descriptors_growth=%d threads_growth=%d\n", Last.Descriptors - First.Descriptors,
                Last.Threads - First.Threads);
    std::printf("growth_ratio=%.3f\n", double(Last.RssKb) / double(FirstRss));
    return 0;
}
