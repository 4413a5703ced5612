#include "SVGKeptElements.h"

#include "SVGXml.h"
#include "XmlDocument.h"

#include <algorithm>

namespace {

// The kept element's text grafted into Node: declarations, attributes and children.
// The declarations in force around Node, the innermost for each prefix.
std::vector<TXMLNamespace> NamespacesAround(const TXMLNode *Node)
{
    std::vector<TXMLNamespace> out;
    for (const TXMLNode *n = Node->ParentNode(); n; n = n->ParentNode())
        for (const TXMLNamespace &ns : n->NamespaceDeclarations())
            if (std::none_of(out.begin(), out.end(), [&](const TXMLNamespace &o) { return o.Prefix == ns.Prefix; }))
                out.push_back(ns);
    return out;
}

void GraftKeptXML(TXMLNode *Node, const QString &XML, const std::vector<TXMLNamespace> &Namespaces)
{
    if (XML.isEmpty())
        return;
    TXMLDocument kept;
    TXMLReadOptions options;
    options.ExtraNamespaces = Namespaces;
    kept.LoadFromText(XML, options);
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
    FXML = Node->XML();
    FNamespaces = NamespacesAround(Node);
}

void TSVGMetadata::AssignProperties(const TSVGElement *Source)
{
    if (const auto *m = qobject_cast<const TSVGMetadata *>(Source)) {
        FXML = m->FXML;
        FNamespaces = m->FNamespaces;
    }
    TSVGElement::AssignProperties(Source);
}

void TSVGPlaceholder::LoadAttributesFromXML(TXMLNode *Node)
{
    FPlaceholderTag = Node->LocalName();
    TSVGElement::LoadAttributesFromXML(Node);
    FXML = Node->XML();
    FNamespaces = NamespacesAround(Node);
}

void TSVGPlaceholder::AssignProperties(const TSVGElement *Source)
{
    if (const auto *p = qobject_cast<const TSVGPlaceholder *>(Source)) {
        FXML = p->FXML;
        FNamespaces = p->FNamespaces;
        FPlaceholderTag = p->FPlaceholderTag;
    }
    TSVGElement::AssignProperties(Source);
}

void TSVGMetadata::SaveToXML(TXMLNode *Node)
{
    if (!BeginWriting(this, Node))
        return;
    GraftKeptXML(Node, FXML, FNamespaces);
    if (!ID().isEmpty() && !ID().startsWith(u"ID#"))
        SetXMLAttribute(Node, QStringLiteral("id"), ID());
    EndWriting(this, Node);
}

void TSVGPlaceholder::SaveToXML(TXMLNode *Node)
{
    if (!BeginWriting(this, Node))
        return;
    GraftKeptXML(Node, FXML, FNamespaces);
    if (!ID().isEmpty() && !ID().startsWith(u"ID#"))
        SetXMLAttribute(Node, QStringLiteral("id"), ID());
    EndWriting(this, Node);
}
