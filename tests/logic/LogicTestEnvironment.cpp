// Every logic test runs with the registrations a program makes at start-up (runner mode).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "LogicFixtures.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"

#include <gtest/gtest.h>

namespace {

class LogicEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterCoreClasses();
        RegisterLogicClasses();
        // The test scheme (a bare control) and the test objects travel through object texts too.
        RegisterClass<TControl>();
        RegisterClass<TTestGauge>();
        RegisterClass<TTestBlock>();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new LogicEnvironment);

} // namespace
