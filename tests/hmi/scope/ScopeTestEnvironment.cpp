// The scope tests run with the registrations the runner makes at start-up, and the logic
// fixtures that running projects use.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "EventFixtures.h"
#include "HmiRegistration.h"
#include "LogicFixtures.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class ScopeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterLogicClasses();
        RegisterHmiClasses();
        RegisterClass<TTestGauge>();
        RegisterEventFixtures();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ScopeEnvironment);

} // namespace
