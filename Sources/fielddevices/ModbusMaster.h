#pragma once
// TModbusMaster: the typed reads and writes every Modbus master offers (coils, 16-bit and
// 32-bit values in either word order) on top of one transport-specific request.
//
// A master does not raise its failures: each operation returns false and leaves the text in
// MBError. Only a connection the peer closed (and a request on a connection that is gone) raise,
// as ESocketError descendants, so that the caller's connection handling sees them.
#include "ModbusTypes.h"
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

class TModbusMaster
{
public:
    TModbusMaster() = default;
    virtual ~TModbusMaster() = default;
    TModbusMaster(const TModbusMaster &) = delete;
    TModbusMaster &operator=(const TModbusMaster &) = delete;

    // Added to every register number before it is sent (the result kept to 16 bits).
    int BaseRegister() const { return m_baseRegister.load(); }
    void SetBaseRegister(int Value) { m_baseRegister.store(Value); }
    // Milliseconds to wait for a reply.
    uint32_t WhileTimeOut() const { return m_whileTimeOut.load(); }
    void SetWhileTimeOut(uint32_t Value) { m_whileTimeOut.store(Value); }
    // The text of the last failure; a success leaves it as it was.
    QString MBError() const;

    // One request to the device SlaveAdress: Data is the input of writes and the output of reads
    // (one entry per bit or register). False when the request fails or the function is not one
    // of 1, 2, 3, 4, 5, 6 and 16 (then nothing is sent and MBError stays).
    virtual bool ExecuteRequestTo(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo,
                                  uint16_t Quantity, std::span<uint16_t> Data) = 0;

    // Reads of RegFunction 3 or 4. ReadRegisters always hands over Blocks words, zeros where
    // nothing arrived; the other typed reads fill RegisterData on success only (Blocks zeros
    // otherwise).
    bool ReadRegisters(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                       std::vector<uint16_t> &RegisterData);
    bool ReadUints16(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                     std::vector<uint16_t> &RegisterData);
    bool ReadSints16(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                     std::vector<int16_t> &RegisterData);
    // Bits with function 1 or 2; with 3 or 4 a register counts as true when it holds 1.
    bool ReadCoils(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                   std::vector<bool> &RegisterData);
    // Blocks 32-bit values from 2 x Blocks registers.
    bool ReadUints32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                     std::vector<uint32_t> &RegisterData, TXRegsEndian RegsEndian);
    bool ReadSints32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                     std::vector<int32_t> &RegisterData, TXRegsEndian RegsEndian);
    bool ReadFloats32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                      std::vector<float> &RegisterData, TXRegsEndian RegsEndian);

    // Function 6.
    bool WriteRegister(uint8_t SlaveAdress, uint16_t RegNo, uint16_t Value);
    // Function 16 (also for a single signed value and for the 32-bit values).
    bool WriteRegisters(uint8_t SlaveAdress, uint16_t RegNo, std::span<const uint16_t> RegisterData);
    bool WriteSint16(uint8_t SlaveAdress, uint16_t RegNo, int16_t Value);
    bool WriteUint32(uint8_t SlaveAdress, uint16_t RegNo, uint32_t Value, TXRegsEndian RegsEndian);
    bool WriteSint32(uint8_t SlaveAdress, uint16_t RegNo, int32_t Value, TXRegsEndian RegsEndian);
    bool WriteFloat32(uint8_t SlaveAdress, uint16_t RegNo, float Value, TXRegsEndian RegsEndian);
    // Sends RegFunction with the data word 1 or 0: function 5 puts 0xFF00 or 0x0000 on the
    // line, function 6 writes 1 or 0 into a holding register.
    bool WriteCoil(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, bool Value);

protected:
    void SetMBError(const QString &Text);
    // The address on the line: RegNo + BaseRegister, kept to 16 bits.
    uint16_t LineAddress(uint16_t RegNo) const { return uint16_t(RegNo + BaseRegister()); }

private:
    bool Read32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                std::vector<uint32_t> &Values, TXRegsEndian RegsEndian);

    std::atomic<int> m_baseRegister{0};
    std::atomic<uint32_t> m_whileTimeOut{5000};
    mutable std::mutex m_errorMutex;
    QString m_mbError;
};
