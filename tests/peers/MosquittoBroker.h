#pragma once
// A mosquitto broker that a test (or a benchmark) starts on a free loopback port in a temporary
// folder and stops again. It can be killed and started again on the same port, can require a
// user name and password, and keeps its log, which names every client that connects.
#include "PeerProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

class MosquittoBroker
{
public:
    struct TOptions
    {
        // When set, only this user with this password may connect.
        QString User;
        QString Password;
    };

    MosquittoBroker();
    explicit MosquittoBroker(const TOptions &Options);
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    // Starts the broker (on the same port as before after a Kill) and waits until it accepts
    // connections. Throws std::runtime_error when it does not come up.
    void Start();
    // Kills the broker at once (no goodbye to its clients) and waits for it to end.
    void Kill();
    // Freezes the broker (SIGSTOP): its sockets stay open, it answers nothing; Resume thaws it.
    void Pause();
    void Resume();
    bool Running() const;

    uint16_t Port() const { return m_port; }
    QString Log() const;
    // The client identifiers of the connections the log shows, in order.
    QStringList ConnectedClientIds() const;
    // A file in the broker's temporary folder (for a client's standard input).
    QString WriteFile(const QString &Name, const QByteArray &Content) const;

    // mosquitto_pub / mosquitto_sub against this broker with the extra arguments, started now; its
    // standard input is StdinFile (for "-l"), its standard output is kept.
    std::unique_ptr<PeerProcess> StartClient(const QString &Program, const QStringList &Arguments,
                                             const QString &StdinFile = {}) const;
    // Runs mosquitto_pub to its end; false when it fails.
    bool Publish(const QString &Topic, const QString &Message, bool Retain = false) const;
    // Publishes the messages in order at QoS 0 over one connection of its own (written here on
    // plain sockets: mosquitto_pub's line mode can hang at the end of its input), then says
    // goodbye and waits until the broker has closed the connection. False when the broker
    // refuses or drops the connection. Safe to call from several threads at once.
    bool PublishAll(const QString &Topic, const QList<QByteArray> &Messages) const;

private:
    TOptions m_options;
    QTemporaryDir m_dir;
    uint16_t m_port = 0;
    std::unique_ptr<PeerProcess> m_process;
};
