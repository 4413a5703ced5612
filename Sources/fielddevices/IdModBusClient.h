#pragma once
// TIdModBusClient: the Modbus TCP master. One request at a time, synchronously on the calling
// thread: it frames the request with the MBAP header, sends it and reads the reply by its header
// within WhileTimeOut.
//
// Replies are read by their length field and must carry the request's transaction id. After any
// reply that leaves the stream out of step (a header no reply can have, a frame cut short by the
// time-out, an id that answers no request of ours) the input is dropped, again before the next
// request, so no later request reads bytes of an earlier reply. A late answer to a request that
// timed out is skipped.
//
// Threads: a polling thread sends requests while a connect task or a watchdog (re)connects the
// same master. One lock covers Connect, Disconnect and a whole request, so a reconnect never
// lands in the middle of an exchange; settings, flags and counters are atomic.
#include "ModbusMaster.h"
#include "TcpClient.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

class TIdModBusClient : public TModbusMaster
{
public:
    TIdModBusClient();
    ~TIdModBusClient() override;

    QString Host() const { return m_socket.Host(); }
    void SetHost(const QString &Value) { m_socket.SetHost(Value); }
    uint16_t Port() const { return m_socket.Port(); }
    void SetPort(uint16_t Value) { m_socket.SetPort(Value); }
    // Unit identifier of every request.
    uint8_t UnitID() const { return m_unitId.load(); }
    void SetUnitID(uint8_t Value) { m_unitId.store(Value); }
    // The whole connect, over every address the host resolves to, in ms.
    int ConnectTimeout() const { return m_socket.ConnectTimeout(); }
    void SetConnectTimeout(int Ms) { m_socket.SetConnectTimeout(Ms); }
    // How long sending a request may wait for room in the socket, in ms.
    int WriteTimeout() const { return m_socket.WriteTimeout(); }
    void SetWriteTimeout(int Ms) { m_socket.SetWriteTimeout(Ms); }

    // Raises ESocketError when no address of Host accepts within ConnectTimeout. Restarts the
    // transaction counter: the first request afterwards carries identifier 1.
    void Connect();
    void Disconnect();
    // Closes the connection without waiting for a request under way, which ends at once: for a
    // stop that must not wait for a device that stopped answering.
    void CutShort();
    bool Connected() const { return m_socket.Connected(); }
    // The identifier of the last request sent.
    uint16_t LastTransactionID() const { return m_lastTransactionId.load(); }

    // One request with UnitID as the unit identifier.
    //  - never connected, or an unsupported function: false, nothing sent, MBError unchanged;
    //  - the connection is gone (the peer closed it now or earlier): raises EConnectionClosed or
    //    ENotConnected, the master is disconnected and MBError unchanged;
    //  - otherwise false with MBError = the request's description + the reason.
    bool ExecuteRequest(uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity, std::span<uint16_t> Data);
    // The TCP master speaks to one unit: SlaveAdress is ignored in favour of UnitID.
    bool ExecuteRequestTo(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity,
                          std::span<uint16_t> Data) override;

    // The typed operations without a device address (they go to UnitID).
    bool ReadRegisters(int RegFunction, uint16_t RegNo, uint16_t Blocks, std::vector<uint16_t> &RegisterData)
    { return TModbusMaster::ReadRegisters(RegFunction, UnitID(), RegNo, Blocks, RegisterData); }
    bool ReadUints16(int RegFunction, uint16_t RegNo, uint16_t Blocks, std::vector<uint16_t> &RegisterData)
    { return TModbusMaster::ReadUints16(RegFunction, UnitID(), RegNo, Blocks, RegisterData); }
    bool ReadSints16(int RegFunction, uint16_t RegNo, uint16_t Blocks, std::vector<int16_t> &RegisterData)
    { return TModbusMaster::ReadSints16(RegFunction, UnitID(), RegNo, Blocks, RegisterData); }
    bool ReadCoils(int RegFunction, uint16_t RegNo, uint16_t Blocks, std::vector<bool> &RegisterData)
    { return TModbusMaster::ReadCoils(RegFunction, UnitID(), RegNo, Blocks, RegisterData); }
    bool ReadUints32(int RegFunction, uint16_t RegNo, uint16_t Blocks, std::vector<uint32_t> &RegisterData, TXRegsEndian RegsEndian)
    { return TModbusMaster::ReadUints32(RegFunction, UnitID(), RegNo, Blocks, RegisterData, RegsEndian); }
    bool ReadSints32(int RegFunction, uint16_t RegNo, uint16_t Blocks, std::vector<int32_t> &RegisterData, TXRegsEndian RegsEndian)
    { return TModbusMaster::ReadSints32(RegFunction, UnitID(), RegNo, Blocks, RegisterData, RegsEndian); }
    bool ReadFloats32(int RegFunction, uint16_t RegNo, uint16_t Blocks, std::vector<float> &RegisterData, TXRegsEndian RegsEndian)
    { return TModbusMaster::ReadFloats32(RegFunction, UnitID(), RegNo, Blocks, RegisterData, RegsEndian); }
    bool WriteRegister(uint16_t RegNo, uint16_t Value) { return TModbusMaster::WriteRegister(UnitID(), RegNo, Value); }
    bool WriteRegisters(uint16_t RegNo, std::span<const uint16_t> RegisterData)
    { return TModbusMaster::WriteRegisters(UnitID(), RegNo, RegisterData); }
    bool WriteSint16(uint16_t RegNo, int16_t Value) { return TModbusMaster::WriteSint16(UnitID(), RegNo, Value); }
    bool WriteUint32(uint16_t RegNo, uint32_t Value, TXRegsEndian RegsEndian)
    { return TModbusMaster::WriteUint32(UnitID(), RegNo, Value, RegsEndian); }
    bool WriteSint32(uint16_t RegNo, int32_t Value, TXRegsEndian RegsEndian)
    { return TModbusMaster::WriteSint32(UnitID(), RegNo, Value, RegsEndian); }
    bool WriteFloat32(uint16_t RegNo, float Value, TXRegsEndian RegsEndian)
    { return TModbusMaster::WriteFloat32(UnitID(), RegNo, Value, RegsEndian); }
    bool WriteCoil(int RegFunction, uint16_t RegNo, bool Value)
    { return TModbusMaster::WriteCoil(RegFunction, UnitID(), RegNo, Value); }
    using TModbusMaster::ReadRegisters;
    using TModbusMaster::ReadUints16;
    using TModbusMaster::ReadSints16;
    using TModbusMaster::ReadCoils;
    using TModbusMaster::ReadUints32;
    using TModbusMaster::ReadSints32;
    using TModbusMaster::ReadFloats32;
    using TModbusMaster::WriteRegister;
    using TModbusMaster::WriteRegisters;
    using TModbusMaster::WriteSint16;
    using TModbusMaster::WriteUint32;
    using TModbusMaster::WriteSint32;
    using TModbusMaster::WriteFloat32;
    using TModbusMaster::WriteCoil;

    // "( Function: 0x03 Register: 0x0064 Registers Count: 0x000A) ": the caller's register number
    // (without BaseRegister) and quantity (before clamping), upper-case hexadecimal.
    static QString RequestText(uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity);

private:
    uint16_t NextTransactionID();
    // Whether a frame with Id is a late answer to one of the requests that timed out just before
    // the one with Transaction.
    bool IsLateAnswer(uint16_t Id, uint16_t Transaction) const;
    // The exchange ended with the stream out of step: drop what is buffered now and whatever
    // arrives before the next request; the request counts as unanswered.
    void LoseStep();

    std::mutex m_lock; // Connect, Disconnect and one whole request
    TTcpClient m_socket;
    std::atomic<uint8_t> m_unitId{255};
    std::atomic<uint16_t> m_lastTransactionId{0};
    std::atomic<bool> m_everConnected{false};
    // Under m_lock: requests in a row that timed out (their answers may still come), and whether
    // the input must be dropped before the next request.
    uint16_t m_unanswered = 0;
    bool m_outOfStep = false;
};
