#include "LabelBase.h"
#include "DrawingHelpers.h"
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
    double width = MeasureTextWidth(FFinishText, FFont) + 2 * Stroke()->Thickness();
    if (width > FMaxWidth)
        width = FMaxWidth;
    else if (width < FMinWidth)
        width = FMinWidth;
    SetWidth(width);
}

void TLabelBase::Paint()
{
    TXRectBase::Paint();
    TCanvas *canvas = Canvas();
    canvas->Fill()->SetKind(TBrushKind::Solid);
    canvas->Fill()->SetColor(FFontColor);
    canvas->Font()->Assign(FFont);
    if (FAutosize)
        canvas->FillText(LocalRect(), FFinishText, false, 1, {}, TTextAlign::Leading, TTextAlign::Center);
    else
        canvas->FillText(LocalRect(), FFinishText, FWordWrap, 1, {}, FTextAlignH, FTextAlignV);
}
