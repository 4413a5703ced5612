// The 2D selection frame: which grips it shows, how its drags resize, rotate and move the selected
// object, what a release reports, how it looks, and that it outlives whatever it framed.
#include "DesignHost.h"
#include "ObjectText.h"
#include "WaitUntil.h"

#include <QColor>
#include <gtest/gtest.h>
#include <set>

namespace {

using H = TZCursorD2::THandle;

// Selects Obj with a click on its middle (the frame is not armed yet).
void Select(TDesignHost &Host, TControl *Obj)
{
    // LocalRect() is the object's own, unturned rectangle, and At() carries its centre into the
    // window, so the click also lands on a turned object. The fatal check in here ends only this
    // helper; the calling test goes on.
    Host.Click(Host.At(Obj, Obj->LocalRect().center()));
    ASSERT_EQ(Host.Frame()->Slave(), Obj);
}

// Drags a handle of the frame by Delta (window coordinates).
void DragHandle(TDesignHost &Host, H Handle, const TPointF &Delta, Qt::KeyboardModifiers Mods = {})
{
    // The start point is read from the frame as it stands now, so the object has to be selected
    // before the call. Delta runs along the window's axes, not along those of a turned object.
    const TPointF From = Host.HandleAt(Handle);
    Host.Drag(From, From + Delta, Mods);
}

// Compares each coordinate on its own with a hundredth of a pixel to spare, since these points
// have been through the mapping to the window or through a division.
void ExpectNear(const TPointF &Actual, const TPointF &Expected, const char *What)
{
    EXPECT_NEAR(Actual.x(), Expected.x(), 0.01) << What;
    EXPECT_NEAR(Actual.y(), Expected.y(), 0.01) << What;
}

TEST(FrameGrips, WhichShowFollowsAlignmentFlagsAndSize)
{
    // The results are compared as whole sets, so a grip too many fails a case just as a missing
    // one does.
    const std::set<H> All{H::hLeft,        H::hRight,       H::hTop,         H::hBottom,      H::hLeftTop,
                          H::hRightTop,    H::hLeftBottom,  H::hRightBottom, H::hRotatePoint, H::hRotateCenter};
    struct Case
    {
        const char *Name;
        // An object docked to one side keeps only the grip on its free edge: with Top that is
        // hBottom, with FitLeft hRight. Client leaves no free edge, so no grip shows.
        TAlignLayout Align;
        TPelmarkTypes Flags;
        bool Locked;
        // With the default grip size of 6, the height of 12 in "low" is two grips and the width of
        // 24 in "narrow" is four. Both lose the centre, but only "low" loses its side grips as
        // well, here hLeft and hRight.
        TSizeF Size;
        std::set<H> Expected;
    } const Cases[] = {
        {"plain", TAlignLayout::None, {}, false, {100, 60}, All},
        {"top", TAlignLayout::Top, {}, false, {100, 60}, {H::hBottom}},
        {"bottom", TAlignLayout::Bottom, {}, false, {100, 60}, {H::hTop}},
        {"right", TAlignLayout::Right, {}, false, {100, 60}, {H::hLeft}},
        {"fit left", TAlignLayout::FitLeft, {}, false, {100, 60}, {H::hRight}},
        {"client", TAlignLayout::Client, {}, false, {100, 60}, {}},
        {"proportional", TAlignLayout::None, {TPelmarkType::dtProportional}, false, {100, 60},
         {H::hLeftTop, H::hRightTop, H::hLeftBottom, H::hRightBottom, H::hRotatePoint, H::hRotateCenter}},
        {"no resize", TAlignLayout::None, {TPelmarkType::dtDontResize}, false, {100, 60},
         {H::hRotatePoint, H::hRotateCenter}},
        {"no rotate", TAlignLayout::None, {TPelmarkType::dtDontRotate}, false, {100, 60},
         {H::hLeft, H::hRight, H::hTop, H::hBottom, H::hLeftTop, H::hRightTop, H::hLeftBottom, H::hRightBottom}},
        {"hidden grips", TAlignLayout::None, {TPelmarkType::grHideT, TPelmarkType::grHideLT, TPelmarkType::grHideRB},
         false, {100, 60},
         {H::hLeft, H::hRight, H::hBottom, H::hRightTop, H::hLeftBottom, H::hRotatePoint, H::hRotateCenter}},
        {"locked", TAlignLayout::None, {}, true, {100, 60}, {}},
        // Low: no side grips at a height of 2 grips, no centre at 4 grips.
        {"low", TAlignLayout::None, {}, false, {100, 12},
         {H::hTop, H::hBottom, H::hLeftTop, H::hRightTop, H::hLeftBottom, H::hRightBottom, H::hRotatePoint}},
        {"narrow", TAlignLayout::None, {}, false, {24, 60},
         {H::hLeft, H::hRight, H::hTop, H::hBottom, H::hLeftTop, H::hRightTop, H::hLeftBottom, H::hRightBottom,
          H::hRotatePoint}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TDesignHost Host;
        TDesignBox *Box = Host.AddBox({40, 40, C.Size.width(), C.Size.height()}, C.Flags);
        Box->SetAlign(C.Align);
        Box->SetLocked(C.Locked);
        // Alignment, flags and lock are in place before the selection, so the frame meets them
        // when it takes the object. Changes to an object already framed are not covered here.
        Host.Scene()->SetSelectedObject(Box);
        std::set<H> Shown;
        // The loop casts plain numbers to handles, which needs the enumeration to run from 0 to
        // HandleCount without gaps.
        for (int h = 0; h < TZCursorD2::HandleCount; ++h)
            if (Host.Frame()->HandleExists(H(h)))
                Shown.insert(H(h));
        EXPECT_EQ(Shown, C.Expected);
    }
}

TEST(FrameGrips, GripSizeIsKeptWithinOneToTen)
{
    TZCursorD2 Frame;
    EXPECT_EQ(Frame.GripSize(), 6);
    // One value above the range, one below it, one inside it and the upper limit itself: 25 is cut
    // to 10 and 0.5 raised to 1, while 4 and 10 are kept as given.
    for (const auto &[Set, Stored] : {std::pair{25.0, 10.0}, {0.5, 1.0}, {4.0, 4.0}, {10.0, 10.0}}) {
        Frame.SetGripSize(Set);
        EXPECT_EQ(Frame.GripSize(), Stored) << Set;
    }
    EXPECT_FALSE(Frame.HitTest());
    EXPECT_FALSE(Frame.Stored());
}

TEST(FrameResize, ARotatedObjectKeepsTheCornerOppositeTheDraggedOne)
{
    TDesignHost Host;
    TDesignBox *Box = Host.AddBox({100, 80, 100, 60});
    Box->SetRotationAngle(30);
    Select(Host, Box);
    // The far corner is noted in window coordinates before the drag. Afterwards the same corner
    // has new local coordinates, hence the later mapping with the new Width and Height. The object
    // turns about a centre kept as a fraction of its size, so growing shifts that centre and the
    // position has to make up for it.
    const TPointF RightBottom = Host.At(Box, {100, 60});
    DragHandle(Host, H::hLeftTop, {-15, -30});
    // Along the axes of a box turned by 30 degrees, the window delta (-15, -30) comes to about 28
    // to the left and 18 upwards, so both sides must grow.
    EXPECT_GT(Box->Width(), 100);
    EXPECT_GT(Box->Height(), 60);
    ExpectNear(Host.At(Box, {Box->Width(), Box->Height()}), RightBottom, "right-bottom corner");
    EXPECT_EQ(Box->RotationAngle(), 30);
    EXPECT_GT(Box->Resizes, 0);
}

// The gauge is round (its ratio is 1); a proportional box keeps 4:3.
TEST(FrameResize, AProportionalObjectKeepsItsRatioAndTheFarCorner)
{
    for (bool Gauge : {true, false}) {
        SCOPED_TRACE(Gauge);
        TDesignHost Host;
        TControl *Obj = Gauge ? qobject_cast<TControl *>(Host.Place(QStringLiteral("TXGaugeC"), Host.Scheme(), {10, 10}))
                              : Host.AddBox({}, {TPelmarkType::dtProportional});
        ASSERT_NE(Obj, nullptr);
        Obj->SetBounds(100, 100, 160, 120);
        Select(Host, Obj);
        // The ratio is read back after SetBounds instead of being taken as 160 / 120, because the
        // gauge stays round whatever size it is asked for.
        const double Ratio = Obj->Width() / Obj->Height();
        const TRectF Before = Obj->BoundsRect();
        const TPointF RightTop = Host.At(Obj, {Obj->Width(), 0});
        // The pull is outward on both axes but uneven, 20 in width against 40 in height. Applying
        // both parts as they come would break the ratio, so one side has to follow from the other.
        DragHandle(Host, H::hLeftBottom, {-20, 40});
        EXPECT_GT(Obj->Width(), Before.width());
        EXPECT_NEAR(Obj->Width() / Obj->Height(), Ratio, 1e-4);
        ExpectNear(Host.At(Obj, {Obj->Width(), 0}), RightTop, "right-top corner");
    }
}

TEST(FrameResize, AnEdgeDraggedPastTheOppositeOneStopsAtTheGripSize)
{
    struct Case
    {
        H Handle;
        TPointF Delta;
        // The grip size doubles as the smallest side, in whole units: 8.4 leaves a side of 8.
        double GripSize;
        // The edge opposite the dragged one stays where it was. Dragging hLeft keeps the right
        // edge at 100 + 100 = 200, so x ends at 200 - 6 = 194; dragging hTop keeps the bottom at
        // 80 + 60 = 140, so y ends at 140 - 8 = 132.
        TRectF Expected;
    } const Cases[] = {
        {H::hRight, {-300, 0}, 6, {100, 80, 6, 60}},
        {H::hLeft, {300, 0}, 6, {194, 80, 6, 60}},
        {H::hBottom, {0, -200}, 6, {100, 80, 100, 6}},
        {H::hTop, {0, 200}, 8.4, {100, 132, 100, 8}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(int(C.Handle));
        TDesignHost Host;
        TDesignBox *Box = Host.AddBox({100, 80, 100, 60});
        Host.Frame()->SetGripSize(C.GripSize);
        Select(Host, Box);
        DragHandle(Host, C.Handle, C.Delta);
        EXPECT_EQ(Box->BoundsRect(), C.Expected);
    }
}

TEST(FrameResize, ADraggedEdgeStaysInsideTheParent)
{
    TDesignHost Host;
    TDesignBox *Box = Host.AddBox({300, 80, 60, 60});
    Select(Host, Box);
    DragHandle(Host, H::hRight, {80, 0});
    // The drag asks for a right edge at 300 + 60 + 80 = 440, but the scheme ends at 400, which
    // leaves a width of 100.
    EXPECT_EQ(Box->BoundsRect(), TRectF(300, 80, 100, 60));
}

TEST(FrameRotation, TheRotatePointTurnsTheObjectTowardsThePointer)
{
    TDesignHost Host;
    TDesignBox *Box = Host.AddBox({100, 80, 100, 60});
    Select(Host, Box);
    // The target (90, 30) lies level with the box's centre (50, 30) and to its right. The angle is
    // counted clockwise from straight up, so this gives 90.
    Host.Drag(Host.HandleAt(H::hRotatePoint), Host.At(Box, {90, 30}));
    EXPECT_EQ(Box->RotationAngle(), 90);
    EXPECT_EQ(Host.Frame()->RotationAngle(), 90);
}

TEST(FrameRotation, TheCentreMovesWithShiftAndOnlyWhileTheObjectIsNotTurned)
{
    // The negative angle is there because the rule is "not zero": a check for angles above zero
    // would let the centre move at -30.
    for (double Angle : {0.0, 30.0, -30.0}) {
        SCOPED_TRACE(Angle);
        TDesignHost Host;
        TDesignBox *Box = Host.AddBox({100, 80, 100, 60});
        Box->SetRotationAngle(Angle);
        Select(Host, Box);
        const TRectF Before = Box->BoundsRect();
        const TPointF Centre = Host.HandleAt(H::hRotateCenter);
        Host.Drag(Centre, Host.At(Box, {70, 20}), Qt::ShiftModifier);
        // The refused drag on a turned box must not turn into a move of its body either, so the
        // bounds are checked for each angle.
        EXPECT_EQ(Box->BoundsRect(), Before);
        // The centre is stored as a fraction of the size: (70, 20) in a box of 100 by 60 becomes
        // 0.7 and 20 / 60. A turned box keeps the default middle.
        const TPointF Expected = Angle == 0 ? TPointF(0.7, 20.0 / 60) : TPointF(0.5, 0.5);
        ExpectNear(Box->RotationCenter()->Point(), Expected, "rotation centre");
        EXPECT_FALSE(Host.Frame()->IsDragged(H::hRotateCenter)) << "the release clears it";
    }
}

TEST(FrameMove, AMoveStaysInsideTheParentUnlessTheObjectIsTurned)
{
    struct Case
    {
        double Angle;
        bool ParentBounds;
        // The drag asks for x = 100 + 350 = 450. Held inside the parent, which is 400 wide, a box
        // of width 100 stops at 300; a turned box, or a parent without the limit, gets the full
        // 450.
        double ExpectedX;
    } const Cases[] = {{0, true, 300}, {30, true, 450}, {0, false, 450}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Angle);
        TDesignHost Host;
        // The limit is a setting of the parent that holds the box, not of the box or the frame.
        Host.Scheme()->SetParentBounds(C.ParentBounds);
        TDesignBox *Box = Host.AddBox({100, 80, 100, 60});
        Box->SetRotationAngle(C.Angle);
        Select(Host, Box);
        // Beside the rotation-centre grip, which a press would otherwise catch.
        const TPointF Grab = Host.At(Box, {20, 20});
        // A second press arms the frame; the drag moves by window distance 350 to the right.
        Host.Drag(Grab, Grab + TPointF(350, 0));
        EXPECT_NEAR(Box->Position()->X(), C.ExpectedX, 0.01);
        EXPECT_EQ(Box->Position()->Y(), 80);
    }
}

// What a release reports: the events of the frame (fired with the slave still framed), NeedSave and
// the "RPI" refresh; a drag of the rotation centre alone reports nothing and leaves the next body
// drag free to move.
TEST(FrameRelease, EachKindOfDragReportsWhatChanged)
{
    struct Case
    {
        const char *Name;
        QStringList Events;
        int Rpi;
    } const Cases[] = {
        {"resize", {"Resize", "Change"}, 1},
        {"move", {"Move", "Change"}, 2},
        {"rotate", {"Rotate", "Change"}, 2},
        {"centre", {}, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TDesignHost Host;
        TDesignBox *Box = Host.AddBox({100, 80, 100, 60});
        Select(Host, Box);
        QStringList Events;
        TZCursorD2 *Frame = Host.Frame();
        // All four handlers append to the same list, so the comparison below checks the order too:
        // the specific event first, then "Change".
        auto Record = [&](const char *Name) {
            return TXLangEvent(nullptr, [&Events, Frame, Box, Name] {
                EXPECT_EQ(Frame->Slave(), Box);
                Events << QLatin1String(Name);
            });
        };
        Frame->SetOnResizeEvent(Record("Resize"));
        Frame->SetOnMoveEvent(Record("Move"));
        Frame->SetOnRotateEvent(Record("Rotate"));
        Frame->SetOnChangeEvent(Record("Change"));
        const TPointF Grab = Host.At(Box, {20, 20});
        // This second click has to come before the two resets below, so that nothing it causes is
        // counted as the drag's doing.
        Host.Click(Grab); // armed
        Host.Commands.clear();
        Host.Scene()->SetNeedSave(false);
        const QString Name = QLatin1String(C.Name);
        if (Name == QLatin1String("resize"))
            DragHandle(Host, H::hRight, {20, 0});
        else if (Name == QLatin1String("move"))
            Host.Drag(Grab, Grab + TPointF(20, 0));
        else if (Name == QLatin1String("rotate"))
            Host.Drag(Host.HandleAt(H::hRotatePoint), Host.At(Box, {90, 30}));
        else
            DragHandle(Host, H::hRotateCenter, {10, 10}, Qt::ShiftModifier);
        EXPECT_EQ(Events, C.Events);
        EXPECT_EQ(Host.Commands.count(QStringLiteral("RPI")), C.Rpi);
        EXPECT_EQ(Host.Scene()->NeedSave(), C.Rpi > 0);

        // Whatever the last drag was, a drag on the body now moves the object.
        const TPointF Body = Host.At(Box, {15, 15});
        // The position is read again here because the drag above may have changed it: after the
        // "move" case the box starts from x = 120.
        const TPointF Was = Box->Position()->Point();
        // The delta is in window axes, and Position moves by that same (0, 30) even in the
        // "rotate" case, where the box's own axes are turned by 90 degrees.
        Host.Drag(Body, Body + TPointF(0, 30));
        EXPECT_EQ(Box->Position()->Point(), Was + TPointF(0, 30));
    }
}

TEST(FramePaint, ADashedDarkBlueOutlineAndAGripThatTurnsRedUnderThePointer)
{
    TDesignHost Host;
    TDesignBox *Box = Host.AddBox({100, 80, 100, 60});
    // Without its own stroke the box draws no outline that could be mistaken for the frame's.
    Box->Stroke()->SetKind(TBrushKind::None);
    Select(Host, Box);
    // Blue has to lead both other channels by more than 60, so black, grey and white pixels do not
    // count.
    auto Bluish = [](QRgb P) { return qBlue(P) > qRed(P) + 60 && qBlue(P) > qGreen(P) + 60; };

    QImage Image = Host.Pixels();
    const TPointF TopLeft = Host.At(Box, {0, 0});
    int Blue = 0, Steps = 0;
    // Walks 80 pixels of the top edge and leaves out 10 at either end, where the corner grips are.
    // The two limits below therefore mean more than 16 and fewer than 72 blue pixels.
    for (int x = int(TopLeft.x()) + 10; x < int(TopLeft.x()) + 90; ++x, ++Steps)
        Blue += Bluish(Image.pixel(x, int(TopLeft.y())));
    EXPECT_GT(Blue, Steps / 5) << "the outline is drawn in dark blue";
    EXPECT_LT(Blue, Steps * 9 / 10) << "with gaps: it is dashed";

    const TPointF Grip = Host.HandleAt(H::hRight);
    QRgb P = Image.pixel(int(Grip.x()), int(Grip.y()));
    EXPECT_GT(qBlue(P), qRed(P)) << "a grip is blue";
    Host.Hover(Grip);
    EXPECT_TRUE(Host.Frame()->IsHot(H::hRight));
    // A fresh picture is needed, as Image still shows the grip from before the hover.
    P = Host.Pixels().pixel(int(Grip.x()), int(Grip.y()));
    EXPECT_GT(qRed(P), qBlue(P) + 60) << "under the pointer it turns red";
}

TEST(FrameLifetime, ANewSchemeLeavesTheFrameToFrameTheNextSelection)
{
    TDesignHost Host;
    // A QPointer turns null when its object is destroyed, which lets the test see whether the
    // frame lived on.
    QPointer<TZCursorD2> Frame = Host.Frame();
    Select(Host, Host.AddBox({40, 40, 100, 60}));
    Host.Scene()->NewSheme();
    ASSERT_FALSE(Frame.isNull());
    EXPECT_EQ(Frame->Slave(), nullptr);
    EXPECT_FALSE(Frame->Visible());
    // The frame sat in the old scheme beside its slave. To outlast that scheme it has to be moved
    // out, and it waits in the scene's content.
    EXPECT_EQ(Frame->Parent(), Host.Scene()->Content());

    // The scheme itself holds the frame while it is selected; its text never does.
    Host.Scene()->ResetPreparations();
    EXPECT_EQ(Frame->Parent(), Host.Scheme());
    EXPECT_FALSE(ObjectToDfmText(Host.Scheme()).contains(Frame->Name()));
    // The harder case: this time the scheme being replaced is itself the slave as well as the
    // frame's parent.
    Host.Scene()->NewSheme();
    ASSERT_FALSE(Frame.isNull());

    TDesignBox *Next = Host.AddBox({60, 60, 80, 40});
    Select(Host, Next);
    // It must be the very same frame, not a new one made for this selection.
    EXPECT_EQ(Host.Frame(), Frame.data());
    EXPECT_TRUE(Frame->Visible());
    EXPECT_EQ(Frame->Parent(), Next->Parent());
    EXPECT_EQ(Next->Parent()->ChildList().last(), Frame.data()) << "stacked over its siblings";
    EXPECT_EQ(Frame->BoundsRect(), Next->BoundsRect());
}

TEST(FrameLifetime, AFreedSlaveIsLetGoAtOnceAndTheSchemeFramedAfterwards)
{
    TDesignHost Host;
    TDesignBox *Box = Host.AddBox({40, 40, 100, 60});
    Select(Host, Box);
    delete Box;
    // Checked before any event is processed: the frame drops its slave during the delete itself,
    // while the message and the new selection come later, from the event loop that WaitUntil lets
    // run.
    EXPECT_EQ(Host.Frame()->Slave(), nullptr);
    EXPECT_FALSE(Host.Frame()->Visible());
    EXPECT_TRUE(Host.Shown.isEmpty()) << "no message box inside the removal";
    ASSERT_TRUE(WaitUntil([&] { return !Host.Shown.isEmpty(); }));
    EXPECT_EQ(Host.Shown, QStringList{"Selection2D No Slave"});
    EXPECT_EQ(Host.Frame()->Slave(), Host.Scheme());
}

TEST(FrameLifetime, AFrameThatWentWithItsParentIsMadeAgain)
{
    TDesignHost Host;
    TDesignBox *Holder = Host.AddBox({40, 40, 200, 150});
    auto *Inner = new TDesignBox(Host.Scheme());
    Inner->SetName(QStringLiteral("Inner"));
    // Inner is owned by the scheme but sits in Holder, and the frame joins its slave's parent.
    // Deleting Holder therefore takes the frame along with Inner.
    Inner->SetParent(Holder);
    Inner->SetBounds(20, 20, 60, 40);
    Host.Scene()->SetSelectedObject(Inner);
    QPointer<TZCursorD2> Old = Host.Frame();
    EXPECT_EQ(Old->Parent(), Holder);
    delete Holder;
    EXPECT_TRUE(Old.isNull()) << "it went with the object it sat in";
    // From here on the frame has to be fetched through Host.Frame() again, since the one held in
    // Old is gone.
    Select(Host, Host.AddBox({250, 40, 60, 40}));
    EXPECT_TRUE(Host.Frame()->Visible());
}

} // namespace
