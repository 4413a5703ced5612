#include "SVGStyle.h"

#include "Strings.h"
#include "XmlDocument.h"

TSVGStyle::TSVGStyle() { FStyleValues.OnChange = [this](auto *) { Change(); }; }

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

// The properties' names as strings, made once.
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

quint64 TSVGStyle::PropertyMask() const
{
    if (!FMaskValid) {
        FMask = 0;
        for (const auto &item : FStyleValues.Buckets())
            if (item.HashCode != -1)
                FMask |= quint64(1) << unsigned(SVGStylePropertyOfName(item.Key));
        FMaskValid = true;
    }
    return FMask;
}

QString TSVGStyle::GetStyleProp(TSVGStyleProperty Index) const
{
    QString value;
    if (Index != TSVGStyleProperty::ipNone && (PropertyMask() & (quint64(1) << unsigned(Index))))
        FStyleValues.TryGetValue(PropertyName(Index), value);
    return value;
}

void TSVGStyle::SetStyleProp(TSVGStyleProperty Index, const QString &Value)
{
    FStyleValues.AddOrSetValue(PropertyName(Index), Value);
    AddToMask(Index);
}

void TSVGStyle::AddToMask(TSVGStyleProperty Property)
{
    if (Property != TSVGStyleProperty::ipNone)
        FMask |= quint64(1) << unsigned(Property);
}

void TSVGStyle::ClearValues()
{
    FStyleValues.Clear();
    FMask = 0;
    FMaskValid = true;
}

TSVGStyleProperties TSVGStyle::AddStyle(const QString &aStyles)
{
    TSVGStyleProperties result;
    const QString text = RemoveCSSComments(aStyles.trimmed());
    if (text.trimmed().isEmpty())
        return result;
    FStyleValues.BeginUpdate();
    for (const QString &item : text.split(u';')) {
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = item.left(colon).trimmed();
        if (name.isEmpty())
            continue;
        const TSVGStyleProperty p = SVGStylePropertyOfName(name);
        result.Include(p);
        FStyleValues.AddOrSetValue(name, item.mid(colon + 1).trimmed());
        AddToMask(p);
    }
    FStyleValues.EndUpdate();
    return result;
}

TSVGStyleProperties TSVGStyle::AddStyle(const TXMLNode *Node)
{
    TSVGStyleProperties result;
    FStyleValues.BeginUpdate();
    for (const TXMLAttribute &a : Node->Attributes()) {
        if (IsIgnoredAttribute(a.LocalName))
            continue;
        const TSVGStyleProperty p = SVGStylePropertyOfName(a.LocalName);
        result.Include(p);
        FStyleValues.AddOrSetValue(a.LocalName, a.Value);
        AddToMask(p);
    }
    FStyleValues.EndUpdate();
    return result;
}

void TSVGStyle::SetStyle(const QString &aStyles)
{
    FStyleValues.BeginUpdate();
    ClearValues();
    AddStyle(aStyles);
    FStyleValues.EndUpdate();
}

void TSVGStyle::LoadFromXML(const TXMLNode *Node)
{
    FStyleValues.BeginUpdate();
    ClearValues();
    AddStyle(Node);
    FStyleValues.EndUpdate();
}

QString TSVGStyle::StylesToString() const
{
    QString out;
    for (const auto &pair : FStyleValues.ToArray())
        out += pair.first + u'=' + pair.second + u"\r\n"_qs;
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

QString TSVGStyle::ToString() const { return FName + u" { "_qs + StylesToString() + u" }"_qs; }

void TSVGStyle::Assign(const TPersistent *Source)
{
    FMaskValid = false;
    if (const auto *style = qobject_cast<const TSVGStyle *>(Source)) {
        FName = style->FName;
        FSelector.reset();
        FSourceIndex = style->FSourceIndex;
        FStyleValues.BeginUpdate();
        FStyleValues.Clear();
        for (const auto &pair : style->FStyleValues.ToArray())
            FStyleValues.AddOrSetValue(pair.first, pair.second);
        FMask = style->PropertyMask();
        FMaskValid = true;
        FStyleValues.EndUpdate();
        return;
    }
    if (const auto *strings = qobject_cast<const TStrings *>(Source)) {
        FStyleValues.Assign(strings);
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
