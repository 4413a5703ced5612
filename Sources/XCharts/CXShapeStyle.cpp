// The 24 point and bar shapes and their bevels.
#include "Bitmap.h"
#include "CXCanvasHelper.h"
#include "CXGraphics.h"
#include <QScopeGuard>
#include <cmath>

namespace {

using S = TCXShapeStyle;

// Styles that DrawShape fits into the centred square of the rectangle's short side.
bool IsSquareStyle(S Style)
{
    switch (Style) {
    case S::ssSquare: case S::ssCircle: case S::ssRoundSquare:
    case S::ss3DSquare: case S::ss3DCircle: case S::ss3DRoundSquare:
        return true;
    default:
        return false;
    }
}

// Styles whose corner radius is derived from the short side; the square styles count as well, so
// the rounded squares get one.
bool UsesShortSide(S Style)
{
    switch (Style) {
    case S::ssRoundRect: case S::ss3DRoundRect:
        return true;
    default:
        return IsSquareStyle(Style);
    }
}

// A positive D moves the four edges inwards, a negative one outwards, as DrawShapeStyle does with
// -1. D is not limited to half the size: edges 0 and 10 with D = 6 become 6 and 4.
TRectF Deflated(const TRectF &R, double D)
{
    return MakeRectF(R.left() + D, R.top() + D, R.right() - D, R.bottom() - D);
}

// Overwrites the canvas's current fill, so both callers hold a state guard around it.
void SetSolidFill(TCanvas &Canvas, TAlphaColor Color)
{
    Canvas.Fill()->SetKind(TBrushKind::Solid);
    Canvas.Fill()->SetColor(Color);
}

// The shaded faces of a 3D diamond or triangle, then the flat shape through the moved corners
// with the canvas's own fill and stroke.
void DrawFacetedShape(TCanvas &Canvas, const TRectF &R, S Style, TAlphaColor Hi, TAlphaColor Sh, float Depth)
{
    const TPointF leftMid(R.left(), (R.top() + R.bottom()) / 2), rightMid(R.right(), leftMid.y());
    const TPointF topMid((R.left() + R.right()) / 2, R.top()), bottomMid(topMid.x(), R.bottom());
    const TPointF topLeft = R.topLeft(), topRight(R.right(), R.top());
    const TPointF bottomLeft(R.left(), R.bottom()), bottomRight = R.bottomRight();

    // The order of corners matters: the diamond code below moves them by index. The light polygon
    // is painted first and the dark ones over it.
    TCanvasPoints corners, light;
    QVector<TCanvasPoints> dark;
    TPointF k;
    // Reads corners, so it has to run after they are assigned. The diamond does not call it and
    // does not use k.
    auto incenter = [&] { k = TriangleIncenter(corners[0], corners[1], corners[2]); };
    switch (Style) {
    // The diamond is split down its vertical axis: left half light, right half dark.
    case S::ss3DDiamond:
        corners = {leftMid, topMid, rightMid, bottomMid};
        light = {leftMid, topMid, bottomMid};
        dark = {{rightMid, topMid, bottomMid}};
        break;
    // For the triangles, light covers the whole shape, and dark then covers the wedges between the
    // incentre and the shadowed edges. Here that is the vertical right edge.
    case S::ss3DLeftTriangle:
        corners = {leftMid, topRight, bottomRight};
        incenter();
        light = corners;
        dark = {{k, topRight, bottomRight}};
        break;
    case S::ss3DRightTriangle:
        corners = {topLeft, rightMid, bottomLeft};
        incenter();
        light = {rightMid, topLeft, bottomLeft};
        dark = {{k, topLeft, rightMid}, {k, rightMid, bottomLeft}};
        break;
    // The right and bottom wedges are dark, which leaves the left slope lit.
    case S::ss3DUpTriangle:
        corners = {bottomLeft, topMid, bottomRight};
        incenter();
        light = corners;
        dark = {{topMid, k, bottomRight}, {bottomLeft, k, bottomRight}};
        break;
    default: // ss3DDownTriangle
        corners = {topLeft, topRight, bottomMid};
        incenter();
        light = {topLeft, bottomMid, topRight};
        dark = {{bottomMid, k, topRight}};
        break;
    }
    {
        // The guard's block ends before the flat shape is drawn, so that polygon gets the caller's
        // fill and stroke back instead of the shadow colour.
        TCXCanvasStateGuard guard(Canvas);
        Canvas.Stroke()->SetKind(TBrushKind::None);
        SetSolidFill(Canvas, Hi);
        Canvas.FillPolygon(light, 1);
        SetSolidFill(Canvas, Sh);
        for (const TCanvasPoints &face : dark)
            Canvas.FillPolygon(face, 1);
    }
    // The diamond's tips move straight inwards along the axes: with Depth 3 a left tip at x = 10
    // goes to 13. The triangles have no such symmetry, so their corners move towards the incentre.
    if (Style == S::ss3DDiamond) {
        corners[0].rx() += Depth;
        corners[1].ry() += Depth;
        corners[2].rx() -= Depth;
        corners[3].ry() -= Depth;
    } else {
        for (TPointF &c : corners)
            MovePointTowards(c, k, Depth);
    }
    // Passes the index of the last point, not the count: 3 for four corners. Opacity is fixed at 1
    // because DrawShapeStyle applies a lower one to the finished picture.
    TCXCanvasHelper::DrawPolygonPath(Canvas, corners, int(corners.size()) - 1, 1);
}

// Draws the shape on Canvas at Opacity and returns the face.
TRectF DrawShape(TCanvas &Canvas, TRectF R, const TBitmap *Bitmap, S Style, bool StretchImage, TAlphaColor Hi,
                 TAlphaColor Sh, float Depth, double Opacity)
{
    // The short side is taken before R is squared and serves both the square and the radius. A 100
    // by 40 rectangle at x = 0 gives s = 40, a square from x = 30 to 70 and a corner radius of 10.
    const double s = std::min(R.width(), R.height());
    if (IsSquareStyle(Style)) {
        const TPointF c = RectFCenter(R);
        R = MakeRectF(c.x() - s / 2, c.y() - s / 2, c.x() + s / 2, c.y() + s / 2);
    }
    const double radius = UsesShortSide(Style) ? s / 4 : 0;
    const TPointF leftMid(R.left(), (R.top() + R.bottom()) / 2), rightMid(R.right(), leftMid.y());
    const TPointF topMid((R.left() + R.right()) / 2, R.top()), bottomMid(topMid.x(), R.bottom());
    auto polygon = [&](const TCanvasPoints &Points) {
        TCXCanvasHelper::DrawPolygonPath(Canvas, Points, int(Points.size()) - 1, Opacity);
    };
    switch (Style) {
    case S::ssRectangle:
    case S::ssSquare:
        TCXCanvasHelper::DrawRectangle(Canvas, R, Opacity);
        break;
    case S::ssEllipse:
    case S::ssCircle:
        TCXCanvasHelper::DrawAndFillEllipse(Canvas, R, Opacity);
        break;
    case S::ssImage:
        // Without a bitmap nothing is drawn, yet R is still returned. Unstretched, the picture is
        // placed by R's top-left corner and R's size is not passed on.
        if (Bitmap) {
            if (StretchImage)
                TCXCanvasHelper::StretchDrawBitmap(Canvas, R, *Bitmap, Opacity);
            else
                TCXCanvasHelper::DrawBitmapAt(Canvas, R.left(), R.top(), *Bitmap, Opacity);
        }
        break;
    case S::ssDiamond:
        polygon({leftMid, topMid, rightMid, bottomMid});
        break;
    case S::ssLeftTriangle:
        polygon({leftMid, {R.right(), R.top()}, R.bottomRight()});
        break;
    case S::ssRightTriangle:
        polygon({R.topLeft(), rightMid, {R.left(), R.bottom()}});
        break;
    case S::ssUpTriangle:
        polygon({{R.left(), R.bottom()}, topMid, R.bottomRight()});
        break;
    case S::ssDownTriangle:
        polygon({R.topLeft(), {R.right(), R.top()}, bottomMid});
        break;
    case S::ssRoundRect:
    case S::ssRoundSquare:
        TCXCanvasHelper::DrawRoundRect(Canvas, R, radius, radius, Opacity);
        break;
    case S::ss3DRectangle:
    case S::ss3DSquare:
        // Draw3DFrame shrinks R in place, so it must come first: the next call then paints the
        // face inside the bevel, and the shrunken R is what gets returned.
        Draw3DFrame(Canvas, R, Hi, Sh, Depth, false, 0, 0);
        TCXCanvasHelper::DrawRectangle(Canvas, R, Opacity);
        break;
    case S::ss3DRoundRect:
    case S::ss3DRoundSquare:
        // The radius still comes from the outer rectangle, so the smaller face keeps the same
        // corner radius as its bevel.
        Draw3DFrame(Canvas, R, Hi, Sh, Depth, true, float(radius), float(radius));
        TCXCanvasHelper::DrawRoundRect(Canvas, R, radius, radius, Opacity);
        break;
    case S::ss3DEllipse:
    case S::ss3DCircle:
        DrawEllipseBevel(Canvas, R, Depth);
        TCXCanvasHelper::DrawAndFillEllipse(Canvas, R, Opacity);
        break;
    case S::ss3DDiamond:
    case S::ss3DLeftTriangle:
    case S::ss3DRightTriangle:
    case S::ss3DUpTriangle:
    case S::ss3DDownTriangle:
        // Takes R by const reference, so for faceted styles the returned rectangle is the full
        // one, not the inset face.
        DrawFacetedShape(Canvas, R, Style, Hi, Sh, Depth);
        break;
    default: // ss3DImage and anything unknown draw nothing
        break;
    }
    return R;
}

} // namespace

// One ring, one line wide. The shadow lines come second and therefore win at the corners they
// share with the highlight. The stroke is left at ShadowColor.
void DrawBevelRing(TCanvas &Canvas, const TRectF &R, TAlphaColor HighlightColor, TAlphaColor ShadowColor)
{
    Canvas.Stroke()->SetColor(HighlightColor);
    Canvas.DrawLine({R.left(), R.bottom()}, {R.left(), R.top()}, 1);
    Canvas.DrawLine({R.left(), R.top()}, {R.right(), R.top()}, 1);
    Canvas.Stroke()->SetColor(ShadowColor);
    Canvas.DrawLine({R.right(), R.top()}, {R.right(), R.bottom()}, 1);
    Canvas.DrawLine({R.right(), R.bottom()}, {R.left() - 1, R.bottom()}, 1);
}

// Fills the whole rounded rectangle with the highlight and lays the shadow over its right and
// bottom sides; the face drawn later covers the middle.
void DrawRoundBevel(TCanvas &Canvas, const TRectF &R, TAlphaColor HighlightColor, TAlphaColor ShadowColor, float RX,
                    float RY, float Depth)
{
    TCXCanvasStateGuard guard(Canvas);
    SetSolidFill(Canvas, HighlightColor);
    TCXCanvasHelper::DrawRoundRect(Canvas, R, RX, RY, 1);
    SetSolidFill(Canvas, ShadowColor);
    Canvas.Stroke()->SetKind(TBrushKind::None);
    Canvas.FillEllipse(MakeRectF(R.right() - RX, R.bottom() - RY, R.right(), R.bottom()), 1);
    // The shadow along the right and the bottom edge, between the rounded corners.
    const double d = std::clamp<double>(Depth, 0, std::min(R.width(), R.height()) / 2);
    // Depth is held between 0 and half the short side, so a depth of 8 in a 30 by 10 rectangle
    // gives strips of 5. A zero or negative depth gives none.
    if (d > 0) {
        Canvas.FillRect(MakeRectF(R.right() - d, R.top() + RY, R.right(), R.bottom() - RY), 1);
        Canvas.FillRect(MakeRectF(R.left() + RX, R.bottom() - d, R.right() - RX, R.bottom()), 1);
    }
}

// R is both input and output: on return it is the face inside the frame. The stroke thickness
// stays at 1 for whatever the caller draws next; DrawShapeStyle's guard restores it at the end.
void Draw3DFrame(TCanvas &Canvas, TRectF &R, TAlphaColor HighlightColor, TAlphaColor ShadowColor, float Depth,
                 bool Rounded, float RX, float RY)
{
    Canvas.Stroke()->SetThickness(1);
    if (Rounded) {
        DrawRoundBevel(Canvas, R, HighlightColor, ShadowColor, RX, RY, Depth);
        R = Deflated(R, Depth);
        return;
    }
    // Pulls the right and bottom edges in by one so the ring lines fall inside R; the matching +1
    // after the loop undoes it. Edges 0 and 20 with Depth 2 give rings at 0 to 19 and 1 to 18, and
    // a face from 2 to 18.
    R = MakeRectF(R.left(), R.top(), R.right() - 1, R.bottom() - 1);
    // A fractional depth draws one more ring (2.5 draws three).
    for (float d = Depth; d > 0;) {
        d -= 1;
        DrawBevelRing(Canvas, R, HighlightColor, ShadowColor);
        R = Deflated(R, 1);
    }
    R = MakeRectF(R.left(), R.top(), R.right() + 1, R.bottom() + 1);
}

// Paints nothing; it just insets R so that the ellipse drawn next leaves a margin of Depth.
void DrawEllipseBevel(TCanvas &Canvas, TRectF &R, float Depth)
{
    Q_UNUSED(Canvas)
    R = Deflated(R, Depth);
}

// Returns the rectangle of the face, in the caller's coordinates, so that content can be placed
// inside the bevel.
TRectF DrawShapeStyle(TCanvas &Canvas, const TRectF &Rect, const TBitmap *Bitmap, TCXShapeStyle Style,
                      bool StretchImage, TAlphaColor HighlightColor, TAlphaColor ShadowColor, float Depth,
                      float Opacity)
{
    const TRectF R = NormalizeRectF(Rect);
    // The bevels change the stroke; the caller gets its own back.
    TCXCanvasStateGuard guard(Canvas, {TCXCanvasSavePart::cspStrokeFill, TCXCanvasSavePart::cspStrokeProps});
    // Opaque shapes, styles without a bevel and empty rectangles are drawn directly; the
    // off-screen picture is needed just for a translucent bevel.
    if (!(Opacity < 1 && IsBevelShapeStyle(Style)) || R.width() <= 0 || R.height() <= 0)
        return DrawShape(Canvas, R, Bitmap, Style, StretchImage, HighlightColor, ShadowColor, Depth, Opacity);

    // Bevel and face overlap: composed at full opacity off screen, they blend with what lies
    // below once. The picture covers R (plus the pixel a stroke reaches beyond it) at the
    // resolution the canvas's matrix gives it on the device, wherever R lies.
    const TMatrix m = Canvas.Matrix();
    // The length of a matrix row is the scale along that axis even under rotation: a quarter turn
    // has m11 = 0 and m12 = 1, which still gives 1. The limits keep a degenerate or huge matrix
    // from producing a useless bitmap size.
    const double sx = std::clamp(std::hypot(m.m11(), m.m12()) * Canvas.Scale(), 0.01, 16.0);
    const double sy = std::clamp(std::hypot(m.m21(), m.m22()) * Canvas.Scale(), 0.01, 16.0);
    const TRectF area = Deflated(R, -1);
    constexpr double MaxSide = 4096;
    // At least one pixel and at most 4096 per side. An R 98 wide gives an area of 100, which at a
    // scale of 1.5 needs 150 pixels. At the cap the picture is merely coarser, since the matrix
    // below uses the real w and h.
    const int w = std::max(1, int(std::ceil(std::min(area.width() * sx, MaxSide))));
    const int h = std::max(1, int(std::ceil(std::min(area.height() * sy, MaxSide))));
    TBitmap picture(w, h);
    TRectF face = R;
    {
        TCanvas *pc = picture.Canvas();
        // If the picture cannot be drawn on, the shape is skipped and the full rectangle is
        // returned.
        if (!pc->BeginScene())
            return R;
        // Ends the scene when this block closes, which has to happen before the picture is drawn
        // onto Canvas.
        const auto end = qScopeGuard([&] { pc->EndScene(); });
        pc->Clear(0);
        TCXCanvasHelper::AssignState(*pc, Canvas);
        // Set after AssignState so that this mapping is the one in force. It moves the area's
        // corner to 0,0 and then scales: with the area from 49 to 149 and w = 150, x = 149 lands
        // on 150.
        pc->SetMatrix(TranslationMatrix(-area.left(), -area.top()) * ScalingMatrix(w / area.width(), h / area.height()));
        // Drawn in the caller's coordinates, so face needs no conversion back. Opacity is 1 here
        // because it is applied once, when the picture is drawn.
        face = DrawShape(*pc, R, Bitmap, Style, StretchImage, HighlightColor, ShadowColor, Depth, 1);
    }
    Canvas.DrawBitmap(picture, TRectF(0, 0, w, h), area, Opacity);
    return face;
}
