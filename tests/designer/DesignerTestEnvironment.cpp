// Every designer test runs with the registrations the designer makes at start-up, the charts and
// SVG objects included.
#include "ChartRegistration.h"
#include "DesignerTestRegistration.h"

#include <gtest/gtest.h>

namespace {

class DesignerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterDesignerTestClasses([] { RegisterChartClasses(); }); }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new DesignerEnvironment);

} // namespace
