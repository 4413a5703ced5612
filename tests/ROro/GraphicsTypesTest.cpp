// Fills, strokes, the colour-name list and the colour helpers.
#include "Exception.h"
#include "pdfGraphics.h"
#include "pdfGraphicsTypes.h"
#include <gtest/gtest.h>

// Checks the fill and stroke objects on their own, without a canvas, followed by the colour tables
// and conversions. A setter compares the new value with the old and raises OnChanged only for a
// real difference, or once at the end of an update batch. Assign picks its rule by the type of the
// source. The colour helpers turn packed colours into text and back.
TEST(PdfGraphicsTypes, NewFillHasItsDefaults)
{
    TpdfGraphicsFill fill;
    EXPECT_EQ(fill.Kind(), TpdfGraphicsFillKind::gfkSolid);
    EXPECT_EQ(fill.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(fill.Orientation(), TpdfGraphicsFillOrientation::gfoVertical);
    EXPECT_EQ(fill.ColorTo(), 0xFF808080u);
    // Zero marks a mirror colour as unset, so a new gradient has just its two main colours.
    EXPECT_EQ(fill.ColorMirror(), 0u);
    EXPECT_EQ(fill.ColorMirrorTo(), 0u);
    EXPECT_EQ(fill.TextureMode(), TpdfGraphicsTextureMode::gtmStretch);
    EXPECT_EQ(fill.Opacity(), 1.0f);
    EXPECT_TRUE(fill.Texture()->IsEmpty());

    TpdfGraphicsStroke stroke;
    EXPECT_EQ(stroke.Kind(), TpdfGraphicsStrokeKind::gskSolid);
    EXPECT_EQ(stroke.Color(), 0xFFC0C0C0u);
    EXPECT_EQ(stroke.Width(), 1.0f);

    TpdfGraphicsFill gradient(TpdfGraphicsFillKind::gfkGradient, 0xFF112233);
    EXPECT_EQ(gradient.Kind(), TpdfGraphicsFillKind::gfkGradient);
    EXPECT_EQ(gradient.Color(), 0xFF112233u);
    // Checked at compile time: the set of sides must fit in one byte.
    static_assert(sizeof(TpdfGraphicsSides) == 1);
}

TEST(PdfGraphicsTypes, OneNotificationPerRealChangeAndPerBatch)
{
    TpdfGraphicsFill fill;
    int fills = 0;
    // The handler captures the local counter by reference and checks that the fill passes itself
    // as sender.
    fill.OnChanged = [&](QObject *sender) {
        EXPECT_EQ(sender, &fill);
        ++fills;
    };
    fill.SetColor(0xFFFFFFFF); // the value it has
    EXPECT_EQ(fills, 0);
    fill.SetColor(0xFF000000);
    EXPECT_EQ(fills, 1);
    // Opacity is already 1, so only the next call counts.
    fill.SetOpacity(1.0f);
    fill.SetOpacity(0.5f);
    EXPECT_EQ(fills, 2);

    // Batches nest, and the three changes inside are reported together when the outer one closes.
    fill.BeginUpdate();
    fill.BeginUpdate();
    fill.SetKind(TpdfGraphicsFillKind::gfkGradient);
    fill.SetColorTo(0xFF0000FF);
    fill.SetOrientation(TpdfGraphicsFillOrientation::gfoHorizontal);
    fill.EndUpdate();
    EXPECT_EQ(fills, 2); // the inner EndUpdate holds it back
    fill.EndUpdate();
    EXPECT_EQ(fills, 3);

    // A change of the texture's picture is a change of the fill; copying one in notifies once.
    TpdfBitmap picture(4, 4);
    fill.SetTexture(&picture);
    EXPECT_EQ(fills, 4);
    // Editing the texture in place reaches the fill's handler as well, without going through a
    // fill setter.
    fill.Texture()->Clear(0xFFFF0000);
    EXPECT_EQ(fills, 5);

    TpdfGraphicsStroke stroke;
    int strokes = 0;
    stroke.OnChanged = [&](QObject *) { ++strokes; };
    // The first two calls repeat the defaults; only kind and width count, hence 2.
    stroke.SetWidth(1.0f);
    stroke.SetColor(0xFFC0C0C0);
    stroke.SetKind(TpdfGraphicsStrokeKind::gskDash);
    stroke.SetWidth(2.0f);
    EXPECT_EQ(strokes, 2);
}

TEST(PdfGraphicsTypes, AssignRules)
{
    TpdfGraphicsStroke stroke(TpdfGraphicsStrokeKind::gskDot, 0xFF112233);
    stroke.SetWidth(3);
    stroke.SetOpacity(0.25f);

    // Rule 2: a fill from a stroke becomes a plain solid fill of its colour, texture untouched.
    TpdfGraphicsFill fill(TpdfGraphicsFillKind::gfkGradient, 0xFF000000);
    fill.SetColorMirror(0xFF00FF00);
    fill.SetOrientation(TpdfGraphicsFillOrientation::gfoHorizontal);
    fill.SetOpacity(0.5f);
    fill.SetTextureMode(TpdfGraphicsTextureMode::gtmTile);
    TpdfBitmap texture(2, 2);
    fill.SetTexture(&texture);
    int notified = 0;
    // Attached after the setup so that only the assignments are counted.
    fill.OnChanged = [&](QObject *) { ++notified; };
    fill.Assign(&stroke);
    // Several properties change in this assignment, yet it counts as one batch.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(fill.Kind(), TpdfGraphicsFillKind::gfkSolid);
    EXPECT_EQ(fill.Color(), 0xFF112233u);
    // The end colour goes to 0, not back to the grey a new fill has.
    EXPECT_EQ(fill.ColorTo(), 0u);
    EXPECT_EQ(fill.ColorMirror(), 0u);
    EXPECT_EQ(fill.Orientation(), TpdfGraphicsFillOrientation::gfoVertical);
    // The stroke's opacity of 0.25 is not taken over; the fill returns to fully opaque.
    EXPECT_EQ(fill.Opacity(), 1.0f);
    EXPECT_EQ(fill.TextureMode(), TpdfGraphicsTextureMode::gtmTile);
    EXPECT_EQ(fill.Texture()->Width(), 2);

    // Rule 1: fill from fill copies everything, the texture's picture too (not the object).
    TpdfGraphicsFill copy;
    copy.Assign(&fill);
    EXPECT_EQ(copy.Color(), 0xFF112233u);
    EXPECT_EQ(copy.TextureMode(), TpdfGraphicsTextureMode::gtmTile);
    EXPECT_EQ(copy.Texture()->Width(), 2);
    // Separate bitmap objects, so later edits to one texture do not show in the other.
    EXPECT_NE(copy.Texture(), fill.Texture());

    // Rule 3 and 4.
    TpdfGraphicsStroke other;
    other.Assign(&stroke);
    EXPECT_EQ(other.Kind(), TpdfGraphicsStrokeKind::gskDot);
    EXPECT_EQ(other.Width(), 3.0f);
    EXPECT_EQ(other.Opacity(), 0.25f);
    // Only the colour comes from the fill. The width of 3 and opacity of 0.25 copied just before
    // are reset to 1, not kept.
    other.Assign(&fill);
    EXPECT_EQ(other.Kind(), TpdfGraphicsStrokeKind::gskSolid);
    EXPECT_EQ(other.Color(), 0xFF112233u);
    EXPECT_EQ(other.Width(), 1.0f);
    EXPECT_EQ(other.Opacity(), 1.0f);

    // Rule 5: anything else, nullptr included, only notifies.
    TpdfMargins unrelated;
    notified = 0;
    fill.Assign(nullptr);
    fill.Assign(&unrelated);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(fill.Color(), 0xFF112233u);
}

TEST(PdfGraphicsTypes, ColourNamesAndLighterColour)
{
    const TpdfGraphicsColorNameList &names = GraphicsColorNames();
    EXPECT_EQ(names.Count(), 147);
    EXPECT_EQ(names.Names(0), QStringLiteral("aliceblue"));
    EXPECT_EQ(names.Names(146), QStringLiteral("yellowgreen"));
    // A strict comparison proves the names are sorted and also free of duplicates.
    for (int i = 1; i < names.Count(); ++i)
        EXPECT_LT(names.Names(i - 1), names.Names(i));
    EXPECT_EQ(names.Objects(names.IndexOf(QStringLiteral("grey"))).Color, 0xFF808080u);
    EXPECT_EQ(names.Objects(names.IndexOf(QStringLiteral("gray"))).Color, 0xFF808080u);
    // An unknown name gives -1, which must not be passed on to Objects.
    EXPECT_EQ(names.IndexOf(QStringLiteral("rebeccapurple")), -1); // a later addition

    // Half of the way from 0 to 255 is 127.5. The alpha byte takes no part, as the next line shows
    // with 0x80 kept.
    EXPECT_EQ(GraphicsLighterColor(0xFF000000, 50), 0xFF808080u); // 127.5 rounds to 128
    EXPECT_EQ(GraphicsLighterColor(0x80FFFFFF, 100), 0x80FFFFFFu);
    EXPECT_EQ(GraphicsLighterColor(0xFF102030, 0), 0xFF102030u);
    // The arguments run red, green, blue, alpha, while alpha ends up in the top byte.
    EXPECT_EQ(GraphicsMakeColor(1, 2, 3, 4), 0x04010203u);
}

TEST(PdfGraphicsTypes, ColourHelpers)
{
    EXPECT_EQ(TpdfGraphics::GetColorRed(0x80FF8040), 0xFF);
    EXPECT_EQ(TpdfGraphics::GetColorGreen(0x80FF8040), 0x80);
    EXPECT_EQ(TpdfGraphics::GetColorBlue(0x80FF8040), 0x40);
    EXPECT_EQ(TpdfGraphics::GetColorAlpha(0x80FF8040), 0x80);
    // The alpha is dropped from the text, and single-digit channels are padded with a zero.
    EXPECT_EQ(TpdfGraphics::ColorToHTML(0x80FF8040), QStringLiteral("#FF8040"));
    EXPECT_EQ(TpdfGraphics::ColorToHTML(0x000A0B0C), QStringLiteral("#0A0B0C"));

    // Three digits are doubled, so F80 reads as FF, 88, 00. The leading character need not be a
    // hash, digits after the sixth are ignored, and five digits leave blue with just one. The
    // result is opaque in these cases.
    const struct
    {
        const char *Text;
        TAlphaColor Color;
    } html[] = {{"#F80", 0xFFFF8800}, {"#ff8040", 0xFFFF8040}, {"xFF8040", 0xFFFF8040},
                {"#FF804012", 0xFFFF8040}, {"#FF000", 0xFFFF0000}};
    for (const auto &c : html)
        EXPECT_EQ(TpdfGraphics::HTMLToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
    // Non-hex digits raise the conversion error, and so do texts with too few digits: four leave
    // no digit for blue.
    for (const char *bad : {"#GG0000", "", "#F", "#FF", "#FF80"})
        EXPECT_THROW(TpdfGraphics::HTMLToColor(QString::fromLatin1(bad)), EConvertError) << bad;

    // Case is ignored and the prefixes cl and gc are stripped, even one after the other as in
    // clgcred. Unknown text gives opaque black instead of an exception: a leading space is not
    // trimmed, and claRed loses only cl, leaving a name that is not in the list.
    const struct
    {
        const char *Text;
        TAlphaColor Color;
    } text[] = {{"clRed", 0xFFFF0000}, {"gcNavy", 0xFF000080}, {"GREY", 0xFF808080}, {"gray", 0xFF808080},
                {"clgcred", 0xFFFF0000}, {"", 0xFF000000}, {"transparent", 0xFF000000}, {" red", 0xFF000000},
                {"claRed", 0xFF000000}};
    for (const auto &c : text)
        EXPECT_EQ(TpdfGraphics::TextToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
}
