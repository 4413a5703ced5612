/*
 * Builds, lays out and runs two statement elements of the rung language, an assignment and a
 * method call. A newly placed rung fills itself with child elements in IDDoAfterNew, then runs the
 * same two position steps that follow a change of parent. At run time the assignment only
 * evaluates recursively, while the method call also copies the method's result into its result
 * reference. TXLangRungMet tracks its parts through DoAddObject, which lets BuildMethod add or
 * remove the result and "=" as the chosen method changes.
 */
#include "LangRungs.h"

#include "CoreRegistries.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangMetRef.h"
#include "LangReferences.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"

namespace {

// Both rungs return this set unchanged from IDGetDesignType, so an entry added or dropped here
// changes the designer behaviour of both.
const TPelmarkTypes kRungDesignTypes{
    TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList,
    TPelmarkType::dtObjecInspectorDontMove, TPelmarkType::grHideT,      TPelmarkType::grHideL,
    TPelmarkType::grHideB,                  TPelmarkType::grHideLT,     TPelmarkType::grHideRT,
    TPelmarkType::grHideLB,                 TPelmarkType::grHideRB};

// Names a new default element after its class, unique in the scheme; unnamed outside one.
void NameNew(TXLangBase *Rung, TComponent *Obj)
{
    // Naming is optional: a null scheme skips it, and an Exception from the lookup ends here so
    // that the caller can go on building the remaining children.
    try {
        if (TComponent *scheme = GetSchemeControl(Rung))
            Obj->SetName(MakeUniqueObjectName(scheme, QString::fromLatin1(Obj->metaObject()->className())));
    } catch (const Exception &) {
        // Outside a scheme (a test tree, a clipboard text) the element keeps no name.
    }
}

void SetRungFill(TXLangBase *Rung)
{
    // The simple look needs a solid kind only; the colour is left as it stands.
    if (RungSimple())
        Rung->Fill()->SetKind(TBrushKind::Solid);
    else
        Rung->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFBCA919, 1, 1, 0, 1, 0, 0);
}

void RunStartLook(TXLangBase *Rung)
{
    // Replaces the visibility used in the designer with the one configured for the run.
    Rung->SetVisible(Rung->RunVisible());
    Rung->SetShowHint(true);
    Rung->SetShowExpands(false);
}

} // namespace

// --- TXLangRungEx

TXLangRungEx::TXLangRungEx(TComponent *AOwner) : TXLangCalcBase(AOwner)
{
    // These two values are repeated in RegisterConstructedDefaults (5 and 20); change both
    // together.
    Padding()->SetLeft(5);
    Padding()->SetRight(20);
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ToObject"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("PropertyName"));
}

TXLangRungEx::~TXLangRungEx()
{
    delete FDsignImplObject;
}

TPelmarkTypes TXLangRungEx::IDGetDesignType()
{
    return kRungDesignTypes;
}

void TXLangRungEx::IDAfterChangeParent()
{
    // The children are reported first, then the rung's own place is worked out. IDDoAfterNew ends
    // with the same pair, and a paste comes through here too.
    ChildIsChangePos();
    CalculateNewRungPosition();
}

void TXLangRungEx::IDDoAfterNew()
{
    // The rung owns every element of the template, even the operand, whose parent is the bracket.
    // Creation order gives the reading order: result, "=", bracket.
    TComponent *owner = this;
    auto *result = new TXLangPropRef(owner);
    result->SetLangBaseTypes({TXLangBaseType::lbResultRef});
    result->SetParent(this);
    NameNew(this, result);

    FEqualDir = new TXLangEqualDir(owner);
    // With hit testing off, the mouse passes through the glyph to what lies beneath it.
    FEqualDir->SetHitTest(false);
    FEqualDir->SetParent(this);
    NameNew(this, FEqualDir);

    auto *bracket = new TXLangBracket(owner);
    bracket->SetWidth(80);
    // Marks this bracket as the main one, as lbResultRef marks the result reference above.
    bracket->SetLangBaseTypes({TXLangBaseType::lbMainBracked});
    bracket->SetParent(this);
    NameNew(this, bracket);
    if (RungSimple()) {
        bracket->Fill()->SetKind(TBrushKind::Solid);
        bracket->Stroke()->SetKind(TBrushKind::None);
        Stroke()->SetKind(TBrushKind::None);
    } else {
        // Same colours as SetRungFill, but the last four arguments are 0, 0, 0, 1 instead of 0, 1,
        // 0, 0, so the bracket shades the opposite way and stands out from the rung.
        bracket->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFBCA919, 1, 1, 0, 0, 0, 1);
    }

    // The bracket starts with one reference, so a new rung reads as a plain copy from one property
    // to another.
    auto *operand = new TXLangPropRef(owner);
    operand->Margins()->SetLeft(1);
    operand->SetParent(bracket);
    NameNew(this, operand);

    Realign();
    SetRungFill(this);
    ChildIsChangePos();
    CalculateNewRungPosition();
}

void TXLangRungEx::IRAfterRun()
{
    RunStartLook(this);
}

void TXLangRungEx::AfterPaint()
{
    TXLangCalcBase::AfterPaint();
    DrawRungMovePoint();
}

// --- TXLangRungMet

TXLangRungMet::TXLangRungMet(TComponent *AOwner) : TXLangCalcBase(AOwner)
{
    Padding()->SetLeft(5);
    Padding()->SetRight(20);
    FDsignImplObject = new TDesignImplClass(this);
}

TXLangRungMet::~TXLangRungMet()
{
    delete FDsignImplObject;
}

void TXLangRungMet::Run()
{
    // Evaluation must come first, because ResultValue is read from the method reference
    // afterwards. A procedure has no result reference, so the last step is skipped for it.
    CalcValueRecursive();
    TXLangBase::Run();
    if (FMethReferance && FResultPropRef)
        FResultPropRef->SetValue(FMethReferance->ResultValue());
}

void TXLangRungMet::DoAddObject(TFmxObject *AObject)
{
    TXLangCalcBase::DoAddObject(AObject);
    // Children created by code and children added in other ways are both caught here. If a second
    // child of the same kind is added, it replaces the first in the field.
    if (auto *ref = qobject_cast<TXLangPropRef *>(AObject))
        FResultPropRef = ref;
    else if (auto *glyph = qobject_cast<TXLangEqualDir *>(AObject))
        FEqualDir = glyph;
    else if (auto *method = qobject_cast<TXLangMetRef *>(AObject))
        FMethReferance = method;
}

void TXLangRungMet::BuildMethod(TXLangMetRef *Sender)
{
    // Without a resolved method its kind is unknown, so the existing result and glyph are left
    // alone.
    if (!Sender || !Sender->FindMethod())
        return;
    if (Sender->MethodIsFunction()) {
        if (!FResultPropRef) {
            auto *ref = new TXLangPropRef(this);
            ref->Margins()->SetLeft(1);
            // SetParent leads to DoAddObject, which fills FResultPropRef; the code below relies on
            // that, since ref is never stored here directly.
            ref->SetParent(this);
            ref->Position()->SetX(0);
            NameNew(this, ref);
        }
        // The result reads first: result reference, "=", method.
        FResultPropRef->SetIndex(0);
        if (!FEqualDir) {
            auto *glyph = new TXLangEqualDir(this);
            glyph->SetHitTest(false);
            glyph->SetParent(this);
            // Placed at the right edge of the result: with a width of 60 the glyph starts at X 60,
            // which keeps it second when the controls are ordered by X.
            glyph->Position()->SetX(FResultPropRef ? FResultPropRef->Width() : 0);
            NameNew(this, glyph);
        }
        FEqualDir->SetIndex(1);
    } else {
        // Deleting a null pointer does nothing, so switching from one procedure to another is
        // harmless.
        delete FResultPropRef.data();
        delete FEqualDir.data();
    }
    Realign();
    // Runs after Realign, so the order follows the final X positions.
    ReOrderControlsByPosition(this, QStringLiteral("X"));
}

TPelmarkTypes TXLangRungMet::IDGetDesignType()
{
    return kRungDesignTypes;
}

void TXLangRungMet::IDAfterChangeParent()
{
    ChildIsChangePos();
    CalculateNewRungPosition();
}

void TXLangRungMet::IDDoAfterNew()
{
    SetCornerType(TCornerType::Bevel);
    SetCorners({TCorner::TopRight});
    SetXRadius(5);
    SetYRadius(5);
    auto *method = new TXLangMetRef(this);
    // Clears the base types, so the reference carries no special role such as lbResultRef. Result
    // and "=" are not created yet; BuildMethod adds them once a function is chosen.
    method->SetLangBaseTypes({});
    method->Margins()->SetLeft(2);
    method->Stroke()->SetKind(TBrushKind::None);
    method->SetParent(this);
    NameNew(this, method);
    SetRungFill(this);
    if (RungSimple())
        Stroke()->SetKind(TBrushKind::None);
    ChildIsChangePos();
    CalculateNewRungPosition();
}

void TXLangRungMet::IRAfterRun()
{
    RunStartLook(this);
}

void TXLangRungMet::AfterPaint()
{
    TXLangCalcBase::AfterPaint();
    DrawRungMovePoint();
}

// Gives other units access to the helper in the unnamed namespace.
void NameNewElement(TXLangBase *Rung, TComponent *Obj) { NameNew(Rung, Obj); }

void SetRungCreationFill(TXLangBase *Rung) { SetRungFill(Rung); }
