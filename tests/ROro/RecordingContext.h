#pragma once
// A graphics context that draws like the general one and records the calls the tests count.
#include "pdfGraphics.h"
#include <QStringList>

class RecordingContext : public TpdfGraphicsContextGeneral
{
public:
    using TpdfGraphicsContextGeneral::TpdfGraphicsContextGeneral;
    QStringList Calls;
    QList<QPair<TPointF, TPointF>> Lines;

    int Count(const QString &Name) const { return int(Calls.count(Name)); }

    void SetFill(const TpdfGraphicsFill *F) override { Calls << "SetFill"; TpdfGraphicsContextGeneral::SetFill(F); }
    void SetFillColor(TAlphaColor C) override { Calls << "SetFillColor"; TpdfGraphicsContextGeneral::SetFillColor(C); }
    void SetStroke(const TpdfGraphicsStroke *S) override { Calls << "SetStroke"; TpdfGraphicsContextGeneral::SetStroke(S); }
    void SetFont(const TpdfGraphicsFont *F) override { Calls << "SetFont"; TpdfGraphicsContextGeneral::SetFont(F); }
    void DrawLine(const TpdfGraphicsStroke *S, const TPointF &A, const TPointF &B, TpdfGraphicsModifyPointMode MA,
                  TpdfGraphicsModifyPointMode MB) override
    {
        Calls << "DrawLine";
        Lines.append({A, B});
        TpdfGraphicsContextGeneral::DrawLine(S, A, B, MA, MB);
    }
    void FillRect(const TpdfGraphicsFill *F, const TRectF &R, TpdfGraphicsModifyRectMode M) override
    {
        Calls << "FillRect";
        TpdfGraphicsContextGeneral::FillRect(F, R, M);
    }
    void DrawRect(const TpdfGraphicsStroke *S, const TRectF &R, TpdfGraphicsSides Sides, TpdfGraphicsModifyRectMode M) override
    {
        Calls << "DrawRect";
        TpdfGraphicsContextGeneral::DrawRect(S, R, Sides, M);
    }
    void FillArc(const TpdfGraphicsFill *F, const TPointF &C, const TPointF &R, float S, float W) override
    {
        Calls << "FillArc";
        TpdfGraphicsContextGeneral::FillArc(F, C, R, S, W);
    }
    void DrawArc(const TpdfGraphicsStroke *St, const TPointF &C, const TPointF &R, float S, float W) override
    {
        Calls << "DrawArc";
        TpdfGraphicsContextGeneral::DrawArc(St, C, R, S, W);
    }
    void FillEllipse(const TpdfGraphicsFill *F, const TRectF &R, TpdfGraphicsModifyRectMode M) override
    {
        Calls << "FillEllipse";
        TpdfGraphicsContextGeneral::FillEllipse(F, R, M);
    }
    void DrawBitmap(const TBitmap *B, const TRectF &S, const TRectF &D, float O) override
    {
        Calls << "DrawBitmap";
        Bitmaps.append(D);
        TpdfGraphicsContextGeneral::DrawBitmap(B, S, D, O);
    }
    void PathLineTo(TPathData *P, const TPointF &A) override
    {
        Calls << "PathLineTo";
        TpdfGraphicsContextGeneral::PathLineTo(P, A);
    }
    QList<TRectF> Bitmaps;
};

// Makes the native context of drawing objects a recording one while it lives.
class RecordingContextScope
{
public:
    RecordingContextScope()
    {
        SetNativeGraphicsContextClass([](TpdfGraphics *G) -> TpdfGraphicsContext * { return new RecordingContext(G); });
    }
    ~RecordingContextScope() { SetNativeGraphicsContextClass(nullptr); }
    static RecordingContext *Of(const TpdfGraphics &G) { return dynamic_cast<RecordingContext *>(G.Context()); }
};
