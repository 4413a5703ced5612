#pragma once
// An alarm strip with its counter and message labels, found as a run would find them.
#include "XAlarm.h"
#include "Image.h"
#include "XAlarmLabel.h"

struct TAlarmPanel
{
    explicit TAlarmPanel(TComponent *Owner = nullptr, TFmxObject *Parent = nullptr)
        : Alarm(new TXAlarm(Owner)), Counter(new TXAlarmLabel(Owner)), Message(new TXAlarmLabel(Owner))
    {
        if (Parent)
            Alarm->SetParent(Parent);
        Counter->SetParent(Alarm);
        Counter->SetAlign(TAlignLayout::Right);
        Message->SetParent(Alarm);
        Message->SetAlign(TAlignLayout::Bottom);
        Alarm->IRInitialize();
        Alarm->IRAfterRun();
    }
    TXAlarm *Alarm;
    TXAlarmLabel *Counter;
    TXAlarmLabel *Message;
};
