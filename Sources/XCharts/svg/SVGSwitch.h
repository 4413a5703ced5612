#pragma once
// TSVGSwitch: the "switch" element. Of its children it draws only the first graphic one whose
// conditions (required features, required extensions, system language) all pass; a chosen child
// that is hidden draws nothing, and no later one is drawn instead. The switch itself is rendered
// by its own conditions alone, whatever its visibility. Bounds and hit tests are a group's: they
// consider every child, also those the switch does not draw.
#include "SVGGroup.h"

class TSVGSwitch : public TSVGCustomGroup
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGSwitch, etSwitch)
public:
    using TSVGCustomGroup::TSVGCustomGroup;
    TSVGElementTypes ChildSVGTypes() const override;
    bool IsRenderable() const override { return TSVGElement::IsRenderable(); }
    // The child drawn: the first graphic child whose conditions pass; nullptr for none.
    TSVGGraphicElement *ChosenChild() const;
    // Only the chosen child makes controls (SVGControlRoad.cpp).
    void GenerateChildControls(TControl *Control, const TMatrix &aMatrix, const TRectF &aRect,
                               const TSVGControlElementEvent &Callback) override;

protected:
    void DrawChildren(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
};

void RegisterSVGSwitch();
