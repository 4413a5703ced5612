/*
 * Plays the slaves of a serial line: a thread collects bytes from the pseudo-terminal, cuts them
 * into requests, checks their CRC and lets libmodbus answer from the addressed slave's tables. The
 * reply passes through a pipe on its way to the line, which is where a requested fault is applied.
 * ComeBack starts the pair and the thread and GoAway ends both, while the tables, the request
 * count and a pending fault outlive the change. One mutex guards these against the test's calls.
 */
#include "ModbusRtuPeer.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <modbus.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The peer checks frames with its own CRC, so that a wrong CRC of the master is not
// answered.
quint16 Crc16(const char *Data, qsizetype Size)
{
    // The Modbus CRC starts at all ones and shifts out at the low end, hence the bit-reversed
    // polynomial 0xA001.
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < Size; ++i) {
        crc ^= quint8(Data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

bool CrcOk(const QByteArray &Frame)
{
    const quint16 crc = Crc16(Frame.constData(), Frame.size() - 2);
    // The low byte comes first on the line: 01 03 00 00 00 0A has the CRC 0xCDC5 and so ends in C5
    // CD.
    return quint8(Frame.at(Frame.size() - 2)) == (crc & 0xFF) && quint8(Frame.at(Frame.size() - 1)) == (crc >> 8);
}

void Reseal(QByteArray &Frame)
{
    const quint16 crc = Crc16(Frame.constData(), Frame.size() - 2);
    Frame[Frame.size() - 2] = char(crc & 0xFF);
    Frame[Frame.size() - 1] = char(crc >> 8);
}

void WriteAll(int Handle, const char *Data, qsizetype Size)
{
    while (Size > 0) {
        const ssize_t n = ::write(Handle, Data, size_t(Size));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return; // the line has gone; the master sees a time-out
        Data += n;
        Size -= n;
    }
}

// The length of the request that Buffer starts with, or 0 while too little is there to tell.
qsizetype RequestLength(const QByteArray &Buffer)
{
    // Seven bytes reach the byte count of function 16 at offset 6. Such a request has those 7
    // bytes, the data and 2 CRC bytes, so writing two registers takes 9 + 4 = 13. Other functions
    // are taken as 8 bytes long.
    if (Buffer.size() < 7)
        return 0;
    if (quint8(Buffer.at(1)) == 16)
        return 9 + quint8(Buffer.at(6));
    return 8;
}

} // namespace

TModbusRtuPeer::TModbusRtuPeer(const QString &Link) : m_link(Link)
{
    // libmodbus builds each reply into this pipe; the peer forwards it to the line, damaged or
    // split when a fault is asked for.
    if (::pipe2(m_replyPipe, O_CLOEXEC) == -1)
        throw std::runtime_error("pipe failed");
    m_context = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
    if (!m_context)
        throw std::runtime_error("modbus_new_rtu failed");
    // The device named above is not opened, since modbus_connect is not called; libmodbus writes
    // to the descriptor set here.
    modbus_set_socket(m_context, m_replyPipe[1]);
    ComeBack();
}

TModbusRtuPeer::~TModbusRtuPeer()
{
    GoAway();
    modbus_set_socket(m_context, -1);
    modbus_free(m_context);
    for (_modbus_mapping_t *mapping : std::as_const(m_slaves))
        modbus_mapping_free(mapping);
    ::close(m_replyPipe[0]);
    ::close(m_replyPipe[1]);
}

void TModbusRtuPeer::ComeBack()
{
    // Ends a running thread first, because assigning to a joinable std::thread would terminate the
    // program.
    GoAway();
    m_pty = std::make_unique<TPtyPair>();
    m_pty->PointLink(m_link);
    if (::pipe2(m_wake, O_CLOEXEC) == -1)
        throw std::runtime_error("pipe failed");
    m_thread = std::thread(&TModbusRtuPeer::Serve, this, m_pty->Master(), m_wake[0]);
}

void TModbusRtuPeer::GoAway()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        WriteAll(m_wake[1], &stop, 1);
        // Joined before the pair is reset, because Serve polls and reads the master descriptor
        // until it returns.
        m_thread.join();
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    m_pty.reset();
    // A link left behind would name a terminal number the system hands to the next pair that
    // anyone makes; a port opening it then would reach a stranger's line.
    QFile::remove(m_link);
}

int TModbusRtuPeer::PortSide() const
{
    return m_pty ? m_pty->Slave() : -1;
}

void TModbusRtuPeer::Serve(int Master, int Wake)
{
    QByteArray pending;
    for (;;) {
        pollfd p[2] = {{Master, POLLIN, 0}, {Wake, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (p[1].revents)
            return;
        char chunk[512];
        const ssize_t n = ::read(Master, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        pending.append(chunk, n);
        // One read may bring part of a request or several at once. Whole ones are answered in
        // order, and a remainder stays in pending for the next read.
        while (const qsizetype length = RequestLength(pending)) {
            if (pending.size() < length)
                break;
            const QByteArray request = pending.left(length);
            pending.remove(0, length);
            if (!CrcOk(request)) {
                pending.clear(); // out of step: start again with the next request
                break;
            }
            Answer(Master, request);
        }
    }
}

void TModbusRtuPeer::Answer(int Master, const QByteArray &Request)
{
    QByteArray reply;
    TFault fault;
    {
        std::lock_guard lock(m_mutex);
        // Counted and kept before the slave is looked up, so a request to an address without
        // tables shows up in Requests and LastRequest too.
        ++m_requests;
        m_lastRequest = QByteArray(Request.constData(), Request.size());
        _modbus_mapping_t *mapping = m_slaves.value(quint8(Request.at(0)));
        if (!mapping)
            return;
        const int sent = modbus_reply(m_context, reinterpret_cast<const uint8_t *>(Request.constData()),
                                      int(Request.size()), mapping);
        if (sent <= 0)
            return;
        reply.resize(sent);
        // modbus_reply has already put the whole reply into the pipe, so this read finds it there.
        // Taking exactly that many bytes leaves the pipe empty for the next reply.
        if (::read(m_replyPipe[0], reply.data(), size_t(sent)) != sent)
            return;
        // Taken and cleared in one locked step, so a fault hits one reply only. A request that
        // returned above leaves it pending.
        fault = m_fault;
        m_fault = TFault::None;
    }
    // Written outside the lock, so that the pause of a split reply does not hold up the test's
    // calls.
    switch (fault) {
    case TFault::CorruptCrc: reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0x5A); break;
    // The address is raised by one, say from 1 to 2, and the CRC made to match, so that the
    // address is the only thing wrong.
    case TFault::WrongAddress: reply[0] = char(reply.at(0) + 1); Reseal(reply); break;
    // Byte 2 is the byte count in the reply to a read; in the reply to a write it belongs to the
    // address.
    case TFault::WrongByteCount: reply[2] = char(reply.at(2) + 2); Reseal(reply); break;
    case TFault::Split:
        WriteAll(Master, reply.constData(), 3);
        ::usleep(30000);
        WriteAll(Master, reply.constData() + 3, reply.size() - 3);
        return;
    case TFault::CutShort: reply.truncate(3); break;
    case TFault::TrailingBytes: reply.append("\x01\x03\x02", 3); break;
    case TFault::None: break;
    }
    WriteAll(Master, reply.constData(), reply.size());
}

void TModbusRtuPeer::AddSlave(int Address, int Count)
{
    std::lock_guard lock(m_mutex);
    // A second call for the same address keeps the existing tables and their values.
    if (!m_slaves.contains(Address))
        m_slaves.insert(Address, modbus_mapping_new(Count, Count, Count, Count));
}

void TModbusRtuPeer::SetCoil(int Address, int Index, bool Value)
{
    std::lock_guard lock(m_mutex);
    // AddSlave must have run for Address, as value() gives null for an unknown one, and Index must
    // lie below its Count. The same holds for the other accessors.
    m_slaves.value(Address)->tab_bits[Index] = Value ? 1 : 0;
}

bool TModbusRtuPeer::Coil(int Address, int Index) const
{
    std::lock_guard lock(m_mutex);
    return m_slaves.value(Address)->tab_bits[Index] != 0;
}

void TModbusRtuPeer::SetDiscreteInput(int Address, int Index, bool Value)
{
    std::lock_guard lock(m_mutex);
    m_slaves.value(Address)->tab_input_bits[Index] = Value ? 1 : 0;
}

void TModbusRtuPeer::SetHolding(int Address, int Index, quint16 Value)
{
    std::lock_guard lock(m_mutex);
    m_slaves.value(Address)->tab_registers[Index] = Value;
}

quint16 TModbusRtuPeer::Holding(int Address, int Index) const
{
    std::lock_guard lock(m_mutex);
    return m_slaves.value(Address)->tab_registers[Index];
}

void TModbusRtuPeer::SetInputRegister(int Address, int Index, quint16 Value)
{
    std::lock_guard lock(m_mutex);
    m_slaves.value(Address)->tab_input_registers[Index] = Value;
}

void TModbusRtuPeer::FailNextReply(TFault Fault)
{
    std::lock_guard lock(m_mutex);
    m_fault = Fault;
}

int TModbusRtuPeer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray TModbusRtuPeer::LastRequest() const
{
    std::lock_guard lock(m_mutex);
    // A deep copy: a shared buffer would be released inside Qt, where the thread checker cannot
    // see the reference count.
    return QByteArray(m_lastRequest.constData(), m_lastRequest.size());
}
