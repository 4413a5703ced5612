#include "SVGKeptElements.h"

#include "XmlDocument.h"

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
