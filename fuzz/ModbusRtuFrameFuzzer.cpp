// Feeds arbitrary bytes to the Modbus RTU master as a slave's answer on a serial line: the slave
// end of a pseudo-terminal is the master's port, and a device on the other end reads each
// request and answers with the input's bytes (the first bytes choose the request, and whether the
// answer gets a correct checksum, so that the fuzzer reaches the decoding past the CRC check).
// Answers shorter than the reply the request expects are filled up with zeros, so that no input
// waits for the time-out. Every input must end in a decoded reply or a failure with a text,
// never a crash, a hang or data written past the request's quantity.
#include "Exception.h"
#include "FuzzFail.h"
#include "ModbusPdu.h"
#include "ModBusRTU.h"
#include "ModbusUtils.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t Functions[] = {1, 2, 3, 4, 5, 6, 16};

struct TLine
{
    TLine()
    {
        Device = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (Device < 0 || ::grantpt(Device) != 0 || ::unlockpt(Device) != 0)
            FuzzFail("no pseudo-terminal");
        termios t{};
        ::tcgetattr(Device, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(Device, TCSANOW, &t);
        Port = QString::fromLocal8Bit(::ptsname(Device));
        Master.PortCofigure(Port, 19200, TParityBits::prNone, TStopBits::sbOneStopBit, TDataBits::dbEight);
        Master.SetWhileTimeOut(2000);
        Master.PortOpen();
        if (!Master.PortIsConnected())
            FuzzFail("the pseudo-terminal does not open as a port");
    }
    int Device = -1;
    QString Port;
    TModBusRTUClient Master;
};

// Reads what the master sent (the request) from the device end, until the line is quiet.
void DrainRequest(int Fd)
{
    uint8_t buffer[512];
    pollfd p{Fd, POLLIN, 0};
    int wait = 2000;
    while (::poll(&p, 1, wait) > 0) {
        if (::read(Fd, buffer, sizeof buffer) <= 0)
            break;
        wait = 1; // the rest of the request follows at once
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Kept for the process's life rather than torn down after the leak check has begun.
    static TLine &Line = *new TLine;
    if (size < 4)
        return 0;
    const uint8_t Function = Functions[data[0] % std::size(Functions)];
    const uint16_t Quantity = uint16_t(1 + (data[1] | data[2] << 8) % 260);
    const uint8_t Slave = uint8_t(1 + (data[3] >> 1) % 247);
    const bool FixCrc = data[3] & 1;
    std::vector<uint8_t> Answer(data + 4, data + size);
    const uint16_t Clamped = ModbusPdu::ClampQuantity(Function, Quantity);
    const size_t Expected = size_t(TModBusRTUClient::ExpectedReplyLength(Function, Clamped));
    if (Answer.size() < Expected)
        Answer.resize(Expected, 0);
    if (FixCrc && Answer.size() >= 3) {
        // The checksum over the frame the master will take: an exception answer is five bytes.
        const size_t Frame = (Answer[1] & 0x80) ? 5 : Expected;
        const uint16_t Crc = CalcCRC16(Answer.data(), Frame - 2);
        Answer[Frame - 2] = uint8_t(Crc >> 8);
        Answer[Frame - 1] = uint8_t(Crc & 0xFF);
    }

    std::vector<uint16_t> Buffer(260 + 8, 0xA5A5);
    const std::span<uint16_t> Data(Buffer.data(), 260);
    for (size_t i = 0; i < Data.size(); ++i)
        Data[i] = uint16_t(i);
    // The device answers once the request is on the line; the master is still waiting then, as
    // its time-out is far longer than the hand-over.
    std::thread Device([&] {
        DrainRequest(Line.Device);
        size_t sent = 0;
        while (sent < Answer.size()) {
            const ssize_t n = ::write(Line.Device, Answer.data() + sent, Answer.size() - sent);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
    });
    const bool Ok = Line.Master.ExecuteRequestTo(Slave, Function, 100, Quantity, Data);
    Device.join();
    if (!Ok && Line.Master.MBError().isEmpty())
        FuzzFail("a failed request without a text");
    if (Line.Master.MBException())
        FuzzFail("the port failed under a well-formed line");
    for (size_t i = 260; i < Buffer.size(); ++i)
        if (Buffer[i] != 0xA5A5)
            FuzzFail("a reply wrote past the request's data");
    return 0;
}
