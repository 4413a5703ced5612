/*
 * Drives a button through routed mouse and key input and checks what it sends, how it looks and
 * how it is stored. One fixture links the button to a stored value and logs its events, so a
 * single list shows their order and what the link had delivered by then. The other draws the
 * button alone and judges it by pixels. The last two tests build their own surroundings: one
 * writes the button as text and reads it back, the other runs a scheme in which a press travels
 * over a link into a gauge.
 */
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "OperatorControlFixtures.h"
#include "PathData.h"
#include "Render.h"
#include "TestSupport.h"
#include "XButtonP.h"
#include "XGaugeC.h"
#include <QRegularExpression>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Opaque green in the order alpha, red, green, blue. Its green part of 192 keeps it out of the
// count of dark pixels, which wants each colour below 60.
constexpr TAlphaColor Green = 0xFF00C000;

// A button in a small tree of its own, its value linked to a stored value.
struct ButtonFixture : OperatorControlFixture
{
    TXButtonP *button = new TXButtonP(&owner);

    ButtonFixture()
    {
        Attach(button, QStringLiteral("Button1"), 90, 30);
        // Each note records its tag together with the target's value at that moment, so an entry
        // such as down=true also proves that the link had already run.
        button->SetOnMouseDownEvent(Note("down"));
        button->SetOnMouseUpEvent(Note("up"));
        button->SetOnMouseChange(Note("change"));
    }
    TInputRouter *Router() { return root->InputRouter(); }
    // The middle of the 90 by 30 button, in the coordinates the router works with.
    TPointF Inside() const { return button->LocalToAbsolute(TPointF(45, 15)); }
};

TEST_F(ButtonFixture, MouseActionDecidesWhenTheLinksRunAndTheEventsFollowThem)
{
    // With mcDown the press runs the link, so its two events see true. The release runs none, so
    // its events still see the none put there in between. mcUp is the mirror image, and mcUpDown
    // runs the link both times.
    const struct {
        TXMouseAction action;
        QStringList expected;
    } cases[] = {
        {TXMouseAction::mcDown, {"down=true", "change=true", "up=none", "change=none"}},
        {TXMouseAction::mcUp, {"down=none", "change=none", "up=false", "change=false"}},
        {TXMouseAction::mcUpDown, {"down=true", "change=true", "up=false", "change=false"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.action));
        button->SetMouseAction(c.action);
        log.clear();
        target->SetValue(QStringLiteral("none"));
        Router()->MouseDown(Inside());
        EXPECT_TRUE(button->MouseIsDown());
        EXPECT_EQ(button->Value(), QVariant(true));
        // The target is reset between press and release, or a value left from the press would look
        // like one sent by the release.
        target->SetValue(QStringLiteral("none"));
        Router()->MouseUp(Inside());
        EXPECT_FALSE(button->MouseIsDown());
        EXPECT_EQ(log, c.expected);
    }
    // The links carry Booleans, not the texts "True" and "False".
    button->SetMouseAction(TXMouseAction::mcDown);
    Router()->MouseDown(Inside());
    EXPECT_EQ(target->Value().metaType(), QMetaType::fromType<bool>());
    Router()->MouseUp(Inside());

    // Other texts travel as they are; the right button presses nothing.
    button->SetDownValue(QStringLiteral("Start"));
    Router()->MouseDown(Inside());
    EXPECT_EQ(target->Value(), QVariant(QStringLiteral("Start")));
    Router()->MouseUp(Inside());
    log.clear();
    Router()->MouseDown(Inside(), TMouseButton::Right);
    Router()->MouseUp(Inside(), TMouseButton::Right);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ButtonFixture, EnterPressesOnceWhileHeldAndReleasingItReleases)
{
    button->SetMouseAction(TXMouseAction::mcUpDown);
    // Keys go to the focused control, so without the focus the button would see none of them.
    button->SetFocus();
    ASSERT_TRUE(button->IsFocused());
    // Repeated key downs without a key up are what a held key produces. Only the first may press.
    Router()->KeyDown(vkReturn);
    Router()->KeyDown(vkReturn);
    Router()->KeyDown(vkReturn);
    EXPECT_EQ(log, (QStringList{"down=true", "change=true"}));
    Router()->KeyUp(vkReturn);
    EXPECT_EQ(log, (QStringList{"down=true", "change=true", "up=false", "change=false"}));

    // Another key neither presses nor releases; an Enter that comes up without having gone down
    // here runs nothing.
    log.clear();
    Router()->KeyDown(vkA);
    Router()->KeyUp(vkA);
    Router()->KeyUp(vkReturn);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ButtonFixture, DraggingOffLooksReleasedButKeepsTheButtonDownUntilALeftReleaseOverIt)
{
    button->Stroke()->SetThickness(2);
    // This starts the button's run, which gives it the hand cursor.
    button->IRAfterRun();
    EXPECT_EQ(button->Cursor(), crHandPoint);

    Router()->MouseDown(Inside());
    // The pressed look makes the outline one thicker than set, from 2 to 3, and the original
    // thickness has to come back afterwards.
    EXPECT_EQ(button->Stroke()->Thickness(), 3);
    const TPointF outside(250, 150);
    Router()->MouseMove(outside, TShiftStateItem::Left);
    EXPECT_EQ(button->Stroke()->Thickness(), 2);
    // A release outside is not taken as a release of the button: it stays down, keeps its value
    // and fires no event.
    Router()->MouseUp(outside);
    EXPECT_TRUE(button->MouseIsDown());
    EXPECT_EQ(button->Value(), QVariant(true));
    EXPECT_EQ(log, (QStringList{"down=true", "change=true"}));

    Router()->MouseDown(Inside(), TMouseButton::Right);
    Router()->MouseUp(Inside(), TMouseButton::Right);
    EXPECT_TRUE(button->MouseIsDown());
    // No new left press is needed. The release over the button ends the old press and adds the two
    // missing entries, which makes four.
    Router()->MouseUp(Inside());
    EXPECT_FALSE(button->MouseIsDown());
    EXPECT_EQ(log.size(), 4);
    EXPECT_EQ(button->Stroke()->Thickness(), 2);
}

TEST_F(ButtonFixture, WhileDesignedItTakesTheFocusButRunsNothing)
{
    button->SetState(TComponentStateFlag::csDesigning);
    button->Stroke()->SetThickness(1);
    Router()->MouseDown(Inside());
    EXPECT_TRUE(button->IsFocused());
    EXPECT_FALSE(button->MouseIsDown());
    EXPECT_EQ(button->Stroke()->Thickness(), 1);
    Router()->MouseUp(Inside());
    EXPECT_TRUE(log.isEmpty());
    // The value is still invalid, which shows that nothing was ever written to the target; an
    // empty text would be valid.
    EXPECT_FALSE(target->Value().isValid());
}

TEST_F(ButtonFixture, ValuesWrittenToItAreIgnored)
{
    button->IRSetLinkToValue(QStringLiteral("True"));
    EXPECT_EQ(button->Value(), QVariant(false));
    // setProperty returns true only if a declared property took the value, so false means that the
    // write was refused.
    EXPECT_FALSE(button->setProperty("Value", true));
    EXPECT_EQ(button->IDGetShortInfo(), QStringLiteral("U=\"False\" D=\"True\"  mcDown"));
    button->SetDownValue(QStringLiteral("say \"go\""));
    button->SetMouseAction(TXMouseAction::mcUpDown);
    // Quotes inside a value are doubled in the short info, so the end of the value can still be
    // told.
    EXPECT_EQ(button->IDGetShortInfo(), QStringLiteral("U=\"False\" D=\"say \"\"go\"\"\"  mcUpDown"));
}

// A green button without outline, alone: caption, focus frame, enabled look and borrowed shape
// are told apart by pixels.
struct ButtonLook : ::testing::Test
{
    TComponent owner;
    TXButtonP *button = new TXButtonP(&owner);

    ButtonLook()
    {
        button->SetBounds(0, 0, 90, 30);
        button->Fill()->SetKind(TBrushKind::Solid);
        button->Fill()->SetColor(Green);
        // Without an outline the pixels at the edge show the plain fill, which the focus frame
        // test relies on.
        button->Stroke()->SetKind(TBrushKind::None);
    }
    static int DarkPixels(const QImage &Image)
    {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) {
                const QColor c = Image.pixelColor(x, y);
                // Adds 1 for a nearly opaque pixel that is dark in all three colours. Half-covered
                // pixels at the rims of letters are mostly left out.
                n += c.alpha() > 200 && c.red() < 60 && c.green() < 60 && c.blue() < 60;
            }
        return n;
    }
};

TEST_F(ButtonLook, DrawsItsCaptionCentredInItsFontColour)
{
    EXPECT_EQ(DarkPixels(RenderControl(button)), 0);
    // The text looks the same from both sides, so centred ink splits evenly between left and
    // right.
    button->SetText(QStringLiteral("WWW"));
    button->SetColor(0xFF000000);
    button->Font()->SetSize(20);
    const QImage image = RenderControl(button);
    EXPECT_GT(DarkPixels(image), 40);
    // Centred: the ends stay green and the ink is shared about evenly by both halves.
    EXPECT_EQ(image.pixel(3, 15), Green);
    EXPECT_EQ(image.pixel(86, 15), Green);
    const int left = DarkPixels(image.copy(0, 0, 45, 30));
    const int right = DarkPixels(image.copy(45, 0, 45, 30));
    // The tolerance is a fifth of all dark pixels: of 100, a split of 60 to 40 still passes. Top
    // and bottom get a quarter, since letters need not fill their line evenly.
    EXPECT_NEAR(left, right, (left + right) / 5);
    const int top = DarkPixels(image.copy(0, 0, 90, 15));
    const int bottom = DarkPixels(image.copy(0, 15, 90, 15));
    EXPECT_NEAR(top, bottom, (top + bottom) / 4);
}

TEST_F(ButtonLook, DrawsTheFocusFrameAtRunTimeOnlyWithFocusEffectAndFocus)
{
    const auto frameAt = [&] {
        // The pixel is at the left edge, halfway down. The plain fill has no red there, so a
        // strong red with little green can only come from the frame.
        const QColor c = RenderControl(button).pixelColor(0, 15);
        return c.red() > 100 && c.green() < 60;
    };
    button->SetFocusEffect(true);
    EXPECT_FALSE(frameAt()) << "without the focus";
    button->SetFocus();
    ASSERT_TRUE(button->IsFocused());
    EXPECT_TRUE(frameAt());
    button->SetFocusEffect(false);
    EXPECT_FALSE(frameAt());
    button->SetFocusEffect(true);
    button->SetState(TComponentStateFlag::csDesigning);
    EXPECT_FALSE(frameAt()) << "never while designing";
}

TEST_F(ButtonLook, ADisabledButtonFadesAtRunTimeButNotWhileDesigned)
{
    const auto alpha = [&] { return qAlpha(RenderControl(button).pixel(70, 20)); };
    EXPECT_EQ(alpha(), 255);
    button->SetEnabled(false);
    // 153 is 0.6 of 255, the share of opacity left to a disabled button.
    EXPECT_NEAR(alpha(), 153, 3);
    button->SetEnabled(true);
    EXPECT_EQ(alpha(), 255);

    auto *designed = new TXButtonP(&owner);
    designed->SetState(TComponentStateFlag::csDesigning);
    // An opacity other than 1 is used, so that both fading and a reset to full would show.
    designed->SetOpacity(0.8);
    designed->SetEnabled(false);
    EXPECT_DOUBLE_EQ(designed->Opacity(), 0.8);
}

TEST_F(ButtonLook, BorrowsShapeAndFillFromAPathObjectAndHitsOnItWithPathSelect)
{
    auto *source = new TOperatorPathSource(&owner);
    // The triangle is stretched to the button's 90 by 30, so its slanted side runs from (90, 0) to
    // (0, 30). A point is inside while x/90 + y/30 stays below 1: (5, 5) gives 0.22 and (85, 27)
    // gives 1.84.
    source->Data()->SetData(QStringLiteral("M0,0 L100,0 L0,100 Z"));
    source->Fill()->SetKind(TBrushKind::Solid);
    source->Fill()->SetColor(0xFF0000FF);
    button->SetPathObj(source);
    ASSERT_EQ(button->Path(), source);
    QImage image = RenderControl(button);
    EXPECT_EQ(image.pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(image.pixel(85, 27)), 0);

    // Without PathSelect the whole rectangle takes hits, even where nothing is drawn.
    EXPECT_TRUE(button->PointInObject(85, 27));
    button->SetPathSelect(true);
    EXPECT_FALSE(button->PointInObject(85, 27));
    EXPECT_TRUE(button->PointInObject(5, 5));

    // Objects that lend no outline are refused; a path object that goes brings the square back.
    button->SetPathObj(new TRectangle(&owner));
    EXPECT_EQ(button->Path(), nullptr);
    button->SetPathObj(source);
    // The button must let go of the source when it is destroyed, or it would draw from a dead
    // object.
    delete source;
    EXPECT_EQ(button->Path(), nullptr);
    image = RenderControl(button);
    EXPECT_EQ(qAlpha(image.pixel(85, 27)), 255);
}

TEST(ButtonText, RoundTripsAndLeavesABorrowedOutlineOut)
{
    // The text names classes, and reading it back needs them registered.
    RegisterClasses<TOperatorPathSource, TLayout>();
    TComponent owner;
    auto *root = new TLayout(&owner);
    root->SetName(QStringLiteral("Root"));
    auto *source = new TOperatorPathSource(root);
    source->SetName(QStringLiteral("Star"));
    // The source gets its parent before the button does and so is written before it. The search
    // below takes the text from the button to the end, where the source's own Data must not
    // appear.
    source->SetParent(root);
    source->Data()->SetData(QStringLiteral("M0,0 L100,0 L0,100 Z"));
    auto *button = new TXButtonP(root);
    button->SetName(QStringLiteral("Button1"));
    button->SetParent(root);
    button->SetText(QStringLiteral("Start 'A'"));
    button->SetDownValue(QStringLiteral("1"));
    button->SetUpValue(QStringLiteral("0"));
    button->SetMouseAction(TXMouseAction::mcUpDown);
    button->Font()->SetSize(17);
    button->SetColor(0xFF112233);
    button->SetFocusEffect(true);
    button->SetPathSelect(true);
    button->SetPathObj(source);

    const QString text = ComponentToText(root);
    const QString buttonBlock = text.mid(text.indexOf(QStringLiteral("object Button1")));
    EXPECT_TRUE(buttonBlock.contains(QStringLiteral("Path = Star"))) << text.toStdString();
    EXPECT_FALSE(buttonBlock.contains(QStringLiteral("Data"))) << "a borrowed outline is not stored";
    // The pattern wants Value as the first word of a line, so the stored DownValue and UpValue do
    // not match.
    EXPECT_FALSE(buttonBlock.contains(QRegularExpression(QStringLiteral("\\n\\s*Value ="))))
        << "Value is not stored";

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXButtonP *>(copy->FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Text(), QStringLiteral("Start 'A'"));
    EXPECT_EQ(read->DownValue(), QStringLiteral("1"));
    EXPECT_EQ(read->UpValue(), QStringLiteral("0"));
    EXPECT_EQ(read->MouseAction(), TXMouseAction::mcUpDown);
    EXPECT_EQ(read->Font()->Size(), 17);
    EXPECT_EQ(read->FontColor(), 0xFF112233u);
    EXPECT_TRUE(read->FocusEffect());
    EXPECT_TRUE(read->PathSelect());
    ASSERT_NE(read->Path(), nullptr);
    EXPECT_EQ(read->Path()->Name(), QStringLiteral("Star"));
    // The outline was not in the button's text, so it must have been taken again from the object
    // that Path names.
    EXPECT_EQ(read->TPath::Data()->Data(), source->Data()->Data());

    // Its own outline is stored, and read back.
    button->SetPathObj(nullptr);
    // With nothing borrowed, the outline belongs to the button itself and has to be written.
    button->TPath::Data()->SetData(QStringLiteral("M0,0 L10,0 L10,10 Z"));
    const QString own = ComponentToText(root);
    EXPECT_TRUE(own.mid(own.indexOf(QStringLiteral("object Button1"))).contains(QStringLiteral("Data.Data")));
    std::unique_ptr<TComponent> second(ComponentFromText(own));
    auto *again = qobject_cast<TXButtonP *>(second->FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Path(), nullptr);
    EXPECT_EQ(again->TPath::Data()->Data(), button->TPath::Data()->Data());
}

// A scheme run as the runner does it: pressing the button carries its value along a link into a
// gauge, on the UI thread, before the button's event fires.
TEST(ButtonRun, APressReachesALinkedGaugeOnTheUiThread)
{
    const TLinkedGaugeRun run(QStringLiteral("Button1: TXButtonP"), QStringLiteral(R"(    DownValue = '42'
    UpValue = '7'
    MouseAction = mcUpDown
    Text = 'Go'
    Position.X = 20
    Position.Y = 20
    Width = 90
    Height = 30
)"));
    auto *button = run.Find<TXButtonP>("Button1");
    auto *gauge = run.Find<TXGaugeC>("GaugeC1");
    ASSERT_TRUE(button && gauge) << "the scheme did not load";
    EXPECT_EQ(button->Cursor(), crHandPoint) << "the run has started";

    // Neither 42 nor 7, so it shows whether the event ran at all.
    double seen = -1;
    std::thread::id thread;
    button->SetOnMouseDownEvent(TXLangEvent(button, [&] {
        seen = gauge->Value().toDouble();
        thread = std::this_thread::get_id();
    }));
    TInputRouter *router = button->InputRouter();
    const TPointF centre = button->LocalToAbsolute(TPointF(45, 15));
    // Checks first that the router finds the button at this point, so a failure further down is
    // not one of layout.
    ASSERT_EQ(router->ObjectAtPoint(centre), button);
    router->MouseDown(centre);
    // Read right after the press returns, with no waiting: the link has run within the call.
    EXPECT_EQ(gauge->Value().toDouble(), 42);
    EXPECT_EQ(seen, 42) << "the link runs before the event";
    EXPECT_EQ(thread, std::this_thread::get_id());
    router->MouseUp(centre);
    // With mcUpDown the release runs the link as well and sends UpValue.
    EXPECT_EQ(gauge->Value().toDouble(), 7);
}

} // namespace
