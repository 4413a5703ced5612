/*
 * Opens a pseudo-terminal pair, sets it to raw mode through the slave end, and lets a test play
 * the remote side of a serial line. Send and Receive work on the master descriptor, while
 * PointLink gives the slave device a name of the test's choice.
 */
#include "PtyPair.h"
#include <QFile>
#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

TPtyPair::TPtyPair()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == -1)
        throw std::runtime_error("openpty failed");
    termios attr;
    tcgetattr(m_slave, &attr);
    // Without raw mode the terminal would echo input, translate line ends and act on control
    // characters.
    cfmakeraw(&attr);
    tcsetattr(m_slave, TCSANOW, &attr);
    m_slaveName = QString::fromLocal8Bit(name);
}

TPtyPair::~TPtyPair()
{
    ::close(m_master);
    ::close(m_slave);
}

void TPtyPair::PointLink(const QString &Link) const
{
    // symlink fails when the name exists, so an earlier link has to go first.
    QFile::remove(Link);
    if (::symlink(m_slaveName.toLocal8Bit().constData(), Link.toLocal8Bit().constData()) == -1)
        throw std::runtime_error("symlink failed");
}

void TPtyPair::Send(const QByteArray &Bytes) const
{
    qsizetype sent = 0;
    while (sent < Bytes.size()) {
        const ssize_t n = ::write(m_master, Bytes.constData() + sent, size_t(Bytes.size() - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("write to the pseudo-terminal failed");
        sent += n;
    }
}

QByteArray TPtyPair::Receive(int Max, int Milliseconds) const
{
    QByteArray bytes;
    pollfd p{m_master, POLLIN, 0};
    // The wait starts afresh for each chunk, and a quiet period ends the loop. Each read asks for
    // no more than is still wanted, so bytes beyond Max stay for the next call.
    while (bytes.size() < Max && ::poll(&p, 1, Milliseconds) > 0) {
        char chunk[512];
        const ssize_t n = ::read(m_master, chunk, size_t(qMin<qsizetype>(sizeof chunk, Max - bytes.size())));
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    return bytes;
}
