#pragma once
// The two simplest statements: the Equal rung (result reference "=" main bracket) writes its
// bracket's result through its result reference; the Method Call rung calls a method and, for a
// function, writes the result through its result reference.
#include "LangGlyphs.h"
#include "LangMetRef.h"
#include "LangReferences.h"
#include "GuardedPtr.h"

// Names Obj, a new element of Rung's template, after its class, unique in Rung's scheme.
void NameNewElement(TXLangBase *Rung, TComponent *Obj);
// The fill of a newly placed rung or block: plain under the simple look, otherwise the gradient
// from the rung colour at the bottom to near white at the top.
void SetRungCreationFill(TXLangBase *Rung);

class TXLangRungEx : public TXLangCalcBase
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
    explicit TXLangRungEx(TComponent *AOwner = nullptr);
    ~TXLangRungEx() override;

    // Evaluates the main bracket and writes its result.
    void Run() override { CalcValueRecursive(); }
    TXLangEqualDir *EqualDir() const { return FEqualDir; }

    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    // Designer: the result reference, the "=" glyph and the main bracket with one reference.
    void IDDoAfterNew() override;
    void IRAfterRun() override;

protected:
    void AfterPaint() override;

private:
    TGuardedPtr<TXLangEqualDir> FEqualDir;
};

class TXLangRungMet : public TXLangCalcBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXLangRungMet(TComponent *AOwner = nullptr);
    ~TXLangRungMet() override;

    // Calls the method, then writes its result (a failing write escapes to the block).
    void Run() override;
    // Adds the result reference and the "=" glyph for a function, removes them otherwise.
    void BuildMethod(TXLangMetRef *Sender);

    TXLangPropRef *ResultPropRef() const { return FResultPropRef; }
    TXLangEqualDir *EqualDir() const { return FEqualDir; }
    TXLangMetRef *MethReferance() const { return FMethReferance; }

    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterNew() override;
    void IRInitialize() override { SetCursor(crArrow); }
    void IRAfterRun() override;

protected:
    void AfterPaint() override;
    void DoAddObject(TFmxObject *AObject) override;

private:
    TGuardedPtr<TXLangPropRef> FResultPropRef;
    TGuardedPtr<TXLangEqualDir> FEqualDir;
    TGuardedPtr<TXLangMetRef> FMethReferance;
};
