/*
 * Draws and edits TAlphaColor values with small painted widgets. In the panel the quad's colour is
 * the one that counts: the hue and alpha strips write through the quad, which updates the box and
 * emits Changed, and the panel passes that signal on. The gradient editor stands apart and edits
 * its own copy of a gradient. Mouse positions become fractions of the widget's size and are
 * clamped, so a drag past an edge stays at the limit.
 */
#include "ColorWidgets.h"
#include "Brush.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

QImage CheckerboardImage()
{
    // Four cells each way is an even number, so the picture tiles without a seam.
    QImage Image(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool Grey = ((x / 8) % 2 == 1) != ((y / 8) % 2 == 1);
            Image.setPixel(x, y, Grey ? 0xFFA0A0A0u : 0xFFFFFFFFu);
        }
    return Image;
}

void PaintCheckerboard(QPainter &Painter, const QRectF &Rect)
{
    static const QImage Board = CheckerboardImage();
    QBrush Brush(Board);
    QTransform T;
    // The brush origin moves to the rectangle's corner; otherwise the cells would be laid out from
    // the painter's origin and cut at the rectangle's edge.
    T.translate(Rect.left(), Rect.top());
    Brush.setTransform(T);
    Painter.fillRect(Rect, Brush);
}

// --- colour box --------------------------------------------------------------------------------

TColorBox::TColorBox(QWidget *Parent) : QWidget(Parent)
{
    setMinimumSize(24, 24);
}

void TColorBox::SetColor(TAlphaColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TColorBox::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    // The half-pixel inset keeps the outline inside the widget: at width 40 it runs from 0.5 to
    // 39.5.
    const QRectF R = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    PaintCheckerboard(P, R);
    P.fillRect(R, ToQColor(FColor));
    P.setPen(QColor(0x80, 0x80, 0x80));
    P.drawRect(R);
}

// --- colour quad -------------------------------------------------------------------------------

TColorQuad::TColorQuad(QWidget *Parent) : QWidget(Parent)
{
    setMinimumSize(100, 100);
}

void TColorQuad::SetColorBox(TColorBox *Value)
{
    FColorBox = Value;
    // A newly attached box takes the present colour at once rather than waiting for the next
    // change.
    if (FColorBox)
        FColorBox->SetColor(FColor);
}

// SetColor, SetHue, SetAlpha and PickAt all end here. The repaint comes before the equality test
// because the hue can move while the colour stays: a grey is the same number at every hue. Changed
// is sent just for a new number, so a listener that sets the same colour back does not loop.
void TColorQuad::Update(TAlphaColor NewColor)
{
    if (FColorBox)
        FColorBox->SetColor(NewColor);
    update();
    if (NewColor == FColor)
        return;
    FColor = NewColor;
    emit Changed();
}

void TColorQuad::SetColor(TAlphaColor Value)
{
    const QColor C = ToQColor(Value);
    // A grey has no hue of its own: it keeps the one shown.
    if (C.hslHueF() >= 0)
        FHue = C.hslHueF();
    FSat = C.hslSaturationF();
    FLum = C.lightnessF();
    Update(Value);
}

void TColorQuad::SetHue(double Value)
{
    FHue = std::clamp(Value, 0.0, 1.0);
    QColor C = QColor::fromHslF(float(FHue), float(FSat), float(FLum));
    // fromHslF gives an opaque colour, so the present alpha is put back.
    C.setAlpha(int(FColor >> 24));
    Update(FromQColor(C));
}

void TColorQuad::SetAlpha(double Value)
{
    // Rounded to the nearest byte: 0.5 gives 127.5, hence 128 or $80. Hue, saturation and
    // lightness are not derived again, so they suffer no rounding.
    const int A = int(std::lround(std::clamp(Value, 0.0, 1.0) * 255));
    Update((FColor & 0x00FFFFFFu) | (TAlphaColor(A) << 24));
}

void TColorQuad::PickAt(const QPointF &P)
{
    // Dividing by the size minus one lets the last pixel reach 1.0, and the lower bound of 1
    // avoids a division by zero. In a quad 101 wide and 101 high, a press at (50, 25) gives
    // saturation 0.5 and lightness 0.75.
    FSat = std::clamp(P.x() / std::max(1, width() - 1), 0.0, 1.0);
    FLum = 1.0 - std::clamp(P.y() / std::max(1, height() - 1), 0.0, 1.0);
    QColor C = QColor::fromHslF(float(FHue), float(FSat), float(FLum));
    C.setAlpha(int(FColor >> 24));
    Update(FromQColor(C));
}

void TColorQuad::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        PickAt(Event->position());
}

void TColorQuad::mouseMoveEvent(QMouseEvent *Event)
{
    // A move event carries no button of its own, so the held buttons are tested instead.
    if (Event->buttons() & Qt::LeftButton)
        PickAt(Event->position());
}

void TColorQuad::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    const int W = width(), H = height();
    // Saturation across: grey on the left, the pure hue on the right; lightness up.
    QImage Field(std::max(1, W / 2), std::max(1, H / 2), QImage::Format_RGB32);
    // The field is computed at half width and half height and stretched when drawn, which takes
    // about a quarter of the conversions: a 200 x 100 quad needs 100 x 50 pixels.
    for (int y = 0; y < Field.height(); ++y)
        for (int x = 0; x < Field.width(); ++x) {
            const double S = double(x) / std::max(1, Field.width() - 1);
            const double L = 1.0 - double(y) / std::max(1, Field.height() - 1);
            Field.setPixel(x, y, QColor::fromHslF(float(FHue), float(S), float(L)).rgb());
        }
    P.drawImage(rect(), Field);
    // The reverse of the mapping in PickAt, so the mark lies where the press was. The white ring
    // inside a black one shows on light and dark colours alike.
    const QPointF Mark(FSat * (W - 1), (1.0 - FLum) * (H - 1));
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Qt::white, 2));
    P.drawEllipse(Mark, 5, 5);
    P.setPen(QPen(Qt::black, 1));
    P.drawEllipse(Mark, 6, 6);
}

// --- hue strip ---------------------------------------------------------------------------------

THueStrip::THueStrip(QWidget *Parent) : QWidget(Parent)
{
    setMinimumSize(16, 100);
    setMaximumWidth(24);
}

void THueStrip::SetColor(TAlphaColor Value)
{
    const QColor C = ToQColor(Value);
    // For a grey, hslHueF is negative and the line stays where it was.
    if (C.hslHueF() >= 0)
        FHue = C.hslHueF();
    update();
    if (FColorQuad)
        FColorQuad->SetColor(Value);
}

void THueStrip::PickAt(double Y)
{
    FHue = std::clamp(Y / std::max(1, height() - 1), 0.0, 1.0);
    update();
    if (FColorQuad)
        FColorQuad->SetHue(FHue);
    // Sent for a mouse pick, after the quad has its new hue; SetColor moves the strip without this
    // signal.
    emit HueChanged(FHue);
}

void THueStrip::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        PickAt(Event->position().y());
}

void THueStrip::mouseMoveEvent(QMouseEvent *Event)
{
    if (Event->buttons() & Qt::LeftButton)
        PickAt(Event->position().y());
}

void THueStrip::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    QLinearGradient G(0, 0, 0, height());
    // Between neighbouring sixths of the hue circle a single RGB channel changes, and it does so
    // linearly, so seven stops reproduce the full range.
    for (int i = 0; i <= 6; ++i)
        G.setColorAt(i / 6.0, QColor::fromHslF(float(i / 6.0 >= 1 ? 0.9999 : i / 6.0), 1, 0.5));
    P.fillRect(rect(), G);
    const double Y = FHue * (height() - 1);
    P.setPen(QPen(Qt::black, 2));
    P.drawLine(QPointF(0, Y), QPointF(width(), Y));
}

// --- alpha strip and colour panel --------------------------------------------------------------

class TAlphaStrip : public QWidget
{
public:
    // The strip keeps no alpha itself; it reads and writes the quad's. The pointer is plain,
    // unlike the guarded one in THueStrip, so the quad must exist whenever the strip paints or
    // picks.
    explicit TAlphaStrip(TColorQuad *Quad, QWidget *Parent) : QWidget(Parent), FQuad(Quad)
    {
        setMinimumSize(16, 100);
        setMaximumWidth(24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        PaintCheckerboard(P, rect());
        const QColor C = ToQColor(FQuad->Color());
        QColor Opaque = C;
        Opaque.setAlpha(255);
        QColor Clear = C;
        Clear.setAlpha(0);
        QLinearGradient G(0, 0, 0, height());
        G.setColorAt(0, Opaque);
        G.setColorAt(1, Clear);
        P.fillRect(rect(), G);
        // Opaque is at the top, matching Pick: alpha $80 in a strip 101 high puts the line at
        // about 49.8.
        const double Y = (1.0 - FQuad->Alpha()) * (height() - 1);
        P.setPen(QPen(Qt::black, 2));
        P.drawLine(QPointF(0, Y), QPointF(width(), Y));
    }
    void mousePressEvent(QMouseEvent *Event) override { Pick(Event->position().y()); }
    void mouseMoveEvent(QMouseEvent *Event) override
    {
        if (Event->buttons() & Qt::LeftButton)
            Pick(Event->position().y());
    }

private:
    void Pick(double Y)
    {
        FQuad->SetAlpha(1.0 - std::clamp(Y / std::max(1, height() - 1), 0.0, 1.0));
        update();
    }
    TColorQuad *FQuad;
};

TColorPanel::TColorPanel(QWidget *Parent) : QWidget(Parent)
{
    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    FQuad = new TColorQuad(this);
    FHue = new THueStrip(this);
    // The alpha strip takes the quad in its constructor, so the quad has to be made first.
    FAlpha = new TAlphaStrip(FQuad, this);
    FBox = new TColorBox(this);
    FBox->setFixedWidth(40);
    FHue->SetColorQuad(FQuad);
    FQuad->SetColorBox(FBox);
    Layout->addWidget(FQuad, 1);
    Layout->addWidget(FHue);
    Layout->addWidget(FAlpha);
    Layout->addWidget(FBox);
    connect(FQuad, &TColorQuad::Changed, this, [this] {
        FAlpha->update();
        emit Changed();
    });
    // This must follow the wiring above: the colour runs from the hue strip to the quad and on to
    // the box, and replaces the quad's initial $FFFF0000.
    FHue->SetColor(0xFFFFFFFF);
}

TAlphaColor TColorPanel::Color() const { return FQuad->Color(); }

void TColorPanel::SetColor(TAlphaColor Value)
{
    // Entering through the hue strip sets strip, quad and box together; setting the quad directly
    // would leave the strip's line at the old hue.
    FHue->SetColor(Value);
    FAlpha->update();
}

// --- gradient editor ---------------------------------------------------------------------------

TGradientEditWidget::TGradientEditWidget(QWidget *Parent) : QWidget(Parent), FGradient(std::make_unique<TGradient>())
{
    setMinimumSize(160, 36);
}

// Defined here because deleting the gradient needs the complete TGradient, which the header just
// declares.
TGradientEditWidget::~TGradientEditWidget() = default;

// A null Value keeps the present gradient. No signal is sent, even when the current index falls
// back to 0.
void TGradientEditWidget::SetGradient(const TGradient *Value)
{
    if (Value)
        FGradient->Assign(Value);
    if (FCurrent >= FGradient->Points()->Count())
        FCurrent = 0;
    update();
}

void TGradientEditWidget::SetCurrentPoint(int Index)
{
    if (Index < 0 || Index >= FGradient->Points()->Count())
        return;
    FCurrent = Index;
    update();
    // Sent also when Index was already the current point.
    emit PointSelected(Index);
}

TAlphaColor TGradientEditWidget::CurrentColor() const
{
    TGradientPoints *Points = FGradient->Points();
    return FCurrent < Points->Count() ? Points->Points(FCurrent)->Color() : 0;
}

// Changes the point alone; UpdateGradient() has to follow for the repaint and the Changed signal.
void TGradientEditWidget::SetCurrentColor(TAlphaColor Value)
{
    TGradientPoints *Points = FGradient->Points();
    if (FCurrent < Points->Count())
        Points->Points(FCurrent)->SetColor(Value);
}

TAlphaColor TGradientEditWidget::ColorAt(double Offset) const
{
    TGradientPoints *Points = FGradient->Points();
    if (Points->Count() == 0)
        return 0;
    QList<TGradientPoint *> Sorted;
    for (int i = 0; i < Points->Count(); ++i)
        Sorted.append(Points->Points(i));
    // The points are stored in the order they were added, not by offset. A list of pointers is
    // sorted, because FCurrent and FDragging are indexes into the stored order and would name
    // other points if that were rearranged.
    std::stable_sort(Sorted.begin(), Sorted.end(),
                     [](TGradientPoint *a, TGradientPoint *b) { return a->Offset() < b->Offset(); });
    if (Offset <= Sorted.first()->Offset())
        return Sorted.first()->Color();
    for (int i = 1; i < Sorted.size(); ++i)
        if (Offset <= Sorted[i]->Offset()) {
            const double A = Sorted[i - 1]->Offset(), B = Sorted[i]->Offset();
            const double T = B > A ? (Offset - A) / (B - A) : 0;
            const TAlphaColor C0 = Sorted[i - 1]->Color(), C1 = Sorted[i]->Color();
            TAlphaColor Result = 0;
            // Each byte, alpha included, is blended separately. With $FF000000 at 0.2 and
            // $FFFFFFFF at 0.6, Offset 0.3 gives T = 0.25, and 63.75 rounds to 64, so the result
            // is $FF404040.
            for (int Shift = 0; Shift < 32; Shift += 8) {
                const double V0 = (C0 >> Shift) & 0xFF, V1 = (C1 >> Shift) & 0xFF;
                Result |= TAlphaColor(std::lround(V0 + (V1 - V0) * T)) << Shift;
            }
            return Result;
        }
    return Sorted.last()->Color();
}

void TGradientEditWidget::UpdateGradient()
{
    update();
    emit Changed();
}

QRectF TGradientEditWidget::StripRect() const
{
    // The margin of 5 on either side is half a marker's width, so markers at offsets 0 and 1 are
    // not cut off. The lower bound of 1 keeps the division in OffsetAt valid. At width 210 the
    // strip spans 5 to 205, and X = 55 means offset 0.25.
    return QRectF(5, 0, std::max(1, width() - 10), std::max(1, height() - MarkerHeight - 1));
}

double TGradientEditWidget::OffsetAt(double X) const
{
    const QRectF S = StripRect();
    return std::clamp((X - S.left()) / S.width(), 0.0, 1.0);
}

int TGradientEditWidget::MarkerAt(const QPointF &P) const
{
    const QRectF S = StripRect();
    TGradientPoints *Points = FGradient->Points();
    // The current point wins where markers overlap.
    if (FCurrent < Points->Count() && std::abs(S.left() + Points->Points(FCurrent)->Offset() * S.width() - P.x()) <= 5)
        return FCurrent;
    // Runs backwards because later markers are painted over earlier ones, so the upper one is
    // found first. Just the horizontal distance counts; the caller has already checked the height.
    for (int i = Points->Count() - 1; i >= 0; --i)
        if (std::abs(S.left() + Points->Points(i)->Offset() * S.width() - P.x()) <= 5)
            return i;
    return -1;
}

void TGradientEditWidget::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const QPointF P = Event->position();
    if (P.y() < height() - MarkerHeight) {
        FStripDown = true;
        emit StripPressed();
        const double Offset = OffsetAt(P.x());
        // ColorAt is evaluated before the point is added, so the new point takes the colour
        // already shown there and the gradient keeps its look.
        FGradient->Points()->Add(ColorAt(Offset), Offset);
        // Relies on Add putting the new point last. FDragging stays -1, so moving on with the same
        // press does not drag it.
        SetCurrentPoint(FGradient->Points()->Count() - 1);
        UpdateGradient();
        return;
    }
    const int Marker = MarkerAt(P);
    if (Marker >= 0) {
        FDragging = Marker;
        SetCurrentPoint(Marker);
    }
}

void TGradientEditWidget::mouseMoveEvent(QMouseEvent *Event)
{
    if (FDragging < 0 || !(Event->buttons() & Qt::LeftButton))
        return;
    // The index taken at the press is used again here, so the gradient must keep that point while
    // the drag lasts.
    FGradient->Points()->Points(FDragging)->SetOffset(OffsetAt(Event->position().x()));
    UpdateGradient();
}

void TGradientEditWidget::mouseReleaseEvent(QMouseEvent *)
{
    FDragging = -1;
    if (FStripDown) {
        FStripDown = false;
        emit StripReleased();
    }
}

void TGradientEditWidget::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    const QRectF S = StripRect();
    PaintCheckerboard(P, S);
    QLinearGradient G(S.topLeft(), S.topRight());
    TGradientPoints *Points = FGradient->Points();
    // setColorAt accepts positions from 0 to 1 and orders the stops itself, so the unsorted points
    // can be passed as they are.
    for (int i = 0; i < Points->Count(); ++i)
        G.setColorAt(std::clamp(Points->Points(i)->Offset(), 0.0, 1.0), ToQColor(Points->Points(i)->Color()));
    P.fillRect(S, G);
    P.setPen(QColor(0x80, 0x80, 0x80));
    P.drawRect(S);
    P.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < Points->Count(); ++i) {
        const double X = S.left() + Points->Points(i)->Offset() * S.width();
        QPainterPath Marker;
        const double Top = height() - MarkerHeight;
        Marker.moveTo(X, Top);
        Marker.lineTo(X + 5, Top + 5);
        Marker.lineTo(X + 5, height() - 1);
        Marker.lineTo(X - 5, height() - 1);
        Marker.lineTo(X - 5, Top + 5);
        Marker.closeSubpath();
        // Filled without transparency, so the marker of a fully transparent point still shows its
        // colour.
        P.setBrush(ToQColor(Points->Points(i)->Color() | 0xFF000000u));
        P.setPen(QPen(i == FCurrent ? Qt::black : QColor(0x80, 0x80, 0x80), i == FCurrent ? 2 : 1));
        P.drawPath(Marker);
    }
}
