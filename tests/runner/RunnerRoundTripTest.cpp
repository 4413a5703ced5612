// Every class the runner registers keeps its stored values through the project text.
#include "RegistryRoundTrip.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(RegistryRoundTrip, EveryClassKeepsItsValuesAndHoldsItsDefaultsInTheRunner)
{
    ASSERT_GT(RegisteredClasses().size(), 100);
    // Outside design time a request parameter's value, also the one it is loaded with, shows in
    // its hint: its name, a line break and the value in double quotes.
    const QStringList byDesign = RegistryRoundTrip::RaisedDelays() +
                                 QStringList{QStringLiteral("TXHParam.Hint:  comes back as \r\"\""),
                                             QStringLiteral("TXHParam.ShowHint: false comes back as true")};
    const QStringList faults = RegistryRoundTrip::FaultsBesides(RegistryRoundTrip::Faults(false), byDesign);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
