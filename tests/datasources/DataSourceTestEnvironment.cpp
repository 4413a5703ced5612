// Every data-source test runs with the registrations the runner makes at start-up.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class DataSourceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterDataSourceClasses();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new DataSourceEnvironment);

} // namespace
