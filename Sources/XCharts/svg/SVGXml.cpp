/*
 * Moves values between XML nodes and the types the SVG elements use. The typed readers check that
 * the attribute is there and hand its text to a parser; what a missing attribute yields differs
 * from one to the next. The writers share a convention: Remove means the value should not be
 * present, AllowDelete decides whether an existing one is deleted, and the result is true only
 * when something was written.
 */
#include "SVGXml.h"

#include "SVGNumbers.h"
#include "Strings.h"

#include <QRegularExpression>

QString GetXMLAttribute(const TXMLNode *Node, const QString &Name) { return Node->Attribute(Name); }

// Looks the attribute up by the namespace bound to Prefix, then by its literal prefixed name. A
// found value is trimmed and reduced to a bare id where it names one: "url(#grad)" has 10
// characters, so 4 are taken from position 5, giving "grad". Default is returned as it is.
QString GetXMLAttributeNS(const TXMLNode *Node, const QString &Name, const QString &Default, const QString &Prefix)
{
    const QString uri = Prefix.isEmpty() ? QString() : Node->FindNamespaceURI(Prefix);
    QString text;
    if (Node->HasAttributeNS(Name, uri))
        text = Node->AttributeNS(Name, uri).trimmed();
    else if (!Prefix.isEmpty() && Node->HasAttribute(Prefix + u':' + Name)) // declared by the reader only
        text = Node->Attribute(Prefix + u':' + Name).trimmed();
    else
        return Default;
    // "url(#id)" and "#id" name an element of the same document; anything else stays whole.
    if (text.startsWith(u"url(#"_qs, Qt::CaseInsensitive) && text.endsWith(u')'))
        return text.mid(5, text.size() - 6).trimmed();
    if (text.startsWith(u'#'))
        return text.mid(1);
    return text;
}

QString GetXMLLinkReference(const TXMLNode *Node)
{
    // The xlink form is read first only to serve as the default, so a plain "href" wins when both
    // are present, even if it is empty.
    const QString xlink = GetXMLAttributeNS(Node, QStringLiteral("href"), QString(), QStringLiteral("xlink"));
    return GetXMLAttributeNS(Node, QStringLiteral("href"), xlink, QString());
}

QString GetXMLChildText(const TXMLNode *Node, const QString &Name, const QString &Default)
{
    // Default stands in for a missing child only; a child that is there but empty gives its own
    // text.
    const TXMLNode *child = Node->FindChildElement(Name);
    return child ? child->Text() : Default;
}

void GetXMLStringsAttribute(const TXMLNode *Node, const QString &Name, TStrings *Strings, const QString &Delimiters)
{
    Strings->BeginUpdate();
    Strings->Clear();
    if (Node->HasAttribute(Name)) {
        const QString text = Node->Attribute(Name).trimmed();
        // An attribute that is present but blank gives one empty string, while a missing one gives
        // an empty list. Empty pieces between delimiters are dropped: "a, ,b" split at commas
        // gives "a" and "b".
        if (text.isEmpty()) {
            Strings->Add(QString());
        } else {
            QString part;
            const auto flush = [&] {
                const QString t = part.trimmed();
                if (!t.isEmpty())
                    Strings->Add(t);
                part.clear();
            };
            for (const QChar c : text) {
                if (Delimiters.contains(c))
                    flush();
                else
                    part += c;
            }
            // The last piece has no delimiter after it and would be lost without this.
            flush();
        }
    }
    Strings->EndUpdate();
}

std::vector<float> GetXMLFloatListAttribute(const TXMLNode *Node, const QString &Name, const std::vector<float> &Defaults)
{
    // Defaults serves the parser only; a missing attribute gives an empty list, not Defaults.
    return Node->HasAttribute(Name) ? ParseFloatList(Node->Attribute(Name), Defaults) : std::vector<float>();
}

TSVGLength *GetXMLLengthAttribute(const TXMLNode *Node, const QString &Name, TSVGLength *Length, float Min, float Max)
{
    return Node->HasAttribute(Name) ? ParseRangedLength(Node->Attribute(Name), Length, Min, Max) : Length;
}

TSVGLength *GetXMLRangedLengthAttribute(const TXMLNode *Node, const QString &Name, TSVGLength *Length, bool &Inherited,
                                        float Min, float Max)
{
    // When the attribute is missing, Length and Inherited both keep what they held, so the caller
    // must set Inherited beforehand.
    return Node->HasAttribute(Name) ? ParseRangedLengthInherit(Node->Attribute(Name), Length, Inherited, Min, Max)
                                    : Length;
}

void GetXMLLengthListAttribute(const TXMLNode *Node, const QString &Name, TSVGLengths &Lengths,
                               const TSVGLengthCreateEvent &Factory, float Min, float Max)
{
    // Unlike a single length, a list is emptied when its attribute is missing.
    if (Node->HasAttribute(Name))
        ParseLengthList(Node->Attribute(Name), Lengths, Factory, Min, Max);
    else
        Lengths.Clear();
}

TCanvasPoints GetXMLPointsAttribute(const TXMLNode *Node, const QString &Name)
{
    return Node->HasAttribute(Name) ? ParsePointList(Node->Attribute(Name)) : TCanvasPoints();
}

QStringList SplitAtCommasAndBlanks(const QString &Text)
{
    // Read for every element (its class list): no pattern machine for a text mostly empty.
    QStringList parts;
    // A start of -1 means no part is open. The loop runs one step past the last character so that
    // the end closes the last part, and the size test comes first to keep Text[i] in range. "a, b"
    // opens at 0, closes at 1, opens at 3 and closes at 4.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= Text.size(); ++i) {
        const bool separator = i == Text.size() || Text[i] == u',' || Text[i].isSpace();
        if (separator && start >= 0) {
            parts.append(Text.mid(start, i - start));
            start = -1;
        } else if (!separator && start < 0) {
            start = i;
        }
    }
    return parts;
}

// ---- writing ----

bool SetXMLAttribute(TXMLNode *Node, const QString &Name, const QString &Value, bool Remove, bool AllowDelete)
{
    if (Remove) {
        if (const int i = Node->AttributeIndex(Name); AllowDelete && i >= 0)
            Node->DeleteAttribute(i);
        return false;
    }
    Node->SetAttribute(Name, Value);
    return true;
}

bool SetXMLStringsAttribute(TXMLNode *Node, const QString &Name, const TStrings *Strings, bool Remove, bool AllowDelete,
                            QChar Delimiter)
{
    // Strings is not touched when Remove is set, so it may be null then.
    return SetXMLStringsAttribute(Node, Name, Remove ? QStringList() : Strings->ToStringList(), Remove, AllowDelete,
                                  Delimiter);
}

bool SetXMLStringsAttribute(TXMLNode *Node, const QString &Name, const QStringList &Strings, bool Remove,
                            bool AllowDelete, QChar Delimiter)
{
    if (Remove)
        return SetXMLAttribute(Node, Name, QString(), true, AllowDelete);
    QStringList items;
    for (const QString &item : Strings) {
        // Items holding a blank, the delimiter or a quote are wrapped in quotes with inner quotes
        // doubled: a "b" becomes "a ""b""".
        if (item.contains(u' ') || item.contains(Delimiter) || item.contains(u'"'))
            items.append(u'"' + QString(item).replace(u'"', u"\"\""_qs) + u'"');
        else
            items.append(item);
    }
    Node->SetAttribute(Name, items.join(Delimiter));
    return true;
}

bool SetXMLChildText(TXMLNode *Node, const QString &Name, const QString &Text, bool Remove, bool AllowDelete)
{
    TXMLNode *child = Node->FindChildElement(Name);
    if (Remove) {
        if (child && AllowDelete)
            Node->RemoveChild(child);
        return false;
    }
    // An existing child is reused, so saving again replaces its text and adds no second child.
    if (!child)
        child = Node->AddChild(Name, SVGNamespaceURI);
    child->SetText(Text);
    return true;
}

bool WriteStyleProperty(TXMLNode *Node, TSVGStyleProperty Property, QString Value, const QString &Default, bool AsStyle,
                        bool Inherited, bool Compare)
{
    const QString name(SVGStylePropertyName(Property));
    const bool inheritable = IsInheritableSVGStyleProperty(Property);
    // Done before the comparison below, so that an empty value counts as equal to a default of
    // "none".
    if (Default == u"none" && Value.isEmpty())
        Value = QStringLiteral("none");
    if (Inherited) {
        if (inheritable) {
            // The parent's value reaches the element by itself.
            SetXMLAttribute(Node, name, QString(), true, true);
            return false;
        }
        // A property that does not inherit by itself needs the keyword to take the parent's value.
        Value = QStringLiteral("inherit");
    } else if (Compare && Value == Default && !inheritable) {
        // Only non-inheritable properties may be dropped at their default. An inheritable one is
        // still written, because the parent may carry another value: a black fill under a red
        // parent would turn red.
        return false;
    }
    if (!AsStyle)
        return SetXMLAttribute(Node, name, Value, false, Compare);
    const QString declaration = name + u':' + Value;
    const QString style = Node->Attribute(QStringLiteral("style"));
    // Added behind the existing declarations without looking for the same name; in CSS the later
    // of two equal declarations wins.
    Node->SetAttribute(QStringLiteral("style"),
                       Node->HasAttribute(QStringLiteral("style")) ? style + u"; "_qs + declaration : declaration);
    return true;
}
