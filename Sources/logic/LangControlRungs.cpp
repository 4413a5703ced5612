/*
 * Chooses and repeats: both rungs have their condition bracket evaluated and then read its stored
 * result as text to decide which block runs. The bracket and the blocks are not passed in but
 * picked up as children are added, whether from a template or otherwise, so Run has to cope with
 * each of them being absent. CreateTemplate builds the starting content for both, and the If rung
 * also follows the deletion of its else block to free the place for another.
 */
#include "LangControlRungs.h"

#include "CoreRegistries.h"
#include "DateUtils.h"
#include "Dispatcher.h"
#include "LangBlockBase.h"
#include "LangBranchBlocks.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangReferences.h"
#include "LangRungs.h"
#include "Variants.h"

namespace {

const QString kTrue = QStringLiteral("True");

// The rung owns the new child even where Parent is the bracket inside it. The child gets its
// parent before its name.
template <class T>
T *NewTemplateChild(TXLangBase *Rung, TFmxObject *Parent)
{
    auto *child = new T(Rung);
    child->SetParent(Parent);
    NameNewElement(Rung, child);
    return child;
}

TXLangBlockBase *NewBranch(TXLangBase *Rung, TXLangBlockBase *Block, double TopMargin)
{
    Block->SetHeight(30);
    Block->Margins()->SetTop(TopMargin);
    Block->Position()->SetY(9999); // after the condition once aligned
    Block->SetParent(Rung);
    Block->SetAlign(TAlignLayout::Top);
    NameNewElement(Rung, Block);
    SetRungCreationFill(Block);
    return Block;
}

} // namespace

// --- TXLangConditionRung

TXLangConditionRung::TXLangConditionRung(TComponent *AOwner, float Height) : TXLangBase(AOwner)
{
    SetSize(100, Height);
    SetXRadius(10);
    SetYRadius(0);
    Stroke()->SetThickness(2);
    SetSides({TSide::Left, TSide::Right});
    Padding()->SetBottom(4);
    Margins()->SetTop(4);
    Margins()->SetBottom(4);
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({180, 50});
}

TXLangConditionRung::~TXLangConditionRung()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXLangConditionRung::PlaceSign(TXLangGlyphBase *Sign)
{
    Sign->SetStored(false);
    Sign->SetHitTest(false);
    Sign->SetParent(this);
    Sign->Position()->SetPoint({2, 2});
}

void TXLangConditionRung::DoAddObject(TFmxObject *AObject)
{
    TXLangBase::DoAddObject(AObject);
    // A child of another kind casts to null, so the field stays empty and the next child is tried.
    // Once filled, a field ignores further children of its kind.
    if (!FMainBrackedObject)
        FMainBrackedObject = qobject_cast<TXLangBracket *>(AObject);
    if (!FThenCommandObject)
        FThenCommandObject = qobject_cast<TXLangThenBlock *>(AObject);
}

bool TXLangConditionRung::ConditionHolds() const
{
    // Reads the last result without computing it. The caller must have checked the bracket for
    // null and called CalcValueRecursive first.
    return VarToStr(FMainBrackedObject->ResultValue()) == kTrue;
}

TPelmarkTypes TXLangConditionRung::IDGetDesignType()
{
    return {TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList,
            TPelmarkType::dtObjecInspectorDontMove};
}

void TXLangConditionRung::IDAfterChangeParent()
{
    ChildIsChangePos();
    CalculateNewRungPosition();
}

void TXLangConditionRung::IRAfterRun()
{
    SetVisible(RunVisible());
    SetShowHint(true);
}

void TXLangConditionRung::CreateTemplate(TXMathOperations Operation, bool WithElse)
{
    // With moEqual the template reads "reference = 0", with moLess "reference < 0". A referenced
    // value of 5 makes both conditions false, so the If goes to its else block and the Loop does
    // not start.
    SetRungCreationFill(this);

    auto *bracket = new TXLangBracket(this);
    bracket->Margins()->SetLeft(25);
    bracket->Margins()->SetRight(10);
    bracket->Margins()->SetTop(4);
    bracket->SetLangBaseTypes({TXLangBaseType::lbMainBracked});
    bracket->SetParent(this);
    bracket->SetAlign(TAlignLayout::Top);
    bracket->SetHeight(18);
    NameNewElement(this, bracket);
    if (RungSimple())
        bracket->Fill()->SetKind(TBrushKind::Solid);
    else
        bracket->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFBCA919, 1, 1, 0, 0, 0, 1);

    // The order of these three children is the order of the calculation: the reference becomes the
    // left side, the operator is remembered, and the constant is applied as the right side.
    // Clearing the roles of the reference keeps the evaluator from taking it for the place where a
    // result is written.
    auto *reference = NewTemplateChild<TXLangPropRef>(this, bracket);
    reference->Margins()->SetLeft(1);
    reference->SetLangBaseTypes({});
    NewTemplateChild<TXLangOperator>(this, bracket)->SetMathOperation(Operation);
    auto *zero = NewTemplateChild<TXLangConstant>(this, bracket);
    zero->SetConstantValue(QStringLiteral("0"));
    zero->SetWidth(40);

    NewBranch(this, new TXLangThenBlock(this), 4);
    if (WithElse)
        NewBranch(this, new TXLangElseBlock(this), 0);
    ChildIsChangePos();
    CalculateNewRungPosition();
}

// --- TXLangRungIF

TXLangRungIF::TXLangRungIF(TComponent *AOwner) : TXLangConditionRung(AOwner, 90)
{
    SetCornerType(TCornerType::Bevel);
    FIFlDir = new TXLangIFDir(this);
    PlaceSign(FIFlDir);
}

TXLangRungIF::~TXLangRungIF() = default;

void TXLangRungIF::Run()
{
    if (!FMainBrackedObject)
        return;
    // The bracket is the root of this walk, so evaluation errors go to the bracket's DoLangError
    // and not to the rung's.
    FMainBrackedObject->CalcValueRecursive();
    if (ConditionHolds()) {
        // A true condition without a then block runs nothing; it does not fall through to the else
        // block.
        if (FThenCommandObject)
            FThenCommandObject->Run();
    } else if (FElseCommandObject) {
        FElseCommandObject->Run();
    }
}

float TXLangRungIF::GetAddPointHeight()
{
    // Zero tells AfterPaint to leave out the add handle while an else block is present.
    return FElseCommandObject ? 0 : float(14 - Padding()->Bottom());
}

void TXLangRungIF::DoAddObject(TFmxObject *AObject)
{
    TXLangConditionRung::DoAddObject(AObject);
    if (!FElseCommandObject)
        FElseCommandObject = qobject_cast<TXLangElseBlock *>(AObject);
}

void TXLangRungIF::AfterPaint()
{
    TXLangBase::AfterPaint();
    if (GetAddPointHeight() > 0)
        DrawRungAddPoint();
}

void TXLangRungIF::IDSetPopUp(float PosX, float PosY) { ShowChildClassesPopUp(this, PosX, PosY); }

void TXLangRungIF::IDDoAfterNew() { CreateTemplate(TXMathOperations::moEqual, true); }

void TXLangRungIF::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FElseCommandObject) {
        // The pointer is dropped before the deletion happens, so neither Run nor the painting uses
        // the dying block. DoAddObject accepts a new else block only while this field is empty.
        FElseCommandObject = nullptr;
        Repaint();
    }
}

// --- TXLangRungLoop

TXLangRungLoop::TXLangRungLoop(TComponent *AOwner) : TXLangConditionRung(AOwner, 60)
{
    FLoopDir = new TXLangLoopDir(this);
    PlaceSign(FLoopDir);
}

TXLangRungLoop::~TXLangRungLoop() = default;

void TXLangRungLoop::SetClock(TClock Clock) { FClock = std::move(Clock); }

void TXLangRungLoop::Run()
{
    if (!FMainBrackedObject)
        return;
    // The clock is chosen at each call: the one that was set, or the steady clock when FClock is
    // empty. The time limit is measured with it, apart from the calendar time stored as the last
    // run.
    const auto now = [this] { return FClock ? FClock() : std::chrono::steady_clock::now(); };
    SetLastTime(Now().Value);
    const auto start = now();
    // A stop left from an earlier run is cleared, so only one that comes after this point ends the
    // loop.
    SetStopState(false);
    // Track waits pace a loop only where they happen, on the UI thread; elsewhere a loop whose
    // condition stays true would never end, so the time limit holds there.
    const bool paced = Track() && TDispatcher::IsUIThread();
    FMainBrackedObject->CalcValueRecursive();
    while (ConditionHolds()) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - start).count();
        // The limit is tested between passes and cannot interrupt a body that is running. With
        // 3000 ms the loop goes on at exactly 3000 and leaves from 3001. When the run is not shown
        // it leaves without a report.
        if (!paced && elapsed > qint64(FTimeOut)) {
            if (ShowsRun()) {
                const QString text =
                    Name() + QStringLiteral("  Time Out  ") + QString::number(FTimeOut) + QStringLiteral(" ms.");
                SetHintText(text);
                DoLangError(text);
                SetErrorMark();
            }
            break;
        }
        // A stop set during the body takes effect after one more evaluation of the condition,
        // before the body would start again.
        if (StopState())
            break;
        if (FThenCommandObject)
            FThenCommandObject->Run();
        // ConditionHolds only reads the stored result, so without this evaluation the first answer
        // would hold for all passes.
        FMainBrackedObject->CalcValueRecursive();
    }
}

void TXLangRungLoop::IDDoAfterNew() { CreateTemplate(TXMathOperations::moLess, false); }
