/*
 * Checks how a trace picks the new lines out of two history snapshots, and then the whole way from
 * an alarm's text to the trace file. In the second test two threads set texts on one watched alarm
 * while the test's own thread serves their calls, and the file is read back once both have ended.
 */
#include "RunnerTrace.h"
#include "TestSupport.h"
#include "Dispatcher.h"
#include "XAlarm.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

TEST(RunnerTrace, NewLinesOfASlidingHistory)
{
    struct Case
    {
        QStringList Before, Now, Expected;
    };
    // The longest end of Before that also begins Now counts as old. In the last case that is "a",
    // "a", which leaves one new "a"; a shorter match would report two.
    const Case Cases[] = {
        {{}, {"a"}, {"a"}},
        {{"a"}, {"a", "b", "c"}, {"b", "c"}},
        {{"a", "b", "c"}, {"b", "c", "d"}, {"d"}},    // the window moved on by one
        {{"a", "b"}, {"a", "b"}, {}},                 // nothing new
        {{"a", "b"}, {"x"}, {"x"}},                   // the history was cleared meanwhile
        {{"x", "a", "a"}, {"a", "a", "a"}, {"a"}},    // repeated lines
    };
    for (const Case &C : Cases)
        EXPECT_EQ(TRunnerTrace::NewLines(C.Before, C.Now), C.Expected) << C.Before.join(',').toStdString();
}

TEST(RunnerTrace, AlarmLinesFromSeveralThreadsAreWrittenOnceAndTheAlarmsOwnHandlerStillRuns)
{
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath(QStringLiteral("trace.txt"));
    std::FILE *File = std::fopen(QFile::encodeName(FileName).constData(), "a");
    ASSERT_TRUE(File);
    auto Trace = std::make_shared<TRunnerTrace>(File);

    TXAlarm Alarm;
    Alarm.SetName(QStringLiteral("Info"));
    std::atomic<int> OwnCalls{0};
    Alarm.SetOnAlarm(TXLangEvent(&Alarm, [&OwnCalls] { ++OwnCalls; }));
    // Set before the watch begins, so it reaches the alarm's own handler but must stay out of the
    // file.
    Alarm.SetSystemText(QStringLiteral("before the watch"));
    Trace->WatchAlarm(&Alarm);

    constexpr int PerThread = 10; // 20 lines in all: the history window (30) keeps every one
    auto Report = [&Alarm](const char *Who) {
        for (int k = 0; k < PerThread; ++k)
            Alarm.SetSystemText(QStringLiteral("%1 %2").arg(QLatin1String(Who)).arg(k));
    };
    // The alarm shows each text through a synchronous call to this (the UI) thread: serve them.
    std::atomic<int> Finished{0};
    auto Worker = [&](const char *Who) {
        Report(Who);
        ++Finished;
        // Comes after the increment, so the woken wait finds the new count.
        TDispatcher::NotifyWaiters();
    };
    std::thread A(Worker, "a"), B(Worker, "b");
    const bool Ended = TDispatcher::WaitServing([&] { return Finished == 2; }, std::chrono::seconds(30));
    // Both joins precede the assertion, because leaving the test with a joinable thread would
    // terminate the program.
    A.join();
    B.join();
    ASSERT_TRUE(Ended);
    Trace->Write(QStringLiteral("done"));

    // Trace is still alive here, so its lines must reach the file without waiting for its end.
    QFile Written(FileName);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(Written.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 2 * PerThread + 1);
    EXPECT_EQ(Lines.last(), QStringLiteral("done"));
    for (const char *Who : {"a", "b"})
        for (int k = 0; k < PerThread; ++k) {
            const QString Text = QStringLiteral("%1 %2").arg(QLatin1String(Who)).arg(k);
            const QStringList Found = Lines.filter(QRegularExpression(QStringLiteral("^alarm Info \\S+ %1$").arg(Text)));
            EXPECT_EQ(Found.size(), 1) << Text.toStdString();
        }
    EXPECT_TRUE(Lines.filter(QStringLiteral("before the watch")).isEmpty());
    // One call for the text before the watch and 20 from the threads make 21.
    EXPECT_EQ(OwnCalls.load(), 1 + 2 * PerThread);
}
