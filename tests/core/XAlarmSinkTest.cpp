// The alarm as an error sink: counting, the history, OnAlarm and the showing, from the UI thread
// and from many worker threads at once.
#include "ClassRegistry.h"
#include "Rtti.h"
#include "Dispatcher.h"
#include "XAlarm.h"
#include "AlarmFixtures.h"
#include "XLangEvent.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {


// Alarms are fed through their texts and their boolean value, and the tests look at what comes
// out: the count, the history lines, the OnAlarm calls and the recorded showings. A text is
// counted, stored and shown at once, while a value adds a Start or Stop line when the shown state
// changes. Expected lines carry the constant stamp 07.05.042, so the time the alarm reads must
// stand still while they are made.
TEST_F(AlarmSink, TextsCountFillTheHistoryAndShow)
{
    TRecordingAlarm Alarm;
    // Hidden first, so that being visible at the end is the work of the texts.
    Alarm.SetVisible(false);
    int Fired = 0;
    Alarm.SetOnAlarm(TXLangEvent(nullptr, [&] { ++Fired; }));

    Alarm.SetSystemText(QStringLiteral("Dev1:first"));
    // The published property is the second way in and must act like SetSystemText. Carriage return
    // and line feed each turn into a dot, which keeps the entry on one line.
    SetPropValue(&Alarm, QStringLiteral("Text"), QStringLiteral("Dev2:line\r\nbreak"));

    EXPECT_EQ(Alarm.Count(), 2);
    EXPECT_EQ(Alarm.Text(), QStringLiteral("Dev2:line..break"));
    EXPECT_EQ(Alarm.History(),
              (QStringList{QStringLiteral(" 07.05.042 Dev1:first"), QStringLiteral(" 07.05.042 Dev2:line..break")}));
    EXPECT_EQ(Fired, 2);
    EXPECT_TRUE(Alarm.Visible());
    // ASSERT stops the test here, because back() on an empty list would be undefined.
    ASSERT_EQ(Alarm.Shown.size(), 2u);
    EXPECT_EQ(Alarm.Shown.back().Count, 2);
    EXPECT_TRUE(Alarm.Shown.back().Value);
    EXPECT_EQ(Alarm.Shown.back().LastChange, TXAlarm::TChange::Text);
}

TEST_F(AlarmSink, HistoryKeepsTheLastThirtyLines)
{
    TXAlarm Alarm;
    // One text more than the limit of 30: "1" drops out and "2" becomes the oldest line.
    for (int i = 1; i <= 31; ++i)
        Alarm.SetSystemText(QString::number(i));
    const QStringList History = Alarm.History();
    ASSERT_EQ(History.size(), TXAlarm::HistoryLimit);
    // The blank before the digit matters; without it a line ending in 12 or 22 would match too.
    EXPECT_TRUE(History.first().endsWith(QStringLiteral(" 2")));
    EXPECT_TRUE(History.last().endsWith(QStringLiteral(" 31")));
    // The count is not cut with the history.
    EXPECT_EQ(Alarm.Count(), 31);
}

TEST_F(AlarmSink, ValueAddsAStateLineOnlyWhenTheShownStateChanges)
{
    TRecordingAlarm Alarm;
    int Fired = 0;
    Alarm.SetOnAlarm(TXLangEvent(nullptr, [&] { ++Fired; }));
    Alarm.SetValue(true);
    // Repeating the same state adds no line and fires nothing, hence two lines and two events for
    // three calls.
    Alarm.SetValue(true);
    Alarm.SetValue(false);
    EXPECT_EQ(Alarm.History(), (QStringList{QStringLiteral(" 07.05.042  Start "), QStringLiteral(" 07.05.042  Stop ")}));
    EXPECT_EQ(Fired, 2);
    // Every call shows the strip, also the one that switches it off.
    EXPECT_EQ(Alarm.Shown.size(), 3u);
    EXPECT_FALSE(Alarm.Shown.back().Value);
    EXPECT_TRUE(Alarm.Visible());

    // After a text the strip is on already: switching it on adds no line.
    Alarm.SetSystemText(QStringLiteral("x"));
    Alarm.SetValue(true);
    // Start, Stop and the text make three; a further Start line would make four.
    EXPECT_EQ(Alarm.History().size(), 3);
}

TEST_F(AlarmSink, LinkValuesAndLoading)
{
    TXAlarm Alarm;
    struct Case
    {
        QVariant Link;
        bool Expected;
    };
    // Letter case is ignored and the number 1 counts as true, while a text that is no boolean,
    // such as "yes", ends as false.
    for (const Case &C : {Case{QStringLiteral("true"), true}, Case{1, true}, Case{QStringLiteral("FaLsE"), false},
                          Case{QStringLiteral("yes"), false}}) {
        Alarm.IRSetLinkToValue(C.Link);
        EXPECT_EQ(Alarm.Value(), C.Expected) << C.Link.toString().toStdString();
        EXPECT_EQ(Alarm.IRGetLinkToValue().toBool(), C.Expected);
    }

    TXAlarm Loading;
    // A value set while loading is dropped, so reading a project leaves no Start line behind.
    Loading.SetState(TComponentStateFlag::csLoading);
    Loading.SetValue(true);
    EXPECT_FALSE(Loading.Value());
    EXPECT_TRUE(Loading.History().isEmpty());
}

TEST_F(AlarmSink, ResetClearsCountHistoryAndValue)
{
    TXAlarm Alarm;
    Alarm.SetSystemText(QStringLiteral("a"));
    Alarm.ResetState();
    EXPECT_EQ(Alarm.Count(), 0);
    EXPECT_TRUE(Alarm.History().isEmpty());
    EXPECT_FALSE(Alarm.Value());
    // The last text stays on show.
    EXPECT_EQ(Alarm.Text(), QStringLiteral("a"));
}

TEST_F(AlarmSink, RegisteredByName)
{
    // Created without an owner, so the smart pointer has to free it.
    std::unique_ptr<TComponent> Created(CreateComponent(QStringLiteral("TXAlarm"), nullptr));
    EXPECT_NE(qobject_cast<TXAlarm *>(Created.get()), nullptr);
}

} // namespace
