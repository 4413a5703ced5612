/*
 * Writes shapes, paths and pictures as PDF content-stream operators, and passes markup and rich
 * text on to their own engines. A shape follows one route: BeginPath resets the bounds and writes
 * the colours, the point calls flip y and widen the bounds, and DrawPath paints and, for a
 * gradient, reports the bounds reached. A picture is first announced to the writer, which gives
 * back a name, and is then placed by a matrix. These steps share the writer, the page height and
 * the path bounds, so the page height must be right before the first point is added.
 */
#include "GeneralPDFGraphicsLib.h"
#include "PDFGraphicsLibHTMLEngine.h"
#include "PDFLibInterface.h"
#include "pdfBitmapContainer.h"
#include "pdfTypes.h"
#include <cmath>

// --- base ---

TpdfPDFGraphicsLibBase::TpdfPDFGraphicsLibBase()
    : m_font(std::make_unique<TpdfPDFGraphicsLibFont>()), m_urlFont(std::make_unique<TpdfPDFGraphicsLibFont>()),
      m_fill(std::make_unique<TpdfPDFGraphicsFill>(TpdfGraphicsFillKind::gfkSolid, 0xFFFFFFFF)),
      m_stroke(std::make_unique<TpdfPDFGraphicsStroke>(TpdfGraphicsStrokeKind::gskSolid, 0xFFC0C0C0))
{
    // The hooks are virtual: they reach the implementation once it is built.
    m_font->OnChanged = [this](QObject *) { FontChanged(); };
    m_urlFont->SetColor(0xFF0000FF);
    m_urlFont->SetStyle(TFontStyles{TFontStyle::fsUnderline});
    m_fill->OnChanged = [this](QObject *) { FillChanged(); };
    m_stroke->OnChanged = [this](QObject *) { StrokeChanged(); };
}

TpdfPDFGraphicsLibBase::~TpdfPDFGraphicsLibBase()
{
    // The callbacks capture this. Clearing them first keeps a change made while the members are
    // destroyed from calling back into an object that is already partly gone.
    m_font->OnChanged = nullptr;
    m_fill->OnChanged = nullptr;
    m_stroke->OnChanged = nullptr;
}

void TpdfPDFGraphicsLibBase::SetAlignmentValue(TpdfGraphicsTextAlign Value)
{
    // The value is stored before the hook runs, so an override reads the new one through
    // Alignment().
    m_alignment = Value;
    AlignmentChanged();
}

void TpdfPDFGraphicsLibBase::SetLineBreakModeValue(TpdfPDFGraphicsLibLineBreakMode Value)
{
    m_lineBreakMode = Value;
    LineBreakModeChanged();
}

// --- implementation ---

TpdfGeneralPDFGraphicsLib::TpdfGeneralPDFGraphicsLib() = default;

// The writer is not owned: the pointer is only dropped, and the writer itself is left alone.
TpdfGeneralPDFGraphicsLib::~TpdfGeneralPDFGraphicsLib() { m_output = nullptr; }

// Runs the base hook, then passes the change to the writer. With no writer or no handler the
// change stays in the font object, and SetOutput does not send it later.
void TpdfGeneralPDFGraphicsLib::FontChanged()
{
    TpdfPDFGraphicsLibBase::FontChanged();
    if (m_output && m_output->OnFontChanged)
        m_output->OnFontChanged(m_output);
}

// Null is accepted and unbinds the document. An object without the needed interface throws before
// m_pdfLib is touched, so the earlier binding survives the error.
void TpdfGeneralPDFGraphicsLib::SetPDFLib(const IInterfacePtr &APDFLib)
{
    auto lib = pdfSupports<IpdfCustomPDFLib>(APDFLib);
    if (APDFLib && !lib)
        throw EIntfCastError(QStringLiteral("Interface not supported"));
    m_pdfLib = lib;
}

void TpdfGeneralPDFGraphicsLib::NotifyNewPage()
{
    if (m_onNotifyNewPage)
        m_onNotifyNewPage(this);
}

// The whole colour value is compared with 0, alpha included, so opaque black (0xFF000000) still
// takes part.
bool TpdfGeneralPDFGraphicsLib::StrokeTakesPart() const
{
    return Stroke()->Color() != 0 && Stroke()->Kind() != TpdfGraphicsStrokeKind::gskNone;
}

bool TpdfGeneralPDFGraphicsLib::FillTakesPart() const
{
    return Fill()->Color() != 0 && Fill()->Kind() != TpdfGraphicsFillKind::gfkNone;
}

// A gradient whose two colours are equal, or whose second colour is 0, counts as a plain fill, and
// BeginPath then writes Color alone.
bool TpdfGeneralPDFGraphicsLib::FillIsGradient() const
{
    return FillTakesPart() && Fill()->Kind() == TpdfGraphicsFillKind::gfkGradient && Fill()->ColorTo() != 0 &&
           Fill()->ColorTo() != Fill()->Color();
}

// Widens the bounds to take in one point, already in PDF space. An edge at -1 is unset and takes
// the value it is given. From a fresh rectangle, (10, 700) sets Left and Right to 10, Top and
// Bottom to 700; then (60, 650) moves Right to 60 and Top to 650, so Top is the smaller y.
void TpdfGeneralPDFGraphicsLib::ExtendPathRect(double x, double y)
{
    TPathBounds &r = m_pathRect;
    if (r.Left == -1 || r.Left > x)
        r.Left = x;
    if (r.Top == -1 || r.Top > y)
        r.Top = y;
    if (r.Right == -1 || r.Right < x)
        r.Right = x;
    if (r.Bottom == -1 || r.Bottom < y)
        r.Bottom = y;
}

// --- paths ---

void TpdfGeneralPDFGraphicsLib::BeginPath()
{
    if (!m_output)
        return;
    // Bounds of the previous path must go, or a gradient would be stretched over both shapes.
    m_pathRect = TPathBounds();
    // The n operator ends a pending path without painting it, so old segments do not join the new
    // path. It also puts into effect a clip that ClipPath marked just before.
    m_output->WriteString(QStringLiteral("n\r\n"));
    // Colours, width and line kind are written now because PDF does not allow such operators
    // between the first point of a path and its painting operator. Fill and stroke must therefore
    // be set before BeginPath.
    if (StrokeTakesPart())
        m_output->WriteStrokeColor(Stroke()->Color());
    if (FillTakesPart()) {
        if (FillIsGradient()) {
            QString pattern;
            // The writer fills in the pattern name, which the next line selects as the fill
            // colour. The area of the gradient is not known yet; DrawPath or FillPath reports it
            // once the path is complete.
            m_output->NotifyShading(Fill()->Color(), Fill()->ColorTo(), Fill()->Orientation(), pattern);
            m_output->WriteString(QStringLiteral("/Pattern cs\r\n") + pattern + QStringLiteral(" scn\r\n"));
        } else {
            m_output->WriteFillColor(Fill()->Color());
        }
    }
    // A width of 0 or less is not written, so the width already in force in the graphics state
    // stays.
    if (Stroke()->Width() > 0)
        m_output->WriteStrokeWidth(Stroke()->Width());
    m_output->WriteStrokeKind(Stroke()->Kind());
}

// W only marks the path as a clip; by the PDF rules it takes effect with the next painting
// operator or n.
void TpdfGeneralPDFGraphicsLib::ClipPath()
{
    if (m_output)
        m_output->WriteString(QStringLiteral("W\r\n"));
}

// Joins the end of the current subpath to its start with a straight line.
void TpdfGeneralPDFGraphicsLib::ClosePath()
{
    if (m_output)
        m_output->WriteString(QStringLiteral("h\r\n"));
}

// Needs a matching RestoreState. The pair covers what the PDF graphics state holds, such as
// colours, line width, matrix and clip, but not the settings or path bounds kept in this object.
void TpdfGeneralPDFGraphicsLib::SaveState()
{
    if (m_output)
        m_output->WriteString(QStringLiteral("q\r\n"));
}

void TpdfGeneralPDFGraphicsLib::RestoreState()
{
    if (m_output)
        m_output->WriteString(QStringLiteral("Q\r\n"));
}

// The six values are written as given, with no flip of y, so the caller supplies a matrix in PDF
// space. It multiplies the one in force and lasts until the enclosing RestoreState.
void TpdfGeneralPDFGraphicsLib::ConcatenateMatrix(double m11, double m12, double m21, double m22, double dx, double dy)
{
    if (m_output)
        m_output->WriteMatrix(m11, m12, m21, m22, dx, dy);
}

void TpdfGeneralPDFGraphicsLib::ConcatenateMatrix(const TMatrix &AMatrix)
{
    // The third row of the matrix holds the translation, which becomes dx and dy.
    ConcatenateMatrix(AMatrix.m11(), AMatrix.m12(), AMatrix.m21(), AMatrix.m22(), AMatrix.m31(), AMatrix.m32());
}

void TpdfGeneralPDFGraphicsLib::FillPath(const TPointF &ATopLeft, const TPointF &ABottomRight)
{
    if (!m_output)
        return;
    m_output->WriteString(QStringLiteral("f\r\n"));
    // Uses the caller's corners instead of the collected bounds. With a page height of 800,
    // corners (10, 20) and (110, 70) give 10, 730, 110, 780: the bottom corner supplies the
    // smaller y.
    if (FillIsGradient())
        m_output->NotifyShadingRect(pdfRect(ATopLeft.x(), Y(ABottomRight.y()), ABottomRight.x(), Y(ATopLeft.y())));
}

void TpdfGeneralPDFGraphicsLib::MoveTo(const TPointF &APoint)
{
    if (!m_output)
        return;
    m_output->MoveTo(TPointF(APoint.x(), Y(APoint.y())));
    // The bounds take the flipped y, the same space in which DrawPath reports them.
    ExtendPathRect(APoint.x(), Y(APoint.y()));
}

void TpdfGeneralPDFGraphicsLib::LineTo(const TPointF &APoint)
{
    if (!m_output)
        return;
    m_output->LineTo(TPointF(APoint.x(), Y(APoint.y())));
    ExtendPathRect(APoint.x(), Y(APoint.y()));
}

void TpdfGeneralPDFGraphicsLib::AddRectangle(const TRectF &ARect)
{
    if (!m_output)
        return;
    const double width = ARect.right() - ARect.left(), height = ARect.bottom() - ARect.top();
    // PDF places a rectangle by its lower-left corner. With a page height of 800, a top of 100 and
    // a height of 50, Y gives 700 and lower becomes 650.
    const double left = ARect.left(), lower = Y(ARect.top()) - height;
    m_output->WriteRectangle(pdfRect(left, lower, left + width, lower + height));
    // Two opposite corners are enough to cover the whole rectangle.
    ExtendPathRect(left, lower);
    ExtendPathRect(left + width, lower + height);
}

// Adds four Bezier quarter arcs, running from the middle of the left edge through the lowest
// point, the right edge and the highest point back to the start. The first arc begins at the
// current point, so the caller must have moved to the middle of the left edge, as DrawEllipse
// does.
void TpdfGeneralPDFGraphicsLib::AddEllipse(const TRectF &ARect)
{
    if (!m_output)
        return;
    const double x = ARect.left(), w = ARect.right() - ARect.left(), h = ARect.bottom() - ARect.top();
    const double y0 = Y(ARect.top()) - h, a = w / 2, b = h / 2, cx = x + a, cy = y0 + b, y1 = y0 + h;
    // About 0.5523, the usual factor for approximating a quarter circle with one cubic curve. For
    // a width of 100 the half-width a is 50, so the control points lie about 27.6 from the centre
    // line.
    const double k = (std::sqrt(2.0) - 1) * 4 / 3;
    ExtendPathRect(x, y0);
    ExtendPathRect(x + w, y1);
    m_output->CurveTo(float(x), float(cy - b * k), float(cx - a * k), float(y0), float(cx), float(y0));
    m_output->CurveTo(float(cx + a * k), float(y0), float(x + w), float(cy - b * k), float(x + w), float(cy));
    m_output->CurveTo(float(x + w), float(cy + b * k), float(cx + a * k), float(y1), float(cx), float(y1));
    m_output->CurveTo(float(cx - a * k), float(y1), float(x), float(cy + b * k), float(x), float(cy));
}

void TpdfGeneralPDFGraphicsLib::CurveTo(const TPointF &AControlPoint1, const TPointF &AControlPoint2, const TPointF &AEndPoint)
{
    if (m_output)
        m_output->CurveTo(float(AControlPoint1.x()), float(Y(AControlPoint1.y())), float(AControlPoint2.x()),
                          float(Y(AControlPoint2.y())), float(AEndPoint.x()), float(Y(AEndPoint.y())));
}

void TpdfGeneralPDFGraphicsLib::CurveTo2(const TPointF &AControlPoint2, const TPointF &AEndPoint)
{
    if (m_output)
        m_output->CurveTo2(float(AControlPoint2.x()), float(Y(AControlPoint2.y())), float(AEndPoint.x()),
                           float(Y(AEndPoint.y())));
}

// Builds an open run of lines: n points give n - 1 segments. Fewer than two points write nothing,
// not even a move. It neither begins nor paints the path; MoveTo and LineTo check for a writer
// themselves.
void TpdfGeneralPDFGraphicsLib::AddLines(const TpdfPDFGraphicsLibPointArray &APoints)
{
    if (APoints.size() < 2)
        return;
    MoveTo(APoints.front());
    for (std::size_t i = 1; i < APoints.size(); ++i)
        LineTo(APoints[i]);
}

// Ends the path with one painting operator. The Close modes write h first, which matters for the
// outline, since filling closes open subpaths by itself. An unknown mode writes no operator.
void TpdfGeneralPDFGraphicsLib::DrawPath(std::uint8_t AMode)
{
    if (!m_output)
        return;
    using M = TpdfPDFGraphicsLibDrawPathMode;
    switch (M(AMode)) {
    case M::dpmFill: m_output->WriteString(QStringLiteral("f\r\n")); break;
    case M::dpmFillClose: m_output->WriteString(QStringLiteral("h\r\nf\r\n")); break;
    case M::dpmStroke: m_output->WriteString(QStringLiteral("S\r\n")); break;
    case M::dpmStrokeClose: m_output->WriteString(QStringLiteral("h\r\nS\r\n")); break;
    case M::dpmFillStroke: m_output->WriteString(QStringLiteral("B\r\n")); break;
    case M::dpmFillStrokeClose: m_output->WriteString(QStringLiteral("h\r\nB\r\n")); break;
    default: break;
    }
    // Sent last because the bounds are complete only when no more points can follow; it supplies
    // the area for the pattern announced in BeginPath.
    if (FillIsGradient())
        m_output->NotifyShadingRect(pdfRect(m_pathRect.Left, m_pathRect.Top, m_pathRect.Right, m_pathRect.Bottom));
}

void TpdfGeneralPDFGraphicsLib::PaintShape()
{
    using M = TpdfPDFGraphicsLibDrawPathMode;
    // Asks the same questions as BeginPath, so an operator is chosen only for a part whose colour
    // was written there, as long as the settings do not change in between.
    const bool fill = FillTakesPart(), stroke = StrokeTakesPart();
    if (fill && stroke)
        DrawPath(std::uint8_t(M::dpmFillStroke));
    else if (fill)
        DrawPath(std::uint8_t(M::dpmFill));
    else if (stroke)
        DrawPath(std::uint8_t(M::dpmStroke));
}

void TpdfGeneralPDFGraphicsLib::DrawRectangle(const TRectF &ARect)
{
    if (!m_output)
        return;
    // The save and restore pair keeps the colours, width and line kind written by BeginPath from
    // reaching later drawing.
    SaveState();
    BeginPath();
    MoveTo(TPointF(ARect.left(), ARect.top()));
    LineTo(TPointF(ARect.right(), ARect.top()));
    LineTo(TPointF(ARect.right(), ARect.bottom()));
    LineTo(TPointF(ARect.left(), ARect.bottom()));
    ClosePath();
    PaintShape();
    RestoreState();
}

void TpdfGeneralPDFGraphicsLib::DrawEllipse(const TRectF &ARect)
{
    if (!m_output)
        return;
    SaveState();
    BeginPath();
    // Moves to the middle of the left edge, where the first arc of AddEllipse starts. For a top of
    // 100 and a bottom of 160 that is y = 130.
    MoveTo(TPointF(ARect.left(), ARect.top() + (ARect.bottom() - ARect.top()) / 2));
    AddEllipse(ARect);
    ClosePath();
    PaintShape();
    RestoreState();
}

// Strokes without a save and restore pair, so the colours, width and line kind from BeginPath stay
// in force afterwards.
void TpdfGeneralPDFGraphicsLib::DrawLine(const TPointF &AFromPoint, const TPointF &AToPoint)
{
    if (!m_output || Stroke()->Kind() == TpdfGraphicsStrokeKind::gskNone)
        return;
    BeginPath();
    MoveTo(AFromPoint);
    LineTo(AToPoint);
    ClosePath();
    DrawPath(std::uint8_t(TpdfPDFGraphicsLibDrawPathMode::dpmStroke));
}

// Draws the text with the link font, then reports a clickable area that fits the text instead of
// all of ARect. The drawing font is changed in place and put back from a copy at the end, so the
// Font() pointer stays the same throughout.
void TpdfGeneralPDFGraphicsLib::DrawURL(const QString &AText, const QString &AURL, const TRectF &ARect)
{
    if (!m_output)
        return;
    TpdfPDFGraphicsLibFont saved;
    saved.Assign(Font());
    Font()->Assign(URLFont());
    const TRectF t = DrawText(AText, ARect, false);
    const double width = t.right() - t.left(), height = t.bottom() - t.top();
    double left = ARect.left();
    // The area must follow the alignment of the text. For ARect from 100 to 300 and a text 50
    // wide, centred starts at 100 + (200 - 50) / 2 = 175, trailing at 250 and leading at 100.
    switch (Alignment()) {
    case TpdfGraphicsTextAlign::gtaCenter: left = ARect.left() + (ARect.right() - ARect.left() - width) / 2; break;
    case TpdfGraphicsTextAlign::gtaLeading: left = ARect.left(); break;
    case TpdfGraphicsTextAlign::gtaTrailing: left = ARect.right() - width; break;
    }
    // The area is given in PDF space and hangs down from the top of ARect: with a page height of
    // 800, a top of 100 and a height of 12 it runs from 688 to 700.
    m_output->NotifyURL(pdfRect(left, Y(ARect.top()) - height, left + width, Y(ARect.top())), AURL);
    Font()->Assign(&saved);
}

// --- images ---

namespace {
// A file that cannot be read or holds no picture raises an error naming it.
std::unique_ptr<TpdfBitmap> LoadPicture(const QString &AFileName)
{
    auto bitmap = std::make_unique<TpdfBitmap>();
    bitmap->LoadFromFile(AFileName);
    if (IsBitmapEmpty(bitmap.get()))
        throw EConvertError(QStringLiteral("\"%1\" is not a picture").arg(AFileName));
    return bitmap;
}
} // namespace

TSizeF TpdfGeneralPDFGraphicsLib::FitImageSize(double AWidth, double AHeight, double ARectWidth, double ARectHeight,
                                               bool AStretch, bool AAspectRatio)
{
    if (AAspectRatio) {
        // Guards the divisions below; a picture or rectangle without area gets size 0.
        if (AWidth <= 0 || AHeight <= 0 || ARectWidth <= 0 || ARectHeight <= 0)
            return TSizeF(0, 0);
        // Without AStretch a picture smaller than the rectangle both ways keeps its own size and
        // is not enlarged.
        if (ARectWidth > AWidth && ARectHeight > AHeight && !AStretch)
            return TSizeF(AWidth, AHeight);
        // A rectangle relatively wider than the picture limits by height, otherwise by width. In a
        // 100 x 100 rectangle, a 100 x 200 picture becomes 50 x 100 and a 200 x 100 picture
        // becomes 100 x 50.
        if (ARectWidth / ARectHeight > AWidth / AHeight)
            return TSizeF(ARectHeight * AWidth / AHeight, ARectHeight);
        return TSizeF(ARectWidth, ARectWidth * AHeight / AWidth);
    }
    if (AStretch)
        return TSizeF(ARectWidth, ARectHeight);
    // With neither flag the picture keeps its own size and may reach beyond the rectangle.
    return TSizeF(AWidth, AHeight);
}

// Draws at one unit per pixel with APoint as the top-left corner. The returned rectangle is in the
// caller's coordinates, with y running down, not in PDF space.
TRectF TpdfGeneralPDFGraphicsLib::DrawImage(TBitmap *ABitmap, TAlphaColor ABackgroundColor, const TPointF &APoint,
                                            ImageType AImageType, float AQuality)
{
    if (!m_output || !ABitmap)
        return {};
    const double w = ABitmap->Width(), h = ABitmap->Height();
    const TRectF result = pdfRect(APoint.x(), APoint.y(), APoint.x() + w, APoint.y() + h);
    QString name;
    // Must come before the drawing: it gives back the name that the Do operator refers to.
    m_output->NotifyBitmap(ABitmap, AImageType, AQuality, ABackgroundColor, name);
    SaveState();
    // PDF draws an image into a unit square, so the matrix supplies both its size and its
    // lower-left corner, which is h below the flipped top.
    m_output->WriteMatrix(TPointF(APoint.x(), Y(APoint.y()) - h), TSizeF(w, h));
    m_output->WriteString(name + QStringLiteral(" Do\r\n"));
    RestoreState();
    return result;
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImage(TBitmap *ABitmap, TAlphaColor ABackgroundColor, const TRectF &ARect,
                                            bool AStretch, bool AAspectRatio, ImageType AImageType, float AQuality,
                                            bool ACenter)
{
    if (!m_output || !ABitmap)
        return {};
    const double rw = ARect.right() - ARect.left(), rh = ARect.bottom() - ARect.top();
    const TSizeF size = FitImageSize(ABitmap->Width(), ABitmap->Height(), rw, rh, AStretch, AAspectRatio);
    const double w = size.width(), h = size.height();
    // Centring splits the spare room: a picture 100 wide in a rectangle 200 wide starts 50 in. If
    // the picture is larger than the rectangle, the offset is negative and it overhangs both sides
    // equally.
    const double x = ACenter ? ARect.left() + (rw - w) / 2 : ARect.left();
    const double y = ACenter ? ARect.top() + (rh - h) / 2 : ARect.top();
    QString name;
    m_output->NotifyBitmap(ABitmap, AImageType, AQuality, ABackgroundColor, name);
    SaveState();
    m_output->WriteMatrix(TPointF(x, Y(y) - h), TSizeF(w, h));
    m_output->WriteString(name + QStringLiteral(" Do\r\n"));
    RestoreState();
    return pdfRect(x, y, x + w, y + h);
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImage(TBitmap *ABitmap, const TPointF &APoint, ImageType AImageType, float AQuality)
{
    return DrawImage(ABitmap, 0xFFFFFFFF, APoint, AImageType, AQuality);
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImage(TBitmap *ABitmap, const TRectF &ARect, bool AStretch, bool AAspectRatio,
                                            ImageType AImageType, float AQuality, bool ACenter)
{
    return DrawImage(ABitmap, 0xFFFFFFFF, ARect, AStretch, AAspectRatio, AImageType, AQuality, ACenter);
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromFile(const QString &AFileName, TAlphaColor ABackgroundColor,
                                                    const TPointF &APoint, ImageType AImageType, float AQuality)
{
    // Checked before loading, so without a writer the file is not read and a bad file raises no
    // error.
    if (!m_output)
        return {};
    // The bitmap is freed on return, so the writer must have taken what it needs by the time
    // DrawImage ends.
    const std::unique_ptr<TpdfBitmap> bitmap = LoadPicture(AFileName);
    return DrawImage(bitmap.get(), ABackgroundColor, APoint, AImageType, AQuality);
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromFile(const QString &AFileName, TAlphaColor ABackgroundColor,
                                                    const TRectF &ARect, bool AStretch, bool AAspectRatio,
                                                    ImageType AImageType, float AQuality, bool ACenter)
{
    if (!m_output)
        return {};
    const std::unique_ptr<TpdfBitmap> bitmap = LoadPicture(AFileName);
    return DrawImage(bitmap.get(), ABackgroundColor, ARect, AStretch, AAspectRatio, AImageType, AQuality, ACenter);
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromFile(const QString &AFileName, const TPointF &APoint, ImageType AImageType,
                                                    float AQuality)
{
    return DrawImageFromFile(AFileName, 0xFFFFFFFF, APoint, AImageType, AQuality);
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromFile(const QString &AFileName, const TRectF &ARect, bool AStretch,
                                                    bool AAspectRatio, ImageType AImageType, float AQuality, bool ACenter)
{
    return DrawImageFromFile(AFileName, 0xFFFFFFFF, ARect, AStretch, AAspectRatio, AImageType, AQuality, ACenter);
}

namespace {
// An unknown name, an empty bitmap or no container all give null, which the callers turn into an
// empty rectangle, not an error as for files. The caller must not delete the result.
TBitmap *ContainerBitmap(TpdfBitmapContainer *AContainer, const QString &AName)
{
    if (!AContainer)
        return nullptr;
    TBitmap *bitmap = AContainer->FindBitmap(AName);
    return bitmap && !IsBitmapEmpty(bitmap) ? bitmap : nullptr;
}
} // namespace

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromContainer(const QString &AName, TAlphaColor ABackgroundColor,
                                                         const TPointF &APoint, ImageType AImageType, float AQuality)
{
    TBitmap *bitmap = ContainerBitmap(BitmapContainer(), AName);
    return bitmap ? DrawImage(bitmap, ABackgroundColor, APoint, AImageType, AQuality) : TRectF();
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromContainer(const QString &AName, TAlphaColor ABackgroundColor,
                                                         const TRectF &ARect, bool AStretch, bool AAspectRatio,
                                                         ImageType AImageType, float AQuality, bool ACenter)
{
    TBitmap *bitmap = ContainerBitmap(BitmapContainer(), AName);
    return bitmap ? DrawImage(bitmap, ABackgroundColor, ARect, AStretch, AAspectRatio, AImageType, AQuality, ACenter)
                  : TRectF();
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromContainer(const QString &AName, const TPointF &APoint,
                                                         ImageType AImageType, float AQuality)
{
    return DrawImageFromContainer(AName, 0xFFFFFFFF, APoint, AImageType, AQuality);
}

TRectF TpdfGeneralPDFGraphicsLib::DrawImageFromContainer(const QString &AName, const TRectF &ARect, bool AStretch,
                                                         bool AAspectRatio, ImageType AImageType, float AQuality,
                                                         bool ACenter)
{
    return DrawImageFromContainer(AName, 0xFFFFFFFF, ARect, AStretch, AAspectRatio, AImageType, AQuality, ACenter);
}

// --- markup text and rich text ---

TRectF TpdfGeneralPDFGraphicsLib::DrawHTMLText(const QString &AText, const TPointF &APoint, float AScale,
                                               bool AMeasureOnly)
{
    // The local pointer keeps the document alive for the length of the call, since this object
    // holds only a weak one. It is null when no document is bound or it is already gone.
    const IpdfCustomPDFLibPtr lib = PDFLib();
    m_textRect = TpdfPDFGraphicsLibHTMLEngine::DrawHTMLText(lib.get(), AText, APoint, BitmapContainer(), AScale,
                                                            AMeasureOnly);
    return m_textRect;
}

TRectF TpdfGeneralPDFGraphicsLib::DrawHTMLText(const QString &AText, const TRectF &ARect, bool APaging, float AScale,
                                               bool AMeasureOnly)
{
    const IpdfCustomPDFLibPtr lib = PDFLib();
    m_textRect = TpdfPDFGraphicsLibHTMLEngine::DrawHTMLText(lib.get(), AText, ARect, BitmapContainer(), APaging, AScale,
                                                            AMeasureOnly);
    return m_textRect;
}

TRectF TpdfGeneralPDFGraphicsLib::CalculateHTMLText(const QString &AText, float AScale)
{
    return DrawHTMLText(AText, TPointF(0, 0), AScale, true);
}

TRectF TpdfGeneralPDFGraphicsLib::CalculateHTMLText(const QString &AText, const TRectF &ARect, float AScale)
{
    // Paging is off, so the text is measured against this one rectangle.
    return DrawHTMLText(AText, ARect, false, AScale, true);
}

// Without a rich-text object nothing is drawn and the result is 0.
int TpdfGeneralPDFGraphicsLib::DrawRichText(const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly)
{
    return m_richTextLib ? m_richTextLib->Draw(ARect, AColumns, AInset, AMeasureOnly) : 0;
}

int TpdfGeneralPDFGraphicsLib::DrawRichText(const TpdfPDFGraphicsLibRectArray &ARects, float AInset, bool AMeasureOnly)
{
    return m_richTextLib ? m_richTextLib->Draw(ARects, AInset, AMeasureOnly) : 0;
}

TRectF TpdfGeneralPDFGraphicsLib::DrawRichText(const TRectF &ARect, bool AMeasureOnly)
{
    return m_richTextLib ? m_richTextLib->Draw(ARect, AMeasureOnly) : TRectF();
}

// --- factory and facade ---

IInterfacePtr TpdfGeneralPDFGraphicsLibService::CreateGraphicsLibInstance()
{
    return std::make_shared<TpdfGeneralPDFGraphicsLib>();
}

// Asks the registry for the service, has it make one object and queries that object for three
// interfaces. A missing registry or service leaves all three null and raises no error, so users of
// the facade must check them.
TpdfCustomPDFGraphicsLib::TpdfCustomPDFGraphicsLib(bool)
{
    if (TpdfPDFLibPlatformServices *registry = TpdfPDFLibPlatformServices::Current()) {
        if (auto service = pdfSupports<IpdfPDFGraphicsLibGeneralService>(
                registry->GetPlatformService(QLatin1String(IpdfPDFGraphicsLibGeneralService::GUID)))) {
            const IInterfacePtr object = service->CreatePDFGraphicsLib();
            m_graphicsLib = pdfSupports<IpdfCustomPDFGraphicsLib>(object);
            m_graphicsExLib = pdfSupports<IpdfCustomPDFGraphicsExLib>(object);
            m_initializationLib = pdfSupports<IpdfCustomPDFInitializationLib>(object);
        }
    }
    // Made in either case, but bound to the drawing object only when there is one; this binding is
    // what makes DrawRichText work.
    m_richTextLib = std::make_unique<TpdfPDFRichTextLib>();
    if (m_graphicsExLib)
        m_graphicsExLib->SetPDFRichTextLib(m_richTextLib->GetPDFRichTextLib());
}

TpdfCustomPDFGraphicsLib::~TpdfCustomPDFGraphicsLib() = default;
