/*
 * Checks the start mode before any switch, then restores it so other tests see pmRunner.
 */
#include "ProgramMode.h"
#include <gtest/gtest.h>

TEST(ProgramMode, DefaultsToRunnerAndSwitches)
{
    EXPECT_EQ(ProgramMode(), TProgramMode::pmRunner);
    SetProgramMode(TProgramMode::pmDesigner);
    EXPECT_TRUE(IsDesignerProgram());
    SetProgramMode(TProgramMode::pmRunner);
    EXPECT_FALSE(IsDesignerProgram());
}
