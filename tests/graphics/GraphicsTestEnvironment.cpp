// Every graphics test runs with the registrations the runner makes at start-up (the designer's
// where a test switches with TDesignerRegistries).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class GraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        Register3DClasses();
        RegisterCoreClasses();
        RegisterHmiClasses();
        RegisterGraphicsClasses();
        RegisterLogicClasses();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

} // namespace
