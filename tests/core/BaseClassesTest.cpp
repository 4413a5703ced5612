// The base classes of design objects, and the shared drawing objects.
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "Brush.h"
#include "PathData.h"
#include "ProgramMode.h"
#include "Rtti.h"
#include "SharedDrawing.h"
#include "TestSupport.h"
#include "XFixedBase.h"
#include "XRectBase.h"

#include <gtest/gtest.h>

// A fixed base takes a resize call without complaint and still measures 20 x 20 afterwards,
// whether the call comes through a setter, a property name or the bounds.
TEST(BaseClasses, FixedBaseAlwaysReturnsTo20x20)
{
    TXFixedBase icon;
    EXPECT_EQ(icon.Size()->Size(), QSizeF(20, 20));
    EXPECT_EQ(icon.Fill()->Kind(), TBrushKind::None);
    EXPECT_EQ(icon.Stroke()->Kind(), TBrushKind::None);
    icon.SetSize(100, 60);
    EXPECT_EQ(icon.Size()->Size(), QSizeF(20, 20));
    // The inspector and the project text reach it by name.
    SetPropValue(&icon, QStringLiteral("Size.Width"), 100);
    SetPropValue(&icon, QStringLiteral("Height"), 60);
    EXPECT_EQ(icon.Size()->Size(), QSizeF(20, 20));
    // The position half of the bounds is taken and the size half is not, so 5, 6, 100, 60 reads
    // back as 5, 6, 20, 20.
    icon.SetBounds(5, 6, 100, 60);
    EXPECT_EQ(icon.BoundsRect(), QRectF(5, 6, 20, 20));
}

TEST(BaseClasses, RectAndTagBasesKeepTheirSize)
{
    // Unlike the fixed base, 18 x 18 is only the starting size here, and a later SetSize holds.
    TXRectBase rect;
    EXPECT_EQ(rect.Size()->Size(), QSizeF(18, 18));
    EXPECT_EQ(rect.Fill()->Kind(), TBrushKind::None);
    rect.SetSize(100, 60);
    EXPECT_EQ(rect.Size()->Size(), QSizeF(100, 60));
    // ShowHint stays true with an empty text, so it does not tell whether there is a hint to show;
    // Hint has to be checked for that.
    rect.SetHintText(QString());
    EXPECT_TRUE(rect.ShowHint());
    EXPECT_TRUE(rect.Hint().isEmpty());
    rect.SetHintText(QStringLiteral("Param1"));
    EXPECT_EQ(rect.Hint(), QStringLiteral("Param1"));

    TXCommTagBase tag;
    EXPECT_EQ(tag.Size()->Size(), QSizeF(18, 18));
    EXPECT_EQ(tag.Stroke()->Kind(), TBrushKind::None);
    SetPropValue(&tag, QStringLiteral("Description"), QStringLiteral("Boiler feed"));
    EXPECT_EQ(tag.Description(), QStringLiteral("Boiler feed"));
}

TEST(SharedDrawing, RunnerHasNoLinkMarkers)
{
    // Relies on the runner mode that the test environment sets before any test starts.
    const TSharedDrawing *runner = SharedDrawing();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->InputMarkerBrush, nullptr);
    EXPECT_TRUE(runner->InputMarkerTriangle.isEmpty());
    EXPECT_EQ(runner->OperatorSymbols.size(), 21);
    // The empty operator has no symbol and gives null, so callers must check the result before
    // drawing.
    EXPECT_EQ(runner->OperatorSymbol(TXMathOperations::moEmpty), nullptr);
    ASSERT_NE(runner->OperatorSymbol(TXMathOperations::boToNumber), nullptr);
    EXPECT_FALSE(runner->OperatorSymbol(TXMathOperations::boToNumber)->IsEmpty());
    // The ring is hollow: its centre is outside, its band inside.
    EXPECT_FALSE(runner->Ring->PointInPath({50, 50}));
    // This point lies 40 units straight above the centre at 50, 50, far enough out to be in the
    // band.
    EXPECT_TRUE(runner->Ring->PointInPath({50, 10}));
    EXPECT_EQ(runner->UnitSquare->GetBounds(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(runner->RungMoveFill->Color(), 0xFFDAA520u);

    // The order matters: the old registries go first, and the mode is set before registering
    // because the marker objects are there in designer mode only. The drawing is then asked for
    // again instead of using the earlier runner pointer.
    FreeCoreRegistries();
    SetProgramMode(TProgramMode::pmDesigner);
    RegisterCoreClasses();
    const TSharedDrawing *designer = SharedDrawing();
    ASSERT_NE(designer->InputMarkerBrush, nullptr);
    EXPECT_EQ(designer->InputMarkerBrush->Kind(), TBrushKind::Gradient);
    // The tip is at x = 5 and the upright side at x = 10, so the triangle points left.
    EXPECT_EQ(designer->OutputMarkerTriangle, QPolygonF({{5, 2.5}, {10, 0}, {10, 5}}));
    // Puts runner mode back, since the tests share one process and expect it.
    FreeCoreRegistries();
    SetProgramMode(TProgramMode::pmRunner);
    RegisterCoreClasses();
}

TEST(SharedDrawing, SelectStroke)
{
    // The thickness is the caller's choice; colour, kind, cap and join come from the function.
    auto stroke = CreateSelectStroke(2.5);
    EXPECT_EQ(stroke->Color(), 0xFF8B0000u);
    EXPECT_EQ(stroke->Kind(), TBrushKind::Solid);
    EXPECT_EQ(stroke->Thickness(), 2.5);
    EXPECT_EQ(stroke->Cap(), TStrokeCap::Round);
    EXPECT_EQ(stroke->Join(), TStrokeJoin::Round);
}
