/*
 * Compiles a filter text into a tree once and then evaluates the tree against many rows. The text
 * is cut into tokens, and a recursive descent parser turns these into TNode objects, resolving
 * column names to indexes and collecting the parameter names on the way. Evaluation walks the tree
 * with a row and the parameter values and changes nothing in it. Because indexes are stored, the
 * rows must hold their values in the order of the column list given at compile time. Errors in the
 * text are raised while compiling, with their position.
 */
#include "TableFilter.h"
#include "NumberFormat.h"
#include "Variants.h"

#include <algorithm>

namespace {

// Keywords have no kind of their own: AND, OR, NOT, IS and NULL come out as tkName, and the parser
// tells them from columns.
enum class TTokenKind { tkEnd, tkText, tkNumber, tkName, tkParam, tkOperator, tkOpen, tkClose };

struct TToken
{
    // The default makes an untouched token the end mark, which Tokenize relies on for its last
    // one.
    TTokenKind Kind = TTokenKind::tkEnd;
    QString Text; // the text's value, the name, the parameter's name or the operator
    double Number = 0;
    int Position = 0; // from 1
    // Set for a name written in [ ], so that [AND] or [Null] can be a column although the bare
    // word is a keyword.
    bool Bracketed = false;
};

// Declared as not returning, so callers need no path after it. An empty filter, for example, gives
// "Filter: the filter is empty at position 1."
[[noreturn]] void Fail(const QString &Reason, int Position)
{
    throw EFilterError(QStringLiteral("Filter: %1 at position %2.").arg(Reason).arg(Position));
}

bool IsNameStart(QChar C)
{
    return C.isLetter() || C == u'_';
}

bool IsNamePart(QChar C)
{
    return C.isLetterOrNumber() || C == u'_';
}

// Cuts the whole text before any parsing. "A >= 5" gives the name A at 1, the operator >= at 3,
// the number 5 at 6 and the end at 7.
QList<TToken> Tokenize(const QString &Text)
{
    QList<TToken> Tokens;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        const QChar C = Text[i];
        if (C.isSpace()) {
            ++i;
            continue;
        }
        TToken T;
        T.Position = int(i) + 1;
        if (C == u'\'') {
            ++i;
            for (;;) {
                // The position reported is that of the opening quote, since the place where the
                // closing one was meant is not known.
                if (i >= n)
                    Fail(QStringLiteral("a text is not closed"), T.Position);
                if (Text[i] == u'\'') {
                    // The next character has to be looked at before the quote counts as closing:
                    // 'it''s' yields it's as one text.
                    if (i + 1 < n && Text[i + 1] == u'\'') {
                        T.Text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                T.Text += Text[i++];
            }
            // a quoted ":NAME" as a whole is the parameter, as files have always written it
            if (T.Text.size() > 1 && T.Text[0] == u':' && IsNameStart(T.Text[1])
                && std::all_of(T.Text.begin() + 1, T.Text.end(), IsNamePart)) {
                // The colon is dropped, so ':NAME' and :NAME give the same token. A text such as
                // ':A B' or a lone ':' does not meet the test and stays a text.
                T.Kind = TTokenKind::tkParam;
                T.Text = T.Text.mid(1);
            } else {
                T.Kind = TTokenKind::tkText;
            }
        } else if (C.isDigit() || (C == u'.' && i + 1 < n && Text[i + 1].isDigit())
                   || (C == u'-' && i + 1 < n && (Text[i + 1].isDigit() || Text[i + 1] == u'.'))) {
            // Steps over the first character, which may be a minus sign or a point. The language
            // has no arithmetic, so a minus directly before a digit or point belongs to the
            // number.
            const qsizetype Start = i++;
            while (i < n && (Text[i].isDigit() || Text[i] == u'.'))
                ++i;
            if (i < n && (Text[i] == u'e' || Text[i] == u'E')) {
                // An exponent is taken only when a digit follows it: "1e+3" is one number, while
                // "2E" gives the number 2 and then the name E.
                qsizetype j = i + 1;
                if (j < n && (Text[j] == u'+' || Text[j] == u'-'))
                    ++j;
                if (j < n && Text[j].isDigit()) {
                    i = j;
                    while (i < n && Text[i].isDigit())
                        ++i;
                }
            }
            bool Ok = false;
            // The conversion uses the C locale, so the decimal sign is a point on every system.
            // The loop above accepts several points, and a run such as 1.2.3 is refused here.
            T.Number = QStringView(Text).mid(Start, i - Start).toDouble(&Ok);
            if (!Ok)
                Fail(QStringLiteral("a number is not valid"), T.Position);
            T.Kind = TTokenKind::tkNumber;
        } else if (C == u':') {
            qsizetype j = i + 1;
            if (j >= n || !IsNameStart(Text[j]))
                Fail(QStringLiteral("a parameter name is expected after \":\""), T.Position);
            while (j < n && IsNamePart(Text[j]))
                ++j;
            T.Kind = TTokenKind::tkParam;
            T.Text = Text.mid(i + 1, j - i - 1);
            i = j;
        } else if (C == u'[') {
            // The name runs to the first "]", so it may hold blanks and signs but not that
            // bracket. Blanks at its ends are dropped: [ Unit Price ] names the column Unit Price.
            const qsizetype Close = Text.indexOf(u']', i + 1);
            if (Close < 0)
                Fail(QStringLiteral("a column name in [ ] is not closed"), T.Position);
            T.Kind = TTokenKind::tkName;
            T.Bracketed = true;
            T.Text = Text.mid(i + 1, Close - i - 1).trimmed();
            i = Close + 1;
        } else if (IsNameStart(C)) {
            const qsizetype Start = i;
            while (i < n && IsNamePart(Text[i]))
                ++i;
            T.Kind = TTokenKind::tkName;
            T.Text = Text.mid(Start, i - Start);
        } else if (C == u'(' || C == u')') {
            T.Kind = C == u'(' ? TTokenKind::tkOpen : TTokenKind::tkClose;
            ++i;
        } else if (C == u'=' || C == u'<' || C == u'>') {
            T.Kind = TTokenKind::tkOperator;
            T.Text = C;
            ++i;
            // Takes the longer operator where there is one, so "<=" is a single token. "=<" stays
            // two tokens, and the parser then refuses the second because it expects a value.
            if (i < n && ((C == u'<' && (Text[i] == u'>' || Text[i] == u'=')) || (C == u'>' && Text[i] == u'=')))
                T.Text += Text[i++];
        } else {
            Fail(QStringLiteral("the character \"%1\" is not expected").arg(C), T.Position);
        }
        Tokens.append(T);
    }
    // The list ends with this mark, so the parser has a token to look at even for an empty text;
    // its position is one past the last character.
    TToken EndToken;
    EndToken.Position = int(n) + 1;
    Tokens.append(EndToken);
    return Tokens;
}

enum class TOperandKind { okColumn, okText, okNumber, okParam };

struct TOperand
{
    TOperandKind Kind = TOperandKind::okText;
    // An index into the column list, set for okColumn. The parser raises an error for an unknown
    // name, so a finished tree holds no column operand with -1.
    int Column = -1;
    QString Text;
    double Number = 0;
};

enum class TCompare { cEq, cNe, cLt, cGt, cLe, cGe };

// Either side numeric (typed so) and both read as numbers: compared as numbers.
bool NumberOf(const QVariant &V, double &Number)
{
    // A value that is numeric by type is taken directly, others only if their text reads as a
    // number. False sends the caller back to comparing texts.
    if (VarIsNumeric(V)) {
        Number = V.toDouble();
        return true;
    }
    return TryValueTextToFloat(VarToStr(V), Number);
}

bool CompareValues(const QVariant &A, bool ANumeric, const QVariant &B, bool BNumeric, TCompare Op)
{
    // Null fails every comparison, <> included. NOT simply turns the result round, so with A null
    // both A = 1 and A <> 1 are false, but NOT A = 1 is true.
    if (VarIsNull(A) || VarIsEmpty(A) || VarIsNull(B) || VarIsEmpty(B))
        return false;
    int Order = 0;
    double X = 0, Y = 0;
    // One numeric side is enough to try numbers: the field "10" against the number 9 is greater.
    // Against the text '9' neither side is numeric, and "10" sorts before "9".
    if ((ANumeric || BNumeric) && NumberOf(A, X) && NumberOf(B, Y))
        Order = X < Y ? -1 : (X > Y ? 1 : 0);
    else
        Order = VarToStr(A).compare(VarToStr(B), Qt::CaseInsensitive);
    switch (Op) {
    case TCompare::cEq: return Order == 0;
    case TCompare::cNe: return Order != 0;
    case TCompare::cLt: return Order < 0;
    case TCompare::cGt: return Order > 0;
    case TCompare::cLe: return Order <= 0;
    case TCompare::cGe: return Order >= 0;
    }
    return false;
}

} // namespace

// One struct serves all kinds. nkOr and nkAnd have two or more Children, nkNot exactly one;
// nkCompare uses Left, Op and Right, nkIsNull uses Left and Negated. A node owns its children, so
// releasing the root releases the tree.
struct TTableFilter::TNode
{
    enum class TKind { nkOr, nkAnd, nkNot, nkCompare, nkIsNull } Kind = TKind::nkCompare;
    std::vector<std::unique_ptr<TNode>> Children;
    TOperand Left;
    TOperand Right;
    TCompare Op = TCompare::cEq;
    bool Negated = false; // IS NOT NULL

    // Fetches an operand's value and reports through Numeric whether it asks for a comparison by
    // number. Columns leave the flag false, so two columns compare as texts.
    QVariant ValueOf(const TOperand &O, const std::vector<QVariant> &Row, const QHash<QString, QVariant> &Params,
                     bool &Numeric) const
    {
        Numeric = false;
        switch (O.Kind) {
        case TOperandKind::okColumn:
            // A row shorter than the column list gives an empty value, which the comparisons and
            // IS NULL treat as null.
            return size_t(O.Column) < Row.size() ? Row[size_t(O.Column)] : QVariant();
        case TOperandKind::okText:
            return O.Text;
        case TOperandKind::okNumber:
            Numeric = true;
            return O.Number;
        case TOperandKind::okParam: {
            // A name without a value is null, so a comparison with it lets no row through. The
            // lookup is by exact case, unlike that of columns.
            const QVariant V = Params.value(O.Text, VarNull());
            Numeric = VarIsNumeric(V);
            return V;
        }
        }
        return QVariant();
    }

    // Recursive, and stops early: OR ends at the first child that is true, AND at the first that
    // is false.
    bool Eval(const std::vector<QVariant> &Row, const QHash<QString, QVariant> &Params) const
    {
        switch (Kind) {
        case TKind::nkOr:
            return std::any_of(Children.begin(), Children.end(), [&](const auto &C) { return C->Eval(Row, Params); });
        case TKind::nkAnd:
            return std::all_of(Children.begin(), Children.end(), [&](const auto &C) { return C->Eval(Row, Params); });
        case TKind::nkNot:
            return !Children.front()->Eval(Row, Params);
        case TKind::nkIsNull: {
            bool Numeric = false;
            const QVariant V = ValueOf(Left, Row, Params, Numeric);
            // Negated flips the answer: a null value gives true for IS NULL and false for IS NOT
            // NULL.
            return (VarIsNull(V) || VarIsEmpty(V)) != Negated;
        }
        case TKind::nkCompare: {
            bool LeftNumeric = false, RightNumeric = false;
            const QVariant A = ValueOf(Left, Row, Params, LeftNumeric);
            const QVariant B = ValueOf(Right, Row, Params, RightNumeric);
            return CompareValues(A, LeftNumeric, B, RightNumeric, Op);
        }
        }
        return false;
    }
};

namespace {

using TNode = TTableFilter::TNode;

// One method for each level of the grammar, called from the loosest binding to the tightest. Each
// leaves FPos on the first token it did not use, which is what lets the caller decide how to go
// on.
class TParser
{
public:
    TParser(const QString &Text, const QStringList &Columns, QStringList &ParamNames)
        : FTokens(Tokenize(Text)), FColumns(Columns), FParamNames(ParamNames)
    {
    }

    std::unique_ptr<TNode> Parse()
    {
        if (Peek().Kind == TTokenKind::tkEnd)
            Fail(QStringLiteral("the filter is empty"), Peek().Position);
        auto Root = Expression();
        // Expression stops at the first token it cannot continue with, so leftovers must be
        // refused here: "A = 1 B = 2" fails at position 7 instead of quietly dropping the second
        // comparison.
        if (Peek().Kind != TTokenKind::tkEnd)
            Fail(QStringLiteral("AND, OR or the end is expected"), Peek().Position);
        return Root;
    }

private:
    const TToken &Peek() const { return FTokens[FPos]; }
    // Does not step past the end mark, so Peek always has a valid index.
    const TToken &Take() { return FTokens[FPos < FTokens.size() - 1 ? FPos++ : FPos]; }
    bool IsKeyword(const TToken &T, const char *Word) const
    {
        return T.Kind == TTokenKind::tkName && !T.Bracketed && T.Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
    }
    bool IsAnyKeyword(const TToken &T) const
    {
        return IsKeyword(T, "AND") || IsKeyword(T, "OR") || IsKeyword(T, "NOT") || IsKeyword(T, "IS") || IsKeyword(T, "NULL");
    }

    // Parses one level of a chain. A lone operand is returned as it is, without a wrapping node;
    // several become one flat node. "A = 1 OR B = 2 AND C = 3" gives an OR of A = 1 and an AND of
    // the other two, because each operand of OR is a whole Term.
    std::unique_ptr<TNode> Chain(TNode::TKind Kind, const char *Word, std::unique_ptr<TNode> (TParser::*Next)())
    {
        auto First = (this->*Next)();
        if (!IsKeyword(Peek(), Word))
            return First;
        auto Node = std::make_unique<TNode>();
        Node->Kind = Kind;
        Node->Children.push_back(std::move(First));
        while (IsKeyword(Peek(), Word)) {
            Take();
            Node->Children.push_back((this->*Next)());
        }
        return Node;
    }
    std::unique_ptr<TNode> Expression() { return Chain(TNode::TKind::nkOr, "OR", &TParser::Term); }
    std::unique_ptr<TNode> Term() { return Chain(TNode::TKind::nkAnd, "AND", &TParser::Factor); }

    std::unique_ptr<TNode> Factor()
    {
        if (IsKeyword(Peek(), "NOT")) {
            Take();
            auto Node = std::make_unique<TNode>();
            Node->Kind = TNode::TKind::nkNot;
            // Takes a Factor, not an Expression, so NOT binds tighter than AND: NOT A = 1 AND B =
            // 2 negates only the first comparison. NOT NOT is accepted as well.
            Node->Children.push_back(Factor());
            return Node;
        }
        if (Peek().Kind == TTokenKind::tkOpen) {
            Take();
            // Starts again at the loosest level; the brackets leave no node, as the shape of the
            // tree already holds the grouping.
            auto Inner = Expression();
            if (Peek().Kind != TTokenKind::tkClose)
                Fail(QStringLiteral("\")\" is expected"), Peek().Position);
            Take();
            return Inner;
        }
        auto Node = std::make_unique<TNode>();
        Node->Left = Operand();
        if (IsKeyword(Peek(), "IS")) {
            Take();
            Node->Kind = TNode::TKind::nkIsNull;
            if (IsKeyword(Peek(), "NOT")) {
                Take();
                Node->Negated = true;
            }
            if (!IsKeyword(Peek(), "NULL"))
                Fail(QStringLiteral("NULL is expected"), Peek().Position);
            Take();
            return Node;
        }
        const TToken &Op = Peek();
        if (Op.Kind != TTokenKind::tkOperator)
            Fail(QStringLiteral("a comparison (=, <>, <, >, <=, >=) or IS NULL is expected"), Op.Position);
        static const QHash<QString, TCompare> Ops{{u"="_qs, TCompare::cEq}, {u"<>"_qs, TCompare::cNe},
                                                 {u"<"_qs, TCompare::cLt}, {u">"_qs, TCompare::cGt},
                                                 {u"<="_qs, TCompare::cLe}, {u">="_qs, TCompare::cGe}};
        // An operator missing from the table would silently become cEq, the enum's first value.
        // Tokenize produces just these six, so a new operator has to be added in both places.
        Node->Op = Ops.value(Op.Text);
        Take();
        Node->Right = Operand();
        return Node;
    }

    TOperand Operand()
    {
        const TToken &T = Peek();
        TOperand O;
        switch (T.Kind) {
        case TTokenKind::tkText:
            O.Kind = TOperandKind::okText;
            O.Text = T.Text;
            break;
        case TTokenKind::tkNumber:
            O.Kind = TOperandKind::okNumber;
            O.Number = T.Number;
            break;
        case TTokenKind::tkParam:
            O.Kind = TOperandKind::okParam;
            O.Text = T.Text;
            // Keeps each name once, in order of first use; names that differ in case count as
            // different parameters.
            if (!FParamNames.contains(T.Text))
                FParamNames.append(T.Text);
            break;
        case TTokenKind::tkName: {
            if (IsAnyKeyword(T))
                Fail(QStringLiteral("a value is expected, not %1").arg(T.Text.toUpper()), T.Position);
            O.Kind = TOperandKind::okColumn;
            for (int i = 0; i < FColumns.size(); ++i)
                if (FColumns[i].compare(T.Text, Qt::CaseInsensitive) == 0) {
                    // The first match wins when two columns have names that differ only in case or
                    // not at all.
                    O.Column = i;
                    break;
                }
            if (O.Column < 0)
                Fail(QStringLiteral("the column %1 does not exist").arg(T.Text), T.Position);
            break;
        }
        default:
            Fail(QStringLiteral("a value is expected"), T.Position);
        }
        Take();
        return O;
    }

    QList<TToken> FTokens;
    qsizetype FPos = 0;
    // References to the caller's lists, not copies, so both must outlive the parser; the filter's
    // constructor uses it as a temporary within one statement.
    const QStringList &FColumns;
    QStringList &FParamNames;
};

} // namespace

TTableFilter::TTableFilter(const QString &Text, const QStringList &Columns)
{
    // The parser fills FParamNames while it builds the tree. If it raises an error the constructor
    // does not finish, so there is no filter without a root.
    FRoot = TParser(Text, Columns, FParamNames).Parse();
}

// Defined here because deleting FRoot needs the full TNode, which the header only declares.
TTableFilter::~TTableFilter() = default;
// Moving takes the tree along and leaves the source with a null root, so Matches must not be
// called on a moved-from filter.
TTableFilter::TTableFilter(TTableFilter &&) noexcept = default;
TTableFilter &TTableFilter::operator=(TTableFilter &&) noexcept = default;

const QStringList &TTableFilter::ParamNames() const
{
    return FParamNames;
}

bool TTableFilter::Matches(const std::vector<QVariant> &Row, const QHash<QString, QVariant> &Params) const
{
    return FRoot->Eval(Row, Params);
}
