// Every report test runs with the registrations the runner makes at start-up.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "LogicRegistration.h"
#include "PDFLibPlatformServices.h"
#include "ProgramMode.h"
#include "ReportRegistration.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

// Registers an environment with GoogleTest during static initialisation; its SetUp then runs
// before the first test, setting the program mode ahead of the class registrations.
class ReportEnvironment : public ::testing::Environment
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
        RegisterReportClasses();
        RegisterPdfLibServices();
    }
};

// The variable exists so that the call runs before main; GoogleTest owns the object and deletes
// it, so nothing here may.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ReportEnvironment);

} // namespace
