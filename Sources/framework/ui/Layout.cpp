/*
 * Builds a grouping control that starts out with hit testing off.
 */
#include "Layout.h"

TLayout::TLayout(TComponent *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
}
