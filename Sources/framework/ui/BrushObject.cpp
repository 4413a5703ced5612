/*
 * Gives each brush object its own brush.
 */
#include "BrushObject.h"

// SetBrush assigns into this instance, never replacing it.
TBrushObject::TBrushObject(TComponent *AOwner) : TFmxObject(AOwner), m_brush(new TBrush(this)) {}
