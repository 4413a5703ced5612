/*
 * Shows the SVG root it resolves as child controls and rebuilds them when something they depend on
 * changes. The setters store their value and end in SVGChanged, which resolves FSVGRoot again and
 * calls GenerateControls unless the panel is loading or being destroyed; Loaded catches up on what
 * was held back while reading. FSVGRoot is a plain pointer into the document, so it is looked up
 * afresh before each generation instead of being kept across changes.
 */
#include "SVGPanel.h"

#include "SVGDocument.h"
#include "SVGUtils.h"

namespace {

// A control the element road made: it has the published property SVGID.
bool IsGeneratedControl(const QObject *Object)
{
    return Object->metaObject()->indexOfProperty("SVGID") >= 0;
}

// A control is tested before its own children, and controls that the program added are searched
// too, since generated ones may sit inside them.
TControl *FindControlIn(const TFmxObject *Parent, const QString &SVGID)
{
    for (TFmxObject *child : Parent->ChildList()) {
        auto *control = qobject_cast<TControl *>(child);
        if (!control)
            continue;
        if (IsGeneratedControl(control) && control->property("SVGID").toString() == SVGID)
            return control;
        if (TControl *found = FindControlIn(control, SVGID))
            return found;
    }
    return nullptr;
}

} // namespace

TCXSVGPanel::TCXSVGPanel(TComponent *AOwner) : TLayout(AOwner)
{
    SetClipChildren(true);
    SetSize(100, 100);
}

TCXSVGPanel::~TCXSVGPanel()
{
    // The destroying state must be set first: SetSVGDocument ends in SVGChanged, which would
    // otherwise start a generation in a dying panel.
    Destroying();
    SetSVGDocument(nullptr);
}

void TCXSVGPanel::SetSVGDocument(TCXFmxSVGDocument *Value)
{
    // The old component's viewer list is reached through FSVGDocument, so the panel leaves it
    // before the pointer is replaced. A component already being destroyed is not touched.
    if (Value != FSVGDocument) {
        if (FSVGDocument && !FSVGDocument->IsDestroying())
            FSVGDocument->Viewers().Remove(this);
        FSVGDocument = Value;
        FSVGRoot = FindSVGRoot();
        if (FSVGDocument)
            FSVGDocument->Viewers().Add(this);
    }
    SVGChanged(this);
}

void TCXSVGPanel::SetSVGRootID(const QString &Value)
{
    if (Value == FSVGRootID)
        return;
    FSVGRootID = Value;
    SVGChanged(this);
}

void TCXSVGPanel::SetScaleOriginal(float Value)
{
    if (Value == FScaleOriginal)
        return;
    // The stored scale is clamped: 0 becomes 0.01 and 250 becomes 100.
    FScaleOriginal = Value <= 0 ? 0.01f : Value >= 100 ? 100.0f : Value;
    SVGChanged(this);
}

void TCXSVGPanel::SetWrapMode(TSVGImageWrapMode Value)
{
    if (Value == FWrapMode)
        return;
    FWrapMode = Value;
    SVGChanged(this);
}

void TCXSVGPanel::ClearSVGDocument()
{
    if (!FSVGDocument)
        return;
    FSVGDocument->Viewers().Remove(this);
    FSVGDocument = nullptr;
    FSVGRoot = FindSVGRoot();
}

TSVGGraphicElement *TCXSVGPanel::FindSVGRoot() { return FindSVGViewerRoot(FSVGDocument, FSVGRootID); }

void TCXSVGPanel::SVGChanged(QObject *Sender)
{
    Q_UNUSED(Sender);
    FSVGRoot = FindSVGRoot();
    if (!IsLoading() && !IsDestroying())
        GenerateControls();
}

void TCXSVGPanel::GenerateControls()
{
    // What the road made before goes, the last child first; what the program added stays.
    for (int i = ChildrenCount() - 1; i >= 0; --i)
        if (TFmxObject *child = Children(i); IsGeneratedControl(child))
            delete child;
    FSVGRoot = FindSVGRoot();
    auto *doc = qobject_cast<TSVGDocument *>(FSVGRoot);
    if (doc && doc->Count() == 0)
        return;
    // The negated comparison also stops on a NaN area. By now the old controls are gone, so a
    // panel without area ends up without generated ones.
    if (!(Width() * Height() > 0) || !FSVGRoot)
        return;
    // The identity matrix gives the root's natural size, from which the wrapped size is worked
    // out.
    const TRectF content = FSVGRoot->GetBoundsRect(TMatrix());
    const TSizeF size = CalcWrapSize(float(Width()), float(Height()), float(content.width()), float(content.height()),
                                     FWrapMode, FScaleOriginal);
    const TRectF r(0, 0, size.width(), size.height());
    TMatrix m = FSVGRoot->FitToRect(r);
    if (doc)
        m = doc->GetViewMatrix(m, r);
    TSVGControlElementEvent callback;
    if (OnGenerateControl)
        callback = [this](TSVGElement *Element, TControl *Control) { DoGenerateControl(Element, Control); };
    FSVGRoot->GenerateControls(this, m, r, callback);
}

void TCXSVGPanel::DoGenerateControl(TSVGElement *Element, TControl *Control)
{
    if (OnGenerateControl)
        OnGenerateControl(this, Element, Control);
}

TControl *TCXSVGPanel::FindControl(const QString &SVGID) const { return FindControlIn(this, SVGID); }

void TCXSVGPanel::Loaded()
{
    TLayout::Loaded();
    if (FSVGDocument)
        GenerateControls();
}

void TCXSVGPanel::Notification(TComponent *AComponent, TOperation Operation)
{
    TLayout::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FSVGDocument.data())
        SetSVGDocument(nullptr);
}

void TCXSVGPanel::Resize()
{
    TLayout::Resize();
    if (FSVGRoot)
        SVGChanged(this);
}
