#pragma once
// The colour controls of the designer's value editors, as Qt widgets: a colour box over a
// checkerboard, a colour quad (saturation across, lightness up, for one hue, with an alpha), a
// hue strip that drives a quad, a colour panel made of the three with an alpha strip, and a
// gradient editor (a colour strip with one marker per gradient point).
//
// Colours are TAlphaColor ($AARRGGBB). A colour given to a quad is kept exactly as given until
// the engineer moves the quad's point; hue, saturation and lightness are derived from it for the
// drawing, so that setting and reading a colour never changes it by rounding.
//
// UI thread only.
#include "UiTypes.h"
#include "GuardedPtr.h"
#include <QWidget>
#include <memory>

class TGradient;
class QPainter;

// A checkerboard of 8 x 8 cells, grey $FFA0A0A0 where exactly one of the column and row number is
// odd and white elsewhere, in a 32 x 32 picture: the background of transparent pictures.
QImage CheckerboardImage();
void PaintCheckerboard(QPainter &Painter, const QRectF &Rect);

class TColorBox : public QWidget
{
    Q_OBJECT
public:
    explicit TColorBox(QWidget *Parent = nullptr);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TAlphaColor FColor = 0xFFFFFFFF;
};

class TColorQuad : public QWidget
{
    Q_OBJECT
public:
    explicit TColorQuad(QWidget *Parent = nullptr);

    TAlphaColor Color() const { return FColor; }
    // Sets hue, saturation, lightness and alpha from Value; Changed follows when it differs.
    void SetColor(TAlphaColor Value);
    double Hue() const { return FHue; }
    void SetHue(double Value);
    double Alpha() const { return double(FColor >> 24) / 255.0; }
    void SetAlpha(double Value);
    // The box that shows the quad's colour.
    TColorBox *ColorBox() const { return FColorBox; }
    void SetColorBox(TColorBox *Value);

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;

private:
    void PickAt(const QPointF &P);
    void Update(TAlphaColor NewColor);
    TAlphaColor FColor = 0xFFFF0000;
    double FHue = 0, FSat = 1, FLum = 0.5;
    TGuardedPtr<TColorBox> FColorBox;
};

class THueStrip : public QWidget
{
    Q_OBJECT
public:
    explicit THueStrip(QWidget *Parent = nullptr);
    double Hue() const { return FHue; }
    // The strip takes Value's hue and hands the whole colour to its quad.
    void SetColor(TAlphaColor Value);
    TColorQuad *ColorQuad() const { return FColorQuad; }
    void SetColorQuad(TColorQuad *Value) { FColorQuad = Value; }

signals:
    void HueChanged(double Hue);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;

private:
    void PickAt(double Y);
    double FHue = 0;
    TGuardedPtr<TColorQuad> FColorQuad;
};

// Quad, hue strip, alpha strip and colour box in one control.
class TColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TColorPanel(QWidget *Parent = nullptr);
    TAlphaColor Color() const;
    void SetColor(TAlphaColor Value);
    TColorQuad *Quad() const { return FQuad; }
    THueStrip *HueStrip() const { return FHue; }

signals:
    void Changed();

private:
    TColorQuad *FQuad;
    THueStrip *FHue;
    class TAlphaStrip *FAlpha;
    TColorBox *FBox;
};

// A gradient's points over a colour strip. The strip takes the top part; the markers sit in the
// lowest MarkerHeight units. A press on a marker makes its point the current one and drags its
// offset; a press on the strip adds a point there with the colour the gradient has at that
// place. OnChange-like signal Changed follows every change of the gradient; PointSelected
// follows a change of the current point.
class TGradientEditWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MarkerHeight = 10;
    explicit TGradientEditWidget(QWidget *Parent = nullptr);
    ~TGradientEditWidget() override;

    TGradient *Gradient() const { return FGradient.get(); }
    // Copies Value; the current point stays when it still exists.
    void SetGradient(const TGradient *Value);
    int CurrentPoint() const { return FCurrent; }
    void SetCurrentPoint(int Index);
    TAlphaColor CurrentColor() const;
    void SetCurrentColor(TAlphaColor Value);
    // The colour of the gradient at Offset (0..1).
    TAlphaColor ColorAt(double Offset) const;
    // Tells the listeners that the gradient changed and repaints.
    void UpdateGradient();

signals:
    void Changed();
    void PointSelected(int Index);
    // A press in the strip above the markers and its release.
    void StripPressed();
    void StripReleased();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    QRectF StripRect() const;
    double OffsetAt(double X) const;
    int MarkerAt(const QPointF &P) const;
    std::unique_ptr<TGradient> FGradient;
    int FCurrent = 0;
    int FDragging = -1;
    bool FStripDown = false;
};
