// The projects under examples/ load as the runner loads them, without a repair and with every
// reference resolved (a name that does not resolve would load as an empty reference).
#include "AlarmCounts.h"
#include "ObjectText.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XScheme.h"
#include "XValue.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

#ifndef XS_EXAMPLES_DIR
#error "XS_EXAMPLES_DIR names the examples folder"
#endif

TEST(DemoProjects, LoadInRunnerModeWithEveryReferenceResolved)
{
    const QDir Examples(QStringLiteral(XS_EXAMPLES_DIR));
    const QStringList Projects = Examples.entryList({QStringLiteral("*.xPrj")}, QDir::Files);
    ASSERT_FALSE(Projects.isEmpty());
    for (const QString &Name : Projects) {
        SCOPED_TRACE(Name.toStdString());
        QFile File(Examples.filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(File.readAll());
        QString Error;
        std::unique_ptr<TComponent> Root(DfmTextToObject(Text, Error));
        ASSERT_TRUE(Root) << Error.toStdString();
        auto *Scheme = qobject_cast<TXScheme *>(Root.get());
        ASSERT_TRUE(Scheme);
        EXPECT_TRUE(Scheme->AlarmInfo());
        EXPECT_TRUE(Scheme->AlarmError());
        QList<TXLinkToValue *> Links;
        for (int k = 0; k < Scheme->ComponentCount(); ++k)
            if (auto *Link = qobject_cast<TXLinkToValue *>(Scheme->Components(k)))
                Links << Link;
        EXPECT_FALSE(Links.isEmpty());
        for (TXLinkToValue *Link : Links)
            EXPECT_TRUE(Link->ToObject()) << Link->Name().toStdString();
    }
}

// The example projects' alarms are built as a new alarm is: their texts and counts show in labels.
TEST(DemoProjects, AlarmsHaveTheirMessageAndCounterLabels)
{
    const QDir Examples(QStringLiteral(XS_EXAMPLES_DIR));
    for (const QString &Name : Examples.entryList({QStringLiteral("*.xPrj")}, QDir::Files)) {
        SCOPED_TRACE(Name.toStdString());
        QFile File(Examples.filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        QString Error;
        std::unique_ptr<TComponent> Root(DfmTextToObject(QString::fromUtf8(File.readAll()), Error));
        ASSERT_TRUE(Root) << Error.toStdString();
        int Alarms = 0;
        for (int k = 0; k < Root->ComponentCount(); ++k)
            if (auto *Alarm = qobject_cast<TXAlarm *>(Root->Components(k))) {
                ++Alarms;
                Alarm->IRInitialize();
                EXPECT_TRUE(Alarm->MessageLabel()) << Alarm->Name().toStdString();
                EXPECT_TRUE(Alarm->CounterLabel()) << Alarm->Name().toStdString();
            }
        EXPECT_GT(Alarms, 0);
    }
}

// The demo's error strip shows its whole count however many texts came (a new strip: the alarm
// panel's tests).
TEST(DemoProjects, TheErrorStripShowsItsWholeCount)
{
    QFile File(QDir(QStringLiteral(XS_EXAMPLES_DIR)).filePath(QStringLiteral("Demo.xPrj")));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    QString Error;
    std::unique_ptr<TComponent> Demo(DfmTextToObject(QString::fromUtf8(File.readAll()), Error));
    ASSERT_TRUE(Demo) << Error.toStdString();
    auto *Scheme = qobject_cast<TXScheme *>(Demo.get());
    ASSERT_TRUE(Scheme && Scheme->AlarmError());
    ExpectWholeCounts(Scheme->AlarmError());
}
