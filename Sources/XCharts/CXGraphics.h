#pragma once
// The value-level graphics vocabulary of the charts and the SVG pictures: point, rectangle, vector
// and 3 x 3 matrix routines, colour routines and the ten-colour schemes, the float rectangle that
// reports its changes, the library's exceptions, and the 24 point and bar shapes.
//
// Conventions: numbers the routines call "single" are computed in double precision and stored
// back through float, so results match a single-precision implementation bit for bit where it
// matters (rounding of offsets, comparisons). Angles are radians in the matrix routines and
// degrees in drawing routines. Matrices take row vectors, (x, y, 1) x M (QTransform's
// convention): m31 and m32 carry the translation, and in A x B the matrix A applies first.
//
// Everything here is free of global mutable state: any thread may use it, one object per thread.
#include "Exception.h"
#include "Persistent.h"
#include "UiTypes.h"
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <functional>
#include <span>

class TCanvas;
class TBitmap;

using TCanvasPoints = QVector<QPointF>;
using TPoints = QVector<QPoint>;
using TPointPolygons = QVector<TPoints>;
using TCXPolygons = QVector<TCanvasPoints>;
using TColors = QVector<TAlphaColor>;
// One colour scheme: exactly ten colours, indexed modulo 10.
using TColorList = std::array<TAlphaColor, 10>;

namespace CXTypes {
Q_NAMESPACE

enum class T2DTextAlignment {
    taTopLeft, taTopCenter, taTopRight, taCenterLeft, taCentered, taCenterRight, taBottomLeft, taBottomCenter,
    taBottomRight
};
Q_ENUM_NS(T2DTextAlignment)

// Each 3D member is its flat twin's ordinal plus 12.
enum class TCXShapeStyle {
    ssRectangle, ssEllipse, ssImage, ssDiamond, ssLeftTriangle, ssRightTriangle, ssUpTriangle, ssDownTriangle,
    ssRoundRect, ssSquare, ssCircle, ssRoundSquare,
    ss3DRectangle, ss3DEllipse, ss3DImage, ss3DDiamond, ss3DLeftTriangle, ss3DRightTriangle, ss3DUpTriangle,
    ss3DDownTriangle, ss3DRoundRect, ss3DSquare, ss3DCircle, ss3DRoundSquare
};
Q_ENUM_NS(TCXShapeStyle)

enum class TCXColorScheme {
    csCustom, csDefaultColors, csPastels, csBlackandWhite, csGrays, csSouthwest, csReds, csGreens, csBlues,
    csViolets, csDystopia, csAntique
};
Q_ENUM_NS(TCXColorScheme)

// The parts of a canvas's drawing state that TCXCanvasSaveState keeps.
enum class TCXCanvasSavePart { cspFill, cspStrokeFill, cspFont, cspStrokeProps, cspMatrix };
Q_ENUM_NS(TCXCanvasSavePart)

enum class TArrowOption { aoArrowAtStart, aoArrowAtEnd, aoFillHead, aoClosedHead, aoDrawCaption };
Q_ENUM_NS(TArrowOption)

// The fill rule of a path.
enum class TCXFillMode { fmEvenOdd, fmNonZero };
Q_ENUM_NS(TCXFillMode)

} // namespace CXTypes
using namespace CXTypes;

// The 3D styles that get a bevel, as a mask over the ordinals: every 3D style but ss3DImage.
inline constexpr std::uint32_t CXBevelShapeStyles = 0xFFB000;
inline bool IsBevelShapeStyle(TCXShapeStyle Style)
{
    const int o = int(Style);
    return o >= 0 && o < 32 && (CXBevelShapeStyles >> o) & 1u;
}

// The list of a scheme; csCustom (which has none) gives the default colours.
const TColorList &ColorSchemeColors(TCXColorScheme Scheme);

// The exception base of the chart and picture library, and its graphics exception.
class CXSException : public Exception
{
public:
    using Exception::Exception;
};

class ERSGfxException : public CXSException
{
public:
    using CXSException::CXSException;
};

struct TVector
{
    float X = 0, Y = 0, W = 0;
};

// ---- points, rectangles and arrays ----

// The largest / smallest of entries 0 .. High (High clamped to the array).
float MaxSingleValue(std::span<const float> Values, int High);
float MinSingleValue(std::span<const float> Values, int High);
// The CSS name of an opaque named colour (0xFFFF0000 gives "Red"), otherwise "#AARRGGBB".
QString AlphaColorToText(TAlphaColor Color);
// The colour of one of the same table's names, compared without regard to case: the 147 CSS
// colour keywords (gray and grey forms) and "null" for 0.
bool TryNamedColor(QStringView Name, TAlphaColor &Color);
TPointF PointToPointF(const QPoint &P);
inline TPointF PointFCopy(const TPointF &P) { return P; }
// Equal within the default single tolerance, coordinate by coordinate / side by side.
bool SamePointF(const TPointF &A, const TPointF &B);
bool SameRectF(const TRectF &A, const TRectF &B);
void InflateRectF(TRectF &R, double DX, double DY);
TRectF ExpandRectF(const TRectF &R, double W, double H);
TRectF MakeRectF(double Left, double Top, double Right, double Bottom);
TRectF MakeRectFromPoints(const TPointF &TopLeft, const TPointF &BottomRight);
TRectF RectToRectF(const QRect &R);
TPointF RectFCenter(const TRectF &R);
// False when R is null; otherwise moves it and answers true.
bool OffsetRectF(TRectF *R, double DX, double DY);
// Moves R into the middle of Bounds by a whole-number offset (halves round to even); returns R.
TRectF CenterRectF(TRectF &R, const TRectF &Bounds);
// Scales R to fit Bounds keeping its aspect (shrinking only, unless AllowGrow) and centres it.
// Returns the ratio R / Bounds (1, with R unchanged, for empty bounds).
float FitRectF(TRectF &R, const TRectF &Bounds, bool AllowGrow);
TPointF InterpolatePoint(const TPointF &P, const TPointF &T, double F);
TPointF PolygonCenter(const TCanvasPoints &Points);
TCanvasPoints ScalePolygon(const TCanvasPoints &Points, double SX, double SY);
void OffsetPointF(TPointF &P, double DX, double DY);
// Moves P a distance D towards T (beyond it when D is larger); nothing when they coincide.
void MovePointTowards(TPointF &P, const TPointF &T, double D);
TPointF TriangleIncenter(const TPointF &A, const TPointF &B, const TPointF &C);
// Even-odd crossing rule over the closed list; half-open in Y, a crossing counts only strictly
// right of X.
bool PointInPolygon(const TCanvasPoints &Points, double X, double Y);

// ---- vectors and matrices ----

extern const TMatrix CXIdentityMatrix;

inline TVector MakeVector(float X, float Y, float W) { return {X, Y, W}; }
inline TVector VectorFromPoint(const TPointF &P, float W) { return {float(P.x()), float(P.y()), W}; }
inline TPointF VectorToPointF(const TVector &V) { return {V.X, V.Y}; }
float VectorLengthSquared(const TVector &V);
// (X, Y, W) x M with W set to 1 afterwards (not computed). Both argument orders.
TVector TransformVector(const TMatrix &M, const TVector &V);
TVector TransformVector(const TVector &V, const TMatrix &M);
// All three components of V x M.
TVector TransformVectorFull(const TVector &V, const TMatrix &M);
// A x B: A applies first. Entries are stored as singles.
TMatrix MultiplyMatrix3x3(const TMatrix &A, const TMatrix &B);
// All nine entries equal within Epsilon (0: the default single tolerance).
bool SameMatrix(const TMatrix &A, const TMatrix &B, double Epsilon = 0);
TMatrix TranslationMatrix(double DX, double DY);
TMatrix ScalingMatrix(double SX, double SY);
TMatrix RotationMatrix(double Angle);
// Translation(-C) x Rotation(Angle) x Translation(C). The first form overwrites Matrix, whose
// incoming value is not used, and also returns it.
TMatrix RotateAroundPoint(TMatrix &Matrix, const TPointF &Center, double Angle);
TMatrix RotateAroundPoint(const TPointF &Center, double Angle);
// The length of the image of (0, L) - (0, 0) under M; 0 for L = 0.
float TransformedLength(double L, const TMatrix &M);

// ---- colour ----

// Rounded to the nearest whole number (halves to even) and clamped to 0..255.
int ColorChannel(double Value);

// ---- the float rectangle that reports its changes ----

class TCXCustomCXRect : public TPersistent
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TCXCustomCXRect *Sender)>;
    explicit TCXCustomCXRect(QObject *Owner = nullptr);

    TRectF BoundsRect() const { return m_bounds; }
    // Stores the rectangle and reports a change, also when it is the same.
    virtual void SetBoundsRect(const TRectF &Value);

    // Left 0, Top 1, Right 2, Bottom 3, Height 4, anything else Width.
    virtual float GetValue(int Index) const;
    // Nothing when the value is already there; Height and Width move the bottom and right side.
    virtual void SetValue(int Index, float Value);

    float Left() const { return GetValue(0); }
    float Top() const { return GetValue(1); }
    float Right() const { return GetValue(2); }
    float Bottom() const { return GetValue(3); }
    float Height() const { return GetValue(4); }
    float Width() const { return GetValue(5); }
    void SetLeft(float V) { SetValue(0, V); }
    void SetTop(float V) { SetValue(1, V); }
    void SetRight(float V) { SetValue(2, V); }
    void SetBottom(float V) { SetValue(3, V); }
    void SetHeight(float V) { SetValue(4, V); }
    void SetWidth(float V) { SetValue(5, V); }

    // Puts the top-left corner at (X, Y), keeping the size; nothing when it is there already.
    virtual void MoveTo(float X, float Y);
    // Reports a change only when DX or DY is not 0.
    virtual void Translate(float DX, float DY);
    // Grows the width by DX and the height by DY about the centre; always reports a change.
    virtual void Scale(float DX, float DY);

    void Assign(const TPersistent *Source) override;

    TNotifyEvent OnChange;

protected:
    virtual void DoChange();

private:
    TRectF m_bounds;
};

// The persisted margin and background rectangle.
class TCXRectangle : public TCXCustomCXRect
{
    Q_OBJECT
    Q_PROPERTY(double Left READ PLeft WRITE PSetLeft)
    Q_PROPERTY(double Top READ PTop WRITE PSetTop)
    Q_PROPERTY(double Right READ PRight WRITE PSetRight)
    Q_PROPERTY(double Bottom READ PBottom WRITE PSetBottom)
public:
    Q_INVOKABLE explicit TCXRectangle(QObject *Owner = nullptr) : TCXCustomCXRect(Owner) {}

private:
    double PLeft() const { return Left(); }
    double PTop() const { return Top(); }
    double PRight() const { return Right(); }
    double PBottom() const { return Bottom(); }
    void PSetLeft(double V) { SetLeft(float(V)); }
    void PSetTop(double V) { SetTop(float(V)); }
    void PSetRight(double V) { SetRight(float(V)); }
    void PSetBottom(double V) { SetBottom(float(V)); }
};

// ---- shapes ----

// Draws one point or bar shape in R with the canvas's fill and stroke and returns the rectangle
// of its face. A translucent 3D style is composed at full opacity in a picture the size of R and
// blended once. The canvas's fill, stroke and matrix are as before when it returns.
TRectF DrawShapeStyle(TCanvas &Canvas, const TRectF &R, const TBitmap *Bitmap, TCXShapeStyle Style,
                      bool StretchImage, TAlphaColor HighlightColor, TAlphaColor ShadowColor, float Depth,
                      float Opacity);

// The bevel helpers. Draw3DFrame leaves the stroke thickness at 1 and R deflated by the bevel.
void Draw3DFrame(TCanvas &Canvas, TRectF &R, TAlphaColor HighlightColor, TAlphaColor ShadowColor, float Depth,
                 bool Rounded, float RX, float RY);
void DrawBevelRing(TCanvas &Canvas, const TRectF &R, TAlphaColor HighlightColor, TAlphaColor ShadowColor);
// A rounded bevel: the highlight under the whole rounded rectangle, the shadow in the bottom-right
// corner and in bands Depth wide along the right and bottom edges.
void DrawRoundBevel(TCanvas &Canvas, const TRectF &R, TAlphaColor HighlightColor, TAlphaColor ShadowColor,
                    float RX, float RY, float Depth);
// The ellipse's bevel: R deflated by Depth on every side; no bevel is painted.
void DrawEllipseBevel(TCanvas &Canvas, TRectF &R, float Depth);
