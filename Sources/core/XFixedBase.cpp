#include "XFixedBase.h"

TXFixedBase::TXFixedBase(TComponent *AOwner) : TRectangle(AOwner)
{
    SetSize(FixedSize, FixedSize);
    Stroke()->SetKind(TBrushKind::None);
    Fill()->SetKind(TBrushKind::None);
}

void TXFixedBase::Resize()
{
    TRectangle::Resize();
    if (Width() != FixedSize || Height() != FixedSize)
        SetSize(FixedSize, FixedSize);
}
