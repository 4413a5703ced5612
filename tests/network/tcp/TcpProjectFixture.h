#pragma once
// A scheme with two alarms and an LED around the TCP objects of a test, run from its project text
// in a test window (prepare, connect and after-connect phases), and closed again.
#include "PeerSocket.h"
#include "TestMainForm.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

class TcpProjectTest : public ::testing::Test
{
protected:
    // Objects is the text of the objects inside the scheme (indented by two).
    void Run(const QString &Objects)
    {
        const QString Text = QStringLiteral("object Main: TXScheme\n"
                                            "  AlarmError = ErrAlarm\n"
                                            "  AlarmInfo = InfoAlarm\n"
                                            "  Width = 400\n"
                                            "  Height = 300\n"
                                            "  object InfoAlarm: TXAlarm\n"
                                            "  end\n"
                                            "  object ErrAlarm: TXAlarm\n"
                                            "  end\n"
                                            "  object Led1: TXLedP\n"
                                            "  end\n")
            + Objects + QStringLiteral("end\n");
        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(Text);
        Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_TRUE(Scheme);
        Info = Find<TXAlarm>("InfoAlarm");
        Errors = Find<TXAlarm>("ErrAlarm");
        Led = Find<TXLedP>("Led1");
    }
    void TearDown() override { Window.reset(); }

    template <class T>
    T *Find(const char *Name) const
    {
        return qobject_cast<T *>(Scheme->FindComponent(QString::fromLatin1(Name)));
    }
    // Waits until the alarm's history holds a line containing Part.
    static bool Reported(TXAlarm *Alarm, const QString &Part)
    {
        return WaitUntil([&] { return !Alarm->History().filter(Part).isEmpty(); });
    }
    static QString History(TXAlarm *Alarm) { return Alarm->History().join(QLatin1Char('\n')); }
    bool LedOn() const { return Led->Value() == QVariant(true); }

    static uint16_t FreePort() { return PeerSocket::FreePort(); }

    std::unique_ptr<TTestMainForm> Window;
    TXScheme *Scheme = nullptr;
    TXAlarm *Info = nullptr;
    TXAlarm *Errors = nullptr;
    TXLedP *Led = nullptr;
};
