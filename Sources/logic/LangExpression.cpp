/*
 * Calculates with the values of an expression and holds the elements it is built from: brackets,
 * operators and constants. A constant keeps its text and converts it when read, an operator
 * supplies the operation, and a bracket stores the running result that ApplyMathOperation computes
 * from its left value and the next operand. The child order of a bracket is the order of
 * calculation, so moving an element in the designer sorts the children by X. Drawing and hints
 * follow the same operation values through one table of texts.
 */
#include "LangExpression.h"
#include "DesignerServices.h"

#include "Canvas.h"
#include "CoreRegistries.h"
#include "DateUtils.h"
#include "Dispatcher.h"
#include "LogChannel.h"
#include "NumberFormat.h"
#include "PathData.h"
#include "PathShape.h"
#include "PopUpMenuForm.h"
#include "SharedDrawing.h"
#include "Text.h"
#include "TextHelpers.h"
#include "ValueConversion.h"
#include "Variants.h"

#include <array>

namespace {

// The glyph is the text shown in an operator's hint, the name the one used in error messages. The
// table is indexed by the enum value, so a new operation needs its entry at the same position.
struct TOperationTexts
{
    const char *glyph;
    const char *name;
};

// In the order of TXMathOperations. The or sign is written with a zero, as stored programs show it.
constexpr std::array<TOperationTexts, 22> kOperations{{
    {" + ", "+"},
    {" - ", "-"},
    {" * ", "*"},
    {" / ", "/"},
    {" Reset Bit ", "ResetBit"},
    {" Set Bit ", "SetBit"},
    {" Get Bit ", "GetBit"},
    {" > ", ">"},
    {" < ", "<"},
    {" = ", "="},
    {" <> ", "<>"},
    {" <= ", "<="},
    {" >= ", ">="},
    {" and ", "and"},
    {" 0r ", "or"},
    {" Not ", ""},
    {" Start With ", ""},
    {" Just Text ", ""},
    {" Just Number ", ""},
    {" To Text ", ""},
    {" To Number ", ""},
    {"", "Empty"},
}};

const TOperationTexts &TextsOf(TXMathOperations Operation)
{
    // A value outside the table, including a negative one that turns into a huge size_t, gets the
    // texts of moEmpty, so the access cannot raise.
    const auto i = size_t(Operation);
    return kOperations.at(i < kOperations.size() ? i : size_t(TXMathOperations::moEmpty));
}

// Bit numbers wrap at 32 like the shift of a 32-bit register: bit 33 is bit 1.
int BitIndex(const QVariant &Bit)
{
    // The unsigned step keeps negative numbers in range: -1 becomes bit 31.
    return int(unsigned(VarToInt(Bit)) % 32u);
}

bool Compare(const QVariant &Left, const QVariant &Right, TXMathOperations Operation)
{
    // A relationship that is neither less, equal nor greater makes moDifferent true and the other
    // comparisons false. The default branch serves moGreaterEqual, the one remaining operation
    // passed in here.
    const TVariantRelationship r = VarCompareValue(Left, Right);
    switch (Operation) {
    case TXMathOperations::moGreater: return r == TVariantRelationship::vrGreaterThan;
    case TXMathOperations::moLess: return r == TVariantRelationship::vrLessThan;
    case TXMathOperations::moEqual: return r == TVariantRelationship::vrEqual;
    case TXMathOperations::moDifferent: return r != TVariantRelationship::vrEqual;
    case TXMathOperations::moLessEqual:
        return r == TVariantRelationship::vrLessThan || r == TVariantRelationship::vrEqual;
    default: return r == TVariantRelationship::vrGreaterThan || r == TVariantRelationship::vrEqual;
    }
}

// " To Number ": a point is a decimal separator in every locale; anything else that is no
// number raises.
QVariant TextToNumber(const QVariant &Right)
{
    QString text = VarToStr(Right);
    // Where the decimal separator is a comma, "2.5" becomes "2,5" before it is parsed; a text
    // already written with the comma passes unchanged.
    text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return StrToFloat(text);
}

} // namespace

QString MathOperationName(TXMathOperations Operation)
{
    return QString::fromLatin1(TextsOf(Operation).name);
}

QString MathOperationGlyphText(TXMathOperations Operation)
{
    return QString::fromLatin1(TextsOf(Operation).glyph);
}

QVariant GetBitOfValue(const QVariant &Value, const QVariant &Bit)
{
    // The value is shifted as unsigned, so zeros move in from the left and bit 31 of a negative
    // number reads as 1. For the value 5, bit 2 gives 1 and bit 1 gives 0.
    const quint32 v = quint32(VarToInt(Value));
    return int((v >> BitIndex(Bit)) & 1u);
}

QVariant SetBitOfValue(const QVariant &Value, const QVariant &Bit, const QVariant &State)
{
    const quint32 v = quint32(VarToInt(Value));
    const quint32 mask = 1u << BitIndex(Bit);
    // Only a State of 1 sets the bit; every other number clears it. Setting bit 1 of 5 uses the
    // mask 2 and gives 7, clearing bit 0 of 5 gives 4. Setting bit 31 makes the returned int
    // negative.
    return int(VarToInt(State) == 1 ? (v | mask) : (v & ~mask));
}

QVariant ApplyMathOperation(TXMathOperations Operation, const QVariant &Left, const QVariant &Right)
{
    // Left is the bracket's result so far, Right the operand just met. The operations that use
    // Right alone, such as boNot and the conversions, discard what stood to their left. Exceptions
    // are not caught here; the evaluator turns them into error texts.
    switch (Operation) {
    case TXMathOperations::moPlus: return VarAdd(Left, Right);
    case TXMathOperations::moMinus: return VarSub(Left, Right);
    case TXMathOperations::moMul: return VarMul(Left, Right);
    case TXMathOperations::moDiv: return VarDiv(Left, Right);
    case TXMathOperations::moResetBit: return SetBitOfValue(Left, Right, 0);
    case TXMathOperations::moSetBit: return SetBitOfValue(Left, Right, 1);
    case TXMathOperations::moGetBit: return GetBitOfValue(Left, Right);
    case TXMathOperations::moGreater:
    case TXMathOperations::moLess:
    case TXMathOperations::moEqual:
    case TXMathOperations::moDifferent:
    case TXMathOperations::moLessEqual:
    case TXMathOperations::moGreaterEqual: return Compare(Left, Right, Operation);
    case TXMathOperations::moAnd: return VarAnd(Left, Right);
    case TXMathOperations::moOr: return VarOr(Left, Right);
    case TXMathOperations::boNot: return VarNot(Right);
    case TXMathOperations::moStartWith:
        return VarToStr(Left).startsWith(VarToStr(Right), Qt::CaseInsensitive);
    case TXMathOperations::boJustText: return RemoveNumericChars(VarToStr(Right));
    case TXMathOperations::boJustNumber: return KeepNumericChars(VarToStr(Right));
    case TXMathOperations::boToText: return VarToStr(Right);
    case TXMathOperations::boToNumber: return TextToNumber(Right);
    case TXMathOperations::moEmpty: break;
    }
    // The empty operation returns the operand itself. This is how the first operand of a freshly
    // reset bracket replaces the starting "0".
    return Right;
}

// --- TXLangBracket

TXLangBracket::TXLangBracket(TComponent *AOwner) : TXLangBase(AOwner)
{
    SetSize(60, 20);
    SetTabStop(false);
    Padding()->SetRight(14);
    SetAlign(TAlignLayout::Left);
    SetXRadius(8);
    SetYRadius(8);
    FDsignImplObject = new TDesignImplClass(this);
}

TXLangBracket::~TXLangBracket()
{
    delete FDsignImplObject;
}

void TXLangBracket::ResetAll()
{
    TXLangBase::ResetAll();
    // With the empty operation the "0" set next is only a placeholder for the first operand. It
    // becomes visible when the bracket has no operands, and it is the left side when the bracket
    // begins with an operator.
    SetLastMathOpation(TXMathOperations::moEmpty);
    SetResultValue(QStringLiteral("0"));
}

void TXLangBracket::ChildIsChangePos()
{
    TXLangBase::ChildIsChangePos();
    // The evaluator reads the children in list order, so the order on screen from left to right
    // has to become the list order. Otherwise a moved operand would still be calculated at its old
    // place.
    ReOrderControlsByPosition(this, QStringLiteral("X"));
}

void TXLangBracket::RecalcWidthBack()
{
    // Outside the designer the width stays as it is.
    if (IsDesigning())
        TXLangBase::RecalcWidthBack();
}

void TXLangBracket::SetShowExpands(bool Value)
{
    TXLangBase::SetShowExpands(Value);
    if (TDispatcher::IsUIThread())
        Repaint();
}

TPelmarkTypes TXLangBracket::IDGetDesignType()
{
    TPelmarkTypes t{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
                    TPelmarkType::dtDontObjectList, TPelmarkType::dtObjecInspectorDontMove, TPelmarkType::grHideB};
    // A bracket inside another bracket can be moved, copied and deleted. One that stands directly
    // in a rung, or has no parent, is fixed, since the rung depends on it for its condition or
    // result.
    if (!qobject_cast<TXLangBracket *>(Parent()))
        t.Include(TPelmarkType::dtDontMove)
            .Include(TPelmarkType::dtDontDelete)
            .Include(TPelmarkType::dtDontCopy)
            .Include(TPelmarkType::dtDontSelectForChange);
    return t;
}

void TXLangBracket::IDAfterChangeParent()
{
    RecalcWidthBack();
    ChildIsChangePos();
}

void TXLangBracket::IDSetPopUp(float PosX, float PosY) { ShowChildClassesPopUp(this, PosX, PosY); }

void TXLangBracket::IDDoAfterNew()
{
    // The simple style gives a thin outline to brackets at any depth. In the other style a bracket
    // directly in a rung loses its outline, while a nested one keeps it to show where it begins
    // and ends.
    if (RungSimple()) {
        Fill()->SetKind(TBrushKind::Solid);
        Stroke()->SetThickness(1);
    } else if (TXLangBase *parent = AsLangElement(Parent()); parent && parent->IsRung()) {
        Stroke()->SetKind(TBrushKind::None);
    }
    RecalcWidthBack();
}

void TXLangBracket::AfterPaint()
{
    // The right padding is set again at each paint, which keeps free the strip of 14 where the
    // arrow is drawn, whatever value it had before.
    Padding()->SetRight(14);
    TXLangBase::AfterPaint();
    const TSharedDrawing *shared = SharedDrawing();
    if (!ShowExpands() || !Canvas() || !shared || !shared->LeftArrowMark || shared->LeftArrowMark->IsEmpty())
        return;
    TPathData path;
    // The mark belongs to the shared drawing, so scaling and moving are done on a local path.
    path.Assign(shared->LeftArrowMark);
    // For a width of 60 the strip starts at 46. Cutting 3 from each side leaves a box of 8 x 8 at
    // (49, 3), and the shift puts it at (47, 6).
    const TRectF box = TRectF(Width() - 14, 0, 14, 14).adjusted(3, 3, -3, -3).translated(-2, 3);
    path.FitToSize(box.width(), box.height());
    path.Translate(box.left(), box.top());
    Canvas()->DrawPath(path, 0.4, shared->RungStroke);
}

// --- TXLangOperator

TXLangOperator::TXLangOperator(TComponent *AOwner) : TXLangBase(AOwner)
{
    SetWidth(16);
    SetTabStop(false);
    SetAlign(TAlignLayout::Left);
    Fill()->SetKind(TBrushKind::None);
    Stroke()->SetKind(TBrushKind::None);
    FOperandPath = new TPath(this);
    FOperandPath->SetStored(false);
    FOperandPath->SetParent(this);
    FOperandPath->SetAlign(TAlignLayout::Client);
    FOperandPath->Margins()->SetTop(3);
    FOperandPath->Margins()->SetBottom(3);
    FOperandPath->SetHitTest(false);
    FOperandPath->SetWrapMode(TPathWrapMode::Fit);
    FOperandPath->Fill()->SetLinearGradient(0xFFDCDCDC, 0xFFDAA520, 1, 1, 1, 1, 0, 0);
    FOperandPath->Stroke()->SetColor(SetColorAlpha(0xFF8B4513, 0.8));
    FDsignImplObject = new TDesignImplClass(this);
    // The field gets a defined value before the setter runs. The setter writes into FOperandPath,
    // so the path has to exist by then.
    FOPeration = TXMathOperations::moEmpty;
    SetMathOperation(TXMathOperations::moPlus);
}

TXLangOperator::~TXLangOperator()
{
    delete FDsignImplObject;
}

void TXLangOperator::SetMathOperation(TXMathOperations Value)
{
    // The empty operation is refused and the operator keeps the one it had. An operator placed in
    // a bracket therefore cannot be switched to "no operation" this way.
    if (Value == TXMathOperations::moEmpty)
        return;
    FOPeration = Value;
    // Without shared drawings or a symbol for this operation the path keeps its former shape,
    // while the operation and the hint still change.
    if (const TSharedDrawing *shared = SharedDrawing())
        if (TPathData *symbol = shared->OperatorSymbol(Value))
            FOperandPath->Data()->Assign(symbol);
    SetHintText(MathOperationGlyphText(Value));
    if (TDispatcher::IsUIThread())
        Repaint();
}

TPelmarkTypes TXLangOperator::IDGetDesignType()
{
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList,
            TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList, TPelmarkType::dtObjecInspectorDontMove};
}

void TXLangOperator::IDAfterChangeParent()
{
    RecalcWidthBack();
    ChildIsChangePos();
}

// --- TXLangConstant

TXLangConstant::TXLangConstant(TComponent *AOwner) : TXLangBase(AOwner)
{
    SetSize(30, 20);
    SetTabStop(false);
    SetCanFocus(false);
    SetClipChildren(true);
    SetAlign(TAlignLayout::Left);
    SetCornerType(TCornerType::Bevel);
    SetXRadius(15);
    SetYRadius(5);
    Fill()->SetKind(TBrushKind::None);
    Stroke()->SetColor(SetColorAlpha(Stroke()->Color(), 0.2));
    FConstLabel = new TText(this);
    FConstLabel->SetStored(false);
    FConstLabel->SetAlign(TAlignLayout::Left);
    FConstLabel->Margins()->SetLeft(3);
    FConstLabel->Margins()->SetRight(3);
    FConstLabel->SetAutoSize(true);
    FConstLabel->SetHitTest(false);
    FConstLabel->SetParent(this);
    FDsignImplObject = new TDesignImplClass(this);
}

TXLangConstant::~TXLangConstant()
{
    delete FDsignImplObject;
}

// Gives a text that fits the type, to replace one that does not: "0" for a number, "0xAB" for a
// hexadecimal value. Date and time use the current moment. A string accepts any text, so the
// current one stays.
static QString SampleText(TXValueType Type, const QString &Current)
{
    switch (Type) {
    case TXValueType::vNumber: return QStringLiteral("0");
    case TXValueType::vBoolean: return QStringLiteral("True");
    case TXValueType::vDate: return DateToStr(Now());
    case TXValueType::vTime: return TimeToStr(Now());
    case TXValueType::vSpecialChars: return QStringLiteral("#13+#10");
    case TXValueType::vHexadecimal: return QStringLiteral("0xAB");
    case TXValueType::vString: break;
    }
    return Current;
}

void TXLangConstant::SetConstantValue(const QString &Value)
{
    FConstantValue = Value;
    // Only an edit in the designer derives the type from the text. While loading or running the
    // type stays as it was set, so a string constant holding "12" is not turned into a number.
    if (DesigningNotLoading()) {
        FValueType = DetectValueType(Value);
        FConstLabel->SetText(Value);
        RecalcWidthBack();
        PostLogMessage(QStringLiteral("RPI"));
    }
    FConstLabel->SetText(Value);
}

void TXLangConstant::SetValueType(TXValueType Value)
{
    if (Value == FValueType)
        return;
    FValueType = Value;
    // The text is replaced only when it does not fit the new type. It is written to the field
    // directly, because SetConstantValue would detect the type again and could undo the choice
    // just made.
    if (DesigningNotLoading() && DetectValueType(FConstantValue) != Value) {
        FConstantValue = SampleText(Value, FConstantValue);
        FConstLabel->SetText(FConstantValue);
        RecalcWidthBack();
    }
}

QVariant TXLangConstant::GetValue()
{
    // The constant is kept as text and converted at each reading, so a change of text or type
    // takes effect at the next evaluation.
    return ConvertToValueType(FConstantValue, FValueType);
}

QString TXLangConstant::GetPrefixString()
{
    if (FValueType == TXValueType::vString)
        return QLatin1Char('"') + FConstantValue + QLatin1Char('"');
    return FConstantValue;
}

TPelmarkTypes TXLangConstant::IDGetDesignType()
{
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontObjectList, TPelmarkType::dtObjecInspectorDontMove};
}

QString TXLangConstant::IDGetShortInfo()
{
    // One bound for both the cut and the ellipsis: "..." stands exactly where text was dropped.
    constexpr int kShown = 50;
    // The cut is made before the quotes are doubled, so it counts characters of the constant and
    // cannot split a doubled quote. A text of 50 characters is shown whole, one of 51 as its first
    // 50 and the dots.
    QString text = FConstantValue.left(kShown);
    if (FConstantValue.size() > kShown)
        text += QStringLiteral("...");
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QStringLiteral("\" (") + ValueTypeName(FValueType) + QLatin1Char(')');
}

void TXLangConstant::IDAfterChangeParent()
{
    RecalcWidthBack();
    ChildIsChangePos();
}

void TXLangConstant::IRAfterRun()
{
    SetCursor(crArrow);
    // The coded text is replaced by the characters it stands for, in the field and in the label
    // alike, so after this step FConstantValue no longer holds the codes.
    if (FValueType == TXValueType::vSpecialChars)
        SetConstantValue(VarToStr(SpecialCharsToVariant(FConstantValue)));
}

bool TXLangConstant::IDClickPropertyButton(const QString &Value)
{
    // Comparing only the end lets a longer property path ending in this name match too. False
    // leaves the click unhandled; true is returned even when no editor is available or the edit
    // was cancelled.
    if (!Value.endsWith(QLatin1String("ConstantValue")))
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TTextEditRequest Request;
        Request.Caption = QStringLiteral("Constant Text  Editor");
        Request.Width = 800;
        Request.Height = 150;
        Request.SyntaxIndex = 0;
        Request.Text = FConstantValue;
        // No value means that the edit gave no text, and the constant stays unchanged. An empty
        // text is a value and is stored.
        if (const std::optional<QString> Text = Services->EditText(Request))
            SetConstantValue(*Text);
    }
    return true;
}
