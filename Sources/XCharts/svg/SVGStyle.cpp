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
    if (!FSelector)
        FSelector = TSVGSelector(ParseSelector(FName));
    return *FSelector;
}

namespace {

// The properties' names as strings, made once: the tables share them instead of a copy each.
const QString &PropertyName(TSVGStyleProperty Index)
{
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        for (int i = 0; i <= int(TSVGStyleProperty::ipWritingMode); ++i)
            out.push_back(QString(SVGStylePropertyName(TSVGStyleProperty(i))));
        return out;
    }();
    return names[size_t(Index)];
}

} // namespace

static_assert(int(TSVGStyleProperty::ipWritingMode) < 64, "one bit per property");

qsizetype TSVGStyle::IndexOf(const QString &Name, TSVGStyleProperty Property) const
{
    if (Property != TSVGStyleProperty::ipNone && !(FMask & (quint64(1) << unsigned(Property))))
        return -1;
    if (FIndex)
        return FIndex->value(Name, -1);
    for (size_t i = 0; i < FValues.size(); ++i)
        if (FValues[i].Name == Name)
            return qsizetype(i);
    return -1;
}

void TSVGStyle::Put(const QString &Name, TSVGStyleProperty Property, const QString &Value)
{
    if (const qsizetype i = IndexOf(Name, Property); i >= 0) {
        FValues[size_t(i)].Value = Value;
    } else {
        FValues.push_back({Property != TSVGStyleProperty::ipNone ? PropertyName(Property) : Name, Value});
        if (Property != TSVGStyleProperty::ipNone)
            FMask |= quint64(1) << unsigned(Property);
        if (FIndex) {
            FIndex->insert(FValues.back().Name, qsizetype(FValues.size() - 1));
        } else if (FValues.size() > IndexedFrom) {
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
    FMask = 0;
    FIndex.reset();
}

TSVGStyleProperties TSVGStyle::AddStyle(const QString &aStyles)
{
    TSVGStyleProperties result;
    const QString text = RemoveCSSComments(aStyles.trimmed());
    if (text.trimmed().isEmpty())
        return result;
    BeginUpdate();
    for (const QString &item : text.split(u';')) {
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = item.left(colon).trimmed();
        if (name.isEmpty())
            continue;
        const TSVGStyleProperty p = SVGStylePropertyOfName(name);
        result.Include(p);
        Put(name, p, item.mid(colon + 1).trimmed());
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
    }
    EndUpdate();
    return result;
}

void TSVGStyle::SetStyle(const QString &aStyles)
{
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
        FSelector.reset();
        FSourceIndex = style->FSourceIndex;
        BeginUpdate();
        FValues = style->FValues;
        FMask = style->FMask;
        FIndex = style->FIndex ? std::make_unique<QHash<QString, qsizetype>>(*style->FIndex) : nullptr;
        EndUpdate();
        return;
    }
    if (const auto *strings = qobject_cast<const TStrings *>(Source)) {
        // One empty declaration per line; a name given twice raises, keeping the lines before.
        BeginUpdate();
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
