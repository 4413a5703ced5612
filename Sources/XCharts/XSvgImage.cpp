/*
 * Shows an SVG document, or one element of it, and lets a click or a call to SelectElement choose
 * an element. The document comes in through SetSvgDoc, and Value holds the id of the element to
 * show. Clicks from the base class and SelectElement both end in ElementClicked, which records the
 * selection, puts its id into the value, runs the links and fires the select event. Painting then
 * draws over the picture: design marks in the designer, otherwise the highlight of the selected
 * element, placed by the same fitting rectangle and transforms as the picture.
 */
#include "XSvgImage.h"

#include "Brush.h"
#include "CXPathData.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "Image.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "SVGDocument.h"
#include "SVGPaint.h"
#include "SVGPaintElement.h"
#include "SVGPath.h"
#include "Strings.h"
#include "Variants.h"
#include "XSvgDocument.h"

#include <optional>

namespace {

// Outer with the transforms of Element and its parents up to Top; none when Element does not lie
// inside Top.
std::optional<TMatrix> MatrixBelow(const TSVGGraphicElement *Element, const TSVGGraphicElement *Top,
                                   const TMatrix &Outer)
{
    // Running out of parents means Top was never met; that empty result passes back through every
    // level of the recursion.
    if (!Element)
        return std::nullopt;
    std::optional<TMatrix> m = Element == Top ? Outer : MatrixBelow(Element->GetGraphicParent(), Top, Outer);
    // Matrices multiply on the way back from Top, innermost leftmost: for an element in a group
    // inside Top the result is element * group * Top * Outer. Top's own transform is included, and
    // elements that are not rendered add none.
    if (m && Element->IsRendered())
        *m = Element->Matrix() * *m;
    return m;
}

} // namespace

// The selection colours are ARGB: alpha 0x64 is 100 of 255, about 39 percent, so the picture shows
// through the highlight.
TXSvgImage::TXSvgImage(TComponent *AOwner)
    : TCXSVGImage(AOwner), FSelectPath(std::make_unique<TSVGPath>(nullptr)),
      FSelectFill(new TBrush(TBrushKind::Solid, 0x64FFFFFF, this)),
      FSelectStroke(new TStrokeBrush(TBrushKind::Solid, 0x64808080, this)),
      FValue(QString()), FDsignImplObject(std::make_unique<TDesignImplClass>(this))
{
    SetHitTest(true);
    SetEnabled(true);
    FSelectStroke->SetDash(TStrokeDash::Dot);
    FSelectStroke->SetThickness(1);
    OnClickElement = [this](QObject *Sender, TSVGGraphicElement *Element) { ElementClicked(Sender, Element); };
    if (IsDesignerProgram()) {
        TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
        for (const char *name : {"Value", "RotationAngle", "Position", "Size"})
            quick->Add(QString::fromLatin1(name));
        FDsignImplObject->IDGetInvisiblePePropertyes()->Add(QStringLiteral("ScaleOriginal"));
        FDsignImplObject->DeferIcon(this);
    }
}

TXSvgImage::~TXSvgImage()
{
    // The handler captures this, so it goes before the document is released and no click can reach
    // a half-destroyed object.
    OnClickElement = nullptr;
    SetSVG(nullptr);
}

void TXSvgImage::SetWrapMode(TSVGImageWrapMode Value)
{
    TCXSVGImage::SetWrapMode(Value);
    if (!IsDesignerProgram())
        return;
    // ScaleOriginal is listed in the property grid only for wrap modes other than fit and stretch.
    if (Value == TSVGImageWrapMode::iwFit || Value == TSVGImageWrapMode::iwStretch)
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ScaleOriginal"));
    else
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("ScaleOriginal"));
}

void TXSvgImage::SetSelectFill(TBrush *Value) { FSelectFill->Assign(Value); }

void TXSvgImage::SetSelectStroke(TStrokeBrush *Value) { FSelectStroke->Assign(Value); }

void TXSvgImage::SetValue(const QVariant &Value)
{
    bool same = false;
    try {
        same = VarSameValue(FValue, Value);
    } catch (const std::exception &) {
        // Values that do not compare (a text and a number) are different values.
    }
    // The type must match too: a number 1 replacing a text "1" counts as a change even if the two
    // compare equal.
    if (same && FValue.typeId() == Value.typeId())
        return;
    FValue = Value;
    SetSVGRootID(VarToStr(Value));
    Repaint();
}

void TXSvgImage::SetSvgDoc(TXSvgDocument *Value)
{
    // The selection points into the old document, so it is dropped before the reference changes.
    // Writing the same document again keeps it.
    if (Value != FSVGDocument)
        FSelectedElement = nullptr;
    FSVGDocument = Value;
    SetSVG(Value ? Value->GetDocument() : nullptr);
}

// Takes the same path as a click, so it has no effect while designing or with CursorTracking off.
// Without a document it returns silently; an element that is not graphic raises.
void TXSvgImage::SelectElement(const QVariant &Name)
{
    if (!FSVGDocument)
        return;
    TSVGElement *found = FSVGDocument->GetDocument()->SVG()->AllItems().GetItem(VarToStr(Name));
    auto *element = qobject_cast<TSVGGraphicElement *>(found);
    if (!element)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    ElementClicked(nullptr, element);
}

void TXSvgImage::ElementClicked(QObject *Sender, TSVGGraphicElement *Element)
{
    Q_UNUSED(Sender);
    if (IsDesigning()) {
        FSelectedElement = nullptr;
        return;
    }
    if (!CursorTracking())
        return;
    // A null Element leaves the selection and value as they were, but the select event below still
    // fires.
    if (Element) {
        FSelectedElement = Element;
        Repaint();
        // The id becomes the value without changing what is shown.
        FValue = Element->ID();
        // Runs after FValue is set, so the links start with the new id in place.
        FDsignImplObject->AllLinkValueRun(this);
    }
    FOnSelect.Fire();
}

void TXSvgImage::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY,
                     {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"), QStringLiteral("TXPropertyRef")});
}

void TXSvgImage::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    Q_UNUSED(Parameter);
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FSVGDocument.data())
        FSVGDocument = nullptr;
}

void TXSvgImage::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("SvgDoc"), FSVGDocument, this, Value);
}

void TXSvgImage::IRAfterRun()
{
    if (TImage *icon = IsDesignerProgram() ? FDsignImplObject->IRGetIcon() : nullptr)
        icon->SetVisible(false);
}

void TXSvgImage::AfterPaint()
{
    // The base paints first, so that the marks and the highlight lie on top.
    TCXSVGImage::AfterPaint();
    TCanvas *canvas = Canvas();
    if (IsDesigning()) {
        if (IsDesignerProgram())
            PaintDesign(canvas);
        return;
    }
    PaintSelection(canvas);
}

void TXSvgImage::PaintDesign(TCanvas *Canvas)
{
    PaintStateDot(!FSVGDocument, Canvas);
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas);
    PaintDesignBorder(LocalRect(), Canvas);
}

void TXSvgImage::PaintSelection(TCanvas *Canvas)
{
    TSVGGraphicElement *selected = FSelectedElement;
    const TSVGSelectOptions options = SelectOptions();
    const bool fill = options.Contains(TSVGSelectOption::soUseSelectFill);
    const bool frame = options.Contains(TSVGSelectOption::soUseSelectBoundRect);
    if (!FSVGDocument || !SVG() || !selected || !(fill || frame))
        return;
    // Copied at each paint, so changes to the select brushes show at the next repaint.
    FSelectPath->GetPen()->Assign(FSelectStroke);
    FSelectPath->GetBrush()->Assign(FSelectFill);
    TSVGDocument *doc = SVG()->SVG();
    TSVGGraphicElement *root = SVGRootID().isEmpty() ? nullptr : SVGRoot();
    TMatrix m;
    if (root) {
        // An element shown alone fills its own rectangle, and only the transforms from it down to
        // the selection are drawn (the whole document's rectangle put the outline beside it).
        const std::optional<TMatrix> inside =
            MatrixBelow(selected, root, root->FitToRect(GetElementDrawRect(root, LocalRect(), WrapMode(), ScaleOriginal())));
        // The selection lies outside the element being shown, so there is nothing to highlight.
        if (!inside)
            return;
        m = *inside;
    } else {
        // With no root id the whole document is fitted, and the selection's transforms are taken
        // from the document's view matrix down.
        const TRectF r = GetElementDrawRect(doc, LocalRect(), WrapMode(), ScaleOriginal());
        m = selected->GetTransformationMatrix(doc->GetViewMatrix(doc->FitToRect(r), r));
    }
    // The own rectangle under every transform down to the control.
    const TRectF bounds = m.mapRect(selected->GetBoundsRect());
    if (fill) {
        auto drawOutline = [&](TSVGPath *Path) {
            FSelectPath->Data()->Assign(Path->Data());
            FSelectPath->Draw(m, Canvas, bounds);
        };
        if (auto *path = qobject_cast<TSVGPath *>(selected)) {
            path->SetColor(0xFFFF0000);
            drawOutline(path);
        } else if (selected->GetSVGType() == TSVGElementType::etGroup) {
            // For a group, its direct children that are paths are filled; deeper levels are not
            // visited.
            for (int i = 0; i < selected->Count(); ++i)
                if (auto *child = qobject_cast<TSVGPath *>(selected->Item(i)))
                    drawOutline(child);
        }
    }
    // The frame is upright even for a turned element: a 10 by 10 square rotated by 45 degrees gets
    // a frame about 14.1 on each side.
    if (frame)
        Canvas->DrawRect(bounds, 0, 0, AllCorners, 0.5);
}
