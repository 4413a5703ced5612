#pragma once
// A Modbus RTU slave line on a pseudo-terminal, answered by libmodbus. Several slave addresses
// share the line, each with its own register tables; an address without tables stays silent,
// as a missing device does. The port under test opens the line through a symbolic link that the
// peer points at the current pseudo-terminal, so that "the device goes away and comes back" is
// a new pair behind the same name.
#include "PtyPair.h"
#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>
#include <mutex>
#include <thread>

struct _modbus;
struct _modbus_mapping_t;

class TModbusRtuPeer
{
public:
    // What the next reply suffers.
    enum class TFault {
        None,
        CorruptCrc,     // a CRC byte flipped
        WrongAddress,   // another slave address, with a matching CRC
        WrongByteCount, // a byte count that does not fit the request, with a matching CRC
        Split,          // intact, but written in two pieces with a pause between them
        CutShort,       // only its first three bytes, the rest never comes
        TrailingBytes,  // intact, with stray bytes behind it in the same write
    };

    explicit TModbusRtuPeer(const QString &Link);
    ~TModbusRtuPeer();

    // Gives Address tables of Count coils, discrete inputs, holding and input registers, all 0.
    void AddSlave(int Address, int Count = 256);

    void SetCoil(int Address, int Index, bool Value);
    bool Coil(int Address, int Index) const;
    void SetDiscreteInput(int Address, int Index, bool Value);
    void SetHolding(int Address, int Index, quint16 Value);
    quint16 Holding(int Address, int Index) const;
    void SetInputRegister(int Address, int Index, quint16 Value);

    void FailNextReply(TFault Fault);
    // Requests received (whole frames with a valid CRC), and the last of them.
    int Requests() const;
    QByteArray LastRequest() const;

    // The kept descriptor of the port's side of the line: its settings are the port's.
    int PortSide() const;

    // Closes the line and removes the link.
    void GoAway();
    // A new line behind the same link.
    void ComeBack();

private:
    void Serve(int Master, int Wake);
    void Answer(int Master, const QByteArray &Request);

    QString m_link;
    std::unique_ptr<TPtyPair> m_pty;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
    int m_replyPipe[2] = {-1, -1};

    mutable std::mutex m_mutex;
    _modbus *m_context = nullptr;
    QMap<int, _modbus_mapping_t *> m_slaves;
    TFault m_fault = TFault::None;
    int m_requests = 0;
    QByteArray m_lastRequest;
};
