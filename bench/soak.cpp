// A long run of the runner's libraries, as the runner runs a project, to see whether memory,
// descriptors or threads grow, and, with --faults, whether the project rides out its peers
// misbehaving. The plant scheme reads a Modbus TCP device (a process of its own whose holding
// register 0 steps once every 500 ms), logs each value to a text logger, writes it into an SQLite
// and a PostgreSQL historian by a script on the tag's read event, publishes it on an MQTT broker
// (mosquitto) and logs it back, serves it to a second scheme's JT client over a pipe server, draws
// it on a scope and a gauge, writes a PostgreSQL row every second from the UI thread, beats a
// 100 ms UI heartbeat into a logger, and answers an API method that a client calls five times a
// second.
//
// Usage: bench_soak [--faults] [minutes] [report seconds]
//   without --faults: every peer stays healthy (default 10 minutes, a line every 60 s);
//   with --faults (default 30 minutes): after a healthy minute, every 60 s one peer is broken in
//   turn and repaired: the device killed (restarted after 10 s) and frozen (15 s), mosquitto
//   restarted and frozen (70 s), PostgreSQL restarted and frozen (15 s), the JT pipe server closed
//   and reopened, 64 API clients at once for 10 s, 500 idle connections for 30 s, and (as root)
//   a network cut of 15 s between the project and the device and PostgreSQL, which then run in a
//   network namespace of their own behind a veth pair. A fault's slot lasts until its peer has
//   been back 25 s (at least 60 s), and the run ends with the slot running when its time is up.
// XS_SOAK_ALARMS=1 prints every alarm line with its time at the end; XS_SOAK_KEEP=1 keeps the
// project folder (loggers, SQLite file) and prints its path.
//
// Each value the device produced while it was reachable must reach the tag's logger, both
// historians, the MQTT read-back and the JT client, once and in order, or its loss must stand on
// an alarm line of an object on its road (from the fault's start until 10 s after its repair).
// A line per fault gives the time from the peer's return to its road's first new value, the
// values lost and how many of them no alarm reported, the largest UI heartbeat gap, RSS,
// descriptors and threads. Last lines: recovery_max_s=, ui_gap_max_ms=, unreported_lost=,
// growth_ratio= (RSS at the end / RSS after the healthy minute; goal at most 1.05).
#include "CXPlatform.h"
#include "Dispatcher.h"
#include "GlobalDataModule.h"
#include "MosquittoBroker.h"
#include "PeerProcess.h"
#include "PeerSocket.h"
#include "RunnerForm.h"
#include "RunnerLibraries.h"
#include "RunnerTrace.h"
#include "SocketHelpers.h"
#include "XAlarm.h"
#include "XScheme.h"
#include "XTCPPipeServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#ifndef XS_SOURCE_DIR
#error "XS_SOURCE_DIR must name the source folder (the PostgreSQL peer script lives there)"
#endif

namespace {

using namespace std::chrono_literals;

constexpr qint64 StepMs = 500; // the device's register steps this often

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------------------------------------
// The device: bench_soak --device <address> <port> <t0 ms>. Holding register 0 answers
// (now - t0) / StepMs, so the value the device holds at any moment is known to the benchmark
// without asking it, across kills and restarts.

int RunDevice(const char *Address, int Port, qint64 T0)
{
    modbus_t *Ctx = modbus_new_tcp(Address, Port);
    modbus_mapping_t *Map = modbus_mapping_new(0, 0, 10, 0);
    if (!Ctx || !Map)
        return 1;
    const int Listener = modbus_tcp_listen(Ctx, 1);
    if (Listener < 0) {
        std::fprintf(stderr, "device: cannot listen on %s:%d\n", Address, Port);
        return 1;
    }
    uint8_t Query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        int Client = modbus_tcp_accept(Ctx, const_cast<int *>(&Listener));
        if (Client < 0)
            continue;
        for (;;) {
            const int Length = modbus_receive(Ctx, Query);
            if (Length < 0)
                break;
            if (Length == 0)
                continue;
            Map->tab_registers[0] = uint16_t((NowMs() - T0) / StepMs);
            if (modbus_reply(Ctx, Query, Length, Map) < 0)
                break;
        }
        ::close(Client);
    }
}

// ---------------------------------------------------------------------------------------------
// Where the device and PostgreSQL live: a network namespace behind a veth pair when the benchmark
// runs as root (so that a network cut can be made), else loopback.

class TNetwork
{
public:
    TNetwork()
    {
        if (::geteuid() != 0 || QProcess::execute(QStringLiteral("ip"), {QStringLiteral("-V")}) != 0)
            return;
        const QString Id = QString::number(::getpid() % 100000);
        Namespace = QStringLiteral("xs-soak-") + Id;
        HostLink = QStringLiteral("xssk") + Id + QStringLiteral("h");
        InnerLink = QStringLiteral("xssk") + Id + QStringLiteral("n");
        const int Net = 16 + ::getpid() % 200;
        const QString Prefix = QStringLiteral("10.231.%1.").arg(Net);
        const bool Ok = Run({"netns", "add", Namespace}) && Run({"link", "add", HostLink, "type", "veth", "peer", "name", InnerLink})
            && Run({"link", "set", InnerLink, "netns", Namespace})
            && Run({"addr", "add", Prefix + "1/30", "dev", HostLink}) && Run({"link", "set", HostLink, "up"})
            && RunInside({"addr", "add", Prefix + "2/30", "dev", InnerLink}) && RunInside({"link", "set", InnerLink, "up"})
            && RunInside({"link", "set", "lo", "up"});
        if (!Ok) {
            Remove();
            return;
        }
        Address = Prefix + QStringLiteral("2");
    }
    ~TNetwork() { Remove(); }

    bool Separate() const { return Address != QLatin1String("127.0.0.1"); }
    // The link goes down on the namespace's side: packets to it are dropped without an answer.
    void Cut(bool Down) { RunInside({"link", "set", InnerLink, Down ? "down" : "up"}); }

    QString Address = QStringLiteral("127.0.0.1");
    QString Namespace;

private:
    static bool Run(const QStringList &Arguments) { return QProcess::execute(QStringLiteral("ip"), Arguments) == 0; }
    bool RunInside(const QStringList &Arguments)
    {
        return Run(QStringList{QStringLiteral("netns"), QStringLiteral("exec"), Namespace, QStringLiteral("ip")} + Arguments);
    }
    void Remove()
    {
        if (Namespace.isEmpty())
            return;
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("del"), HostLink});
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), Namespace});
        Namespace.clear();
    }
    QString HostLink, InnerLink;
};

uint16_t FreePort()
{
    uint16_t Port = 0;
    ::close(PeerSocket::ListenLoopback(Port));
    return Port;
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL through the tests' peer script.

struct TPostgres
{
    QString Script = QStringLiteral(XS_SOURCE_DIR "/tests/peers/postgres-peer");
    QString State;
    QString Host, User, Password, Database;
    int Port = 0;
    const TNetwork *Network = nullptr;

    bool Command(const char *Verb) const
    {
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        if (Network && Network->Separate()) {
            Env.insert(QStringLiteral("XS_PG_NETNS"), Network->Namespace);
            Env.insert(QStringLiteral("XS_PG_ADDRESS"), Network->Address);
        }
        P.setProcessEnvironment(Env);
        P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        P.start(Script, {QLatin1String(Verb), State});
        return P.waitForFinished(240000) && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
    }

    bool Start()
    {
        if (!Command("start"))
            return false;
        QFile Env(State + QStringLiteral("/postgres.env"));
        if (!Env.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &Line : Env.readAll().split('\n')) {
            const qsizetype Eq = Line.indexOf('=');
            const QString Key = QString::fromUtf8(Line.left(Eq)), Value = QString::fromUtf8(Line.mid(Eq + 1));
            if (Key == QLatin1String("host"))
                Host = Value;
            else if (Key == QLatin1String("port"))
                Port = Value.toInt();
            else if (Key == QLatin1String("user"))
                User = Value;
            else if (Key == QLatin1String("password"))
                Password = Value;
            else if (Key == QLatin1String("database"))
                Database = Value;
        }
        return Port > 0;
    }

    // A connection of the calling thread's own, named Name.
    QSqlDatabase Open(const QString &Name) const
    {
        QSqlDatabase Db = QSqlDatabase::contains(Name) ? QSqlDatabase::database(Name, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
        Db.setHostName(Host);
        Db.setPort(Port);
        Db.setUserName(User);
        Db.setPassword(Password);
        Db.setDatabaseName(Database);
        Db.setConnectOptions(QStringLiteral("connect_timeout=3"));
        if (!Db.isOpen())
            Db.open();
        return Db;
    }
};

// ---------------------------------------------------------------------------------------------
// The project texts.

QString PlantProject(const QString &DeviceIp, uint16_t DevicePort, uint16_t MqttPort, uint16_t HttpPort,
                     uint16_t PipePort, const QString &SqliteFile, const TPostgres &Pg)
{
    QString Text = QStringLiteral(R"(object Plant: TXScheme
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
    ValueMax = 60000.0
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
    MaxValue = 60000.0
    object ScopeLevel: TXScopeTag
    end
  end
  object ValLevel: TXValue
  end
  object DevLog: TXTextLogger
    FileName = 'dev.txt'
    FilePath = '@'
  end
  object MqttLog: TXTextLogger
    FileName = 'mqtt.txt'
    FilePath = '@'
  end
  object HBLog: TXTextLogger
    FileName = 'hb.txt'
    FilePath = '@'
  end
  object SqliteDb: TXDatabase
    ConnectionParams = (
      'DriverID=SQLite'
      'Database=@SQLITE@')
    AutoConnect = True
    object SqliteQ: TXQuery
      SQL = 'SELECT ID, V FROM T WHERE 1=0'
      AutoOpen = True
      Database = SqliteDb
    end
  end
  object PgDb: TXDatabase
    ConnectionParams = (
      'DriverID=PG'
      'Server=@PGHOST@'
      'Port=@PGPORT@'
      'User_Name=@PGUSER@'
      'Password=@PGPASSWORD@'
      'Database=@PGDATABASE@')
    AutoConnect = True
    object PgQ: TXQuery
      SQL = 'SELECT id, ts, v FROM hist WHERE 1=0'
      AutoOpen = True
      Database = PgDb
    end
    object PgUiQ: TXQuery
      SQL = 'SELECT id, ts, v FROM hist_ui WHERE 1=0'
      AutoOpen = True
      Database = PgDb
    end
  end
  object HistScript: TXScript
    ScriptCode = 'begin SqliteQ.Append; SqliteQ.SetFieldName(''V'', TagLevel.Value); SqliteQ.Post; PgQ.Append; PgQ.SetFieldName(''TS'', Now); PgQ.SetFieldName(''V'', TagLevel.Value); PgQ.Post; end.'
    object RefSqliteQ: TXObjectRef
      RefObject = SqliteQ
    end
    object RefPgQ: TXObjectRef
      RefObject = PgQ
    end
    object RefTag: TXObjectRef
      RefObject = TagLevel
    end
  end
  object UiHistScript: TXScript
    ScriptCode = 'begin PgUiQ.Append; PgUiQ.SetFieldName(''TS'', Now); PgUiQ.SetFieldName(''V'', ValLevel.Value); PgUiQ.Post; end.'
    object RefPgUiQ: TXObjectRef
      RefObject = PgUiQ
    end
    object RefVal: TXObjectRef
      RefObject = ValLevel
    end
  end
  object UiHistTimer: TXTimer
    Delay = 1000
    Value = True
    Loop = True
    object UiHistCommand: TXEventCommad
      EventName = 'OnTimer'
      RefObject = UiHistScript
      RefCommand = 'Run'
    end
  end
  object HBScript: TXScript
    ScriptCode = 'begin HBLog.Value := IntToStr(GetTickCount); end.'
    object RefHBLog: TXObjectRef
      RefObject = HBLog
    end
  end
  object HBTimer: TXTimer
    Delay = 100
    Value = True
    Loop = True
    object HBCommand: TXEventCommad
      EventName = 'OnTimer'
      RefObject = HBScript
      RefCommand = 'Run'
    end
  end
  object Broker: TXMqttClient
    DeviceIp = '127.0.0.1'
    DevicePort = @MQTTPORT@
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
      object LinkMqttLog: TXLinkToValue
        ToObject = MqttLog
      end
    end
  end
  object HTTPServer1: TXHTTPServer
    ServerPort = @HTTPPORT@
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
  object PipeServer1: TXTCPPipeServer
    ServerPort = @PIPEPORT@
    LineEnd = '#13+#10'
    AutoStart = True
    object ToJTServer: TXLinkToValue
      ToObject = JTServer1
    end
  end
  object JTServer1: TXJTServer
    object A: TXRTag
      RefObject = ValLevel
      PropertyName = 'Value'
    end
    object ToPipeServer: TXLinkToValue
      ToObject = PipeServer1
    end
  end
  object Device: TXModBusTCPClient
    DeviceIp = '@DEVICEIP@'
    DevicePort = @DEVICEPORT@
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
      object LinkVal: TXLinkToValue
        ToObject = ValLevel
      end
      object LinkDevLog: TXLinkToValue
        ToObject = DevLog
      end
      object HistCommand: TXEventCommad
        EventName = 'OnReadValue'
        RefObject = HistScript
        RefCommand = 'Run'
      end
    end
  end
end
)");
    Text.replace(QLatin1String("@SQLITE@"), SqliteFile)
        .replace(QLatin1String("@PGHOST@"), Pg.Host)
        .replace(QLatin1String("@PGPORT@"), QString::number(Pg.Port))
        .replace(QLatin1String("@PGUSER@"), Pg.User)
        .replace(QLatin1String("@PGPASSWORD@"), Pg.Password)
        .replace(QLatin1String("@PGDATABASE@"), Pg.Database)
        .replace(QLatin1String("@MQTTPORT@"), QString::number(MqttPort))
        .replace(QLatin1String("@HTTPPORT@"), QString::number(HttpPort))
        .replace(QLatin1String("@PIPEPORT@"), QString::number(PipePort))
        .replace(QLatin1String("@DEVICEIP@"), DeviceIp)
        .replace(QLatin1String("@DEVICEPORT@"), QString::number(DevicePort));
    return Text;
}

QString RemoteProject(uint16_t PipePort)
{
    return QStringLiteral(R"(object Remote: TXScheme
  Size.Width = 320.0
  Size.Height = 240.0
  AlarmError = ErrorAlarm
  AlarmInfo = InfoAlarm
  object InfoAlarm: TXAlarm
  end
  object ErrorAlarm: TXAlarm
  end
  object JtLog: TXTextLogger
    FileName = 'jt.txt'
    FilePath = '@'
  end
  object PipeClient1: TXTCPPipeClient
    ServerIp = '127.0.0.1'
    ServerPort = %1
    LineEnd = '#13+#10'
    object ToJT: TXLinkToValue
      ToObject = JTClient1
    end
  end
  object JTClient1: TXJTClient
    Delay = 50
    TimeOut = 1000
    object TagA: TXJTTag
      RemoteRTagName = 'A'
      object ToJtLog: TXLinkToValue
        ToObject = JtLog
      end
    end
    object ToPipe: TXLinkToValue
      ToObject = PipeClient1
    end
  end
end
)")
        .arg(PipePort);
}

// ---------------------------------------------------------------------------------------------
// What the benchmark observes.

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

// One arrival of a value at a sink: the value and when the benchmark saw it.
struct TArrival
{
    qint64 Value = 0;
    qint64 AtMs = 0;
};

// Reads the logger files as they grow, stamping each new line when it is first seen.
class TFileTail
{
public:
    void Add(const QString &Road, const QString &Path)
    {
        std::lock_guard Guard(m_lock);
        m_files[Road] = {Path, 0, {}, {}};
    }
    void Poll()
    {
        std::lock_guard Guard(m_lock);
        const qint64 Now = NowMs();
        for (auto &[Road, F] : m_files) {
            QFile File(F.Path);
            if (!File.open(QIODevice::ReadOnly) || File.size() <= F.Offset)
                continue;
            File.seek(F.Offset);
            const QByteArray Bytes = File.readAll();
            F.Offset += Bytes.size();
            F.Partial += Bytes;
            qsizetype End;
            while ((End = F.Partial.indexOf('\n')) >= 0) {
                bool Ok = false;
                const qint64 V = F.Partial.left(End).trimmed().toLongLong(&Ok);
                if (Ok)
                    F.Lines.push_back({V, Now});
                F.Partial.remove(0, End + 1);
            }
        }
    }
    std::vector<TArrival> Lines(const QString &Road) const
    {
        std::lock_guard Guard(m_lock);
        const auto It = m_files.find(Road);
        return It == m_files.end() ? std::vector<TArrival>{} : It->second.Lines;
    }

private:
    struct TFile
    {
        QString Path;
        qint64 Offset;
        QByteArray Partial;
        std::vector<TArrival> Lines;
    };
    mutable std::mutex m_lock;
    std::map<QString, TFile> m_files;
};

// Every alarm line of the watched schemes, stamped when it was raised.
class TAlarmLog
{
public:
    struct TLine
    {
        qint64 AtMs;
        QString Text;
    };
    void Watch(TXAlarm *Alarm)
    {
        if (!Alarm)
            return;
        auto Seen = std::make_shared<QStringList>(Alarm->History());
        const TXLangEvent Previous = Alarm->OnAlarm();
        Alarm->SetOnAlarm(TXLangEvent(
            Alarm,
            [this, Alarm, Seen, Previous] {
                {
                    std::lock_guard Guard(m_lock);
                    const QStringList Now = Alarm->History();
                    for (const QString &Line : TRunnerTrace::NewLines(*Seen, Now))
                        m_lines.push_back({NowMs(), Line.trimmed()});
                    *Seen = Now;
                }
                Previous.Fire();
            },
            Previous.MethodName()));
    }
    void WatchScheme(TXScheme *Scheme)
    {
        Watch(Scheme->AlarmError());
        if (Scheme->AlarmInfo() != Scheme->AlarmError())
            Watch(Scheme->AlarmInfo());
    }
    // Whether a line naming one of Sources was raised within [From, To].
    bool Reported(const QStringList &Sources, qint64 From, qint64 To) const
    {
        std::lock_guard Guard(m_lock);
        for (const TLine &L : m_lines)
            if (L.AtMs >= From && L.AtMs <= To)
                for (const QString &S : Sources)
                    if (L.Text.contains(S + QLatin1Char(':')))
                        return true;
        return false;
    }
    std::vector<TLine> Lines() const
    {
        std::lock_guard Guard(m_lock);
        return m_lines;
    }

private:
    mutable std::mutex m_lock;
    std::vector<TLine> m_lines;
};

// One API call on a connection of its own; true when the reply carries the method's answer.
bool CallPing(uint16_t Port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    timeval tv{5, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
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

int ConnectIdle(uint16_t Port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(Port);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The roads a device value takes, and the objects whose alarm lines report a loss on each.

struct TRoad
{
    const char *Name;
    QStringList Sources;
};

const std::vector<TRoad> &Roads()
{
    static const std::vector<TRoad> roads = {
        // The device's values as the tag delivered them; the historian script runs on the same
        // polling thread, so its databases report losses here too.
        {"device", {"Device", "TagLevel", "HistScript", "PgDb", "PgQ", "SqliteDb", "SqliteQ"}},
        {"sqlite", {"SqliteDb", "SqliteQ", "HistScript"}},
        {"postgres", {"PgDb", "PgQ", "HistScript"}},
        {"mqtt", {"Broker", "MqttOut", "MqttIn"}},
        {"jt", {"PipeServer1", "JTServer1", "PipeClient1", "JTClient1", "TagA"}},
    };
    return roads;
}

// The values a query of a historian table answers, in row order. The benchmark's own connection
// is opened again once when the server dropped it (a restart).
std::vector<qint64> TableValues(QSqlDatabase &Db, const QString &Sql)
{
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        QSqlQuery Q(Db);
        if (Q.exec(Sql)) {
            std::vector<qint64> Values;
            while (Q.next())
                if (!Q.value(0).isNull())
                    Values.push_back(Q.value(0).toLongLong());
            return Values;
        }
        Db.close();
        Db.open();
    }
    return {};
}

// A fault: what it breaks, how long, what it repairs, and which roads it interrupts.
struct TFault
{
    const char *Name;
    std::chrono::milliseconds Duration;
    QStringList Roads; // roads whose first new value after the repair is the recovery
    bool DeviceDown;   // the device cannot be reached meanwhile
    std::function<void()> Break, Repair;
};

struct TSlotResult
{
    double RecoveryS = -1;
    long Values = 0, Lost = 0, Unreported = 0, Duplicates = 0, Disorder = 0;
    qint64 UiGapMs = 0;
    long ApiFailed = 0;
    TProcessFigures Figures;
};

volatile std::sig_atomic_t Interrupted = 0;

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--device") == 0)
        return RunDevice(argv[2], std::atoi(argv[3]), std::atoll(argv[4]));

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "UTC", 1);
    bool Faults = false;
    int Arg = 1;
    if (argc > Arg && std::strcmp(argv[Arg], "--faults") == 0) {
        Faults = true;
        ++Arg;
    }
    const double Minutes = argc > Arg ? std::atof(argv[Arg]) : (Faults ? 30.0 : 10.0);
    const int ReportSeconds = argc > Arg + 1 ? std::max(1, std::atoi(argv[Arg + 1])) : 60;
    if (!(Minutes > 0)) {
        std::fprintf(stderr, "usage: bench_soak [--faults] [minutes] [report seconds]\n");
        return 2;
    }
    std::signal(SIGINT, [](int) { Interrupted = 1; });
    // Room for 500 idle connections beside everything else, as the runner has.
    RaiseDescriptorLimit();

    RegisterRunnerLibraries();
    QApplication App(argc, argv);
    FillSystemFonts();
    CreateGlobalDataModule();

    TNetwork Network;
    if (Faults && !Network.Separate())
        std::printf("note: not root (or no ip command): the device and PostgreSQL run on loopback; no network cut\n");

    // Peers.
    const qint64 T0 = NowMs();
    const uint16_t DevicePort = Network.Separate() ? 1502 : FreePort();
    const QString Self = QFile::decodeName(QFile::encodeName(QCoreApplication::applicationFilePath()));
    auto StartDevice = [&]() -> std::unique_ptr<PeerProcess> {
        QStringList Args{QStringLiteral("--device"), Network.Address, QString::number(DevicePort), QString::number(T0)};
        if (Network.Separate())
            return std::make_unique<PeerProcess>(QStringLiteral("ip"),
                                                 QStringList{QStringLiteral("netns"), QStringLiteral("exec"), Network.Namespace, Self} + Args);
        return std::make_unique<PeerProcess>(Self, Args);
    };
    std::unique_ptr<PeerProcess> DeviceProcess = StartDevice();
    MosquittoBroker Broker;
    QTemporaryDir Folder, PgState;
    if (qEnvironmentVariableIsSet("XS_SOAK_KEEP")) {
        Folder.setAutoRemove(false);
        std::printf("folder: %s\n", qPrintable(Folder.path()));
    }
    TPostgres Pg;
    Pg.State = PgState.path();
    Pg.Network = &Network;
    if (!Pg.Start()) {
        std::fprintf(stderr, "cannot start PostgreSQL\n");
        return 1;
    }
    {
        QSqlDatabase Db = Pg.Open(QStringLiteral("soak-setup-pg"));
        QSqlQuery Q(Db);
        if (!Q.exec(QStringLiteral("CREATE TABLE hist (id serial PRIMARY KEY, ts timestamp(3), v integer)"))
            || !Q.exec(QStringLiteral("CREATE TABLE hist_ui (id serial PRIMARY KEY, ts timestamp(3), v integer)"))) {
            std::fprintf(stderr, "cannot create the PostgreSQL tables: %s\n", qPrintable(Q.lastError().text()));
            return 1;
        }
        Db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("soak-setup-pg"));
    const QString SqliteFile = QDir(Folder.path()).filePath(QStringLiteral("soak.sdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("soak-setup"));
        db.setDatabaseName(SqliteFile);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, V INTEGER)"))) {
            std::fprintf(stderr, "cannot create the SQLite table\n");
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("soak-setup"));
    const uint16_t HttpPort = FreePort(), PipePort = FreePort();
    auto WriteProject = [](const QString &Path, const QString &Text) {
        QFile f(Path);
        return f.open(QIODevice::WriteOnly) && f.write(Text.toUtf8()) > 0;
    };
    if (!WriteProject(QDir(Folder.path()).filePath(QStringLiteral("Plant.xPrj")),
                      PlantProject(Network.Address, DevicePort, Broker.Port(), HttpPort, PipePort, SqliteFile, Pg))
        || !WriteProject(QDir(Folder.path()).filePath(QStringLiteral("Remote.xPrj")), RemoteProject(PipePort))) {
        std::fprintf(stderr, "cannot write the projects\n");
        return 1;
    }

    // The two schemes, each in a runner window of its own. Both projects lie in one folder: "@"
    // names the folder of the project loaded last, for the whole process.
    TAlarmLog Alarms;
    auto Open = [&Alarms](const QString &Dir, const QString &Name, TXScheme *&Scheme) {
        TRunnerSettings Settings;
        Settings.Folder = Dir + QLatin1Char('/');
        Settings.Terminate = [] {};
        Settings.OnSchemeLoaded = [&Scheme, &Alarms](TXScheme *Loaded) {
            Scheme = Loaded;
            Alarms.WatchScheme(Loaded);
        };
        auto *Form = new TRunnerForm(nullptr, Settings);
        Form->Show();
        Form->LoadSchemeInSelectProject(Name);
        return Form;
    };
    TXScheme *Plant = nullptr, *Remote = nullptr;
    TRunnerForm *PlantForm = Open(Folder.path(), QStringLiteral("Plant.xPrj"), Plant);
    TRunnerForm *RemoteForm = Open(Folder.path(), QStringLiteral("Remote.xPrj"), Remote);
    if (!Plant || !Remote) {
        std::fprintf(stderr, "the projects did not load\n");
        return 1;
    }

    TFileTail Tail;
    Tail.Add(QStringLiteral("device"), QDir(Folder.path()).filePath(QStringLiteral("dev.txt")));
    Tail.Add(QStringLiteral("mqtt"), QDir(Folder.path()).filePath(QStringLiteral("mqtt.txt")));
    Tail.Add(QStringLiteral("jt"), QDir(Folder.path()).filePath(QStringLiteral("jt.txt")));
    Tail.Add(QStringLiteral("hb"), QDir(Folder.path()).filePath(QStringLiteral("hb.txt")));

    std::atomic<bool> Stop{false};
    std::atomic<long> Calls{0}, CallsOk{0}, CallsFailed{0}; // a call in flight is neither yet
    std::thread TailThread([&] {
        while (!Stop) {
            Tail.Poll();
            std::this_thread::sleep_for(20ms);
        }
        Tail.Poll();
    });
    std::thread Client([&] {
        while (!Stop) {
            ++Calls;
            if (CallPing(HttpPort))
                ++CallsOk;
            else
                ++CallsFailed;
            std::this_thread::sleep_for(200ms);
        }
    });

    // The faults, in turn.
    std::vector<TFault> FaultList;
    FaultList.push_back({"device_killed", 10s, {"device"}, true, [&] { DeviceProcess->Kill(); DeviceProcess.reset(); },
                         [&] { DeviceProcess = StartDevice(); }});
    FaultList.push_back({"device_frozen", 15s, {"device"}, true, [&] { DeviceProcess->Signal(SIGSTOP); },
                         [&] { DeviceProcess->Signal(SIGCONT); }});
    FaultList.push_back({"mqtt_restarted", 0s, {"mqtt"}, false, [&] { Broker.Kill(); }, [&] { Broker.Start(); }});
    FaultList.push_back({"mqtt_frozen", 70s, {"mqtt"}, false, [&] { Broker.Pause(); }, [&] { Broker.Resume(); }});
    FaultList.push_back({"postgres_restarted", 0s, {"postgres"}, false, [&] { Pg.Command("pause"); },
                         [&] { Pg.Command("resume"); }});
    FaultList.push_back({"postgres_frozen", 15s, {"postgres"}, false, [&] { Pg.Command("freeze"); },
                         [&] { Pg.Command("thaw"); }});
    FaultList.push_back({"jt_pipe_closed", 10s, {"jt"}, false,
                         [&] {
                             TDispatcher::Synchronize([&] {
                                 if (auto *Server = qobject_cast<TXTCPPipeServer *>(Plant->FindComponent(QStringLiteral("PipeServer1"))))
                                     Server->Stop();
                             });
                         },
                         [&] {
                             TDispatcher::Synchronize([&] {
                                 if (auto *Server = qobject_cast<TXTCPPipeServer *>(Plant->FindComponent(QStringLiteral("PipeServer1"))))
                                     Server->Start();
                             });
                         }});
    std::atomic<bool> BurstStop{false};
    std::vector<std::thread> Burst;
    std::atomic<long> BurstCalls{0}, BurstFailed{0};
    FaultList.push_back({"api_64_clients", 10s, {}, false,
                         [&] {
                             BurstStop = false;
                             for (int k = 0; k < 64; ++k)
                                 Burst.emplace_back([&] {
                                     while (!BurstStop) {
                                         ++BurstCalls;
                                         if (!CallPing(HttpPort))
                                             ++BurstFailed;
                                     }
                                 });
                         },
                         [&] {
                             BurstStop = true;
                             for (std::thread &T : Burst)
                                 T.join();
                             Burst.clear();
                         }});
    std::vector<int> Idle;
    FaultList.push_back({"api_500_idle", 30s, {}, false,
                         [&] {
                             for (int k = 0; k < 500; ++k)
                                 if (const int s = ConnectIdle(HttpPort); s >= 0)
                                     Idle.push_back(s);
                         },
                         [&] {
                             for (int s : Idle)
                                 ::close(s);
                             Idle.clear();
                         }});
    if (Network.Separate())
        FaultList.push_back({"network_cut", 15s, {"device", "postgres"}, true, [&] { Network.Cut(true); },
                             [&] { Network.Cut(false); }});

    // Windows in which the device could not be reached, and the fault each value falls in.
    struct TWindow
    {
        qint64 From, To; // the fault's start and its repair
        bool DeviceDown;
    };
    std::mutex WindowLock;
    std::vector<TWindow> Windows;

    // Whether a value of index Wanted or later has reached Road after the moment After.
    auto ArrivedAfter = [&](const QString &Road, qint64 Wanted, qint64 After, QSqlDatabase &PgDb, QSqlDatabase &SqliteDb) {
        if (Road == QLatin1String("postgres") || Road == QLatin1String("sqlite")) {
            // Rows are polled: one at Wanted or later is new, since the road was down until After.
            const std::vector<qint64> Max = Road == QLatin1String("postgres")
                ? TableValues(PgDb, QStringLiteral("SELECT max(v) FROM hist"))
                : TableValues(SqliteDb, QStringLiteral("SELECT max(V) FROM T"));
            return !Max.empty() && Max.front() >= Wanted;
        }
        for (const TArrival &A : Tail.Lines(Road))
            if (A.AtMs > After && A.Value >= Wanted)
                return true;
        return false;
    };

    // Accounting of the values produced in [From, To): each road against the one it is fed by.
    qint64 AccountedTo = T0;
    std::set<qint64> Counted[8];
    auto Account = [&](qint64 From, qint64 To, QSqlDatabase &PgDb, QSqlDatabase &SqliteDb, TSlotResult &R) {
        std::map<QString, std::vector<qint64>> Seen;
        for (const char *Road : {"device", "mqtt", "jt"})
            for (const TArrival &A : Tail.Lines(QLatin1String(Road)))
                Seen[QLatin1String(Road)].push_back(A.Value);
        Seen[QStringLiteral("sqlite")] = TableValues(SqliteDb, QStringLiteral("SELECT V FROM T ORDER BY ID"));
        Seen[QStringLiteral("postgres")] = TableValues(PgDb, QStringLiteral("SELECT v FROM hist ORDER BY id"));
        std::vector<TWindow> W;
        {
            std::lock_guard Guard(WindowLock);
            W = Windows;
        }
        const std::set<qint64> DeviceValues(Seen[QStringLiteral("device")].begin(), Seen[QStringLiteral("device")].end());
        const qint64 FirstV = (From - T0) / StepMs, LastV = (To - T0) / StepMs;
        for (size_t r = 0; r < Roads().size(); ++r) {
            const TRoad &Road = Roads()[r];
            const std::vector<qint64> &Values = Seen[QLatin1String(Road.Name)];
            const std::set<qint64> Got(Values.begin(), Values.end());
            // Written twice or out of order, within this stretch.
            for (size_t k = 1; k < Values.size(); ++k)
                if (Values[k] >= FirstV && Values[k] < LastV && !Counted[r].count(Values[k])) {
                    if (Values[k] == Values[k - 1])
                        ++R.Duplicates;
                    else if (Values[k] < Values[k - 1])
                        ++R.Disorder;
                }
            for (qint64 V = FirstV; V < LastV; ++V) {
                if (Counted[r].count(V))
                    continue;
                Counted[r].insert(V);
                const qint64 Start = T0 + V * StepMs, End = Start + StepMs;
                // A value the device held while it could not be reached (with a step's margin)
                // was never produced for the project.
                const TWindow *In = nullptr;
                bool Unreachable = false;
                for (const TWindow &Win : W) {
                    if (End > Win.From - StepMs && Start < Win.To + StepMs && Win.DeviceDown)
                        Unreachable = true;
                    if (End > Win.From && Start < Win.To + 10000)
                        In = &Win;
                }
                if (Unreachable && std::string(Road.Name) == "device")
                    continue;
                if (r == 0)
                    ++R.Values;
                const bool Upstream = std::string(Road.Name) == "device" || DeviceValues.count(V);
                if (!Upstream || Got.count(V))
                    continue;
                ++R.Lost;
                // Reported: a line of an object on the road from the fault's start until 10 s after
                // its repair (or, outside a fault, around the value).
                const qint64 ReportFrom = In ? In->From - 2000 : Start - 2000;
                const qint64 ReportTo = In ? std::max(In->To, End) + 10000 : End + 10000;
                if (!Alarms.Reported(Road.Sources, ReportFrom, ReportTo))
                    ++R.Unreported;
            }
        }
        AccountedTo = To;
    };

    const auto Start = std::chrono::steady_clock::now();
    const auto End = Start + std::chrono::milliseconds(qint64(Minutes * 60000));
    std::vector<TSlotResult> Results;
    TProcessFigures Baseline;
    long BaselineRss = 0;
    std::atomic<bool> Done{false};
    auto HbGap = [&](qint64 From, qint64 To) {
        // The heartbeat logs GetTickCount: its largest step between lines seen in [From, To).
        qint64 Gap = 0, Previous = -1;
        for (const TArrival &A : Tail.Lines(QStringLiteral("hb"))) {
            if (A.AtMs >= From && A.AtMs < To && Previous >= 0)
                Gap = std::max(Gap, A.Value - Previous);
            Previous = A.Value;
        }
        return Gap;
    };

    std::thread Driver([&] {
        QSqlDatabase PgDb = Pg.Open(QStringLiteral("soak-account-pg"));
        QSqlDatabase SqliteDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("soak-account"));
        SqliteDb.setDatabaseName(SqliteFile);
        SqliteDb.open();
        auto SleepUntil = [&](std::chrono::steady_clock::time_point T) {
            while (!Interrupted && std::chrono::steady_clock::now() < T)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(100ms, T - std::chrono::steady_clock::now()));
        };
        auto Line = [&](const char *Name, int Index, const TSlotResult &R, const TProcessFigures &Before) {
            std::printf("fault=%d %-18s recovery_s=%s values=%ld lost=%ld unreported=%ld duplicates=%ld disorder=%ld ui_gap_ms=%lld "
                        "api_failed=%ld rss_kb=%ld fds=%d/%d threads=%d/%d\n",
                        Index, Name, R.RecoveryS < 0 ? "-" : qPrintable(QString::number(R.RecoveryS, 'f', 2)), R.Values, R.Lost,
                        R.Unreported, R.Duplicates, R.Disorder, static_cast<long long>(R.UiGapMs), R.ApiFailed,
                        R.Figures.RssKb, Before.Descriptors, R.Figures.Descriptors, Before.Threads, R.Figures.Threads);
            std::fflush(stdout);
        };

        // A healthy minute (or report period) first: the baseline.
        const auto Warm = Start + std::chrono::seconds(Faults ? 60 : ReportSeconds);
        SleepUntil(std::min(Warm, End));
        {
            TSlotResult R;
            const qint64 Now = NowMs();
            Account(T0 + 5000, Now - 3000, PgDb, SqliteDb, R);
            R.UiGapMs = HbGap(T0 + 5000, Now);
            R.Figures = ReadFigures();
            Baseline = R.Figures;
            BaselineRss = R.Figures.RssKb;
            Line("healthy", 0, R, R.Figures);
            Results.push_back(R);
        }
        int Index = 0;
        long ApiFailedBefore = CallsFailed;
        while (!Interrupted && std::chrono::steady_clock::now() < End) {
            const auto SlotStart = std::chrono::steady_clock::now();
            const TProcessFigures Before = ReadFigures();
            TSlotResult R;
            const char *Name = "healthy";
            qint64 RepairMs = 0;
            const TFault *F = nullptr;
            if (Faults) {
                F = &FaultList[size_t(Index) % FaultList.size()];
                Name = F->Name;
                const qint64 BreakMs = NowMs();
                F->Break();
                SleepUntil(std::chrono::steady_clock::now() + F->Duration);
                F->Repair();
                RepairMs = NowMs();
                {
                    std::lock_guard Guard(WindowLock);
                    Windows.push_back({BreakMs, RepairMs, F->DeviceDown});
                }
                // Recovery: until each interrupted road brings, after the repair, a value the device
                // held at the repair or later (the wait for the device's next step included).
                for (const QString &Road : F->Roads) {
                    const qint64 Wanted = (RepairMs - T0) / StepMs;
                    const auto Deadline = std::chrono::steady_clock::now() + 60s;
                    while (!Interrupted && std::chrono::steady_clock::now() < Deadline
                           && !ArrivedAfter(Road, Wanted, RepairMs, PgDb, SqliteDb))
                        std::this_thread::sleep_for(20ms);
                    R.RecoveryS = std::max(R.RecoveryS, double(NowMs() - RepairMs) / 1000.0);
                }
            }
            const auto SlotEnd = SlotStart + std::max<std::chrono::steady_clock::duration>(
                                                 Faults ? 60s : std::chrono::seconds(ReportSeconds),
                                                 (F ? F->Duration : 0s) + 25s);
            // A slot is never cut short: the last fault is repaired and accounted like the others.
            SleepUntil(SlotEnd);
            const qint64 Now = NowMs();
            Account(AccountedTo, Now - 3000, PgDb, SqliteDb, R);
            R.UiGapMs = HbGap(Now - qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - SlotStart).count()), Now);
            const long ApiFailed = CallsFailed;
            R.ApiFailed = ApiFailed - ApiFailedBefore;
            ApiFailedBefore = ApiFailed;
            R.Figures = ReadFigures();
            ++Index;
            Line(Name, Index, R, Before);
            Results.push_back(R);
        }
        PgDb.close();
        SqliteDb.close();
        Done = true;
        TDispatcher::Post([] { QCoreApplication::quit(); });
    });
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (Done || Interrupted)
            QCoreApplication::quit();
    });
    Watch.start(200);
    App.exec();
    Done = true;
    Driver.join();
    Stop = true;
    TailThread.join();
    Client.join();
    delete RemoteForm;
    delete PlantForm;
    QSqlDatabase::removeDatabase(QStringLiteral("soak-account-pg"));
    QSqlDatabase::removeDatabase(QStringLiteral("soak-account"));
    FreeGlobalDataModule();
    UnregisterPdfLibServices();
    Pg.Command("thaw");
    Pg.Command("stop");

    double RecoveryMax = 0;
    qint64 GapMax = 0;
    long Unreported = 0, Lost = 0, Twice = 0, Disorder = 0;
    for (const TSlotResult &R : Results) {
        RecoveryMax = std::max(RecoveryMax, R.RecoveryS);
        GapMax = std::max(GapMax, R.UiGapMs);
        Unreported += R.Unreported;
        Lost += R.Lost;
        Twice += R.Duplicates;
        Disorder += R.Disorder;
    }
    if (Results.size() < 2 || BaselineRss <= 0) {
        std::fprintf(stderr, "too short a run for a growth figure\n");
        return 1;
    }
    const TProcessFigures Last = Results.back().Figures;
    if (qEnvironmentVariableIsSet("XS_SOAK_ALARMS"))
        for (const TAlarmLog::TLine &L : Alarms.Lines())
            std::fprintf(stderr, "alarm %.1f %s\n", double(L.AtMs - T0) / 1000.0, qPrintable(L.Text));
    std::printf("api_calls=%ld api_ok=%ld burst_calls=%ld burst_failed=%ld alarm_lines=%zu\n", Calls.load(), CallsOk.load(),
                BurstCalls.load(), BurstFailed.load(), Alarms.Lines().size());
    std::printf("lost=%ld duplicates=%ld disorder=%ld descriptors_growth=%d threads_growth=%d\n", Lost, Twice, Disorder,
                Last.Descriptors - Baseline.Descriptors, Last.Threads - Baseline.Threads);
    std::printf("recovery_max_s=%.2f\n", RecoveryMax);
    std::printf("ui_gap_max_ms=%lld\n", static_cast<long long>(GapMax));
    std::printf("unreported_lost=%ld\n", Unreported);
    std::printf("growth_ratio=%.3f\n", double(Last.RssKb) / double(BaselineRss));
    return 0;
}
