#pragma once
// TCXSVGPanel: shows an SVG document as a tree of live controls, one per element (layouts for
// containers, path controls for shapes, text and image controls; SVGElementControls.h), found
// again by SVG id (FindControl).
//
// The root is the document of SVGDocument, or its graphic element SVGRootID. The controls are
// made again from scratch after every change of the document, of SVGDocument, SVGRootID,
// WrapMode or ScaleOriginal, after a resize while there is a root, and in Loaded; never while the
// panel is read or destroyed. Making them first frees every direct child that has an SVGID
// property (what the program added itself stays), then, when the panel has an area and a root
// with content, lays the root into (0, 0) and the size CalcWrapSize gives for WrapMode and
// ScaleOriginal (so iwFit keeps the top left at the origin). OnGenerateControl sees every
// element with the control made for it.
//
// The panel is a viewer of its document component and drops it when the component goes first.
// It clips its children. UI thread only.
#include "Layout.h"
#include "SVGDocumentComponent.h"
#include "SVGElement.h"
#include "GuardedPtr.h"
#include <functional>

class TSVGGraphicElement;

Q_MOC_INCLUDE("SVGDocumentComponent.h")

class TCXSVGPanel : public TLayout, public ISVGViewer
{
    Q_OBJECT
    Q_INTERFACES(ISVGViewer)
    Q_PROPERTY(TCXFmxSVGDocument *SVGDocument READ SVGDocument WRITE SetSVGDocument)
    Q_PROPERTY(QString SVGRootID READ SVGRootID WRITE SetSVGRootID)
    Q_PROPERTY(float ScaleOriginal READ ScaleOriginal WRITE SetScaleOriginal)
    Q_PROPERTY(SVGTypes::TSVGImageWrapMode WrapMode READ WrapMode WRITE SetWrapMode)

public:
    // The panel, the element and the control made for it.
    using TSVGSenderControlElementEvent =
        std::function<void(QObject *Sender, TSVGElement *Element, TControl *Control)>;

    Q_INVOKABLE explicit TCXSVGPanel(TComponent *AOwner = nullptr);
    ~TCXSVGPanel() override;

    TCXFmxSVGDocument *SVGDocument() const { return FSVGDocument; }
    // Registers the panel as a viewer of Value (leaving the previous component).
    void SetSVGDocument(TCXFmxSVGDocument *Value);
    const QString &SVGRootID() const { return FSVGRootID; }
    void SetSVGRootID(const QString &Value);
    // 0.01 to 100.
    float ScaleOriginal() const { return FScaleOriginal; }
    void SetScaleOriginal(float Value);
    TSVGImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TSVGImageWrapMode Value);

    // The element generated from: the document, or its graphic element SVGRootID; none without
    // a component or for an id that names no graphic element.
    TSVGGraphicElement *SVGRoot() const { return FSVGRoot; }

    TSVGSenderControlElementEvent OnGenerateControl;

    // Leaves the document component; the controls made stay.
    void ClearSVGDocument();
    void GenerateControls();
    // The first control, depth first in child order, whose SVGID is SVGID; children that are not
    // controls are passed over. Nothing when none matches.
    TControl *FindControl(const QString &SVGID) const;

    void Loaded() override;

    // ISVGViewer
    TComponent *GetComponent() override { return this; }
    void SVGChanged(QObject *Sender) override;

protected:
    virtual void DoGenerateControl(TSVGElement *Element, TControl *Control);
    virtual TSVGGraphicElement *FindSVGRoot();
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Resize() override;

private:
    QString FSVGRootID;
    TGuardedPtr<TCXFmxSVGDocument> FSVGDocument;
    TSVGGraphicElement *FSVGRoot = nullptr;
    float FScaleOriginal = 1;
    TSVGImageWrapMode FWrapMode = TSVGImageWrapMode::iwFit;
};
