// Every network test runs with the registrations the runner makes at start-up, and with its data
// module: every container's header buttons show pictures of the data module's shared image list,
// also in the per-request copies of server methods made on connection threads.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "GlobalDataModule.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "ProgramMode.h"
#include "SocketHelpers.h"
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
        CreateGlobalDataModule();
        // As the runner: the servers admit more connections than the usual soft limit.
        RaiseDescriptorLimit();
    }
    void TearDown() override { FreeGlobalDataModule(); }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);

} // namespace
