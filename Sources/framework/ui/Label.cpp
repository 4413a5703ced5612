/*
 * Builds a caption that starts out with hit testing off.
 */
#include "Label.h"

TLabel::TLabel(TComponent *AOwner) : TText(AOwner)
{
    SetHitTest(false);
}
