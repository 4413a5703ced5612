/*
 * Paints the picture-bearing parts of a chart panel: a bitmap area, a text strip built on it, a
 * drop shadow, and a layer whose picture can follow the axes. Setters store a value and call
 * DoChange, while Assign copies the fields directly and then lets the base class copy the rest.
 * Drawing reaches DrawContent, which works out a rectangle from the options and hands it to a
 * canvas helper. The shadow and the layer pass the arguments of their longer Draw calls to
 * DrawContent through member fields, which get their former values back when the call ends.
 */
#include "CXChartParts.h"
#include "CXCanvasHelper.h"
#include "CXChartAxis.h"
#include "CXChartPanel.h"
#include <QScopedValueRollback>
#include <cmath>

namespace {

// The size of a W x H picture kept in proportion within w x h.
QSizeF Proportional(double W, double H, double w, double h)
{
    // The division needs H above zero, so callers check both sides first. The branches differ in
    // the side they try first; either way the result is the largest size of this ratio that fits.
    // A 200 x 100 picture in 100 x 100 gets 100 x 50; in 100 x 30 that height is too much, so it
    // becomes 60 x 30.
    const double r = W / H;
    double width, height;
    if (W > H) {
        width = w;
        height = w / r;
        if (height > h) {
            height = h;
            width = h * r;
        }
    } else {
        height = h;
        width = h * r;
        if (width > w) {
            width = w;
            height = w / r;
        }
    }
    return {width, height};
}

} // namespace

// ---- TCXChartImageArea ----

TCXChartImageArea::TCXChartImageArea(QObject *Owner) : TCXChartGraphicArea(Owner), FImage(std::make_unique<TBitmap>())
{
    connect(FImage.get(), &TBitmap::Changed, this, [this] { ObjectChanged(FImage.get()); });
}

TCXChartImageArea::~TCXChartImageArea()
{
    // The bitmap member is destroyed after this body, while the connection from the constructor
    // would still exist. Cutting it here keeps a late Changed from calling into a half-destroyed
    // area.
    FImage->disconnect(this);
}

void TCXChartImageArea::SetImageOptions(const TImageOptions &Value)
{
    if (Value == FImageOptions)
        return;
    TImageOptions v = Value;
    // Conflicts are settled in favour of the options that are new in this call. With {ioCenter,
    // ioProportional} in force, asking for these two plus ioStretch leaves {ioStretch}.
    const TImageOptions added = Value - FImageOptions;
    if (added.Contains(TImageOption::ioCenter))
        v = v - TImageOptions{TImageOption::ioStretch, TImageOption::ioTiled};
    if (added.Contains(TImageOption::ioTiled))
        v = v - TImageOptions{TImageOption::ioCenter, TImageOption::ioStretch};
    if (added.Contains(TImageOption::ioStretch))
        v = v - TImageOptions{TImageOption::ioCenter, TImageOption::ioProportional, TImageOption::ioTiled};
    if (added.Contains(TImageOption::ioProportional))
        v.Exclude(TImageOption::ioStretch);
    FImageOptions = v;
    DoChange();
}

TRectF TCXChartImageArea::FitImageRect(const TRectF &R, double W, double H) const
{
    const double w = R.width(), h = R.height();
    const bool proportional = FImageOptions.Contains(TImageOption::ioProportional);
    QSizeF size(W, H);
    // ioProportional alone shrinks a picture that is too large but does not enlarge a small one.
    // In a 100 x 100 area a 50 x 40 picture keeps its size, and a 200 x 100 one becomes 100 x 50.
    if (FImageOptions.Contains(TImageOption::ioStretch) || (proportional && (W > w || H > h))) {
        if (proportional && W > 0 && H > 0)
            size = Proportional(W, H, w, h);
        else
            size = QSizeF(w, h);
    }
    TRectF r(R.topLeft(), size);
    // The offset is half of the space left over, so a 50 x 40 picture in 100 x 100 moves by 25 and
    // 30. It turns negative for an unscaled picture larger than R, which then sticks out equally
    // on both sides.
    if (FImageOptions.Contains(TImageOption::ioCenter))
        r.translate((w - size.width()) / 2, (h - size.height()) / 2);
    return r;
}

void TCXChartImageArea::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartImageArea *>(Source)) {
        // Copied as it stands, not through SetImageOptions, so the conflict rules do not run on
        // the set again.
        FImageOptions = src->FImageOptions;
        FImage->Assign(src->FImage.get());
    }
    TCXChartGraphicArea::Assign(Source);
}

void TCXChartImageArea::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    // Leaving here also keeps an empty bitmap's size out of the fitting below.
    if (FImage->IsEmpty())
        return;
    const TRectF ir = FitImageRect(R, FImage->Width(), FImage->Height());
    // Tiles take their size from the fitted rectangle but start at the corner of R and cover all
    // of it. ioProportional may stay on beside ioTiled, so a 200 x 100 bitmap in a 100 x 100 area
    // is laid in tiles of 100 x 50.
    if (FImageOptions.Contains(TImageOption::ioTiled))
        TiledDraw(Canvas, R, *FImage, ir.width(), ir.height(), R.left(), R.top());
    else
        TCXCanvasHelper::StretchDrawBitmap(Canvas, ir, *FImage, FOpacity);
}

// ---- TCXChartHeader ----

TCXChartHeader::TCXChartHeader(QObject *Owner)
    : TCXChartImageArea(Owner), FFont(std::make_unique<TCXDeltaFont>()),
      FFontFill(std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000))
{
    // The strip starts three font sizes high, and its picture fills the strip instead of using the
    // centred, proportional default of the base class.
    FHeight = 3 * FFont->Size();
    FImageOptions = {TImageOption::ioStretch};
    FBrush->SetKind(TBrushKind::Solid);
    HookObject(FFont.get());
    HookObject(FFontFill.get());
}

TCXChartHeader::TCXChartHeader(TCXCustomChartPanel *AOwner, bool IsHeader) : TCXChartHeader(static_cast<QObject *>(nullptr))
{
    // The delegated constructor gets a null owner, so the panel serves here as the source of the
    // font and does not become the QObject owner. A null panel is allowed and leaves the font at
    // its defaults.
    FIsHeader = IsHeader;
    if (AOwner)
        FFont->Assign(AOwner->Font());
    // Alpha is the top byte: the header text starts opaque blue, the footer text opaque red.
    FFontFill->SetColor(IsHeader ? 0xFF0000FF : 0xFFFF0000);
    if (AOwner)
        FFont->UpdateDeltas(AOwner->Font());
}

TCXChartHeader::~TCXChartHeader()
{
    // The font fill reports through a callback and the font through a signal, so they are released
    // in different ways. Both must be silent before the members are destroyed; the image is dealt
    // with in the base destructor.
    FFontFill->SetOnChanged({});
    FFont->disconnect(this);
}

void TCXChartHeader::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    DoChange();
}

void TCXChartHeader::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    DoChange();
}

void TCXChartHeader::SetAngle(int Value)
{
    // The remainder keeps the sign of Value: 450 is stored as 90, -450 as -90 and 360 as 0. There
    // is no test for an equal value, so DoChange runs on each call.
    FAngle = Value % 360;
    DoChange();
}

void TCXChartHeader::SetHeight(double Value)
{
    if (Value == FHeight)
        return;
    // The test above looks at the value as given, before the floor is applied. With a font size of
    // 12, a height of 5 is stored as 12, and asking for 5 again notifies again.
    FHeight = std::max(Value, FFont->Size());
    DoChange();
}

void TCXChartHeader::SetWidth(double Value)
{
    if (Value == FWidth)
        return;
    FWidth = Value;
    DoChange();
}

void TCXChartHeader::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartHeader *>(Source)) {
        // FIsHeader is left out on purpose of position: a footer that takes over a header's
        // settings is still drawn at the bottom.
        FAngle = src->FAngle;
        FText = src->FText;
        FAlignment = src->FAlignment;
        FHeight = src->FHeight;
        FWidth = src->FWidth;
        FFont->Assign(src->FFont.get());
        FFontFill->Assign(src->FFontFill.get());
    }
    TCXChartImageArea::Assign(Source);
}

bool TCXChartHeader::BeforeDraw(TCanvas &Canvas, const TRectF &R)
{
    Canvas.Font()->Assign(FFont.get());
    TCXCanvasHelper::SetFillBrush(Canvas, FFontFill.get());
    return TCXChartImageArea::BeforeDraw(Canvas, R);
}

void TCXChartHeader::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    TRectF t = R;
    // The strip is cut from R by FHeight. In an R from 0 to 400 with a height of 36, a header
    // takes 0 to 36 and a footer 364 to 400.
    if (FIsHeader)
        t.setBottom(t.top() + FHeight);
    else
        t.setTop(t.bottom() - FHeight);
    // The picture goes first so that the text lies on top of it. Font and fill are set again
    // afterwards because the picture is drawn on the same canvas and may have changed them since
    // BeforeDraw.
    TCXChartImageArea::DrawContent(Canvas, t);
    Canvas.Font()->Assign(FFont.get());
    TCXCanvasHelper::SetFillBrush(Canvas, FFontFill.get());
    TCXCanvasHelper::FillTextRotated(Canvas, t, FText, true, FOpacity, {}, FAngle, TextAlignOf(FAlignment),
                                     TTextAlign::Center);
}

// ---- TCXChartShadow ----

TCXChartShadow::TCXChartShadow(QObject *Owner) : TCXChartGraphicArea(Owner)
{
    FBrush->SetColor(0xFFA9A9A9);
    FBrush->SetKind(TBrushKind::Solid);
    // A new shadow stays hidden until Visible is switched on.
    FVisible = false;
    FPen->SetColor(0xFF808080);
}

void TCXChartShadow::SetDirection(TCXShadowDirection Value)
{
    if (Value == FDirection)
        return;
    FDirection = Value;
    DoChange();
}

void TCXChartShadow::SetSize(int Value)
{
    if (Value == FSize)
        return;
    FSize = Value;
    DoChange();
}

void TCXChartShadow::SetStyle(TCXShapeStyle Value)
{
    FStyle = Value == TCXShapeStyle::ssImage ? TCXShapeStyle::ssRectangle : Value;
    DoChange();
}

TRectF TCXChartShadow::ShadowRect(const TRectF &R, bool Constrained, const TCanvas *Canvas) const
{
    // With a canvas the distance grows by what its scale exceeds 1: size 2 gives 2 at scale 1 and
    // 3 at scale 2.
    const double d = Canvas ? FSize + Canvas->Scale() - 1 : FSize;
    const double l = R.left(), t = R.top(), r = R.right(), b = R.bottom();
    // Constrained keeps the shadow inside R by cutting the distance off the two sides that face
    // away from it. For an R of 0 to 100 both ways, size 2 and sdBottomRight, the shadow covers 2
    // to 100.
    if (Constrained) {
        switch (FDirection) {
        case TCXShadowDirection::sdBottomRight:
            return MakeRectF(l + d, t + d, r, b);
        case TCXShadowDirection::sdBottomLeft:
            return MakeRectF(l, t + d, r - d, b);
        case TCXShadowDirection::sdTopRight:
            return MakeRectF(l + d, t, r, b - d);
        case TCXShadowDirection::sdTopLeft:
            return MakeRectF(l, t, r - d, b - d);
        }
    }
    switch (FDirection) {
    case TCXShadowDirection::sdBottomRight:
        return R.translated(d, d);
    case TCXShadowDirection::sdBottomLeft:
        return R.translated(-d, d);
    case TCXShadowDirection::sdTopRight:
        return R.translated(d, -d);
    case TCXShadowDirection::sdTopLeft:
        break;
    }
    return R.translated(-d, -d);
}

TRectF TCXChartShadow::NonShadowRect(const TRectF &R, bool Constrained, const TCanvas *Canvas) const
{
    // An unconstrained shadow is R itself moved aside, so the shape keeps the whole of R.
    if (!Constrained)
        return R;
    const double d = Canvas ? FSize + Canvas->Scale() - 1 : FSize;
    // The shape has the same size as the constrained shadow and sits in the opposite corner.
    // Without a canvas, a shadow at 2 to 100 moves back by 2, which puts the shape at 0 to 98.
    const TRectF s = ShadowRect(R, true);
    switch (FDirection) {
    case TCXShadowDirection::sdBottomRight:
        return s.translated(-d, -d);
    case TCXShadowDirection::sdBottomLeft:
        return s.translated(d, -d);
    case TCXShadowDirection::sdTopRight:
        return s.translated(-d, d);
    case TCXShadowDirection::sdTopLeft:
        break;
    }
    return s.translated(d, d);
}

void TCXChartShadow::Draw(TCanvas &Canvas, const TRectF &R, TCXShapeStyle AStyle, double AOpacity)
{
    // The fields are written without their setters, so drawing raises no DoChange. The rollbacks
    // restore both when the call ends, even by an exception, and must therefore outlive the base
    // Draw that reads them.
    QScopedValueRollback<TCXShapeStyle> style(FStyle, AStyle);
    QScopedValueRollback<float> opacity(FOpacity, float(std::clamp(AOpacity, 0.0, 1.0)));
    TCXChartGraphicArea::Draw(Canvas, R);
}

void TCXChartShadow::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartShadow *>(Source)) {
        FSize = src->FSize;
        FDirection = src->FDirection;
    }
    TCXChartGraphicArea::Assign(Source);
}

void TCXChartShadow::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    // A style numbered 12 or higher is drawn as the one 12 places below it, so 14 becomes 2; lower
    // ones pass unchanged.
    int style = int(FStyle);
    if (style >= 12)
        style -= 12;
    DrawShapeStyle(Canvas, ShadowRect(R, true), nullptr, TCXShapeStyle(style), true, 0xFFD3D3D3, 0xFF000000, 3,
                   FOpacity);
}

// ---- TCXChartLayer ----

TCXChartLayer::TCXChartLayer(QObject *Owner)
    : TCXChartGraphic(Owner), FBrush(std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFF)),
      FPen(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFFA9A9A9)), FImage(std::make_unique<TBitmap>())
{
    HookObject(FBrush.get());
    HookObject(FPen.get());
    connect(FImage.get(), &TBitmap::Changed, this, [this] { ObjectChanged(FImage.get()); });
}

TCXChartLayer::~TCXChartLayer()
{
    // The callbacks and the image's connection point at this layer, so they are cut before the
    // members they belong to are destroyed.
    FBrush->SetOnChanged({});
    FPen->SetOnChanged({});
    FImage->disconnect(this);
}

void TCXChartLayer::SetImageMode(TImageMode Value)
{
    if (Value == FImageMode)
        return;
    FImageMode = Value;
    DoChange();
}

void TCXChartLayer::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    DoChange();
}

void TCXChartLayer::SetZoomable(bool Value)
{
    if (Value == FZoomable)
        return;
    FZoomable = Value;
    DoChange();
}

void TCXChartLayer::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartLayer *>(Source)) {
        FBrush->Assign(src->FBrush.get());
        FImageMode = src->FImageMode;
        FPen->Assign(src->FPen.get());
        FImage->Assign(src->FImage.get());
        FTransparent = src->FTransparent;
        FZoomable = src->FZoomable;
    }
    TCXChartGraphic::Assign(Source);
}

void TCXChartLayer::Draw(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis)
{
    // DrawContent finds the axes in these fields while the base Draw runs. Afterwards they return
    // to their former values, null by default, so a Draw without axes places the picture without
    // zoom and no axis pointer is kept beyond the call.
    QScopedValueRollback<TChartAxis *> v(FVerticalAxis, VertAxis);
    QScopedValueRollback<TChartAxis *> h(FHorizontalAxis, HorizAxis);
    TCXChartGraphic::Draw(Canvas, R);
}

TRectF TCXChartLayer::FitLayerImageRect(const TRectF &R, double W, double H) const
{
    const double w = R.width(), h = R.height();
    QSizeF size(W, H);
    // Unlike FitImageRect, the proportional modes enlarge as well: a 50 x 50 picture in 200 x 100
    // becomes 100 x 100, and imProportionalCenter then moves it 50 to the right. Modes not named
    // here keep the picture's own size at the top left.
    if (FImageMode == TImageMode::imStretch)
        size = QSizeF(w, h);
    else if (FImageMode == TImageMode::imProportional || FImageMode == TImageMode::imProportionalCenter)
        size = W > 0 && H > 0 ? Proportional(W, H, w, h) : QSizeF(w, h);
    TRectF r(R.topLeft(), size);
    if (FImageMode == TImageMode::imProportionalCenter)
        r.translate((w - size.width()) / 2, (h - size.height()) / 2);
    return r;
}

TRectF TCXChartLayer::PlainImageRect(const TRectF &R) const
{
    const double W = FImage->Width(), H = FImage->Height();
    // These centre the picture along each direction. A picture larger than R gives a position
    // before its left or top edge, which DrawContent clips.
    const double cx = R.left() + (R.width() - W) / 2, cy = R.top() + (R.height() - H) / 2;
    switch (FImageMode) {
    case TImageMode::imCenter:
        return TRectF(cx, cy, W, H);
    case TImageMode::imLeft:
        return TRectF(R.left(), cy, W, H);
    case TImageMode::imRight:
        return TRectF(R.right() - W, cy, W, H);
    case TImageMode::imTop:
        return TRectF(cx, R.top(), W, H);
    case TImageMode::imBottom:
        return TRectF(cx, R.bottom() - H, W, H);
    default:
        break;
    }
    return FitLayerImageRect(R, W, H);
}

void TCXChartLayer::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    TCXCanvasHelper::SetFillBrush(Canvas, FBrush.get());
    // Transparent leaves out the background fill; the picture is still drawn.
    if (!FTransparent)
        TCXCanvasHelper::FillRectangle(Canvas, R, FOpacity);
    if (FImage->IsEmpty())
        return;
    // Pictures at their own size or enlarged by zoom can reach beyond R. The guard comes before
    // the clip so that the clip ends with this method.
    TCXCanvasStateGuard guard(Canvas);
    Canvas.IntersectClipRect(R);
    const double W = FImage->Width(), H = FImage->Height();
    TChartAxis *ha = FHorizontalAxis, *va = FVerticalAxis;
    if (!FZoomable || !ha || !va) {
        if (FImageMode == TImageMode::imTile)
            TiledDraw(Canvas, R, *FImage, R.left(), R.top());
        else if (FImageMode == TImageMode::imStretch || FImageMode == TImageMode::imProportional ||
                 FImageMode == TImageMode::imProportionalCenter)
            TCXCanvasHelper::StretchDrawBitmap(Canvas, PlainImageRect(R), *FImage, FOpacity);
        else {
            const TRectF p = PlainImageRect(R);
            TCXCanvasHelper::DrawBitmapAt(Canvas, p.left(), p.top(), *FImage, FOpacity);
        }
        return;
    }
    // An empty zoom range has no scale, and the tile sizes below would be divided by zero. The
    // background is already filled by now.
    if (ha->ZoomMaximum() == ha->ZoomMinimum() || va->ZoomMaximum() == va->ZoomMinimum())
        return;
    if (FImageMode == TImageMode::imTile) {
        // A tile grows by the full range over the zoomed range: with an axis of 0 to 100 zoomed to
        // 50 to 75, a 50 pixel tile becomes 200 wide.
        const double hR = ha->Maximum() - ha->Minimum(), hZ = ha->ZoomMaximum() - ha->ZoomMinimum();
        const double vR = va->Maximum() - va->Minimum(), vZ = va->ZoomMaximum() - va->ZoomMinimum();
        const double tw = W * hR / hZ, th = H * vR / vZ;
        const double ax = ha->PixelToAxis(float(R.left() + W), R, true);
        const double ay = va->PixelToAxis(float(R.top() + H), R, true);
        // The tiling starts as many tiles before R as lie between the axis minimum and the zoomed
        // minimum. If one unzoomed tile spans 25 units (ax is 25), a zoom from 50 skips two tiles,
        // so with tiles of 200 the start is 400 left of R. The vertical start counts down from the
        // maximum, which lies at the top.
        const double x0 = R.left() - tw * (ha->ZoomMinimum() - ha->Minimum()) / (ax - ha->Minimum());
        const double y0 = R.top() - th * (va->Maximum() - va->ZoomMaximum()) / (va->Maximum() - ay);
        TiledDraw(Canvas, R, *FImage, tw, th, x0, y0);
        return;
    }
    TRectF p = PlainImageRect(R);
    // The edges of the unzoomed picture are turned into axis values and then back into pixels
    // under the present zoom, so the picture stays fixed to the data as the axes move.
    double left = ha->PixelToAxis(float(p.left()), R, true), right = ha->PixelToAxis(float(p.right()), R, true);
    double top = va->PixelToAxis(float(p.top()), R, true), bottom = va->PixelToAxis(float(p.bottom()), R, true);
    // In these modes the side that touches R takes the axis limit itself. The value worked back
    // from a float pixel could be slightly off and open a gap at the edge.
    if (FImageMode == TImageMode::imLeft)
        left = ha->Minimum();
    else if (FImageMode == TImageMode::imRight)
        right = ha->Maximum();
    else if (FImageMode == TImageMode::imTop)
        top = va->Maximum();
    else if (FImageMode == TImageMode::imBottom)
        bottom = va->Minimum();
    const TRectF z = MakeRectFromPoints(TPointF(ha->AxisToPixel(left, R), va->AxisToPixel(top, R)),
                                        TPointF(ha->AxisToPixel(right, R), va->AxisToPixel(bottom, R)));
    TCXCanvasHelper::StretchDrawBitmap(Canvas, z, *FImage, FOpacity);
}
