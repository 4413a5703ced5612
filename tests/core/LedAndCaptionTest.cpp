// The status LED's three looks, borrowed outlines and their removal, inversion and blinking; the
// caption base's measuring and drawing.
#include "ClassRegistry.h"
#include "Dispatcher.h"
#include "Font.h"
#include "LabelBase.h"
#include "ObjectText.h"
#include "PathShape.h"
#include "Render.h"
#include "TestSupport.h"
#include "XLedP.h"
#include "XPathSource.h"

#include <gtest/gtest.h>
#include <chrono>
#include <memory>

// A path object of the scheme as the graphics library will provide it.
class TTestPathSource : public TPath, public IXPathSource
{
    Q_OBJECT
    Q_INTERFACES(IXPathSource)
public:
    explicit TTestPathSource(TComponent *AOwner = nullptr) : TPath(AOwner) {}
    // Both overrides name the base class explicitly, because an unqualified call would come back
    // to the override and never end.
    TPathData *Data() const override { return TPath::Data(); }
    TBrush *Fill() const override { return TShape::Fill(); }
};

namespace {

// Counts a pixel only above half alpha, so the faint smoothed edge of a shape is not taken for its
// body.
bool Opaque(const QImage &Image, int X, int Y)
{
    return qAlpha(Image.pixel(X, Y)) > 128;
}

// A 100 x 100 LED in plain red without outline, so the look decides every pixel.
TXLedP *NewLed(TComponent *Owner)
{
    auto *led = new TXLedP(Owner);
    led->SetSize(100, 100);
    led->Stroke()->SetKind(TBrushKind::None);
    led->Fill()->SetKind(TBrushKind::Solid);
    led->Fill()->SetColor(0xFFFF0000);
    return led;
}

// In the same order as the numbers State() gives in these tests: 0 for on, 1 for off, 2 for null.
enum class TLook { On, Off, Null };

// On: a full disc. Off: a ring (hollow centre, thick at the top). Null: a thin rounded frame
// that reaches the corners' neighbourhood, where the circle does not.
TLook LookOf(TXLedP *Led)
{
    const QImage image = RenderControl(Led);
    // The centre has to be tested first, because a full disc is opaque at (50, 7) as well and
    // would otherwise pass for the ring.
    if (Opaque(image, 50, 50))
        return TLook::On;
    if (Opaque(image, 50, 7))
        return TLook::Off;
    // Pixel (20, 1) lies about 57 from the centre (50, 50), outside a circle of radius 50, so only
    // the frame can cover it. If nothing is there the test is marked as failed, but Null is still
    // returned.
    EXPECT_TRUE(Opaque(image, 20, 1)) << "no known look";
    return TLook::Null;
}

} // namespace

TEST(XLedP, ValuesSelectTheLookWithoutRegardToCase)
{
    TComponent owner;
    TXLedP *led = NewLed(&owner);
    EXPECT_EQ(LookOf(led), TLook::Null) << "a new LED shows the null state";
    EXPECT_EQ(led->State(), 2);

    // The rows run in order on one LED, and the "2" row depends on the one before it. A text that
    // matches a state is read back as a bool, while "2" and the null string come back as they were
    // given.
    struct Case
    {
        QVariant value;
        TLook look;
        QVariant readBack;
    } cases[] = {
        {QStringLiteral("true"), TLook::On, true},
        {QStringLiteral("FALSE"), TLook::Off, false},
        {true, TLook::On, true},
        {QStringLiteral("2"), TLook::On, QStringLiteral("2")}, // matches nothing: keeps the last look
        {false, TLook::Off, false},
        {QString(), TLook::Null, QString()},
    };
    for (const Case &c : cases) {
        led->SetValue(c.value);
        EXPECT_EQ(LookOf(led), c.look) << c.value.toString().toStdString();
        EXPECT_EQ(led->Value(), c.readBack) << c.value.toString().toStdString();
    }

    led->SetOnValue(QStringLiteral("Run"));
    led->SetOffValue(QStringLiteral("run"));
    // With case ignored, "RUN" matches both the on and the off text, so only the order of the
    // comparisons decides.
    led->SetValue(QStringLiteral("RUN"));
    EXPECT_EQ(led->State(), 0) << "the on text is tried first";
}

TEST(XLedP, InverseSwitchesOnFromAnyOtherValue)
{
    TXLedP led;
    // "7" is neither on nor off, and the first inversion turns it into true. After that the value
    // alternates between false and true.
    led.SetValue(QStringLiteral("7"));
    led.SetInverse();
    EXPECT_EQ(led.Value(), true);
    led.SetInverse();
    EXPECT_EQ(led.Value(), false);
    led.SetInverse();
    EXPECT_EQ(led.Value(), true);
    led.SetOff();
    EXPECT_EQ(led.State(), 1);
}

TEST(XLedP, BorrowsOutlineAndFillFromAPathSourceUntilItGoes)
{
    RegisterClasses<TTestPathSource>();
    TRectangle owner;
    owner.SetName(QStringLiteral("Scheme"));
    TXLedP *led = NewLed(&owner);
    led->SetName(QStringLiteral("Led"));
    led->SetParent(&owner);
    auto *source = new TTestPathSource(&owner);
    source->SetName(QStringLiteral("Star"));
    source->SetParent(&owner);
    source->Data()->SetData(QStringLiteral("M0,0 L10,0 L10,10 Z"));
    source->Fill()->SetColor(0xFF0000FF);
    // The LED is switched on first, so that the on path assigned next is the one on show.
    led->SetOn();

    led->SetOnPath(source);
    EXPECT_EQ(led->Data()->Data(), source->Data()->Data()) << "an assigned path shows at once";
    EXPECT_EQ(led->Fill()->Color(), 0xFF0000FFu);

    // The engineer edits the path: the LED copies it again when told.
    source->Data()->SetData(QStringLiteral("M0,0 L20,0 L0,20 Z"));
    // The LED holds a copy of the outline, so an edit of the source does not reach it until
    // ntRefreshPaths is sent.
    EXPECT_NE(led->Data()->Data(), source->Data()->Data());
    led->IDDoNotification(source, TXNotificationType::ntRefreshPaths, QString());
    EXPECT_EQ(led->Data()->Data(), source->Data()->Data());

    // Stored by name, and found again when read back.
    const QString text = ObjectToDfmText(&owner);
    EXPECT_TRUE(text.contains(QStringLiteral("OnPath = Star"))) << text.toStdString();
    // Takes the text of the LED alone, since the owner's text also covers the source, which has an
    // outline of its own.
    EXPECT_FALSE(ObjectToDfmText(led).contains(QStringLiteral("Data"))) << "the LED's outline is never stored";

    // Before the designer deletes the source: the built-in circle comes back, the fill stays.
    led->IDDoNotification(source, TXNotificationType::ntBeforeOtherDelete, QString());
    // The source still exists here; the notice alone makes the LED let go of it.
    EXPECT_EQ(led->OnPath(), nullptr);
    EXPECT_EQ(LookOf(led), TLook::On);
    EXPECT_EQ(led->Fill()->Color(), 0xFF0000FFu);

    // Removal without the designer: the owner's removal notice clears the reference.
    led->SetOffPath(source);
    ASSERT_EQ(led->OffPath(), source);
    delete source;
    EXPECT_EQ(led->OffPath(), nullptr);
}

TEST(XLedP, TakesOnlyPathSourcesAsPaths)
{
    TComponent owner;
    TXLedP *led = NewLed(&owner);
    auto *notAPath = new TRectangle(&owner);
    // A TRectangle does not implement IXPathSource, so the setter leaves the path null and the
    // built-in frame stays.
    led->SetNullPath(notAPath);
    EXPECT_EQ(led->NullPath(), nullptr);
    EXPECT_EQ(LookOf(led), TLook::Null);
}

TEST(XLedP, StreamsItsSettingsAndAnswersTheDesignInterface)
{
    TComponent owner;
    TXLedP *led = NewLed(&owner);
    led->SetName(QStringLiteral("Lamp"));
    led->SetNullValue(QStringLiteral("say \"none\""));
    led->SetValue(QStringLiteral("False"));
    // Quotes inside a value are doubled in the short info: say "none" becomes "say ""none""". The
    // copy made below must bring the same text back without the doubling.
    EXPECT_EQ(led->IDGetShortInfo(), QStringLiteral("O=\"True\" F=\"False\" N=\"say \"\"none\"\"\""));

    QString error;
    std::unique_ptr<TComponent> copy(DfmTextToObject(ObjectToDfmText(led), error));
    ASSERT_TRUE(copy) << error.toStdString();
    auto *read = qobject_cast<TXLedP *>(copy.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->NullValue(), led->NullValue());
    EXPECT_EQ(read->Value(), false);
    // Reading the text back must also select the look, not just store the value.
    EXPECT_EQ(LookOf(read), TLook::Off);

    IDesignInterface *design = GetDesignInterface(led);
    ASSERT_TRUE(design);
    // A linked value takes the same route as SetValue: the text "true" comes back as the bool
    // true.
    design->IRSetLinkToValue(QStringLiteral("true"));
    EXPECT_EQ(design->IRGetLinkToValue(), true);
    EXPECT_TRUE(design->IDGetDesignType().Contains(TPelmarkType::dtValueIn));
    // IDCheckSize corrects the proposed size in place, here from 5 x 5 up to 20 x 20.
    float w = 5, h = 5;
    design->IDCheckSize(w, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
}

TEST(XLedP, ANewLedFromThePaletteShowsTheOffCircle)
{
    TXLedP led;
    // The constructor leaves the LED in the null state; the off value and the gradient fill
    // checked here are in place after this call.
    led.IDDoAfterNew();
    EXPECT_EQ(led.Value(), false);
    EXPECT_EQ(led.Stroke()->Color(), 0x60000000u);
    EXPECT_EQ(led.Fill()->Kind(), TBrushKind::Gradient);
}

TEST(LabelBase, AutosizeFollowsTheTextWithinItsBounds)
{
    TLabelBase label;
    label.Stroke()->SetThickness(1);
    label.SetAutosize(true);
    EXPECT_EQ(label.Width(), 5) << "an empty text gives the minimum width";

    label.SetText(QStringLiteral("Pump"));
    const double plain = label.Width();
    EXPECT_GT(plain, 5);
    EXPECT_LT(plain, 200);

    // A string value is shown in quotes. Changing the type must measure again by itself, as
    // SetText is not called in between.
    label.SetValueType(TXValueType::vString);
    EXPECT_EQ(label.FinishText(), QStringLiteral("\"Pump\""));
    EXPECT_GT(label.Width(), plain) << "the quotes widen the caption";

    label.SetText(QString(300, QLatin1Char('W')));
    // 300 wide letters would need far more room, so the width stops at its upper bound of 200, as
    // the empty text stopped at 5.
    EXPECT_EQ(label.Width(), 200);

    // The same text again is not taken (nothing is measured).
    label.SetAutosize(false);
    label.SetWidth(50);
    // Switching autosize on measures at once and takes the width from 50 back to 200. The 77 set
    // afterwards survives only because an equal text returns without measuring.
    label.SetAutosize(true);
    const double measured = label.Width();
    label.SetWidth(77);
    label.SetText(QString(300, QLatin1Char('W')));
    EXPECT_EQ(label.Width(), 77);
    EXPECT_EQ(measured, 200);
}

TEST(LabelBase, DrawsItsTextInTheFontColour)
{
    TLabelBase label;
    label.SetSize(100, 20);
    label.SetFontColor(0xFF0000FF);
    label.SetTextAlignH(TTextAlign::Leading);
    // Rendered before the text is set, to show that the label paints no background of its own at
    // (10, 10).
    const QImage blank = RenderControl(&label);
    label.SetText(QStringLiteral("MMMM"));
    const QImage image = RenderControl(&label);
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128 && qBlue(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) < 64)
                ++blue;
    // The area has 2000 pixels. More than 20 blue ones show that text was drawn, and fewer than
    // 1000 that it is not a filled block.
    EXPECT_GT(blue, 20);
    EXPECT_LT(blue, 100 * 20 / 2);
    EXPECT_EQ(blank.pixel(10, 10), 0u);
    // Text on the left half only, with Leading alignment.
    int right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 70; x < image.width(); ++x)
            right += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_EQ(right, 0);
}

#include "LedAndCaptionTest.moc"
