// The rate rule's gate on its own: the first line of a kind at once, the rest held and counted,
// and the held count written by the gates' thread once its period has ended, with no further event.
#include "ReportGate.h"
#include "WaitUntil.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <mutex>

using namespace std::chrono_literals;

TEST(ReportGate, TheHeldCountIsWrittenWhenItsPeriodEndsWithoutAnotherEvent)
{
    TReportGate::SetPeriod(200ms);
    std::mutex Lock;
    QStringList Lines;
    {
        TReportGate Gate([&](const QString &Line) {
            std::lock_guard Guard(Lock);
            Lines.append(Line);
        });
        Gate.Report(QStringLiteral("refused"), QStringLiteral("refused 1"));
        for (int I = 2; I <= 5; ++I)
            Gate.Report(QStringLiteral("refused"), QStringLiteral("refused %1").arg(I));
        // Another kind has a period of its own; a count of several events comes as one.
        Gate.Report(QStringLiteral("unknown"), QStringLiteral("unknown a"));
        Gate.Report(QStringLiteral("unknown"), QStringLiteral("unknown z"), 99);
        {
            std::lock_guard Guard(Lock);
            EXPECT_EQ(Lines, (QStringList{"refused 1", "unknown a"}));
        }
        ASSERT_TRUE(WaitWithoutServing([&] {
            std::lock_guard Guard(Lock);
            return Lines.size() == 4;
        }));
        std::lock_guard Guard(Lock);
        EXPECT_TRUE(Lines.contains("refused 5 (4 times since the last line)")) << Lines.join('|').toStdString();
        EXPECT_TRUE(Lines.contains("unknown z (99 times since the last line)")) << Lines.join('|').toStdString();
    }
    TReportGate::SetPeriod(TReportGate::DefaultPeriod);
}
