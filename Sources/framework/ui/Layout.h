#pragma once
// TLayout: an invisible control that groups and aligns its children. It is transparent to the
// mouse unless HitTest is switched on.
#include "Control.h"

class TLayout : public TControl
{
    Q_OBJECT
public:
    explicit TLayout(TComponent *AOwner = nullptr);
};
