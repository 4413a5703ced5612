// The scheme's surface: fill and outline in every program, the grid and the margin frame only
// while the designer edits it.
#include "CoreRegistries.h"
#include "ProgramMode.h"
#include "Render.h"
#include "XScheme.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

struct Probe
{
    bool GridLine;   // a pixel on the thick line at x = 50
    bool Background; // a pixel between grid lines
};

Probe Paint(TProgramMode Mode, bool Designing)
{
    FreeCoreRegistries();
    SetProgramMode(Mode);
    BuildCoreRegistries();
    Probe Result{};
    {
        TXScheme Scheme;
        Scheme.SetSize(200, 120);
        Scheme.SetState(TComponentStateFlag::csDesigning, Designing);
        const QImage Image = RenderControl(&Scheme, 1, 0xFFFFFFFF);
        Result.GridLine = QColor(Image.pixel(50, 60)).lightness() < 250;
        Result.Background = QColor(Image.pixel(52, 62)).lightness() >= 250;
    }
    FreeCoreRegistries();
    SetProgramMode(TProgramMode::pmRunner);
    BuildCoreRegistries();
    return Result;
}

TEST(SchemePaint, GridOnlyWhileDesigning)
{
    const Probe Designer = Paint(TProgramMode::pmDesigner, true);
    EXPECT_TRUE(Designer.GridLine);
    EXPECT_TRUE(Designer.Background);
    EXPECT_FALSE(Paint(TProgramMode::pmDesigner, false).GridLine);
    EXPECT_FALSE(Paint(TProgramMode::pmRunner, true).GridLine);
}

} // namespace
