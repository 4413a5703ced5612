#include "SVGXml.h"

#include "Strings.h"

#include <QRegularExpression>

QString GetXMLAttribute(const TXMLNode *Node, const QString &Name) { return Node->Attribute(Name); }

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

QString GetXMLChildText(const TXMLNode *Node, const QString &Name, const QString &Default)
{
    const TXMLNode *child = Node->FindChildElement(Name);
    return child ? child->Text() : Default;
}

void GetXMLStringsAttribute(const TXMLNode *Node, const QString &Name, TStrings *Strings, const QString &Delimiters)
{
    Strings->BeginUpdate();
    Strings->Clear();
    if (Node->HasAttribute(Name)) {
        const QString text = Node->Attribute(Name).trimmed();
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
            flush();
        }
    }
    Strings->EndUpdate();
}

QStringList SplitAtCommasAndBlanks(const QString &Text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return Text.split(separators, Qt::SkipEmptyParts);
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
    if (Remove)
        return SetXMLAttribute(Node, Name, QString(), true, AllowDelete);
    QStringList items;
    for (const QString &item : Strings->ToStringList()) {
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
    if (Default == u"none" && Value.isEmpty())
        Value = QStringLiteral("none");
    if (Inherited) {
        if (inheritable) {
            // The parent's value reaches the element by itself.
            SetXMLAttribute(Node, name, QString(), true, true);
            return false;
        }
        Value = QStringLiteral("inherit");
    } else if (Compare && Value == Default && !inheritable) {
        return false;
    }
    if (!AsStyle)
        return SetXMLAttribute(Node, name, Value, false, Compare);
    const QString declaration = name + u':' + Value;
    const QString style = Node->Attribute(QStringLiteral("style"));
    Node->SetAttribute(QStringLiteral("style"),
                       Node->HasAttribute(QStringLiteral("style")) ? style + u"; "_qs + declaration : declaration);
    return true;
}

namespace {

// The first Text in Line from From on that stands outside double or single quotes; -1 when none.
qsizetype IndexOutsideQuotes(const QString &Line, QStringView Text, qsizetype From)
{
    QChar quote;
    for (qsizetype k = From; k < Line.size(); ++k) {
        const QChar c = Line[k];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (QStringView(Line).mid(k).startsWith(Text))
            return k;
    }
    return -1;
}

} // namespace

void SVGSplitLines(QStringList &Lines, int Limit)
{
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const QString line = Lines[i];
        if (line.size() <= Limit)
            continue;
        const qsizetype path = IndexOutsideQuotes(line, u"<path ", 0);
        if (path < 0)
            continue;
        // The "d" attribute: " d" outside quotes, then a blank or "=".
        qsizetype d = -1;
        for (qsizetype from = path + 5;;) {
            const qsizetype at = IndexOutsideQuotes(line, u" d", from);
            if (at < 0 || at + 2 >= line.size())
                break;
            if (line[at + 2] == u' ' || line[at + 2] == u'=') {
                d = at + 1;
                break;
            }
            from = at + 1;
        }
        if (d < 0)
            continue;
        qsizetype k = d + 1;
        while (k < line.size() && line[k] == u' ')
            ++k;
        if (k >= line.size() || line[k] != u'=')
            continue;
        ++k;
        while (k < line.size() && line[k] == u' ')
            ++k;
        if (k >= line.size() || line[k] != u'"')
            continue;
        const qsizetype open = k;
        const qsizetype close = line.indexOf(u'"', open + 1);
        if (close < 0)
            continue;

        QStringList pieces;
        qsizetype start = 0;
        if (d >= Limit) {
            pieces.append(line.left(d));
            start = d;
        }
        qsizetype count = open + 1 - start;
        for (qsizetype j = open + 1; j < close; ++j) {
            if (count >= Limit) {
                qsizetype sep = j;
                while (sep < close && line[sep] != u' ' && line[sep] != u',')
                    ++sep;
                if (sep >= close)
                    break;
                if (sep > start) {
                    pieces.append(line.mid(start, sep - start));
                    start = sep;
                    count = 0;
                }
                j = sep;
            }
            ++count;
        }
        if (pieces.isEmpty())
            continue;
        pieces.append(line.mid(start));
        if (pieces.join(QString()) != line)
            throw ESVGException(QStringLiteral("SVGSplitLines Failed"));
        Lines.removeAt(i);
        for (qsizetype p = 0; p < pieces.size(); ++p)
            Lines.insert(i + p, pieces[p]);
        i += pieces.size() - 1;
    }
}
