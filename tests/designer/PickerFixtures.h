#pragma once
// Objects for the picker tests: a design object with methods, events, a sub-object and a
// reference, and a helper that acts on the next modal window the way an engineer would.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include "XLangEvent.h"
#include "XValue.h"
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// Flagged for values in and out; "Level" is its only quick property.
class TPickScope : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(double Level MEMBER FLevel)
    Q_PROPERTY(QString Caption MEMBER FCaption)
    Q_PROPERTY(TFmxObject *Target MEMBER FTarget)
    Q_PROPERTY(TXLangEvent OnChange READ OnChange WRITE SetOnChange STORED false)
    Q_PROPERTY(TXLangEvent OnRange READ OnRange WRITE SetOnRange STORED false)
public:
    explicit TPickScope(TComponent *AOwner = nullptr);
    ~TPickScope() override;

    Q_INVOKABLE void SetRange(const QVariant &a, int b);
    Q_INVOKABLE void Reset();
    Q_INVOKABLE double Average();

    TXLangEvent OnChange() const { return FOnChange.Get(); }
    void SetOnChange(const TXLangEvent &Value) { FOnChange.Set(Value); }
    TXLangEvent OnRange() const { return FOnRange.Get(); }
    void SetOnRange(const TXLangEvent &Value) { FOnRange.Set(Value); }
    void SetTarget(TFmxObject *Value) { FTarget = Value; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut}; }

    int Calls = 0;

private:
    double FLevel = 0;
    QString FCaption;
    QPointer<TFmxObject> FTarget;
    TXEventField FOnChange;
    TXEventField FOnRange;
    TDesignImplClass *FDsignImplObject;
};

// A class derived from a listed one, with a name of its own.
class TPickDerivedValue : public TXValue
{
    Q_OBJECT
public:
    using TXValue::TXValue;
};

// The rows of a tree in display order as "text" (children indented by two blanks per level),
// hidden rows left out.
QStringList VisibleRows(QTreeWidget *Tree);
// The first row whose text is Text, or null.
QTreeWidgetItem *FindRow(QTreeWidget *Tree, const QString &Text);

// Acts on the next modal window: Act runs once the window is shown, and closes it (by its
// buttons); a window Act leaves open is cancelled. Nothing happens when no modal window comes
// within the deadline.
class TNextModal : public QObject
{
    Q_OBJECT
public:
    explicit TNextModal(std::function<void(QWidget *)> Act,
                        std::chrono::milliseconds Deadline = std::chrono::seconds(20));
    bool Acted() const { return FActed; }

private:
    std::function<void(QWidget *)> FAct;
    QTimer FTimer;
    std::chrono::steady_clock::time_point FEnd;
    bool FActed = false;
};
