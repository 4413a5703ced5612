/*
 * Sets the layout's starting size and hit testing, its cursor at run start and the frame it shows
 * while designed.
 */
#include "XLayout.h"
#include "DrawingHelpers.h"

TXLayout::TXLayout(TComponent *AOwner) : TLayout(AOwner)
{
    SetHitTest(true);
    SetTabStop(false);
    InitDesign(this, {QStringLiteral("RotationAngle"), QStringLiteral("Position")});
    SetSize(150, 100);
}

void TXLayout::IRAfterRun()
{
    SetCursor(crArrow);
}

void TXLayout::Paint()
{
    TLayout::Paint();
    if (IsDesigning())
        PaintDesignBorder(LocalRect(), Canvas());
}
