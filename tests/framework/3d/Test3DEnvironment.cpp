// The registrations a program makes at start-up, made before the first test of this program.
#include "ClassRegistry.h"
#include "Registration3D.h"
#include "UiRegistration.h"
#include <gtest/gtest.h>

namespace {

class Registration3DEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRtlClasses();
        RegisterUiClasses();
        Register3DClasses();
    }
};

[[maybe_unused]] ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new Registration3DEnvironment);

} // namespace
