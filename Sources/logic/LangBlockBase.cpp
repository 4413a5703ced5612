/*
 * Drives a container of rungs: the base class runs the rungs, and a counter moves on after each
 * finished run. Painting comes in two steps. Paint puts the caption over the block, and AfterPaint
 * adds the counter and the add handle, both drawing with the block's own FFont. A change of
 * position and a click on the format button share one path, which sorts the children by Y; the
 * click then also stacks them again.
 */
#include "LangBlockBase.h"

#include "Canvas.h"
#include "ContainerParts.h"
#include "Dispatcher.h"
#include "Font.h"
#include "GlyphBase.h"
#include "PopUpMenuForm.h"

TXLangBlockBase::TXLangBlockBase(TComponent *AOwner) : TXLangBase(AOwner), FFont(std::make_unique<TFont>())
{
    Stroke()->SetThickness(2);
    SetSize(MinWidth, MinHEight);
    SetCornerType(TCornerType::Bevel);
    SetSides({TSide::Left, TSide::Right});
    SetXRadius(10);
    Margins()->SetLeft(3);
    Margins()->SetRight(3);
    Padding()->SetTop(18);

    FFormatButton = new TGlyphBase(this);
    FFormatButton->SetStored(false);
    FFormatButton->SetParent(this);
    FFormatButton->SetSize(20, 18);
    FFormatButton->SetHitTest(true);
    FFormatButton->SetStretch(false);
    FFormatButton->SetImages(SharedImageList());
    FFormatButton->SetImageIndex(44);
    FFormatButton->SetHint(QStringLiteral(" Format Rungs. "));
    FFormatButton->SetShowHint(true);
    FFormatButton->OnClick = [this](TControl *Sender) { FormatButtonClick(Sender); };
    AddHoverShadow(FFormatButton);
}

TXLangBlockBase::~TXLangBlockBase() = default;

void TXLangBlockBase::ChildIsChangePos()
{
    // The sort comes first, so that the base handler already finds the children in their order
    // from top to bottom.
    ReOrderControlsByPosition(this, QStringLiteral("Y"));
    TXLangBase::ChildIsChangePos();
}

void TXLangBlockBase::SetShowExpands(bool Value)
{
    TXLangBase::SetShowExpands(Value);
    if (FFormatButton)
        FFormatButton->SetVisible(Value);
    if (TDispatcher::IsUIThread())
        Repaint();
}

float TXLangBlockBase::GetAddPointHeight()
{
    // A bottom padding of 4 leaves 10 for the add handle, a padding of 0 the full 14.
    return float(14 - Padding()->Bottom());
}

void TXLangBlockBase::Run()
{
    TXLangBase::Run();
    // After 999 the counter returns to 0, and AfterPaint then draws no number until the next run.
    SetPassCounter((PassCounter() + 1) % 1000);
}

void TXLangBlockBase::FormatButtonClick(QObject *)
{
    ChildIsChangePos();
    FormatRungsBack();
}

void TXLangBlockBase::AfterPaint()
{
    TXLangBase::AfterPaint();
    TCanvas *canvas = Canvas();
    if (canvas && PassCounter() > 0) {
        canvas->Font()->Assign(FFont.get());
        // The smaller size is set on the canvas font only; FFont keeps its own size for the
        // caption.
        canvas->Font()->SetSize(8);
        const QString text = QString::number(PassCounter());
        const TRectF r(16, 2, canvas->TextWidth(text), canvas->TextHeight(QStringLiteral("A")));
        canvas->Fill()->SetColor(0xFF000000);
        canvas->FillText(r, text, false, 1, {}, TTextAlign::Leading, TTextAlign::Center);
    }
    DrawRungAddPoint();
}

QString TXLangBlockBase::CaptionOrSmall(const QString &Text, const QString &Small) const
{
    // One short side is enough: 49 x 100 gives Small, exactly 50 x 30 still gives Text.
    return Width() < 50 || Height() < 30 ? Small : Text;
}

void TXLangBlockBase::Paint()
{
    TXLangBase::Paint();
    TCanvas *canvas = Canvas();
    const QString text = CaptionText();
    if (!canvas || text.isEmpty())
        return;
    canvas->Fill()->SetKind(TBrushKind::Solid);
    canvas->Fill()->SetColor(CaptionColor());
    canvas->Font()->Assign(FFont.get());
    canvas->FillText(LocalRect(), text, false, 1, {}, TTextAlign::Center, TTextAlign::Leading);
}
