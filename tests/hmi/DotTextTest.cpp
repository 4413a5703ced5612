/*
 * Tests a dot matrix text display at three levels: the glyph table, the properties that turn a
 * text into coloured characters, and the picture finally painted. The fixture tests work on one
 * display of five cells and read its rendered image back into 5 x 7 bit rows, which compare
 * directly with a glyph. Scrolling is stepped by calling the timer's handler by hand, so no test
 * waits for real ticks. Outside the fixture, one test switches the class registries to the
 * designer and back, and one loads a scheme and pushes a value through a link from a worker thread
 * while the test's own thread serves it.
 */
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "Dispatcher.h"
#include "ComponentWriter.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "DotMatrixFont.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "HmiRegistration.h"
#include "ProgramMode.h"
#include "Render.h"
#include "Strings.h"
#include "TestSupport.h"
#include "TestMainForm.h"
#include "Timer.h"
#include "XDotText.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XValue.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

// A display that notes on which thread its value links reach it.
class TThreadNotingDotText : public TXDotText
{
    Q_OBJECT
public:
    using TXDotText::TXDotText;
    void IRSetLinkToValue(const QVariant &Value) override
    {
        // Noted on every call, before the base class handles the value, so the flag describes the
        // latest delivery.
        linkedOnUiThread = TDispatcher::IsUIThread();
        TXDotText::IRSetLinkToValue(Value);
    }
    // Starts false, so a value that never arrives fails the test just as one on the wrong thread
    // does. Atomic because the call it records may come from a thread other than the one that
    // reads it.
    std::atomic<bool> linkedOnUiThread{false};
};

namespace {

constexpr TAlphaColor Black = 0xFF000000;

struct DotTextFixture : ::testing::Test
{
    // Declared first and so destroyed last: the decimal point stays fixed for as long as the
    // display exists. AnyValueIsShownAsText relies on it to get "12.5".
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    // Created under owner, which must therefore be declared before it; the tests never delete it
    // themselves.
    TXDotText *display = new TXDotText(owner.get());

    DotTextFixture()
    {
        display->SetName(QStringLiteral("DotText1"));
        display->SetDigitCount(5); // also sizes the control to fit its cells
    }

    // Top-left pixel of dot (Column, Row) of cell Cell, for a control sized to its cells.
    QPoint DotAt(int Cell, int Column, int Row) const
    {
        // The margin counts both sides together, so half of it lies before the first cell. With a
        // margin of 10, cells 14 wide and a spacing of 2, cell 0 starts at 5 and cell 1 at 5 + 16
        // = 21. Cells advance only across, so this does not serve a vertical display.
        const int origin = display->Margin() / 2;
        const int pitch = display->DotPitch();
        const int step = display->CellWidth() + display->Spacing();
        return {origin + Cell * step + Column * pitch, origin + Row * pitch};
    }
    // The 5 x 7 dots of a cell as rows of bits (bit 4 the leftmost column): a dot counts as lit
    // when it has Color.
    std::array<std::uint8_t, 7> CellDots(const QImage &Image, int Cell, TAlphaColor Color) const
    {
        // Only the top-left pixel of a dot is read and must match Color exactly. Column 0 sets
        // 0x10 and column 4 sets 0x01, so a row lit in columns 1 to 3 reads 0x0E.
        std::array<std::uint8_t, 7> rows{};
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (Image.pixel(DotAt(Cell, c, r)) == Color)
                    rows[r] |= std::uint8_t(1u << (4 - c));
        return rows;
    }
    // Which cells show a character in the palette's High colour, as a string of '#' and '.'.
    QString LitCells(const QImage &Image) const
    {
        QString cells;
        for (int cell = 0; cell < display->DigitCount(); ++cell) {
            // Only the High colour counts here: a character given another colour by a code looks
            // empty, and so does a space. Tests that use this helper keep to plain letters.
            const auto dots = CellDots(Image, cell, display->Palette()->High());
            cells += std::any_of(dots.begin(), dots.end(), [](std::uint8_t r) { return r != 0; }) ? QLatin1Char('#')
                                                                                                 : QLatin1Char('.');
        }
        return cells;
    }
};

TEST(DotMatrixFont, KnownGlyphsAndCodesOutsideTheTable)
{
    EXPECT_EQ(DotMatrixGlyph(U'0'), (TDotGlyph{0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}));
    EXPECT_EQ(DotMatrixGlyph(U'a'), (TDotGlyph{0x00, 0x00, 0x0E, 0x12, 0x12, 0x12, 0x0D}));
    EXPECT_EQ(DotMatrixGlyph(127), (TDotGlyph{0x0A, 0x15, 0x0A, 0x15, 0x0A, 0x15, 0x0A}));
    EXPECT_EQ(DotMatrixGlyph(196), (TDotGlyph{0x0A, 0x00, 0x0E, 0x11, 0x1F, 0x11, 0x11}));
    const TDotGlyph blank{};
    // A space, gaps between the drawn characters and codes beyond 255 give the same blank glyph,
    // so callers can pass these codes without a check of their own.
    for (char32_t code : {char32_t(32), char32_t(128), char32_t(176), char32_t(247), char32_t(256), char32_t(0x20AC)})
        EXPECT_EQ(DotMatrixGlyph(code), blank) << int(code);
    // Every printable ASCII character and every accented capital has dots, and only in five columns.
    for (char32_t code = 33; code < 256; ++code) {
        const TDotGlyph &g = DotMatrixGlyph(code);
        // CellDots can only produce bits 4 to 0, so a glyph with a higher bit set could never
        // match its picture.
        for (std::uint8_t row : g)
            EXPECT_EQ(row & ~0x1Fu, 0u) << int(code);
        // Between 128 and 191 only 138 and 154 have dots; from 192 up only 247 has none. Code 176,
        // for example, fails every part of the condition and must be blank.
        const bool expected = code <= 127 || (code >= 192 && code != 247) || code == 138 || code == 154;
        EXPECT_EQ(g != blank, expected) << int(code);
    }
}

TEST_F(DotTextFixture, ColourCodesAndTextStyles)
{
    const struct
    {
        TMatrixTextStyle style;
        const char *text;
        // The characters left once the colour codes are taken out and the style is applied. "%%"
        // leaves one "%", and a lone "%" at the end is dropped.
        const char *chars;
        // One colour code for each entry of chars, in the case it was typed, with "-" where no
        // code applies. In "%ax%xy%-z" the x has colour a, then the unknown code x and the
        // explicit "-" both lead back to "-".
        const char *colors;
    } cases[] = {
        {TMatrixTextStyle::tsUpperCase, "%AALARM%0 ok", "ALARM OK", "AAAAA000"},
        {TMatrixTextStyle::tsUpperCase, "100%%", "100%", "----"},
        {TMatrixTextStyle::tsUpperCase, "%ax%xy%-z", "XYZ", "a--"},
        {TMatrixTextStyle::tsUpperCase, "%Gend%", "END", "GGG"},
        {TMatrixTextStyle::tsUpperCase, "%%%C!", "%!", "-C"},
        {TMatrixTextStyle::tsLowerCase, "Mixed CASE", "mixed case", "----------"},
        {TMatrixTextStyle::tsNoCase, "Mixed CASE", "Mixed CASE", "----------"},
        {TMatrixTextStyle::tsFirstCharUpperCase, "pump a", "Pump A", "------"},
        {TMatrixTextStyle::tsFirstCharUpperCase, "x", "X", "-"},
        {TMatrixTextStyle::tsFirstCharUpperCase, "TANK  two", "Tank  Two", "---------"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // One display serves the whole table, so a case also shows that nothing lingers: "%%%C!"
        // ends in colour C, yet the next text starts with "-" again.
        display->SetTextStyle(c.style);
        display->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(display->Chars(), QString::fromLatin1(c.chars));
        EXPECT_EQ(display->Colors(), QString::fromLatin1(c.colors));
    }
    // Letters outside a to z keep their case.
    display->SetTextStyle(TMatrixTextStyle::tsUpperCase);
    display->SetText(QStringLiteral("\u00e4b"));
    EXPECT_EQ(display->Chars(), QStringLiteral("\u00e4B"));

    // A High colour that no code stands for makes the fallback recognisable: "0", "-" and the
    // unknown "x" must all give it, while letters find their colour in either case.
    display->Palette()->SetHigh(0xFF123456);
    EXPECT_EQ(display->CodeColor(QLatin1Char('a')), 0xFFFF0000u);
    EXPECT_EQ(display->CodeColor(QLatin1Char('A')), 0xFFFF0000u);
    EXPECT_EQ(display->CodeColor(QLatin1Char('5')), 0xFF000080u);
    EXPECT_EQ(display->CodeColor(QLatin1Char('g')), 0xFFFFFFFFu);
    for (QChar code : {QLatin1Char('0'), QLatin1Char('-'), QLatin1Char('x')})
        EXPECT_EQ(display->CodeColor(code), 0xFF123456u);
}

// The dots of known characters are lit in their colour, the other dots of the cell show unlit.
TEST_F(DotTextFixture, CharactersAreDrawnDotByDot)
{
    // Gives the characters 1, A, A with the colours "-", A and 0: cells 0 and 2 appear in High,
    // cell 1 in red, and cells 3 and 4 stay empty.
    display->SetText(QStringLiteral("1%AA%0a"));
    const QImage image = RenderControl(display);
    // Five cells of 14, four gaps of 2 and the margin of 10 make 88. Asserted because the pixel
    // positions below hold only for this size.
    ASSERT_EQ(image.width(), 5 * 14 + 4 * 2 + 10);
    ASSERT_EQ(image.height(), 30);

    const TAlphaColor high = display->Palette()->High();
    EXPECT_EQ(CellDots(image, 0, high), DotMatrixGlyph(U'1'));
    EXPECT_EQ(CellDots(image, 1, 0xFFFF0000), DotMatrixGlyph(U'A'));
    EXPECT_EQ(CellDots(image, 2, high), DotMatrixGlyph(U'A')) << "upper case by default";
    // Every dot that is not lit shows grey; between the dots the fill.
    const std::array<std::uint8_t, 7> none{};
    for (int cell = 0; cell < 5; ++cell) {
        const auto unlit = CellDots(image, cell, TDotTextBase::UnlitColor);
        // Cell 1 has to be read in its own colour; in High it would seem to have no lit dots. For
        // the empty cells lit is zero, so all 35 dots must be grey.
        const auto lit = cell == 1 ? CellDots(image, cell, 0xFFFF0000) : CellDots(image, cell, high);
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(unlit[r] | lit[r], 0x1F) << cell << ":" << r;
    }
    // Two pixels to the right of a dot's corner is the gap before the next dot; (1, 1) below lies
    // in the margin, which is 5 wide on each side.
    EXPECT_EQ(image.pixel(DotAt(0, 0, 0) + QPoint(2, 0)), Black);
    EXPECT_EQ(image.pixel(1, 1), Black);

    display->SetLowLedsVisible(false);
    const QImage dark = RenderControl(display);
    EXPECT_EQ(CellDots(dark, 0, high), DotMatrixGlyph(U'1'));
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_EQ(CellDots(dark, cell, TDotTextBase::UnlitColor), none) << cell;
}

TEST_F(DotTextFixture, AlignmentPlacesTheTextInTheCells)
{
    display->SetDigitCount(15);
    const struct
    {
        XDotText::TTextAlign align;
        const char *text;
        // The 1-based number of the character in the first cell; zero or less means empty cells
        // before the text. Five letters set right in 15 cells leave 10 empty, giving 1 - 10 = -9.
        // Centred, 4 letters leave 5 before them, giving -4, and 17 letters lose one at each end,
        // so the second comes first.
        int first;
        const char *cells;
    } cases[] = {
        {XDotText::TTextAlign::haLeftJustify, "ABCDE", 1, "#####.........."},
        {XDotText::TTextAlign::haRightJustify, "ABCDE", -9, "..........#####"},
        {XDotText::TTextAlign::haCenter, "ABCD", -4, ".....####......"},
        {XDotText::TTextAlign::haCenter, "ABCDEFGHIJKLMNOPQ", 2, "###############"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        display->SetTextAlign(c.align);
        display->SetText(QString::fromLatin1(c.text));
        const QImage image = RenderControl(display);
        EXPECT_EQ(display->FirstCharIndex(), c.first);
        EXPECT_EQ(LitCells(image), QString::fromLatin1(c.cells));
    }
}

TEST_F(DotTextFixture, ScrollingMovesOneCellPerTickAndEntersAgain)
{
    display->SetDigitCount(3);
    display->SetText(QStringLiteral("AB"));
    ASSERT_EQ(LitCells(RenderControl(display)), QStringLiteral("##."));
    display->SetScroll(true);
    TTimer *timer = display->ScrollTimer();
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 500);

    const auto tick = [&] {
        // Runs the handler directly, then paints, so one call is exactly one step however long the
        // interval is.
        timer->OnTimer(timer);
        return LitCells(RenderControl(display));
    };
    // Right to left: B alone in the first cell, then an empty display, then A enters at the end.
    EXPECT_EQ(tick(), QStringLiteral("#.."));
    // A round takes five ticks, the 3 cells plus the 2 characters, and has a single empty picture.
    // The first character index goes 2, 3, then -1, 0 and back to 1.
    EXPECT_EQ(tick(), QStringLiteral("..."));
    EXPECT_EQ(tick(), QStringLiteral("..#"));
    EXPECT_EQ(tick(), QStringLiteral(".##"));
    EXPECT_EQ(tick(), QStringLiteral("##."));

    // Turning round in mid-run goes on from the position reached; the text does not jump back to a
    // starting place.
    display->SetScrollDirection(TMatrixScrollDirection::msdLeftToRight);
    EXPECT_EQ(tick(), QStringLiteral(".##"));
    EXPECT_EQ(tick(), QStringLiteral("..#"));
    EXPECT_EQ(tick(), QStringLiteral("..."));
    // After the empty picture the last character comes in first from the left, so B stands in cell
    // 0 and the index is 2.
    EXPECT_EQ(tick(), QStringLiteral("#.."));
    EXPECT_EQ(display->FirstCharIndex(), 2);

    display->SetScroll(false);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(LitCells(RenderControl(display)), QStringLiteral("##.")) << "a still text stands aligned again";
}

TEST_F(DotTextFixture, DelayHasAFloorAndTheSizeFollowsTheCells)
{
    // Values below 100 are raised to it, zero and negative ones included. The timer is checked
    // along with the property because it is what sets the pace.
    for (auto [set, expected] : {std::pair{50, 100}, {0, 100}, {-5, 100}, {250, 250}}) {
        display->SetDelay(set);
        EXPECT_EQ(display->Delay(), expected) << set;
        EXPECT_EQ(display->ScrollTimer()->Interval(), expected);
    }

    display->SetDigitCount(15);
    display->SetLedStyle(TMatrixLedStyle::ms19x27);
    // 15 x 19 + 14 x 2 + 10 = 323 across, and 27 + 10 = 37 down.
    EXPECT_EQ(display->Width(), 323);
    EXPECT_EQ(display->Height(), 37);
    display->SetLedStyle(TMatrixLedStyle::ms9x13);
    display->SetOrientation(TVrOrientation::voVertical);
    display->SetSpacing(1);
    display->SetMargin(4);
    // Upright, the cell's width is counted once and the heights add up: 195 + 14 + 4 = 213. No
    // size is set here, so the setters above must have refitted the control.
    EXPECT_EQ(display->Width(), 9 + 4);
    EXPECT_EQ(display->Height(), 15 * 13 + 14 * 1 + 4);

    // A vertical column draws its cells top to bottom.
    display->SetText(QStringLiteral("I"));
    const QImage image = RenderControl(display);
    // The cell's origin: (13 - 9) / 2 = 2 across and 2 down; the I's top bar spans columns 1 to 3.
    EXPECT_EQ(image.pixel(2 + 2 * 2, 2), display->Palette()->High());
    EXPECT_EQ(image.pixel(2 + 2 * 2, 2 + 13 + 1), TDotTextBase::UnlitColor) << "the second cell is empty";

    // A broken count paints nothing and neither hangs nor fails.
    display->SetDigitCount(-3);
    // Qt treats an image without a positive size as null, so the picture must still have an area
    // although the count is negative.
    EXPECT_FALSE(RenderControl(display).isNull());
}

TEST_F(DotTextFixture, PaletteCopiesOnlyFromAPaletteWithOneNotification)
{
    TLedPalette other;
    other.SetLow(0xFF010203);
    other.SetHigh(0xFF0A0B0C);
    int changes = 0;
    QObject::connect(display->Palette(), &TLedPalette::Changed, [&] { ++changes; });
    display->SetPalette(&other);
    // Both colours differ from the old ones, so a notification for each colour would count 2.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(display->Palette()->Low(), 0xFF010203u);
    EXPECT_EQ(display->Palette()->GetColors(0), 0xFF010203u);
    EXPECT_EQ(display->Palette()->GetColors(1), 0xFF0A0B0Cu);
    TFont font;
    // A font is no palette: the assignment throws, and the check after it shows that the colours
    // copied before are untouched.
    EXPECT_THROW(display->Palette()->Assign(&font), EConvertError);
    EXPECT_EQ(display->Palette()->High(), 0xFF0A0B0Cu);
}

TEST_F(DotTextFixture, ProjectTextRoundTrip)
{
    // Holds a colour code, an apostrophe and a doubled percent sign, the parts of a text that
    // storing and reading could damage.
    display->SetValue(QStringLiteral("%Ait's 100%% hot"));
    display->SetDelay(750);
    display->SetLedStyle(TMatrixLedStyle::ms9x13);
    display->SetTextAlign(XDotText::TTextAlign::haCenter);
    display->SetScrollDirection(TMatrixScrollDirection::msdLeftToRight);
    display->SetTextStyle(TMatrixTextStyle::tsNoCase);
    display->Palette()->SetHigh(0xFFFFA500);
    display->SetAutoScroll(true);
    EXPECT_TRUE(display->Scrolling()) << "outside a designer AutoScroll scrolls at once";
    const QString text = ComponentToText(display);
    // Value reads back the same string as Text, so only Text is written; the scroll timer is an
    // inner part and is not stored either.
    EXPECT_FALSE(text.contains(QStringLiteral("Value ="))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TTimer"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Margin"))) << "defaults are left out";

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXDotText *>(copy.get());
    ASSERT_NE(read, nullptr) << text.toStdString();
    EXPECT_EQ(read->Text(), QStringLiteral("%Ait's 100%% hot"));
    EXPECT_EQ(read->Value().toString(), read->Text());
    // The lower case shows that the text style was read too, because the default style would give
    // capitals.
    EXPECT_EQ(read->Chars(), QStringLiteral("it's 100% hot"));
    EXPECT_EQ(read->Delay(), 750);
    EXPECT_EQ(read->LedStyle(), TMatrixLedStyle::ms9x13);
    EXPECT_EQ(read->TextAlign(), XDotText::TTextAlign::haCenter);
    EXPECT_EQ(read->ScrollDirection(), TMatrixScrollDirection::msdLeftToRight);
    EXPECT_EQ(read->Palette()->High(), 0xFFFFA500u);
    EXPECT_EQ(read->Palette()->Low(), 0xFF008000u);
    EXPECT_TRUE(read->AutoScroll());
    EXPECT_FALSE(read->Scrolling()) << "a loaded display waits for the run to scroll";
    // 45 + 8 + 10 = 63: both the narrower cells and the count of five came from the text, as an
    // untouched display has 15 cells.
    EXPECT_EQ(read->Width(), 5 * 9 + 4 * 2 + 10);
    EXPECT_EQ(read->Height(), 13 + 10);
    EXPECT_EQ(read->Fill()->Color(), Black);

    // Texts that store the value instead of the text still load.
    std::unique_ptr<TComponent> old(ComponentFromText(QStringLiteral("object D: TXDotText\n  Value = 'abc'\nend\n")));
    auto *fromValue = qobject_cast<TXDotText *>(old.get());
    ASSERT_NE(fromValue, nullptr);
    EXPECT_EQ(fromValue->Chars(), QStringLiteral("ABC"));
    EXPECT_EQ(fromValue->Width(), 15 * 14 + 14 * 2 + 10) << "a loaded display sizes itself";
}

TEST_F(DotTextFixture, AnyValueIsShownAsText)
{
    display->SetValue(12.5);
    EXPECT_EQ(display->Text(), QStringLiteral("12.5"));
    display->IRSetLinkToValue(true);
    // Compared with Text and not with a literal, so the test does not fix how a bool is spelled.
    EXPECT_EQ(display->IRGetLinkToValue().toString(), display->Text());
    display->SetValue(QVariant());
    EXPECT_EQ(display->Chars(), QString());
}

TEST_F(DotTextFixture, RunPhasesSwitchScrollingAndTheDesignerNeverScrolls)
{
    display->SetAutoScroll(false);
    display->IRAfterRun();
    EXPECT_FALSE(display->Scrolling());

    display->SetAutoScroll(true);
    display->IRAfterRun();
    // Setting AutoScroll outside a designer has already started the timer; the start of the run
    // must leave it going.
    EXPECT_TRUE(display->ScrollTimer()->Enabled());
    display->IRClose();
    EXPECT_FALSE(display->Scrolling());
    EXPECT_FALSE(display->ScrollTimer()->Enabled());

    display->SetState(TComponentStateFlag::csDesigning);
    // Switched off first so that switching it on is a real change, which in a designer must still
    // not start the timer.
    display->SetAutoScroll(false);
    display->SetAutoScroll(true);
    display->IRAfterRun();
    EXPECT_FALSE(display->ScrollTimer()->Enabled());
}

// The designer lists the display with its caption and draws its design frame over it; a run draws
// none.
TEST(DotTextDesign, TheDesignerListsItAndFramesIt)
{
    // The mode and the registries outlast the test, so they are emptied and filled anew for each
    // mode. The last call below puts the runner back; the checks before it are EXPECTs, so a
    // failed one does not skip it.
    const auto registerFor = [](TProgramMode Mode) {
        FreeCoreRegistries();
        SetProgramMode(Mode);
        RegisterCoreClasses();
        RegisterHmiClasses();
    };
    registerFor(TProgramMode::pmDesigner);
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDotText")), QStringLiteral("Dot Matrix Text"));
    for (TStringList *list : {AndroidClassList(), WindowsClassList(), LinuxClassList()})
        EXPECT_GE(list->IndexOf(QStringLiteral("TXDotText")), 0);

    TXDotText display;
    display.SetDigitCount(3);
    EXPECT_EQ(RenderControl(&display).pixel(0, 0), Black);
    display.SetState(TComponentStateFlag::csDesigning);
    // Taken halfway down the left edge, which is black while not designed. Only a grey brighter
    // than 0x40 is required, not an exact colour.
    const QColor frame = RenderControl(&display).pixelColor(0, display.Height() / 2);
    EXPECT_GT(frame.red(), 0x40);
    EXPECT_EQ(frame.red(), frame.blue()) << "grey";
    registerFor(TProgramMode::pmRunner);
}

} // namespace

TEST(DotTextRun, ALinkedValueFromAWorkerReachesTheDisplayOnTheUiThreadWhileItScrolls)
{
    // The scheme text below names this class, so it has to be registered before loading.
    RegisterClass<TThreadNotingDotText>();
    TTestMainForm window;
    window.loadScheme(QStringLiteral(R"(object Main: TXScheme
  Width = 640
  Height = 480
  object Source: TXValue
    object Link1: TXLinkToValue
      ToObject = Sign
    end
  end
  object Sign: TThreadNotingDotText
    AutoScroll = True
    DigitCount = 4
  end
end
)"));
    TXScheme *scheme = window.TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_NE(scheme, nullptr);
    auto *source = qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("Source")));
    auto *sign = qobject_cast<TThreadNotingDotText *>(scheme->FindComponent(QStringLiteral("Sign")));
    ASSERT_TRUE(source && sign);
    EXPECT_TRUE(sign->ScrollTimer()->Enabled()) << "the run starts the scrolling";

    // Only sets the source's value; the worker then runs the links, so the delivery to Sign starts
    // on the other thread.
    source->SetValue(QStringLiteral("%Chot"));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        GetDesignInterface(source)->IDGetDesignImplementObject()->AllLinkValueRun(source);
        // Set before the wake-up: a waiter woken first would still see false and could go back to
        // waiting.
        done = true;
        TDispatcher::NotifyWaiters();
    });
    // Serves calls meant for the UI thread while it waits; a plain join would leave them unserved.
    // An EXPECT, because returning before the join would destroy a running std::thread and end the
    // process.
    EXPECT_TRUE(TDispatcher::WaitServing([&] { return done.load(); }, std::chrono::seconds(30)));
    worker.join();
    EXPECT_EQ(sign->Chars(), QStringLiteral("HOT"));
    EXPECT_EQ(sign->Colors(), QStringLiteral("CCC"));
    EXPECT_TRUE(sign->linkedOnUiThread);

    // Closing ends the run but leaves the objects in place, so sign can still be asked.
    scheme->Close();
    EXPECT_FALSE(sign->Scrolling());
    EXPECT_FALSE(sign->ScrollTimer()->Enabled()) << "the end of the run stops the scrolling";
}

#include "DotTextTest.moc"
