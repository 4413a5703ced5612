// Every designer test runs with the registrations the designer program makes at start-up, in its
// order.
#include "ChartRegistration.h"
#include "DataSourceRegistration.h"
#include "DesignerTestRegistration.h"
#include "NetworkRegistration.h"
#include "PDFLibPlatformServices.h"
#include "ReportRegistration.h"

#include <gtest/gtest.h>

namespace {

class DesignerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterDesignerTestClasses([] {
            RegisterDataSourceClasses();
            RegisterReportClasses();
            RegisterNetworkClasses();
            RegisterChartClasses();
            RegisterPdfLibServices();
        });
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new DesignerEnvironment);

} // namespace
