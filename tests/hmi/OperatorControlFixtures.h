#pragma once
// What the tests of the operator controls share: a path object to borrow shapes from, and a
// control in a small tree of its own whose value is linked to a stored value.
#include "DesignInterface.h"
#include "Layout.h"
#include "PathShape.h"
#include "XLangEvent.h"
#include "XPathSource.h"
#include "XValue.h"
#include "XScheme.h"
#include "TestMainForm.h"
#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

// A path object of the scheme as the graphics library provides it.
class TOperatorPathSource : public TPath, public IXPathSource
{
    Q_OBJECT
    Q_INTERFACES(IXPathSource)
public:
    explicit TOperatorPathSource(TComponent *AOwner = nullptr) : TPath(AOwner) {}
    TPathData *Data() const override { return TPath::Data(); }
    TBrush *Fill() const override { return TShape::Fill(); }
};

struct OperatorControlFixture : ::testing::Test
{
    TComponent owner;
    TLayout *root = new TLayout(&owner);
    TXValue *target = new TXValue(&owner);
    QStringList log;

    // Control goes into the tree at (10, 10) with the given size, and gets a value link to target,
    // joined and hidden as in a run.
    void Attach(TControl *Control, const QString &Name, double Width, double Height);
    // An event that logs What, "=" and what target holds by the time it fires.
    TXLangEvent Note(const char *What);
};

// A scheme run as the runner does it, in a run window: Control (the name and class of its
// object line, then its property lines) holds a value link to GaugeC1, a gauge of 0 to 100.
struct TLinkedGaugeRun
{
    TLinkedGaugeRun(const QString &Control, const QString &Properties);
    ~TLinkedGaugeRun();
    template <class T>
    T *Find(const char *Name) const
    {
        return Scheme ? qobject_cast<T *>(Scheme->FindComponent(QString::fromLatin1(Name))) : nullptr;
    }

    std::unique_ptr<TTestMainForm> Window;
    TXScheme *Scheme = nullptr;
};
