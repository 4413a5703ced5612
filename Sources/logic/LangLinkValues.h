#pragma once
// Value links: logic elements placed in the scheme that move values between objects whenever a
// source changes, without a block being started.
// - TXLangLinkValues: two property references joined by a direction glyph; the link value of one
//   object is copied to the other when it changes, one way or both ways.
// - TXLangLinkValuesEx: result reference "<~" bracket; whenever a source of the bracket changes,
//   the bracket is evaluated and its result written.
// - TXLangLinkValuesIfEx: result reference " If " condition "<~" value; whenever a source of the
//   condition changes, the value is written while the condition holds.
// A link runs when an object whose link list it joined runs its links (on the UI thread), when
// the scheme's observer sees an observed source reference change, and, for the extended kinds,
// through the published Run. Errors end on AlarmError as "Name:text".
#include "LangBase.h"
#include "ThreadPool.h"

#include "GuardedPtr.h"
#include <chrono>
#include <mutex>

#include "XAlarm.h"

class TXLangPropRef;
class TXLangLinkDir;

class TXLangLinkValues : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    // A link keeps how it shows its runs in the project, unlike the elements inside it.
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
public:
    explicit TXLangLinkValues(TComponent *AOwner = nullptr);
    ~TXLangLinkValues() override;

    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value) { FAlarmError = Value; }
    // The left and right references and the direction glyph: the first two property references
    // and the first direction glyph among the children.
    TXLangPropRef *FirstReferangeObject() const { return FFirstReferangeObject; }
    TXLangPropRef *SecondReferanceObject() const { return FSecondReferanceObject; }
    TXLangLinkDir *LinkDirectionGlyph() const { return FLinkDirection; }

    // "I", "O", "IO", or empty for neither.
    static QString MakeValueIOFilter(bool IValue, bool OValue);
    // Which way values may travel through Obj (dtValueIn, dtValueOut); empty without a design
    // interface.
    static QString ValueIOKind(const QObject *Obj);
    // The kinds the object picker may offer for SenderRef, from the object of the other
    // reference: ".IO.I.O." any, ".I.IO." one that takes values, ".O.IO." one that gives them,
    // empty when the other object has no kind.
    QString SetFilter(TXLangPropRef *SenderRef);
    // The direction from the kinds of the two objects (the last matching rule wins).
    void SetDirection();
    // A target was picked: each object is told that it is linked with the other.
    void SelectReferange(TFmxObject *Sender, TFmxObject *Value) override;
    void DoLangError(const QString &Text) override;

    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    // Designer: left reference, direction glyph, right reference.
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    // Joins the link list of the object it reads from, for each direction it carries.
    void IRInitialize() override;
    void IRAfterRun() override;
    // Value's link value changed: copies it to the object at the other end.
    void IRRunLinkToValue(TFmxObject *Value) override;

protected:
    void DoAddObject(TFmxObject *AObject) override;
    void AfterPaint() override;

private:
    void CopyTo(TFmxObject *Target, TXLangPropRef *TargetRef, const QVariant &Value);

    TGuardedPtr<TXAlarm> FAlarmError;
    TGuardedPtr<TXLangLinkDir> FLinkDirection;
    TGuardedPtr<TXLangPropRef> FFirstReferangeObject;
    TGuardedPtr<TXLangPropRef> FSecondReferanceObject;
};

// What the two extended links share: the source hook-up at run start, the evaluation on the
// caller's thread or as a task, the error alarm.
class TXLangLinkCalcBase : public TXLangCalcBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(bool UseTask READ UseTask WRITE SetUseTask)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
public:
    // Stops and waits for task evaluations still running (within the close bound), so that none
    // outlives the elements it reads.
    ~TXLangLinkCalcBase() override;

    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value) { FAlarmError = Value; }
    bool UseTask() const { return FUseTask; }
    void SetUseTask(bool Value) { FUseTask = Value; }

    // Evaluates the link and writes its result; with UseTask on the default pool, returning at
    // once.
    Q_INVOKABLE void Run() override;
    // Waits (serving synchronous calls on the UI thread) until every task evaluation has ended;
    // false when Timeout passed first.
    bool WaitForTask(std::chrono::milliseconds Timeout = std::chrono::milliseconds(-1));
    void DoLangError(const QString &Text) override;

    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}
    // Hooks the link to its sources: observed references join the observed list, references to
    // "Value" put the link into their object's link list.
    void IRInitialize() override;
    void IRAfterRun() override;
    void IRRunLinkToValue(TFmxObject *) override { Run(); }
    // Stops the evaluations; the close phase waits for the task evaluations (StopWaits.h).
    void IRClose() override;

protected:
    // Conditional: only references inside the condition bracket are sources.
    TXLangLinkCalcBase(TComponent *AOwner, double Width, bool Conditional);
    void AfterPaint() override;
    // A new element of the template, named uniquely in the scheme.
    void AddTemplateElement(TXLangBase *Element);

private:
    void Evaluate();
    // Every task evaluation started has ended.
    bool TasksEnded();

    TGuardedPtr<TXAlarm> FAlarmError;
    bool FUseTask = false;
    const bool FConditional;
    // Task evaluations of one link run one after the other: they share the elements' state.
    std::mutex m_evalLock;
    std::mutex m_taskLock;
    QList<TTask> m_tasks;
};

class TXLangLinkValuesEx : public TXLangLinkCalcBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(bool UseTask READ UseTask WRITE SetUseTask)
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXLangLinkValuesEx(TComponent *AOwner = nullptr);
    // Designer: result reference, "<~" glyph, main bracket holding one reference.
    void IDDoAfterNew() override;
};

class TXLangLinkValuesIfEx : public TXLangLinkCalcBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(bool UseTask READ UseTask WRITE SetUseTask)
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXLangLinkValuesIfEx(TComponent *AOwner = nullptr);
    // Designer: result reference, " If " glyph, condition bracket (reference startwith 'A'), "<~"
    // glyph, main bracket (justnumber reference).
    void IDDoAfterNew() override;
};
