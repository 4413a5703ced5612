// The road tests run with the registrations the runner makes at start-up and its data module.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GlobalDataModule.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class RoadsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
        RegisterHmiClasses();
        RegisterLogicClasses();
        RegisterDataSourceClasses();
        RegisterNetworkClasses();
        CreateGlobalDataModule();
    }
    void TearDown() override { FreeGlobalDataModule(); }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new RoadsEnvironment);

} // namespace
