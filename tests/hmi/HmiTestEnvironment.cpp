// Every HMI test runs with the registrations the runner makes at start-up.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "FieldDeviceRegistration.h"
#include "HmiRegistration.h"
#include "UiRegistration.h"
#include "ProgramMode.h"

#include <gtest/gtest.h>

namespace {

class HmiEnvironment : public ::testing::Environment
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
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new HmiEnvironment);

} // namespace
