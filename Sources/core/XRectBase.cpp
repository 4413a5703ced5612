/*
 * Starts as an 18 by 18 rectangle without stroke or fill; setting a hint text also shows it.
 */
#include "XRectBase.h"

TXRectBase::TXRectBase(TComponent *AOwner) : TRectangle(AOwner)
{
    SetSize(18, 18);
    SetInitialStrokeKind(TBrushKind::None);
    SetInitialFillKind(TBrushKind::None);
}

void TXRectBase::SetHintText(const QString &Text)
{
    SetHint(Text);
    SetShowHint(true);
}
