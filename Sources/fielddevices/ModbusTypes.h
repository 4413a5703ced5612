#pragma once
// Types shared by the Modbus masters and the tags that use them.
#include <QObject>

namespace XModbus {
Q_NAMESPACE

// The order of the two registers that hold one 32-bit value (an integer or an IEEE-754 single).
// Within a register the bytes always travel high byte first.
enum class TXRegsEndian {
    LitleEndian, // first (lower-numbered) register = low 16 bits
    BigEndian,   // first register = high 16 bits
};
Q_ENUM_NS(TXRegsEndian)

} // namespace XModbus

using TXRegsEndian = XModbus::TXRegsEndian;
