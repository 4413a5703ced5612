// Every runner test runs with the registrations the runner program makes at start-up, in its order.
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GraphicsRegistration.h"
#include "GlobalDataModule.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "PDFLibPlatformServices.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "ReportRegistration.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest runs SetUp once before the first test and TearDown after the last, so the tests share
// one set of registrations and one global data module.
class RunnerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The mode is set before anything registers, and the global data module is created only
        // once every registration above it has run.
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        Register3DClasses();
        RegisterCodeEditorClasses();
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
        RegisterHmiClasses();
        RegisterGraphicsClasses();
        RegisterLogicClasses();
        RegisterDataSourceClasses();
        RegisterReportClasses();
        RegisterNetworkClasses();
        RegisterChartClasses();
        RegisterPdfLibServices();
        FillSystemFonts();
        CreateGlobalDataModule();
    }
    // Undoes only the last step of SetUp; the registrations stay.
    void TearDown() override { FreeGlobalDataModule(); }
};

// The initializer runs before main, early enough for the environment to count. GoogleTest owns and
// deletes the object, so nothing here may delete it.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new RunnerEnvironment);

} // namespace
