#pragma once
// The registrations the designer makes at start-up, for the designer's test programs: the
// libraries below the designer in the program's order, then Libraries (those a test program adds,
// in the same order), then the designer's services.
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "CoreRegistration.h"
#include "DesignerRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "UiRegistration.h"
#include <functional>

inline void RegisterDesignerTestClasses(const std::function<void()> &Libraries = {})
{
    SetProgramMode(TProgramMode::pmDesigner);
    RegisterRtlClasses();
    RegisterUiClasses();
    Register3DClasses();
    RegisterCodeEditorClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    RegisterGraphicsClasses();
    RegisterLogicClasses();
    if (Libraries)
        Libraries();
    RegisterDesignerServices();
}
