// Every class the designer registers keeps its stored values through the project text.
#include "RegistryRoundTrip.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(RegistryRoundTrip, EveryClassKeepsItsValuesAndHoldsItsDefaultsInTheDesigner)
{
    ASSERT_GT(RegisteredClasses().size(), 100);
    const QStringList faults =
        RegistryRoundTrip::FaultsBesides(RegistryRoundTrip::Faults(true), RegistryRoundTrip::RaisedDelays());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
