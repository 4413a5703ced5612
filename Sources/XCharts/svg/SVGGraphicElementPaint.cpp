// The paints of a graphic element: declarations into its brush and pen, the resolved fill and
// stroke (inherited members taken from the parent's resolved ones), the canvas prepared from
// them, and the own values written back.
#include "CXPathData.h"
#include "Canvas.h"
#include "NumberFormat.h"
#include "SVGColors.h"
#include "SVGDocument.h"
#include "SVGDrawFrames.h"
#include "SVGGraphicElement.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPaintServer.h"
#include "SVGPropertyParsers.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

using enum TSVGStyleProperty;

namespace {

// The properties a pen holds.
constexpr TSVGStyleProperty StrokeProperties[] = {ipStroke,          ipStrokeOpacity,    ipStrokeWidth,
                                                  ipStrokeLinecap,   ipStrokeLineJoin,   ipStrokeMiterLimit,
                                                  ipStrokeDasharray, ipStrokeDashOffset};

// A paint text into a brush or pen: "none", a colour, or a paint-server reference with its
// fallback colour (painted while the reference resolves to nothing).
template <class T, class TCurrent>
void ApplyPaint(const QString &Text, T *Paint, const TCurrent &CurrentColorOf)
{
    const QString t = Text.trimmed();
    if (t.isEmpty() || t == u"inherit")
        return;
    // The current colour is found up the tree: asked only of a paint that names it.
    const TAlphaColor CurrentColor = t.contains(u"currentColor") ? CurrentColorOf() : TAlphaColor(0);
    if (t == u"none") {
        Paint->SetKind(TBrushKind::None);
        Paint->SetURI(QString());
        Paint->SetCurrentColor(false);
        return;
    }
    bool none = false, inherited = false;
    QString uri, fallback;
    // A hex colour (most paints) names no paint server.
    const bool hex = t.startsWith(u'#') && IsHexColor(t);
    if (!hex && (SplitFuncIRI(t, uri, fallback) || (uri = ExtractPaintURIRef(t), !uri.isEmpty()))) {
        // Without a fallback an unresolved server paints nothing.
        if (fallback.isEmpty() || fallback == u"none") {
            Paint->SetKind(TBrushKind::None);
        } else {
            Paint->SetColor(ParseColor(fallback, Paint->Color(), none, inherited, CurrentColor));
            Paint->SetKind(TBrushKind::Solid);
        }
        Paint->SetURI(uri);
        Paint->SetCurrentColor(fallback.trimmed() == u"currentColor");
        return;
    }
    const TAlphaColor before = Paint->Color();
    const TAlphaColor color = ParseColor(t, before, none, inherited, CurrentColor);
    // A plain colour or "none" after an earlier set's paint server paints without the server.
    if (none) {
        Paint->SetKind(TBrushKind::None);
        Paint->SetURI(QString());
        Paint->SetCurrentColor(false);
        return;
    }
    // A text that makes no colour keeps the paint as it was.
    if (color == before && !IsHexColor(t) && t != u"currentColor" && !t.startsWith(u"rgb", Qt::CaseInsensitive)) {
        bool n2 = false, i2 = false;
        if (ParseColor(t, ~before, n2, i2, CurrentColor) == ~before)
            return;
    }
    Paint->SetKind(TBrushKind::Solid);
    Paint->SetURI(QString());
    Paint->SetColor(color);
    Paint->SetCurrentColor(t == u"currentColor");
}

float ApplyOpacity(const QString &Text, float Current)
{
    bool inherited = false;
    return ParseOpacity(Text, Current, inherited);
}

QString PaintText(TBrushKind Kind, TAlphaColor Color, const QString &URI, bool CurrentColor)
{
    QString colour = Kind == TBrushKind::None ? u"none"_qs : CurrentColor ? u"currentColor"_qs : FormatColor(Color);
    return URI.isEmpty() ? colour : u"url(#"_qs + URI + u") "_qs + colour;
}

} // namespace

void TSVGGraphicElement::ApplyPaintStyle(const TSVGStyle *aStyle, const TSVGUnitFactors &Factors)
{
    // A set that names no paint makes no fill or stroke: most elements of a drawing take theirs
    // from their parents.
    const bool fill = aStyle->HasStyleProp(ipFill) || aStyle->HasStyleProp(ipFillOpacity);
    bool stroke = false;
    for (TSVGStyleProperty p : StrokeProperties)
        stroke = stroke || aStyle->HasStyleProp(p);
    if (!fill && !stroke)
        return;
    const auto current = [this] { return Color(); };
    const auto text = [&](TSVGStyleProperty P) { return aStyle->HasStyleProp(P) ? aStyle->GetStyleProp(P) : QString(); };
    if (fill) {
        TSVGBrush *brush = OwnBrush();
        const QSignalBlocker block(brush);
        ApplyPaint(text(ipFill), brush, current);
        brush->SetOpacity(ApplyOpacity(text(ipFillOpacity), brush->Opacity()));
    }
    if (!stroke)
        return;
    TSVGPen *pen = OwnPen();
    const QSignalBlocker block(pen);
    ApplyPaint(text(ipStroke), pen, current);
    pen->SetOpacity(ApplyOpacity(text(ipStrokeOpacity), pen->Opacity()));
    bool inherited = false;
    if (const QString w = text(ipStrokeWidth).trimmed(); !w.isEmpty() && w != u"inherit") {
        TSVGUnit unit = TSVGUnit::suNone;
        const float width = ParseStrokeWidth(w, float(pen->Thickness()), inherited, unit, Factors, 0, 1);
        pen->SetThickness(std::max(width, 0.0f));
        pen->SetThicknessIsPercent(unit == TSVGUnit::suPercent);
        pen->SetThicknessPreferredUnit(unit);
    }
    pen->SetCap(ParseLineCap(text(ipStrokeLinecap), pen->Cap(), inherited));
    pen->SetJoin(ParseLineJoin(text(ipStrokeLineJoin), pen->Join(), inherited));
    const float limit = ParseMiterLimit(text(ipStrokeMiterLimit), float(pen->MiterLimit()), inherited);
    // A miter limit below 1 is an error that leaves the value as it was.
    if (limit >= 1)
        pen->SetMiterLimit(limit);
    const QString dash = text(ipStrokeDasharray), offset = text(ipStrokeDashOffset);
    if (!dash.trimmed().isEmpty() || !offset.trimmed().isEmpty()) {
        TSVGStyleProperties flags = FInherits;
        ParseStrokeDash(dash, offset, pen, flags, Factors);
    }
}

const TSVGBrush *TSVGGraphicElement::ResolvedBrush()
{
    TSVGGraphicElement *parent = GetGraphicParent();
    const bool fill = FInherits.Contains(ipFill), opacity = FInherits.Contains(ipFillOpacity);
    // A parent being drawn resolved its fill when it prepared the canvas.
    const auto fromParent = [parent] {
        const TSVGDrawFrame *f = SVGDrawFrameOf(parent);
        return f && f->Brush ? f->Brush : parent->ResolvedBrush();
    };
    if (!FBrush) {
        if (!parent)
            return &SVGDefaultBrush();
        // The parent's whole, unless it paints the current colour and this element's differs.
        if (fill && opacity)
            if (const TSVGBrush *p = fromParent(); !p->IsCurrentColor() || p->Color() == Color())
                return p;
        OwnBrush();
    }
    if (parent && (fill || opacity)) {
        // Resolving writes into the own brush: not a change anyone needs to hear of.
        const QSignalBlocker block(FBrush.get());
        const TSVGBrush *p = fromParent();
        if (fill) {
            FBrush->SetColor(p->Color());
            FBrush->SetKind(p->Kind());
            FBrush->SetURI(p->URI());
            // "currentColor" is handed down as the word: each element paints its own colour.
            FBrush->SetCurrentColor(p->IsCurrentColor());
        }
        if (opacity)
            FBrush->SetOpacity(p->Opacity());
    }
    if (FBrush->IsCurrentColor()) {
        const QSignalBlocker block(FBrush.get());
        FBrush->SetColor(Color());
    }
    return FBrush.get();
}

const TSVGBrush *TSVGGraphicElement::GetBrush(const TMatrix &aMatrix, const TRectF &BoundingRect, const TRectF &ViewportRect)
{
    Q_UNUSED(aMatrix);
    Q_UNUSED(BoundingRect);
    Q_UNUSED(ViewportRect);
    return ResolvedBrush();
}

TSVGBrush *TSVGGraphicElement::GetBrush()
{
    OwnBrush();
    if (!HasState(TSVGElementStateItem::esReading))
        ResolvedBrush();
    return FBrush.get();
}

const TSVGPen *TSVGGraphicElement::ResolvedPen()
{
    TSVGGraphicElement *parent = GetGraphicParent();
    const auto fromParent = [parent] {
        const TSVGDrawFrame *f = SVGDrawFrameOf(parent);
        return f && f->Pen ? f->Pen : parent->ResolvedPen();
    };
    if (!FPen) {
        if (!parent)
            return &SVGDefaultPen();
        bool all = true;
        for (TSVGStyleProperty p : StrokeProperties)
            all = all && FInherits.Contains(p);
        if (all)
            if (const TSVGPen *p = fromParent(); !p->IsCurrentColor() || p->Color() == Color())
                return p;
        OwnPen();
    }
    const QSignalBlocker block(FPen.get());
    if (!parent) {
        if (FPen->IsCurrentColor())
            FPen->SetColor(Color());
        return FPen.get();
    }
    const TSVGPen *p = nullptr;
    const auto from = [&] {
        if (!p)
            p = fromParent();
        return p;
    };
    if (FInherits.Contains(ipStroke)) {
        FPen->SetColor(from()->Color());
        FPen->SetKind(from()->Kind());
        FPen->SetURI(from()->URI());
        FPen->SetCurrentColor(from()->IsCurrentColor());
    }
    if (FPen->IsCurrentColor())
        FPen->SetColor(Color());
    if (FInherits.Contains(ipStrokeWidth)) {
        FPen->SetThicknessIsPercent(from()->ThicknessIsPercent());
        FPen->SetThicknessPreferredUnit(from()->ThicknessPreferredUnit());
        FPen->SetThickness(from()->Thickness());
    }
    if (FInherits.Contains(ipStrokeOpacity))
        FPen->SetOpacity(from()->Opacity());
    if (FInherits.Contains(ipStrokeLinecap))
        FPen->SetCap(from()->Cap());
    if (FInherits.Contains(ipStrokeMiterLimit))
        FPen->SetMiterLimit(from()->MiterLimit());
    if (FInherits.Contains(ipStrokeLineJoin))
        FPen->SetJoin(from()->Join());
    if (FInherits.Contains(ipStrokeDashOffset))
        FPen->AssignDashOffset(from());
    if (FInherits.Contains(ipStrokeDasharray)) {
        if (from()->Dash() != TStrokeDash::Solid)
            FPen->SetCustomDash(from()->CustomDash(), from()->SVGDashOffset()->Value());
        else
            FPen->SetDash(TStrokeDash::Solid);
    }
    return FPen.get();
}

const TSVGPen *TSVGGraphicElement::GetPen(const TMatrix &aMatrix, const TRectF &aRect)
{
    Q_UNUSED(aMatrix);
    Q_UNUSED(aRect);
    return ResolvedPen();
}

TSVGPen *TSVGGraphicElement::GetPen()
{
    OwnPen();
    if (!HasState(TSVGElementStateItem::esReading))
        ResolvedPen();
    return FPen.get();
}

namespace {

// The font properties an element can take from its parent.
constexpr TSVGStyleProperty FontProperties[] = {ipFontFamily, ipFontSize,    ipFontWeight,
                                                ipFontStyle,  ipFontVariant, ipTextDecoration};

// Whether a font of the defaults that takes every font property from Parent resolves to
// Parent's values, as GetFont would resolve it: then a child without a font reads Parent's.
bool ResolvesToParent(const TSVGFont &Parent)
{
    const QString listed = Parent.ListedFamily();
    if ((listed.isEmpty() ? TFont::DefaultFamily() : listed) != Parent.Family())
        return false;
    // Bold follows the weight (a default font stays as it is for normal and none); italic and
    // the decorations are copied.
    TFontStyles style;
    if (TSVGFont::IsBoldWeight(Parent.Weight()))
        style.Include(TFontStyle::fsBold);
    for (TFontStyle s : {TFontStyle::fsItalic, TFontStyle::fsUnderline, TFontStyle::fsStrikeOut})
        if (Parent.Style().Contains(s))
            style.Include(s);
    return style == Parent.Style();
}

} // namespace

const TSVGFont &TSVGGraphicElement::ResolvedFont()
{
    if (FFont)
        return *GetFont();
    if (HasState(TSVGElementStateItem::esReading))
        return SVGDefaultFont();
    if (!FFontChanged && FInheritedFont)
        return *FInheritedFont;
    TSVGGraphicElement *parent = GetGraphicParent();
    if (!parent)
        return SVGDefaultFont();
    for (TSVGStyleProperty p : FontProperties)
        if (!FInherits.Contains(p))
            return *GetFont();
    const TSVGFont &font = parent->ResolvedFont();
    if (!ResolvesToParent(font))
        return *GetFont();
    FInheritedFont = &font;
    FFontChanged = false;
    return font;
}

TSVGFont *TSVGGraphicElement::GetFont()
{
    OwnFont();
    if (FFontChanged && !HasState(TSVGElementStateItem::esReading))
        if (TSVGGraphicElement *parent = GetGraphicParent()) {
            const TSVGFont *p = &parent->ResolvedFont();
            const QSignalBlocker block(FFont.get());
            // Two fonts that name no family hold the same list already.
            if (FInherits.Contains(ipFontFamily) && (FFont->HasFamilies() || p->HasFamilies()))
                FFont->Families()->SetText(p->Families()->Text());
            if (FInherits.Contains(ipFontSize))
                FFont->SetSize(p->Size());
            else if (FFont->RelativeSize() > 0)
                FFont->SetSize(FFont->RelativeSize() * p->Size());
            if (FInherits.Contains(ipFontWeight))
                FFont->SetWeight(p->Weight());
            // bolder and lighter step from the parent's weight; an inherited weight is the
            // parent's as computed there.
            const TSVGFontWeight weight = FFont->Weight();
            FFont->SetComputedWeight(FInherits.Contains(ipFontWeight) ? p->ComputedWeight()
                                     : weight == TSVGFontWeight::fwBolder || weight == TSVGFontWeight::fwLighter
                                         ? TSVGFont::RelativeWeight(weight, p->ComputedWeight())
                                         : 0);
            if (FInherits.Contains(ipFontStyle)) {
                TFontStyles styles = FFont->Style();
                if (p->Style().Contains(TFontStyle::fsItalic))
                    styles.Include(TFontStyle::fsItalic);
                else
                    styles.Exclude(TFontStyle::fsItalic);
                FFont->SetStyle(styles);
            }
            if (FInherits.Contains(ipFontVariant))
                FFont->SetFontVariant(p->FontVariant());
            if (FInherits.Contains(ipTextDecoration)) {
                TFontStyles styles = FFont->Style();
                for (TFontStyle s : {TFontStyle::fsUnderline, TFontStyle::fsStrikeOut}) {
                    if (p->Style().Contains(s))
                        styles.Include(s);
                    else
                        styles.Exclude(s);
                }
                FFont->SetStyle(styles);
                FFont->SetExtendStyles(p->ExtendStyles());
            }
            FFontChanged = false;
        }
    return FFont.get();
}

// ---- the canvas ----

void TSVGGraphicElement::PrepareFill(TCanvas *Canvas, const TMatrix &aMatrix, const TRectF &Bounds,
                                     const TRectF &Viewport)
{
    const TSVGBrush *brush = GetBrush(aMatrix, Bounds, Viewport);
    TBrush *fill = Canvas->Fill();
    fill->Assign(brush);
    // The opacity is applied when painting, apart from the colour.
    fill->SetColor(brush->Color() | 0xFF000000);
    if (!brush->URI().isEmpty())
        ApplySVGPaintServer(this, fill, brush->URI(), aMatrix, Bounds, Viewport);
    Canvas->Font()->Assign(&ResolvedFont());
}

double TSVGGraphicElement::StrokeWidthUnder(const TSVGPen *Pen, const TMatrix &aMatrix, bool Scale, double *Factor,
                                            double *Diagonal) const
{
    // Percentages of a stroke count against the nearest view box's normalised diagonal.
    double diagonal = 0;
    if (const TSVGCustomViewBox *box = GetNearestViewBox()) {
        const TRectF v = box->ViewBoxRect();
        diagonal = std::sqrt(v.width() * v.width() + v.height() * v.height()) / std::sqrt(2.0);
    }
    double t = Pen->Thickness();
    if (Pen->ThicknessIsPercent() && diagonal > 0)
        t *= diagonal;
    double c = 1;
    if (Scale && t != 0) {
        const QPointF o = aMatrix.map(QPointF(0, 0));
        const QPointF v = aMatrix.map(QPointF(0, t)) - o;
        c = std::hypot(v.x(), v.y()) / t;
    }
    if (Factor)
        *Factor = c;
    if (Diagonal)
        *Diagonal = diagonal;
    return std::max(t * c, 0.1);
}

void TSVGGraphicElement::PrepareStroke(TCanvas *Canvas, const TMatrix &aMatrix, bool Scale)
{
    const TSVGPen *pen = ResolvedPen();
    TStrokeBrush *stroke = Canvas->Stroke();
    stroke->Assign(pen);
    stroke->SetColor(pen->Color() | 0xFF000000);
    if (!pen->URI().isEmpty()) {
        const TRectF bounds = GetBoundsRect();
        ApplySVGPaintServer(this, stroke, pen->URI(), aMatrix, bounds, GetNearestViewport(bounds));
    }
    double c = 1, diagonal = 0;
    const double w = StrokeWidthUnder(pen, aMatrix, Scale, &c, &diagonal);
    stroke->SetThickness(w);
    if (stroke->Kind() == TBrushKind::None || stroke->Dash() != TStrokeDash::Custom)
        return;
    // Dash entries are pixels of the element; the canvas counts them in thicknesses. Zero-length
    // entries stay: with round or square caps they are dots.
    const double k = (Scale ? c : 1) / w;
    QVector<qreal> dashes = pen->CustomDash();
    const std::vector<bool> &percents = pen->DashArrayIsPercent();
    double pattern = 0;
    for (qsizetype i = 0; i < dashes.size(); ++i) {
        const bool percent = !percents.empty() && percents[std::size_t(i) % percents.size()];
        if (percent && diagonal > 0)
            dashes[i] *= diagonal;
        dashes[i] *= k;
        if (!(dashes[i] >= 0) || !std::isfinite(dashes[i])) {
            stroke->SetDash(TStrokeDash::Solid);
            return;
        }
        pattern += dashes[i];
    }
    if (!(pattern > 0)) {
        stroke->SetDash(TStrokeDash::Solid);
        return;
    }
    double offset = pen->SVGDashOffset()->Value();
    if (pen->SVGDashOffset()->IsPercent() && diagonal > 0)
        offset *= diagonal;
    // The painter takes offsets into the pattern; a negative one starts that far before it.
    offset = std::fmod(offset * k, pattern);
    if (offset < 0)
        offset += pattern;
    stroke->SetCustomDash(dashes, offset);
}

// ---- writing ----

void TSVGGraphicElement::SavePaintAttributes(TXMLNode *Node)
{
    const QString format = GetFormatStr();
    const auto number = [&](double V) { return FormatFloat(format, V, USFormatSettings()); };
    const TSVGBrush &brush = OwnBrushValues();
    const TSVGPen &pen = OwnPenValues();
    WriteProperty(Node, ipFill, PaintText(brush.Kind(), brush.Color(), brush.URI(), brush.IsCurrentColor()));
    WriteProperty(Node, ipFillOpacity, number(brush.Opacity()));
    WriteProperty(Node, ipStroke, PaintText(pen.Kind(), pen.Color(), pen.URI(), pen.IsCurrentColor()));
    WriteProperty(Node, ipStrokeOpacity, number(pen.Opacity()));
    WriteProperty(Node, ipStrokeWidth, pen.ThicknessIsPercent() ? number(pen.Thickness() * 100) + u'%' : number(pen.Thickness()));
    WriteProperty(Node, ipStrokeLinecap, FormatLineCap(pen.Cap()));
    WriteProperty(Node, ipStrokeLineJoin, FormatLineJoin(pen.Join()));
    WriteProperty(Node, ipStrokeMiterLimit, number(pen.MiterLimit()));
    WriteProperty(Node, ipStrokeDasharray, pen.CustomDashArray());
    // In its own unit: a percentage or an em offset means something else once turned into pixels.
    WriteProperty(Node, ipStrokeDashOffset, pen.SVGDashOffset()->ToString(format, 0, 100));
}
