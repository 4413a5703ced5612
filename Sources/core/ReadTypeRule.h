#pragma once
// Which tags a polling communicator requests in its next read pass, by their read type. Shared
// by every communicator that keeps a read list (Modbus, JT, LZ).
//
// LaterPass: the communicator has completed a pass before (its TransactionNo is not 0), which
// keeps the "delay read" types out of the first pass of a run. DelayPassed: more than the tag's
// Delay has passed since it was last requested (always for a tag never requested).
#include "DesignTypes.h"

struct TReadTypeState
{
    bool FirstRecive = false; // a changed value has arrived
    bool IsWrite = false;     // a write went out since the tag was last read
    bool LaterPass = false;
    bool DelayPassed = false;
};

inline bool ReadTypeTakes(TXReadType Type, const TReadTypeState &S)
{
    switch (Type) {
    case TXReadType::rtAlways: return true;
    case TXReadType::rtOnTime: return !S.FirstRecive;
    case TXReadType::rtOnTimeOrAfterWrite: return !S.FirstRecive || S.IsWrite;
    case TXReadType::rtAfterWrite: return S.IsWrite;
    case TXReadType::rtAfterWriteOrReadDelay: return S.IsWrite || S.DelayPassed;
    case TXReadType::rtAfterWriteOrDelayRead: return S.IsWrite || (S.LaterPass && S.DelayPassed);
    case TXReadType::rtReadDelay: return S.DelayPassed;
    case TXReadType::rtDelayRead: return S.LaterPass && S.DelayPassed;
    case TXReadType::rtNone: return false;
    }
    return false;
}

// The read types whose Delay matters: the inspector shows Delay only for them.
inline bool ReadTypeUsesDelay(TXReadType Type)
{
    return Type == TXReadType::rtAfterWriteOrReadDelay || Type == TXReadType::rtAfterWriteOrDelayRead
        || Type == TXReadType::rtReadDelay || Type == TXReadType::rtDelayRead;
}
