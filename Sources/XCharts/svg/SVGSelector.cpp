#include "SVGSelector.h"

#include "SVGGraphicElement.h"
#include "SVGStyle.h"

#include <QMetaEnum>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

using enum TSVGSelectorTokenType;

namespace {

bool IsCombinator(TSVGSelectorTokenType t) { return t == sttHasDescendant || t == sttHasChild || t == sttHasFollower; }

bool IsValueTest(TSVGSelectorTokenType t)
{
    return t == sttPrefixMatch || t == sttSuffixMatch || t == sttSubstringMatch || t == sttExactMatch
        || t == sttDashMatch || t == sttContainsWord;
}

// The tokenizer's state: the pending token and whether a blank stands before it.
class TSelectorReader
{
public:
    explicit TSelectorReader(const QString &Selector) : s(Selector.trimmed()) {}

    TSVGSelectorTokens Read()
    {
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isSpace()) {
                Flush();
                SkipSpaces();
                // A blank between two parts is a descendant step (a blank next to ">" or "+" is
                // not: those are steps of their own).
                blank = !tokens.isEmpty();
                type = sttNone;
            } else if (c == u'(') {
                Flush();
                const qsizetype close = s.indexOf(u')', i + 1);
                const qsizetype end = close < 0 ? s.size() : close;
                Add(sttLanguage, s.mid(i + 1, end - i - 1));
                i = close < 0 ? s.size() : close + 1;
                type = sttNone;
            } else if (c == u'[') {
                Flush();
                ReadAttribute();
                type = sttNone;
            } else if (c == u'*') {
                Flush();
                type = sttUniversalChar;
                ++i;
            } else if (c == u'#' || c == u'+' || c == u'>' || c == u':' || c == u'.') {
                Flush();
                type = SVGSelectorTokenTypeOfName(QStringView(&c, 1));
                if (type == sttHasChild || type == sttHasFollower)
                    blank = false;
                ++i;
                SkipSpaces();
            } else {
                pending += c;
                if (type == sttNone)
                    type = sttString;
                ++i;
            }
        }
        if (type != sttNone)
            Flush();
        return tokens;
    }

private:
    void SkipSpaces()
    {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }

    void Flush()
    {
        if (type != sttNone)
            Add(type, pending);
        pending.clear();
        type = sttNone;
    }

    void Add(TSVGSelectorTokenType t, const QString &text)
    {
        if (t == sttNone)
            return;
        if (blank && !IsCombinator(t) && t != sttString)
            AddSelectorToken(tokens, sttHasDescendant, QString());
        if (blank && t == sttString)
            t = sttHasDescendant;
        blank = false;
        AddSelectorToken(tokens, t, text);
    }

    void ReadAttribute()
    {
        ++i; // "["
        SkipSpaces();
        qsizetype end = i;
        while (end < s.size() && !QStringView(u"^$*|~=]").contains(s[end]))
            ++end;
        Add(sttHasAttribute, s.mid(i, end - i));
        i = end;
        if (i >= s.size())
            throw ESVGException(QStringLiteral("Invalid selector: %1").arg(s));
        const QChar c = s[i];
        if (c == u']') {
            ++i;
            return;
        }
        qsizetype valueStart;
        TSVGSelectorTokenType op;
        if (c == u'=') {
            op = sttExactMatch;
            valueStart = i + 1;
        } else if (i + 1 < s.size() && s[i + 1] == u'=') {
            op = SVGSelectorTokenTypeOfName(QStringView(s).mid(i, 2));
            valueStart = i + 2;
        } else {
            throw ESVGException(QStringLiteral("Invalid selector: %1").arg(s));
        }
        const qsizetype close = s.indexOf(u']', valueStart);
        const qsizetype valueEnd = close < 0 ? s.size() : close;
        Add(op, s.mid(valueStart, valueEnd - valueStart));
        i = close < 0 ? s.size() : close + 1;
    }

    const QString s;
    qsizetype i = 0;
    TSVGSelectorTokenType type = sttNone;
    QString pending;
    bool blank = false;
    TSVGSelectorTokens tokens;
};

// One simple test of a compound selector.
struct TSimpleTest
{
    TSVGSelectorTokenType Kind; // sttString (type), sttIDHashChar, sttClassChar, sttHasAttribute, sttLanguage
    QString Name;
    TSVGSelectorTokenType ValueKind = sttNone; // the attribute's value test, if any
    QString Value;
};

struct TCompound
{
    TSVGSelectorTokenType Combinator = sttNone; // how it relates to the compound before it
    QList<TSimpleTest> Tests;
};

// The compounds of a token list, with the counts of the specificity; nullopt when the selector
// can match nothing (an unknown pseudo-class, a step with nothing after it).
std::optional<QList<TCompound>> Compounds(const TSVGSelectorTokens &Tokens, int Counts[3])
{
    QList<TCompound> out;
    out.append(TCompound());
    bool stepOpen = false; // a combinator whose compound has no test yet
    for (qsizetype k = 0; k < Tokens.size(); ++k) {
        const TSVGSelectorToken &t = Tokens[k];
        TCompound &current = out.last();
        switch (t.TokenType) {
        case sttHasDescendant:
        case sttHasChild:
        case sttHasFollower:
            if (k == 0 || stepOpen)
                return std::nullopt;
            out.append(TCompound{t.TokenType, {}});
            stepOpen = t.Value.isEmpty();
            if (!stepOpen) {
                out.last().Tests.append({sttString, t.Value});
                ++Counts[2];
            }
            continue;
        case sttString:
            current.Tests.append({sttString, t.Value});
            ++Counts[2];
            break;
        case sttUniversalChar:
            // "*" alone matches every element; a name glued to it is no selector of ours.
            if (!t.Value.isEmpty())
                return std::nullopt;
            break;
        case sttIDHashChar:
            current.Tests.append({sttIDHashChar, t.Value});
            ++Counts[0];
            break;
        case sttClassChar:
            current.Tests.append({sttClassChar, t.Value});
            ++Counts[1];
            break;
        case sttHasAttribute: {
            TSimpleTest test{sttHasAttribute, t.Value};
            if (k + 1 < Tokens.size() && IsValueTest(Tokens[k + 1].TokenType)) {
                ++k;
                test.ValueKind = Tokens[k].TokenType;
                test.Value = Tokens[k].Value;
            }
            current.Tests.append(test);
            ++Counts[1];
            break;
        }
        case sttColonChar:
            // Only :lang() is known; its argument is the next token.
            if (t.Value != u"lang" || k + 1 >= Tokens.size() || Tokens[k + 1].TokenType != sttLanguage)
                return std::nullopt;
            break;
        case sttLanguage:
            current.Tests.append({sttLanguage, t.Value});
            ++Counts[1];
            break;
        default:
            // A value test without its attribute.
            return std::nullopt;
        }
        stepOpen = false;
    }
    if (stepOpen)
        return std::nullopt;
    return out;
}

// The value an attribute test reads: the core attributes, or the element's own declaration of
// the property as the element writes it into a declaration set.
bool AttributeValueMatches(const TSVGElement *E, const TSimpleTest &Test)
{
    const auto anyOf = [&](const QStringList &values) {
        return std::any_of(values.begin(), values.end(),
                           [&](const QString &v) { return MatchAttributeValue(Test.ValueKind, Test.Value, v); });
    };
    if (Test.Name == u"id")
        return MatchAttributeValue(Test.ValueKind, Test.Value, E->ID());
    if (Test.Name == u"lang")
        return MatchAttributeValue(Test.ValueKind, Test.Value, E->Language());
    if (Test.Name == u"systemLanguage")
        return anyOf(E->SystemLanguages()->ToStringList());
    if (Test.Name == u"class")
        return anyOf(E->ClassNames()) || MatchAttributeValue(Test.ValueKind, Test.Value, E->ClassNames().join(u' '));
    const auto *g = qobject_cast<const TSVGGraphicElement *>(E);
    if (!g)
        return false;
    TSVGStyle declarations;
    g->AssignToStyle(&declarations);
    QString value;
    // Any other attribute (a geometry attribute such as x) as the markup gave it.
    if (!declarations.TryGetStyleValue(Test.Name, value) && !g->OwnStyle().TryGetStyleValue(Test.Name, value))
        return false;
    return MatchAttributeValue(Test.ValueKind, Test.Value, value);
}

// Whether the element has the attribute: one its markup gave (presentation or any other), or a
// core attribute it holds.
bool HasAttribute(const TSVGElement *E, const QString &Name)
{
    if (const auto *g = qobject_cast<const TSVGGraphicElement *>(E); g && g->OwnStyle().HasAttribute(Name))
        return true;
    // An id the document numbered is none the markup gave.
    if (Name == u"id")
        return !E->ID().isEmpty() && !E->ID().startsWith(u"ID#");
    if (Name == u"class")
        return E->HasClasses();
    if (Name == u"lang")
        return !E->Language().isEmpty();
    return false;
}

bool TestMatches(const TSVGElement *E, const TSimpleTest &Test)
{
    switch (Test.Kind) {
    case sttString: {
        const TSVGElementType type = E->GetSVGType();
        return type == TSVGElementType::etNone ? Test.Name == E->SVGTypeName() : Test.Name == SVGElementTypeNames[type];
    }
    case sttIDHashChar:
        return !Test.Name.isEmpty() && Test.Name == E->ID();
    case sttClassChar: {
        return E->HasClass(Test.Name);
    }
    case sttLanguage:
        return E->HasLanguage(Test.Name);
    case sttHasAttribute:
        return HasAttribute(E, Test.Name) && (Test.ValueKind == sttNone || AttributeValueMatches(E, Test));
    default:
        return false;
    }
}

// Matches compound Index at E and every compound before it on E's ancestors and siblings, right to
// left. A failure says how far it reaches: a descendant step tries its ancestors from the nearest
// up, and once the compounds before it ran out of ancestors above one of them, every higher one
// has fewer still, so the whole selector fails there. Each compound is then tried at each
// ancestor about once, and a chain longer than the element's depth ends at the root. Failures of
// (compound, element) pairs are remembered for the child and sibling steps, which may come back
// to the same pair by other roads.
// Before any of that, compounds that need more ancestors than the element has fail it at once.
class TMatcher
{
public:
    TMatcher(const QList<TCompound> &C, const std::vector<qsizetype> &AncestorsNeeded)
        : compounds(C), ancestorsNeeded(AncestorsNeeded)
    {
    }

    // For each compound: the ancestors it and the compounds before it need at least.
    static std::vector<qsizetype> AncestorsNeeded(const QList<TCompound> &C)
    {
        std::vector<qsizetype> result;
        result.reserve(std::size_t(C.size()));
        qsizetype needed = 0;
        for (const TCompound &c : C) {
            if (c.Combinator == sttHasDescendant || c.Combinator == sttHasChild)
                ++needed;
            result.push_back(needed);
        }
        return result;
    }

    bool Match(qsizetype Index, const TSVGElement *E)
    {
        qsizetype depth = 0;
        for (const TSVGElement *p = E->Parent(); p; p = p->Parent())
            ++depth;
        return MatchHere(Index, E, depth) == TResult::Matches;
    }

private:
    enum class TResult { Matches, FailsHere, FailsAllSiblings, FailsCompletely };

    // Depth: the number of ancestors of E.
    TResult MatchHere(qsizetype Index, const TSVGElement *E, qsizetype Depth)
    {
        if (ancestorsNeeded[std::size_t(Index)] > Depth)
            return TResult::FailsCompletely;
        const QPair<qsizetype, const TSVGElement *> key(Index, E);
        if (const auto it = failed.constFind(key); it != failed.constEnd())
            return *it;
        const TResult r = Compute(Index, E, Depth);
        if (r != TResult::Matches)
            failed.insert(key, r);
        return r;
    }

    TResult Compute(qsizetype Index, const TSVGElement *E, qsizetype Depth)
    {
        const TCompound &c = compounds[Index];
        for (const TSimpleTest &t : c.Tests)
            if (!TestMatches(E, t))
                return TResult::FailsHere;
        if (Index == 0)
            return TResult::Matches;
        const TSVGElement *parent = E->Parent();
        switch (c.Combinator) {
        case sttHasDescendant: {
            qsizetype depth = Depth - 1;
            for (const TSVGElement *p = parent; p; p = p->Parent(), --depth) {
                const TResult r = MatchHere(Index - 1, p, depth);
                if (r == TResult::Matches || r == TResult::FailsCompletely)
                    return r;
            }
            return TResult::FailsCompletely;
        }
        case sttHasChild:
            return parent ? MatchHere(Index - 1, parent, Depth - 1) : TResult::FailsCompletely;
        case sttHasFollower: {
            const qsizetype at = parent ? parent->Items().IndexOf(const_cast<TSVGElement *>(E)) : -1;
            if (at <= 0)
                return TResult::FailsAllSiblings;
            return MatchHere(Index - 1, parent->Item(int(at - 1)), Depth);
        }
        default:
            return TResult::FailsCompletely;
        }
    }

    const QList<TCompound> &compounds;
    const std::vector<qsizetype> &ancestorsNeeded;
    QHash<QPair<qsizetype, const TSVGElement *>, TResult> failed;
};

} // namespace

void AddSelectorToken(TSVGSelectorTokens &Tokens, TSVGSelectorTokenType TokenType, const QString &Text)
{
    QString text = Text.trimmed();
    if (!text.isEmpty() && (text.front() == u'"' || text.front() == u'\''))
        text.remove(0, 1);
    if (!text.isEmpty() && (text.back() == u'"' || text.back() == u'\''))
        text.chop(1);
    if (TokenType == sttNone)
        return;
    if (TokenType == sttString && !Tokens.isEmpty()
        && (Tokens.last().TokenType == sttString || IsCombinator(Tokens.last().TokenType)))
        TokenType = sttHasDescendant;
    Tokens.append({TokenType, text});
}

TSVGSelectorTokens ParseSelector(const QString &Selector) { return TSelectorReader(Selector).Read(); }

bool MatchAttributeValue(TSVGSelectorTokenType Kind, const QString &Wanted, const QString &Actual)
{
    switch (Kind) {
    case sttPrefixMatch:
        return Actual.startsWith(Wanted);
    case sttSuffixMatch:
        return Actual.endsWith(Wanted);
    case sttSubstringMatch:
        return Actual.contains(Wanted);
    case sttExactMatch:
        return Actual == Wanted;
    case sttDashMatch:
        return Actual == Wanted || Actual.startsWith(Wanted + u'-');
    case sttContainsWord:
        return !Wanted.isEmpty() && Actual.split(u' ', Qt::SkipEmptyParts).contains(Wanted);
    default:
        return false;
    }
}

struct TSVGSelector::TData
{
    QList<TCompound> Compounds;
    std::vector<qsizetype> AncestorsNeeded;
    int Specificity = -1;
    TKeyKind KeyKind = TKeyKind::None;
    QString Key;
};

TSVGSelector::TSVGSelector(const TSVGSelectorTokens &Tokens)
{
    auto data = std::make_shared<TData>();
    int counts[3] = {0, 0, 0};
    if (!Tokens.isEmpty()) {
        if (std::optional<QList<TCompound>> compounds = Compounds(Tokens, counts)) {
            data->Compounds = std::move(*compounds);
            data->AncestorsNeeded = TMatcher::AncestorsNeeded(data->Compounds);
            data->Specificity = 100 * std::min(counts[0], 9) + 10 * std::min(counts[1], 9) + std::min(counts[2], 9);
            for (const TSimpleTest &t : data->Compounds.last().Tests) {
                const TKeyKind kind = t.Kind == sttIDHashChar ? TKeyKind::ID
                    : t.Kind == sttClassChar                  ? TKeyKind::Class
                    : t.Kind == sttString                     ? TKeyKind::Type
                                                              : TKeyKind::None;
                if (kind != TKeyKind::None && (data->KeyKind == TKeyKind::None || kind < data->KeyKind)) {
                    data->KeyKind = kind;
                    data->Key = t.Name;
                }
            }
        }
    }
    d = std::move(data);
}

bool TSVGSelector::IsValid() const { return d && d->Specificity >= 0; }
int TSVGSelector::Specificity() const { return d ? d->Specificity : -1; }
TSVGSelector::TKeyKind TSVGSelector::KeyKind() const { return d ? d->KeyKind : TKeyKind::None; }
QString TSVGSelector::Key() const { return d ? d->Key : QString(); }

bool TSVGSelector::Matches(const TSVGElement *Element) const
{
    if (!Element || !IsValid())
        return false;
    TMatcher matcher(d->Compounds, d->AncestorsNeeded);
    return matcher.Match(d->Compounds.size() - 1, Element);
}

int SVGSelectorSpecificity(const TSVGElement *Element, const TSVGSelectorTokens &Tokens)
{
    const TSVGSelector selector(Tokens);
    return selector.Matches(Element) ? selector.Specificity() : -1;
}

int SVGSelectorSpecificity(const TSVGElement *Element, const QString &Selector)
{
    return SVGSelectorSpecificity(Element, ParseSelector(Selector));
}

QString TSVGSelectorToken::ToString() const
{
    const QMetaEnum e = QMetaEnum::fromType<TSVGSelectorTokenType>();
    return QStringLiteral("%1(%2) = \"%3\"")
        .arg(QString::fromLatin1(e.valueToKey(int(TokenType))), QString(SVGSelectorTokenTypes[TokenType]), Value);
}
