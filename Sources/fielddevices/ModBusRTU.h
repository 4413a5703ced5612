#pragma once
// TModBusRTUClient: a Modbus RTU master on a serial port object of its own. One request at a
// time, synchronously on the calling thread; every operation answers true or false, and after
// false the text of the failure is in MBError.
#include "Component.h"
#include "ModbusTypes.h"
#include "SerialTypes.h"
#include <QList>
#include <QString>
#include <QStringList>

class TSerialBase;


class TModBusRTUClient : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int BaseRegister READ BaseRegister WRITE SetBaseRegister)
    Q_PROPERTY(uint WhileTimeOut READ WhileTimeOut WRITE SetWhileTimeOut)
public:
    explicit TModBusRTUClient(TComponent *AOwner = nullptr);
    ~TModBusRTUClient() override;

    // Added to every register number before it is sent.
    int BaseRegister() const { return FBaseRegister; }
    void SetBaseRegister(int Value) { FBaseRegister = Value; }
    // Milliseconds to wait for a complete reply; 0 takes only what is there at once.
    uint WhileTimeOut() const { return FWhileTimeOut; }
    void SetWhileTimeOut(uint Value) { FWhileTimeOut = Value; }
    QString MBError() const { return FMBError; }
    // Set when a port operation failed during a request; stays set until its owner clears it
    // (after it has reopened the port).
    bool MBException() const { return FMBException; }
    void SetMBException(bool Value) { FMBException = Value; }

    // Replaces the port object with a new closed one of these settings.
    void PortCofigure(const QString &Port, int BaudRate, TParityBits ParityBits, TStopBits StopBits,
                      TDataBits DataBits);
    // Raises the port's error when the device cannot be opened.
    void PortOpen();
    void PortClose();
    bool PortIsConnected() const;
    TSerialBase *SerialPort() const { return FUniSerialPort; }
    // The machine's serial ports; needs no port object.
    void EnumComPorts(QStringList &Ports) const;
    QString GetPortError(int ErrorCode);

    // One request. Data holds the values to write, or receives what was read: bits (functions 1
    // and 2) one per entry, registers (3 and 4) one per entry, bounded by Data's length.
    bool ExecuteRequest(quint8 Function, quint8 SlaveAdress, quint16 RegNo, quint16 Count, QList<quint16> &Data);

    // Typed reads resize RegisterData to Blocks entries; entries that were not read stay 0.
    bool ReadRegisters(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                       QList<quint16> &RegisterData);
    bool ReadUints16(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                     QList<quint16> &RegisterData);
    bool ReadSints16(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                     QList<qint16> &RegisterData);
    // Bits with functions 1 and 2; with 3 and 4, registers that hold 1.
    bool ReadCoils(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks, QList<bool> &RegisterData);
    bool ReadUints32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                     QList<quint32> &RegisterData, TXRegsEndian RegsEndian);
    bool ReadSints32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                     QList<qint32> &RegisterData, TXRegsEndian RegsEndian);
    bool ReadFloats32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                      QList<float> &RegisterData, TXRegsEndian RegsEndian);

    bool WriteCoil(int RegFunction, quint8 SlaveAdress, quint16 RegNo, bool Value);
    bool WriteRegister(quint8 SlaveAdress, quint16 RegNo, quint16 Value);
    bool WriteRegisters(quint8 SlaveAdress, quint16 RegNo, const QList<quint16> &RegisterData);
    bool WriteSint16(quint8 SlaveAdress, quint16 RegNo, qint16 Value);
    bool WriteUint32(quint8 SlaveAdress, quint16 RegNo, quint32 Value, TXRegsEndian RegsEndian);
    bool WriteSint32(quint8 SlaveAdress, quint16 RegNo, qint32 Value, TXRegsEndian RegsEndian);
    bool WriteFloat32(quint8 SlaveAdress, quint16 RegNo, float Value, TXRegsEndian RegsEndian);

    // The reply length a request expects, exception replies aside.
    static int ExpectedReplyLength(quint8 Function, quint16 Count);

private:
    bool Read32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks, QList<quint32> &Values,
                TXRegsEndian RegsEndian);
    bool Write32(quint8 SlaveAdress, quint16 RegNo, quint32 Value, TXRegsEndian RegsEndian);
    // Reads the reply into Reply; false (with MBError set) on time-out.
    bool ReceiveReply(QByteArray &Reply, int Expected, const QString &Description);

    TSerialBase *FUniSerialPort = nullptr;
    int FBaseRegister = 0;
    uint FWhileTimeOut = 0;
    QString FMBError;
    bool FMBException = false;
};
