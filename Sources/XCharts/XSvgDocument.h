#pragma once
// TXSvgDocument: the scheme's holder of one SVG document. Its SVG text is Data, stored in the
// project; SVG images (TXSvgImage) point at it and show the whole picture or single elements. At
// run time it hides itself, and the logic language and event commands change the document through
// ElementBColor, ElementRotate and ElementVisible (elements by their SVG id); every image showing
// it repaints.
//
// Data is never lost: the text is kept before it is parsed. A text that does not parse while the
// object is being loaded leaves the document empty and the text in Data (saved back unchanged),
// and posts "<Name>:<message>" on the log channel; outside loading the parse error reaches the
// writer of Data.
//
// The element operations raise "Item not found" for an unknown id and "Invalid class typecast"
// for an element that is not drawn; their update bracket is closed on every way out, so the
// document reports one change either way. UI thread only (the logic language calls through the
// dispatcher).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "SVGTypes.h"
#include "XFixedBase.h"
#include <memory>

class TCXFmxSVGDocument;
class TSVGGraphicElement;

class TXSvgDocument : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Data READ Data WRITE SetData)
    Q_PROPERTY(TSVGOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(int DPI READ DPI WRITE SetDPI)
    // A button in the property grid that opens the SVG loader; never stored.
    Q_PROPERTY(bool LoadSvg READ LoadSvg WRITE SetLoadSvg STORED false)

public:
    Q_INVOKABLE explicit TXSvgDocument(TComponent *AOwner = nullptr);
    ~TXSvgDocument() override;

    bool Value() const { return FValue; }
    void SetValue(bool Value) { FValue = Value; }
    QString Data() const { return FData; }
    void SetData(const QString &Value);
    TSVGOptions Options() const { return FOptions; }
    void SetOptions(const TSVGOptions &Value);
    int DPI() const { return FDPI; }
    void SetDPI(int Value);
    bool LoadSvg() const { return false; }
    void SetLoadSvg(bool) {}

    // The fill colour (ARGB, the low 32 bits of Value) of the element with id Name.
    Q_INVOKABLE void ElementBColor(const QVariant &Name, const QVariant &Value);
    // The element's transform becomes a rotation by Angle degrees about (CenterX, CenterY).
    Q_INVOKABLE void ElementRotate(const QVariant &Name, const QVariant &CenterX, const QVariant &CenterY,
                                   const QVariant &Angle);
    Q_INVOKABLE void ElementVisible(const QVariant &Name, const QVariant &Value);
    // Opaque green fill, with no update bracket.
    void test(const QVariant &Name, const QVariant &Value);

    TCXFmxSVGDocument *GetDocument() const { return FSVGDocument.get(); }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctBinding}; }
    TPelmarkTypes IDGetDesignType() override;
    // "...LoadSvg": the designer's SVG loader on Data and the object's options; OK makes its text
    // Data (a text that does not parse is kept and its error posted) and changes the project.
    // False in the runner, without the designer's services, and for other properties.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDSetPopUp(float PosX, float PosY) override;
    // The object hides itself; its document stays in use.
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { Q_UNUSED(value); }
    QVariant IRGetLinkToValue() override { return {}; }

protected:
    void AfterPaint() override;

private:
    TSVGGraphicElement *Element(const QVariant &Name) const;

    QString FData;
    int FDPI = 96;
    bool FValue = false;
    TSVGOptions FOptions;
    std::unique_ptr<TCXFmxSVGDocument> FSVGDocument;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
