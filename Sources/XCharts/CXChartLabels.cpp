/*
 * Holds the text settings of a chart part and paints that text, turned and aligned, in a
 * rectangle. Setters store a value and report it through DoChange, while the font and its fill are
 * hooked so that edits to them count as changes too. On drawing, BeforeDraw loads font and fill
 * into the canvas and DrawContent relies on them.
 */
#include "CXChartLabels.h"
#include "CXCanvasHelper.h"

TTextAlign TextAlignOf(TAlignment Alignment)
{
    switch (Alignment) {
    case TAlignment::taLeftJustify:
        return TTextAlign::Leading;
    case TAlignment::taRightJustify:
        return TTextAlign::Trailing;
    case TAlignment::taCenter:
        break;
    }
    return TTextAlign::Center;
}

TCXCustomChartLabel::TCXCustomChartLabel(QObject *Owner)
    : TCXChartGraphic(Owner), FFont(std::make_unique<TCXDeltaFont>()),
      FFontFill(std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000))
{
    HookObject(FFont.get());
    HookObject(FFontFill.get());
}

TCXCustomChartLabel::~TCXCustomChartLabel()
{
    // Both hooks lead back to this label, so they are cut before its members are destroyed.
    FFontFill->SetOnChanged({});
    FFont->disconnect(this);
}

void TCXCustomChartLabel::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    DoChange();
}

void TCXCustomChartLabel::SetFont(const TFont *Value)
{
    FFont->Assign(Value);
}

void TCXCustomChartLabel::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    DoChange();
}

void TCXCustomChartLabel::SetAngle(int Value)
{
    if (Value == FAngle)
        return;
    // The remainder keeps its sign, so the stored angle lies between -359 and 359: 450 becomes 90
    // and -450 becomes -90.
    FAngle = Value % 360;
    DoChange();
}

void TCXCustomChartLabel::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXCustomChartLabel *>(Source)) {
        // These three fields are written past their setters, so copying them reports nothing by
        // itself.
        FAlignment = src->FAlignment;
        FAngle = src->FAngle;
        FText = src->FText;
        FFontFill->Assign(src->FFontFill.get());
        FFont->Assign(src->FFont.get());
    }
    TCXChartGraphic::Assign(Source);
}

bool TCXCustomChartLabel::BeforeDraw(TCanvas &Canvas, const TRectF &R)
{
    Canvas.Font()->Assign(FFont.get());
    TCXCanvasHelper::SetFillBrush(Canvas, FFontFill.get());
    return TCXChartGraphic::BeforeDraw(Canvas, R);
}

void TCXCustomChartLabel::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    const QString text = GetText();
    if (text.isEmpty() || !FVisible || FOpacity == 0)
        return;
    TCXCanvasHelper::FillTextRotated(Canvas, R, text, false, FOpacity, {}, FAngle, TextAlignOf(FAlignment),
                                     TTextAlign::Center);
}
