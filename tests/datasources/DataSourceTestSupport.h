#pragma once
// Helpers of the data-source tests.
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XScheme.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// The run start as a project makes it: prepare on the UI thread, then the connect step on
// another thread, as the scheme's task runs it.
inline void StartSchemeRun(TXScheme &Scheme)
{
    Scheme.RunTimePrepareAll();
    std::atomic<bool> connected{false};
    std::thread connect([&] {
        Scheme.RunTimeConnectAll();
        connected = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return connected.load(); }));
    connect.join();
}

// Whether the alarm's last text, or a line of its history, ends with Text.
inline bool AlarmReported(TXAlarm *Alarm, const QString &Text)
{
    for (const QString &line : Alarm->History())
        if (line.endsWith(Text))
            return true;
    return Alarm->Text() == Text;
}
