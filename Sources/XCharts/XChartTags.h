#pragma once
// The chart tags: the scheme objects through which values reach a scene chart (XSceneCharts.h).
// A tag sits inside its chart and is bound to one value of it (ValuePoint); whatever sets the
// tag's Value (a value link, a script, the inspector) is read as a number ("." always the decimal
// point; anything else is dropped) and written into that value. A line tag in scope mode instead
// appends each number as a new point at the right of its chart and drops the oldest, so the chart
// shows the last ScopeCount + 1 numbers.
//
// ValuePoint is stored with the tag (the chart never stores its values). A new tag owns a value
// of its own, in no chart, until it is bound; a bound value belongs to the chart. The tag holds a
// bound value weakly: once the chart removes it (Clear, a scope history starting, Limit, the
// value's deletion) the tag writes nowhere, still keeping its number for links, until it is bound
// anew.
//
// UI thread only (script and logic writes arrive through the dispatcher).
#include "CXBarChart.h"
#include "CXLineChart.h"
#include "CXPathChart.h"
#include "CXPieChart.h"
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XRectBase.h"
#include "GuardedPtr.h"
#include <functional>
#include <memory>

namespace XChartTags {
Q_NAMESPACE
enum class TXChartTagType { ctSeries, ctScope };
Q_ENUM_NS(TXChartTagType)
} // namespace XChartTags
using TXChartTagType = XChartTags::TXChartTagType;

// What the four tags share; not placed by itself.
class TXCustomChartTag : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
public:
    // The draw of AddRandomSeries: a whole number from 0 to Range - 1.
    using TRandomSource = std::function<int(int Range)>;
    // Tests fix the draw; nullptr restores the default source.
    static void SetRandomSource(TRandomSource Source);

    ~TXCustomChartTag() override;

    QVariant Value() const { return FValue; }
    void SetValue(const QVariant &AValue);
    double ValueNumber() const { return FValue; }
    // The bound chart value (or the tag's own before binding); nullptr once the chart removed it.
    TCXChartValue *ChartValue() const { return FValuePoint.data(); }
    // Binds Value; the tag's own value goes when it is replaced.
    void BindChartValue(TCXChartValue *Value);
    // The chart the tag sits in, if any.
    TCXCustomChart *ParentChart() const;

    // A random whole value from 0 to 99 and a new chart value holding it, which the tag binds.
    void AddRandomSeries();

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override { AddRandomSeries(); }
    // Before its own deletion in the designer the tag frees its value in the chart.
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    TXCustomChartTag(TComponent *AOwner, std::unique_ptr<TCXChartValue> OwnValue);
    void AfterPaint() override;
    // The number has been stored: pass it on.
    virtual void ValueChanged();
    // Appends the sample value of AddRandomSeries to Values (N values before it); nullptr when
    // Values is not of the tag's kind.
    virtual TCXChartValue *AppendSample(TCXChartValues *Values, int N) = 0;

    double FValue = 1.0;
    TGuardedPtr<TCXChartValue> FValuePoint;
    std::unique_ptr<TCXChartValue> FOwnValue;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};

class TXLineChartTag : public TXCustomChartTag
{
    Q_OBJECT
    Q_PROPERTY(TCX2DChartValue *ValuePoint READ ValuePoint WRITE SetValuePoint)
    Q_PROPERTY(XChartTags::TXChartTagType TagType READ TagType WRITE SetTagType)
    Q_PROPERTY(int ScopeCount READ ScopeCount WRITE SetScopeCount)
    Q_PROPERTY(bool ScopeActive READ ScopeActive WRITE SetScopeActive)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    Q_INVOKABLE explicit TXLineChartTag(TComponent *AOwner = nullptr);

    TCX2DChartValue *ValuePoint() const { return qobject_cast<TCX2DChartValue *>(ChartValue()); }
    void SetValuePoint(TCX2DChartValue *Value) { BindChartValue(Value); }
    TXChartTagType TagType() const { return FTagType; }
    // While designed, ctScope shows ScopeCount and ScopeActive in the inspector, ctSeries hides them.
    void SetTagType(TXChartTagType Value);
    int ScopeCount() const { return FScopeCount; }
    // Above 100 stores 100.
    void SetScopeCount(int Value) { FScopeCount = qMin(Value, 100); }
    bool ScopeActive() const { return FScopeActive; }
    void SetScopeActive(bool Value) { FScopeActive = Value; }
    double ScopeIndex() const { return FScopeIndex; }

    Q_INVOKABLE void ScopeStart() { SetScopeActive(true); }
    Q_INVOKABLE void ScopeStop() { SetScopeActive(false); }
    Q_INVOKABLE void ScopeInverse() { SetScopeActive(!FScopeActive); }

    // In scope mode: the chart starts with ScopeCount + 1 points at 0 (every value of the chart
    // goes first, the other tags' too).
    void IRInitialize() override;
    // In scope mode, when the chart is in a panel, the panel's horizontal axes follow the history.
    void IRAfterRun() override;

protected:
    void ValueChanged() override;
    TCXChartValue *AppendSample(TCXChartValues *Values, int N) override;

private:
    // The line or area chart the history runs in; nullptr in any other parent.
    TCXCustomLineChart *ScopeChart() const;
    bool InScopeMode() const { return FTagType == TXChartTagType::ctScope && !IsDesigning(); }

    TXChartTagType FTagType = TXChartTagType::ctSeries;
    double FScopeIndex = 0;
    int FScopeCount = 20;
    bool FScopeActive = true;
};

class TXPieChartTag : public TXCustomChartTag
{
    Q_OBJECT
    Q_PROPERTY(TCXPieChartValue *ValuePoint READ ValuePoint WRITE SetValuePoint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    Q_INVOKABLE explicit TXPieChartTag(TComponent *AOwner = nullptr);

    TCXPieChartValue *ValuePoint() const { return qobject_cast<TCXPieChartValue *>(ChartValue()); }
    void SetValuePoint(TCXPieChartValue *Value) { BindChartValue(Value); }

protected:
    TCXChartValue *AppendSample(TCXChartValues *Values, int N) override;
};

class TXBarChartTag : public TXCustomChartTag
{
    Q_OBJECT
    Q_PROPERTY(TCXBarChartValue *ValuePoint READ ValuePoint WRITE SetValuePoint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    Q_INVOKABLE explicit TXBarChartTag(TComponent *AOwner = nullptr);

    TCXBarChartValue *ValuePoint() const { return qobject_cast<TCXBarChartValue *>(ChartValue()); }
    void SetValuePoint(TCXBarChartValue *Value) { BindChartValue(Value); }

protected:
    TCXChartValue *AppendSample(TCXChartValues *Values, int N) override;
};

class TXPathChartTag : public TXCustomChartTag
{
    Q_OBJECT
    Q_PROPERTY(TCXPathChartValue *ValuePoint READ ValuePoint WRITE SetValuePoint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    // The sample shape: a speech bubble about 11 x 7 units.
    static const QString SamplePath;

    Q_INVOKABLE explicit TXPathChartTag(TComponent *AOwner = nullptr);

    TCXPathChartValue *ValuePoint() const { return qobject_cast<TCXPathChartValue *>(ChartValue()); }
    void SetValuePoint(TCXPathChartValue *Value) { BindChartValue(Value); }

protected:
    TCXChartValue *AppendSample(TCXChartValues *Values, int N) override;
};
