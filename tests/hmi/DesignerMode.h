#pragma once
// For the lifetime of a TDesignerMode the program is the designer and its registries (captions,
// class lists, nesting maps) are filled; afterwards it is the runner again, as the HMI tests
// start.
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "HmiRegistration.h"
#include "ProgramMode.h"

class TDesignerMode
{
public:
    TDesignerMode() { Switch(TProgramMode::pmDesigner); }
    ~TDesignerMode() { Switch(TProgramMode::pmRunner); }
    TDesignerMode(const TDesignerMode &) = delete;
    TDesignerMode &operator=(const TDesignerMode &) = delete;

private:
    static void Switch(TProgramMode Mode)
    {
        FreeCoreRegistries();
        SetProgramMode(Mode);
        RegisterCoreClasses();
        RegisterHmiClasses();
    }
};
