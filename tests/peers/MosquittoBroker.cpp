/*
 * Runs a real mosquitto on a loopback port, with its configuration, password file and log in a
 * temporary folder. The constructor writes the configuration and starts the process; Kill and
 * Start can then cycle it on the same port with the same files. Pause and Resume freeze and
 * continue it by signal, and ConnectedClientIds is drawn from the log file. Publish runs
 * mosquitto_pub for one message, whereas PublishAll speaks MQTT itself to send a batch over one
 * connection.
 */
#include "MosquittoBroker.h"
#include <csignal>
#include "PeerSocket.h"

#include <QFile>
#include <QList>
#include <atomic>
#include <QRegularExpression>
#include <chrono>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

bool Accepts(uint16_t Port)
{
    const int fd = PeerSocket::ConnectLoopback(Port);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// MQTT 3.1.1 framing for the publisher below.
void AppendLength(std::string &Out, size_t Length)
{
    // Seven bits go into each byte, lowest first, and the top bit says that more follow: 321 is 65
    // + 2 * 128 and becomes C1 02. A length of 0 still needs one byte, hence the do loop.
    do {
        uint8_t byte = Length % 128;
        Length /= 128;
        if (Length > 0)
            byte |= 0x80;
        Out += char(byte);
    } while (Length > 0);
}

void AppendString(std::string &Out, const QByteArray &Text)
{
    // MQTT strings carry a 16-bit length, high byte first, so "MQTT" is preceded by 00 04 and a
    // text may have at most 65535 bytes.
    Out += char(Text.size() >> 8);
    Out += char(Text.size() & 0xFF);
    Out.append(Text.constData(), Text.size());
}

std::string Packet(uint8_t Type, const std::string &Body)
{
    std::string out(1, char(Type));
    AppendLength(out, Body.size());
    return out + Body;
}

} // namespace

MosquittoBroker::MosquittoBroker() : MosquittoBroker(TOptions{})
{
}

MosquittoBroker::MosquittoBroker(const TOptions &Options) : m_options(Options)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for mosquitto");
    // Chosen once and written into the configuration, so a broker started again is found at the
    // same port.
    m_port = PeerSocket::FreePort();
    // Started as root, mosquitto would by default switch to an unprivileged account, which may
    // have no access to the temporary folder; "user root" prevents that.
    QString config = QStringLiteral("listener %1 127.0.0.1\n"
                                    "persistence false\n"
                                    "log_dest file %2/mosquitto.log\n"
                                    "log_type all\n"
                                    "connection_messages true\n"
                                    "user root\n")
                         .arg(m_port)
                         .arg(m_dir.path());
    if (m_options.User.isEmpty()) {
        config += QStringLiteral("allow_anonymous true\n");
    } else {
        const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
        // "-b" takes the password from the command line instead of prompting for it, and "-c"
        // creates the file. The tool must have finished before the broker starts and reads that
        // file.
        PeerProcess passwd(QStringLiteral("mosquitto_passwd"),
                           {QStringLiteral("-b"), QStringLiteral("-c"), passwords, m_options.User, m_options.Password});
        if (!passwd.WaitForFinished(30000) || passwd.ExitCode() != 0)
            throw std::runtime_error("mosquitto_passwd failed");
        config += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords);
    }
    WriteFile(QStringLiteral("mosquitto.conf"), config.toUtf8());
    Start();
}

MosquittoBroker::~MosquittoBroker()
{
    Kill();
}

QString MosquittoBroker::WriteFile(const QString &Name, const QByteArray &Content) const
{
    const QString path = m_dir.filePath(Name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Content) != Content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

void MosquittoBroker::Start()
{
    if (Running())
        return;
    m_process = std::make_unique<PeerProcess>(QStringLiteral("mosquitto"),
                                              QStringList{QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Accepts(m_port)) {
        // A broker that exits at once, for instance over a bad configuration, ends the wait here
        // rather than after 30 seconds.
        if (!m_process->Running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("mosquitto does not accept connections");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void MosquittoBroker::Kill()
{
    m_process.reset();
}

void MosquittoBroker::Pause()
{
    if (m_process)
        m_process->Signal(SIGSTOP);
}

void MosquittoBroker::Resume()
{
    if (m_process)
        m_process->Signal(SIGCONT);
}

bool MosquittoBroker::Running() const
{
    return m_process && m_process->Running();
}

QString MosquittoBroker::Log() const
{
    QFile file(m_dir.filePath(QStringLiteral("mosquitto.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList MosquittoBroker::ConnectedClientIds() const
{
    // "New client connected from 127.0.0.1:40000 as Dranvel.0123456789ABCDEF (p2, c1, k40, u'x')."
    static const QRegularExpression line(QStringLiteral("New client connected from \\S+ as (\\S+) \\("));
    // This is the history in the log, not the present state: a client that connects twice is
    // listed twice, and one that has left stays listed.
    QStringList ids;
    auto it = line.globalMatch(Log());
    while (it.hasNext())
        ids << it.next().captured(1);
    return ids;
}

std::unique_ptr<PeerProcess> MosquittoBroker::StartClient(const QString &Program, const QStringList &Arguments,
                                                          const QString &StdinFile) const
{
    QStringList arguments{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                          QString::number(m_port)};
    // An empty user means an anonymous broker, as in the constructor, so no credentials are
    // passed.
    if (!m_options.User.isEmpty())
        arguments << QStringLiteral("-u") << m_options.User << QStringLiteral("-P") << m_options.Password;
    return std::make_unique<PeerProcess>(Program, arguments + Arguments, StdinFile, true);
}

bool MosquittoBroker::Publish(const QString &Topic, const QString &Message, bool Retain) const
{
    QStringList arguments{QStringLiteral("-t"), Topic, QStringLiteral("-m"), Message};
    if (Retain)
        arguments << QStringLiteral("-r");
    auto process = StartClient(QStringLiteral("mosquitto_pub"), arguments);
    return process->WaitForFinished(30000) && process->ExitCode() == 0;
}

bool MosquittoBroker::PublishAll(const QString &Topic, const QList<QByteArray> &Messages) const
{
    // Together with the process id this gives each call its own client id; a broker drops an
    // existing client when another connects under the same id.
    static std::atomic<int> serial{0};
    try {
        PeerSocket::LineClient client(m_port);
        std::string connect;
        AppendString(connect, "MQTT");
        connect += char(4); // protocol level 3.1.1
        uint8_t flags = 0x02; // clean session
        // The two top bits announce a user name and a password, giving 0xC2 in all. They must
        // agree with the strings appended below, which MQTT expects in the order client id, user,
        // password.
        if (!m_options.User.isEmpty())
            flags |= 0xC0;
        connect += char(flags);
        connect += char(0);
        connect += char(60); // keep-alive seconds
        AppendString(connect, QStringLiteral("testpub-%1-%2").arg(::getpid()).arg(serial++).toUtf8());
        if (!m_options.User.isEmpty()) {
            AppendString(connect, m_options.User.toUtf8());
            AppendString(connect, m_options.Password.toUtf8());
        }
        if (!client.Send(Packet(0x10, connect)))
            return false;
        std::string connack;
        // These four bytes are a CONNACK that accepts the connection. A refusal ends in a nonzero
        // code, such as 20 02 00 05, and does not match.
        if (!client.ReadUntil(std::string("\x20\x02\x00\x00", 4), connack, 30000) || !connack.empty())
            return false;
        std::string batch;
        const QByteArray topic = Topic.toUtf8();
        for (const QByteArray &message : Messages) {
            std::string body;
            AppendString(body, topic);
            body.append(message.constData(), message.size());
            // Type 0x30 is a PUBLISH with QoS 0 and no retain flag, so no packet id stands between
            // topic and payload. Topic "a/b" with message "hi" has a body of 2 + 3 + 2 = 7 bytes
            // and starts with 30 07.
            batch += Packet(0x30, body);
        }
        batch += std::string("\xE0\x00", 2); // DISCONNECT
        // QoS 0 brings no acknowledgement. The broker closes the connection once it has read the
        // DISCONNECT, which lies behind the messages in the stream, so the close shows that it has
        // read them as well.
        return client.Send(batch) && client.WaitClosed(30000);
    } catch (const std::exception &) {
        // An exception, such as one from connecting while the broker is down, becomes a plain
        // false for the caller.
        return false;
    }
}
