// Geometry, matrix and colour routines, and the rectangle that reports its changes.
#include "CXCanvasHelper.h"
#include "CXGraphics.h"
#include "HelperFunctions.h"
#include "RecordingCanvas.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// The first corner is not repeated at the end, so the routines must close the outline from the
// last corner to the first themselves.
const TCanvasPoints Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

TEST(ChartGeometry, PureCases)
{
    // Each check is stored as a function and run in the loop at the end, where What names the one
    // that failed.
    struct TCase
    {
        const char *What;
        std::function<bool()> Holds;
    };
    // r is a copy that FitRectF changes in place. The ratio is the larger of width and height
    // relative to the bounds: 50 x 20 in 100 x 100 gives 0.5, from the width, and 300 x 100 gives
    // 3.
    auto fit = [](TRectF r, TRectF bounds, bool grow, TRectF want, float wantRatio) {
        const float ratio = FitRectF(r, bounds, grow);
        return SameRectF(r, want) && ratio == wantRatio;
    };
    auto heightOf = [] {
        TCXRectangle r;
        r.SetBoundsRect(MakeRectF(0, 5, 20, 8));
        int changes = 0;
        r.OnChange = [&](TCXCustomCXRect *) { ++changes; };
        // Field 4 is the height and field 2 the right edge. The top stays at 5, so a height of 10
        // moves the bottom from 8 to 15. The handler was attached after the bounds were set, so
        // that first assignment is not counted.
        r.SetValue(4, 10);
        r.SetValue(2, 20); // already there: no change
        return r.Bottom() == 15 && changes == 1;
    };
    auto translateAndScale = [] {
        TCXRectangle r;
        r.SetBoundsRect(MakeRectF(0, 0, 10, 10));
        int changes = 0;
        r.OnChange = [&](TCXCustomCXRect *) { ++changes; };
        r.Translate(0, 0);
        const bool quietTranslate = changes == 0;
        r.Scale(0, 0);
        r.SetBoundsRect(r.BoundsRect());
        // The size grows by 4 and 2 in all, half on each side: 0..10 becomes -2..12 across and
        // -1..11 down. Together with the empty Scale and the unchanged SetBoundsRect before it,
        // this makes the three reports.
        r.Scale(4, 2);
        return quietTranslate && changes == 3 && SameRectF(r.BoundsRect(), MakeRectF(-2, -1, 12, 11));
    };
    auto rotated = [](int angle, QSize wantSize, QPoint wantOrigin) {
        TRecordingCanvas c;
        // Every character measures 10 by 20, so the ten-digit text is 100 x 20 before any
        // rotation.
        c.SetFixedTextMetrics(10, 20);
        // Starts at a value no case expects, so the (0, 0) expected at angle 0 has to be written
        // by the call.
        QPoint origin(-1, -1);
        const QSize size = TCXCanvasHelper::RotatedTextExtent(c, angle, QStringLiteral("0123456789"), origin);
        return size == wantSize && origin == wantOrigin;
    };
    const TCase cases[] = {
        {"FitRectF keeps a small rectangle's size and centres it",
         [&] { return fit(MakeRectF(0, 0, 50, 20), MakeRectF(0, 0, 100, 100), false, MakeRectF(25, 40, 75, 60), 0.5f); }},
        {"FitRectF grows it when allowed",
         [&] { return fit(MakeRectF(0, 0, 50, 20), MakeRectF(0, 0, 100, 100), true, MakeRectF(0, 30, 100, 70), 0.5f); }},
        {"FitRectF shrinks and centres on a whole offset",
         [&] {
             // The width is three times too large, so the size becomes 100 x 33.33. The gap above
             // is (100 - 33.33) / 2 = 33.33, rounded to 33, and with the bounds' top of 10 the
             // rectangle starts at 43; its height keeps the fraction.
             return fit(MakeRectF(0, 0, 300, 100), MakeRectF(10, 10, 110, 110), false,
                        MakeRectF(10, 43, 110, 43 + 100.0f / 3), 3.0f);
         }},
        {"FitRectF into empty bounds leaves the rectangle",
         [&] { return fit(MakeRectF(1, 2, 3, 4), MakeRectF(0, 0, 0, 10), true, MakeRectF(1, 2, 3, 4), 1.0f); }},
        {"CenterRectF rounds half a unit to even",
         [] {
             TRectF r = MakeRectF(0, 0, 9, 9);
             // The gaps are (10 - 9) / 2 = 0.5 across and (12 - 9) / 2 = 1.5 down. Rounding to
             // even gives 0 and 2, where rounding halves up would give 1 and 2.
             CenterRectF(r, MakeRectF(0, 0, 10, 12));
             return r.left() == 0 && r.top() == 2 && r.width() == 9;
         }},
        {"PointInPolygon: on the top and left edge inside",
         [] { return PointInPolygon(Square, 5, 0) && PointInPolygon(Square, 0, 5); }},
        {"PointInPolygon: on the bottom and right edge outside",
         [] { return !PointInPolygon(Square, 5, 10) && !PointInPolygon(Square, 10, 5); }},
        {"PointInPolygon: an empty list holds nothing", [] { return !PointInPolygon({}, 0, 0); }},
        {"Height 10 on (0, 5, 20, 8) gives Bottom 15; Right 20 again changes nothing", heightOf},
        {"Translate by nothing is quiet; Scale and SetBoundsRect always tell", translateAndScale},
        {"SameSingle (2, 2.00005) holds", [] { return SameSingle(2, 2.00005f); }},
        {"SameSingle (2, 2.0002) does not", [] { return !SameSingle(2, 2.0002f); }},
        {"SafeDiv by 0 gives the default", [] { return SafeDiv(1, 0, 7) == 7 && SafeDiv(1, 4, 7) == 0.25f; }},
        {"RotatedTextExtent at 0", [&] { return rotated(0, {100, 20}, {0, 0}); }},
        {"RotatedTextExtent at 90", [&] { return rotated(90, {40, 140}, {20, 110}); }},
        {"RotatedTextExtent at 180", [&] { return rotated(180, {140, 40}, {120, 20}); }},
        {"TextExtent of an empty text is empty",
         [] {
             TRecordingCanvas c;
             return TCXCanvasHelper::TextExtent(c, QString()) == QSize(0, 0);
         }},
        {"MovePointTowards a coincident point stays",
         [] {
             TPointF p(3, 4);
             // Start and target are the same point, so there is no direction to follow and a
             // division by their distance would be 0 / 0.
             MovePointTowards(p, p, 5);
             return p == TPointF(3, 4);
         }},
        {"MovePointTowards overshoots by the distance",
         [] {
             TPointF p(0, 0);
             // The target is 5 away, so the direction is (0.6, 0.8), and 10 units along it reach
             // (6, 8), beyond the target.
             MovePointTowards(p, {3, 4}, 10);
             return p == TPointF(6, 8);
         }},
        {"TriangleIncenter of a 3-4-5 triangle", [] { return SamePointF(TriangleIncenter({0, 0}, {4, 0}, {0, 3}), {1, 1}); }},
        {"ScalePolygon about the centre",
         [] { return ScalePolygon(Square, 2, 0.5) == TCanvasPoints({{-5, 2.5}, {15, 2.5}, {15, 7.5}, {-5, 7.5}}); }},
        {"ColorChannel rounds halves to even and clamps",
         [] { return ColorChannel(2.5) == 2 && ColorChannel(3.5) == 4 && ColorChannel(-3) == 0 && ColorChannel(300) == 255; }},
        {"IsDigitChar: ASCII digits and other decimal digits",
         [] { return IsDigitChar(u'7') && !IsDigitChar(u'x') && IsDigitChar(QChar(0x0663)) && !IsDigitChar(QChar(0xB2)); }},
        {"CharInArray with High 0 tests the first element only",
         [] {
             const QChar cs[] = {u'a', u'b'};
             // The last argument is the highest index, not a count, so 0 still covers one element
             // and 1 covers both.
             return CharInArray(u'a', cs, 0) && !CharInArray(u'b', cs, 0) && CharInArray(u'b', cs, 1);
         }},
    };
    for (const TCase &c : cases)
        EXPECT_TRUE(c.Holds()) << c.What;
}

TEST(ChartGeometry, MatricesTakeRowVectorsAndApplyTheLeftFactorFirst)
{
    const TMatrix t = TranslationMatrix(10, 0), r = RotationMatrix(std::numbers::pi / 2);
    // Translate, then rotate by 90 degrees: (1, 0) -> (11, 0) -> (0, 11).
    const TVector v = TransformVector(MultiplyMatrix3x3(t, r), MakeVector(1, 0, 1));
    EXPECT_NEAR(v.X, 0, 1e-5);
    EXPECT_NEAR(v.Y, 11, 1e-5);
    EXPECT_EQ(v.W, 1);
    // Both argument orders, and the full product keeps W.
    const TVector w = TransformVector(MakeVector(1, 0, 7), t);
    // The incoming W of 7 is not multiplied into the shift: 1 + 10 = 11, not 71. The full product
    // below does use it: 1 + 2 * 10 = 21.
    EXPECT_EQ(w.X, 11);
    EXPECT_EQ(TransformVectorFull(MakeVector(1, 0, 2), t).X, 21);
    EXPECT_EQ(TransformVectorFull(MakeVector(1, 0, 2), t).W, 2);

    // RotateAroundPoint ignores the incoming matrix and keeps the centre in place.
    TMatrix a = ScalingMatrix(5, 5), b = TranslationMatrix(-3, 8);
    // a and b start out different on purpose: equal results prove that their old contents play no
    // part.
    const TMatrix ra = RotateAroundPoint(a, {5, 5}, 0.7), rb = RotateAroundPoint(b, {5, 5}, 0.7);
    EXPECT_TRUE(SameMatrix(ra, rb));
    // a now holds the rotation itself, so the call stores its result in the matrix passed in as
    // well as returning it.
    EXPECT_TRUE(SameMatrix(a, RotateAroundPoint({5, 5}, 0.7)));
    const TVector c = TransformVector(ra, MakeVector(5, 5, 1));
    EXPECT_NEAR(c.X, 5, 1e-5);
    EXPECT_NEAR(c.Y, 5, 1e-5);
    EXPECT_FALSE(SameMatrix(ra, CXIdentityMatrix));
    // The shifts differ by 0.001, which the explicit tolerance of 0.01 allows.
    EXPECT_TRUE(SameMatrix(TranslationMatrix(1, 0), TranslationMatrix(1.001, 0), 0.01));

    EXPECT_EQ(TransformedLength(0, ScalingMatrix(3, 3)), 0);
    // The factors differ per axis, and the result of 6 follows the 3 and not the 1.
    EXPECT_NEAR(TransformedLength(2, ScalingMatrix(1, 3)), 6, 1e-6);
    // A shift moves both ends of a length alike, so it must drop out.
    EXPECT_NEAR(TransformedLength(2, TranslationMatrix(50, 50)), 2, 1e-6);
    // 9 + 16 = 25; W is left out of the sum.
    EXPECT_EQ(VectorLengthSquared(MakeVector(3, 4, 9)), 25);
}

TEST(ChartGeometry, ColourSchemesAndColourTexts)
{
    // The first and last entry of each list, and the alternation of black and white.
    struct TCase { TCXColorScheme Scheme; TAlphaColor First, Last; };
    const TCase cases[] = {
        {TCXColorScheme::csDefaultColors, 0xFFFF0000, 0xFF00FFFF}, {TCXColorScheme::csPastels, 0xFFADD8E6, 0xFFFFFFE0},
        {TCXColorScheme::csBlackandWhite, 0xFF000000, 0xFFFFFFFF}, {TCXColorScheme::csGrays, 0xFF000000, 0xFF808080},
        {TCXColorScheme::csSouthwest, 0xFFFFFF00, 0xFFBC8F8F},     {TCXColorScheme::csReds, 0xFFFF8C00, 0xFFB22222},
        {TCXColorScheme::csGreens, 0xFFEEE8AA, 0xFFB8860B},        {TCXColorScheme::csBlues, 0xFF0000FF, 0xFF008080},
        {TCXColorScheme::csViolets, 0xFF9400D3, 0xFFFF69B4},       {TCXColorScheme::csDystopia, 0xFFB0C4DE, 0xFFA9A9A9},
        {TCXColorScheme::csAntique, 0xFF008080, 0xFFB22222},
    };
    for (const TCase &c : cases) {
        // Each list is read at indices 0 and 9, so a scheme must have at least ten colours.
        const TColorList &l = ColorSchemeColors(c.Scheme);
        EXPECT_EQ(l[0], c.First) << EnumName(c.Scheme).toStdString();
        EXPECT_EQ(l[9], c.Last) << EnumName(c.Scheme).toStdString();
    }
    // Neighbouring entries in the middle, black at 4 and white at 5, so a list split into a black
    // half and a white half would need its break exactly here to pass.
    EXPECT_EQ(ColorSchemeColors(TCXColorScheme::csBlackandWhite)[4], 0xFF000000u);
    EXPECT_EQ(ColorSchemeColors(TCXColorScheme::csBlackandWhite)[5], 0xFFFFFFFFu);
    EXPECT_EQ(ColorSchemeColors(TCXColorScheme::csViolets)[3], 0xFFC71585u);

    EXPECT_EQ(AlphaColorToText(0xFFFF0000), "Red");
    EXPECT_EQ(AlphaColorToText(0xFFF5F5F5), "WhiteSmoke");
    // Aqua and Cyan are two web names for this colour, so the test fixes which one is given.
    EXPECT_EQ(AlphaColorToText(0xFF00FFFF), "Aqua");
    // The names stand for opaque colours only: red at half alpha falls back to hex digits, with
    // the alpha kept in front.
    EXPECT_EQ(AlphaColorToText(0x80FF0000), "#80FF0000");
    EXPECT_EQ(AlphaColorToText(0xFF123456), "#FF123456");

    EXPECT_TRUE(IsBevelShapeStyle(TCXShapeStyle::ss3DRectangle));
    EXPECT_TRUE(IsBevelShapeStyle(TCXShapeStyle::ss3DRoundSquare));
    // The 3D in a style's name is not enough: the image style has no bevel.
    EXPECT_FALSE(IsBevelShapeStyle(TCXShapeStyle::ss3DImage));
    EXPECT_FALSE(IsBevelShapeStyle(TCXShapeStyle::ssCircle));
}
