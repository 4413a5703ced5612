// Request rate of the Modbus RTU master against a libmodbus slave on a pseudo-terminal, next to
// libmodbus's own RTU master on the same line. The two take turns (ours, theirs, ours, theirs...)
// so that neither gains from going first or from a quieter moment of the machine. The last line
// is the ratio of the two rates.
#include "ModBusRTU.h"
#include "ModbusRtuPeer.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <modbus.h>

namespace {

constexpr int Requests = 1000;
constexpr int Rounds = 4;
constexpr int Registers = 10;

// Seconds for Requests requests; negative when one fails.
template <typename Fn> double Seconds(Fn &&Request)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Requests; ++i)
        if (!Request()) {
            std::fprintf(stderr, "request %d failed\n", i);
            return -1;
        }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyBench0"));
    TModbusRtuPeer peer(link);
    peer.AddSlave(1);

    TModBusRTUClient master;
    master.PortCofigure(link, 115200, TParityBits::prNone, TStopBits::sbOneStopBit, TDataBits::dbEight);
    master.SetWhileTimeOut(1000);
    auto OurRound = [&] {
        master.PortOpen();
        std::vector<uint16_t> words;
        const double took = Seconds([&] { return master.ReadRegisters(3, 1, 0, Registers, words); });
        master.PortClose();
        return took;
    };
    auto TheirRound = [&] {
        modbus_t *ctx = modbus_new_rtu(link.toLocal8Bit().constData(), 115200, 'N', 8, 1);
        modbus_set_slave(ctx, 1);
        modbus_set_response_timeout(ctx, 1, 0);
        double took = -1;
        if (modbus_connect(ctx) == 0) {
            uint16_t regs[Registers];
            took = Seconds([&] { return modbus_read_registers(ctx, 0, Registers, regs) == Registers; });
            modbus_close(ctx);
        }
        modbus_free(ctx);
        return took;
    };
    double ourSeconds = 0, theirSeconds = 0;
    bool failed = false;
    for (int round = 0; round < Rounds && !failed; ++round) {
        const double o = OurRound(), t = TheirRound();
        failed = o < 0 || t < 0;
        ourSeconds += o;
        theirSeconds += t;
    }
    const double ours = failed ? 0 : Rounds * Requests / ourSeconds;
    const double theirs = failed ? 0 : Rounds * Requests / theirSeconds;

    std::printf("ours=%.0f requests/s\n", ours);
    std::printf("libmodbus=%.0f requests/s\n", theirs);
    std::printf("ratio=%.3f\n", theirs > 0 ? ours / theirs : 0.0);
    return ours > 0 && theirs > 0 ? 0 : 1;
}
