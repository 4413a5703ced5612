#pragma once
// A pseudo-terminal pair in raw mode: the test's end (master) and the end a serial port opens
// (slave). The pair keeps a descriptor of the slave side open, so that the line stays up while
// the port under test closes and reopens it, and so that its settings can be read back.
#include <QString>

class TPtyPair
{
public:
    TPtyPair(); // throws std::runtime_error when no pair can be made
    ~TPtyPair();
    TPtyPair(const TPtyPair &) = delete;
    TPtyPair &operator=(const TPtyPair &) = delete;

    int Master() const { return m_master; }
    int Slave() const { return m_slave; }
    QString SlaveName() const { return m_slaveName; }

    // Makes Link a symbolic link to the slave's device file, replacing what was there.
    void PointLink(const QString &Link) const;

    // Writes all of Bytes to the master side.
    void Send(const QByteArray &Bytes) const;
    // Reads what the master side has received within Milliseconds, at most Max bytes.
    QByteArray Receive(int Max, int Milliseconds) const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};
