#pragma once
// Elements kept as their XML text and written back unchanged: "metadata", "script" (never run)
// and the placeholder that stands for every element type the engine keeps without interpreting
// it (view, fonts and glyphs, animation, filters, foreignObject). Their child nodes live only in
// the text. A placeholder is accepted as a child by every element.
#include "SVGElement.h"

class TSVGMetadata : public TSVGElement
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGMetadata, etMetadata)
    Q_PROPERTY(QString XML READ XML WRITE SetXML)
public:
    using TSVGElement::TSVGElement;
    const QString &XML() const { return FXML; }
    void SetXML(const QString &Value) { FXML = Value; }
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveToXML(TXMLNode *Node) override;
    void AssignProperties(const TSVGElement *Source) override;

protected:
    QString FXML;
};

class TSVGScript : public TSVGMetadata
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGScript, etScript)
public:
    using TSVGMetadata::TSVGMetadata;
};

class TSVGPlaceholder : public TSVGElement
{
    Q_OBJECT
    Q_PROPERTY(QString XML READ XML WRITE SetXML)
public:
    using TSVGElement::TSVGElement;
    TSVGElement *NewInstance(TSVGDocument *aOwner) const override { return new TSVGPlaceholder(aOwner); }
    // The type of the tag read; the class itself stands for no type.
    TSVGElementType GetSVGType() const override { return SVGElementTypeOfName(FPlaceholderTag); }
    const QString &XML() const { return FXML; }
    // A text set from outside also names the tag the placeholder stands for.
    void SetXML(const QString &Value);
    const QString &PlaceholderTag() const { return FPlaceholderTag; }
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveToXML(TXMLNode *Node) override;
    void AssignProperties(const TSVGElement *Source) override;

private:
    QString FXML;
    QString FPlaceholderTag;
};
