// Every core test runs with the registrations a program makes at start-up (runner mode unless a
// test switches it).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "ProgramMode.h"

#include <gtest/gtest.h>

namespace {

class CoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterCoreClasses();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace
