#pragma once
// The text parts of a chart panel: a label with text, delta font, fill, alignment and angle
// (TCXCustomChartLabel). Axes use TCXChartLabel as their title and TCXChartLabelMetaData (whose
// text is not published) for the settings of their value labels.
//
// UI thread; no locks.
#include "CXChartGraphic.h"
#include "CXDeltaFont.h"

class TCXCustomChartLabel : public TCXChartGraphic
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomChartLabel(QObject *Owner = nullptr);
    ~TCXCustomChartLabel() override;

    virtual QString GetText() const { return FText; }
    virtual void SetText(const QString &Value);
    QString Text() const { return GetText(); }
    TFont *Font() const { return FFont.get(); }
    TCXDeltaFont *DeltaFont() const { return FFont.get(); }
    virtual void SetFont(const TFont *Value);
    TBrush *FontFill() const { return FFontFill.get(); }
    void SetFontFill(const TBrush *Value) { FFontFill->Assign(Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    int Angle() const { return FAngle; }
    void SetAngle(int Value);

    void Assign(const TPersistent *Source) override;

protected:
    // Sets the canvas font and fill first.
    bool BeforeDraw(TCanvas &Canvas, const TRectF &R) override;
    // The text without wrap, turned by Angle, aligned by Alignment, centred vertically.
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;

    QString FText;
    std::unique_ptr<TCXDeltaFont> FFont;
    std::unique_ptr<TBrush> FFontFill;
    TAlignment FAlignment = TAlignment::taCenter;
    int FAngle = 0;
};

class TCXChartLabelMetaData : public TCXCustomChartLabel
{
    Q_OBJECT
    Q_PROPERTY(CXChartTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TBrush *FontFill READ FontFill WRITE SetFontFill)
    Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    Q_INVOKABLE explicit TCXChartLabelMetaData(QObject *Owner = nullptr) : TCXCustomChartLabel(Owner) {}
};

class TCXChartLabel : public TCXChartLabelMetaData
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    Q_INVOKABLE explicit TCXChartLabel(QObject *Owner = nullptr) : TCXChartLabelMetaData(Owner) {}
};

// The text alignment of a canvas for an alignment of the parts.
TTextAlign TextAlignOf(TAlignment Alignment);
