#pragma once
// CSS selectors of SVG style sheets: the tokenizer and the matcher.
//
// ParseSelector cuts a selector into a flat token list. A type name is sttString; a name after
// a combinator carries the combinator as its type (sttHasDescendant for a blank, sttHasChild for
// ">", sttHasFollower for "+"). A combinator before anything that is not a name (a class, id,
// attribute, "*" or pseudo-class) is a token of its own with an empty value, so "a .c" keeps its
// descendant step. "[" opens an attribute test: sttHasAttribute with the name, then, when a value
// is compared, one token of the operator's type with the value (quotes taken off). ":" gives
// sttColonChar with the pseudo-class's name, a parenthesised argument sttLanguage. The only
// error: an attribute name followed by neither "]", "=" nor a two-character operator raises
// ESVGException "Invalid selector: %s" with the whole trimmed selector.
//
// SVGSelectorSpecificity (element, selector) has the CSS meaning: the last compound selector
// must match the element; a blank, ">" and "+" are tested on the element tree (an ancestor, the
// parent, the sibling just before). The answer is the specificity 100a + 10b + c, each count
// capped at 9 (a: ids; b: classes, attribute tests, :lang(); c: type names; "*" and
// combinators count nothing), or -1 when the selector does not match. Any pseudo-class but
// lang() matches nothing: the engine has no states such as hover.
#include "SVGTypes.h"

#include <QList>
#include <QString>
#include <memory>

class TSVGElement;

struct TSVGSelectorToken
{
    TSVGSelectorTokenType TokenType = TSVGSelectorTokenType::sttNone;
    QString Value;
    bool operator==(const TSVGSelectorToken &) const = default;
    // For diagnostics: sttExactMatch(=) = "value".
    QString ToString() const;
};
using TSVGSelectorTokens = QList<TSVGSelectorToken>;

TSVGSelectorTokens ParseSelector(const QString &Selector);
// Appends one token: the text trimmed and one pair of quotes taken off; nothing for sttNone; a
// name straight after another name or a combinator becomes a descendant step.
void AddSelectorToken(TSVGSelectorTokens &Tokens, TSVGSelectorTokenType TokenType, const QString &Text);

// An attribute's value test: "^=" prefix, "$=" suffix, "*=" substring, "=" equality, "|=" the
// value or the value and "-", "~=" one of the blank-separated words; case-sensitive.
bool MatchAttributeValue(TSVGSelectorTokenType Kind, const QString &Wanted, const QString &Actual);

// A selector read once, to be matched against many elements: its compound selectors, its
// specificity and the key of its last compound (an id, else a class, else a type name), by which
// a style sheet finds the rules that can match an element without trying every one.
class TSVGSelector
{
public:
    enum class TKeyKind { None, ID, Class, Type };

    TSVGSelector() = default;
    explicit TSVGSelector(const TSVGSelectorTokens &Tokens);
    // False for a selector that can match nothing (an unknown pseudo-class, a trailing step).
    bool IsValid() const;
    int Specificity() const;
    TKeyKind KeyKind() const;
    QString Key() const;
    bool Matches(const TSVGElement *Element) const;

private:
    struct TData;
    std::shared_ptr<const TData> d;
};

// The selector's specificity for Element, or -1 when it does not match. Raises the tokenizer's
// error for a malformed selector.
int SVGSelectorSpecificity(const TSVGElement *Element, const QString &Selector);
int SVGSelectorSpecificity(const TSVGElement *Element, const TSVGSelectorTokens &Tokens);
