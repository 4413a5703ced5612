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
