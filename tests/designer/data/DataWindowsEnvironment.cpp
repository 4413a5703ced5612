// The data-window tests run with the registrations the designer makes at start-up, the data
// sources and the network objects included.
#include "DataSourceRegistration.h"
#include "DesignerTestRegistration.h"
#include "NetworkRegistration.h"

#include <gtest/gtest.h>

namespace {

class DataWindowsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterDesignerTestClasses([] {
            RegisterDataSourceClasses();
            RegisterNetworkClasses();
        });
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new DataWindowsEnvironment);

} // namespace
