/*
 * Draws the text parts of an alarm strip. The setters change the label's state and lead to a
 * repaint, in which Paint lets the rectangle base draw first and then hands text, font, colour and
 * alignment to the canvas. The strip variant adds the design-time rules, and at run time its click
 * goes on to the alarm that is its direct parent.
 */
#include "XAlarmLabel.h"
#include "Brush.h"
#include "Bitmap.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "ContainerParts.h"
#include "Font.h"
#include "Image.h"
#include "Strings.h"
#include "XAlarm.h"

namespace {

TPelmarkTypes FixedPartTypes()
{
    return {TPelmarkType::dtDontMove,   TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontObjectList, TPelmarkType::dtDontCopy, TPelmarkType::dtDontDelete,
            TPelmarkType::dtObjecInspectorDontMove};
}

} // namespace

TAlarmLabel::TAlarmLabel(TComponent *AOwner) : TRectangle(AOwner), FFont(new TFont(this)), FIconImage(new TImage(this))
{
    SetSize(100, 20);
    SetHitTest(true);
    SetTabStop(false);
    connect(FFont, &TFont::Changed, this, [this] { Repaint(); });

    // The constructor makes the icon anew for each label, so it is kept out of the saved project.
    FIconImage->SetStored(false);
    FIconImage->SetParent(this);
    FIconImage->SetWidth(16);
    FIconImage->SetAlign(TAlignLayout::Right);
    FIconImage->SetVisible(false);
    FIconImage->SetCursor(crHandPoint);
    LoadImageListBitmap(QLatin1String(metaObject()->className()), SharedImageList(), FIconImage->Bitmap());
}

void TAlarmLabel::SetValue(const QVariant &Value)
{
    // An unset value and an empty string both read as "", so validity is compared too and the step
    // from one to the other is still stored. A number 5 replaced by the text "5" counts as no
    // change, and Value keeps returning the number.
    if (Value.toString() == FValue.toString() && FValue.isValid() == Value.isValid())
        return;
    FValue = Value;
    Repaint();
}

void TAlarmLabel::SetFont(TFont *Value)
{
    // No repaint is needed here: the Changed connection made in the constructor does it, and it
    // also covers edits made directly on the object that Font returns.
    FFont->Assign(Value);
}

void TAlarmLabel::SetFontColor(TAlphaColor Value)
{
    FFontColor = Value;
    Repaint();
}

void TAlarmLabel::SetTextAlignH(TTextAlign Value)
{
    FTextAlignH = Value;
    Repaint();
}

void TAlarmLabel::SetTextAlignV(TTextAlign Value)
{
    FTextAlignV = Value;
    Repaint();
}

void TAlarmLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Repaint();
}

void TAlarmLabel::Paint()
{
    TRectangle::Paint();
    TCanvas *c = Canvas();
    c->Font()->Assign(FFont);
    c->Fill()->SetKind(TBrushKind::Solid);
    c->Fill()->SetColor(FFontColor);
    c->FillText(LocalRect(), FValue.toString(), FWordWrap, 1, {}, FTextAlignH, FTextAlignV);
}

// --- TXAlarmLabel

TXAlarmLabel::TXAlarmLabel(TComponent *AOwner) : TAlarmLabel(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetWordWrap(false);
    Fill()->SetKind(TBrushKind::None);
    Stroke()->SetKind(TBrushKind::None);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXAlarmLabel::~TXAlarmLabel()
{
    delete FDsignImplObject;
}

TPelmarkTypes TXAlarmLabel::IDGetDesignType()
{
    return FixedPartTypes();
}

void TXAlarmLabel::IDDoAfterNew()
{
    SetValue(Name());
    Fill()->SetKind(TBrushKind::None);
    SetSides({});
}

void TXAlarmLabel::Click()
{
    TAlarmLabel::Click();
    if (IsDesigning())
        return;
    // Only the direct parent is tried; a label placed deeper or elsewhere ignores the click.
    if (auto *alarm = qobject_cast<TXAlarm *>(Parent()))
        alarm->ShowList();
}

// --- TXAlarmGliph

TXAlarmGliph::TXAlarmGliph(TComponent *AOwner) : TPath(AOwner), FDsignImplObject(new TDesignImplClass(this)) {}

TXAlarmGliph::~TXAlarmGliph()
{
    delete FDsignImplObject;
}

TPelmarkTypes TXAlarmGliph::IDGetDesignType()
{
    return FixedPartTypes().Include(TPelmarkType::dtDontResize);
}
