// A polling thread reads while a watchdog thread reconnects the same master, and the server
// goes away and comes back in between.
#include "IdModBusClient.h"
#include "ModbusTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits (with a generous bound) until Condition holds.
template <typename F>
bool Eventually(F Condition)
{
    // The deadline comes from the steady clock, so a change of the system time neither cuts the
    // wait short nor stretches it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace

TEST(ModbusTcpThreads, PollingAndReconnectingShareTheMaster)
{
    ModbusTestServer server(100);
    server.Start();
    server.SetHoldingRegister(3, 33);

    TIdModBusClient master;
    master.SetHost(QStringLiteral("127.0.0.1"));
    master.SetPort(server.Port());
    master.SetConnectTimeout(1000);
    master.SetWhileTimeOut(2000);
    master.SetBaseRegister(0);

    std::atomic<bool> stop{false};
    // Both threads and the test body use these counters without a lock, so they are atomic. data
    // needs no such care: it belongs to the polling thread alone.
    std::atomic<int> reads{0}, badValues{0}, closed{0}, otherErrors{0};

    std::thread polling([&] {
        std::vector<uint16_t> data;
        while (!stop) {
            std::this_thread::sleep_for(1ms);
            if (!master.Connected())
                continue;
            // Connected() is only a snapshot, since the watchdog or the stopping server can end
            // the connection before the request goes out. Both outcomes are therefore caught and
            // counted, because an exception leaving a thread function would end the whole process.
            try {
                if (master.ReadRegisters(3, 3, 1, data)) {
                    ++reads;
                    if (data != std::vector<uint16_t>{33})
                        ++badValues;
                }
            } catch (const EConnectionClosed &) {
                ++closed;
            } catch (const ESocketError &) {
                ++otherErrors; // disconnected between the check and the request
            }
        }
    });
    std::thread watchdog([&] {
        while (!stop) {
            std::this_thread::sleep_for(5ms);
            if (master.Connected())
                continue;
            try {
                master.Disconnect();
                master.Connect();
            } catch (const ESocketError &) {
            }
        }
    });

    ASSERT_TRUE(Eventually([&] { return reads > 20; }));
    server.Stop();
    ASSERT_TRUE(Eventually([&] { return closed > 0 && !master.Connected(); }));
    server.Restart();
    // The count is taken after the restart, so the 20 further reads must come over a connection
    // the watchdog has made anew.
    const int before = reads;
    ASSERT_TRUE(Eventually([&] { return reads > before + 20; }));
    stop = true;
    polling.join();
    watchdog.join();

    EXPECT_EQ(badValues, 0);
    // One connection belongs to the start and one to the time after the restart. A third would
    // mean that the watchdog had replaced a working connection.
    EXPECT_EQ(server.Accepted(), 2);
}
