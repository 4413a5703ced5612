#pragma once
// TModBusRTUraw: a Modbus RTU master that owns no line. Each request frame is handed to its
// communicator as a text of one character per byte, which the communicator's value links carry
// to a port object; the port's delivery brings the reply back as the communicator's in-value.
//
// Threads: requests run on the communicator's polling thread. Handing the frame over runs the
// links on the UI thread (a synchronous call); the wait for the reply sleeps until the in-value
// changes, the time-out passes, or the polling thread is asked to stop (then the request fails
// without a text of its own).
#include "ModbusMaster.h"
#include <QString>

class TXModBusRTUraw;

class TModBusRTUraw : public TModbusMaster
{
public:
    explicit TModBusRTUraw(TXModBusRTUraw *AOwner);

    // One request to SlaveAdress, ending in true or false with MBError:
    //  - description + " Time Out:" ms " ms. " when no complete reply came in time;
    //  - " Check Sum Error." for a wrong CRC, " Reply Error." for another slave or a reply whose
    //    length does not fit, the device's exception text, " Result Function Error: " for another
    //    function.
    // A reply is complete at the expected length, or at five bytes for an exception reply.
    bool ExecuteRequestTo(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity,
                          std::span<uint16_t> Data) override;
    bool ExecuteRequest(uint8_t FunctionCode, uint8_t SlaveAdress, uint16_t RegNo, uint16_t Quantity,
                        std::span<uint16_t> Data)
    {
        return ExecuteRequestTo(SlaveAdress, FunctionCode, RegNo, Quantity, Data);
    }

    // "(Slave Addr 0x:01 Function: 0x03 Register: 0x0000 Length: 0x000A) ": the caller's register
    // number (without BaseRegister) and the clamped quantity, upper-case hex.
    static QString RequestText(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity);

private:
    TXModBusRTUraw *FOwner;
};
