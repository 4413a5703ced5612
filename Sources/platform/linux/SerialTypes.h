#pragma once
// Line settings shared by every serial backend and by the objects that configure one.
#include <QObject>

namespace SerialTypes {
Q_NAMESPACE

enum class TParityBits { prNone, prOdd, prEven };
Q_ENUM_NS(TParityBits)

enum class TDataBits { dbSeven, dbEight };
Q_ENUM_NS(TDataBits)

enum class TStopBits { sbOneStopBit, sbTwoStopBits };
Q_ENUM_NS(TStopBits)

enum class TFlowControl { CrNone, CrDtrDsr, CrRtsCts, CrXonXoff };
Q_ENUM_NS(TFlowControl)

} // namespace SerialTypes

using TParityBits = SerialTypes::TParityBits;
using TDataBits = SerialTypes::TDataBits;
using TStopBits = SerialTypes::TStopBits;
using TFlowControl = SerialTypes::TFlowControl;
