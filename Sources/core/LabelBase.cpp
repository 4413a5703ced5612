/*
 * Keeps a caption's value as a variant and draws a prepared string form of it over what the base
 * class paints. Changes of text, value type, font or autosize go through UpdateFinishText, which
 * rebuilds the string and, with autosize on, the width. The alignment, wrap and colour setters
 * only repaint.
 */
#include "LabelBase.h"
#include "DrawingHelpers.h"
#include "Canvas.h"
#include "Font.h"
#include "Variants.h"

TLabelBase::TLabelBase(TComponent *AOwner) : TXRectBase(AOwner), FFont(new TFont(this))
{
    SetSize(100, 20);
    SetTabStop(false);
    SetHitTest(true);
    connect(FFont, &TFont::Changed, this, [this] { Repaint(); });
}

void TLabelBase::SetTextAlignH(TTextAlign Value)
{
    FTextAlignH = Value;
    Repaint();
}

void TLabelBase::SetTextAlignV(TTextAlign Value)
{
    FTextAlignV = Value;
    Repaint();
}

void TLabelBase::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Repaint();
}

void TLabelBase::SetFontColor(TAlphaColor Value)
{
    FFontColor = Value;
    Repaint();
}

void TLabelBase::SetText(const QVariant &Value)
{
    // Compared as text, so the number 5 does not replace the string "5" and the stored variant
    // keeps its type.
    if (VarToStr(Value) == VarToStr(FText))
        return;
    FText = Value;
    UpdateFinishText();
    Repaint();
}

void TLabelBase::SetValueType(TXValueType Value)
{
    FValueType = Value;
    UpdateFinishText();
    Repaint();
}

void TLabelBase::SetFont(TFont *Value)
{
    if (Value)
        FFont->Assign(Value);
    UpdateFinishText();
    Repaint();
}

void TLabelBase::SetAutosize(bool Value)
{
    FAutosize = Value;
    UpdateFinishText();
    Repaint();
}

void TLabelBase::UpdateFinishText()
{
    FFinishText = VarToStr(FText);
    if (FValueType == TXValueType::vString)
        FFinishText = QLatin1Char('"') + FFinishText + QLatin1Char('"');
    if (!FAutosize)
        return;
    // The quotes count as text, and the stroke is added for both sides: a 48 unit text with
    // thickness 1 gives 50. With the default limits, 230 becomes 200 and 3 becomes 5.
    double width = MeasureTextWidth(FFinishText, FFont) + 2 * Stroke()->Thickness();
    if (width > FMaxWidth)
        width = FMaxWidth;
    else if (width < FMinWidth)
        width = FMinWidth;
    SetWidth(width);
}

void PaintCaptionText(TCanvas *Canvas, const TRectF &R, const QString &Text, const TFont *Font, TAlphaColor Color,
                      bool WordWrap, TTextAlign AlignH, TTextAlign AlignV)
{
    Canvas->Fill()->SetKind(TBrushKind::Solid);
    Canvas->Fill()->SetColor(Color);
    Canvas->Font()->Assign(Font);
    Canvas->FillText(R, Text, WordWrap, 1, {}, AlignH, AlignV);
}

void TLabelBase::Paint()
{
    TXRectBase::Paint();
    // With autosize the width follows the unwrapped text, so the wrap and alignment settings are
    // ignored here.
    if (FAutosize)
        PaintCaptionText(Canvas(), LocalRect(), FFinishText, FFont, FFontColor, false, TTextAlign::Leading,
                         TTextAlign::Center);
    else
        PaintCaptionText(Canvas(), LocalRect(), FFinishText, FFont, FFontColor, FWordWrap, FTextAlignH, FTextAlignV);
}
