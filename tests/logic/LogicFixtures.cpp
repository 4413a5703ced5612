/*
 * Builds small rung programs in code and runs them for the logic tests, with a gauge, a block and
 * a rung that record what was done to them. A line of tokens becomes the elements of a bracket,
 * and the rung builders place such brackets beside result or method references below a block.
 * References are looked up from the root of the tree, so the objects they name must be in it
 * before a rung is built. StartRun then prepares the finished tree as a program start does. The
 * gauge keeps its values and the last reading, writing and calling thread under one lock, because
 * rungs may reach it from several threads.
 */
#include "LogicFixtures.h"

#include "ObjectLookup.h"
#include "XAlarm.h"

#include <QHash>

namespace {

std::thread::id Me() { return std::this_thread::get_id(); }

const QHash<QString, TXMathOperations> &OperatorWords()
{
    // Words are matched whole and in this exact case. A word that is not listed, such as "AND",
    // ends up as a constant in Fill.
    static const QHash<QString, TXMathOperations> words{
        {"+", TXMathOperations::moPlus},           {"-", TXMathOperations::moMinus},
        {"*", TXMathOperations::moMul},            {"/", TXMathOperations::moDiv},
        {"resetbit", TXMathOperations::moResetBit}, {"setbit", TXMathOperations::moSetBit},
        {"getbit", TXMathOperations::moGetBit},    {">", TXMathOperations::moGreater},
        {"<", TXMathOperations::moLess},           {"=", TXMathOperations::moEqual},
        {"<>", TXMathOperations::moDifferent},     {"<=", TXMathOperations::moLessEqual},
        {">=", TXMathOperations::moGreaterEqual},  {"and", TXMathOperations::moAnd},
        {"or", TXMathOperations::moOr},            {"not", TXMathOperations::boNot},
        {"startwith", TXMathOperations::moStartWith}, {"justtext", TXMathOperations::boJustText},
        {"justnumber", TXMathOperations::boJustNumber}, {"totext", TXMathOperations::boToText},
        {"tonumber", TXMathOperations::boToNumber},
    };
    return words;
}

// A bracket without an owner, like the local one in EvaluateText, gives null here, and its
// elements are then created without an owner too.
TComponent *OwnerOf(TFmxObject *Obj) { return Obj ? Obj->Owner() : nullptr; }

// Reads Tokens from At and adds an element to Bracket for each of them, up to the closing
// parenthesis or the end. At is shared by all levels of the recursion: in "2 * ( 1 + 2 )" the
// inner call returns behind the ")", and the outer one goes on from there.
void Fill(TXLangBracket *Bracket, const QStringList &Tokens, int &At, TFmxObject *Root)
{
    TComponent *owner = OwnerOf(Bracket);
    while (At < Tokens.size()) {
        const QString token = Tokens[At++];
        // The closing token is consumed before the return, so the caller does not meet it again.
        // If it is missing, the end of the tokens closes all open levels.
        if (token == QLatin1String(")"))
            return;
        if (token == QLatin1String("(")) {
            auto *inner = new TXLangBracket(owner);
            inner->SetParent(Bracket);
            Fill(inner, Tokens, At, Root);
        } else if (OperatorWords().contains(token)) {
            auto *op = new TXLangOperator(owner);
            op->SetMathOperation(OperatorWords().value(token));
            op->SetParent(Bracket);
        } else if (token.startsWith(QLatin1String("Ref:"))) {
            const QString path = token.mid(4);
            auto *ref = new TXLangPropRef(owner);
            // The path is split at its first point: the part before it is the object's name, and
            // everything after it is the property name, further points included.
            const int dot = path.indexOf(QLatin1Char('.'));
            ref->SetToObject(FindByObjectNameInChilds(Root, path.left(dot)));
            ref->SetPropertyName(path.mid(dot + 1));
            ref->SetParent(Bracket);
        } else {
            auto *constant = new TXLangConstant(owner);
            // The quote is checked first, so '0x1' and 'True' stay strings. mid() removes both
            // quotes: for 'ab', 4 characters long, it takes 2 from index 1.
            if (token.startsWith(QLatin1Char('\''))) {
                constant->SetValueType(TXValueType::vString);
                constant->SetConstantValue(token.mid(1, token.size() - 2));
            } else if (token.startsWith(QLatin1String("0x"))) {
                constant->SetValueType(TXValueType::vHexadecimal);
                constant->SetConstantValue(token);
            } else if (token == QLatin1String("True") || token == QLatin1String("False")) {
                constant->SetValueType(TXValueType::vBoolean);
                constant->SetConstantValue(token);
            } else {
                // A remaining token is taken as a number, which is how a new constant reads its
                // text without a type being set.
                constant->SetConstantValue(token);
            }
            constant->SetParent(Bracket);
        }
    }
}

} // namespace

// --- TTestGauge

TTestGauge::TTestGauge(TComponent *AOwner) : TRectangle(AOwner)
{
    // Created here for this object and deleted in the destructor; the block below handles its own
    // in the same way.
    FDsignImplObject = new TDesignImplClass(this);
}

TTestGauge::~TTestGauge() { delete FDsignImplObject; }

void TTestGauge::IRSetLinkToValue(const QVariant &value)
{
    // Value and thread are stored under one lock, so a reader cannot see a new value together with
    // the thread of an earlier write. m_write is shared by the link, Result and Level and names
    // the last writer of the three.
    std::lock_guard lock(m_lock);
    m_link = value;
    m_write = Me();
}

QVariant TTestGauge::IRGetLinkToValue()
{
    std::lock_guard lock(m_lock);
    m_read = Me();
    return m_link;
}

QVariant TTestGauge::Result() const
{
    std::lock_guard lock(m_lock);
    // Reading leaves a trace as well. A test that wants the thread of a rung's read must ask
    // ReadThread() before it calls Result() or Level() itself.
    m_read = Me();
    return m_result;
}

void TTestGauge::SetResult(const QVariant &Value)
{
    std::lock_guard lock(m_lock);
    m_write = Me();
    m_result = Value;
}

double TTestGauge::Level() const
{
    std::lock_guard lock(m_lock);
    m_read = Me();
    return m_level;
}

void TTestGauge::SetLevel(double Value)
{
    std::lock_guard lock(m_lock);
    m_write = Me();
    m_level = Value;
}

double TTestGauge::Add(double a, double b)
{
    std::lock_guard lock(m_lock);
    // Method calls are recorded apart from reads and writes, so the calling thread remains known
    // after the result has been stored.
    m_call = Me();
    return a + b;
}

void TTestGauge::Ping()
{
    std::lock_guard lock(m_lock);
    m_call = Me();
    ++m_pings;
}

// Unlike IRGetLinkToValue, this leaves m_read alone, so a test can look at the link without
// overwriting the recorded thread.
QVariant TTestGauge::LinkValue() const
{
    std::lock_guard lock(m_lock);
    return m_link;
}

int TTestGauge::Pings() const
{
    std::lock_guard lock(m_lock);
    return m_pings;
}

std::thread::id TTestGauge::ReadThread() const
{
    std::lock_guard lock(m_lock);
    return m_read;
}

std::thread::id TTestGauge::WriteThread() const
{
    std::lock_guard lock(m_lock);
    return m_write;
}

std::thread::id TTestGauge::CallThread() const
{
    std::lock_guard lock(m_lock);
    return m_call;
}

// --- TTestBlock

TTestBlock::TTestBlock(TComponent *AOwner) : TXLangBlockBase(AOwner)
{
    FDsignImplObject = new TDesignImplClass(this);
}

TTestBlock::~TTestBlock() { delete FDsignImplObject; }

void TTestBlock::DoLangError(const QString &Text)
{
    // Errors that arise while the block is being designed or loaded are dropped, both from the
    // alarm and from the list.
    if (IsDesigning() || IsLoading())
        return;
    const QString line = Name() + QLatin1Char(':') + Text;
    // The alarm is set before the lock is taken, so its code does not run while m_lock is held.
    // The line is recorded in either case, with or without an alarm.
    if (AlarmError)
        AlarmError->SetSystemText(line);
    std::lock_guard lock(m_lock);
    m_errors.append(line);
}

QStringList TTestBlock::Errors() const
{
    std::lock_guard lock(m_lock);
    return m_errors;
}

void TCountRung::Run()
{
    // Counted before anything can fail, so a run that throws is included. OnRun comes next and is
    // still called when Raise is set.
    ++Runs;
    if (OnRun)
        OnRun();
    if (Raise)
        throw Exception(QStringLiteral("rung failed"));
}

// --- builders

void FillBracket(TXLangBracket *Bracket, const QString &Text, TFmxObject *Root)
{
    // Blanks separate the tokens even inside quotes, so a quoted text must not contain one, and
    // parentheses need blanks around them.
    const QStringList tokens = Text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int at = 0;
    Fill(Bracket, tokens, at, Root);
}

QVariant EvaluateText(const QString &Text)
{
    // The bracket lives on the stack and has no owner. Its value has to be calculated before
    // ResultValue() is read, and it is returned before the bracket is destroyed.
    TXLangBracket bracket;
    bracket.SetName(QStringLiteral("Bracket1"));
    FillBracket(&bracket, Text);
    bracket.CalcValueRecursive();
    return bracket.ResultValue();
}

// Adds the rung Target.Property = ( Text ) to Block. Number makes the names distinct: 3 gives
// RungEx3, PropRef3, EqualDir3 and Bracket3, so a number should be used once per program.
TXLangRungEx *AddEqualRung(TXLangBlockBase *Block, int Number, TFmxObject *Target, const QString &Property,
                           const QString &Text)
{
    TComponent *owner = Block->Owner();
    const QString n = QString::number(Number);
    auto *rung = new TXLangRungEx(owner);
    rung->SetName(QStringLiteral("RungEx") + n);
    rung->SetParent(Block);
    auto *result = new TXLangPropRef(owner);
    result->SetName(QStringLiteral("PropRef") + n);
    // The role marks this reference as the place the result goes to; the bracket further down gets
    // the main role as the source of the value.
    result->SetLangBaseTypes({TXLangBaseType::lbResultRef});
    result->SetToObject(Target);
    result->SetPropertyName(Property);
    result->SetParent(rung);
    auto *glyph = new TXLangEqualDir(owner);
    glyph->SetName(QStringLiteral("EqualDir") + n);
    glyph->SetParent(rung);
    auto *bracket = new TXLangBracket(owner);
    bracket->SetName(QStringLiteral("Bracket") + n);
    bracket->SetLangBaseTypes({TXLangBaseType::lbMainBracked});
    bracket->SetParent(rung);
    // References in Text are searched from the root of the block's tree, so Block must already be
    // attached to the tree that holds the named objects.
    FillBracket(bracket, Text, Block->Root());
    return rung;
}

TXLangRungMet *AddMethodRung(TXLangBlockBase *Block, int Number, TFmxObject *Target, const QString &Property,
                             TFmxObject *Object, const QString &Method, const QStringList &Arguments)
{
    TComponent *owner = Block->Owner();
    const QString n = QString::number(Number);
    auto *rung = new TXLangRungMet(owner);
    rung->SetName(QStringLiteral("RungMet") + n);
    rung->SetParent(Block);
    // Without a Target the rung is a plain call: no result reference and no sign are added, and
    // what the method returns is not stored.
    if (Target) {
        auto *result = new TXLangPropRef(owner);
        result->SetToObject(Target);
        result->SetPropertyName(Property);
        result->SetParent(rung);
        auto *glyph = new TXLangEqualDir(owner);
        glyph->SetParent(rung);
    }
    auto *method = new TXLangMetRef(owner);
    method->SetName(QStringLiteral("MetRef") + n);
    method->SetToObject(Object);
    method->SetMethodName(Method);
    method->SetParent(rung);
    // Every argument gets its own bracket below the method reference, in the order of the list, so
    // an argument can be a whole expression such as "1 + 2".
    for (const QString &argument : Arguments) {
        auto *bracket = new TXLangBracket(owner);
        bracket->SetParent(method);
        FillBracket(bracket, argument, Block->Root());
    }
    return rung;
}

// Works in two passes over the same list: all objects have been initialised before the first
// IRAfterRun is called, so that step may rely on objects that come later in the tree. Objects
// without a design interface are skipped.
void StartRun(TFmxObject *Root)
{
    QList<TFmxObject *> all;
    GetEnumObjectListFromBase(Root, all, true);
    for (TFmxObject *obj : all)
        if (IDesignInterface *d = GetDesignInterface(obj))
            d->IRInitialize();
    for (TFmxObject *obj : all)
        if (IDesignInterface *d = GetDesignInterface(obj))
            d->IRAfterRun();
}

// Keeps the order in which the tree is listed and leaves out objects that are not language
// elements, such as gauges and alarms.
QList<TXLangBase *> LangElementsBelow(TFmxObject *Root)
{
    QList<TFmxObject *> all;
    GetEnumObjectListFromBase(Root, all, true);
    QList<TXLangBase *> elements;
    for (TFmxObject *obj : all)
        if (TXLangBase *e = AsLangElement(obj))
            elements.append(e);
    return elements;
}
