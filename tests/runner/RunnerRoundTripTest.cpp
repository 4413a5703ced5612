// Every class the runner registers keeps its stored values through the project text.
#include "RegistryRoundTrip.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(RegistryRoundTrip, EveryClassKeepsItsValuesAndHoldsItsDefaultsInTheRunner)
{
    ASSERT_GT(RegisteredClasses().size(), 100);
    const QStringList faults = RegistryRoundTrip::Faults(false);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
