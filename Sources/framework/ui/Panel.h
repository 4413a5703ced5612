#pragma once
// TPanel: a styled control with a plain background style ("panelstyle"), the base of controls that
// paint their own face over it (the chart panel).
#include "StyledControl.h"

class TPanel : public TStyledControl
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPanel(TComponent *AOwner = nullptr) : TStyledControl(AOwner) {}
};
