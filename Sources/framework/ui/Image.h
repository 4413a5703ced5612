#pragma once
// TImage: a bitmap shown in the control's rectangle by WrapMode.
#include "Control.h"

class TImage : public TControl
{
    Q_OBJECT
    Q_PROPERTY(TBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(UiTypes::TImageWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
    Q_PROPERTY(bool DisableInterpolation READ DisableInterpolation WRITE SetDisableInterpolation)
public:
    explicit TImage(TComponent *AOwner = nullptr);
    TBitmap *Bitmap() const { return m_bitmap; }
    void SetBitmap(TBitmap *Value) { m_bitmap->Assign(Value); }
    TImageWrapMode WrapMode() const { return m_wrapMode; }
    void SetWrapMode(TImageWrapMode Value);
    bool DisableInterpolation() const { return m_disableInterpolation; }
    void SetDisableInterpolation(bool Value);

    // Where the whole bitmap lands in local coordinates (for all modes but Tile).
    TRectF ImageRect() const;

protected:
    void Paint() override;

private:
    TBitmap *m_bitmap;
    TImageWrapMode m_wrapMode = TImageWrapMode::Fit;
    bool m_disableInterpolation = false;
};
