#pragma once
// A transport for protocol objects under test: the object's value link hands each message here,
// where it is recorded and answered by the test's Answer function on the UI thread, as a real
// transport's link would answer it (nothing when Answer gives nothing). Also a client fixture base
// with the two alarms the objects report to.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XFixedBase.h"
#include "XPollComunicator.h"
#include "XValue.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <mutex>
#include <optional>

class TScriptedTransport : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    using TAnswer = std::function<std::optional<QString>(const QString &Request)>;

    explicit TScriptedTransport(TXPollComunicator *Client)
        : TXFixedBase(nullptr), FClient(Client), FDsignImplObject(new TDesignImplClass(this))
    {
    }
    ~TScriptedTransport() override { delete FDsignImplObject; }

    void SetAnswer(TAnswer Answer)
    {
        std::lock_guard Guard(FLock);
        FAnswer = std::move(Answer);
    }
    QStringList Requests() const
    {
        std::lock_guard Guard(FLock);
        return FRequests;
    }
    int Count() const { return int(Requests().size()); }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    void IRSetLinkToValue(const QVariant &Value) override
    {
        const QString Text = Value.toString();
        TAnswer Answer;
        {
            std::lock_guard Guard(FLock);
            FRequests.append(Text);
            Answer = FAnswer;
        }
        if (Answer)
            if (const std::optional<QString> Reply = Answer(Text))
                FClient->IRSetLinkToValue(*Reply);
    }

private:
    TXPollComunicator *FClient;
    TDesignImplClass *FDsignImplObject;
    mutable std::mutex FLock;
    TAnswer FAnswer;
    QStringList FRequests;
};

// Links Client to a new scripted transport; Client keeps the link, the caller the transport.
inline std::unique_ptr<TScriptedTransport> LinkScriptedTransport(TXPollComunicator *Client)
{
    auto Transport = std::make_unique<TScriptedTransport>(Client);
    auto *Link = new TXLinkToValue(Client);
    Link->SetParent(Client);
    Link->SetToObject(Transport.get());
    Client->IDGetDesignImplementObject()->AddAllLinkToValue(Client);
    return Transport;
}

// The lines of Alarm's history that end with Text.
inline int CountLines(const TXAlarm &Alarm, const QString &Text)
{
    int Count = 0;
    for (const QString &Line : Alarm.History())
        Count += Line.endsWith(Text) ? 1 : 0;
    return Count;
}
