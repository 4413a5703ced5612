// Every code editor test runs with the registrations both programs make at start-up.
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "UiRegistration.h"

#include <gtest/gtest.h>

namespace {

class CodeEditorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCodeEditorClasses();
    }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new CodeEditorEnvironment);

} // namespace
