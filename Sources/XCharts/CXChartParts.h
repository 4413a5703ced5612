#pragma once
// The panel's drawing parts with pictures: the image area (a background brush, a pen and a
// bitmap placed by its options), the header and footer, the drop shadow of legend and charts, and
// the layers (background, chart background, foreground) whose pictures follow the zoom of the
// axes they are drawn against.
//
// UI thread; no locks.
#include "CXChartGraphic.h"
#include "CXChartLabels.h"
#include "Bitmap.h"

class TCXCustomChartPanel;

class TCXChartImageArea : public TCXChartGraphicArea
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXChartImageArea(QObject *Owner = nullptr);
    ~TCXChartImageArea() override;

    TBitmap *Image() const { return FImage.get(); }
    void SetImage(const TBitmap *Value) { FImage->Assign(Value); }
    TImageOptions ImageOptions() const { return FImageOptions; }
    // Options switched on remove the ones they conflict with.
    void SetImageOptions(const TImageOptions &Value);
    // Where a W x H bitmap goes in R by the options.
    TRectF FitImageRect(const TRectF &R, double W, double H) const;

    void Assign(const TPersistent *Source) override;

protected:
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;

    std::unique_ptr<TBitmap> FImage;
    TImageOptions FImageOptions{TImageOption::ioCenter, TImageOption::ioProportional};
};

class TCXChartHeader : public TCXChartImageArea
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(CXChartTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(TBitmap *Image READ Image WRITE SetImage)
    Q_PROPERTY(TImageOptions ImageOptions READ ImageOptions WRITE SetImageOptions)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    Q_INVOKABLE explicit TCXChartHeader(QObject *Owner = nullptr);
    TCXChartHeader(TCXCustomChartPanel *AOwner, bool IsHeader);
    ~TCXChartHeader() override;

    QString Text() const { return FText; }
    void SetText(const QString &Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    int Angle() const { return FAngle; }
    void SetAngle(int Value);
    TFont *Font() const { return FFont.get(); }
    TCXDeltaFont *DeltaFont() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    TAlphaColor FontColor() const { return FFontFill->Color(); }
    void SetFontColor(TAlphaColor Value) { FFontFill->SetColor(Value); }
    TBrush *FontFill() const { return FFontFill.get(); }
    double Height() const { return FHeight; }
    // Never below the font size.
    void SetHeight(double Value);
    double Width() const { return FWidth; }
    void SetWidth(double Value);
    bool IsHeader() const { return FIsHeader; }

    void Assign(const TPersistent *Source) override;

protected:
    bool BeforeDraw(TCanvas &Canvas, const TRectF &R) override;
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;

private:
    QString FText;
    TAlignment FAlignment = TAlignment::taCenter;
    int FAngle = 0;
    std::unique_ptr<TCXDeltaFont> FFont;
    std::unique_ptr<TBrush> FFontFill;
    double FHeight = 0;
    double FWidth = 0;
    bool FIsHeader = true;
};

class TCXChartShadow : public TCXChartGraphicArea
{
    Q_OBJECT
    Q_PROPERTY(CXChartTypes::TCXShadowDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
public:
    Q_INVOKABLE explicit TCXChartShadow(QObject *Owner = nullptr);

    TCXShadowDirection Direction() const { return FDirection; }
    void SetDirection(TCXShadowDirection Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    TAlphaColor Color() const { return FPen->Color(); }
    void SetColor(TAlphaColor Value) { FPen->SetColor(Value); }
    TCXShapeStyle Style() const { return FStyle; }
    // The image style has no picture here: it is stored as the rectangle.
    void SetStyle(TCXShapeStyle Value);

    // The part of R the shadow covers (Constrained) or R moved by the shadow's distance.
    TRectF ShadowRect(const TRectF &R, bool Constrained, const TCanvas *Canvas = nullptr) const;
    // What remains of R for the shape itself.
    TRectF NonShadowRect(const TRectF &R, bool Constrained, const TCanvas *Canvas = nullptr) const;
    // Draws with the given style and opacity in place of its own.
    void Draw(TCanvas &Canvas, const TRectF &R, TCXShapeStyle AStyle, double AOpacity);
    using TCXChartGraphicArea::Draw;

    void Assign(const TPersistent *Source) override;

protected:
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;

private:
    TCXShadowDirection FDirection = TCXShadowDirection::sdBottomRight;
    int FSize = 2;
    TCXShapeStyle FStyle = TCXShapeStyle::ssRectangle;
};

class TChartAxis;

class TCXChartLayer : public TCXChartGraphic
{
    Q_OBJECT
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(TBitmap *Image READ Image WRITE SetImage)
    Q_PROPERTY(CXChartTypes::TImageMode ImageMode READ ImageMode WRITE SetImageMode)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Zoomable READ Zoomable WRITE SetZoomable)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    Q_INVOKABLE explicit TCXChartLayer(QObject *Owner = nullptr);
    ~TCXChartLayer() override;

    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    TStrokeBrush *Pen() const { return FPen.get(); }
    void SetPen(const TStrokeBrush *Value) { FPen->Assign(Value); }
    TBitmap *Image() const { return FImage.get(); }
    void SetImage(const TBitmap *Value) { FImage->Assign(Value); }
    TImageMode ImageMode() const { return FImageMode; }
    void SetImageMode(TImageMode Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool Zoomable() const { return FZoomable; }
    void SetZoomable(bool Value);

    // Remembers the axes for the time of the call.
    void Draw(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis) override;
    using TCXChartGraphic::Draw;
    TRectF FitLayerImageRect(const TRectF &R, double W, double H) const;

    void Assign(const TPersistent *Source) override;

protected:
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;

private:
    // Where the image lies without zoom (the stretch modes fitted, the others at their place).
    TRectF PlainImageRect(const TRectF &R) const;

    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TStrokeBrush> FPen;
    std::unique_ptr<TBitmap> FImage;
    TImageMode FImageMode = TImageMode::imCenter;
    bool FTransparent = false;
    bool FZoomable = true;
    TChartAxis *FVerticalAxis = nullptr;
    TChartAxis *FHorizontalAxis = nullptr;
};
