#pragma once
// TSVGCustomViewBox: the base of every element that sets up a new viewport (the document root,
// "symbol", and later markers, patterns and images). It holds children like a group and a view
// box that counts only when specified (the element had a "viewBox" attribute, or the box was
// set since). TSVGSymbol is the view-box element of "symbol".
#include "SVGGroup.h"

class TSVGCustomViewBox : public TSVGCustomGroup
{
    Q_OBJECT
public:
    explicit TSVGCustomViewBox(TSVGDocument *aOwner);

    bool ViewBoxSpecified() const { return FViewBoxSpecified; }
    TRectF ViewBoxRect() const { return FViewBox; }
    // Sets the box and marks it specified.
    void SetViewBox(const TRectF &Value);

    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    // The graphic element's attributes, then "viewBox" when the box is specified.
    void SaveAttributesToXML(TXMLNode *Node) override;
    // The binary form adds "ViewBox" (four numbers, while specified) and "ViewBoxSpecified".
    void DefineProperties(TFiler *Filer) override;

protected:
    // A viewport's overflow is hidden unless said otherwise.
    bool ShouldSaveStyleProperty(TSVGStyleProperty Property, const QString &Value) const override;

    TRectF FViewBox;
    bool FViewBoxSpecified = false;
};

class TSVGSymbol : public TSVGCustomViewBox
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGSymbol, etSymbol)
public:
    using TSVGCustomViewBox::TSVGCustomViewBox;
    TSVGElementTypes ChildSVGTypes() const override { return SVGContainerChildTypes(); }
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;
};
