// Every designer test runs with the registrations the designer makes at start-up.
#include "DesignerTestRegistration.h"

#include <gtest/gtest.h>

namespace {

class DesignerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterDesignerTestClasses(); }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new DesignerEnvironment);

} // namespace
