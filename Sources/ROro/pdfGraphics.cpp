/*
 * Draws shapes and bitmaps through one of two contexts, native or general, chosen at construction.
 * The fill, stroke and font held here are the current state: a setter passes the new value to the
 * context and then records it, while a direct edit of one of those objects returns through its
 * OnChanged handler to the same setter. One shared counter keeps these two routes from calling
 * each other without end. Shapes are filled first and outlined after, and a texture fill becomes
 * bitmap drawing. Named and scaled bitmaps are first resolved to a plain bitmap, then drawn like
 * the others.
 */
#include "pdfGraphics.h"
#include "Exception.h"
#include "Rounding.h"
#include "pdfBitmapContainer.h"
#include "pdfUtils.h"
#include <QScopedValueRollback>
#include <cmath>

// Alpha is left out of the text. Each part fills two places of the template: a red of 0x1A puts
// '1', its high four bits, at index 1 and 'A', its low four, at index 2; green follows at 3 and 4,
// blue at 5 and 6.
QString TpdfGraphics::ColorToHTML(TAlphaColor AColor)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s = QStringLiteral("#RRGGBB");
    const std::uint8_t parts[3] = {GetColorRed(AColor), GetColorGreen(AColor), GetColorBlue(AColor)};
    for (int i = 0; i < 3; ++i) {
        s[1 + 2 * i] = QLatin1Char(digits[parts[i] >> 4]);
        s[2 + 2 * i] = QLatin1Char(digits[parts[i] & 0xF]);
    }
    return s;
}

namespace {
// Turns "FF" into 255. HTMLToColor cuts its text without checking the length, so "#FF00" arrives
// here with an empty blue pair, and it is the empty test below that rejects it.
std::uint8_t HexPair(const QString &Pair)
{
    bool ok = false;
    const uint v = Pair.toUInt(&ok, 16);
    // toUInt accepts a "0x" prefix and blanks, which the pair may not hold.
    for (QChar c : Pair)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            ok = false;
    if (!ok || Pair.isEmpty())
        throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(Pair));
    return std::uint8_t(v & 0xFF);
}
} // namespace

// The first character is skipped unread, so the text must begin with "#": "FF8800" without it
// would be cut as "F8", "80" and "0". The result is opaque, and text that is not hexadecimal
// throws EConvertError from HexPair.
TAlphaColor TpdfGraphics::HTMLToColor(const QString &AHTML)
{
    QString r, g, b;
    // In the short form each digit stands for a doubled one: "#F80" gives "FF", "88" and "00".
    if (AHTML.size() == 4) {
        r = QString(2, AHTML[1]);
        g = QString(2, AHTML[2]);
        b = QString(2, AHTML[3]);
    } else {
        r = AHTML.mid(1, 2);
        g = AHTML.mid(3, 2);
        b = AHTML.mid(5, 2);
    }
    return GraphicsMakeColor(HexPair(r), HexPair(g), HexPair(b), 255);
}

// Looks a colour up by name without regard to case or prefix: "clRed" and "gcRed" are both
// searched as "red". An unknown name gives opaque black instead of an error, so a caller cannot
// tell it from a request for black.
TAlphaColor TpdfGraphics::TextToColor(const QString &AText)
{
    QString name = AText.toLower();
    if (name.startsWith(QLatin1String("cl")))
        name.remove(0, 2);
    if (name.startsWith(QLatin1String("gc")))
        name.remove(0, 2);
    const TpdfGraphicsColorNameList &names = GraphicsColorNames();
    const int i = names.IndexOf(name);
    return i >= 0 ? names.Objects(i).Color : 0xFF000000;
}

// --- construction ---

TpdfGraphics::TpdfGraphics(TCanvas *ACanvas, bool ANative) : m_activeCanvas(ACanvas), m_native(ANative)
{
    // The canvas is not asked for its size; the context starts at 1 by 1.
    Initialize(1, 1, true);
}

TpdfGraphics::TpdfGraphics(TBitmapTag, int AWidth, int AHeight, bool ANative, bool AHighDPI) : m_native(ANative)
{
    // Bitmaps here are sized in pixels; a high-DPI picture is the same size at scale 1, the only
    // scale the offscreen and most desktop screens report.
    Q_UNUSED(AHighDPI)
    m_bitmap = std::make_unique<TBitmap>(AWidth, AHeight);
    // The canvas belongs to m_bitmap, and both are set before Initialize because the context
    // created there receives this object.
    m_activeCanvas = m_bitmap->Canvas();
    Initialize(float(AWidth), float(AHeight), false);
}

std::unique_ptr<TpdfGraphics> TpdfGraphics::CreateNative(TCanvas *ACanvas) { return std::make_unique<TpdfGraphics>(ACanvas, true); }

std::unique_ptr<TpdfGraphics> TpdfGraphics::CreateBitmapCanvas(int AWidth, int AHeight, bool ANative, bool AHighDPI)
{
    return std::unique_ptr<TpdfGraphics>(new TpdfGraphics(TBitmapTag{}, AWidth, AHeight, ANative, AHighDPI));
}

std::unique_ptr<TpdfGraphics> TpdfGraphics::CreateNativeBitmapCanvas(int AWidth, int AHeight)
{
    return CreateBitmapCanvas(AWidth, AHeight, true, true);
}

// The order matters: the context must exist before its size is set and before the setters at the
// end use it, and the fill, stroke and font must exist before their handlers are attached.
void TpdfGraphics::Initialize(float AWidth, float AHeight, bool AHighlightDefaults)
{
    if (m_native)
        m_contextNative.reset(NativeGraphicsContextClass()(this));
    else
        m_contextGeneral = std::make_unique<TpdfGraphicsContextGeneral>(this);
    Context()->SetSize(AWidth, AHeight);
    m_fill = std::make_unique<TpdfGraphicsFill>(TpdfGraphicsFillKind::gfkSolid, 0xFFFFFFFF);
    m_stroke = std::make_unique<TpdfGraphicsStroke>(TpdfGraphicsStrokeKind::gskSolid, 0xFFC0C0C0);
    m_font = std::make_unique<TpdfGraphicsFont>();
    // An edit made straight on the fill object ends here and is passed on to the context. When the
    // edit comes from one of the setters of this class, the guard is already held and the call
    // returns at once.
    m_fill->OnChanged = [this](QObject *Sender) {
        if (auto *fill = qobject_cast<TpdfGraphicsFill *>(Sender))
            SetFill(fill);
    };
    m_stroke->OnChanged = [this](QObject *Sender) {
        if (auto *stroke = qobject_cast<TpdfGraphicsStroke *>(Sender))
            SetStroke(stroke);
    };
    m_font->OnChanged = [this](QObject *Sender) {
        if (auto *font = qobject_cast<TpdfGraphicsFont *>(Sender))
            SetFont(font);
    };
    if (AHighlightDefaults) {
        m_highlightColor = 0xFF0000FF;
        m_highlightTextColor = 0xFFFFFFFF;
    }
    m_urlColor = 0xFF0000FF;
    m_urlUnderline = true;
    // The defaults were given to the constructors before the handlers were attached, so the
    // context has not seen them yet; these three calls hand them over.
    SetFill(m_fill.get());
    SetStroke(m_stroke.get());
    SetFont(m_font.get());
}

TpdfGraphics::~TpdfGraphics()
{
    // The contexts go first, since they were created with a pointer to this object and draw with
    // its parts. The bitmap goes last because the active canvas may be its own. The bitmap
    // container is not owned, so its pointer is only cleared.
    m_contextNative.reset();
    m_contextGeneral.reset();
    m_font.reset();
    m_fill->OnChanged = nullptr;
    m_fill.reset();
    m_stroke->OnChanged = nullptr;
    m_stroke.reset();
    m_bitmapContainer = nullptr;
    m_bitmap.reset();
}

// --- forwarding ---

TpdfGraphicsMatrix TpdfGraphics::GetMatrix() { return Context()->GetMatrix(); }
void TpdfGraphics::BeginScene() { Context()->BeginScene(); }
void TpdfGraphics::EndScene() { Context()->EndScene(); }
void TpdfGraphics::SetMatrix(const TpdfGraphicsMatrix &AMatrix) { Context()->SetMatrix(AMatrix); }
void TpdfGraphics::StartSpecialPen() { Context()->StartSpecialPen(); }
void TpdfGraphics::StopSpecialPen() { Context()->StopSpecialPen(); }
void TpdfGraphics::ClipRect(const TRectF &ARect) { Context()->ClipRect(ARect); }

// --- state ---

template <typename F>
void TpdfGraphics::Guarded(F Body)
{
    // One counter serves fill, stroke and font together, so while any setter runs, a nested call
    // to any other guarded setter is dropped, not queued. The rollback object lowers the counter
    // again even when Body throws, otherwise every later change would be ignored.
    if (m_blockUpdate > 0)
        return;
    QScopedValueRollback<int> block(m_blockUpdate, m_blockUpdate + 1);
    Body();
}

// Copies fill, stroke and font only; matrix, clipping, bitmap and highlight colours stay as they
// are. A null source changes nothing.
void TpdfGraphics::Assign(const TpdfGraphics *Source)
{
    if (!Source)
        return;
    m_fill->BeginUpdate();
    m_fill->Assign(Source->m_fill.get());
    m_fill->EndUpdate();
    m_stroke->BeginUpdate();
    m_stroke->Assign(Source->m_stroke.get());
    m_stroke->EndUpdate();
    m_font->BeginUpdate();
    m_font->AssignSource(Source->m_font.get());
    m_font->EndUpdate();
}

// When called from the OnChanged handler, AFill is m_fill itself: the context call then does the
// work and the Assign copies the object onto itself.
void TpdfGraphics::SetFill(const TpdfGraphicsFill *AFill)
{
    Guarded([&] {
        Context()->SetFill(AFill);
        m_fill->Assign(AFill);
    });
}

void TpdfGraphics::SetStroke(const TpdfGraphicsStroke *AStroke)
{
    Guarded([&] {
        Context()->SetStroke(AStroke);
        m_stroke->Assign(AStroke);
    });
}

void TpdfGraphics::SetFont(const TpdfGraphicsFont *AFont)
{
    Guarded([&] {
        Context()->SetFont(AFont);
        m_font->AssignSource(AFont);
    });
}

// Sends the context just the one property instead of the whole fill. Should SetKind raise
// OnChanged, the guard stops the handler from sending the fill a second time. The other
// single-property setters follow the same pattern.
void TpdfGraphics::SetFillKind(TpdfGraphicsFillKind AKind)
{
    Guarded([&] {
        Context()->SetFillKind(AKind);
        m_fill->SetKind(AKind);
    });
}

void TpdfGraphics::SetFillColor(TAlphaColor AColor)
{
    Guarded([&] {
        Context()->SetFillColor(AColor);
        m_fill->SetColor(AColor);
    });
}

void TpdfGraphics::SetFontColor(TAlphaColor AColor)
{
    Guarded([&] {
        Context()->SetFontColor(AColor);
        m_font->SetColor(AColor);
    });
}

void TpdfGraphics::SetFontName(const QString &AName)
{
    Guarded([&] {
        Context()->SetFontName(AName);
        m_font->SetName(AName);
    });
}

void TpdfGraphics::SetFontSize(int ASize)
{
    Guarded([&] {
        Context()->SetFontSize(ASize);
        m_font->SetSize(ASize);
    });
}

void TpdfGraphics::SetFontStyles(TFontStyles AStyle)
{
    Guarded([&] {
        Context()->SetFontStyles(AStyle);
        m_font->SetStyle(AStyle);
    });
}

void TpdfGraphics::SetStrokeKind(TpdfGraphicsStrokeKind AKind)
{
    Guarded([&] {
        Context()->SetStrokeKind(AKind);
        m_stroke->SetKind(AKind);
    });
}

void TpdfGraphics::SetStrokeColor(TAlphaColor AColor)
{
    Guarded([&] {
        Context()->SetStrokeColor(AColor);
        m_stroke->SetColor(AColor);
    });
}

void TpdfGraphics::SetStrokeWidth(float AWidth)
{
    Guarded([&] {
        Context()->SetStrokeWidth(AWidth);
        m_stroke->SetWidth(AWidth);
    });
}

// With ACanvasOnly the state receives nothing of this object's fill, stroke and font, only what
// the context stores in it. The caller owns the result and gives it back to RestoreState.
std::unique_ptr<TpdfGraphicsSaveState> TpdfGraphics::SaveState(bool ACanvasOnly)
{
    auto state = std::make_unique<TpdfGraphicsSaveState>();
    if (!ACanvasOnly) {
        state->SetFill(m_fill.get());
        state->SetStroke(m_stroke.get());
        state->SetFont(m_font.get());
    }
    Context()->SaveState(state.get());
    return state;
}

// Takes ownership, so a state can be restored once; null is ignored. Pass the same ACanvasOnly as
// to SaveState, because a state saved with it does not hold the fill, stroke and font that would
// be applied here.
void TpdfGraphics::RestoreState(std::unique_ptr<TpdfGraphicsSaveState> AState, bool ACanvasOnly)
{
    if (!AState)
        return;
    if (!ACanvasOnly) {
        SetFill(AState->Fill());
        SetStroke(AState->Stroke());
        SetFont(AState->Font());
    }
    // Comes after the setters, so that what the context saved for itself is put back last and is
    // not overwritten by them.
    Context()->RestoreState(AState.get());
}

// --- shapes ---

bool TpdfGraphics::FillVisible() const { return m_fill->Color() != 0 && m_fill->Kind() != TpdfGraphicsFillKind::gfkNone; }

// Only the exact value 0 counts as no colour; 0x00FFFFFF, with zero alpha but other bits set,
// still passes.
bool TpdfGraphics::StrokeVisible() const
{
    return m_stroke->Color() != 0 && m_stroke->Kind() != TpdfGraphicsStrokeKind::gskNone;
}

// Chooses how a shape is filled. A texture is drawn over Bounds, the shape's bounding rectangle,
// whatever the fill colour is; for other kinds the given context call runs if the fill is visible.
template <typename ContextFill>
void TpdfGraphics::FillStep(const TRectF &Bounds, ContextFill Fill)
{
    if (m_fill->Kind() == TpdfGraphicsFillKind::gfkTexture)
        FillTexture(Bounds, m_fill->Texture(), m_fill->TextureMode());
    else if (FillVisible())
        Fill();
}

void TpdfGraphics::DrawLine(const TPointF &AFromPoint, const TPointF &AToPoint,
                            TpdfGraphicsModifyPointMode AModifyPointModeFrom, TpdfGraphicsModifyPointMode AModifyPointModeTo)
{
    if (StrokeVisible())
        Context()->DrawLine(m_stroke.get(), AFromPoint, AToPoint, AModifyPointModeFrom, AModifyPointModeTo);
}

void TpdfGraphics::DrawPolyline(const TpdfGraphicsPathPolygon &APolyline)
{
    // There is no texture step here: a visible texture fill goes to the context like any other
    // kind.
    if (FillVisible())
        Context()->FillPolyline(m_fill.get(), APolyline);
    if (StrokeVisible())
        Context()->DrawPolyline(m_stroke.get(), APolyline);
}

void TpdfGraphics::DrawPolygon(const TpdfGraphicsPathPolygon &APolygon)
{
    // The path is built only to obtain the bounding rectangle that FillStep needs for a texture;
    // the polygon itself is drawn from APolygon.
    TpdfGraphicsPath bounds;
    bounds.AddPolygon(APolygon);
    FillStep(bounds.GetBounds(), [&] { Context()->FillPolygon(m_fill.get(), APolygon); });
    if (StrokeVisible())
        Context()->DrawPolygon(m_stroke.get(), APolygon);
}

void TpdfGraphics::DrawPath(const TpdfGraphicsPath &APath, TpdfGraphicsPathDrawMode APathMode)
{
    FillStep(APath.GetBounds(), [&] { Context()->FillPath(m_fill.get(), &APath, APathMode); });
    if (StrokeVisible())
        Context()->DrawPath(m_stroke.get(), &APath, APathMode);
}

void TpdfGraphics::DrawArc(const TPointF &Center, const TPointF &Radius, float StartAngle, float SweepAngle)
{
    // Texture rule B: an arc is filled only by a visible fill, a texture too.
    if (FillVisible()) {
        if (m_fill->Kind() == TpdfGraphicsFillKind::gfkTexture) {
            TpdfGraphicsPath arc;
            arc.AddArc(Center, Radius, StartAngle, SweepAngle);
            FillTexture(arc.GetBounds(), m_fill->Texture(), m_fill->TextureMode());
        } else {
            Context()->FillArc(m_fill.get(), Center, Radius, StartAngle, SweepAngle);
        }
    }
    if (StrokeVisible())
        Context()->DrawArc(m_stroke.get(), Center, Radius, StartAngle, SweepAngle);
}

void TpdfGraphics::DrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TpdfGraphicsSides ASides,
                                 TpdfGraphicsModifyRectMode AModifyRectMode)
{
    const TRectF r = pdfRect(ALeft, ATop, ARight, ABottom);
    // Filling comes before the outline so that the outline stays on top. ASides limits the outline
    // alone; the fill covers the whole rectangle.
    FillStep(r, [&] { Context()->FillRect(m_fill.get(), r, AModifyRectMode); });
    if (StrokeVisible())
        Context()->DrawRect(m_stroke.get(), r, ASides, AModifyRectMode);
}

void TpdfGraphics::DrawRoundRectangle(double ALeft, double ATop, double ARight, double ABottom, float ARounding,
                                      TpdfGraphicsCorners ACorners, TpdfGraphicsModifyRectMode AModifyRectMode)
{
    const TRectF r = pdfRect(ALeft, ATop, ARight, ABottom);
    FillStep(r, [&] { Context()->FillRoundRect(m_fill.get(), r, ARounding, ACorners, AModifyRectMode); });
    if (StrokeVisible())
        Context()->DrawRoundRect(m_stroke.get(), r, ARounding, ACorners, AModifyRectMode);
}

void TpdfGraphics::DrawEllipse(double ALeft, double ATop, double ARight, double ABottom,
                               TpdfGraphicsModifyRectMode AModifyRectMode)
{
    const TRectF r = pdfRect(ALeft, ATop, ARight, ABottom);
    FillStep(r, [&] { Context()->FillEllipse(m_fill.get(), r, AModifyRectMode); });
    if (StrokeVisible())
        Context()->DrawEllipse(m_stroke.get(), r, AModifyRectMode);
}

void TpdfGraphics::DrawFocusRectangle(double ALeft, double ATop, double ARight, double ABottom, TAlphaColor AColor,
                                      TpdfGraphicsModifyRectMode AModifyRectMode)
{
    // Unlike the shapes above, this does not ask StrokeVisible: focus is passed on even when the
    // current stroke is off.
    Context()->DrawFocusRectangle(m_stroke.get(), pdfRect(ALeft, ATop, ARight, ABottom), AColor, AModifyRectMode);
}

void TpdfGraphics::DrawFocusPath(const TpdfGraphicsPath &APath, TAlphaColor AColor)
{
    Context()->DrawFocusPath(m_stroke.get(), &APath, AColor);
}

// --- bitmaps ---

void TpdfGraphics::GetAspectSize(float &AWidth, float &AHeight, float AOriginalWidth, float AOriginalHeight,
                                 float ANewWidth, float ANewHeight, bool AAspectRatio, bool AStretch, bool)
{
    // Works out the size at which a picture is drawn in a box, not its position. The last, unnamed
    // parameter has no effect on the result.
    const float ow = AOriginalWidth, oh = AOriginalHeight, nw = ANewWidth, nh = ANewHeight;
    if (AAspectRatio) {
        // An empty picture or box gives size 0 by 0, which also keeps the divisions below away
        // from zero.
        if (ow <= 0 || oh <= 0 || nw <= 0 || nh <= 0) {
            AWidth = AHeight = 0;
        } else if (nw > ow && nh > oh && !AStretch) {
            AWidth = ow;
            AHeight = oh;
        } else if (nw / nh > ow / oh) {
            // The box is wider in proportion than the picture, so height is the limit: 200 by 100
            // in a box of 400 by 50 compares 8 with 2 and gives 50 * 200 / 100 = 100 by 50.
            AWidth = nh * ow / oh;
            AHeight = nh;
        } else {
            // Width is the limit: 200 by 100 in a box of 100 by 100 compares 1 with 2 and gives
            // 100 by 100 * 100 / 200 = 50.
            AWidth = nw;
            AHeight = nw * oh / ow;
        }
        return;
    }
    // Without the aspect ratio the picture takes either the box's size or its own; the latter may
    // be larger than the box.
    AWidth = AStretch ? nw : ow;
    AHeight = AStretch ? nh : oh;
}

TRectF TpdfGraphics::GetBitmapDrawRectangle(double ALeft, double ATop, double ARight, double ABottom,
                                            const TBitmap *ABitmap, bool AAspectRatio, bool AStretch, bool ACenter,
                                            bool ACropping)
{
    if (!ABitmap)
        return pdfRect(0, 0, 0, 0);
    float w = 0, h = 0;
    GetAspectSize(w, h, float(ABitmap->Width()), float(ABitmap->Height()), float(ARight - ALeft),
                  float(ABottom - ATop), AAspectRatio, AStretch, ACropping);
    double dx = 0, dy = 0;
    // ACropping changes only the position, in the same way as ACenter. A picture larger than the
    // box gets a negative offset: width 200 in a box of 100 gives -50, so it overhangs equally on
    // both sides. The offsets are rounded so that centring adds no fraction to the position.
    if (ACenter || ACropping) {
        dx = RoundHalfEven((ARight - ALeft - w) / 2);
        dy = RoundHalfEven((ABottom - ATop - h) / 2);
    }
    return pdfRect(ALeft + dx, ATop + dy, ALeft + dx + w, ATop + dy + h);
}

void TpdfGraphics::DrawBitmap(double ALeft, double ATop, double ARight, double ABottom, const TBitmap *ABitmap,
                              bool AAspectRatio, bool AStretch, bool ACenter, bool ACropping)
{
    if (!ABitmap)
        return;
    Context()->DrawBitmap(ABitmap, TRectF(0, 0, ABitmap->Width(), ABitmap->Height()),
                          GetBitmapDrawRectangle(ALeft, ATop, ARight, ABottom, ABitmap, AAspectRatio, AStretch, ACenter,
                                                 ACropping),
                          1.0f);
}

void TpdfGraphics::DrawBitmap(double ALeft, double ATop, const TBitmap *ABitmap)
{
    // The box has exactly the bitmap's size, so the fitting leaves the picture at its own size and
    // the centring offset is 0.
    if (ABitmap)
        DrawBitmap(ALeft, ATop, ALeft + ABitmap->Width(), ATop + ABitmap->Height(), ABitmap, true, false, true, false);
}

void TpdfGraphics::DrawBitmapPart(double ASourceLeft, double ASourceTop, double ASourceRight, double ASourceBottom,
                                  double ADestinationLeft, double ADestinationTop, double ADestinationRight,
                                  double ADestinationBottom, const TBitmap *ABitmap, bool AAspectRatio, bool AStretch,
                                  bool ACenter, bool ACropping)
{
    const TRectF s = pdfRect(ASourceLeft, ASourceTop, ASourceRight, ASourceBottom);
    const TRectF d = pdfRect(ADestinationLeft, ADestinationTop, ADestinationRight, ADestinationBottom);
    if (!ABitmap || pdfIsRectEmpty(d) || pdfIsRectEmpty(s))
        return;
    // The part is first drawn alone on an offscreen canvas of its own size, then placed in the
    // destination like a whole bitmap, so that the fitting options apply to the part and not to
    // the full picture.
    const int w = int(RoundHalfEven(s.right() - s.left()));
    const int h = int(RoundHalfEven(s.bottom() - s.top()));
    std::unique_ptr<TpdfGraphics> part = CreateBitmapCanvas(w, h, m_native, true);
    part->BeginScene();
    const double tw = part->Bitmap()->Width(), th = part->Bitmap()->Height();
    // Shifts the whole bitmap so that the wanted corner falls on the origin: for a source from
    // (10, 20) to (40, 60) the canvas is 30 by 40 and the bitmap is drawn at (-10, -20). Aspect
    // ratio and stretch are off, which keeps its scale at 1.
    part->DrawBitmap(-s.left(), -s.top(), tw - s.left(), th - s.top(), ABitmap, false, false, false, false);
    part->EndScene();
    // Copied after EndScene, when the drawing on the part is finished.
    TpdfBitmap copy;
    copy.Assign(part->Bitmap());
    DrawBitmap(d, &copy, AAspectRatio, AStretch, ACenter, ACropping);
}

void TpdfGraphics::FillTexture(const TRectF &ARect, const TBitmap *ABitmap, TpdfGraphicsTextureMode AMode)
{
    // Must come before the tile mode, which divides by the bitmap's width and height.
    if (IsBitmapEmpty(ABitmap))
        return;
    const double bw = ABitmap->Width(), bh = ABitmap->Height();
    const TRectF full = pdfRect(0, 0, bw, bh);
    switch (AMode) {
    case TpdfGraphicsTextureMode::gtmOriginal: {
        // The texture sits at its own size in the top left corner, cut to the rectangle: an 80 by
        // 20 bitmap in an area of 50 by 30 uses its leftmost 50 by 20.
        const TRectF p = pdfRect(ARect.left(), ARect.top(), ARect.left() + bw, ARect.top() + bh);
        const TRectF c = pdfClipRect(ARect, p);
        DrawBitmapPart(pdfRect(0, 0, pdfRectWidth(c), pdfRectHeight(c)),
                       pdfRect(p.left(), p.top(), p.left() + pdfRectWidth(c), p.top() + pdfRectHeight(c)), ABitmap, false,
                       false, false, false);
        break;
    }
    case TpdfGraphicsTextureMode::gtmFit:
        DrawBitmapPart(full, pdfSnapRect(pdfFitRect(full, ARect), 1.0), ABitmap, false, true, false, false);
        break;
    case TpdfGraphicsTextureMode::gtmStretch: DrawBitmapPart(full, ARect, ABitmap, false, true, false, false); break;
    case TpdfGraphicsTextureMode::gtmCenter:
        DrawBitmapPart(full, pdfSnapRect(pdfCenterRect(full, ARect), 1.0), ABitmap, true, false, true, false);
        break;
    case TpdfGraphicsTextureMode::gtmTile: {
        // The added 1 accounts for a partly covered last column, and the loop runs up to and
        // including the count. For a width of 100 and tiles of 40, columns is 2 + 1 = 3 and the
        // tiles start at 0, 40, 80 and 120; the intersection test decides on those that begin
        // beyond the edge.
        const int columns = int(std::trunc(pdfRectWidth(ARect) / bw)) + 1;
        const int rows = int(std::trunc(pdfRectHeight(ARect) / bh)) + 1;
        for (int c = 0; c <= columns; ++c) {
            for (int r = 0; r <= rows; ++r) {
                const double l = ARect.left() + c * bw, t = ARect.top() + r * bh;
                const TRectF tile = pdfRect(l, t, l + bw, t + bh);
                const TRectF x = pdfClipRect(ARect, tile);
                if (pdfRectIntersects(x, tile))
                    DrawBitmap(tile.left(), tile.top(), tile.left() + pdfRectWidth(x), tile.top() + pdfRectHeight(x),
                               ABitmap, false, false, false, false);
            }
        }
        break;
    }
    }
}

// Looks for a variant made for the scale first, then for the bare name. The bitmap found still
// belongs to its container item; null means no container, no name or no match.
TBitmap *TpdfGraphics::GetBitmapFromBitmapContainer(const TpdfBitmapContainer *ABitmapContainer, const QString &AName,
                                                    bool AApplyScale, float AScale)
{
    if (!ABitmapContainer || AName.isEmpty())
        return nullptr;
    TBitmap *found = nullptr;
    if (AApplyScale) {
        const float s = AScale > 0 ? AScale : TpdfUtils::GetDPIScale(nullptr);
        // A scale of 1.5 turns "logo" into "logo_1.5", and 2 into "logo_2" without trailing zeros,
        // so items must be named in that form to be found.
        found = ABitmapContainer->FindBitmap(AName + QLatin1Char('_') + QString::number(double(s), 'g', 7));
    }
    if (!found)
        found = ABitmapContainer->FindBitmap(AName);
    return found;
}

void TpdfGraphics::DrawBitmapWithName(double ALeft, double ATop, double ARight, double ABottom,
                                      const QString &ABitmapName, bool AApplyScale, float AScale, bool AAspectRatio,
                                      bool AStretch, bool ACenter, bool ACropping)
{
    if (TBitmap *b = GetBitmapFromBitmapContainer(m_bitmapContainer, ABitmapName, AApplyScale, AScale))
        DrawBitmap(ALeft, ATop, ARight, ABottom, b, AAspectRatio, AStretch, ACenter, ACropping);
}

namespace {
// A scale of 0 or less means that the DPI scale is used instead. Null when there is no list.
TpdfScaledBitmap *SelectScaled(const TpdfScaledBitmaps *ABitmaps, float AScale)
{
    if (!ABitmaps)
        return nullptr;
    return ABitmaps->GetItemByScale(AScale > 0 ? AScale : TpdfUtils::GetDPIScale(nullptr));
}
} // namespace

// The item's own bitmap wins; its name is looked up in the container only when that bitmap is
// empty. An empty result is returned as null, so callers need just one test.
TBitmap *TpdfGraphics::GetScaledBitmap(const TpdfScaledBitmaps *ABitmaps, float AScale,
                                       const TpdfBitmapContainer *ABitmapContainer)
{
    TpdfScaledBitmap *item = SelectScaled(ABitmaps, AScale);
    if (!item)
        return nullptr;
    if (!IsBitmapEmpty(item->Bitmap()))
        return item->Bitmap();
    TBitmap *b = GetBitmapFromBitmapContainer(ABitmapContainer, item->BitmapName(), true, AScale);
    // The call above already falls back to the bare name when the scaled one is missing. This
    // second search matters when "logo_2" exists but is empty: "logo" is then tried directly.
    if (IsBitmapEmpty(b))
        b = GetBitmapFromBitmapContainer(ABitmapContainer, item->BitmapName(), false, 0);
    return IsBitmapEmpty(b) ? nullptr : b;
}

// Follows the same order as GetScaledBitmap but uses this object's own container, and draws
// nothing when no picture is found.
void TpdfGraphics::DrawScaledBitmap(double ALeft, double ATop, double ARight, double ABottom,
                                    const TpdfScaledBitmaps *ABitmaps, float AScale, bool AAspectRatio, bool AStretch,
                                    bool ACenter, bool ACropping)
{
    TpdfScaledBitmap *item = SelectScaled(ABitmaps, AScale);
    if (!item)
        return;
    if (!IsBitmapEmpty(item->Bitmap())) {
        DrawBitmap(ALeft, ATop, ARight, ABottom, item->Bitmap(), AAspectRatio, AStretch, ACenter, ACropping);
        return;
    }
    // The name is built with the requested AScale, not with the scale of the item that was
    // selected.
    TBitmap *b = GetBitmapFromBitmapContainer(m_bitmapContainer, item->BitmapName(), true, AScale);
    if (!IsBitmapEmpty(b))
        DrawBitmap(ALeft, ATop, ARight, ABottom, b, AAspectRatio, AStretch, ACenter, ACropping);
    else
        DrawBitmapWithName(ALeft, ATop, ARight, ABottom, item->BitmapName(), false, item->Scale(), AAspectRatio,
                           AStretch, ACenter, ACropping);
}
