/*
 * Parses CSS text and XML attributes into a table of declarations and answers look-ups from it.
 * Both AddStyle forms cut their input into names and values and hand them to Put, which finds an
 * existing entry through IndexOf, settles importance and keeps list, bit mask and hash in step.
 * Bulk changes run between BeginUpdate and EndUpdate, so listeners hear of them once. The parsed
 * selector and the set of important declarations are made when first asked for and dropped when
 * their source changes. The free functions at the end cut text at characters outside quotes and
 * brackets and strip comments.
 */
#include "SVGStyle.h"

#include "Strings.h"
#include "XmlDocument.h"

TSVGStyle::TSVGStyle() = default;

TSVGStyle::TSVGStyle(const QString &aName, const QString &aStyles) : TSVGStyle()
{
    FName = aName;
    SetStyle(aStyles);
}

void TSVGStyle::Change()
{
    if (OnChange)
        OnChange(this);
}

void TSVGStyle::EndUpdate()
{
    // Brackets nest: SetStyle opens one and AddStyle another inside it, so the count runs 1, 2, 1,
    // 0 and Change is called once, at 0. It is called even if the table ended up as it was.
    if (--FUpdating == 0)
        Change();
}

void TSVGStyle::SetName(const QString &Value)
{
    if (Value == FName)
        return;
    FName = Value;
    FSelector.reset();
    Change();
}

void TSVGStyle::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Change();
}

const TSVGSelector &TSVGStyle::Selector() const
{
    // If ParseSelector raises, FSelector stays empty and the next call parses again. The returned
    // reference holds until SetName or Assign drops the cache.
    if (!FSelector)
        FSelector = TSVGSelector(ParseSelector(FName));
    return *FSelector;
}

namespace {

// The properties' names as strings, made once: the tables share them instead of a copy each.
const QString &PropertyName(TSVGStyleProperty Index)
{
    // Indexed by enumerator, so ipWritingMode has to stay the last one: a property added after it
    // would read past the end of this vector.
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        for (int i = 0; i <= int(TSVGStyleProperty::ipWritingMode); ++i)
            out.push_back(QString(SVGStylePropertyName(TSVGStyleProperty(i))));
        return out;
    }();
    return names[size_t(Index)];
}

} // namespace

// Shifting a 64-bit value by 64 or more is undefined, so FMask needs a wider type before the
// enumeration grows that far.
static_assert(int(TSVGStyleProperty::ipWritingMode) < 64, "one bit per property");

qsizetype TSVGStyle::IndexOf(const QString &Name, TSVGStyleProperty Property) const
{
    // A known property whose bit is clear is absent, which settles the look-up without comparing
    // strings. Property must therefore belong to Name; ipNone has no bit and goes on to the
    // search.
    if (Property != TSVGStyleProperty::ipNone && !(FMask & (quint64(1) << unsigned(Property))))
        return -1;
    if (FIndex)
        return FIndex->value(Name, -1);
    for (size_t i = 0; i < FValues.size(); ++i)
        if (FValues[i].Name == Name)
            return qsizetype(i);
    return -1;
}

void TSVGStyle::Put(const QString &Name, TSVGStyleProperty Property, const QString &Value, bool Important)
{
    FImportant.reset();
    // The flag only rises here. An important entry cannot turn normal again, so it stays right
    // until ClearValues or Assign.
    FHasImportant = FHasImportant || Important;
    if (const qsizetype i = IndexOf(Name, Property); i >= 0) {
        TDeclaration &d = FValues[size_t(i)];
        // A normal declaration after an important one leaves it.
        if (d.Important && !Important)
            return;
        // The entry keeps its place and its Attribute mark: a "style" value that replaces a
        // presentation attribute leaves HasAttribute true.
        d.Value = Value;
        d.Important = Important;
    } else {
        FValues.push_back({Property != TSVGStyleProperty::ipNone ? PropertyName(Property) : Name, Value, Important});
        if (Property != TSVGStyleProperty::ipNone)
            FMask |= quint64(1) << unsigned(Property);
        if (FIndex) {
            FIndex->insert(FValues.back().Name, qsizetype(FValues.size() - 1));
        } else if (FValues.size() > IndexedFrom) {
            // Built when the 25th name arrives (IndexedFrom is 24); later names are added by the
            // branch above. The stored positions stay valid because entries are not reordered or
            // removed one by one.
            FIndex = std::make_unique<QHash<QString, qsizetype>>();
            FIndex->reserve(qsizetype(FValues.size()) * 2);
            for (size_t i = 0; i < FValues.size(); ++i)
                FIndex->insert(FValues[i].Name, qsizetype(i));
        }
    }
    if (FUpdating == 0)
        Change();
}

bool TSVGStyle::TryGetStyleValue(const QString &Name, QString &Value) const
{
    const qsizetype i = IndexOf(Name, SVGStylePropertyOfName(Name));
    Value = i >= 0 ? FValues[size_t(i)].Value : QString();
    return i >= 0;
}

bool TSVGStyle::HasAttribute(const QString &Name) const
{
    const qsizetype i = IndexOf(Name, SVGStylePropertyOfName(Name));
    return i >= 0 && FValues[size_t(i)].Attribute;
}

QString TSVGStyle::GetStyleProp(TSVGStyleProperty Index) const
{
    if (Index == TSVGStyleProperty::ipNone)
        return QString();
    const qsizetype i = IndexOf(PropertyName(Index), Index);
    return i >= 0 ? FValues[size_t(i)].Value : QString();
}

void TSVGStyle::SetStyleProp(TSVGStyleProperty Index, const QString &Value) { Put(PropertyName(Index), Index, Value); }

void TSVGStyle::SetStyleValue(const QString &Name, const QString &Value) { Put(Name, SVGStylePropertyOfName(Name), Value); }

void TSVGStyle::ClearValues()
{
    FValues.clear();
    FValues.shrink_to_fit();
    // Mask, hash and important set describe FValues and have to go with it. A bit left over would
    // make HasStyleProp report a property the list no longer has.
    FMask = 0;
    FIndex.reset();
    FHasImportant = false;
    FImportant.reset();
}

TSVGStyleProperties TSVGStyle::AddStyle(const QString &aStyles)
{
    TSVGStyleProperties result;
    const QString text = RemoveCSSComments(aStyles.trimmed());
    // Blank text, or text of nothing but comments, leaves before the bracket opens and so notifies
    // nobody.
    if (text.trimmed().isEmpty())
        return result;
    BeginUpdate();
    for (const QString &item : SplitCSSDeclarations(text)) {
        // An item without a colon is dropped, among them the empty one that follows a closing ";".
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = item.left(colon).trimmed();
        if (name.isEmpty())
            continue;
        const TSVGStyleProperty p = SVGStylePropertyOfName(name);
        result.Include(p);
        QString value = item.mid(colon + 1).trimmed();
        // "!important", the blanks before and inside it allowed.
        bool important = false;
        if (value.endsWith(u"important", Qt::CaseInsensitive)) {
            // For "red ! important" the 9 letters are cut, leaving "red !"; then the mark goes and
            // "red" is stored. A value ending in the word without the "!" stays as written.
            const QString head = value.chopped(9).trimmed();
            if (head.endsWith(u'!')) {
                value = head.chopped(1).trimmed();
                important = true;
            }
        }
        Put(name, p, value, important);
    }
    EndUpdate();
    return result;
}

TSVGStyleProperties TSVGStyle::AddStyle(const TXMLNode *Node)
{
    TSVGStyleProperties result;
    BeginUpdate();
    FValues.reserve(FValues.size() + size_t(Node->Attributes().size()));
    for (const TXMLAttribute &a : Node->Attributes()) {
        if (IsIgnoredAttribute(a.LocalName))
            continue;
        const TSVGStyleProperty p = SVGStylePropertyOfName(a.LocalName);
        result.Include(p);
        Put(a.LocalName, p, a.Value);
        // Looked up again because Put may have updated an older entry instead of appending, or
        // left an important value standing. The mark is set in those cases too.
        if (const qsizetype i = IndexOf(a.LocalName, p); i >= 0)
            FValues[size_t(i)].Attribute = true;
    }
    EndUpdate();
    return result;
}

void TSVGStyle::SetStyle(const QString &aStyles)
{
    // The outer bracket joins clearing and adding into one change, and notifies even for blank
    // text, where AddStyle returns early.
    BeginUpdate();
    ClearValues();
    AddStyle(aStyles);
    EndUpdate();
}

void TSVGStyle::LoadFromXML(const TXMLNode *Node)
{
    BeginUpdate();
    ClearValues();
    AddStyle(Node);
    EndUpdate();
}

QString TSVGStyle::StylesToString() const
{
    QString out;
    for (const TDeclaration &d : FValues)
        out += d.Name + u'=' + d.Value + u"\r\n"_qs;
    // Takes off the last CR LF and, with it, blanks at the end of the last value.
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

QString TSVGStyle::ToString() const { return FName + u" { "_qs + StylesToString() + u" }"_qs; }

void TSVGStyle::Assign(const TPersistent *Source)
{
    if (const auto *style = qobject_cast<const TSVGStyle *>(Source)) {
        if (style == this)
            return;
        FName = style->FName;
        // The name was written without SetName, so the old selector is dropped by hand; EndUpdate
        // below sends the notification.
        FSelector.reset();
        FSourceIndex = style->FSourceIndex;
        BeginUpdate();
        FValues = style->FValues;
        FMask = style->FMask;
        FHasImportant = style->FHasImportant;
        FImportant.reset();
        FIndex = style->FIndex ? std::make_unique<QHash<QString, qsizetype>>(*style->FIndex) : nullptr;
        EndUpdate();
        return;
    }
    if (const auto *strings = qobject_cast<const TStrings *>(Source)) {
        // One empty declaration per line; a name given twice raises, keeping the lines before.
        BeginUpdate();
        // Closes the bracket also when the duplicate check raises. Otherwise FUpdating would stay
        // above 0 and later changes would go unheard.
        struct TEnd
        {
            TSVGStyle *Style;
            ~TEnd() { Style->EndUpdate(); }
        } end{this};
        ClearValues();
        for (int i = 0; i < strings->Count(); ++i) {
            const QString name = strings->Strings(i);
            const TSVGStyleProperty p = SVGStylePropertyOfName(name);
            if (IndexOf(name, p) >= 0)
                throw EListError(QStringLiteral("Duplicates not allowed"));
            Put(name, p, QString());
        }
        return;
    }
    TPersistent::Assign(Source);
}

void TSVGStyle::AssignTo(TPersistent *Dest) const
{
    if (auto *strings = qobject_cast<TStrings *>(Dest)) {
        strings->SetText(StylesToString());
        return;
    }
    Dest->Assign(this);
}

const TSVGStyle *TSVGStyle::ImportantDeclarations() const
{
    if (!FHasImportant)
        return nullptr;
    // The set belongs to this object; the pointer is good until the next Put, ClearValues or
    // Assign.
    if (!FImportant) {
        FImportant = std::make_unique<TSVGStyle>();
        for (const TDeclaration &d : FValues)
            if (d.Important)
                FImportant->Put(d.Name, SVGStylePropertyOfName(d.Name), d.Value, true);
    }
    return FImportant.get();
}

namespace {

// Walks Text as CSS reads it: Visit gets each character outside quotes and brackets with its
// position, and ends the walk by answering false.
template <class TVisit>
void WalkCSS(QStringView Text, qsizetype From, TVisit Visit)
{
    QChar quote;
    int brackets = 0;
    for (qsizetype i = From; i < Text.size(); ++i) {
        const QChar c = Text[i];
        // Inside quotes a backslash hides the next character, so an escaped quote does not close
        // the string. Brackets in there are not counted.
        if (!quote.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++brackets;
        } else if (c == u')') {
            // A stray ")" must not take the count below 0, or later separators would no longer be
            // seen at level 0.
            brackets = std::max(0, brackets - 1);
        } else if (brackets == 0 && !Visit(c, i)) {
            return;
        }
    }
}

} // namespace

QStringList SplitCSSDeclarations(QStringView Text)
{
    QStringList items;
    qsizetype start = 0;
    WalkCSS(Text, 0, [&](QChar C, qsizetype I) {
        if (C == u';') {
            items.append(Text.mid(start, I - start).toString());
            start = I + 1;
        }
        return true;
    });
    // The rest is added even when empty: "a:b;" gives "a:b" and "", and empty text gives one empty
    // item.
    items.append(Text.mid(start).toString());
    return items;
}

qsizetype IndexOfCSSChar(QStringView Text, QChar Char, qsizetype From)
{
    qsizetype found = -1;
    WalkCSS(Text, From, [&](QChar C, qsizetype I) {
        if (C != Char)
            return true;
        found = I;
        return false;
    });
    return found;
}

QString RemoveCSSComments(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        const qsizetype start = Text.indexOf(u"/*"_qs, i);
        if (start < 0) {
            out += QStringView(Text).mid(i);
            break;
        }
        out += QStringView(Text).mid(i, start - i);
        const qsizetype end = Text.indexOf(u"*/"_qs, start + 2);
        if (end < 0)
            break;
        i = end + 2;
    }
    return out;
}
