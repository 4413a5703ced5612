// Every test of the scheme's SVG objects runs with the registrations the runner makes at start-up.
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class SvgSceneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterHmiClasses();
        RegisterLogicClasses();
        RegisterChartClasses();
        FillSystemFonts();
    }
};

[[maybe_unused]] ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new SvgSceneEnvironment);

} // namespace
