// A text element turned into a text control: the control shows a copy of the element in the
// element's own coordinates, and SVGMatrix carries the element's transform and the road's matrix
// into the parent's coordinates.
#include "CXPathData.h"
#include "SVGElementControls.h"
#include "SVGText.h"

#include <cmath>

void TSVGText::AssignTo(QObject *Dest)
{
    if (auto *text = qobject_cast<TCXSVGText *>(Dest)) {
        text->SetClipChildren(false);
        text->SetSVGText(this);
    }
    TSVGGraphicElement::AssignTo(Dest);
}

void TSVGText::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    TSVGGraphicElement::AssignToControl(Control, aMatrix, aRect, Callback);
    const TMatrix &m = aMatrix;
    if (auto *text = qobject_cast<TCXSVGText *>(Control)) {
        text->SetSVGMatrix(m);
        // The transform is in SVGMatrix now: the copy must not apply it a second time.
        text->SVGText()->SetMatrix(TMatrix());
        if (auto *parent = qobject_cast<TCXSVGText *>(text->Parent()); parent && parent->Parent())
            text->SetParent(parent->Parent());
    }
    if (auto *path = qobject_cast<TCXSVGPath *>(Control)) {
        path->Data()->Assign(GetShape());
        path->Data()->ApplyMatrix(m);
        return;
    }
    TSizeF size = MeasureText();
    Control->SetBoundsRect(TRectF(QPointF(0, 0), size));
    // The control grows until its far corner lands on the positive side, as long as growing
    // gets it nearer (under a mirroring matrix it never would).
    const auto shortfall = [&] {
        const QPointF corner = m.map(QPointF(Control->Width(), Control->Height()));
        return std::min({corner.x(), corner.y(), 0.0});
    };
    for (double missing = shortfall(); missing < 0;) {
        size = TSizeF(2 * size.width() + 1, 2 * size.height() + 1);
        Control->SetBoundsRect(TRectF(QPointF(0, 0), size));
        const double now = shortfall();
        if (!(now > missing) || !std::isfinite(now))
            break;
        missing = now;
    }
}
