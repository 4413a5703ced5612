#pragma once
// TBrushObject: a named brush that other brushes can refer to (a brush of kind Resource, see
// TBrush::SetResource). It is a non-visual object: it lives under a window, paints nothing itself
// and is found by its name or style name. The designer's gradient templates are such objects.
#include "Brush.h"
#include "FmxObject.h"

class TBrushObject : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
public:
    explicit TBrushObject(TComponent *AOwner = nullptr);

    TBrush *Brush() const { return m_brush; }
    void SetBrush(TBrush *Value) { m_brush->Assign(Value); }

private:
    TBrush *m_brush;
};
