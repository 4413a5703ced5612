/*
 * Draws one child of a switch element and registers the class with the element factory.
 * DrawChildren asks ChosenChild anew at each drawing, so no stored choice can go stale when a
 * child's conditions change.
 */
#include "SVGSwitch.h"

#include "SVGDocument.h"

namespace {

TSVGElement *MakeSwitch(TSVGDocument *aOwner) { return new TSVGSwitch(aOwner); }

} // namespace

void RegisterSVGSwitch() { RegisterSVGElementClass(TSVGElementType::etSwitch, &MakeSwitch); }

TSVGElementTypes TSVGSwitch::ChildSVGTypes() const
{
    using enum TSVGElementType;
    TSVGElementTypes t = SVGDescriptiveElements() + SVGShapeElements();
    for (TSVGElementType e : {etDoc, etGroup, etImage, etUse, etText, etSwitch})
        t.Include(e);
    return t;
}

TSVGGraphicElement *TSVGSwitch::ChosenChild() const
{
    // Children that are not graphic, such as descriptions, fail the cast and are passed over.
    for (int i = 0; i < Count(); ++i)
        if (auto *child = qobject_cast<TSVGGraphicElement *>(Item(i)))
            if (child->HasFeatures() && child->HasExtensions() && child->HasLanguages())
                return child;
    return nullptr;
}

void TSVGSwitch::DrawChildren(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (TSVGGraphicElement *child = ChosenChild())
        child->Draw(aMatrix, Canvas, aRect);
}
