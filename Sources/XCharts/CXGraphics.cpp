/*
 * Supplies the geometry, matrix and colour arithmetic for charts, plus a rectangle object that
 * announces its changes. Most results are worked out in double and narrowed through F, so a chain
 * of calls rounds at each step, not once at the end. The rectangle routines mostly build their
 * result in MakeRectF, and the composed matrices come from MultiplyMatrix3x3, which reads its
 * operands through At. Colour names are looked up in two constant tables built on first use.
 * TCXCustomCXRect keeps its state in one rectangle; its mutators store the new value first and
 * then call DoChange, which runs the OnChange handler.
 */
#include "CXGraphics.h"
#include "Rounding.h"
#include <QColor>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// Single precision, as the routines' numbers are kept.
inline float F(double V) { return float(V); }

// Must stay above SchemeLists, which copies it as its first entry while the file's constants are
// being initialised in order of definition.
const TColorList DefaultColors{0xFFFF0000, 0xFF008000, 0xFFFFFF00, 0xFF0000FF, 0xFF800080,
                               0xFF800000, 0xFF00FF00, 0xFF008080, 0xFFFF00FF, 0xFF00FFFF};

// The order follows TCXColorScheme from csDefaultColors on, because ColorSchemeColors indexes by
// ordinal. A new scheme needs its list at the matching position.
const TColorList SchemeLists[] = {
    DefaultColors,
    // Pastels
    {0xFFADD8E6, 0xFFF08080, 0xFFFAFAD2, 0xFF90EE90, 0xFFFFB6C1, 0xFFFFA07A, 0xFFE0FFFF, 0xFF87CEFA, 0xFFB0C4DE,
     0xFFFFFFE0},
    // Black and white
    {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000,
     0xFFFFFFFF},
    // Grays
    {0xFF000000, 0xFFA9A9A9, 0xFF808080, 0xFFD3D3D3, 0xFF696969, 0xFF2F4F4F, 0xFF778899, 0xFF708090, 0xFFFFFFFF,
     0xFF808080},
    // Southwest
    {0xFFFFFF00, 0xFFFF8C00, 0xFFFF0000, 0xFFCD5C5C, 0xFFFFD700, 0xFFD2691E, 0xFFFFA07A, 0xFFB22222, 0xFFA0522D,
     0xFFBC8F8F},
    // Reds
    {0xFFFF8C00, 0xFFFF0000, 0xFF8B0000, 0xFF800000, 0xFFCD5C5C, 0xFFFA8072, 0xFFFF7F50, 0xFFFF6347, 0xFFFF4500,
     0xFFB22222},
    // Greens
    {0xFFEEE8AA, 0xFF808000, 0xFFADFF2F, 0xFF90EE90, 0xFF2E8B57, 0xFFF0E68C, 0xFF008000, 0xFF7CFC00, 0xFF66CDAA,
     0xFFB8860B},
    // Blues
    {0xFF0000FF, 0xFFE0FFFF, 0xFF87CEFA, 0xFF00008B, 0xFF48D1CC, 0xFF00FFFF, 0xFFB0E0E6, 0xFF4169E1, 0xFF191970,
     0xFF008080},
    // Violets
    {0xFF9400D3, 0xFF9932CC, 0xFFFF00FF, 0xFFC71585, 0xFF8A2BE2, 0xFF9370DB, 0xFFFF1493, 0xFFEE82EE, 0xFFDDA0DD,
     0xFFFF69B4},
    // Dystopia
    {0xFFB0C4DE, 0xFF778899, 0xFFD3D3D3, 0xFF4682B4, 0xFF708090, 0xFFC0C0C0, 0xFF483D8B, 0xFF2F4F4F, 0xFFDCDCDC,
     0xFFA9A9A9},
    // Antique
    {0xFF008080, 0xFFC0C0C0, 0xFFFFF5EE, 0xFFE6E6FA, 0xFFF0E68C, 0xFF800080, 0xFF4169E1, 0xFFB8860B, 0xFFEEE8AA,
     0xFFB22222},
};

// The named colours: the 147 CSS colour keywords (gray and grey forms both) and Null for 0. Where
// two name one colour the first here wins (Aqua, not Cyan; DarkGray, not DarkGrey).
const char *const CssColorNames[] = {
    "AliceBlue", "AntiqueWhite", "Aqua", "Aquamarine", "Azure", "Beige", "Bisque", "Black", "BlanchedAlmond",
    "Blue", "BlueViolet", "Brown", "BurlyWood", "CadetBlue", "Chartreuse", "Chocolate", "Coral", "CornflowerBlue",
    "Cornsilk", "Crimson", "Cyan", "DarkBlue", "DarkCyan", "DarkGoldenrod", "DarkGray", "DarkGreen", "DarkGrey",
    "DarkKhaki", "DarkMagenta", "DarkOliveGreen", "DarkOrange", "DarkOrchid", "DarkRed", "DarkSalmon",
    "DarkSeaGreen", "DarkSlateBlue", "DarkSlateGray", "DarkSlateGrey", "DarkTurquoise", "DarkViolet", "DeepPink",
    "DeepSkyBlue", "DimGray", "DimGrey", "DodgerBlue", "FireBrick", "FloralWhite", "ForestGreen", "Fuchsia",
    "Gainsboro", "GhostWhite", "Gold", "Goldenrod", "Gray", "Green", "GreenYellow", "Grey", "Honeydew", "HotPink",
    "IndianRed", "Indigo", "Ivory", "Khaki", "Lavender", "LavenderBlush", "LawnGreen", "LemonChiffon", "LightBlue",
    "LightCoral", "LightCyan", "LightGoldenrodYellow", "LightGray", "LightGreen", "LightGrey", "LightPink",
    "LightSalmon", "LightSeaGreen", "LightSkyBlue", "LightSlateGray", "LightSlateGrey", "LightSteelBlue",
    "LightYellow", "Lime", "LimeGreen", "Linen", "Magenta", "Maroon", "MediumAquamarine", "MediumBlue",
    "MediumOrchid", "MediumPurple", "MediumSeaGreen", "MediumSlateBlue", "MediumSpringGreen", "MediumTurquoise",
    "MediumVioletRed", "MidnightBlue", "MintCream", "MistyRose", "Moccasin", "NavajoWhite", "Navy", "Null",
    "OldLace", "Olive", "OliveDrab", "Orange", "OrangeRed", "Orchid", "PaleGoldenrod", "PaleGreen",
    "PaleTurquoise", "PaleVioletRed", "PapayaWhip", "PeachPuff", "Peru", "Pink", "Plum", "PowderBlue", "Purple",
    "Red", "RosyBrown", "RoyalBlue", "SaddleBrown", "Salmon", "SandyBrown", "SeaGreen", "Seashell", "Sienna",
    "Silver", "SkyBlue", "SlateBlue", "SlateGray", "SlateGrey", "Snow", "SpringGreen", "SteelBlue", "Tan", "Teal",
    "Thistle", "Tomato", "Turquoise", "Violet", "Wheat", "White", "WhiteSmoke", "Yellow", "YellowGreen",
};
static_assert(std::size(CssColorNames) == 148, "147 colour keywords and Null");

// The two directions are not mirror images: several names can lead to one colour, but a colour
// leads back to a single name.
struct TNamedColorTables
{
    QHash<TAlphaColor, QString> Names;  // opaque colour -> first name
    QHash<QString, TAlphaColor> Colors; // lower-case name -> colour
};

// The static local is filled by the first caller, and C++ makes other threads wait until it is
// complete. After that it is only read, so no lock is needed.
const TNamedColorTables &NamedColorTables()
{
    static const TNamedColorTables tables = [] {
        TNamedColorTables t;
        for (const char *name : CssColorNames) {
            const QString lower = QString::fromLatin1(name).toLower();
            // Null goes only into the name-to-colour table, so the colour 0 has no name to be
            // found by and AlphaColorToText writes it in its numeric form.
            if (lower == QLatin1String("null")) {
                t.Colors.insert(lower, 0);
                continue;
            }
            const QColor c = QColor::fromString(lower);
            Q_ASSERT(c.isValid());
            t.Colors.insert(lower, c.rgba());
            // QHash::insert replaces an existing value, so without this test the last name in the
            // list would win instead of the first.
            if (!t.Names.contains(c.rgba()))
                t.Names.insert(c.rgba(), QString::fromLatin1(name));
        }
        return t;
    }();
    return tables;
}

const QHash<TAlphaColor, QString> &NamedColors()
{
    return NamedColorTables().Names;
}

} // namespace

const TColorList &ColorSchemeColors(TCXColorScheme Scheme)
{
    // csCustom has ordinal 0 and gives -1, which falls through to the default colours; csPastels
    // has ordinal 2 and gives entry 1. Ordinals past the last list also get the defaults.
    const int i = int(Scheme) - int(TCXColorScheme::csDefaultColors);
    if (i < 0 || i >= int(std::size(SchemeLists)))
        return DefaultColors;
    return SchemeLists[i];
}

float MaxSingleValue(std::span<const float> Values, int High)
{
    // High is an inclusive index, not a count. With 4 values and High 10, last is 3 and the whole
    // array is searched; an empty array or a negative High leaves last below 0 and the result is
    // 0.
    const int last = std::min<int>(High, int(Values.size()) - 1);
    if (last < 0)
        return 0;
    return *std::max_element(Values.begin(), Values.begin() + last + 1);
}

float MinSingleValue(std::span<const float> Values, int High)
{
    const int last = std::min<int>(High, int(Values.size()) - 1);
    if (last < 0)
        return 0;
    return *std::min_element(Values.begin(), Values.begin() + last + 1);
}

// Color is left as it was when the name is unknown, so the caller must look at the result before
// using it.
bool TryNamedColor(QStringView Name, TAlphaColor &Color)
{
    const auto &colors = NamedColorTables().Colors;
    const auto it = colors.constFind(Name.toString().toLower());
    if (it == colors.constEnd())
        return false;
    Color = *it;
    return true;
}

QString AlphaColorToText(TAlphaColor Color)
{
    // The table holds only fully opaque colours, so a translucent one such as 0x80FF0000 skips the
    // lookup and goes straight to AlphaColorToString.
    if ((Color >> 24) == 0xFF) {
        const auto it = NamedColors().constFind(Color);
        if (it != NamedColors().constEnd())
            return *it;
    }
    return AlphaColorToString(Color);
}

TPointF PointToPointF(const QPoint &P)
{
    return TPointF(P.x(), P.y());
}

bool SamePointF(const TPointF &A, const TPointF &B)
{
    return SameValue(F(A.x()), F(B.x())) && SameValue(F(A.y()), F(B.y()));
}

bool SameRectF(const TRectF &A, const TRectF &B)
{
    return SameValue(F(A.left()), F(B.left())) && SameValue(F(A.top()), F(B.top()))
           && SameValue(F(A.right()), F(B.right())) && SameValue(F(A.bottom()), F(B.bottom()));
}

// DX and DY apply to each side, so the width grows by twice DX: 0..10 with DX 2 becomes -2..12.
// ExpandRectF takes the total growth instead, and the same 2 there gives -1..11. Negative amounts
// shrink the rectangle.
void InflateRectF(TRectF &R, double DX, double DY)
{
    R.setCoords(F(R.left() - DX), F(R.top() - DY), F(R.right() + DX), F(R.bottom() + DY));
}

TRectF ExpandRectF(const TRectF &R, double W, double H)
{
    return MakeRectF(R.left() - W / 2, R.top() - H / 2, R.right() + W / 2, R.bottom() + H / 2);
}

TRectF MakeRectF(double Left, double Top, double Right, double Bottom)
{
    TRectF r;
    r.setCoords(F(Left), F(Top), F(Right), F(Bottom));
    return r;
}

TRectF MakeRectFromPoints(const TPointF &TopLeft, const TPointF &BottomRight)
{
    return MakeRectF(TopLeft.x(), TopLeft.y(), BottomRight.x(), BottomRight.y());
}

TRectF RectToRectF(const QRect &R)
{
    // QRect's right() is inclusive; the rectangle's right side is left + width.
    return MakeRectF(R.left(), R.top(), R.left() + R.width(), R.top() + R.height());
}

TPointF RectFCenter(const TRectF &R)
{
    return TPointF(F((R.right() - R.left()) / 2 + R.left()), F((R.bottom() - R.top()) / 2 + R.top()));
}

bool OffsetRectF(TRectF *R, double DX, double DY)
{
    if (!R)
        return false;
    *R = MakeRectF(R->left() + DX, R->top() + DY, R->right() + DX, R->bottom() + DY);
    return true;
}

// Only R's size matters; its old position is discarded. If R is larger than Bounds the offset is
// negative and R sticks out on both sides.
TRectF CenterRectF(TRectF &R, const TRectF &Bounds)
{
    const float w = F(R.width()), h = F(R.height());
    // Only the offset inside Bounds is rounded, so a fractional Bounds.left() carries over into
    // the result. A width of 5 in 10 gives 2.5 and an offset of 2; a width of 5 in 12 gives 3.5
    // and an offset of 4.
    const double dx = RoundHalfEven(F((F(Bounds.width()) - w) / 2));
    const double dy = RoundHalfEven(F((F(Bounds.height()) - h) / 2));
    R = MakeRectF(dx + Bounds.left(), dy + Bounds.top(), dx + Bounds.left() + w, dy + Bounds.top() + h);
    return R;
}

float FitRectF(TRectF &R, const TRectF &Bounds, bool AllowGrow)
{
    const float bw = F(Bounds.width()), bh = F(Bounds.height());
    // Empty bounds would make the divisions below meaningless, so R is neither scaled nor centred.
    if (bw * bh == 0)
        return 1;
    const float rw = F(R.width()), rh = F(R.height());
    // The larger ratio belongs to the tighter direction, so dividing both sides by it fits both. R
    // of 200 x 50 in 100 x 100 gives max(2, 0.5) = 2 and a size of 100 x 25. The ratio is returned
    // even when it was not applied: 50 x 20 without AllowGrow keeps its size and returns 0.5.
    const float ratio = std::max(rw / bw, rh / bh);
    // A ratio of 0 (an empty R allowed to grow) would divide by zero: R keeps its size.
    if ((ratio < 1 && !AllowGrow) || ratio == 0 || !std::isfinite(ratio))
        R = MakeRectF(0, 0, rw, rh);
    else
        R = MakeRectF(0, 0, rw / ratio, rh / ratio);
    // Both branches above place R at the origin as a mere size; this call gives it its real
    // position.
    CenterRectF(R, Bounds);
    return ratio;
}

TPointF InterpolatePoint(const TPointF &P, const TPointF &T, double Fr)
{
    // Equal coordinates come back unchanged, without rounding. Fr is not clamped: 0 gives P, 1
    // gives T, and values outside that range extrapolate along the line. From 10 to 20 with Fr
    // 0.25 gives 12.5.
    auto one = [&](double p, double t) { return p == t ? t : F(p + (t - p) * Fr); };
    return TPointF(one(P.x(), T.x()), one(P.y(), T.y()));
}

// The plain mean of the vertices, not the centre of the area. A closing point that repeats the
// first counts twice: the square from (0, 0) to (4, 4) gives (2, 2), but (1.6, 1.6) with (0, 0)
// repeated at the end.
TPointF PolygonCenter(const TCanvasPoints &Points)
{
    if (Points.isEmpty())
        return TPointF(0, 0);
    double x = 0, y = 0;
    for (const QPointF &p : Points) {
        x += p.x();
        y += p.y();
    }
    return TPointF(F(x / Points.size()), F(y / Points.size()));
}

// Scales about PolygonCenter, which therefore stays in place apart from rounding. Factors are
// independent per axis, and a negative one mirrors the shape.
TCanvasPoints ScalePolygon(const TCanvasPoints &Points, double SX, double SY)
{
    const TPointF c = PolygonCenter(Points);
    TCanvasPoints r;
    r.reserve(Points.size());
    for (const QPointF &p : Points)
        r.append(TPointF(F((p.x() - c.x()) * SX + c.x()), F((p.y() - c.y()) * SY + c.y())));
    return r;
}

void OffsetPointF(TPointF &P, double DX, double DY)
{
    P = TPointF(F(P.x() + DX), F(P.y() + DY));
}

void MovePointTowards(TPointF &P, const TPointF &T, double D)
{
    const float d = F(std::hypot(T.x() - P.x(), T.y() - P.y()));
    // Coinciding points have no direction, and the division by d below would fail.
    if (d == 0)
        return;
    // Both coordinates are computed from the old P before it is assigned. From (0, 0) towards (3,
    // 4), d is 5, so D = 10 lands on (6, 8).
    P = TPointF(F(P.x() + (T.x() - P.x()) * D / d), F(P.y() + (T.y() - P.y()) * D / d));
}

// Weights each corner by the length of the opposite side. For (0, 0), (4, 0), (0, 3) the weights
// are 5, 3 and 4, their sum is 12, and the result is (1, 1). The sum is 0 only when all three
// corners coincide, and then A is the answer.
TPointF TriangleIncenter(const TPointF &A, const TPointF &B, const TPointF &C)
{
    const double a = F(std::hypot(C.x() - B.x(), C.y() - B.y()));
    const double b = F(std::hypot(C.x() - A.x(), C.y() - A.y()));
    const double c = F(std::hypot(B.x() - A.x(), B.y() - A.y()));
    const double sum = a + b + c;
    if (sum == 0)
        return A;
    return TPointF(F((a * A.x() + b * B.x() + c * C.x()) / sum), F((a * A.y() + b * B.y() + c * C.y()) / sum));
}

bool PointInPolygon(const TCanvasPoints &Points, double X, double Y)
{
    bool inside = false;
    const qsizetype n = Points.size();
    // j trails i by one and starts at the last point, so the closing edge is tested without
    // repeating the first point. An empty list never enters the loop and gives false.
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const double xi = Points[i].x(), yi = Points[i].y(), xj = Points[j].x(), yj = Points[j].y();
        // Each edge owns its lower Y end but not its upper one, so a vertex shared by two edges is
        // not counted twice where the outline passes through it. Horizontal edges fail both tests,
        // which keeps yj - yi below from being 0.
        if ((Y >= yi && Y < yj) || (Y >= yj && Y < yi)) {
            const double x = (xj - xi) * (Y - yi) / (yj - yi) + xi;
            // The strict comparison puts a left edge inside and a right edge outside: in a square
            // from 0 to 4 at Y = 2, X = 0 counts one crossing and X = 4 counts none.
            if (x > X)
                inside = !inside;
        }
    }
    return inside;
}

// ---- vectors and matrices ----

const TMatrix CXIdentityMatrix;

namespace {

TMatrix MakeMatrix(double m11, double m12, double m13, double m21, double m22, double m23, double m31, double m32,
                   double m33)
{
    return TMatrix(F(m11), F(m12), F(m13), F(m21), F(m22), F(m23), F(m31), F(m32), F(m33));
}

// Row r, column c (0-based) of M.
double At(const TMatrix &M, int r, int c)
{
    const double m[3][3] = {{M.m11(), M.m12(), M.m13()}, {M.m21(), M.m22(), M.m23()}, {M.m31(), M.m32(), M.m33()}};
    return m[r][c];
}

} // namespace

// W takes no part. The products are formed in double, and only their sum is narrowed.
float VectorLengthSquared(const TVector &V)
{
    return F(double(V.X) * V.X + double(V.Y) * V.Y);
}

// V.W scales the translation row, so W = 0 transforms a direction without moving it. The matrix's
// third column is not read and no perspective division takes place.
TVector TransformVector(const TMatrix &M, const TVector &V)
{
    return {F(V.X * M.m11() + V.Y * M.m21() + V.W * M.m31()), F(V.X * M.m12() + V.Y * M.m22() + V.W * M.m32()), 1};
}

// Not interchangeable with the matrix-first form: a vector with W = 0 is still translated here,
// but not there.
TVector TransformVector(const TVector &V, const TMatrix &M)
{
    // The three-component form ignores W: the point (X, Y, 1).
    return TransformVector(M, TVector{V.X, V.Y, 1});
}

// Returns the computed W without dividing X and Y by it; a caller with a perspective matrix has to
// do that.
TVector TransformVectorFull(const TVector &V, const TMatrix &M)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = F(V.X * At(M, 0, i) + V.Y * At(M, 1, i) + V.W * At(M, 2, i));
    return {c[0], c[1], c[2]};
}

TMatrix MultiplyMatrix3x3(const TMatrix &A, const TMatrix &B)
{
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = At(A, i, 0) * At(B, 0, j) + At(A, i, 1) * At(B, 1, j) + At(A, i, 2) * At(B, 2, j);
    return MakeMatrix(r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]);
}

bool SameMatrix(const TMatrix &A, const TMatrix &B, double Epsilon)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!SameValue(F(At(A, i, j)), F(At(B, i, j)), F(Epsilon)))
                return false;
    return true;
}

TMatrix TranslationMatrix(double DX, double DY)
{
    return MakeMatrix(1, 0, 0, 0, 1, 0, DX, DY, 1);
}

TMatrix ScalingMatrix(double SX, double SY)
{
    return MakeMatrix(SX, 0, 0, 0, SY, 0, 0, 0, 1);
}

// Takes (1, 0) to (cos, sin), so a quarter turn gives (0, 1): clockwise on a canvas whose Y grows
// downwards.
TMatrix RotationMatrix(double Angle)
{
    const double c = std::cos(Angle), s = std::sin(Angle);
    return MakeMatrix(c, s, 0, -s, c, 0, 0, 0, 1);
}

// Brings Center to the origin, turns, and moves it back. The factors apply from left to right, so
// swapping the two translations would turn about the point opposite Center.
TMatrix RotateAroundPoint(const TPointF &Center, double Angle)
{
    return MultiplyMatrix3x3(MultiplyMatrix3x3(TranslationMatrix(-Center.x(), -Center.y()), RotationMatrix(Angle)),
                             TranslationMatrix(Center.x(), Center.y()));
}

TMatrix RotateAroundPoint(TMatrix &Matrix, const TPointF &Center, double Angle)
{
    Matrix = RotateAroundPoint(Center, Angle);
    return Matrix;
}

float TransformedLength(double L, const TMatrix &M)
{
    if (L == 0)
        return 0;
    // Transforms both ends and measures between them, which cancels the translation. The segment
    // lies along Y, so under ScalingMatrix(2, 3) a length of 10 becomes 30, not 20.
    const TVector a = TransformVectorFull(TVector{0, F(L), 1}, M);
    const TVector b = TransformVectorFull(TVector{0, 0, 1}, M);
    return F(std::hypot(double(a.X) - b.X, double(a.Y) - b.Y));
}

int ColorChannel(double Value)
{
    // std::clamp would let NaN through, and converting NaN to int is undefined.
    if (std::isnan(Value))
        return 0;
    // The inner clamp keeps huge and infinite values away from the rounding, with limits one step
    // outside the range so that they do not affect results within it. The outer clamp then brings
    // 255.7, rounded to 256, back to 255.
    return int(std::clamp(RoundHalfEven(std::clamp(Value, -1.0, 256.0)), 0.0, 255.0));
}

// ---- TCXCustomCXRect ----

TCXCustomCXRect::TCXCustomCXRect(QObject *Owner) : TPersistent(Owner) {}

void TCXCustomCXRect::SetBoundsRect(const TRectF &Value)
{
    m_bounds = MakeRectF(Value.left(), Value.top(), Value.right(), Value.bottom());
    DoChange();
}

float TCXCustomCXRect::GetValue(int Index) const
{
    switch (Index) {
    case 0: return F(m_bounds.left());
    case 1: return F(m_bounds.top());
    case 2: return F(m_bounds.right());
    case 3: return F(m_bounds.bottom());
    case 4: return F(m_bounds.bottom() - m_bounds.top());
    default: return F(m_bounds.right() - m_bounds.left());
    }
}

void TCXCustomCXRect::SetValue(int Index, float Value)
{
    // GetValue is virtual, so what an override returns decides whether the value counts as already
    // set.
    if (GetValue(Index) == Value)
        return;
    // An edge moves alone, so setting it changes the size: Left = 2 on 0..10 leaves a width of 8.
    // Height and Width keep the top-left corner: Width = 5 on 0..10 moves Right to 5.
    double l = m_bounds.left(), t = m_bounds.top(), r = m_bounds.right(), b = m_bounds.bottom();
    switch (Index) {
    case 0: l = Value; break;
    case 1: t = Value; break;
    case 2: r = Value; break;
    case 3: b = Value; break;
    case 4: b = t + Value; break;
    default: r = l + Value; break;
    }
    m_bounds = MakeRectF(l, t, r, b);
    DoChange();
}

void TCXCustomCXRect::MoveTo(float X, float Y)
{
    if (X == Left() && Y == Top())
        return;
    const double w = m_bounds.right() - m_bounds.left(), h = m_bounds.bottom() - m_bounds.top();
    m_bounds = MakeRectF(X, Y, X + w, Y + h);
    DoChange();
}

// Moves all four sides with a single notification, where separate edge setters would report each
// step and expose half-moved rectangles.
void TCXCustomCXRect::Translate(float DX, float DY)
{
    if (DX == 0 && DY == 0)
        return;
    m_bounds = MakeRectF(m_bounds.left() + DX, m_bounds.top() + DY, m_bounds.right() + DX, m_bounds.bottom() + DY);
    DoChange();
}

// DX and DY are amounts, not factors: Scale(2, 0) turns a width of 0..10 into -1..11.
void TCXCustomCXRect::Scale(float DX, float DY)
{
    m_bounds = ExpandRectF(m_bounds, DX, DY);
    DoChange();
}

// Copies the rectangle only, not the source's OnChange, and reports even when nothing differs. A
// null or unrelated Source fails the cast and is left to the base class.
void TCXCustomCXRect::Assign(const TPersistent *Source)
{
    if (auto *r = qobject_cast<const TCXCustomCXRect *>(Source)) {
        m_bounds = r->m_bounds;
        DoChange();
        return;
    }
    TPersistent::Assign(Source);
}

// Runs after m_bounds is stored, so the handler sees the new rectangle. A handler that
// unconditionally calls SetBoundsRect on the sender would recurse without end, because that setter
// reports equal values too.
void TCXCustomCXRect::DoChange()
{
    if (OnChange)
        OnChange(this);
}
