/*
 * Builds a rectangle without stroke or fill and puts its size back whenever Resize finds another.
 */
#include "XFixedBase.h"

TXFixedBase::TXFixedBase(TComponent *AOwner) : TRectangle(AOwner)
{
    SetSize(FixedSize, FixedSize);
    SetInitialStrokeKind(TBrushKind::None);
    SetInitialFillKind(TBrushKind::None);
}

void TXFixedBase::Resize()
{
    TRectangle::Resize();
    // The comparison ends the recursion if SetSize calls Resize again.
    if (Width() != FixedSize || Height() != FixedSize)
        SetSize(FixedSize, FixedSize);
}
