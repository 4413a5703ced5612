#pragma once
// Whether a database server answers at all, asked beside a connection that waits for it.
//
// A server whose processes hang, or one behind a network that went dead, looks like a slow one
// to its connections: the kernel still acknowledges what they send (or nothing comes back at
// all), and a statement waits without end. A fresh connection tells the two apart: it reads the
// server's first answer, which a server that works sends at once whatever its sessions are
// doing: PostgreSQL's one-byte reply to an SSL request, MariaDB's greeting. The probe sends no
// credentials and closes after that answer.
//
// TServerProbe never blocks longer than its caller lets it: Step polls its socket for at most the
// time given, so a waiter can run it between other work (the UI thread serves synchronous calls
// in between).
#include <QString>
#include <chrono>
#include <sys/socket.h>

enum class TServerProtocol { None, PostgreSql, MariaDb };

// Where a server listens: a TCP address, or a local socket's path.
struct TServerAddress
{
    TServerProtocol Protocol = TServerProtocol::None;
    sockaddr_storage Address{};
    socklen_t Length = 0;
    bool Valid() const { return Protocol != TServerProtocol::None && Length > 0; }
};

// The address a client of Protocol reaches for Host and Port (-1: the protocol's own): a name is
// looked up (and may block for as long as the resolver takes); an empty host is the local socket
// (PostgreSQL's in /var/run/postgresql, MariaDB's /run/mysqld/mysqld.sock, also for MariaDB's
// "localhost"), a host beginning with "/" a PostgreSQL socket folder. Invalid when nothing is
// found.
TServerAddress ResolveServer(TServerProtocol Protocol, const QString &Host, int Port);

class TServerProbe
{
public:
    enum class TResult {
        Pending,  // no answer yet, time is left
        Answered, // the server sent its first answer
        Refused,  // nobody listens there (the server is down, not silent)
        Silent    // no answer within the limit, or no way to the server
    };

    // Starts connecting; the answer must come within Limit.
    TServerProbe(const TServerAddress &Server, std::chrono::milliseconds Limit);
    ~TServerProbe();
    TServerProbe(const TServerProbe &) = delete;
    TServerProbe &operator=(const TServerProbe &) = delete;

    // Goes on for at most Wait (never past the limit); answers the result so far.
    TResult Step(std::chrono::milliseconds Wait);
    TResult Result() const { return m_result; }

private:
    // Sends what the server answers (nothing for a server that speaks first).
    void Ask();
    void Finish(TResult Result);

    TServerProtocol m_protocol;
    int m_fd = -1;
    bool m_connected = false;
    std::chrono::steady_clock::time_point m_deadline;
    TResult m_result = TResult::Pending;
};

// Runs a probe to its end (blocking for at most Limit).
TServerProbe::TResult ProbeServer(const TServerAddress &Server, std::chrono::milliseconds Limit);
