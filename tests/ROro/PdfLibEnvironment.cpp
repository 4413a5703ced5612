// The PDF library's factory services are registered for every test of the program, as each
// program's main registers them.
#include "PDFLibPlatformServices.h"
#include <gtest/gtest.h>

namespace {
class PdfLibEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterPdfLibServices(); }
    void TearDown() override { UnregisterPdfLibServices(); }
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new PdfLibEnvironment);
} // namespace
