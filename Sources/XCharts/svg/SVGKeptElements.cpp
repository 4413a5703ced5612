#include "SVGKeptElements.h"

#include "SVGXml.h"
#include "XmlDocument.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The node's text, declaring the namespaces its names use that were declared around it, so that
// it reads on its own.
QString KeptXML(const TXMLNode *Node)
{
    std::vector<TXMLNamespace> around;
    for (const TXMLNode *n = Node->ParentNode(); n; n = n->ParentNode())
        for (const TXMLNamespace &ns : n->NamespaceDeclarations())
            if (std::none_of(around.begin(), around.end(), [&](const TXMLNamespace &o) { return o.Prefix == ns.Prefix; }))
                around.push_back(ns);
    const QString text = Node->XML();
    TXMLDocument kept;
    TXMLReadOptions options;
    options.ExtraNamespaces = around;
    try {
        kept.LoadFromText(text, options);
    } catch (const EXMLError &) {
        return text; // an entity of the document's own type declaration: kept as it stands
    }
    // Written on its own, the text declares what its names use.
    return kept.DocumentElement()->XML();
}

// The kept element's text grafted into Node: declarations, attributes and children.
void GraftKeptXML(TXMLNode *Node, const QString &XML)
{
    if (XML.isEmpty())
        return;
    TXMLDocument kept;
    kept.LoadFromText(XML);
    TXMLNode *root = kept.DocumentElement();
    if (!root)
        return;
    for (const TXMLNamespace &ns : root->NamespaceDeclarations())
        if (Node->FindNamespaceURI(ns.Prefix) != ns.NamespaceURI)
            Node->DeclareNamespace(ns.Prefix, ns.NamespaceURI);
    for (const TXMLAttribute &a : root->Attributes())
        Node->SetAttributeNS(a.Name(), a.NamespaceURI, a.Value);
    while (root->ChildCount() > 0)
        Node->AppendChild(root->TakeChild(root->Child(0)));
}

} // namespace

void TSVGMetadata::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGElement::LoadAttributesFromXML(Node);
    FXML = KeptXML(Node);
}

void TSVGMetadata::AssignProperties(const TSVGElement *Source)
{
    if (const auto *m = qobject_cast<const TSVGMetadata *>(Source))
        FXML = m->FXML;
    TSVGElement::AssignProperties(Source);
}

void TSVGPlaceholder::LoadAttributesFromXML(TXMLNode *Node)
{
    FPlaceholderTag = Node->LocalName();
    TSVGElement::LoadAttributesFromXML(Node);
    FXML = KeptXML(Node);
}

void TSVGPlaceholder::AssignProperties(const TSVGElement *Source)
{
    if (const auto *p = qobject_cast<const TSVGPlaceholder *>(Source)) {
        FXML = p->FXML;
        FPlaceholderTag = p->FPlaceholderTag;
    }
    TSVGElement::AssignProperties(Source);
}

void TSVGMetadata::SaveToXML(TXMLNode *Node)
{
    if (!BeginWriting(this, Node))
        return;
    GraftKeptXML(Node, FXML);
    if (!ID().isEmpty() && !ID().startsWith(u"ID#"))
        SetXMLAttribute(Node, QStringLiteral("id"), ID());
    EndWriting(this, Node);
}

void TSVGPlaceholder::SaveToXML(TXMLNode *Node)
{
    if (!BeginWriting(this, Node))
        return;
    GraftKeptXML(Node, FXML);
    if (!ID().isEmpty() && !ID().startsWith(u"ID#"))
        SetXMLAttribute(Node, QStringLiteral("id"), ID());
    EndWriting(this, Node);
}

void TSVGPlaceholder::SetXML(const QString &Value)
{
    FXML = Value;
    // The local name of the text's first tag.
    static const QRegularExpression tag(QStringLiteral("<\\s*(?:[\\w.-]+:)?([\\w.-]+)"));
    const QRegularExpressionMatch m = tag.match(Value);
    FPlaceholderTag = m.hasMatch() ? m.captured(1) : QString();
}
