// Every network test runs with the registrations the runner makes at start-up.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class NetworkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterLogicClasses();
        RegisterDataSourceClasses();
        RegisterNetworkClasses();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);

} // namespace
