/*
 * Reduces the typed reads and writes to ExecuteRequestTo, the one call a transport supplies. Reads
 * pass through ReadRegisters, the 32-bit ones by way of Read32, which pairs the words; the
 * function 16 writes pass through WriteRegisters. Signed and float values travel as bit patterns,
 * so no conversion changes a bit. The mutex guards the error text alone and does not put requests
 * in sequence.
 */
#include "ModbusMaster.h"
#include "ModbusUtils.h"

#include <algorithm>
#include <bit>

namespace {

// A function code outside 0..255 is no Modbus function: it must not be sent as its low byte.
bool ToFunction(int RegFunction, uint8_t &Function)
{
    if (RegFunction < 0 || RegFunction > 255)
        return false;
    // The range check comes first because the cast would turn 259 into 3, a valid read function.
    Function = uint8_t(RegFunction);
    return true;
}

} // namespace

QString TModbusMaster::MBError() const
{
    // The text is copied while the lock is held, so a caller on another thread gets a complete
    // string even if a new failure is being stored.
    std::lock_guard lock(m_errorMutex);
    return m_mbError;
}

void TModbusMaster::SetMBError(const QString &Text)
{
    std::lock_guard lock(m_errorMutex);
    m_mbError = Text;
}

bool TModbusMaster::ReadRegisters(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                                  std::vector<uint16_t> &RegisterData)
{
    // Starts at zero so that entries the transport does not fill read as 0, for example those past
    // its quantity limit.
    std::vector<uint16_t> buffer(Blocks, 0);
    uint8_t function = 0;
    // An invalid function code stops the evaluation here: nothing is sent and MBError keeps its
    // earlier text.
    const bool ok = ToFunction(RegFunction, function) && ExecuteRequestTo(SlaveAdress, function, RegNo, Blocks, buffer);
    // Handed over on failure too, so the caller's previous content is always replaced.
    RegisterData = std::move(buffer);
    return ok;
}

bool TModbusMaster::ReadUints16(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                                std::vector<uint16_t> &RegisterData)
{
    return ReadRegisters(RegFunction, SlaveAdress, RegNo, Blocks, RegisterData);
}

bool TModbusMaster::ReadSints16(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                                std::vector<int16_t> &RegisterData)
{
    std::vector<uint16_t> words;
    // Sized before the request, so a failed read leaves Blocks zeros rather than old values.
    RegisterData.assign(Blocks, 0);
    if (!ReadRegisters(RegFunction, SlaveAdress, RegNo, Blocks, words))
        return false;
    // Both vectors hold Blocks entries, so the output cannot overrun. The cast keeps the bits:
    // 0xFFFE becomes -2.
    std::transform(words.begin(), words.end(), RegisterData.begin(), [](uint16_t w) { return int16_t(w); });
    return true;
}

bool TModbusMaster::ReadCoils(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                              std::vector<bool> &RegisterData)
{
    std::vector<uint16_t> words;
    RegisterData.assign(Blocks, false);
    if (!ReadRegisters(RegFunction, SlaveAdress, RegNo, Blocks, words))
        return false;
    // Bits arrive as 0/1 entries; a register stands for true only when it holds exactly 1.
    std::transform(words.begin(), words.end(), RegisterData.begin(), [](uint16_t w) { return w == 1; });
    return true;
}

bool TModbusMaster::Read32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                           std::vector<uint32_t> &Values, TXRegsEndian RegsEndian)
{
    Values.assign(Blocks, 0);
    // Computed in unsigned and capped, since the 16-bit cast would otherwise wrap: 40000 values
    // need 80000 registers, which would turn into 14464 instead of 65535.
    const uint16_t registers = uint16_t(std::min<unsigned>(2u * Blocks, 0xFFFF));
    std::vector<uint16_t> words;
    if (!ReadRegisters(RegFunction, SlaveAdress, RegNo, registers, words))
        return false;
    // The second condition demands a whole pair. With the capped 65535 words the last pair is k =
    // 32766, and the values after it stay 0.
    for (size_t k = 0; k < Blocks && 2 * k + 1 < words.size(); ++k)
        Values[k] = RegsToUint32(words[2 * k], words[2 * k + 1], RegsEndian);
    return true;
}

bool TModbusMaster::ReadUints32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                                std::vector<uint32_t> &RegisterData, TXRegsEndian RegsEndian)
{
    return Read32(RegFunction, SlaveAdress, RegNo, Blocks, RegisterData, RegsEndian);
}

bool TModbusMaster::ReadSints32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                                std::vector<int32_t> &RegisterData, TXRegsEndian RegsEndian)
{
    std::vector<uint32_t> values;
    const bool ok = Read32(RegFunction, SlaveAdress, RegNo, Blocks, values, RegsEndian);
    // Read32 sizes its output before it sends anything, so a failed read still gives Blocks zeros
    // here.
    RegisterData.resize(values.size());
    std::transform(values.begin(), values.end(), RegisterData.begin(), [](uint32_t v) { return int32_t(v); });
    return ok;
}

bool TModbusMaster::ReadFloats32(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Blocks,
                                 std::vector<float> &RegisterData, TXRegsEndian RegsEndian)
{
    std::vector<uint32_t> values;
    const bool ok = Read32(RegFunction, SlaveAdress, RegNo, Blocks, values, RegsEndian);
    RegisterData.resize(values.size());
    // Reinterprets the bits as an IEEE-754 single: 0x3F800000 becomes 1.0, not 1065353216.0.
    std::transform(values.begin(), values.end(), RegisterData.begin(), [](uint32_t v) { return std::bit_cast<float>(v); });
    return ok;
}

bool TModbusMaster::WriteRegister(uint8_t SlaveAdress, uint16_t RegNo, uint16_t Value)
{
    uint16_t data[1] = {Value};
    return ExecuteRequestTo(SlaveAdress, 6, RegNo, 1, data);
}

bool TModbusMaster::WriteRegisters(uint8_t SlaveAdress, uint16_t RegNo, std::span<const uint16_t> RegisterData)
{
    // Copied because ExecuteRequestTo takes a writable span, the same parameter being the output
    // of reads.
    std::vector<uint16_t> data(RegisterData.begin(), RegisterData.end());
    // Capped rather than cast, since 65536 entries would wrap to a count of 0. A capped count is
    // still far above the function 16 limit, so TModBusRTUraw refuses it.
    const uint16_t count = uint16_t(std::min<size_t>(data.size(), 0xFFFF));
    return ExecuteRequestTo(SlaveAdress, 16, RegNo, count, data);
}

bool TModbusMaster::WriteSint16(uint8_t SlaveAdress, uint16_t RegNo, int16_t Value)
{
    // Goes out with function 16 even for one register, unlike WriteRegister, which uses function
    // 6; a device must support the one that is called. -1 is sent as 0xFFFF.
    const uint16_t data[1] = {uint16_t(Value)};
    return WriteRegisters(SlaveAdress, RegNo, data);
}

bool TModbusMaster::WriteUint32(uint8_t SlaveAdress, uint16_t RegNo, uint32_t Value, TXRegsEndian RegsEndian)
{
    // Both halves go into one request, in register order: 0x12345678 gives 0x1234, 0x5678 for
    // BigEndian and 0x5678, 0x1234 for LitleEndian.
    const auto [first, second] = Uint32ToRegs(Value, RegsEndian);
    const uint16_t data[2] = {first, second};
    return WriteRegisters(SlaveAdress, RegNo, data);
}

bool TModbusMaster::WriteSint32(uint8_t SlaveAdress, uint16_t RegNo, int32_t Value, TXRegsEndian RegsEndian)
{
    return WriteUint32(SlaveAdress, RegNo, uint32_t(Value), RegsEndian);
}

bool TModbusMaster::WriteFloat32(uint8_t SlaveAdress, uint16_t RegNo, float Value, TXRegsEndian RegsEndian)
{
    // The bit pattern is sent, not the rounded number: 1.0 travels as 0x3F800000.
    return WriteUint32(SlaveAdress, RegNo, std::bit_cast<uint32_t>(Value), RegsEndian);
}

bool TModbusMaster::WriteCoil(int RegFunction, uint8_t SlaveAdress, uint16_t RegNo, bool Value)
{
    uint8_t function = 0;
    if (!ToFunction(RegFunction, function))
        return false;
    // A plain 1 or 0 for every function; BuildRequest turns it into the coil form when the
    // function is 5.
    uint16_t data[1] = {uint16_t(Value ? 1 : 0)};
    return ExecuteRequestTo(SlaveAdress, function, RegNo, 1, data);
}
