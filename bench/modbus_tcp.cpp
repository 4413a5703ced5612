// Transactions per second of our Modbus TCP master and of libmodbus's own client against the
// same libmodbus server on loopback, with the same read (ten holding registers), and the memory
// in use after 100,000 transactions of each. The server takes one client at a time, so the two
// clients take turns in rounds: a machine that is busy with other work slows both alike.
// Last line: ratio=<ours/libmodbus> (higher is better for us).
#include "IdModBusClient.h"
#include "ModbusTestServer.h"
#include "PeakMemory.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Transactions = 100000;
constexpr int Rounds = 50;
constexpr int Warmup = 200; // per round, after connecting
constexpr int Registers = 10;

struct Tally
{
    double Seconds = 0;
    long GrowthKiB = 0; // resident memory growth over the measured transactions
    bool Failed = false;
};

template <typename F>
void Measure(Tally &T, F Transaction)
{
    for (int i = 0; i < Warmup; ++i)
        if (!Transaction()) {
            T.Failed = true;
            return;
        }
    const long before = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Transactions / Rounds; ++i)
        if (!Transaction()) {
            T.Failed = true;
            return;
        }
    T.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    T.GrowthKiB += ResidentKiB() - before;
}

} // namespace

int main()
{
    ModbusTestServer server(100);
    server.SetLogging(false);
    server.Start();
    for (int i = 0; i < Registers; ++i)
        server.SetHoldingRegister(i, uint16_t(i * 3));

    TIdModBusClient master;
    master.SetHost(QStringLiteral("127.0.0.1"));
    master.SetPort(server.Port());
    master.SetBaseRegister(0);
    master.SetWhileTimeOut(2000);
    std::vector<uint16_t> data;
    uint16_t registers[Registers];
    Tally ours, theirs;

    for (int round = 0; round < Rounds && !ours.Failed && !theirs.Failed; ++round) {
        master.Connect();
        Measure(ours, [&] { return master.ReadRegisters(3, 0, Registers, data) && data[9] == 27; });
        master.Disconnect();

        modbus_t *ctx = modbus_new_tcp("127.0.0.1", server.Port());
        if (!ctx || modbus_connect(ctx) != 0) {
            std::fprintf(stderr, "libmodbus client cannot connect: %s\n", modbus_strerror(errno));
            return 1;
        }
        Measure(theirs, [&] {
            return modbus_read_registers(ctx, 0, Registers, registers) == Registers && registers[9] == 27;
        });
        modbus_close(ctx);
        modbus_free(ctx);
    }
    if (ours.Failed || theirs.Failed) {
        std::fprintf(stderr, "a read failed: ours %d (%s), libmodbus %d\n", ours.Failed,
                     master.MBError().toUtf8().constData(), theirs.Failed);
        return 1;
    }

    const double oursRate = Transactions / ours.Seconds;
    const double theirsRate = Transactions / theirs.Seconds;
    std::printf("%d transactions each (reads of %d holding registers), %d rounds\n", Transactions, Registers, Rounds);
    std::printf("ours:      %10.0f transactions/s, resident memory %+ld KiB over its transactions\n", oursRate,
                ours.GrowthKiB);
    std::printf("libmodbus: %10.0f transactions/s, resident memory %+ld KiB over its transactions\n", theirsRate,
                theirs.GrowthKiB);
    std::printf("resident after all: %ld KiB\n", ResidentKiB());
    std::printf("ratio=%.3f\n", oursRate / theirsRate);
    return 0;
}
