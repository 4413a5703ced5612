// Every runner test runs with the registrations the runner program makes at start-up.
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GraphicsRegistration.h"
#include "GlobalDataModule.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class RunnerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        Register3DClasses();
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
        RegisterHmiClasses();
        RegisterGraphicsClasses();
        RegisterLogicClasses();
        RegisterChartClasses();
        FillSystemFonts();
        CreateGlobalDataModule();
    }
    void TearDown() override { FreeGlobalDataModule(); }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new RunnerEnvironment);

} // namespace
