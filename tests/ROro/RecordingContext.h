/*
 * Lets a test see which drawing calls reach the native context while the drawing itself still
 * takes place. Each override notes its name, some also their arguments, and then passes everything
 * on unchanged to the general context. A RecordingContextScope has to exist before a drawing
 * object creates its context, because it works by replacing the class that is created. Of then
 * leads from the drawing object to its recorder, whose lists last only as long as that context.
 */
#pragma once
// A graphics context that draws like the general one and records the calls the tests count.
#include "pdfGraphics.h"
#include "Exception.h"
#include <QStringList>

class RecordingContext : public TpdfGraphicsContextGeneral
{
public:
    using TpdfGraphicsContextGeneral::TpdfGraphicsContextGeneral;
    // Names in call order. Should an inherited implementation go through another of these virtual
    // functions, that inner call is listed too.
    QStringList Calls;
    QList<QPair<TPointF, TPointF>> Lines;

    // Matches the whole name, case included, over the context's entire life; nothing here empties
    // the list.
    int Count(const QString &Name) const { return int(Calls.count(Name)); }

    void SetFill(const TpdfGraphicsFill *F) override { Calls << "SetFill"; TpdfGraphicsContextGeneral::SetFill(F); }
    void SetFillColor(TAlphaColor C) override { Calls << "SetFillColor"; TpdfGraphicsContextGeneral::SetFillColor(C); }
    void SetStroke(const TpdfGraphicsStroke *S) override { Calls << "SetStroke"; TpdfGraphicsContextGeneral::SetStroke(S); }
    void SetFont(const TpdfGraphicsFont *F) override { Calls << "SetFont"; TpdfGraphicsContextGeneral::SetFont(F); }
    void DrawLine(const TpdfGraphicsStroke *S, const TPointF &A, const TPointF &B, TpdfGraphicsModifyPointMode MA,
                  TpdfGraphicsModifyPointMode MB) override
    {
        Calls << "DrawLine";
        // The end points as the caller passed them, before the modify modes are applied.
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
        // Keeps the destination rectangle only; the source part and the opacity aren't recorded.
        Bitmaps.append(D);
        TpdfGraphicsContextGeneral::DrawBitmap(B, S, D, O);
    }
    void PathLineTo(TPathData *P, const TPointF &A) override
    {
        Calls << "PathLineTo";
        TpdfGraphicsContextGeneral::PathLineTo(P, A);
    }
    // A text drawn: where, and the drawing object's font style and colour at the time.
    struct TText
    {
        QString Text;
        TRectF Rect;
        TFontStyles Styles;
        TAlphaColor Color;
    };
    void DrawText(const QString &T, const TRectF &R, bool W, TpdfGraphicsTextAlign H, TpdfGraphicsTextAlign V,
                  TpdfGraphicsTextTrimming Tr, float A) override
    {
        Calls << "DrawText";
        // Thrown after the call is noted but before the text is, so a refused text shows in Calls
        // and not in Texts, and nothing is drawn.
        if (ThrowOnText)
            throw Exception(QStringLiteral("text refused"));
        // The font's style and colour are copied now, since the drawing object's font may change
        // before the test looks.
        Texts.append({T, R, Graphics()->Font()->Style(), Graphics()->Font()->Color()});
        TpdfGraphicsContextGeneral::DrawText(T, R, W, H, V, Tr, A);
    }
    QList<TRectF> Bitmaps;
    QList<TText> Texts;
    bool ThrowOnText = false;
    // Answers the first exact match or null. The pointer goes into Texts, so drawing another text
    // may invalidate it.
    const TText *Find(const QString &T) const
    {
        for (const TText &t : Texts)
            if (t.Text == T)
                return &t;
        return nullptr;
    }
};

// Makes the native context of drawing objects a recording one while it lives.
class RecordingContextScope
{
public:
    RecordingContextScope()
    {
        SetNativeGraphicsContextClass([](TpdfGraphics *G) -> TpdfGraphicsContext * { return new RecordingContext(G); });
    }
    // Sets null instead of the class that was there before, so scopes must not be nested: the end
    // of the inner one would switch off the outer one as well.
    ~RecordingContextScope() { SetNativeGraphicsContextClass(nullptr); }
    // Null when the context is of another class, for instance because it was created before the
    // scope.
    static RecordingContext *Of(const TpdfGraphics &G) { return dynamic_cast<RecordingContext *>(G.Context()); }
};
