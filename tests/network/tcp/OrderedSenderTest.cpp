/*
 * Holds the sender's callback at a closed gate to fill the queue to its limit, then opens the gate
 * and checks the order and that calls never overlapped.
 */
#include "OrderedSender.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

TEST(OrderedSender, SendsInWriteOrderOneAtATimeAndRefusesBeyondTheLimit)
{
    std::mutex Mutex;
    std::condition_variable Opened;
    bool Open = false;
    int Running = 0, MostRunning = 0;
    std::vector<int> Sent;
    TOrderedSender Sender(
        [&](const QVariant &Value) {
            std::unique_lock Lock(Mutex);
            MostRunning = std::max(MostRunning, ++Running);
            // The wait releases Mutex, so a second call running alongside could enter and raise
            // MostRunning to 2.
            Opened.wait(Lock, [&] { return Open; });
            Sent.push_back(Value.toInt());
            --Running;
        },
        3);
    ASSERT_TRUE(Sender.Push(0));
    // The first is taken off the queue and held; three more wait, a fourth is refused.
    ASSERT_TRUE(WaitWithoutServing([&] {
        std::lock_guard Lock(Mutex);
        return Running == 1;
    }));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(Sender.Push(i));
    EXPECT_FALSE(Sender.Push(4));
    EXPECT_EQ(Sender.Waiting(), 3);
    {
        // Changed under Mutex, so the notify cannot fall between the callback's check of Open and
        // its wait.
        std::lock_guard Lock(Mutex);
        Open = true;
    }
    Opened.notify_all();
    Sender.Wait();
    std::lock_guard Lock(Mutex);
    EXPECT_EQ(Sent, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(MostRunning, 1);
}
