#pragma once
// For the lifetime of a TDesignerMode the program is the designer and its registries (captions,
// class lists, nesting maps) are filled; afterwards it is the runner again, as the HMI tests
// start.
#include "DesignerRegistries.h"
#include "HmiRegistration.h"

class TDesignerMode : public TDesignerRegistries
{
public:
    TDesignerMode() : TDesignerRegistries([] { RegisterHmiClasses(); }) {}
};
