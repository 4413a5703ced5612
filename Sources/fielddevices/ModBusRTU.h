#pragma once
// TModBusRTUClient: a Modbus RTU master on a serial port object of its own. One request at a
// time, synchronously on the calling thread; every operation answers true or false, and after
// false the text of the failure is in MBError.
//
// Threads: a polling thread sends requests while a connect task or a watchdog replaces and
// reopens the port. One lock covers the port's replacement, opening, closing and one whole
// request, so a reopen never lands in the middle of an exchange.
#include "Component.h"
#include "ModbusMaster.h"
#include "SerialTypes.h"
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

class TSerialBase;

class TModBusRTUClient : public TComponent, public TModbusMaster
{
    Q_OBJECT
    Q_PROPERTY(int BaseRegister READ BaseRegister WRITE SetBaseRegister)
    Q_PROPERTY(uint WhileTimeOut READ WhileTimeOut WRITE SetWhileTimeOut)
public:
    explicit TModBusRTUClient(TComponent *AOwner = nullptr);
    ~TModBusRTUClient() override;

    // Set when a port operation failed during a request; stays set until its owner clears it
    // (after it has reopened the port).
    bool MBException() const { return FMBException.load(); }
    void SetMBException(bool Value) { FMBException.store(Value); }

    // Replaces the port object with a new closed one of these settings.
    void PortCofigure(const QString &Port, int BaudRate, TParityBits ParityBits, TStopBits StopBits,
                      TDataBits DataBits);
    // Raises the port's error when the device cannot be opened.
    void PortOpen();
    void PortClose();
    bool PortIsConnected() const;
    // The current port object (none before the first PortCofigure). Not for use while another
    // thread may replace it.
    TSerialBase *SerialPort() const { return FUniSerialPort; }
    // The machine's serial ports; needs no port object.
    void EnumComPorts(QStringList &Ports) const;
    QString GetPortError(int ErrorCode);

    // One request to SlaveAdress:
    //  - no port object, or an unsupported function: false, nothing sent, MBError unchanged;
    //  - a port operation raised: false, MBException set, MBError = description + " Exception:"
    //    + the port's text;
    //  - otherwise false with MBError = description + the reason (time-out, checksum, a reply
    //    that does not answer the request, the device's exception).
    bool ExecuteRequestTo(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity,
                          std::span<uint16_t> Data) override;
    bool ExecuteRequest(uint8_t FunctionCode, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Quantity,
                        std::span<uint16_t> Data)
    {
        return ExecuteRequestTo(SlaveAdress, FunctionCode, RegNo, Quantity, Data);
    }

    // The length of a complete reply to a request (an exception reply has 5 bytes).
    static int ExpectedReplyLength(uint8_t FunctionCode, uint16_t Quantity);
    // "(Slave Addr. 0x:01 Function: 0x03 Register Addr.: 0x0064 Registers Count: 0x000A) ": the
    // caller's register number (without BaseRegister) and the clamped quantity, upper-case hex.
    static QString RequestText(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity);

private:
    // Takes the reply into Reply as its bytes arrive; false when it is not complete in time.
    bool ReceiveReply(uint8_t *Reply, int &Length);

    mutable std::mutex FLock; // the port object and one whole request
    TSerialBase *FUniSerialPort = nullptr;
    std::atomic<bool> FMBException{false};
};
