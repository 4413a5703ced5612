// Every designer test runs with the registrations the designer makes at start-up.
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

#include <gtest/gtest.h>

namespace {

class DesignerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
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
        RegisterDesignerServices();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new DesignerEnvironment);

} // namespace
