#pragma once
// TPath: a shape whose figure is path data, laid into the control by WrapMode.
#include "Shapes.h"

class TPath : public TShape
{
    Q_OBJECT
    Q_PROPERTY(TPathData *Data READ Data WRITE SetData)
    Q_PROPERTY(UiTypes::TPathWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
public:
    explicit TPath(TComponent *AOwner = nullptr);
    TPathData *Data() const { return m_data; }
    void SetData(TPathData *Value) { m_data->Assign(Value); }
    TPathWrapMode WrapMode() const { return m_wrapMode; }
    void SetWrapMode(TPathWrapMode Value);

    // The figure as drawn, in local coordinates (Original: the data itself; Fit: scaled
    // proportionally and centred in the shape rectangle; Stretch: filling it; Tile: the data as
    // is, repeated by the painter).
    const QPainterPath &DrawnPath() const;

protected:
    void Paint() override;
    void Resize() override;
    void StrokeChanged() override;

private:
    TPathData *m_data;
    TPathWrapMode m_wrapMode = TPathWrapMode::Stretch;
    mutable QPainterPath m_drawn;
    mutable bool m_drawnValid = false;
};
