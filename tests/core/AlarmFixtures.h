#pragma once
// An alarm that records every showing, for the sink tests.
#include "Dispatcher.h"
#include "XAlarm.h"
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

// Counts how the strip was shown and on which thread.
class TRecordingAlarm : public TXAlarm
{
public:
    using TXAlarm::TXAlarm;
    std::vector<TState> Shown;
    std::atomic<bool> OffUIThread{false};

protected:
    void ShowState(const TState &State) override
    {
        if (!TDispatcher::IsUIThread())
            OffUIThread = true;
        Shown.push_back(State);
        TXAlarm::ShowState(State);
    }
};

// Fixes the clock of history lines for the duration of a test.
class AlarmSink : public ::testing::Test
{
protected:
    void SetUp() override { TXAlarm::SetClock([] { return QTime(7, 5, 3, 42); }); }
    void TearDown() override { TXAlarm::SetClock(nullptr); }
};
