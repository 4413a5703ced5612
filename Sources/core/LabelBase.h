#pragma once
// TLabelBase: the caption that containers, communicators, register lists and the logic
// language's constants create as a child and write their name or text into. It measures its text
// and, with Autosize, takes the text's width within MinWidth and MaxWidth. Registered for
// streaming only (it is not placed from a palette). UI thread only.
#include "DesignTypes.h"
#include "XRectBase.h"
#include <QVariant>

class TCanvas;
class TFont;

// How captions and value labels draw their text: into R in Font and Color, at full opacity.
void PaintCaptionText(TCanvas *Canvas, const TRectF &R, const QString &Text, const TFont *Font, TAlphaColor Color,
                      bool WordWrap, TTextAlign AlignH, TTextAlign AlignV);

class TLabelBase : public TXRectBase
{
    Q_OBJECT
    Q_PROPERTY(UiTypes::TTextAlign TextAlignH READ TextAlignH WRITE SetTextAlignH)
    Q_PROPERTY(UiTypes::TTextAlign TextAlignV READ TextAlignV WRITE SetTextAlignV)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QVariant Text READ Text WRITE SetText)
    Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)
    Q_PROPERTY(int MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(XDesign::TXValueType ValueType READ ValueType WRITE SetValueType)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(bool Autosize READ Autosize WRITE SetAutosize)
public:
    explicit TLabelBase(TComponent *AOwner = nullptr);

    TTextAlign TextAlignH() const { return FTextAlignH; }
    void SetTextAlignH(TTextAlign Value);
    TTextAlign TextAlignV() const { return FTextAlignV; }
    void SetTextAlignV(TTextAlign Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value);
    QVariant Text() const { return FText; }
    // Only a value whose text differs from the current one is taken (and measured, repainted).
    void SetText(const QVariant &Value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value) { FMinWidth = Value; }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value) { FMaxWidth = Value; }
    TXValueType ValueType() const { return FValueType; }
    void SetValueType(TXValueType Value);
    TFont *Font() const { return FFont; }
    // Copies Value's settings; no reference to Value is kept.
    void SetFont(TFont *Value);
    bool Autosize() const { return FAutosize; }
    void SetAutosize(bool Value);

    // The text as drawn: Text, in double quotes for vString.
    QString FinishText() const { return FFinishText; }

protected:
    void Paint() override;

private:
    void UpdateFinishText();

    bool FAutosize = false;
    TAlphaColor FFontColor = 0xFF000000;
    QVariant FText;
    QString FFinishText;
    TFont *FFont;
    bool FWordWrap = false;
    TTextAlign FTextAlignV = TTextAlign::Center;
    TTextAlign FTextAlignH = TTextAlign::Center;
    int FMinWidth = 5;
    int FMaxWidth = 200;
    TXValueType FValueType = TXValueType::vSpecialChars;
};
