#pragma once
// TXSvgImage: the scheme's SVG image. It shows the document of a TXSvgDocument (SvgDoc): the
// whole picture while Value is empty, or the element whose id Value holds. Links and scripts set
// Value; links read it.
//
// At run time, with CursorTracking on, a click on an element selects it: its id becomes Value
// (the element shown stays as it was), the value links run and OnSelectElement fires; a click
// beside every element fires OnSelectElement too and keeps the selection. SelectOptions decide
// how a selection is drawn (soUseSelectFill: the selected path, or the direct path children of a
// selected group, outlined with SelectStroke and filled with SelectFill, and a selected path's
// current colour turned red; soUseSelectBoundRect: a half-transparent frame around its bounds).
// The selection goes with its element (a reload, a cleared document) and when SvgDoc changes.
//
// The inherited SVG reference follows SvgDoc and is not stored. UI thread only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "SVGGraphicElement.h"
#include "SVGImageControl.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <memory>

class TBrush;
class TStrokeBrush;
class TSVGPath;
class TXSvgDocument;

Q_MOC_INCLUDE("XSvgDocument.h")

class TXSvgImage : public TCXSVGImage, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again with its own setter: the designer hides ScaleOriginal where it does nothing.
    Q_PROPERTY(SVGTypes::TSVGImageWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
    Q_PROPERTY(TXLangEvent OnSelectElement READ OnSelectElement WRITE SetOnSelectElement STORED false)
    Q_PROPERTY(TBrush *SelectFill READ SelectFill WRITE SetSelectFill)
    Q_PROPERTY(TStrokeBrush *SelectStroke READ SelectStroke WRITE SetSelectStroke)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TXSvgDocument *SvgDoc READ SvgDoc WRITE SetSvgDoc)

public:
    Q_INVOKABLE explicit TXSvgImage(TComponent *AOwner = nullptr);
    ~TXSvgImage() override;

    void SetWrapMode(TSVGImageWrapMode Value);
    TXLangEvent OnSelectElement() const { return FOnSelect.Get(); }
    void SetOnSelectElement(const TXLangEvent &Value) { FOnSelect.Set(Value); }
    TBrush *SelectFill() const { return FSelectFill; }
    void SetSelectFill(TBrush *Value);
    TStrokeBrush *SelectStroke() const { return FSelectStroke; }
    void SetSelectStroke(TStrokeBrush *Value);
    QVariant Value() const { return FValue; }
    // A different value shows the element of that id (the whole picture for an empty text).
    void SetValue(const QVariant &Value);
    TXSvgDocument *SvgDoc() const { return FSVGDocument; }
    // Makes this image a viewer of Value's document (nothing: of none).
    void SetSvgDoc(TXSvgDocument *Value);

    // As if the element of that id had been clicked; raises "Item not found" for an unknown id.
    Q_INVOKABLE void SelectElement(const QVariant &Name);
    // What a click reports (Element may be nullptr: beside every element).
    void ElementClicked(QObject *Sender, TSVGGraphicElement *Element);
    TSVGGraphicElement *SelectedElement() const { return FSelectedElement; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctBinding}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut}; }
    // Event commands, value links and property references.
    void IDSetPopUp(float PosX, float PosY) override;
    // The document object going in the designer empties SvgDoc.
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    // Hides the design icon.
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    void AfterPaint() override;

private:
    void PaintSelection(TCanvas *Canvas);
    void PaintDesign(TCanvas *Canvas);

    TXEventField FOnSelect;
    TGuardedPtr<TXSvgDocument> FSVGDocument;
    std::unique_ptr<TSVGPath> FSelectPath;
    TGuardedPtr<TSVGGraphicElement> FSelectedElement;
    // QObject children of the image.
    TBrush *FSelectFill;
    TStrokeBrush *FSelectStroke;
    QVariant FValue;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
