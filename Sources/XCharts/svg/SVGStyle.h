#pragma once
// TSVGStyle: a set of CSS declarations (property name -> value text, names compared exactly)
// with a name. It is both a rule of a document's style sheet (the name is the selector) and an
// element's own declarations (its presentation attributes, then its "style" attribute).
//
// Declaration text is split at ";" outside quotes and brackets (blanks do not split), each item at
// its first ":"; names and values are trimmed, an item without a name is skipped, later
// declarations win and unknown names are kept. A value ending in "!important" is kept without it
// and marked important: an important declaration is replaced only by another important one, and
// the cascade lays the important ones of the rules and the "style" attribute over everything
// else. Nothing here raises for bad text. OnChange hears every change of the table
// made outside its update bracket and the end of a bracket.
//
// Every graphic element holds one of these with all its attributes, so the table is a short list
// in the order the names were first given: a handful of names is looked up faster in a list than
// in a hash, and takes a fraction of its room. A table of more names than a list serves well
// (an element of thousands of attributes) keeps a hash of them beside the list.
#include "CXGenericsCollections.h"
#include "Persistent.h"
#include "SVGSelector.h"
#include "SVGTypes.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TXMLNode;

class TSVGStyle : public TPersistent
{
    Q_OBJECT
public:
    TSVGStyle();
    TSVGStyle(const QString &aName, const QString &aStyles);

    struct TDeclaration
    {
        QString Name;
        QString Value;
        bool Important = false;
        // Given as an attribute of the element's markup (not only in its "style" attribute).
        bool Attribute = false;
    };
    // The declarations in the order their names were first given.
    const std::vector<TDeclaration> &Declarations() const { return FValues; }
    int Count() const { return int(FValues.size()); }
    // The value under a name; false (and an empty Value) when the table has none.
    bool TryGetStyleValue(const QString &Name, QString &Value) const;
    // Whether the markup gave the element an attribute of that name (attribute selectors ask).
    bool HasAttribute(const QString &Name) const;
    const QString &Name() const { return FName; }
    void SetName(const QString &Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    std::function<void(TSVGStyle *Sender)> OnChange;
    // Where the document's style sheet first named the rule: of two equally specific rules the
    // later one wins.
    quint64 SourceIndex() const { return FSourceIndex; }
    void SetSourceIndex(quint64 Value) { FSourceIndex = Value; }
    // The name read as a selector, once per name; raises the tokenizer's error.
    const TSVGSelector &Selector() const;
    // Whether a declaration is marked important; the important ones alone, as a set of their own
    // (made once, and again after a change).
    bool HasImportant() const { return FHasImportant; }
    const TSVGStyle *ImportantDeclarations() const;

    // The value under the property's CSS name; empty when none.
    QString GetStyleProp(TSVGStyleProperty Index) const;
    // Whether the table holds a declaration of the property (perhaps an empty one).
    bool HasStyleProp(TSVGStyleProperty Index) const
    {
        return Index != TSVGStyleProperty::ipNone && (FMask & (quint64(1) << unsigned(Index)));
    }
    void SetStyleProp(TSVGStyleProperty Index, const QString &Value);
    // Stores a declaration under any name.
    void SetStyleValue(const QString &Name, const QString &Value);

    // Adds the declarations of a text, or every attribute of a node by local name ("marker"
    // left out); both answer the properties named (ipNone standing for any other name).
    TSVGStyleProperties AddStyle(const QString &aStyles);
    TSVGStyleProperties AddStyle(const TXMLNode *Node);
    // The same, replacing what the table held.
    void SetStyle(const QString &aStyles);
    void LoadFromXML(const TXMLNode *Node);

    // "name=value" lines (CR LF), in the table's order; the rule as "name { lines }".
    QString StylesToString() const;
    QString ToString() const;

    // From a TSVGStyle: name and declarations (not Enabled); from a string list: one empty
    // declaration per line.
    void Assign(const TPersistent *Source) override;
    // Into a string list: StylesToString as its text.
    void AssignTo(TPersistent *Dest) const;

protected:
    virtual void Change();
    virtual bool IsIgnoredAttribute(const QString &Name) const { return Name == u"marker"; }

private:
    // Stores one declaration; Property is the name's (ipNone for any other name). Notifies
    // outside a bracket.
    void Put(const QString &Name, TSVGStyleProperty Property, const QString &Value, bool Important = false);
    qsizetype IndexOf(const QString &Name, TSVGStyleProperty Property) const;
    void ClearValues();
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

    std::vector<TDeclaration> FValues;
    // The properties the table holds, one bit per TSVGStyleProperty: the cascade asks every set
    // for every property, most of them absent.
    quint64 FMask = 0;
    int FUpdating = 0;
    QString FName;
    bool FEnabled = true;
    quint64 FSourceIndex = 0;
    mutable std::optional<TSVGSelector> FSelector;
    // Name -> position in FValues, kept once the table holds more than IndexedFrom names.
    static constexpr size_t IndexedFrom = 24;
    std::unique_ptr<QHash<QString, qsizetype>> FIndex;
    bool FHasImportant = false;
    mutable std::unique_ptr<TSVGStyle> FImportant;
};

// The items of a declaration list: the text cut at ";" outside quotes and brackets.
QStringList SplitCSSDeclarations(QStringView Text);
// The first Char at or after From outside quotes and brackets; -1 for none.
qsizetype IndexOfCSSChar(QStringView Text, QChar Char, qsizetype From = 0);

// The text with CSS comments (/* ... */) removed; an unclosed comment runs to the end.
QString RemoveCSSComments(const QString &Text);
