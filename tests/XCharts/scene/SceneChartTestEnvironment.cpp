// Every scene chart test runs with the registrations the runner makes at start-up.
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "FieldDeviceRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

// A global test environment whose SetUp puts the program into runner mode, registers the class
// families and then fills the system fonts, once before the first test.
class SceneChartEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
        RegisterChartClasses();
        FillSystemFonts();
    }
};

// Static initialisation adds it before the tests run; googletest takes ownership of the object, so
// nothing here deletes it.
[[maybe_unused]] ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new SceneChartEnvironment);

} // namespace
