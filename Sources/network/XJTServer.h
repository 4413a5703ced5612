#pragma once
// TXJTServer: answers JT requests from the values of its reference tags (TXRTag children, each
// published under its Name; collected at run start, later ones are not served). A transport's link
// sets Value with a request; the reply becomes the server's output value and its links hand it
// back. No thread and no timer: each request is handled inside the call that sets Value, on that
// thread (the UI thread through links, a connection thread inside a TCP server's method copy).
//
// Requests and failures (reported through DoError, which puts "<Name>:" in front):
//   {"LST":..}             -> {"LST":["A","B"]}
//   {"GET":["A","X"]}      -> {"SET":{"A":"1"}}  and "Tag: X Not Found."
//   {"SET":{"A":"5","Q":"1"}} -> A set, {"SET":1}, and "Tag: Q  Not Found."
//   not one JSON object    -> "<Name> Parse Error", no reply
//   {} -> nothing;  {"PING":1} -> "PING No Support Command";  "GET" without an array ->
//   "GET No Array";  "SET" without an object -> "SET No Array" (no reply for any of these)
//   an exception           -> "<Name>: <message>", no reply
// Values travel as text: a read sends the reference tag's value as text, a write hands the text to
// the reference tag, which converts it for its property (and writes on the UI thread).
#include "XLangEvent.h"
#include "XProtocolJTComunicator.h"
#include "GuardedPtr.h"

class TXRTag;
Q_MOC_INCLUDE("XRTag.h")

class TXJTServer : public TXProtocolJTComunicator
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXJTServer(TComponent *AOwner = nullptr);

    // The last reply; empty after a request that got none.
    QVariant Value() const { return OutValue(); }
    // Handles one request (ignored while designing or loading).
    void SetValue(const QVariant &Value);
    bool IOInfo() const { return FIOInfo.load(); }
    void SetIOInfo(bool Value) { FIOInfo.store(Value); }
    QString Description() const;
    void SetDescription(const QString &Value);

    Q_INVOKABLE void ResponseError(const QString &Error) { DoError(Error); }
    // The tags served, in child order (as collected at run start).
    QList<TXRTag *> ServerTagArray() const;

    // The add button: one unbound reference tag.
    Q_INVOKABLE TXRTag *AddNewTag();
    // The wizard: one reference tag on "Value" per object picked in the designer's object list.
    Q_INVOKABLE void RunWizard();

    // Hidden, and the reference tags collected.
    void IRInitialize() override;

protected:
    void ValueWritten(const QVariant &Value) override { SetValue(Value); }

private:
    class TUnknownNames;
    QString Handle(const QString &Request, bool &Reply);
    TXRTag *FindTag(const QList<TXRTag *> &Tags, const QString &Name) const;

    mutable std::mutex FServerLock; // the two below
    QList<TGuardedPtr<TXRTag>> FServerTagArray;
    QString FDescription;
    std::atomic<bool> FIOInfo{false};
};
