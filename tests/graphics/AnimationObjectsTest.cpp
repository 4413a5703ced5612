// The path and frame-strip animations and the four animation objects an engineer places, run by a
// clock of the test's own that each Tick moves on before it steps the animation timer by hand.
#include "Animation.h"
#include "Bitmap.h"
#include "BitmapListAnimation.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "Exception.h"
#include "FakeDesignerServices.h"
#include "GraphicsTestSupport.h"
#include "Image.h"
#include "PathAnimation.h"
#include "PathData.h"
#include "ReferenceTree.h"
#include "Shapes3D.h"
#include "Strings.h"
#include "XAnimations.h"
#include "XImage.h"
#include "XPath.h"
#include "XShapes.h"
#include "XValue.h"
#include <QFile>
#include <QTemporaryDir>

namespace {

// The fake clock, set for the whole test.
struct FakeClock
{
    // Seconds, moved on by Tick alone. The tests work with differences only, so the starting
    // figure shows up in no expected value.
    double now = 500;
    FakeClock()
    {
        // The function reads now through this object's address, so a FakeClock has to stay where
        // it was built for as long as it is installed: a copy or a move would leave the animations
        // reading the old object.
        SetAnimationClock([this] { return now; });
    }
    // Takes away the function that points at this object; left installed, it would read now after
    // the object is gone, in whatever test runs next.
    ~FakeClock() { SetAnimationClock(nullptr); }
    void Tick(double Seconds)
    {
        // Time moves before the step, so the step sees all of Seconds as elapsed. With no timer
        // the step is skipped: runs outside a window, and animations in the designer, may never
        // have made one, and tests of those still want to let time pass.
        now += Seconds;
        if (TeAniThread *timer = TeAniThread::Current())
            timer->StepAnimations();
    }
    void Ticks(int Count, double Seconds)
    {
        // Many small steps instead of one jump, because each step is a frame. Ticks(4, 0.25) shows
        // a one-second pass at 0.25, 0.5, 0.75 and 1; a quarter is exact in binary, so the sum
        // lands on the end without a rounding rest.
        for (int i = 0; i < Count; ++i)
            Tick(Seconds);
    }
};

// Members are destroyed in reverse order, so the window and what hangs on it go while the fake
// clock is still installed. Keep clock declared before window: the other way round, animations
// still running at the end of a test would be taken down with the clock already reset.
struct AnimationObjects : ::testing::Test
{
    FakeClock clock;
    TForm window;
    TXRectangle *rect = new TXRectangle(&window);
    // Runs that ended, totalled over all animations whose OnFinish counts here: those from
    // AddPath, and those a test connects itself.
    int finished = 0;

    AnimationObjects()
    {
        // The name is part of what is checked later: the reference view row and the stored text
        // both have to say Rect1. The bounds start at 0, 0, so a position read after a run comes
        // from the path alone.
        rect->SetName(QStringLiteral("Rect1"));
        rect->SetParent(&window);
        rect->SetBounds(0, 0, 40, 40);
    }
    template <class T>
    T *Add(TFmxObject *Parent = nullptr)
    {
        // The animation is built with the window and hung into Parent, or into the rectangle when
        // none is given. SetParent also points AnimateObject at that parent, which the reference
        // view and storing tests rely on. The duration of 1 makes a Tick of 0.25 a quarter of the
        // pass. Nothing is started here.
        auto *ani = new T(&window);
        ani->SetParent(Parent ? Parent : rect);
        ani->SetDuration(1);
        return ani;
    }
    TePathAnimation *AddPath(const QString &Data)
    {
        // Path, offset and Rotate are still open when this returns: the caller completes the
        // settings and then calls Start. The finish handler adds to the counter of the fixture, so
        // with several paths in one test the count is their sum.
        auto *ani = Add<TePathAnimation>();
        ani->Path()->SetData(Data);
        ani->OnFinish = [this](TeAnimation *) { ++finished; };
        return ani;
    }
};

// --- the path animation ----------------------------------------------------------------------

TEST(Spline, PassesThroughEveryPointWithNaturalEnds)
{
    // The last piece is longer than the others and goes up again, so a curve that only fits evenly
    // spaced or symmetric points would miss one of them. The argument of PointAt is the index of a
    // point, with fractions for the places between.
    const QVector<TPointF> points{{0, 0}, {1, 1}, {2, 0}, {5, 3}};
    const TSpline spline(points);
    for (int i = 0; i < points.size(); ++i)
        EXPECT_EQ(spline.PointAt(i), points[i]) << i;
    // Three points (0, 0), (1, 1), (2, 0): the middle second derivative is -3, so halfway along
    // the first piece y is 0.5 + 3 * 0.375 / 6.
    const TSpline arch({{0, 0}, {1, 1}, {2, 0}});
    // The -3 comes from the natural ends, where the second derivative is 0: for the middle point 4
    // * m = 6 * (0 - 2 * 1 + 0) = -12. The x values 0, 1, 2 are evenly spaced and have no
    // curvature, so x stays linear and is 0.5 here.
    EXPECT_DOUBLE_EQ(arch.PointAt(0.5).y(), 0.6875);
    EXPECT_DOUBLE_EQ(arch.PointAt(0.5).x(), 0.5);
    // Beyond the ends the end pieces go on.
    EXPECT_DOUBLE_EQ(TSpline({{0, 0}, {10, 0}}).PointAt(1.5).x(), 15);
    // A single point has no piece to follow, so the argument plays no part and the point itself
    // comes back.
    EXPECT_EQ(TSpline({{3, 4}}).PointAt(0.7), TPointF(3, 4));
}

// Start shows the first frame at once, without a tick: the path's first point plus the offset.
// Both lines of the path are 100 long, so half the pass ends at the corner, (100, 0) + (10, 0) =
// (110, 0), and the full pass at (110, 100).
TEST_F(AnimationObjects, APathAnimationMovesItsObjectAlongThePathShiftedByTheOffset)
{
    TePathAnimation *ani = AddPath(QStringLiteral("M0,0 L100,0 L100,100"));
    ani->SetOffsetX(10);
    ani->Start();
    EXPECT_EQ(rect->Position()->Point(), TPointF(10, 0));
    clock.Ticks(2, 0.25);
    EXPECT_EQ(rect->Position()->Point(), TPointF(110, 0));
    clock.Ticks(2, 0.25);
    EXPECT_EQ(rect->Position()->Point(), TPointF(110, 100));
    EXPECT_EQ(finished, 1);

    // A recorded start point becomes the origin of the following runs.
    rect->Position()->SetPoint({5, 7});
    ani->SetStartPoint();
    ani->Start();
    EXPECT_EQ(rect->Position()->Point(), TPointF(25, 7));
}

TEST_F(AnimationObjects, RotateTurnsOnlyOnMovesAlongBothAxesAndNeverAtTheEnds)
{
    // Along one axis: the angle stays.
    for (const char *line : {"M0,0 L100,0", "M0,0 L0,100"}) {
        SCOPED_TRACE(line);
        // Every turn of the loop adds one more animation to the same rectangle. The four ticks
        // below run it to its end, so it no longer writes when the next one starts.
        TePathAnimation *straight = AddPath(QString::fromLatin1(line));
        straight->SetRotate(true);
        // 33 is an angle that neither line would give, so any write to the angle, even of 0 or 90,
        // would show.
        rect->SetRotationAngle(33);
        straight->Start();
        clock.Ticks(4, 0.25);
        EXPECT_DOUBLE_EQ(rect->RotationAngle(), 33);
    }

    // Down and to the right: turned by -45 degrees, and a backward pass by 180 more; the frames
    // at the very start and end of the pass leave the angle the previous frame gave.
    TePathAnimation *diagonal = AddPath(QStringLiteral("M0,0 L100,100"));
    diagonal->SetRotate(true);
    rect->SetRotationAngle(33);
    diagonal->Start();
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 33) << "t = 0";
    clock.Tick(0.5);
    EXPECT_NEAR(rect->RotationAngle(), -45, 1e-9);
    // Put back to 33 between the frames: the frame at 0.5 has just written -45, and without the
    // reset the check at the end could not tell "left alone" from "written again".
    rect->SetRotationAngle(33);
    clock.Tick(0.5);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 33) << "t = 1";
    diagonal->SetInverse(true);
    diagonal->Start();
    clock.Tick(0.5);
    // Going back from (100, 100) to (0, 0) the direction is 135 degrees, and the 180 of a backward
    // pass make it 315. That is the same orientation as -45, so the object does not flip over, but
    // the check wants the number itself, not an angle modulo 360.
    EXPECT_NEAR(rect->RotationAngle(), 135 + 180, 1e-9);
}

TEST_F(AnimationObjects, APathKeepsTheFiguresInOrderAndAnEmptyPathMovesNothing)
{
    TePathAnimation *ani = AddPath(QStringLiteral("M0,0 L10,0 L10,10 Z M50,50 L60,50"));
    ani->Start();
    // Z repeats the first point of its figure, which gives the fourth entry (0, 0). The next
    // figure simply follows in the list, so the six points form one sequence and the run ends at
    // the last of them, (60, 50).
    EXPECT_EQ(ani->Polygon(), (QVector<TPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {50, 50}, {60, 50}}));
    clock.Ticks(4, 0.25);
    EXPECT_EQ(rect->Position()->Point(), TPointF(60, 50));

    // No points, or a reference object that is no 2D control: nothing moves, the run ends as usual.
    rect->Position()->SetPoint({1, 2});
    TePathAnimation *empty = AddPath(QString());
    empty->Start();
    clock.Ticks(4, 0.25);
    // A plain object has no position to write. It dies at the end of the test, before the window
    // with the animation that names it; its run is over by then.
    TFmxObject plain;
    TePathAnimation *other = AddPath(QStringLiteral("M0,0 L100,0"));
    other->SetAnimateObject(&plain);
    // Without this option the parent stays the reference object, and the run would move the
    // rectangle after all.
    other->SetAnimateObjectOptions(TXFAnimateObjectOptions::aoAnimateObject);
    other->Start();
    clock.Ticks(4, 0.25);
    EXPECT_EQ(rect->Position()->Point(), TPointF(1, 2));
    // One for each of the three runs: the two figures, the empty path and the object that cannot
    // be moved. A run that has nothing to write still takes its time and reports its end.
    EXPECT_EQ(finished, 3);
}

// --- the frame strip -------------------------------------------------------------------------

// A 400 x 300 strip of 4 x 3 cells of 100 x 100, each of its own colour.
TAlphaColor CellColor(int Column, int Row)
{
    // The column goes into red and the row into green, so a wrong cell shows which of the two is
    // off. The largest values, 3 * 60 + 10 = 190 and 2 * 100 + 20 = 220, still fit a byte.
    // CellColor(1, 2) is 0xFF46DC00. Alpha is full, so premultiplied storage keeps the colour
    // exactly.
    return 0xFF000000u | TAlphaColor(Column * 60 + 10) << 16 | TAlphaColor(Row * 100 + 20) << 8;
}

// Fills each cell to its borders without a gap, so that a probe next to a cell's edge finds the
// neighbour's colour as soon as a frame is cut one or two pixels off.
void PaintStrip(TBitmap *Strip)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    image.setPixel(column * 100 + x, row * 100 + y, CellColor(column, row));
    Strip->SetImage(image);
}

TEST_F(AnimationObjects, AFrameStripShowsTheCellOfTheFrameForTheTime)
{
    auto *image = new TImage(&window);
    image->SetParent(rect);
    // The animation hangs in the image, not in the rectangle: its property name Bitmap is looked
    // up on the parent.
    auto *ani = Add<TeBitmapListAnimation>(image);
    ani->SetPropertyName(QStringLiteral("Bitmap"));
    PaintStrip(ani->Bitmap());
    // Ten frames in three rows need four columns, so a cell is 400 / 4 by 300 / 3 pixels, and the
    // last two of the twelve cells belong to no frame.
    ani->SetFrameCount(10);
    ani->SetFrameRowCount(3);
    ani->Start();
    TBitmap *target = image->Bitmap();
    EXPECT_EQ(target->Width(), 100);
    EXPECT_EQ(target->Height(), 100);
    EXPECT_EQ(target->Pixel(50, 50), CellColor(0, 0));
    clock.Ticks(11, 0.05); // t 0.55: frame 5
    // Frames count from 0, row by row: frame 5 is in column 5 mod 4 = 1 and row 5 / 4 = 1. The
    // probes near two opposite corners check the cut on all four sides. Frame 9, further down,
    // gives column 1 and row 2 in the same way.
    EXPECT_EQ(target->Pixel(1, 1), CellColor(1, 1));
    EXPECT_EQ(target->Pixel(98, 98), CellColor(1, 1));
    clock.Ticks(9, 0.05); // t 1: frame 9
    EXPECT_EQ(target->Pixel(50, 50), CellColor(1, 2));

    // One frame: the whole strip.
    ani->SetFrameCount(1);
    // A row count below 1 is raised to 1, so there is always a row to divide the strip's height
    // by. With one frame in one row the cell is the whole strip, and the target grows to its 400
    // pixels.
    ani->SetFrameRowCount(0);
    EXPECT_EQ(ani->FrameRowCount(), 1);
    ani->Start();
    EXPECT_EQ(target->Width(), 400);
    EXPECT_EQ(target->Pixel(350, 250), CellColor(3, 2));

    // An outside strip replaces the own one; a null one changes nothing.
    TBitmap outside;
    // A local bitmap that the animation only refers to. It has to outlive the runs that draw from
    // it; further down the reference moves on to the image's own bitmap before this one goes.
    outside.SetSize(20, 10);
    outside.Clear(0xFF0000FF);
    ani->SetAnimationBitmapRef(&outside);
    ani->SetAnimationBitmapRef(nullptr);
    EXPECT_EQ(ani->GetFrameSource(), &outside);
    ani->Start();
    EXPECT_EQ(target->Width(), 20);
    EXPECT_EQ(target->Pixel(5, 5), 0xFF0000FFu);

    // A strip that is its own target would be cleared (or cut to one frame) by drawing into itself:
    // it is left as it is.
    ani->SetAnimationBitmapRef(target);
    ani->Start();
    EXPECT_EQ(target->Width(), 20);
    EXPECT_EQ(target->Pixel(5, 5), 0xFF0000FFu);

    // No frames: nothing is drawn, the run goes on.
    target->Clear(0xFF123456);
    // The run started just before is still going when this one starts over it. The restart reports
    // no end, and the handler is attached only here, so the single count belongs to the run
    // without frames.
    ani->SetFrameCount(0);
    ani->OnFinish = [this](TeAnimation *) { ++finished; };
    ani->Start();
    clock.Ticks(4, 0.25);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(target->Pixel(5, 5), 0xFF123456u);
}

bool WriteTextFile(const QString &Name, const QString &Text)
{
    QFile file(Name);
    // Compares bytes with bytes: write returns the number of UTF-8 bytes, which is larger than the
    // length of the string once it holds letters beyond ASCII. A file that does not open or a
    // short write gives false. The file is closed on return, so the project can read it right
    // away.
    return file.open(QIODevice::WriteOnly) && file.write(Text.toUtf8()) == Text.toUtf8().size();
}

// --- the animation objects in a run --------------------------------------------------------

const QString kTurningRectangle = QStringLiteral(
    "  object Store1: TXValue\n"
    "  end\n"
    "  object Rect1: TXRectangle\n"
    "    Position.X = 50\n"
    "    Position.Y = 50\n"
    "    object Turn1: TXFloatAnimation\n"
    "      Value = True\n"
    "      Duration = 3\n"
    "      Delay = 0.6\n"
    "      PropertyName = 'RotationAngle'\n"
    "      StartValue = 0\n"
    "      StopValue = 360\n"
    "      StartFromCurrent = True\n"
    "      object Link1: TXLinkToValue\n"
    "        ToObject = Store1\n"
    "      end\n"
    "    end\n"
    "  end\n");

TEST(AnimationObjectRun, AStoredFloatAnimationTurnsItsParentFromTheRunsStart)
{
    FakeClock clock;
    TSchemeRun run(SchemeText(kTurningRectangle));
    auto *turn = run.Get<TXFloatAnimation>("Turn1");
    auto *rect = run.Get<TXRectangle>("Rect1");
    auto *store = run.Get<TXValue>("Store1");
    ASSERT_TRUE(turn && rect && store);
    EXPECT_FALSE(turn->Visible()) << "the icon is hidden while the project runs";
    EXPECT_TRUE(turn->Running());
    // Five tenths of a second are still within the delay of 0.6. The sixth tick uses it up and
    // writes the start value, and only then does the pass begin: six ticks of 0.25 make 1.5 of its
    // 3 seconds, half of 360. The tolerance takes up that tenths are not exact in binary.
    clock.Ticks(5, 0.1);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 0);
    clock.Tick(0.1); // the delay runs out
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 0);
    clock.Ticks(6, 0.25);
    EXPECT_NEAR(rect->RotationAngle(), 180, 1e-3);

    // A link writing 0 stops it at the end; its own link delivers False before OnEnd fires.
    QVariant deliveredBeforeEnd;
    // The handler takes down what the store holds at the moment OnEnd fires, which proves the
    // order. The variant starts out invalid, so the comparison with False also fails if the event
    // never comes.
    turn->SetOnEnd(TXLangEvent(nullptr, [&] { deliveredBeforeEnd = store->IRGetLinkToValue(); }));
    // The link gives a number, and 0 counts as False. Switching off is a stop, which goes to the
    // end of the pass: 360 at once, not the 180 reached so far.
    turn->IRSetLinkToValue(0);
    EXPECT_FALSE(turn->Running());
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 360);
    EXPECT_EQ(deliveredBeforeEnd, QVariant(false));
}

// A stored Value of True is kept as a setting and acts only once a scheme runs. The test goes
// through the two ways of reading without a run: plain text, and a project loaded while a designer
// exists.
TEST(AnimationObjectRun, ReadingAValueTrueStartsNothingAndTheDesignerNeverRuns)
{
    FakeClock clock;
    {
        // Read outside any window: stored only, nothing ran.
        std::unique_ptr<TComponent> read(ComponentFromText(SchemeText(kTurningRectangle)));
        auto *turn = qobject_cast<TXFloatAnimation *>(read->FindComponent(QStringLiteral("Turn1")));
        ASSERT_TRUE(turn);
        EXPECT_TRUE(turn->Value());
        EXPECT_FALSE(turn->Running());
        EXPECT_DOUBLE_EQ(qobject_cast<TXRectangle *>(read->FindComponent(QStringLiteral("Rect1")))->RotationAngle(), 0);
    }
    TGraphicsDesigner designer;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Turning.xPrj"));
    ASSERT_TRUE(WriteTextFile(file, SchemeText(kTurningRectangle)));
    TForm window;
    TXProject project(&window);
    ASSERT_TRUE(project.SchemeLoadFromFile(file));
    TXScheme *scheme = project.MainScene()->ActiveScheme();
    ASSERT_TRUE(scheme);
    auto *turn = qobject_cast<TXFloatAnimation *>(scheme->FindComponent(QStringLiteral("Turn1")));
    // The condition for all that follows: if the object were not in the designing state, an
    // animation that stands still would say nothing about the designer.
    ASSERT_TRUE(turn && turn->IsDesigning());
    // Both ways of starting a float object are tried, its value and SetOn. The ticks below make 5
    // seconds, more than the 0.6 of delay and 3 of duration, so a run that had started would have
    // left the angle at 360.
    turn->SetValue(true);
    turn->SetOn();
    EXPECT_FALSE(turn->Running());
    clock.Ticks(10, 0.5);
    EXPECT_DOUBLE_EQ(qobject_cast<TXRectangle *>(scheme->FindComponent(QStringLiteral("Rect1")))->RotationAngle(), 0);
}

TEST(AnimationObjectRun, AnEngineAnimationReadSwitchedOnStartsWithTheRun)
{
    FakeClock clock;
    const QString body = QStringLiteral("  object Rect1: TXRectangle\n"
                                        "    object Grow1: TeFloatAnimation\n"
                                        "      Enabled = True\n"
                                        "      Duration = 1\n"
                                        "      PropertyName = 'Opacity'\n"
                                        "      StartValue = 0\n"
                                        "      StopValue = 1\n"
                                        "    end\n"
                                        "  end\n");
    std::unique_ptr<TComponent> read(ComponentFromText(SchemeText(body)));
    auto *readRect = qobject_cast<TXRectangle *>(read->FindComponent(QStringLiteral("Rect1")));
    // 1 is the opacity of a rectangle that nothing has touched. The first frame of a run would
    // have made it 0, as the check after the scheme's start shows.
    EXPECT_DOUBLE_EQ(readRect->Opacity(), 1) << "reading does not run it";

    TSchemeRun run(SchemeText(body));
    auto *grow = run.Get<TeFloatAnimation>("Grow1");
    ASSERT_TRUE(grow);
    EXPECT_TRUE(grow->Running());
    // The start of the scheme has already shown the first frame, before any tick. Two ticks of
    // 0.25 then reach half of the one-second pass.
    EXPECT_DOUBLE_EQ(run.Get<TXRectangle>("Rect1")->Opacity(), 0);
    clock.Ticks(2, 0.25);
    EXPECT_DOUBLE_EQ(run.Get<TXRectangle>("Rect1")->Opacity(), 0.5);
}

// --- switching ---------------------------------------------------------------------------------

TEST_F(AnimationObjects, SetOnAndSetOffMeanOppositeThingsOnColourAndFloatObjects)
{
    rect->Fill()->SetColor(0xFF000000);
    auto *color = Add<TXColorAnimation>();
    color->SetPropertyName(QStringLiteral("Fill.Color"));
    color->SetStopValue(0xFFFFFFFF);
    color->SetOff();
    EXPECT_TRUE(color->Running());
    EXPECT_TRUE(color->Value());
    color->SetOn();
    EXPECT_FALSE(color->Running());
    // White without a single tick: the stop itself writes the stop value. That is why no start
    // value is needed here.
    EXPECT_EQ(rect->Fill()->Color(), 0xFFFFFFFFu);

    auto *turn = Add<TXFloatAnimation>();
    turn->SetPropertyName(QStringLiteral("RotationAngle"));
    turn->SetOn();
    EXPECT_TRUE(turn->Running());
    EXPECT_EQ(turn->IRGetLinkToValue(), QVariant(true));
    turn->SetPauseOn();
    EXPECT_TRUE(turn->Pause());
    turn->SetPauseOff();
    turn->SetOff();
    EXPECT_FALSE(turn->Running());
    EXPECT_EQ(turn->IRGetLinkToValue(), QVariant(false));
}

TEST_F(AnimationObjects, APausedColourHoldsItsFirstFrameAndAPausedPathIgnoresValue)
{
    rect->Fill()->SetColor(0xFF000000);
    auto *color = Add<TXColorAnimation>();
    color->SetPropertyName(QStringLiteral("Fill.Color"));
    color->SetStartValue(0xFF0000FF);
    color->SetStopValue(0xFFFF00FF);
    // Paused before it is switched on. The start still writes the first frame, so the fill turns
    // from black to the start colour and then stays there however many ticks pass.
    color->SetPause(true);
    color->SetValue(true);
    EXPECT_EQ(rect->Fill()->Color(), 0xFF0000FFu);
    clock.Ticks(3, 0.25);
    EXPECT_EQ(rect->Fill()->Color(), 0xFF0000FFu);
    color->SetPause(false);
    // The 0.75 seconds of the pause do not count; otherwise this tick would be past the end. The
    // pass is at one half: red is Trunc(255 * 0.5) = 127 = 0x7F, blue is the same at both ends.
    clock.Tick(0.5);
    EXPECT_EQ(rect->Fill()->Color(), 0xFF7F00FFu);

    auto *path = Add<TXPathAnimation>();
    path->Path()->SetData(QStringLiteral("M0,0 L100,0"));
    path->SetPause(true);
    path->SetValue(true);
    // A path object differs from the colour object here: under a pause it takes the value but does
    // not begin a run, so Value and Running part.
    EXPECT_TRUE(path->Value());
    EXPECT_FALSE(path->Running());
}

TEST_F(AnimationObjects, APathObjectFollowsItsLinkedPathAndShowsAHiddenObject)
{
    auto *track = new TXPath(&window);
    track->SetParent(&window);
    track->Data()->SetData(QStringLiteral("M0,0 L200,0"));
    // The mover hangs in the window itself, so the rectangle has to be named and chosen as the
    // reference object below.
    auto *mover = Add<TXPathAnimation>(&window);
    mover->SetLinkPath(track);
    mover->SetAnimateObject(rect);
    mover->SetAnimateObjectOptions(TXFAnimateObjectOptions::aoAnimateObject);
    // A hidden reference object makes a plain animation stop at once. The path object shows it as
    // part of its start, which is what lets this run go on.
    rect->SetVisible(false);
    // The path's current data counts, not what it held when it was linked.
    track->Data()->SetData(QStringLiteral("M0,0 L0,80"));
    mover->SetValue(true);
    EXPECT_TRUE(rect->Visible());
    EXPECT_TRUE(mover->Running());
    clock.Ticks(4, 0.25);
    EXPECT_EQ(rect->Position()->Point(), TPointF(0, 80));
}

// The value is converted before anything is changed. When the conversion throws, Value and Running
// are both as they were, and the same object can be started by the next link value, here the text
// "true".
TEST_F(AnimationObjects, ALinkThatIsNoBooleanRaisesToItsCallerAndStartsNothing)
{
    auto *turn = Add<TXFloatAnimation>();
    turn->SetPropertyName(QStringLiteral("RotationAngle"));
    EXPECT_THROW(turn->IRSetLinkToValue(QStringLiteral("abc")), Exception);
    EXPECT_FALSE(turn->Running());
    EXPECT_FALSE(turn->Value());
    turn->IRSetLinkToValue(QStringLiteral("true"));
    EXPECT_TRUE(turn->Running());
}

TEST_F(AnimationObjects, DeletingTheLinkedPathOrSourceImageDropsTheReference)
{
    auto *track = new TXPath(&window);
    auto *picture = new TXImage(&window);
    auto *mover = Add<TXPathAnimation>();
    auto *strip = Add<TXBitmapListlAnimation>();
    mover->SetLinkPath(track);
    strip->SetAnimateSourceOptions(TXFAnimateSourceOptions::aoExternal);
    strip->SetSourceImage(picture);
    // Another object's notice changes nothing.
    mover->IDDoNotification(picture, TXNotificationType::ntBeforeOtherDelete, {});
    strip->IDDoNotification(track, TXNotificationType::ntBeforeOtherDelete, {});
    mover->IDDoNotification(track, TXNotificationType::ntAfterRename, {});
    EXPECT_EQ(mover->LinkPath(), track);
    EXPECT_EQ(strip->SourceImage(), picture);
    mover->IDDoNotification(track, TXNotificationType::ntBeforeOtherDelete, {});
    strip->IDDoNotification(picture, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(mover->LinkPath(), nullptr);
    EXPECT_EQ(strip->SourceImage(), nullptr);
}

TEST_F(AnimationObjects, AStripObjectPlaysTheSchemeImageItNamesWhenTheRunStarts)
{
    auto *picture = new TXImage(&window);
    picture->SetParent(&window);
    picture->Bitmap()->SetSize(40, 20);
    picture->Bitmap()->Clear(0xFF00FF00);
    auto *shown = new TXImage(&window);
    shown->SetParent(&window);
    auto *strip = Add<TXBitmapListlAnimation>(shown);
    strip->SetPropertyName(QStringLiteral("Bitmap"));
    // Given a size first, so that the empty bitmap after the change of option is a result and not
    // the state it was created in.
    strip->Bitmap()->SetSize(8, 8);
    strip->SetAnimateSourceOptions(TXFAnimateSourceOptions::aoExternal);
    EXPECT_TRUE(strip->Bitmap()->IsEmpty()) << "an outside strip drops the own one";
    strip->SetSourceImage(picture);
    strip->SetFrameCount(2);
    strip->SetValue(false);
    // Called by hand, because no scheme is run here. It is the step that hides the icon, and it
    // comes after the source image and the frame count are set and before the first run.
    strip->IRAfterRun();
    EXPECT_FALSE(strip->Visible());
    strip->SetOff(); // starts the strip object
    EXPECT_TRUE(strip->Running());
    // Two frames in one row: half of the picture's 40 pixels. The own strip of 8 pixels would have
    // given 4.
    EXPECT_EQ(shown->Bitmap()->Width(), 20);
    EXPECT_EQ(shown->Bitmap()->Pixel(3, 3), 0xFF00FF00u);
    // Going back to the own strip also lets go of the named image, so no stale reference is left
    // to be stored or notified.
    strip->SetAnimateSourceOptions(TXFAnimateSourceOptions::soInternal);
    EXPECT_EQ(strip->SourceImage(), nullptr);
}

// --- design ------------------------------------------------------------------------------------

TEST_F(AnimationObjects, NewObjectsGetTheirSettingsFromTheirParent)
{
    auto *turn = Add<TXFloatAnimation>();
    // The parent has to be set before this call, since the property name is chosen by looking at
    // it. The duration of 1 from Add is replaced by 3, and nothing is switched on: an object that
    // has just been placed stands still.
    turn->IDDoAfterNew();
    EXPECT_EQ(turn->PropertyName(), QStringLiteral("RotationAngle"));
    EXPECT_EQ(turn->StartValue(), 0);
    EXPECT_EQ(turn->StopValue(), 360);
    EXPECT_EQ(turn->Duration(), 3);
    EXPECT_EQ(turn->Delay(), 0.6);
    EXPECT_FALSE(turn->Enabled());

    auto *color = Add<TXColorAnimation>();
    color->IDDoAfterNew();
    EXPECT_EQ(color->PropertyName(), QStringLiteral("Fill.Color"));
    EXPECT_EQ(color->StartValue(), 0xFF008000u);
    EXPECT_EQ(color->StopValue(), 0xFFFF0000u);
    EXPECT_EQ(color->Duration(), 3);

    auto *strip = Add<TXBitmapListlAnimation>();
    strip->IDDoAfterNew();
    EXPECT_EQ(strip->PropertyName(), QStringLiteral("Bitmap"));
    EXPECT_EQ(strip->Delay(), 0.6);

    // A parent that is no control leaves the float animation's property as it was.
    TFmxObject plain;
    auto *loose = new TXFloatAnimation(&window);
    loose->SetParent(&plain);
    loose->IDDoAfterNew();
    EXPECT_EQ(loose->PropertyName(), QString());
    // Taken out again because plain is a local and goes at the end of the test, while the
    // animation stays with the window.
    loose->SetParent(nullptr);
}

// On a 3D object RotationAngle has three parts, so the property name has to go one level deeper.
// The cube is in no window, so the run is finished inside SetValue, with the new object's delay
// and duration playing no part: Y is at 360 and X untouched.
TEST(AnimationObjectDesign, AFloatObjectDroppedIntoA3DObjectTurnsItAboutY)
{
    TCube cube;
    auto *turn = new TXFloatAnimation(&cube);
    turn->SetParent(&cube);
    turn->IDDoAfterNew();
    EXPECT_EQ(turn->PropertyName(), QStringLiteral("RotationAngle.Y"));
    // Outside any window the run is immediate.
    turn->SetValue(true);
    EXPECT_DOUBLE_EQ(cube.RotationAngle()->Y(), 360);
    EXPECT_DOUBLE_EQ(cube.RotationAngle()->X(), 0);
}

TEST_F(AnimationObjects, TheFloatObjectShowsItsAnimateObjectInTheReferenceViewWhenItAnimatesIt)
{
    QStringList rows;
    // The handler is shared by the whole program and writes into a local list, so it is taken away
    // again before the list goes out of scope.
    SetReferenceTreeHandler([&](const QString &Prop, TFmxObject *Target, TFmxObject *Owner, TFmxObject *) {
        rows << ReferenceTreeItemText(Prop, Target, Owner);
    });
    auto *turn = Add<TXFloatAnimation>();
    turn->SetName(QStringLiteral("Turn1"));
    TFmxObject row;
    // Three calls and one row. The first adds nothing, because the parent is still the chosen
    // reference, although AnimateObject already names Rect1. The second has both the option and
    // the object. The third has the option but no object.
    turn->IDAddOnReferangesOnObject(&row);
    turn->SetAnimateObjectOptions(TXFAnimateObjectOptions::aoAnimateObject);
    turn->IDAddOnReferangesOnObject(&row);
    turn->SetAnimateObject(nullptr);
    turn->IDAddOnReferangesOnObject(&row);
    SetReferenceTreeHandler(nullptr);
    EXPECT_EQ(rows, QStringList{QStringLiteral("Turn1.AnimateObject <~ Rect1")});
}

TEST(AnimationObjectDesign, ThePickersAnswerForTheirPropertiesOnly)
{
    TGraphicsDesigner designer;
    TSchemeRun run(SchemeText(QStringLiteral("  object Rect1: TXRectangle\n"
                                             "    object Turn1: TXFloatAnimation\n    end\n"
                                             "    object Paint1: TXColorAnimation\n    end\n"
                                             "    object Move1: TXPathAnimation\n    end\n"
                                             "    object Strip1: TXBitmapListlAnimation\n    end\n"
                                             "  end\n"
                                             "  object Image1: TXImage\n  end\n")));
    auto *rect = run.Get<TXRectangle>("Rect1");
    auto *image = run.Get<TXImage>("Image1");
    ASSERT_TRUE(rect && image);
    TFakeDesignerServices services;
    // Two of the three lists get an answer, each picking a different property so that a mix-up
    // would show. The plain object list gets none, which the object under test sees as a cancel.
    services.ObjectPropertyLists.Answer = [&](const TObjectPropertyListRequest &) {
        return std::optional<TPropertyPick>(TPropertyPick{image, QStringLiteral("Opacity")});
    };
    services.ObjectObjectLists.Answer = [&](const TObjectObjectListRequest &) {
        return std::optional<TPropertyPick>(TPropertyPick{image, QStringLiteral("Bitmap")});
    };

    auto *turn = run.Get<TXFloatAnimation>("Turn1");
    auto *paint = run.Get<TXColorAnimation>("Paint1");
    auto *move = run.Get<TXPathAnimation>("Move1");
    auto *strip = run.Get<TXBitmapListlAnimation>("Strip1");
    ASSERT_TRUE(turn && paint && move && strip);
    EXPECT_TRUE(turn->IDClickPropertyButton(QStringLiteral("PropertyName")));
    // Written in small letters on purpose: button names are compared without regard to case. For
    // float and colour objects both buttons open the same picker, and just the type filter
    // differs, Single or TAlphaColor.
    EXPECT_TRUE(paint->IDClickPropertyButton(QStringLiteral("animateobject")));
    ASSERT_EQ(services.ObjectPropertyLists.Requests.size(), 2);
    EXPECT_EQ(services.ObjectPropertyLists.Requests[0].MethodTypeFilter, QStringLiteral("Single;Variant"));
    EXPECT_EQ(services.ObjectPropertyLists.Requests[1].MethodTypeFilter, QStringLiteral("TAlphaColor;Variant"));
    EXPECT_EQ(turn->AnimateObject(), image);

    // The object picker: also a cancel is an answered button.
    move->SetAnimateObject(rect);
    EXPECT_TRUE(move->IDClickPropertyButton(QStringLiteral("AnimateObject")));
    ASSERT_EQ(services.ObjectLists.Requests.size(), 1);
    const TObjectListRequest &objectRequest = services.ObjectLists.Requests[0];
    EXPECT_EQ(objectRequest.Caption, QStringLiteral(" Select: Object Have Value"));
    EXPECT_EQ(objectRequest.DefaultObjectName, QStringLiteral("Rect1"));
    EXPECT_EQ(objectRequest.ClasesFilter, QString());
    EXPECT_EQ(objectRequest.BaseFMXObject, run.Scheme());
    // The cancel has left the object as it was, and yet the click returned true: the result says
    // that the object has a picker for this button, not that something was picked.
    EXPECT_EQ(move->AnimateObject(), rect);
    // A path object moves its target as a whole and has no property to choose, so this button is
    // not its own.
    EXPECT_FALSE(move->IDClickPropertyButton(QStringLiteral("PropertyName")));

    strip->SetAnimateObject(nullptr);
    EXPECT_TRUE(strip->IDClickPropertyButton(QStringLiteral("PropertyName")));
    ASSERT_EQ(services.ObjectObjectLists.Requests.size(), 1);
    const TObjectObjectListRequest &subRequest = services.ObjectObjectLists.Requests[0];
    EXPECT_EQ(subRequest.MethodTypeFilter, QStringLiteral("TBitmap"));
    EXPECT_EQ(subRequest.MethodDeepLevel, 4);
    EXPECT_EQ(subRequest.DefaultObjectName, QStringLiteral("Rect1")) << "the parent without an AnimateObject";
    // One pick sets both the object and the property name, and the name is taken relative to the
    // picked object.
    EXPECT_EQ(strip->AnimateObject(), image);
    EXPECT_EQ(strip->PropertyName(), QStringLiteral("Bitmap"));

    for (IDesignInterface *d : std::initializer_list<IDesignInterface *>{turn, paint, move, strip})
        EXPECT_FALSE(d->IDClickPropertyButton(QStringLiteral("Duration")));
}

TEST(AnimationObjectDesign, TheDesignerRegistersCaptionsChildrenAndButtons)
{
    TGraphicsDesigner designer;
    // The children are compared as an ordered list, so their order in the registration counts. The
    // sets differ: only the float and colour objects take both kinds of child.
    const struct
    {
        const char *Class, *Caption;
        QStringList Children;
    } cases[] = {
        {"TXFloatAnimation", "Float Animation", {"TXEventCommad", "TXLinkToValue"}},
        {"TXColorAnimation", "Color Animation", {"TXEventCommad", "TXLinkToValue"}},
        {"TXPathAnimation", "Path Animation", {"TXLinkToValue"}},
        {"TXBitmapListlAnimation", "Bitmap Animation", {"TXEventCommad"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Class);
        const QString name = QString::fromLatin1(c.Class);
        EXPECT_EQ(ClassCaptionMap()->Values(name), QString::fromLatin1(c.Caption));
        TStringList children;
        GetAllowedChildClasses(name, &children);
        EXPECT_EQ(children.ToStringList(), c.Children);
        EXPECT_TRUE(SpecialPropertyList()->IndexOf(name + QStringLiteral(".AnimateObject")) >= 0);
    }
    // The engine classes must be known by name, or schemes that store them could not be read, but
    // they carry no caption.
    for (const char *engine : {"TeBitmapListAnimation", "TePathAnimation"}) {
        EXPECT_TRUE(IsClassRegistered(QString::fromLatin1(engine)));
        EXPECT_EQ(ClassCaptionMap()->IndexOfName(QString::fromLatin1(engine)), -1);
    }

    // The inspector rows follow the options while designing.
    TForm window;
    auto *strip = new TXBitmapListlAnimation(&window);
    strip->SetState(TComponentStateFlag::csDesigning);
    // The list is fetched once and the checks below go through the same pointer: a change of
    // option updates it in place. At first parent and own strip are in force, so both
    // AnimateObject and SourceImage are hidden; an outside source swaps SourceImage for Bitmap.
    TStringList *hidden = strip->IDGetInvisiblePePropertyes();
    EXPECT_TRUE(hidden->IndexOf(QStringLiteral("AnimateObject")) >= 0);
    EXPECT_TRUE(hidden->IndexOf(QStringLiteral("SourceImage")) >= 0);
    strip->SetAnimateSourceOptions(TXFAnimateSourceOptions::aoExternal);
    strip->SetAnimateObjectOptions(TXFAnimateObjectOptions::aoAnimateObject);
    EXPECT_EQ(hidden->IndexOf(QStringLiteral("SourceImage")), -1);
    EXPECT_TRUE(hidden->IndexOf(QStringLiteral("Bitmap")) >= 0);
    EXPECT_EQ(hidden->IndexOf(QStringLiteral("AnimateObject")), -1);
    EXPECT_EQ(strip->IDGetFastPropertyes()->IndexOf(QStringLiteral("Value")), 0);
}

TEST_F(AnimationObjects, TheObjectsStoreWhatThePartsOfTheirFileName)
{
    auto *mover = Add<TXPathAnimation>();
    mover->SetName(QStringLiteral("Move1"));
    mover->SetOffsetX(4);
    mover->Path()->SetData(QStringLiteral("M0,0 L10,0"));
    const QString text = ComponentToText(mover);
    // The spelling counts, with small first letters in pause and offsetX, as contains is
    // case-sensitive here. Value and pause are written even though they are False. The vertical
    // offset was not touched and is left out, as is anything about the state of a run.
    for (const char *line : {"Value = False", "pause = False", "offsetX = 4", "AnimateObjectOptions = aoParent",
                             "Duration = 1", "AnimateObject = Rect1"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    for (const char *absent : {"Running", "Enabled", "offsetY", "OnEnd"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent << "\n" << text.toStdString();

    // The text holds the animation alone, without the rectangle it names. The copy is therefore
    // compared by its own settings only.
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXPathAnimation *>(copy.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->OffsetX(), 4);
    EXPECT_EQ(read->Path()->Data(), mover->Path()->Data());
}

} // namespace
