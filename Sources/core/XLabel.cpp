/*
 * Draws a value as text inside a rectangle. Links, pasting, renaming and the text editor all go
 * through SetValue, which compares texts, stores the value with its text and asks for a repaint;
 * Paint then converts the stored value again. FValue and FOldValue have to change together,
 * because the comparison looks only at FOldValue.
 */
#include "XLabel.h"
#include "DesignerServices.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "Variants.h"

TXLabel::TXLabel(TComponent *AOwner)
    : TRectangle(AOwner), FFont(new TFont(this)), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(100, 20);
    SetTabStop(false);
    SetHitTest(true);
    connect(FFont, &TFont::Changed, this, [this] { Repaint(); });
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXLabel::~TXLabel()
{
    delete FDsignImplObject;
}

void TXLabel::SetValue(const QVariant &Value)
{
    // Equality is judged by text, not by type: the number 5 arriving after the string "5" returns
    // early, and FValue remains the string.
    const QString text = VarToStr(Value);
    if (text == FOldValue)
        return;
    FValue = Value;
    FOldValue = text;
    ++FShownChanges;
    Repaint();
}

void TXLabel::SetTextAlignH(TTextAlign Value)
{
    FTextAlignH = Value;
    Repaint();
}

void TXLabel::SetTextAlignV(TTextAlign Value)
{
    FTextAlignV = Value;
    Repaint();
}

void TXLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Repaint();
}

void TXLabel::SetFontColor(TAlphaColor Value)
{
    FFontColor = Value;
    Repaint();
}

void TXLabel::SetFont(TFont *Value)
{
    if (Value)
        FFont->Assign(Value);
}

TPelmarkTypes TXLabel::IDGetDesignType()
{
    // A parent that does not answer the interface counts as one that shows link points.
    if (IDesignInterface *parent = GetDesignInterface(Parent()))
        if (parent->IDGetClassType().Contains(TXClassType::ctHideChildLinkTo))
            return {};
    return {TPelmarkType::dtValueIn};
}

void TXLabel::IDDoAfterNew()
{
    // Both fields are set directly, so the initial name does not count in FShownChanges.
    FValue = Name();
    FOldValue = Name();
    Fill()->SetKind(TBrushKind::None);
    SetSides({});
    SetCorners({});
    Repaint();
}

void TXLabel::IDDoAfterPaste()
{
    switch (FValueAfterPaste) {
    case TXLabeValuelAfterPaste::apValueName:
        SetValue(Name());
        break;
    case TXLabeValuelAfterPaste::apNullValue:
        SetValue(QString());
        break;
    case TXLabeValuelAfterPaste::apKeepValue:
        break;
    }
}

void TXLabel::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // Name() is already the new name here while FValue holds the old text. Renaming Label7 to
    // Label8 compares "Label" with "Label" and updates the text; renaming it to Pump8 leaves
    // "Label7" showing.
    if (NType != TXNotificationType::ntAfterRename || CurrObject != this)
        return;
    // The text still is the name apart from its number: it follows the name.
    if (RemoveNumericChars(Name()) == RemoveNumericChars(VarToStr(FValue))) {
        SetValue(Name());
        PostLogMessage(QStringLiteral("RPI"));
    }
}

void TXLabel::Paint()
{
    TRectangle::Paint();
    PaintCaptionText(Canvas(), LocalRect(), VarToStr(FValue), FFont, FFontColor, FWordWrap, FTextAlignH, FTextAlignV);
}

void TXLabel::AfterPaint()
{
    TRectangle::AfterPaint();
    if (!IsDesigning())
        return;
    PaintDesignBorder(LocalRect(), Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

bool TXLabel::IDClickPropertyButton(const QString &Value)
{
    // Matching the end of the name also accepts a longer name that ends in "Value"; others go to
    // the inherited handling.
    if (!Value.endsWith(QLatin1String("Value")))
        return TDesignInterfaceForwarder::IDClickPropertyButton(Value);
    if (TDesignerServices *Services = DesignerServices()) {
        TTextEditRequest Request;
        Request.Caption = QStringLiteral("Label Value Editor");
        Request.Text = FValue.toString();
        // An editor closed without a result leaves the value as it was, yet the click still counts
        // as handled.
        if (const std::optional<QString> Text = Services->EditText(Request))
            SetValue(*Text);
    }
    return true;
}
