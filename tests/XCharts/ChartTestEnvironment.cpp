// The registrations the programs make at start-up, made before the first test of this program.
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "UiRegistration.h"
#include <gtest/gtest.h>

namespace {

class ChartRegistrationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterChartClasses();
        FillSystemFonts();
    }
};

[[maybe_unused]] ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new ChartRegistrationEnvironment);

} // namespace
