#pragma once
// Whether an alarm strip's counter label shows its whole count: after 9, 9,000 and 22,472 texts
// and switched off, its text inks clear of both edges of the label, as wide as the text is.
#include "DrawingHelpers.h"
#include "ImageDifference.h"
#include "Render.h"
#include "XAlarm.h"
#include "XAlarmLabel.h"

#include <gtest/gtest.h>

inline void ExpectWholeCounterText(TAlarmLabel *Counter)
{
    const QVariant text = Counter->Value();
    SCOPED_TRACE(text.toString().toStdString());
    Counter->SetValue(QString());
    const QImage empty = ControlScreenshot(Counter, 1, 0xFFFFFFFF);
    Counter->SetValue(text);
    const auto [first, end] = DifferingColumns(ControlScreenshot(Counter, 1, 0xFFFFFFFF), empty);
    EXPECT_GT(first, 0);
    EXPECT_LT(end, int(Counter->Width()));
    EXPECT_GE(end - first, MeasureTextWidth(text.toString(), Counter->Font()) - 3);
}

// Alarm: initialized for a run, with its counter label.
inline void ExpectWholeCounts(TXAlarm *Alarm)
{
    Alarm->IRInitialize();
    TAlarmLabel *counter = Alarm->CounterLabel();
    ASSERT_TRUE(counter);
    for (int texts = 1; texts <= 22472; ++texts) {
        Alarm->SetSystemText(QStringLiteral("Plc1:no answer"));
        if (texts != 9 && texts != 9000 && texts != 22472)
            continue;
        ASSERT_EQ(counter->Value().toString(), QLatin1Char('<') + QString::number(texts) + QLatin1Char('>'));
        ExpectWholeCounterText(counter);
    }
    Alarm->SetValue(false);
    ASSERT_EQ(counter->Value().toString(), QStringLiteral("( OFF )"));
    ExpectWholeCounterText(counter);
}
