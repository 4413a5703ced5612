#include "XRectBase.h"

TXRectBase::TXRectBase(TComponent *AOwner) : TRectangle(AOwner)
{
    SetSize(18, 18);
    Stroke()->SetKind(TBrushKind::None);
    Fill()->SetKind(TBrushKind::None);
}

void TXRectBase::SetHintText(const QString &Text)
{
    SetHint(Text);
    SetShowHint(true);
}
