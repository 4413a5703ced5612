// The registrations every program makes at start-up, made before the first test of this
// program: the stream caches what it learns of a class at its first text, so stored defaults
// registered later would go unseen.
#include "ClassRegistry.h"
#include "UiRegistration.h"
#include <gtest/gtest.h>

namespace {

class UiRegistrationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRtlClasses();
        RegisterUiClasses();
    }
};

[[maybe_unused]] ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new UiRegistrationEnvironment);

} // namespace
