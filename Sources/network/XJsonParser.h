#pragma once
// TXJsonParser and TXJPTag: JSON messages into tag values by path.
//
// Whatever sets the parser's Value (a link from an HTTP reply, an MQTT payload, a TCP line, a
// script) hands it one JSON object as text. At run time each text goes into the parser's queue;
// one serial worker (a pool task that drains the queue in arrival order) parses it into a new
// document and feeds the parser's JP tags: a tValue tag gets the value at its Path, a serializing
// tag emits the members of the elements of the array on its path one after another. Then the
// parser's own links run and OnParseValue fires (on the worker).
//
// - A blank text feeds the previous document again; a text that does not parse leaves an empty
//   document (never a part of one), reports "<Name> Parse Error <n>" (n: minus the byte position
//   where the text stops being JSON), and feeding goes on, so tValue tags report " No Found". A
//   JSON null is no value.
// - At most 1000 texts wait; beyond that the oldest waiting one is dropped, reported once as
//   "<Name> Queue Full." until the queue has room again.
// - Documents are shared and swapped under a short lock: a script's look-up (GetPathValue,
//   GetPathJson, TestPathValue, on the script's thread) keeps the document it took.
// - Closing the run (IRClose) empties the queue and the close phase waits (StopWaits.h), serving
//   the UI thread's synchronous calls, for the text in hand, so no parse outlives the tags.
// - Tag links reach the UI thread through AllLinkValueRun; tag events fire on the worker.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Json.h"
#include "XBaseTagContiner.h"
#include "XLangEvent.h"
#include "XRectBase.h"

#include <QVariant>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class TXJPTag;
class TXDbComunicator;
Q_MOC_INCLUDE("XAlarm.h")
Q_MOC_INCLUDE("XDbComunicator.h")
Q_MOC_INCLUDE("Brush.h")
Q_MOC_INCLUDE("Position.h")

namespace XNetwork {
Q_NAMESPACE
enum class TXJpTagType { tValue, tOneColSerialize, tAllColsSerialize, tDataSerialize };
Q_ENUM_NS(TXJpTagType)
} // namespace XNetwork
using XNetwork::TXJpTagType;

class TXJsonParser : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnParseValue READ OnParseValue WRITE SetOnParseValue STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QString NoPathResult READ NoPathResult WRITE SetNoPathResult)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    static constexpr int MaxWaiting = 1000;

    explicit TXJsonParser(TComponent *AOwner = nullptr);
    ~TXJsonParser() override;

    QVariant Value() const;
    // Stores the text; at run time (not designing, not loading) queues it for the worker. A text
    // restored while loading only becomes the default JSON.
    void SetValue(const QVariant &Value);
    TXLangEvent OnParseValue() const { return FOnParseValue.Get(); }
    void SetOnParseValue(const TXLangEvent &Value) { FOnParseValue.Set(Value); }
    QString NoPathResult() const;
    void SetNoPathResult(const QString &Value);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    // The script functions (any thread). GetPathValue: "" before any document; a string's
    // content, a number as written, "true" or "false"; NoPathResult (and a report) for a path
    // that leads nowhere or to null; EConvertError for an object or an array.
    Q_INVOKABLE QVariant GetPathValue(const QVariant &PathName);
    // The value at the path in ASCII JSON (the whole document for ""); NoPathResult when none.
    Q_INVOKABLE QVariant GetPathJson(const QVariant &PathName);
    // True for a path to a string, a number, true or false.
    Q_INVOKABLE QVariant TestPathValue(const QVariant &PathName);

    // The current document (null before the first parse).
    std::shared_ptr<const TJsonValue> Document() const;
    // Texts waiting for the worker; whether nothing waits and nothing is in hand.
    int Waiting() const;
    bool Idle() const;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDResize() override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRInitialize() override {}
    // Hides the parser, reads the default JSON without feeding and reports whether there is one.
    void IRAfterRun() override;
    void IRClose() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

    // The design buttons: a new JP tag; the JSON wizard.
    void AddNewTag();
    void RunWizard();

private:
    // A new tag owned by TagOwner, named and placed as the design buttons make them.
    TXJPTag *NewTag(TComponent *TagOwner);
    void Enqueue(const QString &Text);
    void Drain();
    // Parses Text into the current document (a blank text keeps it); reports a failure.
    void Parse(const QString &Text);
    void Feed();
    void Serialize(TXJPTag *Tag, const TJsonValue &Root);
    // Empties the queue; the wait for the feed under way is the close phase's when Gather
    // (StopWaits.h), else it waits now, within the close bound.
    void StopWorker(bool Gather);

    TXEventField FOnParseValue;
    mutable std::mutex FLock; // the text, NoPathResult and the document
    QString FInValue;
    QString FNoPathResult = QStringLiteral("?");
    std::shared_ptr<const TJsonValue> FDocument;
    QString FDescription;

    mutable std::mutex FQueueLock;
    std::deque<QString> FQueue;
    bool FDraining = false;
    bool FQueueFullReported = false;
    bool FClosed = false;

    TDesignImplClass *FDsignImplObject = nullptr;
};

class TXJPTag : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXDbComunicator *Query READ Query WRITE SetQuery)
    Q_PROPERTY(TXLangEvent OnParseValue READ OnParseValue WRITE SetOnParseValue STORED false)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString Path READ Path WRITE SetPath)
    Q_PROPERTY(XNetwork::TXJpTagType JPTagType READ JPTagType WRITE SetJPTagType)
    Q_PROPERTY(bool SerializeAddColName READ SerializeAddColName WRITE SetSerializeAddColName)
    Q_PROPERTY(QString SerializeNameSeparator READ SerializeNameSeparator WRITE SetSerializeNameSeparator)
public:
    explicit TXJPTag(TComponent *AOwner = nullptr);
    ~TXJPTag() override;

    // A data source (offered for tDataSerialize; parsing does not use it).
    TXDbComunicator *Query() const { return FQuery; }
    void SetQuery(TXDbComunicator *Value);
    TXLangEvent OnParseValue() const { return FOnParseValue.Get(); }
    void SetOnParseValue(const TXLangEvent &Value) { FOnParseValue.Set(Value); }
    QVariant Value() const;
    // Stores the value; unless designing, runs the links and fires OnParseValue, every time.
    void SetValue(const QVariant &Value);
    QString Path() const;
    void SetPath(const QString &Value);
    TXJpTagType JPTagType() const { return FType.load(); }
    void SetJPTagType(TXJpTagType Value);
    bool SerializeAddColName() const { return FAddColName.load(); }
    void SetSerializeAddColName(bool Value) { FAddColName.store(Value); }
    QString SerializeNameSeparator() const;
    // An empty separator stores ":".
    void SetSerializeNameSeparator(const QString &Value);

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    // The path in double quotes.
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    void ShowTypeProperties();

    TXDbComunicator *FQuery = nullptr;
    TXEventField FOnParseValue;
    mutable std::mutex FLock;
    QVariant FValue;
    QString FPath;
    std::atomic<TXJpTagType> FType{TXJpTagType::tValue};
    std::atomic<bool> FAddColName{false};
    QString FSeparator = QStringLiteral(":");
    TDesignImplClass *FDsignImplObject = nullptr;
};
