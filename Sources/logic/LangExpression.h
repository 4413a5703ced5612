#pragma once
// The expression elements: a bracket folds its operands strictly from left to right (no
// precedence: every operation takes the running result as its left side), an operator sets the
// bracket's pending operation, a constant is a typed text.
#include "LangBase.h"

class TPath;
class TText;

// The operation's name in evaluation error texts ("+", "ResetBit", "or"; empty from Not to To
// Number, "Empty" for moEmpty).
QString MathOperationName(TXMathOperations Operation);
// The operator's sign in the text form (" + ", " 0r "...; empty for moEmpty).
QString MathOperationGlyphText(TXMathOperations Operation);
// Bit Bit (taken modulo 32) of Value, both read as 32-bit integers: 0 or 1.
QVariant GetBitOfValue(const QVariant &Value, const QVariant &Bit);
// Value with bit Bit (modulo 32) set (State 1) or cleared (State 0).
QVariant SetBitOfValue(const QVariant &Value, const QVariant &Bit, const QVariant &State);
// The result of Operation on the bracket's running result Left and the arriving operand Right.
// Raises the run-time's exceptions (a text that is not a number, a zero divisor).
QVariant ApplyMathOperation(TXMathOperations Operation, const QVariant &Left, const QVariant &Right);

class TXLangBracket : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
public:
    explicit TXLangBracket(TComponent *AOwner = nullptr);
    ~TXLangBracket() override;

    QVariant GetValue() override { return ResultValue(); }
    QString GetPrefixString() override { return QStringLiteral("( "); }
    QString GetSufixString() override { return QStringLiteral(" )"); }
    // Hint and count cleared, no pending operation, result the text "0".
    void ResetAll() override;
    void ChildIsChangePos() override;
    void RecalcWidthBack() override;
    void SetShowExpands(bool Value) override;

    TPelmarkTypes IDGetDesignType() override;
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoChildAftereDelete() override { IDAfterChangeParent(); }
    void IDDoAfterNew() override;
    // One entry per class the bracket may hold.
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override { SetCursor(crArrow); }

    // The operator element last fed into this bracket.
    TXLangBase *LastMathOperator() const { return FLastMathOperator; }
    void SetLastMathOperator(TXLangBase *Value) { FLastMathOperator = Value; }

protected:
    void AfterPaint() override;

private:
    TXLangBase *FLastMathOperator = nullptr;
};

class TXLangOperator : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(XDesign::TXMathOperations MathOperation READ MathOperation WRITE SetMathOperation)
public:
    explicit TXLangOperator(TComponent *AOwner = nullptr);
    ~TXLangOperator() override;

    TXMathOperations MathOperation() const { return FOPeration; }
    // moEmpty is ignored: an operator element always stands for an operation.
    void SetMathOperation(TXMathOperations Value);

    QString GetPrefixString() override { return MathOperationGlyphText(FOPeration); }
    QVariant GetValue() override { return MathOperationGlyphText(FOPeration).trimmed(); }

    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override { return MathOperationGlyphText(FOPeration); }
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { RecalcWidthBack(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterNew() override { RecalcWidthBack(); }
    void IRAfterRun() override { SetCursor(crArrow); }

    TPath *OperandPath() const { return FOperandPath; }

private:
    TPath *FOperandPath = nullptr;
    TXMathOperations FOPeration = TXMathOperations::moPlus;
};

class TXLangConstant : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(XDesign::TXValueType ValueType READ ValueType WRITE SetValueType)
    Q_PROPERTY(QString ConstantValue READ ConstantValue WRITE SetConstantValue)
public:
    explicit TXLangConstant(TComponent *AOwner = nullptr);
    ~TXLangConstant() override;

    TXValueType ValueType() const { return FValueType; }
    void SetValueType(TXValueType Value);
    QString ConstantValue() const { return FConstantValue; }
    void SetConstantValue(const QString &Value);

    // The text read as ValueType; a hexadecimal text that is no number raises.
    QVariant GetValue() override;
    QString GetPrefixString() override;

    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDAfterChangeParent() override;
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterNew() override { SetConstantValue(QStringLiteral("1")); }
    void IRAfterRun() override;
    // A property whose name ends with "ConstantValue" is edited in the text editor ("Constant
    // Text  Editor").
    bool IDClickPropertyButton(const QString &Value) override;

    TText *ConstLabel() const { return FConstLabel; }

private:
    bool DesigningNotLoading() const { return IsDesigning() && !IsLoading(); }
    TText *FConstLabel = nullptr;
    TXValueType FValueType = TXValueType::vNumber;
    QString FConstantValue;
};
