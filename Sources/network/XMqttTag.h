#pragma once
// TXMqttTag: one topic of an MQTT broker, a child of an MQTT client. A message on its topic
// (exact, case-sensitive) becomes its Value: when the text differs from the last received one the
// links run, then OnReadValue and OnChangeValue fire (on the UI thread, where received messages
// arrive). Writing Value at run time publishes it, retained, through the client; a received value
// is never published back.
//
// Threads: Value may be written on any thread (links on the UI thread, scripts on theirs); the
// value, the last received value and the topic are guarded by the tag's lock, which is never
// held while links, events or the publish run.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "PopUpMenuForm.h"
#include "XLangEvent.h"
#include "XRectBase.h"
#include <QVariant>
#include <atomic>
#include <mutex>

class TXMqttTag : public TXCommTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Topic READ Topic WRITE SetTopic)
    Q_PROPERTY(XDesign::TXTopicType TopicType READ TopicType WRITE SetTopicType)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(TXLangEvent OnReadValue READ OnReadValue WRITE SetOnReadValue STORED false)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXMqttTag(TComponent *AOwner = nullptr);
    ~TXMqttTag() override;

    QString Topic() const;
    // Leading and trailing spaces are removed.
    void SetTopic(const QString &Value);
    // mPubSub: subscribed and published; mPub: published only.
    TXTopicType TopicType() const { return FTopicType.load(); }
    void SetTopicType(TXTopicType Value) { FTopicType.store(Value); }

    QVariant Value() const;
    // Stores the value and, at run time, has the client publish it.
    void SetValue(const QVariant &Value);
    // A message of the broker: stored; a text other than the last received one runs the links,
    // then OnReadValue and OnChangeValue.
    void SetValueFromDevice(const QString &Payload);

    TXLangEvent OnReadValue() const { return FOnReadValue.Get(); }
    void SetOnReadValue(const TXLangEvent &Value) { FOnReadValue.Set(Value); }
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }

    // Whether a failed publish should be reported for connection number Connection: true once
    // per connection, so that a tag written often does not flood the error alarm.
    bool TakeNotPublishedReport(int Connection) { return FReportedConnection.exchange(Connection) != Connection; }

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    // The topic in double quotes (double quotes inside doubled).
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override { ShowChildClassesPopUp(this, PosX, PosY); }
    void IDDoAfterNew() override { SetTopic(Name()); }
    void IRAfterRun() override {}
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    mutable std::mutex FValueLock; // the three below
    QString FTopic;
    QVariant FValue;
    QVariant FOldValue;
    std::atomic<TXTopicType> FTopicType{TXTopicType::mPubSub};
    std::atomic<int> FReportedConnection{-1};
    TXEventField FOnReadValue;
    TXEventField FOnChangeValue;
    TDesignImplClass *FDsignImplObject;
};
