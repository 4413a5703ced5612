/*
 * Paints small marks on a canvas and offers helpers for outlines, text width, font names and image
 * list pictures. The public paint functions share one pattern: return on a null canvas, save its
 * state, change its own fill and stroke, draw, restore. PaintIOMarkers takes its brushes and
 * triangles from SharedDrawing and leaves each triangle to PaintMarker.
 */
#include "DrawingHelpers.h"
#include "Bitmap.h"
#include "Canvas.h"
#include "ImageList.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include <QFontDatabase>
#include <QFontMetricsF>

void PaintRunLight(TAlphaColor Color, TCanvas *Canvas)
{
    if (!Canvas)
        return;
    // The canvas's own brush is changed below, so a return added before RestoreState would leak
    // the colour into whatever is painted next.
    const auto saved = Canvas->SaveState();
    Canvas->Fill()->SetKind(TBrushKind::Solid);
    Canvas->Fill()->SetColor(Color);
    Canvas->FillRect(TRectF(TPointF(1, 1), TPointF(6, 6)), 1);
    Canvas->RestoreState(*saved);
}

void PaintStateDot(bool Missing, TCanvas *Canvas)
{
    if (!Canvas)
        return;
    const auto saved = Canvas->SaveState();
    TBrush *fill = Canvas->Fill();
    fill->SetRadialGradient(0xFFFFFFFF, Missing ? 0xFF8B0000 : 0xFF228B22, 1, 1, 0.3, 0.3);
    TStrokeBrush *stroke = Canvas->Stroke();
    stroke->SetKind(TBrushKind::Solid);
    stroke->SetColor(0x80000000);
    stroke->SetThickness(1);
    const TRectF dot(TPointF(12, 0), TPointF(17, 5));
    Canvas->FillEllipse(dot, 1);
    Canvas->DrawEllipse(dot, 1);
    Canvas->RestoreState(*saved);
}

namespace {

// Does not save the canvas and sets only the stroke's colour: the caller must have saved the state
// and set the stroke's kind, thickness, dash and join. A null brush or an empty triangle skips
// just this marker.
void PaintMarker(TCanvas *Canvas, const TBrush *Brush, const QPolygonF &Triangle)
{
    if (!Brush || Triangle.isEmpty())
        return;
    Canvas->Fill()->Assign(Brush);
    Canvas->Stroke()->SetColor(0x80000000);
    Canvas->FillPolygon(Triangle, 1);
    Canvas->DrawPolygon(Triangle, 1);
}

} // namespace

void PaintDesignBorder(const TRectF &R, TCanvas *Canvas)
{
    if (!Canvas)
        return;
    const auto saved = Canvas->SaveState();
    TStrokeBrush *stroke = Canvas->Stroke();
    stroke->SetKind(TBrushKind::Solid);
    stroke->SetColor(0xA0909090);
    stroke->SetThickness(1);
    stroke->SetDash(TStrokeDash::Dash);
    // Half a unit inwards keeps the one-unit line inside R: for (0, 0)-(10, 10) it runs along 0.5
    // and 9.5 and covers 0 to 1 and 9 to 10.
    Canvas->DrawRect(R.adjusted(0.5, 0.5, -0.5, -0.5), 1);
    Canvas->RestoreState(*saved);
}

void PaintIOMarkers(TXPointIO PointIO, TCanvas *Canvas)
{
    const TSharedDrawing *shared = SharedDrawing();
    if (!Canvas || !shared || PointIO == TXPointIO::PoN)
        return;
    const auto saved = Canvas->SaveState();
    TStrokeBrush *stroke = Canvas->Stroke();
    stroke->SetKind(TBrushKind::Solid);
    stroke->SetThickness(0.7);
    stroke->SetDash(TStrokeDash::Solid);
    stroke->SetJoin(TStrokeJoin::Round);
    // Two separate tests rather than an else, because PoIO must pass both.
    if (PointIO == TXPointIO::PoI || PointIO == TXPointIO::PoIO)
        PaintMarker(Canvas, shared->InputMarkerBrush, shared->InputMarkerTriangle);
    if (PointIO == TXPointIO::PoO || PointIO == TXPointIO::PoIO)
        PaintMarker(Canvas, shared->OutputMarkerBrush, shared->OutputMarkerTriangle);
    Canvas->RestoreState(*saved);
}

void FitPathToSize(TPathData *PathData, double Width, double Height)
{
    if (!PathData)
        return;
    const TRectF bounds = PathData->GetBounds();
    // A straight horizontal line has height 0, and no factor stretches that to Height.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    PathData->FitToSize(Width, Height);
}

// A null Font is measured as a default TFont.
double MeasureTextWidth(const QString &Text, const TFont *Font)
{
    // The same metrics a canvas measures with, without making one.
    return QFontMetricsF(Font ? Font->ToQFont() : TFont().ToQFont()).horizontalAdvance(Text);
}

void FillFontFamilies(TStrings *List)
{
    if (!List)
        return;
    List->Add(QStringLiteral("(default)"));
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families)
        List->Add(family);
}

void LoadImageListBitmap(const QString &Name, const TCustomImageList *ImageList, TBitmap *Bitmap)
{
    if (!ImageList || !Bitmap)
        return;
    int index = -1;
    // The index test in the loop condition ends the search at the first match, so the earlier of
    // two equal names wins.
    for (int i = 0; i < ImageList->Count() && index < 0; ++i)
        if (ImageList->DestinationName(i).compare(Name, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0 || !ImageList->BitmapExists(index))
        return;
    TSizeF wanted(Bitmap->Width(), Bitmap->Height());
    if (Bitmap->IsEmpty()) {
        wanted = TSizeF();
        // Compares by area: of 16 x 16 (256) and 32 x 32 (1024) the second is wanted.
        for (const QSize &size : ImageList->SourceSizes(ImageList->SourceIndexOf(Name)))
            if (size.width() * size.height() > wanted.width() * wanted.height())
                wanted = TSizeF(size);
    }
    const QImage picture = ImageList->Bitmap(ImageList->BestSize(index, wanted), index);
    if (!picture.isNull())
        Bitmap->SetImage(picture);
}
