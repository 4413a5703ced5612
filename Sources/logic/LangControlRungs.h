#pragma once
// The control flow of the rung language. The If rung evaluates its condition bracket and runs its
// then block when the result reads "True", otherwise its else block; the Loop rung runs its then
// block again and again while its condition reads "True", within a time limit. Only the text
// "True" is true: a number 1, an empty value or any other text is false.
#include "LangBase.h"

#include "GuardedPtr.h"
#include <chrono>
#include <functional>

class TXLangBracket;
class TXLangThenBlock;
class TXLangElseBlock;
class TXLangIFDir;
class TXLangLoopDir;
class TXLangGlyphBase;

// What the If and Loop rungs share: the sign at their top left, the condition bracket and the
// then block (taken from the children as they arrive, the first of each kind), and the way the
// designer places them.
class TXLangConditionRung : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    bool IsRung() const override { return true; }
    TXLangBracket *MainBracked() const { return FMainBrackedObject; }
    TXLangThenBlock *ThenBlock() const { return FThenCommandObject; }

    TXClassTypes IDGetClassType() override { return {}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDAfterChangeParent() override;
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IRInitialize() override { SetCursor(crArrow); }
    void IRAfterRun() override;

protected:
    TXLangConditionRung(TComponent *AOwner, float Height);
    ~TXLangConditionRung() override;
    void DoAddObject(TFmxObject *AObject) override;
    // The designer's template: the condition "reference Operation 0", a then block and, for the
    // If rung, an else block.
    void CreateTemplate(TXMathOperations Operation, bool WithElse);
    // The text of the condition's result is exactly "True".
    bool ConditionHolds() const;
    // Owned by the rung and never stored: the text form of the rung begins with its sign.
    void PlaceSign(TXLangGlyphBase *Sign);

    TGuardedPtr<TXLangBracket> FMainBrackedObject;
    TGuardedPtr<TXLangThenBlock> FThenCommandObject;
};

class TXLangRungIF : public TXLangConditionRung
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool Track READ Track WRITE SetTrack)
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXLangRungIF(TComponent *AOwner = nullptr);
    ~TXLangRungIF() override;

    // The choice; exceptions of the evaluation or of a branch reach the caller.
    void Run() override;
    // Room for the add handle while the else block is missing.
    float GetAddPointHeight() override;
    TXLangElseBlock *ElseBlock() const { return FElseCommandObject; }
    TXLangIFDir *IFDir() const { return FIFlDir; }

    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoChildAftereDelete() override { FormatRungsBack(); }
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;

protected:
    void DoAddObject(TFmxObject *AObject) override;
    void AfterPaint() override;

private:
    TXLangIFDir *FIFlDir = nullptr;
    TGuardedPtr<TXLangElseBlock> FElseCommandObject;
};

class TXLangRungLoop : public TXLangConditionRung
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool Track READ Track WRITE SetTrack)
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    explicit TXLangRungLoop(TComponent *AOwner = nullptr);
    ~TXLangRungLoop() override;

    // The limit of one run of the loop in ms, counted from its start.
    quint32 TimeOut() const { return FTimeOut; }
    void SetTimeOut(quint32 Value) { FTimeOut = Value; }
    // Where the loop reads the time (the steady clock unless set; an empty clock restores it).
    void SetClock(TClock Clock);

    // The loop; it leaves when the condition is no longer "True", when the time limit passed
    // (reported when the run is shown) or when the block was stopped.
    void Run() override;
    TXLangLoopDir *LoopDir() const { return FLoopDir; }

    void IDDoAfterNew() override;

private:
    TXLangLoopDir *FLoopDir = nullptr;
    quint32 FTimeOut = 3000;
    TClock FClock;
};
