/*
 * Keeps one value and paints it as text over what the base frame draws. The setters store their
 * argument and repaint; a change inside the font object arrives through the signal connected in
 * the constructor. PrepareToPreview takes over the database tag's current value, so it must run
 * before the cell is drawn for a row. Text makes the one string that Paint shows and SetName
 * tests.
 */
#include "XReportCell.h"
#include "Brush.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "Strings.h"
#include "Variants.h"
#include "XDbComunicator.h"

TXReportCell::TXReportCell(TComponent *AOwner) : TReportBaseFrame(AOwner), FFont(new TFont(this))
{
    SetTabStop(false);
    SetHitTest(true);
    FFont->SetSize(8);
    FFont->SetFamily(QStringLiteral("Arial"));
    QObject::connect(FFont, &TFont::Changed, this, [this] { Repaint(); });
    SetHeight(20);
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXReportCell::~TXReportCell() = default;

TXDbTag *TXReportCell::DbTag() const
{
    return FDbTag;
}

// The old tag's notification is dropped before the new one is asked for, so the cell stays
// registered only with the tag it points to. Null just detaches.
void TXReportCell::SetDbTag(TXDbTag *Value)
{
    if (FDbTag)
        FDbTag->RemoveFreeNotification(this);
    FDbTag = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TXReportCell::SetValueAlignH(TTextAlign Value)
{
    FValueAlignH = Value;
    Repaint();
}

void TXReportCell::SetFontColor(quint32 Value)
{
    FFontColor = Value;
    Repaint();
}

void TXReportCell::SetValue(const QVariant &Value)
{
    FValue = Value.isNull() ? QVariant(QString()) : Value;
    Repaint();
}

// No repaint here: the cell's own font object is changed, and its Changed signal is connected to
// Repaint.
void TXReportCell::SetFont(TFont *Value)
{
    if (Value && Value != FFont)
        FFont->Assign(Value);
}

QString TXReportCell::Text() const
{
    return VarToStr(FValue);
}

void TXReportCell::SetName(const QString &NewName)
{
    TReportBaseFrame::SetName(NewName);
    if (Text().isEmpty())
        SetValue(NewName);
}

void TXReportCell::PrepareToPreview()
{
    if (FDbTag)
        SetValue(FDbTag->GetValue());
}

QString TXReportCell::IDGetShortInfo()
{
    if (!FDbTag)
        return QString();
    auto *TagParent = FDbTag->Parent();
    return QStringLiteral("<~") + (TagParent ? TagParent->Name() : QString()) + QLatin1Char('.') + FDbTag->Name() +
           QStringLiteral(".\"") + FDbTag->FieldName() + QLatin1Char('"');
}

void TXReportCell::IDDoAfterNew()
{
    Stroke()->SetThickness(0.5);
    Stroke()->SetColor(0x60000000);
    Fill()->SetKind(TBrushKind::None);
}

void TXReportCell::Paint()
{
    TReportBaseFrame::Paint();
    TCanvas *C = Canvas();
    // Text is drawn in the canvas's fill colour, so the fill is set after the base class has
    // painted.
    C->Fill()->SetKind(TBrushKind::Solid);
    C->Fill()->SetColor(FFontColor);
    C->Font()->Assign(FFont);
    const TRectF Box(FGapX, FGapY, Width(), Height());
    C->FillText(Box, Text(), FWordWrap, 1, {}, FValueAlignH, TTextAlign::Leading);
}

void TXReportCell::AfterPaint()
{
    TReportBaseFrame::AfterPaint();
    if (!IsDesigning())
        return;
    PaintDesignBorder(LocalRect(), Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
