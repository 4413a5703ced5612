/*
 * Listens on a loopback port and serves one connection after another on a thread of its own,
 * reading one request from each. A request is stored under a lock before it is answered, so a test
 * that has its reply also finds the request. The destructor ends the thread through a stop flag
 * and a wake pipe, which also breaks a wait on a silent connection.
 */
#pragma once
// A loopback HTTP peer for the client tests: it records every request's bytes (head and body,
// by Content-Length) and answers each with the reply it is given, or stays silent.
#include "PeerSocket.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <unistd.h>
#include <sys/socket.h>
#include <mutex>
#include <thread>

class HttpRecorder
{
public:
    // An empty Reply: read each request and answer nothing.
    explicit HttpRecorder(QByteArray Reply) : m_reply(std::move(Reply))
    {
        m_listen = PeerSocket::ListenLoopback(m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The flag is set before the wake, so that the thread finds it when its wait ends. The
    // listener is closed after the join because the thread still uses it until then.
    ~HttpRecorder()
    {
        m_stop.store(true);
        m_wake.Wake();
        m_thread.join();
        ::close(m_listen);
    }
    uint16_t Port() const { return m_port; }
    QString Url(const char *Path = "/echo") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(Path));
    }
    // Returns a copy made under the lock, as the thread may be adding a request at the same time.
    QList<QByteArray> Requests() const
    {
        std::lock_guard Guard(m_lock);
        return m_requests;
    }
    // The length counts bytes, not characters: café in UTF-8 gives 5.
    static QByteArray Ok(const QByteArray &Body, const QByteArray &ContentType = "text/plain; charset=utf-8")
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + ContentType + "\r\nContent-Length: "
            + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body;
    }

private:
    void Serve()
    {
        while (!m_stop.load() && PeerSocket::WaitReadable(m_listen, m_wake)) {
            const int Fd = ::accept(m_listen, nullptr, nullptr);
            if (Fd < 0)
                continue;
            QByteArray Bytes;
            // -1 means that the end of the head has not been seen, so the total size is not known
            // yet.
            qsizetype Need = -1;
            bool Open = true;
            while (Open && (Need < 0 || Bytes.size() < Need)) {
                if (!PeerSocket::WaitReadable(Fd, m_wake)) {
                    ::close(Fd);
                    return;
                }
                char Buffer[4096];
                const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
                if (N <= 0) {
                    Open = false;
                    break;
                }
                Bytes.append(Buffer, N);
                const qsizetype End = Bytes.indexOf("\r\n\r\n");
                if (Need < 0 && End >= 0) {
                    // Without a Content-Length the body counts as empty, and a GET is complete at
                    // its blank line.
                    qsizetype Length = 0;
                    for (const QByteArray &Line : Bytes.left(End).split('\n'))
                        if (Line.toLower().startsWith("content-length:"))
                            Length = Line.mid(15).trimmed().toLongLong();
                    // With the blank line at offset 60 and a length of 9, the request is complete
                    // at 60 + 4 + 9 = 73 bytes.
                    Need = End + 4 + Length;
                }
            }
            {
                // A request cut short by its client is stored too, with the bytes that came.
                std::lock_guard Guard(m_lock);
                m_requests << Bytes;
            }
            if (m_reply.isEmpty()) {
                // Silent: hold the connection until the client gives up or the test ends.
                while (!m_stop.load() && PeerSocket::WaitReadable(Fd, m_wake)) {
                    char Buffer[256];
                    if (::read(Fd, Buffer, sizeof Buffer) <= 0)
                        break;
                }
            } else {
                PeerSocket::WriteAll(Fd, reinterpret_cast<const uint8_t *>(m_reply.constData()), int(m_reply.size()));
            }
            ::close(Fd);
        }
    }

    QByteArray m_reply;
    uint16_t m_port = 0;
    int m_listen = -1;
    PeerSocket::WakePipe m_wake;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
