#pragma once
// TXLangBase: every element of the rung language (blocks, rungs, brackets, operands, glyphs).
// Programs are trees of elements: the child order is the screen order, and both the run loop
// (rungs top to bottom) and the evaluation (operands left to right) follow it.
//
// Threads: a program may run on any thread. Off the UI thread a run shows nothing (no marks, no
// hints, no Track waits) whatever RunVisible and Track say; the evaluation state (ResultValue,
// CalcCount, the pending operation, ConditionStopCalc) belongs to the thread that evaluates, and
// the flags other threads use to stop or release a run are atomic.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include <QVariant>
#include <atomic>
#include <memory>

class TPathData;

using TXLangBaseTypes = TSet<TXLangBaseType>;
using TXLangMarkTypes = TSet<TXLangMarkType>;

class TXLangBase : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(double LastTime READ LastTime WRITE SetLastTime)
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(bool Track READ Track WRITE SetTrack)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible STORED false)
    Q_PROPERTY(bool ShowExpands READ ShowExpands WRITE SetShowExpands STORED false)
    Q_PROPERTY(TXLangBaseTypes LangBaseTypes READ LangBaseTypes WRITE SetLangBaseTypes)
public:
    explicit TXLangBase(TComponent *AOwner = nullptr);
    ~TXLangBase() override;

    // A Track wait lasts while this is set; constructing an element arms it, destroying one,
    // TrackNext and StopRun release it.
    static std::atomic<bool> TrackWaitFlag;
    // The time-out of visible Track waits in ms; written by the block's TimeOut setter.
    static std::atomic<quint32> FTrackTimeOut;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }

    // --- state
    double LastTime() const { return FLastTime; }
    void SetLastTime(double Value) { FLastTime = Value; }
    bool Remark() const { return FRemark; }
    void SetRemark(bool Value);
    bool Track() const { return FTRack; }
    virtual void SetTrack(bool Value);
    bool RunVisible() const { return FRunVisible; }
    virtual void SetRunVisible(bool Value);
    bool ShowExpands() const { return FShowExpands; }
    virtual void SetShowExpands(bool Value);
    TXLangBaseTypes LangBaseTypes() const { return FLangBaseTypes; }
    void SetLangBaseTypes(const TXLangBaseTypes &Value) { FLangBaseTypes = Value; }
    bool HasRole(TXLangBaseType Role) const { return FLangBaseTypes.Contains(Role); }

    int PassCounter() const { return FPassCounter; }
    void SetPassCounter(int Value) { FPassCounter = Value; }
    bool ConditionStopCalc() const { return FConditionStopCalc; }
    void SetConditionStopCalc(bool Value) { FConditionStopCalc = Value; }
    TXMathOperations LastMathOpation() const { return FLastMathOpation; }
    void SetLastMathOpation(TXMathOperations Value) { FLastMathOpation = Value; }
    QVariant ResultValue() const { return FResultValue; }
    void SetResultValue(const QVariant &Value) { FResultValue = Value; }
    float CalcCount() const { return FCalcCount; }
    TXLangMarkTypes Marks() const { return FLangMarkState; }
    bool StopState() const { return FStopState.load(); }
    // The element's name as it stood when loading finished.
    QString CloneName() const { return FCloneName; }

    float MinWidth = 180;
    float MinHEight = 50;

    // --- the element's own operations
    virtual void ChildIsChangePos();
    virtual QString GetPrefixString();
    virtual QString GetSufixString();
    virtual QVariant GetValue();
    virtual void SetValue(const QVariant &Value);
    virtual void ResetAll();
    virtual void ResetPassCounter();
    // Passes Text up to the top-level element, which reports it; dropped while designing or
    // loading, and by an element that has no logic parent.
    virtual void DoLangError(const QString &Text);
    virtual float GetAddPointHeight();
    virtual void StopRun();
    virtual void ClearTrack();
    virtual void RecalcHeightBack();
    virtual void RecalcWidthBack();
    virtual void SelectReferange(TFmxObject *Sender, TFmxObject *Value);
    // Runs the child rungs in order (see the .cpp for marks, Track waits and stopping).
    virtual void Run();
    virtual bool IsRung() const { return false; }
    virtual void TrackNext();

    // Evaluates the tree below this element, which is the evaluation root.
    void CalcValueRecursive();
    void ClearAllMarks();
    QString MakeStringRecursive();
    static void ReOrderControlsByPosition(TControl *Value, const QString &Position);
    void FormatRungsBack();
    void CalculateNewRungPosition();
    void DrawRungAddPoint();
    void DrawRungMovePoint();
    void SetHintText(const QString &Text);
    void SetErrorMark();
    void SetMarks(const TXLangMarkTypes &Value);

    // Whether this run may show itself: RunVisible, and on the UI thread.
    bool ShowsRun() const;

    void Loaded() override;

protected:
    void SetStopState(bool Value);
    float StackControls(const QList<TControl *> &List, bool ApplyPositions);
    void ParentChanged() override;
    void DoAddObject(TFmxObject *AObject) override;
    TRectF PaintBoundsRect() const override;
    void AfterPaint() override;

    TDesignImplClass *FDsignImplObject = nullptr;

private:
    void TrackWait(TXLangBase *Child);
    bool IsContainer() const;

    QString FCloneName;
    int FPassCounter = 0;
    double FLastTime = 0;
    bool FRemark = false;
    bool FTRack = false;
    bool FConditionStopCalc = false;
    std::atomic<bool> FStopState{false};
    bool FRunVisible = false;
    bool FShowExpands = true;
    TXLangBaseTypes FLangBaseTypes;
    TXMathOperations FLastMathOpation = TXMathOperations::moEmpty;
    TXLangMarkTypes FLangMarkState{TXLangMarkType::mtNone};
    QVariant FResultValue;
    float FCalcCount = 0;

    friend class TXLangEvaluator;
};

// The logic element Obj is, or nullptr.
TXLangBase *AsLangElement(QObject *Obj);

// TXLangCalcBase: the base of the expression rungs (Equal, Method Call) and the extended links.
class TXLangCalcBase : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLangCalcBase(TComponent *AOwner = nullptr);
    bool IsRung() const override { return true; }
    // The first property reference ever added: the extended links take it as the sign that they
    // hold one.
    TFmxObject *FirstReferangeObject() const { return FFirstReferangeObject; }

protected:
    void DoAddObject(TFmxObject *AObject) override;

private:
    TFmxObject *FFirstReferangeObject = nullptr;
};
