// The element tree turned into framework controls: the road every element takes (make the
// control of its type, copy the element onto it, place it, report it, go on to the children),
// what a graphic element copies and how it places its control, the view-box elements' viewport
// transform for their children, the switch's one child, and the use element's stand-in for its
// target.
//
// Every control is placed in the coordinates of the control the road started in: the matrix
// handed down maps an element's own coordinates there, so the generated controls sit at the
// origin of their parents and carry the whole placement in their geometry (a path control's data)
// or in SVGMatrix (text and image controls).
#include "SVGControlRoad.h"

#include "CXPathData.h"
#include "SVGColors.h"
#include "SVGDocument.h"
#include "SVGElementControls.h"
#include "SVGGroup.h"
#include "SVGPaint.h"
#include "SVGStyle.h"
#include "SVGSwitch.h"
#include "SVGViewBoxElement.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsGeneratedControl(const QObject *Object)
{
    return Object->metaObject()->indexOfProperty("SVGID") >= 0;
}

TRectF RectFromCorners(double Left, double Top, double Right, double Bottom)
{
    TRectF r;
    r.setCoords(Left, Top, Right, Bottom);
    return r;
}

// The length of the vector (0, Length) under M, over Length: how M scales a stroke.
double StrokeScale(const TMatrix &M, double Length)
{
    if (Length == 0)
        return 1;
    const QPointF v = M.map(QPointF(0, Length)) - M.map(QPointF(0, 0));
    return std::hypot(v.x(), v.y()) / Length;
}

} // namespace

// ---- every element ----

void TSVGElement::AssignTo(QObject *Dest)
{
    auto *control = qobject_cast<TControl *>(Dest);
    if (!control)
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                                .arg(ClassName(), Dest ? QString::fromLatin1(Dest->metaObject()->className())
                                                       : QStringLiteral("nil")));
    if (IsGeneratedControl(control))
        control->setProperty("SVGID", FID);
    if (!control->IsDesigning())
        control->SetTagObject(this);
    control->SetHint(Description()->Count() > 0 ? Description()->ToStringList().join(QLatin1Char('\n')) : FTitle);
}

TControl *TSVGElement::CreateControl(TFmxObject *Parent)
{
    const TSVGControlClass &type = SVGControlClasses(GetSVGType());
    if (!type)
        return nullptr;
    TControl *control = type.Create(Parent);
    control->SetParent(Parent);
    control->SetLocked(true);
    return control;
}

void TSVGElement::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                                  const TSVGControlElementEvent &Callback)
{
    Q_UNUSED(Control);
    Q_UNUSED(aMatrix);
    Q_UNUSED(aRect);
    Q_UNUSED(Callback);
}

void TSVGElement::GenerateChildControls(TControl *Control, const TMatrix &aMatrix, const TRectF &aRect,
                                        const TSVGControlElementEvent &Callback)
{
    for (int i = 0; i < Count(); ++i)
        if (auto *child = qobject_cast<TSVGGraphicElement *>(Item(i)))
            child->GenerateControls(Control, aMatrix, aRect, Callback);
}

TControl *TSVGElement::GenerateControls(TFmxObject *Parent, const TMatrix &aMatrix, const TRectF &aRect,
                                        const TSVGControlElementEvent &Callback)
{
    TControl *control = CreateControl(Parent);
    if (!control)
        return nullptr;
    AssignTo(control);
    TMatrix m = aMatrix;
    TRectF r = aRect;
    AssignToControl(control, m, r, Callback);
    if (Callback)
        Callback(this, control);
    GenerateChildControls(control, m, r, Callback);
    return control;
}

TControl *TSVGElement::GenerateControls(TFmxObject *Parent, const TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    return GenerateControls(Parent, GetViewMatrix(aRect), aRect, Callback);
}

// ---- graphic elements ----

void TSVGGraphicElement::AssignTo(QObject *Dest)
{
    if (auto *style = qobject_cast<TSVGStyle *>(Dest)) {
        AssignToStyle(style);
        return;
    }
    if (auto *control = qobject_cast<TControl *>(Dest)) {
        // A container hidden by its visibility stays shown for children that declare themselves
        // visible; display none leaves out the whole subtree; what paints hides with its element.
        const bool container = qobject_cast<TLayout *>(control) != nullptr;
        control->SetVisible(IsRendered() && (container ? Displayed() : Visible()));
        control->SetCursor(Cursor());
        control->SetOpacity(Opacity());
        control->SetClipChildren(false);
        if (auto *shape = qobject_cast<TShape *>(control)) {
            const TSVGBrush *brush = ResolvedBrush();
            shape->Fill()->Assign(brush);
            if (brush->Opacity() < 1)
                shape->Fill()->SetColor(SetColorOpacity(shape->Fill()->Color(), brush->Opacity()));
            const TSVGPen *pen = ResolvedPen();
            shape->Stroke()->Assign(pen);
            if (pen->Opacity() < 1)
                shape->Stroke()->SetColor(SetColorOpacity(shape->Stroke()->Color(), pen->Opacity()));
        }
    }
    TSVGElement::AssignTo(Dest);
}

void TSVGGraphicElement::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                                         const TSVGControlElementEvent &Callback)
{
    Q_UNUSED(Callback);
    aMatrix = FMatrix * aMatrix;
    TRectF size;
    if (auto *path = qobject_cast<TCXSVGPath *>(Control)) {
        path->SetWrapMode(TPathWrapMode::Original);
        path->Data()->ApplyMatrix(aMatrix);
        const TRectF b = path->Data()->GetBounds();
        size = TRectF(0, 0, std::round(std::max({1.0, b.width(), b.right(), b.left()})),
                      std::round(std::max({1.0, b.height(), b.top(), b.bottom()})));
    } else {
        const TRectF own = GetBoundsRect();
        const QPointF p1 = aMatrix.map(own.topLeft()), p2 = aMatrix.map(own.bottomRight());
        aRect = RectFromCorners(p1.x(), p1.y(), std::max(1.0, std::abs(p2.x())), std::max(1.0, std::abs(p2.y())));
        size = TRectF(0, 0, std::round(std::max({1.0, std::abs(p2.x() - p1.x()), p2.x(), p1.x()})),
                      std::round(std::max({1.0, std::abs(p2.y() - p1.y()), p2.y(), p1.y()})));
    }
    auto *shape = qobject_cast<TShape *>(Control);
    if (!shape)
        return;
    // The stroke as the drawing road would stroke it under aMatrix.
    const TSVGPen *pen = ResolvedPen();
    double diagonal = 0;
    if (const TSVGCustomViewBox *box = GetNearestViewBox()) {
        const TRectF v = box->ViewBoxRect();
        diagonal = std::sqrt(v.width() * v.width() + v.height() * v.height()) / std::sqrt(2.0);
    }
    double w = pen->Thickness();
    if (pen->ThicknessIsPercent() && diagonal > 0)
        w *= diagonal;
    const double c = VectorEffect() == TSVGVectorEffect::veNonScalingStroke ? 1.0 : StrokeScale(aMatrix, w);
    const double thickness = w * c > 0.1 ? w * c : 0.1;
    TStrokeBrush *stroke = shape->Stroke();
    stroke->SetThickness(thickness);
    size.setRight(size.right() + thickness);
    size.setBottom(size.bottom() + thickness);
    Control->SetBoundsRect(size);
    if (pen->Kind() == TBrushKind::None || pen->Dash() != TStrokeDash::Custom)
        return;
    const double k = c / thickness;
    QVector<qreal> dashes = pen->CustomDash();
    const std::vector<bool> &percents = pen->DashArrayIsPercent();
    for (qsizetype i = 0; i < dashes.size(); ++i) {
        if (!percents.empty() && percents[std::size_t(i) % percents.size()] && diagonal > 0)
            dashes[i] *= diagonal;
        dashes[i] *= k;
    }
    stroke->SetCustomDash(dashes, pen->SVGDashOffset()->Value() * k);
}

// ---- viewports ----

void TSVGCustomViewBox::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                                        const TSVGControlElementEvent &Callback)
{
    TSVGCustomGroup::AssignToControl(Control, aMatrix, aRect, Callback);
    aMatrix = GetViewMatrix(aMatrix, aRect);
}

// ---- switch ----

void TSVGSwitch::GenerateChildControls(TControl *Control, const TMatrix &aMatrix, const TRectF &aRect,
                                       const TSVGControlElementEvent &Callback)
{
    if (TSVGGraphicElement *child = ChosenChild())
        child->GenerateControls(Control, aMatrix, aRect, Callback);
}

// ---- use ----

TControl *TSVGUse::GenerateControls(TFmxObject *Parent, const TMatrix &aMatrix, const TRectF &aRect,
                                    const TSVGControlElementEvent &Callback)
{
    Q_UNUSED(aRect);
    TControl *control = CreateControl(Parent);
    if (!control)
        return nullptr;
    AssignTo(control);
    if (Callback)
        Callback(this, control);
    // The target stands in the use's place as the drawing puts it there (it inherits from the
    // use meanwhile); a reference that leads back, or too deep, makes nothing inside.
    const TWalk walk(this, true);
    TSVGGraphicElement *target = walk.Target();
    if (!target)
        return control;
    const TRectF own = GetBoundsRect();
    const QPointF p1 = aMatrix.map(own.topLeft()), p2 = aMatrix.map(own.bottomRight());
    control->SetBoundsRect(
        TRectF(0, 0, std::max(1.0, std::abs(p2.x() - p1.x())), std::max(1.0, std::abs(p2.y() - p1.y()))));
    TRectF viewport = aRect;
    const TMatrix m = ReferenceMatrix(target, FMatrix * aMatrix, viewport);
    target->GenerateControls(control, m, viewport, Callback);
    return control;
}
