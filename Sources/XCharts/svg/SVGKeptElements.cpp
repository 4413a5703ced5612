#include "SVGKeptElements.h"

#include "SVGXml.h"
#include "XmlDocument.h"

namespace {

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
    FXML = Node->XML();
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
    FXML = Node->XML();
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
